// The report form: its opening (footer defaults, permission, date types), the sections it adds to
// a job, the generation options, the footer and sign-off numbers, the direct query and the
// design flow with the queue manager, and the host's run modes.
#include "RptFixture.h"

#include "platform/ole/Variant.h"
#include "platform/os/StrUtils.h"
#include "platform/ui/Forms.h"
#include "support/LibStrs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace kv;
using rpttest::RptTest;

std::string Text(const Variant& value) { return VarToStr(value); }

/// The CMSMT row of WKOR52: footer 000001 and sign-off 000001, each changeable as given.
Variant FooterDefaults(const char* footerChangeable, const char* signOffChangeable)
{
    // The row holds two halves of six: number, changeable flag, description and three lines, first
    // for the footer and then for the sign-off. The first footer line is therefore at position 3
    // and the first sign-off line at 9, which is where the opening test finds them in edNote1 and
    // edSignIn1.
    return VarArrayOf({Variant("000001"), Variant(footerChangeable), Variant("说明"), Variant("本报表仅供内部成本分析使用"),
                       Variant("金额单位：人民币元"), Variant(""), Variant("000001"), Variant(signOffChangeable),
                       Variant("说明"), Variant("核准：　　审核：　　制表："), Variant(""), Variant("")});
}

class BaseRptTest : public RptTest {
protected:
    // The row has to be registered before the form is opened, as the form takes its defaults while
    // opening. The two flags differ on purpose: a form that mixed up the halves would fail the
    // opening test.
    BaseRptTest() { servers.Validator->SetCheckValue("CMSMT", "01", {"WKOR52"}, FooterDefaults("Y", "N")); }

    // A fatal gtest assertion needs a void function, hence this wrapper around OpenForm. On
    // failure the form's own message log is printed as the reason.
    void OpenOrFail() { ASSERT_TRUE(OpenForm()) << form->MsgTexts; }
    const kvtest::FakeReportServer& Server() const { return *servers.ReportServer; }
};

TEST_F(BaseRptTest, OpeningShowsTheProgramsFooterAndSignOffEditableAsTheProgramAllows)
{
    OpenOrFail();
    EXPECT_EQ(form->edNoteID->Text(), "000001");
    EXPECT_EQ(form->edNote1->Text(), "本报表仅供内部成本分析使用");
    EXPECT_EQ(form->edNote2->Text(), "金额单位：人民币元");
    EXPECT_TRUE(form->btnNote->Enabled());
    EXPECT_FALSE(form->edNote1->ReadOnly());
    EXPECT_EQ(form->edSignIn1->Text(), "核准：　　审核：　　制表：");
    // The "N" of the sign-off half disables its button and makes its edits read-only, while the
    // footer half with its "Y" stays editable.
    EXPECT_FALSE(form->btnSignIn->Enabled());
    EXPECT_TRUE(form->edSignInID->ReadOnly());
    EXPECT_TRUE(form->edSignIn3->ReadOnly());
    EXPECT_EQ(form->ReportType, "R");
    EXPECT_EQ(form->ReportFont, "宋体");
    EXPECT_EQ(form->cboDateType->ItemIndex(), 0);
}

