// Many clients at once against kvappserver on loopback with TLS, on a generated demo
// installation on SQLite and on PostgreSQL: each client logs in on a connection of its own and
// makes the calls the report condition form makes (rights, engine, the plan list and a plan
// through the plan provider, a background job and a job generated at once). Every job is stored
// once under a number of its own and nothing is lost; the job worker then runs each background
// job exactly once.
#include "TestCertificates.h"

#include "common/AppServerProcess.h"

#include "erp/db/DemoGenerator.h"
#include "erp/reportserver/JobConditions.h"
#include "erp/reportserver/ReportServerFixture.h"
#include "platform/net/remote/GrpcTransport.h"
#include "platform/os/StrUtils.h"
#include "platform/text/CodePage.h"
#include "platform/ui/DB.h"

#include <gmock/gmock.h>

#include <QtCore/QProcess>

#include <map>
#include <set>
#include <thread>

namespace kvtest {
namespace {

using kv::Variant;
using kv::VarArrayOf;

// With three rounds each and two jobs per round, ten clients store 10 * 3 * 2 = 60 jobs.
constexpr int Clients = 10;
constexpr int RoundsPerClient = 3;

// What one client did: the numbers it was given, by the call that stored them, and the first
// failure that stopped it.
struct TClientRun {
    std::string User;
    std::vector<std::string> Queued;
    std::vector<std::string> Direct;
    // Counts completed rounds only, so after a failure it tells how far the client came.
    int Rounds = 0;
    // Stays empty when the client got through all its rounds.
    std::string Failure;
};

// Runs once per database engine. The clients work on threads of this process against one daemon,
// and the job worker is started only after they have all finished.
class ConcurrentClients : public ReportServerEngineTest {
protected:
    ConcurrentClients()
    {
        const TTestCertificates& certificates = TestCertificates();
        // databaseLines holds the settings of the engine under test. With /bin/true as its worker
        // program the daemon starts nothing that runs jobs, so they stay queued until
        // RunWorkerOnce.
        TempInstallation::WriteFile(install.Root() + "/server/TessaroS.ini",
                                    "[CodePage]\nUICodePage=936\n[DBE Setting]\n" + databaseLines
                                        + "[WorkDLLPath]\nModules=" KV_SERVER_MODULE_FOLDER "\n"
                                    "[Job Worker]\nProgram=/bin/true\n"
                                    "[App Server]\nAddress=127.0.0.1\nPort=0\nCertificate=" + certificates.ServerCertificate
                                        + "\nKey=" + certificates.ServerKey + "\n");
        // Gives every demo user exactly one plan, which RunClient later insists on. A constructor
        // cannot use ASSERT, hence EXPECT.
        for (const kv::erpdb::TDemoUser& user : kv::erpdb::DemoUsers())
            EXPECT_EQ(Call("InsertConTable", {VarArrayOf({u"month end", kv::Variant(user.Code), u"20250119", u"WKOR52",
                                                          u"sp01.style;", u"sp_Range\x03" u"202501\x03" u"202512", false})}),
                      Variant(u""))
                << user.Code;
        daemon = std::make_unique<AppServerProcess>(KV_APPSERVER_FILE);
        port = daemon->Port();
    }

    // One client's session from login to logout, on the thread it runs on.
    TClientRun RunClient(const kv::erpdb::TDemoUser& user) const
    {
        TClientRun run;
        run.User = user.Code;
        // Nothing may escape from here: an exception leaving a thread's function would end the
        // whole test program.
        try {
            kv::remote::TGrpcTransportOptions options;
            options.UserCode = user.Code;
            options.Password = user.Password;
            options.CaCertificateFile = TestCertificates().CaCertificate;
            // Each client has its own transport and does not go through SetAppServerTransport,
            // whose one setting all threads would share.
            kv::remote::TGrpcAppServerTransport transport(options);
            const Variant remote = transport.Connect("127.0.0.1", port, "ReportCounterS.dmReportCounter");
            TJobShape shape;
            shape.User = kv::Utf8ToUtf16(user.Code);
            const Variant conditions = JobConditions(shape);
            for (; run.Rounds < RoundsPerClient; ++run.Rounds) {
                kv::OleInvoke(remote, "GetPower", {VarArrayOf({u"DEMO", shape.User, u"WKOR52", u""})});
                // The expected answer is 0 on SQLite and 1 on PostgreSQL.
                if (kv::OleInvoke(remote, "SQLType").AsInteger() != (GetParam() == kv::erpdb::TEngine::SQLite ? 0 : 1))
                    throw kv::Exception("SQLType does not name the installation's engine");
                // Other sessions load plans at the same moment, so the single plan expected below
                // also shows that one session's selection does not leak into another's.
                kv::OleInvoke(remote, "LoadTable", {VarArrayOf({shape.User, u"WKOR52"})});
                kv::TComponent owner(nullptr);
                auto* plans = new kv::TClientDataSet(&owner);
                plans->SetAppServer(remote);
                plans->SetProviderName("pvdConSave");
                plans->Open();
                if (plans->RecordCount() != 1 || plans->FieldByName("VCONDITION")->AsString().empty())
                    throw kv::Exception("the plan list has " + std::to_string(plans->RecordCount()) + " plans");
                // Request queues a background job; Request1 stores one that is generated at once
                // and left to the client. They are kept apart because the worker must run only the
                // first kind.
                run.Queued.push_back(submitted(remote, "Request", {conditions}));
                run.Direct.push_back(submitted(remote, "Request1", {conditions, u"LOADPC"}));
            }
        } catch (const std::exception& error) {
            run.Failure = error.what();
        }
        return run;
    }

