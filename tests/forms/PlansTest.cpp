// Saved condition plans with the report server's double: the arrays the plan operations send,
// the save-plan dialog's name rules and variable dates, opening, renaming and deleting.
#include "GeneFixture.h"

#include "common/ScopedFormatSettings.h"

#include "controls/DBLabel.h"
#include "controls/SelectPnl.h"
#include "forms/GeneConditionCF.h"
#include "platform/os/FormatSettings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Mask.h"
#include "support/LibStrs.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace kv;

namespace {

// Drives the condition form's plan functions against recording doubles, so that both the visible
// result and the exact arguments sent can be compared. The fixture adds one control for each token
// in this constant; a plan keeps such a token list together with one line of value per token, in
// the same order. SaveAs takes the saving path through the dialog, while AddPlan puts a finished
// plan straight into the double for tests that list, open, rename or delete. Modal windows are
// answered by one hook, from OnPlanDialog or the Answers queue. ShiftDate, which does the date
// arithmetic, is tested on its own without a form.
const std::string Structure = "sp01.style;cbo05.itemindex;chk06.checked;ed08.text;edDate.text;";

// The undelimited form in which the save array carries its date.
std::string Today() { return FormatDateTime("yyyymmdd", Date()); }

/// A text as the form's own message dialogs show it on a Chinese interface: six blanks added.
std::string Boxed(const std::string& text) { return text + "      "; }

// Holds a form with five option controls and the hook that answers its modal windows. Tests set
// OnPlanDialog and Answers before the action that opens a window, then read DialogTexts and the
// calls recorded by the doubles.
class PlansTest : public genetest::GeneTest {
protected:
    PlansTest() : formats_(PinnedFormats())
    {
        servers.Manager->SetMessage("R", "200235", "方案内容无法载入，可能已与当前画面不符！");
        // EXPECT rather than ASSERT, because ASSERT contains a return statement with a value
        // expression that a constructor cannot hold.
        EXPECT_TRUE(OpenForm(HostParameters()));
        // The form is passed as owner of the controls, so the fixture's pointers are plain
        // references and are not deleted here.
        sp01 = new TSelectPanel(form);
        sp01->SetName("sp01");
        sp01->SetParent(form->tsOption1);
        sp01->SetText("业务日期");
        cbo05 = new TComboBox(form);
        cbo05->SetName("cbo05");
        cbo05->SetParent(form->tsOption1);
        cbo05->Items()->Add("汇总");
        cbo05->Items()->Add("明细");
        // Starts at 0 so that a plan's stored index 1 shows as a change, and a plan that was not
        // applied shows as 0.
        cbo05->SetItemIndex(0);
        chk06 = new TCheckBox(form);
        chk06->SetName("chk06");
        chk06->SetParent(form->tsOption1);
        ed08 = new TEdit(form);
        ed08->SetName("ed08");
        ed08->SetParent(form->tsOption1);
        edDate = new TMaskEdit(form);
        edDate->SetName("edDate");
        edDate->SetParent(form->tsOption1);
        // The label is tied to edDate by its focus control; its caption is the name under which
        // the save dialog lists that date.
        auto* label = new TDBLabel(form);
        label->SetName("lblDate");
        label->SetParent(form->tsOption1);
        label->SetCaption("截止日");
        label->SetFocusControl(edDate);
        form->OptionProps = Structure;
        form->SetDateFields("sp01,edDate");
        // Plan dialogs are counted and passed to the test's handler, or cancelled without one.
        // Other windows take the next queued answer, and mrOk once the queue is empty; message
        // captions are recorded in the order shown.
        Application->SetModalHook([this](TForm& shown) {
            if (auto* dialog = qobject_cast<TfrmGeneCondition*>(&shown)) {
                ++PlanDialogs;
                return OnPlanDialog ? OnPlanDialog(*dialog) : mrCancel;
            }
            if (auto* message = qobject_cast<TMessageForm*>(&shown))
                DialogTexts.push_back(message->Message()->Caption());
            if (Answers.empty())
                return mrOk;
            const int answer = Answers.front();
            Answers.pop_front();
            return answer;
        });
    }

