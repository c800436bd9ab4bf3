// Connections: opening an installation's databases, bound statements, transactions and the
// errors that leave nothing written, on both engines.
#include "erp/db/Database.h"

#include "common/EngineDatabases.h"
#include "common/FreePort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace kv::erpdb {
namespace {

// Runs the same expectations against each engine. SetUp creates the installation with the company
// DEMO, and the tests then open as many connections of their own as they need; the few differences
// between engines go through OnSqlite, Place and TablesNamed.
class DatabaseTest : public ::testing::TestWithParam<TEngine> {
protected:
    // The returned connection is dropped at once; what matters is that the databases exist when a
    // test opens its own.
    void SetUp() override { databases_.Open(TOpenMode::Create, "DEMO"); }

    std::unique_ptr<TConnection> Open(TOpenMode mode = TOpenMode::ReadWrite) { return databases_.Open(mode, "DEMO"); }

    bool OnSqlite() const { return GetParam() == TEngine::SQLite; }

    // Where a database of the installation is, as the errors name it: the file of SQLite, the
    // schema of PostgreSQL.
    static std::string Place(const kvtest::EngineDatabases& databases, const std::string& dbName)
    {
        // An empty name stands for the system database, here as in TablesNamed.
        if (databases.Engine() == TEngine::PostgreSQL)
            return dbName.empty() ? PostgreSqlSystemSchema : dbName;
        return databases.Settings().Folder + "/" + (dbName.empty() ? SystemDatabaseFile : CompanyDatabaseFile(dbName));
    }

    // The number of tables named so in a database of the connection ("" the system database).
    std::int64_t TablesNamed(TConnection& connection, const std::string& dbName, const std::string& table)
    {
        // SQLite keeps a separate sqlite_master for each attached database, and the system
        // database is the one called main. A schema name cannot be a bound value, so it goes into
        // the text while the table name is bound.
        if (OnSqlite())
            return IntOf(connection.Select("SELECT COUNT(*) FROM " + (dbName.empty() ? std::string("main") : dbName)
                                               + ".sqlite_master WHERE name = ?",
                                           {SqlText(table)})
                             .front()[0]);
        // PostgreSQL folds unquoted identifiers to lower case, so both names are lowered before
        // they are compared with the catalogue.
        return IntOf(connection
                         .Select("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = lower(?)"
                                 " AND table_name = lower(?)",
                                 {SqlText(dbName.empty() ? PostgreSqlSystemSchema : dbName), SqlText(table)})
                         .front()[0]);
    }

    // A table name cannot be bound, so it becomes part of the statement; pass constants only. The
    // name is unqualified and may belong to the system database or to the current company.
    static std::int64_t Count(TConnection& connection, const std::string& table)
    {
        return IntOf(connection.Select("SELECT COUNT(*) FROM " + table).front()[0]);
    }

