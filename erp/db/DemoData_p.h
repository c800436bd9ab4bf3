#pragma once
// The demo generator's rows in memory, shared by its units: the catalogue (items, centres), the
// production (standards, work orders, activity, pools) and the writer. Amounts, hours and
// quantities are hundredths, rates and unit costs millionths (Decimal.h).
#include "erp/db/Database.h"
#include "erp/db/DemoGenerator.h"
#include "erp/db/RandomStream.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kv::erpdb::demo {

/// How an item is made and costed.
enum class TItemKind { Raw, Finished, MadePart, SubcontractedPart };

struct TItem {
    std::string Code;
    std::string Name;
    std::string ModelText;
    std::string Unit;
    std::string Attribute; // P purchased, M made, S subcontracted
    std::array<std::string, 4> Categories;
    int QuantityDecimals = 0;
    std::string Centre;
    TItemKind Kind = TItemKind::Raw;
    double StandardLow = 0; // the range of the standard unit cost (made items)
    double StandardHigh = 0;
};

struct TCentre {
    std::string Code;
    std::string Name;
    std::string Kind; // 1 in-house, 2 subcontracting
    std::int64_t LabourRate = 0;   // millionths per labour hour
    std::int64_t OverheadRate = 0; // millionths per machine hour
};

struct TStandard {
    std::string Item;
    std::string Month;
    std::array<std::int64_t, 4> UnitCost{}; // material, labour, overhead, processing (millionths)
};

struct TWorkOrder {
    std::string Type;
    std::string Number;
    std::string OpenDate;
    std::string PlannedStart;
    std::string PlannedFinish;
    std::string Product;
    std::string Unit;
    std::string Centre;
    std::int64_t Planned = 0;
    std::int64_t Completed = 0;
    std::string Status;
    std::string ActualStart;
    std::string ActualFinish;
    std::string Nature; // 1 in-house, 2 subcontracted
    std::int64_t Scrapped = 0;
    std::int64_t Destroyed = 0;
};

struct TActivity {
    std::string Month;
    std::string Type;
    std::string Number;
    std::int64_t Material = 0;
    std::int64_t LabourHours = 0;
    std::int64_t MachineHours = 0;
    std::int64_t Subcontract = 0;
    std::int64_t Completed = 0;
    std::int64_t Scrapped = 0;
    std::int64_t Destroyed = 0;
};

struct TPool {
    std::string Month;
    std::string Centre;
    std::int64_t Labour = 0;
    std::int64_t Overhead = 0;
};

struct TProduction {
    std::vector<TWorkOrder> Orders;     // by month, type and serial
    std::vector<TActivity> Activity;    // by month, type and number
};

/// The cost months of the options, ascending.
std::vector<std::string> CostMonths(const TDemoOptions& options);

/// The 400 items by code: raw materials, semi-finished parts, finished products.
std::vector<TItem> MakeItems();
/// The work centres by code, rates drawn from the CSTMW stream.
std::vector<TCentre> MakeCentres(std::uint64_t seed);
/// The standards of the made items: one row in the first month, revised every later January.
std::vector<TStandard> MakeStandards(const std::vector<TItem>& items, const std::vector<std::string>& months,
                                     std::uint64_t seed);
/// The work orders and their monthly activity.
TProduction MakeProduction(const TDemoOptions& options, const std::vector<TItem>& items,
                           const std::vector<TStandard>& standards, const std::vector<TCentre>& centres);
/// The pools of every in-house centre and month, from the hours of the activity.
std::vector<TPool> MakePools(const std::vector<std::string>& months, const std::vector<TCentre>& centres,
                             const std::vector<TWorkOrder>& orders, const std::vector<TActivity>& activity,
                             std::uint64_t seed);

/// Rows of one table, every column in schema order.
struct TTableRows {
    std::string Table;
    std::vector<TValues> Rows;
};

/// The fixed rows of the system database; the users' password hashes use salts drawn from the
/// KVCPW stream.
std::vector<TTableRows> MakeSystemRows(std::uint64_t seed);
/// The company's footer and sign-off texts and the report's defaults.
std::vector<TTableRows> MakeCompanySetupRows();
/// The demo users with their passwords.
const std::vector<TDemoUser>& DemoUsersList();

/// A double rounded half away from zero to hundredths or millionths (generated values only; the
/// cost run never rounds a double).
std::int64_t ToHundredths(double value);
std::int64_t ToMillionths(double value);

} // namespace kv::erpdb::demo