    // Expected texts such as 2025/01/19 depend on these settings, so the machine's locale must not
    // decide them.
    static TFormatSettings PinnedFormats()
    {
        TFormatSettings settings = FormatSettings();
        settings.DateSeparator = '/';
        settings.ShortDateFormat = "yyyy/mm/dd";
        return settings;
    }

    /// Presses the save button as the options form does and answers the dialog: adjust, then
    /// the name typed and OK pressed.
    void SaveAs(const std::string& name, const std::function<void(TfrmGeneCondition&)>& adjust = {})
    {
        OnPlanDialog = [&](TfrmGeneCondition& dialog) {
            if (adjust)
                adjust(dialog);
            // Typed after adjust has run, so the name given to SaveAs is the one saved whatever
            // adjust did to the dialog.
            dialog.edConName->SetText(name);
            dialog.btnOk->Click();
            // OK has already set the dialog's ModalResult; mrNone from the hook lets that result
            // stand.
            return mrNone;
        };
        form->btnInsertClick(form->btnInsert);
        // btnInsertClick may reject the current options through CheckFailed, and then no dialog is
        // opened.
        if (!form->CheckFailed)
            form->SavePlanWithDialog(1);
    }

    // Saved with the fixture's date fields and no shifts, these settings give exactly AddPlan's
    // default value text.
    void FillControls()
    {
        sp01->edBegin->SetText("2025/01/31");
        sp01->edFinal->SetText("2025/02/28");
        cbo05->SetItemIndex(1);
        chk06->SetChecked(true);
        ed08->SetText("66");
        edDate->SetText("2025/03/05");
    }

    // Puts the plan into the double only. The form does not see it until LoadPlanList is called.
    void AddPlan(const std::string& name, const std::string& structure = Structure,
                 const std::string& values = "sp_Range\x03" "20250131\x03" "20250228\r\n1\r\nTrue\r\n66\r\n20250305\r\n")
    {
        servers.ReportServer->Plans.push_back({name, "COST01", "WKOR52", structure, values, "20250119"});
    }

    std::vector<std::string> ListedNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < form->lstCondition->Items()->Count(); ++i)
            names.push_back(form->lstCondition->Items()->Item(i)->Caption());
        return names;
    }

    // Leaves the selection as it was when no caption matches; of several equal captions the last
    // one is selected.
    void Select(const std::string& name)
    {
        for (int i = 0; i < form->lstCondition->Items()->Count(); ++i)
            if (form->lstCondition->Items()->Item(i)->Caption() == name)
                form->lstCondition->SetItemIndex(i);
    }

    /// The InsertConTable array of the last save.
    Variant SentPlan() const
    {
        // Positions in the array: 0 name, 1 user, 2 date, 3 program, 4 token list, 5 values, 6
        // replace flag. Without a recorded save the result is an empty Variant.
        const auto calls = servers.ReportServer->CallsOf("InsertConTable");
        return calls.empty() ? Variant() : calls.back().Args[0];
    }

    ScopedFormatSettings formats_;
    TSelectPanel* sp01 = nullptr;
    TComboBox* cbo05 = nullptr;
    TCheckBox* chk06 = nullptr;
    TEdit* ed08 = nullptr;
    TMaskEdit* edDate = nullptr;
    int PlanDialogs = 0;
    std::function<int(TfrmGeneCondition&)> OnPlanDialog;
    // Used from the front, one for each window that is not a plan dialog.
    std::deque<int> Answers;
};

// A row of the dialog made variable: which date field, which row of a panel, and the moves.
struct VariableRow {
    // Position in the dialog's list of date fields: 0 is the panel sp01 and 1 is edDate.
    int item;
    // Picks the panel's final date instead of its begin date; it has no effect on a single date
    // edit.
    bool finalRow;
    const char* count;
    // 0 counts in weeks, 1 in months.
    int unit;
    // 0 keeps the day reached, 1 takes the first and 2 the last day of that week or month. Weeks
    // run from Sunday to Saturday.
    int mode;
    const char* days;
};

