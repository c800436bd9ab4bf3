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
// at a time meets the writers of other processes (the job worker) at the database. On
// PostgreSQL the engine queues writers on its row locks itself, and the transaction just runs.
#include <functional>

namespace kv::erpdb {
class TConnection;
}

namespace kv::reportserver {

/// Runs work in a transaction of the connection (RunInTransaction), on SQLite in its turn among
/// the write transactions of this process. Inside a transaction of the connection already, work
/// joins that transaction at once.
void RunWriteTransaction(erpdb::TConnection& connection, const std::function<void()>& work);

} // namespace kv::reportserver
