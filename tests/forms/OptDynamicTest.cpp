// The dynamic date fields of a periodic job: the list of the form's date conditions, the editor
// loading and storing an entry, its enabling rules, and the condition values a job sends moved
// to the first run date.
#include "OptFixture.h"

#include "support/LibStrs.h"

#include <vector>

namespace opttest {

using namespace kv;

namespace {

// The items of cbocondition in the test form.
constexpr int WorkOrderDates = 0; // sp02, a date range
// These constants are positions in the combo box and in DynamicFields alike; the test of the
// list's order pins them.
constexpr int DueDate = 1;        // edDue, a single date
constexpr int CostMonths = 2;     // sp01, a year-month range

// BeginRow and EndRow are the two ends of a range field, EditRow is the one row of a single date.
enum TRow { BeginRow, EndRow, EditRow };

// A rule counts from the first run date: go count units on, then add days in mode 0 or take the
// edge of that week or month in modes 1 and 2. From 2005/01/19, count 1, unit 1 and mode 2 give
// 2005/02/28. Texts are used for the numbers because the spin edits are filled by text.
struct TRule {
    const char* count;
    int unit; // 0 周, 1 月
    int mode; // 0 加/减, 1 第一天, 2 最后一天
    const char* days;
};

class OptDynamicTest : public OptTest {
protected:
    // The conditions get dates that differ from the run date 2005/01/19, a Wednesday, so a moved
    // value can be told from one left as typed.
    void SetUp() override
    {
        OpenOptForm();
        of->edDue->SetText("2005/01/31");
        of->sp01->edBegin->SetText("2005/01");
        of->sp01->edFinal->SetText("2005/06");
        of->sp02->edBegin->SetText("2004/12/01");
        of->sp02->edFinal->SetText("2004/12/31");
        SwitchPeriodOn();
        of->meStartDate->SetText("2005/01/19");
    }

    void Select(int item)
    {
        of->cbocondition->SetItemIndex(item);
        // The handler is called directly to do what a user's pick sets off: the editor's contents
        // are kept for the entry left, and the chosen entry is loaded.
        of->cboconditionChange(of->cbocondition);
    }

    /// Gives a row of the selected entry the rule, as the user does: the check box, then the
    /// count, unit, mode and days.
    void SetRule(TRow row, const TRule& rule)
    {
        TBitCheckBox* check = row == BeginRow ? of->spChangeDate_B : row == EndRow ? of->spChangeDate_E : of->edChangeDate;
        TSpinEdit* count = row == BeginRow ? of->seDay_B1 : row == EndRow ? of->seDay_E1 : of->seDay1;
        TComboBox* unit = row == BeginRow ? of->cboDay_B1 : row == EndRow ? of->cboDay_E1 : of->cboDay1;
        TComboBox* mode = row == BeginRow ? of->cboDay_B2 : row == EndRow ? of->cboDay_E2 : of->cboDay2;
        TSpinEdit* days = row == BeginRow ? of->seDay_B2 : row == EndRow ? of->seDay_E2 : of->seDay2;
        check->SetChecked(true);
        // The click handler enables the row's editors, so it runs before the count, unit, mode and
        // days are filled in.
        check->OnClick(check);
        count->OnEnter(count);
        count->SetText(rule.count);
        unit->SetItemIndex(rule.unit);
        unit->OnChange(unit);
        mode->SetItemIndex(rule.mode);
        mode->OnChange(mode);
        days->SetText(rule.days);
    }