// Sets one date's shift through the same handlers the controls use. A single edit has one group of
// inputs, a panel has one each for its begin and final date, and the choice among the three is
// made once at the top.
void MakeVariable(TfrmGeneCondition& dialog, const VariableRow& row)
{
    dialog.cbodatecondition->SetItemIndex(row.item);
    dialog.cbodateconditionChange(dialog.cbodatecondition);
    // Read after the change handler, which shows the panel or the edit group according to the
    // field selected.
    const bool panel = dialog.pnSp->Visible();
    TBitCheckBox* box = !panel ? dialog.edSetDate : row.finalRow ? dialog.spDate_E : dialog.spDate_B;
    TSpinEdit* count = !panel ? dialog.seSetDay1 : row.finalRow ? dialog.seSetDay_E1 : dialog.seSetDay_B1;
    TComboBox* unit = !panel ? dialog.cboSetDay1 : row.finalRow ? dialog.cboSetDay_E1 : dialog.cboSetDay_B1;
    TComboBox* mode = !panel ? dialog.cboSetDay2 : row.finalRow ? dialog.cboSetDay_E2 : dialog.cboSetDay_B2;
    TSpinEdit* days = !panel ? dialog.seSetDay2 : row.finalRow ? dialog.seSetDay_E2 : dialog.seSetDay_B2;
    box->SetChecked(true);
    box->OnClick(box);
    dialog.SetDayEnter(count);
    count->SetText(row.count);
    unit->SetItemIndex(row.unit);
    dialog.SetDayChange(unit);
    mode->SetItemIndex(row.mode);
    mode->OnChange(mode);
    days->SetText(row.days);
}

// ---- Moving dates ----

TEST(ShiftDateTest, MovesByWeeksMonthsAndDays)
{
    // Arguments go in as text, as the dialog's fields hold them. Input that is no date, an unknown
    // unit or mode, and a result past the year 9999 all return the value unchanged.
    struct Row {
        const char* what;
        const char* value;
        // Signed number of weeks or months. Adding months stops at the end of a shorter month: 31
        // January plus one gives 28 February, or 29 in a leap year.
        const char* count;
        // Without effect on a six-digit year-month, which counts in months even with unit 0:
        // 202511 plus 3 is 202602.
        const char* unit;
        const char* mode;
        // Added after the weeks or months. 5 March less two weeks is 19 February, and 3 days more
        // give the 22nd; 15 March less a month is 15 February, and 20 days less give 26 January.
        const char* days;
        const char* expected;
    } const rows[] = {
        {"a month on, its first day", "20250131", "1", "1", "1", "0", "20250201"},
        {"this week's Saturday", "20250305", "0", "0", "2", "0", "20250308"},
        {"this week's Sunday", "20250305", "0", "0", "1", "0", "20250302"},
        {"a Sunday's own week", "20250302", "0", "0", "1", "0", "20250302"},
        {"nothing added", "20250305", "0", "0", "0", "0", "20250305"},
        {"31 January a month on is the end of February", "20250131", "1", "1", "0", "0", "20250228"},
        {"in a leap year", "20240131", "1", "1", "0", "0", "20240229"},
        {"a century year is no leap year", "19000115", "1", "1", "2", "0", "19000228"},
        {"one divisible by 400 is", "20000115", "1", "1", "2", "0", "20000229"},
        {"weeks and days", "20250305", "-2", "0", "0", "3", "20250222"},
        {"a month back and days", "20250315", "-1", "1", "0", "-20", "20250126"},
        {"last day of the month before", "20250315", "-1", "1", "2", "0", "20250228"},
        {"a year-month by months", "202511", "3", "0", "2", "9", "202602"},
        {"a year-month back", "202501", "-1", "1", "0", "0", "202412"},
        {"an empty date stays empty", "", "1", "1", "1", "0", ""},
        {"a date that is none stays as it is", "2025/03/05", "1", "1", "1", "0", "2025/03/05"},
        {"an unknown unit changes nothing", "20250305", "1", "2", "0", "0", "20250305"},
        {"an unknown mode changes nothing", "20250305", "1", "1", "3", "0", "20250305"},
        {"beyond the calendar changes nothing", "99991215", "1", "1", "0", "0", "99991215"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ShiftDate(row.value, row.count, row.unit, row.mode, row.days), row.expected);
    }
}

// ---- Saving ----

