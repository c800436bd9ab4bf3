#pragma once
// The tokens of the application server's logins. A login with the password is given a token,
// which opens the client's later sessions in place of the password until it expires (the
// token lifetime after that login; later logins with it do not extend it) or the client logs
// out. Sessions opened before the token expired go on until they end themselves; a logout of
// the token ends them. The server keeps only a hash of each token (BLAKE2b-256), which also
// names the login its sessions belong to; the token itself is never kept or logged.
#include "platform/os/Exception.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace kv::appserver {

/// The clock logins go by.
using TLoginClock = std::function<std::chrono::system_clock::time_point()>;

/// A token that has expired, was ended by a logout or was never issued.
class ELoginExpiredError : public Exception {
public:
    ELoginExpiredError() : Exception("The login has expired; log in again") {}
    std::string ClassName() const override { return "ELoginExpiredError"; }
};

struct TLoginToken {
    /// What the client keeps (64 hexadecimal digits); empty for a token found by Check.
    std::string Token;
    /// The name of the login: the token's hash.
    std::string LoginId;
    std::string User;
    std::chrono::system_clock::time_point Expires;
};

class TLoginTokens {
public:
    explicit TLoginTokens(std::chrono::milliseconds lifetime, TLoginClock clock = std::chrono::system_clock::now);

    /// A new token of the user.
    TLoginToken Issue(const std::string& user);
    /// The login of the token. Raises ELoginExpiredError.
    TLoginToken Check(const std::string& token);
    /// Ends the token; the login it was, or nothing when there was no such token.
    std::optional<TLoginToken> Revoke(const std::string& token);
    void RevokeLogin(const std::string& loginId);
    std::size_t Count() const;

private:
    void dropExpired(std::chrono::system_clock::time_point now);

    struct TEntry {
        std::string User;
        std::chrono::system_clock::time_point Expires;
    };
    const std::chrono::milliseconds lifetime_;
    const TLoginClock clock_;
    mutable std::mutex mutex_;
    std::map<std::string, TEntry> logins_;
};

} // namespace kv::appserver
