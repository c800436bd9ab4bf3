#pragma once
// A demo installation generated once per test program in a temporary folder, spanning a revision
// of the standard costs (202501), opened read-only on its company database.
#include "erp/db/Database.h"
#include "erp/db/DemoGenerator.h"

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

inline std::unique_ptr<kv::erpdb::TConnection> OpenDemo()
{
    auto connection = kv::erpdb::TConnection::OpenFolder(DemoFolder(), kv::erpdb::TOpenMode::ReadOnly);
    connection->UseCompany(kv::erpdb::DemoDbName);
    return connection;
}

} // namespace kvtest
