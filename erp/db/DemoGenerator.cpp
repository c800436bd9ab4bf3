/*
 * Builds the demo installation from a set of options: it checks them, clears the way for new
 * databases, generates rows in memory, inserts them table by table and runs the monthly cost over
 * the result. GenerateDemo drives this, and FillDemo does the writing inside a single transaction,
 * so the rows and the cost results are committed together or not at all. The Insert functions turn
 * each generated struct into a list of values whose order must match the table's columns in the
 * schema. The cost run comes last because it is handed only the connection, not the generated
 * rows. A failure after the database is opened removes what was created.
 */
#include "erp/db/DemoGenerator.h"

#include "erp/db/CostRun.h"
#include "erp/db/Database.h"
#include "erp/db/DemoData_p.h"
#include "erp/db/Schema.h"

namespace kv::erpdb {

namespace {

using namespace demo;

// Inserts whole rows, every column in schema order, through one prepared statement.
class TTableInserter {
public:
    // The SQL is built in the initializer, before statement_ exists, which is why InsertSql is
    // static. The statement is prepared once per inserter and executed again for each row.
    TTableInserter(TConnection& connection, const std::string& table) : statement_(connection.Prepare(InsertSql(table))) {}

    void Insert(const TValues& values) { statement_.Execute(values); }

private:
    static std::string InsertSql(const std::string& tableName)
    {
        // The lookup result is dereferenced at once, so the name must be that of a table in the
        // schema.
        const TTableDef& table = *FindTable(tableName);
        std::string columns;
        std::string placeholders;
        // Column names and placeholders grow in step, so the nth value binds to the nth column.
        // Columns A and B give "(A, B) VALUES (?, ?)". Adding or reordering a schema column
        // therefore means changing the matching Insert function below.
        for (const TColumnDef& column : table.Columns) {
            columns += (columns.empty() ? "" : ", ") + column.Name;
            placeholders += placeholders.empty() ? "?" : ", ?";
        }
        return "INSERT INTO " + table.Name + " (" + columns + ") VALUES (" + placeholders + ")";
    }

