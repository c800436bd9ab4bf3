#include "erp/common/JobWorkerLock.h"

#include "platform/os/Exception.h"
#include "platform/os/Files.h"
#include "platform/os/IniFile.h"
#include "platform/os/Library.h"
#include "platform/os/StrUtils.h"
#include "support/TessaroINI.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::erp {

namespace {

constexpr const char* LockFileName = "kvjobworker.lock";
constexpr const char* DefaultProgram = "kvjobworker";

// Hands the error number to the starting process through the report pipe.
void ReportStartError(int pipe, int error)
{
    [[maybe_unused]] const ssize_t written = ::write(pipe, &error, sizeof error);
}

// Starts the program without arguments as a process of its own session that the system adopts
// (so nobody has to wait for it), in this process's environment and folder. It starts with no
// signal blocked and the stop signals at their default action, whatever the calling thread
// blocks: the daemons' threads block SIGTERM and SIGINT for sigwait, and a blocked signal stays
// blocked across exec, so a worker started from such a thread could not be stopped. Between
// fork and exec only async-signal-safe calls are made, the process having other threads.
void StartDetached(const std::string& program)
{
    const std::string path = program.find('/') == std::string::npos
                                 ? QStandardPaths::findExecutable(QString::fromStdString(program)).toStdString()
                                 : program;
    if (path.empty())
        throw Exception("The job worker " + program + " cannot be started: it is not on the PATH");
    char* const arguments[] = {const_cast<char*>(path.c_str()), nullptr};
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        throw Exception("The job worker " + program + " cannot be started: " + std::strerror(errno));
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t worker = ::fork();
        if (worker == 0) {
            sigset_t none;
            sigemptyset(&none);
            ::signal(SIGTERM, SIG_DFL);
            ::signal(SIGINT, SIG_DFL);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execv(path.c_str(), arguments);
        }
        if (worker <= 0)
            ReportStartError(report[1], errno);
        ::_exit(0);
    }
    const int forkError = errno;
    ::close(report[1]);
    int error = 0;
    ssize_t got = 0;
    if (child > 0) {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        // Nothing comes through the pipe once exec closed it: the program runs.
        do
            got = ::read(report[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
    } else {
        error = forkError;
        got = sizeof error;
    }
    ::close(report[0]);
    if (got > 0)
        throw Exception("The job worker " + program + " cannot be started: " + std::strerror(error));
}

} // namespace

std::string JobWorkerLockPath(const erpdb::TConnectionSettings& settings)
{
    const std::string folder = settings.Engine == erpdb::TEngine::SQLite ? settings.Folder : TTessaroIniS().ServerPath();
    return IncludeTrailingPathDelimiter(folder) + LockFileName;
}

TJobWorkerLock::TJobWorkerLock(std::string path) : path_(std::move(path)) {}

TJobWorkerLock::~TJobWorkerLock()
{
    if (handle_ >= 0)
        ::close(handle_);
}

bool TJobWorkerLock::TryAcquire()
{
    if (held_)
        return true;
    if (handle_ < 0) {
        handle_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (handle_ < 0)
            throw Exception("The job worker lock " + path_ + " cannot be opened: " + std::strerror(errno));
    }
    held_ = ::flock(handle_, LOCK_EX | LOCK_NB) == 0;
    if (held_) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        if (::ftruncate(handle_, 0) != 0 || ::pwrite(handle_, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size()))
            throw Exception("The job worker lock " + path_ + " cannot be written: " + std::strerror(errno));
    }
    return held_;
}

bool TJobWorkerLock::IsHeld(const std::string& path)
{
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool free = ::flock(handle, LOCK_SH | LOCK_NB) == 0;
    ::close(handle);
    return !free;
}

int TJobWorkerLock::HolderProcess(const std::string& path)
{
    if (!IsHeld(path))
        return 0;
    return StrToIntDef(Trim(ReadTextFile(path)), 0);
}

std::string JobWorkerProgram()
{
    const std::string configured = Trim(TIniFile(TTessaroIniS().IniFileName()).ReadString("Job Worker", "Program", ""));
    if (!configured.empty())
        return configured;
    static const int here = 0;
    return ExtractFilePath(GetModuleFileName(&here)) + DefaultProgram;
}

bool StartJobWorkerIfIdle(const std::string& lockPath, const std::string& program)
{
    if (TJobWorkerLock::IsHeld(lockPath))
        return false;
    StartDetached(program);
    return true;
}

} // namespace kv::erp
