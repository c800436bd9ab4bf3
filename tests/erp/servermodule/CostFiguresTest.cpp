// The figures against a second computation: one plain SQL aggregation per case over the demo
// data (PlainCostAggregation.h).
#include "erp/servermodule/CostFigures.h"

#include "erp/servermodule/DemoDatabase.h"
#include "erp/servermodule/PlainCostAggregation.h"

#include "common/EngineDatabases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

using namespace kv::servermodule;
using kv::erpdb::SqlText;
using kv::erpdb::TextOf;

namespace {

// Computes the cost report for a table of cases and compares it with figures aggregated separately
// by plain SQL over the same demo data. A case is turned into two sets of conditions, one for each
// computation, and the resulting lines are matched by key and compared figure by figure. Amounts
// and quantities must agree exactly, while unit costs and percentages may differ by their
// rounding. Two further tests check the work centre restriction against the order table and the
// sums of detail lines against the summary.
struct TFigureCase {
    const char* Name;
    bool Detail;
    bool Spoilage;
    const char* MonthBegin;
    const char* MonthEnd;
    const char* DateBegin;
    const char* DateEnd;
    const char* ItemBegin; // range of items; "" open
    const char* ItemEnd;
    const char* User;      // "PROD01" is restricted to work centre W04
};

// An empty text leaves that end of a range open. The months 202412 to 202502 lie on both sides of
// the standard revision of 202501. Items compare as text, so the range from 3 to 3999999999 takes
// in ten-digit codes that begin with 3.
const TFigureCase FigureCases[] = {
    {"SummaryOfEveryMonth", false, false, "", "", "", "", "", "", "ADMIN"},
    {"DetailOfEveryMonth", true, false, "", "", "", "", "", "", "ADMIN"},
    {"SpoilageCountsInTheDenominator", false, true, "", "", "", "", "", "", "ADMIN"},
    {"MonthRangeAcrossTheStandardRevision", true, true, "202412", "202502", "", "", "", "", "ADMIN"},
    {"BusinessDateRange", false, false, "", "", "20250101", "20250331", "", "", "COST01"},
    {"ItemRangeOfFinishedGoods", true, false, "", "", "", "", "3", "3999999999", "ADMIN"},
    {"RestrictedUserSeesOnlyHisWorkCentre", false, true, "", "", "", "", "", "", "PROD01"},
};

using TExpected = kvtest::TPlainLine;

std::map<std::string, TExpected> ExpectedLines(kv::erpdb::TConnection& db, const TFigureCase& c)
{
    kvtest::TPlainConditions plain;
    plain.Detail = c.Detail;
    plain.Spoilage = c.Spoilage;
    plain.MonthBegin = c.MonthBegin;
    plain.MonthEnd = c.MonthEnd;
    plain.DateBegin = c.DateBegin;
    plain.DateEnd = c.DateEnd;
    plain.ItemBegin = c.ItemBegin;
    plain.ItemEnd = c.ItemEnd;
    plain.User = c.User;
    return kvtest::PlainCostLines(db, plain);
}

// The user is not carried over: his restriction is read separately and handed to ComputeCostReport
// as an argument of its own.
TReportConditions ConditionsOf(const TFigureCase& c)
{
    TReportConditions conditions;
    conditions.Detail = c.Detail;
    conditions.IncludeSpoilage = c.Spoilage;
    conditions.MonthBegin = c.MonthBegin;
    conditions.MonthEnd = c.MonthEnd;
    conditions.DateBegin = c.DateBegin;
    conditions.DateEnd = c.DateEnd;
    // One given end is enough to make a range; with both empty the filter keeps its default kind.
    if (*c.ItemBegin || *c.ItemEnd) {
        conditions.Items.Kind = TKeyFilter::TKind::Range;
        conditions.Items.Begin = c.ItemBegin;
        conditions.Items.End = c.ItemEnd;
    }
    return conditions;
}

// Our rounded value lies within half a unit of the last printed decimal of the true value.
void ExpectRoundedNear(std::optional<std::int64_t> ours, double truth, int decimals, const std::string& what)
{
    // Guards the dereference below. It leaves only this helper, so the caller goes on with its
    // next figure.
    ASSERT_TRUE(ours.has_value()) << what;
    const double unit = std::pow(10.0, -decimals);
    // Our value counts units of the last decimal: with 4 decimals 12345 stands for 1.2345 and may
    // be off by 0.00005. The extra 1e-9 absorbs the error of the double arithmetic.
    EXPECT_NEAR(static_cast<double>(*ours) * unit, truth, unit / 2 + 1e-9) << what;
}

void ExpectLine(const TCostRecord& record, const TExpected& expected, const std::string& what)
{
    const TCostFigures& f = record.Figures;
    EXPECT_EQ(f.Planned, expected.Planned) << what;
    EXPECT_EQ(f.Completed, expected.Completed) << what;
    EXPECT_EQ(f.Scrapped, expected.Scrapped) << what;
    EXPECT_EQ(f.Destroyed, expected.Destroyed) << what;
    EXPECT_EQ(record.WorkOrderCount, expected.Count) << what;
    long long total = 0;
    double standardTotal = 0;
    for (int e = 0; e < ElementCount; ++e) {
        EXPECT_EQ(f.CostAmount(e, 2), expected.Cost[e]) << what << " element " << e;
        total += expected.Cost[e];
        standardTotal += expected.Standard[e];
    }
    EXPECT_EQ(f.CostAmount(TotalElement, 2), total) << what;
    const double q = expected.Quantity;
    // A quantity this close to zero counts as none. Unit cost and percentage must then be absent
    // rather than zero, and the return keeps the divisions below from being reached.
    if (std::abs(q) < 0.005) {
        EXPECT_FALSE(f.UnitCost(TotalElement, 4).has_value()) << what;
        EXPECT_FALSE(f.VariancePercent(TotalElement).has_value()) << what;
        return;
    }
    // The loop runs one past the last element on purpose: index ElementCount stands for the total.
    for (int e = 0; e <= ElementCount; ++e) {
        // The expected costs are whole cents, the standards are not, hence the division by 100 on
        // this side only.
        const double actual = (e < ElementCount ? expected.Cost[e] : total) / 100.0;
        const double standard = e < ElementCount ? expected.Standard[e] : standardTotal;
        const std::string element = what + " element " + std::to_string(e);
        ExpectRoundedNear(f.UnitCost(e, 4), actual / q, 4, element + " unit cost");
        ExpectRoundedNear(f.StandardUnitCost(e, 4), standard / q, 4, element + " standard unit cost");
        ExpectRoundedNear(f.UnitVariance(e, 4), (actual - standard) / q, 4, element + " unit variance");
        // A percentage needs a standard to relate to. An actual of 110 against a standard of 100
        // gives 10 %, held as 1000 with two decimals; with no standard there must be no value.
        if (std::abs(standard) > 1e-9)
            ExpectRoundedNear(f.VariancePercent(e), (actual - standard) / standard * 100, 2, element + " %");
        else
            EXPECT_FALSE(f.VariancePercent(e).has_value()) << element;
    }
}

// Each case on each engine: the engines' own numbers and text order must not change a figure.
class CostFigures : public ::testing::TestWithParam<std::tuple<TFigureCase, kv::erpdb::TEngine>> {};

TEST_P(CostFigures, AgreeWithAPlainSqlAggregation)
{
    const TFigureCase& c = std::get<0>(GetParam());
    auto db = kvtest::OpenDemo(std::get<1>(GetParam()));
    const std::map<std::string, TExpected> expected = ExpectedLines(*db, c);
    // With nothing expected, an empty report would pass without a single comparison.
    ASSERT_FALSE(expected.empty());

    const TCostReport report = ComputeCostReport(*db, ConditionsOf(c), ReadWorkCentreRestriction(*db, c.User));

    std::size_t lines = 0;
    TCostFigures total;
    for (const TItemCosts& item : report.Items) {
        if (c.Detail) {
            for (const TCostRecord& order : item.WorkOrders) {
                // Detail lines are keyed by item and work order with a space between them, summary
                // lines by the item alone; PlainCostLines has to build the same keys.
                const std::string key = order.Item + " " + order.WorkOrder;
                ASSERT_EQ(expected.count(key), 1u) << key;
                ExpectLine(order, expected.at(key), key);
                ++lines;
            }
        } else {
            ASSERT_EQ(expected.count(item.Item.Item), 1u) << item.Item.Item;
            ExpectLine(item.Item, expected.at(item.Item.Item), item.Item.Item);
            ++lines;
        }
        total.Add(item.Item.Figures);
    }
    // Each reported line has found its key by now, so the equal count shows that no expected line
    // was left out.
    EXPECT_EQ(lines, expected.size());
    long long grand = 0;
    for (const auto& [key, line] : expected)
        for (long long amount : line.Cost)
            grand += amount;
    EXPECT_EQ(report.Total.CostAmount(TotalElement, 2), grand);
}

INSTANTIATE_TEST_SUITE_P(Cases, CostFigures,
                         ::testing::Combine(::testing::ValuesIn(FigureCases), kvtest::BothEngines),
                         [](const auto& info) {
                             // Test names must be unique within the suite, so the PostgreSQL run
                             // of a case gets a suffix, as in SummaryOfEveryMonthOnPostgreSQL.
                             return std::string(std::get<0>(info.param).Name)
                                    + (std::get<1>(info.param) == kv::erpdb::TEngine::SQLite ? "" : "OnPostgreSQL");
                         });

TEST(CostFiguresRestriction, RestrictedUserSeesOnlyTheWorkOrdersOfHisWorkCentre)
{
    auto db = kvtest::OpenDemo();
    const auto centres = ReadWorkCentreRestriction(*db, "PROD01");
    ASSERT_TRUE(centres.has_value());
    EXPECT_EQ(*centres, (std::set<std::string>{"W04"}));
    // No value means unrestricted, which is not the same as an empty set of work centres.
    EXPECT_FALSE(ReadWorkCentreRestriction(*db, "ADMIN").has_value());

    TReportConditions conditions;
    conditions.Detail = true;
    const TCostReport report = ComputeCostReport(*db, conditions, centres);
    ASSERT_FALSE(report.Items.empty());
    for (const TItemCosts& item : report.Items)
        for (const TCostRecord& order : item.WorkOrders) {
            // The first four characters are the order type; the character at position 4 separates
            // it from the number and is skipped.
            const auto type = order.WorkOrder.substr(0, 4);
            const auto number = order.WorkOrder.substr(5);
            EXPECT_EQ(TextOf(db->Select("SELECT TA008 FROM MOCTA WHERE TA001 = ? AND TA002 = ?",
                                        {SqlText(type), SqlText(number)})
                                 .front()[0]),
                      "W04")
                << order.WorkOrder;
        }
}

TEST(CostFiguresSubtotal, AnItemSubtotalEqualsTheItemsSummaryLine)
{
    auto db = kvtest::OpenDemo();
    TReportConditions conditions;
    conditions.CompareWithStandard = true;
    const TCostReport summary = ComputeCostReport(*db, conditions, std::nullopt);
    conditions.Detail = true;
    const TCostReport detail = ComputeCostReport(*db, conditions, std::nullopt);
    // The loop uses one index for both reports, so they must list the same items in the same
    // order.
    ASSERT_EQ(summary.Items.size(), detail.Items.size());
    for (std::size_t i = 0; i < summary.Items.size(); ++i) {
        TCostFigures sum;
        // Adds the unrounded figures of the orders. The comparisons below are exact, so they would
        // fail if Add rounded along the way.
        for (const TCostRecord& order : detail.Items[i].WorkOrders)
            sum.Add(order.Figures);
        EXPECT_EQ(sum.Cost, summary.Items[i].Item.Figures.Cost);
        EXPECT_TRUE(sum.Standard == summary.Items[i].Item.Figures.Standard);
        EXPECT_EQ(sum.Quantity, summary.Items[i].Item.Figures.Quantity);
    }
}

} // namespace
