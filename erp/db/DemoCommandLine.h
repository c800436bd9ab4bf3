#pragma once
// The command line of kvdemo: generate the demo installation, or print the schema scripts.
#include "erp/db/DemoGenerator.h"
#include "erp/db/Schema.h"

#include <string>
#include <vector>

namespace kv::erpdb {

struct TDemoCommand {
    enum class TAction { Generate, PrintSchema, Help };
    TAction Action = TAction::Generate;
    TDemoOptions Options;
    std::string Folder = ".";
    bool Replace = false;
    TEngine SchemaEngine = TEngine::SQLite;
};

/// Reads the arguments after the program name. False with error set for an unknown option, a
/// missing or malformed value, or options CheckDemoOptions refuses.
bool ParseDemoCommand(const std::vector<std::string>& arguments, TDemoCommand& command, std::string& error);

/// The usage text, with the demo users and their passwords.
std::string DemoHelpText();

/// The scripts that create the system database and the demo company's database on an engine:
/// for SQLite one script per database file, for PostgreSQL one script with both schemas.
std::string DemoSchemaScripts(TEngine engine);

} // namespace kv::erpdb
