#include "erp/db/DemoCommandLine.h"

#include "erp/db/Database.h"

#include <charconv>

namespace kv::erpdb {

namespace {

template <typename Number>
bool ReadNumber(const std::string& text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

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

} // namespace

bool ParseDemoCommand(const std::vector<std::string>& arguments, TDemoCommand& command, std::string& error)
{
    command = TDemoCommand();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--help" || option == "-h") {
            command.Action = TDemoCommand::TAction::Help;
            return true;
        }
        if (option == "--replace") {
            command.Replace = true;
            continue;
        }
        if (i + 1 == arguments.size()) {
            error = option.rfind("--", 0) == 0 ? "The option " + option + " needs a value" : "Unknown argument " + option;
            return false;
        }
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
            command.Folder = value;
        else if (option == "--print-schema") {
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
    error = CheckDemoOptions(command.Options);
    return error.empty();
}

std::string DemoHelpText()
{
    const TDemoOptions defaults;
    std::string text =
        "Usage: kvdemo [options]\n"
        "Creates the system database " + std::string(SystemDatabaseFile) + " and the demo company's database "
        + CompanyDatabaseFile(DemoDbName) + "\nin a folder, fills them deterministically from the seed and runs the "
        "monthly cost run\nof every month.\n"
        "\n"
        "  --folder DIR              where the databases go (default: the current folder)\n"
        "  --seed N                  the seed (default " + std::to_string(defaults.Seed) + ")\n"
        "  --end-month YYYYMM        the last cost month (default " + defaults.EndMonth + ")\n"
        "  --months N                the number of cost months (default " + std::to_string(defaults.Months) + ")\n"
        "  --orders-per-month N      work orders opened a month (default " + std::to_string(defaults.OrdersPerMonth) + ")\n"
        "  --replace                 replace existing databases instead of stopping\n"
        "  --print-schema ENGINE     print the creation scripts for sqlite or postgresql and stop\n"
        "  --help                    this text\n"
        "\n"
        "Demo users (company " + std::string(DemoCompanyCode) + "), user code and password:\n";
    for (const TDemoUser& user : DemoUsers())
        text += "  " + user.Code + std::string(10 - user.Code.size(), ' ') + user.Password
                + std::string(10 - user.Password.size(), ' ') + user.Name + "\n";
    return text;
}

std::string DemoSchemaScripts(TEngine engine)
{
    if (engine == TEngine::PostgreSQL)
        return "-- system schema\n" + CreateScript(engine, TDatabaseKind::System, PostgreSqlSystemSchema)
               + "\n-- company schema " + DemoDbName + "\n" + CreateScript(engine, TDatabaseKind::Company, DemoDbName);
    return "-- " + std::string(SystemDatabaseFile) + "\n" + CreateScript(engine, TDatabaseKind::System, "") + "\n-- "
           + CompanyDatabaseFile(DemoDbName) + "\n" + CreateScript(engine, TDatabaseKind::Company, "");
}

} // namespace kv::erpdb