    // The test parameter is already set when the fixture is constructed, so a member initialiser
    // may use it.
    kvtest::EngineDatabases databases_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseTest, kvtest::BothEngines, kvtest::EngineName);

TEST_P(DatabaseTest, CreateMakesBothDatabasesWithTheirTables)
{
    // Files can be looked for only on SQLite; for PostgreSQL the table counts below show that the
    // schemas exist.
    if (OnSqlite()) {
        EXPECT_TRUE(std::filesystem::exists(Place(databases_, "")));
        EXPECT_TRUE(std::filesystem::exists(Place(databases_, "DEMO")));
    }
    auto connection = Open();
    EXPECT_EQ(connection->CompanyDbName(), "DEMO");
    EXPECT_EQ(Count(*connection, "ADMMC"), 0);
    EXPECT_EQ(Count(*connection, "MOCTA"), 0);
    // Looking in both places shows where a table really is. The unqualified counts above would
    // succeed with the table in either database.
    EXPECT_EQ(TablesNamed(*connection, "DEMO", "MOCTA"), 1) << "company tables live in the company database";
    EXPECT_EQ(TablesNamed(*connection, "", "MOCTA"), 0);
    EXPECT_EQ(TablesNamed(*connection, "", "ADMMC"), 1);
}

TEST_P(DatabaseTest, MissingDatabasesAreClearErrorsAndStayMissing)
{
    // A second installation on which nothing has been created, unlike the one SetUp prepared.
    const kvtest::EngineDatabases empty(GetParam());
    // The second mode meets the databases the first one left missing.
    for (const TOpenMode mode : {TOpenMode::ReadOnly, TOpenMode::ReadWrite}) {
        try {
            empty.Open(mode);
            FAIL() << "opened a missing system database";
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(std::string(error.what()), "The system database \"" + Place(empty, "") + "\" does not exist");
        }
        // Opened without a company, so the system database is found and the failure can come only
        // from UseCompany.
        auto connection = databases_.Open(mode);
        try {
            connection->UseCompany("OTHER");
            FAIL() << "attached a missing company database";
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "The company database \"" + Place(databases_, "OTHER") + "\" does not exist");
        }
        // A failed UseCompany leaves the connection without a company rather than with the name it
        // could not open.
        EXPECT_EQ(connection->CompanyDbName(), "");
    }
    // SQLite by default creates a missing file when it opens one, so the refusal must also leave
    // no empty file behind.
    if (OnSqlite()) {
        EXPECT_FALSE(std::filesystem::exists(Place(empty, "")));
        EXPECT_FALSE(std::filesystem::exists(Place(databases_, "OTHER")));
    }
}

TEST(Database, AFolderMustBeGiven)
{
    // Even Create, which may make new databases, needs a folder to put them in.
    EXPECT_THROW(TConnection::OpenFolder("", TOpenMode::Create), EDatabaseError);
    EXPECT_THROW(TConnection::OpenFolder("", TOpenMode::ReadOnly), EDatabaseError);
}

TEST(Database, AServerNobodyListensOnIsAClearError)
{
    TConnectionSettings settings = kvtest::PostgresCluster::Shared().NewDatabase();
    // Only the port is changed, so the other settings stay valid and the failure comes from the
    // connection attempt itself.
    settings.Port = kvtest::FreePort();
    try {
        TConnection::Open(settings, TOpenMode::Create);
        FAIL() << "opened a database on a closed port";
    } catch (const EDatabaseError& error) {
        const std::string message = error.what();
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix. The reason after the colon comes from the engine and is not pinned down.
        EXPECT_EQ(message.rfind("The database \"" + settings.DatabaseName + "\" on \"127.0.0.1:"
                                    + std::to_string(settings.Port) + "\" cannot be opened: ",
                                0),
                  0U)
            << message;
        EXPECT_EQ(message.find(settings.Password), std::string::npos) << "the password stays out of messages";
    }
}

TEST_P(DatabaseTest, ReadOnlyConnectionWritesNothing)
{
    // The temporary connection closes at the end of this statement, before the reader opens.
    Open()->Execute("INSERT INTO ADMMC (MC001, MC003) VALUES (?, ?)", {SqlText("DEMO"), SqlText("DEMO")});
    auto reader = Open(TOpenMode::ReadOnly);
    EXPECT_THROW(reader->Execute("DELETE FROM ADMMC"), EDatabaseError);
    // A transaction must not get round the restriction. The counts below then show that the row
    // from before is still there and that nothing was added.
    EXPECT_THROW(reader->RunInTransaction([&] {
        reader->Execute("INSERT INTO INVMB (MB001) VALUES (?)", {SqlText("X")});
    }),
                 EDatabaseError);
    EXPECT_EQ(Count(*reader, "ADMMC"), 1);
    EXPECT_EQ(Count(*reader, "INVMB"), 0);
}

