// The demo installation: the same seed gives the same bytes, the recipe's shape holds, and the
// cost run's invariants hold on the generated months.
#include "erp/db/DemoCommandLine.h"
#include "erp/db/DemoGenerator.h"
#include "erp/db/Passwords.h"
#include "erp/db/RandomStream.h"

#include "CostChecks.h"
#include "common/EngineDatabases.h"
#include "common/TempInstallation.h"
#include "support/TessaroINI.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

namespace kv::erpdb {
namespace {

// Binary mode keeps line ends and zero bytes as they are on disk. A file that cannot be opened
// reads as an empty string.
std::string FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The default demo, generated once for the whole suite.
class DemoGeneratorTest : public ::testing::Test {
protected:
    // Folder() reads dir_, so the folder must exist before GenerateDemo is called. The tests share
    // this demo and must leave it unchanged; those that generate another one use a folder of their
    // own.
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir();
        summary_ = new TDemoSummary(GenerateDemo(Folder(), TDemoOptions(), false));
    }
    // Deleting the QTemporaryDir also removes the folder with its databases, so connections to it
    // must be closed by then.
    static void TearDownTestSuite()
    {
        delete summary_;
        delete dir_;
    }
    static std::string Folder() { return dir_->path().toStdString(); }

    // The connection is read-only, which protects the shared demo, and UseCompany makes the
    // company tables reachable beside the system ones. The default folder is worked out at each
    // call, after the suite's set-up.
    static std::unique_ptr<TConnection> OpenDemo(const std::string& folder = Folder())
    {
        auto connection = TConnection::OpenFolder(folder, TOpenMode::ReadOnly);
        connection->UseCompany(DemoDbName);
        return connection;
    }
    // Returns the first column of the first row. The statement must yield at least one row, which
    // a COUNT(*) without GROUP BY does even on an empty table. The values fill the "?" places in
    // order.
    static std::int64_t Count(TConnection& connection, const std::string& sql, const TValues& values = {})
    {
        return IntOf(connection.Select(sql, values).front()[0]);
    }

