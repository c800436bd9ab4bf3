// The demo company's standards, work orders, monthly activity and pools.
#include "erp/db/DemoData_p.h"
#include "platform/os/StrUtils.h"

#include <QtCore/QDate>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace kv::erpdb::demo {

namespace {

// The material, labour, overhead and processing unit costs in effect, as doubles for drawing.
using TUnitCosts = std::array<double, 4>;
// Indexes into TUnitCosts and TStandard::UnitCost alike, so their order must stay that of the
// stored columns.
enum { MaterialCost, LabourCost, OverheadCost, ProcessingCost };

// The standards of each item by month, to find the one in effect.
class TStandardBook {
public:
    // Keeps pointers into the given vector, which must outlive the book and must not grow or be
    // reordered meanwhile. Rows stay in the order given, and At depends on their being ascending
    // by month for each item, as MakeStandards produces them.
    explicit TStandardBook(const std::vector<TStandard>& standards)
    {
        for (const TStandard& standard : standards)
            byItem_[standard.Item].push_back(&standard);
    }

    // The row with the largest month up to the given one; zero without one.
    TUnitCosts At(const std::string& item, const std::string& month) const
    {
        TUnitCosts costs{};
        const auto found = byItem_.find(item);
        if (found == byItem_.end())
            return costs;
        // A later matching row overwrites an earlier one, so the last month not after the given
        // one wins. With rows for 202401 and 202501, month 202412 gets the first and 202503 the
        // second. Comparing the texts works because YYYYMM sorts by date.
        for (const TStandard* standard : found->second)
            if (standard->Month <= month)
                for (std::size_t e = 0; e < costs.size(); ++e)
                    costs[e] = static_cast<double>(standard->UnitCost[e]) / 1e6;
        return costs;
    }

private:
    std::map<std::string, std::vector<const TStandard*>> byItem_;
};

// The types of work order in the order they are numbered, with their share of 200 a month.
struct TOrderType {
    const char* Code;
    int SharePer200;
};
// MakeProduction numbers orders in this order, which is also the alphabetical order of the codes.
// The shares must add up to 200, and OrdersPerType gives the last entry the remainder.
const TOrderType OrderTypes[] = {{"MO01", 150}, {"MO02", 8}, {"MO03", 7}, {"MO51", 35}};

// Orders of each type a month: the shares of ordersPerMonth rounded, the last type taking the rest.
std::vector<int> OrdersPerType(int ordersPerMonth)
{
    std::vector<int> counts;
    int assigned = 0;
    for (std::size_t i = 0; i + 1 < std::size(OrderTypes); ++i) {
        // Adding 100 before dividing by 200 rounds to the nearest whole. Ten orders give 1600 /
        // 200 = 8 for MO01, none for MO02 and MO03, and the remaining 2 for MO51. The minimum
        // keeps the rounded counts from exceeding the total, so the remainder cannot turn
        // negative.
        counts.push_back(std::min(ordersPerMonth - assigned, (ordersPerMonth * OrderTypes[i].SharePer200 + 100) / 200));
        assigned += counts.back();
    }
    counts.push_back(ordersPerMonth - assigned);
    return counts;
}

QDate FirstDay(const std::string& yearMonth)
{
    return QDate(std::stoi(yearMonth.substr(0, 4)), std::stoi(yearMonth.substr(4, 2)), 1);
}

std::string DateText(const QDate& date)
{
    return date.toString("yyyyMMdd").toStdString();
}

std::string MonthText(const QDate& date)
{
    return date.toString("yyyyMM").toStdString();
}

// Splits a whole quantity over shares that add up to 1, rounding the running total, so the
// parts add up to the whole.
std::vector<std::int64_t> SplitUnits(std::int64_t units, const std::vector<double>& shares)
{
    std::vector<std::int64_t> parts;
    double cumulative = 0;
    std::int64_t given = 0;
    for (std::size_t k = 0; k < shares.size(); ++k) {
        cumulative += shares[k];
        // The last part ends exactly at the whole, whatever error the summed doubles carry.
        // Splitting 100 over three equal shares gives running totals of 33, 67 and 100, so the
        // parts are 33, 34 and 33.
        const std::int64_t upTo = k + 1 == shares.size() ? units : std::llround(units * cumulative);
        parts.push_back(upTo - given);
        given = upTo;
    }
    return parts;
}

// Draws one work order at a time together with its monthly activity. The two random streams
// advance from call to call, so an order's values depend on the calls made before it, and changing
// the sequence of calls or draws changes the generated data. It points into the items, standards
// and centres passed in, which must outlive it.
class TOrderMaker {
public:
    TOrderMaker(const TDemoOptions& options, const std::vector<TItem>& items, const std::vector<TStandard>& standards,
                const std::vector<TCentre>& centres)
        : header_(options.Seed, "MOCTA"), costs_(options.Seed, "CSTTA"), standards_(standards),
          lastDay_(FirstDay(options.EndMonth).addMonths(1).addDays(-1))
    {
        // Raw materials are left out, as no order produces them. Each of the three lists needs at
        // least one item for Product to pick from.
        for (const TItem& item : items) {
            if (item.Kind == TItemKind::Finished)
                finished_.push_back(&item);
            else if (item.Kind == TItemKind::MadePart)
                madeParts_.push_back(&item);
            else if (item.Kind == TItemKind::SubcontractedPart)
                subcontracted_.push_back(&item);
        }
        for (const TCentre& centre : centres)
            centres_[centre.Code] = &centre;
    }

