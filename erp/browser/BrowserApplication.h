#pragma once
// The web browser automation object "InternetExplorer.Application". Report forms create it,
// set its window up and navigate it to the web report site's viewer page:
//
//     Visible, Left, Top, Width, Height       the window's visibility and placement
//     MenuBar, AddressBar, ToolBar, StatusBar  whether the window shows its bars
//     LocationURL                             the address last navigated to (read-only)
//     Busy                                    always false: nothing loads inside this object
//     Navigate(address [, flags, target, post data, headers])
//     Quit()                                  forgets the window
//
// The page opens in the user's own browser through the desktop's "open" action, so the window
// settings are recorded and answered but cannot shape that window. As with the original object,
// a window that is not visible yet keeps the address it was navigated to and opens it when it
// becomes visible. Only absolute "http" and "https" addresses are opened: the desktop's "open"
// action would start local files and other programs too. The flags, target, post data and
// headers of Navigate are accepted and not used.
#include "platform/ole/Dispatch.h"

#include <functional>
#include <string>

namespace kv::browser {

/// The ProgID the object is created by.
inline constexpr const char* BrowserProgId = "InternetExplorer.Application";

/// Hands an address to the user's browser; false when the browser cannot be started.
using TAddressOpener = std::function<bool(const std::string& address)>;

/// The desktop's "open" action (xdg-open, the address as its one argument).
bool OpenWithDesktop(const std::string& address);

/// Whether the text is an absolute http or https address with a host.
bool IsWebAddress(const std::string& address);

class TBrowserApplication : public DispatchObject {
public:
    explicit TBrowserApplication(TAddressOpener opener = OpenWithDesktop);

private:
    Variant navigate(std::vector<Variant>& args);
    Variant quit(std::vector<Variant>& args);
    void setVisible(const Variant& value);
    /// Opens the pending address, when there is one.
    void openPending();

    TAddressOpener opener_;
    bool visible_ = false;
    Variant left_ = 0;
    Variant top_ = 0;
    Variant width_ = 0;
    Variant height_ = 0;
    Variant menuBar_ = true;
    Variant addressBar_ = true;
    Variant toolBar_ = true;
    Variant statusBar_ = true;
    std::string location_;
    std::string pending_;
};

} // namespace kv::browser
