// "web报表" of WKOR52 run end to end as ADMIN, with the report server in the work centre and on the
// application server, the web report site kvreportsite running on a free loopback port (the
// installation's site row rewritten to it) and a desktop "open" action that records what it is
// given: the browser object is sent to the viewer address, signed and percent-encoded; the site
// answers that address with the report, whose grand total is the tables' sum, and refuses the
// same address for another user.
#include "ServerPlaces.h"

#include "common/FreePort.h"

#include "platform/net/HttpRequest.h"

#include <QtCore/QProcess>
#include <QtTest/QTest>

#include <gtest/gtest.h>


#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace kvtest {
namespace {

/// The five amounts of the actual cost of the page's grand total, in cents.
std::vector<long long> HtmlGrandTotal(const std::string& page, const std::string& costLabel)
{
    const std::size_t total = page.find("<tbody class=\"total\">");
    const std::string label = "<th class=\"label\" scope=\"row\">" + costLabel + "</th>";
    std::size_t at = total == std::string::npos ? total : page.find(label, total);
    std::vector<long long> amounts;
    if (at == std::string::npos)
        return amounts;
    const std::size_t end = page.find("</tr>", at);
    const std::string cell = "<td class=\"num\">";
    for (at = page.find(cell, at); at < end; at = page.find(cell, at)) {
        at += cell.size();
        amounts.push_back(Cents(page.substr(at, page.find('<', at) - at)));
    }
    return amounts;
}

struct SiteRow {
    const char* Name;
    /// What the site row's address ends with after the port.
    const char* Ending;
};

class WebReportScript : public ::testing::TestWithParam<std::tuple<SiteRow, TServerPlace>> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.Ready());
        port = FreePort();
        demo.Database()->Execute("UPDATE CMSMA SET MA002 = ? WHERE MA001 = 'WEB01'",
                                 {kv::erpdb::SqlText(SiteAddress() + Row().Ending)});
        opener = demo.Root() + "/desktop/xdg-open";
        TempInstallation::WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.log\"\n");
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);

        site.setProcessEnvironment(demo.Environment());
        site.setProcessChannelMode(QProcess::MergedChannels);
        site.start(KV_REPORT_SITE_FILE, QStringList());
        ASSERT_TRUE(site.waitForStarted(ProgramDeadline));
        QByteArray said;
        while (!said.contains("serving") && site.waitForReadyRead(ProgramDeadline))
            said += site.readAll();
        ASSERT_TRUE(said.contains("serving")) << said.toStdString();
    }

    void TearDown() override
    {
        if (site.state() == QProcess::NotRunning)
            return;
        site.terminate();
        EXPECT_TRUE(site.waitForFinished(ProgramDeadline));
        EXPECT_EQ(site.exitCode(), 0) << "the site stops cleanly";
    }

    std::string SiteAddress() const { return "http://127.0.0.1:" + std::to_string(port); }
    const SiteRow& Row() const { return std::get<0>(GetParam()); }

    /// The addresses the desktop's "open" action was given, once it was given one.
    std::string OpenedAddresses() const
    {
        const std::string log = opener + ".log";
        if (!QTest::qWaitFor([&] { return std::filesystem::exists(log); }, ProgramDeadline))
            return "";
        return TempInstallation::ReadFile(log);
    }

    PlacedInstallation place{std::get<1>(GetParam())};
    ReportInstallation& demo = place.Demo();
    int port = 0;
    std::string opener;
    QProcess site;
};

// A site address ending in "/" gives the viewer path a doubled "/", which the site takes as well.
TEST_P(WebReportScript, TheBrowserOpensTheSignedViewerAddressWhichShowsTheReportToItsUserOnly)
{
    const ScriptRun run = demo.RunScript("login DEMO ADMIN\n"
                                         "trace on\n"
                                         "open WKOR52\n"
                                         "set sp01.edBegin.Text \"2025/01\"\n"
                                         "set sp01.edFinal.Text \"2025/03\"\n"
                                         "click btnWebDesign\n"
                                         "close\n",
                                         "admin",
                                         {{"PATH", demo.Root() + "/desktop:" + qgetenv("PATH").toStdString()}});
    ASSERT_EQ(run.ExitCode, 0) << run.Err << run.Out;
    EXPECT_EQ(run.Out.find("dialog "), std::string::npos) << "no message was shown\n" << run.Out;

    const std::string job = RegisteredJob(run.Out);
    ASSERT_FALSE(job.empty()) << run.Out;
    const std::string signature = TracedResult(run.Out, "ReportServer.SignReportView(");
    ASSERT_EQ(signature.size(), 64u + 3) << run.Out;

    const std::string address = SiteAddress() + Row().Ending
                                + "/Server/ReportView.aspx?UserID=ADMIN&CompanyID=DEMO&DbName=DEMO&Culture=zh-CHS"
                                  "&ReportID=WKOR52&ExtName=&MainTable=WKOR52"
                                + job + job + "0001&IsPageBreak='N'&SendKey=";
    const std::string navigated = TracedCall(run.Out, "Browser.Navigate(");
    ASSERT_EQ(navigated.rfind("Browser.Navigate(\"" + address, 0), 0u) << run.Out;
    const std::string opened = OpenedAddresses();
    ASSERT_EQ(opened.rfind(address, 0), 0u) << opened;
    EXPECT_EQ(opened.substr(address.size() + 14), "&Signature=" + signature.substr(2, 64) + "\n")
        << "fourteen digits of the send key, then the signature";
    EXPECT_EQ(navigated, "Browser.Navigate(\"" + opened.substr(0, opened.size() - 1) + "\") -> empty");
    const std::string viewerAddress = opened.substr(0, opened.size() - 1);

    const kv::THttpResponse page = kv::HttpGet(viewerAddress, 30);
    EXPECT_EQ(page.Status, 200) << page.Body.substr(0, 2000);
    EXPECT_NE(page.Body.find("<h2>工单成本分析表（汇总）</h2>"), std::string::npos) << page.Body.substr(0, 2000);
    const kv::THttpResponse whole = kv::HttpGet(viewerAddress + "&Page=all", 30);
    ASSERT_EQ(whole.Status, 200);
    EXPECT_TRUE(
        TotalIsPlainSum(HtmlGrandTotal(whole.Body, "实际成本"), PlainCostSums(demo, "ADMIN", "202501", "202503")));

    std::string foreign = viewerAddress;
    foreign.replace(foreign.find("UserID=ADMIN"), 12, "UserID=COST01");
    const kv::THttpResponse refused = kv::HttpGet(foreign, 30);
    EXPECT_EQ(refused.Status, 403);
    EXPECT_EQ(refused.Body.find("实际成本"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(SiteRows, WebReportScript,
                         ::testing::Combine(::testing::Values(SiteRow{"AddressAlone", ""},
                                                              SiteRow{"AddressEndingInSlash", "/"}),
                                            ::testing::Values(TServerPlace::Local, TServerPlace::Remote)),
                         [](const ::testing::TestParamInfo<WebReportScript::ParamType>& info) {
                             return std::string(std::get<0>(info.param).Name)
                                    + PlaceName({std::get<1>(info.param), info.index});
                         });

} // namespace
} // namespace kvtest
