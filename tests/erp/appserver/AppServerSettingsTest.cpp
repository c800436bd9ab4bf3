// The daemon's [App Server] settings: TLS unless plain text is asked for on a loopback address;
// the lifetimes and limits of logins and sessions.
#include "erp/appserver/AppServerSettings.h"

#include "common/TempInstallation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kvtest {
namespace {

using kv::appserver::EAppServerSettingsError;
using kv::appserver::ReadAppServerSettings;
using ::testing::HasSubstr;

// Every test writes the section into a fresh installation and reads it back through
// ReadAppServerSettings, the function under test.
class AppServerSettings : public ::testing::Test {
protected:
    AppServerSettings() { install.WriteTessaroKey(install.Root() + "/client/", install.Root() + "/server/"); }
    // Adds the section header, so the tests pass only the keys they are about.
    void WriteSection(const std::string& lines)
    {
        TempInstallation::WriteFile(install.Root() + "/server/TessaroS.ini", "[App Server]\n" + lines);
    }
    // Gives the text of the settings error, or "<read>" if the settings were accepted, which
    // matches none of the expected messages.
    std::string Failure(const std::string& lines)
    {
        WriteSection(lines);
        try {
            ReadAppServerSettings();
        } catch (const EAppServerSettingsError& error) {
            return error.Message();
        }
        return "<read>";
    }

    TempInstallation install;
};

TEST_F(AppServerSettings, TheFilesStandBesideTheServerConfiguration)
{
    // The certificate path is relative and the key path absolute: the first must be resolved
    // against the folder of the configuration file, the second left as it is.
    WriteSection("Port=8211\nCertificate=tls/server.crt\nKey=/etc/kv/server.key\nSessionTimeout=60\n");
    const auto settings = ReadAppServerSettings();
    // The section names no address, so this is the default: listening on all interfaces.
    EXPECT_EQ(settings.Address, "0.0.0.0");
    EXPECT_EQ(settings.Port, 8211);
    EXPECT_EQ(settings.CertificateFile, install.Root() + "/server/tls/server.crt");
    EXPECT_EQ(settings.KeyFile, "/etc/kv/server.key");
    EXPECT_FALSE(settings.PlainText);
    EXPECT_EQ(settings.SessionTimeout, std::chrono::seconds(60));
    // From here on the keys are absent from the section, so these checks fix the defaults: a login
    // lasts eight hours, and five failures within 15 minutes lock out for 15 minutes.
    EXPECT_EQ(settings.TokenLifetime, std::chrono::hours(8));
    EXPECT_EQ(settings.Sessions.MaxSessions, 1000u);
    EXPECT_EQ(settings.Sessions.MaxSessionsPerUser, 100u);
    EXPECT_EQ(settings.LoginFailures.MaxFailures, 5);
    EXPECT_EQ(settings.LoginFailures.Window, std::chrono::minutes(15));
    EXPECT_EQ(settings.LoginFailures.LockOut, std::chrono::minutes(15));
}

TEST_F(AppServerSettings, LoginsAndSessionsTakeTheirLimitsFromTheSection)
{
    // Times are given in seconds: 3600 must come back as one hour, 60 as one minute and 300 as
    // five minutes. Certificate and key are mere names here, as reading the settings does not open
    // the files.
    WriteSection("Certificate=a\nKey=b\nTokenLifetime=3600\nMaxSessions=50\nMaxSessionsPerUser=4\n"
                 "MaxLoginFailures=3\nLoginFailureWindow=60\nLoginLockOut=300\nMaxPasswordChecks=2\n");
    const auto settings = ReadAppServerSettings();
    EXPECT_EQ(settings.TokenLifetime, std::chrono::hours(1));
    EXPECT_EQ(settings.Sessions.MaxSessions, 50u);
    EXPECT_EQ(settings.Sessions.MaxSessionsPerUser, 4u);
    EXPECT_EQ(settings.LoginFailures.MaxFailures, 3);
    EXPECT_EQ(settings.LoginFailures.Window, std::chrono::minutes(1));
    EXPECT_EQ(settings.LoginFailures.LockOut, std::chrono::minutes(5));
    EXPECT_EQ(settings.PasswordChecks, 2);
}

TEST_F(AppServerSettings, PlainTextOnlyOnALoopbackAddress)
{
    // No certificate is given, so this also shows that plain text on loopback does without one.
    WriteSection("Address=127.0.0.1\nPlainText=Y\n");
    EXPECT_TRUE(ReadAppServerSettings().PlainText);
}

TEST_F(AppServerSettings, WhatWouldServeUnsafelyOrNotAtAllIsRefused)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "No server certificate and key"},
        {"Certificate=server.crt\n", "No server certificate and key"},
        {"PlainText=Y\n", "only allowed on a loopback address, not 0.0.0.0"},
        {"Address=10.0.0.5\nPlainText=Y\nCertificate=a\nKey=b\n", "not 10.0.0.5"},
        {"Port=70000\nCertificate=a\nKey=b\n", "Port 70000"},
        {"SessionTimeout=0\nCertificate=a\nKey=b\n", "SessionTimeout must be at least 1"},
        {"TokenLifetime=0\nCertificate=a\nKey=b\n", "TokenLifetime must be at least 1"},
        {"MaxSessions=-1\nCertificate=a\nKey=b\n", "MaxSessions must be at least 1"},
        {"MaxSessionsPerUser=0\nCertificate=a\nKey=b\n", "MaxSessionsPerUser must be at least 1"},
        {"MaxLoginFailures=0\nCertificate=a\nKey=b\n", "MaxLoginFailures must be at least 1"},
        {"LoginLockOut=0\nCertificate=a\nKey=b\n", "LoginLockOut must be at least 1"},
        {"MaxPasswordChecks=0\nCertificate=a\nKey=b\n", "MaxPasswordChecks must be at least 1"},
    };
    // Prints the lines of the failing row, since all rows share this one check.
    for (const auto& [lines, message] : cases)
        EXPECT_THAT(Failure(lines), HasSubstr(message)) << lines;
}

} // namespace
} // namespace kvtest
