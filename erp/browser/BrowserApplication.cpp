/*
 * Exposes a scriptable browser window whose one outward effect is handing an address to the opener
 * given at construction. Navigate checks the address and parks it in pending_; openPending hands
 * it over once visible_ is true, either within Navigate or on a later write to Visible. Quit hides
 * the window and drops a parked address.
 */
#include "erp/browser/BrowserApplication.h"

#include "platform/os/Shell.h"
#include "platform/os/StrUtils.h"
#include "platform/text/CodePage.h"

#include <QtCore/QUrl>

namespace kv::browser {

bool OpenWithDesktop(const std::string& address)
{
    return ShellExecute("open", address);
}

bool IsWebAddress(const std::string& address)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

TBrowserApplication::TBrowserApplication(TAddressOpener opener)
    : DispatchObject(BrowserProgId), opener_(std::move(opener))
{
    AddProperty("Visible", [this] { return Variant(visible_); }, [this](const Variant& value) { setVisible(value); });
    AddProperty("Left", left_);
    AddProperty("Top", top_);
    AddProperty("Width", width_);
    AddProperty("Height", height_);
    AddProperty("MenuBar", menuBar_);
    AddProperty("AddressBar", addressBar_);
    AddProperty("ToolBar", toolBar_);
    AddProperty("StatusBar", statusBar_);
    AddProperty("LocationURL", [this] { return Variant(Utf8ToUtf16(location_)); });
    AddProperty("Busy", [] { return Variant(false); });
    AddMethod("Navigate", &TBrowserApplication::navigate);
    AddMethod("Quit", &TBrowserApplication::quit, 0);
}

Variant TBrowserApplication::navigate(std::vector<Variant>& args)
{
    if (args.empty() || args.size() > 5)
        throw EOleSysError("Invalid number of parameters", DISP_E_BADPARAMCOUNT);
    const std::string address = Trim(VarToStr(args[0]));
    if (!IsWebAddress(address))
        throw Exception("\"" + address + "\" is not a web address (http or https)");
    pending_ = address;
    if (visible_)
        openPending();
    return Variant();
}

Variant TBrowserApplication::quit(std::vector<Variant>&)
{
    // location_ stays, so LocationURL still answers the last opened address after Quit.
    visible_ = false;
    pending_.clear();
    return Variant();
}

void TBrowserApplication::setVisible(const Variant& value)
{
    visible_ = value.AsBoolean();
    if (visible_)
        openPending();
}

void TBrowserApplication::openPending()
{
    if (pending_.empty())
        return;
    // pending_ is emptied before the opener runs, so a failed start is not repeated by the next
    // write to Visible. The explicit clear is needed because a moved-from string has unspecified
    // content. location_ changes only on success and otherwise keeps the earlier address.
    const std::string address = std::move(pending_);
    pending_.clear();
    if (!opener_(address))
        throw Exception("The browser cannot be started for " + address);
    location_ = address;
}

} // namespace kv::browser
