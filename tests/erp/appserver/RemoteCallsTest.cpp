// Server objects called through the socket connection and the application server's service, in
// this process on loopback: arguments written by the server come back, properties and objects
// the server gives travel, failures stay with their call, and sessions free their objects.
#include "erp/appserver/AppServerService.h"
#include "platform/net/SocketConnection.h"
#include "platform/net/remote/GrpcTransport.h"
#include "platform/ole/ComObj.h"

#include <grpcpp/grpcpp.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace kv;
using ::testing::HasSubstr;

std::atomic<int> freedObjects{0};

// A gate one client's call waits at until another client's call opens it.
struct TGate {
    std::mutex Mutex;
    std::condition_variable Opened;
    bool Open = false;
};
TGate gate;

class TEchoObject : public DispatchObject {
public:
    TEchoObject() : DispatchObject("AppServerTest.Echo")
    {
        AddMethod("Swap", [](std::vector<Variant>& args) {
            std::swap(args[0], args[1]);
            return Variant(u"swapped");
        }, 2);
        AddMethod("Child", [](std::vector<Variant>&) { return Variant(std::make_shared<TEchoObject>()); }, 0);
        AddMethod("Fail", [](std::vector<Variant>&) -> Variant { throw Exception("refused on purpose"); }, 0);
        AddMethod("Count", [](std::vector<Variant>& args) { return Variant(static_cast<int>(args.size())); });
        AddMethod("WaitAtGate", [](std::vector<Variant>&) {
            std::unique_lock lock(gate.Mutex);
            return Variant(gate.Opened.wait_for(lock, std::chrono::seconds(10), [] { return gate.Open; }));
        }, 0);
        AddMethod("OpenGate", [](std::vector<Variant>&) {
            {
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

const bool registered = (RegisterOleFactory("AppServerTest.Echo", [] { return std::make_shared<TEchoObject>(); }), true);

class RemoteCalls : public ::testing::Test {
protected:
    RemoteCalls() : RemoteCalls(std::chrono::minutes(5)) {}
    explicit RemoteCalls(std::chrono::milliseconds sessionTimeout)
        : sessions(sessionTimeout),
          service(
              sessions,
              [](const std::string& user, const std::string& password) {
                  return user == "COST01" && password == "cost01";
              },
              [this](const std::string& line) {
                  std::lock_guard lock(logMutex);
                  logged.push_back(line);
              })
    {
        (void)registered;
        grpc::ServerBuilder builder;
        builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
        builder.RegisterService(&service);
        server = builder.BuildAndStart();
        freedObjects = 0;
    }
    ~RemoteCalls() override
    {
        SetAppServerTransport(nullptr);
        server->Shutdown();
    }

    static remote::TGrpcTransportOptions Options(const std::string& password = "cost01")
    {
        remote::TGrpcTransportOptions options;
        options.UserCode = "COST01";
        options.Password = password;
        options.PlainText = true;
        options.CallTimeout = std::chrono::seconds(10);
        return options;
    }
    /// The server object through a socket connection, as the forms open it.
    Variant Connect(const std::string& progId = "AppServerTest.Echo", const std::string& password = "cost01")
    {
        SetAppServerTransport(std::make_shared<remote::TGrpcAppServerTransport>(Options(password)));
        TSocketConnection connection(nullptr);
        connection.SetName("MainMidas");
        connection.SetHost("127.0.0.1");
        connection.SetPort(port);
        connection.SetServerName(progId);
        connection.Open();
        return connection.AppServer();
    }
    std::string ConnectFailure(const std::string& progId, const std::string& password = "cost01")
    {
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
        std::lock_guard lock(logMutex);
        return logged;
    }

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
    Variant grid = VarArrayCreate({1, 2}, {0, 1});
    grid(2, 1) = VarArrayOf({u"nested", 3.5});
    std::vector<Variant> args = {grid, Variant(u"text")};
    EXPECT_EQ(OleInvoke(echo, "Swap", args), Variant(u"swapped"));
    EXPECT_EQ(args[0], Variant(u"text"));
    EXPECT_EQ(args[1], grid);
    EXPECT_EQ(OleInvoke(echo, "count", {1, 2, 3}), Variant(3));
}

TEST_F(RemoteCalls, PropertiesAndObjectsTheServerGivesTravel)
{
    const Variant echo = Connect();
    EXPECT_EQ(OleGet(echo, "Caption"), Variant(u"first"));
    OleSet(echo, "Caption", Variant(u"second"));
    EXPECT_EQ(OleGet(echo, "caption"), Variant(u"second"));

    const Variant child = OleInvoke(echo, "Child");
    ASSERT_TRUE(child.IsDispatch());
    EXPECT_EQ(OleGet(child, "Caption"), Variant(u"first"));
    std::vector<Variant> args = {child, 1};
    OleInvoke(echo, "Swap", args);
    EXPECT_EQ(args[1].AsDispatch(), child.AsDispatch()) << "the same server object comes back as the same object";
}

TEST_F(RemoteCalls, AFailureStaysWithItsCall)
{
    const Variant echo = Connect();
    EXPECT_THAT(CallFailure([&] { OleInvoke(echo, "NoSuchOperation"); }), HasSubstr("NoSuchOperation"));
    EXPECT_EQ(CallFailure([&] { OleInvoke(echo, "Fail"); }), "refused on purpose");
    EXPECT_THAT(CallFailure([&] { OleInvoke(echo, "Swap", {1}); }), HasSubstr("Invalid number of parameters"));
    EXPECT_THAT(CallFailure([&] { OleSet(echo, "NoSuchProperty", 1); }), HasSubstr("NoSuchProperty"));
    // An object of this machine cannot go to the server; nothing is sent.
    EXPECT_THAT(CallFailure([&] { OleInvoke(echo, "Swap", {Variant(std::make_shared<TEchoObject>()), 1}); }),
                HasSubstr("Only objects of the application server"));
    EXPECT_EQ(OleInvoke(echo, "Swap", {1, 2}), Variant(u"swapped"));
}

TEST_F(RemoteCalls, ALoginOrProgIdTheServerDoesNotKnowIsRefused)
{
    EXPECT_THAT(ConnectFailure("AppServerTest.Echo", "wrong"), HasSubstr("The user code or the password is wrong"));
    EXPECT_THAT(ConnectFailure("AppServerTest.Missing"), HasSubstr("AppServerTest.Missing"));
    EXPECT_EQ(OleInvoke(Connect(), "Count"), Variant(0));
}

TEST_F(RemoteCalls, LoginsAreLoggedWithTheClientsAddressButNeverThePassword)
{
    ConnectFailure("AppServerTest.Echo", "secret-guess");
    Connect();
    const std::vector<std::string> lines = Logged();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], ::testing::MatchesRegex("Login refused: \"COST01\" from ipv4:127\\.0\\.0\\.1:[0-9]+"));
    EXPECT_THAT(lines[1], ::testing::StartsWith("Login: \"COST01\" from ipv4:127.0.0.1:"));
    for (const std::string& line : lines) {
        EXPECT_THAT(line, ::testing::Not(HasSubstr("secret-guess")));
        EXPECT_THAT(line, ::testing::Not(HasSubstr("cost01")));
    }
}

TEST_F(RemoteCalls, ACallNamingAnotherUserIsRefusedAndLogged)
{
    // The check goes by the report server's ProgID, which a stand-in serves here.
    RegisterOleFactory("ReportCounterS.dmReportCounter", [] { return std::make_shared<TEchoObject>(); });
    const Variant server = Connect("ReportCounterS.dmReportCounter");
    UnregisterOleFactory("ReportCounterS.dmReportCounter");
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
    const auto channel = grpc::CreateChannel("127.0.0.1:" + std::to_string(port), grpc::InsecureChannelCredentials());
    const auto stub = remote::AppServer::NewStub(channel);
    remote::LoginRequest login;
    login.set_user("COST01");
    login.set_password("cost01");
    remote::LoginReply session;
    {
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
    remote::WireVariant badBounds;
    badBounds.set_type(varArray | varVariant);
    badBounds.mutable_array()->add_bounds()->set_high(5);
    remote::WireVariant fine;
    fine.set_type(varInteger);
    fine.set_integer(1);

    EXPECT_EQ(invoke(session.session(), object.object(), badBounds).error_code(), grpc::StatusCode::INVALID_ARGUMENT);
    EXPECT_EQ(invoke(session.session(), object.object() + 100, fine).error_code(), grpc::StatusCode::INVALID_ARGUMENT);
    EXPECT_EQ(invoke("no such session", object.object(), fine).error_code(), grpc::StatusCode::UNAUTHENTICATED);
    EXPECT_TRUE(invoke(session.session(), object.object(), fine).ok());
    EXPECT_EQ(OleInvoke(echo, "Count", {1}), Variant(1));
}

TEST_F(RemoteCalls, LettingGoOfTheObjectsEndsTheSession)
{
    Variant echo = Connect();
    Variant child = OleInvoke(echo, "Child");
    EXPECT_EQ(sessions.Count(), 1u);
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
    auto waited = std::async(std::launch::async, [&] { return OleInvoke(waiting, "WaitAtGate"); });
    OleInvoke(opening, "OpenGate");
    EXPECT_EQ(waited.get(), Variant(true)) << "one client's call held up another's";

    std::vector<std::future<Variant>> counts;
    for (int client = 0; client < 8; ++client)
        counts.push_back(std::async(std::launch::async, [&, client] {
            const Variant echo = remote::TGrpcAppServerTransport(Options()).Connect("127.0.0.1", port, "AppServerTest.Echo");
            std::vector<Variant> args(static_cast<std::size_t>(client), Variant(client));
            return OleInvoke(echo, "Count", args);
        }));
    for (int client = 0; client < 8; ++client)
        EXPECT_EQ(counts[static_cast<std::size_t>(client)].get(), Variant(client));
}

class IdleSessions : public RemoteCalls {
protected:
    IdleSessions() : RemoteCalls(std::chrono::milliseconds(200)) {}
};

TEST_F(IdleSessions, AnIdleSessionEndsAndFreesItsObjects)
{
    const Variant echo = Connect();
    const Variant child = OleInvoke(echo, "Child");
    ASSERT_TRUE(Eventually([&] { return freedObjects == 2; }));
    EXPECT_EQ(sessions.Count(), 0u);
    EXPECT_THAT(CallFailure([&] { OleInvoke(echo, "Count"); }), HasSubstr("The session has ended"));
}

} // namespace

namespace {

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
