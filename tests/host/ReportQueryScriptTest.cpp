// The work-order cost analysis run end to end on a demo installation: the work centre opens
// WKOR52 as itself, the script states the cost months and presses the direct query, the server
// module writes the report, and the report's grand total equals a plain SQL aggregation of the
// demo database.
#include "ReportInstallation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvtest {
namespace {

struct QueryCase {
    const char* User;
    const char* Password;
};

class ReportQueryScript : public ::testing::TestWithParam<QueryCase> {};

// PROD01 is restricted to work centre W04: the report holds only its work orders.
TEST_P(ReportQueryScript, TheDirectQueryOfWKOR52WritesAReportWhoseTotalsEqualTheDatabases)
{
    const QueryCase& c = GetParam();
    const ReportInstallation demo;
    const ScriptRun run = demo.RunScript(std::string("login DEMO ") + c.User + "\n"
                                         "open WKOR52\n"
                                         "get cbo05.Text\n"
                                         "set sp01.edBegin.Text \"2025/01\"\n"
                                         "set sp01.edFinal.Text \"2025/03\"\n"
                                         "answer OK\n"
                                         "click btnQuery\n"
                                         "close\n",
                                         c.Password);
    ASSERT_EQ(run.ExitCode, 0) << run.Err << run.Out;
    EXPECT_NE(run.Out.find("get cbo05.Text = \"1.汇总\""), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("产生报表失败"), std::string::npos) << run.Out;

    const std::vector<std::string> reports = ReportTexts(demo.ReportFolder());
    ASSERT_EQ(reports.size(), 1u) << run.Out;
    EXPECT_TRUE(TotalIsPlainSum(GrandTotal(TempInstallation::ReadFile(reports[0])),
                                PlainCostSums(demo, c.User, "202501", "202503")))
        << reports[0];
}

INSTANTIATE_TEST_SUITE_P(Users, ReportQueryScript,
                         ::testing::Values(QueryCase{"ADMIN", "admin"}, QueryCase{"PROD01", "prod01"}),
                         [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.User); });

} // namespace
} // namespace kvtest
