#pragma once
// A client installation whose registry names the report server library for its ProgID and whose
// server configuration points at a demo database of its own (SQLite, or PostgreSQL on the test
// program's throwaway cluster) and names a job worker that does nothing (so no worker changes
// the jobs a test looks at), and the report server created as the report forms create it:
// CreateOleObject("ReportCounterS.dmReportCounter"), called by name with variant arguments.
#include "erp/db/Database.h"
#include "erp/db/DemoGenerator.h"
#include "platform/ole/ComObj.h"

#include "common/EngineDatabases.h"
#include "common/PostgresCluster.h"
#include "common/TempInstallation.h"
#include "support/TessaroINI.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

/// The demo databases, generated once for the test program and copied for each test: every test
/// starts on the same fresh generated data.
inline const std::string& DemoTemplateFolder()
{
    static QTemporaryDir folder;
    static const bool generated = [] {
        kv::erpdb::TDemoOptions options;
        options.Months = 2;
        options.OrdersPerMonth = 20;
        kv::erpdb::GenerateDemo(folder.path().toStdString(), options, false);
        return true;
    }();
    (void)generated;
    static const std::string path = folder.path().toStdString();
    return path;
}

/// The demo databases on the program's PostgreSQL cluster, generated once like the SQLite ones;
/// each test gets a copy.
inline const std::string& PostgresDemoTemplate()
{
    static const std::string name = [] {
        const kv::erpdb::TConnectionSettings settings = PostgresCluster::Shared().NewDatabase("en-US");
        kv::erpdb::TDemoOptions options;
        options.Months = 2;
        options.OrdersPerMonth = 20;
        kv::erpdb::GenerateDemo(settings, options, false);
        return settings.DatabaseName;
    }();
    return name;
}

/// A client installation with the report server over a fresh copy of the demo databases on an
/// engine: SQLite files in the server folder's "Data", or a PostgreSQL database of the program's
/// cluster named by the server configuration (MainDBType=PostgreSQL, the password scrambled).
class ReportServerInstallation {
protected:
    explicit ReportServerInstallation(kv::erpdb::TEngine engine = kv::erpdb::TEngine::SQLite)
    {
        const std::string serverFolder = install.Root() + "/server/";
        dataFolder = serverFolder + "Data";
        install.WriteTessaroKey(install.Root() + "/client/", serverFolder);
        TempInstallation::WriteFile(install.Root() + "/registry/classes.reg",
                                    "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\ReportCounterS.dmReportCounter\\InprocServer32]\n"
                                    "@=\"" KV_REPORT_SERVER_FILE "\"\n");
        databaseLines = "MainDBType=SQLite\nMainDBName=Data\n";
        if (engine == kv::erpdb::TEngine::PostgreSQL) {
            settings = PostgresCluster::Shared().NewDatabaseFrom(PostgresDemoTemplate());
            databaseLines = "MainDBType=PostgreSQL\nMainDBName=" + settings.DatabaseName + "\nMainServerName="
                            + settings.Host + "\nMainServerPort=" + std::to_string(settings.Port) + "\nMainUserName="
                            + settings.UserName + "\nMainPassword="
                            + kv::ScramblePassword(settings.Password, kv::InstallationPasswordKey()) + "\n";
        } else {
            settings.Folder = dataFolder;
            std::filesystem::create_directories(dataFolder);
            for (const char* file : {kv::erpdb::SystemDatabaseFile, "DEMO.sqlite"})
                std::filesystem::copy_file(DemoTemplateFolder() + "/" + file, dataFolder + "/" + file);
        }
        TempInstallation::WriteFile(serverFolder + "TessaroS.ini",
                                    "[DBE Setting]\n" + databaseLines + "[Job Worker]\nProgram=/bin/true\n");
        server = kv::CreateOleObject("ReportCounterS.dmReportCounter");
    }

    /// Calls an operation of the server; the arguments are passed by reference.
    kv::Variant Call(const std::string& name, std::vector<kv::Variant> args = {})
    {
        return kv::OleInvoke(server, name, args);
    }
    /// The message of the error the call raises; "" when it raises none.
    std::string CallError(const std::string& name, std::vector<kv::Variant> args = {})
    {
        try {
            kv::OleInvoke(server, name, args);
        } catch (const kv::EOleException& error) {
            return error.Message();
        }
        return "";
    }
    std::string ErrorDescript() { return Call("ErrorDescript").AsString(); }

    /// A connection of the test's own to the installation's system database.
    kv::erpdb::TConnection& Database()
    {
        if (!database_)
            database_ = kv::erpdb::TConnection::Open(settings, kv::erpdb::TOpenMode::ReadWrite);
        return *database_;
    }
    /// The value of a query that gives one row and one column.
    std::string Scalar(const std::string& sql, const kv::erpdb::TValues& values = {})
    {
        const kv::erpdb::TRows rows = Database().Select(sql, values);
        return rows.empty() ? std::string("<no row>") : kv::erpdb::TextOf(rows.front()[0]);
    }

    /// Removes the installation's system database, and the reason the server then gives.
    std::string RemoveSystemDatabase()
    {
        database_.reset();
        kv::erpdb::RemoveDatabases(settings, {});
        const std::string place = settings.Engine == kv::erpdb::TEngine::SQLite
                                      ? dataFolder + "/" + kv::erpdb::SystemDatabaseFile
                                      : kv::erpdb::PostgreSqlSystemSchema;
        return "The system database \"" + place + "\" does not exist";
    }

    TempInstallation install;
    std::string dataFolder;
    /// Where the installation's databases are, and the lines of the server configuration's
    /// [DBE Setting] section that say so.
    kv::erpdb::TConnectionSettings settings;
    std::string databaseLines;
    kv::Variant server;

private:
    std::unique_ptr<kv::erpdb::TConnection> database_;
};

/// The report server over the SQLite demo.
class ReportServerTest : public ::testing::Test, public ReportServerInstallation {};

/// The report server over the demo on each engine of the test's parameter.
class ReportServerEngineTest : public ::testing::TestWithParam<kv::erpdb::TEngine>, public ReportServerInstallation {
protected:
    ReportServerEngineTest() : ReportServerInstallation(GetParam()) {}
};

} // namespace kvtest
