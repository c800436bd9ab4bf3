// The cost run on a company database: what it reads, what it writes, and that a failure writes
// nothing, on both engines.
#include "erp/db/CostRunStore.h"

#include "CostChecks.h"

#include "common/EngineDatabases.h"

#include <gtest/gtest.h>

namespace kv::erpdb {
namespace {

// Fourteen digits, from year to second. A fixed value keeps the digests of repeated runs
// comparable, because the run stores it in TB025 of its rows.
constexpr const char* RunTime = "20250301120000";

// Two work orders of centre W1 (100 units planned each) with activity in 202501 and 202502 and
// the centre's pools of 202501:
// - MO01-A: 202501 material 1000.00, 3 labour hours, 1 machine hour, 40 completed; 202502 one
//   labour hour and the last 60 completed; status 4, finished on 20250215.
// - MO01-B: 202501 material 500.00, 1 labour hour, 1 machine hour, nothing completed; running.
class CostRunStoreTest : public ::testing::TestWithParam<TEngine> {
protected:
    // W1 is an in-house centre and V1 is not. The pools of 202501 are chosen for round rates:
    // labour 400.00 over 3 + 1 hours is 100.00 an hour, overhead 100.00 over 1 + 1 machine hours
    // is 50.00. No pool exists for 202502.
    void SetUp() override
    {
        connection_ = databases_.Open(TOpenMode::Create, "DEMO");
        SetParameter("50");
        Execute("INSERT INTO CSTMW (MW001, MW003) VALUES ('W1', '1'), ('V1', '2')");
        AddOrder("A", "4", "20250215");
        AddOrder("B", "3", "");
        AddActivity("202501", "A", "1000", "3", "1", "40");
        AddActivity("202501", "B", "500", "1", "1", "0");
        AddActivity("202502", "A", "0", "1", "0", "60");
        AddPool("202501", "W1", "400", "100");
    }

    void Execute(const std::string& sql, const TValues& values = {}) { connection_->Execute(sql, values); }

    // Clears the table first, so the company has exactly one value however often a test changes
    // it. The name is stored in lower case on purpose of the lookup, which has to find it as
    // COS001.
    void SetParameter(const std::string& value)
    {
        Execute("DELETE FROM ADMSP");
        Execute("INSERT INTO ADMSP (SP001, SP002, SP003) VALUES ('C1', 'cos001', ?)", {SqlText(value)});
    }
    void AddOrder(const std::string& number, const std::string& status, const std::string& finish)
    {
        Execute("INSERT INTO MOCTA (TA001, TA002, TA008, TA009, TA011, TA013) VALUES ('MO01', ?, 'W1', 100, ?, ?)",
                {SqlText(number), SqlText(status), SqlText(finish)});
    }
    void AddActivity(const std::string& month, const std::string& number, const char* material, const char* labourHours,
                     const char* machineHours, const char* completed)
    {
        Execute("INSERT INTO CSTTA (TA001, TA002, TA003, TA004, TA005, TA006, TA008) VALUES (?, 'MO01', ?, ?, ?, ?, ?)",
                {SqlText(month), SqlText(number), SqlText(material), SqlText(labourHours), SqlText(machineHours),
                 SqlText(completed)});
    }
    void AddPool(const std::string& month, const std::string& centre, const char* labour, const char* overhead)
    {
        Execute("INSERT INTO CSTMP (MP001, MP002, MP003, MP004) VALUES (?, ?, ?, ?)",
                {SqlText(month), SqlText(centre), SqlText(labour), SqlText(overhead)});
    }

    // With both months empty the run finds its own range from the stored data; a test gives them
    // to rerun a part.
    TCostRunSummary Run(const std::string& from = "", const std::string& to = "")
    {
        return RunMonthlyCost(*connection_, {"C1", RunTime, from, to});
    }

    // A CSTTB row as texts: opening, input, completed, closing (M, L, O, P each), remaining,
    // closed flag.
    std::vector<std::string> Row(const std::string& month, const std::string& number)
    {
        // An order without a row for that month gives an empty list, which differs from a row of
        // zeros.
        const TRows rows = connection_->Select(
            "SELECT TB007, TB008, TB009, TB010, TB011, TB012, TB013, TB014, TB015, TB016, TB017, TB018, TB019, TB020,"
            " TB021, TB022, TB023, TB024 FROM CSTTB WHERE TB001 = ? AND TB002 = 'MO01' AND TB003 = ?",
            {SqlText(month), SqlText(number)});
        std::vector<std::string> texts;
        if (rows.empty())
            return texts;
        // Stops one short of the end: the last column is the closed flag, a text that must not be
        // formatted as an amount.
        for (std::size_t i = 0; i + 1 < rows[0].size(); ++i)
            texts.push_back(FormatFixed(AmountOf(rows[0][i]), AmountScale));
        texts.push_back(TextOf(rows[0].back()));
        return texts;
    }

