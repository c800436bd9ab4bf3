#pragma once
// Who a job worker is, and whether it still lives, for workers on several machines sharing one
// PostgreSQL database.
//
// A worker has a name, "<host>/<process id>/<random part>", and a key; both go with each job it
// claims (KVCJW). On PostgreSQL the worker holds, for its whole life, the session-level advisory
// lock on the pair (WorkerLockClass, key) on its own connection. The engine drops a session's
// locks when its connection ends, however the worker ended (stopped, killed, its machine gone),
// so a key whose lock can be taken belongs to a worker that is gone, and the runs its claims
// name were left unfinished. A worker takes a key that no live worker holds and no claim names,
// so a key never stands for two workers.
//
// A worker whose connection breaks loses its lock with it, and its runs are taken as
// interrupted by the other workers; the worker itself ends after its pass (kvjobworker), as it
// could not write them anyway.
#include <functional>
#include <string>

namespace kv::erpdb {
class TConnection;
}

namespace kv::jobworker {

/// The first half of the job workers' advisory lock keys, which keeps them apart from other
/// advisory locks on the database.
inline constexpr int WorkerLockClass = 0x4B564A57;

/// "<host>/<process id>/<8 hex digits>": a name no other worker has.
std::string NewWorkerName();

/// The liveness lock of a worker on its connection (PostgreSQL), held from construction to
/// destruction.
class TWorkerPresence {
public:
    /// Takes the lock of a fresh key. Raises EDatabaseError when the engine fails, Exception
    /// when no free key turns up.
    explicit TWorkerPresence(erpdb::TConnection& connection);
    TWorkerPresence(const TWorkerPresence&) = delete;
    TWorkerPresence& operator=(const TWorkerPresence&) = delete;
    ~TWorkerPresence();

    int Key() const { return key_; }

    /// Runs work while holding the lock of another worker's key, so that no other worker
    /// handles that worker's claims at the same time; whether that worker was gone (work not run
    /// when it lives). The lock is given back after work, also when work raises.
    static bool WhileGone(erpdb::TConnection& connection, int key, const std::function<void()>& work);

private:
    erpdb::TConnection& connection_;
    int key_ = 0;
};

} // namespace kv::jobworker
