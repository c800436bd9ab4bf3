// The work centre against the application server daemon kvappserver on loopback with TLS: the
// client configuration names the server ("localhost", so not this machine's own objects) and the
// CA that signed its certificate; a script logs in, opens WKOR52 and submits a background job,
// which the report server stores through the daemon, in the session of the logged-in user. The
// transport a login installs refuses a wrong password with the connection's message. With the
// report server away from this machine the screen offers no direct query and no design.
#include "ServerPlaces.h"

#include "host/AppServerLogin.h"
#include "platform/net/SocketConnection.h"
#include "platform/ole/Dispatch.h"

#include <gmock/gmock.h>

#include <string>

namespace kvtest {
namespace {

using kv::erpdb::SqlText;
using ::testing::HasSubstr;

class RemoteServerScript : public ::testing::Test {
protected:
    ~RemoteServerScript() override { kv::SetAppServerTransport(nullptr); }

    ReportInstallation demo;
    AppServerDaemon daemon{demo, "[Job Worker]\nProgram=/bin/true\n"};
    int port = daemon.Port();
};

TEST_F(RemoteServerScript, TheConditionFormSubmitsItsJobThroughTheApplicationServer)
{
    ASSERT_NE(port, 0);
    const ScriptRun run = demo.RunScript("login DEMO ADMIN\n"
                                         "open WKOR52\n"
                                         "set sp01.edBegin.Text \"2025/01\"\n"
                                         "set sp01.edFinal.Text \"2025/03\"\n"
                                         "answer OK\n"
                                         "click btnOk\n",
                                         "admin");
    ASSERT_EQ(run.ExitCode, 0) << run.Err << run.Out;
    const std::string mark = "作业编号：";
    const std::size_t at = run.Out.find(mark);
    ASSERT_NE(at, std::string::npos) << run.Out;
    const std::string job = run.Out.substr(at + mark.size(), 8);
    EXPECT_EQ(demo.Scalar("SELECT JB004 || ' ' || JB002 FROM KVCJB WHERE JB001 = ?", {SqlText(job)}), "ADMIN WKOR52");

    const std::string log = daemon.Log();
    EXPECT_THAT(log, HasSubstr("Login: \"ADMIN\" from ")) << "the job came through the daemon";
    EXPECT_THAT(log, ::testing::Not(HasSubstr("admin"))) << "no password in the log";
}

TEST_F(RemoteServerScript, TheLoginsTransportReachesTheServerAndRefusesAWrongPassword)
{
    ASSERT_NE(port, 0);
    const auto connect = [&] {
        kv::TSocketConnection connection(nullptr);
        connection.SetHost("localhost");
        connection.SetPort(port);
        connection.SetServerName("ReportCounterS.dmReportCounter");
        connection.Open();
        return connection.AppServer();
    };
    kv::InstallAppServerTransport("ADMIN", "admin");
    EXPECT_EQ(kv::OleInvoke(connect(), "SQLType").AsInteger(), 0);

    kv::InstallAppServerTransport("ADMIN", "wrong");
    try {
        connect();
        ADD_FAILURE() << "a wrong password connected";
    } catch (const kv::ESocketConnectionError& error) {
        EXPECT_THAT(error.Message(), HasSubstr("The user code or the password is wrong"));
    }
    EXPECT_THAT(daemon.Log(), HasSubstr("Login refused: \"ADMIN\" from "));
}

// Direct query and design run the server module on this machine, so the screen offers them only
// when the report server is here.
class ServerPlaceScript : public ::testing::TestWithParam<TServerPlace> {};

TEST_P(ServerPlaceScript, TheDirectQueryAndTheDesignAreOfferedOnlyWithTheServerOnThisMachine)
{
    PlacedInstallation place(GetParam());
    ASSERT_TRUE(place.Ready());
    const ScriptRun run = place.Demo().RunScript("login DEMO ADMIN\n"
                                                 "open WKOR52\n"
                                                 "get btnQuery.Enabled\n"
                                                 "get btnDesign.Enabled\n"
                                                 "get btnOk.Enabled\n"
                                                 "close\n",
                                                 "admin");
    ASSERT_EQ(run.ExitCode, 0) << run.Err << run.Out;
    const std::string offered = GetParam() == TServerPlace::Local ? "True" : "False";
    EXPECT_NE(run.Out.find("get btnQuery.Enabled = \"" + offered + "\"\nget btnDesign.Enabled = \"" + offered
                           + "\"\nget btnOk.Enabled = \"True\"\n"),
              std::string::npos)
        << run.Out;
}

INSTANTIATE_TEST_SUITE_P(Places, ServerPlaceScript, ::testing::Values(TServerPlace::Local, TServerPlace::Remote),
                         PlaceName);

} // namespace
} // namespace kvtest
