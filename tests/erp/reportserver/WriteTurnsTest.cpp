// The turns of the report server's write transactions on SQLite: a writer whose turn does not
// come writes after the longest wait.
#include "ReportServerFixture.h"

#include "erp/reportserver/WriteTurns.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace kvtest {
namespace {

using kv::erpdb::SqlInt;
using kv::erpdb::SqlText;
using kv::reportserver::RunWriteTransaction;

// Holds the write turn in one thread while a second connection asks for it with a wait of 200
// milliseconds, to show that the wait is a limit and not a condition for writing.
class WriteTurns : public ReportServerTest {
protected:
    void WritePhrase(kv::erpdb::TConnection& connection, int number)
    {
        connection.Execute("INSERT INTO ADMPH (PH001, PH002, PH003) VALUES (?, ?, ?)",
                           {SqlText("COST01"), SqlInt(number), SqlText("phrase")});
    }
    std::string PhraseCount() { return Scalar("SELECT COUNT(*) FROM ADMPH WHERE PH001 = 'COST01'"); }
};

TEST_F(WriteTurns, AWriterWhoseTurnDoesNotComeWritesAfterTheLongestWait)
{
    std::promise<void> inTurn;
    // Keeps the holder inside its transaction until the main thread has finished writing.
    std::promise<void> release;
    std::thread holder([&] {
        const auto connection = kv::erpdb::TConnection::OpenFolder(dataFolder);
        RunWriteTransaction(*connection, [&] {
            inTurn.set_value();
            release.get_future().wait();
        });
    });
    // Without this the writer could start first and get the turn at once, with nothing to wait
    // for.
    inTurn.get_future().wait();
    const auto connection = kv::erpdb::TConnection::OpenFolder(dataFolder);
    const auto started = std::chrono::steady_clock::now();
    RunWriteTransaction(*connection, [&] { WritePhrase(*connection, 1); }, std::chrono::milliseconds(200));
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200)) << "it waited for its turn";
    // Must come before the join, or both threads would wait for each other forever.
    release.set_value();
    holder.join();
    EXPECT_EQ(PhraseCount(), "1");
}

} // namespace
} // namespace kvtest
