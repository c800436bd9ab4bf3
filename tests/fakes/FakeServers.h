#pragma once
// The outside world of one test: the work-center manager with its counter, validator and lookup
// window, the report application server, the queue manager and the browser object, each registered as the in-process factory of its
// ProgID while this object lives. Creating a ProgID hands out the very double the test holds,
// so that what the module does to it can be checked afterwards. One FakeServers at a time.
//
//     kvtest::FakeServers servers;
//     servers.Manager->SetMessage("E", "000038", "参数不足");
//     servers.Validator->SetCheckValue("ADMMB", "01", {"WKOR52"}, kv::VarArrayOf({...}));
//     controller->Manager = servers.ManagerObject();
//     ...
//     EXPECT_EQ(servers.ReportServer->CallsOf("Request")[0].Args[0], expectedConditions);
#include "tests/fakes/FakeManager.h"
#include "tests/fakes/FakeReportServer.h"
#include "tests/fakes/FakeViewers.h"

#include <map>
#include <memory>
#include <string>

namespace kvtest {

inline constexpr const char* kManagerProgId = "VarlenWorkCenter.Manager";
inline constexpr const char* kReportServerProgId = "ReportCounterS.dmReportCounter";
inline constexpr const char* kQueueManagerProgId = "QueueManagerC.Class1";
inline constexpr const char* kBrowserProgId = "InternetExplorer.Application";

class FakeServers {
public:
    /// Makes the doubles, the manager handing out the counter, validator and lookup window, and
    /// registers the manager, the report server, the queue manager and the browser under their
    /// ProgIDs.
    FakeServers();
    /// Unregisters the ProgIDs and forgets every recorded call (recorded arguments may hold the
    /// doubles themselves).
    ~FakeServers();
    FakeServers(const FakeServers&) = delete;
    FakeServers& operator=(const FakeServers&) = delete;

    /// The manager as a host hands it to the controller.
    kv::Variant ManagerObject() const { return kv::Variant(Manager); }

    /// How many times progId (one of the four above) was created.
    int Creations(const std::string& progId) const;
    /// From now on creating progId raises a server error carrying message; an empty message
    /// lets the creation work again.
    void FailCreation(const std::string& progId, const std::string& message);

    std::shared_ptr<FakeManager> Manager;
    std::shared_ptr<FakeCounter> Counter;
    std::shared_ptr<FakeValidator> Validator;
    std::shared_ptr<FakeLookupWindow> LookupWindow;
    std::shared_ptr<FakeReportServer> ReportServer;
    std::shared_ptr<FakeQueueManager> QueueManager;
    std::shared_ptr<FakeBrowser> Browser;

private:
    void Register(const std::string& progId, kv::DispatchPtr object);

    std::map<std::string, int> creations_;            // by lower-case ProgID
    std::map<std::string, std::string> failures_;     // by lower-case ProgID
};

} // namespace kvtest
