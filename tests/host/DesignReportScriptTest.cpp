// "设计报表" of WKOR52 run end to end as COST01: the report server registers the job, the server
// module writes its report on this machine, the job is recorded as done, and the queue manager's
// viewer stays open on the job's first run, the report's grand total equal to the tables' sums.
#include "ReportInstallation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kvtest {
namespace {

TEST(DesignReportScript, TheJobIsRegisteredGeneratedAndOpenedInTheQueueManagersViewer)
{
    const ReportInstallation demo;
    const ScriptRun run = demo.RunScript("login DEMO COST01\n"
                                         "trace on\n"
                                         "open WKOR52\n"
                                         "set sp01.edBegin.Text \"2025/01\"\n"
                                         "set sp01.edFinal.Text \"2025/03\"\n"
                                         "click btnDesign\n"
                                         "forms\n"
                                         "close\n",
                                         "cost01");
    ASSERT_EQ(run.ExitCode, 0) << run.Err << run.Out;

    const std::string job = RegisteredJob(run.Out);
    ASSERT_FALSE(job.empty()) << run.Out;
    const std::string runId = job + "0001";
    EXPECT_EQ(TracedCall(run.Out, "QueueManager.OpenReport(").rfind(
                  "QueueManager.OpenReport([[\"" + job + "\", \"" + runId + "\", \"COST01\", ", 0),
              0u)
        << run.Out;
    EXPECT_EQ(TracedResult(run.Out, "QueueManager.OpenReport("), "0") << run.Out;
    EXPECT_NE(run.Out.find("\nform TReportViewer frmReportViewer \"报表查看 - " + runId + "\"\n"), std::string::npos)
        << run.Out;
    EXPECT_NE(run.Out.find("\nform TfrmWKOR52 frmWKOR52 "), std::string::npos) << "the screen stays open\n" << run.Out;
    EXPECT_NE(run.Out.find("\nresult 1 \"" + job + "\"\n"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("dialog "), std::string::npos) << "no message was shown\n" << run.Out;

    EXPECT_EQ(demo.Scalar("SELECT JB002 || ' ' || JB004 || ' ' || JB009 || ' ' || JB011 FROM KVCJB WHERE JB001 = ?",
                          {kv::erpdb::SqlText(job)}),
              "WKOR52 COST01 D 3")
        << "registered directly and recorded as done";
    const std::string report = demo.ReportFolder() + runId + ".txt";
    ASSERT_TRUE(std::filesystem::exists(report)) << report;
    EXPECT_TRUE(std::filesystem::exists(demo.ReportFolder() + runId + ".json"));
    EXPECT_TRUE(TotalIsPlainSum(GrandTotal(TempInstallation::ReadFile(report)),
                                PlainCostSums(demo, "COST01", "202501", "202503")));
}

} // namespace
} // namespace kvtest
