/*
 * Issues, checks and ends login tokens, holding them in a map from the token's hash to its user
 * and expiry. Issue hands out the token text once; afterwards a token presented by a client is
 * hashed again and looked up by that hash. Expired entries are swept out by Issue and Check, not
 * by a timer, so Count can include some that have run out.
 */
#include "erp/appserver/LoginTokens.h"

#include <sodium.h>

namespace kv::appserver {

namespace {

std::string Hex(const unsigned char* bytes, std::size_t size)
{
    // The extra character is for the null that sodium_bin2hex writes at the end; pop_back removes
    // it again.
    std::string text(2 * size + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, size);
    text.pop_back();
    return text;
}

std::string LoginIdOf(const std::string& token)
{
    unsigned char hash[crypto_generichash_BYTES];
    // Hashes the text of the token, not the bytes it stands for, so the same digits in another
    // case name a different login. No key is used: equal tokens must always give equal ids.
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr, 0);
    return Hex(hash, sizeof hash);
}

} // namespace

TLoginTokens::TLoginTokens(std::chrono::milliseconds lifetime, TLoginClock clock)
    : lifetime_(lifetime), clock_(std::move(clock))
{
}

TLoginToken TLoginTokens::Issue(const std::string& user)
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    TLoginToken issued;
    issued.Token = Hex(bytes, sizeof bytes);
    sodium_memzero(bytes, sizeof bytes);
    issued.LoginId = LoginIdOf(issued.Token);
    issued.User = user;
    const auto now = clock_();
    issued.Expires = now + lifetime_;
    std::lock_guard lock(mutex_);
    dropExpired(now);
    logins_[issued.LoginId] = {user, issued.Expires};
    return issued;
}

TLoginToken TLoginTokens::Check(const std::string& token)
{
    const std::string loginId = LoginIdOf(token);
    std::lock_guard lock(mutex_);
    // Sweeping before the lookup is what enforces the expiry: whatever find returns below is still
    // valid.
    dropExpired(clock_());
    const auto found = logins_.find(loginId);
    if (found == logins_.end())
        throw ELoginExpiredError();
    return {{}, loginId, found->second.User, found->second.Expires};
}

std::optional<TLoginToken> TLoginTokens::Revoke(const std::string& token)
{
    const std::string loginId = LoginIdOf(token);
    std::lock_guard lock(mutex_);
    const auto found = logins_.find(loginId);
    if (found == logins_.end())
        return std::nullopt;
    TLoginToken ended{{}, loginId, found->second.User, found->second.Expires};
    logins_.erase(found);
    return ended;
}

void TLoginTokens::RevokeLogin(const std::string& loginId)
{
    std::lock_guard lock(mutex_);
    logins_.erase(loginId);
}

std::size_t TLoginTokens::Count() const
{
    std::lock_guard lock(mutex_);
    return logins_.size();
}

void TLoginTokens::dropExpired(std::chrono::system_clock::time_point now)
{
    for (auto it = logins_.begin(); it != logins_.end();)
        it = it->second.Expires <= now ? logins_.erase(it) : std::next(it);
}

} // namespace kv::appserver
