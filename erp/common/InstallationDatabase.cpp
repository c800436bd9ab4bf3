/*
 * Turns the first row of the server configuration's settings into connection settings for SQLite
 * or PostgreSQL. ReadInstallationDatabase first makes sure the configuration was read, then lets
 * the database type choose ReadSqlite or ReadPostgreSql, which fill in the fields their engine
 * needs. A required value that is missing or unusable raises EInstallationError, so no half-filled
 * settings are returned.
 */
#include "erp/common/InstallationDatabase.h"

#include "platform/os/Files.h"
#include "platform/os/IniFile.h"
#include "platform/os/StrUtils.h"
#include "support/AlertLog.h"
#include "support/TessaroINI.h"

namespace kv::erp {

namespace {

const char* const Section = "DBE Setting";

std::string Setting(const TTessaroIniS& ini, int column)
{
    // The columns used below are 1 user name, 3 database type, 4 database name or folder and 5
    // server name. Trimming makes an entry of blanks count as missing.
    return Trim(ini.DBSettings()(0, column).AsString());
}

// Where the configuration stands, for the errors: "/srv/erp/TessaroS.ini [DBE Setting]".
std::string Where(const TTessaroIniS& ini)
{
    return ini.IniFileName() + " [" + Section + "]";
}

void ReadSqlite(const TTessaroIniS& ini, erpdb::TConnectionSettings& settings)
{
    const std::string folder = NativePath(Setting(ini, 4));
    if (folder.empty())
        throw EInstallationError("No SQLite database folder is configured: MainDBName is empty in " + Where(ini));
    // A relative folder is joined without adding a separator, so this relies on ServerPath ending
    // in one: "/srv/erp/" and "Data" give "/srv/erp/Data".
    settings.Folder = ExpandFileName(IsAbsolutePath(folder) ? folder : ini.ServerPath() + folder);
}

int ReadPort(const TTessaroIniS& ini)
{
    // The port comes straight from the ini file, not from DBSettings. Only a missing or blank
    // entry takes the default; "0" or "abc" raises an error.
    const std::string text = Trim(TIniFile(ini.IniFileName()).ReadString(Section, "MainServerPort", ""));
    if (text.empty())
        return DefaultPostgreSqlPort;
    int port = 0;
    if (!TryStrToInt(text, port) || port < 1 || port > 65535)
        throw EInstallationError("MainServerPort \"" + text + "\" in " + Where(ini) + " is not a port number");
    return port;
}

void ReadPostgreSql(const TTessaroIniS& ini, erpdb::TConnectionSettings& settings)
{
    settings.Host = Setting(ini, 5);
    if (settings.Host.empty())
        throw EInstallationError("No PostgreSQL server is configured: MainServerName is empty in " + Where(ini));
    settings.DatabaseName = Setting(ini, 4);
    if (settings.DatabaseName.empty())
        throw EInstallationError("No PostgreSQL database is configured: MainDBName is empty in " + Where(ini));
    settings.Port = ReadPort(ini);
    settings.UserName = Setting(ini, 1);
    // Read without Setting, because trimming would change a password that begins or ends with a
    // blank.
    settings.Password = ini.DBSettings()(0, 2).AsString();
    // The marker stands in place of a password that could not be unscrambled; without this test it
    // would be sent to the server as the password.
    if (settings.Password == PasswordErrorMarker)
        throw EInstallationError("MainPassword in " + Where(ini) + " is not in the scrambled form");
}

} // namespace

erpdb::TConnectionSettings ReadInstallationDatabase()
{
    const TTessaroIniS ini;
    if (!ini.ReadSucceeded()) {
        if (ini.ErrorCode() == "E;000015")
            throw EInstallationError(std::string("The installation's registry key HKEY_LOCAL_MACHINE\\")
                                     + TessaroRegistryKey + " cannot be read");
        throw EInstallationError(std::string("The installation's registry key HKEY_LOCAL_MACHINE\\")
                                 + TessaroRegistryKey + " names no server folder (ServerPath)");
    }
    erpdb::TConnectionSettings settings;
    const std::string type = Setting(ini, 3);
    if (SameText(type, "SQLite")) {
        settings.Engine = erpdb::TEngine::SQLite;
        ReadSqlite(ini, settings);
    } else if (SameText(type, "PostgreSQL")) {
        settings.Engine = erpdb::TEngine::PostgreSQL;
        ReadPostgreSql(ini, settings);
    } else {
        // A missing MainDBType ends here as well, shown as an empty type.
        throw EInstallationError("The database type \"" + type + "\" (MainDBType in " + Where(ini)
                                 + ") is not served: use SQLite or PostgreSQL");
    }
    return settings;
}

std::string DescribeDatabase(const erpdb::TConnectionSettings& settings)
{
    if (settings.Engine == erpdb::TEngine::SQLite)
        return "SQLite databases in " + settings.Folder;
    std::string text = "PostgreSQL database " + settings.DatabaseName + " on " + settings.Host + ":"
                       + std::to_string(settings.Port);
    // ReadPostgreSql accepts an empty user name, in which case the " as " part is left out.
    if (!settings.UserName.empty())
        text += " as " + settings.UserName;
    return text;
}

} // namespace kv::erp
