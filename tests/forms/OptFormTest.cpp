// The options form: opening with the user's rights, the option property list, the system page,
// the generation-time choice and its required fields, the OK menu, cancelling.
#include "OptFixture.h"

#include "forms/GeneConditionCF.h"
#include "platform/ui/Forms.h"
#include "support/LibStrs.h"

#include <filesystem>

namespace opttest {

using namespace kv;

// The request's texts are turned back to code page 936 before they are compared with narrow
// literals. DateFields starts with the module's own "sp02,edDue" from InitDefaults, followed by
// the date edits of the base form.
TEST_F(OptTest, OpeningAsksForTheUsersRightsOnTheProgramAndHidesThePeriodPage)
{
    OpenOptForm();
    const auto calls = servers.ReportServer->CallsOf("GetPower");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].Args.size(), 1u);
    EXPECT_EQ(VariantWideToAnsi(calls[0].Args[0], 936),
              VarArrayOf({Variant("DEMODB"), Variant("COST01"), Variant("WKOR52"), Variant("")}));
    EXPECT_EQ(of->RightsText, "YYYYYYNY");
    EXPECT_FALSE(of->RightChar7);
    EXPECT_TRUE(of->RightChar8);
    EXPECT_FALSE(of->tsPeriodOption->TabVisible());
    EXPECT_TRUE(of->PeriodPageFresh);
    EXPECT_EQ(of->EnvCount, 12);
    EXPECT_EQ(of->DateFields, "sp02,edDue,edDate,meStartDate,meEndDate,edPrintDate");
    EXPECT_TRUE(of->LookupWindow.IsDispatch());
}

// OpenOptForm can't be used here, since it expects OpenWithParams to return true; its steps are
// repeated up to the call that must throw. The form is still held in of, so the fixture's
// destructor frees it.
TEST_F(OptTest, AFailingRightsRequestFailsTheOpening)
{
    servers.ReportServer->Fail("GetPower", "权限服务不可用");
    if (form)
        form->Free();
    of = Create<TfrmOptTest>(nullptr);
    of->SetName("frmWKOR52");
    of->Manager = servers.ManagerObject();
    of->SetModuleFileName("/opt/kv/WKOR52C.so");
    EXPECT_ANY_THROW(of->OpenWithParams(HostParameters()));
    EXPECT_TRUE(of->NotifyXml.empty());
}

// Each entry is a control's name and the property kept for it: style for a panel, text for an
// edit, itemindex for a list, checked for a check box. The memo, the edit without a name and the
// panels' edBegin and edFinal must not appear.
TEST_F(OptTest, TheOptionListHoldsTheModulesNamedControlsButNoMemoNorThePanelsParts)
{
    OpenOptForm();
    EXPECT_EQ(of->OptionProps, "sp01.style;sp02.style;edDue.text;cbo05.itemindex;chk06.checked;");
    EXPECT_TRUE(of->pnlCondition->Visible());
}

TEST_F(OptTest, AFormWithoutOptionsHidesItsPlanPane)
{
    // Has to come before OpenOptForm, because AfterConstruction reads the flag.
    TfrmOptTest::WithoutModuleControls = true;
    OpenOptForm();
    EXPECT_EQ(of->OptionProps, "");
    EXPECT_FALSE(of->pnlCondition->Visible());
}

TEST_F(OptTest, TheNoticeButtonSitsFurtherRightInTheEnglishInterface)
{
    // OpenOptForm frees the form of the previous round, so each code page is measured on a fresh
    // one. Only the button's left edge differs, 108 for 936 and 160 for 437; the remaining checks
    // are the same for both.
    for (const auto& [codePage, left] : {std::pair{"936", 108}, std::pair{"437", 160}}) {
        SCOPED_TRACE(codePage);
        ConfigureServer("127.0.0.1", codePage);
        OpenOptForm();
        of->InitSystemPage();
        EXPECT_EQ(of->btnNotify->Left(), left);
        EXPECT_EQ(of->btnNotify->Top(), 156);
        EXPECT_EQ(of->grpGenTime->Left(), 8);
        EXPECT_EQ(of->grpGenTime->Top(), 41);
        EXPECT_GE(of->Width(), 340);
        EXPECT_GE(of->Height(), 275);
        EXPECT_EQ(of->edPrintDate->TabOrder(), 0);
    }
}

