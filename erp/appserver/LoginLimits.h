#pragma once
// Failed password logins, counted per user and per client address: MaxFailures failures of one
// of them within the window lock it out for the lock-out period, during which its password
// logins are refused before the password is checked (no hash is spent on them, and they do not
// count as failures). A successful login clears the counts of its user and its address. Logins
// with a token are not counted or locked out: a token cannot be guessed, and a client holding
// one keeps working while someone else guesses its user's password.
//
// Password checks at once are limited too (TPasswordCheckSlots): each check computes a
// memory-hard hash of about 64 MB, so a burst of logins from many addresses could otherwise take
// the server's memory. A login that finds no free slot within the wait is refused as busy; it
// does not count as a failure.
#include "erp/appserver/LoginTokens.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace kv::appserver {

struct TLoginLimitSettings {
    int MaxFailures = 5;
    std::chrono::milliseconds Window{15 * 60 * 1000};
    std::chrono::milliseconds LockOut{15 * 60 * 1000};
};

class TLoginLimits {
public:
    explicit TLoginLimits(TLoginLimitSettings settings, TLoginClock clock = std::chrono::system_clock::now);

    /// How long password logins of the user or from the address stay refused; zero when they
    /// are not.
    std::chrono::milliseconds LockedFor(const std::string& user, const std::string& address);
    void Failed(const std::string& user, const std::string& address);
    void Succeeded(const std::string& user, const std::string& address);

private:
    struct TRecord {
        std::deque<std::chrono::system_clock::time_point> Failures;
        std::chrono::system_clock::time_point LockedUntil;
    };
    using TRecords = std::map<std::string, TRecord>;
    void fail(TRecords& records, const std::string& key, std::chrono::system_clock::time_point now);
    std::chrono::milliseconds lockedFor(const TRecords& records, const std::string& key,
                                        std::chrono::system_clock::time_point now) const;
    void dropStale(TRecords& records, std::chrono::system_clock::time_point now) const;

    const TLoginLimitSettings settings_;
    const TLoginClock clock_;
    std::mutex mutex_;
    TRecords users_;
    TRecords addresses_;
};

class TPasswordCheckSlots {
public:
    TPasswordCheckSlots(int slots, std::chrono::milliseconds wait);

    /// The result of check, run in a free slot; std::nullopt when no slot came free within the
    /// wait (check did not run).
    std::optional<bool> Run(const std::function<bool()>& check);

private:
    const std::chrono::milliseconds wait_;
    std::mutex mutex_;
    std::condition_variable freed_;
    int free_;
};

/// The client's address of a gRPC peer ("ipv4:10.0.0.5:51234" -> "ipv4:10.0.0.5"), without
/// the port, which changes from connection to connection.
std::string PeerAddress(const std::string& peer);

} // namespace kv::appserver
