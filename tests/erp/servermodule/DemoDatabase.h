#pragma once
// A demo installation generated once per test program in a temporary folder, spanning a revision
// of the standard costs (202501), opened read-only on its company database; on PostgreSQL, the same
// demo in a database of the test program's throwaway cluster.
#include "erp/db/Database.h"
#include "erp/db/DemoGenerator.h"

#include "common/PostgresCluster.h"

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace kvtest {

inline const std::string& DemoFolder()
{
    static QTemporaryDir folder;
    static const std::string path = [] {
        kv::erpdb::TDemoOptions options;
        options.Months = 14;
        options.OrdersPerMonth = 20;
        kv::erpdb::GenerateDemo(folder.path().toStdString(), options, false);
        return folder.path().toStdString();
    }();
    return path;
}

/// The same demo in a database of the program's PostgreSQL cluster, generated on first use.
inline const kv::erpdb::TConnectionSettings& PostgresDemo()
{
    static const kv::erpdb::TConnectionSettings settings = [] {
        const kv::erpdb::TConnectionSettings made = PostgresCluster::Shared().NewDatabase("en-US");
        kv::erpdb::TDemoOptions options;
        options.Months = 14;
        options.OrdersPerMonth = 20;
        kv::erpdb::GenerateDemo(made, options, false);
        return made;
    }();
    return settings;
}

inline std::unique_ptr<kv::erpdb::TConnection> OpenDemo(kv::erpdb::TEngine engine = kv::erpdb::TEngine::SQLite)
{
    auto connection = engine == kv::erpdb::TEngine::SQLite
                          ? kv::erpdb::TConnection::OpenFolder(DemoFolder(), kv::erpdb::TOpenMode::ReadOnly)
                          : kv::erpdb::TConnection::Open(PostgresDemo(), kv::erpdb::TOpenMode::ReadOnly);
    connection->UseCompany(kv::erpdb::DemoDbName);
    return connection;
}

} // namespace kvtest
