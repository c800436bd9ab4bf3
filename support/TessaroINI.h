#pragma once
// The readers of the client installation's configuration: the registry key of the installation
// and its ini files, "TessaroC.ini" for the client and "TessaroS.ini" for the server side. A
// reader does all its reading when it is made; its values are then read-only. Readers are made,
// used and freed at once, so every use sees the current files. Making a reader never fails: on a
// missing or incomplete installation the values keep their defaults and ErrorCode tells the
// failure where there is a code for it.
//
// Paths use "/": the install folders end with "/", and the folders of the WorkDLLPath lists are
// absolute and end with "/".
#include "platform/ole/Variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class TIniFile;

/// Which configuration a reader or a language folder belongs to.
enum TDesignType { dtClient, dtServer };

/// What both readers read: the profile, the code pages with their conversion modes, and the
/// library folders.
class TTessaroIniBase {
public:
    /// "0" (or empty): one configuration for everybody; anything else: one per user.
    const std::string& ProfileType() const { return profileType_; }
    /// The folder holding the ini file read, ending with "/".
    const std::string& ProfilePath() const { return profilePath_; }
    /// The user's login name when per-user profiles are on, else "Default".
    const std::string& UserName() const { return userName_; }
    /// The full path of the ini file read.
    const std::string& IniFileName() const { return iniFileName_; }
    /// "936" or "950" as the system reports its ANSI code page; "437" for any other.
    const std::string& SystemCodePage() const { return systemCodePage_; }
    const std::string& UICodePage() const { return uiCodePage_; }
    const std::string& DBCodePage() const { return dbCodePage_; }
    /// The conversion mode of interface texts: 2 for UICodePage "950", 4 for UICodePage "936"
    /// on a code-page-950 system, else 0.
    std::uint8_t UIMode() const { return uiMode_; }
    /// The conversion mode of database values: 2 for UICodePage "950" with DBCodePage "936",
    /// 1 for UICodePage "936" with DBCodePage "950", else 0.
    std::uint8_t DBMode() const { return dbMode_; }
    bool SupportCallBack() const { return supportCallBack_; }
    const std::string& Version() const { return version_; }
    /// The absolute library folders of the [WorkDLLPath] section, or the default folder.
    const std::vector<std::string>& WorkDLLPath() const { return workDLLPath_; }
    /// "" after a complete reading; "E;000015" when the registry key is missing; "E;000016"
    /// when the client has no application server.
    const std::string& ErrorCode() const { return errorCode_; }
    /// Whether the reading went through to its end.
    bool ReadSucceeded() const { return readSucceeded_; }

protected:
    TTessaroIniBase() = default;
    ~TTessaroIniBase() = default;

    /// The reading common to both readers, up to the ini file to read: the defaults, the
    /// registry key's install folder (value pathValue, made to end with "/") and profile type,
    /// and the profile. False when the reading must stop there.
    bool ReadInstallation(const char* pathValue, const char* iniName, std::string& installFolder);
    /// Reads the [CodePage] section and computes the modes.
    void ReadCodePages(const TIniFile& ini);
    /// The [WorkDLLPath] section's folders made absolute against the install folder, or the
    /// default folder below it.
    void ReadWorkDLLPath(const TIniFile& ini, const std::string& installFolder, const char* defaultFolder);
    void ComputeModes();

    std::string profileType_;
    std::string profilePath_;
    std::string userName_;
    std::string iniFileName_;
    std::string systemCodePage_;
    std::string uiCodePage_;
    std::string dbCodePage_;
    std::uint8_t uiMode_ = 0;
    std::uint8_t dbMode_ = 0;
    bool supportCallBack_ = false;
    std::string version_;
    std::vector<std::string> workDLLPath_;
    std::string errorCode_;
    bool readSucceeded_ = false;
};

/// The client configuration: the registry value "ClientPath" and "TessaroC.ini".
class TTessaroIniC : public TTessaroIniBase {
public:
    TTessaroIniC();

