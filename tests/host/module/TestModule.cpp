// A module library for the work centre's tests, built as TESTMODC.so: a controller that keeps the
// contract's order of events, and a small form to drive, named frmTESTMO after the program code:
//
//   edUser, edCompany, edDbName   the host parameters 0 to 2, filled in by Execute
//   lblMessage                    the manager's GetMessage("E", "000006"), when there is a manager
//   lblPassword                   the environment's KV_PASSWORD as the module sees it, or "unset"
//   lblServer                     the report server's SQLType, when it can be created by ProgID
//   edInput                       F2 in it puts "F2" at its end
//   chkFlag                       a check box
//   btnSubmit                     asks "Submit the request?" (Yes, No); Yes closes the form with
//                                 result 1 and "00000017"
//   btnQuit                       closes the form with result 2
//
// Execute refuses a parameter array without the host value (-1, no form shown) and a second
// Execute on an open form (-1). The library also serves "VarlenWorkCenter.Manager", whose
// GetMessage answers "<kind>;<number> text", Swap(a, b) swaps its two arguments and Com_Counter
// hands out another such object, and "ReportCounterS.dmReportCounter", whose SQLType is 1. Built as FAILMODC.so (KV_TEST_FAILING_FORM), it has
// no form class, and Execute raises as a module without one does.
#include "module/DLLBaseCtrller.h"
#include "platform/ole/ComObj.h"
#include "platform/ole/Dispatch.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <cstdlib>
#include <memory>
#include <exception>

using namespace kv;

namespace {

class TestReportServer : public DispatchObject {
public:
    TestReportServer() : DispatchObject("ReportCounterS.dmReportCounter")
    {
        AddMethod("SQLType", [](std::vector<Variant>&) { return Variant(1); }, 0);
    }
};

class TestManager : public DispatchObject {
public:
    TestManager() : DispatchObject("VarlenWorkCenter.Manager")
    {
        AddMethod("GetMessage", [](std::vector<Variant>& args) {
            return Variant(VarToStr(args[0]) + ";" + VarToStr(args[1]) + " text");
        }, 2);
        AddMethod("Swap", [](std::vector<Variant>& args) { std::swap(args[0], args[1]); }, 2);
        AddMethod("Com_Counter", [](std::vector<Variant>&) { return Variant(std::make_shared<TestManager>()); }, 0);
    }
};

template <typename T>
T* Place(TForm* form, const char* name, int top)
{
    auto* control = new T(form);
    control->SetName(name);
    control->SetParent(form);
    control->SetBounds(8, top, 200, 24);
    return control;
}

class TfrmTestModule : public TForm {
public:
    explicit TfrmTestModule(TComponent* AOwner) : TForm(AOwner)
    {
        SetName("frmTESTMO");
        SetCaption("Test module");
        SetBounds(0, 0, 240, 320);
        edUser = Place<TEdit>(this, "edUser", 8);
        edCompany = Place<TEdit>(this, "edCompany", 36);
        edDbName = Place<TEdit>(this, "edDbName", 64);
        lblMessage = Place<TLabel>(this, "lblMessage", 92);
        lblPassword = Place<TLabel>(this, "lblPassword", 232);
        lblServer = Place<TLabel>(this, "lblServer", 260);
        edInput = Place<TEdit>(this, "edInput", 120);
        edInput->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
            if (key == VK_F2) {
                edInput->SetText(edInput->Text() + "F2");
                key = 0;
            }
        };
        Place<TCheckBox>(this, "chkFlag", 148);
        auto* submit = Place<TButton>(this, "btnSubmit", 176);
        submit->OnClick = [this](TObject*) { Submit(); };
        auto* quit = Place<TButton>(this, "btnQuit", 204);
        quit->OnClick = [this](TObject*) { Finish(2, Variant()); };
        OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    }

