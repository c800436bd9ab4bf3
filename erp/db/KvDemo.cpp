// kvdemo: creates the demo installation's databases (SQLite files, a PostgreSQL database, or the
// installation's own), or prints the schema scripts.
#include "erp/common/InstallationDatabase.h"
#include "erp/db/DemoCommandLine.h"

#include <QtCore/QCoreApplication>

#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    using namespace kv::erpdb;
    TDemoCommand command;
    std::string error;
    if (!ParseDemoCommand(std::vector<std::string>(argv + 1, argv + argc), command, error)) {
        std::cerr << "kvdemo: " << error << "\n(kvdemo --help lists the options)\n";
        return 2;
    }
    if (command.Action == TDemoCommand::TAction::Help) {
        std::cout << DemoHelpText();
        return 0;
    }
    if (command.Action == TDemoCommand::TAction::PrintSchema) {
        std::cout << DemoSchemaScripts(command.SchemaEngine);
        return 0;
    }
    try {
        const auto started = std::chrono::steady_clock::now();
        const TConnectionSettings database =
            command.FromInstallation ? kv::erp::ReadInstallationDatabase() : command.Database;
        std::printf("%s\n", kv::erp::DescribeDatabase(database).c_str());
        const TDemoSummary summary = GenerateDemo(database, command.Options, command.Replace);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
        for (const auto& [table, rows] : summary.RowsPerTable)
            std::printf("%-10s %10lld\n", table.c_str(), static_cast<long long>(rows));
        std::printf("cost run %s to %s, %d months; %.1f s\n", summary.CostRun.FirstMonth.c_str(),
                    summary.CostRun.LastMonth.c_str(), summary.CostRun.Months, elapsed.count());
    } catch (const std::exception& failure) {
        std::cerr << "kvdemo: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
