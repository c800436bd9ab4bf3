#pragma once
// The monthly cost run: how a month's pools and work-order activity become each work order's
// cost of the month, in memory. CostRunStore.h reads its input from and writes its result to a
// company database.
//
// Per month, in ascending order:
// - Each in-house centre's labour pool is charged to its work orders by labour hours, and its
//   overhead pool by machine hours, at the exact rate pool / hours: round2(hours x rate) each,
//   and the rounding residue to the work order with the most hours (ties: the lowest key), so a
//   pool is absorbed to the cent. When the centre's hours sum to 0 or less, nothing is charged
//   and the pool stays unabsorbed.
// - Input: material issued, the labour and overhead charges, subcontract charges. Opening: the
//   closing WIP of the month before.
// - A work order is closed in the month when its status is 4 or 5 and the month is that of its
//   actual finish or later (without an actual finish: its last month with activity or later).
//   Then its whole cost goes to completed and nothing stays in WIP.
// - Otherwise the cost is split between the month's output O (completed + scrapped + destroyed;
//   spoiled units absorb cost like good ones) and the equivalent units of the remaining
//   quantity R = max(planned - cumulative output, 0): W = R for material, R x COS001 / 100 for
//   labour, overhead and processing. completed = round2(pool x O / (O + W)), 0 when O + W = 0.
// - A row is written for every work order with activity or a non-zero opening.
// All arithmetic is on integers (hundredths, millionths), rounded half away from zero.
#include "platform/os/Exception.h"

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kv::erpdb {

/// A cost run that cannot go on: inconsistent input, named in the message.
class ECostRunError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "ECostRunError"; }
};

/// A work order by type (TA001) and number (TA002), ordered in binary order of the two.
struct TOrderKey {
    std::string Type;
    std::string Number;
    auto operator<=>(const TOrderKey&) const = default;
};

/// Material, labour, overhead and processing, in hundredths.
struct TCostElements {
    std::int64_t Material = 0;
    std::int64_t Labour = 0;
    std::int64_t Overhead = 0;
    std::int64_t Processing = 0;

    bool IsZero() const { return Material == 0 && Labour == 0 && Overhead == 0 && Processing == 0; }
    std::int64_t Total() const { return Material + Labour + Overhead + Processing; }
    bool operator==(const TCostElements&) const = default;
};

TCostElements operator+(const TCostElements& a, const TCostElements& b);
TCostElements operator-(const TCostElements& a, const TCostElements& b);

/// What the run needs of a work order (MOCTA).
struct TCostOrder {
    TOrderKey Key;
    std::string Centre;            // TA008
    std::string Status;            // TA011
    std::int64_t PlannedQty = 0;   // TA009, hundredths
    std::string FinishMonth;       // the year-month of TA013; "" when it has none
    std::string LastActivityMonth; // its last month with activity in all the data; "" for none
};

/// A work order's activity in a month (CSTTA); amounts, hours and quantities in hundredths.
struct TCostActivity {
    TOrderKey Key;
    std::int64_t Material = 0;     // TA004
    std::int64_t LabourHours = 0;  // TA005
    std::int64_t MachineHours = 0; // TA006
    std::int64_t Subcontract = 0;  // TA007
    std::int64_t Completed = 0;    // TA008
    std::int64_t Scrapped = 0;     // TA009
    std::int64_t Destroyed = 0;    // TA010
};

/// A centre's pools in a month (CSTMP MP003, MP004), in hundredths.
struct TCostPool {
    std::string Centre;
    std::int64_t Labour = 0;
    std::int64_t Overhead = 0;
};

/// A work centre (CSTMW): only in-house centres (MW003 "1") absorb pools.
struct TCostCentre {
    std::string Code;
    bool InHouse = false;
};

/// A work order's cost of the month (a CSTTB row).
struct TCostRow {
    TOrderKey Key;
    std::int64_t Completed = 0; // quantities of the month, copied from the activity
    std::int64_t Scrapped = 0;
    std::int64_t Destroyed = 0;
    TCostElements Opening;
    TCostElements Input;
    TCostElements Output; // transferred to stock with the completed units
    TCostElements Closing;
    std::int64_t RemainingQty = 0; // R; 0 when closed
    bool Closed = false;
};

/// What a month's run leaves on a pool (CSTMP MP005 to MP008).
struct TCostPoolResult {
    std::string Centre;
    std::int64_t LabourRate = 0;   // millionths; the exact rate rounded for display
    std::int64_t OverheadRate = 0; // millionths
    std::int64_t UnabsorbedLabour = 0;
    std::int64_t UnabsorbedOverhead = 0;
};

/// One month's result: rows in key order, pool results in centre order.
struct TCostMonth {
    std::string Month;
    std::vector<TCostRow> Rows;
    std::vector<TCostPoolResult> Pools;
};

/// Runs months in ascending order, carrying each work order's closing WIP and cumulative output
/// from one month to the next.
class TCostRun {
public:
    /// conversionPercent is COS001 in millionths of a percent (50 % is 50'000'000), 0 to 100 %.
    /// Raises ECostRunError for a percentage outside that range or a work order given twice.
    TCostRun(const std::vector<TCostOrder>& orders, const std::vector<TCostCentre>& centres,
             std::int64_t conversionPercent);

    /// The state before the first month this object runs, when earlier months were run before:
    /// a work order's opening WIP, and its output (completed + scrapped + destroyed) so far.
    /// SetOpening raises ECostRunError for a work order it does not know.
    void SetOpening(const TOrderKey& key, const TCostElements& opening);
    void AddOutputBefore(const TOrderKey& key, std::int64_t quantity);

    /// Runs a month later than every month run before by this object. Activities and pools may
    /// come in any order. Raises ECostRunError for an invalid or out-of-order month, activity of
    /// a work order it does not know, two activities of one work order or two pools of one
    /// centre.
    TCostMonth RunMonth(const std::string& month, const std::vector<TCostActivity>& activities,
                        const std::vector<TCostPool>& pools);

private:
    struct TCharges {
        std::int64_t Labour = 0;
        std::int64_t Overhead = 0;
    };
    using TMembers = std::vector<const TCostActivity*>;

    TCostPoolResult AbsorbPool(const TCostPool& pool, const TMembers& members, std::map<TOrderKey, TCharges>& charges) const;
    TCostRow CostOrder(const std::string& month, const TCostOrder& order, const TCostActivity* activity,
                       const TCharges& charges);
    bool IsClosedIn(const TCostOrder& order, const std::string& month) const;
    std::int64_t Apportion(std::int64_t pool, std::int64_t output, std::int64_t remaining, bool material) const;

    std::map<TOrderKey, TCostOrder> orders_;
    std::map<std::string, bool> inHouse_;
    std::int64_t conversionPercent_;
    std::map<TOrderKey, TCostElements> openings_; // only non-zero ones
    std::map<TOrderKey, std::int64_t> outputSoFar_;
    std::string lastMonth_;
};

/// Whether the text is a year-month "YYYYMM" with a month from 01 to 12.
bool IsValidYearMonth(std::string_view text);
/// The year-month after a valid one: "202412" gives "202501".
std::string NextYearMonth(const std::string& yearMonth);
/// The year-month before a valid one.
std::string PreviousYearMonth(const std::string& yearMonth);

} // namespace kv::erpdb
