#include "erp/jobworker/WorkerPresence.h"

#include "erp/db/Database.h"
#include "platform/os/Exception.h"
#include "platform/os/StrUtils.h"
#include "platform/os/SysInfo.h"

#include <random>

#include <unistd.h>

namespace kv::jobworker {

using erpdb::SqlInt;

namespace {

// Random keys taken in turn until one is free; a clash is rare, a hundred in a row means
// something else is wrong.
constexpr int KeyAttempts = 100;

std::mt19937& RandomSource()
{
    thread_local std::mt19937 source{std::random_device{}()};
    return source;
}

bool TryLock(erpdb::TConnection& connection, int key)
{
    const erpdb::TRows rows = connection.Select(
        "SELECT CASE WHEN pg_try_advisory_lock(CAST(? AS INTEGER), CAST(? AS INTEGER)) THEN 1 ELSE 0 END",
        {SqlInt(WorkerLockClass), SqlInt(key)});
    return erpdb::IntOf(rows.front()[0]) == 1;
}

void Unlock(erpdb::TConnection& connection, int key)
{
    connection.Select("SELECT pg_advisory_unlock(CAST(? AS INTEGER), CAST(? AS INTEGER))",
                      {SqlInt(WorkerLockClass), SqlInt(key)});
}

bool NamedByClaims(erpdb::TConnection& connection, int key)
{
    return erpdb::IntOf(connection.Select("SELECT COUNT(*) FROM KVCJW WHERE JW004 = ?", {SqlInt(key)}).front()[0]) > 0;
}

} // namespace

std::string NewWorkerName()
{
    const auto randomPart = static_cast<unsigned>(RandomSource()());
    return GetComputerName() + "/" + std::to_string(::getpid()) + "/" + Format("%.8x", randomPart);
}

TWorkerPresence::TWorkerPresence(erpdb::TConnection& connection) : connection_(connection)
{
    for (int attempt = 0; attempt < KeyAttempts; ++attempt) {
        const int key = static_cast<int>(RandomSource()());
        if (!TryLock(connection_, key))
            continue;
        // A claim naming the key is a gone worker's, still to be recovered: not a key to reuse.
        if (NamedByClaims(connection_, key)) {
            Unlock(connection_, key);
            continue;
        }
        key_ = key;
        return;
    }
    throw Exception("No free job worker key was found in " + std::to_string(KeyAttempts) + " attempts");
}

TWorkerPresence::~TWorkerPresence()
{
    try {
        Unlock(connection_, key_);
    } catch (const std::exception&) {
        // The connection is gone, and the lock with it.
    }
}

bool TWorkerPresence::WhileGone(erpdb::TConnection& connection, int key, const std::function<void()>& work)
{
    if (!TryLock(connection, key))
        return false;
    try {
        work();
    } catch (...) {
        Unlock(connection, key);
        throw;
    }
    Unlock(connection, key);
    return true;
}

} // namespace kv::jobworker