    TStatement statement_;
};

void InsertRows(TConnection& connection, const TTableRows& rows)
{
    TTableInserter inserter(connection, rows.Table);
    for (const TValues& row : rows.Rows)
        inserter.Insert(row);
}

// Kind and the standard cost range of an item are not stored: they only steer the generation of
// standards and orders.
void InsertItems(TConnection& connection, const std::vector<TItem>& items)
{
    TTableInserter inserter(connection, "INVMB");
    for (const TItem& item : items)
        inserter.Insert({SqlText(item.Code), SqlText(item.Name), SqlText(item.ModelText), SqlText(item.Unit),
                         SqlText(item.Attribute), SqlText(item.Categories[0]), SqlText(item.Categories[1]),
                         SqlText(item.Categories[2]), SqlText(item.Categories[3]), SqlInt(item.QuantityDecimals),
                         SqlText(item.Centre), SqlText("Y")});
}

void InsertCentres(TConnection& connection, const std::vector<TCentre>& centres)
{
    TTableInserter inserter(connection, "CSTMW");
    for (const TCentre& centre : centres)
        inserter.Insert({SqlText(centre.Code), SqlText(centre.Name), SqlText(centre.Kind), SqlRate(centre.LabourRate),
                         SqlRate(centre.OverheadRate)});
}

// UnitCost is written in its index order: material, labour, overhead, processing.
void InsertStandards(TConnection& connection, const std::vector<TStandard>& standards)
{
    TTableInserter inserter(connection, "CSTMB");
    for (const TStandard& standard : standards)
        inserter.Insert({SqlText(standard.Item), SqlText(standard.Month), SqlRate(standard.UnitCost[0]),
                         SqlRate(standard.UnitCost[1]), SqlRate(standard.UnitCost[2]), SqlRate(standard.UnitCost[3])});
}

void InsertOrders(TConnection& connection, const std::vector<TWorkOrder>& orders)
{
    TTableInserter inserter(connection, "MOCTA");
    for (const TWorkOrder& order : orders)
        inserter.Insert({SqlText(order.Type), SqlText(order.Number), SqlText(order.OpenDate),
                         SqlText(order.PlannedStart), SqlText(order.PlannedFinish), SqlText(order.Product),
                         SqlText(order.Unit), SqlText(order.Centre), SqlAmount(order.Planned),
                         SqlAmount(order.Completed), SqlText(order.Status), SqlText(order.ActualStart),
                         SqlText(order.ActualFinish), SqlText(order.Nature), SqlAmount(order.Scrapped),
                         SqlAmount(order.Destroyed), SqlText("")});
}

void InsertActivity(TConnection& connection, const std::vector<TActivity>& activity)
{
    TTableInserter inserter(connection, "CSTTA");
    for (const TActivity& row : activity)
        inserter.Insert({SqlText(row.Month), SqlText(row.Type), SqlText(row.Number), SqlAmount(row.Material),
                         SqlAmount(row.LabourHours), SqlAmount(row.MachineHours), SqlAmount(row.Subcontract),
                         SqlAmount(row.Completed), SqlAmount(row.Scrapped), SqlAmount(row.Destroyed)});
}

// The pools before the cost run: its rates and unabsorbed amounts start at 0.
void InsertPools(TConnection& connection, const std::vector<TPool>& pools)
{
    TTableInserter inserter(connection, "CSTMP");
    for (const TPool& pool : pools)
        inserter.Insert({SqlText(pool.Month), SqlText(pool.Centre), SqlAmount(pool.Labour), SqlAmount(pool.Overhead),
                         SqlRate(0), SqlRate(0), SqlAmount(0), SqlAmount(0)});
}

// Writes the rows and the cost results through the caller's open connection. It must run inside a
// transaction, since it has no cleanup of its own when a step throws.
void FillDemo(TConnection& connection, const TDemoOptions& options, TDemoSummary& summary)
{
    for (const TTableRows& rows : MakeSystemRows(options.Seed))
        InsertRows(connection, rows);
    for (const TTableRows& rows : MakeCompanySetupRows())
        InsertRows(connection, rows);

    // Each step feeds the next: months and items give the standards, these and the centres give
    // the orders and activity, and the activity hours give the pools. The same seed goes to each
    // seeded step.
    const std::vector<std::string> months = CostMonths(options);
    const std::vector<TItem> items = MakeItems();
    const std::vector<TCentre> centres = MakeCentres(options.Seed);
    const std::vector<TStandard> standards = MakeStandards(items, months, options.Seed);
    const TProduction production = MakeProduction(options, items, standards, centres);
    InsertItems(connection, items);
    InsertCentres(connection, centres);
    InsertStandards(connection, standards);
    InsertOrders(connection, production.Orders);
    InsertActivity(connection, production.Activity);
    InsertPools(connection, MakePools(months, centres, production.Orders, production.Activity, options.Seed));

    // The cost run is dated the first moment after the last cost month.
    summary.CostRun = RunMonthlyCost(connection, {DemoCompanyCode, NextYearMonth(options.EndMonth) + "01000000", "", ""});
}

// Counts what the tables really hold, so rows written by the cost run are included as well as the
// inserted ones.
std::vector<std::pair<std::string, std::int64_t>> CountRows(TConnection& connection)
{
    std::vector<std::pair<std::string, std::int64_t>> counts;
    for (const TTableDef& table : SchemaTables())
        counts.emplace_back(table.Name, IntOf(connection.Select("SELECT COUNT(*) FROM " + table.Name).front()[0]));
    return counts;
}

} // namespace

const std::vector<TDemoUser>& DemoUsers()
{
    return DemoUsersList();
}

std::string CheckDemoOptions(const TDemoOptions& options)
{
    // This check has to come first: the month arithmetic below parses the text with std::stoi and
    // relies on its six digits.
    if (!IsValidYearMonth(options.EndMonth))
        return "The end month \"" + options.EndMonth + "\" is not a valid YYYYMM";
    if (options.Months < 1 || options.Months > 600)
        return "The number of months must be from 1 to 600";
    if (options.OrdersPerMonth < 1 || options.OrdersPerMonth > 100'000)
        return "The number of orders per month must be from 1 to 100000";
    // Months are numbered as year * 12 + month - 1, so that subtraction crosses year ends. 202512
    // becomes 24311, and 24 months ending there start at 24288, which is 202401.
    const int endIndex = std::stoi(options.EndMonth.substr(0, 4)) * 12 + std::stoi(options.EndMonth.substr(4, 2)) - 1;
    // An end month of 175312 passes with 12 months, as the first is exactly 175301, and is refused
    // with 13.
    if (endIndex - (options.Months - 1) < 1753 * 12)
        return "The first month must not be before 175301";
    return {};
}

TDemoSummary GenerateDemo(const TConnectionSettings& settings, const TDemoOptions& options, bool replaceExisting)
{
    // The options are checked before any database is touched, so a bad option never costs the user
    // an existing installation.
    const std::string problem = CheckDemoOptions(options);
    if (!problem.empty())
        throw Exception(problem);
    const std::vector<std::string> companies{DemoDbName};
    const std::vector<std::string> existing = ExistingDatabases(settings, companies);
    if (!existing.empty()) {
        if (!replaceExisting)
            throw EDatabaseError("The database \"" + existing.front() + "\" already exists");
        // The old databases are deleted before the new ones are generated, so they do not come
        // back if the generation fails later.
        RemoveDatabases(settings, companies);
    }

    TDemoSummary summary;
    try {
        // The connection is local to the try block, so unwinding destroys it before the handler
        // removes the databases.
        const auto connection = TConnection::Open(settings, TOpenMode::Create);
        connection->UseCompany(DemoDbName);
        connection->RunInTransaction([&] { FillDemo(*connection, options, summary); });
        // Counted after the transaction has ended, so the summary describes committed rows.
        summary.RowsPerTable = CountRows(*connection);
    } catch (...) {
        // Removal may itself fail. Only EDatabaseError is swallowed here; another type of
        // exception would replace the original one.
        try {
            RemoveDatabases(settings, companies);
        } catch (const EDatabaseError&) {
            // The generation's own failure is the one to report.
        }
        // The inner handler has finished by now, so this rethrows the generation's exception with
        // its type intact.
        throw;
    }
    return summary;
}

// Only the folder is set; the other connection settings keep their defaults.
TDemoSummary GenerateDemo(const std::string& folder, const TDemoOptions& options, bool replaceExisting)
{
    TConnectionSettings settings;
    settings.Folder = folder;
    return GenerateDemo(settings, options, replaceExisting);
}

} // namespace kv::erpdb
