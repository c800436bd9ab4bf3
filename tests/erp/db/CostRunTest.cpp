// The monthly cost run in memory, on small hand-made cases with known answers.
#include "erp/db/CostRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace kv::erpdb {
namespace {

// Percentages carry six decimals, so 100 % is 100'000'000 and this value is 50 %.
constexpr std::int64_t Percent50 = 50'000'000;

// The parameter order differs from the field order in the braces below: the centre is the last
// parameter but the field right after the key. The defaults give a running order of W1 with
// neither an actual finish nor a last month of activity.
TCostOrder Order(const char* number, std::int64_t planned, const char* status = "3", const char* finish = "",
                 const char* lastActivity = "", const char* centre = "W1")
{
    return {{"MO01", number}, centre, status, planned, finish, lastActivity};
}

// Hours are what the pools are shared by. Material, subcontract and quantities keep their
// defaults, which the tests rely on being zero.
TCostActivity Hours(const char* number, std::int64_t labourHours, std::int64_t machineHours = 0)
{
    TCostActivity activity;
    activity.Key = {"MO01", number};
    activity.LabourHours = labourHours;
    activity.MachineHours = machineHours;
    return activity;
}

// Quantities are in hundredths, so a completed value of 2000 is 20 units. The subcontract amount
// comes back as processing cost in the results, which lets the WIP tests exercise processing
// without any pool.
TCostActivity Output(const char* number, std::int64_t material, std::int64_t subcontract, std::int64_t completed,
                     std::int64_t scrapped = 0, std::int64_t destroyed = 0)
{
    TCostActivity activity;
    activity.Key = {"MO01", number};
    activity.Material = material;
    activity.Subcontract = subcontract;
    activity.Completed = completed;
    activity.Scrapped = scrapped;
    activity.Destroyed = destroyed;
    return activity;
}

// The flag decides whether a centre's pool is charged to its orders: W1 takes part, V1 is an
// outside centre. W9 must stay off this list, because a test gives it a pool as an unlisted
// centre.
const std::vector<TCostCentre> Centres = {{"W1", true}, {"V1", false}};

// The number alone can serve as the key because the helpers put their orders under MO01; two rows
// with the same number would overwrite each other here.
std::map<std::string, std::int64_t> LabourInputs(const TCostMonth& month)
{
    std::map<std::string, std::int64_t> inputs;
    for (const TCostRow& row : month.Rows)
        inputs[row.Key.Number] = row.Input.Labour;
    return inputs;
}

// A charge is pool x hours / total hours, rounded to the cent, and what rounding leaves over goes
// to one order. A pool of 200 over 100, 300 and 300 hours rounds to 29 + 86 + 86 = 201, so the
// residue of -1 lands on order 2, the lower key of the two with 300 hours, and makes it 85.
TEST(CostRunPools, ChargesAddUpToThePoolWithTheResidueOnTheMostHours)
{
    struct Case {
        const char* name;
        std::int64_t pool;
        std::vector<std::int64_t> hours; // of orders "1", "2", "3"...
        std::vector<std::int64_t> charges;
        // The pool divided by the total hours, with six decimals: 10000 / 300 = 33.333333 is held
        // as 33333333.
        std::int64_t rate;
    };
    const std::vector<Case> cases = {
        {"equal hours: the residue goes to the lowest key", 10000, {100, 100, 100}, {3334, 3333, 3333}, 33333333},
        {"halves round away from zero, the residue takes the cent back", 5, {100, 100}, {2, 3}, 25000},
        {"the most hours take the residue; ties go to the lower key", 200, {100, 300, 300}, {29, 85, 86}, 285714},
        {"one order takes the whole pool", 12345, {7}, {12345}, 1763571429},
        {"a negative pool is charged the same way", -10000, {100, 100, 100}, {-3334, -3333, -3333}, -33333333},
        {"negative hours of a correction share the pool too", 10000, {300, -100}, {15000, -5000}, 50000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TCostOrder> orders;
        std::vector<TCostActivity> activity;
        // The numbers stay single digits, so the position in the table is also the key order that
        // settles ties.
        for (std::size_t i = 0; i < c.hours.size(); ++i) {
            const std::string number = std::to_string(i + 1);
            orders.push_back(Order(number.c_str(), 100000));
            activity.push_back(Hours(number.c_str(), c.hours[i]));
        }
        TCostRun run(orders, Centres, Percent50);
        const TCostMonth month = run.RunMonth("202501", activity, {{"W1", c.pool, 0}});
        const auto inputs = LabourInputs(month);
        // A missing row makes at() throw, so it fails the test instead of passing as a charge of
        // zero.
        for (std::size_t i = 0; i < c.charges.size(); ++i)
            EXPECT_EQ(inputs.at(std::to_string(i + 1)), c.charges[i]) << "order " << i + 1;
        ASSERT_EQ(month.Pools.size(), 1U);
        EXPECT_EQ(month.Pools[0].LabourRate, c.rate);
        // Nothing may be left over even where plain rounding misses the pool, as with 5 over two
        // equal orders, where 3 + 3 would charge 6.
        EXPECT_EQ(month.Pools[0].UnabsorbedLabour, 0);
    }
}

// Three different reasons leave a pool uncharged: the hours of W1 cancel out (100 - 100 = 0), V1
// has 500 hours but is an outside centre, and W9 is not in the list of centres.
TEST(CostRunPools, PoolsWithoutHoursOrOfOutsideCentresStayUnabsorbed)
{
    const std::vector<TCostOrder> orders = {Order("1", 100000), Order("2", 100000), Order("3", 100000, "3", "", "", "V1")};
    TCostRun run(orders, Centres, Percent50);
    const TCostMonth month = run.RunMonth("202501", {Hours("1", 100, 0), Hours("2", -100, 0), Hours("3", 500, 500)},
                                          {{"W1", 10000, 2000}, {"V1", 300, 400}, {"W9", 50, 60}});
    for (const TCostRow& row : month.Rows) {
        EXPECT_EQ(row.Input.Labour, 0) << row.Key.Number;
        EXPECT_EQ(row.Input.Overhead, 0) << row.Key.Number;
    }
    ASSERT_EQ(month.Pools.size(), 3U);
    // The pools come back sorted by centre (V1, W1, W9), not in the order they were passed in.
    const std::vector<std::pair<std::int64_t, std::int64_t>> unabsorbed = {{300, 400}, {10000, 2000}, {50, 60}};
    for (std::size_t i = 0; i < unabsorbed.size(); ++i) {
        SCOPED_TRACE(month.Pools[i].Centre);
        EXPECT_EQ(month.Pools[i].UnabsorbedLabour, unabsorbed[i].first);
        EXPECT_EQ(month.Pools[i].UnabsorbedOverhead, unabsorbed[i].second);
        // The rate is 0 both where there are no hours to divide by and where the centre is not
        // charged, as for V1 in spite of its hours.
        EXPECT_EQ(month.Pools[i].LabourRate, 0);
    }
}

// Labour is shared by labour hours and overhead by machine hours. The two orders have opposite
// proportions, so a mix-up would show: order 1 gets 4000 x 100 / 400 = 1000 of labour but 8000 x
// 300 / 400 = 6000 of overhead.
TEST(CostRunPools, LabourAndOverheadFollowTheirOwnHours)
{
    TCostRun run({Order("1", 100000), Order("2", 100000)}, Centres, Percent50);
    const TCostMonth month = run.RunMonth("202501", {Hours("1", 100, 300), Hours("2", 300, 100)}, {{"W1", 4000, 8000}});
    EXPECT_EQ(month.Rows[0].Input.Labour, 1000);
    EXPECT_EQ(month.Rows[0].Input.Overhead, 6000);
    EXPECT_EQ(month.Rows[1].Input.Labour, 3000);
    EXPECT_EQ(month.Rows[1].Input.Overhead, 2000);
    EXPECT_EQ(month.Pools[0].OverheadRate, 20000000);
}

// One order's month: material and processing, output O and remaining quantity R.
TEST(CostRunWip, CompletedShareOfEachElement)
{
    // Material leaves WIP as M x O / (O + R), processing as P x O / (O + R x percent), where R is
    // the plan less the output and not below zero. In the first case O is 6000 and R is 4000, so
    // material gives 100000 x 6000 / 10000 = 60000 and processing 50000 x 6000 / 8000 = 37500.
    struct Case {
        const char* name;
        std::int64_t material;
        std::int64_t processing;
        std::int64_t output;  // completed; scrapped and destroyed are in the second case table
        std::int64_t planned;
        std::int64_t percent;
        std::int64_t completedMaterial;
        std::int64_t completedProcessing;
        std::int64_t remaining;
    };
    // The case with neither plan nor output makes O + R zero, and the expected result is that no
    // cost moves. In the last case R weighs 300 x 0.335 = 100.5, so 10000 x 100 / 200.5 = 4987.53
    // rounds to 4988.
    const std::vector<Case> cases = {
        {"60 of 100 done, WIP at 50 %", 100000, 50000, 6000, 10000, Percent50, 60000, 37500, 4000},
        {"no output: everything stays", 100000, 50000, 0, 10000, Percent50, 0, 0, 10000},
        {"nothing planned and no output: nothing moves", 100000, 50000, 0, 0, Percent50, 0, 0, 0},
        {"output beyond plan: no WIP left", 100000, 50000, 12000, 10000, Percent50, 100000, 50000, 0},
        {"WIP at 0 % takes no conversion cost", 100000, 50000, 6000, 10000, 0, 60000, 50000, 4000},
        {"WIP at 100 % is costed like material", 100000, 50000, 6000, 10000, 100'000'000, 60000, 30000, 4000},
        {"a third rounds to the cent", 10000, 0, 100, 300, Percent50, 3333, 0, 200},
        {"a half cent rounds away from zero", 0, 5, 100, 200, 100'000'000, 0, 3, 100},
        {"a negative half cent rounds away from zero", 0, -5, 100, 200, 100'000'000, 0, -3, 100},
        {"a fractional percentage", 0, 10000, 100, 400, 33'500'000, 0, 4988, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order has the running status by default; a closing order would move out its whole
        // WIP and hide the formula.
        TCostRun run({Order("1", c.planned)}, Centres, c.percent);
        const TCostMonth month = run.RunMonth("202501", {Output("1", c.material, c.processing, c.output)}, {});
        ASSERT_EQ(month.Rows.size(), 1U);
        const TCostRow& row = month.Rows[0];
        EXPECT_FALSE(row.Closed);
        EXPECT_EQ(row.Output.Material, c.completedMaterial);
        EXPECT_EQ(row.Output.Processing, c.completedProcessing);
        EXPECT_EQ(row.RemainingQty, c.remaining);
        // Closing is the remainder after the rounded output, not a rounded share of its own, so no
        // cent is lost: a third of 10000 moves 3333 and leaves 6667.
        EXPECT_EQ(row.Closing.Material, c.material - c.completedMaterial);
        EXPECT_EQ(row.Closing.Processing, c.processing - c.completedProcessing);
    }
}

// O is the sum of completed, scrapped and destroyed units, here 2000 + 500 + 500 = 3000, which
// leaves R at 10000 - 3000 = 7000.
TEST(CostRunWip, SpoiledUnitsAbsorbCostAndCountAsOutput)
{
    TCostRun run({Order("1", 10000)}, Centres, Percent50);
    const TCostMonth first = run.RunMonth("202501", {Output("1", 100000, 0, 2000, 500, 500)}, {});
    EXPECT_EQ(first.Rows[0].Output.Material, 30000) << "O = 30 of 100";
    EXPECT_EQ(first.Rows[0].RemainingQty, 7000);
    // The same run object must see both months, since it carries the closing WIP and the output so
    // far. Without the earlier 3000, R would be 7000 and only 70000 x 3000 / 10000 = 21000 would
    // move out.
    const TCostMonth second = run.RunMonth("202502", {Output("1", 0, 0, 3000)}, {});
    EXPECT_EQ(second.Rows[0].RemainingQty, 4000) << "R counts the output of every month so far";
    EXPECT_EQ(second.Rows[0].Opening.Material, 70000);
    EXPECT_EQ(second.Rows[0].Output.Material, 30000) << "70000 x 30 / (30 + 40)";
}

// Closing depends on the status first: 4 and 5 close, 3 keeps running and 9 gets no rows. The
// closing month is the actual finish or, when that is empty, the last month with activity.
TEST(CostRunClosing, WhenEachWorkOrderCloses)
{
    struct Case {
        const char* name;
        // The last activity month inside the order is written by hand and has to agree with the
        // last entry of activityMonths.
        TCostOrder order;
        std::vector<std::string> activityMonths;
        std::map<std::string, bool> rows; // month -> closed; months without a row are absent
    };
    const std::vector<Case> cases = {
        {"completed in the month of its actual finish", Order("1", 10000, "4", "202502", "202502"),
         {"202501", "202502"}, {{"202501", false}, {"202502", true}}},
        {"the finish month without activity closes the carried WIP", Order("1", 10000, "4", "202502", "202501"),
         {"202501"}, {{"202501", false}, {"202502", true}}},
        {"late activity after closing is closed in its own month", Order("1", 10000, "5", "202501", "202504"),
         {"202501", "202504"}, {{"202501", true}, {"202504", true}}},
        {"no actual finish: its last month with activity", Order("1", 10000, "4", "", "202503"),
         {"202501", "202503"}, {{"202501", false}, {"202502", false}, {"202503", true}}},
        {"running orders carry WIP through a month without activity", Order("1", 10000, "3", "", "202503"),
         {"202501", "202503"}, {{"202501", false}, {"202502", false}, {"202503", false}, {"202504", false}}},
        {"an actual finish does not close a running order", Order("1", 10000, "3", "202501", "202501"),
         {"202501"}, {{"202501", false}, {"202502", false}, {"202503", false}, {"202504", false}}},
        {"a void order has no rows", Order("1", 10000, "9", "", ""), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCostRun run({c.order}, Centres, Percent50);
        std::map<std::string, bool> rows;
        // The closing WIP of the month before. It is compared with the first opening too, so it
        // must start at zero, as no opening is set on the run.
        TCostElements carried;
        for (const std::string month : {"202501", "202502", "202503", "202504"}) {
            std::vector<TCostActivity> activity;
            // An active month completes a tenth of the plan, so cost stays in WIP unless the order
            // closes: in the first month 1000 of the 10000 material moves out and 9000 is carried.
            for (const std::string& active : c.activityMonths)
                if (active == month)
                    activity.push_back(Output("1", 10000, 1000, 1000));
            const TCostMonth result = run.RunMonth(month, activity, {});
            ASSERT_LE(result.Rows.size(), 1U);
            if (result.Rows.empty()) {
                // A month may lack a row only when nothing was carried into it; otherwise cost
                // would drop out between two months.
                EXPECT_TRUE(carried.IsZero()) << month << ": WIP left without a row";
                continue;
            }
            const TCostRow& row = result.Rows[0];
            rows[month] = row.Closed;
            EXPECT_EQ(row.Opening, carried) << month;
            // The balance that holds for a row whether or not it closes: what was there plus what
            // came in equals what left plus what stays.
            EXPECT_EQ(row.Opening + row.Input, row.Output + row.Closing) << month;
            if (row.Closed) {
                EXPECT_TRUE(row.Closing.IsZero()) << month;
                // A closed order has no remaining quantity even if the plan was not reached; the
                // first case closes with 2000 of 10000 made.
                EXPECT_EQ(row.RemainingQty, 0) << month;
            }
            carried = row.Closing;
        }
        // Comparing whole maps catches unexpected rows as well as missing ones.
        EXPECT_EQ(rows, c.rows);
    }
}

// A run that starts in a later month needs the opening WIP and the earlier output before its first
// RunMonth. The first month moves out 25000 of 100000 and leaves 75000; the second has O = 2500
// and R = 5000 and moves out another 25000.
TEST(CostRunStart, LaterStartTakesOpeningsAndOutputSoFar)
{
    const std::vector<TCostOrder> orders = {Order("1", 10000)};
    TCostRun whole(orders, Centres, Percent50);
    whole.RunMonth("202501", {Output("1", 100000, 0, 2500)}, {});
    const TCostMonth expected = whole.RunMonth("202502", {Output("1", 0, 0, 2500)}, {});

    TCostRun later(orders, Centres, Percent50);
    later.SetOpening({"MO01", "1"}, {75000, 0, 0, 0});
    // Without this R would be 7500, and only 75000 x 2500 / 10000 = 18750 would move out.
    later.AddOutputBefore({"MO01", "1"}, 2500);
    const TCostMonth result = later.RunMonth("202502", {Output("1", 0, 0, 2500)}, {});
    ASSERT_EQ(result.Rows.size(), 1U);
    EXPECT_EQ(result.Rows[0].Output, expected.Rows[0].Output);
    EXPECT_EQ(result.Rows[0].RemainingQty, expected.Rows[0].RemainingQty);
}

TEST(CostRunErrors, InconsistentInputIsRefused)
{
    const std::vector<TCostOrder> orders = {Order("1", 10000)};
    // A fresh run for each refusal keeps the months accepted in one from affecting the next. The
    // message is compared in full, and an exception of an unrelated type is not caught here, so it
    // fails the test.
    const auto refuses = [&](const char* name, const std::function<void(TCostRun&)>& action, const std::string& text) {
        SCOPED_TRACE(name);
        TCostRun run(orders, Centres, Percent50);
        try {
            action(run);
            ADD_FAILURE() << "accepted";
        } catch (const ECostRunError& error) {
            EXPECT_EQ(std::string(error.what()), text);
        }
    };
    refuses("unknown work order", [](TCostRun& run) { run.RunMonth("202501", {Hours("2", 1)}, {}); },
            "The activity of 202501 names the unknown work order MO01-2");
    refuses("two activities", [](TCostRun& run) { run.RunMonth("202501", {Hours("1", 1), Hours("1", 2)}, {}); },
            "The work order MO01-1 has two activities in 202501");
    refuses("two pools", [](TCostRun& run) { run.RunMonth("202501", {}, {{"W1", 1, 1}, {"W1", 2, 2}}); },
            "The centre W1 has two pools in 202501");
    refuses("invalid month", [](TCostRun& run) { run.RunMonth("202513", {}, {}); }, "\"202513\" is not a valid cost month");
    // A month counts as run even without activity or pools, so the next one has to be later.
    refuses("month run twice", [](TCostRun& run) {
        run.RunMonth("202502", {}, {});
        run.RunMonth("202502", {}, {});
    },
            "The cost month 202502 does not follow 202502");
    refuses("month out of order", [](TCostRun& run) {
        run.RunMonth("202502", {}, {});
        run.RunMonth("202501", {}, {});
    },
            "The cost month 202501 does not follow 202502");
    refuses("opening of an unknown work order", [](TCostRun& run) { run.SetOpening({"MO01", "2"}, {1, 0, 0, 0}); },
            "The opening WIP names the unknown work order MO01-2");
    // These values lie just outside the range. Its ends, 0 and 100'000'000, are accepted and used
    // by the WIP cases.
    EXPECT_THROW(TCostRun(orders, Centres, 100'000'001), ECostRunError);
    EXPECT_THROW(TCostRun(orders, Centres, -1), ECostRunError);
    // Two orders with the same key are refused at construction, before any month is run.
    EXPECT_THROW(TCostRun({Order("1", 1), Order("1", 2)}, Centres, Percent50), ECostRunError);
}

TEST(CostRunMonths, YearMonthArithmetic)
{
    EXPECT_EQ(NextYearMonth("202412"), "202501");
    EXPECT_EQ(NextYearMonth("202501"), "202502");
    EXPECT_EQ(PreviousYearMonth("202501"), "202412");
    for (const char* valid : {"202401", "202412", "175301"})
        EXPECT_TRUE(IsValidYearMonth(valid)) << valid;
    // "2024-1" and "abcdef" have the right length of six, so a length check alone would let them
    // through; 00 and 13 lie just outside the valid months.
    for (const char* invalid : {"", "2024", "202400", "202413", "2024-1", "20240101", "abcdef"})
        EXPECT_FALSE(IsValidYearMonth(invalid)) << invalid;
}

} // namespace
} // namespace kv::erpdb
