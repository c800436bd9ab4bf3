#pragma once
// The monthly cost run on a company database: reads work orders (MOCTA), centres (CSTMW),
// activity (CSTTA), pools (CSTMP) and the WIP conversion percentage (system parameter COS001 of
// the company in ADMSP), runs the months in ascending order (CostRun.h), and writes each
// month's work-order cost (CSTTB, replacing the month's rows) and the rates and unabsorbed
// amounts of its pools (CSTMP MP005 to MP008), all in one transaction.
#include <cstdint>
#include <string>

namespace kv::erpdb {

class TConnection;

struct TCostRunOptions {
    /// The company (ADMMC.MC001) whose COS001 applies; its database must be the connection's
    /// current company.
    std::string CompanyCode;
    /// Written to every row (TB025), "YYYYMMDDHHMMSS".
    std::string RunTime;
    /// The first and last month to run; "" for the first and the last month with activity or
    /// pools. Every calendar month between them is run, gaps included. A run from a later
    /// month takes its openings from the CSTTB rows of the month before; the months after the
    /// last one run keep their rows and must be run again to follow.
    std::string FromMonth;
    std::string ToMonth;
};

struct TCostRunSummary {
    std::string FirstMonth; // "" when there was nothing to run
    std::string LastMonth;
    int Months = 0;
    std::int64_t RowsWritten = 0;
};

/// Runs the cost run. Raises ECostRunError (inconsistent data, a missing or invalid COS001,
/// invalid options) or EDatabaseError; nothing is written then.
TCostRunSummary RunMonthlyCost(TConnection& connection, const TCostRunOptions& options);

/// COS001 of the company in millionths of a percent. Raises ECostRunError when it is missing or
/// not a number from 0 to 100.
std::int64_t ReadConversionPercent(TConnection& connection, const std::string& companyCode);

} // namespace kv::erpdb
