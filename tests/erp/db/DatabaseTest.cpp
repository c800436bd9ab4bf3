// Connections: opening an installation's databases, bound statements, transactions and the
// errors that leave nothing written.
#include "erp/db/Database.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace kv::erpdb {
namespace {

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = dir_.path().toStdString();
        auto connection = TConnection::OpenFolder(folder_, TOpenMode::Create);
        connection->UseCompany("DEMO");
    }

    std::unique_ptr<TConnection> Open(TOpenMode mode = TOpenMode::ReadWrite)
    {
        auto connection = TConnection::OpenFolder(folder_, mode);
        connection->UseCompany("DEMO");
        return connection;
    }

    static std::int64_t Count(TConnection& connection, const std::string& table)
    {
        return IntOf(connection.Select("SELECT COUNT(*) FROM " + table).front()[0]);
    }

    QTemporaryDir dir_;
    std::string folder_;
};

TEST_F(DatabaseTest, CreateMakesBothDatabasesWithTheirTables)
{
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/KVSYS.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/DEMO.sqlite"));
    auto connection = Open();
    EXPECT_EQ(connection->CompanyDbName(), "DEMO");
    EXPECT_EQ(Count(*connection, "ADMMC"), 0);
    EXPECT_EQ(Count(*connection, "MOCTA"), 0);
    EXPECT_EQ(connection->Select("SELECT COUNT(*) FROM DEMO.sqlite_master WHERE name = 'MOCTA'").front()[0].toInt(), 1)
        << "company tables live in the company file";
    EXPECT_EQ(connection->Select("SELECT COUNT(*) FROM main.sqlite_master WHERE name = 'MOCTA'").front()[0].toInt(), 0);
}

TEST_F(DatabaseTest, MissingDatabasesAreClearErrorsAndStayMissing)
{
    const std::string empty = folder_ + "/empty";
    std::filesystem::create_directory(empty);
    for (const TOpenMode mode : {TOpenMode::ReadOnly, TOpenMode::ReadWrite}) {
        try {
            TConnection::OpenFolder(empty, mode);
            FAIL() << "opened a missing system database";
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(std::string(error.what()), "The system database \"" + empty + "/KVSYS.sqlite\" does not exist");
        }
        EXPECT_FALSE(std::filesystem::exists(empty + "/KVSYS.sqlite"));

        auto connection = TConnection::OpenFolder(folder_, mode);
        try {
            connection->UseCompany("OTHER");
            FAIL() << "attached a missing company database";
        } catch (const EDatabaseError& error) {
            EXPECT_EQ(std::string(error.what()), "The company database \"" + folder_ + "/OTHER.sqlite\" does not exist");
        }
        EXPECT_FALSE(std::filesystem::exists(folder_ + "/OTHER.sqlite"));
        EXPECT_EQ(connection->CompanyDbName(), "");
    }
}

TEST_F(DatabaseTest, AFolderMustBeGiven)
{
    EXPECT_THROW(TConnection::OpenFolder("", TOpenMode::Create), EDatabaseError);
    EXPECT_THROW(TConnection::OpenFolder("", TOpenMode::ReadOnly), EDatabaseError);
}

TEST_F(DatabaseTest, ReadOnlyConnectionWritesNothing)
{
    Open()->Execute("INSERT INTO ADMMC (MC001, MC003) VALUES (?, ?)", {SqlText("DEMO"), SqlText("DEMO")});
    auto reader = Open(TOpenMode::ReadOnly);
    EXPECT_THROW(reader->Execute("DELETE FROM ADMMC"), EDatabaseError);
    EXPECT_THROW(reader->RunInTransaction([&] {
        reader->Execute("INSERT INTO INVMB (MB001) VALUES (?)", {SqlText("X")});
    }),
                 EDatabaseError);
    EXPECT_EQ(Count(*reader, "ADMMC"), 1);
    EXPECT_EQ(Count(*reader, "INVMB"), 0);
}

TEST_F(DatabaseTest, FailedTransactionRollsBackBothDatabases)
{
    auto connection = Open();
    const auto insertBoth = [&](const std::string& code) {
        connection->Execute("INSERT INTO ADMMC (MC001) VALUES (?)", {SqlText(code)});
        connection->Execute("INSERT INTO INVMB (MB001) VALUES (?)", {SqlText(code)});
    };
    connection->RunInTransaction([&] { insertBoth("A"); });

    // A failing statement: the second "A" breaks the key after rows went into both files.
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
    EXPECT_FALSE(connection->InTransaction());
    EXPECT_EQ(Count(*connection, "ADMMC"), 1);
    EXPECT_EQ(Count(*connection, "INVMB"), 1);
}

TEST_F(DatabaseTest, InnerTransactionJoinsTheOuterOne)
{
    auto connection = Open();
    EXPECT_THROW(connection->RunInTransaction([&] {
        connection->RunInTransaction([&] { connection->Execute("INSERT INTO ADMMC (MC001) VALUES ('A')"); });
        EXPECT_TRUE(connection->InTransaction());
        throw std::runtime_error("outer fails after the inner work returned");
    }),
                 std::runtime_error);
    EXPECT_EQ(Count(*connection, "ADMMC"), 0) << "the inner work is rolled back with the outer";
    EXPECT_THROW(connection->RunInTransaction([&] { connection->UseCompany("DEMO2"); }), EDatabaseError);
}

