#pragma once
// The installation the manager's tests run in: the demo databases, generated once per test
// program, and for each test a fresh installation (registry store, TessaroC.ini, TessaroS.ini)
// whose server configuration names them and whose registry names the manager's library for
// "VarlenWorkCenter.Manager".
#include "erp/db/Database.h"
#include "erp/db/DemoGenerator.h"
#include "platform/ole/ComObj.h"

#include "common/TempInstallation.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <filesystem>
#include <functional>
#include <string>

namespace kvtest {

/// The folder of the demo databases as generated (never written by the tests).
inline const std::string& DemoFolder()
{
    static QTemporaryDir* dir = [] {
        auto* made = new QTemporaryDir();
        kv::erpdb::GenerateDemo(made->path().toStdString(), kv::erpdb::TDemoOptions(), false);
        return made;
    }();
    static const std::string folder = dir->path().toStdString();
    return folder;
}

/// A copy of the demo databases that tests may change; made afresh for each call.
class DemoCopy {
public:
    DemoCopy()
    {
        folder_ = dir_.path().toStdString();
        for (const char* file : {"/KVSYS.sqlite", "/DEMO.sqlite"})
            std::filesystem::copy_file(DemoFolder() + file, folder_ + file);
    }
    const std::string& Folder() const { return folder_; }
    /// A writable connection with the demo company.
    std::unique_ptr<kv::erpdb::TConnection> Open() const
    {
        auto connection = kv::erpdb::TConnection::OpenFolder(folder_, kv::erpdb::TOpenMode::ReadWrite);
        connection->UseCompany(kv::erpdb::DemoDbName);
        return connection;
    }

private:
    QTemporaryDir dir_;
    std::string folder_;
};

/// A read-only connection to the demo databases, for the expected values.
inline kv::erpdb::TConnection& DemoConnection()
{
    static const std::unique_ptr<kv::erpdb::TConnection> connection = [] {
        auto opened = kv::erpdb::TConnection::OpenFolder(DemoFolder(), kv::erpdb::TOpenMode::ReadOnly);
        opened->UseCompany(kv::erpdb::DemoDbName);
        return opened;
    }();
    return *connection;
}

/// A test whose installation serves the demo databases.
class ManagerTest : public ::testing::Test {
protected:
    ManagerTest()
    {
        client_ = install_.Root() + "/client/";
        server_ = install_.Root() + "/server/";
        install_.SetEnv("KV_ANSI_CODEPAGE", "936");
        install_.WriteTessaroKey(client_, server_);
        TempInstallation::WriteFile(install_.Root() + "/registry/classes.reg",
                                    "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\VarlenWorkCenter.Manager\\InprocServer32]\n"
                                    "@=\"" KV_MANAGER_LIBRARY "\"\n");
        UseDatabaseFolder(DemoFolder());
        SetInterfaceCodePage("936");
    }

    /// Points the server configuration at SQLite databases in the folder.
    void UseDatabaseFolder(const std::string& folder)
    {
        WriteServerIni("[DBE Setting]\nMainDBType=SQLite\nMainDBName=" + folder + "\n");
    }
    void WriteServerIni(const std::string& text) { TempInstallation::WriteFile(server_ + "TessaroS.ini", text); }
    void SetInterfaceCodePage(const std::string& codePage)
    {
        TempInstallation::WriteFile(client_ + "TessaroC.ini", "[CodePage]\nUICodePage=" + codePage + "\n");
    }

    static kv::Variant NewManager() { return kv::CreateOleObject("VarlenWorkCenter.Manager"); }
    /// The object a Com_ operation of a new manager hands out.
    static kv::Variant HandedOut(const char* operation) { return kv::OleInvoke(NewManager(), operation); }

    /// The message of the automation error the call raises; "" when it raises none.
    static std::string ErrorOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const kv::EOleError& error) {
            return error.Message();
        }
        return "";
    }

    TempInstallation install_;
    std::string client_;
    std::string server_;
};

/// The texts of a one-dimensional array.
inline std::vector<std::string> TextsOf(const kv::Variant& array)
{
    std::vector<std::string> texts;
    for (int i = kv::VarArrayLowBound(array, 1); i <= kv::VarArrayHighBound(array, 1); ++i)
        texts.push_back(kv::VarToStr(array[i]));
    return texts;
}

} // namespace kvtest
