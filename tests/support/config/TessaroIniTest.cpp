/*
 * Checks how client and server settings are read from the installation's registry key and ini
 * files, and how stored passwords are scrambled and read back. The fixture gives each of its tests
 * a temporary installation whose key names a client and a server folder. A test writes the key or
 * the ini text first and then constructs a new reader, whose getters are compared with the
 * expected values. Where many inputs share one rule, a table of rows is run through the same steps
 * and the failing row is named in the message. The password tests stand outside the fixture and
 * set up an installation just where the key or the alert log matters.
 */
#include "support/TessaroINI.h"

#include "platform/ole/Variant.h"
#include "platform/os/DateTime.h"
#include "platform/os/SysInfo.h"
#include "platform/text/CodePage.h"
#include "support/AlertLog.h"
#include "common/TempInstallation.h"

#include <gtest/gtest.h>

using namespace kv;
using kvtest::TempInstallation;

namespace {

// An installation with a client and a server folder; ini files are written per test.
class Configuration : public ::testing::Test {
protected:
    // Code page 1252 is set explicitly so that the results do not depend on the machine. Both
    // folders end with a slash, the form in which the readers return them, so tests can append
    // file names directly.
    Configuration()
    {
        install.SetEnv("KV_ANSI_CODEPAGE", "1252");
        client = install.Root() + "/client/";
        server = install.Root() + "/server/";
        install.WriteTessaroKey(client, server);
    }
    void WriteClientIni(const std::string& text) { TempInstallation::WriteFile(client + "TessaroC.ini", text); }
    void WriteServerIni(const std::string& text) { TempInstallation::WriteFile(server + "TessaroS.ini", text); }

    TempInstallation install;
    std::string client, server;
};

// The servers as "host:port" texts, entry by entry.
std::vector<std::string> ServerList(const Variant& servers)
{
    std::vector<std::string> list;
    // The array has two dimensions: the first index picks host (0) or port (1), the second the
    // entry. Dimension numbers count from 1, so 2 asks for the bound of the entries, and that
    // bound is inclusive.
    for (int entry = 0; entry <= VarArrayHighBound(servers, 2); ++entry)
        list.push_back(servers(0, entry).AsString() + ":" + std::to_string(servers(1, entry).AsInteger()));
    return list;
}

} // namespace

TEST_F(Configuration, MissingIniGivesTheDefaults)
{
    // No ini file has been written, and reading still succeeds: the key alone is enough, and each
    // setting falls back to its default.
    const TTessaroIniC ini;
    EXPECT_TRUE(ini.ReadSucceeded());
    EXPECT_EQ(ini.ErrorCode(), "");
    EXPECT_EQ(ini.ClientPath(), client);
    EXPECT_EQ(ini.ProfileType(), "");
    EXPECT_EQ(ini.ProfilePath(), client);
    EXPECT_EQ(ini.UserName(), "Default");
    EXPECT_EQ(ini.IniFileName(), client + "TessaroC.ini");
    // The system code page is 1252 here, but it is reported as 437; CodePagesChooseTheModes shows
    // that 936 and 950 are kept.
    EXPECT_EQ(ini.SystemCodePage(), "437");
    EXPECT_EQ(ini.UICodePage(), "437");
    EXPECT_EQ(ini.DBCodePage(), "936");
    EXPECT_EQ(ini.UIMode(), 0);
    EXPECT_EQ(ini.DBMode(), 0);
    EXPECT_EQ(ini.LangType(), "ENG");
    EXPECT_EQ(ini.Version(), "");
    EXPECT_EQ(ini.CreateGifBeforeSendEF(), "Y");
    EXPECT_FALSE(ini.SupportCallBack());
    EXPECT_EQ(ini.AutoCheckNewMsg(), "1");
    EXPECT_EQ(ini.CheckInterval(), "1");
    EXPECT_EQ(ini.PopupMsg(), "1");
    EXPECT_EQ(ini.LoginCheck(), "0");
    EXPECT_EQ(ini.CaCertificateFile(), "");
    EXPECT_EQ(ini.WorkDLLPath(), std::vector<std::string>{client + "C_PKG/"});
    ASSERT_EQ(VarArrayDimCount(ini.Servers()), 2);
    EXPECT_EQ(ini.Servers()(0, 0), Variant("127.0.0.1"));
    // The port is held as a number, while the host beside it is a text.
    EXPECT_EQ(ini.Servers()(1, 0), Variant(211));
}

