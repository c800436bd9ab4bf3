// The site's answers without a browser: a job's report for its own user only, refusals that do
// not tell which jobs exist, bad queries, missing output, paging and the CSV download.
#include "SiteInstallation.h"

#include "erp/website/ReportPage.h"
#include "platform/os/StrUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace kvtest {
namespace {

using kv::website::TSiteResponse;

// The refusal tests change one part of a signed query with this. The text to replace must stand in
// the query exactly as Query writes it, or the query stays valid and the expected refusal does not
// come.
std::string StringReplaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    return kv::StringReplace(text, from, to, kv::rfReplaceAll);
}

// Names are compared with case, the first match wins, and a header that is absent reads the same
// as an empty one.
std::string Header(const TSiteResponse& response, const std::string& name)
{
    for (const auto& [key, value] : response.Headers)
        if (key == name)
            return value;
    return "";
}

// Counts matches that do not overlap, as each search resumes behind the last match: "aa" is found
// once in "aaa". The part must not be empty, because the search would then never move on.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class ReportSite : public SiteInstallation {};

// One stored output serves all three cultures. Query asks for a new signature each time, because
// the culture is among the values signed.
TEST_F(ReportSite, TheOwnerSeesTheReportInTheRequestedCulture)
{
    const std::string job = SubmitJob();
    WriteOutput(job);

    const TSiteResponse chinese = View(Query(job));
    ASSERT_EQ(chinese.Status, 200) << chinese.LogText;
    EXPECT_EQ(chinese.ContentType, "text/html; charset=utf-8");
    EXPECT_NE(chinese.Body.find("<h2>工单成本分析表（明细）</h2>"), std::string::npos);
    EXPECT_NE(chinese.Body.find("<h1>示范精密电器有限公司</h1>"), std::string::npos);
    // A work order number from the freshly computed report shows that the page holds the job's
    // data and not just its headings.
    EXPECT_NE(chinese.Body.find(Report().Items.front().WorkOrders.front().WorkOrder), std::string::npos);
    EXPECT_NE(chinese.Body.find("@media print"), std::string::npos);
    // With no-store, browsers and proxies are told to keep no copy of the cost figures.
    EXPECT_EQ(Header(chinese, "Cache-Control"), "no-store");

    const TSiteResponse english = View(Query(job, "COST01", "en"));
    ASSERT_EQ(english.Status, 200) << english.LogText;
    EXPECT_NE(english.Body.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(english.Body.find("Work Order Cost Analysis (Detail)"), std::string::npos);
    // The angle brackets make this match the whole text of an element, not a part of a longer
    // label.
    EXPECT_NE(english.Body.find(">Actual cost<"), std::string::npos);

    const TSiteResponse traditional = View(Query(job, "COST01", "zh-CHT"));
    ASSERT_EQ(traditional.Status, 200) << traditional.LogText;
    EXPECT_NE(traditional.Body.find("工單成本分析表（明細）"), std::string::npos);
}

TEST_F(ReportSite, NobodyElseSeesItAndTheRefusalsAreAlike)
{
    const std::string job = SubmitJob();
    const std::string foreign = SubmitJob(u"PROD01");
    WriteOutput(job);
    WriteOutput(foreign);
    const std::string own = Query(job);
    // Asked for a second time instead of cut out of the query. The replacements below work only
    // because the same job, user and culture give the same signature again.
    const std::string signature = Signature(job, "COST01", "zh-CHS");

    // Each row spoils a valid link in one respect. The first can cut at "&Signature=" because
    // Query puts the signature last when there is no extra text. The third takes a link signed for
    // PROD01 and changes only the user name.
    const struct {
        const char* name;
        std::string query;
    } rows[] = {
        {"no signature", own.substr(0, own.find("&Signature="))},
        {"another's job with the own signature",
         StringReplaceAll(own, kv::erp::ReportViewMainTable("WKOR52", job, ""),
                          kv::erp::ReportViewMainTable("WKOR52", foreign, ""))},
        {"another's job as another user", StringReplaceAll(Query(foreign, "PROD01"), "UserID=PROD01", "UserID=COST01")},
        {"a job that does not exist", StringReplaceAll(own, kv::erp::ReportViewMainTable("WKOR52", job, ""),
                                                       kv::erp::ReportViewMainTable("WKOR52", "99999999", ""))},
        {"a signature in capitals", StringReplaceAll(own, signature, kv::UpperCase(signature))},
        {"a signature made with another key",
         StringReplaceAll(own, signature,
                          kv::erp::TReportLinkKey(std::string(64, 'a'))
                              .Sign({"COST01", "DEMO", "DEMO", "zh-CHS", "WKOR52", "",
                                     kv::erp::ReportViewMainTable("WKOR52", job, "")}))},
    };
    // The first refusal becomes the pattern for the rest. If a job that does not exist were
    // answered differently from another user's job, the difference would tell which numbers are in
    // use.
    std::string firstBody;
    for (const auto& row : rows) {
        const TSiteResponse response = View(row.query);
        EXPECT_EQ(response.Status, 403) << row.name;
        EXPECT_EQ(response.Body.find("PROD01"), std::string::npos) << row.name;
        EXPECT_EQ(response.Body.find(foreign), std::string::npos) << row.name;
        if (firstBody.empty())
            firstBody = response.Body;
        EXPECT_EQ(response.Body, firstBody) << row.name;
        // The log text must not carry the valid signature either, since whoever reads it there
        // could open the report with it.
        EXPECT_EQ(response.LogText.find(signature), std::string::npos) << row.name;
    }
    // The signature was made for zh-CHS, so the same link with another culture no longer fits it.
    EXPECT_EQ(View(StringReplaceAll(own, "Culture=zh-CHS", "Culture=en")).Status, 403) << "another culture";
    // The other job opens for its own user, so the refusals above are not caused by a missing or
    // unreadable output.
    EXPECT_EQ(View(Query(foreign, "PROD01")).Status, 200);
}

TEST_F(ReportSite, ASignedLinkToAJobStoredForAnotherDatabaseIsRefused)
{
    const std::string job = SubmitJob();
    WriteOutput(job);
    // Only the stored job is changed. The link still names DEMO, so the refusal has to come from
    // comparing it with the job's own database.
    Database().Execute("UPDATE KVCJB SET JB005 = 'OTHER' WHERE JB001 = ?", {kv::erpdb::SqlText(job)});
    EXPECT_EQ(View(Query(job)).Status, 403);
}

TEST_F(ReportSite, BadQueriesGetTheReasonAndNoReport)
{
    const std::string job = SubmitJob();
    WriteOutput(job);
    // The link is valid and its output exists, so the added key alone causes the 400.
    const TSiteResponse response = View(Query(job) + "&Path=..%2F..%2Fetc%2Fpasswd");
    EXPECT_EQ(response.Status, 400);
    EXPECT_NE(response.Body.find("is not one of this page"), std::string::npos);
    EXPECT_EQ(response.Body.find("&Path"), std::string::npos);
    EXPECT_EQ(View("UserID=<script>&x").Status, 400);
    // The value comes from the address and must not return as live markup, or the browser would
    // run it.
    EXPECT_EQ(View("UserID=<script>&x").Body.find("<script>"), std::string::npos);
}

TEST_F(ReportSite, AJobWithoutItsOutputIsNotFound)
{
    // SubmitJob only stores the job and writes no file, which is the state of a report still
    // waiting to be produced.
    const std::string job = SubmitJob();
    const TSiteResponse missing = View(Query(job));
    EXPECT_EQ(missing.Status, 404);
    EXPECT_NE(missing.Body.find("报表尚未产生或已不存在"), std::string::npos);

    // A file that is there but cannot be read as a report is a failure of the server, kept apart
    // from the 404 for a file that is absent.
    TempInstallation::WriteFile(OutputPath(job), "not a report\n");
    EXPECT_EQ(View(Query(job)).Status, 500);
}

TEST_F(ReportSite, TheOutputFolderIsTheInstallationsSetting)
{
    const std::string job = SubmitJob();
    const std::string elsewhere = install.Root() + "/elsewhere";
    Database().Execute("UPDATE KVCINTMA SET MA003 = ? WHERE MA001 = 'ReportOutput'", {kv::erpdb::SqlText(elsewhere)});
    EXPECT_EQ(View(Query(job)).Status, 404);
    // The file name keeps the pattern of OutputPath, job number and then 0001.txt, and only the
    // folder differs. Nothing was written to the usual folder, so the 200 below can only come from
    // this one.
    TempInstallation::WriteFile(elsewhere + "/" + job + "0001.txt",
                                kv::servermodule::LayoutUnpaged(Report(), conditions, setting).Text());
    EXPECT_EQ(View(Query(job)).Status, 200);
}

TEST_F(ReportSite, TheReportIsShownAPageAtATimeOrWhole)
{
    const std::string job = SubmitJob();
    WriteOutput(job);
    const TSiteResponse all = View(Query(job, "COST01", "zh-CHS", "&Page=all"));
    ASSERT_EQ(all.Status, 200) << all.LogText;
    // The whole report gives the number of blocks, one tbody each, against which the single pages
    // are measured.
    const std::size_t blocks = Count(all.Body, "<tbody");
    // Division rounded up, so that a last page that is not full still counts. If a page held 10
    // blocks, 21 blocks would give (21 + 9) / 10 = 3 pages and 20 blocks would give 29 / 10 = 2.
    const int pages = static_cast<int>((blocks + kv::website::BlocksPerPage - 1) / kv::website::BlocksPerPage);
    ASSERT_GE(pages, 2) << "the demo report should span pages";
    EXPECT_EQ(Count(all.Body, "<section class=\"sheet\""), static_cast<std::size_t>(pages));

    std::size_t shown = 0;
    for (int page = 1; page <= pages; ++page) {
        const TSiteResponse one = View(Query(job, "COST01", "zh-CHS", "&Page=" + std::to_string(page)));
        ASSERT_EQ(one.Status, 200) << page;
        shown += Count(one.Body, "<tbody");
        EXPECT_NE(one.Body.find("第 " + std::to_string(page) + "/" + std::to_string(pages) + " 页"), std::string::npos);
        // The two sides are compared as booleans, so the test fails both when the last page lacks
        // the footer and when an earlier page has it.
        EXPECT_EQ(one.Body.find("<footer class=\"report-foot\">") != std::string::npos, page == pages) << page;
    }
    // Equal sums show that no block is dropped or repeated where one page ends and the next
    // begins.
    EXPECT_EQ(shown, blocks);
    EXPECT_EQ(View(Query(job, "COST01", "zh-CHS", "&Page=" + std::to_string(pages + 1))).Status, 400);

    // The page break is changed after signing and the view still succeeds, so this key is not
    // covered by the signature. The same holds for Page and Format, which Query appends behind it.
    const std::string breaking = StringReplaceAll(Query(job, "COST01", "zh-CHS", "&Page=all"), "IsPageBreak='N'",
                                                  "IsPageBreak='Y'");
    EXPECT_EQ(Count(View(breaking).Body, "<section class=\"sheet break\""), static_cast<std::size_t>(pages));
}

// The CSV rows against the report's own figures: one row per cost line of each work order,
// subtotal and the grand total.
TEST_F(ReportSite, TheCsvHoldsTheReportsRows)
{
    const std::string job = SubmitJob();
    WriteOutput(job);
    const TSiteResponse csv = View(Query(job, "COST01", "en", "&Format=csv"));
    ASSERT_EQ(csv.Status, 200) << csv.LogText;
    EXPECT_EQ(csv.ContentType, "text/csv; charset=utf-8");
    EXPECT_EQ(Header(csv, "Content-Disposition"), "attachment; filename=\"WKOR52-" + job + ".csv\"");
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding. It is
    // skipped below, or it would become part of the first heading.
    ASSERT_EQ(csv.Body.substr(0, 3), "\xEF\xBB\xBF");

    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(csv.Body.substr(3));
    for (std::string line; std::getline(lines, line);) {
        // Lines end in CR LF. getline removes only the LF, so the CR is checked and taken off
        // here, or it would stick to the last cell.
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        std::vector<std::string> cells;
        // A comma separates cells only outside quotes: "a,b",c is read as the two cells a,b and c.
        // The quotes themselves are dropped.
        bool quoted = false;
        std::string cell;
        for (const char c : line) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                cells.push_back(std::exchange(cell, {}));
            else
                cell += c;
        }
        // No comma follows the last cell, so the loop leaves it to be added here.
        cells.push_back(cell);
        rows.push_back(cells);
    }
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], (std::vector<std::string>{"W/O", "Item", "Description", "Unit", "Planned", "Completed",
                                                 "Scrapped", "Destroyed", "Line", "Material", "Labour", "Overhead",
                                                 "Processing", "Total"}));

    std::vector<std::vector<std::string>> expected;
    // An expected row is label, item, total and line name. The total is repeated on all five lines
    // but compared only on "Actual cost".
    const auto add = [&](const std::string& first, const std::string& item, const kv::servermodule::TCostFigures& f) {
        for (const char* line : {"Actual cost", "Unit cost", "Std unit cost", "Unit variance", "Variance %"}) {
            std::vector<std::string> row{first, item, kv::erpdb::FormatFixed(f.CostAmount(4, 2), 2), line};
            expected.push_back(row);
        }
    };
    const kv::servermodule::TCostReport report = Report();
    for (const auto& item : report.Items) {
        for (const auto& order : item.WorkOrders)
            add(order.WorkOrder, order.Item, order.Figures);
        // An item with a single work order gets no subtotal. One order therefore gives 5 rows,
        // while two orders give 10 and a subtotal of 5 more.
        if (item.WorkOrders.size() >= 2)
            add("Item subtotal", item.Item.Item, item.Item.Figures);
    }
    // The grand total has four lines of its own and no unit costs. Its amount stays empty here and
    // is checked at the end.
    for (const char* line : {"Actual cost", "Std cost", "Cost variance", "Variance %"})
        expected.push_back({"Grand total", "", "", line});

    // One more for the heading row. This must stop the test on a mismatch, because the loop reads
    // rows by the expected index.
    ASSERT_EQ(rows.size(), expected.size() + 1);
    for (std::size_t r = 0; r < expected.size(); ++r) {
        const std::vector<std::string>& row = rows[r + 1];
        ASSERT_EQ(row.size(), 14u) << r;
        EXPECT_EQ(row[0], expected[r][0]) << r;
        EXPECT_EQ(row[1], expected[r][1]) << r;
        // The line name is the fourth expected value but stands in column 8 of the CSV, behind the
        // quantities.
        EXPECT_EQ(row[8], expected[r][3]) << r;
        if (row[8] == "Actual cost" && row[0] != "Grand total") {
            EXPECT_EQ(row[13], expected[r][2]) << r;
        }
    }
    const auto total = std::find_if(rows.begin(), rows.end(), [](const std::vector<std::string>& row) {
        return row[0] == "Grand total" && row[8] == "Actual cost";
    });
    // Has to be an assertion that ends the test, as the iterator is dereferenced next.
    ASSERT_NE(total, rows.end());
    EXPECT_EQ((*total)[13], kv::erpdb::FormatFixed(report.Total.CostAmount(4, 2), 2));
}

} // namespace
} // namespace kvtest