    // These are static because the suite's set-up runs without a fixture object, and each test
    // gets a new one.
    static QTemporaryDir* dir_;
    static TDemoSummary* summary_;
};

QTemporaryDir* DemoGeneratorTest::dir_ = nullptr;
TDemoSummary* DemoGeneratorTest::summary_ = nullptr;

// Compares two runs with the default seed by table digests and by file bytes, then a third run
// with seed 7. The third run separates tables that draw random numbers from fixed master data.
TEST_F(DemoGeneratorTest, SameSeedSameBytesOtherSeedOtherRows)
{
    QTemporaryDir again;
    GenerateDemo(again.path().toStdString(), TDemoOptions(), false);
    const auto first = kvtest::DatabaseDigests(*OpenDemo());
    EXPECT_EQ(kvtest::DatabaseDigests(*OpenDemo(again.path().toStdString())), first);
    // The digests name the table that differs, while the bytes also cover what lies around the
    // rows in the file. EXPECT_TRUE on a comparison keeps a failure from printing both databases.
    for (const char* file : {"/KVSYS.sqlite", "/DEMO.sqlite"})
        EXPECT_TRUE(FileBytes(Folder() + file) == FileBytes(again.path().toStdString() + file))
            << file << " differs byte for byte";

    QTemporaryDir other;
    TDemoOptions options;
    options.Seed = 7;
    GenerateDemo(other.path().toStdString(), options, false);
    const auto otherDigests = kvtest::DatabaseDigests(*OpenDemo(other.path().toStdString()));
    for (const char* table : {"CSTMW", "CSTMB", "MOCTA", "CSTTA", "CSTMP", "CSTTB", "KVCPW"})
        EXPECT_NE(otherDigests.at(table), first.at(table)) << table;
    for (const char* table : {"ADMMG", "INVMB", "ADMSP", "KVCMA"})
        EXPECT_EQ(otherDigests.at(table), first.at(table)) << table << " does not depend on the seed";
}

// Checks the row counts reported by the generator itself. Tables whose size follows from the
// recipe must match exactly, and those that depend on the drawn orders get a tolerance.
TEST_F(DemoGeneratorTest, RowCountsOfTheRecipe)
{
    std::map<std::string, std::int64_t> counts(summary_->RowsPerTable.begin(), summary_->RowsPerTable.end());
    // MOCTA has 24 months of 200 orders, 4800 rows. CSTMB has 224 standards for each of two years,
    // 448 rows. ADMMG has 25 messages in three languages, 75 rows.
    const std::map<std::string, std::int64_t> exact = {
        {"INVMB", 400}, {"MOCTA", 4800}, {"CSTMB", 448}, {"CSTMP", 120}, {"CSTMW", 6}, {"ADMMG", 75},
        {"KVCMA", 3},   {"KVCPW", 3},    {"ADMMR", 3},   {"ADMMD", 1},   {"ADMSP", 12}, {"ADMMB", 1},
        {"ADMMC", 1},   {"CMSMS", 3},    {"CMSMT", 1},   {"CMSMA", 1},   {"KVCINTMA", 3}, {"ADMPH", 3},
        {"GENES", 0},   {"KVCJB", 0},    {"KVCJR", 0},    {"KVCIB", 0},
    };
    for (const auto& [table, count] : exact)
        EXPECT_EQ(counts.at(table), count) << table;
    EXPECT_NEAR(static_cast<double>(counts.at("CSTTA")), 8600, 600);
    EXPECT_NEAR(static_cast<double>(counts.at("CSTTB")), static_cast<double>(counts.at("CSTTA")), 200);
    // The default options end in 202512, and 24 months counted back with that month included begin
    // in 202401.
    EXPECT_EQ(summary_->CostRun.FirstMonth, "202401");
    EXPECT_EQ(summary_->CostRun.LastMonth, "202512");
    EXPECT_EQ(summary_->CostRun.Months, 24);
}

// Queries that expect 0 count the rows breaking a rule. In the one comparing completed totals, the
// LEFT JOIN keeps orders without activity and COALESCE gives them a total of 0; with an inner join
// such orders would go unchecked.
TEST_F(DemoGeneratorTest, WorkOrdersFollowTheRecipe)
{
    auto connection = OpenDemo();
    TConnection& c = *connection;
    // 150 : 8 : 7 : 35 a month, numbered YYYYMM + five digits, opened on day 1 to 28.
    for (const auto& [type, perMonth] : std::map<std::string, int>{{"MO01", 150}, {"MO02", 8}, {"MO03", 7}, {"MO51", 35}}) {
        // The monthly figures add up to 200, so MO01 has 150 * 24 = 3600 orders and the four types
        // together have 4800.
        EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM MOCTA WHERE TA001 = ?", {SqlText(type)}), perMonth * 24) << type;
        // Each type counts its own numbers from 1 every month. Number 17 of March 2025 therefore
        // exists for MO01 and MO51, but not for MO02 and MO03 with their 8 and 7 orders.
        EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM MOCTA WHERE TA001 = ? AND TA002 = '20250300017'", {SqlText(type)}),
                  perMonth >= 17 ? 1 : 0)
            << type;
    }
    // The order number begins with the month of the opening date TA003, and its length is 6 digits
    // for the month plus 5 for the counter.
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM MOCTA WHERE substr(TA002, 1, 6) <> substr(TA003, 1, 6)"
                       " OR CAST(substr(TA003, 7, 2) AS INTEGER) NOT BETWEEN 1 AND 28 OR length(TA002) <> 11"),
              0);
    // MO51 orders go to V01 and make items marked 'S' in INVMB, the subcontracted parts.
    // StandardsAndPools relies on the same two codes.
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM MOCTA WHERE TA001 = 'MO51' AND (TA014 <> '2' OR TA008 <> 'V01'"
                       " OR TA006 NOT IN (SELECT MB001 FROM INVMB WHERE MB005 = 'S'))"),
              0);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM MOCTA WHERE TA006 LIKE '1%'"), 0) << "raw materials are never made";
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM MOCTA A JOIN CSTTA B ON B.TA002 = A.TA001 AND B.TA003 = A.TA002"
                       " WHERE A.TA011 = '9'"),
              0)
        << "void orders have no activity";
    // The reverse direction: an activity row must belong to an existing order, matched by type and
    // number together, since the number alone repeats across types.
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM CSTTA B WHERE NOT EXISTS (SELECT 1 FROM MOCTA A"
                       " WHERE A.TA001 = B.TA002 AND A.TA002 = B.TA003)"),
              0);
    // Completed totals match the monthly activity; running orders end with WIP in 202512.
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM MOCTA A LEFT JOIN (SELECT TA002, TA003, SUM(TA008) AS DONE FROM CSTTA"
                       " GROUP BY TA002, TA003) B ON B.TA002 = A.TA001 AND B.TA003 = A.TA002"
                       " WHERE A.TA010 <> COALESCE(B.DONE, 0)"),
              0);
    const std::int64_t running = Count(c, "SELECT COUNT(*) FROM MOCTA WHERE TA011 = '3'");
    // Without a running order the next comparison could hold as 0 = 0 and show nothing.
    EXPECT_GT(running, 0);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM CSTTB WHERE TB001 = '202512' AND TB024 = 'N'"), running);
    const std::int64_t total = Count(c, "SELECT COUNT(*) FROM MOCTA");
    // Of 4800 orders about 96 are void, and the tolerance of one percent of the total allows 48 to
    // 144. For status '5' the same tolerance gives 96 to 192.
    EXPECT_NEAR(static_cast<double>(Count(c, "SELECT COUNT(*) FROM MOCTA WHERE TA011 = '9'")), total * 0.02, total * 0.01);
    EXPECT_NEAR(static_cast<double>(Count(c, "SELECT COUNT(*) FROM MOCTA WHERE TA011 = '5'")), total * 0.03, total * 0.01);
    // An order with status '5' stopped early: its completed quantity TA010 stays below nine tenths
    // of TA009.
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM MOCTA WHERE TA011 = '5' AND TA010 >= 0.9 * TA009"), 0);
}