TEST_F(Configuration, KeysAreRead)
{
    // Each value differs from the default checked in MissingIniGivesTheDefaults, so a key that was
    // not read would show. The message settings stay texts, the interval "15" included.
    WriteClientIni("[Client Components]\nLangType=CHS\n[ProductVersion]\nVersion=9.1\n"
                   "[UserDefine]\nCreateGifBeforeSendEF=N\n"
                   "[TaskMessageCenter Setting]\nAutoCheckNewMsg=0\nCheckInterval=15\nPopupMsg=0\nLoginCheck=1\n");
    const TTessaroIniC ini;
    EXPECT_EQ(ini.LangType(), "CHS");
    EXPECT_EQ(ini.Version(), "9.1");
    EXPECT_EQ(ini.CreateGifBeforeSendEF(), "N");
    EXPECT_EQ(ini.AutoCheckNewMsg(), "0");
    EXPECT_EQ(ini.CheckInterval(), "15");
    EXPECT_EQ(ini.PopupMsg(), "0");
    EXPECT_EQ(ini.LoginCheck(), "1");
}

TEST_F(Configuration, TheServersCaFileIsTakenBelowTheClientFolderUnlessAbsolute)
{
    // An absolute path is kept, a relative one is trimmed and put below the client folder. An
    // empty entry must stay empty: joined like a relative path it would name the client folder
    // itself.
    const struct {
        const char* Written;
        std::string Read;
    } cases[] = {
        {"/etc/kv/ca.pem", "/etc/kv/ca.pem"},
        {"  certs/ca.pem ", client + "certs/ca.pem"},
        {"", ""},
    };
    for (const auto& c : cases) {
        WriteClientIni(std::string("[Server Information]\nCaCertificateFile=") + c.Written + "\n");
        EXPECT_EQ(TTessaroIniC().CaCertificateFile(), c.Read) << c.Written;
    }
}

TEST_F(Configuration, InstallationFailures)
{
    // With the registry emptied there is no installation at all. Both readers report E;000015 and
    // leave their arrays Empty, while the code page still has its default.
    install.WriteRegistry("", "");
    {
        const TTessaroIniC ini;
        EXPECT_FALSE(ini.ReadSucceeded());
        EXPECT_EQ(ini.ErrorCode(), "E;000015");
        EXPECT_EQ(ini.ClientPath(), "");
        EXPECT_EQ(ini.SystemCodePage(), "437");
        EXPECT_TRUE(ini.Servers().IsEmpty());
        const TTessaroIniS serverIni;
        EXPECT_EQ(serverIni.ErrorCode(), "E;000015");
        EXPECT_TRUE(serverIni.DBSettings().IsEmpty());
    }
    // Here the key exists but its client path is empty. That fails too, though without an error
    // code, and the profile type has still been read. No ini file name is formed.
    install.WriteTessaroKey("", server, "1");
    {
        const TTessaroIniC ini;
        EXPECT_FALSE(ini.ReadSucceeded());
        EXPECT_EQ(ini.ErrorCode(), "");
        EXPECT_EQ(ini.ProfileType(), "1");
        EXPECT_EQ(ini.IniFileName(), "");
    }
    // A ClientPath stored as a number instead of a text does not count as a path.
    install.WriteRegistry("HKEY_LOCAL_MACHINE\\Software\\KVC\\Tessaro", "\"ClientPath\"=dword:00000001\n");
    EXPECT_FALSE(TTessaroIniC().ReadSucceeded());
}

