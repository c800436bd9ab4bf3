// The portal's web service on a generated demo database.
#include "erp/db/DemoGenerator.h"
#include "erp/portal/PortalServer.h"
#include "erp/portal/PortalService.h"
#include "forms/KvNotify.h"
#include "platform/xml/XmlDocument.h"
#include "support/WebService.h"

#include "common/FreePort.h"
#include "common/TempInstallation.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <filesystem>
#include <thread>

using namespace kv;
using namespace kv::portal;

namespace {

// Generates the demo files once per program run, since each test copies them instead of generating
// its own. The static QTemporaryDir keeps the folder until the program ends, and being declared
// first it exists before the generator writes into it.
const std::string& DemoTemplateFolder()
{
    static QTemporaryDir folder;
    static const bool generated = [] {
        erpdb::TDemoOptions options;
        options.Months = 1;
        options.OrdersPerMonth = 5;
        erpdb::GenerateDemo(folder.path().toStdString(), options, false);
        return true;
    }();
    (void)generated;
    static const std::string path = folder.path().toStdString();
    return path;
}

std::string Envelope(const std::string& method, const std::string& request)
{
    // The request is itself XML but travels as text inside the envelope, so its markup is escaped:
    // <a> becomes &lt;a>. A bare > is allowed in XML text and stays. The method name is inserted
    // as it is and must be a valid element name.
    std::string escaped;
    for (const char c : request)
        escaped += c == '<' ? std::string("&lt;") : c == '&' ? std::string("&amp;") : std::string(1, c);
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
           "envelope/\"><soap:Body><" + method + "><request>" + escaped + "</request></" + method
           + "></soap:Body></soap:Envelope>";
}

std::string StatusCode(const std::string& answer)
{
    XmlDocument document;
    document.LoadText(answer);
    return document.AsNode().SelectSingleNode("//Status").Attribute("code");
}

// Each test gets its own installation folder with copies of the demo files, so its updates to
// users and settings do not reach other tests. The expected values are read over the database
// member, and the portal is called in process, through a local server or as a separate program.
class PortalTest : public ::testing::Test {
protected:
    PortalTest()
    {
        const std::string serverFolder = install.Root() + "/server/";
        dataFolder = serverFolder + "Data";
        install.WriteTessaroKey(install.Root() + "/client/", serverFolder);
        // The client's 8-bit strings are in the Chinese code page, as on a Chinese system.
        install.SetEnv("KV_ANSI_CODEPAGE", "936");
        // MainDBName=Data names the same folder as dataFolder, so the portal program and the
        // fixture's own connection work on the same files.
        kvtest::TempInstallation::WriteFile(serverFolder + "TessaroS.ini", "[DBE Setting]\nMainDBType=SQLite\nMainDBName=Data\n");
        std::filesystem::create_directories(dataFolder);
        std::filesystem::create_directories(install.Root() + "/client/Log");
        // The copies have to be in place before OpenFolder below, and their folder before the
        // copies.
        for (const char* file : {erpdb::SystemDatabaseFile, "DEMO.sqlite"})
            std::filesystem::copy_file(DemoTemplateFolder() + "/" + file, dataFolder + "/" + file);
        database = erpdb::TConnection::OpenFolder(dataFolder);
    }

    std::vector<TPortalUserRow> ActiveUsers()
    {
        // Read at the time of the call, so a test that changes MA009 first gets the list as it
        // stands after the change.
        std::vector<TPortalUserRow> users;
        for (const auto& row : database->Select("SELECT MA001, MA002 FROM KVCMA WHERE MA009 = 'Y' ORDER BY MA001"))
            users.push_back({erpdb::TextOf(row[0]), erpdb::TextOf(row[1])});
        return users;
    }
    std::string Answer(const std::string& user, const std::string& codePage, int& status)
    {
        // Runs the whole call in process, without a socket; the HTTP status comes back through the
        // reference.
        return AnswerPortalCall(Envelope(GetAllUserMethod, BuildPortalRequest(user, "DEMO", codePage)), *database, status);
    }
    erpdb::TConnectionSettings Settings() const
    {
        erpdb::TConnectionSettings settings;
        settings.Folder = dataFolder;
        return settings;
    }

