/*
 * Turns work orders, monthly activity and centre pools into costed rows, one month per RunMonth
 * call. The constructor indexes orders and centres; SetOpening and AddOutputBefore then seed what
 * earlier months left. RunMonth checks its input, groups activity by centre, lets AbsorbPool
 * spread each pool into a map of charges, and hands each order with activity or opening WIP to
 * CostOrder. CostOrder stores closing WIP and cumulative output in the object, so each month run
 * changes the basis of the next.
 */
#include "erp/db/CostRun.h"

#include "erp/db/Decimal.h"

#include <algorithm>
#include <set>

namespace kv::erpdb {

namespace {

// COS001 is a percentage in millionths: p = percent / (100 x 10^6).
constexpr std::int64_t PercentDenominator = 100'000'000;
constexpr std::int64_t MillionthsPerUnit = 1'000'000;

std::string KeyText(const TOrderKey& key)
{
    return key.Type + "-" + key.Number;
}

// Numbers months consecutively so that a step over a year end is plain addition: "202412" gives
// 2024 x 12 + 11 = 24299, and 24300 converts back to "202501". The text must already be valid.
int MonthIndex(const std::string& yearMonth)
{
    return std::stoi(yearMonth.substr(0, 4)) * 12 + std::stoi(yearMonth.substr(4, 2)) - 1;
}

std::string YearMonthOf(int index)
{
    const int year = index / 12;
    const int month = index % 12 + 1;
    return std::to_string(year) + (month < 10 ? "0" : "") + std::to_string(month);
}

} // namespace

TCostElements operator+(const TCostElements& a, const TCostElements& b)
{
    return {a.Material + b.Material, a.Labour + b.Labour, a.Overhead + b.Overhead, a.Processing + b.Processing};
}

TCostElements operator-(const TCostElements& a, const TCostElements& b)
{
    return {a.Material - b.Material, a.Labour - b.Labour, a.Overhead - b.Overhead, a.Processing - b.Processing};
}

bool IsValidYearMonth(std::string_view text)
{
    // The size check comes first because the month is read from positions 4 and 5.
    if (text.size() != 6)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    const int month = (text[4] - '0') * 10 + (text[5] - '0');
    return month >= 1 && month <= 12;
}

std::string NextYearMonth(const std::string& yearMonth)
{
    return YearMonthOf(MonthIndex(yearMonth) + 1);
}

std::string PreviousYearMonth(const std::string& yearMonth)
{
    return YearMonthOf(MonthIndex(yearMonth) - 1);
}

TCostRun::TCostRun(const std::vector<TCostOrder>& orders, const std::vector<TCostCentre>& centres,
                   std::int64_t conversionPercent)
    : conversionPercent_(conversionPercent)
{
    if (conversionPercent < 0 || conversionPercent > PercentDenominator)
        throw ECostRunError("The WIP conversion percentage " + FormatFixed(conversionPercent, RateScale)
                            + " is outside 0 to 100");
    for (const TCostOrder& order : orders)
        if (!orders_.emplace(order.Key, order).second)
            throw ECostRunError("The work order " + KeyText(order.Key) + " is given twice");
    // A centre listed twice keeps its last entry, unlike a repeated work order.
    for (const TCostCentre& centre : centres)
        inHouse_[centre.Code] = centre.InHouse;
}

void TCostRun::SetOpening(const TOrderKey& key, const TCostElements& opening)
{
    if (orders_.count(key) == 0)
        throw ECostRunError("The opening WIP names the unknown work order " + KeyText(key));
    // Zero openings are dropped because RunMonth writes a row for each entry of this map.
    if (opening.IsZero())
        openings_.erase(key);
    else
        openings_[key] = opening;
}

void TCostRun::AddOutputBefore(const TOrderKey& key, std::int64_t quantity)
{
    // Adds to the total, so repeated calls accumulate.
    outputSoFar_[key] += quantity;
}

TCostMonth TCostRun::RunMonth(const std::string& month, const std::vector<TCostActivity>& activities,
                              const std::vector<TCostPool>& pools)
{
    if (!IsValidYearMonth(month))
        throw ECostRunError("\"" + month + "\" is not a valid cost month");
    // Comparing text is enough, as "YYYYMM" sorts by date. Gaps between months are accepted.
    if (!lastMonth_.empty() && month <= lastMonth_)
        throw ECostRunError("The cost month " + month + " does not follow " + lastMonth_);

    // Holds pointers into the caller's vector, used only during this call.
    std::map<TOrderKey, const TCostActivity*> byOrder;
    for (const TCostActivity& activity : activities) {
        if (orders_.count(activity.Key) == 0)
            throw ECostRunError("The activity of " + month + " names the unknown work order " + KeyText(activity.Key));
        if (!byOrder.emplace(activity.Key, &activity).second)
            throw ECostRunError("The work order " + KeyText(activity.Key) + " has two activities in " + month);
    }
    // Members of each centre in key order, so the first of equal hours is the lowest key.
    std::map<std::string, TMembers> byCentre;
    for (const auto& [key, activity] : byOrder)
        byCentre[orders_.at(key).Centre].push_back(activity);

    std::map<std::string, const TCostPool*> poolByCentre;
    for (const TCostPool& pool : pools)
        if (!poolByCentre.emplace(pool.Centre, &pool).second)
            throw ECostRunError("The centre " + pool.Centre + " has two pools in " + month);

    TCostMonth result;
    result.Month = month;
    std::map<TOrderKey, TCharges> charges;
    for (const auto& [centre, pool] : poolByCentre) {
        const auto members = byCentre.find(centre);
        result.Pools.push_back(AbsorbPool(*pool, members == byCentre.end() ? TMembers{} : members->second, charges));
    }

    // The keys are copied first because CostOrder changes openings_ through SetOpening, which
    // would disturb a loop running over that map.
    std::set<TOrderKey> present;
    for (const auto& entry : byOrder)
        present.insert(entry.first);
    for (const auto& entry : openings_)
        present.insert(entry.first);
    for (const TOrderKey& key : present) {
        const auto activity = byOrder.find(key);
        const auto charge = charges.find(key);
        result.Rows.push_back(CostOrder(month, orders_.at(key), activity == byOrder.end() ? nullptr : activity->second,
                                        charge == charges.end() ? TCharges{} : charge->second));
    }
    // The input checks all come before the first CostOrder, so a month they reject leaves
    // openings, cumulative output and this field as they were.
    lastMonth_ = month;
    return result;
}

TCostPoolResult TCostRun::AbsorbPool(const TCostPool& pool, const TMembers& members,
                                     std::map<TOrderKey, TCharges>& charges) const
{
    TCostPoolResult result;
    result.Centre = pool.Centre;
    const auto found = inHouse_.find(pool.Centre);
    // A centre missing from the list counts as not in-house, so its pools stay unabsorbed.
    const bool inHouse = found != inHouse_.end() && found->second;

    // One pool over one kind of hours; returns the display rate, or leaves it all unabsorbed.
    const auto absorb = [&](std::int64_t amount, std::int64_t TCostActivity::*hours, std::int64_t TCharges::*charge,
                            std::int64_t& rate, std::int64_t& unabsorbed) {
        TWide totalHours = 0;
        for (const TCostActivity* member : members)
            totalHours += member->*hours;
        if (!inHouse || totalHours <= 0) {
            unabsorbed = amount;
            return;
        }
        std::int64_t charged = 0;
        const TCostActivity* most = nullptr;
        for (const TCostActivity* member : members) {
            const std::int64_t share = DivideRounded(static_cast<TWide>(amount) * (member->*hours), totalHours);
            charges[member->Key].*charge = share;
            charged += share;
            if (most == nullptr || member->*hours > most->*hours)
                most = member;
        }
        // A pool of 10000 over three orders of 100 hours each gives shares of 3333, 9999 in all;
        // the remaining 1 goes to the first, making 3334. A positive hour total guarantees that
        // most is set.
        charges[most->Key].*charge += amount - charged;
        // Amount and hours are both in hundredths, so their scales cancel: 10000 over 300 gives
        // 33333333, a rate of 33.333333. The charges do not use this rounded rate.
        rate = DivideRounded(static_cast<TWide>(amount) * MillionthsPerUnit, totalHours);
    };
    absorb(pool.Labour, &TCostActivity::LabourHours, &TCharges::Labour, result.LabourRate, result.UnabsorbedLabour);
    absorb(pool.Overhead, &TCostActivity::MachineHours, &TCharges::Overhead, result.OverheadRate,
           result.UnabsorbedOverhead);
    return result;
}

TCostRow TCostRun::CostOrder(const std::string& month, const TCostOrder& order, const TCostActivity* activity,
                             const TCharges& charges)
{
    TCostRow row;
    row.Key = order.Key;
    const auto opening = openings_.find(order.Key);
    if (opening != openings_.end())
        row.Opening = opening->second;
    // An order present only through its opening has no input or output, so unless it is closed its
    // WIP carries over unchanged.
    if (activity != nullptr) {
        row.Completed = activity->Completed;
        row.Scrapped = activity->Scrapped;
        row.Destroyed = activity->Destroyed;
        row.Input = {activity->Material, charges.Labour, charges.Overhead, activity->Subcontract};
    }
    const TCostElements pool = row.Opening + row.Input;
    const std::int64_t output = row.Completed + row.Scrapped + row.Destroyed;
    // This month's output is added before the remainder is taken: planned 10000, 3000 made earlier
    // and 2000 now leave 5000.
    const std::int64_t outputSoFar = (outputSoFar_[order.Key] += output);

    row.Closed = IsClosedIn(order, month);
    if (row.Closed) {
        row.Output = pool;
    } else {
        row.RemainingQty = std::max<std::int64_t>(order.PlannedQty - outputSoFar, 0);
        row.Output = {Apportion(pool.Material, output, row.RemainingQty, true),
                      Apportion(pool.Labour, output, row.RemainingQty, false),
                      Apportion(pool.Overhead, output, row.RemainingQty, false),
                      Apportion(pool.Processing, output, row.RemainingQty, false)};
    }
    // Closing is formed by subtraction, not apportioned itself, so opening plus input equals
    // output plus closing exactly, whatever the rounding.
    row.Closing = pool - row.Output;
    SetOpening(order.Key, row.Closing);
    return row;
}

bool TCostRun::IsClosedIn(const TCostOrder& order, const std::string& month) const
{
    if (order.Status != "4" && order.Status != "5")
        return false;
    // When both months are empty the comparison holds for any month, so the order counts as
    // closed.
    return month >= (order.FinishMonth.empty() ? order.LastActivityMonth : order.FinishMonth);
}

// round2(pool x O / (O + W)) with W = R x p, p = 1 for material and COS001 / 100 otherwise,
// formed on integers: pool x O x D / (O x D + R x N) with p = N / D.
std::int64_t TCostRun::Apportion(std::int64_t pool, std::int64_t output, std::int64_t remaining, bool material) const
{
    // With pool 10000, output 2000, remaining 5000 and 50 %, material gives 10000 x 2000 / 7000 =
    // 2857, while the other elements weigh the remainder as 2500 and give 10000 x 2000 / 4500 =
    // 4444.
    const TWide numerator = material ? 1 : conversionPercent_;
    const TWide denominator = material ? 1 : PercentDenominator;
    const TWide units = static_cast<TWide>(output) * denominator + static_cast<TWide>(remaining) * numerator;
    // Reached, for instance, with neither output nor remainder; the pool then stays in WIP instead
    // of causing a division by zero.
    if (units == 0)
        return 0;
    return DivideRounded(static_cast<TWide>(pool) * output * denominator, units);
}

} // namespace kv::erpdb