    // Covers every column of CSTTB, the run time included, so a single changed cent or an added
    // row shows.
    std::string CostDigest() { return kvtest::TableDigest(*connection_, *FindTable("CSTTB")); }

    // Declared before the connection, so the connection is destroyed first and the databases
    // outlive it.
    kvtest::EngineDatabases databases_{GetParam()};
    std::unique_ptr<TConnection> connection_;
};

INSTANTIATE_TEST_SUITE_P(Engines, CostRunStoreTest, kvtest::BothEngines, kvtest::EngineName);

TEST_P(CostRunStoreTest, WritesEachWorkOrdersMonthAndThePoolResults)
{
    const TCostRunSummary summary = Run();
    EXPECT_EQ(summary.FirstMonth, "202501");
    EXPECT_EQ(summary.LastMonth, "202502");
    EXPECT_EQ(summary.Months, 2);
    // Two work orders in each of two months.
    EXPECT_EQ(summary.RowsWritten, 4);

    using Texts = std::vector<std::string>;
    // Labour at 100.00 an hour (300.00 and 100.00), overhead at 50.00 a machine hour. A's
    // 40 of 100 done, 60 left as WIP at 50 %: M 1000 x 40/100, L 300 x 40/70, O 50 x 40/70.
    EXPECT_EQ(Row("202501", "A"), (Texts{"0.00", "0.00", "0.00", "0.00", "1000.00", "300.00", "50.00", "0.00", "400.00",
                                         "171.43", "28.57", "0.00", "600.00", "128.57", "21.43", "0.00", "60.00", "N"}));
    // B's hour of labour and of machine time cost 100.00 and 50.00. Nothing is completed, so its
    // whole input stays as closing WIP and all 100 units remain.
    EXPECT_EQ(Row("202501", "B"), (Texts{"0.00", "0.00", "0.00", "0.00", "500.00", "100.00", "50.00", "0.00", "0.00",
                                         "0.00", "0.00", "0.00", "500.00", "100.00", "50.00", "0.00", "100.00", "N"}));
    // A finishes in 202502 and takes its whole cost; B carries its WIP with no input.
    EXPECT_EQ(Row("202502", "A"), (Texts{"600.00", "128.57", "21.43", "0.00", "0.00", "0.00", "0.00", "0.00", "600.00",
                                         "128.57", "21.43", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "Y"}));
    // The labour hour of A in 202502 adds nothing to its row above, because that month has no pool
    // to share out.
    EXPECT_EQ(Row("202502", "B"), (Texts{"500.00", "100.00", "50.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
                                         "0.00", "0.00", "0.00", "500.00", "100.00", "50.00", "0.00", "100.00", "N"}));

    const TRows pool = connection_->Select("SELECT MP005, MP006, MP007, MP008 FROM CSTMP WHERE MP001 = '202501'");
    ASSERT_EQ(pool.size(), 1U);
    // Rates are held in millionths, so 100.00 reads as 100'000'000, while amounts are held in
    // cents.
    EXPECT_EQ(RateOf(pool[0][0]), 100'000'000);
    EXPECT_EQ(RateOf(pool[0][1]), 50'000'000);
    EXPECT_EQ(AmountOf(pool[0][2]), 0);
    EXPECT_EQ(AmountOf(pool[0][3]), 0);
    EXPECT_EQ(TextOf(connection_->Select("SELECT DISTINCT TB025 FROM CSTTB").front()[0]), RunTime);
    // The count of 4 also proves that the invariants were checked on every row and not on an empty
    // table.
    EXPECT_EQ(kvtest::CheckCostInvariants(*connection_), 4);
}

TEST_P(CostRunStoreTest, MonthsWithoutActivityAreRunAndCarryWip)
{
    // A pool alone, without any activity, extends the run to its month. That makes four months,
    // with 202503 having neither pool nor activity.
    AddPool("202504", "W1", "70", "30");
    EXPECT_EQ(Run().Months, 4);
    // B's opening already equals its closing in 202502, so each month it is merely carried through
    // repeats the same row.
    EXPECT_EQ(Row("202503", "B"), Row("202502", "B"));
    EXPECT_EQ(Row("202504", "B"), Row("202502", "B"));
    const TRows pool = connection_->Select("SELECT MP005, MP007, MP008 FROM CSTMP WHERE MP001 = '202504'");
    // Without hours there is nothing to divide by: the rate is 0 and the pool of 70.00 and 30.00
    // goes to the unabsorbed columns, 7000 and 3000 in cents.
    EXPECT_EQ(RateOf(pool[0][0]), 0);
    EXPECT_EQ(AmountOf(pool[0][1]), 7000) << "a pool without hours stays unabsorbed";
    EXPECT_EQ(AmountOf(pool[0][2]), 3000);
    kvtest::CheckCostInvariants(*connection_);
}

TEST_P(CostRunStoreTest, RerunsReplaceTheirMonths)
{
    Run();
    const std::string first = CostDigest();
    Run();
    EXPECT_EQ(CostDigest(), first);
    // Only 202502 is computed anew; its openings come from the rows stored for 202501.
    Run("202502");
    EXPECT_EQ(CostDigest(), first) << "a run from a later month continues from the stored closing";
    // Rewriting 202501 alone must leave the rows of 202502 in place, or the digest would change.
    Run("202501", "202501");
    EXPECT_EQ(CostDigest(), first);
}

TEST_P(CostRunStoreTest, FailuresWriteNothing)
{
    Run();
    const std::string before = CostDigest();
    // Each repair undoes its own breakData, so the next case fails for its own reason and the
    // final run succeeds.
    struct Case {
        const char* name;
        std::function<void()> breakData;
        std::function<void()> repair;
    };
    const std::vector<Case> cases = {
        {"no COS001", [&] { Execute("DELETE FROM ADMSP"); }, [&] { SetParameter("50"); }},
        {"COS001 not a number", [&] { SetParameter("abc"); }, [&] { SetParameter("50"); }},
        {"COS001 above 100", [&] { SetParameter("150"); }, [&] { SetParameter("50"); }},
        {"activity of an unknown work order", [&] { AddActivity("202502", "Z", "1", "1", "1", "1"); },
         [&] { Execute("DELETE FROM CSTTA WHERE TA003 = 'Z'"); }},
        {"an invalid activity month", [&] { AddActivity("202513", "A", "1", "1", "1", "1"); },
         [&] { Execute("DELETE FROM CSTTA WHERE TA001 = '202513'"); }},
        {"an invalid finish date", [&] { Execute("UPDATE MOCTA SET TA013 = '2025-2' WHERE TA002 = 'A'"); },
         [&] { Execute("UPDATE MOCTA SET TA013 = '20250215' WHERE TA002 = 'A'"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakData();
        // Makes a partial write visible. On unchanged data a rerun would store the same values
        // again, but with the labour pool at 401.00 over 4 hours the rate would become 100.25, so
        // the old rate and digest below show that nothing was written.
        Execute("UPDATE CSTMP SET MP003 = MP003 + 1");
        EXPECT_THROW(Run(), ECostRunError);
        EXPECT_EQ(CostDigest(), before);
        EXPECT_EQ(RateOf(connection_->Select("SELECT MP005 FROM CSTMP").front()[0]), 100'000'000);
        // Undone before the repair, so every case starts from a pool of 400.00.
        Execute("UPDATE CSTMP SET MP003 = MP003 - 1");
        c.repair();
    }
    EXPECT_EQ(Run().RowsWritten, 4);
}

TEST_P(CostRunStoreTest, StoredOpeningOfAVanishedWorkOrderIsRefused)
{
    Run();
    const std::string before = CostDigest();
    // B has no activity in 202502, so a run from that month meets it only through the closing WIP
    // stored for 202501. Dropping that silently would make 650.00 of cost vanish.
    Execute("DELETE FROM MOCTA WHERE TA002 = 'B'");
    try {
        Run("202502");
        // FAIL returns from the test and does not throw, so the handler below sees only the run's
        // own error.
        FAIL() << "ran on an opening nobody owns";
    } catch (const ECostRunError& error) {
        EXPECT_EQ(std::string(error.what()), "The opening WIP names the unknown work order MO01-B");
    }
    EXPECT_EQ(CostDigest(), before);
}

TEST_P(CostRunStoreTest, OptionsAreChecked)
{
    // In turn: a run time that is too short, a first month after the last, a month without its two
    // month digits, and a company without a parameter.
    EXPECT_THROW(RunMonthlyCost(*connection_, {"C1", "2025", "", ""}), ECostRunError);
    EXPECT_THROW(RunMonthlyCost(*connection_, {"C1", RunTime, "202503", "202502"}), ECostRunError);
    EXPECT_THROW(RunMonthlyCost(*connection_, {"C1", RunTime, "2025", ""}), ECostRunError);
    EXPECT_THROW(RunMonthlyCost(*connection_, {"C2", RunTime, "", ""}), ECostRunError) << "no COS001 for C2";
    // Opened without naming a company, so the run has no company database to work on.
    auto withoutCompany = databases_.Open(TOpenMode::ReadWrite);
    EXPECT_THROW(RunMonthlyCost(*withoutCompany, {"C1", RunTime, "", ""}), ECostRunError);
    // No run in this test succeeds and SetUp does none, so the table must still be empty.
    EXPECT_EQ(connection_->Select("SELECT COUNT(*) FROM CSTTB").front()[0].toInt(), 0);
}

TEST_P(CostRunStoreTest, ParameterIsReadWhateverItsCase)
{
    // Blanks around the number are accepted as well. The percentage is scaled by a million, so
    // 33.5 becomes 33'500'000.
    SetParameter(" 33.5 ");
    EXPECT_EQ(ReadConversionPercent(*connection_, "C1"), 33'500'000);
}

} // namespace
} // namespace kv::erpdb
