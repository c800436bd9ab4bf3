// The throwaway PostgreSQL cluster of the tests: a database of its own for each test, and the
// cluster gone when its program ends, also when the program dies without cleaning up.
#include "common/PostgresCluster.h"

#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace kvtest {
namespace {

// Runs the statements on the database of the settings, over Qt's driver alone; "" or the
// driver's reason for the first that fails, and the first column of the last one's first row.
struct TOutcome {
    std::string Failure;
    QString Value;
};

TOutcome RunOn(const kv::erpdb::TConnectionSettings& settings, const std::vector<QString>& statements)
{
    TOutcome outcome;
    const QString name = "postgres-cluster-test";
    {
        QSqlDatabase database = QSqlDatabase::addDatabase("QPSQL", name);
        database.setHostName(QString::fromStdString(settings.Host));
        database.setPort(settings.Port);
        database.setDatabaseName(QString::fromStdString(settings.DatabaseName));
        database.setUserName(QString::fromStdString(settings.UserName));
        database.setPassword(QString::fromStdString(settings.Password));
        if (!database.open())
            outcome.Failure = database.lastError().text().toStdString();
        for (const QString& sql : statements) {
            if (!outcome.Failure.empty())
                break;
            QSqlQuery query(database);
            if (!query.exec(sql))
                outcome.Failure = query.lastError().text().toStdString();
            else if (query.next())
                outcome.Value = query.value(0).toString();
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
    return outcome;
}

TEST(PostgresCluster, EachCallGetsAnEmptyDatabaseOfItsOwn)
{
    PostgresCluster& cluster = PostgresCluster::Shared();
    EXPECT_EQ(&cluster, &PostgresCluster::Shared());
    const auto first = cluster.NewDatabase();
    const auto second = cluster.NewDatabase();
    EXPECT_NE(first.DatabaseName, second.DatabaseName);
    EXPECT_EQ(first.Engine, kv::erpdb::TEngine::PostgreSQL);

    const TOutcome made = RunOn(first, {"CREATE TABLE t (a INTEGER)", "INSERT INTO t VALUES (7)", "SELECT a FROM t"});
    EXPECT_EQ(made.Failure, "");
    EXPECT_EQ(made.Value, "7");
    EXPECT_EQ(RunOn(second, {"SELECT COUNT(*) FROM pg_tables WHERE tablename = 't'"}).Value, "0");

    auto wrong = first;
    wrong.Password += "x";
    EXPECT_NE(RunOn(wrong, {}).Failure, "") << "logins need the superuser's password";
}

// The dying program writes where its cluster is to a file named after its parent, the test.
std::string ReportPath(pid_t test)
{
    return (std::filesystem::temp_directory_path() / ("kv-postgres-dying-" + std::to_string(test))).string();
}

TEST(PostgresClusterDeathTest, ClusterOfADeadProgramIsStoppedAndRemoved)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string report = ReportPath(::getpid());
    EXPECT_EXIT(
        {
            auto* cluster = new PostgresCluster; // never destroyed: the program dies
            std::ofstream(ReportPath(::getppid())) << cluster->Folder() << "\n" << cluster->Port() << "\n";
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    std::string folder;
    int port = 0;
    std::ifstream(report) >> folder >> port;
    std::filesystem::remove(report);
    ASSERT_FALSE(folder.empty()) << "the dying program started no cluster";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::filesystem::exists(folder) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(std::filesystem::exists(folder));

    kv::erpdb::TConnectionSettings settings = PostgresCluster::Shared().Settings("postgres");
    settings.Port = port;
    EXPECT_NE(RunOn(settings, {}).Failure, "") << "the server still listens on " << port;
}

} // namespace
} // namespace kvtest
