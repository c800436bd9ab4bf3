// The browser object: the window settings a report form makes, navigation through the desktop's
// "open" action with the address as one argument, and the addresses it refuses to hand on.
#include "erp/browser/BrowserApplication.h"
#include "platform/ole/ComObj.h"
#include "platform/text/CodePage.h"

#include "common/TempInstallation.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtTest/QTest>

#include <memory>
#include <string>
#include <vector>

namespace kvtest {
namespace {

using kv::Variant;

// Gives the browser object an opener that records the address and answers with openerWorks, so
// these tests start no real program. The opener refers to the fixture, which is why object is
// declared last: it is destroyed before the members its opener uses.
class Browser : public ::testing::Test {
protected:
    Browser()
        : object(std::make_shared<kv::browser::TBrowserApplication>([this](const std::string& address) {
              opened.push_back(address);
              return openerWorks;
          }))
    {
    }

    Variant Get(const std::string& name) { return object->GetProperty(name); }
    void Set(const std::string& name, const Variant& value) { object->SetProperty(name, value); }
    void Navigate(const std::string& address)
    {
        std::vector<Variant> args{Variant(kv::Utf8ToUtf16(address))};
        object->Invoke("Navigate", args);
    }
    /// The message Navigate raises; "" when it raises none.
    std::string NavigateError(const std::string& address)
    {
        // Only kv::EOleException and what derives from it becomes text; any other exception leaves
        // the helper and fails the test.
        try {
            Navigate(address);
        } catch (const kv::EOleException& error) {
            return error.Message();
        }
        return "";
    }

    // The addresses handed to the opener, in order, so its size also tells how often something was
    // opened.
    std::vector<std::string> opened;
    // What the opener reports back; false plays a desktop that cannot start a browser.
    bool openerWorks = true;
    std::shared_ptr<kv::browser::TBrowserApplication> object;
};

const char* const ViewerAddress = "http://127.0.0.1:8080/Server/ReportView.aspx?UserID=COST01&CompanyID=DEMO"
                                  "&IsPageBreak='N'&SendKey=20251222101500";

TEST_F(Browser, TheWindowSettingsOfAReportFormAreKeptAndTheAddressOpensOnce)
{
    // Visible comes first, so that Navigate opens the address at once and does not hold it back.
    // The names are set in lower case and read back in mixed case below, so property names must
    // match whatever their case.
    Set("Visible", true);
    Set("left", 0);
    Set("top", 0);
    Set("height", 720);
    Set("width", 1024);
    Set("menubar", 0);
    Set("addressbar", 0);
    Set("toolbar", 0);
    Navigate(ViewerAddress);

    EXPECT_EQ(Get("Visible"), Variant(true));
    EXPECT_EQ(Get("Height"), Variant(720));
    EXPECT_EQ(Get("Width"), Variant(1024));
    EXPECT_EQ(Get("MenuBar"), Variant(0));
    EXPECT_EQ(Get("AddressBar"), Variant(0));
    EXPECT_EQ(Get("ToolBar"), Variant(0));
    // Comparing the whole vector checks the address and that it was opened exactly once.
    EXPECT_EQ(opened, std::vector<std::string>{ViewerAddress});
    EXPECT_EQ(Get("LocationURL").AsString(), ViewerAddress);
    EXPECT_EQ(Get("Busy"), Variant(false));
}

TEST_F(Browser, AHiddenWindowOpensItsAddressWhenItBecomesVisible)
{
    // Visible has not been set, so the address is held and the opener is not called.
    Navigate(ViewerAddress);
    EXPECT_TRUE(opened.empty());
    Set("Visible", true);
    // Setting Visible again must not open the held address a second time.
    Set("Visible", true);
    EXPECT_EQ(opened, std::vector<std::string>{ViewerAddress});
}

TEST_F(Browser, OnlyWebAddressesAreHandedToTheDesktop)
{
    Set("Visible", true);
    // Covers missing schemes, schemes other than http and https, web addresses without a host, and
    // a text starting with a dash, which a command could take for an option.
    for (const char* address : {"", "/etc/passwd", "file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/x",
                                "http://", "-n http://127.0.0.1/", "http:///Server/ReportView.aspx"})
        EXPECT_NE(NavigateError(address), "") << address;
    EXPECT_TRUE(opened.empty());
    // The scheme is accepted in capitals too. The single entry afterwards shows that the refused
    // addresses left nothing behind.
    EXPECT_EQ(NavigateError("HTTPS://report.example.com/Server/ReportView.aspx"), "");
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(Browser, ABrowserThatCannotStartIsAFailure)
{
    openerWorks = false;
    Set("Visible", true);
    EXPECT_NE(NavigateError(ViewerAddress).find("cannot be started"), std::string::npos);
    // LocationURL stays empty after a failed start, so it must not take the new address unless the
    // opener succeeds.
    EXPECT_EQ(Get("LocationURL").AsString(), "");
}

TEST_F(Browser, NavigateTakesTheOptionalArgumentsOfTheOriginal)
{
    Set("Visible", true);
    // Four more arguments may follow the address, set or empty. The call without arguments below
    // fails, as the address itself is required.
    std::vector<Variant> args{Variant(u"http://127.0.0.1:8080/"), Variant(0), Variant(u"_self"), Variant(), Variant()};
    object->Invoke("Navigate", args);
    EXPECT_EQ(opened.size(), 1u);
    std::vector<Variant> none;
    EXPECT_THROW(object->Invoke("Navigate", none), kv::EOleSysError);
}

// The library through the registry, with an "xdg-open" of the test's own first on the path: it
// writes how many arguments it got and each of them to a file.
TEST(BrowserLibrary, TheDesktopOpenerGetsTheAddressAsItsOneArgument)
{
    TempInstallation install;
    // Registers the class under the built library's path, which is how CreateOleObject finds it.
    // The macro has to be a string literal, since it is joined to its neighbours at compile time.
    TempInstallation::WriteFile(install.Root() + "/registry/classes.reg",
                                "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\InternetExplorer.Application\\InprocServer32]\n"
                                "@=\"" KV_BROWSER_LIBRARY_FILE "\"\n");
    const std::string bin = install.Root() + "/bin";
    const std::string record = install.Root() + "/opened.txt";
    // The script writes to a .part file and renames it when complete, so the wait below, which
    // looks only for the file's existence, cannot catch it half written.
    TempInstallation::WriteFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + record
                                                       + ".part\" && mv \"" + record + ".part\" \"" + record + "\"\n");
    QFile::setPermissions(QString::fromStdString(bin + "/xdg-open"), QFile::ReadOwner | QFile::ExeOwner);
    // The test's folder goes in front so its xdg-open is found first; the rest of the path stays
    // because the script needs mv.
    install.SetEnv("PATH", bin + ":" + qEnvironmentVariable("PATH").toStdString());

    // Holds a semicolon, ampersands, quotes and a command substitution. A shell would split or
    // change these, so reading the address back unchanged shows that none interpreted it.
    const std::string address = "http://127.0.0.1:8080/Server/ReportView.aspx?UserID=A;B&x=$(touch%20pwned)&y='N'";
    const Variant browser = kv::CreateOleObject("InternetExplorer.Application");
    kv::OleSet(browser, "Visible", true);
    kv::OleInvoke(browser, "Navigate", {Variant(kv::Utf8ToUtf16(address))});

    // The opener is a process of its own that may finish after Navigate returns, hence the wait of
    // up to 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(record)); }, 10000));
    EXPECT_EQ(TempInstallation::ReadFile(record), "1\n" + address + "\n");
}

} // namespace
} // namespace kvtest
