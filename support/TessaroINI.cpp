/*
 * Locates an installation through the registry, picks the ini file that applies to the user and
 * turns it into values for one reader object. Both constructors run their own Read, which starts
 * with ReadInstallation, because the ini path, the install folder and the code page defaults set
 * there feed the later steps. A step that fails ends the reading early, and later members keep
 * what they held. On the server side the database settings fill one array, from which the main
 * database kind and the fallback addresses are then taken. Stored passwords pass through an XOR
 * and Base64 pair whose key comes from the same registry key.
 */
#include "support/TessaroINI.h"

#include "platform/os/Exception.h"
#include "platform/os/Files.h"
#include "platform/os/IniFile.h"
#include "platform/os/Registry.h"
#include "platform/os/StrUtils.h"
#include "platform/os/SysInfo.h"
#include "platform/text/CodePage.h"
#include "support/AlertLog.h"

#include <QByteArray>

namespace kv {

namespace {

// The longest user name the profile folder takes, as the system call's buffer allowed.
constexpr std::size_t MaxUserNameLength = 31;

// Written by ScramblePassword and demanded by UnscramblePassword. Changing it would make passwords
// already stored in ini files count as malformed.
const char* const ScrambledPrefix = "KV1:";

// A string value of the open key; "" when it is missing or not a string.
std::string StringValue(const TRegistry& registry, const char* name)
{
    std::string value;
    return registry.TryReadString(name, value) ? value : std::string();
}

// Counts UTF-8 characters by skipping continuation bytes, those of the bit form 10xxxxxx. A
// Chinese character of three bytes therefore counts once.
std::size_t CharacterCount(const std::string& utf8)
{
    std::size_t count = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

// Case is ignored but blanks are not trimmed here. Any other text, the empty one included, means
// false.
bool IsTrueText(const std::string& text)
{
    const std::string upper = UpperCase(text);
    return upper == "1" || upper == "Y" || upper == "YES" || upper == "TRUE";
}

// A folder of the [WorkDLLPath] section made absolute: an absolute path (or one with a drive or a
// network share) stays, one starting with a single "\" is taken below the install folder without
// that "\", any other below the install folder. Written with "\" or "/", ending with "/".
std::string AbsoluteWorkFolder(const std::string& value, const std::string& installFolder)
{
    // This test must come first: a network share also starts with "\" and would otherwise lose it
    // and end up below the install folder.
    if (IsAbsolutePath(value))
        return IncludeTrailingPathDelimiter(NativePath(value));
    // The install folder must already end with "/", since the parts are simply joined. With
    // "/opt/t/", both "\PKG" and "PKG" give "/opt/t/PKG/", and an empty value gives the install
    // folder itself.
    const std::string relative = !value.empty() && value.front() == '\\' ? value.substr(1) : value;
    return IncludeTrailingPathDelimiter(installFolder + NativePath(relative));
}

// XOR is its own inverse, so the same call scrambles and unscrambles: 0x61 with key byte 0x4B
// gives 0x2A, and 0x2A with 0x4B gives 0x61 again. The key must not be empty, or the remainder
// would divide by zero; callers pass it through EffectiveKey.
std::string XorWithKey(std::string bytes, const std::string& key)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
    return bytes;
}

// Used in both directions, so that an empty key and the default key are interchangeable and
// XorWithKey gets at least one key byte.
std::string EffectiveKey(const std::string& key)
{
    return key.empty() ? std::string(DefaultPasswordKey) : key;
}

// The error object is only logged, not thrown. The caller gets the marker as the password, so one
// bad entry does not stop the reading of the other settings.
std::string MalformedPassword()
{
    const EConvertError error("The stored database password is not in the scrambled form");
    LogException(&error, "UnscramblePassword", "解析 Sa 时发生错误!");
    return PasswordErrorMarker;
}

} // namespace

// ---- common reading -----------------------------------------------------------------------

bool TTessaroIniBase::ReadInstallation(const char* pathValue, const char* iniName, std::string& installFolder)
{
    errorCode_.clear();
    installFolder.clear();
    profilePath_.clear();
    iniFileName_.clear();
    profileType_ = "0";
    userName_ = "Default";
    dbCodePage_ = "936";
    const int ansiCodePage = GetACP();
    // Only the two Chinese code pages are kept: 950 gives "950", while 1252 gives "437".
    systemCodePage_ = ansiCodePage == 936 || ansiCodePage == 950 ? std::to_string(ansiCodePage) : "437";
    uiCodePage_ = systemCodePage_;
    supportCallBack_ = false;
    // Computed here already so that the modes fit the defaults if the reading stops below. On a
    // code-page-950 system both modes are then 2, as the database default is "936".
    ComputeModes();

    TRegistry registry;
    registry.RootKey = HKEY_LOCAL_MACHINE;
    if (!registry.OpenKeyReadOnly(TessaroRegistryKey)) {
        errorCode_ = "E;000015";
        return false;
    }
    installFolder = StringValue(registry, pathValue);
    // A missing value replaces the default "0" with an empty text, which the test below treats the
    // same way.
    profileType_ = StringValue(registry, "ProfileType");
    registry.CloseKey();
    // This stop sets no error code, so an empty ErrorCode alone does not prove a complete reading;
    // ReadSucceeded does.
    if (installFolder.empty())
        return false;
    installFolder = IncludeTrailingPathDelimiter(installFolder);

    if (!profileType_.empty() && profileType_ != "0") {
        std::string user = GetUserName();
        // The limit is in characters, not bytes: 31 Chinese characters take 93 bytes and still
        // pass. A longer name is not cut but replaced by an empty one, which also becomes the
        // reported user name.
        if (CharacterCount(user) > MaxUserNameLength)
            user.clear();
        profilePath_ = installFolder + "Profile/" + user + "/";
        userName_ = user;
    } else {
        profilePath_ = installFolder;
    }
    iniFileName_ = profilePath_ + iniName;
    // A user without an ini file of their own gets the shared one, and the profile path moves
    // along with it while the user name stays. The second path is not tested, so a true result
    // does not prove that the ini file exists.
    if (!FileExists(iniFileName_)) {
        profilePath_ = installFolder;
        iniFileName_ = installFolder + iniName;
    }
    return true;
}

// Sets only the two texts. The caller must run ComputeModes afterwards, or the modes still belong
// to the defaults.
void TTessaroIniBase::ReadCodePages(const TIniFile& ini)
{
    uiCodePage_ = ini.ReadString("CodePage", "UICodePage", systemCodePage_);
    dbCodePage_ = ini.ReadString("CodePage", "DBCodePage", "936");
}

// Compares the code pages as texts, so all three must be set before. For example, UI "936" and
// database "950" on a "950" system give interface mode 4 and database mode 1; on a "936" system
// the interface mode is 0 instead.
void TTessaroIniBase::ComputeModes()
{
    uiMode_ = uiCodePage_ == "950" ? 2 : uiCodePage_ == "936" && systemCodePage_ == "950" ? 4 : 0;
    dbMode_ = uiCodePage_ == "950" && dbCodePage_ == "936" ? 2 : uiCodePage_ == "936" && dbCodePage_ == "950" ? 1 : 0;
}

void TTessaroIniBase::ReadWorkDLLPath(const TIniFile& ini, const std::string& installFolder, const char* defaultFolder)
{
    workDLLPath_.clear();
    // Only the part after the first "=" counts. For a line without "=", find returns npos, adding
    // 1 wraps it to 0 and the whole line is taken as the folder.
    for (const std::string& line : ini.ReadSectionValues("WorkDLLPath"))
        workDLLPath_.push_back(AbsoluteWorkFolder(line.substr(line.find('=') + 1), installFolder));
    // The default is joined without AbsoluteWorkFolder, so the caller has to pass it with its
    // closing "/".
    if (workDLLPath_.empty())
        workDLLPath_.push_back(installFolder + defaultFolder);
}

// ---- client ---------------------------------------------------------------------------------

TTessaroIniC::TTessaroIniC()
{
    readSucceeded_ = Read();
}

bool TTessaroIniC::Read()
{
    if (!ReadInstallation("ClientPath", "TessaroC.ini", clientPath_))
        return false;
    const TIniFile ini(iniFileName_);
    ReadKeys(ini);
    // Repeated because ReadKeys may have replaced the code pages on which the first computation
    // rested.
    ComputeModes();
    // Without a server the reading ends here, and the list of library folders stays empty.
    if (!BuildServers(Trim(ini.ReadString("Server Information", "ComputerName", "127.0.0.1")),
                      ini.ReadInteger("Server Information", "ServerPort", 211)))
        return false;
    ReadWorkDLLPath(ini, clientPath_, "C_PKG/");
    return true;
}

void TTessaroIniC::ReadKeys(const TIniFile& ini)
{
    ReadCodePages(ini);
    langType_ = ini.ReadString("Client Components", "LangType", "ENG");
    version_ = ini.ReadString("ProductVersion", "Version", "");
    createGifBeforeSendEF_ = ini.ReadString("UserDefine", "CreateGifBeforeSendEF", "Y");
    supportCallBack_ = IsTrueText(ini.ReadString("Server Information", "SupportCallBack", "0"));
    autoCheckNewMsg_ = ini.ReadString("TaskMessageCenter Setting", "AutoCheckNewMsg", "1");
    checkInterval_ = ini.ReadString("TaskMessageCenter Setting", "CheckInterval", "1");
    popupMsg_ = ini.ReadString("TaskMessageCenter Setting", "PopupMsg", "1");
    loginCheck_ = ini.ReadString("TaskMessageCenter Setting", "LoginCheck", "0");
    caCertificateFile_ = Trim(ini.ReadString("Server Information", "CaCertificateFile", ""));
    // Only a leading "/" counts as absolute here. An empty value is left alone, or it would turn
    // into the client folder and no longer look unconfigured.
    if (!caCertificateFile_.empty() && caCertificateFile_.front() != '/')
        caCertificateFile_ = clientPath_ + caCertificateFile_;
}

// Every piece of the ";"-separated list, as it stands, becomes one entry with the one port.
bool TTessaroIniC::BuildServers(std::string computerName, int port)
{
    // Drops a single closing separator, so "a;b;" gives two hosts and not a third, empty one. A
    // lone ";" becomes empty and is reported as no server.
    if (!computerName.empty() && computerName.back() == ';')
        computerName.pop_back();
    if (computerName.empty()) {
        errorCode_ = "E;000016";
        return false;
    }
    std::vector<std::string> hosts;
    std::string::size_type start = 0;
    // For "a;b" the loop stores "a" and moves start to 2; no further ";" is found, and the line
    // after the loop stores the remaining "b". A single host skips the loop altogether.
    for (auto end = computerName.find(';'); end != std::string::npos; end = computerName.find(';', start)) {
        hosts.push_back(computerName.substr(start, end - start));
        start = end + 1;
    }
    hosts.push_back(computerName.substr(start));

    // The bounds are inclusive: three hosts give entries 0 to 2. At least one host has been stored
    // by now, so the upper bound is never below 0.
    servers_ = VarArrayCreate({0, 1}, {0, static_cast<int>(hosts.size()) - 1});
    for (int entry = 0; entry < static_cast<int>(hosts.size()); ++entry) {
        servers_(0, entry) = hosts[entry];
        servers_(1, entry) = port;
    }
    return true;
}

// ---- server ---------------------------------------------------------------------------------

TTessaroIniS::TTessaroIniS()
{
    readSucceeded_ = Read();
}

bool TTessaroIniS::Read()
{
    if (!ReadInstallation("ServerPath", "TessaroS.ini", serverPath_))
        return false;
    const TIniFile ini(iniFileName_);
    ReadCodePages(ini);
    version_ = ini.ReadString("ProductVersion", "Version", "");
    supportCallBack_ = IsTrueText(ini.ReadString("DBPasswordCtrl", "SupportCallBack", "0"));
    ReadDBSettings(ini);

    // Read back from the array, so ReadDBSettings must have run before; cell (0, 3) is the main
    // type and (0, 5) the main server name.
    const std::string mainDBType = dbSettings_(0, 3).AsString();
    mainDBKind_ = SameText(mainDBType, "ORACLE") ? 1 : SameText(mainDBType, "DB2") ? 2 : 0;
    const std::string mainServerName = dbSettings_(0, 5).AsString();
    systemControlAddress_ = ini.ReadString("DBE Setting", "SystemControlAddress", "");
    // A value of blanks only counts as missing and falls back to the main server. Trimming serves
    // the test alone; any other value keeps its blanks.
    if (Trim(systemControlAddress_).empty())
        systemControlAddress_ = mainServerName;
    otherSystemControlAddress_ = ini.ReadString("DBE Setting", "OtherSystemControlAddress", "");
    if (Trim(otherSystemControlAddress_).empty())
        otherSystemControlAddress_ = mainServerName;

    // Has to follow ReadCodePages, which changes the texts the modes depend on.
    ComputeModes();
    ReadWorkDLLPath(ini, serverPath_, "S_PKG/");
    return true;
}

void TTessaroIniS::ReadDBSettings(const TIniFile& ini)
{
    // Fetched once and shared by the main and temporary passwords, as each call opens the registry
    // again.
    const std::string key = InstallationPasswordKey();
    const auto text = [&](const char* section, const char* ident, const char* defaultValue) {
        return Variant(ini.ReadString(section, ident, defaultValue));
    };
    const auto number = [&](const char* section, const char* ident, int defaultValue) {
        return Variant(ini.ReadInteger(section, ident, defaultValue));
    };
    // A stored text that cannot be unscrambled puts PasswordErrorMarker into the cell, so users of
    // the array may meet it in place of a password.
    const auto password = [&](const char* ident) {
        return Variant(UnscramblePassword(ini.ReadString("DBE Setting", ident, ""), key));
    };

    // Rows and columns are fixed positions that Read also relies on, so moving a cell means
    // changing its readers too.
    dbSettings_ = VarArrayCreate({0, 3}, {0, 7});
    Variant& s = dbSettings_;
    s(0, 0) = text("DBE Setting", "MainAlias", "Varlen");
    s(0, 1) = text("DBE Setting", "MainUserName", "sa");
    s(0, 2) = password("MainPassword");
    s(0, 3) = text("DBE Setting", "MainDBType", "MSSQL");
    s(0, 4) = text("DBE Setting", "MainDBName", "");
    s(0, 5) = text("DBE Setting", "MainServerName", "");
    s(0, 6) = number("DBE Setting", "MainConnectionTimeOut", 300);
    s(0, 7) = number("DBE Setting", "MainCommandTimeOut", 3000);
    s(1, 0) = text("DBE Setting", "TempAlias", "VarlenTemp");
    s(1, 1) = text("DBE Setting", "TempUserName", "sa");
    s(1, 2) = password("TempPassword");
    s(1, 3) = text("DBE Setting", "TempDBType", "PARADOX");
    s(1, 4) = text("DBE Setting", "TempDBName", "");
    s(1, 5) = text("DBE Setting", "TempDriverName", "PostgreSQL");
    s(1, 6) = number("DBE Setting", "TempConnectionTimeOut", 300);
    s(1, 7) = number("DBE Setting", "TempCommandTimeOut", 3000);
    s(2, 0) = Trim(ini.ReadString("DBPasswordCtrl", "ComputerName", ""));
    s(2, 1) = number("DBPasswordCtrl", "ServerPort", 211);
    s(2, 2) = number("DBPasswordCtrl", "ClientSocketPort", 1024);
    s(2, 3) = text("DBE Setting", "DataBaseCodeOrder", "Chinese_Taiwan_Stroke_BIN");
    s(3, 0) = text("DBE Setting", "EctAlias", "EDIDATA");
    s(3, 1) = text("DBE Setting", "EctUserName", "sa");
    s(3, 2) = text("DBE Setting", "EctPassword", "");
}

// ---- password scrambling --------------------------------------------------------------------

std::string ScramblePassword(const std::string& password, const std::string& key)
{
    // An empty password stays an empty text without prefix, which UnscramblePassword turns back
    // into an empty password.
    if (password.empty())
        return {};
    const std::string mixed = XorWithKey(password, EffectiveKey(key));
    // The size is passed along because XOR can produce zero bytes, at which a plain C string would
    // end. Password "a" with key "K" becomes the byte 0x2A and is stored as "KV1:Kg==".
    return ScrambledPrefix + QByteArray(mixed.data(), static_cast<qsizetype>(mixed.size())).toBase64().toStdString();
}

std::string UnscramblePassword(const std::string& stored, const std::string& key)
{
    if (stored.empty())
        return {};
    if (!stored.starts_with(ScrambledPrefix))
        return MalformedPassword();
    const std::string payload = stored.substr(std::char_traits<char>::length(ScrambledPrefix));
    // Base64 with padding comes in groups of four, so "Kg==" passes and "Kg" is refused.
    if (payload.size() % 4 != 0) // the scrambled form is always padded
        return MalformedPassword();
    // Without the abort option Qt skips illegal characters, and a damaged entry would yield a
    // wrong password instead of an error.
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray(payload.data(), static_cast<qsizetype>(payload.size())),
        QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return MalformedPassword();
    const std::string password = XorWithKey(decoded.decoded.toStdString(), EffectiveKey(key));
    std::string checked;
    // 65001 is UTF-8. The converted text is not used; only success matters, since a wrong key
    // often leaves bytes that are not UTF-8. Wrong bytes that happen to be valid still pass.
    if (!TryDecodeFromCodePage(password, 65001, checked))
        return MalformedPassword();
    return password;
}

std::string InstallationPasswordKey()
{
    TRegistry registry;
    registry.RootKey = HKEY_LOCAL_MACHINE;
    if (!registry.OpenKeyReadOnly(TessaroRegistryKey))
        return DefaultPasswordKey;
    // A missing value arrives as an empty text and so ends in the default key as well.
    return EffectiveKey(StringValue(registry, "PasswordKey"));
}

} // namespace kv
