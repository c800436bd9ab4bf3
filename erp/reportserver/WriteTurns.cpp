#include "erp/reportserver/WriteTurns.h"

#include "erp/db/Database.h"

#include <mutex>

namespace kv::reportserver {

void RunWriteTransaction(erpdb::TConnection& connection, const std::function<void()>& work)
{
    if (connection.Engine() != erpdb::TEngine::SQLite || connection.InTransaction()) {
        connection.RunInTransaction(work);
        return;
    }
    // Recursive: a writer in its turn may write through a second connection of its thread.
    static std::recursive_mutex turns;
    const std::lock_guard turn(turns);
    connection.RunInTransaction(work);
}

} // namespace kv::reportserver