TEST_F(Configuration, CodePagesChooseTheModes)
{
    // The columns are the system's code page, the lines of the [CodePage] section, then the three
    // code pages and two modes expected from them.
    struct Row { const char* system; const char* section; const char* sys; const char* ui; const char* db; int uiMode, dbMode; };
    // The fifth and sixth rows have the same section and differ in the system page, 950 against
    // 936: UIMode changes from 4 to 0 while DBMode stays 1. The third and fourth rows show the
    // reverse: an interface of 950 over a 936 database gives 2 and 2 under either system page.
    // With 437 for the interface both modes are 0, even over a 950 database.
    const Row rows[] = {
        {"1252", "", "437", "437", "936", 0, 0},
        {"936", "", "936", "936", "936", 0, 0},
        {"950", "", "950", "950", "936", 2, 2},
        {"936", "UICodePage=950\nDBCodePage=936\n", "936", "950", "936", 2, 2},
        {"950", "UICodePage=936\nDBCodePage=950\n", "950", "936", "950", 4, 1},
        {"936", "UICodePage=936\nDBCodePage=950\n", "936", "936", "950", 0, 1},
        {"437", "DBCodePage=950\n", "437", "437", "950", 0, 0},
    };
    for (const Row& r : rows) {
        // The environment has to change before the readers are constructed, because an unset page
        // in the ini is derived from the system's.
        install.SetEnv("KV_ANSI_CODEPAGE", r.system);
        WriteClientIni(std::string("[CodePage]\n") + r.section);
        const TTessaroIniC ini;
        const std::string name = std::string(r.system) + " / " + r.section;
        EXPECT_EQ(ini.SystemCodePage(), r.sys) << name;
        EXPECT_EQ(ini.UICodePage(), r.ui) << name;
        EXPECT_EQ(ini.DBCodePage(), r.db) << name;
        EXPECT_EQ(ini.UIMode(), r.uiMode) << name;
        EXPECT_EQ(ini.DBMode(), r.dbMode) << name;
        // The same section in the server's ini must lead to the same modes, so that client and
        // server agree on conversions.
        WriteServerIni(std::string("[CodePage]\n") + r.section);
        const TTessaroIniS serverIni;
        EXPECT_EQ(serverIni.UIMode(), r.uiMode) << name;
        EXPECT_EQ(serverIni.DBMode(), r.dbMode) << name;
    }
}

TEST_F(Configuration, ServersComeFromTheComputerNameList)
{
    struct Row { const char* lines; std::vector<std::string> servers; const char* error; };
    // One semicolon at the end is dropped, so "a;;" gives "a" and one empty host, while ";" alone
    // gives no entry and E;000016. Spaces are trimmed around the whole value but not around an
    // entry: "a; b" keeps " b". A port that is no number falls back to 211.
    const Row rows[] = {
        {"ComputerName=srv1;srv2;\nServerPort=7000\n", {"srv1:7000", "srv2:7000"}, ""},
        {"ComputerName=a;;b\n", {"a:211", ":211", "b:211"}, ""},
        {"ComputerName=  solo  \n", {"solo:211"}, ""},
        {"ComputerName=a; b\nServerPort=x\n", {"a:211", " b:211"}, ""},
        {"ComputerName=a;;\n", {"a:211", ":211"}, ""},
        {"ComputerName=;\n", {}, "E;000016"},
        {"ComputerName=\n", {}, "E;000016"},
    };
    for (const Row& r : rows) {
        WriteClientIni(std::string("[Server Information]\n") + r.lines);
        const TTessaroIniC ini;
        EXPECT_EQ(ini.ErrorCode(), r.error) << r.lines;
        // Reading succeeds exactly when at least one server came out of the list, and a failed
        // list leaves the array Empty.
        EXPECT_EQ(ini.ReadSucceeded(), r.servers.size() > 0) << r.lines;
        if (r.servers.empty())
            EXPECT_TRUE(ini.Servers().IsEmpty()) << r.lines;
        else
            EXPECT_EQ(ServerList(ini.Servers()), r.servers) << r.lines;
    }
}

