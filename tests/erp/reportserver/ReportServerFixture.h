#pragma once
// A client installation whose registry names the report server library for its ProgID and whose
// server configuration points at a demo database of its own and names a job worker that does
// nothing (so no worker changes the jobs a test looks at), and the report server created as
// the report forms create it: CreateOleObject("ReportCounterS.dmReportCounter"), called by name
// with variant arguments.
#include "erp/db/Database.h"
#include "erp/db/DemoGenerator.h"
#include "platform/ole/ComObj.h"

#include "common/TempInstallation.h"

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

class ReportServerTest : public ::testing::Test {
protected:
    ReportServerTest()
    {
        const std::string serverFolder = install.Root() + "/server/";
        dataFolder = serverFolder + "Data";
        install.WriteTessaroKey(install.Root() + "/client/", serverFolder);
        TempInstallation::WriteFile(install.Root() + "/registry/classes.reg",
                                    "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\ReportCounterS.dmReportCounter\\InprocServer32]\n"
                                    "@=\"" KV_REPORT_SERVER_FILE "\"\n");
        TempInstallation::WriteFile(serverFolder + "TessaroS.ini",
                                    "[DBE Setting]\nMainDBType=SQLite\nMainDBName=Data\n"
                                    "[Job Worker]\nProgram=/bin/true\n");
        std::filesystem::create_directories(dataFolder);
        for (const char* file : {kv::erpdb::SystemDatabaseFile, "DEMO.sqlite"})
            std::filesystem::copy_file(DemoTemplateFolder() + "/" + file, dataFolder + "/" + file);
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
            database_ = kv::erpdb::TConnection::OpenFolder(dataFolder);
        return *database_;
    }
    /// The value of a query that gives one row and one column.
    std::string Scalar(const std::string& sql, const kv::erpdb::TValues& values = {})
    {
        const kv::erpdb::TRows rows = Database().Select(sql, values);
        return rows.empty() ? std::string("<no row>") : kv::erpdb::TextOf(rows.front()[0]);
    }

    TempInstallation install;
    std::string dataFolder;
    kv::Variant server;

private:
    std::unique_ptr<kv::erpdb::TConnection> database_;
};

} // namespace kvtest