    void Make(const std::string& month, const std::string& type, int serial, TProduction& production);

private:
    const TItem& Product(const std::string& type, bool& isPart);
    std::int64_t PlannedUnits(const std::string& type, bool isPart);

    TRandomStream header_;
    // Cost deviations have a stream of their own, so their draws do not shift those of dates,
    // products and quantities.
    TRandomStream costs_;
    TStandardBook standards_;
    // The last day of the last cost month, 31 December 2025 for 202512. Make treats it as the
    // present: later starts have not happened and later output is not recorded.
    QDate lastDay_;
    std::vector<const TItem*> finished_;
    std::vector<const TItem*> madeParts_;
    std::vector<const TItem*> subcontracted_;
    std::map<std::string, const TCentre*> centres_;
};

// MO51 takes a subcontracted part, MO01 a made part or a finished product with even chances, and
// the other types a finished product. Only MO01 spends a draw on that choice. isPart tells
// PlannedUnits which range to use.
const TItem& TOrderMaker::Product(const std::string& type, bool& isPart)
{
    const auto pick = [&](const std::vector<const TItem*>& items) -> const TItem& {
        return *items[static_cast<std::size_t>(header_.Integer(0, static_cast<std::int64_t>(items.size()) - 1))];
    };
    isPart = false;
    if (type == "MO51") {
        isPart = true;
        return pick(subcontracted_);
    }
    if (type == "MO01" && header_.Chance(0.5)) {
        isPart = true;
        return pick(madeParts_);
    }
    return pick(finished_);
}

std::int64_t TOrderMaker::PlannedUnits(const std::string& type, bool isPart)
{
    if (type == "MO02")
        return header_.Integer(50, 300);
    if (type == "MO03")
        return header_.Integer(20, 100);
    // Drawn in tens: parts get 1,000 to 10,000 units and finished products 300 to 3,000, in steps
    // of ten.
    return isPart ? header_.Integer(100, 1000) * 10 : header_.Integer(30, 300) * 10;
}

// Fixes the plan first, then the outcome, and spreads output, hours and costs over the calendar
// months worked. The order is appended on each path, even when it has no activity.
void TOrderMaker::Make(const std::string& month, const std::string& type, int serial, TProduction& production)
{
    TWorkOrder order;
    order.Type = type;
    // The serial restarts for each month and type, so a number is unique only together with its
    // type: the first order of January 2025 is 20250100001. Five digits are enough, as 100,000
    // orders a month put at most 75,000 in one type.
    order.Number = month + Format("%05d", serial);
    // Day 28 is the latest opening day, so the date stays inside the month even in February.
    const QDate opened = FirstDay(month).addDays(header_.Integer(1, 28) - 1);
    bool isPart = false;
    const TItem& product = Product(type, isPart);
    const std::int64_t planned = PlannedUnits(type, isPart);
    const double lengthDraw = header_.Uniform();
    // One draw sets the planned length in blocks of 30 days: 60% of orders get one block, 32% two
    // and 8% three.
    const int length = lengthDraw < 0.60 ? 1 : lengthDraw < 0.92 ? 2 : 3;

    order.OpenDate = DateText(opened);
    order.PlannedStart = order.OpenDate;
    order.PlannedFinish = DateText(opened.addDays(30 * length - 1));
    order.Product = product.Code;
    order.Unit = product.Unit;
    order.Centre = product.Centre;
    // Whole units become hundredths, the scale of the stored quantities. The local planned stays
    // in units for the calculations below.
    order.Planned = planned * 100;
    order.Nature = type == "MO51" ? "2" : "1";

    // About 2% of orders end here with status 9: they keep their place in the numbering but have
    // no activity and take no cost draws.
    if (header_.Chance(0.02)) {
        order.Status = "9";
        production.Orders.push_back(order);
        return;
    }
    const bool forceClosed = header_.Chance(0.03);
    const double scrapRate = type == "MO03" ? header_.Uniform(0.04, 0.08) : header_.Uniform(0.003, 0.03);
    const double destroyRate = header_.Uniform(0, 0.005);
    const double yield = header_.Uniform(0.97, 1.01);
    // A force-closed order stops at 40% to 90% of its plan, which scales its good, scrapped and
    // destroyed units and its setup hours. Its material is still charged for the whole plan.
    const double reached = forceClosed ? header_.Uniform(0.4, 0.9) : 1.0;
    const QDate start = opened.addDays(header_.Integer(0, 2));
    // Production takes 40% to 90% of the planned length, so 12 to 27 days for one block and 36 to
    // 81 for three.
    const int spanDays = std::max(1, static_cast<int>(std::lround(length * 30 * header_.Uniform(0.4, 0.9))));
    const QDate finish = start.addDays(spanDays - 1);

    // The four factors are drawn before the check for a start after the last day, so whether this
    // order has started does not shift the draws of the orders after it.
    const double materialFactor = 1 + costs_.Normal(0.015, 0.03);
    const double labourFactor = 1 + costs_.Normal(0.04, 0.08);
    const double machineFactor = 1 + costs_.Normal(0, 0.06);
    const double subcontractFactor = 1 + costs_.Normal(0, 0.04);

    // An order that would start after the last cost month stays at status 1, with no actual dates
    // and no activity.
    if (start > lastDay_) {
        order.Status = "1";
        production.Orders.push_back(order);
        return;
    }

    // The production days in each calendar month set the share of output in that month.
    std::vector<std::string> months;
    std::vector<double> shares;
    // The first pass begins at the start date, later ones on the first of a month. Both end days
    // count, hence the + 1. A start on 20 January with 20 days ends on 8 February, giving 12 and 8
    // days and shares of 0.6 and 0.4.
    for (QDate first = start; first <= finish; first = QDate(first.year(), first.month(), 1).addMonths(1)) {
        const QDate monthEnd = QDate(first.year(), first.month(), 1).addMonths(1).addDays(-1);
        const QDate last = std::min(monthEnd, finish);
        months.push_back(MonthText(first));
        shares.push_back(static_cast<double>(first.daysTo(last) + 1) / spanDays);
    }
    // Each quantity is rounded as a whole and then split, so its months add up to it. For 1,000
    // planned units, scrap of 0.02, destruction of 0.004 and a yield of 1.0 give 976, 20 and 4. A
    // yield above 1 can take the total past the plan.
    const auto good = SplitUnits(std::llround(planned * (1 - scrapRate - destroyRate) * yield * reached), shares);
    const auto scrapped = SplitUnits(std::llround(planned * scrapRate * reached), shares);
    const auto destroyed = SplitUnits(std::llround(planned * destroyRate * reached), shares);

    // The standard is the one in effect in the month the order was opened, and it applies to the
    // whole order even if a revision falls during production.
    const TUnitCosts standard = standards_.At(product.Code, month);
    const TCentre& centre = *centres_.at(product.Centre);
    const bool inHouse = centre.Kind == "1";
    const double typeLabour = type == "MO02" ? 0.6 : type == "MO03" ? 1.2 : 1.0;
    // Dividing the standard labour cost by the hourly rate gives hours per unit: 3.00 at a rate of
    // 30.00 is 0.1 hour, or 0.06 for MO02, before the random factor. In-house centres need rates
    // above 0, as both are divisors; for other centres the division is skipped and the hours are
    // 0.
    const double labourPerUnit =
        inHouse ? standard[LabourCost] / (centre.LabourRate / 1e6) * typeLabour * labourFactor : 0.0;
    const double machinePerUnit = inHouse ? standard[OverheadCost] / (centre.OverheadRate / 1e6) * machineFactor : 0.0;
    const double material = standard[MaterialCost] * planned * materialFactor * (type == "MO02" ? 0.10 : 1.0);
    const double totalOutput = planned * reached;
    constexpr double SetupShare = 0.10;
    constexpr double FirstMonthMaterial = 0.85;

    // Months after the last cost month are cut off, so a running order records only part of its
    // output, hours and material.
    for (std::size_t k = 0; k < months.size() && months[k] <= MonthText(lastDay_); ++k) {
        const auto output = static_cast<double>(good[k] + scrapped[k] + destroyed[k]);
        // The first month carries extra hours worth 10% of the intended output: 100 more units'
        // worth of hours for 1,000 units.
        const double setup = k == 0 ? SetupShare * totalOutput : 0.0;
        // Most material is issued at the start: two months get 0.85 and 0.15, three get 0.85,
        // 0.075 and 0.075. A single month takes it whole, which also avoids dividing by zero.
        const double materialShare = months.size() == 1 ? 1.0
                                     : k == 0            ? FirstMonthMaterial
                                                         : (1 - FirstMonthMaterial) / (months.size() - 1);
        TActivity activity;
        activity.Month = months[k];
        activity.Type = type;
        activity.Number = order.Number;
        activity.Material = ToHundredths(material * materialShare);
        activity.LabourHours = ToHundredths(labourPerUnit * (output + setup));
        activity.MachineHours = ToHundredths(machinePerUnit * (output + setup));
        // Processing follows the output without the setup share, and applies to in-house products
        // too when their standard has a processing cost.
        activity.Subcontract = ToHundredths(standard[ProcessingCost] * output * subcontractFactor);
        activity.Completed = good[k] * 100;
        activity.Scrapped = scrapped[k] * 100;
        activity.Destroyed = destroyed[k] * 100;
        // A month in which nothing was made or charged gets no row. Since its quantities are 0,
        // skipping it leaves the order totals right.
        if (activity.Material == 0 && activity.LabourHours == 0 && activity.MachineHours == 0
            && activity.Subcontract == 0 && output == 0)
            continue;
        // The order's quantities are summed from the rows kept, so they agree with its activity up
        // to the last cost month.
        order.Completed += activity.Completed;
        order.Scrapped += activity.Scrapped;
        order.Destroyed += activity.Destroyed;
        production.Activity.push_back(activity);
    }
    const bool running = finish > lastDay_;
    // Running takes precedence: an order drawn as force-closed still shows status 3 while its
    // finish lies after the last day, though its output is already reduced.
    order.Status = running ? "3" : forceClosed ? "5" : "4";
    order.ActualStart = DateText(start);
    order.ActualFinish = running ? "" : DateText(finish);
    production.Orders.push_back(order);
}

} // namespace