TEST_F(Configuration, WorkFoldersAreMadeAbsolute)
{
    // Backslashes become slashes and each folder gets one slash at its end. A single leading
    // backslash still means below the client folder, so \Lib becomes client/Lib/, whereas a
    // leading slash or a double backslash marks an absolute path. An empty entry gives the client
    // folder itself.
    WriteClientIni("[WorkDLLPath]\nPkg1=/opt/pkg\nPkg2=\\Lib\nPkg3=sub\\dir\\\nPkg4=rel/x/\nPkg5=\\\\server\\share\n"
                   "Pkg6=\n");
    const TTessaroIniC ini;
    const std::vector<std::string> expected{"/opt/pkg/", client + "Lib/", client + "sub/dir/", client + "rel/x/",
                                            "//server/share/", client};
    EXPECT_EQ(ini.WorkDLLPath(), expected);

    WriteServerIni("[WorkDLLPath]\nA=\\SLib\n");
    EXPECT_EQ(TTessaroIniS().WorkDLLPath(), std::vector<std::string>{server + "SLib/"});
    // Without the section the list is not empty but holds the one default folder, S_PKG/ for the
    // server as C_PKG/ is for the client.
    WriteServerIni("");
    EXPECT_EQ(TTessaroIniS().WorkDLLPath(), std::vector<std::string>{server + "S_PKG/"});
}

TEST_F(Configuration, InstallFolderGetsItsSeparator)
{
    // The folders are written to the key without their last slash, and the readers must add it,
    // since file names are appended directly.
    install.WriteTessaroKey(install.Root() + "/client", install.Root() + "/server");
    EXPECT_EQ(TTessaroIniC().ClientPath(), client);
    EXPECT_EQ(TTessaroIniS().ServerPath(), server);
}

TEST_F(Configuration, PerUserProfiles)
{
    const std::string user = GetUserName();
    const std::string profile = client + "Profile/" + user + "/";
    WriteClientIni("[Client Components]\nLangType=shared\n");

    // Profile type "1" asks for a profile per user, but this user has no ini file yet. The shared
    // file is read and the profile path stays the client folder, although the user name is already
    // the real one.
    install.WriteTessaroKey(client, server, "1");
    {
        const TTessaroIniC ini;
        EXPECT_EQ(ini.UserName(), user);
        EXPECT_EQ(ini.ProfilePath(), client);
        EXPECT_EQ(ini.IniFileName(), client + "TessaroC.ini");
        EXPECT_EQ(ini.LangType(), "shared");
    }
    // The presence of the ini file in the user's folder is what moves both the path and the
    // settings over to the profile.
    TempInstallation::WriteFile(profile + "TessaroC.ini", "[Client Components]\nLangType=own\n");
    {
        const TTessaroIniC ini;
        EXPECT_EQ(ini.ProfileType(), "1");
        EXPECT_EQ(ini.ProfilePath(), profile);
        EXPECT_EQ(ini.IniFileName(), profile + "TessaroC.ini");
        EXPECT_EQ(ini.LangType(), "own");
    }
    // With type "0" the user's file is passed over although it still exists, and the name goes
    // back to "Default".
    install.WriteTessaroKey(client, server, "0");
    {
        const TTessaroIniC ini;
        EXPECT_EQ(ini.UserName(), "Default");
        EXPECT_EQ(ini.LangType(), "shared");
    }
}

TEST_F(Configuration, SupportCallBackTexts)
{
    struct Row { const char* value; bool expected; };
    // The value is not a test for nonzero: "1" is true and "2" is false, and an empty value counts
    // as false.
    const Row rows[] = {{"yes", true}, {"Y", true}, {"1", true}, {"true", true}, {"2", false}, {"no", false}, {"", false}};
    for (const Row& r : rows) {
        WriteClientIni(std::string("[Server Information]\nSupportCallBack=") + r.value + "\n");
        EXPECT_EQ(TTessaroIniC().SupportCallBack(), r.expected) << r.value;
        // The same key is read from different sections: [Server Information] for the client and
        // [DBPasswordCtrl] for the server.
        WriteServerIni(std::string("[DBPasswordCtrl]\nSupportCallBack=") + r.value + "\n");
        EXPECT_EQ(TTessaroIniS().SupportCallBack(), r.expected) << r.value;
    }
}

