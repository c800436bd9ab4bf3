/*
 * Wraps the controller of one module and reports what happens to it. The constructor obtains the
 * controller and hooks its events, Execute starts the module, and the form methods act only
 * through the controller. Events arrive in ControllerEvent, which writes them as lines and adds
 * the result when the form is destroyed.
 */
#include "host/ModuleSession.h"

#include "host/ValueText.h"
#include "platform/ui/Forms.h"

#include <exception>

namespace kv {

Variant HostParameters(const TLoginContext& login, HWND hostWindow, const Variant& hostValue)
{
    // The module gets these values by position, so their order is part of the contract.
    return VarArrayOf({login.UserCode, login.CompanyCode, login.DbName, static_cast<int>(hostWindow), hostValue});
}

std::string EventName(std::int32_t code)
{
    switch (code) {
    case evFormCreate: return "form created";
    case evFormShow: return "form shown";
    case evFormHide: return "form hidden";
    case evFormDestroy: return "form destroyed";
    case evHostEvent: return "host event";
    default: return "unknown event";
    }
}

TModuleSession::TModuleSession(const TModuleLibrary& library, TReport report)
    : libraryPath_(library.Path()), report_(std::move(report)), controller_(library.NewController())
{
    // The callback captures this, so the session must stay at its address while the controller
    // lives. Events raised before this line are not reported.
    controller_->OnEvent = [this](std::int32_t code, TDLLBaseController* sender) { ControllerEvent(code, *sender); };
}

// The controller reports 304 from its destructor when its form is still open: the result is
// read from the sender then, not from controller_, which no longer holds it.
TModuleSession::~TModuleSession()
{
    // Done in the body, while the members still exist, because the events raised meanwhile use
    // report_.
    controller_.reset();
}

void TModuleSession::ControllerEvent(std::int32_t code, const TDLLBaseController& sender)
{
    report_("event " + std::to_string(code) + " " + EventName(code));
    if (code == evFormDestroy)
        report_("result " + std::to_string(sender.ResultCode) + " " + FormatValue(sender.ResultData));
}

std::int32_t TModuleSession::Execute(const Variant& manager, const Variant& params)
{
    // Set before Execute so that the module can already use the manager while it runs.
    controller_->Manager = manager;
    std::int32_t result = -1;
    try {
        result = controller_->Execute(params);
    } catch (const std::exception& error) {
        report_("execute raised: " + QuoteText(error.what()));
        // The module may return -1 itself; the "execute raised" line is what tells the two cases
        // apart.
        return -1;
    }
    report_("execute " + std::to_string(result));
    return result;
}

void TModuleSession::Show()
{
    if (HasForm())
        controller_->SetVisible(true);
}

void TModuleSession::CloseForm()
{
    controller_->CloseForm();
}

bool TModuleSession::HasForm()
{
    return !controller_->IsFormClosed();
}

TForm* TModuleSession::Form()
{
    if (!HasForm())
        return nullptr;
    // The cast gives nullptr when the handle belongs to no known control or to one that is not a
    // TForm.
    return qobject_cast<TForm*>(TWinControl::FindControl(controller_->GetHandle()));
}

} // namespace kv
