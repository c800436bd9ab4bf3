#pragma once
// One module opened by the work centre: the controller from the module library, driven in the
// order the module expects (Manager and OnEvent set, Execute with the host parameter array,
// the form shown, the controller destroyed at the end), with every event code and the result
// reported as lines of text:
//
//     execute 0                         or  execute -1,  execute raised: "<the module's message>"
//     event 256 form created            272 form shown, 288 form hidden, 320 host event
//     event 304 form destroyed
//     result 1 "00000017"               ResultCode and ResultData, after 304
#include "module/DLLBaseCtrller.h"
#include "host/Login.h"
#include "host/ModuleLibrary.h"
#include "platform/ole/Variant.h"
#include "platform/ui/Messages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kv {

class TForm;

/// The host parameter array: [user code, company code, database name, host window, host value].
Variant HostParameters(const TLoginContext& login, HWND hostWindow, const Variant& hostValue);
/// The text of an event code: "form created" for 256, ...; "unknown event" for others.
std::string EventName(std::int32_t code);

class TModuleSession {
public:
    using TReport = std::function<void(const std::string& line)>;

    /// A new controller of the library; its events are reported through report. Raises what
    /// TModuleLibrary::NewController raises.
    TModuleSession(const TModuleLibrary& library, TReport report);
    /// Destroys the controller, which closes a form still open (event 304 is reported).
    ~TModuleSession();
    TModuleSession(const TModuleSession&) = delete;
    TModuleSession& operator=(const TModuleSession&) = delete;

    /// Gives the controller the manager and calls Execute with the parameters; reports and
    /// returns its result. An exception of the module is reported and gives -1.
    std::int32_t Execute(const Variant& manager, const Variant& params);
    /// Shows the form (SetVisible with true); nothing when there is none.
    void Show();
    /// Closes the form (CloseForm); nothing when there is none.
    void CloseForm();
    /// Whether the controller has a form.
    bool HasForm();
    /// The controller's form, found by its window handle; nullptr when there is none.
    TForm* Form();

    const std::string& LibraryPath() const { return libraryPath_; }
    TDLLBaseController& Controller() { return *controller_; }

private:
    void ControllerEvent(std::int32_t code, const TDLLBaseController& sender);

    std::string libraryPath_;
    TReport report_;
    std::unique_ptr<TDLLBaseController> controller_;
};

} // namespace kv