TEST_F(PlansTest, ASavedPlanSendsOneLinePerTokenAndTheNameWithItsBlanks)
{
    FillControls();
    SaveAs(" 月结 ");
    // One line per token: the panel's range, the combo box index, the check box, the edit and the
    // date. Every line is ended by a line break, the last one too.
    const std::string values = "sp_Range\x03" "20250131\x03" "20250228\r\n1\r\nTrue\r\n66\r\n20250305\r\n";
    EXPECT_EQ(SentPlan(), VarArrayOf({Variant(" 月结 "), Variant("COST01"), Variant(Today()), Variant("WKOR52"),
                                      Variant(Structure), Variant(values), Variant(false)}));
    // The blanks around the name survive saving and the reload, so the name is not trimmed on the
    // way.
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{" 月结 "}));
    EXPECT_EQ(form->lstCondition->Items()->Item(0)->SubItems()->Strings(0), DateToStr(Date()));
    EXPECT_EQ(form->lstCondition->Items()->Item(0)->ImageIndex(), 0);
    EXPECT_TRUE(DialogTexts.empty());
}

// An unusable token still writes its line, because values are matched to tokens by position. The
// five tokens before ed08.text give five empty lines, then come 66 and 1; the last is the combo
// box's item index, written in spite of the property its token names.
TEST_F(PlansTest, TokensWithoutAControlOrAPropertySaveEmptyLines)
{
    ed08->SetText("66");
    cbo05->SetItemIndex(1);
    form->OptionProps = "sp99.style;ed08;.text;ed08. ;ed08.Font;ed08.text;cbo05.NoSuchProperty;";
    SaveAs("空行");
    EXPECT_EQ(SentPlan()[5], Variant("\r\n\r\n\r\n\r\n\r\n66\r\n1\r\n"));
}

TEST_F(PlansTest, TheDialogOffersTheModulesDateFieldsWithTheirCaptions)
{
    std::vector<std::string> items;
    std::vector<std::string> lines;
    bool groupEnabled = false;
    // The lists are copied while the dialog is open, and SaveAs then completes the save as usual.
    SaveAs("看", [&](TfrmGeneCondition& dialog) {
        for (int i = 0; i < dialog.cbodatecondition->Items()->Count(); ++i)
            items.push_back(dialog.cbodatecondition->Items()->Strings(i));
        for (int i = 0; i < form->DateEnvList.Count(); ++i)
            lines.push_back(form->DateEnvList.Strings(i));
        groupEnabled = dialog.gbDateFields->Enabled();
        EXPECT_EQ(dialog.Caption(), form->Caption());
        EXPECT_TRUE(dialog.pnSp->Visible());
        EXPECT_FALSE(dialog.pnEdit->Visible());
    });
    EXPECT_EQ(items, (std::vector<std::string>{"业务日期", "截止日"})) << "the print date is the base's";
    // A line holds the field's position and name, then an N and four zeros for each date, and a
    // closing D. The panel has two dates and so two such groups; the edit has one.
    EXPECT_EQ(lines, (std::vector<std::string>{"0\x03sp01\x03N\x03" "0\x03" "0\x03" "0\x03" "0\x03N\x03" "0\x03" "0\x03"
                                               "0\x03" "0\x03" "D",
                                               "1\x03" "edDate\x03N\x03" "0\x03" "0\x03" "0\x03" "0\x03" "D"}));
    EXPECT_TRUE(groupEnabled);
}

TEST_F(PlansTest, WithoutModuleDateFieldsTheDateGroupIsDisabledAndNothingMoves)
{
    // Set directly instead of through SetDateFields, which leaves no date field of the module's
    // own.
    form->DateFields = "edPrintDate";
    FillControls();
    bool groupEnabled = true;
    SaveAs("无日期", [&](TfrmGeneCondition& dialog) { groupEnabled = dialog.gbDateFields->Enabled(); });
    EXPECT_FALSE(groupEnabled);
    EXPECT_EQ(SentPlan()[5], Variant("sp_Range\x03" "2025/01/31\x03" "2025/02/28\r\n1\r\nTrue\r\n66\r\n2025/03/05\r\n"))
        << "not date fields, the texts go as they are shown";
}