TEST_F(Configuration, ServerDefaults)
{
    const TTessaroIniS ini;
    EXPECT_TRUE(ini.ReadSucceeded());
    EXPECT_EQ(ini.ServerPath(), server);
    EXPECT_EQ(ini.IniFileName(), server + "TessaroS.ini");
    EXPECT_EQ(ini.MainDBKind(), 0);
    EXPECT_EQ(ini.SystemControlAddress(), "");
    EXPECT_EQ(ini.OtherSystemControlAddress(), "");
    const Variant& s = ini.DBSettings();
    ASSERT_EQ(VarArrayDimCount(s), 2);
    // High bounds are inclusive, so 3 and 7 mean four rows of eight columns.
    EXPECT_EQ(VarArrayHighBound(s, 1), 3);
    EXPECT_EQ(VarArrayHighBound(s, 2), 7);
    // Row 0 holds the main database, row 1 the temporary one, row 2 the password control with its
    // host and port, and row 3 the values of the Ect keys. Rows with fewer settings are filled up
    // with Empty Variants, which differ from the empty texts in the first two rows.
    const std::vector<std::vector<Variant>> expected{
        {"Varlen", "sa", "", "MSSQL", "", "", 300, 3000},
        {"VarlenTemp", "sa", "", "PARADOX", "", "PostgreSQL", 300, 3000},
        {"", 211, 1024, "Chinese_Taiwan_Stroke_BIN", Variant(), Variant(), Variant(), Variant()},
        {"EDIDATA", "sa", "", Variant(), Variant(), Variant(), Variant(), Variant()},
    };
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 8; ++column)
            EXPECT_EQ(s(row, column), expected[row][column]) << row << "," << column;
}

TEST_F(Configuration, ServerSettingsAreRead)
{
    // The passwords must be scrambled with the key the reader will use, so it is taken from this
    // installation.
    const std::string key = InstallationPasswordKey();
    // Several fallbacks are covered at once: a command timeout that is no number, a control
    // address of nothing but spaces, and a host with spaces around it.
    WriteServerIni("[DBE Setting]\nMainAlias=Main\nMainUserName=erp\nMainPassword=" + ScramblePassword("s3cret", key)
                   + "\nMainDBType=oracle\nMainServerName=db1\nMainConnectionTimeOut=30\nMainCommandTimeOut=x\n"
                     "TempPassword=" + ScramblePassword("tmp", key) + "\nEctPassword=KV1:plain\n"
                     "OtherSystemControlAddress=ctl2\nSystemControlAddress=   \n"
                     "[DBPasswordCtrl]\nComputerName=  pwd1  \nServerPort=300\n");
    const TTessaroIniS ini;
    const Variant& s = ini.DBSettings();
    EXPECT_EQ(s(0, 0), Variant("Main"));
    EXPECT_EQ(s(0, 1), Variant("erp"));
    EXPECT_EQ(s(0, 2), Variant("s3cret"));
    EXPECT_EQ(s(0, 3), Variant("oracle"));
    EXPECT_EQ(s(0, 6), Variant(30));
    EXPECT_EQ(s(0, 7), Variant(3000));
    EXPECT_EQ(s(1, 2), Variant("tmp"));
    EXPECT_EQ(s(2, 0), Variant("pwd1"));
    EXPECT_EQ(s(2, 1), Variant(300));
    // The Ect password comes back exactly as written, prefix included. It is not unscrambled;
    // otherwise this malformed text would give the error marker.
    EXPECT_EQ(s(3, 2), Variant("KV1:plain"));
    EXPECT_EQ(ini.MainDBKind(), 1);
    // The blank control address is replaced by the main server's name, db1. The other control
    // address has its own value and is kept.
    EXPECT_EQ(ini.SystemControlAddress(), "db1");
    EXPECT_EQ(ini.OtherSystemControlAddress(), "ctl2");
}

TEST_F(Configuration, MainDatabaseKinds)
{
    struct Row { const char* type; int kind; };
    // The whole name is compared without regard to case, and a space at the end does not matter. A
    // mere beginning is not enough: "ORACLE8" is kind 0, like any name not recognised.
    const Row rows[] = {{"ORACLE", 1}, {"Oracle", 1}, {"db2", 2}, {"MSSQL", 0}, {"DB2 ", 2}, {"ORACLE8", 0}};
    for (const Row& r : rows) {
        WriteServerIni(std::string("[DBE Setting]\nMainDBType=") + r.type + "\n");
        EXPECT_EQ(TTessaroIniS().MainDBKind(), r.kind) << r.type;
    }
}

