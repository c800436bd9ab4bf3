// Submission of the options form's job to the report server's double: the arrays sent for
// queued, timed, periodic and hourly jobs, the reply and its messages, the result kept for the
// host, and the periodic jobs refused because their next run can never come.
#include "OptFixture.h"

#include "platform/os/DateTime.h"
#include "support/LibStrs.h"

#include <cmath>

namespace opttest {

using namespace kv;

namespace {

// Opens a form with a due date filled in, so that in the jobs built from it condition 3 has the
// known value "20050131" unless a test moves that date.
class OptSubmitTest : public OptTest {
protected:
    void SetUp() override
    {
        OpenOptForm();
        of->edDue->SetText("2005/01/31");
    }

    /// The environment entries but the time of the request (entry 7) and the run time (11).
    static Variant FixedEnvironment(const Variant& environment)
    {
        Variant fixed = environment;
        // Entries 7 and 11 depend on the clock. Emptied here, they match the empty ones that
        // Environment builds, and tests that care about the run time check entry 11 separately.
        fixed[7] = Variant();
        fixed[11] = Variant();
        return fixed;
    }

    // The array is counted from 1, the list from 0. Entry 9 is "R" for a single job and "r" for a
    // periodic one. Entry 10 is the generation choice: 0 queue, 1 at once, 2 at a given time.
    // Entry 12 is the notice document, empty unless a notice is asked for.
    static Variant Environment(const char* reportType, int generation, const std::string& notice = "")
    {
        Variant environment = VarArrayCreate({1, 12});
        const std::vector<Variant> entries{Variant("WKOR52"), Variant(12), Variant(4), Variant("DEMO"),
                                           Variant("COST01"), Variant("DEMODB"), Variant(), Variant("WKOR52S.Class1"),
                                           Variant(reportType), Variant(generation), Variant(), Variant(notice)};
        for (int i = 1; i <= 12; ++i)
            environment[i] = entries[i - 1];
        return environment;
    }

    Variant Texts() const
    {
        Variant texts = VarArrayCreate({1, 4});
        texts[1] = VarArrayOf({Variant("选择成本年月"), Variant("sp01")});
        texts[2] = VarArrayOf({Variant("选择工单业务日期"), Variant("sp02")});
        texts[3] = VarArrayOf({Variant("交货日期"), Variant("edDue")});
        // The fourth entry comes from the base form, after the module's three; its caption is read
        // from the form so that the test doesn't depend on the label's wording.
        texts[4] = VarArrayOf({Variant(of->lblToday->Caption()), Variant("edPrintDate")});
        return texts;
    }

    // A panel gives an array with begin and end in its second and third places, a single date a
    // plain text. Only the begin of sp02 and the due date vary between the tests; the print date
    // in entry 4 stays empty.
    static Variant Values(const std::string& spBegin, const std::string& due)
    {
        Variant values = VarArrayCreate({1, 4});
        values[1] = VarArrayOf({Variant("\x04"), Variant(""), Variant("")});
        values[2] = VarArrayOf({Variant("\x04"), Variant(spBegin), Variant("")});
        values[3] = Variant(due);
        values[4] = Variant("");
        return values;
    }

    static TDateTime At(const std::string& ymd, int hour, int minute, int second)
    {
        return YMDToDate(ymd) + EncodeTime(hour, minute, second, 0);
    }