// Draws a total cost per made or subcontracted item, divides it among the four cost elements and
// adds a row per revision. Months must be ascending and not empty. Rows come out by item and then
// by month, the order TStandardBook needs.
std::vector<TStandard> MakeStandards(const std::vector<TItem>& items, const std::vector<std::string>& months,
                                     std::uint64_t seed)
{
    TRandomStream random(seed, "CSTMB");
    std::vector<std::string> revisions;
    // Starts at the second month, because the first always gets a row of its own; a January there
    // would otherwise appear twice. For 202401 to 202512 the only revision is 202501.
    for (std::size_t i = 1; i < months.size(); ++i)
        if (months[i].substr(4) == "01")
            revisions.push_back(months[i]);

    std::vector<TStandard> standards;
    for (const TItem& item : items) {
        if (item.Kind == TItemKind::Raw)
            continue;
        const double total = random.Uniform(item.StandardLow, item.StandardHigh);
        TUnitCosts shares{};
        if (item.Kind == TItemKind::SubcontractedPart) {
            shares[MaterialCost] = random.Uniform(0.55, 0.65);
            shares[ProcessingCost] = random.Uniform(0.35, 0.45);
        } else {
            shares[MaterialCost] = random.Uniform(0.62, 0.72);
            shares[LabourCost] = random.Uniform(0.10, 0.16);
            shares[OverheadCost] = random.Uniform(0.09, 0.15);
            shares[ProcessingCost] = random.Chance(0.6) ? 0.0 : random.Uniform(0.03, 0.08);
        }
        // The drawn shares rarely add up to 1, so dividing by their sum keeps the total as drawn.
        // A total of 90 with shares 0.66, 0.12, 0.12 and 0 gives 66, 12, 12 and 0.
        const double shareSum = shares[0] + shares[1] + shares[2] + shares[3];
        TUnitCosts costs{};
        for (std::size_t e = 0; e < costs.size(); ++e)
            costs[e] = total * shares[e] / shareSum;

        const auto addRow = [&](const std::string& month) {
            TStandard standard{item.Code, month, {}};
            for (std::size_t e = 0; e < costs.size(); ++e)
                standard.UnitCost[e] = ToMillionths(costs[e]);
            standards.push_back(standard);
        };
        addRow(months.front());
        for (const std::string& month : revisions) {
            // Each element moves on its own by -3% to +6% from its previous unrounded value, so
            // revisions compound. An element at 0 stays at 0.
            for (double& cost : costs)
                cost *= 1 + random.Uniform(-0.03, 0.06);
            addRow(month);
        }
    }
    return standards;
}

