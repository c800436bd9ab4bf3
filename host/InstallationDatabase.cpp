/*
 * Turns the server configuration into connection settings for SQLite or PostgreSQL.
 * InstallationDatabase checks in turn that there is a server folder, that the settings came as an
 * array and that a database is named, and only then picks the builder by the database type. The
 * builders rely on those checks and read row 0 of the cells by the column constants.
 */
#include "host/InstallationDatabase.h"

#include "platform/os/Files.h"
#include "platform/os/StrUtils.h"
#include "support/TessaroINI.h"

#include <string>

namespace kv {

namespace {

// Cells of the main database's row of DBSettings.
constexpr int UserCell = 1;
constexpr int PasswordCell = 2;
constexpr int TypeCell = 3;
constexpr int NameCell = 4;
constexpr int ServerCell = 5;

erpdb::TConnectionSettings SQLiteSettings(const std::string& serverPath, const std::string& name)
{
    erpdb::TConnectionSettings settings;
    settings.Engine = erpdb::TEngine::SQLite;
    // The two parts are joined without adding a separator: "/srv/kv/" and "Data" give
    // "/srv/kv/Data".
    settings.Folder = IsAbsolutePath(name) ? NativePath(name) : serverPath + NativePath(name);
    return settings;
}

erpdb::TConnectionSettings PostgreSqlSettings(const Variant& cells)
{
    erpdb::TConnectionSettings settings;
    settings.Engine = erpdb::TEngine::PostgreSQL;
    settings.DatabaseName = VarToStr(cells(0, NameCell));
    settings.UserName = VarToStr(cells(0, UserCell));
    settings.Password = VarToStr(cells(0, PasswordCell));
    std::string server = VarToStr(cells(0, ServerCell));
    // "db.example.com:5433" gives the host "db.example.com" and the port 5433. Without a colon the
    // port keeps the default of TConnectionSettings.
    if (const auto colon = server.rfind(':'); colon != std::string::npos) {
        if (!TryStrToInt(server.substr(colon + 1), settings.Port))
            throw Exception("The database server \"" + server + "\" has no valid port ([DBE Setting] MainServerName)");
        server.erase(colon);
    }
    settings.Host = server;
    return settings;
}

} // namespace

erpdb::TConnectionSettings InstallationDatabase()
{
    const TTessaroIniS configuration;
    if (configuration.ServerPath().empty())
        throw Exception("The installation has no server folder (registry value ServerPath)");
    const Variant& cells = configuration.DBSettings();
    // This has to come before the first cells(0, ...), which needs an array to index.
    if (!cells.IsArray())
        throw Exception("The server configuration " + configuration.IniFileName() + " cannot be read");
    const std::string type = VarToStr(cells(0, TypeCell));
    const std::string name = Trim(VarToStr(cells(0, NameCell)));
    // An empty name would otherwise make SQLiteSettings return the server folder itself.
    if (name.empty())
        throw Exception("The server configuration " + configuration.IniFileName()
                        + " names no database ([DBE Setting] MainDBName)");
    if (SameText(type, "SQLITE"))
        return SQLiteSettings(configuration.ServerPath(), name);
    if (SameText(type, "POSTGRESQL"))
        return PostgreSqlSettings(cells);
    throw Exception("The database type \"" + type + "\" of " + configuration.IniFileName()
                    + " is not supported ([DBE Setting] MainDBType: SQLITE or POSTGRESQL)");
}

} // namespace kv
