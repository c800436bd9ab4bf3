#pragma once
// TDLLBaseController: the contract between a host shell and a report module library.
//
// The host loads the library, calls its entry point GetController for a new controller (which
// the host then owns and destroys), stores its work-center manager in Manager and its handler
// in OnEvent, and drives the module's one window only through the virtual operations below.
// The fields and the operations, in this order, are the contract: host and module include this
// header and share its layout as the compiler lays it out (the destructor comes first among
// the virtual operations). Booleans are C++ booleans in both directions.
//
// The module tells the host what happens to its window through OnEvent, with the controller
// as the sender:
//   256  a form has just been created, before it has seen the host's parameters
//   272  the form is shown
//   288  the form is hidden
//   304  the form is being destroyed; ResultCode and ResultData have been taken from it
//   320  only when DoHostEvent is called
#include "platform/ole/Variant.h"
#include "platform/ui/Events.h"
#include "platform/ui/Messages.h"

#include <cstdint>
#include <string>

namespace kv {

class TDLLBaseController;

/// The host's handler: the event code and the controller raising it.
using TDLLEvent = TEvent<std::int32_t, TDLLBaseController*>;

/// The event codes a controller raises.
constexpr std::int32_t evFormCreate = 256;
constexpr std::int32_t evFormShow = 272;
constexpr std::int32_t evFormHide = 288;
constexpr std::int32_t evFormDestroy = 304;
constexpr std::int32_t evHostEvent = 320;

/// The module library's entry point: a new controller, or an exception when the library has no
/// controller class.
extern "C" {
using TGetController = TDLLBaseController* (*)();
}
inline constexpr const char* kGetControllerEntryPoint = "GetController";

class TDLLBaseController {
public:
    /// Every field zero or empty, no form.
    TDLLBaseController() = default;
    virtual ~TDLLBaseController();
    TDLLBaseController(const TDLLBaseController&) = delete;
    TDLLBaseController& operator=(const TDLLBaseController&) = delete;

    /// The host's work-center manager; copied into each form the controller creates.
    Variant Manager;
    /// What the last destroyed form reported: 0 nothing submitted, 1 a request accepted by the
    /// application server, 2 the options form cancelled. 0 until a form has been destroyed.
    std::int32_t ResultCode = 0;
    /// For ResultCode 1 the server's reply to the accepted request (the job number); otherwise
    /// unassigned.
    Variant ResultData;
    /// The host's handler; the module never changes it.
    TDLLEvent OnEvent;

    /// Writes the form's version text into version; with no form version is left as it is.
    virtual void GetVersion(std::u16string& version) = 0;
    /// Whether the form is visible; false with no form.
    virtual bool GetVisible() = 0;
    /// Shows or hides the form (nothing with no form). Showing restores a minimised form and
    /// brings it to the foreground.
    virtual void SetVisible(bool value) = 0;
    /// The form's window handle, made on demand; 0 with no form.
    virtual HWND GetHandle() = 0;
    /// Creates the form when there is none and opens it with the host's parameter array;
    /// 0 when it opened, -1 when not.
    virtual std::int32_t Execute(const Variant& params) = 0;
    /// Hands element 1 of request to the form as a run request; 0 when handed, -1 when not.
    virtual std::int32_t RunRequest(const Variant& request) = 0;
    /// Kinds 5 and 9 hand data to the form as a run request (0); any other kind does nothing
    /// (-1).
    virtual std::int32_t Notify(std::int32_t kind, const Variant& data) = 0;
    /// Shows the form modally; its modal result as a 32-bit integer, 2 (cancel) with no form.
    virtual Variant ShowModal() = 0;
    /// Frees the form unless it is already being destroyed; nothing with no form.
    virtual void CloseForm() = 0;
    /// Sets info to the array [user code, company code, program code, program name] (bounds
    /// 0 to 3, strings) and returns 0; with no form returns -1 and leaves info as it is.
    virtual std::int32_t GetInfo(Variant& info) = 0;
    /// Whether the controller has no form.
    virtual bool IsFormClosed() = 0;
    /// Raises 256.
    virtual void DoFormCreate();
    /// Raises 272.
    virtual void DoFormShow(TObject* sender);
    /// Raises 288.
    virtual void DoFormHide(TObject* sender);
    /// Raises 304.
    virtual void DoFormDestroy(TObject* sender);
    /// Raises 320; nothing in the module calls it.
    virtual void DoHostEvent();
    /// Calls OnEvent with the code and this controller, when it is assigned.
    virtual void DoEvent(std::int32_t code);
    /// Does nothing; kept for the contract's layout.
    virtual void Reserved();
};

} // namespace kv

KV_DECLARE_EVENT(kv::TDLLEvent)
