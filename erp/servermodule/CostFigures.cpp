/*
 * Sums monthly work-order cost rows exactly per work order, per item and for the report, and
 * derives rounded figures from those sums on request. ComputeCostReport loads the standard costs
 * first, then passes the rows of MonthlyCostQuery through the key and work-centre filters into
 * nested maps, and last folds the maps into item records and the grand total. Nothing is divided
 * while summing: TCostFigures holds actual costs in hundredths and standard costs in 10^-8, and
 * its derived-figure methods bring both to one scale before they divide.
 */
#include "erp/servermodule/CostFigures.h"

#include "erp/db/Database.h"

#include <algorithm>
#include <map>
#include <utility>

namespace kv::servermodule {

using erpdb::AmountOf;
using erpdb::DivideRounded;
using erpdb::IntOf;
using erpdb::PowerOfTen;
using erpdb::RateOf;
using erpdb::SqlText;
using erpdb::TextOf;
using erpdb::TWide;

namespace {

// An amount in hundredths times 10^6 has the scale of a standard cost (10^-8).
constexpr std::int64_t AmountToStandard = 1000000;
// Rounding a standard to d decimals divides by 10^(8 - d), so d must not exceed 8.
constexpr int StandardScale = 8;

// Standard unit costs of one item, by the month they take effect from, ascending.
using TStandardHistory = std::vector<std::pair<std::string, std::array<std::int64_t, ElementCount>>>;

// Loads CSTMB once, before the cost rows are read, so that the row loop of ComputeCostReport needs
// no query per item.
std::map<std::string, TStandardHistory> ReadStandards(erpdb::TConnection& connection)
{
    std::map<std::string, TStandardHistory> standards;
    connection.Prepare("SELECT MB001, MB002, MB003, MB004, MB005, MB006 FROM CSTMB")
        .ForEachRow({}, [&](const erpdb::TValues& row) {
            std::array<std::int64_t, ElementCount> unit{};
            for (int e = 0; e < ElementCount; ++e)
                unit[e] = RateOf(row[2 + e]);
            standards[TextOf(row[0])].emplace_back(TextOf(row[1]), unit);
        });
    // The query has no ORDER BY and StandardOfMonth does a binary search, so each history must be
    // sorted here. Pairs compare by month first; two revisions of the same month are ordered by
    // their unit costs, and the search then picks the last of them.
    for (auto& [item, history] : standards)
        std::sort(history.begin(), history.end());
    return standards;
}

// The standard of the month: the latest revision in effect then; zero before the first.
std::array<std::int64_t, ElementCount> StandardOfMonth(const TStandardHistory* history, const std::string& month)
{
    if (history == nullptr)
        return {};
    // Finds the first revision after the month and steps back one. With revisions 202501 and
    // 202503, month 202502 lands on 202503 and takes 202501; month 202412 lands on the first entry
    // and gets zeros.
    auto after = std::upper_bound(history->begin(), history->end(), month,
                                  [](const std::string& m, const auto& revision) { return m < revision.first; });
    if (after == history->begin())
        return {};
    return std::prev(after)->second;
}

// The statement and its bound values for the conditions that SQL applies; the key conditions,
// compared in binary order, are applied to the rows.
std::pair<std::string, erpdb::TValues> MonthlyCostQuery(const TReportConditions& conditions)
{
    // The columns are read by position through TColumn, so the select list and the enum must
    // change together. The LEFT JOIN keeps work orders whose item has no INVMB row.
    std::string sql =
        "SELECT TB.TB001, TB.TB002, TB.TB003, TB.TB004, TB.TB005, TB.TB006, TB.TB015, TB.TB016, TB.TB017, "
        "TB.TB018, TA.TA006, TA.TA008, TA.TA009, MB.MB002, MB.MB004, MB.MB010 "
        "FROM CSTTB TB JOIN MOCTA TA ON TA.TA001 = TB.TB002 AND TA.TA002 = TB.TB003 "
        "LEFT JOIN INVMB MB ON MB.MB001 = TA.TA006 "
        "WHERE TA.TA011 <> ? AND (TB.TB004 <> 0 OR TB.TB005 <> 0 OR TB.TB006 <> 0 OR TB.TB015 <> 0 "
        "OR TB.TB016 <> 0 OR TB.TB017 <> 0 OR TB.TB018 <> 0)";
    erpdb::TValues values{SqlText("9")};
    // Adds a clause together with its value, so the placeholders and the bound values stay in the
    // same order. An empty bound adds neither and leaves that side open.
    const auto bound = [&](const std::string& value, const char* clause) {
        if (!value.empty()) {
            sql += clause;
            values.push_back(SqlText(value));
        }
    };
    bound(conditions.MonthBegin, " AND TB.TB001 >= ?");
    bound(conditions.MonthEnd, " AND TB.TB001 <= ?");
    bound(conditions.DateBegin, " AND TA.TA003 >= ?");
    bound(conditions.DateEnd, " AND TA.TA003 <= ?");
    return {sql, values};
}

// Positions in the select list of MonthlyCostQuery. The four elements take 6 to 9 from colCost on,
// which puts colItem at 6 + 4 = 10 and colDecimals at 15.
enum TColumn {
    colMonth,
    colType,
    colNumber,
    colCompleted,
    colScrapped,
    colDestroyed,
    colCost,
    colItem = colCost + ElementCount,
    colWorkCentre,
    colPlanned,
    colItemName,
    colUnit,
    colDecimals
};

} // namespace

void TCostFigures::Add(const TCostFigures& other)
{
    Planned += other.Planned;
    Completed += other.Completed;
    Scrapped += other.Scrapped;
    Destroyed += other.Destroyed;
    Quantity += other.Quantity;
    for (int e = 0; e < ElementCount; ++e) {
        Cost[e] += other.Cost[e];
        Standard[e] += other.Standard[e];
    }
}

// An index of ElementCount or above gives the total, so a loop up to and including TotalElement
// prints the elements and then their sum.
std::int64_t TCostFigures::CostOf(int element) const
{
    if (element < ElementCount)
        return Cost[element];
    std::int64_t total = 0;
    for (std::int64_t amount : Cost)
        total += amount;
    return total;
}

TWide TCostFigures::StandardOf(int element) const
{
    if (element < ElementCount)
        return Standard[element];
    TWide total = 0;
    for (TWide amount : Standard)
        total += amount;
    return total;
}

std::int64_t TCostFigures::CostAmount(int element, int decimals) const
{
    return erpdb::RescaleFixed(CostOf(element), erpdb::AmountScale, decimals);
}

std::int64_t TCostFigures::StandardAmount(int element, int decimals) const
{
    return DivideRounded(StandardOf(element), PowerOfTen(StandardScale - decimals));
}

// Subtracts at the 10^-8 scale and rounds afterwards, so the result can differ in its last digit
// from the difference of the two rounded amounts.
std::int64_t TCostFigures::VarianceAmount(int element, int decimals) const
{
    return DivideRounded(TWide(CostOf(element)) * AmountToStandard - StandardOf(element),
                         PowerOfTen(StandardScale - decimals));
}

std::optional<std::int64_t> TCostFigures::UnitCost(int element, int decimals) const
{
    if (Quantity == 0)
        return std::nullopt;
    // Cost and quantity are both in hundredths, so their scales cancel and only the wanted
    // decimals remain. A cost of 12.50 over a quantity of 5.00 with 2 decimals is 1250 × 100 / 500
    // = 250, that is 2.50.
    return DivideRounded(TWide(CostOf(element)) * PowerOfTen(decimals), Quantity);
}

std::optional<std::int64_t> TCostFigures::StandardUnitCost(int element, int decimals) const
{
    if (Quantity == 0)
        return std::nullopt;
    // The standard is in 10^-8 and the quantity in 10^-2, so the divisor needs the missing 10^6. A
    // unit standard of 2.5 over 5.00 pieces is stored as 2500000 × 500, and with 2 decimals gives
    // 250 again.
    return DivideRounded(StandardOf(element) * PowerOfTen(decimals), TWide(Quantity) * AmountToStandard);
}

std::optional<std::int64_t> TCostFigures::UnitVariance(int element, int decimals) const
{
    if (Quantity == 0)
        return std::nullopt;
    const TWide variance = TWide(CostOf(element)) * AmountToStandard - StandardOf(element);
    return DivideRounded(variance * PowerOfTen(decimals), TWide(Quantity) * AmountToStandard);
}

std::optional<std::int64_t> TCostFigures::VariancePercent(int element) const
{
    const TWide standard = StandardOf(element);
    if (Quantity == 0 || standard == 0)
        return std::nullopt;
    // (actual − standard) / standard × 100, in hundredths of a percent.
    return DivideRounded((TWide(CostOf(element)) * AmountToStandard - standard) * 10000, standard);
}

std::optional<std::set<std::string>> ReadWorkCentreRestriction(erpdb::TConnection& connection, const std::string& user)
{
    const erpdb::TRows kind = connection.Select("SELECT MA008 FROM KVCMA WHERE MA001 = ?", {SqlText(user)});
    if (kind.empty() || TextOf(kind.front()[0]) != "WC")
        return std::nullopt;
    std::set<std::string> centres;
    for (const erpdb::TValues& row :
         connection.Select("SELECT MD003 FROM ADMMD WHERE MD001 = ? ORDER BY MD002", {SqlText(user)}))
        centres.insert(TextOf(row[0]));
    if (centres.empty())
        return std::nullopt;
    return centres;
}

TCostReport ComputeCostReport(erpdb::TConnection& connection, const TReportConditions& conditions,
                              const std::optional<std::set<std::string>>& workCentres)
{
    const std::map<std::string, TStandardHistory> standards = ReadStandards(connection);
    // item -> work-order key -> record; maps keep the binary order of the codes.
    std::map<std::string, std::map<std::string, TCostRecord>> items;

    const auto [sql, values] = MonthlyCostQuery(conditions);
    connection.Prepare(sql).ForEachRow(values, [&](const erpdb::TValues& row) {
        const std::string item = TextOf(row[colItem]);
        const std::string type = TextOf(row[colType]);
        const std::string number = TextOf(row[colNumber]);
        // Uses the same padded form that ReadConditions gives the work-order filter, as Accepts
        // compares whole strings.
        const std::string key = WorkOrderKey(type, number);
        if (!conditions.Items.Accepts(item) || !conditions.WorkOrders.Accepts(key)
            || (workCentres && workCentres->count(TextOf(row[colWorkCentre])) == 0))
            return;

        // The item's entry is created only once a row has passed the filters, so no item is left
        // without a work order; the first-record access below relies on that.
        auto [entry, isNew] = items[item].try_emplace(key);
        TCostRecord& record = entry->second;
        TCostFigures& figures = record.Figures;
        // A work order has one row per cost month, but its planned quantity belongs to the order.
        // It is taken from the first row only; adding it per row would multiply it by the number
        // of months.
        if (isNew) {
            record.WorkOrder = type + "-" + number;
            record.Item = item;
            record.ItemName = TextOf(row[colItemName]);
            record.Unit = TextOf(row[colUnit]);
            record.QuantityDecimals = static_cast<int>(IntOf(row[colDecimals]));
            record.WorkOrderCount = 1;
            figures.Planned = AmountOf(row[colPlanned]);
        }
        const std::int64_t completed = AmountOf(row[colCompleted]);
        const std::int64_t scrapped = AmountOf(row[colScrapped]);
        const std::int64_t destroyed = AmountOf(row[colDestroyed]);
        const std::int64_t quantity = completed + (conditions.IncludeSpoilage ? scrapped + destroyed : 0);
        figures.Completed += completed;
        figures.Scrapped += scrapped;
        figures.Destroyed += destroyed;
        figures.Quantity += quantity;

        const auto found = standards.find(item);
        const auto standard = StandardOfMonth(found == standards.end() ? nullptr : &found->second,
                                              TextOf(row[colMonth]));
        for (int e = 0; e < ElementCount; ++e) {
            figures.Cost[e] += AmountOf(row[colCost + e]);
            // Each month's quantity is valued at the standard in effect that month. With 100
            // pieces at 2.00 and 50 at 2.10 the sum is 200 + 105 = 305. Widening comes before the
            // multiplication, so the product is formed in TWide.
            figures.Standard[e] += TWide(standard[e]) * quantity;
        }
    });

    TCostReport report;
    for (auto& [item, workOrders] : items) {
        TItemCosts costs;
        // Copies the first work order for the item's code, name, unit and decimals, then clears
        // what belongs to that order alone. This has to come before the loop, which moves the
        // records away.
        costs.Item = workOrders.begin()->second;
        costs.Item.WorkOrder.clear();
        costs.Item.WorkOrderCount = 0;
        costs.Item.Figures = {};
        for (auto& [key, record] : workOrders) {
            costs.Item.Figures.Add(record.Figures);
            ++costs.Item.WorkOrderCount;
            costs.WorkOrders.push_back(std::move(record));
        }
        // The total also adds up quantities of different items. The grand total block prints none
        // of them; there Quantity only decides whether VariancePercent has a value.
        report.Total.Add(costs.Item.Figures);
        report.Items.push_back(std::move(costs));
    }
    return report;
}

} // namespace kv::servermodule
