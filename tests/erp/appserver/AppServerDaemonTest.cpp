// The report server called through the remote connection against kvappserver on loopback with
// TLS, on a generated demo installation: jobs stored and plans saved and loaded as on this
// machine, every operation the report forms call answering as on this machine; a session
// listing and finishing only its user's jobs; wrong logins, foreign user codes and untrusted
// servers refused with nothing written; a server that dies or stops answering gives the
// connection failure instead of a hang; a client process killed has its session ended at once.
#include "TestCertificates.h"

#include "common/AppServerProcess.h"

#include "erp/reportserver/JobConditions.h"
#include "erp/reportserver/ReportServerFixture.h"
#include "platform/net/SocketConnection.h"
#include "platform/net/remote/GrpcTransport.h"
#include "platform/text/CodePage.h"
#include "platform/ui/DB.h"

#include <gmock/gmock.h>

#include <QtCore/QProcess>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>
#include <future>

namespace kvtest {
namespace {

using kv::Variant;
using kv::VarArrayOf;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// In each test that stores a plan, Structure and Values travel together as two neighbouring
// elements of the InsertConTable array.
const std::u16string Structure = u"sp01.style;cbo05.itemindex;";
// The literal is split after each \x03 because a hex escape takes in every hex digit that follows
// it; written in one piece, \x03 and 202501 would be read as a single oversized character.
const std::u16string Values = u"sp_Range\x03" u"202501\x03" u"202512\r\n1\r\n";

// How a test logs in: the demo's password of COST01 is its code in lower case.
struct TLogin {
    std::string User = "COST01";
    std::string Password = "cost01";
    // A test can put another certificate authority here to make the client distrust the server.
    std::string Ca = TestCertificates().CaCertificate;
    // Ten seconds is ample on loopback. The tests with a dead or silent server set their own
    // value, since there the deadline itself is what matters.
    std::chrono::milliseconds CallTimeout{10000};
};

// Each test gets its own installation and its own daemon. Tests act through the remote object from
// Connect and check the outcome with Scalar or Call on this machine, so a wrong answer from the
// server cannot confirm itself.
class AppServerDaemon : public ReportServerTest {
protected:
    AppServerDaemon()
    {
        const TTestCertificates& certificates = TestCertificates();
        // The settings must be on disk before the daemon starts below. Port=0 lets the system pick
        // a free port, so test runs side by side do not collide; the number picked is asked from
        // the process afterwards.
        TempInstallation::WriteFile(install.Root() + "/server/TessaroS.ini",
                                    "[DBE Setting]\nMainDBType=SQLite\nMainDBName=Data\n"
                                    "[Job Worker]\nProgram=/bin/true\n"
                                    "[WebReport]\nLinkKey=" + std::string(64, '7') + "\n"
                                    "[App Server]\nAddress=127.0.0.1\nPort=0\nCertificate=" + certificates.ServerCertificate
                                        + "\nKey=" + certificates.ServerKey + "\n");
        daemon = std::make_unique<AppServerProcess>(KV_APPSERVER_FILE);
        port = daemon->Port();
    }
    // The body runs before the inherited installation is destroyed, so the daemon is stopped while
    // its files still exist. The transport set by Connect is cleared so that it does not carry
    // over into the next test.
    ~AppServerDaemon() override
    {
        kv::SetAppServerTransport(nullptr);
        daemon->Stop();
    }

