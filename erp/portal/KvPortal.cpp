// kvportal: the portal's web service for the installation named by the registry. It listens on
// the address of the installation's "Portal WS" setting (KVCINTMA), or on the one given with
// --listen, and stops cleanly on SIGTERM or SIGINT.
//
//   --if-startup         serve only when the installation's "StartupPortal" setting is "Y";
//                        otherwise end at once, successfully (for the installation's run command)
//   --stop-with-parent   stop when the process that started it ends
#include "erp/common/InstallationDatabase.h"
#include "erp/portal/PortalServer.h"
#include "support/AlertLog.h"

#include <QtCore/QCoreApplication>

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <string>
#include <thread>

namespace {

using namespace kv;

constexpr const char* Usage = "usage: kvportal [--listen http://HOST:PORT/PATH] [--if-startup] [--stop-with-parent]\n";

std::string Setting(const erpdb::TConnectionSettings& database, const std::string& name)
{
    const auto connection = erpdb::TConnection::Open(database, erpdb::TOpenMode::ReadOnly);
    const erpdb::TRows rows = connection->Select("SELECT MA003 FROM KVCINTMA WHERE MA001 = ?", {erpdb::SqlText(name)});
    return rows.empty() ? std::string() : erpdb::TextOf(rows[0][0]);
}

void Log(const std::string& text)
{
    WriteLog("kvportal", text, "D");
    std::cout << "kvportal: " << text << std::endl;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::string address;
    bool ifStartup = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--listen" && i + 1 < argc)
            address = argv[++i];
        else if (argument == "--if-startup")
            ifStartup = true;
        else if (argument == "--stop-with-parent") {
            const pid_t parent = getppid();
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                return 0; // the parent has gone already
        } else {
            std::cerr << Usage;
            return 2;
        }
    }

    // The signals are taken by a thread of their own; every other thread has them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        const erpdb::TConnectionSettings database = erp::ReadInstallationDatabase();
        if (ifStartup && Setting(database, "StartupPortal") != "Y")
            return 0;
        if (address.empty())
            address = Setting(database, "Portal WS");
        if (address.empty()) {
            std::cerr << "kvportal: the installation sets no portal address (KVCINTMA \"Portal WS\"); give one "
                         "with --listen\n";
            return 1;
        }
        portal::TListenAddress listen;
        std::string error;
        if (!portal::ParseListenAddress(address, listen, error)) {
            std::cerr << "kvportal: " << error << "\n";
            return 1;
        }
        portal::TPortalServer server(database);
        const int port = server.Bind(listen.Host, listen.Port, listen.Path);
        if (port < 0) {
            std::cerr << "kvportal: cannot listen on " << listen.Host << ":" << listen.Port << "\n";
            return 1;
        }
        std::thread watcher([&server, &stopSignals] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            server.Stop();
        });
        Log("serving " + erp::DescribeDatabase(database) + " at http://" + listen.Host + ":" + std::to_string(port)
            + listen.Path);
        server.Serve();
        // Serve also ends without a signal when listening fails; the watcher is then woken.
        pthread_kill(watcher.native_handle(), SIGTERM);
        watcher.join();
        Log("stopped");
    } catch (const std::exception& failure) {
        LogException(&failure, "kvportal", "starting the portal service");
        std::cerr << "kvportal: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
