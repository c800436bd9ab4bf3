// "后台处理" of WKOR52 run end to end, with the report server in the work centre and on the
// application server: a queued job, then a periodic one set up on the period page, both with the
// completion notice, sent to the report server; the report server starts the real job worker
// kvjobworker on the server's side, which runs both (the periodic one falls due at midnight
// today), records the runs, writes their reports, whose grand totals are the sums of the tables
// over the work orders the user may see, and leaves a notice in the user's inbox for each.
// PROD01 is restricted to work centre W04.
#include "ServerPlaces.h"

#include "platform/os/DateTime.h"
#include "platform/os/FormatSettings.h"

#include <QtTest/QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace kvtest {
namespace {

using kv::erpdb::SqlText;
using kv::FormatDateTime;
using kv::Now;

// The job numbers of the "作业已提交" boxes the script answered, in order.
std::vector<std::string> SubmittedJobs(const std::string& out)
{
    const std::string mark = "作业编号：";
    std::vector<std::string> jobs;
    for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + mark.size()))
        jobs.push_back(out.substr(at + mark.size(), 8));
    return jobs;
}

const char* const ConditionSteps = "open WKOR52\n"
                                   "set sp01.edBegin.Text \"2025/01\"\n"
                                   "set sp01.edFinal.Text \"2025/03\"\n"
                                   "set chkNotify.Checked true\n";

struct JobUser {
    const char* User;
    const char* Password;
};

class BackgroundJobScript : public ::testing::TestWithParam<std::tuple<JobUser, TServerPlace>> {};

TEST_P(BackgroundJobScript, AQueuedAndAPeriodicJobRunInTheWorkerWithTheirReportsAndNotices)
{
    const std::string user = std::get<0>(GetParam()).User;
    PlacedInstallation place(std::get<1>(GetParam()), RealJobWorkerSection());
    ASSERT_TRUE(place.Ready());
    const ReportInstallation& demo = place.Demo();
    const ScriptRun run = demo.RunScript("login DEMO " + user + "\n" + ConditionSteps
                                             + "answer OK\n"
                                               "click btnOk\n"
                                             + ConditionSteps
                                             + "set btnPeriod.Down true\n"
                                               "click btnPeriod\n"
                                               "get tsPeriodOption.TabVisible\n"
                                               "set sePeriodHour.Value 0\n"
                                               "set sePeriodMin.Value 0\n"
                                               "answer OK\n"
                                               "click btnOk\n",
                                         std::get<0>(GetParam()).Password);
    ASSERT_EQ(run.ExitCode, 0) << run.Err << run.Out;
    EXPECT_NE(run.Out.find("get tsPeriodOption.TabVisible = \"True\""), std::string::npos) << run.Out;
    const std::vector<std::string> jobs = SubmittedJobs(run.Out);
    ASSERT_EQ(jobs.size(), 2u) << run.Out;
    const std::string& queued = jobs[0];
    const std::string& periodic = jobs[1];
    EXPECT_NE(run.Out.find("\nresult 1 \"" + queued + "\"\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("\nresult 1 \"" + periodic + "\"\n"), std::string::npos) << run.Out;
    const auto job = [&](const std::string& number, const std::string& columns) {
        return demo.Scalar("SELECT " + columns + " FROM KVCJB WHERE JB001 = ?", {SqlText(number)});
    };
    EXPECT_EQ(job(queued, "JB004 || ' ' || JB006 || ' ' || JB009"), user + " F Q");
    EXPECT_EQ(job(periodic, "JB004 || ' ' || JB006 || ' ' || JB009"), user + " f Q");
    EXPECT_EQ(job(periodic, "JB008").substr(8), "000000") << "at midnight";

    // The worker leaves the notice last, once a run is recorded.
    const auto notices = [&] {
        return demo.Scalar("SELECT COUNT(*) FROM KVCIB WHERE IB004 IN (?, ?)", {SqlText(queued), SqlText(periodic)});
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return notices() == "2"; }, ProgramDeadline))
        << "the worker the report server started ran " << notices() << " of the 2 jobs";
    if (const AppServerDaemon* daemon = place.Daemon()) {
        EXPECT_THAT(daemon->Log(), ::testing::HasSubstr("Login: \"" + user + "\" from ")) << "the jobs came through the daemon";
    }

    const std::array<long long, 4> sums = PlainCostSums(demo, user, "202501", "202503");
    for (const std::string& number : jobs) {
        SCOPED_TRACE(number);
        const auto runField = [&](const std::string& column) {
            return demo.Scalar("SELECT " + column + " FROM KVCJR WHERE JR001 = ? AND JR002 = '0001'",
                               {SqlText(number)});
        };
        EXPECT_EQ(runField("JR005"), "3") << runField("JR006");
        const std::string output = runField("JR007");
        EXPECT_EQ(output, demo.ReportFolder() + number + "0001.txt");
        ASSERT_TRUE(std::filesystem::exists(output));
        const std::string text = TempInstallation::ReadFile(output);
        EXPECT_TRUE(TotalIsPlainSum(GrandTotal(text), sums))
            << "the end of the report:\n" << text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
        EXPECT_EQ(demo.Scalar("SELECT COUNT(*) FROM KVCJR WHERE JR001 = ?", {SqlText(number)}), "1");
        EXPECT_EQ(demo.Scalar("SELECT IB001 || ' ' || IB004 || IB005 FROM KVCIB WHERE IB004 = ?", {SqlText(number)}),
                  user + " " + number + "0001")
            << "the notice in the user's inbox";
    }
    EXPECT_EQ(job(queued, "JB011"), "3");
    EXPECT_EQ(job(periodic, "JB011"), "5") << "a periodic job stays active";
    EXPECT_GT(job(periodic, "JB008"), FormatDateTime("yyyymmddhhnnss", Now())) << "its next run lies ahead";
}

INSTANTIATE_TEST_SUITE_P(UsersAndPlaces, BackgroundJobScript,
                         ::testing::Combine(::testing::Values(JobUser{"ADMIN", "admin"}, JobUser{"PROD01", "prod01"}),
                                            ::testing::Values(TServerPlace::Local, TServerPlace::Remote)),
                         [](const ::testing::TestParamInfo<BackgroundJobScript::ParamType>& info) {
                             return std::string(std::get<0>(info.param).User)
                                    + PlaceName({std::get<1>(info.param), info.index});
                         });

} // namespace
} // namespace kvtest
