// The work centre against the application server daemon kvappserver on loopback with TLS: the
// client configuration names the server ("localhost", so not this machine's own objects) and the
// CA that signed its certificate; a script logs in, opens WKOR52 and submits a background job,
// which the report server stores through the daemon, in the session of the logged-in user. The
// transport a login installs refuses a wrong password with the connection's message.
#include "ReportInstallation.h"
#include "erp/appserver/TestCertificates.h"

#include "host/AppServerLogin.h"
#include "platform/net/SocketConnection.h"
#include "platform/ole/Dispatch.h"

#include <gmock/gmock.h>

#include <QtCore/QProcess>

#include <chrono>
#include <filesystem>
#include <string>

namespace kvtest {
namespace {

using kv::erpdb::SqlText;
using ::testing::HasSubstr;

class RemoteServerScript : public ::testing::Test {
protected:
    RemoteServerScript()
    {
        // "localhost" is looked up with the system's resolver: gRPC's own (c-ares) keeps a few
        // bytes to the end of the process, which the leak check of the sanitizer run would take
        // for the client's.
        demo.Install().SetEnv("GRPC_DNS_RESOLVER", "native");
        const TTestCertificates& certificates = TestCertificates();
        demo.WriteServerIni("[Job Worker]\nProgram=/bin/true\n\n[App Server]\nAddress=127.0.0.1\nPort=0\nCertificate="
                            + certificates.ServerCertificate + "\nKey=" + certificates.ServerKey + "\n");
        daemon.setProcessEnvironment(demo.Environment());
        daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon.start(KV_APPSERVER_FILE, {});
        port = ServingPort();
        TempInstallation::WriteFile(demo.Root() + "/client/TessaroC.ini",
                                    "[CodePage]\nUICodePage=936\n\n[Server Information]\nComputerName=localhost\n"
                                    "ServerPort=" + std::to_string(port) + "\nCaCertificateFile="
                                        + certificates.CaCertificate
                                        + "\n\n[WorkDLLPath]\nPackage=" KV_REPORT_MODULE_DIR "/\n");
    }
    ~RemoteServerScript() override
    {
        kv::SetAppServerTransport(nullptr);
        StopDaemon();
    }

    // The port from the daemon's "serving on" line; 0 when it does not come within 30 seconds.
    int ServingPort()
    {
        std::string output;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (output.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
            if (daemon.waitForReadyRead(1000))
                output += daemon.readAllStandardOutput().toStdString();
        const std::string prefix = "kvappserver: serving on 127.0.0.1:";
        if (output.rfind(prefix, 0) != 0) {
            ADD_FAILURE() << "kvappserver did not start: " << output << daemon.readAllStandardError().toStdString();
            return 0;
        }
        return std::stoi(output.substr(prefix.size()));
    }
    void StopDaemon()
    {
        if (daemon.state() == QProcess::NotRunning)
            return;
        daemon.terminate();
        if (!daemon.waitForFinished(10000))
            daemon.kill();
        daemon.waitForFinished(10000);
    }
    // What the daemon wrote to its logs in the installation.
    std::string DaemonLog() const
    {
        std::string text;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(demo.Root()))
            if (entry.path().filename().string().rfind("Alert_kvappserver_", 0) == 0)
                text += TempInstallation::ReadFile(entry.path().string());
        return text;
    }

    ReportInstallation demo;
    QProcess daemon;
    int port = 0;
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

    const std::string log = DaemonLog();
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
    EXPECT_THAT(DaemonLog(), HasSubstr("Login refused: \"ADMIN\" from "));
}

} // namespace
} // namespace kvtest
