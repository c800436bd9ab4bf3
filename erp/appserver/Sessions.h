#pragma once
// The sessions of the application server: one per login, each with its own worker thread on
// which its server objects are made, called and freed (database connections belong to the
// thread that opened them), so the sessions of many clients run side by side while the calls
// of one session run one after another. A session ends when its client logs out (itself, or
// the login it was opened by), when its client has gone (Abandon: ended at once by the table's
// own thread), or when no call came for the session time-out; ending frees its objects and
// tells the session's watcher. The table holds at most MaxSessions sessions, and at most
// MaxSessionsPerUser of one user; Open refuses more with ESessionLimitError.
#include "erp/appserver/SessionWorker.h"
#include "platform/net/remote/VariantWire.h"
#include "platform/ole/Dispatch.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv::appserver {

/// A call for a session that does not exist (never did, logged out, or timed out).
class EUnknownSessionError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EUnknownSessionError"; }
};

/// A session beyond the limits of the table.
class ESessionLimitError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "ESessionLimitError"; }
};

struct TSessionLimits {
    std::size_t MaxSessions = 1000;
    std::size_t MaxSessionsPerUser = 100;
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
    /// Called once when a watched session ends, on the thread that ends it.
    using TEndedHandler = std::function<void()>;

    explicit TSessionTable(std::chrono::milliseconds timeout, TSessionLimits limits = {});
    ~TSessionTable();

    /// A new session of the user, opened by the login loginId, and its key. Raises
    /// ESessionLimitError.
    std::string Open(const std::string& user, const std::string& loginId = {});
    /// The session of the key, marked used now. Raises EUnknownSessionError.
    std::shared_ptr<TSession> Find(const std::string& key);
    /// Has ended called when the session of the key ends; false when the session is watched
    /// already. Raises EUnknownSessionError.
    bool Watch(const std::string& key, TEndedHandler ended);
    /// Ends the session of the key; nothing when there is none.
    void End(const std::string& key);
    /// Ends every session the login opened.
    void EndLogin(const std::string& loginId);
    /// Ends every session: the server stops.
    void EndAll();
    /// Has the table's own thread end the session of the key at once: its client has gone, and
    /// whoever noticed should not wait for a call of the session to end. false when there is
    /// no such session, or it is being ended already.
    bool Abandon(const std::string& key);
    std::size_t Count() const;

private:
    struct TEntry {
        std::shared_ptr<TSession> Session;
        std::string LoginId;
        std::chrono::steady_clock::time_point LastUsed;
        bool Abandoned = false;
        TEndedHandler Ended;
    };
    using TEnded = std::vector<TEntry>;
    /// Takes the entry out of the table; the caller ends it with finish, outside the lock.
    void takeOut(std::map<std::string, TEntry>::iterator entry, TEnded& ended);
    static void finish(TEnded& ended);
    void reapIdle();

    const std::chrono::milliseconds timeout_;
    const TSessionLimits limits_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool abandoned_ = false;
    std::map<std::string, TEntry> sessions_;
    std::thread reaper_;
};

} // namespace kv::appserver
