#pragma once
// The write transactions of the report server's job and plan stores.
//
// SQLite lets one connection write at a time and makes the others wait by polling with pauses
// that grow to a tenth of a second. With many sessions of one application server writing at
// once, a writer can keep missing its chance while others get in again and again, until its
// busy time-out runs out and its job or plan is refused with "database is locked"; a plan save,
// which reads before it writes, is even refused at once when another connection writes at that
// moment. So on SQLite the store's write transactions of every connection of this process take
// turns on one lock: the waiting ones sleep until the writer before them is done, and only one
// at a time meets the writers of other processes (the job worker) at the database. A writer
// that has not had its turn within MaxTurnWait (another process keeping the database locked
// while the writers before it wait out their busy time-outs) writes without it: a write waits at
// most that long for its turn and then the engine's busy time-out. On PostgreSQL the
// engine queues writers on its row locks itself, and the transaction just runs.
#include <chrono>
#include <functional>

namespace kv::erpdb {
class TConnection;
}

namespace kv::reportserver {

/// The longest wait for a turn.
inline constexpr std::chrono::seconds MaxTurnWait{10};

/// Runs work in a transaction of the connection (RunInTransaction), on SQLite in its turn among
/// the write transactions of this process, or without it after maxTurnWait. Not for use inside
/// a transaction or a turn of this thread.
void RunWriteTransaction(erpdb::TConnection& connection, const std::function<void()>& work,
                         std::chrono::milliseconds maxTurnWait = MaxTurnWait);

} // namespace kv::reportserver