TEST_F(PlansTest, VariableDatesAreMovedWhenTheyAreSaved)
{
    // Each row moves 31 January 2025, a Friday. The last day of its week is therefore Saturday, 1
    // February, and 31 days back is 31 December 2024.
    struct Row {
        const char* what;
        VariableRow row;
        const char* expected;
    } const rows[] = {
        {"one month on, first day", {1, false, "1", 1, 1, "0"}, "20250201"},
        {"this week's last day", {1, false, "0", 0, 2, "0"}, "20250201"},
        {"nothing to add", {1, false, "0", 0, 0, "0"}, "20250131"},
        {"31 January plus a month", {1, false, "1", 1, 0, "0"}, "20250228"},
        {"days back", {1, false, "0", 0, 0, "-31"}, "20241231"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        edDate->SetText("2025/01/31");
        SaveAs(row.what, [&](TfrmGeneCondition& dialog) { MakeVariable(dialog, row.row); });
        // GetField counts from 1, so 5 is the line of edDate, the fifth token.
        EXPECT_EQ(GetField(VarToStr(SentPlan()[5]), "\r\n", 5), row.expected);
    }
}

// The begin date goes from 31 January by a month to 28 February, the last day of that month. The
// final date goes from Friday 28 February back a week to the 21st and then to that week's Sunday,
// the 16th. The begin may thus end up after the final date, and saving accepts it.
TEST_F(PlansTest, APanelsBeginAndFinalMoveEachByItsOwnRow)
{
    FillControls();
    SaveAs("区间", [&](TfrmGeneCondition& dialog) {
        MakeVariable(dialog, {0, false, "1", 1, 2, "0"});
        MakeVariable(dialog, {0, true, "-1", 0, 1, "0"});
    });
    EXPECT_EQ(GetField(VarToStr(SentPlan()[5]), "\r\n", 1), "sp_Range\x03" "20250228\x03" "20250216");
}

// Leaving the field replaces a text that is no number, and an empty one, with 0. A usable number
// is kept as typed, blanks included.
TEST_F(PlansTest, ACountLeftAsNoNonZeroIntegerBecomesZero)
{
    std::vector<std::string> texts;
    SaveAs("零", [&](TfrmGeneCondition& dialog) {
        for (const char* typed : {"abc", " 7 ", "0", ""}) {
            dialog.seSetDay_B1->SetText(typed);
            dialog.SetDayExit(dialog.seSetDay_B1);
            texts.push_back(dialog.seSetDay_B1->Text());
        }
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"0", " 7 ", "0", "0"}));
}

TEST_F(PlansTest, ABlankNameIsRefusedAndTheDialogStaysOpen)
{
    int resultAfterOk = -1;
    // The result is read inside the handler, straight after OK: mrNone means the dialog would stay
    // open. Returning mrCancel then ends it.
    OnPlanDialog = [&](TfrmGeneCondition& dialog) {
        dialog.edConName->SetText("   ");
        dialog.btnOk->Click();
        resultAfterOk = dialog.ModalResult();
        return mrCancel;
    };
    form->SavePlanWithDialog(1);
    EXPECT_EQ(resultAfterOk, mrNone);
    EXPECT_EQ(DialogTexts, (std::vector<std::string>{Boxed("方案名不可空白!")}));
    EXPECT_TRUE(servers.ReportServer->CallsOf("InsertConTable").empty());
}

TEST_F(PlansTest, AnExistingNameIsReplacedOnlyAfterTheUserAgrees)
{
    // Makes the validator double find a plan under this key of name, user and program, which is
    // what brings up the replace question.
    servers.Validator->SetCheckValue("GENES", "01", {"月结", "COST01", "WKOR52"}, VarArrayOf({Variant("20250119")}));
    std::vector<int> results;
    // The first OK is answered with Cancel and must leave the dialog open; the second is agreed to
    // and closes it.
    Answers = {mrCancel, mrOk};
    OnPlanDialog = [&](TfrmGeneCondition& dialog) {
        dialog.edConName->SetText("月结");
        dialog.btnOk->Click();
        results.push_back(dialog.ModalResult());
        dialog.btnOk->Click();
        results.push_back(dialog.ModalResult());
        return mrNone;
    };
    form->SavePlanWithDialog(1);
    EXPECT_EQ(results, (std::vector<int>{mrNone, mrOk}));
    EXPECT_EQ(DialogTexts, (std::vector<std::string>(2, Boxed("此方案名已存在！是否将原来的方案替换为此方案?"))));
    // The user's consent reaches the server as the replace flag, without which an existing plan
    // would be refused.
    EXPECT_EQ(SentPlan()[6], Variant(true));
    const auto checks = servers.Validator->CallsOf("CheckValue");
    ASSERT_FALSE(checks.empty());
    EXPECT_EQ(checks.back().Args[0], Variant("GENES"));
    EXPECT_EQ(checks.back().Args[1], Variant("01"));
    EXPECT_EQ(checks.back().Args[3], VarArrayOf({Variant("月结"), Variant("COST01"), Variant("WKOR52")}));
}

