/*
 * Keeps the open sessions, each with its numbered objects, and ends them on request, by login or
 * when idle. Open files a session under a random key; Find looks it up by that key and renews its
 * idle time. Ending has two steps: entries are taken out of the table under the mutex, then
 * finished after it is released. Abandon only marks a session and leaves the ending to the reaper
 * thread. The TSession methods take no lock, so calls on one session must not overlap.
 */
#include "erp/appserver/Sessions.h"

#include "platform/ole/ComObj.h"

#include <sodium.h>

#include <algorithm>

namespace kv::appserver {

namespace {

std::string NewSessionKey()
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    char text[2 * sizeof bytes + 1];
    sodium_bin2hex(text, sizeof text, bytes, sizeof bytes);
    return text;
}

} // namespace

// ---- session --------------------------------------------------------------------------------

TSession::~TSession()
{
    // The objects are released through the worker, not on whichever thread happens to drop the
    // last reference to the session.
    worker_.Run([this] { objects_.clear(); });
}

std::uint64_t TSession::Create(const std::string& progId)
{
    return add(CreateOleObject(progId).AsDispatch(), progId);
}

DispatchPtr TSession::Object(std::uint64_t number) const
{
    const auto found = objects_.find(number);
    if (found == objects_.end())
        throw remote::EWireError("This session holds no object number " + std::to_string(number));
    return found->second.Object;
}

// Object is called first for its check: an unknown number then raises EWireError, where at() would
// raise std::out_of_range. The reference returned is good only until the object is freed.
const std::string& TSession::ProgIdOf(std::uint64_t number) const
{
    (void)Object(number);
    return objects_.at(number).ProgId;
}

void TSession::Free(std::uint64_t number)
{
    objects_.erase(number);
}

std::uint64_t TSession::NumberOf(const DispatchPtr& object)
{
    // An object the session already holds keeps its number, so handing it out twice does not add a
    // second entry that would have to be freed too.
    for (const auto& [number, entry] : objects_)
        if (entry.Object == object)
            return number;
    return add(object, {});
}

std::uint64_t TSession::add(DispatchPtr object, std::string progId)
{
    // Numbers only count up. One that was freed is not given to a later object, so a client still
    // using it gets an error and not a different object.
    objects_[++lastNumber_] = {std::move(object), std::move(progId)};
    return lastNumber_;
}

// ---- table ----------------------------------------------------------------------------------

TSessionTable::TSessionTable(std::chrono::milliseconds timeout, TSessionLimits limits)
    : timeout_(timeout), limits_(limits), reaper_([this] { reapIdle(); })
{
}

TSessionTable::~TSessionTable()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // Joined without holding the mutex, which the reaper needs to see stopping_ and leave. EndAll
    // comes after the join, so the two do not end sessions side by side.
    reaper_.join();
    EndAll();
}

std::string TSessionTable::Open(const std::string& user, const std::string& loginId)
{
    // Made before the lock is taken, so the table is not held up meanwhile. When a limit refuses
    // the session, the lock, declared later, is released before the session is destroyed.
    auto session = std::make_shared<TSession>(user);
    std::lock_guard lock(mutex_);
    if (sessions_.size() >= limits_.MaxSessions)
        throw ESessionLimitError("The application server has as many sessions as it allows ("
                                 + std::to_string(limits_.MaxSessions) + "); try again later");
    // Abandoned sessions still count towards both limits until the reaper has taken them out.
    const auto ofUser = std::count_if(sessions_.begin(), sessions_.end(),
                                      [&](const auto& entry) { return entry.second.Session->User() == user; });
    if (static_cast<std::size_t>(ofUser) >= limits_.MaxSessionsPerUser)
        throw ESessionLimitError("The user \"" + user + "\" has as many sessions as the application server allows ("
                                 + std::to_string(limits_.MaxSessionsPerUser) + "); close one and try again");
    std::string key = NewSessionKey();
    sessions_[key] = {std::move(session), loginId, std::chrono::steady_clock::now(), false, {}};
    return key;
}

