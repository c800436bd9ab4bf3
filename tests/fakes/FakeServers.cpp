/*
 * Builds the set of doubles for one test and makes four of them creatable by ProgID. The counter,
 * validator and lookup window get no ProgID here and are reached through the manager. Each
 * registered factory looks up a planned failure, counts the creation and hands out the shared
 * double, so repeated creations give the same object.
 */
#include "tests/fakes/FakeServers.h"

#include "platform/ole/ComObj.h"
#include "platform/os/StrUtils.h"

namespace kvtest {

FakeServers::FakeServers()
    : Manager(std::make_shared<FakeManager>()),
      Counter(std::make_shared<FakeCounter>()),
      Validator(std::make_shared<FakeValidator>()),
      LookupWindow(std::make_shared<FakeLookupWindow>()),
      ReportServer(std::make_shared<FakeReportServer>()),
      QueueManager(std::make_shared<FakeQueueManager>()),
      Browser(std::make_shared<FakeBrowser>())
{
    // The manager shares these pointers, so resetting one on the manager leaves the member here
    // intact.
    Manager->Counter = Counter;
    Manager->Validator = Validator;
    Manager->LookupWindow = LookupWindow;
    Register(kManagerProgId, Manager);
    Register(kReportServerProgId, ReportServer);
    Register(kQueueManagerProgId, QueueManager);
    Register(kBrowserProgId, Browser);
}

FakeServers::~FakeServers()
{
    // The factories hold a raw this pointer, so they have to be gone before the maps they use are
    // destroyed.
    kv::UnregisterOleFactory(kManagerProgId);
    kv::UnregisterOleFactory(kReportServerProgId);
    kv::UnregisterOleFactory(kQueueManagerProgId);
    kv::UnregisterOleFactory(kBrowserProgId);
    // A logged argument that refers to a double could keep it alive through its own log; emptying
    // the logs breaks such a cycle.
    for (FakeObject* fake : {static_cast<FakeObject*>(Manager.get()), static_cast<FakeObject*>(Counter.get()),
                             static_cast<FakeObject*>(Validator.get()),
                             static_cast<FakeObject*>(LookupWindow.get()),
                             static_cast<FakeObject*>(ReportServer.get()),
                             static_cast<FakeObject*>(QueueManager.get()), static_cast<FakeObject*>(Browser.get())})
        fake->ClearCalls();
}

void FakeServers::Register(const std::string& progId, kv::DispatchPtr object)
{
    const std::string key = kv::LowerCase(progId);
    kv::RegisterOleFactory(progId, [this, key, object]() -> kv::DispatchPtr {
        // A planned failure raises before the counter moves, so Creations counts only successful
        // creations.
        const auto failure = failures_.find(key);
        if (failure != failures_.end())
            throw kv::Exception(failure->second);
        ++creations_[key];
        return object;
    });
}

int FakeServers::Creations(const std::string& progId) const
{
    const auto found = creations_.find(kv::LowerCase(progId));
    return found == creations_.end() ? 0 : found->second;
}

void FakeServers::FailCreation(const std::string& progId, const std::string& message)
{
    if (message.empty())
        failures_.erase(kv::LowerCase(progId));
    else
        failures_[kv::LowerCase(progId)] = message;
}

} // namespace kvtest
