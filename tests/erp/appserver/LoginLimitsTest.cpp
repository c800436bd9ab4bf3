// Failed logins counted per user and per client address within the window, the lock-out they
// lead to and its end, and what clears them; password checks held to their number of slots.
#include "erp/appserver/LoginLimits.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kv::appserver::PeerAddress;
using kv::appserver::TLoginLimits;
using kv::appserver::TPasswordCheckSlots;

// One event in the life of a user and an address. The default values let most steps be written as
// a bare kind; Minutes counts only for Wait.
struct TStep {
    enum TKind { Fail, Succeed, Wait } Kind;
    const char* User = "COST01";
    const char* Address = "ipv4:10.0.0.5";
    std::chrono::minutes Minutes{0};
};

TEST(LoginLimits, FailuresWithinTheWindowLockTheUserAndTheAddressOut)
{
    const TStep fail{TStep::Fail};
    const TStep succeed{TStep::Succeed};
    const TStep wait14{TStep::Wait, "", "", 14min};
    // Each row plays its steps and then asks how long the given user and address are still locked
    // out, where 0ms means not at all. The user and address asked about may differ from those that
    // failed, which shows that each of the two is counted on its own.
    const struct {
        const char* Name;
        std::vector<TStep> Steps;
        const char* User;
        const char* Address;
        std::chrono::milliseconds Locked;
    } rows[] = {
        {"four failures", {fail, fail, fail, fail}, "COST01", "ipv4:10.0.0.5", 0ms},
        {"five failures", {fail, fail, fail, fail, fail}, "COST01", "ipv4:10.0.0.5", 15min},
        {"the user from another address", {fail, fail, fail, fail, fail}, "COST01", "ipv4:10.0.0.6", 15min},
        {"another user from the address",
         {{TStep::Fail, "A"}, {TStep::Fail, "B"}, {TStep::Fail, "C"}, {TStep::Fail, "D"}, {TStep::Fail, "E"}},
         "COST02", "ipv4:10.0.0.5", 15min},
        {"another user from another address", {fail, fail, fail, fail, fail}, "COST02", "ipv4:10.0.0.6", 0ms},
        {"a success between", {fail, fail, fail, fail, succeed, fail, fail, fail, fail}, "COST01", "ipv4:10.0.0.5", 0ms},
        {"failures older than the window", {fail, fail, fail, fail, {TStep::Wait, "", "", 16min}, fail}, "COST01",
         "ipv4:10.0.0.5", 0ms},
        {"failures spread within the window", {fail, fail, wait14, fail, fail, fail}, "COST01", "ipv4:10.0.0.5", 15min},
        {"part of the lock-out passed", {fail, fail, fail, fail, fail, wait14}, "COST01", "ipv4:10.0.0.5", 1min},
        {"the lock-out passed", {fail, fail, fail, fail, fail, {TStep::Wait, "", "", 15min}}, "COST01",
         "ipv4:10.0.0.5", 0ms},
    };
    for (const auto& row : rows) {
        // A clock moved by hand: it advances only in Wait steps, so a quarter of an hour passes at
        // once and the remaining times come out exact. The starting point is arbitrary.
        auto now = std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 50));
        // The empty braces take the default limits: five failures, a 15-minute window and a
        // 15-minute lock-out. Thus 14 minutes after the fifth failure 1 minute is left, and after
        // 15 minutes none.
        TLoginLimits limits({}, [&] { return now; });
        for (const TStep& step : row.Steps) {
            if (step.Kind == TStep::Fail)
                limits.Failed(step.User, step.Address);
            else if (step.Kind == TStep::Succeed)
                limits.Succeeded(step.User, step.Address);
            else
                now += step.Minutes;
        }
        EXPECT_EQ(limits.LockedFor(row.User, row.Address), row.Locked) << row.Name;
    }
}

TEST(LoginLimits, TheAddressOfAPeerLeavesOutThePort)
{
    // Each connection comes from a new port, so counting with the port would start afresh every
    // time. The colons inside an IPv6 address must stay, and a unix socket path has no port to
    // remove.
    EXPECT_EQ(PeerAddress("ipv4:10.0.0.5:51234"), "ipv4:10.0.0.5");
    EXPECT_EQ(PeerAddress("ipv6:[::1]:51234"), "ipv6:[::1]");
    EXPECT_EQ(PeerAddress("unix:/run/kv.sock"), "unix:/run/kv.sock");
}

TEST(PasswordCheckSlots, AFullHouseRefusesAfterTheWaitAndAFreedSlotServesTheNext)
{
    // Two checks may run at once; a third waits up to 50 ms for a slot.
    TPasswordCheckSlots slots(2, 50ms);
    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0;
    bool release = false;
    // A check that holds its slot until told to stop. Waiting on the condition releases the mutex,
    // so the second check can enter as well.
    const auto heldCheck = [&] {
        std::unique_lock lock(mutex);
        ++inside;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        return true;
    };
    auto first = std::async(std::launch::async, [&] { return slots.Run(heldCheck); });
    auto second = std::async(std::launch::async, [&] { return slots.Run(heldCheck); });
    {
        std::unique_lock lock(mutex);
        // Without this wait the third check might find a slot before both threads have taken
        // theirs.
        changed.wait(lock, [&] { return inside == 2; });
    }
    bool ran = false;
    // No value means that the check was not run, as opposed to false, which is the answer of a
    // check that ran and failed.
    EXPECT_EQ(slots.Run([&] { return ran = true; }), std::nullopt) << "both slots are taken";
    EXPECT_FALSE(ran);
    {
        const std::lock_guard lock(mutex);
        // Set under the mutex so that a thread about to wait cannot miss the change.
        release = true;
    }
    changed.notify_all();
    EXPECT_EQ(first.get(), true);
    EXPECT_EQ(second.get(), true);
    EXPECT_EQ(slots.Run([] { return false; }), false) << "a freed slot runs the check and gives its answer";
}

TEST(PasswordCheckSlots, ACheckThatRaisesFreesItsSlot)
{
    // With a single slot, one that stayed taken after the exception would make the second Run give
    // no value.
    TPasswordCheckSlots slots(1, 50ms);
    EXPECT_THROW(slots.Run([]() -> bool { throw std::runtime_error("database gone"); }), std::runtime_error);
    EXPECT_EQ(slots.Run([] { return true; }), true);
}

} // namespace
