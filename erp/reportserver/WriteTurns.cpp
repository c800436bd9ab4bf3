/*
 * Runs the work in a transaction, on SQLite after waiting for a lock shared by the whole process.
 */
#include "erp/reportserver/WriteTurns.h"

#include "erp/db/Database.h"

#include <mutex>

namespace kv::reportserver {

void RunWriteTransaction(erpdb::TConnection& connection, const std::function<void()>& work,
                         std::chrono::milliseconds maxTurnWait)
{
    if (connection.Engine() != erpdb::TEngine::SQLite) {
        connection.RunInTransaction(work);
        return;
    }
    static std::timed_mutex turns;
    std::unique_lock turn(turns, std::defer_lock);
    (void)turn.try_lock_for(maxTurnWait);
    // The lock, if it was obtained, is released on return and on an exception.
    connection.RunInTransaction(work);
}

} // namespace kv::reportserver
