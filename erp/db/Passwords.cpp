#include "erp/db/Passwords.h"

#include "erp/db/Database.h"
#include "platform/os/Exception.h"

#include <sodium.h>

namespace kv::erpdb {

namespace {

constexpr unsigned long long OpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t MemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
constexpr std::size_t HashBytes = 32;

void RequireSodium()
{
    static const int ready = sodium_init();
    if (ready < 0)
        throw Exception("The password library cannot be initialised");
}

std::string Base64(const unsigned char* bytes, std::size_t length)
{
    std::string text(sodium_base64_ENCODED_LEN(length, sodium_base64_VARIANT_ORIGINAL_NO_PADDING), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, length, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    text.resize(text.find('\0'));
    return text;
}

} // namespace

static_assert(PasswordSaltBytes == crypto_pwhash_SALTBYTES);

std::string HashPassword(const std::string& password)
{
    RequireSodium();
    char encoded[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(encoded, password.data(), password.size(), OpsLimit, MemLimit) != 0)
        throw Exception("The password cannot be hashed: out of memory");
    return encoded;
}

// The encoded form is the one crypto_pwhash_str writes, so crypto_pwhash_str_verify reads it.
std::string HashPasswordWithSalt(const std::string& password, const TPasswordSalt& salt)
{
    RequireSodium();
    unsigned char hash[HashBytes];
    if (crypto_pwhash(hash, sizeof hash, password.data(), password.size(), salt.data(), OpsLimit, MemLimit,
                      crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw Exception("The password cannot be hashed: out of memory");
    return std::string(crypto_pwhash_argon2id_STRPREFIX) + "v=19$m=" + std::to_string(MemLimit / 1024)
           + ",t=" + std::to_string(OpsLimit) + ",p=1$" + Base64(salt.data(), salt.size()) + "$"
           + Base64(hash, sizeof hash);
}

bool VerifyPassword(const std::string& storedHash, const std::string& password)
{
    RequireSodium();
    if (storedHash.size() >= crypto_pwhash_STRBYTES)
        return false;
    char encoded[crypto_pwhash_STRBYTES] = {};
    storedHash.copy(encoded, storedHash.size());
    return crypto_pwhash_str_verify(encoded, password.data(), password.size()) == 0;
}

void SetUserPassword(TConnection& connection, const std::string& userCode, const std::string& password)
{
    if (connection.Select("SELECT 1 FROM KVCMA WHERE MA001 = ?", {SqlText(userCode)}).empty())
        throw EDatabaseError("The user \"" + userCode + "\" does not exist");
    const std::string hash = HashPassword(password);
    connection.RunInTransaction([&] {
        connection.Execute("DELETE FROM KVCPW WHERE PW001 = ?", {SqlText(userCode)});
        connection.Execute("INSERT INTO KVCPW (PW001, PW002) VALUES (?, ?)", {SqlText(userCode), SqlText(hash)});
    });
}

bool CheckUserPassword(TConnection& connection, const std::string& userCode, const std::string& password)
{
    const TRows rows = connection.Select("SELECT PW002 FROM KVCPW WHERE PW001 = ?", {SqlText(userCode)});
    return !rows.empty() && VerifyPassword(TextOf(rows.front()[0]), password);
}

} // namespace kv::erpdb
