#pragma once
// A throw-away client installation with the demo databases: the registry store names its
// client and server folders and the libraries serving the outside components' ProgIDs (at first
// the manager and the report server from the test module); the client's package folder holds the test
// modules (or another folder); the server configuration names the SQLite files kvdemo made. The databases are made once per test program and copied for each
// installation, so every test starts from the same bytes.
#include "common/TempInstallation.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

class DemoInstallation {
public:
    /// The ProgIDs and the libraries that serve them.
    using TClasses = std::vector<std::pair<std::string, std::string>>;

    explicit DemoInstallation(const std::string& packageFolder = KV_TEST_PACKAGE_DIR,
                              const TClasses& classes = {{"VarlenWorkCenter.Manager", KV_TEST_MODULE_FILE},
                                                         {"ReportCounterS.dmReportCounter", KV_TEST_MODULE_FILE}})
    {
        const std::string root = install_.Root();
        std::string registry = "Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_LOCAL_MACHINE\\Software\\KVC\\Tessaro]\n"
                               "\"ClientPath\"=\"" + root + "/client/\"\n"
                               "\"ServerPath\"=\"" + root + "/server/\"\n";
        for (const auto& [progId, library] : classes)
            registry += "\n[HKEY_CLASSES_ROOT\\" + progId + "\\InprocServer32]\n@=\"" + library + "\"\n";
        TempInstallation::WriteFile(root + "/registry/installation.reg", registry);
        TempInstallation::WriteFile(root + "/client/TessaroC.ini",
                                    "[CodePage]\nUICodePage=936\n\n[Server Information]\nComputerName=127.0.0.1\n"
                                    "\n[WorkDLLPath]\nPackage=" + packageFolder + "/\n");
        TempInstallation::WriteFile(root + "/server/TessaroS.ini",
                                    "[DBE Setting]\nMainDBType=SQLite\nMainDBName=Data\n");
        std::filesystem::copy(DemoDatabases(), DataFolder(), std::filesystem::copy_options::recursive);
    }

    const std::string& Root() const { return install_.Root(); }
    std::string DataFolder() const { return install_.Root() + "/server/Data"; }
    std::string RegistryFolder() const { return install_.Root() + "/registry"; }
    TempInstallation& Install() { return install_; }

    /// The bytes of both database files, to tell whether anything changed them.
    std::string DatabaseBytes() const
    {
        return TempInstallation::ReadFile(DataFolder() + "/KVSYS.sqlite")
               + TempInstallation::ReadFile(DataFolder() + "/DEMO.sqlite");
    }

private:
    // The folder of the databases kvdemo made for this test program.
    static std::string DemoDatabases()
    {
        static QTemporaryDir folder;
        static const bool made = [] {
            QProcess kvdemo;
            kvdemo.setStandardOutputFile(QProcess::nullDevice());
            kvdemo.start(KV_KVDEMO_FILE, {"--folder", folder.path()});
            return kvdemo.waitForFinished(120000) && kvdemo.exitCode() == 0;
        }();
        EXPECT_TRUE(made) << "kvdemo failed";
        return folder.path().toStdString();
    }

    TempInstallation install_;
};

} // namespace kvtest