// Checks the ranges of the generated standards and rates. The violations are counted in SQL, so a
// failure tells how many rows are out of range but not which ones.
TEST_F(DemoGeneratorTest, StandardsAndPools)
{
    auto connection = OpenDemo();
    TConnection& c = *connection;
    // Standards are stored per starting month, one full set of 224 for each of the two years.
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM CSTMB WHERE MB002 = '202401'"), 224);
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM CSTMB WHERE MB002 = '202501'"), 224);
    // Unit totals of the finished floor fans fall in their range; subcontracted parts carry
    // material and processing only.
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM CSTMB WHERE MB001 LIKE '301%' AND MB002 = '202401'"
                       " AND MB003 + MB004 + MB005 + MB006 NOT BETWEEN 110 AND 180"),
              0);
    // For subcontracted items MB004 and MB005 must be zero while MB006 must not be, so a part
    // without a processing cost is caught too.
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM CSTMB WHERE MB001 IN (SELECT MB001 FROM INVMB WHERE MB005 = 'S')"
                       " AND (MB004 <> 0 OR MB005 <> 0 OR MB006 = 0)"),
              0);
    // BETWEEN includes both limits, so 26 and 34 are still allowed for MW004.
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM CSTMW WHERE MW003 = '1' AND (MW004 NOT BETWEEN 26 AND 34"
                       " OR MW005 NOT BETWEEN 35 AND 60)"),
              0);
    // V01 is where the MO51 orders go, as WorkOrdersFollowTheRecipe checks.
    EXPECT_EQ(Count(c, "SELECT COUNT(*) FROM CSTMP WHERE MP002 = 'V01'"), 0) << "no pools for subcontracting";
}

TEST_F(DemoGeneratorTest, CostRunInvariantsHoldOnEveryMonth)
{
    auto connection = OpenDemo();
    // The check returns a number that has to equal the rows of CSTTB. An empty table or skipped
    // rows would otherwise pass unnoticed.
    EXPECT_EQ(kvtest::CheckCostInvariants(*connection), IntOf(connection->Select("SELECT COUNT(*) FROM CSTTB").front()[0]));
}

// Logs in through the same check as the application, then looks at the stored rows and at the
// rights of one user.
TEST_F(DemoGeneratorTest, UsersLogInWithTheirDocumentedPasswords)
{
    auto connection = OpenDemo();
    // The loop would pass on an empty list, so the size is settled first.
    ASSERT_EQ(DemoUsers().size(), 3U);
    for (const TDemoUser& user : DemoUsers()) {
        SCOPED_TRACE(user.Code);
        EXPECT_TRUE(CheckUserPassword(*connection, user.Code, user.Password));
        // The user code must not work as the password.
        EXPECT_FALSE(CheckUserPassword(*connection, user.Code, user.Code));
        // The password must not appear in readable form anywhere in a stored PW002, whichever user
        // the row belongs to.
        EXPECT_EQ(Count(*connection, "SELECT COUNT(*) FROM KVCPW WHERE PW002 LIKE ?", {SqlText("%" + user.Password + "%")}), 0);
    }
    EXPECT_EQ(TextOf(connection->Select("SELECT MR003 FROM ADMMR WHERE MR001 = 'PROD01' AND MR002 = '*'").front()[0]),
              "YNNNYNNNYN");
    EXPECT_EQ(TextOf(connection->Select("SELECT MD003 FROM ADMMD WHERE MD001 = 'PROD01' AND MD002 = 1").front()[0]),
              "W04");
}

// Each message has its three languages, with as many "%s" in each as its arguments.
TEST_F(DemoGeneratorTest, MessagesInThreeLanguagesWithMatchingArguments)
{
    auto connection = OpenDemo();
    // Maps the message code, written as MG001;MG002, to its text per language. Duplicate rows for
    // a language would collapse into one entry here.
    std::map<std::string, std::map<std::string, std::string>> texts;
    for (const TValues& row : connection->Select("SELECT MG001, MG002, MG003, MG004 FROM ADMMG"))
        texts[TextOf(row[0]) + ";" + TextOf(row[1])][TextOf(row[2])] = TextOf(row[3]);
    ASSERT_EQ(texts.size(), 25U);
    // Counts the "%s" marks, moving two characters on after each hit; the text of W;000002 below
    // gives 3.
    const auto arguments = [](const std::string& text) {
        int count = 0;
        for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2))
            ++count;
        return count;
    };
    for (const auto& [code, languages] : texts) {
        SCOPED_TRACE(code);
        // This must stop the test on failure, because at() throws for a missing language.
        ASSERT_EQ(languages.size(), 3U);
        EXPECT_EQ(arguments(languages.at("CHT")), arguments(languages.at("CHS")));
        EXPECT_EQ(arguments(languages.at("ENG")), arguments(languages.at("CHS")));
        // The semicolon separates the parts of a message code, so it may not occur inside a text.
        for (const auto& [language, text] : languages)
            EXPECT_EQ(text.find(';'), std::string::npos) << language;
    }
    EXPECT_EQ(texts.at("W;000002").at("CHS"), "%s的数组大小错误：应为 %s，实际为 %s！");
    EXPECT_EQ(texts.at("I;000010").at("ENG"), " and the time of the scheduled run.") << "the leading blank stays";
    EXPECT_EQ(texts.at("I;000010").at("CHS"), "与时、分、秒。");
}

