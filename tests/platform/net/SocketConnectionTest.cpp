// The socket connection to an application server: what opening needs, the broker that names the
// machine, the installed transport and its failures, closing, and reading both components from a
// form description.
#include "platform/net/SocketConnection.h"

#include "platform/ole/Dispatch.h"
#include "platform/ui/FormReader.h"
#include "platform/ui/Forms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Stands in for the network: it notes each request as host:port/server, then throws Failure if one
// is set, or else returns Answer.
class FakeTransport : public TAppServerTransport {
public:
    Variant Connect(const std::string& host, int port, const std::string& serverName) override
    {
        // Noted before the failure check, so a refused attempt leaves an entry too.
        Requests.push_back(host + ":" + std::to_string(port) + "/" + serverName);
        if (!Failure.empty())
            throw std::runtime_error(Failure);
        return Answer;
    }
    std::vector<std::string> Requests;
    std::string Failure;
    Variant Answer = Variant(std::make_shared<DispatchObject>("ReportCounterS.dmReportCounter"));
};

// Gives each test a connection with name, server name and host set, but installs no transport;
// tests that need one do so themselves.
class SocketConnectionTest : public ::testing::Test {
protected:
    SocketConnectionTest()
    {
        connection = new TSocketConnection(&owner);
        connection->SetName("MainMidas");
        connection->SetServerName("ReportCounterS.dmReportCounter");
        connection->SetHost("reports.example");
    }
    // The installed transport is shared by the whole program, so it is taken away here; otherwise
    // the test that expects none would depend on the order of the tests.
    ~SocketConnectionTest() override { SetAppServerTransport(nullptr); }

    /// The message Open raises; fails the test when it raises none.
    std::string OpenFailure()
    {
        // Only ESocketConnectionError is caught. A std::runtime_error from the transport that came
        // through unconverted would escape and fail the test.
        try {
            connection->Open();
        } catch (const ESocketConnectionError& error) {
            return error.Message();
        }
        ADD_FAILURE() << "no error";
        return {};
    }

    TComponent owner{nullptr};
    TSocketConnection* connection = nullptr;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
};

TEST_F(SocketConnectionTest, ANewConnectionIsClosedOnTheDefaultPort)
{
    const TSocketConnection fresh(nullptr);
    EXPECT_FALSE(fresh.Connected());
    EXPECT_EQ(fresh.Port(), 211);
    EXPECT_TRUE(fresh.SupportCallbacks());
    EXPECT_TRUE(fresh.AppServer().IsEmpty());
}

TEST_F(SocketConnectionTest, OpeningFailsAtOnceWithoutWhatItNeeds)
{
    // Server name and host are set here, so the transport is the one thing lacking; 211 is the
    // default port.
    EXPECT_EQ(OpenFailure(),
              "Cannot connect to ReportCounterS.dmReportCounter on reports.example:211: no transport to remote servers is installed");
    SetAppServerTransport(transport);
    connection->SetHost("");
    // The fixture sets no broker, so an empty host leaves nothing that could name the machine.
    EXPECT_EQ(OpenFailure(), "MainMidas: no server machine is set");
    connection->SetHost("reports.example");
    connection->SetServerName("");
    EXPECT_EQ(OpenFailure(), "MainMidas: no server name is set");
    // Both settings are checked before the transport is asked, so the two failed attempts left no
    // request.
    EXPECT_TRUE(transport->Requests.empty());
    EXPECT_FALSE(connection->Connected());
    EXPECT_TRUE(connection->AppServer().IsEmpty());
}

TEST_F(SocketConnectionTest, OpeningMakesTheRemoteObjectTheServerAndClosingForgetsIt)
{
    SetAppServerTransport(transport);
    connection->SetPort(2110);
    // SetConnected(true) opens just as Open does, so the Open further down meets a connection that
    // is already open and must add no second request.
    connection->SetConnected(true);
    EXPECT_TRUE(connection->Connected());
    EXPECT_EQ(connection->AppServer(), transport->Answer);
    connection->Open();
    EXPECT_THAT(transport->Requests, ElementsAre("reports.example:2110/ReportCounterS.dmReportCounter"))
        << "an open connection is not opened again";
    connection->SetConnected(false);
    EXPECT_FALSE(connection->Connected());
    EXPECT_TRUE(connection->AppServer().IsEmpty());
}

