#pragma once
// The figures of the work-order cost analysis, from the monthly work-order costs (CSTTB) of the
// work orders the conditions and the user's data restriction let through. Everything is kept
// exact: amounts and quantities in hundredths, standard costs as the sum of standard unit cost
// (millionths) times quantity (hundredths). Unit costs, differences and percentages are derived
// from these sums and rounded once, when they are asked for.
#include "erp/db/Decimal.h"
#include "erp/servermodule/ReportConditions.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kv::erpdb {
class TConnection;
}

namespace kv::servermodule {

/// The cost elements, in the order of CSTTB and CSTMB.
inline constexpr int ElementCount = 4;
/// Index of the total of the elements, after the elements themselves.
inline constexpr int TotalElement = ElementCount;

/// The sums of one line of the report.
struct TCostFigures {
    std::int64_t Planned = 0;   // hundredths
    std::int64_t Completed = 0; // hundredths
    std::int64_t Scrapped = 0;
    std::int64_t Destroyed = 0;
    /// The unit-cost denominator Q: completed, plus scrapped and destroyed when spoilage counts.
    std::int64_t Quantity = 0;
    /// Cost transferred to stock per element, in hundredths.
    std::array<std::int64_t, ElementCount> Cost{};
    /// Standard cost per element: Σ standard unit cost (millionths) × Q of the month
    /// (hundredths), so in units of 10^-8.
    std::array<erpdb::TWide, ElementCount> Standard{};

    void Add(const TCostFigures& other);

    /// Element e (0 to 3) or the total (TotalElement) of the actual and of the standard cost.
    std::int64_t CostOf(int element) const;
    erpdb::TWide StandardOf(int element) const;

    /// The actual cost with `decimals` decimals.
    std::int64_t CostAmount(int element, int decimals) const;
    /// The standard cost Σ std(m)·Q(m) and the cost variance (actual − standard), rounded to
    /// `decimals` decimals.
    std::int64_t StandardAmount(int element, int decimals) const;
    std::int64_t VarianceAmount(int element, int decimals) const;
    /// Unit cost, standard unit cost and their difference with `decimals` decimals; none when
    /// Q is 0.
    std::optional<std::int64_t> UnitCost(int element, int decimals) const;
    std::optional<std::int64_t> StandardUnitCost(int element, int decimals) const;
    std::optional<std::int64_t> UnitVariance(int element, int decimals) const;
    /// The variance as a percentage of standard in hundredths; none when Q or the standard is 0.
    std::optional<std::int64_t> VariancePercent(int element) const;
};

/// A work order or an item of the report.
struct TCostRecord {
    /// "MO01-20250300017" for a work order; "" for an item.
    std::string WorkOrder;
    std::string Item;
    std::string ItemName;
    std::string Unit;
    /// The item's quantity decimals (INVMB.MB010).
    int QuantityDecimals = 0;
    int WorkOrderCount = 0;
    TCostFigures Figures;
};

/// An item with its work orders, in work-order order. Item is the item's summary line and the
/// subtotal of its work orders.
struct TItemCosts {
    TCostRecord Item;
    std::vector<TCostRecord> WorkOrders;
};

struct TCostReport {
    /// In item code order.
    std::vector<TItemCosts> Items;
    TCostFigures Total;
};

/// The work centres a user may see: none when the user is not restricted, else the values of
/// the user's restriction of kind "WC".
std::optional<std::set<std::string>> ReadWorkCentreRestriction(erpdb::TConnection& connection,
                                                                const std::string& user);

/// Computes the report over the current company database of the connection. Void work orders,
/// those outside the conditions and, with a restriction, those of other work centres are left
/// out; so are monthly rows without quantities or completed cost.
TCostReport ComputeCostReport(erpdb::TConnection& connection, const TReportConditions& conditions,
                              const std::optional<std::set<std::string>>& workCentres);

} // namespace kv::servermodule
