// kvjobworker: the job worker of an installation. It takes the installation's worker lock
// (waiting while another worker holds it; on PostgreSQL the lock is the machine's, and workers on
// other machines share the queue), marks what a dead worker left running as failed,
// and then runs the report server's background jobs as they fall due, looking for due jobs
// every [Job Worker] PollSeconds (5 when not set) of the server configuration, until SIGTERM or
// SIGINT; a run going on then is finished and recorded first. "--once" makes one pass and ends.
// It logs to the installation's named log "kvjobworker".
#include "erp/common/InstallationDatabase.h"
#include "erp/common/JobWorkerLock.h"
#include "erp/db/Database.h"
#include "erp/jobworker/JobRunner.h"
#include "platform/os/IniFile.h"
#include "platform/os/StrUtils.h"
#include "support/AlertLog.h"
#include "support/TessaroINI.h"

#include <QtCore/QCoreApplication>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <unistd.h>

namespace {

using namespace kv;

std::atomic<bool> stopRequested{false};
int stopPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    stopRequested = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

void InstallStopHandlers()
{
    if (::pipe(stopPipe) != 0)
        throw Exception(std::string("No pipe for the stop signal: ") + std::strerror(errno));
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

// Waits up to the time or until a stop signal came; whether one came.
bool WaitForStop(int milliseconds)
{
    pollfd wait{stopPipe[0], POLLIN, 0};
    while (!stopRequested) {
        const int ready = ::poll(&wait, 1, milliseconds);
        if (ready >= 0 || errno != EINTR)
            break;
    }
    return stopRequested;
}

void Log(const std::string& line)
{
    if (!WriteLog("kvjobworker", line, "D"))
        std::cerr << line << '\n';
}

int PollMilliseconds()
{
    double seconds = 0;
    const std::string text = Trim(TIniFile(TTessaroIniS().IniFileName()).ReadString("Job Worker", "PollSeconds", ""));
    return TryStrToFloat(text, seconds) && seconds > 0 ? static_cast<int>(seconds * 1000) : 5000;
}

int Work(bool once)
{
    const erpdb::TConnectionSettings settings = erp::ReadInstallationDatabase();
    erp::TJobWorkerLock lock(erp::JobWorkerLockPath(settings));
    const int poll = PollMilliseconds();
    if (!lock.TryAcquire()) {
        Log("Another job worker is working on " + erp::DescribeDatabase(settings) + "; waiting");
        while (!lock.TryAcquire()) {
            if (WaitForStop(poll))
                return 0;
        }
    }
    auto connection = erpdb::TConnection::Open(settings, erpdb::TOpenMode::ReadWrite);
    const TTessaroIniS server;
    jobworker::TNoticeChannels channels;
    channels.Delivery = jobworker::ReadDeliverySettings();
    channels.DefaultLanguage = jobworker::LanguageOfCodePage(server.UICodePage());
    const std::vector<std::string> folders = server.WorkDLLPath();
    jobworker::TJobRunner runner(
        *connection,
        [&](const std::string& program, const Variant& callArray) {
            return jobworker::RunServerModule(folders, program, callArray);
        },
        channels, server.UICodePage(), jobworker::ReportOutputFolder(*connection, server.ServerPath()), Log);
    Log("Working on " + erp::DescribeDatabase(settings) + " as " + runner.WorkerName());
    runner.RecoverInterrupted(Now());
    while (!stopRequested) {
        runner.RunDueJobs(Now(), [] { return stopRequested.load(); });
        // A connection the database server has dropped does not come back: the worker ends,
        // and one started afresh (the report server starts one with the next job) takes over.
        connection->Select("SELECT 1");
        if (once || WaitForStop(poll))
            break;
    }
    Log("Stopped");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool once = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--once") == 0) {
            once = true;
        } else {
            std::cerr << "usage: kvjobworker [--once]\n";
            return 2;
        }
    }
    QCoreApplication application(argc, argv);
    try {
        InstallStopHandlers();
        return Work(once);
    } catch (const std::exception& error) {
        Log(std::string("The job worker ends: ") + error.what());
        std::cerr << "kvjobworker: " << error.what() << '\n';
        return 1;
    }
}
