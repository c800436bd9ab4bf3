// Server objects called through the socket connection and the application server's service, in
// this process on loopback: arguments written by the server come back, properties and objects
// the server gives travel, failures stay with their call, and sessions free their objects. Logins
// by token, their expiry and logout, the limits on failed logins and on sessions, sessions of a
// client that has gone, and requests that cannot be read, while another client works on.
#include "erp/appserver/AppServerService.h"
#include "platform/net/SocketConnection.h"
#include "platform/net/remote/GrpcTransport.h"
#include "platform/ole/ComObj.h"

#include <grpcpp/create_channel_posix.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/grpcpp.h>
#include <grpcpp/server_posix.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/socket.h>

namespace {

using namespace kv;
using ::testing::HasSubstr;

// Runs the application server's gRPC service and its clients in one process, so that tests can
// check both what a client sees and what the server keeps. RemoteCalls builds a session table, a
// service over it and a server on a loopback port. Tests reach these through the socket
// connection, through a transport of their own, or through TRawClient and TRawWatch, which send
// the bare calls. The server's side shows in the session count, the captured log, the number of
// password checks and this counter, which goes up as an echo object is destroyed. It is atomic
// because objects may be freed on a server thread while the test reads it.
std::atomic<int> freedObjects{0};

// A gate one client's call waits at until another client's call opens it.
struct TGate {
    // Guards Open. The flag starts closed and nothing closes it again, so a further test that
    // waits at this gate would first have to reset it.
    std::mutex Mutex;
    std::condition_variable Opened;
    bool Open = false;
};
TGate gate;

// The object the tests create on the server. Its methods each exercise one trait of a remote call:
// arguments written back, an object as result, a thrown error, a free number of arguments, and a
// call that blocks until another one comes.
class TEchoObject : public DispatchObject {
public:
    TEchoObject() : DispatchObject("AppServerTest.Echo")
    {
        // Writes through the argument vector itself, so the caller sees the exchange only if the
        // changed arguments travel back with the result. The 2 fixes the number of arguments; a
        // call with one fails before this body runs.
        AddMethod("Swap", [](std::vector<Variant>& args) {
            std::swap(args[0], args[1]);
            return Variant(u"swapped");
        }, 2);
        AddMethod("Child", [](std::vector<Variant>&) { return Variant(std::make_shared<TEchoObject>()); }, 0);
        AddMethod("Fail", [](std::vector<Variant>&) -> Variant { throw Exception("refused on purpose"); }, 0);
        // Registered without a number of arguments, unlike its neighbours, so it takes none or
        // many and answers how many arrived.
        AddMethod("Count", [](std::vector<Variant>& args) { return Variant(static_cast<int>(args.size())); });
        AddMethod("WaitAtGate", [](std::vector<Variant>&) {
            std::unique_lock lock(gate.Mutex);
            // Gives true once the gate is open and false after ten seconds. The condition is
            // checked under the lock before waiting, so an OpenGate that came first is not missed.
            return Variant(gate.Opened.wait_for(lock, std::chrono::seconds(10), [] { return gate.Open; }));
        }, 0);
        AddMethod("OpenGate", [](std::vector<Variant>&) {
            {
                // The inner block releases the mutex before the notification, so a woken waiter
                // need not wait for this call to let go of it.
                std::lock_guard lock(gate.Mutex);
                gate.Open = true;
            }
            gate.Opened.notify_all();
        }, 0);
        AddProperty("Caption", caption_);
    }
    ~TEchoObject() override { ++freedObjects; }

private:
    Variant caption_ = Variant(u"first");
};

// The comma expression turns the registration into an initializer, so the factory is in place
// before a test runs. Each creation yields a fresh object with its own caption.
const bool registered = (RegisterOleFactory("AppServerTest.Echo", [] { return std::make_shared<TEchoObject>(); }), true);

class RemoteCalls : public ::testing::Test {
protected:
    RemoteCalls() : RemoteCalls(std::chrono::minutes(5)) {}
    // Members are initialized in the order of their declaration, not of this list. The service's
    // callbacks capture this and use the counters, the log and the clock offset, so those are
    // declared ahead of it.
    explicit RemoteCalls(std::chrono::milliseconds sessionTimeout, appserver::TSessionLimits limits = {})
        : sessions(sessionTimeout, limits),
          service(
              sessions,
              [this](const std::string& user, const std::string& password) {
                  // Counted before the comparison, so wrong passwords count as well as right ones.
                  // Tests read the counter to tell a login by password from one by token or one
                  // refused without a check.
                  ++passwordChecks;
                  return (user == "COST01" && password == "cost01") || (user == "COST02" && password == "cost02")
                       || (user == "COST03" && password.empty());
              },
              [this](const std::string& line) {
                  // Lines are written on the server's threads while the test may be reading them.
                  std::lock_guard lock(logMutex);
                  logged.push_back(line);
              },
              Policy())
    {
        (void)registered;
        grpc::ServerBuilder builder;
        // Port 0 lets the system choose a free port, so test runs side by side do not collide. The
        // chosen number is in port once BuildAndStart has returned.
        builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
        builder.RegisterService(&service);
        server = builder.BuildAndStart();
        // The counter is global to the process, so what an earlier test freed must not count in
        // this one.
        freedObjects = 0;
    }
    ~RemoteCalls() override
    {
        // The transport is global and outlives a test's own variables. It is dropped while the
        // server still answers, because letting go of the last user of a login sends a logout.
        SetAppServerTransport(nullptr);
        // Shutdown without a deadline waits for the calls in progress, so a call that a test
        // leaves blocked would hold up the teardown.
        server->Shutdown();
    }

