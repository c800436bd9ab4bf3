// Several job workers sharing one queue on a throwaway PostgreSQL cluster: a claim passes over
// a job another worker is claiming, every job runs once among workers on threads of their own,
// and a worker killed in a run leaves it failed for the next worker's start while a live
// worker's run goes on, with kvjobworker programs that each have a lock folder of their own as
// on machines of their own.
#include "erp/db/Database.h"
#include "erp/jobworker/JobRunner.h"
#include "erp/reportserver/JobStore.h"
#include "platform/os/StrUtils.h"
#include "platform/text/CodePage.h"
#include "support/TessaroINI.h"

#include "common/PostgresCluster.h"
#include "common/TempInstallation.h"
#include "erp/reportserver/JobConditions.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv::jobworker {
namespace {

using erpdb::SqlText;
using kvtest::TempInstallation;

// Milliseconds, for the Qt waits. A wait ends as soon as its condition holds, so only a failing
// test takes the whole 90 seconds.
constexpr int Deadline = 90000;

// The log function for runners whose log lines a test does not look at.
void Ignore(const std::string&) {}

// Gives each test a new database on the shared cluster, with a connection for storing jobs and
// looking at the tables. The settings are open to the tests because each worker needs a connection
// of its own: row locks work between sessions, not within one.
class JobWorkerPool : public ::testing::Test {
protected:
    JobWorkerPool()
        : settings(kvtest::PostgresCluster::Shared().NewDatabase()),
          database_(erpdb::TConnection::Open(settings, erpdb::TOpenMode::Create))
    {
    }

    // Stores a queued job straight through the job store, without the report server, and returns
    // its number.
    std::string Submit(const Variant& conditions)
    {
        return reportserver::StoreJob(*database_, conditions, reportserver::TJobSource::Queue, "TEST", Now());
    }

    erpdb::TConnection& Database() { return *database_; }
    // The first column of the first row as text. A missing row gives "<no row>", so a comparison
    // cannot take it for an empty field.
    std::string Scalar(const std::string& sql, const erpdb::TValues& values = {})
    {
        const erpdb::TRows rows = database_->Select(sql, values);
        return rows.empty() ? std::string("<no row>") : erpdb::TextOf(rows.front()[0]);
    }
    // The column name is put into the SQL text because a name cannot be bound as a value, so it
    // has to be a literal of the test. In JB011 the tests meet 1 for queued, 2 for running, 3 for
    // done, 4 for failed and 5 for an active periodic job.
    std::string JobField(const std::string& number, const std::string& column)
    {
        return Scalar("SELECT " + column + " FROM KVCJB WHERE JB001 = ?", {SqlText(number)});
    }
    // A run is found by its job and its four-digit number, "0001" for the first. JR005 uses 2, 3
    // and 4 for running, done and failed, as the job's own state does.
    std::string RunField(const std::string& number, const std::string& sequence, const std::string& column)
    {
        return Scalar("SELECT " + column + " FROM KVCJR WHERE JR001 = ? AND JR002 = ?",
                      {SqlText(number), SqlText(sequence)});
    }