// Choosing rdoExceptTime adds edDate, and leaving it for either other choice takes it out. The run
// time is chosen a second time so that rdoQueue also has something to remove.
TEST_F(OptTest, TheRunTimeIsRequiredExactlyWhileItIsChosen)
{
    OpenOptForm();
    of->rdoExceptTime->SetChecked(true);
    EXPECT_TRUE(of->pnlTime->Enabled());
    EXPECT_EQ(of->RequiredFields, "edDate");
    of->rdoRealTime->SetChecked(true);
    EXPECT_FALSE(of->pnlTime->Enabled());
    EXPECT_EQ(of->RequiredFields, "");
    of->rdoExceptTime->SetChecked(true);
    of->rdoQueue->SetChecked(true);
    EXPECT_EQ(of->RequiredFields, "");
}

// Required names come from two sides, the module and the time choice, and the text is compared
// exactly, so order counts. When the time is chosen last, edDate stands in front and "sp02;Y;1" is
// shortened to "sp02;Y"; when the module sets its list last, "sp01" stands in front and edDate
// follows.
TEST_F(OptTest, TheModulesRequiredFieldsAndTheOptionPagesKeepEachOther)
{
    OpenOptForm();
    of->SetRequiredFields("sp02;Y;1,edDue");
    of->rdoExceptTime->SetChecked(true);
    EXPECT_EQ(of->RequiredFields, "edDate,sp02;Y,edDue");
    of->SetRequiredFields("sp01");
    EXPECT_EQ(of->RequiredFields, "sp01,edDate");
    of->rdoQueue->SetChecked(true);
    EXPECT_EQ(of->RequiredFields, ",sp01");
}

// A label can't take input and "nothing" names no control, so of the three names only edDue is
// left once choosing the run time merges the lists.
TEST_F(OptTest, TheMergeSkipsNamesOfNoWindowedControl)
{
    OpenOptForm();
    of->SetRequiredFields("lblToday,nothing,edDue");
    of->rdoExceptTime->SetChecked(true);
    EXPECT_EQ(of->RequiredFields, "edDate,edDue");
}

// The code lets the host tell a cancel from a job sent, which leaves 1, and from a refused one,
// which leaves 0.
TEST_F(OptTest, CancellingLeavesResultCodeTwo)
{
    OpenOptForm();
    of->btnCancel->Click();
    EXPECT_EQ(of->ResultCode, 2);
}

TEST_F(OptTest, TheOkMenuChoosesWhetherTheFormClosesAndSubmits)
{
    OpenOptForm();
    of->miOKNoExitClick(of->miOKNoExit);
    EXPECT_FALSE(of->CloseAfterOk);
    EXPECT_EQ(servers.ReportServer->CallsOf("Request").size(), 1u);
    // A closing form is freed through the message queue, so the queue has to be emptied before the
    // pointer says anything: still set after the first command, null after the second.
    ProcessMessages();
    ASSERT_FALSE(of.isNull());
    of->miOKExitClick(of->miOKExit);
    EXPECT_TRUE(of->CloseAfterOk);
    EXPECT_EQ(servers.ReportServer->CallsOf("Request").size(), 2u);
    ProcessMessages();
    EXPECT_TRUE(of.isNull());
}

TEST_F(OptTest, TheArrowButtonStandsAgainstTheOkButton)
{
    OpenOptForm();
    of->Show();
    EXPECT_TRUE(of->btnSpd->Visible());
    EXPECT_EQ(of->btnSpd->Left(), of->btnOk->Left() + of->btnOk->Width());
    EXPECT_EQ(of->btnSpd->Top(), of->btnOk->Top());
    EXPECT_EQ(of->btnSpd->Height(), of->btnOk->Height());
}

} // namespace opttest

