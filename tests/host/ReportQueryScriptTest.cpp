// The work-order cost analysis run end to end on a demo installation: the work centre opens
// WKOR52 as itself, the script states the cost months and presses the direct query, the server
// module writes the report, and the report's grand total equals a plain SQL aggregation of the
// demo database.
#include "DemoInstallation.h"

#include "erp/db/Database.h"

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ScriptRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

ScriptRun RunScript(const kvtest::DemoInstallation& demo, const std::string& text, const std::string& password)
{
    const std::string script = demo.Root() + "/query.wcs";
    kvtest::TempInstallation::WriteFile(script, text);
    fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KV_REGISTRY", QString::fromStdString(demo.RegistryFolder()));
    env.insert("KV_PASSWORD", QString::fromStdString(password));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(KV_WORKCENTER_FILE, {"--script", QString::fromStdString(script)});
    process.closeWriteChannel();
    ScriptRun run;
    if (!process.waitForFinished(120000))
        return run;
    run.ExitCode = process.exitCode();
    run.Out = process.readAllStandardOutput().toStdString();
    run.Err = process.readAllStandardError().toStdString();
    return run;
}

/// The report texts the server module wrote.
std::vector<std::string> ReportFiles(const std::string& folder)
{
    std::vector<std::string> files;
    if (fs::is_directory(folder))
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".txt")
                files.push_back(entry.path().string());
    return files;
}

/// The five amounts of the grand total's actual cost, in cents: material, labour, overhead,
/// processing, total. Empty when the report has no grand total.
std::vector<long long> GrandTotal(const std::string& report)
{
    const std::string label = "实际成本";
    const std::size_t total = report.rfind("\n总计");
    const std::size_t at = total == std::string::npos ? total : report.find(label, total);
    if (at == std::string::npos)
        return {};
    std::istringstream line(report.substr(at + label.size(), report.find('\n', at) - at - label.size()));
    std::vector<long long> amounts;
    std::string word;
    while (line >> word) {
        std::string digits;
        for (char c : word)
            if (c != ',')
                digits += c;
        amounts.push_back(std::llround(std::stod(digits) * 100));
    }
    return amounts;
}

struct QueryCase {
    const char* User;
    const char* Password;
};

class ReportQueryScript : public ::testing::TestWithParam<QueryCase> {};

// PROD01 is restricted to work centre W04: the report holds only its work orders.
TEST_P(ReportQueryScript, TheDirectQueryOfWKOR52WritesAReportWhoseTotalsEqualTheDatabases)
{
    const QueryCase& c = GetParam();
    const kvtest::DemoInstallation demo(KV_REPORT_MODULE_DIR, {{"VarlenWorkCenter.Manager", KV_MANAGER_FILE},
                                                               {"ReportCounterS.dmReportCounter", KV_REPORT_SERVER_FILE}});
    kvtest::TempInstallation::WriteFile(demo.Root() + "/server/TessaroS.ini",
                                        "[DBE Setting]\nMainDBType=SQLite\nMainDBName=Data\n\n[WorkDLLPath]\nPackage="
                                        KV_REPORT_MODULE_DIR "/\n");
    const ScriptRun run = RunScript(demo,
                                    std::string("login DEMO ") + c.User + "\n"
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

    const std::vector<std::string> reports = ReportFiles(demo.Root() + "/server/Report");
    ASSERT_EQ(reports.size(), 1u) << run.Out;
    const std::vector<long long> total = GrandTotal(kvtest::TempInstallation::ReadFile(reports[0]));
    ASSERT_EQ(total.size(), 5u) << reports[0];

    const auto db = kv::erpdb::TConnection::OpenFolder(demo.DataFolder(), kv::erpdb::TOpenMode::ReadOnly);
    db->UseCompany(kv::erpdb::CompanyDbNameOf(*db, "DEMO"));
    const kv::erpdb::TRows sums = db->Select(
        "SELECT ROUND(SUM(TB.TB015) * 100), ROUND(SUM(TB.TB016) * 100), ROUND(SUM(TB.TB017) * 100), "
        "ROUND(SUM(TB.TB018) * 100) FROM CSTTB TB JOIN MOCTA TA ON TA.TA001 = TB.TB002 AND TA.TA002 = TB.TB003 "
        "WHERE TA.TA011 <> '9' AND TB.TB001 BETWEEN '202501' AND '202503' "
        "AND (NOT EXISTS (SELECT 1 FROM KVCMA U WHERE U.MA001 = ? AND U.MA008 = 'WC') "
        "     OR TA.TA008 IN (SELECT MD003 FROM ADMMD WHERE MD001 = ?))",
        {kv::erpdb::SqlText(c.User), kv::erpdb::SqlText(c.User)});
    ASSERT_EQ(sums.size(), 1u);
    long long all = 0;
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(total[static_cast<std::size_t>(e)], sums[0][e].toLongLong()) << "element " << e;
        all += sums[0][e].toLongLong();
    }
    EXPECT_EQ(total[4], all);
}

INSTANTIATE_TEST_SUITE_P(Users, ReportQueryScript,
                         ::testing::Values(QueryCase{"ADMIN", "admin"}, QueryCase{"PROD01", "prod01"}),
                         [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.User); });

} // namespace