TEST_F(BaseRptTest, TheQueryButtonsNeedTheServerOnThisMachineAndTheProgramsPermission)
{
    struct Case {
        const char* name;
        const char* address;
        const char* forbidden;
        bool query;
        bool design;
    };
    // The design button follows the address alone, while the query button also needs an "N" as its
    // permission. The second case separates the two: on the local server with "Y", design stays
    // enabled and query does not.
    const Case cases[] = {
        {"local, allowed", "127.0.0.1", "N", true, true},
        {"local, forbidden", "127.0.0.1", "Y", false, true},
        {"remote", "10.0.0.8", "N", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The address is written to the client's configuration before the form opens. OpenForm
        // frees the form of the previous case first, so no button state carries over.
        ConfigureServer(c.address);
        // This row is registered under "11", whereas the fixture registers its program row under
        // "01" with the permission left at "N".
        servers.Validator->SetCheckValue("ADMMB", "11", {"WKOR52"}, rpttest::ProgramRow(c.forbidden));
        OpenForm();
        EXPECT_EQ(form->btnQuery->Enabled(), c.query);
        EXPECT_EQ(form->btnDesign->Enabled(), c.design);
    }
}

TEST_F(BaseRptTest, WithoutTheRocCalendarThreeDateTypesRemainNumberedFrom1)
{
    // Both settings replace or extend those of the fixture, so they must be in place before the
    // form opens.
    servers.Counter->SetSysInfo("SYS026", "2");
    servers.Counter->SetSysInfo("Sys001", "3");
    OpenOrFail();
    ASSERT_EQ(form->cboDateType->Items()->Count(), 3);
    EXPECT_EQ(form->cboDateType->Text(), "公历 DDMMYYYY");
    ASSERT_TRUE(form->BuildConditions());
    const Variant values = form->Conditions[2];
    // The date type sits in the slot before the last, since the print date closes the list. The
    // chosen text is the third of three items, and the job carries 3 for it, not the list index 2.
    EXPECT_EQ(values[form->CondCount - 1][0].AsInteger(), 3);
    EXPECT_EQ(Text(values[form->CondCount - 1][1]), "公历 DDMMYYYY");
}

TEST_F(BaseRptTest, AJobCarriesSignOffFooterDateTypeAndPrintDateLastAndTheGenerationFlags)
{
    OpenOrFail();
    form->chkNoteEPPrint->SetChecked(true);
    form->chkHTML->SetChecked(true);
    ASSERT_TRUE(form->BuildConditions());
    const Variant environment = form->Conditions[0];
    ASSERT_EQ(VarArrayHighBound(environment, 1), 14);
    // The flags add up: 1 for chkView, which is checked from the start, and 2 for chkHTML give 3.
    EXPECT_EQ(environment[13].AsInteger(), 3);
    EXPECT_EQ(Text(environment[14]), "");
    const Variant texts = form->Conditions[1];
    const Variant values = form->Conditions[2];
    // Slots count from 1, so with four conditions the last one is texts[4]. Position 0 of the
    // outer array is no condition.
    ASSERT_EQ(form->CondCount, 4);
    EXPECT_EQ(Text(texts[1][1]), "grpSignIn");
    EXPECT_EQ(Text(texts[2][1]), "grpNote");
    EXPECT_EQ(Text(texts[3][1]), "cboDateType");
    EXPECT_EQ(Text(texts[4][1]), "edPrintDate");
    // The footer slot holds the caption and state of its check box, then the number, then the
    // lines from position 3 on.
    const Variant footer = values[2];
    EXPECT_EQ(Text(footer[0]), "每页打印页脚");
    EXPECT_TRUE(footer[1].AsBoolean());
    EXPECT_EQ(Text(footer[2]), "000001");
    EXPECT_EQ(Text(footer[3]), "本报表仅供内部成本分析使用");
    EXPECT_FALSE(values[1][1].AsBoolean());
    // The date type has item index 0 after opening and is sent as 1.
    EXPECT_EQ(values[3][0].AsInteger(), 1);
}

TEST_F(BaseRptTest, UncheckingTheLastGenerationOptionIsRefusedAndKeepsTheFlags)
{
    OpenOrFail();
    form->chkHTML->SetChecked(true);
    EXPECT_EQ(form->GenerateFlags, 3);
    form->chkView->SetChecked(false);
    EXPECT_EQ(form->GenerateFlags, 2);
    // Clearing the texts first makes the count below cover just the refusal and nothing shown
    // while opening.
    DialogTexts.clear();
    form->chkHTML->SetChecked(false);
    // With chkView already off the flags are 2, and taking away chkHTML would leave 0. The change
    // is refused and 2 remains.
    EXPECT_EQ(form->GenerateFlags, 2);
    ASSERT_EQ(DialogTexts.size(), 1u);
    EXPECT_EQ(DialogTexts[0], "报表生成选项至少要选择一项！");
}

TEST_F(BaseRptTest, AFooterNumberShowsItsLinesAndAnUnknownOneWarnsAndStaysEmpty)
{
    // The row for a single footer number starts with its description, so the lines begin at
    // position 1. The leading key "1" is the same one the footer lookup sends.
    servers.Validator->SetCheckValue("CMSMS", "01", {"1", "000002"},
                                     VarArrayOf({Variant("说明"), Variant("第一行"), Variant("第二行"), Variant("第三行")}));
    OpenOrFail();
    EXPECT_TRUE(form->CheckFooterID("000002", true));
    EXPECT_EQ(form->edNoteID->Text(), "000002");
    EXPECT_EQ(form->edNote1->Text(), "第一行");
    EXPECT_EQ(form->edNote3->Text(), "第三行");

    DialogTexts.clear();
    EXPECT_FALSE(form->CheckFooterID("999999", true));
    EXPECT_EQ(form->edNoteID->Text(), "");
    EXPECT_EQ(form->edNote1->Text(), "");
    ASSERT_EQ(DialogTexts.size(), 1u);
    // The text is put together from two messages of the fixture: "%s不存在，请确认！" with the name "页脚编号"
    // in place of %s. The sign-off warning uses the same pattern with its own name.
    EXPECT_EQ(DialogTexts[0], "页脚编号不存在，请确认！");

    DialogTexts.clear();
    EXPECT_FALSE(form->CheckSignOffID("999999", true));
    EXPECT_EQ(DialogTexts, std::vector<std::string>{"签核编号不存在，请确认！"});
    // With false as the second argument an unknown number is accepted, and an empty number is
    // accepted even with true. A caller therefore can't take a true answer as proof that the
    // number exists.
    EXPECT_TRUE(form->CheckSignOffID("999999", false));
    EXPECT_TRUE(form->CheckSignOffID("", true));
}

TEST_F(BaseRptTest, TheFooterLookupFillsNumberAndLines)
{
    // The answer is an array of rows, here a single one. Unlike the row of a number check, it
    // starts with the number, so the lines begin at position 2.
    servers.LookupWindow->SetF2GetData(
        "CMSMS", "01",
        VarArrayOf({VarArrayOf({Variant("000002"), Variant("说明"), Variant("甲"), Variant("乙"), Variant("丙")})}));
    OpenOrFail();
    form->LookupKey(0, form->edNoteID);
    EXPECT_EQ(form->edNoteID->Text(), "000002");
    // The remembered entry value moves along with the edit, so after a lookup both hold the chosen
    // number.
    EXPECT_EQ(form->IdAtEntry, "000002");
    EXPECT_EQ(form->edNote1->Text(), "甲");
    EXPECT_EQ(form->edNote3->Text(), "丙");
    const auto calls = servers.LookupWindow->CallsOf("F2GetData");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(kvtest::KeyTexts(calls[0].Args[0][2]), std::vector<std::string>{"1"});
    // The footer lookup passes false here, while the work-order lookup of WKOR52 passes true in
    // the same position.
    EXPECT_FALSE(calls[0].Args[0][3].AsBoolean());
}

TEST_F(BaseRptTest, TheFooterAndSignOffControlsJoinTheOptionList)
{
    OpenOrFail();
    // The entries are searched as one unbroken run, which fixes their order, footer before
    // sign-off, but leaves open what else the list holds.
    EXPECT_NE(form->OptionProps.find("edNoteID.text;edNote1.text;edNote2.text;edNote3.text;chkNoteEPPrint.checked;"
                                     "edSignInID.text;edSignIn1.text;edSignIn2.text;edSignIn3.text;"
                                     "chkSignInEPPrint.checked;"),
              std::string::npos)
        << form->OptionProps;
}

// ---- Direct query --------------------------------------------------------------------------

TEST_F(BaseRptTest, ALoggedDirectQueryRegistersTheJobAndGeneratesItHere)
{
    OpenOrFail();
    servers.ReportServer->JobNumber = "20251201000123";
    form->ModuleMessage = "共 12 笔";
    form->btnQueryClick(form->btnQuery);
    const auto requests = Server().CallsOf("Request1");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Text(requests[0].Args[1]), form->GetMachineName());
    // The conditions sent to the server carry their texts as varOleStr, while the local run below
    // receives them as varString. The same job thus exists in two string forms, and both are
    // checked.
    EXPECT_EQ(requests[0].Args[0][0][1].VarType(), varOleStr);
    ASSERT_EQ(form->Runs.size(), 1u);
    const rpttest::ModuleRun& run = form->Runs[0];
    EXPECT_EQ(run.Job, "20251201000123");
    // The first eight digits of the job number, 20251201, are followed by 0001. Without a job, as
    // in the unlogged query, the 0001 stands alone.
    EXPECT_EQ(run.SubNumber, "202512010001");
    EXPECT_EQ(run.Program, "WKOR52");
    EXPECT_EQ(run.Company, "DEMO");
    EXPECT_EQ(run.User, "COST01");
    EXPECT_EQ(run.ReportType, "R");
    EXPECT_EQ(run.RunKind, 1);
    // The direct query runs with 1 here and the design flow with 0, although both end in the same
    // RunServerModule call.
    EXPECT_EQ(run.DirectRun, 1);
    EXPECT_EQ(run.Values[1][2].VarType(), varString);
    // The message log ends each entry with "; ", so the module's text comes back with that tail.
    EXPECT_EQ(DialogTexts.back(), "共 12 笔; ");
    EXPECT_TRUE(form->btnQuery->Enabled());
}