TEST(PasswordScrambling, RoundTrips)
{
    // The list covers the empty password, characters with a meaning in ini files, text outside
    // ASCII and a password longer than the keys, for which the key has to be repeated.
    const char* passwords[] = {"", "a", "sa", "p@ss word;=", "密码Ab1", "a much longer password than the key is"};
    const char* keys[] = {"", "k", "another key", "钥匙"};
    for (const char* key : keys)
        for (const char* password : passwords) {
            const std::string stored = ScramblePassword(password, key);
            EXPECT_EQ(UnscramblePassword(stored, key), password) << key << " / " << password;
            // An empty password is stored as an empty text without the prefix. It would also fail
            // the search below, since an empty text is found in any string.
            if (*password != '\0') {
                EXPECT_EQ(stored.rfind("KV1:", 0), 0u) << stored;
                EXPECT_EQ(stored.find(password), std::string::npos) << stored;
            }
        }
    EXPECT_EQ(ScramblePassword("", "k"), "");
    // The prefix with nothing behind it is a valid empty password, not a malformed text.
    EXPECT_EQ(UnscramblePassword("KV1:", "k"), "");
    EXPECT_NE(ScramblePassword("secret", "one"), ScramblePassword("secret", "two"));
    // An empty key means the default key, so both calls must give the same stored text.
    EXPECT_EQ(ScramblePassword("secret", ""), ScramblePassword("secret", DefaultPasswordKey));
}

TEST(PasswordScrambling, MalformedTextGivesTheMarkerAndAnAlert)
{
    TempInstallation install;
    // The alert is looked up further down in the bytes of code page 936, so the page is fixed
    // before anything is logged.
    install.SetEnv("KV_ANSI_CODEPAGE", "936");
    const std::string client = install.Root() + "/client/";
    // The client folder in the key decides where the alert log is written, and the log name below
    // is formed from the same folder.
    install.WriteTessaroKey(client);

    struct Row { const char* name; std::string stored; };
    // Each row breaks one rule: the prefix, its case, the base64 alphabet, the padding, and the
    // demand that the result be UTF-8, in which the byte 0xFF cannot occur.
    const Row rows[] = {
        {"no prefix", "plain"},
        {"lower-case prefix", "kv1:c2E="},
        {"not base64", "KV1:c2E*"},
        {"bad padding", "KV1:c2E"},
        {"not UTF-8 after the key", "KV1:lA=="}, // 0x94 XOR "k" is 0xFF
    };
    for (const Row& r : rows)
        EXPECT_EQ(UnscramblePassword(r.stored, "k"), PasswordErrorMarker) << r.name;

    const std::string log = TempInstallation::ReadFile(AlertLogFileName(client, Date()));
    const std::string note = EncodeToCodePage("] Programer Message: 解析 Sa 时发生错误!\n", 936);
    std::size_t notes = 0;
    // Going on from one position behind each hit keeps the loop from finding the same note again.
    // The count must equal the number of rows, so each failure is logged once.
    for (auto at = log.find(note); at != std::string::npos; at = log.find(note, at + 1))
        ++notes;
    EXPECT_EQ(notes, std::size(rows));
    // Three of the rows contain this piece of text, so one search covers them.
    EXPECT_EQ(log.find("c2E"), std::string::npos) << "the stored text stays out of the log";
}

TEST(PasswordScrambling, KeyComesFromTheInstallation)
{
    TempInstallation install;
    // Both an empty value and a missing key lead to the default key, so scrambling has a key to
    // work with in either case.
    install.WriteRegistry("HKEY_LOCAL_MACHINE\\Software\\KVC\\Tessaro", "\"PasswordKey\"=\"site key\"\n");
    EXPECT_EQ(InstallationPasswordKey(), "site key");
    install.WriteRegistry("HKEY_LOCAL_MACHINE\\Software\\KVC\\Tessaro", "\"PasswordKey\"=\"\"\n");
    EXPECT_EQ(InstallationPasswordKey(), DefaultPasswordKey);
    install.WriteRegistry("", "");
    EXPECT_EQ(InstallationPasswordKey(), DefaultPasswordKey);
}
