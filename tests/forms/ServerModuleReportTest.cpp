// A direct run of the cost report: the condition form's RunServerModule finds the real server
// module WKOR52S.so in its work folder and hands it the conditions; the module reads a generated
// demo database and writes the paged report. The report's grand totals are checked against a
// plain SQL aggregation of the same database.
#include "GeneFixture.h"

#include "erp/servermodule/DemoDatabase.h"
#include "erp/servermodule/PlainCostAggregation.h"

#include "common/TempInstallation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

namespace genetest {
namespace {

namespace fs = std::filesystem;
using namespace kv;
using kvtest::TempInstallation;

// Each field goes both to the module, through Conditions, and to the plain aggregation, so both
// sides answer the same question. Empty month limits are handed on as they are.
struct TDirectRunCase {
    const char* Name;
    bool Detail;
    bool Spoilage;
    const char* MonthBegin;
    const char* MonthEnd;
};

// The second case turns on both switches and uses a range that crosses the year end, from 202412
// to 202502.
const TDirectRunCase DirectRunCases[] = {
    {"SummaryOfEveryMonth", false, false, "", ""},
    {"DetailWithSpoilageAcrossTheStandardRevision", true, true, "202412", "202502"},
};

// The five amounts of a grid line: material, labour, overhead, processing and total, in hundredths.
std::vector<long long> GridAmounts(const std::string& line)
{
    // Dropping commas and points turns "1,234.56" into 123456, which is why the amounts must be
    // printed with exactly two decimals. A minus sign is kept, so "-0.50" gives -50. The label
    // must be a single word, because just one word is skipped before the numbers.
    std::istringstream words(line);
    std::string word;
    words >> word; // the label
    std::vector<long long> amounts;
    while (words >> word) {
        std::string digits;
        for (char c : word)
            if (c != ',' && c != '.')
                digits += c;
        amounts.push_back(std::stoll(digits));
    }
    return amounts;
}

// The grid line with that label after the grand total's caption.
std::string GrandTotalLine(const std::string& report, const std::string& label)
{
    // The same labels may also stand above the caption, so lines are ignored until one equals the
    // caption exactly. If nothing matches, the empty result makes GridAmounts return no amounts,
    // and the size or equality checks of the test fail.
    std::istringstream lines(report);
    std::string line;
    bool inTotal = false;
    while (std::getline(lines, line)) {
        if (line == "总计")
            inTotal = true;
        else if (inTotal && line.rfind("  " + label, 0) == 0)
            return line;
    }
    return {};
}

class ServerModuleReportTest : public GeneTest, public ::testing::WithParamInterface<TDirectRunCase> {
protected:
    // NewForm comes last, when the registry key, the configuration, the databases and the module
    // are all in place.
    ServerModuleReportTest()
    {
        const std::string server = install.Root() + "/server/";
        install.WriteTessaroKey(ClientPath(), server);
        // Path1 is the folder the module is copied to below, and MainDBName is the Data folder
        // beside this file; these names must change together.
        TempInstallation::WriteFile(server + "TessaroS.ini", "[WorkDLLPath]\nPath1=" + install.Root()
                                                                 + "/work/\n[DBE Setting]\nMainDBType=SQLite\n"
                                                                   "MainDBName=Data\n");
        fs::create_directories(server + "Data");
        for (const char* file : {erpdb::SystemDatabaseFile, "DEMO.sqlite"})
            fs::copy_file(kvtest::DemoFolder() + "/" + file, server + "Data/" + file);
        fs::create_directories(install.Root() + "/work");
        fs::copy_file(KV_WKOR52S_FILE, install.Root() + "/work/WKOR52S.so");
        reportFolder = server + "Report/";
        NewForm();
    }

    // The condition section as the module's form fills it, with comparison with standard.
    static Variant Conditions(const TDirectRunCase& c)
    {
        // This array counts from 1, while the small arrays made with VarArrayOf inside it count
        // from 0.
        Variant section = VarArrayCreate({1, 15});
        section[1] = VarArrayOf({"\x04", c.MonthBegin, c.MonthEnd});
        // Slots 2 to 4 have the shape of the month range in slot 1, but both limits stay empty.
        for (int slot = 2; slot <= 4; ++slot)
            section[slot] = VarArrayOf({"\x04", "", ""});
        // The number and its caption belong together: 2 with the detail text, 1 with the summary
        // text.
        section[5] = c.Detail ? VarArrayOf({2, "明细"}) : VarArrayOf({1, "汇总"});
        section[6] = "Y";
        section[7] = c.Spoilage ? "Y" : "N";
        section[8] = "66";
        section[9] = "Noto Sans Mono CJK SC";
        section[10] = "10";
        section[11] = "93";
        section[12] = VarArrayOf({"签核", false, "000001", "核准：　　审核：", "", ""});
        section[13] = VarArrayOf({"页脚", true, "000001", "本报表仅供内部成本分析使用", "", ""});
        section[14] = VarArrayOf({1, "YYYY/MM/DD"});
        section[15] = "20250201";
        return section;
    }

    // Ends with a slash, so a file name can be appended directly.
    std::string reportFolder;
};

TEST_P(ServerModuleReportTest, TheReportsTotalsEqualAPlainAggregation)
{
    const TDirectRunCase& c = GetParam();
    ASSERT_TRUE(form->RunServerModule("00000017", "WKOR52", "", "DEMO", "ADMIN", "WKOR52S.Class1", "F", "DEMO",
                                      Conditions(c), 1, "000000170001"))
        << form->MsgTexts;
    // The last argument of the run, 000000170001, becomes the report's file name.
    const std::string path = reportFolder + "000000170001.txt";
    EXPECT_NE(form->MsgTexts.find(path), std::string::npos) << form->MsgTexts;
    const std::string report = TempInstallation::ReadFile(path);
    ASSERT_FALSE(report.empty());

    kvtest::TPlainConditions plain;
    plain.Detail = c.Detail;
    plain.Spoilage = c.Spoilage;
    plain.MonthBegin = c.MonthBegin;
    plain.MonthEnd = c.MonthEnd;
    const auto lines = kvtest::PlainCostLines(*kvtest::OpenDemo(), plain);
    // With no lines every sum would be zero, and the comparison would prove little.
    ASSERT_FALSE(lines.empty());
    // Indexes 0 to 3 hold the cost elements and 4 their total, matching the order GridAmounts
    // reads. Actual costs are summed as whole hundredths and compared exactly; standard costs are
    // summed as doubles and need a tolerance.
    std::vector<long long> cost(5, 0);
    std::vector<double> standard(5, 0);
    for (const auto& [key, line] : lines)
        for (int e = 0; e < kvtest::TPlainLine::Elements; ++e) {
            cost[e] += line.Cost[e];
            cost[4] += line.Cost[e];
            standard[e] += line.Standard[e];
            standard[4] += line.Standard[e];
        }

    EXPECT_EQ(GridAmounts(GrandTotalLine(report, "实际成本")), cost);
    const std::vector<long long> printed = GridAmounts(GrandTotalLine(report, "标准成本"));
    // Stops here if the line is missing, before the loop indexes five amounts.
    ASSERT_EQ(printed.size(), 5u);
    // Printing rounds to two decimals, so a figure may be off by half a hundredth: a sum of
    // 1234.567 printed as 1,234.57 reads back as 123457 and lies 0.003 away. The extra 1e-6
    // absorbs floating-point error.
    for (int e = 0; e < 5; ++e)
        EXPECT_NEAR(printed[e] / 100.0, standard[e], 0.005 + 1e-6) << "element " << e;
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerModuleReportTest, ::testing::ValuesIn(DirectRunCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace genetest
