#pragma once
// The command line of kvdemo: generate the demo installation, or print the schema scripts.
#include "erp/db/Database.h"
#include "erp/db/DemoGenerator.h"
#include "erp/db/Schema.h"

#include <string>
#include <vector>

namespace kv::erpdb {

struct TDemoCommand {
    enum class TAction { Generate, PrintSchema, Help };
    TAction Action = TAction::Generate;
    TDemoOptions Options;
    /// Where the databases go: SQLite in a folder (--folder, the current one by default), or a
    /// PostgreSQL database (--postgresql with --host, --port, --user). No password: the
    /// PostgreSQL client takes it from PGPASSWORD or ~/.pgpass, never from the command line.
    TConnectionSettings Database = [] {
        TConnectionSettings folder;
        folder.Folder = ".";
        return folder;
    }();
    /// The databases of the installation's server configuration instead (--installation).
    bool FromInstallation = false;
    bool Replace = false;
    TEngine SchemaEngine = TEngine::SQLite;
};

/// Reads the arguments after the program name. False with error set for an unknown option, a
/// missing or malformed value, options CheckDemoOptions refuses, or options of one kind of
/// database mixed with another's.
bool ParseDemoCommand(const std::vector<std::string>& arguments, TDemoCommand& command, std::string& error);

/// The usage text, with the demo users and their passwords.
std::string DemoHelpText();

/// The scripts that create the system database and the demo company's database on an engine:
/// for SQLite one script per database file, for PostgreSQL one script with both schemas.
std::string DemoSchemaScripts(TEngine engine);

} // namespace kv::erpdb
