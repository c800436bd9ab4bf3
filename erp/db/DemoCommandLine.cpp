/*
 * Turns a list of command line arguments into a TDemoCommand and produces the help text and the
 * schema scripts. ParseDemoCommand walks the arguments once, keeping the server settings apart and
 * noting each option it meets. Combinations of options and the demo options themselves are judged
 * only after that walk, so the options of a valid command may come in any order. A problem ends
 * parsing with false and a message in error.
 */
#include "erp/db/DemoCommandLine.h"

#include "erp/db/Database.h"

#include <algorithm>
#include <charconv>

namespace kv::erpdb {

namespace {

template <typename Number>
bool ReadNumber(const std::string& text, Number& value)
{
    // from_chars skips no blanks and accepts no leading "+", and the comparison with the end of
    // the text refuses trailing characters. "12x" therefore fails, although value already holds 12
    // by then, so a caller must not use value after false.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Names are matched exactly, in lower case; for others engine keeps its previous value.
bool ReadEngine(const std::string& text, TEngine& engine)
{
    if (text == "sqlite")
        engine = TEngine::SQLite;
    else if (text == "postgresql")
        engine = TEngine::PostgreSQL;
    else
        return false;
    return true;
}

// The options that choose where the databases go, by kind: only one kind may be given.
std::string MixedDatabaseOptions(const std::vector<std::string>& given)
{
    const auto has = [&](const char* option) { return std::find(given.begin(), given.end(), option) != given.end(); };
    // --postgresql is left out of this flag, so that the last check can find server details given
    // without it.
    const bool server = has("--host") || has("--port") || has("--user");
    // The checks run from the widest conflict to the narrowest and the first match wins:
    // --installation with --folder and --host reports only the --installation rule.
    if (has("--installation") && (has("--folder") || has("--postgresql") || server))
        return "--installation takes the databases from the installation: it goes without --folder, --postgresql,"
               " --host, --port and --user";
    if (has("--folder") && (has("--postgresql") || server))
        return "--folder names SQLite databases: it goes without --postgresql, --host, --port and --user";
    if (server && !has("--postgresql"))
        return "--host, --port and --user need --postgresql";
    return "";
}

} // namespace

bool ParseDemoCommand(const std::vector<std::string>& arguments, TDemoCommand& command, std::string& error)
{
    command = TDemoCommand();
    // Filled separately from command.Database, because --host or --user may come before
    // --postgresql. It replaces the command's database settings only once a database name is
    // known.
    TConnectionSettings server;
    server.Engine = TEngine::PostgreSQL;
    server.Host = "127.0.0.1";
    std::vector<std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // Only options are noted, not their values, so a folder that happens to be called "--host"
        // does not count as the option.
        given.push_back(option);
        // Help ends parsing at once: later arguments are not read, and the checks after the loop
        // do not run.
        if (option == "--help" || option == "-h") {
            command.Action = TDemoCommand::TAction::Help;
            return true;
        }
        if (option == "--replace") {
            command.Replace = true;
            continue;
        }
        if (option == "--installation") {
            command.FromInstallation = true;
            continue;
        }
        // Every option from here on takes a value, so a last argument without one is an error.
        // Text that does not start with "--" is reported as an unknown argument instead.
        if (i + 1 == arguments.size()) {
            error = option.rfind("--", 0) == 0 ? "The option " + option + " needs a value" : "Unknown argument " + option;
            return false;
        }
        // The next argument is taken as the value whatever it looks like: "--seed --help" fails on
        // the value "--help" and shows no help.
        const std::string& value = arguments[++i];
        bool valid = true;
        if (option == "--seed")
            valid = ReadNumber(value, command.Options.Seed);
        else if (option == "--end-month")
            command.Options.EndMonth = value;
        else if (option == "--months")
            valid = ReadNumber(value, command.Options.Months);
        else if (option == "--orders-per-month")
            valid = ReadNumber(value, command.Options.OrdersPerMonth);
        else if (option == "--folder")
            command.Database.Folder = value;
        else if (option == "--postgresql")
            valid = !(server.DatabaseName = value).empty();
        else if (option == "--host")
            valid = !(server.Host = value).empty();
        else if (option == "--port")
            valid = ReadNumber(value, server.Port) && server.Port >= 1 && server.Port <= 65535;
        else if (option == "--user")
            valid = !(server.UserName = value).empty();
        else if (option == "--print-schema") {
            // Parsing goes on after this, so the remaining arguments must still be valid.
            command.Action = TDemoCommand::TAction::PrintSchema;
            valid = ReadEngine(value, command.SchemaEngine);
        } else {
            error = "Unknown option " + option;
            return false;
        }
        if (!valid) {
            error = "The value \"" + value + "\" of " + option + " is not valid";
            return false;
        }
    }
    // A conflict between database options is reported ahead of a problem in the demo options,
    // since only one message is returned.
    error = MixedDatabaseOptions(given);
    if (error.empty())
        error = CheckDemoOptions(command.Options);
    // An empty --postgresql value was refused above, so a name here means that the option was
    // given. The assignment replaces the whole of command.Database, engine included.
    if (!server.DatabaseName.empty())
        command.Database = server;
    return error.empty();
}

std::string DemoHelpText()
{
    // The defaults shown come from a fresh TDemoOptions, so the text follows when they change.
    const TDemoOptions defaults;
    std::string text =
        "Usage: kvdemo [options]\n"
        "Creates the system database " + std::string(SystemDatabaseFile) + " and the demo company's database "
        + CompanyDatabaseFile(DemoDbName) + "\nin a folder, fills them deterministically from the seed and runs the "
        "monthly cost run\nof every month.\n"
        "\n"
        "  --folder DIR              where the databases go (default: the current folder)\n"
        "  --postgresql DATABASE     fill the PostgreSQL database DATABASE instead (schemas kvsys and "
        + DemoDbName + ")\n"
        "  --host HOST               its server (default 127.0.0.1)\n"
        "  --port N                  its port (default 5432)\n"
        "  --user NAME               the user to log in as; the password comes from PGPASSWORD or\n"
        "                            ~/.pgpass, never from the command line\n"
        "  --installation            fill the databases of the installation's server configuration\n"
        "                            (TessaroS.ini [DBE Setting], the password as MainPassword holds it)\n"
        "  --seed N                  the seed (default " + std::to_string(defaults.Seed) + ")\n"
        "  --end-month YYYYMM        the last cost month (default " + defaults.EndMonth + ")\n"
        "  --months N                the number of cost months (default " + std::to_string(defaults.Months) + ")\n"
        "  --orders-per-month N      work orders opened a month (default " + std::to_string(defaults.OrdersPerMonth) + ")\n"
        "  --replace                 replace existing databases instead of stopping\n"
        "  --print-schema ENGINE     print the creation scripts for sqlite or postgresql and stop\n"
        "  --help                    this text\n"
        "\n"
        "Demo users (company " + std::string(DemoCompanyCode) + "), user code and password:\n";
    // Pads code and password to ten characters each, so a code of 4 gets 6 blanks. Neither may be
    // longer than ten, because the difference is unsigned.
    for (const TDemoUser& user : DemoUsers())
        text += "  " + user.Code + std::string(10 - user.Code.size(), ' ') + user.Password
                + std::string(10 - user.Password.size(), ' ') + user.Name + "\n";
    return text;
}

// PostgreSQL scripts name their schemas, while the SQLite ones pass an empty name, as each
// database is a file of its own. The headings start with "--", which SQL reads as a comment, and
// show where the company's script begins.
std::string DemoSchemaScripts(TEngine engine)
{
    if (engine == TEngine::PostgreSQL)
        return "-- system schema\n" + CreateScript(engine, TDatabaseKind::System, PostgreSqlSystemSchema)
               + "\n-- company schema " + DemoDbName + "\n" + CreateScript(engine, TDatabaseKind::Company, DemoDbName);
    return "-- " + std::string(SystemDatabaseFile) + "\n" + CreateScript(engine, TDatabaseKind::System, "") + "\n-- "
           + CompanyDatabaseFile(DemoDbName) + "\n" + CreateScript(engine, TDatabaseKind::Company, "");
}

} // namespace kv::erpdb
