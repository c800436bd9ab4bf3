// The client and server configuration readers on any installation files. The first byte
// chooses the system code page; the rest is three parts cut at NUL bytes: a registry export
// read before the installation key (it may add values such as ProfileType and PasswordKey, but
// the install folders stay those of the fuzzer's own installation), the client's TessaroC.ini
// and the server's TessaroS.ini. The readers must finish their reading, except for the one
// failure with a code, and hand out values in the shapes their header promises; a password
// scrambled with the installation's key must unscramble to itself.
#include "fuzz/FuzzSupport.h"

#include "platform/ole/Variant.h"
#include "platform/os/Files.h"
#include "platform/os/StrUtils.h"
#include "platform/text/CodePage.h"
#include "support/AlertLog.h"
#include "support/TessaroINI.h"

#include <cstdlib>
#include <filesystem>

using namespace kv;

namespace {

const char* const SystemCodePages[] = {"936", "950", "1252"};

struct Installation {
    std::string registry = kvfuzz::TemporaryFolder() + "registry/";
    std::string client = kvfuzz::TemporaryFolder() + "client/";
    std::string server = kvfuzz::TemporaryFolder() + "server/";
};

const Installation& TheInstallation()
{
    static const Installation installation;
    return installation;
}

// The installation key naming the fuzzer's folders, read last so that its values win.
std::string InstallationKey()
{
    return std::string("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\") + TessaroRegistryKey + "]\n"
           + "\"ClientPath\"=\"" + TheInstallation().client + "\"\n" + "\"ServerPath\"=\""
           + TheInstallation().server + "\"\n";
}

void CheckFolders(const std::vector<std::string>& folders, const char* reader)
{
    if (folders.empty())
        kvfuzz::Fail(std::string(reader) + " has no library folder");
    for (const std::string& folder : folders)
        if (!IsAbsolutePath(folder) || folder.back() != '/')
            kvfuzz::Fail(std::string(reader) + " library folder " + kvfuzz::Escaped(folder) + " is not absolute with a final /");
}

void CheckModes(const TTessaroIniBase& ini, const char* reader)
{
    const std::string& ui = ini.UICodePage();
    const std::string& db = ini.DBCodePage();
    const int uiMode = ui == "950" ? 2 : ui == "936" && ini.SystemCodePage() == "950" ? 4 : 0;
    const int dbMode = ui == "950" && db == "936" ? 2 : ui == "936" && db == "950" ? 1 : 0;
    if (ini.UIMode() != uiMode || ini.DBMode() != dbMode)
        kvfuzz::Fail(std::string(reader) + " modes do not follow the code pages " + kvfuzz::Escaped(ui) + " and "
                     + kvfuzz::Escaped(db));
}

void CheckClient()
{
    const TTessaroIniC ini;
    CheckModes(ini, "the client");
    if (!ini.ReadSucceeded()) {
        if (ini.ErrorCode() != "E;000016")
            kvfuzz::Fail("the client reading stopped with the code " + kvfuzz::Escaped(ini.ErrorCode()));
        return;
    }
    CheckFolders(ini.WorkDLLPath(), "the client");
    const Variant& servers = ini.Servers();
    if (VarArrayDimCount(servers) != 2 || VarArrayHighBound(servers, 1) != 1 || VarArrayHighBound(servers, 2) < 0)
        kvfuzz::Fail("the client's servers are no array of hosts and ports");
    for (int entry = 0; entry <= VarArrayHighBound(servers, 2); ++entry)
        if (!servers(0, entry).IsString() || servers(1, entry).AsInteger() != servers(1, 0).AsInteger())
            kvfuzz::Fail("server entry " + std::to_string(entry) + " is no host with the one port");
}

void CheckServer()
{
    const TTessaroIniS ini;
    CheckModes(ini, "the server");
    if (!ini.ReadSucceeded())
        kvfuzz::Fail("the server reading stopped with the code " + kvfuzz::Escaped(ini.ErrorCode()));
    CheckFolders(ini.WorkDLLPath(), "the server");
    const Variant& settings = ini.DBSettings();
    if (VarArrayDimCount(settings) != 2 || VarArrayHighBound(settings, 1) != 3 || VarArrayHighBound(settings, 2) != 7)
        kvfuzz::Fail("the server's database settings are no 4 x 8 array");
    const std::string type = settings(0, 3).AsString();
    const int kind = SameText(type, "ORACLE") ? 1 : SameText(type, "DB2") ? 2 : 0;
    if (ini.MainDBKind() != kind)
        kvfuzz::Fail("the main database kind does not follow the type " + kvfuzz::Escaped(type));
}

void CheckPasswords(const std::string& password)
{
    const std::string key = InstallationPasswordKey();
    const std::string stored = ScramblePassword(password, key);
    if (ToValidUtf8(password) == password && UnscramblePassword(stored, key) != password)
        kvfuzz::Fail("the password " + kvfuzz::Escaped(password) + " does not unscramble from " + kvfuzz::Escaped(stored));
    UnscramblePassword(password, key);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::QuietQtMessages();
    for (const std::string& folder : {TheInstallation().registry, TheInstallation().client, TheInstallation().server})
        std::filesystem::create_directories(folder);
    setenv("KV_REGISTRY", TheInstallation().registry.c_str(), 1);
    kvfuzz::WriteFile(TheInstallation().registry + "z-installation.reg", InstallationKey());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    setenv("KV_ANSI_CODEPAGE", SystemCodePages[static_cast<unsigned char>(input[0]) % std::size(SystemCodePages)], 1);
    const std::vector<std::string> parts = kvfuzz::Fields(input.substr(1), 3, '\0');
    kvfuzz::WriteFile(TheInstallation().registry + "a-fuzzed.reg", parts[0]);
    kvfuzz::WriteFile(TheInstallation().client + "TessaroC.ini", parts[1]);
    kvfuzz::WriteFile(TheInstallation().server + "TessaroS.ini", parts[2]);

    CheckClient();
    CheckServer();
    CheckPasswords(kvfuzz::Fields(parts[1], 2)[0]);
    // Malformed passwords are written to the alert log below the client folder.
    std::error_code ignored;
    std::filesystem::remove_all(TheInstallation().client + "Log", ignored);
    return 0;
}
