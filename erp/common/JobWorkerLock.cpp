#include "erp/common/JobWorkerLock.h"

#include "platform/os/Exception.h"
#include "platform/os/Files.h"
#include "platform/os/IniFile.h"
#include "platform/os/Library.h"
#include "platform/os/StrUtils.h"
#include "support/TessaroINI.h"

#include <QtCore/QProcess>
#include <QtCore/QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kv::erp {

namespace {

constexpr const char* LockFileName = "kvjobworker.lock";
constexpr const char* DefaultProgram = "kvjobworker";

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
    if (!QProcess::startDetached(QString::fromStdString(program), {}))
        throw Exception("The job worker " + program + " cannot be started");
    return true;
}

} // namespace kv::erp
