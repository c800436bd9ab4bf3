#pragma once
// Where the report installation's client finds its report server: created in the work centre
// itself (the configured address "127.0.0.1"), or on the application server daemon kvappserver,
// which the installation then runs on loopback with TLS and the test certificates, reached as
// "localhost". Scripts that run on both take the place as their parameter and stay one text.
//
// Jobs submitted in either place start the installation's job worker, the real kvjobworker,
// from the report server object: in the work centre's process here, in the daemon's there. The
// worker works until it is stopped; StopJobWorkers ends the workers of an installation.
#include "ReportInstallation.h"
#include "common/AppServerProcess.h"
#include "erp/appserver/TestCertificates.h"

#include "erp/common/JobWorkerLock.h"

#include <QtCore/QProcess>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

namespace kvtest {

enum class TServerPlace { Local, Remote };

inline std::string PlaceName(const ::testing::TestParamInfo<TServerPlace>& info)
{
    return info.param == TServerPlace::Local ? "LocalServer" : "ApplicationServer";
}

/// kvappserver on the installation, on a port of its choosing on 127.0.0.1 with TLS, the
/// client's configuration pointing at it; stopped when it goes.
class AppServerDaemon {
public:
    /// The server configuration gets moreSections and the daemon's own section.
    AppServerDaemon(ReportInstallation& demo, const std::string& moreSections) : demo_(demo)
    {
        // "localhost" is looked up with the system's resolver: gRPC's own (c-ares) keeps a few
        // bytes to the end of the process, which the leak check of the sanitizer run would take
        // for the client's.
        demo.Install().SetEnv("GRPC_DNS_RESOLVER", "native");
        const TTestCertificates& certificates = TestCertificates();
        demo.WriteServerIni(moreSections + "\n[App Server]\nAddress=127.0.0.1\nPort=0\nCertificate="
                            + certificates.ServerCertificate + "\nKey=" + certificates.ServerKey + "\n");
        process_ = std::make_unique<AppServerProcess>(KV_APPSERVER_FILE, demo.Environment());
        demo.ReachServerAt("localhost", Port(), certificates.CaCertificate);
    }
    AppServerDaemon(const AppServerDaemon&) = delete;
    AppServerDaemon& operator=(const AppServerDaemon&) = delete;

    /// The port it serves on; 0 when it did not start.
    int Port() const { return process_->Port(); }

    /// What it wrote to its logs in the installation.
    std::string Log() const { return AppServerProcess::Log(demo_.Root()); }

private:
    const ReportInstallation& demo_;
    std::unique_ptr<AppServerProcess> process_;
};

/// The server configuration's section that makes the report server start the real job worker,
/// which looks for due jobs five times a second.
inline std::string RealJobWorkerSection()
{
    return "[Job Worker]\nProgram=" KV_JOB_WORKER_FILE "\nPollSeconds=0.2\n";
}

/// Ends the job workers working on the installation: the one holding its worker lock, and any
/// that was waiting for the lock and took it then. Fails the test when one does not stop.
inline void StopJobWorkers(const ReportInstallation& demo)
{
    const std::string lock = demo.DataFolder() + "/kvjobworker.lock";
    // A waiting worker takes a lock given up within one poll of 0.2 seconds.
    while (QTest::qWaitFor([&] { return kv::erp::TJobWorkerLock::IsHeld(lock); }, 1000)) {
        const int worker = kv::erp::TJobWorkerLock::HolderProcess(lock);
        if (worker > 0)
            ::kill(worker, SIGTERM);
        if (!QTest::qWaitFor([&] { return !kv::erp::TJobWorkerLock::IsHeld(lock); }, 30000)) {
            ADD_FAILURE() << "the job worker " << worker << " did not stop";
            return;
        }
    }
}

/// A report installation whose report server is in the place given.
class PlacedInstallation {
public:
    /// moreServerSections go into the server configuration before the daemon starts.
    explicit PlacedInstallation(TServerPlace place, const std::string& moreServerSections = "")
    {
        if (place == TServerPlace::Remote)
            daemon_ = std::make_unique<AppServerDaemon>(demo_, moreServerSections);
        else
            demo_.WriteServerIni(moreServerSections);
    }
    ~PlacedInstallation() { StopJobWorkers(demo_); }
    PlacedInstallation(const PlacedInstallation&) = delete;
    PlacedInstallation& operator=(const PlacedInstallation&) = delete;

    ReportInstallation& Demo() { return demo_; }
    const ReportInstallation& Demo() const { return demo_; }
    /// The daemon; nullptr when the report server is local.
    AppServerDaemon* Daemon() const { return daemon_.get(); }
    /// Whether the place is ready: the daemon serving when there is one.
    bool Ready() const { return !daemon_ || daemon_->Port() != 0; }

private:
    ReportInstallation demo_;
    std::unique_ptr<AppServerDaemon> daemon_;
};

} // namespace kvtest
