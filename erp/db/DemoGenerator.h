#pragma once
// The demo installation: a system database and the company "DEMO" (a maker of small household
// appliances) with items, standards, work centres, work orders, monthly activity and pools,
// users, rights, parameters, message texts and the cost run of every month, all drawn from the
// seed. The same options give the same rows, byte for byte.
#include "erp/db/CostRunStore.h"
#include "erp/db/Database.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kv::erpdb {

struct TDemoOptions {
    std::uint64_t Seed = 20250101;
    /// The last cost month, "YYYYMM".
    std::string EndMonth = "202512";
    /// The number of cost months ending with EndMonth.
    int Months = 24;
    /// Work orders opened per month, split by type as 150 : 8 : 7 : 35 (MO01 : MO02 : MO03 : MO51).
    int OrdersPerMonth = 200;
};

/// The company code and database of the demo company.
inline constexpr const char* DemoCompanyCode = "DEMO";
inline constexpr const char* DemoDbName = "DEMO";

/// A demo user and the password it logs in with.
struct TDemoUser {
    std::string Code;
    std::string Name;
    std::string Password;
};

/// The demo users; each one's password is its code in lower case.
const std::vector<TDemoUser>& DemoUsers();

/// The first problem with the options ("" when they are usable): a month that is not a valid
/// "YYYYMM", fewer than 1 or more than 600 months, fewer than 1 or more than 100,000 orders a
/// month.
std::string CheckDemoOptions(const TDemoOptions& options);

/// What a generation wrote.
struct TDemoSummary {
    std::vector<std::pair<std::string, std::int64_t>> RowsPerTable; // in schema order
    TCostRunSummary CostRun;
};

/// Creates the installation's databases (SQLite: in the folder, made when missing; PostgreSQL:
/// the schemas in the database) and fills them in one transaction, then runs the cost run of
/// every month in the same transaction. An existing system or demo company database is an error
/// unless replaceExisting, which deletes both first. Raises Exception for unusable options,
/// EDatabaseError or ECostRunError otherwise; a failure leaves no filled database behind.
TDemoSummary GenerateDemo(const TConnectionSettings& settings, const TDemoOptions& options, bool replaceExisting);
/// GenerateDemo for the SQLite databases in a folder.
TDemoSummary GenerateDemo(const std::string& folder, const TDemoOptions& options, bool replaceExisting);

} // namespace kv::erpdb
