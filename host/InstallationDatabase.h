#pragma once
// Where the installation's databases are, from the server configuration "TessaroS.ini":
//
//     [DBE Setting]
//     MainDBType=SQLITE                 SQLITE or POSTGRESQL (any case)
//     MainDBName=Data                   SQLite: the folder of KVSYS.sqlite, relative to the
//                                       server folder unless absolute; PostgreSQL: the database
//     MainServerName=db.example.com     PostgreSQL: the server (host or host:port)
//     MainUserName=kv                   PostgreSQL: the user
//     XXXXXX=KV1:...                    PostgreSQL: the user's password, scrambled
#include "erp/db/Database.h"

namespace kv {

/// The connection settings of the installation's databases. Raises Exception naming the value
/// at fault when the server configuration cannot be read or names no usable database.
erpdb::TConnectionSettings InstallationDatabase();

} // namespace kv
