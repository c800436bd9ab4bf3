// Where the installation's databases are: the [DBE Setting] section of its server configuration.
#include "erp/common/InstallationDatabase.h"
#include "support/TessaroINI.h"

#include "common/TempInstallation.h"

#include <gtest/gtest.h>

namespace kv::erp {
namespace {

using kvtest::TempInstallation;

// Fixture with a temporary installation for each test. The constructor records the server folder
// in the registry key, a test writes TessaroS.ini into that folder, and ReadInstallationDatabase
// then finds the file through the key. Both have to be in place before reading.
class InstallationDatabase : public ::testing::Test {
protected:
    InstallationDatabase()
    {
        // Ends in a slash, so file names and relative database folders are simply appended.
        server = install.Root() + "/server/";
        install.WriteTessaroKey(install.Root() + "/client/", server);
    }
    // Puts the section header in front of the given lines, which bring their own line ends. With
    // no lines, the section exists but has no keys.
    void WriteServerIni(const std::string& lines)
    {
        TempInstallation::WriteFile(server + "TessaroS.ini", "[DBE Setting]\n" + lines);
    }
    // The error ReadInstallationDatabase raises, "" when it raises none.
    static std::string ReadingError()
    {
        // Catches EInstallationError alone; an exception of another type escapes and fails the
        // test.
        try {
            ReadInstallationDatabase();
            return "";
        } catch (const EInstallationError& error) {
            return error.Message();
        }
    }

    TempInstallation install;
    std::string server;
};

TEST_F(InstallationDatabase, SqliteFolderIsTakenBelowTheServerFolderUnlessAbsolute)
{
    // The last row shows the dots being resolved: the server folder is <root>/server/, so
    // "../shared/data" climbs to <root> and gives <root>/shared/data.
    const struct {
        const char* name;
        std::string value;
        std::string folder;
    } rows[] = {
        {"relative", "Data", server + "Data"},
        {"written with backslashes", "Data\\DEMO", server + "Data/DEMO"},
        {"absolute", "/srv/erp/data", "/srv/erp/data"},
        {"dots removed", "../shared/data", install.Root() + "/shared/data"},
    };
    for (const auto& row : rows) {
        // The type is written in lower case here and as "SQLite" further down; both must select
        // the same engine.
        WriteServerIni("MainDBType=sqlite\nMainDBName=" + row.value + "\n");
        const erpdb::TConnectionSettings settings = ReadInstallationDatabase();
        EXPECT_EQ(settings.Engine, erpdb::TEngine::SQLite) << row.name;
        EXPECT_EQ(settings.Folder, row.folder) << row.name;
        EXPECT_EQ(DescribeDatabase(settings), "SQLite databases in " + row.folder) << row.name;
    }
}

TEST_F(InstallationDatabase, PostgreSqlSettingsWithTheScrambledPassword)
{
    // The file holds the scrambled form alone. Reading must give back the plain text exactly,
    // semicolon included, which needs the same key on both sides.
    const std::string scrambled = ScramblePassword("s3cret;pw", InstallationPasswordKey());
    // The server name is written with a blank on either side and must come out as "db1".
    WriteServerIni("MainDBType=PostgreSQL\nMainDBName=erp\nMainServerName= db1 \nMainServerPort=6543\n"
                   "MainUserName=erpuser\nMainPassword=" + scrambled + "\n");
    const erpdb::TConnectionSettings settings = ReadInstallationDatabase();
    EXPECT_EQ(settings.Engine, erpdb::TEngine::PostgreSQL);
    EXPECT_EQ(settings.Host, "db1");
    EXPECT_EQ(settings.Port, 6543);
    EXPECT_EQ(settings.DatabaseName, "erp");
    EXPECT_EQ(settings.UserName, "erpuser");
    EXPECT_EQ(settings.Password, "s3cret;pw");
    // The description names the database, server, port and user but must reveal neither form of
    // the password; npos means the text was not found.
    const std::string description = DescribeDatabase(settings);
    EXPECT_EQ(description, "PostgreSQL database erp on db1:6543 as erpuser");
    EXPECT_EQ(description.find("s3cret"), std::string::npos);
    EXPECT_EQ(description.find(scrambled), std::string::npos);
}

TEST_F(InstallationDatabase, PostgreSqlPortDefaultsTo5432)
{
    // There is no port, user or password line, and none of these gaps is an error. The type in
    // capitals is accepted too.
    WriteServerIni("MainDBType=POSTGRESQL\nMainDBName=erp\nMainServerName=db1\n");
    EXPECT_EQ(ReadInstallationDatabase().Port, DefaultPostgreSqlPort);
}

TEST_F(InstallationDatabase, IncompleteConfigurationsNameWhatIsWrong)
{
    const std::string where = server + "TessaroS.ini [DBE Setting]";
    // Each message names the offending key and the file it stands in. "54x" must be rejected
    // whole, not read as 54, and 70000 lies above 65535, the highest TCP port. Without a type line
    // the reader supplies MSSQL, which is then refused like any other engine not served.
    const struct {
        const char* name;
        std::string lines;
        std::string error;
    } rows[] = {
        {"no type: the reader's default", "",
         "The database type \"MSSQL\" (MainDBType in " + where + ") is not served: use SQLite or PostgreSQL"},
        {"other type", "MainDBType=Oracle\n",
         "The database type \"Oracle\" (MainDBType in " + where + ") is not served: use SQLite or PostgreSQL"},
        {"no SQLite folder", "MainDBType=SQLite\n",
         "No SQLite database folder is configured: MainDBName is empty in " + where},
        {"no PostgreSQL server", "MainDBType=PostgreSQL\nMainDBName=erp\n",
         "No PostgreSQL server is configured: MainServerName is empty in " + where},
        {"no PostgreSQL database", "MainDBType=PostgreSQL\nMainServerName=db1\n",
         "No PostgreSQL database is configured: MainDBName is empty in " + where},
        {"port not a number", "MainDBType=PostgreSQL\nMainDBName=erp\nMainServerName=db1\nMainServerPort=54x\n",
         "MainServerPort \"54x\" in " + where + " is not a port number"},
        {"port out of range", "MainDBType=PostgreSQL\nMainDBName=erp\nMainServerName=db1\nMainServerPort=70000\n",
         "MainServerPort \"70000\" in " + where + " is not a port number"},
        {"password in the clear", "MainDBType=PostgreSQL\nMainDBName=erp\nMainServerName=db1\nMainPassword=plain\n",
         "MainPassword in " + where + " is not in the scrambled form"},
    };
    for (const auto& row : rows) {
        WriteServerIni(row.lines);
        EXPECT_EQ(ReadingError(), row.error) << row.name;
    }
}

TEST_F(InstallationDatabase, AMissingInstallationIsAnError)
{
    // Replaces the constructor's key with one that has a client folder but no ServerPath. That the
    // key is there and lacks a value is reported differently from a key that cannot be read, which
    // the second half checks.
    install.WriteTessaroKey(install.Root() + "/client/");
    EXPECT_EQ(ReadingError(), "The installation's registry key HKEY_LOCAL_MACHINE\\Software\\KVC\\Tessaro "
                              "names no server folder (ServerPath)");
    install.WriteRegistry("", "");
    EXPECT_EQ(ReadingError(),
              "The installation's registry key HKEY_LOCAL_MACHINE\\Software\\KVC\\Tessaro cannot be read");
}

} // namespace
} // namespace kv::erp