    erpdb::TConnectionSettings settings;

private:
    // Declared after settings, from which the constructor opens it. The other order would open the
    // connection with settings not yet built.
    std::unique_ptr<erpdb::TConnection> database_;
};

TEST_F(JobWorkerPool, AClaimPassesOverAJobAnotherWorkerIsClaiming)
{
    const std::string first = Submit(kvtest::JobConditions());
    const std::string second = Submit(kvtest::JobConditions());
    // The claim must come from a second session, since PostgreSQL does not make a session wait for
    // its own row locks.
    auto own = erpdb::TConnection::Open(settings, erpdb::TOpenMode::ReadWrite);
    own->Execute("SET lock_timeout = '10s'"); // a claim that waits fails, never hangs
    // The module function is left empty, as this test claims jobs without running them.
    TJobRunner runner(*own, {}, {}, "936", "", Ignore);

    std::optional<TClaim> claim;
    Database().RunInTransaction([&] {
        // The row lock on the first job lasts until the transaction ends, and the claim is made
        // inside it. That is the moment at which another worker is in the middle of claiming this
        // job.
        Database().Select("SELECT JB001 FROM KVCJB WHERE JB001 = ? FOR UPDATE", {SqlText(first)});
        claim = runner.ClaimNext(Now());
    });
    ASSERT_TRUE(claim) << "no waiting on the locked job";
    EXPECT_EQ(claim->Job, second);
    EXPECT_EQ(claim->Run, "0001");
    EXPECT_EQ(JobField(second, "JB011"), "2");
    // A claim leaves a row with the run number and the name of the worker, by which its owner can
    // be told later.
    EXPECT_EQ(Scalar("SELECT JW002 || ' ' || JW003 FROM KVCJW WHERE JW001 = ?", {SqlText(second)}),
              "0001 " + runner.WorkerName());

    // The transaction is over and the lock gone, so the job passed over before is now the one to
    // take. After that both are running and a third claim finds nothing.
    const std::optional<TClaim> next = runner.ClaimNext(Now());
    ASSERT_TRUE(next) << "the job is free again once the other claim is over";
    EXPECT_EQ(next->Job, first);
    EXPECT_FALSE(runner.ClaimNext(Now()));
}

TEST_F(JobWorkerPool, EveryJobRunsOnceAmongFourWorkers)
{
    constexpr int Jobs = 40;
    constexpr int Workers = 4;
    std::vector<std::string> jobs;
    for (int i = 0; i < Jobs; ++i)
        jobs.push_back(Submit(kvtest::JobConditions()));

    // Guards calls, failures and log, which all the worker threads write to. The mutex is not
    // recursive, so nothing may call record while holding it.
    std::mutex mutex;
    std::map<std::string, int> calls;
    std::vector<std::string> failures;
    std::string log;
    const auto record = [&](const std::string& line) {
        const std::lock_guard<std::mutex> lock(mutex);
        log += line + "\n";
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < Workers; ++i)
        threads.emplace_back([&] {
            try {
                auto connection = erpdb::TConnection::Open(settings, erpdb::TOpenMode::ReadWrite);
                TJobRunner runner(
                    *connection,
                    [&](const std::string&, const Variant& callArray) {
                        const std::lock_guard<std::mutex> lock(mutex);
                        // Element 8 of the call array is the run id, the job number followed by
                        // the run number. Counting by it shows both a run carried out twice and a
                        // job given a second run.
                        ++calls[VarToStr(callArray[8])];
                        return TModuleOutcome{true, "done"};
                    },
                    {}, "936", "", record);
                runner.RunDueJobs(Now(), [] { return false; });
            } catch (const std::exception& error) {
                // An exception that left the thread function would end the whole test program, so
                // its text is kept for the main thread to report.
                const std::lock_guard<std::mutex> lock(mutex);
                failures.push_back(error.what());
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
    // A job with a second run would add a key ending in 0002 and make more than 40. The check
    // stands before the loop because calls[...] inserts a zero for a key that is missing.
    EXPECT_EQ(calls.size(), static_cast<std::size_t>(Jobs)) << log;
    for (const std::string& job : jobs)
        EXPECT_EQ(calls[job + "0001"], 1) << job;
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KVCJR WHERE JR002 = '0001' AND JR005 = '3'"), std::to_string(Jobs));
    // Counted without a condition on number or state, so a failed run or a second one would raise
    // it above 40.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KVCJR"), std::to_string(Jobs)) << "one run each";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KVCJB WHERE JB011 = '3'"), std::to_string(Jobs)) << "none left queued";
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KVCJW"), "0") << "finished runs leave no claim";
}

TEST_F(JobWorkerPool, AWorkerThatGoesOnFailsTheRunOfOneThatIsGoneAtItsNextPass)
{
    const std::string abandoned = Submit(kvtest::JobConditions());
    auto liveConnection = erpdb::TConnection::Open(settings, erpdb::TOpenMode::ReadWrite);
    int calls = 0;
    TJobRunner live(
        *liveConnection,
        [&](const std::string&, const Variant&) {
            ++calls;
            return TModuleOutcome{true, "done"};
        },
        {}, "936", "", Ignore);
    // Done while no claim exists yet, so this start finds nothing to recover. The abandoned run
    // must then be noticed by the later pass of the same runner.
    live.RecoverInterrupted(Now());
    {
        // Runner and connection both end with this block while the claim stays in the table, which
        // is how a worker leaves things when it dies in a run.
        auto goneConnection = erpdb::TConnection::Open(settings, erpdb::TOpenMode::ReadWrite);
        TJobRunner gone(*goneConnection, {}, {}, "936", "", Ignore);
        ASSERT_TRUE(gone.ClaimNext(Now()));
    } // the other worker ends in its run
    // Stored only after the other worker is gone, so that one can have claimed nothing but the
    // abandoned job.
    const std::string next = Submit(kvtest::JobConditions());

    // A single pass has to do both: fail the abandoned run and carry out the new job.
    live.RunDueJobs(Now(), [] { return false; });
    EXPECT_EQ(JobField(abandoned, "JB011"), "4");
    EXPECT_EQ(JobField(abandoned, "JB016"), InterruptedRunMessage);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KVCJW"), "0") << "the gone worker's claim is over";
    EXPECT_EQ(JobField(next, "JB011"), "3");
    EXPECT_EQ(calls, 1) << "the abandoned job does not run again";
}

// Four threads write into the inbox of one user at the same time, each on its own connection. Two
// that took the same next number would show as a failure or as a missing number.
TEST_F(JobWorkerPool, WorkersNumberTheMessagesOfOneUsersInboxApart)
{
    constexpr int Workers = 4;
    constexpr int MessagesEach = 10;
    TRunReport run;
    run.JobNumber = "00000001";
    run.RunId = "000000010001";
    const TNotice notice{"subject", "body"};
    std::mutex mutex;
    std::vector<std::string> failures;
    std::vector<std::thread> threads;
    for (int i = 0; i < Workers; ++i)
        threads.emplace_back([&] {
            try {
                auto connection = erpdb::TConnection::Open(settings, erpdb::TOpenMode::ReadWrite);
                for (int m = 0; m < MessagesEach; ++m)
                    PutInInbox(*connection, "ADMIN", run, notice, "20250101120000");
            } catch (const std::exception& error) {
                const std::lock_guard<std::mutex> lock(mutex);
                failures.push_back(error.what());
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_TRUE(failures.empty()) << failures.front();
    // Forty different numbers with 40 as the highest mean that 1 to 40 were given out without a
    // gap or a repeat.
    EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT IB002) || ' ' || MAX(IB002) FROM KVCIB WHERE IB001 = 'ADMIN'"),
              std::to_string(Workers * MessagesEach) + " " + std::to_string(Workers * MessagesEach));
}

// Worker programs, each with an installation of its own (registry, server folder, lock file)
// that leads to the one database.
class KilledWorkerInAPool : public JobWorkerPool {
protected:
    // The folder for the marks through which the tests and the module TSTW01 signal each other. It
    // is made from install, which therefore has to be declared before it.
    KilledWorkerInAPool() : marks(install.Root() + "/marks") { std::filesystem::create_directories(marks); }

    // The release mark comes first, so that a worker still inside a waiting run can finish it and
    // then obey SIGTERM. Only one that outlasts the deadline is killed.
    ~KilledWorkerInAPool() override
    {
        TempInstallation::WriteFile(marks + "/release", "");
        // A process that has ended has the id 0, and a signal sent to 0 would reach the whole
        // process group, the test included. Hence the check of the state.
        for (auto& worker : workers_)
            if (worker->state() != QProcess::NotRunning) {
                ::kill(static_cast<pid_t>(worker->processId()), SIGTERM);
                if (!worker->waitForFinished(Deadline))
                    worker->kill();
            }
    }

    QProcess& StartWorker(const QStringList& arguments = {})
    {
        // Folders are numbered by the workers started so far: worker1, worker2 and so on. Each has
        // its own registry and server folder, so the workers share nothing but the database and
        // the marks.
        const std::string root = install.Root() + "/worker" + std::to_string(workers_.size() + 1);
        const std::string serverFolder = root + "/server/";
        TempInstallation::WriteFile(root + "/registry/installation.reg",
                                    "Windows Registry Editor Version 5.00\n\n"
                                    "[HKEY_LOCAL_MACHINE\\Software\\KVC\\Tessaro]\n\"ClientPath\"=\""
                                        + root + "/client/\"\n\"ServerPath\"=\"" + serverFolder + "\"\n");
        TempInstallation::WriteFile(
            serverFolder + "TessaroS.ini",
            "[CodePage]\nUICodePage=936\n[DBE Setting]\nMainDBType=PostgreSQL\nMainDBName=" + settings.DatabaseName
                + "\nMainServerName=" + settings.Host + "\nMainServerPort=" + std::to_string(settings.Port)
                + "\nMainUserName=" + settings.UserName
                + "\nMainPassword=" + ScramblePassword(settings.Password, DefaultPasswordKey)
                + "\n[WorkDLLPath]\nTests=" KV_TEST_MODULE_FOLDER "\n[Job Worker]\nPollSeconds=0.1\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Points this worker at its own registry, which leads it to its own server folder. It must
        // be in the environment before the program starts.
        environment.insert("KV_REGISTRY", QString::fromStdString(root + "/registry"));
        // Held by pointer, so the references returned to the tests stay valid when the vector
        // grows.
        workers_.push_back(std::make_unique<QProcess>());
        QProcess& worker = *workers_.back();
        worker.setProcessEnvironment(environment);
        worker.setProcessChannelMode(QProcess::ForwardedChannels);
        worker.start(KV_JOB_WORKER_FILE, arguments);
        EXPECT_TRUE(worker.waitForStarted(Deadline));
        return worker;
    }

    // A job for the module TSTW01, which gets the folder of the marks as a condition value. It
    // leaves a started mark there and goes on running until it finds the release mark, so a test
    // can act in the middle of a run.
    std::string SubmitWaitingJob()
    {
        Variant conditions = kvtest::JobConditions();
        conditions[0][1] = u"TSTW01";
        conditions[2][1] = Utf8ToUtf16(marks);
        return Submit(conditions);
    }
    bool WaitForStart(const std::string& job)
    {
        // The mark carries the run id, so this waits for the first run of this one job and is not
        // misled by another job's.
        return QTest::qWaitFor([&] { return std::filesystem::exists(marks + "/started-" + job + "0001"); }, Deadline);
    }

    TempInstallation install;
    const std::string marks;

private:
    std::vector<std::unique_ptr<QProcess>> workers_;
};

TEST_F(KilledWorkerInAPool, AWorkerWhoseConnectionTheServerDropsEnds)
{
    // Every session on this database except the one that asks, which the test still needs
    // afterwards.
    const std::string others =
        "FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()";
    const std::string job = SubmitWaitingJob();
    QProcess& worker = StartWorker();
    ASSERT_TRUE(WaitForStart(job));
    TempInstallation::WriteFile(marks + "/release", "");
    // The job is finished first, so the connection is cut while the worker polls and not while it
    // runs a module.
    ASSERT_TRUE(QTest::qWaitFor([&] { return JobField(job, "JB011") == "3"; }, Deadline)) << "the worker polls again";
    Database().Select("SELECT pg_terminate_backend(pid) " + others);
    ASSERT_TRUE(worker.waitForFinished(Deadline)) << "a worker that cannot reach its database goes on";
    EXPECT_EQ(worker.exitCode(), 1);
}

TEST_F(KilledWorkerInAPool, ItsRunFailsAtTheNextStartWhileALiveWorkersRunGoesOn)
{
    const std::string killedJob = SubmitWaitingJob();
    const std::string liveJob = SubmitWaitingJob();
    QProcess& killed = StartWorker();
    // The first worker must be inside its run before the second starts. This settles which process
    // has which job.
    ASSERT_TRUE(WaitForStart(killedJob));
    QProcess& live = StartWorker();
    ASSERT_TRUE(WaitForStart(liveJob)) << "the second worker passes over the first one's running job";
    EXPECT_EQ(RunField(killedJob, "0001", "JR005"), "2") << "a live worker's run is left alone at a start";
    // The worker's name holds its process id between slashes. Searching with them keeps the id 12
    // from matching within 123.
    const std::string livePid = "/" + std::to_string(live.processId()) + "/";
    EXPECT_NE(Scalar("SELECT JW003 FROM KVCJW WHERE JW001 = ?", {SqlText(liveJob)}).find(livePid), std::string::npos);

    // QProcess::kill sends SIGKILL, which leaves the worker no chance to record anything or to
    // give up its claim.
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(Deadline));
    // With --once the program makes one pass and ends, so its exit marks the point at which the
    // recovery is complete.
    QProcess& next = StartWorker({"--once"});
    ASSERT_TRUE(next.waitForFinished(Deadline));
    EXPECT_EQ(next.exitCode(), 0);

    EXPECT_EQ(RunField(killedJob, "0001", "JR005"), "4");
    EXPECT_EQ(RunField(killedJob, "0001", "JR006"), InterruptedRunMessage);
    EXPECT_EQ(JobField(killedJob, "JB011"), "4");
    EXPECT_EQ(JobField(killedJob, "JB016"), InterruptedRunMessage);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KVCJW WHERE JW001 = ?", {SqlText(killedJob)}), "0");
    // The third worker saw two running jobs and may fail only the one whose worker is gone. Here
    // the other is still waiting for its release mark.
    EXPECT_EQ(RunField(liveJob, "0001", "JR005"), "2") << "the live worker's run goes on";
    EXPECT_EQ(JobField(liveJob, "JB011"), "2");

    // Released only after the checks above, which need the live run to be under way. Its message
    // "released" shows that it went on to its proper end.
    TempInstallation::WriteFile(marks + "/release", "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return JobField(liveJob, "JB011") == "3"; }, Deadline));
    EXPECT_EQ(RunField(liveJob, "0001", "JR006"), "released");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KVCJR"), "2") << "neither job ran again";
    EXPECT_EQ(live.state(), QProcess::Running);
}

} // namespace
} // namespace kv::jobworker
