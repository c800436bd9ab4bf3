#pragma once
// The lock that lets one job worker at a time work on an installation's databases, and the
// start of a worker when a job comes in and none is working.
//
// The lock is an exclusive advisory lock (flock) on the file "kvjobworker.lock" in the
// installation's data folder (the SQLite folder; for PostgreSQL the server folder). The system
// releases it when its holder ends, however it ends, so a worker that was killed never keeps
// the next one out. The holder writes its process id into the file. On PostgreSQL the lock keeps
// one worker per machine only: workers on other machines share the database's queue (see
// erp/jobworker/JobRunner.h).
//
// The worker program is the one the server configuration names,
//
//     [Job Worker]
//     Program=/opt/erp/bin/kvjobworker
//
// or else "kvjobworker" in the folder of the library or program asking for it. It is started
// without a shell and without arguments, in the environment of the process that starts it, in a
// session of its own, with no signal blocked even when the starting thread blocks some (the
// application server's threads block the stop signals), so that SIGTERM stops it.
#include "erp/db/Database.h"

#include <string>

namespace kv::erp {

/// The lock file of the installation whose databases the settings name.
std::string JobWorkerLockPath(const erpdb::TConnectionSettings& settings);

class TJobWorkerLock {
public:
    explicit TJobWorkerLock(std::string path);
    TJobWorkerLock(const TJobWorkerLock&) = delete;
    TJobWorkerLock& operator=(const TJobWorkerLock&) = delete;
    ~TJobWorkerLock();

    /// Takes the lock if nobody holds it; whether this object holds it now. Raises Exception
    /// when the lock file cannot be opened or made.
    bool TryAcquire();
    bool Held() const { return held_; }

    /// Whether some process holds the lock at this moment (false when the file does not exist).
    static bool IsHeld(const std::string& path);
    /// The process id the holder wrote; 0 when nobody holds the lock.
    static int HolderProcess(const std::string& path);

private:
    std::string path_;
    int handle_ = -1;
    bool held_ = false;
};

/// The worker program of the installation's configuration.
std::string JobWorkerProgram();

/// Starts the program unless a worker holds the lock; whether it was started. Raises Exception
/// when it cannot be started.
bool StartJobWorkerIfIdle(const std::string& lockPath, const std::string& program);

} // namespace kv::erp
