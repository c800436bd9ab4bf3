/*
 * Runs one form on the host's behalf and reports its life back as events. Execute creates the form
 * if there is none, hooks its show, hide and destroy events, then opens it. The hooks lead back
 * into the DoForm methods, which run the form's own handler before telling the host. The Form
 * pointer is the shared state: the operations that use the form test it first and do nothing or
 * give a fixed answer when it is empty.
 */
#include "module/DLLRPCtrller.h"

#include "platform/os/Library.h"
#include "platform/text/CodePage.h"

#include <exception>

namespace kv {

TDLLControllerClass DLLControllerClass = ControllerClass<TDLLRPCtrller>;
TfrmBaseGeneClass frmBaseGeneClass = nullptr;

namespace {

// The library this code is linked into, as the system reports it.
std::string moduleFilePath()
{
    return GetModuleFileName(&frmBaseGeneClass);
}

} // namespace

TDLLRPCtrller::TDLLRPCtrller()
    : showHook_([this](TObject* sender) { DoFormShow(sender); }),
      hideHook_([this](TObject* sender) { DoFormHide(sender); }),
      destroyHook_([this](TObject* sender) { DoFormDestroy(sender); })
{
}

TDLLRPCtrller::~TDLLRPCtrller()
{
    // Done in the destructor body because freeing a hooked form fires destroyHook_, which needs
    // the saved handlers and this class's DoFormDestroy still in place.
    if (Form)
        CloseForm();
}

void TDLLRPCtrller::GetVersion(std::u16string& version)
{
    if (Form)
        version = Utf8ToUtf16(Form->VersionText);
}

bool TDLLRPCtrller::GetVisible()
{
    return Form && Form->Visible();
}

void TDLLRPCtrller::SetVisible(bool value)
{
    if (!Form)
        return;
    Form->SetVisible(value);
    if (value) {
        if (Form->WindowState() == wsMinimized)
            Form->SetWindowState(wsNormal);
        Form->BringToFrontAndActivate();
    }
}

HWND TDLLRPCtrller::GetHandle()
{
    return Form ? Form->Handle() : 0;
}

std::int32_t TDLLRPCtrller::Execute(const Variant& params)
{
    if (!Form)
        CreateForm();
    HookFormEvents();
    return Form->OpenWithParams(params) ? 0 : -1;
}

void TDLLRPCtrller::CreateForm()
{
    if (!frmBaseGeneClass)
        throw Exception("KVC DLL Internal Error :\rNot Assign \"frmBaseGeneClass\" varible");
    Form = frmBaseGeneClass(nullptr);
    Form->SetModuleFileName(moduleFilePath());
    Form->Manager = Manager;
    DoFormCreate();
}

void TDLLRPCtrller::HookFormEvents()
{
    // Without this test a second Execute on the same form would save the hook as the form's own
    // handler, and DoFormShow would then call itself without end.
    if (!(Form->OnShow == showHook_)) {
        OldOnShow = Form->OnShow;
        Form->OnShow = showHook_;
    }
    if (!(Form->OnHide == hideHook_)) {
        OldOnHide = Form->OnHide;
        Form->OnHide = hideHook_;
    }
    if (!(Form->OnDestroy == destroyHook_)) {
        OldOnDestroy = Form->OnDestroy;
        Form->OnDestroy = destroyHook_;
    }
}

template <class BuildRequest>
std::int32_t TDLLRPCtrller::PassRunRequest(BuildRequest buildRequest)
{
    try {
        // The request is built inside the try, so an exception from reading request[1] also
        // becomes -1.
        Form->RunRequestHandler(buildRequest());
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

std::int32_t TDLLRPCtrller::RunRequest(const Variant& request)
{
    if (!Form || !request.IsArray())
        return -1;
    return PassRunRequest([&] { return VarArrayOf({true, request[1]}); });
}

std::int32_t TDLLRPCtrller::Notify(std::int32_t kind, const Variant& data)
{
    if (!Form || (kind != 5 && kind != 9))
        return -1;
    return PassRunRequest([&] { return VarArrayOf({false, data}); });
}

Variant TDLLRPCtrller::ShowModal()
{
    return Variant(Form ? Form->ShowModal() : mrCancel);
}

void TDLLRPCtrller::CloseForm()
{
    // Form stays set while the destroy handlers run, so a host that calls CloseForm on event 304
    // is stopped here from freeing the form twice.
    if (Form && !Form->IsBeingDestroyed())
        Form->Free();
}

std::int32_t TDLLRPCtrller::GetInfo(Variant& info)
{
    if (!Form)
        return -1;
    info = VarArrayOf({Form->UserID, Form->CompanyID, Form->ProgramCode, Form->ProgramName});
    return 0;
}

bool TDLLRPCtrller::IsFormClosed()
{
    return !Form;
}

void TDLLRPCtrller::DoFormShow(TObject* sender)
{
    if (OldOnShow)
        OldOnShow(sender);
    TDLLBaseController::DoFormShow(sender);
}

void TDLLRPCtrller::DoFormHide(TObject* sender)
{
    if (OldOnHide)
        OldOnHide(sender);
    TDLLBaseController::DoFormHide(sender);
}

void TDLLRPCtrller::DoFormDestroy(TObject* sender)
{
    if (Form) {
        // Copied before any handler runs, so the host can read both from the controller during
        // 304.
        ResultCode = Form->ResultCode;
        ResultData = Form->ResultData;
        if (OldOnDestroy)
            OldOnDestroy(sender);
        TDLLBaseController::DoFormDestroy(sender);
    }
    Form = nullptr;
}

} // namespace kv
