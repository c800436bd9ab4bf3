/*
 * Reads what a cost run needs from the company database into memory, feeds it month by month to
 * one TCostRun and writes each month's results back before going on to the next. Control runs from
 * the option checks through the percentage, the bulk reads and the choice of months to the month
 * loop. The order matters because a single TCostRun serves the whole loop: its start state must be
 * loaded before the first month, and the months must follow in calendar order. Year-months are
 * handled as text throughout and compared as strings.
 */
#include "erp/db/CostRunStore.h"

#include "erp/db/CostRun.h"
#include "erp/db/Database.h"
#include "platform/os/StrUtils.h"

#include <algorithm>
#include <map>

namespace kv::erpdb {

namespace {

// What the run reads of a company database.
struct TCostData {
    std::vector<TCostOrder> Orders;
    std::vector<TCostCentre> Centres;
    // The keys have passed RequireYearMonth, and the map's string order serves as calendar order:
    // MonthsWithData takes the two ends and LoadStartState stops at the first key that is not
    // before the start month.
    std::map<std::string, std::vector<TCostActivity>> ActivityByMonth;
    std::map<std::string, std::vector<TCostPool>> PoolsByMonth;
};

// Hands the text back unchanged, so that a check can stand inside an assignment; where goes only
// into the error message.
std::string RequireYearMonth(const std::string& text, const std::string& where)
{
    if (!IsValidYearMonth(text))
        throw ECostRunError("\"" + text + "\" in " + where + " is not a valid year-month");
    return text;
}

// Looks at the length and the characters only, not at the calendar: "20249999" passes with length
// 8.
bool IsDigits(const std::string& text, std::size_t length)
{
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<TCostOrder> ReadOrders(TConnection& connection)
{
    std::vector<TCostOrder> orders;
    // The row indexes follow the order of this list, not the column numbers: TA011 is row[3] and
    // TA009 is row[4].
    connection.Prepare("SELECT TA001, TA002, TA008, TA011, TA009, TA013 FROM MOCTA")
        .ForEachRow({}, [&](const TValues& row) {
            TCostOrder order;
            order.Key = {TextOf(row[0]), TextOf(row[1])};
            order.Centre = TextOf(row[2]);
            order.Status = TextOf(row[3]);
            order.PlannedQty = AmountOf(row[4]);
            const std::string finish = TextOf(row[5]);
            // An eight-digit date is cut to its month, so "20240315" gives "202403"; any other
            // text must already be a year-month or the whole run is refused. An empty value leaves
            // FinishMonth unset.
            if (!finish.empty())
                order.FinishMonth = RequireYearMonth(IsDigits(finish, 8) ? finish.substr(0, 6) : finish,
                                                     "MOCTA.TA013 of " + order.Key.Type + "-" + order.Key.Number);
            orders.push_back(std::move(order));
        });
    return orders;
}

std::vector<TCostCentre> ReadCentres(TConnection& connection)
{
    std::vector<TCostCentre> centres;
    // Only the exact text "1" in MW003 sets the flag; a null reads as "" and leaves it false.
    for (const TValues& row : connection.Select("SELECT MW001, MW003 FROM CSTMW"))
        centres.push_back({TextOf(row[0]), TextOf(row[1]) == "1"});
    return centres;
}

TCostData ReadCostData(TConnection& connection)
{
    TCostData data;
    data.Orders = ReadOrders(connection);
    data.Centres = ReadCentres(connection);
    // Filled by overwriting, which works because the query sorts by month first: rows for 202401
    // and 202403 of one order leave 202403. Without the ORDER BY an earlier month could win.
    std::map<TOrderKey, std::string> lastActivity;
    connection
        .Prepare("SELECT TA001, TA002, TA003, TA004, TA005, TA006, TA007, TA008, TA009, TA010 FROM CSTTA"
                 " ORDER BY TA001, TA002, TA003")
        .ForEachRow({}, [&](const TValues& row) {
            const std::string month = RequireYearMonth(TextOf(row[0]), "CSTTA.TA001");
            TCostActivity activity;
            activity.Key = {TextOf(row[1]), TextOf(row[2])};
            activity.Material = AmountOf(row[3]);
            activity.LabourHours = AmountOf(row[4]);
            activity.MachineHours = AmountOf(row[5]);
            activity.Subcontract = AmountOf(row[6]);
            activity.Completed = AmountOf(row[7]);
            activity.Scrapped = AmountOf(row[8]);
            activity.Destroyed = AmountOf(row[9]);
            // Must stay before the next line, which moves the activity and its key away.
            lastActivity[activity.Key] = month;
            data.ActivityByMonth[month].push_back(std::move(activity));
        });
    // An order without activity keeps LastActivityMonth as it was constructed.
    for (TCostOrder& order : data.Orders) {
        const auto last = lastActivity.find(order.Key);
        if (last != lastActivity.end())
            order.LastActivityMonth = last->second;
    }
    for (const TValues& row : connection.Select("SELECT MP001, MP002, MP003, MP004 FROM CSTMP")) {
        const std::string month = RequireYearMonth(TextOf(row[0]), "CSTMP.MP001");
        data.PoolsByMonth[month].push_back({TextOf(row[1]), AmountOf(row[2]), AmountOf(row[3])});
    }
    return data;
}

// The first and last month with activity or pools; both "" when there is none.
std::pair<std::string, std::string> MonthsWithData(const TCostData& data)
{
    std::string first;
    std::string last;
    // Generic because the two maps hold different value types. Activity from 202402 to 202405 and
    // pools from 202401 to 202403 widen to 202401 and 202405.
    const auto widen = [&](const auto& byMonth) {
        if (byMonth.empty())
            return;
        if (first.empty() || byMonth.begin()->first < first)
            first = byMonth.begin()->first;
        if (last.empty() || byMonth.rbegin()->first > last)
            last = byMonth.rbegin()->first;
    };
    widen(data.ActivityByMonth);
    widen(data.PoolsByMonth);
    return {first, last};
}

// The state at the start of a run that begins after the first month with data: the closing
// WIP written for the month before, and the output of the months before.
void LoadStartState(TConnection& connection, const TCostData& data, const std::string& fromMonth, TCostRun& run)
{
    // TB019 to TB022 are the closing elements in the order CostRowValues writes them: material,
    // labour, overhead, processing. An order without a row for that month gets no opening here.
    for (const TValues& row : connection.Select("SELECT TB002, TB003, TB019, TB020, TB021, TB022 FROM CSTTB"
                                                " WHERE TB001 = ?",
                                                {SqlText(PreviousYearMonth(fromMonth))}))
        run.SetOpening({TextOf(row[0]), TextOf(row[1])},
                       {AmountOf(row[2]), AmountOf(row[3]), AmountOf(row[4]), AmountOf(row[5])});
    for (const auto& [month, activities] : data.ActivityByMonth) {
        if (month >= fromMonth)
            break;
        // Output counts all units that left the order, so 8 completed, 1 scrapped and 1 destroyed
        // add 10.
        for (const TCostActivity& activity : activities)
            run.AddOutputBefore(activity.Key, activity.Completed + activity.Scrapped + activity.Destroyed);
    }
}

// The values are bound by position, so their order must match the column list of the INSERT in
// RunMonthlyCost: 6 leading values, 16 cost elements and 3 trailing ones fill TB001 to TB025.
TValues CostRowValues(const std::string& month, const TCostRow& row, const std::string& runTime)
{
    TValues values{SqlText(month), SqlText(row.Key.Type), SqlText(row.Key.Number), SqlAmount(row.Completed),
                   SqlAmount(row.Scrapped), SqlAmount(row.Destroyed)};
    // Four groups of four amounts: opening goes to TB007 to TB010, input to TB011 to TB014, output
    // to TB015 to TB018 and closing to TB019 to TB022.
    for (const TCostElements* elements : {&row.Opening, &row.Input, &row.Output, &row.Closing})
        for (const std::int64_t amount : {elements->Material, elements->Labour, elements->Overhead, elements->Processing})
            values.push_back(SqlAmount(amount));
    values.insert(values.end(), {SqlAmount(row.RemainingQty), SqlText(row.Closed ? "Y" : "N"), SqlText(runTime)});
    return values;
}

// Called before the transaction begins, so invalid options fail without a statement being run.
void CheckOptions(const TConnection& connection, const TCostRunOptions& options)
{
    if (connection.CompanyDbName().empty())
        throw ECostRunError("The cost run needs a company database");
    if (!IsDigits(options.RunTime, 14))
        throw ECostRunError("The run time \"" + options.RunTime + "\" is not YYYYMMDDHHMMSS");
    for (const std::string* month : {&options.FromMonth, &options.ToMonth})
        if (!month->empty())
            RequireYearMonth(*month, "the months to run");
    if (!options.FromMonth.empty() && !options.ToMonth.empty() && options.FromMonth > options.ToMonth)
        throw ECostRunError("The cost run cannot end (" + options.ToMonth + ") before it starts (" + options.FromMonth
                            + ")");
}

} // namespace

std::int64_t ReadConversionPercent(TConnection& connection, const std::string& companyCode)
{
    // The parameter name is compared here with SameText, not in the WHERE clause, so all
    // parameters of the company are walked until the first match.
    for (const TValues& row : connection.Select("SELECT SP002, SP003 FROM ADMSP WHERE SP001 = ?", {SqlText(companyCode)})) {
        if (!SameText(TextOf(row[0]), "COS001"))
            continue;
        const std::string text = Trim(TextOf(row[1]));
        std::int64_t percent = 0;
        // The limits apply to the scaled value: 12.5 percent is 12500000 and the upper limit is
        // 100000000.
        if (!TryParseFixed(text, RateScale, percent) || percent < 0 || percent > 100 * PowerOfTen(RateScale))
            throw ECostRunError("The system parameter COS001 of " + companyCode + " (\"" + text
                                + "\") is not a percentage from 0 to 100");
        return percent;
    }
    throw ECostRunError("The company " + companyCode + " has no system parameter COS001");
}

TCostRunSummary RunMonthlyCost(TConnection& connection, const TCostRunOptions& options)
{
    CheckOptions(connection, options);
    TCostRunSummary summary;
    // The reads are inside the transaction too, and an exception from any step rolls back the
    // deletion and all rows written so far.
    connection.RunInTransaction([&] {
        const std::int64_t percent = ReadConversionPercent(connection, options.CompanyCode);
        const TCostData data = ReadCostData(connection);
        const auto [firstWithData, lastWithData] = MonthsWithData(data);
        const std::string first = options.FromMonth.empty() ? firstWithData : options.FromMonth;
        const std::string last = options.ToMonth.empty() ? lastWithData : options.ToMonth;
        // Leaves only the lambda, so an empty transaction is committed and the summary stays
        // blank. This also happens when FromMonth is 202406, ToMonth is "" and the last data is
        // from 202404.
        if (first.empty() || last.empty() || first > last)
            return;

        TCostRun run(data.Orders, data.Centres, percent);
        // A start at or before the first month with data has nothing to carry in. Without any data
        // firstWithData is "", so the test holds and closing WIP from CSTTB is still taken over.
        if (first > firstWithData)
            LoadStartState(connection, data, first, run);
        // Clears the whole range before the loop, so orders that no longer produce a row do not
        // keep an old one. The month before the range, which supplied the openings, is untouched.
        connection.Execute("DELETE FROM CSTTB WHERE TB001 >= ? AND TB001 <= ?", {SqlText(first), SqlText(last)});
        TStatement insertRow = connection.Prepare(
            "INSERT INTO CSTTB (TB001, TB002, TB003, TB004, TB005, TB006, TB007, TB008, TB009, TB010, TB011, TB012,"
            " TB013, TB014, TB015, TB016, TB017, TB018, TB019, TB020, TB021, TB022, TB023, TB024, TB025)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        TStatement updatePool = connection.Prepare(
            "UPDATE CSTMP SET MP005 = ?, MP006 = ?, MP007 = ?, MP008 = ? WHERE MP001 = ? AND MP002 = ?");

        // Named objects let the conditional expressions below yield references; a temporary in
        // their place would make them copy the month's vector.
        const std::vector<TCostActivity> noActivity;
        const std::vector<TCostPool> noPools;
        for (std::string month = first; month <= last; month = NextYearMonth(month)) {
            const auto activity = data.ActivityByMonth.find(month);
            const auto pools = data.PoolsByMonth.find(month);
            const TCostMonth result =
                run.RunMonth(month, activity == data.ActivityByMonth.end() ? noActivity : activity->second,
                             pools == data.PoolsByMonth.end() ? noPools : pools->second);
            for (const TCostRow& row : result.Rows)
                insertRow.Execute(CostRowValues(month, row, options.RunTime));
            for (const TCostPoolResult& pool : result.Pools)
                updatePool.Execute({SqlRate(pool.LabourRate), SqlRate(pool.OverheadRate), SqlAmount(pool.UnabsorbedLabour),
                                    SqlAmount(pool.UnabsorbedOverhead), SqlText(month), SqlText(pool.Centre)});
            // Counts CSTTB rows only, not the pool updates.
            summary.RowsWritten += static_cast<std::int64_t>(result.Rows.size());
            ++summary.Months;
        }
        summary.FirstMonth = first;
        summary.LastMonth = last;
    });
    return summary;
}

} // namespace kv::erpdb
