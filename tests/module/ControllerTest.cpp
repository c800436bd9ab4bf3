// The controller of the module library as a host meets it: loaded with dlopen, driven only
// through the contract of TDLLBaseController, with a test condition form registered in the
// library and the outside components played by the doubles of tests/fakes.
#include "ModuleLibrary.h"
#include "ModuleTestForm.h"

#include "common/TempInstallation.h"
#include "platform/ui/Forms.h"
#include "tests/fakes/FakeServers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace moduletest {
namespace {

using kv::Variant;
using kv::VarArrayOf;

// Given to the fake servers in the setup and expected again in the results, so that both sides use
// the same text.
const char* const kProgramName = "工单成本分析表";
const char* const kCompanyName = "示范公司";

// A host of the module: a client installation reaching the report server on this machine, the
// outside components, the test form registered in the library, and a modal hook that answers
// the test form with ModalAnswer and every message box with OK.
class ModuleHost : public ::testing::Test {
protected:
    // Everything a form asks for while opening is put in place here, before the first controller
    // exists: the client's ini files, the data of the fake servers, the form class and the modal
    // hook.
    ModuleHost()
    {
        const std::string client = install.Root() + "/client/";
        install.WriteTessaroKey(client);
        kvtest::TempInstallation::WriteFile(client + "TessaroC.ini",
                                            "[CodePage]\nUICodePage=936\n"
                                            "[Server Information]\nComputerName=127.0.0.1\nServerPort=211\n");
        servers.Counter->SetSysInfo("KVC002", kCompanyName);
        servers.Validator->SetCheckValue("ADMMB", "01", {"WKOR52"},
                                         VarArrayOf({kProgramName, "R", "WKO", "R", "N", "N", "WKOR52S", "Cost"}));
        *library.frmBaseGeneClass = kv::FormClass<TfrmModuleTest>;
        // The journal is shared with the test form and is not a member of this fixture, so entries
        // of an earlier test have to be removed.
        Journal().clear();
        // Stands in for the modal loop, which would otherwise wait for a user. The type of the
        // form decides: the test form gets ModalAnswer, while anything else is taken for a message
        // box, noted by its caption and answered with OK.
        kv::Application->SetModalHook([this](kv::TForm& form) {
            if (qobject_cast<TfrmModuleTest*>(&form)) {
                Journal().push_back("modal");
                return ModalAnswer;
            }
            MessageBoxes.push_back(form.Caption());
            return kv::mrOk;
        });
    }
    ~ModuleHost() override
    {
        // The controllers go first, while the hook, the fakes and the event list are still there,
        // because destroying one with an open form closes that form and raises an event.
        controllers_.clear();
        // Runs what the closing forms have posted before the hook is taken away. The hook holds a
        // pointer to this fixture and must not outlive it.
        HandlePostedMessages();
        kv::Application->SetModalHook(nullptr);
        *library.frmBaseGeneClass = nullptr;
    }

    /// A new controller from the entry point, set up as a host does: the manager stored and
    /// the events journalled ("event 256"), each with the controller's ResultCode at that time.
    kv::TDLLBaseController* NewController()
    {
        kv::TDLLBaseController* controller = library.GetController();
        // GetController hands over ownership, so the pointer is stored at once; the raw pointer
        // returned to the test is only borrowed.
        controllers_.emplace_back(controller);
        controller->Manager = servers.ManagerObject();
        controller->OnEvent = kv::TDLLEvent([this](std::int32_t code, kv::TDLLBaseController* sender) {
            Journal().push_back("event " + std::to_string(code));
            // ResultCode is copied at the moment of the event. Read after the test's last step, it
            // could not tell whether the result was there before or after the event.
            Events.push_back(Event{code, sender, sender->ResultCode});
        });
        return controller;
    }
    /// Destroys a controller made by NewController, as its host does.
    void DestroyController(kv::TDLLBaseController* controller)
    {
        for (auto it = controllers_.begin(); it != controllers_.end(); ++it)
            if (it->get() == controller) {
                // Erasing the entry destroys the controller. The iterator is invalid afterwards,
                // hence the immediate return.
                controllers_.erase(it);
                return;
            }
        ADD_FAILURE() << "not a controller of this host";
    }
    /// A controller whose form was opened by Execute; the journal starts afresh.
    kv::TDLLBaseController* OpenedController()
    {
        kv::TDLLBaseController* controller = NewController();
        // A failed opening is reported here, but the controller is still returned.
        EXPECT_EQ(controller->Execute(HostParams()), 0);
        Journal().clear();
        Events.clear();
        return controller;
    }
    /// Runs what is posted, and what that posts in turn: a posted close releases the form with
    /// a message of its own.
    static void HandlePostedMessages()
    {
        kv::Application->ProcessMessages();
        kv::Application->ProcessMessages();
    }
    /// [user, company, database, host window, host value].
    static Variant HostParams() { return VarArrayOf({"U01", "C01", "DEMO", 0, "host"}); }
    /// The event codes raised so far.
    std::vector<std::int32_t> Codes() const
    {
        std::vector<std::int32_t> codes;
        for (const Event& event : Events)
            codes.push_back(event.Code);
        return codes;
    }