    kvtest::TempInstallation install;
    std::string dataFolder;
    // Declared after install, so it is destroyed first and the connection is closed before the
    // installation goes.
    std::unique_ptr<erpdb::TConnection> database;
};

TEST(PortalCall, ReadsTheRequestsUserCompanyAndLocale)
{
    // The request is built with code page 950 and read back as the locale zh_TW.
    const TPortalCall call = ParsePortalCall(Envelope(GetAllUserMethod, BuildPortalRequest("COST01", "DEMO", "950")));
    EXPECT_EQ(call.Method, "PORTAL.getAllUser");
    EXPECT_EQ(call.User, "COST01");
    EXPECT_EQ(call.Company, "DEMO");
    EXPECT_EQ(call.Language, "zh_TW");
}

TEST(PortalCall, CallsItCannotTakeAreFaultsWithTheirHttpStatus)
{
    // An unknown method gives 500 and every malformed call here gives 400. In the last case the
    // envelope is well formed, because Envelope escapes the broken request; the error appears only
    // when the inner text is parsed.
    struct Case {
        const char* what;
        std::string body;
        int status;
    } const cases[] = {
        {"no XML", "PORTAL.getAllUser", 400},
        {"no envelope", "<Request/>", 400},
        {"an empty body", "<soap:Envelope xmlns:soap=\"x\"><soap:Body/></soap:Envelope>", 400},
        {"another method", Envelope("PORTAL.dropAllUser", "<Request/>"), 500},
        {"no request", "<soap:Envelope xmlns:soap=\"x\"><soap:Body><PORTAL.getAllUser/></soap:Body></soap:Envelope>", 400},
        {"a request that is no XML", Envelope(GetAllUserMethod, "<Request"), 400},
    };
    for (const Case& c : cases) {
        try {
            ParsePortalCall(c.body);
            // Reached only if the call was accepted, which would otherwise pass unnoticed because
            // the catch block holds the only check.
            ADD_FAILURE() << c.what << ": taken";
        } catch (const EPortalRequestError& error) {
            EXPECT_EQ(error.HttpStatus, c.status) << c.what;
        }
    }
}

TEST_F(PortalTest, AnActiveUserGetsTheActiveUsersInCodeOrder)
{
    // Makes the last user by code inactive, so that a list which ignored MA009 would be too long.
    // ADMIN is spared because it makes the request.
    database->Execute("UPDATE KVCMA SET MA009 = 'N' WHERE MA001 = (SELECT MAX(MA001) FROM KVCMA WHERE MA001 <> 'ADMIN')");
    int status = 0;
    const std::string answer = Answer("ADMIN", "936", status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(StatusCode(answer), "0");
    const std::vector<TPortalUser> listed = ParsePortalUsers(answer);
    const std::vector<TPortalUserRow> expected = ActiveUsers();
    // With fewer than two users the comparison by position would say nothing about the order.
    ASSERT_GE(expected.size(), 2u);
    ASSERT_EQ(listed.size(), expected.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].Code, expected[i].Id);
        EXPECT_EQ(listed[i].Name, expected[i].Name);
    }
    // Takes one stored address that is not empty and searches the whole raw answer for it, not
    // just the parsed fields. at(0) throws if no user has an address, so the check cannot pass for
    // want of data.
    EXPECT_EQ(answer.find(erpdb::TextOf(database->Select("SELECT MA004 FROM KVCMA WHERE MA004 <> ''").at(0)[0])),
              std::string::npos)
        << "no mail address leaves the ERP";
}

TEST_F(PortalTest, SomeoneWhoIsNoActiveUserGetsStatusOneAndNoUsers)
{
    // Covers a user who exists but is inactive, a code that is not there and an empty code. All
    // three are answered with HTTP 200; the refusal is in the Status code inside the answer.
    database->Execute("UPDATE KVCMA SET MA009 = 'N' WHERE MA001 = 'ADMIN'");
    for (const char* user : {"ADMIN", "NOBODY", ""}) {
        int status = 0;
        const std::string answer = Answer(user, "936", status);
        EXPECT_EQ(status, 200) << user;
        EXPECT_EQ(StatusCode(answer), "1") << user;
        EXPECT_TRUE(ParsePortalUsers(answer).empty()) << user;
    }
}

TEST_F(PortalTest, TheTaiwanLocaleGetsTraditionalNames)
{
    // The name is stored in simplified characters, so the traditional ones expected below can only
    // come from a conversion made for code page 950.
    database->Execute("UPDATE KVCMA SET MA002 = '系统管理员' WHERE MA001 = 'ADMIN'");
    int status = 0;
    const std::vector<TPortalUser> users = ParsePortalUsers(Answer("ADMIN", "950", status));
    const auto admin = std::find_if(users.begin(), users.end(), [](const TPortalUser& u) { return u.Code == "ADMIN"; });
    ASSERT_NE(admin, users.end());
    EXPECT_EQ(admin->Name, "系統管理員");
}