namespace opttest {

using namespace kv;

// The hook plays the user in the plan dialog: it copies the list of date conditions, types a name
// and clicks OK. The year-month panel sp01 and the print date must be missing from that list. In
// the call's array, entry 0 is the plan's name and entry 4 the option list.
TEST_F(OptTest, SavingAPlanKeepsTheOptionValuesAndOffersOnlyTheModulesDates)
{
    OpenOptForm();
    std::vector<std::string> offered;
    Application->SetModalHook([&](TForm& shown) {
        auto* dialog = qobject_cast<TfrmGeneCondition*>(&shown);
        if (!dialog)
            return mrOk;
        for (int i = 0; i < dialog->cbodatecondition->Items()->Count(); ++i)
            offered.push_back(dialog->cbodatecondition->Items()->Strings(i));
        dialog->edConName->SetText("月报");
        dialog->btnOk->Click();
        return mrNone;
    });
    of->btnInsertClick(of->btnInsert);
    EXPECT_EQ(offered, (std::vector<std::string>{"选择工单业务日期", "交货日期"}));
    const auto calls = servers.ReportServer->CallsOf("InsertConTable");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(VarToStr(calls[0].Args[0][0]), "月报");
    EXPECT_EQ(VarToStr(calls[0].Args[0][4]), of->OptionProps);
}

TEST_F(OptTest, AFailedExitCheckStopsThePlanFromBeingSaved)
{
    OpenOptForm();
    int dialogs = 0;
    Application->SetModalHook([&](TForm&) {
        ++dialogs;
        return mrCancel;
    });
    // Set by hand in place of an exit handler that found a bad entry. The hook counts modal forms
    // of every kind, so zero shows that the save stopped before asking for anything.
    of->CheckFailed = true;
    of->btnInsertClick(of->btnInsert);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(servers.ReportServer->CallsOf("InsertConTable").empty());
}

TEST_F(OptTest, F2InTheScheduleDatesPicksADate)
{
    OpenOptForm();
    servers.LookupWindow->InputDay = "20050301";
    for (TMaskEdit* edit : {of->edDate, of->meStartDate, of->meEndDate}) {
        SCOPED_TRACE(edit->Name());
        // Emptied first, so that the date found afterwards can only come from the lookup. Its
        // "20050301" must arrive in the company's format.
        edit->SetText("");
        of->LookupKey(VK_F2, edit);
        EXPECT_EQ(edit->Text(), "2005/03/01");
    }
}

} // namespace opttest

namespace opttest {

using namespace kv;

// The first code page stays 936 while the second, that of the interface, changes, so each row
// shows the translation alone. Item 1 of the weekday list is Monday, the same index the schedule
// tests use.
TEST_F(OptTest, ShippedLanguageFilesTranslateTheOptionsTexts)
{
    struct Row {
        const char* uiCodePage;
        const char* periodPage;
        const char* queue;
        const char* monday;
        const char* noRunCount;
    } const rows[] = {
        {"936", "周期性设置", "放入工作队列", "星期一", "反复次数至少要一次，此周期性作业永远不会运行！"},
        {"950", "週期性設定", "放入工作佇列", "星期一", "反覆次數至少要一次，此週期性作業永遠不會執行！"},
        {"437", "Periodic Settings", "Put in the job queue", "Monday",
         "The number of runs must be at least 1; this periodic job would never run."},
    };
    // The client directory must exist before the link can be made in it, and the link must be in
    // place before the first form opens and looks up its texts.
    std::filesystem::create_directories(ClientPath());
    std::filesystem::create_directory_symlink(std::string(KV_CLIENT_DIR) + "/MultiLanguage/",
                                              ClientPath() + "MultiLanguage");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.uiCodePage);
        Configure("936", row.uiCodePage);
        OpenOptForm();
        of->Show();
        EXPECT_EQ(of->tsPeriodOption->Caption(), row.periodPage);
        EXPECT_EQ(of->rdoQueue->GetText(), row.queue);
        EXPECT_EQ(of->cboDayofWeek->Items()->Strings(1), row.monday);
        EXPECT_EQ(of->GetLangText("TfrmBaseOpt", "sNoRunCount", true, ""), row.noRunCount);
    }
}

} // namespace opttest
