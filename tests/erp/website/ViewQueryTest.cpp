// The viewer page's query: what a report form sends is read once and checked, and anything else
// is refused with the reason.
#include "erp/website/ViewQuery.h"

#include <gtest/gtest.h>

namespace {

using kv::website::EBadViewQuery;
using kv::website::ParseViewQuery;

// A valid beginning that the tests extend or damage. MainTable is the program WKOR52, the job
// number 00000012 twice and the run 0001. "UserID=COST01" is 13 characters long, so substr(13)
// leaves everything from "&CompanyID" on and lets a test put another user in front.
const std::string Identity = "UserID=COST01&CompanyID=DEMO&DbName=DEMO&Culture=zh-CHS&ReportID=WKOR52&ExtName="
                             "&MainTable=WKOR5200000012000000120001";

// An accepted query gives an empty text, in which no expected reason can be found, so a missing
// refusal fails the test. Exceptions of other types pass through and fail it as well.
std::string RefusalOf(const std::string& query)
{
    try {
        ParseViewQuery(query);
    } catch (const EBadViewQuery& error) {
        return error.Message();
    }
    return "";
}

TEST(ViewQuery, TheAddressOfAReportFormIsRead)
{
    const auto query = ParseViewQuery(Identity + "&IsPageBreak='N'&SendKey=20251222101500&Signature=ab12");
    EXPECT_EQ(query.Identity.User, "COST01");
    EXPECT_EQ(query.Identity.Company, "DEMO");
    EXPECT_EQ(query.Identity.Database, "DEMO");
    EXPECT_EQ(query.Identity.Culture, "zh-CHS");
    EXPECT_EQ(query.Identity.Program, "WKOR52");
    EXPECT_EQ(query.Identity.ExtName, "");
    // Taken out of MainTable, as the query has no key of its own for the job number.
    EXPECT_EQ(query.JobNumber, "00000012");
    EXPECT_EQ(query.Signature, "ab12");
    // The quotes around N are sent as part of the value and must be understood with it.
    EXPECT_FALSE(query.PageBreak);
    EXPECT_EQ(query.SendKey, "20251222101500");
    // Neither Page nor Format was given, so this and the Csv check below show the defaults: the
    // first page, as HTML.
    EXPECT_EQ(query.Page, 1);
    EXPECT_FALSE(query.Csv);
}

TEST(ViewQuery, ValuesArePercentDecodedOnceAndKeysReadInAnyCase)
{
    const auto query = ParseViewQuery("userid=A%2541+B&COMPANYID=%E7%A4%BA%E8%8C%83&DbName=DEMO&Culture=en"
                                      "&ReportID=WKOR52&ExtName=&MainTable=WKOR5200000012000000120001"
                                      "&IsPageBreak=%27Y%27&page=ALL&format=csv");
    // %25 becomes a percent sign, which leaves A%41+B. A second decoding would turn %41 into A and
    // give the wrong user AA+B. The plus sign stays a plus and does not become a space.
    EXPECT_EQ(query.Identity.User, "A%41+B");
    EXPECT_EQ(query.Identity.Company, "示范");
    EXPECT_TRUE(query.PageBreak);
    // Page 0 stands for the whole report, written as "all" in any case. A literal Page=0 is
    // refused in the table further down.
    EXPECT_EQ(query.Page, 0);
    EXPECT_TRUE(query.Csv);
}

TEST(ViewQuery, TheLinksOfThePageKeepTheReportAndItsSignature)
{
    const auto query = ParseViewQuery(Identity + "&Signature=ab12&SendKey=20251222101500");
    // The text is parsed again instead of compared, so the test does not depend on the order or
    // the escaping of the keys.
    const auto next = ParseViewQuery(kv::website::ViewQueryText(query, 3, false));
    // If a link changed any part of the identity, the signature carried along with it would no
    // longer fit.
    EXPECT_EQ(kv::erp::CanonicalReportViewQuery(next.Identity), kv::erp::CanonicalReportViewQuery(query.Identity));
    EXPECT_EQ(next.Signature, "ab12");
    EXPECT_EQ(next.Page, 3);
    EXPECT_TRUE(ParseViewQuery(kv::website::ViewQueryText(query, 0, true)).Csv);
}

TEST(ViewQuery, MalformedQueriesAreRefusedWithTheReason)
{
    // The reason is only a part of the expected message, enough to tell which check refused the
    // query. Most rows are valid but for one thing. The slash in the program is repeated in
    // MainTable so that the two still agree and ReportID is what gets refused. "Two different
    // numbers" has 00000012 followed by 00000013, and "another run" ends in 0002.
    const struct {
        const char* name;
        std::string query;
        const char* reason;
    } rows[] = {
        {"nothing", "", "no query"},
        {"too long", Identity + "&SendKey=" + std::string(5000, '1'), "longer than"},
        {"a part without a value", Identity + "&Signature", "not a key and value"},
        {"an unknown key", Identity + "&Path=../../etc/passwd", "not one of this page"},
        {"a key twice", Identity + "&userid=PROD01", "given twice"},
        {"a missing key", "UserID=COST01&CompanyID=DEMO", "missing"},
        {"a broken escape", Identity + "&SendKey=%2", "two hexadecimal digits"},
        {"a non-hexadecimal escape", Identity + "&SendKey=%zz", "two hexadecimal digits"},
        {"bytes that are not UTF-8", "UserID=%FF%FE" + Identity.substr(13), "not UTF-8"},
        {"a control character", "UserID=COST%0A01" + Identity.substr(13), "UserID"},
        {"an overlong user", "UserID=" + std::string(21, 'U') + Identity.substr(13), "UserID"},
        {"an empty company", "UserID=COST01&CompanyID=&DbName=DEMO&Culture=en&ReportID=WKOR52&ExtName="
                             "&MainTable=WKOR5200000012000000120001",
         "CompanyID"},
        {"a database name with a quote", "UserID=COST01&CompanyID=DEMO&DbName=DEMO%27--&Culture=en&ReportID=WKOR52"
                                         "&ExtName=&MainTable=WKOR5200000012000000120001",
         "DbName"},
        {"an unknown culture", "UserID=COST01&CompanyID=DEMO&DbName=DEMO&Culture=fr&ReportID=WKOR52&ExtName="
                               "&MainTable=WKOR5200000012000000120001",
         "Culture"},
        {"a program with a slash", "UserID=COST01&CompanyID=DEMO&DbName=DEMO&Culture=en&ReportID=..%2FWK&ExtName="
                                   "&MainTable=..%2FWK00000012000000120001",
         "ReportID"},
        {"the failed job number", "UserID=COST01&CompanyID=DEMO&DbName=DEMO&Culture=en&ReportID=WKOR52&ExtName="
                                  "&MainTable=WKOR52ERRORERROR0001",
         "MainTable"},
        {"two different numbers", "UserID=COST01&CompanyID=DEMO&DbName=DEMO&Culture=en&ReportID=WKOR52&ExtName="
                                  "&MainTable=WKOR5200000012000000130001",
         "MainTable"},
        {"another run", "UserID=COST01&CompanyID=DEMO&DbName=DEMO&Culture=en&ReportID=WKOR52&ExtName="
                        "&MainTable=WKOR5200000012000000120002",
         "MainTable"},
        {"a path in the main table", "UserID=COST01&CompanyID=DEMO&DbName=DEMO&Culture=en&ReportID=WKOR52&ExtName="
                                     "&MainTable=WKOR52..%2F..%2F000000120001",
         "MainTable"},
        {"a page break that is neither", Identity + "&IsPageBreak=maybe", "IsPageBreak"},
        {"a send key of letters", Identity + "&SendKey=2025122210150x", "SendKey"},
        {"page zero", Identity + "&Page=0", "Page"},
        {"a negative page", Identity + "&Page=-1", "Page"},
        {"a page of letters", Identity + "&Page=two", "Page"},
        {"another format", Identity + "&Format=pdf", "Format"},
    };
    for (const auto& row : rows) {
        const std::string reason = RefusalOf(row.query);
        // The row's name and the full message are printed on failure, since all rows share this
        // one check.
        EXPECT_NE(reason.find(row.reason), std::string::npos) << row.name << ": \"" << reason << "\"";
    }
}

} // namespace
