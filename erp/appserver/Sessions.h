#pragma once
// The sessions of the application server: one per login, each with its own worker thread on
// which its server objects are made, called and freed (database connections belong to the
// thread that opened them), so the sessions of many clients run side by side while the calls
// of one session run one after another. A session ends when its client logs out, or when no
// call came for the session time-out; ending frees its objects.
#include "erp/appserver/SessionWorker.h"
#include "platform/net/remote/VariantWire.h"
#include "platform/ole/Dispatch.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kv::appserver {

/// A call for a session that does not exist (never did, logged out, or timed out).
class EUnknownSessionError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EUnknownSessionError"; }
};

class TSession final : public remote::TWireObjects {
public:
    explicit TSession(std::string user) : user_(std::move(user)) {}
    ~TSession();

    const std::string& User() const { return user_; }
    TSessionWorker& Worker() { return worker_; }

    // On the worker thread only:
    /// A new object of progId, by its number in the session.
    std::uint64_t Create(const std::string& progId);
    /// The object of that number and the ProgID it was made by ("" for one a call gave back).
    /// Raises remote::EWireError for a number the session does not hold.
    DispatchPtr Object(std::uint64_t number) const;
    const std::string& ProgIdOf(std::uint64_t number) const;
    void Free(std::uint64_t number);

    std::uint64_t NumberOf(const DispatchPtr& object) override;
    DispatchPtr ObjectOf(std::uint64_t number) override { return Object(number); }

private:
    struct TEntry {
        DispatchPtr Object;
        std::string ProgId;
    };
    std::uint64_t add(DispatchPtr object, std::string progId);

    std::string user_;
    std::map<std::uint64_t, TEntry> objects_;
    std::uint64_t lastNumber_ = 0;
    TSessionWorker worker_;
};

class TSessionTable {
public:
    explicit TSessionTable(std::chrono::milliseconds timeout);
    ~TSessionTable();

    /// A new session of the user and its key.
    std::string Open(const std::string& user);
    /// The session of the key, marked used now. Raises EUnknownSessionError.
    std::shared_ptr<TSession> Find(const std::string& key);
    /// Ends the session of the key; nothing when there is none.
    void End(const std::string& key);
    std::size_t Count() const;

private:
    void reapIdle();

    struct TEntry {
        std::shared_ptr<TSession> Session;
        std::chrono::steady_clock::time_point LastUsed;
    };
    const std::chrono::milliseconds timeout_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::map<std::string, TEntry> sessions_;
    std::thread reaper_;
};

} // namespace kv::appserver
