/*
 * Answers a request for a report view, from the raw query to a finished response with its log
 * text. The query is parsed and its signature verified before a database connection is opened;
 * then the job must belong to the identity in the link, and its output file is read, parsed and
 * rendered as a page or CSV. A step that fails ends the request with a message page, whose log
 * text often says more than the reader is told.
 */
#include "erp/website/ReportSite.h"

#include "erp/db/Database.h"
#include "erp/website/CostReportText.h"
#include "erp/website/ReportPage.h"
#include "erp/website/ViewQuery.h"
#include "platform/os/Files.h"
#include "platform/os/StrUtils.h"

namespace kv::website {

namespace {

using erpdb::SqlText;
using erpdb::TextOf;

const char* const HtmlType = "text/html; charset=utf-8";
const char* const CsvType = "text/csv; charset=utf-8";

// The policy blocks content by default and allows inline style and script, because the page
// carries its own style sheet and the print button an inline handler. The referrer is withheld
// since the page's address contains the signed link.
std::vector<std::pair<std::string, std::string>> PageHeaders()
{
    return {{"Cache-Control", "no-store"},
            {"X-Content-Type-Options", "nosniff"},
            {"Referrer-Policy", "no-referrer"},
            {"Content-Security-Policy",
             "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; frame-ancestors 'none'"}};
}

TSiteResponse Message(int status, const std::string& culture, const std::string& reason, std::string log)
{
    return {status, HtmlType, RenderMessagePage(status, culture, reason), PageHeaders(), std::move(log)};
}

// The stored number of the job the link names; "" when there is no such job or it is another's.
std::string StoredJobNumber(erpdb::TConnection& connection, const TViewQuery& query)
{
    // The row is found by number alone, then its program, company, user and database must all
    // equal the link's. The number returned is the stored one, so the file path is built from that
    // and not from the link's text.
    const erpdb::TRows rows = connection.Select("SELECT JB001, JB002, JB003, JB004, JB005 FROM KVCJB WHERE JB001 = ?",
                                                {SqlText(query.JobNumber)});
    if (rows.empty())
        return "";
    const erp::TReportViewIdentity& id = query.Identity;
    const erpdb::TValues& row = rows.front();
    const bool theirs = TextOf(row[1]) == id.Program && TextOf(row[2]) == id.Company && TextOf(row[3]) == id.User
                        && TextOf(row[4]) == id.Database;
    return theirs ? TextOf(row[0]) : std::string();
}

// Without a setting the folder is "Report" below the server path. A relative folder is appended as
// it stands, so the server path must already end with a delimiter.
std::string OutputFolder(erpdb::TConnection& connection, const std::string& serverPath)
{
    const erpdb::TRows rows = connection.Select("SELECT MA003 FROM KVCINTMA WHERE MA001 = ?", {SqlText("ReportOutput")});
    const std::string folder = NativePath(rows.empty() ? std::string("Report") : Trim(TextOf(rows.front()[0])));
    return IncludeTrailingPathDelimiter(IsAbsolutePath(folder) ? folder : serverPath + folder);
}

} // namespace

TReportSite::TReportSite(TSiteConnectionOpener openConnection, const erp::TReportLinkKey& key, std::string serverPath)
    : openConnection_(std::move(openConnection)), key_(key), serverPath_(std::move(serverPath))
{
}

TSiteResponse TReportSite::ReportView(std::string_view rawQuery) const
{
    TViewQuery query;
    try {
        query = ParseViewQuery(rawQuery);
    } catch (const EBadViewQuery& error) {
        // No culture is known when parsing fails, so the message is in simplified Chinese.
        return Message(400, "zh-CHS", error.Message(), "refused: " + error.Message());
    }
    const std::string& culture = query.Identity.Culture;
    const std::string who = "user " + query.Identity.User + ", company " + query.Identity.Company + ", job "
                            + query.JobNumber + ": ";
    if (!key_.Verify(query.Identity, query.Signature))
        return Message(403, culture, "", who + "refused: the link is not signed for them");

    std::string text;
    try {
        const std::unique_ptr<erpdb::TConnection> connection = openConnection_();
        const std::string number = StoredJobNumber(*connection, query);
        // Gives the reader the same answer as a bad signature; only the log tells the two apart.
        if (number.empty())
            return Message(403, culture, "", who + "refused: no such job of theirs");
        const std::string path = OutputFolder(*connection, serverPath_) + number + "0001.txt";
        if (!FileExists(path) || !ReadFileBytes(path, text))
            return Message(404, culture, "", who + "no output " + path);
    } catch (const std::exception& error) {
        return Message(500, culture, "", who + "failed: " + error.what());
    }

    try {
        const TCostReportDocument report = ReadCostReportText(text);
        // The CSV covers the whole report, so the query's page number is not checked for it.
        if (query.Csv) {
            TSiteResponse csv{200, CsvType, RenderReportCsv(report, culture), PageHeaders(), who + "CSV"};
            csv.Headers.emplace_back("Content-Disposition", "attachment; filename=\"" + query.Identity.Program + "-"
                                                                + query.JobNumber + ".csv\"");
            return csv;
        }
        return {200, HtmlType, RenderReportPage(report, query), PageHeaders(),
                who + "page " + (query.Page == 0 ? std::string("all") : std::to_string(query.Page))};
    } catch (const EBadViewQuery& error) {
        return Message(400, culture, error.Message(), who + "refused: " + error.Message());
    } catch (const EReportTextError& error) {
        return Message(500, culture, "", who + "unreadable output: " + error.Message());
    }
}

} // namespace kv::website