    /// The condition values of the job sent.
    Variant SentValues()
    {
        // The form must stay open after OK, since tests read its fields later or send a second
        // job. Clearing the recorded calls keeps earlier jobs out of the answer.
        of->CloseAfterOk = false;
        servers.ReportServer->ClearCalls();
        of->btnOk->Click();
        const Variant job = SentJob();
        // Element 2 of the job holds the condition values. When no job was sent an empty Variant
        // comes back, so callers should check IsArray() before indexing.
        return job.IsArray() ? job[2] : Variant();
    }
};

} // namespace

TEST_F(OptDynamicTest, TheListHoldsTheModulesDateFieldsThenItsYearMonthFields)
{
    ASSERT_EQ(of->cbocondition->Items()->Count(), 3);
    EXPECT_EQ(of->cbocondition->Items()->Strings(WorkOrderDates), "选择工单业务日期");
    EXPECT_EQ(of->cbocondition->Items()->Strings(DueDate), "交货日期");
    EXPECT_EQ(of->cbocondition->Items()->Strings(CostMonths), "选择成本年月");
    // A range entry has 13 parts split by \x03: 0, the control's name, five parts each for begin
    // and end (checked, count, unit, mode, days) and D or M. A single date starts with 1 and has
    // one group of five. The literals are cut after \x03 wherever a hex digit follows, because the
    // escape would otherwise swallow it: \x030 is one character, not two.
    EXPECT_EQ(of->DynamicFields.Strings(WorkOrderDates), "0\x03sp02\x03N\x03" "0\x03" "0\x03" "0\x03" "0\x03N\x03"
                                                         "0\x03" "0\x03" "0\x03" "0\x03" "D");
    EXPECT_EQ(of->DynamicFields.Strings(DueDate), "1\x03" "edDue\x03N\x03" "0\x03" "0\x03" "0\x03" "0\x03" "D");
    EXPECT_EQ(of->DynamicFields.Strings(CostMonths), "0\x03sp01\x03N\x03" "0\x03" "1\x03" "0\x03" "0\x03N\x03"
                                                     "0\x03" "0\x03" "0\x03" "0\x03" "M");
    EXPECT_TRUE(of->gbDynamicFields->Enabled());
    EXPECT_EQ(of->cbocondition->ItemIndex(), 0);
}

TEST_F(OptDynamicTest, AFormWithoutDateFieldsHasNoDynamicFields)
{
    // The flag must be set before the form opens, as the field list is made from the controls
    // found. SetUp has already opened a form with controls, hence the second opening.
    TfrmOptTest::WithoutModuleControls = true;
    OpenOptForm();
    SwitchPeriodOn();
    EXPECT_EQ(of->DynamicFields.Count(), 0);
    EXPECT_FALSE(of->gbDynamicFields->Enabled());
}

TEST_F(OptDynamicTest, TheEditorShowsTheRowsOfTheSelectedKind)
{
    Select(DueDate);
    EXPECT_FALSE(of->pnSp->Visible());
    EXPECT_TRUE(of->pnEdit->Visible());
    Select(WorkOrderDates);
    EXPECT_TRUE(of->pnSp->Visible());
    EXPECT_FALSE(of->pnEdit->Visible());
}

TEST_F(OptDynamicTest, ACheckedRowEnablesItsEditorsByTheFieldsKind)
{
    Select(WorkOrderDates);
    EXPECT_FALSE(of->seDay_B1->Enabled());
    SetRule(BeginRow, {"0", 0, 0, "0"});
    EXPECT_TRUE(of->seDay_B1->Enabled());
    EXPECT_TRUE(of->cboDay_B1->Enabled());
    EXPECT_TRUE(of->cboDay_B2->Enabled());
    EXPECT_TRUE(of->seDay_B2->Enabled());
    // Mode 1 takes the first day of the period, which leaves no days to add, so the day count is
    // switched off although the row is still checked.
    of->cboDay_B2->SetItemIndex(1);
    of->cboDay_B2Change(of->cboDay_B2);
    EXPECT_FALSE(of->seDay_B2->Enabled());

    // A year-month has no days or weeks: only the count can be edited, and the unit is held at 1,
    // months.
    Select(CostMonths);
    of->spChangeDate_E->SetChecked(true);
    of->spChangeDate_EClick(of->spChangeDate_E);
    EXPECT_TRUE(of->seDay_E1->Enabled());
    EXPECT_FALSE(of->cboDay_E1->Enabled());
    EXPECT_FALSE(of->cboDay_E2->Enabled());
    EXPECT_FALSE(of->seDay_E2->Enabled());
    EXPECT_EQ(of->cboDay_E1->ItemIndex(), 1);
}

TEST_F(OptDynamicTest, AnEntryKeepsWhatTheEditorShowedWhenAnotherIsSelected)
{
    Select(WorkOrderDates);
    // Only the end row gets a rule, so after selecting another entry and coming back the stored
    // text must show Y, 1, 1, 2, 0 in its end group and an untouched begin group.
    SetRule(EndRow, {"1", 1, 2, "0"});
    Select(DueDate);
    Select(WorkOrderDates);
    EXPECT_TRUE(of->spChangeDate_E->Checked());
    EXPECT_EQ(of->seDay_E1->Text(), "1");
    EXPECT_EQ(of->cboDay_E1->ItemIndex(), 1);
    EXPECT_EQ(of->cboDay_E2->ItemIndex(), 2);
    EXPECT_EQ(of->DynamicFields.Strings(WorkOrderDates), "0\x03sp02\x03N\x03" "0\x03" "0\x03" "0\x03" "0\x03Y\x03"
                                                         "1\x03" "1\x03" "2\x03" "0\x03" "D");
}

TEST_F(OptDynamicTest, LeavingACountOrDayCountKeepsOnlyAnInteger)
{
    for (const auto& [typed, kept] : std::vector<std::pair<const char*, const char*>>{
             {"", "0"}, {"x", "0"}, {"0", "0"}, {"-3", "-3"}, {"12", "12"}}) {
        SCOPED_TRACE(typed);
        of->seDay_B2->SetText(typed);
        // The count and day editors share this exit handler, which works on the sender: it is the
        // handler of seDay_B1 but corrects seDay_B2 here.
        of->seDay_B1Exit(of->seDay_B2);
        EXPECT_EQ(of->seDay_B2->Text(), kept);
    }
}

TEST_F(OptDynamicTest, TheJobSendsTheConditionDatesMovedToTheFirstRun)
{
    // item is the entry in the combo box, slot the place of the same condition in the values sent;
    // the two orders differ, as with DueDate at item 1 and slot 3.
    struct Case {
        const char* name;
        int item;
        std::vector<std::pair<TRow, TRule>> rules;
        int slot;
        Variant expected;
    };
    // A range is sent as three elements with the dates as bare digits, a single date as one
    // string.
    const auto range = [](const char* begin, const char* end) {
        return VarArrayOf({Variant("\x04"), Variant(begin), Variant(end)});
    };
    // Moved values start from the run date, not from the date typed, and an unchecked row sends
    // what was typed. Weeks run from Sunday to Saturday: the 19th lies in the 16th to 22nd, so the
    // last day one week on is the 29th. The year-month case sets unit, mode and days on purpose to
    // show that only the count matters: 200501 less one is 200412.
    const std::vector<Case> cases{
        {"begin a week back by days", WorkOrderDates, {{BeginRow, {"0", 0, 0, "-7"}}}, 2,
         range("20050112", "20041231")},
        {"first and last day of months", WorkOrderDates,
         {{BeginRow, {"0", 1, 1, "0"}}, {EndRow, {"1", 1, 2, "0"}}}, 2, range("20050101", "20050228")},
        {"edges of weeks", WorkOrderDates, {{BeginRow, {"0", 0, 1, "0"}}, {EndRow, {"1", 0, 2, "0"}}}, 2,
         range("20050116", "20050129")},
        {"all zero gives the run date", WorkOrderDates, {{BeginRow, {"0", 0, 0, "0"}}, {EndRow, {"0", 1, 0, "0"}}}, 2,
         range("20050119", "20050119")},
        {"a year-month a month back whatever the unit", CostMonths, {{BeginRow, {"-1", 0, 2, "9"}}}, 1,
         range("200412", "200506")},
        {"a single date a month on", DueDate, {{EditRow, {"1", 1, 0, "0"}}}, 3, Variant("20050219")},
        {"an unchecked rule keeps the value", DueDate, {}, 3, Variant("20050131")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rules stay in the form's entries, so each case opens a new form and fills it again as
        // SetUp does.
        OpenOptForm();
        of->edDue->SetText("2005/01/31");
        of->sp01->edBegin->SetText("2005/01");
        of->sp01->edFinal->SetText("2005/06");
        of->sp02->edBegin->SetText("2004/12/01");
        of->sp02->edFinal->SetText("2004/12/31");
        SwitchPeriodOn();
        of->meStartDate->SetText("2005/01/19");
        Select(c.item);
        for (const auto& [row, rule] : c.rules)
            SetRule(row, rule);
        const Variant values = SentValues();
        ASSERT_TRUE(values.IsArray());
        EXPECT_EQ(values[c.slot], c.expected);
    }
}

TEST_F(OptDynamicTest, BuildingTheJobAgainAppendsASecondSlotAndStillReadsTheFirst)
{
    Select(DueDate);
    SetRule(EditRow, {"0", 0, 0, "1"});
    EXPECT_EQ(SentValues()[3], Variant("20050120"));
    // The second job again gives the 20th, one day after the run date: the move starts from the
    // run date each time and does not add up. What does grow is the stored entry, which gains the
    // condition's slot number, 3, with each build.
    EXPECT_EQ(SentValues()[3], Variant("20050120"));
    EXPECT_EQ(of->DynamicFields.Strings(DueDate),
              "1\x03" "edDue\x03Y\x03" "0\x03" "0\x03" "0\x03" "1\x03" "D\x03" "3\x03" "3");
}

} // namespace opttest

namespace opttest {

TEST_F(OptTest, TheFormsDateShiftsFollowTheRules)
{
    OpenOptForm();
    struct Case {
        const char* base;
        const char* count;
        const char* unit;
        const char* mode;
        const char* days;
        const char* expected;
    };
    // Calls the calculation directly with all parts as strings. A month's move that overshoots is
    // cut to the month's end, so 20050131 plus one month is 20050228. A base of six digits is a
    // year-month and moves by months even with unit 0, and an empty base stays empty.
    const std::vector<Case> cases{
        {"20050119", "0", "0", "0", "-7", "20050112"}, {"20050119", "1", "1", "2", "0", "20050228"},
        {"20050119", "0", "1", "1", "0", "20050101"},  {"20050119", "0", "0", "1", "0", "20050116"},
        {"20050119", "1", "0", "2", "0", "20050129"},  {"200501", "-1", "0", "2", "9", "200412"},
        {"20050131", "1", "1", "0", "0", "20050228"},  {"", "1", "1", "0", "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " " + c.count + "/" + c.unit + "/" + c.mode + "/" + c.days);
        EXPECT_EQ(of->ShiftDate(c.base, c.count, c.unit, c.mode, c.days), c.expected);
    }
    // The arguments are the base, the weeks to move and the edge, 1 for the first day and 2 for
    // the last, numbered like the rule's mode.
    EXPECT_EQ(of->WeekEdge("20050119", "0", "1"), "20050116");
    EXPECT_EQ(of->WeekEdge("20050119", "1", "2"), "20050129");
}

} // namespace opttest