TEST_F(PlansTest, ACancelledDialogSavesNothing)
{
    // No handler is set, so the hook cancels the dialog.
    form->SavePlanWithDialog(1);
    EXPECT_EQ(PlanDialogs, 1);
    EXPECT_TRUE(servers.ReportServer->CallsOf("InsertConTable").empty());
    // A cancelled dialog returns three empty strings, not an empty Variant, so a caller can still
    // index the result.
    EXPECT_EQ(form->ShowPlanDialog(form->DateFields, 1), VarArrayOf({Variant(""), Variant(""), Variant("")}));
}

TEST_F(PlansTest, ARefusedSaveShowsNothingAndTheListIsReloaded)
{
    // Refuse makes the double turn the call down with a reason, whereas Fail, used further down,
    // makes the call raise an error.
    servers.ReportServer->Refuse("InsertConTable", "磁盘已满");
    // Drops the load made while the form was opened, so the count below covers the save alone.
    servers.ReportServer->ClearCalls();
    SaveAs("月结");
    EXPECT_TRUE(DialogTexts.empty());
    EXPECT_EQ(servers.ReportServer->CallsOf("LoadTable").size(), 1u);
    EXPECT_FALSE(form->SavePlan(Structure, "月结", false));
}

// ---- The list ----

TEST_F(PlansTest, TheListAsksTheServerForTheUsersPlansOfTheProgram)
{
    AddPlan("月结");
    servers.ReportServer->Plans.push_back({"别人的", "PROD01", "WKOR52", Structure, "", "20250119"});
    servers.ReportServer->ClearCalls();
    EXPECT_TRUE(form->LoadPlanList());
    // The server is given user and program and does the filtering; the other user's plan must not
    // appear in the list.
    EXPECT_EQ(servers.ReportServer->CallsOf("LoadTable").at(0).Args[0], VarArrayOf({Variant("COST01"), Variant("WKOR52")}));
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"月结"}));
    EXPECT_EQ(form->lstCondition->Items()->Item(0)->SubItems()->Strings(0), "2025/01/19");
    EXPECT_EQ(form->lstCondition->ViewStyle(), vsIcon) << "the view style comes back";
}

// An empty Variant stands for a server that could not be created. Loading returns false before any
// call is made.
TEST_F(PlansTest, WithoutAReportServerTheListIsLeftAlone)
{
    form->AppServer = Variant();
    servers.ReportServer->ClearCalls();
    EXPECT_FALSE(form->LoadPlanList());
    EXPECT_TRUE(servers.ReportServer->Calls().empty());
}

TEST_F(PlansTest, AFailingServerRaisesItsMessage)
{
    servers.ReportServer->Fail("LoadTable", "连接中断");
    try {
        form->LoadPlanList();
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("连接中断"), std::string::npos);
    }
    // The view style has to be restored on the error path too, not just after a successful load.
    EXPECT_EQ(form->lstCondition->ViewStyle(), vsIcon);
}

// ---- Opening ----

TEST_F(PlansTest, OpeningAPlanFillsTheControls)
{
    AddPlan("月结");
    form->LoadPlanList();
    Select("月结");
    form->btnOpenClick(form->btnOpen);
    EXPECT_EQ(sp01->edBegin->Text(), "2025/01/31");
    EXPECT_EQ(sp01->edFinal->Text(), "2025/02/28");
    // The 1 in the mask keeps the slashes as part of the text, which is why the panel's dates read
    // back with them.
    EXPECT_EQ(sp01->EditMask(), "9999/99/99;1; ");
    EXPECT_EQ(cbo05->ItemIndex(), 1);
    EXPECT_TRUE(chk06->Checked());
    EXPECT_EQ(ed08->Text(), "66");
    EXPECT_EQ(edDate->Text(), "2025/03/05");
    EXPECT_TRUE(DialogTexts.empty());
}

