// The manager itself: message texts by interface language, the objects it hands out, help
// pages, the file information of server-side libraries, and how it fails when the
// installation's databases cannot be reached.
#include "ManagerInstallation.h"

#include "erp/db/Passwords.h"
#include "platform/os/Files.h"

#include <QtCore/QDateTime>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <sys/stat.h>

namespace kvtest {
namespace {

using kv::OleInvoke;
using kv::Variant;

// Every lookup goes through a manager made for that one call, so a test can rewrite the ini files
// between two calls and never asks an object created under the earlier settings.
class Manager : public ManagerTest {
protected:
    static std::string Message(const char* kind, const char* number)
    {
        const Variant text = OleInvoke(NewManager(), "GetMessage", {kind, number});
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this helper has to
        // return a string.
        EXPECT_TRUE(text.IsWideString()) << text;
        return kv::VarToStr(text);
    }
};

TEST_F(Manager, MessagesFollowTheInterfaceCodePage)
{
    // Texts are compared exactly as stored: the leading space of I 000010 stays, and the %s marks
    // of W 000002 come back unfilled.
    const struct {
        const char* codePage;
        const char* kind;
        const char* number;
        const char* text;
    } rows[] = {
        {"936", "E", "000038", "调用参数不足，无法开启作业！"},
        {"950", "E", "000038", "呼叫參數不足，無法開啟作業！"},
        {"437", "E", "000038", "Too few start parameters. The program cannot be opened."},
        {"437", "I", "000010", " and the time of the scheduled run."},
        {"950", "W", "000002", "%s的陣列大小錯誤：應為 %s，實際為 %s！"},
        {"1252", "I", "000008", "输入的资料"}, // no language of its own: Simplified Chinese
    };
    for (const auto& row : rows) {
        // Has to come before the manager is created in Message; the fixture's constructor has
        // already written 936, which would otherwise apply to each row.
        SetInterfaceCodePage(row.codePage);
        EXPECT_EQ(Message(row.kind, row.number), row.text) << row.codePage << " " << row.kind << row.number;
    }
}

TEST_F(Manager, AMessageMissingInTheLanguageFallsBackToSimplifiedChinese)
{
    // The row is deleted from a private copy, since the folder behind DemoFolder() is shared by
    // all tests of the program.
    DemoCopy copy;
    // The connection is a temporary that closes at the end of this statement, so the test no
    // longer holds the database when the manager opens it.
    copy.Open()->Execute("DELETE FROM ADMMG WHERE MG001 = ? AND MG002 = ? AND MG003 = ?",
                         {kv::erpdb::SqlText("E"), kv::erpdb::SqlText("000037"), kv::erpdb::SqlText("ENG")});
    UseDatabaseFolder(copy.Folder());
    SetInterfaceCodePage("437");
    EXPECT_EQ(Message("E", "000037"), "必要字段不可空白！");
    // The control case: this message still has its English row, so the fallback is decided message
    // by message and not for the language as a whole.
    EXPECT_EQ(Message("E", "000036"), "The program code does not match this form. It cannot be opened.");
}

TEST_F(Manager, AnUnknownMessageIsAnError)
{
    EXPECT_EQ(ErrorOf([] { OleInvoke(NewManager(), "GetMessage", {"E", "999999"}); }),
              "There is no message E;999999");
    // An array in place of the kind is refused by type, with an error of its own rather than a
    // failed lookup.
    EXPECT_EQ(ErrorOf([] { OleInvoke(NewManager(), "GetMessage", {kv::VarArrayOf({"E"}), "000001"}); }),
              "The message kind is not a text");
}

TEST_F(Manager, HandsOutOneCounterValidatorAndLookupWindowEach)
{
    // Kept for the whole loop, because the objects are compared per manager: asking this one twice
    // must give the same object.
    const Variant manager = NewManager();
    for (const char* operation : {"Com_Counter", "Com_Validator", "Com_F2Window"}) {
        const Variant first = OleInvoke(manager, operation);
        ASSERT_TRUE(first.IsDispatch()) << operation;
        EXPECT_EQ(OleInvoke(manager, operation), first) << operation << ": the same object again";
        // The first object is still held here, so a new one cannot be created at its address and
        // pass for it by chance.
        EXPECT_NE(OleInvoke(NewManager(), operation), first) << operation << ": another manager, another object";
    }
}

TEST_F(Manager, UnreachableDatabasesAreClearErrorsThatCreateNothing)
{
    // Stays empty for the whole test; the check after the loop relies on nothing else writing
    // here.
    QTemporaryDir empty;
    const std::string folder = empty.path().toStdString();
    // The second row writes an empty TessaroS.ini and shows the type that is then assumed: the
    // error names MSSQL although no setting mentions it.
    const struct {
        const char* name;
        std::string serverIni;
        std::string error;
    } rows[] = {
        {"no database files", "[DBE Setting]\nMainDBType=SQLite\nMainDBName=" + folder + "\n",
         "The system database \"" + folder + "/KVSYS.sqlite\" does not exist"},
        {"no database type", "",
         "The database type \"MSSQL\" (MainDBType in " + server_
             + "TessaroS.ini [DBE Setting]) is not served: use SQLite or PostgreSQL"},
    };
    for (const auto& row : rows) {
        WriteServerIni(row.serverIni);
        EXPECT_EQ(ErrorOf([] { OleInvoke(NewManager(), "GetMessage", {"E", "000001"}); }), row.error) << row.name;
    }
    // SQLite can create a missing file when it opens it, so the right error alone would not prove
    // that the folder was left untouched.
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    // With the system database reachable again, the errors below can only concern the company
    // database named in the arguments.
    UseDatabaseFolder(DemoFolder());
    const Variant validator = HandedOut("Com_Validator");
    // The third value is the company database name. The lambdas capture the vector by reference,
    // so changing args[2] is enough to vary the second call.
    std::vector<Variant> args{"INVMB", "01", "NOPE", kv::VarArrayOf({"3010000012"}), Variant()};
    EXPECT_EQ(ErrorOf([&] { OleInvoke(validator, "CheckValue", args); }),
              "The company database \"" + DemoFolder() + "/NOPE.sqlite\" does not exist");
    // The demo folder outlives this test, so a file left here would also be seen by later ones.
    EXPECT_FALSE(std::filesystem::exists(DemoFolder() + "/NOPE.sqlite"));
    // Refused for its form: the message differs from the one for NOPE, which is a well-formed name
    // without a file.
    args[2] = "DEMO; DROP TABLE INVMB";
    EXPECT_EQ(ErrorOf([&] { OleInvoke(validator, "CheckValue", args); }),
              "\"DEMO; DROP TABLE INVMB\" is not a valid company database name");
}

TEST_F(Manager, ReadOnlyDatabasesServeEverything)
{
    DemoCopy copy;
    // Only the files lose their write permission. The folder keeps its own, so the temporary
    // directory can still delete them at the end.
    for (const char* file : {"/KVSYS.sqlite", "/DEMO.sqlite"})
        chmod((copy.Folder() + file).c_str(), 0444);
    UseDatabaseFolder(copy.Folder());
    EXPECT_EQ(Message("I", "000008"), "输入的资料");
    // Reaches past the system database: the validator is also given the company DEMO, so both
    // read-only files are in play.
    std::vector<Variant> args{"ADMMB", "01", "DEMO", kv::VarArrayOf({"WKOR52"}), Variant()};
    EXPECT_EQ(OleInvoke(HandedOut("Com_Validator"), "CheckValue", args), Variant(true));
}

// ---- help pages -----------------------------------------------------------------------------

// A stand-in desktop opener, first on PATH, that writes the argument it gets to a file.
class Help : public ManagerTest {
protected:
    Help()
    {
        const std::string opener = install_.Root() + "/bin/xdg-open";
        // $0 is the script's own path, so the record lands beside it as xdg-open.args. It is
        // written under another name and then renamed, so a reader that sees the file finds it
        // complete; printf '%s' adds no newline that would spoil the comparison.
        TempInstallation::WriteFile(opener, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\"\nmv \"$0.tmp\" \"$0.args\"\n");
        chmod(opener.c_str(), 0700);
        install_.SetEnv("PATH", install_.Root() + "/bin:/usr/bin:/bin");
    }
    void WritePage(const std::string& language, const std::string& page)
    {
        TempInstallation::WriteFile(client_ + "Help/" + language + "/" + page, "<html></html>");
    }
    // What the opener was given, waiting for it to finish (it runs on its own).
    std::string Opened()
    {
        const std::string file = install_.Root() + "/bin/xdg-open.args";
        QDeadlineTimer deadline(10000);
        // Polls every 10 ms for at most 10 seconds, as the call under test may return before the
        // opener has written its record.
        while (!kv::FileExists(file) && !deadline.hasExpired())
            QThread::msleep(10);
        const std::string target = TempInstallation::ReadFile(file);
        // Without this the next wait would end at once on the record of the previous page.
        std::filesystem::remove(file);
        return target;
    }
    static Variant CallHelp(const char* subsystem, const char* number)
    {
        // The topic is a single argument, an array of two texts, hence the nested braces.
        return OleInvoke(NewManager(), "CallHelp", {kv::VarArrayOf({subsystem, number})});
    }
};

TEST_F(Help, OpensThePageOfTheInterfaceLanguageElseTheChineseOne)
{
    WritePage("CHS", "WKO/52.html");
    WritePage("ENG", "WKO/52.html");
    WritePage("CHS", "WKO/7.html");
    // Page 7 exists in Chinese only, so 437 falls back for it but not for page 52. No page is
    // written for 950 apart from the CHS one, so it falls back too.
    const struct {
        const char* codePage;
        const char* number;
        std::string page;
    } rows[] = {
        {"936", "52", client_ + "Help/CHS/WKO/52.html"},
        {"437", "52", client_ + "Help/ENG/WKO/52.html"},
        {"437", "7", client_ + "Help/CHS/WKO/7.html"},
        {"950", "52", client_ + "Help/CHS/WKO/52.html"},
    };
    for (const auto& row : rows) {
        SetInterfaceCodePage(row.codePage);
        EXPECT_EQ(CallHelp("WKO", row.number), Variant(true)) << row.codePage << " " << row.number;
        EXPECT_EQ(Opened(), row.page) << row.codePage << " " << row.number;
    }
}

TEST_F(Help, TopicsThatNameNoPageAreErrors)
{
    // Page WKO 52 exists, so the rows that ask for 52 under another subsystem fail on the
    // subsystem's form; only WKO 53 gets as far as a missing page.
    WritePage("CHS", "WKO/52.html");
    const struct {
        const char* subsystem;
        const char* number;
        std::string error;
    } rows[] = {
        {"WKO", "53", "There is no help page for WKO 53 (" + client_ + "Help/CHS/WKO/53.html)"},
        {"..", "52", "The help subsystem \"..\" is not letters and digits"},
        {"WKO", "../../52", "The help number \"../../52\" is not letters and digits"},
        {"", "52", "The help subsystem \"\" is not letters and digits"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ErrorOf([&] { CallHelp(row.subsystem, row.number); }), row.error) << row.number;
    EXPECT_EQ(ErrorOf([] { OleInvoke(NewManager(), "CallHelp", {kv::VarArrayOf({"WKO"})}); }),
              "The help topic is [subsystem, number], not 1 values");
    EXPECT_FALSE(kv::FileExists(install_.Root() + "/bin/xdg-open.args"));
}

// ---- file information -----------------------------------------------------------------------

class FileList : public ManagerTest {
protected:
    // A file of the given size whose last change is the given UTC time.
    static void WriteFileAt(const std::string& path, int size, const QDateTime& changed)
    {
        TempInstallation::WriteFile(path, std::string(static_cast<std::size_t>(size), 'x'));
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Set after the content is written, since writing would move the time again; Qt also
        // requires the file to be open for this.
        ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
    }
    static std::string Information(std::vector<Variant> names)
    {
        const Variant text = OleInvoke(NewManager(), "GetFileList", {kv::VarArrayOf(std::move(names))});
        EXPECT_TRUE(text.IsWideString());
        return kv::VarToStr(text);
    }
};

TEST_F(FileList, DescribesTheServerCopyOfEachFileAskedFor)
{
    // Replaces the whole file, including the database settings of the fixture, so the file
    // information has to come without them. The folders are searched in the order listed, Pkg1
    // before S_PKG.
    WriteServerIni("[WorkDLLPath]\nFirst=Pkg1\nSecond=S_PKG\n");
    const QDateTime changed(QDate(2025, 3, 1), QTime(10, 22, 33), Qt::UTC);
    WriteFileAt(server_ + "S_PKG/WKOR52S.so", 48, changed);
    // Same name as the file in Pkg1 except for case, but with another size and time, so the result
    // tells which was chosen: 7 bytes and second 35 mean Pkg1, 5 bytes and second 34 would mean
    // S_PKG.
    WriteFileAt(server_ + "S_PKG/Other.so", 5, changed.addSecs(1));
    WriteFileAt(server_ + "Pkg1/other.so", 7, changed.addSecs(2));
    // Name repeats the text that was asked for, while Path gives the file as it is spelled on
    // disk. A name that is not found adds nothing, not even an empty element, so a caller must
    // match results by Name and not by position.
    const struct {
        const char* name;
        std::vector<Variant> names;
        std::string text;
    } rows[] = {
        {"lower-case name of an upper-case file", {"wkor52s.so"},
         "<File><Name>wkor52s.so</Name><Modify>20250301102233</Modify><Size>48</Size><Path>" + server_
             + "S_PKG/WKOR52S.so</Path></File>"},
        {"the .dll name of the .so file", {"wkor52s.dll"},
         "<File><Name>wkor52s.dll</Name><Modify>20250301102233</Modify><Size>48</Size><Path>" + server_
             + "S_PKG/WKOR52S.so</Path></File>"},
        {"the first folder holding it", {"other.so"},
         "<File><Name>other.so</Name><Modify>20250301102235</Modify><Size>7</Size><Path>" + server_
             + "Pkg1/other.so</Path></File>"},
        {"a file no folder holds", {"missing.so"}, ""},
        {"several, in order", {"missing.so", "wkor52s.so", "other.so"},
         "<File><Name>wkor52s.so</Name><Modify>20250301102233</Modify><Size>48</Size><Path>" + server_
             + "S_PKG/WKOR52S.so</Path></File><File><Name>other.so</Name><Modify>20250301102235</Modify>"
               "<Size>7</Size><Path>" + server_ + "Pkg1/other.so</Path></File>"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Information(row.names), row.text) << row.name;
}

TEST_F(FileList, TheDefaultFolderIsS_PKGBelowTheServerFolder)
{
    // The fixture's server configuration has no WorkDLLPath section, which is what brings the
    // default folder into use.
    WriteFileAt(server_ + "S_PKG/WKOR52S.so", 3, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::UTC));
    EXPECT_EQ(Information({"wkor52s.so"}), "<File><Name>wkor52s.so</Name><Modify>20241231235959</Modify><Size>3</Size>"
                                           "<Path>" + server_ + "S_PKG/WKOR52S.so</Path></File>");
}

TEST_F(FileList, APackageBesideTheFileAddsItsChecksumLast)
{
    const QDateTime changed(QDate(2025, 3, 1), QTime(10, 22, 33), Qt::UTC);
    WriteFileAt(server_ + "S_PKG/WKOR52S.so", 48, changed);
    // The package carries the requested name plus .zip. Size stays 48 in the result, so it
    // describes the library, while the checksum is that of the package.
    WriteFileAt(server_ + "S_PKG/wkor52s.so.zip", 0, changed);
    // The SHA-256 of no bytes at all.
    EXPECT_EQ(Information({"wkor52s.so"}),
              "<File><Name>wkor52s.so</Name><Modify>20250301102233</Modify><Size>48</Size><Path>" + server_
                  + "S_PKG/WKOR52S.so</Path><SHA256>e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"
                    "</SHA256></File>");
}

TEST_F(FileList, OnlyBareFileNamesAreLookedFor)
{
    // Lies exactly where ../../secret.so leads from server/S_PKG, so that row is refused for its
    // name and not because the file is absent.
    WriteFileAt(install_.Root() + "/secret.so", 3, QDateTime::currentDateTimeUtc());
    for (const char* name : {"../../secret.so", "S_PKG/x.so", "..\\secret.so", "..", ""})
        EXPECT_EQ(ErrorOf([&] { Information({name}); }),
                  std::string("GetFileList takes bare file names, not \"") + name + "\"")
            << name;
    // A plain text is not taken as a list of one; even a single name has to come in an array.
    EXPECT_EQ(ErrorOf([] { OleInvoke(NewManager(), "GetFileList", {"wkor52s.so"}); }),
              "The file name list is not a one-dimensional array");
}

} // namespace
} // namespace kvtest