std::shared_ptr<TSession> TSessionTable::Find(const std::string& key)
{
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(key);
    if (found == sessions_.end() || found->second.Abandoned)
        throw EUnknownSessionError("The session has ended or does not exist; log in again");
    // This is what keeps a session from going idle; Watch does not renew the time.
    found->second.LastUsed = std::chrono::steady_clock::now();
    return found->second.Session;
}

bool TSessionTable::Watch(const std::string& key, TEndedHandler ended)
{
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(key);
    if (found == sessions_.end() || found->second.Abandoned)
        throw EUnknownSessionError("The session has ended or does not exist; log in again");
    // A session takes one handler. A second Watch gets false and the first handler stays.
    if (found->second.Ended)
        return false;
    found->second.Ended = std::move(ended);
    return true;
}

void TSessionTable::End(const std::string& key)
{
    TEnded ended;
    {
        std::lock_guard lock(mutex_);
        const auto found = sessions_.find(key);
        if (found != sessions_.end())
            takeOut(found, ended);
    }
    // Outside the mutex, because finish runs handlers and may destroy sessions: a handler that
    // called back into the table would otherwise deadlock.
    finish(ended);
}

void TSessionTable::EndLogin(const std::string& loginId)
{
    // Without this, an empty id would end every session that was opened without a login id.
    if (loginId.empty())
        return;
    TEnded ended;
    {
        std::lock_guard lock(mutex_);
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            const auto next = std::next(it);
            if (it->second.LoginId == loginId)
                takeOut(it, ended);
            it = next;
        }
    }
    finish(ended);
}

void TSessionTable::EndAll()
{
    TEnded ended;
    {
        std::lock_guard lock(mutex_);
        while (!sessions_.empty())
            takeOut(sessions_.begin(), ended);
    }
    finish(ended);
}

bool TSessionTable::Abandon(const std::string& key)
{
    {
        std::lock_guard lock(mutex_);
        const auto found = sessions_.find(key);
        if (found == sessions_.end() || found->second.Abandoned)
            return false;
        // The entry stays in the table for the moment, but Find and Watch refuse it from here on.
        found->second.Abandoned = true;
        abandoned_ = true;
    }
    wake_.notify_one();
    return true;
}

std::size_t TSessionTable::Count() const
{
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

// The caller holds the mutex. The iterator is invalid afterwards, which is why the loops fetch the
// next one beforehand.
void TSessionTable::takeOut(std::map<std::string, TEntry>::iterator entry, TEnded& ended)
{
    ended.push_back(std::move(entry->second));
    sessions_.erase(entry);
}

// A session in use by a call stays alive through the call; it is freed when the call ends.
void TSessionTable::finish(TEnded& ended)
{
    for (TEntry& entry : ended)
        if (entry.Ended)
            entry.Ended();
    ended.clear();
}

void TSessionTable::reapIdle()
{
    // A quarter of the timeout, at most one second: a timeout of 2 s is checked every 501 ms, one
    // of 1800 s every second. The added millisecond keeps a tiny timeout from giving a wait of
    // zero and a busy loop.
    const auto period = std::min<std::chrono::milliseconds>(timeout_ / 4 + std::chrono::milliseconds(1),
                                                            std::chrono::milliseconds(1000));
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait_for(lock, period, [this] { return stopping_ || abandoned_; });
        if (stopping_)
            return;
        // Cleared before the scan and under the mutex. An Abandon that arrives while finish runs
        // unlocked sets it again, and the next wait returns at once.
        abandoned_ = false;
        TEnded ended;
        const auto now = std::chrono::steady_clock::now();
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            const auto next = std::next(it);
            if (it->second.Abandoned || now - it->second.LastUsed >= timeout_)
                takeOut(it, ended);
            it = next;
        }
        lock.unlock();
        finish(ended);
        lock.lock();
    }
}

} // namespace kv::appserver
