#include "erp/appserver/AppServerSettings.h"

#include "platform/net/remote/GrpcTransport.h"
#include "platform/os/Files.h"
#include "platform/os/IniFile.h"
#include "platform/os/StrUtils.h"
#include "support/TessaroINI.h"

namespace kv::appserver {

namespace {

const char* const Section = "App Server";

std::string ServerFile(const TTessaroIniS& ini, const TIniFile& file, const char* key)
{
    const std::string name = Trim(file.ReadString(Section, key, ""));
    if (name.empty())
        return name;
    return IsAbsolutePath(name) ? name : ini.ServerPath() + name;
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
    const int timeout = file.ReadInteger(Section, "SessionTimeout", 1800);
    if (timeout < 1)
        throw EAppServerSettingsError("SessionTimeout must be at least 1 second in " + where);
    settings.SessionTimeout = std::chrono::seconds(timeout);
    settings.PlainText = SameText(Trim(file.ReadString(Section, "PlainText", "N")), "Y");
    settings.CertificateFile = ServerFile(ini, file, "Certificate");
    settings.KeyFile = ServerFile(ini, file, "Key");
    if (settings.PlainText) {
        if (!remote::IsLoopbackHost(settings.Address))
            throw EAppServerSettingsError("PlainText=Y is only allowed on a loopback address, not " + settings.Address
                                          + " in " + where);
    } else if (settings.CertificateFile.empty() || settings.KeyFile.empty()) {
        throw EAppServerSettingsError("No server certificate and key are configured (Certificate, Key) in " + where);
    }
    return settings;
}

} // namespace kv::appserver