    // A server of a test's own, for a service set up otherwise than the fixture's, on a free
    // loopback port; shut down when it goes.
    struct TOwnServer {
        // gRPC keeps only a pointer to the registered service. A test must therefore declare the
        // service before the TOwnServer, so that the server is shut down and gone first.
        std::unique_ptr<grpc::Server> Server;
        int Port = 0;
        ~TOwnServer() { Server->Shutdown(); }
    };
    static std::unique_ptr<TOwnServer> Serve(grpc::Service& ownService)
    {
        // Made on the heap so that the address of Port, handed to the builder, stays good until
        // the start fills it in and after the return.
        auto own = std::make_unique<TOwnServer>();
        grpc::ServerBuilder builder;
        builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &own->Port);
        builder.RegisterService(&ownService);
        own->Server = builder.BuildAndStart();
        return own;
    }

    // Tokens live an hour and five failed logins lock out for a quarter of an hour, on a clock
    // the tests move.
    appserver::TLoginPolicy Policy()
    {
        appserver::TLoginPolicy policy;
        policy.TokenLifetime = std::chrono::hours(1);
        // Setting clockAhead moves the time by which tokens expire and lock-outs run. The session
        // table is not given this clock, so a jump of hours does not make open sessions idle.
        policy.Clock = [this] { return std::chrono::system_clock::now() + clockAhead.load(); };
        return policy;
    }