TEST_P(DatabaseTest, ReadWriteAddsTheTablesAnEarlierVersionDidNotMake)
{
    {
        auto connection = Open();
        connection->Execute("INSERT INTO ADMMC (MC001, MC003) VALUES ('DEMO', 'DEMO')");
        // One table is dropped from each database, KVCJW from the system one and CSTMP from the
        // company one, so both have to be completed on the next opening.
        connection->Execute("DROP TABLE KVCJW");
        connection->Execute("DROP TABLE CSTMP");
    }
    {
        auto reader = Open(TOpenMode::ReadOnly);
        EXPECT_EQ(TablesNamed(*reader, "", "KVCJW"), 0) << "a read-only connection creates nothing";
    }
    // Opening in ReadWrite mode is what adds the missing tables; no other call is needed.
    auto connection = Open();
    EXPECT_EQ(TablesNamed(*connection, "", "KVCJW"), 1);
    EXPECT_EQ(TablesNamed(*connection, "DEMO", "CSTMP"), 1);
    EXPECT_EQ(Count(*connection, "ADMMC"), 1) << "the rows already there stay";
}

TEST_P(DatabaseTest, FailedTransactionRollsBackBothDatabases)
{
    auto connection = Open();
    // ADMMC is in the system database and INVMB in the company database, so each call writes to
    // both within one transaction.
    const auto insertBoth = [&](const std::string& code) {
        connection->Execute("INSERT INTO ADMMC (MC001) VALUES (?)", {SqlText(code)});
        connection->Execute("INSERT INTO INVMB (MB001) VALUES (?)", {SqlText(code)});
    };
    // This one commits and leaves the key "A" for the next transaction to collide with. It is also
    // the single row counted in each table at the end.
    connection->RunInTransaction([&] { insertBoth("A"); });

    // A failing statement: the second "A" breaks the key after rows went into both databases.
    EXPECT_THROW(connection->RunInTransaction([&] {
        insertBoth("B");
        insertBoth("A");
    }),
                 EDatabaseError);
    // Any failure of the work, not only the database's.
    EXPECT_THROW(connection->RunInTransaction([&] {
        insertBoth("C");
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    // The connection must be out of the transaction after a failure, or later statements would
    // still belong to it.
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Count(*connection, "ADMMC"), 1);
    EXPECT_EQ(Count(*connection, "INVMB"), 1);
}

TEST_P(DatabaseTest, InnerTransactionJoinsTheOuterOne)
{
    auto connection = Open();
    EXPECT_THROW(connection->RunInTransaction([&] {
        // The return of the inner call commits nothing; the row stays pending until the outermost
        // call ends.
        connection->RunInTransaction([&] { connection->Execute("INSERT INTO ADMMC (MC001) VALUES ('A')"); });
        EXPECT_TRUE(connection->InTransaction());
        throw std::runtime_error("outer fails after the inner work returned");
    }),
                 std::runtime_error);
    EXPECT_EQ(Count(*connection, "ADMMC"), 0) << "the inner work is rolled back with the outer";
    EXPECT_THROW(connection->RunInTransaction([&] { connection->UseCompany("DEMO2"); }), EDatabaseError);
}

TEST_P(DatabaseTest, TablesLockForWritingInsideTransactionsOnly)
{
    auto connection = Open();
    auto reader = Open(TOpenMode::ReadOnly);
    EXPECT_THROW(connection->LockForWriting("KVCJB"), EDatabaseError) << "outside a transaction";
    connection->RunInTransaction([&] {
        // The name is refused before it harms the transaction: on PostgreSQL a failed statement
        // would abort the transaction, and the lock and insert that follow would fail too.
        EXPECT_THROW(connection->LockForWriting("KVCJB; DROP TABLE ADMMC"), EDatabaseError);
        connection->LockForWriting("KVCJB");
        connection->Execute("INSERT INTO KVCJB (JB001) VALUES ('00000001')");
        // The reader is a separate connection, so it must neither wait for the lock nor see the
        // row until RunInTransaction commits on return.
        EXPECT_EQ(Count(*reader, "KVCJB"), 0) << "others still read, and see nothing uncommitted";
    });
    EXPECT_EQ(Count(*reader, "KVCJB"), 1);
    // The count would throw if ADMMC had been dropped by the name tried above.
    EXPECT_EQ(Count(*reader, "ADMMC"), 0);
}

TEST_P(DatabaseTest, ValuesAreBoundNeverSpliced)
{
    auto connection = Open();
    const std::string hostile = "x'); DROP TABLE ADMMC; --";
    // The question mark and the %s check that characters inside a value are not taken for
    // placeholders or formats; the Chinese characters check that text outside ASCII survives.
    const std::string text = "示范 \"quoted\" 'single' \\ %s ?";
    connection->Execute("INSERT INTO ADMMC (MC001, MC002, MC004) VALUES ('K', ?, ?)", {SqlText(text), SqlText(hostile)});
    // The value is bound in the condition as well as in the insert, so it has to match itself
    // exactly. The columns are selected in the reverse of their insert order, which is why the
    // first one is the hostile text.
    const TRows rows = connection->Select("SELECT MC004, MC002 FROM ADMMC WHERE MC004 = ?", {SqlText(hostile)});
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(TextOf(rows[0][0]), hostile);
    EXPECT_EQ(TextOf(rows[0][1]), text);
}

TEST_P(DatabaseTest, NumbersComeBackExact)
{
    auto connection = Open();
    // Prepared once and executed with new values for each row, so no value may linger from the run
    // before.
    TStatement insert = connection->Prepare("INSERT INTO CSTMP (MP001, MP002, MP003, MP005) VALUES (?, ?, ?, ?)");
    const std::vector<std::pair<std::int64_t, std::int64_t>> values = {
        {0, 0}, {1, 1}, {-1, -1}, {10, 333333}, {123456789012, 33333333}, {-999999999999, 123456789012345}};
    // The codes run from W0 to W5, so ordering by MP002 returns the rows in table order. With more
    // than ten values "W10" would sort before "W2" and break the comparison by index.
    for (std::size_t i = 0; i < values.size(); ++i)
        insert.Execute({SqlText("202501"), SqlText("W" + std::to_string(i)), SqlAmount(values[i].first),
                        SqlRate(values[i].second)});
    const TRows rows = connection->Select("SELECT MP003, MP005 FROM CSTMP ORDER BY MP002");
    ASSERT_EQ(rows.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(AmountOf(rows[i][0]), values[i].first) << i;
        EXPECT_EQ(RateOf(rows[i][1]), values[i].second) << i;
    }
    // SUM over no rows still returns one row, holding NULL, so front() is valid here.
    EXPECT_EQ(AmountOf(connection->Select("SELECT SUM(MP003) FROM CSTMP WHERE MP002 = 'none'").front()[0]), 0)
        << "NULL reads as 0";
    // Amounts are whole hundredths, so text with a single decimal is scaled up: 12.5 becomes 1250.
    // Text that is no number is an error, not zero.
    EXPECT_EQ(AmountOf(QVariant(QString("12.5"))), 1250);
    EXPECT_THROW(AmountOf(QVariant(QString("n/a"))), EDatabaseError);
}

TEST_P(DatabaseTest, TextComparesInBinaryOrder)
{
    auto connection = Open();
    for (const char* code : {"b", "_", "A", "a", "B", "Ä"})
        connection->Execute("INSERT INTO INVMB (MB001) VALUES (?)", {SqlText(code)});
    std::vector<std::string> sorted;
    for (const TValues& row : connection->Select("SELECT MB001 FROM INVMB ORDER BY MB001"))
        sorted.push_back(TextOf(row[0]));
    // The order of the UTF-8 bytes: capitals, then the underscore, then small letters, then "Ä",
    // whose first byte lies above ASCII. A language collation would put "a" next to "A", and the
    // engines could then disagree on ranges.
    EXPECT_EQ(sorted, (std::vector<std::string>{"A", "B", "_", "a", "b", "Ä"}));
    EXPECT_EQ(IntOf(connection->Select("SELECT COUNT(*) FROM INVMB WHERE MB001 BETWEEN ? AND ?",
                                       {SqlText("A"), SqlText("Z")})
                        .front()[0]),
              2)
        << "a code range holds no lower case";
}

TEST_P(DatabaseTest, StatementErrorsNameTheEngineReason)
{
    auto connection = Open();
    try {
        connection->Select("SELECT NOSUCH FROM ADMMC");
        FAIL();
    } catch (const EDatabaseError& error) {
        const std::string message = error.what();
        // PostgreSQL reports the folded name, so its text has nosuch in lower case, while the
        // statement quoted in the message keeps its own spelling.
        EXPECT_NE(message.find(OnSqlite() ? "no such column" : "column \"nosuch\" does not exist"), std::string::npos)
            << message;
        EXPECT_NE(message.find("SELECT NOSUCH FROM ADMMC"), std::string::npos) << message;
    }
    EXPECT_THROW(connection->Execute("INSERT INTO ADMMC (MC001) VALUES (?)", {}), EDatabaseError)
        << "too few values";
}

TEST_P(DatabaseTest, CompaniesSwitchAndNamesAreChecked)
{
    {
        // Create mode lets UseCompany make the missing company database; the other modes refuse
        // it.
        auto creator = databases_.Open(TOpenMode::Create);
        creator->UseCompany("SECOND");
        creator->Execute("INSERT INTO INVMB (MB001) VALUES ('S')");
    }
    auto connection = Open();
    connection->Execute("INSERT INTO INVMB (MB001) VALUES ('D')");
    // The same unqualified INVMB now reads another database, so a switch changes the result of
    // later statements without changing their text.
    connection->UseCompany("SECOND");
    EXPECT_EQ(TextOf(connection->Select("SELECT MB001 FROM INVMB").front()[0]), "S");
    connection->UseCompany("DEMO");
    EXPECT_EQ(TextOf(connection->Select("SELECT MB001 FROM INVMB").front()[0]), "D");

    // "main" is the name SQLite gives the system database, so it cannot be a company. The refused
    // names leave the current company in place, as the check after the loop shows.
    for (const char* name : {"DEMO; DROP TABLE ADMMC", "../DEMO", "main", ""})
        EXPECT_THROW(connection->UseCompany(name), EDatabaseError) << name;
    EXPECT_EQ(connection->CompanyDbName(), "DEMO");
}

TEST_P(DatabaseTest, CompanyCodesResolveToTheirDatabase)
{
    auto connection = Open();
    connection->Execute("INSERT INTO ADMMC (MC001, MC003) VALUES (?, ?)", {SqlText("C1"), SqlText("DEMO")});
    EXPECT_EQ(CompanyDbNameOf(*connection, "C1"), "DEMO");
    // A code without a row in ADMMC is an error, not an empty name.
    EXPECT_THROW(CompanyDbNameOf(*connection, "C2"), EDatabaseError);
}

TEST_P(DatabaseTest, ConnectionStaysOnItsThread)
{
    auto connection = Open();
    TStatement statement = connection->Prepare("SELECT COUNT(*) FROM ADMMC");
    bool refusedConnection = false;
    bool refusedStatement = false;
    // The exceptions are caught inside the thread because one that escaped would end the process.
    // The flags are read after join, so the two threads do not touch them at the same time.
    std::thread other([&] {
        try {
            connection->Select("SELECT 1");
        } catch (const EDatabaseError&) {
            refusedConnection = true;
        }
        try {
            statement.Select();
        } catch (const EDatabaseError&) {
            refusedStatement = true;
        }
    });
    other.join();
    EXPECT_TRUE(refusedConnection);
    EXPECT_TRUE(refusedStatement);
    // The refused calls leave the statement usable on the thread that opened the connection.
    EXPECT_EQ(IntOf(statement.Select().front()[0]), 0);
}

TEST_P(DatabaseTest, SeveralConnectionsAtOnce)
{
    auto first = Open();
    auto second = Open(TOpenMode::ReadOnly);
    first->Execute("INSERT INTO ADMMC (MC001) VALUES ('A')");
    // Outside a transaction the insert is committed at once, so the other connection sees it
    // straight away.
    EXPECT_EQ(Count(*second, "ADMMC"), 1);
    first.reset();
    EXPECT_EQ(Count(*second, "ADMMC"), 1) << "closing one leaves the other working";
}

} // namespace
} // namespace kv::erpdb
