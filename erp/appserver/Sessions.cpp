#include "erp/appserver/Sessions.h"

#include "platform/ole/ComObj.h"

#include <sodium.h>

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
    for (const auto& [number, entry] : objects_)
        if (entry.Object == object)
            return number;
    return add(object, {});
}

std::uint64_t TSession::add(DispatchPtr object, std::string progId)
{
    objects_[++lastNumber_] = {std::move(object), std::move(progId)};
    return lastNumber_;
}

// ---- table ----------------------------------------------------------------------------------

TSessionTable::TSessionTable(std::chrono::milliseconds timeout)
    : timeout_(timeout), reaper_([this] { reapIdle(); })
{
}

TSessionTable::~TSessionTable()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_one();
    reaper_.join();
}

std::string TSessionTable::Open(const std::string& user)
{
    auto session = std::make_shared<TSession>(user);
    std::lock_guard lock(mutex_);
    std::string key = NewSessionKey();
    sessions_[key] = {std::move(session), std::chrono::steady_clock::now()};
    return key;
}

std::shared_ptr<TSession> TSessionTable::Find(const std::string& key)
{
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(key);
    if (found == sessions_.end())
        throw EUnknownSessionError("The session has ended or does not exist; log in again");
    found->second.LastUsed = std::chrono::steady_clock::now();
    return found->second.Session;
}

void TSessionTable::End(const std::string& key)
{
    std::shared_ptr<TSession> ended;
    std::lock_guard lock(mutex_);
    const auto found = sessions_.find(key);
    if (found == sessions_.end())
        return;
    ended = std::move(found->second.Session);
    sessions_.erase(found);
}

std::size_t TSessionTable::Count() const
{
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

// A session in use by a call stays alive through the call; it is freed when the call ends.
void TSessionTable::reapIdle()
{
    const auto period = std::min<std::chrono::milliseconds>(timeout_ / 4 + std::chrono::milliseconds(1),
                                                            std::chrono::milliseconds(1000));
    std::unique_lock lock(mutex_);
    while (!stopped_.wait_for(lock, period, [this] { return stopping_; })) {
        std::vector<std::shared_ptr<TSession>> idle;
        const auto now = std::chrono::steady_clock::now();
        for (auto it = sessions_.begin(); it != sessions_.end();) {
            if (now - it->second.LastUsed < timeout_) {
                ++it;
                continue;
            }
            idle.push_back(std::move(it->second.Session));
            it = sessions_.erase(it);
        }
        lock.unlock();
        idle.clear();
        lock.lock();
    }
}

} // namespace kv::appserver
