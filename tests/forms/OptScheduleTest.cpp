// The period page of the options form: switching the periodic mode, the cycle,
// the first run date shown on a page change, the clean-up of the entries, the end-date check,
// the required fields of the schedule and the coming runs.
#include "OptFixture.h"

#include "platform/os/DateTime.h"
#include "platform/os/StrUtils.h"
#include "support/LibStrs.h"

#include <QtTest/QTest>

#include <vector>

namespace opttest {

using namespace kv;

namespace {

// Starts each test with the form already in period mode. The switch needs an open form, so it
// follows OpenOptForm, and the tests begin with the daily cycle and today as the start date.
class OptScheduleTest : public OptTest {
protected:
    void SetUp() override
    {
        OpenOptForm();
        SwitchPeriodOn();
    }

    // Returns the preview as shown: a line with the date and time for each run, followed by an
    // indented line for each condition whose dates move. When nothing will run, a single message
    // stands there instead.
    std::vector<std::string> PreviewLines() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < of->lstRunPreview->Items()->Count(); ++i)
            lines.push_back(of->lstRunPreview->Items()->Strings(i));
        return lines;
    }
};

} // namespace

// The required fields are those of the cycle, "meDay,meStartDate", followed by edDate, because
// period mode forces the choice of a run time. Switching off goes back to the queue, not to the
// chosen time, and therefore leaves no field required.
TEST_F(OptScheduleTest, SwitchingThePeriodOnShowsItsPageAndForcesTheRunTime)
{
    EXPECT_TRUE(of->tsPeriodOption->TabVisible());
    EXPECT_EQ(of->pgOption->ActivePage(), of->tsPeriodOption);
    EXPECT_FALSE(of->grpGenTime->Enabled());
    EXPECT_TRUE(of->rdoExceptTime->Checked());
    EXPECT_EQ(of->meStartDate->Text(), Shown(TodayYmd()));
    EXPECT_EQ(of->edDate->Text(), Shown(TodayYmd()));
    EXPECT_FALSE(of->PeriodPageFresh);
    EXPECT_EQ(of->RequiredFields, "meDay,meStartDate,edDate");

    SwitchPeriodOff();
    EXPECT_FALSE(of->tsPeriodOption->TabVisible());
    EXPECT_EQ(of->pgOption->ActivePage(), of->tsOption1);
    EXPECT_TRUE(of->grpGenTime->Enabled());
    EXPECT_TRUE(of->rdoQueue->Checked());
    EXPECT_EQ(of->RequiredFields, "");
}

