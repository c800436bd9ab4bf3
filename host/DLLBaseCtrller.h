#pragma once
// The controller contract between the work centre and a module library. A module library exports
//
//     extern "C" kv::TDLLBaseController* GetController();
//
// which hands the host a new controller; the host owns it and destroys it with delete. The
// fields and the virtual operations, in this order, are the contract: host and module are built
// with the same compiler against this header.
#include "platform/ole/Variant.h"
#include "platform/ui/Messages.h"

#include <QtCore/QObject>

#include <cstdint>
#include <functional>
#include <string>

namespace kv {

class TDLLBaseController;

/// The host's handler: the event code and the controller that raised it.
using TDLLControllerEvent = std::function<void(std::int32_t code, TDLLBaseController* sender)>;

/// Event codes a controller raises to its host.
inline constexpr std::int32_t DLLEventFormCreated = 256;
inline constexpr std::int32_t DLLEventFormShown = 272;
inline constexpr std::int32_t DLLEventFormHidden = 288;
inline constexpr std::int32_t DLLEventFormDestroyed = 304;
inline constexpr std::int32_t DLLEventHost = 320;

class TDLLBaseController {
public:
    virtual ~TDLLBaseController() = default;

    /// The host's work-centre manager, copied into each form the controller makes.
    Variant Manager;
    /// The result of the last form destroyed: 0 nothing submitted, 1 accepted, 2 cancelled.
    std::int32_t ResultCode = 0;
    /// With ResultCode 1, the server's reply (the job number); otherwise unassigned.
    Variant ResultData;
    /// The host's handler of the event codes.
    TDLLControllerEvent OnEvent;

    virtual void GetVersion(std::u16string& version) = 0;
    /// All bits set for true.
    virtual std::int32_t GetVisible() = 0;
    /// Non-zero shows the form.
    virtual void SetVisible(std::int16_t visible) = 0;
    virtual HWND GetHandle() = 0;
    /// Opens the form with the host parameter array; 0 on success, -1 on failure.
    virtual std::int32_t Execute(const Variant& params) = 0;
    virtual std::int32_t RunRequest(const Variant& request) = 0;
    virtual std::int32_t Notify(std::int32_t kind, const Variant& data) = 0;
    virtual Variant ShowModal() = 0;
    virtual void CloseForm() = 0;
    virtual std::int32_t GetInfo(Variant& info) = 0;
    virtual bool IsFormClosed() = 0;
    virtual void DoFormCreate() { DoEvent(DLLEventFormCreated); }
    virtual void DoFormShow(QObject* /*sender*/) { DoEvent(DLLEventFormShown); }
    virtual void DoFormHide(QObject* /*sender*/) { DoEvent(DLLEventFormHidden); }
    virtual void DoFormDestroy(QObject* /*sender*/) { DoEvent(DLLEventFormDestroyed); }
    virtual void DoHostEvent() { DoEvent(DLLEventHost); }
    virtual void DoEvent(std::int32_t code)
    {
        if (OnEvent)
            OnEvent(code, this);
    }
    virtual void Reserved() {}
};

/// The module library's one export.
extern "C" {
using TGetControllerProc = TDLLBaseController* (*)();
}
inline constexpr const char* GetControllerEntryPoint = "GetController";

} // namespace kv