TProduction MakeProduction(const TDemoOptions& options, const std::vector<TItem>& items,
                           const std::vector<TStandard>& standards, const std::vector<TCentre>& centres)
{
    // One maker serves the whole run so that its streams continue from order to order. The loops
    // give Orders its sequence by month, type and serial.
    TOrderMaker maker(options, items, standards, centres);
    const std::vector<int> perType = OrdersPerType(options.OrdersPerMonth);
    TProduction production;
    for (const std::string& month : CostMonths(options))
        for (std::size_t t = 0; t < std::size(OrderTypes); ++t)
            for (int serial = 1; serial <= perType[t]; ++serial)
                maker.Make(month, OrderTypes[t].Code, serial, production);
    // An order adds rows for several months in a row, so activity has to be sorted to bring each
    // month together.
    std::stable_sort(production.Activity.begin(), production.Activity.end(), [](const TActivity& a, const TActivity& b) {
        return std::tie(a.Month, a.Type, a.Number) < std::tie(b.Month, b.Type, b.Number);
    });
    return production;
}

std::vector<TPool> MakePools(const std::vector<std::string>& months, const std::vector<TCentre>& centres,
                             const std::vector<TWorkOrder>& orders, const std::vector<TActivity>& activity,
                             std::uint64_t seed)
{
    // Activity rows carry no centre, so it is looked up through the order. The pointers refer to
    // the caller's orders. An activity row without its order makes the lookup below throw
    // std::out_of_range.
    std::map<std::pair<std::string, std::string>, const std::string*> centreOf;
    for (const TWorkOrder& order : orders)
        centreOf[{order.Type, order.Number}] = &order.Centre;
    // Hours in hundredths by month and centre.
    std::map<std::pair<std::string, std::string>, std::pair<std::int64_t, std::int64_t>> hours;
    for (const TActivity& row : activity) {
        auto& sums = hours[{row.Month, *centreOf.at({row.Type, row.Number})}];
        sums.first += row.LabourHours;
        sums.second += row.MachineHours;
    }

    TRandomStream random(seed, "CSTMP");
    std::vector<TPool> pools;
    for (const std::string& month : months) {
        const std::string calendarMonth = month.substr(4);
        const double labourSeason = calendarMonth == "02" ? 1.12 : 1.0;               // Spring Festival
        const double powerSeason = calendarMonth == "07" || calendarMonth == "08" ? 1.08 : 1.0; // summer power
        for (const TCentre& centre : centres) {
            if (centre.Kind != "1")
                continue;
            const auto found = hours.find({month, centre.Code});
            const auto [labourHours, machineHours] =
                found == hours.end() ? std::pair<std::int64_t, std::int64_t>{0, 0} : found->second;
            // Both deviations are drawn even for a centre without hours, so an idle month does not
            // shift later draws. Its pool is still written, with amounts of 0.
            const double labourNoise = 1 + random.Normal(0, 0.03);
            const double overheadNoise = 1 + random.Normal(0, 0.03);
            // A pool is the hours at the centre's rate, changed by noise and season, so it
            // deviates from what the rate alone would give. In February, 1,200 labour hours at
            // 30.00 with no noise make 36,000 * 1.12 = 40,320.00, stored as 4,032,000.
            pools.push_back({month, centre.Code,
                             ToHundredths(labourHours / 100.0 * (centre.LabourRate / 1e6) * labourNoise * labourSeason),
                             ToHundredths(machineHours / 100.0 * (centre.OverheadRate / 1e6) * overheadNoise * powerSeason)});
        }
    }
    return pools;
}

} // namespace kv::erpdb::demo