TEST(PortalAddress, IsSplitIntoHostPortAndPath)
{
    // The query after ? is dropped from the path, the brackets of an IPv6 host are removed, and a
    // missing port becomes 80. An https address is refused with a text in error.
    TListenAddress address;
    std::string error;
    ASSERT_TRUE(ParseListenAddress("http://127.0.0.1:8731/Portal/Service?wsdl", address, error));
    EXPECT_EQ(address.Host, "127.0.0.1");
    EXPECT_EQ(address.Port, 8731);
    EXPECT_EQ(address.Path, "/Portal/Service");
    ASSERT_TRUE(ParseListenAddress("http://[::1]/", address, error));
    EXPECT_EQ(address.Host, "::1");
    EXPECT_EQ(address.Port, 80);
    EXPECT_FALSE(ParseListenAddress("https://portal/", address, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(PortalTest, TheClientsRequestGoesThroughTheWebServiceLibraryAndItsAnswerIsRead)
{
    TPortalServer server(Settings());
    // Port 0 lets the system choose a free port, which Bind returns. Binding comes before the
    // thread starts, so the URL can be built from the real port.
    const int port = server.Bind("127.0.0.1", 0, "/Portal/Service");
    ASSERT_GT(port, 0);
    std::thread serving([&server] { server.Serve(); });
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/Portal/Service";

    const std::string answer = CallWebServiceThrough(KV_CALLWEBSERVICE_FILE, url, "PORTAL.getAllUser",
                                                     BuildPortalRequest("ADMIN", "DEMO", "936"));
    std::string faultMessage;
    // A method the service does not know is answered with a fault, which the client library raises
    // as an exception. Its text is kept and examined after the server has stopped.
    try {
        CallWebServiceThrough(KV_CALLWEBSERVICE_FILE, url, "PORTAL.getUser", BuildPortalRequest("ADMIN", "DEMO", "936"));
    } catch (const Exception& error) {
        faultMessage = error.what();
    }
    // Stop makes Serve return so that join can finish. The checks come after it because a failing
    // ASSERT leaves the function, and destroying a thread that is still joinable ends the whole
    // program.
    server.Stop();
    serving.join();

    // Everything up to the end of the XML declaration is cut off, so StatusCode gets the text that
    // follows it.
    EXPECT_EQ(StatusCode(answer.substr(answer.find("?>") + 2)), "0");
    const std::vector<TPortalUser> users = ParsePortalUsers(answer);
    const std::vector<TPortalUserRow> expected = ActiveUsers();
    ASSERT_EQ(users.size(), expected.size());
    EXPECT_EQ(users.front().Code, expected.front().Id);
    EXPECT_EQ(users.front().Name, expected.front().Name);
    EXPECT_NE(faultMessage.find("HTTP status 500"), std::string::npos) << faultMessage;
    EXPECT_NE(faultMessage.find("PORTAL.getUser"), std::string::npos) << faultMessage;
}

TEST_F(PortalTest, TheProgramServesTheConfiguredAddressAndStopsOnSigterm)
{
    // The program reads its address and start-up setting from the database, so both rows are
    // written before it is started. The port was free when asked for and is bound only later, by
    // the program.
    const std::string url = "http://127.0.0.1:" + std::to_string(kvtest::FreePort()) + "/Portal/Service";
    database->Execute("UPDATE KVCINTMA SET MA003 = ? WHERE MA001 = 'Portal WS'", {erpdb::SqlText(url)});
    database->Execute("UPDATE KVCINTMA SET MA003 = 'Y' WHERE MA001 = 'StartupPortal'");

    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(KV_PORTAL_PROGRAM, {"--if-startup"});
    // The first output is the sign that the program is up, so the web service is not called before
    // it. Merged channels let an error message end the wait too and show up in the failure text.
    ASSERT_TRUE(program.waitForReadyRead(20000)) << program.readAll().toStdString();
    const std::string started = program.readAll().toStdString();
    EXPECT_NE(started.find(url), std::string::npos) << started;

    const std::string answer = CallWebServiceThrough(KV_CALLWEBSERVICE_FILE, url, "PORTAL.getAllUser",
                                                     BuildPortalRequest("ADMIN", "DEMO", "936"));
    EXPECT_EQ(ParsePortalUsers(answer).size(), ActiveUsers().size());

    // On Unix terminate sends SIGTERM. A process killed by the signal would be reported as
    // CrashExit, so NormalExit with code 0 shows that the program caught it and shut down by
    // itself.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
}

TEST_F(PortalTest, TheRunCommandsStartEndsAtOnceWhileThePortalIsNotStartedUp)
{
    // StartupPortal is left as the demo has it, unlike in the test before. An address is
    // configured, so it is the start-up setting and not a missing address that makes the program
    // end, with code 0 and no output.
    database->Execute("UPDATE KVCINTMA SET MA003 = 'http://127.0.0.1:1/Portal' WHERE MA001 = 'Portal WS'");
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(KV_PORTAL_PROGRAM, {"--if-startup", "--stop-with-parent"});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAll().toStdString(), "");
}

} // namespace