// The first half shows that a refused run changes nothing in the shared demo; the second half
// replaces a demo and works in its own folder.
TEST_F(DemoGeneratorTest, ExistingDatabasesAreKeptUnlessReplaced)
{
    const auto before = kvtest::DatabaseDigests(*OpenDemo());
    EXPECT_THROW(GenerateDemo(Folder(), TDemoOptions(), false), EDatabaseError);
    EXPECT_EQ(kvtest::DatabaseDigests(*OpenDemo()), before);

    QTemporaryDir dir;
    TDemoOptions small;
    small.Months = 3;
    small.OrdersPerMonth = 20;
    GenerateDemo(dir.path().toStdString(), small, false);
    GenerateDemo(dir.path().toStdString(), small, true);
    // Three months of 20 orders give 60. A second run that added its rows to the first would give
    // 120.
    EXPECT_EQ(Count(*OpenDemo(dir.path().toStdString()), "SELECT COUNT(*) FROM MOCTA"), 60);
}

// Month 13 makes the generation fail, and afterwards the folder must hold no system database that
// a later run would take for an existing demo.
TEST_F(DemoGeneratorTest, FailedGenerationLeavesNoDatabase)
{
    QTemporaryDir dir;
    TDemoOptions wrong;
    wrong.EndMonth = "202513";
    EXPECT_THROW(GenerateDemo(dir.path().toStdString(), wrong, false), Exception);
    EXPECT_FALSE(std::filesystem::exists(dir.path().toStdString() + "/KVSYS.sqlite"));
}

// A small demo on each engine: the same rows on PostgreSQL as on SQLite, value for value, and
// the generator's rules on existing and failed databases.
class DemoOnEngine : public ::testing::TestWithParam<TEngine> {
protected:
    // Three months of 20 orders, 60 in total, ending in the default month 202512.
    static TDemoOptions Small()
    {
        TDemoOptions small;
        small.Months = 3;
        small.OrdersPerMonth = 20;
        return small;
    }

    // Built from the test's parameter for each test, so a test does not see databases generated by
    // another.
    kvtest::EngineDatabases databases_{GetParam()};
};

// Runs each TEST_P of this fixture once on SQLite and once on PostgreSQL, with the engine in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Engines, DemoOnEngine, kvtest::BothEngines, kvtest::EngineName);

// A table's rows in key order as texts, each value read by its column's type, so that the
// engines' own forms of numbers compare equal.
std::vector<std::string> RowTexts(TConnection& connection, const TTableDef& table)
{
    // Naming the columns, instead of selecting *, makes position i in a row belong to
    // table.Columns[i], on which the switch below depends.
    std::string columns;
    for (const TColumnDef& column : table.Columns)
        columns += (columns.empty() ? "" : ", ") + column.Name;
    // The rows are compared by position, and without ORDER BY an engine promises no order. A table
    // therefore needs a primary key here; with none the statement would end in an empty ORDER BY.
    std::string key;
    for (const std::string& column : table.PrimaryKey)
        key += (key.empty() ? "" : ", ") + column;
    std::vector<std::string> rows;
    for (const TValues& row : connection.Select("SELECT " + columns + " FROM " + table.Name + " ORDER BY " + key)) {
        std::string text;
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Amounts and rates are brought to their fixed number of decimals, so 1.5 and 1.50
            // from two engines become the same text.
            switch (table.Columns[i].Type) {
            case TColumnType::Amount: text += FormatFixed(AmountOf(row[i]), AmountScale); break;
            case TColumnType::Rate: text += FormatFixed(RateOf(row[i]), RateScale); break;
            case TColumnType::Integer: text += std::to_string(IntOf(row[i])); break;
            default: text += TextOf(row[i]); break;
            }
            // The separator keeps neighbouring values apart: "1" and "23" must not equal "12" and
            // "3".
            text += "|";
        }
        rows.push_back(text);
    }
    return rows;
}

