#pragma once
// Where an installation keeps its ERP databases. The server configuration of the installation
// ("TessaroS.ini" in the folder of the registry value "ServerPath", or in the user's profile
// folder below it) names them in its [DBE Setting] section:
//
//     [DBE Setting]
//     MainDBType=SQLite        ; or PostgreSQL (any case)
//     MainDBName=Data          ; SQLite: the folder holding KVSYS.sqlite and "<DbName>.sqlite",
//                              ;   absolute or relative to ServerPath
//                              ; PostgreSQL: the database holding the "kvsys" and company schemas
//     MainServerName=db1       ; PostgreSQL: the server's host
//     MainServerPort=5432      ; PostgreSQL: the server's port (5432 when missing)
//     MainUserName=erp         ; PostgreSQL: the user
//     MainPassword=KV1:...     ; PostgreSQL: the user's password in the scrambled form that
//                              ;   ScramblePassword (support/TessaroINI.h) makes
//
// The password exists in the clear only inside the settings handed to the database layer:
// DescribeDatabase, which is what logs and messages name, leaves it out.
#include "erp/db/Database.h"
#include "platform/os/Exception.h"

#include <string>

namespace kv::erp {

/// The installation's configuration does not say where its databases are.
class EInstallationError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EInstallationError"; }
};

/// The PostgreSQL port used when the configuration gives none.
inline constexpr int DefaultPostgreSqlPort = 5432;

/// The installation's database settings, read afresh from its server configuration. Raises
/// EInstallationError naming what is missing or wrong: no installation key, no ServerPath, a
/// database type other than SQLite or PostgreSQL, no folder (SQLite), no server or database
/// name, a port that is not a number from 1 to 65535, a password not in the scrambled form.
erpdb::TConnectionSettings ReadInstallationDatabase();

/// A one-line description of where the settings lead, for logs and messages:
/// "SQLite databases in /srv/erp/Data", "PostgreSQL database erp on db1:5432 as erp". It never
/// holds the password.
std::string DescribeDatabase(const erpdb::TConnectionSettings& settings);

} // namespace kv::erp
