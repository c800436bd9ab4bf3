// "后台处理" of WKOR52 run end to end as ADMIN: a queued job, then a periodic one set up on the
// period page, both with the completion notice, sent to the report server; one pass of the job
// worker kvjobworker runs both (the periodic one falls due at midnight today), records the runs,
// writes their reports, whose grand totals are the tables' sums, and leaves a notice in ADMIN's
// inbox for each. The report server starting a worker of its own is the job worker's test; here
// it starts one that does nothing, so that the pass is the test's.
#include "ReportInstallation.h"

#include "platform/os/DateTime.h"
#include "platform/os/FormatSettings.h"

#include <QtCore/QProcess>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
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

TEST(BackgroundJobScript, AQueuedAndAPeriodicJobRunInTheWorkerWithTheirReportsAndNotices)
{
    const ReportInstallation demo;
    demo.WriteServerIni("[Job Worker]\nProgram=/bin/true\n");
    const ScriptRun run = demo.RunScript(std::string("login DEMO ADMIN\n") + ConditionSteps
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
                                         "admin");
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
    EXPECT_EQ(job(queued, "JB006 || ' ' || JB009 || ' ' || JB011"), "F Q 1");
    EXPECT_EQ(job(periodic, "JB006 || ' ' || JB009 || ' ' || JB011"), "f Q 5");
    const std::string firstRun = job(periodic, "JB008");
    EXPECT_EQ(firstRun.substr(8), "000000") << "at midnight";
    EXPECT_LE(firstRun, FormatDateTime("yyyymmddhhnnss", Now())) << "so already due";

    QProcess worker;
    worker.setProcessEnvironment(demo.Environment());
    worker.setProcessChannelMode(QProcess::ForwardedChannels);
    worker.start(KV_JOB_WORKER_FILE, {"--once"});
    ASSERT_TRUE(worker.waitForFinished(ProgramDeadline));
    ASSERT_EQ(worker.exitCode(), 0);

    const std::array<long long, 4> sums = PlainCostSums(demo, "ADMIN", "202501", "202503");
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
                  "ADMIN " + number + "0001")
            << "the notice in ADMIN's inbox";
    }
    EXPECT_EQ(job(queued, "JB011"), "3");
    EXPECT_EQ(job(periodic, "JB011"), "5") << "a periodic job stays active";
    EXPECT_GT(job(periodic, "JB008"), FormatDateTime("yyyymmddhhnnss", Now())) << "its next run lies ahead";
}

} // namespace
} // namespace kvtest