// Needs both engines at the same time, so it is a plain test and not one of the parameterized
// ones. The summaries are compared before the rows, which shows early whether a count or a value
// differs.
TEST(DemoOnPostgreSql, SameRowsAsOnSqlite)
{
    const kvtest::EngineDatabases sqlite(TEngine::SQLite);
    const kvtest::EngineDatabases postgres(TEngine::PostgreSQL);
    TDemoOptions options;
    options.Months = 3;
    options.OrdersPerMonth = 20;
    const TDemoSummary onSqlite = GenerateDemo(sqlite.Settings(), options, false);
    const TDemoSummary onPostgres = GenerateDemo(postgres.Settings(), options, false);
    EXPECT_EQ(onPostgres.RowsPerTable, onSqlite.RowsPerTable);
    EXPECT_EQ(onPostgres.CostRun.RowsWritten, onSqlite.CostRun.RowsWritten);
    auto left = sqlite.Open(TOpenMode::ReadOnly, DemoDbName);
    auto right = postgres.Open(TOpenMode::ReadOnly, DemoDbName);
    // Goes through the schema's own table list, so a table added to the schema is compared without
    // a change here.
    for (const TTableDef& table : SchemaTables())
        EXPECT_EQ(RowTexts(*right, table), RowTexts(*left, table)) << table.Name;
}

// Repeats the main checks of the default demo on a small one for each engine: 60 orders, the cost
// invariants over all rows of CSTTB, and the logins.
TEST_P(DemoOnEngine, InvariantsAndLoginsHold)
{
    const TDemoSummary summary = GenerateDemo(databases_.Settings(), Small(), false);
    EXPECT_EQ(summary.CostRun.Months, 3);
    auto connection = databases_.Open(TOpenMode::ReadOnly, DemoDbName);
    EXPECT_EQ(IntOf(connection->Select("SELECT COUNT(*) FROM MOCTA").front()[0]), 60);
    EXPECT_EQ(kvtest::CheckCostInvariants(*connection), IntOf(connection->Select("SELECT COUNT(*) FROM CSTTB").front()[0]));
    for (const TDemoUser& user : DemoUsers()) {
        EXPECT_TRUE(CheckUserPassword(*connection, user.Code, user.Password)) << user.Code;
        EXPECT_FALSE(CheckUserPassword(*connection, user.Code, user.Code)) << user.Code;
    }
}

TEST_P(DemoOnEngine, ExistingDatabasesAreKeptUnlessReplacedAndFailuresLeaveNone)
{
    GenerateDemo(databases_.Settings(), Small(), false);
    const auto before = kvtest::DatabaseDigests(*databases_.Open(TOpenMode::ReadOnly, DemoDbName));
    // The exception is caught by hand because its message matters: the refusal must come from the
    // existing databases and not from some other database error. If nothing is thrown, FAIL ends
    // the test.
    try {
        GenerateDemo(databases_.Settings(), Small(), false);
        FAIL() << "generated over an existing demo";
    } catch (const EDatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("already exists"), std::string::npos) << error.what();
    }
    EXPECT_EQ(kvtest::DatabaseDigests(*databases_.Open(TOpenMode::ReadOnly, DemoDbName)), before);

    // Replacing with 4 orders a month must leave 3 * 4 = 12, so none of the earlier 60 orders
    // remain.
    TDemoOptions fewer = Small();
    fewer.OrdersPerMonth = 4;
    GenerateDemo(databases_.Settings(), fewer, true);
    EXPECT_EQ(IntOf(databases_.Open(TOpenMode::ReadOnly, DemoDbName)->Select("SELECT COUNT(*) FROM MOCTA").front()[0]),
              12);

    // The databases must be gone before the failing run. Otherwise it would be refused for
    // existing databases, and the wrong month would not be what is tested.
    RemoveDatabases(databases_.Settings(), {DemoDbName});
    EXPECT_EQ(ExistingDatabases(databases_.Settings(), {DemoDbName}), std::vector<std::string>());
    TDemoOptions wrong = Small();
    wrong.EndMonth = "202513";
    EXPECT_THROW(GenerateDemo(databases_.Settings(), wrong, false), Exception);
    // Together with the same check before the run, this shows that the failed generation left
    // nothing behind.
    EXPECT_EQ(ExistingDatabases(databases_.Settings(), {DemoDbName}), std::vector<std::string>());
}

// CheckDemoOptions answers with an error text, and an empty text means the options are valid.
TEST(DemoOptions, Checked)
{
    struct Case {
        const char* name;
        std::string endMonth;
        int months;
        int orders;
        bool valid;
    };
    // The limits are tried one step outside, with 601 months and 100001 orders. The last case ends
    // in 175312, but 13 months counted back begin in 175212, so the first month has to be checked
    // as well as the last.
    const std::vector<Case> cases = {
        {"the defaults", "202512", 24, 200, true},
        {"one month of one order", "202501", 1, 1, true},
        {"month 13", "202513", 24, 200, false},
        {"short month", "20251", 24, 200, false},
        {"no months", "202512", 0, 200, false},
        {"too many months", "202512", 601, 200, false},
        {"no orders", "202512", 24, 0, false},
        {"too many orders", "202512", 24, 100001, false},
        {"before 1753", "175312", 13, 200, false},
    };
    for (const Case& c : cases) {
        TDemoOptions options;
        options.EndMonth = c.endMonth;
        options.Months = c.months;
        options.OrdersPerMonth = c.orders;
        EXPECT_EQ(CheckDemoOptions(options).empty(), c.valid) << c.name;
    }
}

