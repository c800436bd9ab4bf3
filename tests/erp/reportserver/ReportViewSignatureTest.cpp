// SignReportView: the signature of a viewer link goes to the job's own user and company only,
// and it is the one the web report site checks with the installation's link key.
#include "JobConditions.h"
#include "ReportServerFixture.h"

#include "erp/common/InstallationDatabase.h"
#include "erp/common/ReportViewLink.h"
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

namespace kvtest {
namespace {

using kv::Variant;

// Checks who is given a signature for a viewer link and that it verifies under the configured link
// key. The fixture writes this key into the server's ini file before each test. A test then files
// a job with Request1, calls SignReportView, and compares the answer with a local computation from
// the same key, or expects an empty text or an error. The last test needs no server and pins the
// query text and the main table name.
const char* const LinkKey = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

class ReportViewSignature : public ReportServerEngineTest {
protected:
    void WriteServerConfiguration(const std::string& webReportSection)
    {
        // The whole file is rewritten, so the database lines must be repeated here or the server
        // would lose its database settings along with the old section.
        TempInstallation::WriteFile(install.Root() + "/server/TessaroS.ini",
                                    "[DBE Setting]\n" + databaseLines + "\n" + webReportSection);
    }
    void SetUp() override { WriteServerConfiguration(std::string("[WebReport]\nLinkKey=") + LinkKey + "\n"); }

    std::string Sign(const std::u16string& job, const std::u16string& user, const std::u16string& company,
                     const std::u16string& culture)
    {
        return Call("SignReportView", {Variant(job), Variant(user), Variant(company), Variant(culture)}).AsString();
    }

    static kv::erp::TReportViewIdentity Identity(const std::string& number, const std::string& culture)
    {
        // The job number enters the identity only through the main table name, so this is what
        // ties a signature to one job.
        return {"COST01", "DEMO", "DEMO", culture, "WKOR52", "", kv::erp::ReportViewMainTable("WKOR52", number, "")};
    }
};

INSTANTIATE_TEST_SUITE_P(Engines, ReportViewSignature, BothEngines, EngineName);

TEST_P(ReportViewSignature, TheJobsOwnUserGetsTheSignatureTheSiteChecks)
{
    const std::string number = Call("Request1", {JobConditions(), u"PC1"}).AsString();
    const std::string signature = Sign(kv::Utf8ToUtf16(number), u"COST01", u"DEMO", u"zh-CHS");

    const kv::erp::TReportLinkKey key(LinkKey);
    EXPECT_EQ(signature.size(), 64u);
    EXPECT_TRUE(key.Verify(Identity(number, "zh-CHS"), signature));
    // The culture is part of what is signed: a signature for zh-CHS must not open the same job in
    // en.
    EXPECT_FALSE(key.Verify(Identity(number, "en"), signature));
    EXPECT_EQ(Sign(kv::Utf8ToUtf16(number), u"COST01", u"DEMO", u"en"), key.Sign(Identity(number, "en")));
}

TEST_P(ReportViewSignature, NobodyElseGetsOne)
{
    const std::u16string number = kv::Utf8ToUtf16(Call("Request1", {JobConditions(), u"PC1"}).AsString());
    // Each row changes exactly one argument of the call that succeeds in the test above, so an
    // empty answer can only come from that argument.
    const struct {
        const char* name;
        std::u16string job, user, company, culture;
    } rows[] = {
        {"another user", number, u"PROD01", u"DEMO", u"zh-CHS"},
        {"the user in another case", number, u"cost01", u"DEMO", u"zh-CHS"},
        {"another company", number, u"COST01", u"OTHER", u"zh-CHS"},
        {"a job that does not exist", u"99999999", u"COST01", u"DEMO", u"zh-CHS"},
        {"the failed job number", u"ERROR", u"COST01", u"DEMO", u"zh-CHS"},
        {"a culture the site does not serve", number, u"COST01", u"DEMO", u"de-DE"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Sign(row.job, row.user, row.company, row.culture), "") << row.name;
}

TEST_P(ReportViewSignature, WithoutAWellFormedLinkKeyTheCallFailsWithoutShowingTheKey)
{
    const std::u16string number = kv::Utf8ToUtf16(Call("Request1", {JobConditions(), u"PC1"}).AsString());
    const struct {
        const char* name;
        std::string section;
    } rows[] = {
        {"no section", ""},
        {"an empty key", "[WebReport]\nLinkKey=\n"},
        {"a short key", "[WebReport]\nLinkKey=00112233\n"},
        {"not hexadecimal", "[WebReport]\nLinkKey=" + std::string(64, 'g') + "\n"},
    };
    for (const auto& row : rows) {
        // The job was filed under the valid key; each call must see the section just written.
        WriteServerConfiguration(row.section);
        const std::string error =
            CallError("SignReportView", {Variant(number), Variant(u"COST01"), Variant(u"DEMO"), Variant(u"en")});
        EXPECT_NE(error.find("LinkKey"), std::string::npos) << row.name << ": " << error;
        // 00112233 is the whole short key and also the start of the fixture's key, so one search
        // covers both.
        EXPECT_EQ(error.find("00112233"), std::string::npos) << row.name << ": " << error;
    }
}

TEST(ReportViewLink, TheCanonicalQueryEncodesEveryValue)
{
    // The & and = inside the user would otherwise split the query, and the empty ExtName still
    // keeps its place.
    const kv::erp::TReportViewIdentity identity{"A&B=C", "DEMO", "DEMO", "zh-CHT", "WKOR52", "", "成本"};
    EXPECT_EQ(kv::erp::CanonicalReportViewQuery(identity),
              "UserID=A%26B%3DC&CompanyID=DEMO&DbName=DEMO&Culture=zh-CHT&ReportID=WKOR52&ExtName="
              "&MainTable=%E6%88%90%E6%9C%AC");
    // The name is the report, the job number twice, then 0001: WKOR52, 00000042, 00000042, 0001.
    EXPECT_EQ(kv::erp::ReportViewMainTable("WKOR52", "00000042", ""), "WKOR5200000042000000420001");
}

} // namespace
} // namespace kvtest