TEST_F(BaseRptTest, AnUnloggedDirectQuerySendsNothingAndRunsWithoutAJob)
{
    // Position 4 is "N" here where ProgramRow has "Y", and the query then registers no job. The
    // permission at position 3 stays "N", so the query itself is still allowed.
    servers.Validator->SetCheckValue("ADMMB", "01", {"WKOR52"},
                                     VarArrayOf({Variant("工单成本分析表"), Variant("WKO"), Variant("R"), Variant("N"),
                                                 Variant("N"), Variant("WKOR52S"), Variant("Y"), Variant("")}));
    OpenOrFail();
    // A message of separators alone counts as no message: the query ends without a dialog.
    form->ModuleMessage = ";;";
    DialogTexts.clear();
    form->btnQueryClick(form->btnQuery);
    EXPECT_TRUE(Server().CallsOf("Request1").empty());
    ASSERT_EQ(form->Runs.size(), 1u);
    EXPECT_EQ(form->Runs[0].Job, "");
    EXPECT_EQ(form->Runs[0].SubNumber, "0001");
    EXPECT_TRUE(DialogTexts.empty());
}

TEST_F(BaseRptTest, AFailedGenerationShowsTheReasonWithTheModulesMessage)
{
    OpenOrFail();
    // The module reports failure but still leaves its message in the log, which is where the
    // dialog takes the reason from.
    form->ModuleWorks = false;
    form->ModuleMessage = "找不到成本资料";
    form->btnQueryClick(form->btnQuery);
    EXPECT_EQ(DialogTexts.back(), "产生报表失败! 原因: \r找不到成本资料; ");
}

