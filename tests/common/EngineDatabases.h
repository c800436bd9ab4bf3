#pragma once
// An installation's databases on either engine, for tests that run on both: a temporary folder
// for SQLite, a fresh database of the program's throwaway PostgreSQL cluster for PostgreSQL, whose
// own text order is a language's (ICU "en-US") as on a usual server, so that only what the schema
// says keeps comparisons binary.
//
//     class MyTest : public ::testing::TestWithParam<kv::erpdb::TEngine> { ... };
//     INSTANTIATE_TEST_SUITE_P(Engines, MyTest, kvtest::BothEngines, kvtest::EngineName);
//     ...
//     kvtest::EngineDatabases databases(GetParam());
//     auto connection = databases.Open(kv::erpdb::TOpenMode::Create, "DEMO");
#include "common/PostgresCluster.h"
#include "erp/db/Database.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kvtest {

class EngineDatabases {
public:
    explicit EngineDatabases(kv::erpdb::TEngine engine)
    {
        if (engine == kv::erpdb::TEngine::PostgreSQL) {
            settings_ = PostgresCluster::Shared().NewDatabase("en-US");
        } else {
            folder_ = std::make_unique<QTemporaryDir>();
            settings_.Folder = folder_->path().toStdString();
        }
    }

    const kv::erpdb::TConnectionSettings& Settings() const { return settings_; }
    kv::erpdb::TEngine Engine() const { return settings_.Engine; }

    /// A connection in the mode, with the company's database in use unless company is "".
    std::unique_ptr<kv::erpdb::TConnection> Open(kv::erpdb::TOpenMode mode, const std::string& company = "") const
    {
        auto connection = kv::erpdb::TConnection::Open(settings_, mode);
        if (!company.empty())
            connection->UseCompany(company);
        return connection;
    }

private:
    std::unique_ptr<QTemporaryDir> folder_;
    kv::erpdb::TConnectionSettings settings_;
};

inline const auto BothEngines = ::testing::Values(kv::erpdb::TEngine::SQLite, kv::erpdb::TEngine::PostgreSQL);

/// The engine as a test name's suffix: "SQLite", "PostgreSQL".
inline std::string EngineName(const ::testing::TestParamInfo<kv::erpdb::TEngine>& info)
{
    return info.param == kv::erpdb::TEngine::SQLite ? "SQLite" : "PostgreSQL";
}

} // namespace kvtest