    // Plain text is accepted by the transport only for this machine, which suits the loopback
    // server. The call time-out turns a hanging call into a failed test.
    static remote::TGrpcTransportOptions Options(const std::string& password = "cost01", const std::string& user = "COST01")
    {
        remote::TGrpcTransportOptions options;
        options.UserCode = user;
        options.Password = password;
        options.PlainText = true;
        options.CallTimeout = std::chrono::seconds(10);
        return options;
    }
    /// The server object through a socket connection, as the forms open it.
    Variant Connect(const std::string& progId = "AppServerTest.Echo", const std::string& password = "cost01")
    {
        // Each call installs a new transport with no token yet, so each Connect logs in by
        // password. Tests about tokens keep one transport and connect through it twice.
        SetAppServerTransport(std::make_shared<remote::TGrpcAppServerTransport>(Options(password)));
        TSocketConnection connection(nullptr);
        connection.SetName("MainMidas");
        connection.SetHost("127.0.0.1");
        connection.SetPort(port);
        connection.SetServerName(progId);
        connection.Open();
        // The TSocketConnection ends with this function, but the returned object keeps the session
        // open; the session goes when the last of its objects is let go.
        return connection.AppServer();
    }
    std::string ConnectFailure(const std::string& progId, const std::string& password = "cost01")
    {
        // Only a connection error becomes text; another exception type leaves the function and
        // fails the test. The marker returned on success contains none of the expected messages,
        // so an unexpected connection shows up as a mismatch.
        try {
            Connect(progId, password);
        } catch (const ESocketConnectionError& error) {
            return error.Message();
        }
        return "<connected>";
    }
    template <class F>
    std::string CallFailure(F call)
    {
        // Only EOleException becomes text. An error of the server's object has to arrive as that
        // type, or the test fails with the escaped exception.
        try {
            call();
        } catch (const EOleException& error) {
            return error.Message();
        }
        return "<no error>";
    }
    // Waits up to ten seconds for the condition; whether it came.
    template <class F>
    static bool Eventually(F condition)
    {
        // The steady clock is not affected by clockAhead or by changes of the system time. The
        // condition is tried before the deadline is looked at, so one that already holds returns
        // at once.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    std::vector<std::string> Logged()
    {
        // Returns a copy made under the lock, so a caller can go through the lines while the
        // server logs more.
        std::lock_guard lock(logMutex);
        return logged;
    }

    bool WasLogged(const std::string& part)
    {
        const std::vector<std::string> lines = Logged();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    // The order of these members matters: they are destroyed from the last to the first. The
    // server goes before the service it calls, the service before the session table it refers to,
    // and the log and counters after the callbacks that use them. This offset is atomic because
    // the test sets it while server threads read the clock.
    std::atomic<std::chrono::system_clock::duration> clockAhead{std::chrono::system_clock::duration::zero()};
    std::atomic<int> passwordChecks{0};
    std::mutex logMutex;
    std::vector<std::string> logged;
    appserver::TSessionTable sessions;
    appserver::TAppServerService service;
    int port = 0;
    std::unique_ptr<grpc::Server> server;
};

TEST_F(RemoteCalls, ArgumentsTheServerWritesComeBack)
{
    const Variant echo = Connect();
    // The two dimensions run from 1 to 2 and from 0 to 1, so differing lower bounds must survive
    // the trip. Only the last cell is filled, with an array of its own, so untouched cells and
    // nesting are compared as well.
    Variant grid = VarArrayCreate({1, 2}, {0, 1});
    grid(2, 1) = VarArrayOf({u"nested", 3.5});
    std::vector<Variant> args = {grid, Variant(u"text")};
    // Passed as a named vector so that the written arguments have somewhere to return to. The
    // array goes out first and must come back second, equal to the original in bounds and content.
    EXPECT_EQ(OleInvoke(echo, "Swap", args), Variant(u"swapped"));
    EXPECT_EQ(args[0], Variant(u"text"));
    EXPECT_EQ(args[1], grid);
    // The name is in lower case here and "Count" in the registration: names are matched regardless
    // of case.
    EXPECT_EQ(OleInvoke(echo, "count", {1, 2, 3}), Variant(3));
}

TEST_F(RemoteCalls, PropertiesAndObjectsTheServerGivesTravel)
{
    const Variant echo = Connect();
    EXPECT_EQ(OleGet(echo, "Caption"), Variant(u"first"));
    OleSet(echo, "Caption", Variant(u"second"));
    EXPECT_EQ(OleGet(echo, "caption"), Variant(u"second"));

    // The child has its own state: its caption is still "first" although the parent's has just
    // been changed to "second".
    const Variant child = OleInvoke(echo, "Child");
    ASSERT_TRUE(child.IsDispatch());
    EXPECT_EQ(OleGet(child, "Caption"), Variant(u"first"));
    // Swap turns {child, 1} into {1, child}, so the object goes to the server as an argument and
    // returns in the other place. Comparing the dispatch pointers checks for identity, not just
    // for an equal caption.
    std::vector<Variant> args = {child, 1};
    OleInvoke(echo, "Swap", args);
    EXPECT_EQ(args[1].AsDispatch(), child.AsDispatch()) << "the same server object comes back as the same object";
}

TEST_F(RemoteCalls, AFailureStaysWithItsCall)
{
    const Variant echo = Connect();
    EXPECT_THAT(CallFailure([&] { OleInvoke(echo, "NoSuchOperation"); }), HasSubstr("NoSuchOperation"));
    // Compared as a whole, so the text thrown on the server must arrive with nothing added before
    // or after it.
    EXPECT_EQ(CallFailure([&] { OleInvoke(echo, "Fail"); }), "refused on purpose");
    EXPECT_THAT(CallFailure([&] { OleInvoke(echo, "Swap", {1}); }), HasSubstr("Invalid number of parameters"));
    EXPECT_THAT(CallFailure([&] { OleSet(echo, "NoSuchProperty", 1); }), HasSubstr("NoSuchProperty"));
    // An object of this machine cannot go to the server; nothing is sent.
    EXPECT_THAT(CallFailure([&] { OleInvoke(echo, "Swap", {Variant(std::make_shared<TEchoObject>()), 1}); }),
                HasSubstr("Only objects of the application server"));
    // After five failures on the same object, a good call shows that none of them cost the session
    // or the object.
    EXPECT_EQ(OleInvoke(echo, "Swap", {1, 2}), Variant(u"swapped"));
}

TEST_F(RemoteCalls, ALoginOrProgIdTheServerDoesNotKnowIsRefused)
{
    EXPECT_THAT(ConnectFailure("AppServerTest.Echo", "wrong"), HasSubstr("The user code or the password is wrong"));
    EXPECT_THAT(ConnectFailure("AppServerTest.Missing"), HasSubstr("AppServerTest.Missing"));
    // A good login after both refusals shows that neither harmed the server. Count without
    // arguments gives 0.
    EXPECT_EQ(OleInvoke(Connect(), "Count"), Variant(0));
}

TEST_F(RemoteCalls, LoginsAreLoggedWithTheClientsAddressButNeverThePassword)
{
    ConnectFailure("AppServerTest.Echo", "secret-guess");
    Connect();
    const std::vector<std::string> lines = Logged();
    // Exactly two lines: letting go of the connected object adds none, and no logout comes yet
    // because the installed transport still holds the login.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], ::testing::MatchesRegex("Login refused: \"COST01\" from ipv4:127\\.0\\.0\\.1:[0-9]+"));
    EXPECT_THAT(lines[1], ::testing::StartsWith("Login: \"COST01\" from ipv4:127.0.0.1:"));
    for (const std::string& line : lines) {
        EXPECT_THAT(line, ::testing::Not(HasSubstr("secret-guess")));
        // The comparison respects case, so the user code "COST01" in the line does not match the
        // password "cost01".
        EXPECT_THAT(line, ::testing::Not(HasSubstr("cost01")));
    }
}

TEST_F(RemoteCalls, ACallNamingAnotherUserIsRefusedAndLogged)
{
    // The check goes by the report server's ProgID, which a stand-in serves here.
    RegisterOleFactory("ReportCounterS.dmReportCounter", [] { return std::make_shared<TEchoObject>(); });
    // The object is created while connecting, so the factory can be removed right afterwards. It
    // goes before the checks so that other tests do not find it registered.
    const Variant server = Connect("ReportCounterS.dmReportCounter");
    UnregisterOleFactory("ReportCounterS.dmReportCounter");
    // The second element of the array is the user. "ADMIN" differs from the session's "COST01", so
    // the call is refused before the object sees it; the echo object has no GetPower, and its own
    // error would read differently.
    EXPECT_EQ(CallFailure([&] { OleInvoke(server, "GetPower", {VarArrayOf({u"DEMO", u"ADMIN", u"WKOR52", u""})}); }),
              "GetPower names the user \"ADMIN\", but this session belongs to \"COST01\"");
    EXPECT_THAT(Logged().back(), ::testing::MatchesRegex("Call refused from ipv4:127\\.0\\.0\\.1:[0-9]+: GetPower names the user .*"));
    EXPECT_THAT(CallFailure([&] { OleInvoke(server, "GetPower", {VarArrayOf({u"DEMO", u"COST01", u"WKOR52", u""})}); }),
                ::testing::AllOf(HasSubstr("GetPower"), ::testing::Not(HasSubstr("names the user"))))
        << "the session's own user reaches the object, which has no such operation";
}

TEST_F(RemoteCalls, MalformedRequestsAreRefusedAndTheServerServesOn)
{
    const Variant echo = Connect();
    // A second client with its own channel and session. The bare stub can send values, object
    // numbers and session keys that the transport would not produce.
    const auto channel = grpc::CreateChannel("127.0.0.1:" + std::to_string(port), grpc::InsecureChannelCredentials());
    const auto stub = remote::AppServer::NewStub(channel);
    remote::LoginRequest login;
    login.set_user("COST01");
    login.set_password("cost01");
    remote::LoginReply session;
    {
        // A ClientContext serves a single call, hence a block or lambda of its own for each one
        // here.
        grpc::ClientContext context;
        ASSERT_TRUE(stub->Login(&context, login, &session).ok());
    }
    remote::ObjectReply object;
    {
        grpc::ClientContext context;
        remote::CreateRequest create;
        create.set_session(session.session());
        create.set_prog_id("AppServerTest.Echo");
        ASSERT_TRUE(stub->CreateObject(&context, create, &object).ok());
    }
    const auto invoke = [&](const std::string& sessionKey, std::uint64_t number, const remote::WireVariant& arg) {
        remote::InvokeRequest request;
        request.set_session(sessionKey);
        request.set_object(number);
        request.set_name("Count");
        *request.add_args() = arg;
        remote::InvokeReply reply;
        grpc::ClientContext context;
        return stub->Invoke(&context, request, &reply);
    };
    // An upper bound of 5 with no elements at all: the bounds and the content contradict each
    // other.
    remote::WireVariant badBounds;
    badBounds.set_type(varArray | varVariant);
    badBounds.mutable_array()->add_bounds()->set_high(5);
    remote::WireVariant fine;
    fine.set_type(varInteger);
    fine.set_integer(1);

    EXPECT_EQ(invoke(session.session(), object.object(), badBounds).error_code(), grpc::StatusCode::INVALID_ARGUMENT);
    // A number this session was never given. The session is valid, so the request is at fault; an
    // unknown session, in the next check, is reported as a missing login instead.
    EXPECT_EQ(invoke(session.session(), object.object() + 100, fine).error_code(), grpc::StatusCode::INVALID_ARGUMENT);
    EXPECT_EQ(invoke("no such session", object.object(), fine).error_code(), grpc::StatusCode::UNAUTHENTICATED);
    // The same session and object that were just used in refused requests still work, and so does
    // the other client's connection.
    EXPECT_TRUE(invoke(session.session(), object.object(), fine).ok());
    EXPECT_EQ(OleInvoke(echo, "Count", {1}), Variant(1));
}

TEST_F(RemoteCalls, LettingGoOfTheObjectsEndsTheSession)
{
    Variant echo = Connect();
    Variant child = OleInvoke(echo, "Child");
    EXPECT_EQ(sessions.Count(), 1u);
    // The count is read directly, without polling, so the release must have reached the server by
    // the time the assignment returns. The parent keeps the session open until it too is let go.
    child = Variant();
    EXPECT_EQ(freedObjects, 1);
    echo = Variant();
    EXPECT_EQ(freedObjects, 2);
    EXPECT_EQ(sessions.Count(), 0u);
}

TEST_F(RemoteCalls, TheSessionsOfManyClientsRunSideBySide)
{
    const Variant waiting = Connect();
    const Variant opening = Connect();
    // If the server ran one call at a time, this one would keep OpenGate out until its wait ran
    // out and gave false. Either order of arrival gives true otherwise, because the gate stays
    // open.
    auto waited = std::async(std::launch::async, [&] { return OleInvoke(waiting, "WaitAtGate"); });
    OleInvoke(opening, "OpenGate");
    EXPECT_EQ(waited.get(), Variant(true)) << "one client's call held up another's";

    std::vector<std::future<Variant>> counts;
    // The loop variable is captured by value, since it changes while the thread runs. Client 3,
    // for example, sends three arguments and expects 3; client 0 sends none and expects 0.
    for (int client = 0; client < 8; ++client)
        counts.push_back(std::async(std::launch::async, [&, client] {
            // The transport is a temporary that ends with this statement; the connection it made
            // keeps what it needs of the login.
            const Variant echo = remote::TGrpcAppServerTransport(Options()).Connect("127.0.0.1", port, "AppServerTest.Echo");
            std::vector<Variant> args(static_cast<std::size_t>(client), Variant(client));
            return OleInvoke(echo, "Count", args);
        }));
    for (int client = 0; client < 8; ++client)
        EXPECT_EQ(counts[static_cast<std::size_t>(client)].get(), Variant(client));
}

// A client of the service's own calls, without the transport.
struct TRawClient {
    // The stub is made from the member, not from the parameter, which has been moved from by then.
    // This relies on Channel being declared before Stub.
    explicit TRawClient(std::shared_ptr<grpc::Channel> channel)
        : Channel(std::move(channel)), Stub(remote::AppServer::NewStub(Channel))
    {
    }
    explicit TRawClient(int port)
        : TRawClient(grpc::CreateChannel("127.0.0.1:" + std::to_string(port), grpc::InsecureChannelCredentials()))
    {
    }
    grpc::Status Login(const std::string& user, const std::string& password, const std::string& token = {})
    {
        remote::LoginRequest request;
        request.set_user(user);
        request.set_password(password);
        request.set_token(token);
        grpc::ClientContext context;
        // Empties the session and token of the login before, so a refused login leaves none
        // behind. A test that needs an earlier reply has to copy it first.
        Reply.Clear();
        return Stub->Login(&context, request, &Reply);
    }
    void Logout(const std::string& session, const std::string& token = {})
    {
        remote::LogoutRequest request;
        request.set_session(session);
        request.set_token(token);
        remote::Empty reply;
        grpc::ClientContext context;
        // ASSERT needs a function that returns nothing, and a failure here leaves only this
        // function, not the test that called it.
        ASSERT_TRUE(Stub->Logout(&context, request, &reply).ok());
    }
    std::uint64_t Create(const std::string& session)
    {
        remote::CreateRequest request;
        request.set_session(session);
        request.set_prog_id("AppServerTest.Echo");
        remote::ObjectReply reply;
        grpc::ClientContext context;
        // The function returns a value, so it can only use EXPECT. After a failed call the reply
        // is empty and the object number is 0.
        EXPECT_TRUE(Stub->CreateObject(&context, request, &reply).ok());
        return reply.object();
    }

    std::shared_ptr<grpc::Channel> Channel;
    std::unique_ptr<remote::AppServer::Stub> Stub;
    remote::LoginReply Reply;
};

// A Watch call of a session, read on a thread of its own.
class TRawWatch {
public:
    // Blocks until the server sends its first event, which says that the session is watched, or
    // ends the call. Only after an event is a thread started; it reads until the stream closes and
    // then fetches the status.
    TRawWatch(remote::AppServer::Stub& stub, const std::string& session)
    {
        remote::SessionRequest request;
        request.set_session(session);
        reader_ = stub.Watch(&context_, request);
        remote::WatchEvent event;
        attached_ = reader_->Read(&event);
        if (attached_)
            rest_ = std::async(std::launch::async, [this] {
                remote::WatchEvent more;
                while (reader_->Read(&more)) {
                }
                return reader_->Finish();
            });
    }
    ~TRawWatch()
    {
        // Cancelling makes a Watch call that is still open end, so the reading thread stops.
        // Collecting the status afterwards keeps the reader and the context alive until that
        // thread is done with them.
        context_.TryCancel();
        (void)Ended();
    }
    /// Whether the server said it watches the session.
    bool Attached() const { return attached_; }
    /// The status the call ended with; the call must end within ten seconds.
    grpc::Status Ended()
    {
        // The status is kept because neither the future nor the stream can be asked for it twice,
        // and the destructor asks again after a test has done so.
        if (!ended_) {
            if (!attached_) {
                // With no first event the call is already over and no thread was started, so the
                // status is fetched right here.
                ended_ = reader_->Finish();
            } else {
                EXPECT_EQ(rest_.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the Watch call goes on";
                ended_ = rest_.get();
            }
        }
        return *ended_;
    }

private:
    grpc::ClientContext context_;
    std::unique_ptr<grpc::ClientReader<remote::WatchEvent>> reader_;
    bool attached_ = false;
    std::future<grpc::Status> rest_;
    std::optional<grpc::Status> ended_;
};

TEST_F(RemoteCalls, LaterConnectionsLogInWithTheTokenAndTheTransportForgetsThePassword)
{
    const auto transport = std::make_shared<remote::TGrpcAppServerTransport>(Options());
    const Variant first = transport->Connect("127.0.0.1", port, "AppServerTest.Echo");
    const Variant second = transport->Connect("127.0.0.1", port, "AppServerTest.Echo");
    EXPECT_EQ(sessions.Count(), 2u);
    // The first connection spent the password and received a token; the second used the token. The
    // session count of 2 shows that they do not share a session.
    EXPECT_EQ(passwordChecks, 1) << "the second session was opened without the password";
    EXPECT_TRUE(WasLogged("Login with a token: \"COST01\" from ipv4:127.0.0.1:"));

    // Once the token has expired, nothing opens a session: the password is not kept to fall back on.
    clockAhead = std::chrono::hours(2);
    try {
        transport->Connect("127.0.0.1", port, "AppServerTest.Echo");
        ADD_FAILURE() << "an expired login connected";
    } catch (const EOleException& error) {
        EXPECT_EQ(error.Message(), "The login has expired; log in again");
    }
    // Still 1: the refused attempt did not send the password again.
    EXPECT_EQ(passwordChecks, 1);
    EXPECT_EQ(sessions.Count(), 2u) << "nothing opened";
    EXPECT_THAT(CallFailure([&] { OleInvoke(transport->Connect("127.0.0.1", port, "AppServerTest.Echo"), "Count"); }),
                HasSubstr("The login has expired; log in again"));
    EXPECT_EQ(OleInvoke(first, "Count", {1}), Variant(1)) << "sessions opened before go on";
}

TEST_F(RemoteCalls, AWrongPasswordIsTriedOnlyOnce)
{
    const auto transport = std::make_shared<remote::TGrpcAppServerTransport>(Options("wrong"));
    // The same transport connects twice. The first attempt sends the password and is refused; the
    // second has neither token nor password left and reports an expired login, so a client that
    // retries adds only one failure on the server.
    for (const char* expected : {"The user code or the password is wrong", "The login has expired; log in again"}) {
        try {
            transport->Connect("127.0.0.1", port, "AppServerTest.Echo");
            ADD_FAILURE() << "a wrong password connected";
        } catch (const Exception& error) {
            EXPECT_THAT(error.Message(), HasSubstr(expected));
        }
    }
    EXPECT_EQ(passwordChecks, 1);
}

TEST_F(RemoteCalls, AnEmptyPasswordIsAPasswordToo)
{
    // The checker accepts COST03 only with an empty password, so the transport must send it rather
    // than take it for a password that is missing or already used up.
    const Variant echo = remote::TGrpcAppServerTransport(Options("", "COST03")).Connect("127.0.0.1", port, "AppServerTest.Echo");
    EXPECT_EQ(OleInvoke(echo, "Count", {1}), Variant(1));
}

TEST_F(RemoteCalls, TokensAreRefusedWhenExpiredUnknownOfAnotherUserOrLoggedOut)
{
    TRawClient client(port);
    ASSERT_TRUE(client.Login("COST01", "cost01").ok());
    const remote::LoginReply first = client.Reply;
    EXPECT_EQ(first.token().size(), 64u);
    // The expiry travels as seconds since the epoch of the system clock. With a life of one hour
    // it lies 3600 seconds ahead; the 5 allow for whole seconds and the time the test takes.
    const auto expires = std::chrono::system_clock::time_point(std::chrono::seconds(first.token_expires()));
    EXPECT_NEAR(std::chrono::duration<double>(expires - std::chrono::system_clock::now()).count(), 3600, 5);

    ASSERT_TRUE(client.Login("COST01", "", first.token()).ok());
    EXPECT_EQ(client.Reply.token(), "") << "a token login gives no further token";
    EXPECT_EQ(client.Reply.token_expires(), first.token_expires()) << "nor a longer life";
    const std::string byToken = client.Reply.session();

    // The first token has the right length but was never issued. The second is valid, but for
    // COST01, so a token counts only together with its user. Both get the same message, which does
    // not tell the cases apart.
    const struct {
        const char* Name;
        std::string User;
        std::string Token;
    } refused[] = {
        {"an unknown token", "COST01", std::string(64, 'a')},
        {"another user's token", "COST02", first.token()},
    };
    for (const auto& row : refused) {
        const grpc::Status status = client.Login(row.User, "", row.Token);
        EXPECT_EQ(status.error_code(), grpc::StatusCode::UNAUTHENTICATED) << row.Name;
        EXPECT_EQ(status.error_message(), "The login has expired; log in again") << row.Name;
    }
    EXPECT_EQ(sessions.Count(), 2u) << "the refused logins opened nothing";

    // No session is named, only the token. Both sessions end: the one whose password login issued
    // the token and the one opened with it.
    client.Logout({}, first.token());
    EXPECT_EQ(sessions.Count(), 0u) << "the logout of the token ended the sessions it opened";
    EXPECT_EQ(client.Login("COST01", "", first.token()).error_message(), "The login has expired; log in again");

    ASSERT_TRUE(client.Login("COST01", "cost01").ok());
    const std::string token = client.Reply.token();
    // One minute past the token's hour.
    clockAhead = std::chrono::minutes(61);
    EXPECT_EQ(client.Login("COST01", "", token).error_message(), "The login has expired; log in again");
    // One check for each of the two password logins; token logins, accepted or refused, never
    // reach the checker.
    EXPECT_EQ(passwordChecks, 2);
    for (const std::string& line : Logged()) {
        EXPECT_THAT(line, ::testing::Not(HasSubstr(first.token())));
        EXPECT_THAT(line, ::testing::Not(HasSubstr(token)));
    }
}

TEST_F(RemoteCalls, FailedLoginsLockOutWithoutCheckingThePassword)
{
    TRawClient client(port);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(client.Login("COST01", "guess" + std::to_string(i)).error_code(), grpc::StatusCode::UNAUTHENTICATED);
    // The right password after five wrong ones. It is refused all the same, and the count of 5
    // below shows that it was not even compared.
    const grpc::Status locked = client.Login("COST01", "cost01");
    EXPECT_EQ(locked.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
    EXPECT_EQ(locked.error_message(), "Too many failed logins; try again in 15 minutes");
    EXPECT_EQ(passwordChecks, 5) << "a locked-out login spends no hash";
    EXPECT_EQ(sessions.Count(), 0u);
    EXPECT_TRUE(WasLogged("Login refused: \"COST01\" from ipv4:127.0.0.1:"));
    EXPECT_TRUE(WasLogged("locked out for 15 minutes after failed logins"));
    for (const std::string& line : Logged())
        EXPECT_THAT(line, ::testing::Not(HasSubstr("guess")));

    // One minute of the fifteen is left. The few moments the test itself has taken make it
    // slightly less, so the 60 seconds are a rounded-up figure. COST02 has not failed before, so
    // it is the address that counts here.
    clockAhead = std::chrono::minutes(14);
    EXPECT_EQ(client.Login("COST02", "cost02").error_message(), "Too many failed logins; try again in 60 seconds")
        << "the client's address is locked out too";
    // The lock runs from the fifth failure. That this login succeeds shows that the attempts
    // refused in between, the last at fourteen minutes, did not prolong it.
    clockAhead = std::chrono::minutes(15);
    EXPECT_TRUE(client.Login("COST01", "cost01").ok());
}

TEST_F(RemoteCalls, SessionsBeyondTheLimitsAreRefused)
{
    // Three sessions in all and two for one user. The checker accepts any password, so a refusal
    // can only come from these limits.
    appserver::TSessionTable limited(std::chrono::minutes(5), {3, 2});
    appserver::TAppServerService limitedService(
        limited, [](const std::string&, const std::string&) { return true; }, [](const std::string&) {});
    const auto limitedServer = Serve(limitedService);

    TRawClient client(limitedServer->Port);
    ASSERT_TRUE(client.Login("COST01", "x").ok());
    const std::string token = client.Reply.token();
    ASSERT_TRUE(client.Login("COST01", "", token).ok());
    // Both ways of logging in meet the limit: a token does not get a user past it. The two
    // refusals open nothing, which leaves one place for COST02.
    for (const grpc::Status& status : {client.Login("COST01", "x"), client.Login("COST01", "", token)}) {
        EXPECT_EQ(status.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
        EXPECT_EQ(status.error_message(),
                  "The user \"COST01\" has as many sessions as the application server allows (2); close one and try again");
    }
    ASSERT_TRUE(client.Login("COST02", "x").ok());
    // COST03 has no session yet, so it is the total of three that refuses it, and the message
    // names no user.
    const grpc::Status full = client.Login("COST03", "x");
    EXPECT_EQ(full.error_message(), "The application server has as many sessions as it allows (3); try again later");
    EXPECT_EQ(limited.Count(), 3u);
}

TEST_F(RemoteCalls, ALoginThatFindsEveryPasswordCheckBusyIsRefusedAndNotCountedAsFailed)
{
    // The first promise tells the test that COST01's check is running, the second lets that check
    // finish. A promise can be set only once, so COST01 may log in only once in this test.
    std::promise<void> checking;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    appserver::TSessionTable table(std::chrono::minutes(5));
    appserver::TLoginPolicy policy;
    // One check at a time and a wait of only 50 milliseconds make the second login find the server
    // busy. With a single failure allowed, a busy refusal counted as a failure would lock out the
    // next attempt.
    policy.PasswordChecks = 1;
    policy.PasswordCheckWait = std::chrono::milliseconds(50);
    policy.Failures.MaxFailures = 1;
    appserver::TAppServerService busyService(
        table,
        [&](const std::string& user, const std::string&) {
            if (user == "COST01") {
                checking.set_value();
                released.wait();
            }
            return true;
        },
        [](const std::string&) {}, policy);
    const auto busyServer = Serve(busyService);

    TRawClient first(busyServer->Port);
    auto held = std::async(std::launch::async, [&] { return first.Login("COST01", "x"); });
    // Without this wait the second login could get the only place for a check before the first one
    // does.
    checking.get_future().wait();
    TRawClient second(busyServer->Port);
    const grpc::Status busy = second.Login("COST02", "x");
    EXPECT_EQ(busy.error_code(), grpc::StatusCode::RESOURCE_EXHAUSTED);
    EXPECT_EQ(busy.error_message(), "The server is busy with other logins; try again in a moment");
    // Must come before held.get(), since the first login cannot return until its check is
    // released.
    release.set_value();
    EXPECT_TRUE(held.get().ok());
    EXPECT_TRUE(second.Login("COST02", "x").ok()) << "a busy refusal does not lock the user out";
}

TEST_F(RemoteCalls, TheSessionOfAClientThatHasGoneEndsAtOnce)
{
    // A socket pair gives the test both ends of the connection, so it can cut the line without a
    // logout or a cancelled call. gRPC needs such descriptors to be non-blocking.
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sockets), 0);
    grpc::AddInsecureChannelFromFd(server.get(), sockets[0]);
    TRawClient client(grpc::CreateInsecureChannelFromFd("", sockets[1]));
    ASSERT_TRUE(client.Login("COST01", "cost01").ok());
    const std::string session = client.Reply.session();
    // The number is not needed; the object is there so that its release can be counted when the
    // session ends.
    client.Create(session);
    TRawWatch watch(*client.Stub, session);
    ASSERT_TRUE(watch.Attached());
    {
        // A session takes one watcher. The refused call ends here, before the connection is cut,
        // and must not be taken for the client's going.
        TRawWatch again(*client.Stub, session);
        EXPECT_EQ(again.Ended().error_code(), grpc::StatusCode::ALREADY_EXISTS);
    }
    EXPECT_EQ(sessions.Count(), 1u) << "a refused second Watch call leaves the session alone";

    const auto dropped = std::chrono::steady_clock::now();
    ::shutdown(sockets[1], SHUT_RDWR);
    // The server notices the break on its own threads, and the count, the freed object and the log
    // line need not change at the same moment, so they are polled together.
    ASSERT_TRUE(Eventually([&] {
        return sessions.Count() == 0 && freedObjects == 1 && WasLogged("Session of \"COST01\" from ")
               && WasLogged("ended: the client has gone");
    }));
    // The session time-out is five minutes here, so only the broken Watch call can have ended the
    // session this soon.
    EXPECT_LT(std::chrono::steady_clock::now() - dropped, std::chrono::seconds(5)) << "long before the time-out";
}

TEST_F(RemoteCalls, ASessionThatEndsFinishesItsWatch)
{
    TRawClient client(port);
    // Three endings: logout by session, logout by token, and the server ending all its sessions.
    // The second reads the client's reply when it runs, so it uses the token of the login just
    // made.
    const std::function<void(const std::string&)> endings[] = {
        [&](const std::string& session) { client.Logout(session); },
        [&](const std::string&) { client.Logout({}, client.Reply.token()); },
        [&](const std::string&) { sessions.EndAll(); },
    };
    for (const auto& end : endings) {
        ASSERT_TRUE(client.Login("COST01", "cost01").ok());
        const std::string session = client.Reply.session();
        TRawWatch watch(*client.Stub, session);
        ASSERT_TRUE(watch.Attached());
        end(session);
        // The stream closes with an OK status, so a client can tell an ended session from a broken
        // connection. Ended waits for it, as the call closes on another thread.
        EXPECT_TRUE(watch.Ended().ok());
        EXPECT_EQ(sessions.Count(), 0u);
    }
    EXPECT_FALSE(WasLogged("the client has gone")) << "an ending of the server's is no client gone";
    EXPECT_EQ(TRawWatch(*client.Stub, "no such session").Ended().error_code(), grpc::StatusCode::UNAUTHENTICATED);
}

TEST_F(RemoteCalls, TheTokenEndsWhenTheTransportAndItsLastConnectionHaveGone)
{
    auto transport = std::make_shared<remote::TGrpcAppServerTransport>(Options());
    Variant echo = transport->Connect("127.0.0.1", port, "AppServerTest.Echo");
    transport.reset();
    EXPECT_EQ(OleInvoke(echo, "Count", {1}), Variant(1));
    EXPECT_FALSE(WasLogged("Logout:")) << "the connection still uses the login";
    // The log is checked directly afterwards, so the logout must be done when the assignment
    // returns, not some time later.
    echo = Variant();
    EXPECT_TRUE(WasLogged("Logout: \"COST01\" from ipv4:127.0.0.1:"));
    EXPECT_EQ(sessions.Count(), 0u);
}

TEST_F(RemoteCalls, RequestsTheServerCannotServeStayWithTheirCallWhileAnotherClientWorks)
{
    std::atomic<bool> stop{false};
    auto worker = std::async(std::launch::async, [&] {
        const Variant echo = remote::TGrpcAppServerTransport(Options("cost02", "COST02")).Connect("127.0.0.1", port, "AppServerTest.Echo");
        int calls = 0;
        // Makes at least one call even if stop is set early, so a result above 0 means that the
        // calls went right; -1 marks a wrong answer.
        while (!stop || calls == 0) {
            if (OleInvoke(echo, "Count", {calls, 1}) != Variant(2))
                return -1;
            ++calls;
        }
        return calls;
    });

    TRawClient client(port);
    ASSERT_TRUE(client.Login("COST01", "cost01").ok());
    const std::string session = client.Reply.session();
    const std::uint64_t object = client.Create(session);

    // Bytes that are no message of the call, sent to each kind of call.
    grpc::GenericStub generic(client.Channel);
    grpc::CompletionQueue queue;
    const std::string garbage = "\xff\xff\xff\xff\x0f not a message";
    for (const char* method : {"/kv.remote.AppServer/Login", "/kv.remote.AppServer/Invoke", "/kv.remote.AppServer/Watch"}) {
        grpc::ClientContext context;
        // Should the server give no answer, the call ends with DEADLINE_EXCEEDED, which the check
        // below tells apart from a refusal.
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
        grpc::Slice slice(garbage);
        const grpc::ByteBuffer request(&slice, 1);
        auto call = generic.PrepareUnaryCall(&context, method, request, &queue);
        call->StartCall();
        grpc::ByteBuffer reply;
        grpc::Status status;
        call->Finish(&reply, &status, reinterpret_cast<void*>(1));
        void* tag = nullptr;
        bool ok = false;
        // Waits for the one operation started above. The context, reply and status must live until
        // it has completed, so the call is finished within the loop's own pass.
        ASSERT_TRUE(queue.Next(&tag, &ok));
        EXPECT_FALSE(status.ok()) << method;
        EXPECT_NE(status.error_code(), grpc::StatusCode::DEADLINE_EXCEEDED) << method << ": no answer";
    }

    // An array past the limit of elements, one whose bounds promise more than it holds, one
    // nested past the depth limit.
    const auto invoke = [&](const remote::WireVariant& arg) {
        remote::InvokeRequest request;
        request.set_session(session);
        request.set_object(object);
        request.set_name("Count");
        *request.add_args() = arg;
        remote::InvokeReply reply;
        grpc::ClientContext context;
        return client.Stub->Invoke(&context, request, &reply);
    };
    remote::WireVariant oversized;
    oversized.set_type(varArray | varVariant);
    remote::WireBound& bound = *oversized.mutable_array()->add_bounds();
    // With a lower bound of 0 this means MaxElements + 1 elements, and the loop adds exactly that
    // many. Bounds and content agree, so only the limit is broken.
    bound.set_high(static_cast<int>(remote::TWireLimits{}.MaxElements));
    for (std::size_t i = 0; i <= remote::TWireLimits{}.MaxElements; ++i)
        oversized.mutable_array()->add_elements()->set_type(varEmpty);
    remote::WireVariant promising;
    promising.set_type(varArray | varVariant);
    // Promises about two billion elements and holds none. It must be refused by comparing the two,
    // not by first making room for what the bounds say.
    promising.mutable_array()->add_bounds()->set_high(2000000000);
    remote::WireVariant deep;
    remote::WireVariant* level = &deep;
    // Builds MaxDepth + 1 arrays, each holding just the next one; an upper bound of 0 means one
    // element. The pointer ends at the innermost element, which becomes an integer, so the depth
    // is all that is wrong.
    for (int i = 0; i <= remote::TWireLimits{}.MaxDepth; ++i) {
        level->set_type(varArray | varVariant);
        level->mutable_array()->add_bounds()->set_high(0);
        level = level->mutable_array()->add_elements();
    }
    level->set_type(varInteger);
    for (const remote::WireVariant* arg : {&oversized, &promising, &deep}) {
        const grpc::Status status = invoke(*arg);
        EXPECT_EQ(status.error_code(), grpc::StatusCode::INVALID_ARGUMENT) << status.error_message();
        EXPECT_FALSE(status.error_message().empty());
    }

    // A ProgID the server does not know, an operation the object does not have.
    {
        remote::CreateRequest request;
        request.set_session(session);
        request.set_prog_id("AppServerTest.Missing");
        remote::ObjectReply reply;
        grpc::ClientContext context;
        const grpc::Status status = client.Stub->CreateObject(&context, request, &reply);
        EXPECT_EQ(status.error_code(), grpc::StatusCode::NOT_FOUND);
        EXPECT_THAT(status.error_message(), HasSubstr("AppServerTest.Missing"));
    }
    {
        remote::InvokeRequest request;
        request.set_session(session);
        request.set_object(object);
        request.set_name("NoSuchOperation");
        remote::InvokeReply reply;
        grpc::ClientContext context;
        // The call itself succeeds and the error is carried in the reply, since the object was
        // reached and refused. A ProgID that is not known fails the call instead.
        EXPECT_TRUE(client.Stub->Invoke(&context, request, &reply).ok());
        EXPECT_THAT(reply.error().message(), HasSubstr("NoSuchOperation"));
    }

    // Stopped only now, so that the other client was at work while the bad requests were handled.
    stop = true;
    EXPECT_GT(worker.get(), 0) << "the other client's calls went wrong";
    remote::WireVariant fine;
    fine.set_type(varInteger);
    fine.set_integer(7);
    const grpc::Status served = invoke(fine);
    EXPECT_TRUE(served.ok()) << "the session itself serves on: " << served.error_message();
}

class IdleSessions : public RemoteCalls {
protected:
    // A time-out of 200 milliseconds, so that a session becomes idle within the ten seconds
    // Eventually allows.
    IdleSessions() : RemoteCalls(std::chrono::milliseconds(200)) {}
};

TEST_F(IdleSessions, AnIdleSessionEndsAndFreesItsObjects)
{
    const Variant echo = Connect();
    const Variant child = OleInvoke(echo, "Child");
    // The client still holds both objects, so only the idle time-out can have freed them.
    ASSERT_TRUE(Eventually([&] { return freedObjects == 2; }));
    EXPECT_EQ(sessions.Count(), 0u);
    // The connection opens a new session with its login's token and makes its object there again;
    // an object a call gave back is gone with the old session.
    EXPECT_EQ(OleInvoke(echo, "Count", {1, 2}), Variant(2));
    EXPECT_TRUE(WasLogged("Login with a token: \"COST01\""));
    // The new session was opened with the token, so the password was checked only for the first
    // login.
    EXPECT_EQ(passwordChecks, 1);
    EXPECT_THAT(CallFailure([&] { OleInvoke(child, "Count"); }), HasSubstr("has ended; open the connection again"));
}

} // namespace

namespace {

// No server is started: the transport has to refuse on its options and the host before it talks to
// anyone. The first two cases ask for plain text to other machines; the last two ask for TLS
// without a usable CA certificate, which is refused even for loopback.
TEST(GrpcTransport, RefusesToConnectWithoutTlsOrATrustedCa)
{
    struct TCase {
        bool PlainText;
        std::string Host;
        std::string Ca;
        std::string Message;
    };
    const std::vector<TCase> cases = {
        {true, "reports.example", "", "Plain text connections are only allowed to this machine, not to reports.example"},
        {true, "10.0.0.5", "", "not to 10.0.0.5"},
        {false, "127.0.0.1", "", "No CA certificate is configured"},
        {false, "127.0.0.1", "/nonexistent/ca.crt", "The CA certificate file \"/nonexistent/ca.crt\" cannot be read"},
    };
    for (const TCase& c : cases) {
        remote::TGrpcTransportOptions options;
        options.PlainText = c.PlainText;
        options.CaCertificateFile = c.Ca;
        try {
            remote::TGrpcAppServerTransport(options).Connect(c.Host, 211, "AppServerTest.Echo");
            ADD_FAILURE() << c.Host << " connected";
        } catch (const ESocketConnectionError& error) {
            EXPECT_THAT(error.Message(), HasSubstr(c.Message));
        }
    }
}

} // namespace