    bool Open(const Variant& params, const Variant& manager)
    {
        if (opened_ || !params.IsArray() || VarArrayHighBound(params, 1) < 4)
            return false;
        opened_ = true;
        edUser->SetText(VarToStr(params[0]));
        edCompany->SetText(VarToStr(params[1]));
        edDbName->SetText(VarToStr(params[2]));
        const char* password = std::getenv("KV_PASSWORD");
        lblPassword->SetCaption(password ? password : "unset");
        if (manager.IsDispatch())
            lblMessage->SetCaption(VarToStr(OleInvoke(manager, "GetMessage", {"E", "000006"})));
        try {
            lblServer->SetCaption(VarToStr(OleInvoke(CreateOleObject("ReportCounterS.dmReportCounter"), "SQLType")));
        } catch (const std::exception& error) {
            lblServer->SetCaption(error.what());
        }
        return true;
    }

    int ResultCode = 0;
    Variant ResultData;

private:
    void Submit()
    {
        if (MessageDlg("Submit the request?", mtConfirmation, TMsgDlgButtons(mbYes) | mbNo) == mrYes)
            Finish(1, Variant("00000017"));
    }
    void Finish(int code, const Variant& data)
    {
        ResultCode = code;
        ResultData = data;
        Close();
    }

    TEdit* edUser = nullptr;
    TEdit* edCompany = nullptr;
    TEdit* edDbName = nullptr;
    TLabel* lblMessage = nullptr;
    TLabel* lblPassword = nullptr;
    TLabel* lblServer = nullptr;
    TEdit* edInput = nullptr;
    bool opened_ = false;
};

class TestController : public TDLLBaseController {
public:
    ~TestController() override { CloseForm(); }

    void GetVersion(std::u16string& version) override
    {
        if (form_)
            version = u"870401-0.00.00";
    }
    bool GetVisible() override { return form_ && form_->Visible(); }
    void SetVisible(bool visible) override
    {
        if (form_)
            form_->SetVisible(visible);
    }
    HWND GetHandle() override { return form_ ? form_->Handle() : 0; }
    std::int32_t Execute(const Variant& params) override
    {
#ifdef KV_TEST_FAILING_FORM
        (void)params;
        throw Exception("KVC DLL Internal Error :\rNot Assign \"frmBaseGeneClass\" varible");
#else
        if (!form_) {
            form_ = Create<TfrmTestModule>(nullptr);
            DoFormCreate();
            form_->OnShow = [this](TObject* sender) { DoFormShow(sender); };
            form_->OnHide = [this](TObject* sender) { DoFormHide(sender); };
            form_->OnDestroy = [this](TObject* sender) { DoFormDestroy(sender); };
        }
        return form_->Open(params, Manager) ? 0 : -1;
#endif
    }
    std::int32_t RunRequest(const Variant&) override { return -1; }
    std::int32_t Notify(std::int32_t, const Variant&) override { return -1; }
    Variant ShowModal() override { return Variant(form_ ? form_->ShowModal() : mrCancel); }
    void CloseForm() override
    {
        if (form_)
            form_->Free();
    }
    std::int32_t GetInfo(Variant& info) override
    {
        if (!form_)
            return -1;
        info = VarArrayOf({"user", "company", "TESTMO", "Test module"});
        return 0;
    }
    bool IsFormClosed() override { return form_ == nullptr; }
    void DoFormDestroy(TObject* sender) override
    {
        ResultCode = form_->ResultCode;
        ResultData = form_->ResultData;
        TDLLBaseController::DoFormDestroy(sender);
        form_ = nullptr;
    }

private:
    TfrmTestModule* form_ = nullptr;
};

} // namespace

extern "C" __attribute__((visibility("default"))) TDLLBaseController* GetController()
{
    return new TestController();
}

KV_EXPORT_OLE_CLASSES(registrar)
{
    registrar.Register("VarlenWorkCenter.Manager", [] { return std::make_shared<TestManager>(); });
    registrar.Register("ReportCounterS.dmReportCounter", [] { return std::make_shared<TestReportServer>(); });
}
