// The web report: the viewer address with every value percent-encoded and the report server's
// signature, the culture of the interface, and the flow of btnWebDesign against a small site on
// the loopback address: generation as "CR", the reachability check, the browser object with its
// window settings, the desktop's "open" action when the object fails, and the failures shown.
#include "RptFixture.h"

#include "platform/ui/Forms.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

using namespace kv;

// Shortens the reading of recorded call arguments, which arrive as Variants and are compared here
// as text.
std::string Text(const Variant& value) { return VarToStr(value); }

TEST(WebReportAddress, EveryValueIsPercentEncodedAndTheSignatureGoesLast)
{
    TWebReportKeys keys;
    // The values hold the characters that would break a query: a raw & would end the parameter
    // early. They come out as %26 for &, %20 for the space and %3D for =.
    keys.UserID = "CO&ST 01";
    keys.CompanyID = "DEMO=1";
    keys.DbName = "DEMO";
    keys.Culture = "zh-CHS";
    keys.ProgramCode = "WKOR52";
    keys.JobNumber = "20251201000123";
    keys.SendKey = "20251222110000";
    keys.Signature = "ab12";
    // MainTable is built from four parts: program code WKOR52, job number 20251201000123, the
    // first eight characters of that number, 20251201, and the fixed end 0001. The quotes around N
    // in IsPageBreak stay unencoded.
    EXPECT_EQ(WebReportAddress("http://127.0.0.1:8080", keys),
              "http://127.0.0.1:8080/Server/ReportView.aspx?UserID=CO%26ST%2001&CompanyID=DEMO%3D1&DbName=DEMO"
              "&Culture=zh-CHS&ReportID=WKOR52&ExtName=&MainTable=WKOR5220251201000123202512010001"
              "&IsPageBreak='N'&SendKey=20251222110000&Signature=ab12");
    keys.UserID = "成本";
    keys.JobNumber = "ERROR";
    // The site text is joined as given, so its trailing slash leads to a double slash. Each byte
    // of the UTF-8 text is encoded, three per character here. A job number shorter than eight
    // characters is repeated whole, which gives ERRORERROR before 0001.
    const std::string address = WebReportAddress("http://site/", keys);
    EXPECT_NE(address.find("site//Server/ReportView.aspx?UserID=%E6%88%90%E6%9C%AC&"), std::string::npos) << address;
    EXPECT_NE(address.find("&MainTable=WKOR52ERRORERROR0001&"), std::string::npos) << address;
}

TEST(WebReportAddress, TheCultureFollowsTheInterfaceCodePage)
{
    EXPECT_EQ(WebCulture("437"), "en");
    EXPECT_EQ(WebCulture("936"), "zh-CHS");
    EXPECT_EQ(WebCulture("950"), "zh-CHT");
    // A code page outside 437 and 936 falls to the traditional Chinese culture, not to English.
    EXPECT_EQ(WebCulture("1252"), "zh-CHT");
}