// The first element is the mode: 0 daily, 1 weekly, 2 monthly, 3 hourly. A monthly cycle has a
// second selector, 0 for a day of the month and 1 for a weekday in it. Numbers typed in the step
// edits stay texts, list positions are integers and the hours become a floating value, so the
// types count in the comparison as well. The case for day 31 doesn't set meMonth_M1 and relies on
// the "1" it holds from the start.
TEST_F(OptScheduleTest, TheCycleFollowsTheChosenMode)
{
    struct Case {
        const char* name;
        std::function<void(TfrmOptTest&)> choose;
        Variant expected;
    };
    const std::vector<Case> cases{
        {"every 3 days",
         [](TfrmOptTest& f) {
             f.rdoEveryday->SetChecked(true);
             f.meDay->SetText("3");
         },
         VarArrayOf({Variant(0), Variant("3")})},
        {"every 2 weeks on Friday",
         [](TfrmOptTest& f) {
             f.rdoEveryWeek->SetChecked(true);
             f.meWeek->SetText("2");
             f.cboDayofWeek->SetItemIndex(5);
         },
         VarArrayOf({Variant(1), VarArrayOf({Variant("2"), Variant(5)})})},
        {"every month on day 31",
         [](TfrmOptTest& f) {
             f.rdoEveryMonth->SetChecked(true);
             f.rdomonth_1->SetChecked(true);
             f.meMonth_D->SetText("31");
         },
         VarArrayOf({Variant(2), VarArrayOf({Variant(0), Variant("1"), Variant("31")})})},
        {"every 2 months on the last Friday",
         [](TfrmOptTest& f) {
             f.rdoEveryMonth->SetChecked(true);
             f.rdomonth_2->SetChecked(true);
             f.meMonth_M2->SetText("2");
             f.cbo1Month_M2->SetItemIndex(4);
             f.cbo2Month_M2->SetItemIndex(5);
         },
         VarArrayOf({Variant(2), VarArrayOf({Variant(1), Variant("2"), Variant(4), Variant(5)})})},
        {"every 1.5 hours",
         [](TfrmOptTest& f) {
             f.rbEveryHour->SetChecked(true);
             f.edEveryHour->SetText("1.5");
         },
         VarArrayOf({Variant(3), Variant(1.5)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.choose(*of);
        of->BuildCycleSpec();
        EXPECT_EQ(of->CycleSpec, c.expected);
    }
}

TEST_F(OptScheduleTest, APageChangeShowsTheFirstRunDateAndTheRunTime)
{
    struct Case {
        const char* start;
        std::function<void(TfrmOptTest&)> choose;
        const char* firstRun;
    };
    // The helpers return a function that runs later, so it captures the arguments by value;
    // references to them would dangle once the helper has returned.
    const auto weekly = [](const char* weeks, int weekday) {
        return [=](TfrmOptTest& f) {
            f.rdoEveryWeek->SetChecked(true);
            f.meWeek->SetText(weeks);
            f.cboDayofWeek->SetItemIndex(weekday);
        };
    };
    const auto monthlyOnDay = [](const char* day) {
        return [=](TfrmOptTest& f) {
            f.rdoEveryMonth->SetChecked(true);
            f.rdomonth_1->SetChecked(true);
            f.meMonth_M1->SetText("1");
            f.meMonth_D->SetText(day);
        };
    };
    const auto monthlyOnWeekday = [](const char* months, int week, int weekday) {
        return [=](TfrmOptTest& f) {
            f.rdoEveryMonth->SetChecked(true);
            f.rdomonth_2->SetChecked(true);
            f.meMonth_M2->SetText(months);
            f.cbo1Month_M2->SetItemIndex(week);
            f.cbo2Month_M2->SetItemIndex(weekday);
        };
    };
    // 2005/01/19 is a Wednesday. The next Monday is the 24th and the next Friday the 21st, and a
    // step of two weeks moves that Friday on to the 28th. Day 31 from 01/31 is the start itself,
    // while day 30 has already passed in January and February is too short for it, giving 02/28.
    // The last Friday of January is the 28th; its first Monday, the 3rd, lies before the 15th, so
    // the search goes on to 02/07.
    const std::vector<Case> cases{
        {"2005/01/19", [](TfrmOptTest& f) { f.rdoEveryday->SetChecked(true); }, "2005/01/19"},
        {"2005/01/19", weekly("1", 1), "2005/01/24"},
        {"2005/01/19", weekly("1", 5), "2005/01/21"},
        {"2005/01/19", weekly("2", 5), "2005/01/28"},
        {"2005/01/31", monthlyOnDay("31"), "2005/01/31"},
        {"2005/01/31", monthlyOnDay("30"), "2005/02/28"},
        {"2005/01/15", monthlyOnWeekday("1", 4, 5), "2005/01/28"},
        {"2005/01/15", monthlyOnWeekday("1", 0, 1), "2005/02/07"},
        // A month step below 1 has no first run; the search ends.
        {"2005/01/15", monthlyOnWeekday("0", 0, 1), "    /  /  "},
        {"2005/01/15", monthlyOnWeekday("-1", 0, 1), "    /  /  "},
    };
    // Set once for all cases, since each page change must copy them to the run time on the other
    // page.
    of->sePeriodHour->SetText("08");
    of->sePeriodMin->SetText("05");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " -> " + c.firstRun);
        c.choose(*of);
        of->meStartDate->SetText(c.start);
        of->pgOptionChange(of->pgOption);
        EXPECT_EQ(of->edDate->Text(), c.firstRun);
        EXPECT_EQ(of->edHour->Text(), "08");
        EXPECT_EQ(of->edMin->Text(), "05");
    }
}

// An hourly job has no start time of its own, so the page change fills in today and the current
// hour instead of the period page's time. The minutes aren't compared, as the clock may move on in
// between. Going back to the daily mode must swap both the panel and the required fields.
TEST_F(OptScheduleTest, TheHourlyModeRunsFromNowAndShowsItsOwnPanel)
{
    of->rbEveryHour->SetChecked(true);
    EXPECT_TRUE(of->pnEveryHour->Visible());
    EXPECT_FALSE(of->pnDay->Visible());
    EXPECT_EQ(of->pnEveryHour->Left(), 103);
    EXPECT_EQ(of->pnEveryHour->Top(), 70);
    EXPECT_EQ(of->CycleFields, "edEveryHour,meStartDate");
    of->pgOptionChange(of->pgOption);
    EXPECT_EQ(of->edDate->Text(), Shown(TodayYmd()));
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    DecodeTime(Now(), hour, minute, second, millisecond);
    EXPECT_EQ(of->edHour->Text(), Format("%.2d", hour));

    of->rdoEveryday->SetChecked(true);
    EXPECT_FALSE(of->pnEveryHour->Visible());
    EXPECT_TRUE(of->pnDay->Visible());
    EXPECT_EQ(of->CycleFields, "meDay,meStartDate");
}

// Each choice replaces the fields of the one before instead of adding to them. A weekday in the
// month needs no meMonth_D, and an end date adds meEndDate. Typing a run count selects
// rbCycleRang_2 by itself, which exchanges meEndDate for meCycleRang_2.
TEST_F(OptScheduleTest, TheScheduleRequiresTheFieldsOfItsModeAndRange)
{
    of->rdoEveryMonth->SetChecked(true);
    EXPECT_EQ(of->RequiredFields, "meMonth_M1,meMonth_D,meStartDate,edDate");
    of->rdomonth_2->SetChecked(true);
    EXPECT_EQ(of->RequiredFields, "meMonth_M2,meStartDate,edDate");
    of->rbCycleRang_3->SetChecked(true);
    EXPECT_EQ(of->RequiredFields, "meMonth_M2,meStartDate,meEndDate,edDate");
    of->meCycleRang_2->SetText("4");
    EXPECT_TRUE(of->rbCycleRang_2->Checked());
    EXPECT_EQ(of->RequiredFields, "meMonth_M2,meStartDate,meCycleRang_2,edDate");
}

// Step and count edits fall back to 1 for zero, letters or nothing; the day of the month is held
// within 1 to 31, so 45 becomes 31 and 0 becomes 1. Hour and minute turn letters into 0, a valid
// time. The hourly interval may be a fraction: 0.5 stays, 0 becomes 1. All this happens silently,
// as the last check shows.
TEST_F(OptScheduleTest, LeavingAnEntryCleansItUp)
{
    struct Case {
        TCustomEdit* control;
        void (TfrmBaseOpt::*handler)(TObject*);
        const char* typed;
        const char* kept;
    };
    const std::vector<Case> cases{
        {of->meDay, &TfrmBaseOpt::meDayExit, "0", "1"},
        {of->meDay, &TfrmBaseOpt::meDayExit, "x", "1"},
        {of->meWeek, &TfrmBaseOpt::meDayExit, "7", "7"},
        {of->meCycleRang_2, &TfrmBaseOpt::meDayExit, "", "1"},
        {of->meMonth_D, &TfrmBaseOpt::meMonth_DExit, "45", "31"},
        {of->meMonth_D, &TfrmBaseOpt::meMonth_DExit, "32", "31"},
        {of->meMonth_D, &TfrmBaseOpt::meMonth_DExit, "0", "1"},
        {of->meMonth_D, &TfrmBaseOpt::meMonth_DExit, "15", "15"},
        {of->sePeriodHour, &TfrmBaseOpt::sePeriodHourExit, "h", "0"},
        {of->sePeriodMin, &TfrmBaseOpt::sePeriodHourExit, "30", "30"},
        {of->edEveryHour, &TfrmBaseOpt::edEveryHourExit, "0", "1"},
        {of->edEveryHour, &TfrmBaseOpt::edEveryHourExit, "", "1"},
        {of->edEveryHour, &TfrmBaseOpt::edEveryHourExit, "0.5", "0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->Name() + " " + c.typed);
        c.control->SetText(c.typed);
        (of->*c.handler)(c.control);
        EXPECT_EQ(c.control->Text(), c.kept);
    }
    EXPECT_EQ(DialogTexts, std::vector<std::string>{});
}

// Unlike a zero, which is corrected silently, a negative step also sets CheckFailed and shows a
// message, though the edit is put back to 1 just the same. The text is message 000005 with 000009
// and 000010 filled in. The flag and the dialog list are reset in each round because all steps
// share one form.
TEST_F(OptScheduleTest, ANegativeStepIsRefusedWithTheRunTimeMessage)
{
    for (TSpinEdit* step : {of->meMonth_M2, of->meDay, of->meWeek, of->meMonth_M1, of->meCycleRang_2}) {
        SCOPED_TRACE(step->Name());
        DialogTexts.clear();
        of->CheckFailed = false;
        step->SetText("-1");
        of->meDayExit(step);
        EXPECT_EQ(step->Text(), "1");
        EXPECT_TRUE(of->CheckFailed);
        ASSERT_EQ(DialogTexts.size(), 1u);
        EXPECT_EQ(DialogTexts[0], "日期或年月不正确，请重新输入！请检查指定生成时间的日期与时、分、秒。");
    }
}

// The handler refuses a key by setting it to 0. A point needs a digit before it and may occur
// once, so it is refused in "" and in "1.5" but accepted after "1". Backspace must pass, or the
// entry couldn't be corrected; a minus sign is refused.
TEST_F(OptScheduleTest, TheRunsPerHourTakeDigitsAndOnePoint)
{
    struct Case {
        const char* text;
        char key;
        char kept;
    };
    const std::vector<Case> cases{
        {"", '7', '7'}, {"1", '\b', '\b'}, {"", '.', 0}, {"1", '.', '.'}, {"1.5", '.', 0}, {"1", 'a', 0}, {"1", '-', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + " + c.key);
        of->edEveryHour->SetText(c.text);
        // The handler changes the key through a reference, so it gets a copy and the table stays
        // as it is.
        char key = c.key;
        of->edEveryHourKeyPress(of->edEveryHour, key);
        EXPECT_EQ(key, c.kept);
    }
}

// Entering an end date selects the end-date range by itself. An end on the start day itself is
// allowed: the second visit clears CheckFailed and adds no further message.
TEST_F(OptScheduleTest, AnEndDateBeforeTheStartIsRefused)
{
    of->meStartDate->SetText("2005/01/19");
    of->meEndDate->SetText("2005/01/10");
    EXPECT_TRUE(of->rbCycleRang_3->Checked());
    of->meEndDateExit(of->meEndDate);
    EXPECT_TRUE(of->CheckFailed);
    ASSERT_EQ(DialogTexts.size(), 1u);
    EXPECT_EQ(DialogTexts[0], "退出日期不可早于开始日期！");

    of->meEndDate->SetText("2005/01/19");
    of->meEndDateExit(of->meEndDate);
    EXPECT_FALSE(of->CheckFailed);
    EXPECT_EQ(DialogTexts.size(), 1u);
}

// Switching off and on keeps the weekly mode and its step of 3, but the start date entered is
// replaced by today, so an old date can't return unnoticed.
TEST_F(OptScheduleTest, SwitchingOnAgainKeepsTheModeAndResetsTheStartToToday)
{
    of->rdoEveryWeek->SetChecked(true);
    of->meWeek->SetText("3");
    of->meStartDate->SetText("2005/01/19");
    SwitchPeriodOff();
    SwitchPeriodOn();
    EXPECT_TRUE(of->rdoEveryWeek->Checked());
    EXPECT_TRUE(of->pnWeek->Visible());
    EXPECT_EQ(of->meWeek->Text(), "3");
    EXPECT_EQ(of->meStartDate->Text(), Shown(TodayYmd()));
    EXPECT_EQ(of->CycleFields, "meWeek,meStartDate");
}

// The begin date moves with the run and the end date is fixed. With a step of 2 days and 3 runs
// from 01/19, the runs fall on the 19th, 21st and 23rd; seven days earlier gives begins on the
// 12th, 14th and 16th, each with the end 2005/03/31. The enter and click handlers are called
// directly because setting values in code moves no focus.
TEST_F(OptScheduleTest, ThePageListsTheComingRunsWithTheDatesTheyWillUse)
{
    of->cbocondition->SetItemIndex(0); // 选择工单业务日期
    of->cboconditionChange(of->cbocondition);
    of->spChangeDate_B->SetChecked(true);
    of->spChangeDate_BClick(of->spChangeDate_B);
    of->seDay_B1Enter(of->seDay_B2);
    of->seDay_B2->SetText("-7");
    of->sp02->edFinal->SetText("2005/03/31");
    of->sePeriodHour->SetText("8");
    of->sePeriodMin->SetText("5");
    of->meDay->SetText("2");
    of->meCycleRang_2->SetText("3");
    of->meStartDate->SetText("2005/01/19");
    EXPECT_EQ(PreviewLines(), (std::vector<std::string>{
                                  "2005/01/19 08:05", "    选择工单业务日期: 2005/01/12 ~ 2005/03/31",
                                  "2005/01/21 08:05", "    选择工单业务日期: 2005/01/14 ~ 2005/03/31",
                                  "2005/01/23 08:05", "    选择工单业务日期: 2005/01/16 ~ 2005/03/31"}));

    of->sp02->edFinal->SetText("2005/04/30");
    // The end date belongs to the first page, so the show handler is called as on a return to this
    // page, and the preview is built again with the new value.
    of->tsPeriodOptionShow(of->tsPeriodOption);
    EXPECT_EQ(PreviewLines()[1], "    选择工单业务日期: 2005/01/12 ~ 2005/04/30");

    // The first Monday after 01/19 is the 24th, past the end date of the 20th, so the run lines
    // give way to the message.
    of->rbCycleRang_3->SetChecked(true);
    of->rdoEveryWeek->SetChecked(true);
    of->cboDayofWeek->SetItemIndex(1);
    of->meEndDate->SetText("2005/01/20");
    EXPECT_EQ(PreviewLines(), std::vector<std::string>{"按目前的设置，作业不会运行。"});
}

} // namespace opttest

namespace opttest {

// A focused control matters here: edDue sits on the page that the button leaves, so the switch has
// to work while the focus is there. The window must be active first, or SetFocus might not take
// effect.
TEST_F(OptTest, OnAShownFormThePeriodButtonSwitchesThePage)
{
    OpenOptForm();
    of->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(of->Peer()));
    of->edDue->SetFocus();
    SwitchPeriodOn();
    EXPECT_EQ(of->pgOption->ActivePage(), of->tsPeriodOption);
    EXPECT_TRUE(of->rdoExceptTime->Checked());
    SwitchPeriodOff();
    EXPECT_EQ(of->pgOption->ActivePage(), of->tsOption1);
    EXPECT_TRUE(of->rdoQueue->Checked());
}

} // namespace opttest