    const std::string& ClientPath() const { return clientPath_; }
    const std::string& LangType() const { return langType_; }
    const std::string& CreateGifBeforeSendEF() const { return createGifBeforeSendEF_; }
    /// The application servers, a two-dimensional array [row, entry]: row 0 the hosts (texts),
    /// row 1 the ports (integers), entries from 0 in the order of ComputerName. Empty when no
    /// server is configured.
    const Variant& Servers() const { return servers_; }
    const std::string& AutoCheckNewMsg() const { return autoCheckNewMsg_; }
    const std::string& CheckInterval() const { return checkInterval_; }
    const std::string& PopupMsg() const { return popupMsg_; }
    const std::string& LoginCheck() const { return loginCheck_; }
    /// The PEM file of the CA that signed the application server's certificate, from
    /// [Server Information] CaCertificateFile; a relative path is taken below ClientPath. Empty
    /// when none is configured (a remote server then cannot be trusted).
    const std::string& CaCertificateFile() const { return caCertificateFile_; }

private:
    bool Read();
    void ReadKeys(const TIniFile& ini);
    bool BuildServers(std::string computerName, int port);

    std::string clientPath_;
    std::string langType_ = "ENG";
    std::string createGifBeforeSendEF_ = "Y";
    Variant servers_;
    std::string autoCheckNewMsg_ = "1";
    std::string checkInterval_ = "1";
    std::string popupMsg_ = "1";
    std::string loginCheck_ = "0";
    std::string caCertificateFile_;
};

/// The server configuration: the registry value "ServerPath" and "TessaroS.ini".
class TTessaroIniS : public TTessaroIniBase {
public:
    TTessaroIniS();

    const std::string& ServerPath() const { return serverPath_; }
    const std::string& SystemControlAddress() const { return systemControlAddress_; }
    const std::string& OtherSystemControlAddress() const { return otherSystemControlAddress_; }
    /// 1 for the main database type "ORACLE", 2 for "DB2" (any case), else 0.
    std::uint8_t MainDBKind() const { return mainDBKind_; }
    /// The database settings, an array [row 0..3, column 0..7]: row 0 the main database (alias,
    /// user, password, type, name, server, connection and command time-outs), row 1 the
    /// temporary database (alias, user, password, type, name, driver, time-outs), row 2 the
    /// password control's computer, server port and client socket port and the collation
    /// ([2,3]), row 3 the exchange database (alias, user, password). Cells not listed are empty;
    /// no array at all when the reading stopped before the ini file.
    const Variant& DBSettings() const { return dbSettings_; }

private:
    bool Read();
    void ReadDBSettings(const TIniFile& ini);

    std::string serverPath_;
    std::string systemControlAddress_;
    std::string otherSystemControlAddress_;
    std::uint8_t mainDBKind_ = 0;
    Variant dbSettings_;
};

/// The text the password unscrambling gives for a stored password that is not in the
/// scrambled form.
inline constexpr const char* PasswordErrorMarker = "#PASSWORD-ERROR#";
/// The scrambling key used when the installation key has no "PasswordKey" value.
inline constexpr const char* DefaultPasswordKey = "KVC.Tessaro.DBE";

/// The scrambled form of a database password for "TessaroS.ini": "" for an empty password,
/// else "KV1:" followed by the Base64 form of the password's UTF-8 bytes XOR-ed with the key's
/// bytes (repeated). This hides the password from a casual look at the file; it is no
/// encryption. An empty key means DefaultPasswordKey.
std::string ScramblePassword(const std::string& password, const std::string& key);
/// The password of a scrambled form made with the same key; "" for ""; PasswordErrorMarker, and
/// a block in the alert log, for a text that is not a scrambled form or not a UTF-8 password.
std::string UnscramblePassword(const std::string& stored, const std::string& key);
/// The installation's scrambling key: the registry value "PasswordKey" of the installation key,
/// or DefaultPasswordKey when it is missing or empty.
std::string InstallationPasswordKey();

} // namespace kv