    // Turns the "ERROR" answer into an exception carrying the server's reason, so that the text is
    // never recorded as a job number. The reason is asked from the same object that refused.
    static std::string submitted(const Variant& remote, const std::string& operation, std::vector<Variant> args)
    {
        const std::string number = kv::OleInvoke(remote, operation, args).AsString();
        if (kv::SameText(number, "ERROR"))
            throw kv::Exception(operation + " refused the job: " + kv::OleInvoke(remote, "ErrorDescript").AsString());
        return number;
    }

    std::vector<TClientRun> RunClientsAtOnce()
    {
        const std::vector<kv::erpdb::TDemoUser>& users = kv::erpdb::DemoUsers();
        // Sized before the threads start, so each one writes its own element and no lock is
        // needed.
        std::vector<TClientRun> runs(Clients);
        std::vector<std::thread> threads;
        // The client number is captured by value because the loop goes on changing it. Users are
        // dealt out in turn, so with fewer than ten of them several clients share a user: with
        // four, client 9 would get users[1].
        for (int client = 0; client < Clients; ++client)
            threads.emplace_back([&, client] { runs[client] = RunClient(users[client % users.size()]); });
        // All threads must be joined before runs is returned, since they write into it by
        // reference.
        for (std::thread& thread : threads)
            thread.join();
        return runs;
    }

    // Runs the real job worker in the foreground and waits up to two minutes for it, so the checks
    // that follow see its finished work.
    void RunWorkerOnce()
    {
        QProcess worker;
        worker.setProcessChannelMode(QProcess::ForwardedChannels);
        worker.start(KV_JOB_WORKER_FILE, {"--once"});
        ASSERT_TRUE(worker.waitForFinished(120000));
        EXPECT_EQ(worker.exitCode(), 0);
    }

    std::unique_ptr<AppServerProcess> daemon;
    int port = 0;
};

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentClients, BothEngines, EngineName);

TEST_P(ConcurrentClients, EveryJobIsStoredOnceAndEveryBackgroundJobRunsOnce)
{
    // The fixture's constructor could not stop the test, so a daemon without a port is caught
    // here.
    ASSERT_NE(port, 0);
    const std::vector<TClientRun> runs = RunClientsAtOnce();

    std::map<std::string, std::string> userOfJob;
    std::set<std::string> queued;
    int submissions = 0;
    for (const TClientRun& run : runs) {
        EXPECT_EQ(run.Failure, "") << run.User;
        EXPECT_EQ(run.Rounds, RoundsPerClient) << run.User << ": every session served to the end";
        for (const std::vector<std::string>* numbers : {&run.Queued, &run.Direct})
            for (const std::string& number : *numbers) {
                ++submissions;
                // emplace reports false when the number is already there, so a number handed to
                // two clients is caught along with the client that got it second.
                EXPECT_TRUE(userOfJob.emplace(number, run.User).second) << "job number " << number << " given twice";
            }
        queued.insert(run.Queued.begin(), run.Queued.end());
    }
    EXPECT_EQ(submissions, Clients * RoundsPerClient * 2);
    // submissions also counts repeated numbers, so a lost or doubly stored row makes the two
    // differ.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KVCJB"), std::to_string(submissions)) << "each job stored once";
    for (const auto& [number, user] : userOfJob)
        EXPECT_EQ(Scalar("SELECT JB004 FROM KVCJB WHERE JB001 = ?", {kv::erpdb::SqlText(number)}), user) << number;

    RunWorkerOnce();
    // 'Q' marks the background jobs, and 0, 1 and 2 are the states before a job has ended.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KVCJB WHERE JB009 = 'Q' AND JB011 IN ('0', '1', '2')"), "0")
        << "no background job left queued or running";
    for (const auto& [number, user] : userOfJob) {
        const bool background = queued.count(number) != 0;
        // KVCJR holds one row per run: two rows would mean that a job ran twice, none that it was
        // passed over.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM KVCJR WHERE JR001 = ?", {kv::erpdb::SqlText(number)}),
                  background ? "1" : "0")
            << number << (background ? ": one run" : ": a job generated at once is left to its client");
        if (background) {
            // The run and the job are checked together; both must have reached state 3.
            EXPECT_EQ(Scalar("SELECT JR005 || '/' || JB011 FROM KVCJR JOIN KVCJB ON JB001 = JR001 WHERE JR001 = ?",
                             {kv::erpdb::SqlText(number)}),
                      "3/3")
                << number;
        }
    }
}

} // namespace
} // namespace kvtest