// ---- Design --------------------------------------------------------------------------------

TEST_F(BaseRptTest, DesignRegistersGeneratesRecordsTheStatusAndOpensTheReportInTheQueueManager)
{
    OpenOrFail();
    servers.ReportServer->JobNumber = "20251201000123";
    form->ModuleMessage = "完成";
    form->btnDesignClick(form->btnDesign);
    // A successful design leaves code 1 and the job number for the host. A refused registration
    // leaves the code at 0.
    EXPECT_EQ(form->ResultCode, 1);
    EXPECT_EQ(Text(form->ResultData), "20251201000123");
    ASSERT_EQ(form->Runs.size(), 1u);
    EXPECT_EQ(form->Runs[0].DirectRun, 0);
    const auto status = Server().CallsOf("UpdateStatus1");
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(Text(status[0].Args[0]), "20251201000123");
    // The status update carries the message log, including the "; " after the entry.
    EXPECT_EQ(Text(status[0].Args[1]), "完成; ");
    const auto opened = servers.QueueManager->CallsOf("OpenReport");
    ASSERT_EQ(opened.size(), 1u);
    // The descriptor nests the job in its first element: job number, sub number, user and run
    // kind. The user follows once more at the outer level, then a true flag.
    const Variant descriptor = opened[0].Args[0];
    EXPECT_EQ(Text(descriptor[0][0]), "20251201000123");
    EXPECT_EQ(Text(descriptor[0][1]), "202512010001");
    EXPECT_EQ(Text(descriptor[0][2]), "COST01");
    EXPECT_EQ(descriptor[0][3].AsInteger(), 1);
    EXPECT_EQ(Text(descriptor[1]), "COST01");
    EXPECT_TRUE(descriptor[2].AsBoolean());
    EXPECT_TRUE(form->btnDesign->Enabled());
}