    static void ExpectSameSecond(const Variant& value, TDateTime expected)
    {
        // Date values count days, so the difference times 86400 is in seconds. Needed where the
        // form takes the time from the clock, which runs on before the test reads it again.
        EXPECT_LT(std::fabs(value.AsDate() - expected) * 86400, 1.0);
    }
};

} // namespace

// A job without a period has three parts: environment, texts and values, hence the upper bound 2.
// The server's answer appears in the message and in ResultData, and the form is freed only once
// the message queue has run.
TEST_F(OptSubmitTest, AQueuedJobIsSentAndItsNumberBecomesTheResult)
{
    servers.ReportServer->JobNumber = "20050119001";
    of->btnOk->Click();
    const Variant job = SentJob();
    ASSERT_EQ(VarArrayHighBound(job, 1), 2);
    EXPECT_EQ(FixedEnvironment(job[0]), Environment("R", 0));
    ExpectSameSecond(job[0][11], Now());
    EXPECT_EQ(job[1], Texts());
    EXPECT_EQ(job[2], Values("", "20050131"));
    ASSERT_EQ(DialogTexts.size(), 1u);
    EXPECT_EQ(DialogTexts[0], "作业已提交，作业编号：20050119001");
    EXPECT_EQ(of->ResultCode, 1);
    EXPECT_EQ(of->ResultData, Variant("20050119001"));
    ProcessMessages();
    EXPECT_TRUE(of.isNull());
}

TEST_F(OptSubmitTest, AJobAtAChosenTimeSendsThatDateAndTime)
{
    of->rdoExceptTime->SetChecked(true);
    of->edDate->SetText("2005/02/01");
    of->edHour->SetText("8");
    of->edMin->SetText("5");
    of->edSec->SetText("30");
    of->btnOk->Click();
    const Variant job = SentJob();
    EXPECT_EQ(FixedEnvironment(job[0]), Environment("R", 2));
    // Compared exactly, since the time comes from the entries and not from the clock. Single
    // digits such as "8" must be read like "08".
    EXPECT_EQ(job[0][11].AsDate(), At("20050201", 8, 5, 30));
}

TEST_F(OptSubmitTest, AJobAtOnceSendsGenerationModeOne)
{
    of->rdoRealTime->SetChecked(true);
    of->btnOk->Click();
    EXPECT_EQ(FixedEnvironment(SentJob()[0]), Environment("R", 1));
}

// Month 13 and day 45 make no date. The check has to stop the job before the request, with one
// message, and leave the result code at 0.
TEST_F(OptSubmitTest, AnUnreadableRunTimeSendsNothing)
{
    of->rdoExceptTime->SetChecked(true);
    of->edDate->SetText("2005/13/45");
    of->btnOk->Click();
    EXPECT_TRUE(servers.ReportServer->CallsOf("Request").empty());
    ASSERT_EQ(DialogTexts.size(), 1u);
    EXPECT_EQ(DialogTexts[0], "日期或年月不正确，请重新输入！请检查指定生成时间的日期与时、分、秒。");
    EXPECT_EQ(of->ResultCode, 0);
}

// A periodic job adds two parts, the period at 3 and the moving dates at 4. The start is today,
// set by switching the period on, so the first run is today at 08:05. The begin of sp02 is moved
// to the first day of the run's month, as on 20050119 it would be 20050101, while the due date
// isn't moved and keeps its value.
TEST_F(OptSubmitTest, ADailyJobStartingTodaySendsItsPeriodAndMovedDates)
{
    SwitchPeriodOn();
    of->sePeriodHour->SetText("8");
    of->sePeriodMin->SetText("5");
    of->cbocondition->SetItemIndex(0); // 选择工单业务日期
    of->cboconditionChange(of->cbocondition);
    of->spChangeDate_B->SetChecked(true);
    of->spChangeDate_BClick(of->spChangeDate_B);
    of->seDay_B1Enter(of->cboDay_B2);
    of->cboDay_B1->SetItemIndex(1);
    of->cboDay_B2->SetItemIndex(1);
    of->cboDay_B2Change(of->cboDay_B2);
    of->btnOk->Click();

    const Variant job = SentJob();
    ASSERT_EQ(VarArrayHighBound(job, 1), 4);
    EXPECT_EQ(FixedEnvironment(job[0]), Environment("r", 2));
    EXPECT_EQ(job[0][11].AsDate(), At(TodayYmd(), 8, 5, 0));
    EXPECT_EQ(job[2], Values(TodayYmd().substr(0, 6) + "01", "20050131"));
    EXPECT_EQ(job[3], VarArrayOf({Variant("Y"), Variant("08:05"), VarArrayOf({Variant(0), Variant("1")}),
                                  VarArrayOf({Variant(TodayYmd()), Variant(0)})}));
    // The literals are split after "\x03" wherever a digit or a letter from A to F follows,
    // because a hex escape takes in every hex digit after it: "\x03" joined to "0" would be read
    // as one escape.
    EXPECT_EQ(job[4], VarArrayOf({Variant(3), Variant("0\x03sp02\x03Y\x03" "0\x03" "1\x03" "1\x03" "0\x03N\x03" "0\x03"
                                                      "0\x03" "0\x03" "0\x03" "D\x03" "2"),
                                  Variant("1\x03" "edDue\x03N\x03" "0\x03" "0\x03" "0\x03" "0\x03" "D\x03" "3"),
                                  Variant("0\x03sp01\x03N\x03" "0\x03" "1\x03" "0\x03" "0\x03N\x03" "0\x03" "0\x03"
                                          "0\x03" "0\x03" "M\x03" "1")}));
    EXPECT_EQ(of->FirstRunDate, TodayYmd());
}

// The job starts now, so there is no first run date. The due date typed in SetUp is marked as
// moving and is therefore sent empty, not as "20050131". The interval "2" arrives as a floating
// number beside the mode 3.
TEST_F(OptSubmitTest, AnHourlyJobRunsFromNowAndItsMovedDatesAreEmpty)
{
    SwitchPeriodOn();
    of->rbEveryHour->SetChecked(true);
    of->edEveryHour->SetText("2");
    of->cbocondition->SetItemIndex(1); // 交货日期
    of->cboconditionChange(of->cbocondition);
    of->edChangeDate->SetChecked(true);
    of->edChangeDateClick(of->edChangeDate);
    of->btnOk->Click();

    const Variant job = SentJob();
    EXPECT_EQ(job[0][10], Variant(2));
    ExpectSameSecond(job[0][11], Now());
    EXPECT_EQ(job[2][3], Variant(""));
    EXPECT_EQ(job[3][2], VarArrayOf({Variant(3), Variant(2.0)}));
    EXPECT_EQ(of->FirstRunDate, "");
}

// A visit to the period page must leave no trace: the job is back to three parts and type "R".
// Minute and second aren't entered here, and the time sent is 09:00:00.
TEST_F(OptSubmitTest, AOneOffJobAfterThePeriodPageSendsTheChosenTime)
{
    SwitchPeriodOn();
    SwitchPeriodOff();
    of->rdoExceptTime->SetChecked(true);
    of->edDate->SetText("2005/02/01");
    of->edHour->SetText("9");
    of->btnOk->Click();
    const Variant job = SentJob();
    ASSERT_EQ(VarArrayHighBound(job, 1), 2);
    EXPECT_EQ(FixedEnvironment(job[0]), Environment("R", 2));
    EXPECT_EQ(job[0][11].AsDate(), At("20050201", 9, 0, 0));
}

// The server can refuse by answering "Error" in either case shown or by raising. All three ways
// show its ErrorText, so the raised text "连接中断" must not appear. The form has to survive, because
// the next case submits from it again.
TEST_F(OptSubmitTest, ARefusedJobShowsTheServersReasonAndKeepsTheForm)
{
    struct Case {
        const char* name;
        std::function<void()> refuse;
    };
    const std::vector<Case> cases{
        {"answer Error", [&] { servers.ReportServer->JobNumber = "Error"; }},
        {"answer ERROR", [&] { servers.ReportServer->JobNumber = "ERROR"; }},
        {"Request raises", [&] { servers.ReportServer->Fail("Request", "连接中断"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogTexts.clear();
        servers.ReportServer->ErrorText = "队列已满";
        c.refuse();
        of->btnOk->Click();
        ASSERT_EQ(DialogTexts.size(), 1u);
        EXPECT_EQ(DialogTexts[0], "作业提交失败！原因：队列已满");
        EXPECT_EQ(of->ResultCode, 0);
        ProcessMessages();
        ASSERT_FALSE(of.isNull());
    }
}

// Both buttons must lead to the same submission, so the queued job's environment is expected
// again.
TEST_F(OptSubmitTest, TheHiddenOkButtonSubmitsToo)
{
    of->btnOK02->Click();
    EXPECT_EQ(FixedEnvironment(SentJob()[0]), Environment("R", 0));
    EXPECT_EQ(of->ResultCode, 1);
}

TEST_F(OptSubmitTest, KeptOpenTheFormSendsASecondJob)
{
    of->CloseAfterOk = false;
    of->btnOk->Click();
    // Runs the queue so that a pending close would take effect before the pointer is checked.
    ProcessMessages();
    ASSERT_FALSE(of.isNull());
    of->btnOk->Click();
    EXPECT_EQ(servers.ReportServer->CallsOf("Request").size(), 2u);
}

// With dialogs off, the number goes to MsgCodes in place of a message box. JobNumber isn't set in
// this test, so the number in the entry is the double's own.
TEST_F(OptSubmitTest, ARunRequestWithoutDialogsOnlyLogsTheJobNumber)
{
    of->ShowResultMsgs = false;
    of->btnOk->Click();
    EXPECT_TRUE(DialogTexts.empty());
    EXPECT_NE(of->MsgCodes.find("I;-000004;00000001; "), std::string::npos);
    EXPECT_EQ(of->ResultCode, 1);
}

// A document alone isn't enough: the first job, sent with the box unticked, has an empty entry 12.
// Ticking the box keeps the document, as NotifyXml isn't empty, and the second job carries it.
// SentJob can't be used because it expects a single request.
TEST_F(OptSubmitTest, TheNotificationDocumentGoesOnlyWhileANoticeIsAsked)
{
    of->NotifyXml = "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"COST01\"/></Root>";
    of->CloseAfterOk = false;
    of->btnOk->Click();
    of->chkNotify->SetChecked(true);
    of->btnOk->Click();
    const auto calls = servers.ReportServer->CallsOf("Request");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(VariantWideToAnsi(calls[0].Args[0], 936)[0][12], Variant(""));
    EXPECT_EQ(VariantWideToAnsi(calls[1].Args[0], 936)[0][12], Variant(of->NotifyXml));
}

// The second case ends on 01/10, before the start on 01/19. In the third the end, 01/20, is after
// the start but before the first Monday, 01/24, so it gets a different message. Typing the count
// or the end date selects the matching range, and the "0" stays as typed because no exit handler
// runs to correct it.
TEST_F(OptSubmitTest, APeriodicJobThatCanNeverRunIsRefused)
{
    struct Case {
        const char* name;
        std::function<void(TfrmOptTest&)> schedule;
        const char* message;
    };
    const std::vector<Case> cases{
        {"no run at all",
         [](TfrmOptTest& f) { f.meCycleRang_2->SetText("0"); },
         "反复次数至少要一次，此周期性作业永远不会运行！"},
        {"end before the start",
         [](TfrmOptTest& f) { f.meEndDate->SetText("2005/01/10"); },
         "退出日期不可早于开始日期！"},
        {"end before the first run",
         [](TfrmOptTest& f) {
             f.rdoEveryWeek->SetChecked(true);
             f.cboDayofWeek->SetItemIndex(1);
             f.meEndDate->SetText("2005/01/20");
         },
         "退出日期早于第一次运行的日期，此周期性作业永远不会运行！"},
    };
    SwitchPeriodOn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogTexts.clear();
        // The cases share one form, so the cycle and start date are put back before each of them;
        // otherwise a case would build on the schedule left by the one before.
        of->rdoEveryday->SetChecked(true);
        of->meStartDate->SetText("2005/01/19");
        c.schedule(*of);
        of->btnOk->Click();
        EXPECT_TRUE(servers.ReportServer->CallsOf("Request").empty());
        ASSERT_EQ(DialogTexts.size(), 1u);
        EXPECT_EQ(DialogTexts[0], c.message);
    }
}

} // namespace opttest