TEST_F(PlansTest, APlanSavedWithAMovedDateOpensWithThatDate)
{
    edDate->SetText("2025/01/31");
    SaveAs("下月初", [&](TfrmGeneCondition& dialog) { MakeVariable(dialog, {1, false, "1", 1, 1, "0"}); });
    // Emptied so that the date found after opening can come only from the plan.
    edDate->SetText("");
    Select("下月初");
    form->btnOpenClick(form->btnOpen);
    EXPECT_EQ(edDate->Text(), "2025/02/01");
}

// Opening follows the token list stored in the plan, not the form's own. The line of the missing
// sp77 is used up along with its token; otherwise ed08 would receive the range text instead of 77.
TEST_F(PlansTest, ATokenForAControlTheFormLacksIsPassedOverWithItsLine)
{
    AddPlan("旧版", "sp77.style;ed08.text;", "sp_Range\x03\x03\r\n77\r\n");
    form->LoadPlanList();
    Select("旧版");
    form->btnOpenClick(form->btnOpen);
    EXPECT_EQ(ed08->Text(), "77");
    EXPECT_TRUE(DialogTexts.empty());
}

// Tokens are applied in order and loading stops at the first value that cannot be set. Here 55
// goes in, the text offered as an item index fails, and the check box after it is never reached.
// Nothing is rolled back.
TEST_F(PlansTest, APlanThatNoLongerFitsSaysSoAndKeepsWhatWasSet)
{
    AddPlan("不符", "ed08.text;cbo05.itemindex;chk06.checked;", "55\r\n汇总\r\nTrue\r\n");
    form->LoadPlanList();
    Select("不符");
    form->btnOpenClick(form->btnOpen);
    EXPECT_EQ(DialogTexts, (std::vector<std::string>{"方案内容无法载入，可能已与当前画面不符！"}));
    EXPECT_EQ(ed08->Text(), "55");
    EXPECT_FALSE(chk06->Checked());
}

// The check box starts out checked so that a wrongly applied 202503 would show. Its state is kept,
// and the combo box stays at 0 because its line comes after the failure.
TEST_F(PlansTest, ANumberForAnEnumeratedPropertyDoesNotFit)
{
    chk06->SetState(cbChecked);
    AddPlan("数值", "ed08.text;chk06.state;cbo05.itemindex;", "55\r\n202503\r\n1\r\n");
    form->LoadPlanList();
    Select("数值");
    form->btnOpenClick(form->btnOpen);
    EXPECT_EQ(DialogTexts, (std::vector<std::string>{"方案内容无法载入，可能已与当前画面不符！"}));
    EXPECT_EQ(ed08->Text(), "55");
    EXPECT_EQ(chk06->State(), cbChecked);
    EXPECT_EQ(cbo05->ItemIndex(), 0);
}

TEST_F(PlansTest, OpeningWithoutASelectionOrAKnownKeyDoesNothing)
{
    AddPlan("月结");
    form->LoadPlanList();
    form->btnOpenClick(form->btnOpen);
    // The caption now differs from the name in the loaded data set, so the key search finds no
    // plan although an item is selected.
    form->lstCondition->Items()->Item(0)->SetCaption("改过");
    Select("改过");
    form->btnOpenClick(form->btnOpen);
    EXPECT_EQ(ed08->Text(), "");
    EXPECT_TRUE(DialogTexts.empty());
}

// ---- Renaming and deleting ----