TEST_F(DatabaseTest, ValuesAreBoundNeverSpliced)
{
    auto connection = Open();
    const std::string hostile = "x'); DROP TABLE ADMMC; --";
    const std::string text = "示范 \"quoted\" 'single' \\ %s ?";
    connection->Execute("INSERT INTO ADMMC (MC001, MC002) VALUES (?, ?)", {SqlText(hostile), SqlText(text)});
    const TRows rows = connection->Select("SELECT MC001, MC002 FROM ADMMC WHERE MC001 = ?", {SqlText(hostile)});
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(TextOf(rows[0][0]), hostile);
    EXPECT_EQ(TextOf(rows[0][1]), text);
}

TEST_F(DatabaseTest, NumbersComeBackExact)
{
    auto connection = Open();
    TStatement insert = connection->Prepare("INSERT INTO CSTMP (MP001, MP002, MP003, MP005) VALUES (?, ?, ?, ?)");
    const std::vector<std::pair<std::int64_t, std::int64_t>> values = {
        {0, 0}, {1, 1}, {-1, -1}, {10, 333333}, {123456789012, 33333333}, {-999999999999, 123456789012345}};
    for (std::size_t i = 0; i < values.size(); ++i)
        insert.Execute({SqlText("202501"), SqlText("W" + std::to_string(i)), SqlAmount(values[i].first),
                        SqlRate(values[i].second)});
    const TRows rows = connection->Select("SELECT MP003, MP005 FROM CSTMP ORDER BY MP002");
    ASSERT_EQ(rows.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(AmountOf(rows[i][0]), values[i].first) << i;
        EXPECT_EQ(RateOf(rows[i][1]), values[i].second) << i;
    }
    EXPECT_EQ(AmountOf(connection->Select("SELECT SUM(MP003) FROM CSTMP WHERE MP002 = 'none'").front()[0]), 0)
        << "NULL reads as 0";
    EXPECT_EQ(AmountOf(QVariant(QString("12.5"))), 1250);
    EXPECT_THROW(AmountOf(QVariant(QString("n/a"))), EDatabaseError);
}

TEST_F(DatabaseTest, StatementErrorsNameTheEngineReason)
{
    auto connection = Open();
    try {
        connection->Select("SELECT NOSUCH FROM ADMMC");
        FAIL();
    } catch (const EDatabaseError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("no such column"), std::string::npos) << message;
        EXPECT_NE(message.find("SELECT NOSUCH FROM ADMMC"), std::string::npos) << message;
    }
    EXPECT_THROW(connection->Execute("INSERT INTO ADMMC (MC001) VALUES (?)", {}), EDatabaseError)
        << "too few values";
}

TEST_F(DatabaseTest, CompaniesSwitchAndNamesAreChecked)
{
    {
        auto creator = TConnection::OpenFolder(folder_, TOpenMode::Create);
        creator->UseCompany("SECOND");
        creator->Execute("INSERT INTO INVMB (MB001) VALUES ('S')");
    }
    auto connection = Open();
    connection->Execute("INSERT INTO INVMB (MB001) VALUES ('D')");
    connection->UseCompany("SECOND");
    EXPECT_EQ(TextOf(connection->Select("SELECT MB001 FROM INVMB").front()[0]), "S");
    connection->UseCompany("DEMO");
    EXPECT_EQ(TextOf(connection->Select("SELECT MB001 FROM INVMB").front()[0]), "D");

    for (const char* name : {"DEMO; DROP TABLE ADMMC", "../DEMO", "main", ""})
        EXPECT_THROW(connection->UseCompany(name), EDatabaseError) << name;
    EXPECT_EQ(connection->CompanyDbName(), "DEMO");
}

TEST_F(DatabaseTest, CompanyCodesResolveToTheirDatabase)
{
    auto connection = Open();
    connection->Execute("INSERT INTO ADMMC (MC001, MC003) VALUES (?, ?)", {SqlText("C1"), SqlText("DEMO")});
    EXPECT_EQ(CompanyDbNameOf(*connection, "C1"), "DEMO");
    EXPECT_THROW(CompanyDbNameOf(*connection, "C2"), EDatabaseError);
}

TEST_F(DatabaseTest, ConnectionStaysOnItsThread)
{
    auto connection = Open();
    TStatement statement = connection->Prepare("SELECT COUNT(*) FROM ADMMC");
    bool refusedConnection = false;
    bool refusedStatement = false;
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
    EXPECT_EQ(IntOf(statement.Select().front()[0]), 0);
}

TEST_F(DatabaseTest, SeveralConnectionsAtOnce)
{
    auto first = Open();
    auto second = Open(TOpenMode::ReadOnly);
    first->Execute("INSERT INTO ADMMC (MC001) VALUES ('A')");
    EXPECT_EQ(Count(*second, "ADMMC"), 1);
    first.reset();
    EXPECT_EQ(Count(*second, "ADMMC"), 1) << "closing one leaves the other working";
}

} // namespace
} // namespace kv::erpdb