    struct Event {
        std::int32_t Code;
        kv::TDLLBaseController* Sender;
        std::int32_t ResultCodeThen;
    };

    kvtest::TempInstallation install;
    kvtest::FakeServers servers;
    // A reference, not a copy: the class variables changed through it are the library's own, so a
    // change lasts beyond one test unless it is put back.
    const ModuleLibrary& library = ModuleLibrary::Get();
    // Read when the hook runs, so a test can set it at any time before ShowModal.
    int ModalAnswer = kv::mrOk;
    std::vector<Event> Events;
    std::vector<std::string> MessageBoxes;

private:
    std::vector<std::unique_ptr<kv::TDLLBaseController>> controllers_;
};

using Lines = std::vector<std::string>;

// ---- Without a form -------------------------------------------------------------------------

TEST_F(ModuleHost, GetControllerHandsOutANewControllerWithoutAForm)
{
    // Taken straight from the library and not through NewController, which would already have set
    // the manager and the event handler that are expected to be empty here.
    kv::TDLLBaseController* first = library.GetController();
    std::unique_ptr<kv::TDLLBaseController> owned(first);
    std::unique_ptr<kv::TDLLBaseController> second(library.GetController());
    // Both controllers are alive at this point, so different addresses really mean two objects.
    EXPECT_NE(first, second.get());
    EXPECT_TRUE(first->Manager.IsEmpty());
    EXPECT_EQ(first->ResultCode, 0);
    EXPECT_TRUE(first->ResultData.IsEmpty());
    EXPECT_FALSE(first->OnEvent.Assigned());
    EXPECT_TRUE(first->IsFormClosed());
}

// Without a form the calls return quietly: out parameters stay as they were, the visibility cannot
// be changed, and calls that give a status return -1.
TEST_F(ModuleHost, EveryOperationIsNeutralWithoutAForm)
{
    kv::TDLLBaseController* controller = NewController();
    // A recognisable starting value, so the check can tell "not written" from "written as empty".
    std::u16string version = u"untouched";
    controller->GetVersion(version);
    EXPECT_EQ(version, u"untouched");
    EXPECT_FALSE(controller->GetVisible());
    controller->SetVisible(true);
    EXPECT_FALSE(controller->GetVisible());
    EXPECT_EQ(controller->GetHandle(), 0);
    // The hook would answer the test form with mrOk, so mrCancel comes from the controller itself
    // without a form being asked.
    EXPECT_EQ(controller->ShowModal(), Variant(kv::mrCancel));
    controller->CloseForm();
    Variant info("untouched");
    EXPECT_EQ(controller->GetInfo(info), -1);
    EXPECT_EQ(info, Variant("untouched"));
    // The request has an element 1 with conditions in it, so the -1 is due to the missing form and
    // not to the request.
    EXPECT_EQ(controller->RunRequest(VarArrayOf({1, VarArrayOf({true, Variant()})})), -1);
    EXPECT_EQ(controller->Notify(5, Variant("data")), -1);
    EXPECT_TRUE(controller->IsFormClosed());
    EXPECT_TRUE(Events.empty());
    EXPECT_FALSE(TfrmModuleTest::Latest);
}

TEST_F(ModuleHost, GetControllerWithoutAControllerClassRaises)
{
    // The class is kept and put back at the end, because later tests use the same library.
    const kv::TDLLControllerClass registered = *library.DLLControllerClass;
    *library.DLLControllerClass = nullptr;
    try {
        // No controller is expected. The delete only keeps one from leaking if the call returns
        // after all.
        delete library.GetController();
        ADD_FAILURE() << "no error";
    } catch (const kv::Exception& error) {
        // The text is compared exactly as the library gives it, including the carriage return
        // after the first part.
        EXPECT_EQ(error.Message(), "KVC DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible");
    }
    *library.DLLControllerClass = registered;
}

// A missing form class raises, unlike a form that was made but fails to open, for which Execute
// returns -1. No form exists yet, so event 256 is not raised either.
TEST_F(ModuleHost, ExecuteWithoutAFormClassRaisesAndLeavesNoForm)
{
    *library.frmBaseGeneClass = nullptr;
    kv::TDLLBaseController* controller = NewController();
    try {
        controller->Execute(HostParams());
        ADD_FAILURE() << "no error";
    } catch (const kv::Exception& error) {
        EXPECT_EQ(error.Message(), "KVC DLL Internal Error :\rNot Assign \"frmBaseGeneClass\" varible");
    }
    EXPECT_TRUE(controller->IsFormClosed());
    EXPECT_TRUE(Events.empty());
}

TEST_F(ModuleHost, Event320ComesOnlyFromDoHostEvent)
{
    kv::TDLLBaseController* controller = NewController();
    // Reserved can be called but raises nothing, which shows that the event below comes from
    // DoHostEvent.
    controller->Reserved();
    EXPECT_TRUE(Events.empty());
    controller->DoHostEvent();
    ASSERT_EQ(Codes(), (std::vector<std::int32_t>{kv::evHostEvent}));
    EXPECT_EQ(Events[0].Sender, controller);
}

// Event 304 reports the end of a form, not of a controller, so none is due here.
TEST_F(ModuleHost, DestroyingAControllerWithoutAFormRaisesNothing)
{
    DestroyController(NewController());
    EXPECT_TRUE(Events.empty());
}

// ---- Opening --------------------------------------------------------------------------------

TEST_F(ModuleHost, ExecuteRaises256OnceBeforeTheFormSeesTheParameters)
{
    kv::TDLLBaseController* controller = NewController();
    EXPECT_EQ(controller->Execute(HostParams()), 0);
    // The event handler and the form write to the same journal, so this one comparison proves the
    // order between them: the host hears of the form before the form receives its parameters.
    EXPECT_EQ(Journal(), (Lines{"event 256", "OpenWithParams"}));
    ASSERT_EQ(Events.size(), 1u);
    EXPECT_EQ(Events[0].Sender, controller);
    EXPECT_FALSE(controller->IsFormClosed());
}

TEST_F(ModuleHost, TheFormIsMadeWithoutOwnerAndGivenTheModuleAndTheManager)
{
    OpenedController();
    TfrmModuleTest* form = TfrmModuleTest::Latest;
    ASSERT_TRUE(form);
    // With no owner, nothing else frees the form; its end comes from closing it or from its
    // controller.
    EXPECT_EQ(form->CreatedWithOwner, nullptr);
    EXPECT_EQ(form->ModuleFileName, library.Path);
    EXPECT_EQ(form->ProgramCode, "WKOR52");
    // The form holds the very object that the host stored in the controller, not another manager.
    EXPECT_EQ(form->Manager.AsDispatch(), servers.Manager);
    EXPECT_TRUE(form->AppServer.IsDispatch());
    // Execute opens the form without showing it; that is left to SetVisible or ShowModal.
    EXPECT_FALSE(form->Visible());
}

TEST_F(ModuleHost, GetInfoAndGetVersionDescribeTheOpenForm)
{
    kv::TDLLBaseController* controller = OpenedController();
    Variant info;
    EXPECT_EQ(controller->GetInfo(info), 0);
    // User and company are the first two host parameters; the program name is the one registered
    // with the validator for WKOR52. The database is not part of the answer.
    EXPECT_EQ(info, VarArrayOf({"U01", "C01", "WKOR52", kProgramName}));
    std::u16string version;
    controller->GetVersion(version);
    EXPECT_EQ(version, u"870401-0.00.00");
}

TEST_F(ModuleHost, ASecondExecuteReturnsMinusOneAndNestsNoHooks)
{
    kv::TDLLBaseController* controller = OpenedController();
    TfrmModuleTest* form = TfrmModuleTest::Latest;
    EXPECT_EQ(controller->Execute(HostParams()), -1);
    EXPECT_EQ(TfrmModuleTest::Latest, form);
    // Shows and hides the form once after the second Execute. If that call had hooked the form's
    // events again, 272 and 288 would appear twice.
    controller->SetVisible(true);
    controller->SetVisible(false);
    // OpenedController emptied the journal, so the leading "OpenWithParams" comes from the second
    // Execute: the parameters do reach the existing form, but no form is made and no 256 is
    // raised, although the result is -1.
    EXPECT_EQ(Journal(), (Lines{"OpenWithParams", "form OnShow", "event 272", "form OnHide", "event 288"}));
}

TEST_F(ModuleHost, AFormThatFailsToOpenReturnsMinusOneAndClosesItself)
{
    kv::TDLLBaseController* controller = NewController();
    // Three elements instead of the five of HostParams, which the form does not accept.
    EXPECT_EQ(controller->Execute(VarArrayOf({"U01", "C01", "DEMO"})), -1);
    EXPECT_EQ(Codes(), (std::vector<std::int32_t>{kv::evFormCreate}));
    EXPECT_EQ(MessageBoxes.size(), 2u); // "E;000038", then "E;000006"
    // The form closes itself with a posted message, so it still exists when Execute returns -1. A
    // host sees it go, with event 304, only after messages have been handled.
    EXPECT_FALSE(controller->IsFormClosed());
    HandlePostedMessages();
    EXPECT_EQ(Codes(), (std::vector<std::int32_t>{kv::evFormCreate, kv::evFormDestroy}));
    EXPECT_TRUE(controller->IsFormClosed());
}

// ---- Showing --------------------------------------------------------------------------------

TEST_F(ModuleHost, ShowingAndHidingRaise272And288AfterTheFormsOwnHandling)
{
    kv::TDLLBaseController* controller = OpenedController();
    controller->SetVisible(true);
    EXPECT_TRUE(controller->GetVisible());
    EXPECT_NE(controller->GetHandle(), 0);
    controller->SetVisible(false);
    EXPECT_FALSE(controller->GetVisible());
    // The form's own handler runs before the host is told, both for showing and for hiding.
    EXPECT_EQ(Journal(), (Lines{"form OnShow", "event 272", "form OnHide", "event 288"}));
    for (const Event& event : Events)
        EXPECT_EQ(event.Sender, controller);
}

TEST_F(ModuleHost, ShowingRestoresAMinimisedForm)
{
    kv::TDLLBaseController* controller = OpenedController();
    // The state is set while the form is hidden, and showing it must bring the window back to
    // normal instead of leaving it minimised.
    TfrmModuleTest::Latest->SetWindowState(kv::wsMinimized);
    controller->SetVisible(true);
    EXPECT_EQ(TfrmModuleTest::Latest->WindowState(), kv::wsNormal);
    EXPECT_TRUE(controller->GetVisible());
}

TEST_F(ModuleHost, ShowModalAnswersWithTheFormsModalResult)
{
    kv::TDLLBaseController* controller = OpenedController();
    ModalAnswer = kv::mrYes;
    EXPECT_EQ(controller->ShowModal(), Variant(kv::mrYes));
    // The "modal" entry marks where the user would work with the form: the host is told of the
    // showing before it and of the hiding after it.
    EXPECT_EQ(Journal(), (Lines{"form OnShow", "event 272", "modal", "form OnHide", "event 288"}));
    // Closing a condition form always frees it.
    HandlePostedMessages();
    EXPECT_EQ(Codes(), (std::vector<std::int32_t>{kv::evFormShow, kv::evFormHide, kv::evFormDestroy}));
    EXPECT_TRUE(controller->IsFormClosed());
}

// ---- Run requests and notifications ---------------------------------------------------------

TEST_F(ModuleHost, RunRequestHandsElementOneToTheForm)
{
    kv::TDLLBaseController* controller = OpenedController();
    const Variant conditions = VarArrayOf({false, Variant()});
    EXPECT_EQ(controller->RunRequest(VarArrayOf({1, conditions, "ignored"})), 0);
    // The form receives a pair of a flag and the conditions. The flag is true for a run request
    // and false for a notification, and the request's elements other than 1 are not passed on.
    EXPECT_EQ(TfrmModuleTest::Latest->RunRequestData, VarArrayOf({true, conditions}));
}

TEST_F(ModuleHost, RunRequestsThatCannotBePassedAreMinusOne)
{
    kv::TDLLBaseController* controller = OpenedController();
    // The requests fail at different stages: not an array, an array that ends at index 0, and an
    // array whose element 1 is refused by the form. Bounds 0 to -1 make an array without elements.
    const struct {
        const char* name;
        Variant request;
    } rows[] = {
        {"empty", Variant()},
        {"null", kv::Null()},
        {"not an array", Variant("1")},
        {"no element 1", VarArrayOf({1})},
        {"conditions the form refuses", VarArrayOf({1, kv::VarArrayCreate({0, -1})})},
    };
    for (const auto& row : rows) {
        // Starts at 0, the value of success, so a call that raised before the assignment could not
        // pass for a -1.
        int result = 0;
        EXPECT_NO_THROW(result = controller->RunRequest(row.request)) << row.name;
        EXPECT_EQ(result, -1) << row.name;
    }
    // None of the refused requests may cost the host its open form.
    EXPECT_FALSE(controller->IsFormClosed());
}

TEST_F(ModuleHost, NotifyHandsTheDataOfKinds5And9ToTheForm)
{
    kv::TDLLBaseController* controller = OpenedController();
    const Variant data = VarArrayOf({false, Variant()});
    const struct {
        std::int32_t kind;
        std::int32_t result;
    } rows[] = {{5, 0}, {9, 0}, {7, -1}, {0, -1}, {6, -1}, {-5, -1}};
    for (const auto& row : rows) {
        // Marked anew for each row, so data left by an accepted kind cannot be mistaken for data
        // of a refused one.
        TfrmModuleTest::Latest->RunRequestData = Variant("untouched");
        EXPECT_EQ(controller->Notify(row.kind, data), row.result) << "kind " << row.kind;
        EXPECT_EQ(TfrmModuleTest::Latest->RunRequestData,
                  row.result == 0 ? VarArrayOf({false, data}) : Variant("untouched"))
            << "kind " << row.kind;
    }
}

TEST_F(ModuleHost, ANotificationTheFormRefusesIsMinusOne)
{
    kv::TDLLBaseController* controller = OpenedController();
    int result = 0;
    // Kind 9 is accepted, so here it is the form that refuses the empty array. The refusal has to
    // arrive as -1 and not as an exception in the host.
    EXPECT_NO_THROW(result = controller->Notify(9, kv::VarArrayCreate({0, -1})));
    EXPECT_EQ(result, -1);
}

// ---- Closing and destroying -----------------------------------------------------------------

TEST_F(ModuleHost, ClosingTheFormRaises304OnceWithItsResultTaken)
{
    kv::TDLLBaseController* controller = OpenedController();
    controller->SetVisible(true);
    TfrmModuleTest* form = TfrmModuleTest::Latest;
    form->ResultCode = 1;
    form->ResultData = Variant(u"00000042");
    // Close only posts the release of the form; the object goes when the messages are handled on
    // the next line.
    form->Close();
    HandlePostedMessages();
    EXPECT_FALSE(TfrmModuleTest::Latest);
    // A form freed while visible is not hidden first: no 288.
    EXPECT_EQ(Journal(), (Lines{"form OnShow", "event 272", "form OnDestroy", "event 304"}));
    // The code was already 1 inside the handler, so the form's result is copied to the controller
    // before event 304 and a host can read it there.
    EXPECT_EQ(Events.back().ResultCodeThen, 1);
    EXPECT_TRUE(controller->IsFormClosed());
    EXPECT_FALSE(controller->GetVisible());
    EXPECT_EQ(controller->GetHandle(), 0);
    EXPECT_EQ(controller->ResultCode, 1);
    EXPECT_EQ(controller->ResultData, Variant(u"00000042"));
}

TEST_F(ModuleHost, CloseFormFreesTheFormAtOnce)
{
    kv::TDLLBaseController* controller = OpenedController();
    TfrmModuleTest::Latest->ResultCode = 2;
    controller->CloseForm();
    // Checked without handling messages, since CloseForm destroys the form directly, whereas the
    // form's own Close posts its release.
    EXPECT_FALSE(TfrmModuleTest::Latest);
    EXPECT_EQ(Journal(), (Lines{"form OnDestroy", "event 304"}));
    EXPECT_TRUE(controller->IsFormClosed());
    EXPECT_EQ(controller->ResultCode, 2);
    // The form set a code but no data, so the data stays empty.
    EXPECT_TRUE(controller->ResultData.IsEmpty());
}

TEST_F(ModuleHost, ExecuteAfterTheFormWentMakesAFreshForm)
{
    kv::TDLLBaseController* controller = OpenedController();
    TfrmModuleTest::Latest->ResultCode = 2;
    controller->CloseForm();
    EXPECT_EQ(controller->Execute(HostParams()), 0);
    ASSERT_TRUE(TfrmModuleTest::Latest);
    EXPECT_EQ(controller->ResultCode, 2); // kept until the next form is destroyed
    controller->SetVisible(true);
    // The second form raises its own 256 and 272, so the events are hooked again for each new
    // form.
    EXPECT_EQ(Journal(), (Lines{"form OnDestroy", "event 304", "event 256", "OpenWithParams", "form OnShow",
                                "event 272"}));
    controller->CloseForm();
    // The second form was closed without setting a code, and its 0 replaces the 2 of the first.
    EXPECT_EQ(controller->ResultCode, 0);
}

TEST_F(ModuleHost, DestroyingAControllerClosesItsFormFirst)
{
    kv::TDLLBaseController* controller = OpenedController();
    controller->SetVisible(true);
    TfrmModuleTest::Latest->ResultCode = 1;
    DestroyController(controller);
    EXPECT_FALSE(TfrmModuleTest::Latest);
    // As with a visible form closed in other ways, there is no 288, and the 304 is still delivered
    // while the controller is being destroyed.
    EXPECT_EQ(Journal(), (Lines{"form OnShow", "event 272", "form OnDestroy", "event 304"}));
    EXPECT_EQ(Events.back().ResultCodeThen, 1);
}

TEST_F(ModuleHost, ControllersAreIndependent)
{
    kv::TDLLBaseController* first = OpenedController();
    // A QPointer becomes null when its object is destroyed, so this one does not dangle once the
    // first form is closed.
    QPointer<TfrmModuleTest> firstForm = TfrmModuleTest::Latest;
    kv::TDLLBaseController* second = OpenedController();
    QPointer<TfrmModuleTest> secondForm = TfrmModuleTest::Latest;
    ASSERT_NE(firstForm, secondForm);
    second->SetVisible(true);
    first->CloseForm();
    EXPECT_TRUE(first->IsFormClosed());
    EXPECT_FALSE(second->IsFormClosed());
    EXPECT_TRUE(second->GetVisible());
    // Opening the second controller emptied the list, so it holds just the showing of the second
    // form and the end of the first, each with its own sender.
    ASSERT_EQ(Events.size(), 2u);
    EXPECT_EQ(Events[0].Sender, second);
    EXPECT_EQ(Events[1].Sender, first);
    EXPECT_EQ(Events[1].Code, kv::evFormDestroy);
}

} // namespace
} // namespace moduletest