TEST_F(BaseRptTest, ARefusedRegistrationIsReportedRecordedAndOpensNothing)
{
    OpenOrFail();
    // The job number "error" marks a refused registration, and ErrorText supplies the reason that
    // replaces %s in message E 000013.
    servers.ReportServer->JobNumber = "error";
    servers.ReportServer->ErrorText = "数据库忙";
    servers.Manager->SetMessage("E", "000013", "作业提交失败！原因：%s");
    form->btnDesignClick(form->btnDesign);
    EXPECT_EQ(DialogTexts.back(), "作业提交失败！原因：数据库忙");
    const auto status = Server().CallsOf("UpdateStatus1");
    ASSERT_EQ(status.size(), 1u);
    // The status is recorded even for a refused job, with "error" in the place of the number.
    EXPECT_EQ(Text(status[0].Args[0]), "error");
    EXPECT_TRUE(form->Runs.empty());
    // The flow stops before the queue manager is created at all, not just before it opens a
    // report.
    EXPECT_EQ(servers.Creations(kvtest::kQueueManagerProgId), 0);
    EXPECT_EQ(form->ResultCode, 0);
}

TEST_F(BaseRptTest, TheQueueManagersFailuresAreShown)
{
    OpenOrFail();
    // An open result of 3 counts as a failure, as does a queue manager that can't be created. Each
    // has its own text.
    servers.QueueManager->OpenResult = 3;
    form->btnDesignClick(form->btnDesign);
    EXPECT_EQ(DialogTexts.back(), "开启报表失败! ");

    servers.FailCreation(kvtest::kQueueManagerProgId, "not registered");
    form->btnDesignClick(form->btnDesign);
    EXPECT_EQ(DialogTexts.back(), "启动队列管理员失败! ");

    form->ModuleWorks = false;
    // The earlier attempts may have raised the count, so it is compared with its value before the
    // click. A failed generation must not add to it.
    const int made = servers.Creations(kvtest::kQueueManagerProgId);
    form->btnDesignClick(form->btnDesign);
    EXPECT_EQ(DialogTexts.back().rfind("产生报表失败! 原因: ", 0), 0u);
    EXPECT_EQ(servers.Creations(kvtest::kQueueManagerProgId), made);
}

TEST_F(BaseRptTest, RunModesDesignOrQueryAndThenCloseTheForm)
{
    OpenOrFail();
    // Mode 4 generates without the queue manager, and mode 3 goes through it. The fake servers are
    // shared by both halves, so the single OpenReport call at the end belongs to mode 3.
    form->RunMode(4);
    ASSERT_EQ(form->Runs.size(), 1u);
    EXPECT_TRUE(servers.QueueManager->CallsOf("OpenReport").empty());
    Application->ProcessMessages();
    Application->ProcessMessages();
    // Closing may free the form or just hide it. A freed form clears the QPointer, so both
    // outcomes pass and no dead pointer is touched.
    EXPECT_TRUE(form.isNull() || !form->Visible());

    OpenOrFail();
    form->RunMode(3);
    EXPECT_EQ(servers.QueueManager->CallsOf("OpenReport").size(), 1u);
}

TEST_F(BaseRptTest, ThePeriodicModeDisablesTheImmediateButtonsAndLeavingItRestoresThem)
{
    OpenOrFail();
    form->btnPeriod->SetDown(true);
    // SetDown sets the state and the handler is then called by hand, so the handler works from the
    // button's state at that moment.
    form->btnPeriodClick(form->btnPeriod);
    EXPECT_FALSE(form->btnQuery->Enabled());
    EXPECT_FALSE(form->btnDesign->Enabled());
    EXPECT_FALSE(form->btnWebDesign->Enabled());
    form->btnPeriod->SetDown(false);
    form->btnPeriodClick(form->btnPeriod);
    EXPECT_TRUE(form->btnQuery->Enabled());
    EXPECT_TRUE(form->btnDesign->Enabled());
    EXPECT_TRUE(form->btnWebDesign->Enabled());
}

TEST_F(BaseRptTest, TheDefaultReportFontFollowsTheInterfacesConversion)
{
    OpenOrFail();
    form->SetReportFont("Noto Sans");
    EXPECT_EQ(form->ReportFont, "Noto Sans");
    // A name of blanks counts as no name and brings back the default font.
    form->SetReportFont("  ");
    EXPECT_EQ(form->ReportFont, "宋体");
    // Sizes below 8 are raised to 8, while 14 is taken as given.
    form->SetReportFontSize(6);
    EXPECT_EQ(form->ReportFontSize, 8);
    form->SetReportFontSize(14);
    EXPECT_EQ(form->ReportFontSize, 14);

    // The new code pages take effect with the next opening, which replaces the form. The default
    // font then changes from 宋体 to MingLiU.
    Configure("936", "950");
    OpenOrFail();
    EXPECT_EQ(form->ReportFont, "MingLiU");
}

} // namespace