    /// The report server through the remote connection.
    Variant Connect(const TLogin& login = {})
    {
        kv::remote::TGrpcTransportOptions options;
        options.UserCode = login.User;
        options.Password = login.Password;
        options.CaCertificateFile = login.Ca;
        options.CallTimeout = login.CallTimeout;
        // The transport has to be set before Open, which is where the connection makes use of it.
        kv::SetAppServerTransport(std::make_shared<kv::remote::TGrpcAppServerTransport>(options));
        // The connection is a local object and is gone when Connect returns, so the tests also
        // rely on the returned object working without it.
        kv::TSocketConnection connection(nullptr);
        connection.SetName("MainMidas");
        connection.SetHost("127.0.0.1");
        connection.SetPort(port);
        connection.SetServerName("ReportCounterS.dmReportCounter");
        connection.Open();
        return connection.AppServer();
    }
    // Gives the text of the connection error, or "<connected>" if the login went through, so that
    // a wrongly accepted login shows up readably in the matcher's output. Exceptions of other
    // types pass through and fail the test.
    std::string ConnectFailure(const TLogin& login)
    {
        try {
            Connect(login);
        } catch (const kv::ESocketConnectionError& error) {
            return error.Message();
        }
        return "<connected>";
    }
    // The same idea for calls on a connected object: the error text, or "<no error>" as a value
    // that a test can also expect when the call must succeed.
    template <class F>
    static std::string CallFailure(F call)
    {
        try {
            call();
        } catch (const kv::EOleException& error) {
            return error.Message();
        }
        return "<no error>";
    }
    // Stops the daemon and waits until the system reports it stopped, so no call is answered
    // after this returns.
    void StopDaemon()
    {
        const auto pid = static_cast<pid_t>(daemon->Process().processId());
        ::kill(pid, SIGSTOP);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // SIGSTOP takes effect asynchronously, so kill can return while the daemon is still
        // running. Without this wait, a call made straight afterwards might still be answered.
        while (ProcessState(pid) != 'T') {
            // ASSERT_LT needs a function returning void and leaves only StopDaemon; the test that
            // called it goes on, already marked as failed.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "kvappserver did not stop";
            std::this_thread::yield();
        }
    }
    // The state letter of /proc/<pid>/stat: the first after the parenthesised program name.
    static char ProcessState(pid_t pid)
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The last parenthesis is searched for because a program name may itself contain one. In
        // "4711 (kvappserver) T 1" the state stands two characters after it, giving 'T'. If the
        // process is gone the line is empty and the result is '?'.
        const std::size_t end = line.rfind(')');
        return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : '?';
    }
    std::string DaemonLog() const { return AppServerProcess::Log(install.Root()); }
    // Scalar gives its result as text, which is why the counts are compared with "0" and "1".
    std::string JobCount() { return Scalar("SELECT COUNT(*) FROM KVCJB"); }
    std::string PlanCount() { return Scalar("SELECT COUNT(*) FROM GENES"); }

