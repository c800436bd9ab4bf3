/*
 * Turns the [App Server] section of the server's ini file into a checked TAppServerSettings. Each
 * value goes from the file into the struct, with a default standing in for a missing entry. The
 * first value that breaks a rule ends the read with EAppServerSettingsError, so a caller gets a
 * complete set or none. The TLS rule comes last because it weighs the address, PlainText and both
 * file names together.
 */
#include "erp/appserver/AppServerSettings.h"

#include "platform/net/remote/GrpcTransport.h"
#include "platform/os/Files.h"
#include "platform/os/IniFile.h"
#include "platform/os/StrUtils.h"
#include "support/TessaroINI.h"

namespace kv::appserver {

namespace {

const char* const Section = "App Server";

// A missing name comes back empty rather than as the bare server path, because
// ReadAppServerSettings tells from the empty string that a file is not configured.
std::string ServerFile(const TTessaroIniS& ini, const TIniFile& file, const char* key)
{
    const std::string name = Trim(file.ReadString(Section, key, ""));
    if (name.empty())
        return name;
    return IsAbsolutePath(name) ? name : ini.ServerPath() + name;
}

// A number of the section that must be at least 1.
int PositiveNumber(const TIniFile& file, const char* key, int defaultValue, const std::string& where)
{
    const int value = file.ReadInteger(Section, key, defaultValue);
    if (value < 1)
        throw EAppServerSettingsError(std::string(key) + " must be at least 1 in " + where);
    return value;
}

} // namespace

TAppServerSettings ReadAppServerSettings()
{
    const TTessaroIniS ini;
    if (ini.IniFileName().empty())
        throw EAppServerSettingsError("The installation has no server configuration");
    const TIniFile file(ini.IniFileName());
    const std::string where = ini.IniFileName() + " [" + Section + "]";
    TAppServerSettings settings;
    settings.Address = Trim(file.ReadString(Section, "Address", settings.Address));
    settings.Port = file.ReadInteger(Section, "Port", settings.Port);
    if (settings.Port < 0 || settings.Port > 65535)
        throw EAppServerSettingsError("Port " + std::to_string(settings.Port) + " is not a port number in " + where);
    // The defaults passed here are in seconds and replace those of the struct, which are in
    // milliseconds: 1800 becomes 1,800,000 ms. A default changed in only one of the two places
    // makes them disagree.
    settings.SessionTimeout = std::chrono::seconds(PositiveNumber(file, "SessionTimeout", 1800, where));
    settings.TokenLifetime = std::chrono::seconds(PositiveNumber(file, "TokenLifetime", 28800, where));
    settings.Sessions.MaxSessions = static_cast<std::size_t>(
        PositiveNumber(file, "MaxSessions", static_cast<int>(settings.Sessions.MaxSessions), where));
    settings.Sessions.MaxSessionsPerUser = static_cast<std::size_t>(
        PositiveNumber(file, "MaxSessionsPerUser", static_cast<int>(settings.Sessions.MaxSessionsPerUser), where));
    settings.LoginFailures.MaxFailures = PositiveNumber(file, "MaxLoginFailures", 5, where);
    settings.LoginFailures.Window = std::chrono::seconds(PositiveNumber(file, "LoginFailureWindow", 900, where));
    settings.LoginFailures.LockOut = std::chrono::seconds(PositiveNumber(file, "LoginLockOut", 900, where));
    settings.PasswordChecks = PositiveNumber(file, "MaxPasswordChecks", settings.PasswordChecks, where);
    settings.PlainText = SameText(Trim(file.ReadString(Section, "PlainText", "N")), "Y");
    settings.CertificateFile = ServerFile(ini, file, "Certificate");
    settings.KeyFile = ServerFile(ini, file, "Key");
    if (settings.PlainText) {
        if (!remote::IsLoopbackHost(settings.Address))
            throw EAppServerSettingsError("PlainText=Y is only allowed on a loopback address, not " + settings.Address
                                          + " in " + where);
    } else if (settings.CertificateFile.empty() || settings.KeyFile.empty()) {
        // One missing name is enough to refuse. Only the names are checked here, not whether the
        // files exist or belong together.
        throw EAppServerSettingsError("No server certificate and key are configured (Certificate, Key) in " + where);
    }
    return settings;
}

} // namespace kv::appserver
