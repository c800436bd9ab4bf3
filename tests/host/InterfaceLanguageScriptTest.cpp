// The interface languages end to end: with the client configuration's code page "437" the
// WKOR52 screen shows its English texts and the direct query writes the report in English;
// with "950" both are in traditional Chinese. The report's grand total stays the tables' sum.
#include "ReportInstallation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvtest {
namespace {

// A case pairs a code page with the texts expected under it. The one parameterised test writes the
// code page to the client configuration, runs a script on the WKOR52 screen, and checks first the
// lines the script printed and then the report its query left in the server's folder. The amounts
// in the report are located by its labels, so each case also brings the labels of its language,
// and the amounts are then compared with sums taken by SQL.
struct LanguageCase {
    const char* Name;
    const char* CodePage;
    /// Lines the script prints for the screen's texts.
    std::vector<std::string> Shown;
    /// Texts of the report.
    std::vector<std::string> Headings;
    const char* GrandTotal;
    const char* ActualCost;
};

class InterfaceLanguageScript : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(InterfaceLanguageScript, TheScreenAndItsReportAreInTheConfiguredLanguage)
{
    const LanguageCase& c = GetParam();
    ReportInstallation demo;
    // Has to come before RunScript, which starts workcenter as a separate program that takes its
    // language from the client configuration file.
    demo.SetUICodePage(c.CodePage);
    const ScriptRun run = demo.RunScript("login DEMO ADMIN\n"
                                         "open WKOR52\n"
                                         "get Caption\n"
                                         "get sp01.Caption\n"
                                         "get cbo05.Text\n"
                                         "get btnQuery.Caption\n"
                                         "get btnDesign.Caption\n"
                                         "get btnOk.Caption\n"
                                         "set sp01.edBegin.Text \"2025/01\"\n"
                                         "set sp01.edFinal.Text \"2025/03\"\n"
                                         "answer OK\n"
                                         "click btnQuery\n"
                                         "close\n",
                                         "admin");
    ASSERT_EQ(run.ExitCode, 0) << run.Err << run.Out;
    // The line breaks on both sides make the match cover a whole output line, so a caption with
    // extra text before or after it does not pass.
    for (const std::string& line : c.Shown)
        EXPECT_NE(run.Out.find("\n" + line + "\n"), std::string::npos) << line << "\n" << run.Out;

    const std::vector<std::string> reports = ReportTexts(demo.ReportFolder());
    // The installation is new for each case, so a single text file must be the one this query
    // wrote. The test stops here otherwise, since the first entry is read next.
    ASSERT_EQ(reports.size(), 1u) << run.Out;
    const std::string report = TempInstallation::ReadFile(reports[0]);
    for (const std::string& heading : c.Headings)
        EXPECT_NE(report.find(heading), std::string::npos) << heading << "\n" << report.substr(0, 1500);
    // The months typed as 2025/01 and 2025/03 are 202501 and 202503 in the tables. The report must
    // print five amounts after the cost label: the four cost elements, each equal to its sum, and
    // their total.
    EXPECT_TRUE(TotalIsPlainSum(GrandTotal(report, c.GrandTotal, c.ActualCost),
                                PlainCostSums(demo, "ADMIN", "202501", "202503")));
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, InterfaceLanguageScript,
    ::testing::Values(
        LanguageCase{"English", "437",
                     {"get Caption = \"Work Order Cost Analysis[示范精密电器有限公司]\"",
                      "get sp01.Caption = \"Cost year-month\"", "get cbo05.Text = \"1.Summary\"",
                      "get btnQuery.Caption = \"Query now\"", "get btnDesign.Caption = \"Design\"",
                      "get btnOk.Caption = \"Background\""},
                     {"Work Order Cost Analysis (Summary)", "Cost month: 2025/01 - 2025/03", "Material", "Labour"},
                     "Grand total",
                     "Actual cost"},
        LanguageCase{"Traditional", "950",
                     {"get sp01.Caption = \"選擇成本年月\"", "get cbo05.Text = \"1.彙總\"",
                      "get btnQuery.Caption = \"直接查詢\"", "get btnDesign.Caption = \"設計報表\"",
                      "get btnOk.Caption = \"背景處理\""},
                     {"工單成本分析表（彙總）", "成本年月：2025/01～2025/03", "材料", "製造費用"},
                     "總計",
                     "實際成本"}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.Name); });

} // namespace
} // namespace kvtest
