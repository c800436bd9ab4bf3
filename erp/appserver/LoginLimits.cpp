/*
 * Limits password logins in two independent ways. TLoginLimits keeps one record per user and one
 * per address: a failure is added to both, a success erases both, and the longer of the two
 * lock-outs counts. TPasswordCheckSlots bounds how many checks run at the same time. Each class
 * guards its state with its own mutex, and the private helpers of TLoginLimits expect it to be
 * held already.
 */
#include "erp/appserver/LoginLimits.h"

#include <algorithm>

namespace kv::appserver {

using std::chrono::system_clock;

TLoginLimits::TLoginLimits(TLoginLimitSettings settings, TLoginClock clock)
    : settings_(settings), clock_(std::move(clock))
{
}

std::chrono::milliseconds TLoginLimits::LockedFor(const std::string& user, const std::string& address)
{
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    return std::max(lockedFor(users_, user, now), lockedFor(addresses_, address, now));
}

void TLoginLimits::Failed(const std::string& user, const std::string& address)
{
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    fail(users_, user, now);
    fail(addresses_, address, now);
}

void TLoginLimits::Succeeded(const std::string& user, const std::string& address)
{
    std::lock_guard lock(mutex_);
    users_.erase(user);
    addresses_.erase(address);
}

void TLoginLimits::fail(TRecords& records, const std::string& key, system_clock::time_point now)
{
    dropStale(records, now);
    TRecord& record = records[key];
    record.Failures.push_back(now);
    // The failure just added stops this loop as long as Window is positive, so front() never meets
    // an empty deque. With a window of 15 minutes and MaxFailures 5, failures at minutes 0, 4, 8,
    // 12 and 16 do not lock: at 16 the one from minute 0 drops out and four remain.
    while (record.Failures.front() <= now - settings_.Window)
        record.Failures.pop_front();
    if (static_cast<int>(record.Failures.size()) >= settings_.MaxFailures) {
        // The failures that caused the lock-out are used up, so counting starts again from none.
        record.Failures.clear();
        record.LockedUntil = now + settings_.LockOut;
    }
}

std::chrono::milliseconds TLoginLimits::lockedFor(const TRecords& records, const std::string& key,
                                                  system_clock::time_point now) const
{
    const auto found = records.find(key);
    if (found == records.end() || found->second.LockedUntil <= now)
        return std::chrono::milliseconds(0);
    // Rounded up, so that a rest of 0.2 ms gives 1 and not the zero that means not locked.
    return std::chrono::ceil<std::chrono::milliseconds>(found->second.LockedUntil - now);
}

// Records that neither lock out nor hold a failure of the window are forgotten, so guesses at
// many user codes leave no more behind than the window's failures.
void TLoginLimits::dropStale(TRecords& records, system_clock::time_point now) const
{
    for (auto it = records.begin(); it != records.end();) {
        const TRecord& record = it->second;
        const bool stale = record.LockedUntil <= now
                           && (record.Failures.empty() || record.Failures.back() <= now - settings_.Window);
        it = stale ? records.erase(it) : std::next(it);
    }
}

TPasswordCheckSlots::TPasswordCheckSlots(int slots, std::chrono::milliseconds wait) : wait_(wait), free_(slots) {}

std::optional<bool> TPasswordCheckSlots::Run(const std::function<bool()>& check)
{
    {
        std::unique_lock lock(mutex_);
        if (!freed_.wait_for(lock, wait_, [&] { return free_ > 0; }))
            return std::nullopt;
        --free_;
    }
    // The destructor gives the slot back when check returns and also when it throws; without it, a
    // throwing check would cost a slot for good. The check itself runs without the mutex, so other
    // logins can claim slots meanwhile.
    struct TRelease {
        TPasswordCheckSlots& Slots;
        ~TRelease()
        {
            {
                const std::lock_guard lock(Slots.mutex_);
                ++Slots.free_;
            }
            Slots.freed_.notify_one();
        }
    } release{*this};
    return check();
}

std::string PeerAddress(const std::string& peer)
{
    const std::size_t colon = peer.rfind(':');
    const std::size_t kind = peer.find(':');
    // A peer with a single colon, such as "unix:/run/app.sock", has no port to cut off.
    if (colon == std::string::npos || colon == kind)
        return peer;
    return peer.substr(0, colon);
}

} // namespace kv::appserver
