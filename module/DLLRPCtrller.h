#pragma once
// TDLLRPCtrller: this module's controller. It creates the registered condition form with no
// owner, hands it the module's file path and the host's manager, hooks the form's OnShow, OnHide
// and OnDestroy (chaining to the form's own handlers) to raise 272, 288 and 304, opens the form
// with the host's parameters and relays run requests to it. When the form is destroyed the
// controller keeps its result code and result data, and has no form until the next Execute.
// Destroying the controller closes a form it still has, so the host receives 304 first.
//
// The registration variables are exported from the module library with C linkage, besides
// GetController, so that a host or a test can put its own classes in before the first call.
//
// The form receives the module's full path as the system reports it for this library, however
// long: a path cut at 260 characters would name another file and so another program.
#include "module/DLLBaseCtrller.h"

#include "forms/BaseGene.h"

#include <QtCore/QPointer>

namespace kv {

/// A class reference to TDLLBaseController or a descendant: makes a new controller.
using TDLLControllerClass = TDLLBaseController* (*)();
/// A class reference to TfrmBaseGene or a descendant: makes a new form with that owner.
using TfrmBaseGeneClass = TfrmBaseGene* (*)(TComponent* owner);

/// The class reference of the controller class T.
template <class T>
inline constexpr TDLLControllerClass ControllerClass = []() -> TDLLBaseController* { return new T; };
/// The class reference of the form class T, made like every form (Create<T>).
template <class T>
inline constexpr TfrmBaseGeneClass FormClass = [](TComponent* owner) -> TfrmBaseGene* {
    return Create<T>(owner);
};

extern "C" {
/// The class GetController instantiates: TDLLRPCtrller from the library's start.
extern __attribute__((visibility("default"))) TDLLControllerClass DLLControllerClass;
/// The form class the controller creates; set by the library's main start-up code.
extern __attribute__((visibility("default"))) TfrmBaseGeneClass frmBaseGeneClass;
}

class TDLLRPCtrller : public TDLLBaseController {
public:
    TDLLRPCtrller();
    /// Closes a form the controller still has (raising 304).
    ~TDLLRPCtrller() override;

    void GetVersion(std::u16string& version) override;
    bool GetVisible() override;
    void SetVisible(bool value) override;
    HWND GetHandle() override;
    /// Raises Exception "KVC DLL Internal Error :" CR "Not Assign "frmBaseGeneClass" varible"
    /// when no form class is registered; exceptions of the form's creation pass on.
    std::int32_t Execute(const Variant& params) override;
    /// Never raises: any failure is -1.
    std::int32_t RunRequest(const Variant& request) override;
    /// Never raises: any failure is -1.
    std::int32_t Notify(std::int32_t kind, const Variant& data) override;
    Variant ShowModal() override;
    void CloseForm() override;
    std::int32_t GetInfo(Variant& info) override;
    bool IsFormClosed() override;
    /// The form's own OnShow, then 272.
    void DoFormShow(TObject* sender) override;
    /// The form's own OnHide, then 288.
    void DoFormHide(TObject* sender) override;
    /// Takes the form's result code and data, runs the form's own OnDestroy and raises 304;
    /// in every case the controller then has no form.
    void DoFormDestroy(TObject* sender) override;

    /// The form, from its creation until its destruction.
    QPointer<TfrmBaseGene> Form;
    /// The form's own handlers, saved when the controller hooked the events.
    TNotifyEvent OldOnShow;
    TNotifyEvent OldOnHide;
    TNotifyEvent OldOnDestroy;

private:
    /// Creates the registered form class and gives it the module's path and the manager.
    void CreateForm();
    /// Puts the controller's hooks on the form, unless it carries them already.
    void HookFormEvents();
    /// Hands the two-element request to the form's run-request handler: 0, or -1 on any
    /// failure on the way (building the request included).
    template <class BuildRequest>
    std::int32_t PassRunRequest(BuildRequest buildRequest);

    // The hooks as installed on the form; copies compare equal to them, so a form already
    // carrying them is recognised.
    TNotifyEvent showHook_;
    TNotifyEvent hideHook_;
    TNotifyEvent destroyHook_;
};

} // namespace kv
