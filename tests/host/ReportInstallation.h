#pragma once
// The report module on a throw-away demo installation with every outside component's
// replacement: the manager, the report server, the queue manager and the browser object by
// ProgID, the server module in the server's package folder, the language files in the client
// folder and a link key for the web report site. Scripts run workcenter on it as a user would.
// What the tests hold the reports against: the grand total a report prints, and the same sums
// taken straight from the demo database with plain SQL.
#include "DemoInstallation.h"

#include "erp/db/Database.h"

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kvtest {

/// How long a program started by a test may take.
inline constexpr int ProgramDeadline = 120000;

/// The link key of the report installations; no secret, since the installation is thrown away.
inline const char* const ReportSiteLinkKey = "3b9f1c7e0a2d4865b1c3e5f7092a4c6e8d0f1b3a5c7e9f10325476a8b9c0d1e2";

struct ScriptRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

class ReportInstallation : public DemoInstallation {
public:
    ReportInstallation()
        : DemoInstallation(KV_REPORT_MODULE_DIR, {{"VarlenWorkCenter.Manager", KV_MANAGER_FILE},
                                                  {"ReportCounterS.dmReportCounter", KV_REPORT_SERVER_FILE},
                                                  {"QueueManagerC.Class1", KV_QUEUE_MANAGER_FILE},
                                                  {"InternetExplorer.Application", KV_BROWSER_FILE}})
    {
        WriteServerIni("");
        std::filesystem::copy(std::string(KV_CLIENT_DIR) + "/MultiLanguage", Root() + "/client/MultiLanguage",
                              std::filesystem::copy_options::recursive);
    }

    /// The client configuration with the interface code page ("936", "950", "437").
    void SetUICodePage(const std::string& codePage)
    {
        uiCodePage_ = codePage;
        WriteClientIni();
    }

    /// The client reaches the report server through the application server at host and port,
    /// whose certificate the CA in caCertificateFile signed, instead of creating it here.
    void ReachServerAt(const std::string& host, int port, const std::string& caCertificateFile)
    {
        serverInformation_ = "ComputerName=" + host + "\nServerPort=" + std::to_string(port)
                             + "\nCaCertificateFile=" + caCertificateFile + "\n";
        WriteClientIni();
        // The work centre gets a registry store without the report server's class, so that
        // nothing on its side can create one instead.
        std::string registry = TempInstallation::ReadFile(RegistryFolder() + "/installation.reg");
        const std::string key = "\n[HKEY_CLASSES_ROOT\\ReportCounterS.dmReportCounter\\InprocServer32]\n";
        const std::size_t at = registry.find(key);
        if (at != std::string::npos)
            registry.erase(at, registry.find('\n', at + key.size()) + 1 - at);
        clientRegistry_ = Root() + "/client-registry";
        TempInstallation::WriteFile(clientRegistry_ + "/installation.reg", registry);
    }

    /// The server configuration as the demo installation has it: the interface code page 936
    /// (the language of the reports background jobs write), the databases, the server module's
    /// folder, the link key; and the sections given.
    void WriteServerIni(const std::string& moreSections) const
    {
        const std::string path = Root() + "/server/TessaroS.ini";
        TempInstallation::WriteFile(path, std::string("[CodePage]\nUICodePage=936\n\n"
                                                      "[DBE Setting]\nMainDBType=SQLite\nMainDBName=Data\n\n"
                                                      "[WorkDLLPath]\nPackage=" KV_REPORT_MODULE_DIR "/\n\n"
                                                      "[WebReport]\nLinkKey=")
                                              + ReportSiteLinkKey + "\n\n" + moreSections);
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    /// What the programs of the installation get besides the caller's environment.
    QProcessEnvironment Environment(const std::map<std::string, std::string>& more = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("KV_PASSWORD");
        env.insert("KV_REGISTRY", QString::fromStdString(RegistryFolder()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        for (const auto& [name, value] : more)
            env.insert(QString::fromStdString(name), QString::fromStdString(value));
        return env;
    }

    /// Runs workcenter with the script, the password in $KV_PASSWORD (on the client's registry
    /// store, see ReachServerAt).
    ScriptRun RunScript(const std::string& text, const std::string& password,
                        const std::map<std::string, std::string>& more = {}) const
    {
        const std::string script = Root() + "/steps.wcs";
        TempInstallation::WriteFile(script, text);
        std::filesystem::permissions(script, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        std::map<std::string, std::string> environment = more;
        environment["KV_PASSWORD"] = password;
        if (!clientRegistry_.empty())
            environment["KV_REGISTRY"] = clientRegistry_;
        QProcess process;
        process.setProcessEnvironment(Environment(environment));
        process.start(KV_WORKCENTER_FILE, {"--script", QString::fromStdString(script)});
        process.closeWriteChannel();
        ScriptRun run;
        if (!process.waitForFinished(ProgramDeadline)) {
            process.kill();
            process.waitForFinished();
            run.Err = "workcenter did not finish in time";
            return run;
        }
        run.ExitCode = process.exitCode();
        run.Out = process.readAllStandardOutput().toStdString();
        run.Err = process.readAllStandardError().toStdString();
        return run;
    }

    /// The installation's databases, the demo company's attached.
    std::unique_ptr<kv::erpdb::TConnection> Database() const
    {
        auto db = kv::erpdb::TConnection::OpenFolder(DataFolder());
        db->UseCompany(kv::erpdb::CompanyDbNameOf(*db, "DEMO"));
        return db;
    }

    /// The first column of the first row, as text; "<no row>" when there is none.
    std::string Scalar(const std::string& sql, const kv::erpdb::TValues& values = {}) const
    {
        const kv::erpdb::TRows rows = Database()->Select(sql, values);
        return rows.empty() ? std::string("<no row>") : kv::erpdb::TextOf(rows.front()[0]);
    }

    std::string ReportFolder() const { return Root() + "/server/Report/"; }

private:
    void WriteClientIni() const
    {
        TempInstallation::WriteFile(Root() + "/client/TessaroC.ini",
                                    "[CodePage]\nUICodePage=" + uiCodePage_ + "\n\n[Server Information]\n"
                                        + serverInformation_ + "\n[WorkDLLPath]\nPackage=" KV_REPORT_MODULE_DIR "/\n");
    }

    std::string uiCodePage_ = "936";
    std::string serverInformation_ = "ComputerName=127.0.0.1\n";
    // The work centre's registry store when it differs from the installation's.
    std::string clientRegistry_;
};

/// The report texts in the folder, by name.
inline std::vector<std::string> ReportTexts(const std::string& folder)
{
    std::vector<std::string> files;
    if (std::filesystem::is_directory(folder))
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".txt")
                files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

/// An amount as printed ("1,234.56"), in cents.
inline long long Cents(const std::string& printed)
{
    std::string digits;
    for (const char c : printed)
        if (c != ',')
            digits += c;
    return std::llround(std::stod(digits) * 100);
}

/// The five amounts of the grand total's actual cost in a report text, in cents: material,
/// labour, overhead, processing, total. The grand total is the last line starting with
/// totalLabel; its actual cost is the first line from there holding costLabel. Empty when the
/// report has no grand total.
inline std::vector<long long> GrandTotal(const std::string& report, const std::string& totalLabel = "总计",
                                         const std::string& costLabel = "实际成本")
{
    const std::size_t total = report.rfind("\n" + totalLabel);
    const std::size_t at = total == std::string::npos ? total : report.find(costLabel, total);
    if (at == std::string::npos)
        return {};
    std::istringstream line(report.substr(at + costLabel.size(), report.find('\n', at) - at - costLabel.size()));
    std::vector<long long> amounts;
    for (std::string word; line >> word;)
        amounts.push_back(Cents(word));
    return amounts;
}

/// The material, labour, overhead and processing cost in cents of the work orders the user may
/// see, over the cost months from first to last ("YYYYMM"), summed straight from the tables.
inline std::array<long long, 4> PlainCostSums(const ReportInstallation& demo, const std::string& user,
                                              const std::string& first, const std::string& last)
{
    const kv::erpdb::TRows sums = demo.Database()->Select(
        "SELECT ROUND(SUM(TB.TB015) * 100), ROUND(SUM(TB.TB016) * 100), ROUND(SUM(TB.TB017) * 100), "
        "ROUND(SUM(TB.TB018) * 100) FROM CSTTB TB JOIN MOCTA TA ON TA.TA001 = TB.TB002 AND TA.TA002 = TB.TB003 "
        "WHERE TA.TA011 <> '9' AND TB.TB001 BETWEEN ? AND ? "
        "AND (NOT EXISTS (SELECT 1 FROM KVCMA U WHERE U.MA001 = ? AND U.MA008 = 'WC') "
        "     OR TA.TA008 IN (SELECT MD003 FROM ADMMD WHERE MD001 = ?))",
        {kv::erpdb::SqlText(first), kv::erpdb::SqlText(last), kv::erpdb::SqlText(user), kv::erpdb::SqlText(user)});
    std::array<long long, 4> cents{};
    for (std::size_t e = 0; e < cents.size(); ++e)
        cents[e] = sums.at(0).at(e).toLongLong();
    return cents;
}

/// Whether the printed grand total is the plain sums, element by element and in all.
inline ::testing::AssertionResult TotalIsPlainSum(const std::vector<long long>& total,
                                                  const std::array<long long, 4>& sums)
{
    if (total.size() != 5)
        return ::testing::AssertionFailure() << "the grand total has " << total.size() << " amounts, not 5";
    long long all = 0;
    for (std::size_t e = 0; e < sums.size(); ++e) {
        if (total[e] != sums[e])
            return ::testing::AssertionFailure()
                   << "element " << e << ": the report prints " << total[e] << " cents, the tables hold " << sums[e];
        all += sums[e];
    }
    if (total[4] != all)
        return ::testing::AssertionFailure()
               << "the total prints " << total[4] << " cents, the elements add to " << all;
    return ::testing::AssertionSuccess();
}

/// The traced call's line "server CALL...", without "server "; "" when the script printed none.
inline std::string TracedCall(const std::string& out, const std::string& call)
{
    const std::string prefix = "server " + call;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0)
            return line.substr(7);
    return "";
}

/// What the traced call answered: the text after its last " -> ".
inline std::string TracedResult(const std::string& out, const std::string& call)
{
    const std::string line = TracedCall(out, call);
    const std::size_t arrow = line.rfind(" -> ");
    return arrow == std::string::npos ? std::string() : line.substr(arrow + 4);
}

/// The job number the traced Request1 of the script registered; "" when it registered none.
inline std::string RegisteredJob(const std::string& out)
{
    const std::string result = TracedResult(out, "ReportServer.Request1(");
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const bool number = result.size() == 11 && result.rfind("w\"", 0) == 0 && result.back() == '"'
                        && std::all_of(result.begin() + 2, result.end() - 1, digit);
    return number ? result.substr(2, 8) : std::string();
}

} // namespace kvtest