// The result and the error text must agree: a refused command line explains itself, and an
// accepted one leaves the text empty. The second part checks the values that were read.
TEST(DemoCommandLine, Arguments)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool valid;
    };
    // A folder, a named server and the installation's configuration exclude one another, and
    // server details such as --host need --postgresql. Numbers must be read to their end and
    // checked for sign, since a lenient conversion would take 12a as 12 or wrap -1 to a huge seed.
    const std::vector<Case> cases = {
        {"no arguments", {}, true},
        {"every option", {"--seed", "1", "--end-month", "202406", "--months", "6", "--orders-per-month", "4200",
                          "--folder", "/tmp/x", "--replace"}, true},
        {"schema", {"--print-schema", "postgresql"}, true},
        {"unknown engine", {"--print-schema", "oracle"}, false},
        {"unknown option", {"--seeds", "1"}, false},
        {"missing value", {"--seed"}, false},
        {"negative seed", {"--seed", "-1"}, false},
        {"seed with text", {"--seed", "12a"}, false},
        {"months out of range", {"--months", "0"}, false},
        {"stray argument", {"folder"}, false},
        {"postgresql", {"--postgresql", "erp", "--host", "db1", "--port", "6543", "--user", "erp"}, true},
        {"postgresql on the default server", {"--postgresql", "erp"}, true},
        {"the installation's", {"--installation", "--replace"}, true},
        {"a server without a database", {"--host", "db1"}, false},
        {"a folder and a server", {"--folder", "/x", "--postgresql", "erp"}, false},
        {"the installation's and a folder", {"--installation", "--folder", "/x"}, false},
        {"the installation's and a server", {"--installation", "--user", "erp"}, false},
        {"port out of range", {"--postgresql", "erp", "--port", "65536"}, false},
        {"empty database name", {"--postgresql", ""}, false},
    };
    for (const Case& c : cases) {
        TDemoCommand command;
        std::string error;
        EXPECT_EQ(ParseDemoCommand(c.arguments, command, error), c.valid) << c.name << ": " << error;
        EXPECT_EQ(error.empty(), c.valid) << c.name;
    }
    TDemoCommand command;
    std::string error;
    // The seed is 2^64 - 1, the largest unsigned 64-bit value; reading it as a signed number would
    // fail.
    ASSERT_TRUE(ParseDemoCommand({"--seed", "18446744073709551615", "--orders-per-month", "4200", "--folder", "/x"},
                                 command, error));
    EXPECT_EQ(command.Options.Seed, 18446744073709551615ULL);
    EXPECT_EQ(command.Options.OrdersPerMonth, 4200);
    EXPECT_EQ(command.Database.Folder, "/x");
    EXPECT_FALSE(command.Replace);
    // Naming a folder selects SQLite, and --postgresql in the next command selects the other
    // engine.
    EXPECT_EQ(command.Database.Engine, TEngine::SQLite);
    ASSERT_TRUE(ParseDemoCommand({"--postgresql", "erp", "--port", "6543", "--user", "u"}, command, error));
    EXPECT_EQ(command.Database.Engine, TEngine::PostgreSQL);
    EXPECT_EQ(command.Database.DatabaseName, "erp");
    // No --host was given, so the local address is the default.
    EXPECT_EQ(command.Database.Host, "127.0.0.1");
    EXPECT_EQ(command.Database.Port, 6543);
    EXPECT_EQ(command.Database.UserName, "u");
    // An empty password here means that none was given on the command line; the PostgreSQL command
    // tests below supply it through the environment or the configuration.
    EXPECT_EQ(command.Database.Password, "");
    ASSERT_TRUE(ParseDemoCommand({"--months", "6", "--help"}, command, error));
    // Asking for help takes precedence over the other arguments of the same command.
    EXPECT_EQ(command.Action, TDemoCommand::TAction::Help);
}

