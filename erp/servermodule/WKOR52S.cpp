// The server module of the work-order cost analysis. A report form loads it for a direct run and
// passes the call array:
//     [2] company, [3] user, [4] company database, [5] the condition values (slots from 1),
//     [7] report type ("F" paged, "CR" unpaged for the web site), [8] run id,
//     [11] interface code page ("936", "950", "437")
// The report goes to the installation's output folder (setting "ReportOutput", relative to the
// server folder) as "<run id>.txt" (UTF-8) and "<run id>.json" with what a viewer needs: font,
// size, width, lines per page and pages.
#include "erp/common/InstallationDatabase.h"
#include "erp/db/Database.h"
#include "erp/servermodule/CostFigures.h"
#include "erp/servermodule/ReportLayout.h"
#include "platform/os/DateTime.h"
#include "platform/os/Files.h"
#include "platform/os/StrUtils.h"
#include "platform/text/CodePage.h"
#include "support/LibStrs.h"
#include "support/SvrController.h"
#include "support/TessaroINI.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace kv::servermodule {

namespace {

using erpdb::SqlText;
using erpdb::TextOf;

enum TCallIndex { callCompany = 2, callUser = 3, callDatabase = 4, callConditions = 5, callReportType = 7,
                  callRunId = 8, callCodePage = 11 };

// The run id a direct run gets when no job was registered for it: every such run would share it.
bool IsUnregisteredRunId(const std::string& runId)
{
    return runId.empty() || runId == "0001" || runId == "00010001";
}

// Whether a font family is installed. Without a GUI application the fonts cannot be asked for,
// and the family is taken as given.
bool FontExists(const std::string& family)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return true;
    return QFontDatabase::families().contains(QString::fromStdString(family), Qt::CaseInsensitive);
}

std::string SystemParameter(erpdb::TConnection& connection, const std::string& company, const std::string& name,
                            const std::string& fallback)
{
    const erpdb::TRows rows = connection.Select("SELECT SP003 FROM ADMSP WHERE SP001 = ? AND UPPER(SP002) = ?",
                                                {SqlText(company), SqlText(UpperCase(name))});
    return rows.empty() ? fallback : TextOf(rows.front()[0]);
}

int DecimalsParameter(erpdb::TConnection& connection, const std::string& company, const std::string& name, int fallback)
{
    int decimals = 0;
    return TryStrToInt(Trim(SystemParameter(connection, company, name, "")), decimals) && decimals >= 0 && decimals <= 6
               ? decimals
               : fallback;
}

std::string OutputFolder(erpdb::TConnection& connection)
{
    const erpdb::TRows rows = connection.Select("SELECT MA003 FROM KVCINTMA WHERE MA001 = ?", {SqlText("ReportOutput")});
    const std::string folder = NativePath(rows.empty() ? std::string("Report") : Trim(TextOf(rows.front()[0])));
    const std::string path =
        IncludeTrailingPathDelimiter(IsAbsolutePath(folder) ? folder : TTessaroIniS().ServerPath() + folder);
    if (!ForceDirectories(path))
        throw Exception("The report folder " + path + " cannot be made");
    return path;
}

// Claims "<folder><id>.txt" by creating it; false when it exists already.
bool Claim(const std::string& path)
{
    const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (handle < 0)
        return false;
    ::close(handle);
    return true;
}

// A run id of its own for an unregistered run: "L" and the date and time, with "-2", "-3", ...
// when runs follow each other within a second.
std::string ClaimLocalRunId(const std::string& folder)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    const TDateTime now = Now();
    DecodeDate(now, year, month, day);
    DecodeTime(now, hour, minute, second, millisecond);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "L%04d%02d%02d%02d%02d%02d", year, month, day, hour, minute, second);
    for (int n = 1;; ++n) {
        const std::string id = n == 1 ? std::string(stamp) : std::string(stamp) + "-" + std::to_string(n);
        if (Claim(folder + id + ".txt"))
            return id;
    }
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    if (!file.flush())
        throw Exception("The report file " + path + " cannot be written");
}

std::string PrintDateText(const TReportConditions& conditions, const std::string& separator)
{
    const TDateTime date = conditions.PrintDate.empty() ? Date() : YMDToDate(conditions.PrintDate);
    return FormatDateByType(conditions.DateStyle, separator, date);
}

class TCostAnalysisController : public kv::TSvrController {
public:
    void Execute(const Variant& callArray) override
    {
        try {
            message_ = Utf8ToUtf16(Run(callArray));
        } catch (const std::exception& error) {
            message_ = Utf8ToUtf16(error.what());
            throw;
        }
    }

    std::u16string GetMessage() override { return message_; }

private:
    // Writes the report; the path of its text.
    static std::string Run(const Variant& call)
    {
        const std::string reportType = UpperCase(Trim(VarToStr(call[callReportType])));
        if (reportType != "F" && reportType != "CR")
            throw Exception("Report type \"" + reportType + "\" is not one this report writes");
        const std::string company = VarToStr(call[callCompany]);
        const TReportConditions conditions = ReadConditions(call[callConditions], FontExists);

        auto connection = erpdb::TConnection::Open(erp::ReadInstallationDatabase(), erpdb::TOpenMode::ReadOnly);
        connection->UseCompany(VarToStr(call[callDatabase]));
        TReportSetting setting;
        setting.CompanyName = SystemParameter(*connection, company, "KVC002", company);
        setting.DateSeparator = SystemParameter(*connection, company, "Sys002", "/").substr(0, 1);
        setting.PrintDate = PrintDateText(conditions, setting.DateSeparator);
        setting.AmountDecimals = DecimalsParameter(*connection, company, "COS002", 2);
        setting.UnitDecimals = DecimalsParameter(*connection, company, "COS003", 4);
        setting.Language = LanguageOfCodePage(Trim(VarToStr(call[callCodePage])));

        const TCostReport report = ComputeCostReport(
            *connection, conditions, ReadWorkCentreRestriction(*connection, VarToStr(call[callUser])));
        const TReportText text = reportType == "F" ? LayoutPages(report, conditions, setting)
                                                   : LayoutUnpaged(report, conditions, setting);

        const std::string folder = OutputFolder(*connection);
        std::string runId = Trim(VarToStr(call[callRunId]));
        if (IsUnregisteredRunId(runId))
            runId = ClaimLocalRunId(folder);
        const std::string textPath = folder + runId + ".txt";
        WriteFile(textPath, text.Text());

        QJsonObject metadata;
        metadata["font"] = QString::fromStdString(conditions.FontName);
        metadata["size"] = conditions.FontSize;
        metadata["width"] = conditions.PageWidth;
        metadata["lines"] = text.PageLines;
        metadata["pages"] = static_cast<int>(text.Pages.size());
        WriteFile(folder + runId + ".json", QJsonDocument(metadata).toJson().toStdString());
        return textPath;
    }

    std::u16string message_;
};

} // namespace

} // namespace kv::servermodule

extern "C" __attribute__((visibility("default"))) kv::TSvrController* GetSvrController()
{
    return new kv::servermodule::TCostAnalysisController();
}
