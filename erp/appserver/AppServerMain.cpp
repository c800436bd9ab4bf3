// kvappserver: the application server of an installation. It serves the server objects of its
// registry (the report server "ReportCounterS.dmReportCounter" among them) to client machines
// over gRPC, as its server configuration's [App Server] section says (AppServerSettings.h),
// one session per login, until SIGTERM or SIGINT. Once it listens it writes
// "kvappserver: serving on <address>:<port>" to standard output. It logs to the installation's
// named log "kvappserver".
#include "erp/appserver/AppServerService.h"
#include "erp/appserver/AppServerSettings.h"
#include "support/AlertLog.h"

#include <grpcpp/grpcpp.h>

#include <QtCore/QCoreApplication>

#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

using namespace kv;
using namespace kv::appserver;

void Log(const std::string& line)
{
    if (!WriteLog("kvappserver", line, "D"))
        std::cerr << line << '\n';
}

std::string ReadPemFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in || bytes.str().empty())
        throw EAppServerSettingsError("The file \"" + path + "\" cannot be read");
    return bytes.str();
}

std::shared_ptr<grpc::ServerCredentials> CredentialsOf(const TAppServerSettings& settings)
{
    if (settings.PlainText)
        return grpc::InsecureServerCredentials();
    grpc::SslServerCredentialsOptions ssl;
    ssl.pem_key_cert_pairs.push_back({ReadPemFile(settings.KeyFile), ReadPemFile(settings.CertificateFile)});
    return grpc::SslServerCredentials(ssl);
}

int WaitForStopSignal()
{
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    int signal = 0;
    sigwait(&stop, &signal);
    return signal;
}

int Serve()
{
    const TAppServerSettings settings = ReadAppServerSettings();
    TSessionTable sessions(settings.SessionTimeout, settings.Sessions);
    TLoginPolicy policy;
    policy.TokenLifetime = settings.TokenLifetime;
    policy.Failures = settings.LoginFailures;
    policy.PasswordChecks = settings.PasswordChecks;
    TAppServerService service(sessions, CheckInstallationLogin, Log, policy);
    grpc::ServerBuilder builder;
    int port = 0;
    const std::string address = settings.Address + ":" + std::to_string(settings.Port);
    builder.AddListeningPort(address, CredentialsOf(settings), &port);
    ConfigureServerChannel(builder);
    builder.RegisterService(&service);
    const std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
    if (!server || port == 0)
        throw Exception("Cannot listen on " + address);
    std::cout << "kvappserver: serving on " << settings.Address << ":" << port << std::endl;
    Log("Serving on " + settings.Address + ":" + std::to_string(port) + (settings.PlainText ? " in plain text" : " with TLS"));
    WaitForStopSignal();
    Log("Stopping");
    // Ended sessions finish their Watch calls, which the shutdown would otherwise cancel as if
    // their clients had gone.
    sessions.EndAll();
    server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(2));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The stop signals are taken by sigwait; every thread started from here on blocks them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    QCoreApplication application(argc, argv);
    try {
        return Serve();
    } catch (const std::exception& error) {
        Log(std::string("The application server ends: ") + error.what());
        std::cerr << "kvappserver: " << error.what() << '\n';
        return 1;
    }
}