// Runs the real program, which must lie beside the test program, and checks its output and exit
// codes: 0 for success, 1 when the generation fails and 2 for wrong arguments.
TEST(DemoCommand, PrintsBothEnginesScriptsAndTheDemoPasswords)
{
    const QString program = QCoreApplication::applicationDirPath() + "/kvdemo";
    for (const char* engine : {"sqlite", "postgresql"}) {
        QProcess process;
        process.start(program, {"--print-schema", engine});
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0);
        // The output must equal the library's script byte for byte, so any extra line printed by
        // the program would fail here.
        EXPECT_EQ(process.readAllStandardOutput().toStdString(), DemoSchemaScripts(std::string(engine) == "sqlite"
                                                                                      ? TEngine::SQLite
                                                                                      : TEngine::PostgreSQL));
    }
    const std::string sqlite = DemoSchemaScripts(TEngine::SQLite);
    // On SQLite the system and company tables go to two files, each introduced by a comment line.
    // On PostgreSQL the same split appears as the schema prefixes kvsys and DEMO.
    EXPECT_NE(sqlite.find("-- KVSYS.sqlite\nCREATE TABLE IF NOT EXISTS ADMMB"), std::string::npos);
    EXPECT_NE(sqlite.find("-- DEMO.sqlite\nCREATE TABLE IF NOT EXISTS INVMB"), std::string::npos);
    const std::string postgres = DemoSchemaScripts(TEngine::PostgreSQL);
    EXPECT_NE(postgres.find("CREATE TABLE IF NOT EXISTS kvsys.ADMMB"), std::string::npos);
    EXPECT_NE(postgres.find("CREATE TABLE IF NOT EXISTS DEMO.CSTTB"), std::string::npos);

    QProcess help;
    help.start(program, {"--help"});
    ASSERT_TRUE(help.waitForFinished(30000));
    const std::string text = help.readAllStandardOutput().toStdString();
    // The help lists a code, one or more blanks, the password and a further blank. Both go into
    // the pattern unescaped, so a demo password with regular expression characters would need
    // escaping here.
    for (const TDemoUser& user : DemoUsers())
        EXPECT_TRUE(std::regex_search(text, std::regex(user.Code + " +" + user.Password + " "))) << text;

    // Without --folder the databases go to the current folder.
    QTemporaryDir current;
    QProcess generate;
    // The program gets the temporary folder as its current one, so the demo does not land where
    // the tests were started.
    generate.setWorkingDirectory(current.path());
    generate.start(program, {"--months", "1", "--orders-per-month", "4"});
    ASSERT_TRUE(generate.waitForFinished(60000));
    EXPECT_EQ(generate.exitCode(), 0) << generate.readAllStandardError().toStdString();
    // One month of 4 orders gives 4 rows. The blanks are part of the search, so a change to the
    // column width of the printed summary must be made here too.
    EXPECT_NE(generate.readAllStandardOutput().toStdString().find("MOCTA               4"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(current.path().toStdString() + "/KVSYS.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(current.path().toStdString() + "/DEMO.sqlite"));
    // The same command again, now in a folder that holds a demo and without --replace.
    generate.start(program, {"--months", "1", "--orders-per-month", "4"});
    ASSERT_TRUE(generate.waitForFinished(60000));
    EXPECT_EQ(generate.exitCode(), 1) << "existing databases stop the command";
    EXPECT_NE(generate.readAllStandardError().toStdString().find("already exists"), std::string::npos);

    QProcess wrong;
    wrong.start(program, {"--months", "x"});
    ASSERT_TRUE(wrong.waitForFinished(30000));
    EXPECT_EQ(wrong.exitCode(), 2);
    // The error has to name the option that could not be read.
    EXPECT_NE(wrong.readAllStandardError().toStdString().find("--months"), std::string::npos);
}

// kvdemo fills a PostgreSQL database named on its command line, with the password from the
// environment, or the one of the installation's server configuration with its scrambled password.
class DemoCommandOnPostgreSql : public ::testing::Test {
protected:
    // Runs kvdemo with a small demo; its exit code, and its output in out and err.
    int RunDemo(QStringList arguments, const QProcessEnvironment& environment, std::string& out, std::string& err)
    {
        // The list was passed by value, so the caller's arguments stay unchanged and can be used
        // for another run.
        arguments << "--months" << "1" << "--orders-per-month" << "4";
        QProcess process;
        // The child process sees exactly this environment, which lets each test decide where a
        // password can come from.
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationDirPath() + "/kvdemo", arguments);
        // An ASSERT cannot be used in a function that returns a value, so a timeout is recorded
        // and the method still goes on to read the output.
        EXPECT_TRUE(process.waitForFinished(60000));
        out = process.readAllStandardOutput().toStdString();
        err = process.readAllStandardError().toStdString();
        return process.exitCode();
    }
    // Counts over a connection of its own, independent of what the program printed.
    std::int64_t Orders() const
    {
        auto connection = TConnection::Open(settings_, TOpenMode::ReadOnly);
        connection->UseCompany(DemoDbName);
        return IntOf(connection->Select("SELECT COUNT(*) FROM MOCTA").front()[0]);
    }

    // The fixture is built anew for each test, so each one starts with a database that holds no
    // demo.
    const TConnectionSettings settings_ = kvtest::PostgresCluster::Shared().NewDatabase();
};

TEST_F(DemoCommandOnPostgreSql, PasswordComesFromTheEnvironment)
{
    const QStringList server{"--postgresql", QString::fromStdString(settings_.DatabaseName), "--host", "127.0.0.1",
                             "--port", QString::number(settings_.Port), "--user", "postgres"};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // libpq also looks for a password in PGPASSWORD and in a password file. Both are shut off, so
    // a login cannot succeed through settings of the machine running the tests.
    environment.remove("PGPASSWORD");
    environment.insert("PGPASSFILE", "/nonexistent");
    std::string out, err;
    EXPECT_EQ(RunDemo(server, environment, out, err), 1) << "no password, no login";
    EXPECT_NE(err.find("cannot be opened"), std::string::npos) << err;

    environment.insert("PGPASSWORD", QString::fromStdString(settings_.Password));
    // The arguments are the same as before; the password in the environment is the one difference
    // between failure and success.
    ASSERT_EQ(RunDemo(server, environment, out, err), 0) << err;
    EXPECT_NE(out.find("PostgreSQL database " + settings_.DatabaseName + " on 127.0.0.1:" + std::to_string(settings_.Port)
                       + " as postgres"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("MOCTA               4"), std::string::npos) << out;
    EXPECT_EQ(Orders(), 4);
    // Third run on the same database, now filled, so it fails for another reason than the first
    // although the exit code is the same.
    EXPECT_EQ(RunDemo(server, environment, out, err), 1) << "existing databases stop the command";
    EXPECT_NE(err.find("The database \"kvsys\" already exists"), std::string::npos) << err;
}

// Sets up an installation whose client points to the server folder, with the database named in
// TessaroS.ini there. The program gets no connection details on its command line and has to find
// them through these files.
TEST_F(DemoCommandOnPostgreSql, InstallationsConfigurationNamesTheDatabase)
{
    kvtest::TempInstallation install;
    const std::string server = install.Root() + "/server/";
    install.WriteTessaroKey(install.Root() + "/client/", server);
    // Scrambled with the installation's key, the form in which the program expects to read the
    // password back from the configuration.
    const std::string scrambled = ScramblePassword(settings_.Password, InstallationPasswordKey());
    kvtest::TempInstallation::WriteFile(server + "TessaroS.ini",
                                        "[DBE Setting]\nMainDBType=PostgreSQL\nMainDBName=" + settings_.DatabaseName
                                            + "\nMainServerName=127.0.0.1\nMainServerPort="
                                            + std::to_string(settings_.Port) + "\nMainUserName=postgres\nMainPassword="
                                            + scrambled + "\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without this a password from the environment could hide a failure to read the one in the
    // configuration.
    environment.remove("PGPASSWORD");
    std::string out, err;
    ASSERT_EQ(RunDemo({"--installation"}, environment, out, err), 0) << err;
    EXPECT_EQ(Orders(), 4);
    EXPECT_EQ((out + err).find(settings_.Password), std::string::npos) << "the password is never shown";
    // With --replace the second run succeeds where it would otherwise stop, and the count stays at
    // 4 instead of growing to 8.
    ASSERT_EQ(RunDemo({"--installation", "--replace"}, environment, out, err), 0) << err;
    EXPECT_EQ(Orders(), 4);
}

TEST(RandomStream, SplitMix64AndItsDistributions)
{
    // The reference sequence of SplitMix64 from seed 0.
    TRandomStream zero(0);
    // These values pin the algorithm itself. A change to the generator's steps would still give
    // repeatable demos, but different ones for the same seed.
    EXPECT_EQ(zero.Next(), 0xe220a8397b1dcdafULL);
    EXPECT_EQ(zero.Next(), 0x6e789e6aa1b965f4ULL);
    EXPECT_EQ(zero.Next(), 0x06c45d188009454fULL);

    // A stream for a table starts from the seed combined by XOR with a constant made from the
    // table's name. Two tables thus draw different numbers from one seed, and the second check
    // spells out that combination.
    EXPECT_NE(TRandomStream(20250101, "MOCTA").Next(), TRandomStream(20250101, "CSTTA").Next());
    EXPECT_EQ(TRandomStream(20250101, "MOCTA").Next(), TRandomStream(20250101 ^ TRandomStream::TableConstant("MOCTA")).Next());

    // The fixed seed makes the statistics below repeatable, so the tolerances cannot fail by
    // chance from run to run.
    TRandomStream random(42);
    double sum = 0;
    double squares = 0;
    constexpr int Draws = 20000;
    for (int i = 0; i < Draws; ++i) {
        const double u = random.Uniform();
        // Uniform includes 0 but excludes 1, whereas Integer includes both of its limits.
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        const std::int64_t n = random.Integer(3, 5);
        ASSERT_GE(n, 3);
        ASSERT_LE(n, 5);
        const double x = random.Normal(10, 2);
        sum += x;
        squares += x * x;
    }
    const double mean = sum / Draws;
    // The mean of 20000 draws with deviation 2 has a standard error of about 0.014, so 0.1 leaves
    // ample room while a wrong centre still shows.
    EXPECT_NEAR(mean, 10, 0.1);
    // The deviation is the root of the mean square minus the squared mean: about 104 - 100 = 4,
    // which gives 2.
    EXPECT_NEAR(std::sqrt(squares / Draws - mean * mean), 2, 0.1);
}

} // namespace
} // namespace kv::erpdb
