// Users' passwords: salted Argon2id hashes, never the password itself.
#include "erp/db/Passwords.h"

#include "erp/db/Database.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace kv::erpdb {
namespace {

// Checks password hashing on two levels: functions that turn a password into a self-describing
// hash string and verify it, and functions that keep one such string per user in KVCPW. The salt
// travels inside the string, so verification needs nothing but that text and the password typed.
// The stored level runs on a fresh database, where a user's KVCMA row has to exist before a
// password can be set.
TEST(Passwords, HashesVerifyOnlyTheirPassword)
{
    const std::string hash = HashPassword("cost01");
    EXPECT_EQ(hash.rfind("$argon2id$v=19$m=65536,t=2,p=1$", 0), 0U) << hash;
    EXPECT_EQ(hash.find("cost01"), std::string::npos);
    EXPECT_TRUE(VerifyPassword(hash, "cost01"));
    EXPECT_FALSE(VerifyPassword(hash, "COST01"));
    EXPECT_FALSE(VerifyPassword(hash, ""));
    EXPECT_NE(HashPassword("cost01"), hash) << "every hash has its own salt";
}

TEST(Passwords, GivenSaltGivesTheSameStandardHash)
{
    TPasswordSalt salt{};
    // The bytes run 0, 17, 34 and so on, reaching 255 at index 15, the last product that fits a
    // byte without wrapping.
    for (std::size_t i = 0; i < salt.size(); ++i)
        salt[i] = static_cast<unsigned char>(i * 17);
    const std::string hash = HashPasswordWithSalt("admin", salt);
    EXPECT_EQ(HashPasswordWithSalt("admin", salt), hash);
    EXPECT_TRUE(VerifyPassword(hash, "admin")) << "the library's own verification reads the form written";
    EXPECT_FALSE(VerifyPassword(hash, "admin "));
    salt[0] ^= 1;
    EXPECT_NE(HashPasswordWithSalt("admin", salt), hash);
}

TEST(Passwords, MalformedHashesVerifyNothing)
{
    // Each must give false rather than throw, since an exception would fail the test as well.
    for (const std::string& stored : {std::string(), std::string("admin"), std::string("$argon2id$v=19$garbage"),
                                      std::string(300, 'x')})
        EXPECT_FALSE(VerifyPassword(stored, "admin")) << stored;
}

TEST(Passwords, StoredPerUser)
{
    QTemporaryDir dir;
    auto connection = TConnection::OpenFolder(dir.path().toStdString(), TOpenMode::Create);
    connection->Execute("INSERT INTO KVCMA (MA001, MA009) VALUES ('U1', 'Y')");
    EXPECT_FALSE(CheckUserPassword(*connection, "U1", "")) << "no password stored yet";

    SetUserPassword(*connection, "U1", "first");
    SetUserPassword(*connection, "U1", "second");
    EXPECT_FALSE(CheckUserPassword(*connection, "U1", "first"));
    EXPECT_TRUE(CheckUserPassword(*connection, "U1", "second"));
    EXPECT_FALSE(CheckUserPassword(*connection, "U2", "second"));
    EXPECT_EQ(connection->Select("SELECT COUNT(*) FROM KVCPW WHERE PW002 LIKE '%second%'").front()[0].toInt(), 0);

    // U2 has no KVCMA row, so nothing is stored. The count of 1 also shows that U1's second
    // password replaced the first row.
    EXPECT_THROW(SetUserPassword(*connection, "U2", "x"), EDatabaseError);
    EXPECT_EQ(connection->Select("SELECT COUNT(*) FROM KVCPW").front()[0].toInt(), 1);
}

} // namespace
} // namespace kv::erpdb