TEST_F(PlansTest, RenamingFollowsTheNameRules)
{
    // Length is counted with two bytes for a Chinese character: ten of them make 20 and pass, one
    // letter more makes 21. Names are compared with regard to case, so weekly is free although
    // Weekly exists.
    struct Row {
        const char* what;
        std::string typed;
        // What the handler leaves in the text: the new name if accepted, the old one if refused.
        std::string kept;
        std::vector<std::string> dialogs;
        // Whether ChangeConName is sent. An unchanged name is accepted silently without a call.
        bool renamed;
    } const rows[] = {
        {"blank", "  ", "月结", {"方案名不可空白!"}, false},
        {"21 bytes", "一二三四五六七八九十A", "月结", {"方案名长度不可大于20!"}, false},
        {"20 bytes", "一二三四五六七八九十", "一二三四五六七八九十", {}, true},
        {"another plan's name", "Weekly", "月结", {"此方案名称已经存在！"}, false},
        {"only the letter case differs", "weekly", "weekly", {}, true},
        {"unchanged", "月结", "月结", {}, false},
    };
    // Plans, list, recorded calls and dialog texts are set up anew for every row, since an
    // accepted rename changes them for the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        servers.ReportServer->Plans.clear();
        AddPlan("月结");
        AddPlan("Weekly");
        form->LoadPlanList();
        servers.ReportServer->ClearCalls();
        DialogTexts.clear();
        Select("月结");
        std::string text = row.typed;
        form->lstConditionEdited(form->lstCondition, form->lstCondition->Selected(), text);
        EXPECT_EQ(text, row.kept);
        EXPECT_EQ(DialogTexts, row.dialogs);
        const auto calls = servers.ReportServer->CallsOf("ChangeConName");
        // ASSERT, because the lines below index the first call.
        ASSERT_EQ(calls.size(), row.renamed ? 1u : 0u);
        if (row.renamed) {
            EXPECT_EQ(calls[0].Args[0], VarArrayOf({Variant("月结"), Variant("COST01"), Variant("WKOR52")}));
            EXPECT_EQ(calls[0].Args[1], VarArrayOf({Variant(row.typed), Variant("COST01"), Variant("WKOR52")}));
            // The form's own data set must carry the new key as well, or the renamed plan could
            // not be opened before the next reload.
            EXPECT_TRUE(form->ClientDataSet1->FindKey({Variant(row.typed), Variant("COST01"), Variant("WKOR52")}));
        }
    }
}

// Two messages come in a fixed order, the general failure first and then the server's reason. The
// text goes back to the old name, so the list keeps agreeing with the server.
TEST_F(PlansTest, ARefusedRenameRevertsAndShowsTheServersReason)
{
    AddPlan("月结");
    form->LoadPlanList();
    servers.ReportServer->Refuse("ChangeConName", "名称已被占用");
    Select("月结");
    std::string text = "季结";
    form->lstConditionEdited(form->lstCondition, form->lstCondition->Selected(), text);
    EXPECT_EQ(text, "月结");
    EXPECT_EQ(DialogTexts, (std::vector<std::string>{"更改方案名失败!", "名称已被占用"}));
}

// The same delete is tried twice. Answered No, it sends nothing; answered Yes, it sends one call
// with the full key of name, user and program. The question names the plan both times.
TEST_F(PlansTest, DeletingAsksFirstAndReloadsTheList)
{
    AddPlan("月结");
    AddPlan("周报");
    form->LoadPlanList();
    Select("月结");
    Answers = {mrNo};
    form->btnDeleteClick(form->btnDelete);
    EXPECT_TRUE(servers.ReportServer->CallsOf("DeleteConTable").empty());
    Answers = {mrYes};
    form->btnDeleteClick(form->btnDelete);
    EXPECT_EQ(DialogTexts, (std::vector<std::string>(2, Boxed("确实要删除此方案吗？月结"))));
    const auto calls = servers.ReportServer->CallsOf("DeleteConTable");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Args[0], VarArrayOf({Variant("月结"), Variant("COST01"), Variant("WKOR52")}));
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"周报"}));
}

// After the user's Yes the server still turns the call down. Its reason follows the question as a
// second message, and the plan remains in the list.
TEST_F(PlansTest, ARefusedDeleteShowsTheServersReason)
{
    AddPlan("月结");
    form->LoadPlanList();
    servers.ReportServer->Refuse("DeleteConTable", "方案正在使用");
    Select("月结");
    Answers = {mrYes};
    form->btnDeleteClick(form->btnDelete);
    EXPECT_EQ(DialogTexts, (std::vector<std::string>{Boxed("确实要删除此方案吗？月结"), "方案正在使用"}));
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"月结"}));
}

} // namespace
