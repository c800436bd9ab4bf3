#pragma once
// Users' passwords, kept only as salted Argon2id hashes (libsodium's crypto_pwhash) in KVCPW:
// PW001 the user code (KVCMA.MA001), PW002 the hash in the standard encoded form
// "$argon2id$v=19$m=65536,t=2,p=1$<salt>$<hash>", which carries its own parameters and salt.
#include <array>
#include <string>

namespace kv::erpdb {

class TConnection;

/// The salt length of a hash.
inline constexpr std::size_t PasswordSaltBytes = 16;
using TPasswordSalt = std::array<unsigned char, PasswordSaltBytes>;

/// A new hash of the password with a random salt. Raises Exception when the library cannot
/// hash (out of memory).
std::string HashPassword(const std::string& password);
/// The hash of the password with the given salt: generated demo data stays the same from run to
/// run. Elsewhere use HashPassword.
std::string HashPasswordWithSalt(const std::string& password, const TPasswordSalt& salt);
/// Whether the password matches the stored hash; false for a malformed hash.
bool VerifyPassword(const std::string& storedHash, const std::string& password);

/// Stores a new hash of the user's password, replacing any earlier one. Raises EDatabaseError
/// when the user does not exist.
void SetUserPassword(TConnection& connection, const std::string& userCode, const std::string& password);
/// Whether the user has a stored password and this is it. Only the password is checked; whether
/// the user is active (KVCMA.MA009) is the caller's question.
bool CheckUserPassword(TConnection& connection, const std::string& userCode, const std::string& password);

} // namespace kv::erpdb