TEST_F(SocketConnectionTest, ATransportFailureOrAnswerWithoutAnObjectLeavesItClosed)
{
    SetAppServerTransport(transport);
    transport->Failure = "connection refused";
    // The transport's own text is appended after the server name, host and port.
    EXPECT_EQ(OpenFailure(), "Cannot connect to ReportCounterS.dmReportCounter on reports.example:211: connection refused");
    transport->Failure.clear();
    // Here Connect returns normally, but with a string instead of an object; Open must treat that
    // as a failure and not keep the string as the server.
    transport->Answer = Variant("ERROR");
    EXPECT_THAT(OpenFailure(), HasSubstr("the server gave no object"));
    EXPECT_FALSE(connection->Connected());
    EXPECT_TRUE(connection->AppServer().IsEmpty());
}

TEST_F(SocketConnectionTest, AServerObjectMadeOnThisMachineOutlivesClosing)
{
    const Variant local(std::make_shared<DispatchObject>("local"));
    // The object is set directly, without opening. Close drops an object that came from the
    // transport, as tested above, but must leave this one in place.
    connection->SetAppServer(local);
    connection->Close();
    EXPECT_EQ(connection->AppServer(), local);
}

TEST_F(SocketConnectionTest, WithoutAHostTheBrokersFirstEnabledServerIsUsed)
{
    SetAppServerTransport(transport);
    auto* broker = new TSimpleObjectBroker(&owner);
    // The disabled server is added first, so simply taking the first item would ask for
    // down.example and fail the test.
    TServerItem* off = broker->Servers()->Add();
    off->SetComputerName("down.example");
    off->SetEnabled(false);
    TServerItem* on = broker->Servers()->Add();
    on->SetComputerName("up.example");
    on->SetPort(3000);
    // The fixture's host has to be cleared, because the broker is tested as the source of the
    // machine only when no host is set. The port then comes from the chosen item too: 3000, not
    // the connection's 211.
    connection->SetHost("");
    connection->SetObjectBroker(broker);
    connection->Open();
    EXPECT_THAT(transport->Requests, ElementsAre("up.example:3000/ReportCounterS.dmReportCounter"));
    // The connection still refers to the broker at this point and must drop its pointer, or it
    // would be left with a dangling one.
    delete broker;
    EXPECT_EQ(connection->ObjectBroker(), nullptr) << "a freed broker is forgotten";
}

TEST(SocketConnectionDescription, BothComponentsAreReadFromAFormDescription)
{
    TForm* form = Create<TForm>(nullptr);
    TFormReader reader(form);
    // ObjectBroker is written as a component name and must end up as a pointer to the broker
    // described above it. SupportCallbacks is given as False because True is the default, so a
    // property that was skipped would show.
    reader.Read("object frmServer: TForm\n"
                "  object ObjBroker: TSimpleObjectBroker\n"
                "    Servers = <\n"
                "      item\n"
                "        ComputerName = 'up.example'\n"
                "        Port = 3000\n"
                "      end>\n"
                "  end\n"
                "  object MainMidas: TSocketConnection\n"
                "    Host = 'reports.example'\n"
                "    ServerName = 'ReportCounterS.dmReportCounter'\n"
                "    ObjectBroker = ObjBroker\n"
                "    SupportCallbacks = False\n"
                "  end\n"
                "end\n",
                "frmServer.dfm");
    reader.Finish();
    auto* connection = qobject_cast<TSocketConnection*>(form->FindComponent("MainMidas"));
    auto* broker = qobject_cast<TSimpleObjectBroker*>(form->FindComponent("ObjBroker"));
    // These assertions end the test before a null pointer is used below; qobject_cast gives null
    // for a missing component as well as for one of another class.
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(broker, nullptr);
    EXPECT_EQ(connection->Host(), "reports.example");
    EXPECT_EQ(connection->ServerName(), "ReportCounterS.dmReportCounter");
    EXPECT_EQ(connection->ObjectBroker(), broker);
    EXPECT_FALSE(connection->SupportCallbacks());
    ASSERT_NE(broker->ChooseServer(), nullptr);
    EXPECT_EQ(broker->ChooseServer()->ComputerName(), "up.example");
    EXPECT_EQ(broker->ChooseServer()->Port(), 3000);
    form->Free();
}

} // namespace