    // Held by pointer because the process may only start once the constructor body has written its
    // settings; a plain member would be constructed before that.
    std::unique_ptr<AppServerProcess> daemon;
    int port = 0;
};

TEST_F(AppServerDaemon, TheReportServerWorksThroughTheRemoteConnection)
{
    const Variant remote = Connect();
    const std::string job = kv::OleInvoke(remote, "Request", {JobConditions()}).AsString();
    // MatchesRegex has to match the whole text, so the answer must be exactly eight digits, and an
    // "ERROR" answer fails here.
    EXPECT_THAT(job, MatchesRegex("[0-9]{8}"));
    EXPECT_EQ(Scalar("SELECT JB004 FROM KVCJB WHERE JB001 = ?", {kv::erpdb::SqlText(job)}), "COST01");
    // 0 is the answer for SQLite, the engine named in the settings written by the fixture.
    EXPECT_EQ(kv::OleInvoke(remote, "SQLType").AsInteger(), 0);

    EXPECT_EQ(kv::OleInvoke(remote, "InsertConTable",
                            {VarArrayOf({u"remote plan", u"COST01", u"20250119", u"WKOR52", Structure, Values, false})}),
              Variant(u""));
    EXPECT_EQ(PlanCount(), "1");
    // LoadTable chooses the user and the program whose plans pvdConSave then delivers, so it comes
    // before the data set is opened.
    kv::OleInvoke(remote, "LoadTable", {VarArrayOf({u"COST01", u"WKOR52"})});
    kv::TComponent owner(nullptr);
    auto* dataSet = new kv::TClientDataSet(&owner);
    dataSet->SetAppServer(remote);
    dataSet->SetProviderName("pvdConSave");
    dataSet->Open();
    // This is an ASSERT because the next check reads a field of the current record, which needs a
    // record to be there.
    ASSERT_EQ(dataSet->RecordCount(), 1);
    EXPECT_EQ(dataSet->FieldByName("NCONDITION")->AsString(), "remote plan");
}

TEST_F(AppServerDaemon, WrongLoginsAndUntrustedServersAreRefused)
{
    TLogin wrongPassword;
    // The right password is "cost01", so this differs in case only and shows that passwords are
    // compared case-sensitively.
    wrongPassword.Password = "COST01";
    TLogin unknownUser;
    unknownUser.User = "NOBODY";
    TLogin untrusted;
    untrusted.Ca = TestCertificates().OtherCaCertificate;
    // Both logins must give the same message, so the answer does not reveal whether a user code
    // exists.
    for (const TLogin& login : {wrongPassword, unknownUser})
        EXPECT_THAT(ConnectFailure(login), HasSubstr("The user code or the password is wrong")) << login.User;
    // Here the client turns the server down during the TLS handshake, before any login is sent,
    // and reports it like a server that is not there.
    EXPECT_THAT(ConnectFailure(untrusted), HasSubstr("cannot be reached"));
    EXPECT_EQ(JobCount(), "0");
    // The two failed logins above stay below the default limit of five, so the right login from
    // the same address is still accepted.
    EXPECT_EQ(kv::OleInvoke(Connect(), "SQLType").AsInteger(), 0) << "the server serves on";
}

TEST_F(AppServerDaemon, AnotherUsersCodeIsRefusedWithNothingWritten)
{
    const Variant remote = Connect();
    TJobShape foreign;
    foreign.User = u"ADMIN";
    // The session was opened as COST01, while the conditions carry ADMIN in their user field. The
    // message has to name both users.
    EXPECT_THAT(CallFailure([&] { kv::OleInvoke(remote, "Request", {JobConditions(foreign)}); }),
                HasSubstr("names the user \"ADMIN\", but this session belongs to \"COST01\""));
    EXPECT_THAT(CallFailure([&] {
                    kv::OleInvoke(remote, "InsertConTable",
                                  {VarArrayOf({u"p", u"ADMIN", u"20250119", u"WKOR52", Structure, Values, false})});
                }),
                HasSubstr("names the user \"ADMIN\""));
    EXPECT_EQ(JobCount(), "0");
    EXPECT_EQ(PlanCount(), "0");
}

TEST_F(AppServerDaemon, ListJobsAndUpdateStatus1KeepToTheSessionsOwnJobs)
{
    TJobShape foreign;
    foreign.User = u"ADMIN";
    // Stored through the local Call, which is not bound to a session's user; a remote session of
    // COST01 could not create this job.
    const Variant adminJob = Call("Request", {JobConditions(foreign)});
    const Variant remote = Connect();
    const Variant ownJob = kv::OleInvoke(remote, "Request", {JobConditions()});
    // Each row is itself an array with the job number as element 0. The bounds are read from the
    // variant, so no lower bound is assumed and an empty list gives an empty vector.
    const auto numbers = [](const Variant& rows) {
        std::vector<std::string> found;
        for (int i = kv::VarArrayLowBound(rows, 1); i <= kv::VarArrayHighBound(rows, 1); ++i)
            found.push_back(kv::VarToStr(Variant(Variant(rows[i])[0])));
        return found;
    };
    EXPECT_THAT(numbers(kv::OleInvoke(remote, "ListJobs", {u""})), ::testing::ElementsAre(ownJob.AsString()));
    EXPECT_THAT(numbers(Call("ListJobs", {u""})), ::testing::UnorderedElementsAre(adminJob.AsString(), ownJob.AsString()))
        << "on this machine every job";

    // Joins both columns into one text, such as "3/done", so that one comparison covers a change
    // in either.
    const auto status = [&](const Variant& job) {
        return Scalar("SELECT JB011 || '/' || JB016 FROM KVCJB WHERE JB001 = ?", {kv::erpdb::SqlText(job.AsString())});
    };
    // Taken before the refused call, so the test need not know which status a fresh job has.
    const std::string adminBefore = status(adminJob);
    const Variant finished = Variant::FromDate(kv::EncodeDate(2025, 1, 19) + kv::EncodeTime(8, 6, 42, 0));
    EXPECT_THAT(CallFailure([&] { kv::OleInvoke(remote, "UpdateStatus1", {adminJob, u"done", finished}); }),
                HasSubstr("names the job " + adminJob.AsString() + " of the user \"ADMIN\", but this session belongs to \"COST01\""));
    EXPECT_EQ(status(adminJob), adminBefore) << "nothing written";
    // The same call with the session's own job goes through, which shows that the refusal above
    // was due to the owner and not to the arguments.
    EXPECT_EQ(CallFailure([&] { kv::OleInvoke(remote, "UpdateStatus1", {ownJob, u"done", finished}); }),
              "<no error>");
    EXPECT_EQ(status(ownJob), "3/done");
}

TEST_F(AppServerDaemon, AServerKilledInMidCallGivesTheConnectionFailure)
{
    TLogin login;
    // Far longer than the test should take, so that a failure arriving sooner can only come from
    // the broken connection.
    login.CallTimeout = std::chrono::seconds(60);
    const Variant remote = Connect(login);
    const std::string job = kv::OleInvoke(remote, "Request", {JobConditions()}).AsString();

    // Stopping the daemon first keeps it from answering before it is killed; otherwise the call
    // could succeed and the test would fail now and then.
    StopDaemon();
    const auto started = std::chrono::steady_clock::now();
    // The call blocks, so it runs on its own thread while this one kills the daemon. The
    // references stay valid even if the ASSERT below returns early, because the future's
    // destructor waits for the call to end.
    auto call = std::async(std::launch::async, [&] { return CallFailure([&] { kv::OleInvoke(remote, "SQLType"); }); });
    daemon->Process().kill();
    ASSERT_TRUE(daemon->Process().waitForFinished(10000));
    EXPECT_THAT(call.get(), HasSubstr("cannot be reached"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, login.CallTimeout) << "no wait for the deadline";
    // The query has no condition, so it also relies on this being the only job; it must have
    // survived the kill.
    EXPECT_EQ(Scalar("SELECT JB001 FROM KVCJB"), job);
}

TEST_F(AppServerDaemon, AServerThatStopsAnsweringGivesTheConnectionFailureAtTheDeadline)
{
    TLogin login;
    // The login and the connect run under this short limit too, but at that time the daemon still
    // answers.
    login.CallTimeout = std::chrono::milliseconds(500);
    const Variant remote = Connect(login);
    // A stopped process keeps its connection open, so nothing but the call's own deadline can end
    // the wait.
    StopDaemon();
    EXPECT_THAT(CallFailure([&] { kv::OleInvoke(remote, "SQLType"); }), HasSubstr("cannot be reached"));
}

TEST_F(AppServerDaemon, EveryOperationTheReportFormsCallAnswersAsOnThisMachine)
{
    const Variant remote = Connect();
    // Runs an operation remotely and then locally and returns the answers in that order. The
    // remote call gets a copy of the arguments, so the local one starts from the same values.
    const auto both = [&](const std::string& operation, const std::vector<Variant>& args) {
        std::vector<Variant> remoteArgs = args;
        const Variant remoteAnswer = kv::OleInvoke(remote, operation, remoteArgs);
        return std::pair(remoteAnswer, Call(operation, args));
    };
    const auto [power, localPower] = both("GetPower", {VarArrayOf({u"DEMO", u"COST01", u"WKOR52", u""})});
    EXPECT_EQ(power, localPower);
    // Equal answers could also both be empty, so the size is checked on its own.
    EXPECT_EQ(kv::VarArrayHighBound(power, 1), 5);

    const std::string job = kv::OleInvoke(remote, "Request1", {JobConditions(), u"PC1"}).AsString();
    EXPECT_EQ(Scalar("SELECT JB004 || ' ' || JB002 FROM KVCJB WHERE JB001 = ?", {kv::erpdb::SqlText(job)}),
              "COST01 WKOR52");
    // Signs the job stored just above, so Request1 has to come first.
    const auto [signature, localSignature] =
        both("SignReportView", {Variant(kv::Utf8ToUtf16(job)), Variant(u"COST01"), Variant(u"DEMO"), Variant(u"zh-CHS")});
    EXPECT_EQ(signature.AsString().size(), 64u);
    EXPECT_EQ(signature, localSignature);

    // A refused request is reported as the value "ERROR", not as an exception; the reason has to
    // be fetched afterwards from the same object.
    EXPECT_EQ(kv::OleInvoke(remote, "Request", {u"not conditions"}), Variant(u"ERROR"));
    EXPECT_EQ(kv::OleInvoke(remote, "ErrorDescript"), Variant(u"The conditions must be an array, but is OleStr"))
        << "the reason is the remote object's own";

    // Name, user and program together identify a plan. ChangeConName takes two such keys, the old
    // one and then the new.
    const auto key = [](const char16_t* name) { return VarArrayOf({name, u"COST01", u"WKOR52"}); };
    // Calls LoadTable and opens a new data set each time, so every check sees the stored plans and
    // not rows fetched before a change.
    const auto plans = [&] {
        kv::OleInvoke(remote, "LoadTable", {VarArrayOf({u"COST01", u"WKOR52"})});
        kv::TComponent owner(nullptr);
        auto* dataSet = new kv::TClientDataSet(&owner);
        dataSet->SetAppServer(remote);
        dataSet->SetProviderName("pvdConSave");
        dataSet->Open();
        std::vector<std::string> names;
        for (dataSet->First(); !dataSet->Eof(); dataSet->Next())
            names.push_back(dataSet->FieldByName("NCONDITION")->AsString());
        return names;
    };
    // The Chinese plan names also show that text beyond ASCII survives the way to the server and
    // back.
    EXPECT_EQ(kv::OleInvoke(remote, "InsertConTable",
                            {VarArrayOf({u"月结", u"COST01", u"20250119", u"WKOR52", Structure, Values, false})}),
              Variant(u""));
    EXPECT_EQ(kv::OleInvoke(remote, "ChangeConName", {key(u"月结"), key(u"月末结账")}), Variant(u""));
    // Exactly one name is expected, so a rename that left the old plan behind would fail.
    EXPECT_THAT(plans(), ::testing::ElementsAre("月末结账"));
    EXPECT_EQ(kv::OleInvoke(remote, "DeleteConTable", {key(u"月末结账")}), Variant(u""));
    EXPECT_THAT(plans(), ::testing::IsEmpty());
}

TEST_F(AppServerDaemon, TheSessionOfAClientProcessKilledEndsAtOnce)
{
    // A real process is needed, because only killing one cuts the connection without any
    // destructor or logout running on the client side.
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KV_TEST_APPSERVER_PORT", QString::number(port));
    environment.insert("KV_TEST_APPSERVER_CA", QString::fromStdString(TestCertificates().CaCertificate));
    client.setProcessEnvironment(environment);
    // Passes the client's error output on to this test's own, while standard output stays readable
    // for the loop below.
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same test program again, limited to the one client test. That test is disabled
    // by name, so the first argument is needed to run it.
    client.start(QString::fromLocal8Bit(std::filesystem::read_symlink("/proc/self/exe").c_str()),
                 {"--gtest_also_run_disabled_tests", "--gtest_filter=AppServerClientProcess.DISABLED_HoldsASession"});
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The output is collected over several reads because the words may arrive in pieces. The loop
    // also ends when the client exits early, so a failed login is reported at once and not after
    // 30 seconds.
    while (output.find("session open") == std::string::npos && std::chrono::steady_clock::now() < deadline
           && client.state() != QProcess::NotRunning)
        if (client.waitForReadyRead(1000))
            output += client.readAllStandardOutput().toStdString();
    ASSERT_NE(output.find("session open"), std::string::npos) << output;
    ASSERT_THAT(DaemonLog(), HasSubstr("Login: \"COST01\""));

    client.kill();
    ASSERT_TRUE(client.waitForFinished(10000));
    const auto killed = std::chrono::steady_clock::now();
    // Only the daemon's log shows that the session ended, so it is read again until the entry
    // appears, for ten seconds at most.
    while (DaemonLog().find("ended: the client has gone") == std::string::npos) {
        ASSERT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(10))
            << "the session outlived its client:\n" << DaemonLog();
        std::this_thread::yield();
    }
}

// The client process of the test above: it opens a session and holds it until it is killed (at
// most five minutes). It runs only when that test starts it.
TEST(AppServerClientProcess, DISABLED_HoldsASession)
{
    const char* port = std::getenv("KV_TEST_APPSERVER_PORT");
    const char* ca = std::getenv("KV_TEST_APPSERVER_CA");
    // Stops the test if the variables are not set, before a null pointer reaches the string or
    // atoi below.
    ASSERT_TRUE(port && ca);
    kv::remote::TGrpcTransportOptions options;
    options.UserCode = "COST01";
    options.Password = "cost01";
    options.CaCertificateFile = ca;
    // The transport is a temporary and is destroyed at the end of this statement; the object held
    // in remote is what keeps the session open.
    const Variant remote = kv::remote::TGrpcAppServerTransport(options).Connect("127.0.0.1", std::atoi(port),
                                                                                "ReportCounterS.dmReportCounter");
    // The flush by endl matters: output to a pipe is buffered, and without it the waiting parent
    // would not see the words in time.
    std::cout << "session open" << std::endl;
    std::this_thread::sleep_for(std::chrono::minutes(5));
}

} // namespace
} // namespace kvtest