/// A web report site answering every viewer request and keeping the query it received.
class ReportSite {
public:
    ReportSite()
    {
        // The handler runs on a thread of the server while the test reads from its own, so both
        // sides take the mutex around the kept target.
        server_.Get("/Server/ReportView.aspx", [this](const httplib::Request& request, httplib::Response& response) {
            const std::lock_guard<std::mutex> lock(mutex_);
            target_ = request.target;
            response.set_content("report", "text/html");
        });
        // Binding happens here and not in the listener thread, so the port is known before the
        // constructor returns and Address() can be used at once.
        port_ = server_.bind_to_any_port("127.0.0.1");
        listener_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits up to about two seconds (2000 steps of 1 ms) for the listener to run, so that
        // neither a request nor the destructor's stop comes before it.
        for (int i = 0; i < 2000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ReportSite()
    {
        // Stopping makes the listening call return; without it the join would wait forever. The
        // join must come before the members go, because destroying a thread that is still joinable
        // terminates the program.
        server_.stop();
        listener_.join();
    }
    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Gives a copy taken under the lock. It stays empty until a request arrives, which the tests
    // use as proof that the site was not contacted.
    std::string Target()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return target_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread listener_;
    std::mutex mutex_;
    std::string target_;
};

class WebReportTest : public rpttest::RptTest {
protected:
    void UseSite(const std::string& address)
    {
        // Prepares the row that the form looks up for the site, with the address as its first
        // value. A test that leaves this out gets the message about the missing site row.
        servers.Validator->SetCheckValue("CMSMA", "02", {""},
                                         VarArrayOf({Variant(address), Variant("web报表"), Variant("WEB01")}));
    }
    void OpenOrFail() { ASSERT_TRUE(OpenForm()) << form->MsgTexts; }
    std::vector<kvtest::FakeCall> Navigations() const { return servers.Browser->CallsOf("Navigate"); }
};

TEST_F(WebReportTest, TheReportIsGeneratedForTheSiteCheckedAndOpenedInTheBrowser)
{
    // The site has to be listening before the click, since the form checks that the address
    // answers before it opens the browser.
    ReportSite site;
    UseSite(site.Address());
    OpenOrFail();
    // A fixed job number makes the MainTable part of the address predictable.
    servers.ReportServer->JobNumber = "20251201000123";
    form->btnWebDesignClick(form->btnWebDesign);

    ASSERT_EQ(form->Runs.size(), 1u);
    EXPECT_EQ(form->Runs[0].ReportType, "CR");
    EXPECT_EQ(form->Runs[0].DirectRun, 0);
    // The run was made as "CR", yet the form itself holds "R" once the click is done.
    EXPECT_EQ(form->ReportType, "R");
    EXPECT_TRUE(form->btnWebDesign->Enabled());
    EXPECT_EQ(form->ResultCode, 1);
    EXPECT_EQ(servers.ReportServer->CallsOf("UpdateStatus1").size(), 1u);
    const auto signs = servers.ReportServer->CallsOf("SignReportView");
    ASSERT_EQ(signs.size(), 1u);
    // The signature is asked for the job number, user, company and culture, the same values the
    // address carries.
    EXPECT_EQ(Text(signs[0].Args[0]), "20251201000123");
    EXPECT_EQ(Text(signs[0].Args[1]), "COST01");
    EXPECT_EQ(Text(signs[0].Args[2]), "DEMO");
    EXPECT_EQ(Text(signs[0].Args[3]), "zh-CHS");

    ASSERT_EQ(Navigations().size(), 1u);
    const std::string address = Text(Navigations()[0].Args[0]);
    // Searching backwards from position 0 tests for a beginning. The expected text stops at
    // SendKey= because the value after it is not fixed by the test.
    EXPECT_EQ(address.rfind(site.Address() + "/Server/ReportView.aspx?UserID=COST01&CompanyID=DEMO&DbName=DEMODB"
                                             "&Culture=zh-CHS&ReportID=WKOR52&ExtName="
                                             "&MainTable=WKOR5220251201000123202512010001&IsPageBreak='N'&SendKey=",
                            0),
              0u)
        << address;
    EXPECT_NE(address.find("&Signature=5ea1"), std::string::npos);
    // The target the site received, put behind its address, equals what the browser was given: the
    // check requests the full viewer address, query included, and not just the host.
    EXPECT_EQ(site.Address() + site.Target(), address);
    const kvtest::FakeBrowser& browser = *servers.Browser;
    EXPECT_TRUE(browser.Visible.AsBoolean());
    EXPECT_EQ(browser.Width.AsInteger(), 1024);
    EXPECT_EQ(browser.Height.AsInteger(), 720);
    EXPECT_EQ(browser.MenuBar.AsInteger(), 0);
    EXPECT_EQ(browser.AddressBar.AsInteger(), 0);
    EXPECT_EQ(browser.ToolBar.AsInteger(), 0);
}

TEST_F(WebReportTest, AnUnreachableSiteIsShownAndNoBrowserOpens)
{
    int closedPort = 0;
    {
        // The inner scope closes the site again, which leaves a port number that was valid a
        // moment ago and has no listener now.
        ReportSite gone;
        // The last colon is the one before the port; the first belongs to "http:".
        closedPort = std::stoi(gone.Address().substr(gone.Address().rfind(':') + 1));
    }
    UseSite("http://127.0.0.1:" + std::to_string(closedPort));
    OpenOrFail();
    form->btnWebDesignClick(form->btnWebDesign);
    ASSERT_FALSE(DialogTexts.empty());
    // Only the beginning is compared, up to the carriage return; what follows it is left open.
    EXPECT_EQ(DialogTexts.back().rfind("web报表网址配置不正确或无法访问！\r", 0), 0u) << DialogTexts.back();
    EXPECT_EQ(servers.Creations(kvtest::kBrowserProgId), 0);
}

TEST_F(WebReportTest, WithoutASiteRowOrASignatureNothingOpens)
{
    OpenOrFail();
    form->btnWebDesignClick(form->btnWebDesign);
    // Two dialogs are expected, the cause and then the general failure. The size is asserted first
    // because the next line indexes the last but one.
    ASSERT_GE(DialogTexts.size(), 2u);
    EXPECT_EQ(DialogTexts[DialogTexts.size() - 2], "WebReportSiteUrl not Exists, Please Check the table WebReportConfig");
    EXPECT_EQ(DialogTexts.back(), "开启报表失败! ");

    ReportSite site;
    UseSite(site.Address());
    // Now the site row exists but the signature is empty. The empty target shows that the form
    // gives up before the reachability check.
    servers.ReportServer->ViewSignature = "";
    form->btnWebDesignClick(form->btnWebDesign);
    EXPECT_EQ(DialogTexts.back(), "开启报表失败! ");
    EXPECT_TRUE(site.Target().empty());
    EXPECT_TRUE(Navigations().empty());
}

TEST_F(WebReportTest, ARefusedRegistrationIsReportedAndNothingIsGeneratedOrOpened)
{
    ReportSite site;
    UseSite(site.Address());
    OpenOrFail();
    // The job number "ERROR" stands for a refused registration, and the error text becomes the
    // reason in the dialog.
    servers.ReportServer->JobNumber = "ERROR";
    servers.ReportServer->ErrorText = "数据库忙";
    form->btnWebDesignClick(form->btnWebDesign);
    EXPECT_EQ(DialogTexts.back(), "作业提交失败！原因：数据库忙");
    EXPECT_EQ(servers.ReportServer->CallsOf("UpdateStatus1").size(), 1u);
    EXPECT_TRUE(form->Runs.empty());
    EXPECT_TRUE(site.Target().empty());
    EXPECT_TRUE(Navigations().empty());
}

TEST_F(WebReportTest, WithoutTheBrowserObjectTheDesktopOpensTheAddress)
{
    ReportSite site;
    UseSite(site.Address());
    // The desktop's opener writes the address it was given.
    const std::string bin = install.Root() + "/bin";
    const std::string opened = install.Root() + "/opened.txt";
    kvtest::TempInstallation::WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n");
    // The execute permission is needed for the script to be found and started through PATH.
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    // The script's folder goes first so that it wins over an installed xdg-open; the former
    // folders stay behind it.
    install.SetEnv("PATH", bin + ":" + std::string(std::getenv("PATH")));
    servers.FailCreation(kvtest::kBrowserProgId, "not registered");
    OpenOrFail();
    form->btnWebDesignClick(form->btnWebDesign);
    // The opener is a process of its own, so its file may appear after the click has returned. The
    // loop allows about five seconds, 500 steps of 10 ms.
    for (int i = 0; i < 500 && !std::filesystem::exists(opened); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(opened));
    EXPECT_EQ(kvtest::TempInstallation::ReadFile(opened), site.Address() + site.Target());
}

} // namespace
