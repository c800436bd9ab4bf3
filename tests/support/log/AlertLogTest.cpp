/*
 * Checks how log files are named, how an exception becomes a block of lines, which folder is
 * chosen and what reaches the disk. The first tests call the naming and formatting functions with
 * fixed input. The fixture tests write an installation key, call a log function, then list the Log
 * folder and read the file back. The key, the environment and the format settings are shared state
 * that the log functions consult, so each test sets them before the first write.
 */
#include "support/AlertLog.h"

#include "platform/os/DateTime.h"
#include "platform/os/Exception.h"
#include "platform/os/FormatSettings.h"
#include "platform/os/Library.h"
#include "platform/os/Files.h"
#include "common/ScopedFormatSettings.h"
#include "common/TempInstallation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <stdexcept>

using namespace kv;
using kvtest::TempInstallation;

namespace {

// One run stands on each side of the place name. Without a place the two runs meet and make 68
// dashes.
const std::string Dashes(34, '-');

// The names of the files in a folder.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // A missing folder gives an empty list, so the caller's count check fails with a clear message
    // instead of the iterator throwing.
    if (!std::filesystem::is_directory(folder))
        return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Gives each test its own installation whose key names `client` as the client path, with GBK as
// the ANSI code page. A test that moves the folder must write the key again, since changing
// `client` alone does not reach the log functions.
class AlertLogFiles : public ::testing::Test {
protected:
    AlertLogFiles()
    {
        install.SetEnv("KV_ANSI_CODEPAGE", "936");
        client = install.Root() + "/client/";
        install.WriteTessaroKey(client);
    }
    TempInstallation install;
    std::string client;
};

} // namespace

TEST(AlertLogNames, FileNamesFollowTheDayAndPeriod)
{
    // The time of day is there to show that it does not enter the file name.
    const TDateTime day = EncodeDate(2024, 1, 31) + EncodeTime(13, 5, 0, 0);
    // The base folder is joined with "/Log/" as it stands, so a base ending in a slash gives a
    // double one.
    EXPECT_EQ(AlertLogFileName("/c/client/", day), "/c/client//Log/Alert_TRVKOGenerator_20240131.log");

    struct Row { const char* name; const char* period; const char* file; };
    // Only the exact capitals "M" and "Y" shorten the date; "m" and empty text fall back to the
    // day. A name that already has a dot gets no ".log", and the date goes after its extension.
    const Row rows[] = {
        {"libstrs", "D", "/b//Log/Alert_libstrs_20240131.log"},
        {"libstrs", "M", "/b//Log/Alert_libstrs_202401.log"},
        {"libstrs", "Y", "/b//Log/Alert_libstrs_2024.log"},
        {"libstrs", "m", "/b//Log/Alert_libstrs_20240131.log"},
        {"libstrs", "", "/b//Log/Alert_libstrs_20240131.log"},
        {"trace.txt", "D", "/b//Log/Alert_trace.txt_20240131"},
        {"trace.txt", "M", "/b//Log/Alert_trace.txt_202401"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(NamedLogFileName("/b/", r.name, r.period, day), r.file) << r.name << " / " << r.period;
}

// The block is built in a fixed order: the dashed line, then for an error the heading, its entries
// and their count, and last the note. Without an error the middle part is absent.
TEST(AlertLogNames, ErrorBlocksByKind)
{
    const EDBEngineError engine("engine", {{8708, "Key violation"}, {10025, "Table is busy"}});
    const EDBEngineError emptyEngine("engine", {});
    const EOSError system("Access is denied", 5);
    const EInOutError io("File not found", 2);
    const EConvertError convert("'x' is not a valid integer value");
    // The percent signs must come out unchanged, which would fail if the message were ever used as
    // a format string.
    const std::runtime_error plain("disk %d full %s");
    const Exception percent("100%d done");

    // The error is held as a pointer to the base class, so the kind has to be found at run time.
    // The rows do not own the errors, which are declared first and outlive them.
    struct Row { const char* name; const std::exception* error; std::string where, note; std::vector<std::string> lines; };
    const std::string head = "讯息信息:";
    // Blank place or note text is left out, but other text keeps its blanks, so " Open " has two
    // on each side. The class name and message form one element with a line break inside it. A
    // standard exception is reported under the name Exception, and an engine error with no entries
    // still gets its count of 0.
    const Row rows[] = {
        {"nothing", nullptr, "", "", {Dashes + Dashes}},
        {"blank place and note", nullptr, "  ", " \t", {Dashes + Dashes}},
        {"place kept untrimmed", nullptr, " Open ", "", {Dashes + " on  Open  " + Dashes}},
        {"note kept untrimmed", nullptr, "Run", " check it ",
         {Dashes + " on Run " + Dashes, "Programer Message:  check it "}},
        {"database engine", &engine, "Save", "",
         {Dashes + " on Save " + Dashes, head, "EDBEngineError Error 01: Code: 8708, Message: Key violation",
          "EDBEngineError Error 02: Code: 10025, Message: Table is busy", "ErrorMessage Count: 2"}},
        {"database engine without errors", &emptyEngine, "", "", {Dashes + Dashes, head, "ErrorMessage Count: 0"}},
        {"system", &system, "", "", {Dashes + Dashes, head, "EWin32Error Error 01: Code: 5, Message: Access is denied",
                                     "ErrorMessage Count: 1"}},
        {"input/output", &io, "", "n", {Dashes + Dashes, head, "EInOutError Error 01: Code: 2, Message: File not found",
                                         "ErrorMessage Count: 1", "Programer Message: n"}},
        {"own class", &convert, "", "", {Dashes + Dashes, head,
                                         "Exception is EConvertError\r\nMessage 01: 'x' is not a valid integer value",
                                         "ErrorMessage Count: 1"}},
        {"standard exception", &plain, "", "", {Dashes + Dashes, head, "Exception is Exception\r\nMessage 01: disk %d full %s",
                                                "ErrorMessage Count: 1"}},
        {"message with a format", &percent, "", "", {Dashes + Dashes, head, "Exception is Exception\r\nMessage 01: 100%d done",
                                                     "ErrorMessage Count: 1"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ExceptionLogLines(r.error, r.where, r.note), r.lines) << r.name;
    EXPECT_EQ(ExceptionLogLines(nullptr, "", "").front().size(), 68u);
}

TEST(AlertLogFolders, BaseFolderRules)
{
    TempInstallation install;
    const std::string temp = install.Root() + "/temp";
    std::filesystem::create_directories(temp);
    // Points the temporary folder at a known place, which the rows without a path expect as the
    // alert folder.
    install.SetEnv("TMPDIR", temp);
    const std::string program = ExtractFilePath(GetModuleFileName(nullptr));

    struct Row { const char* name; std::string registry; std::string alert, named; };
    const std::string key = "[HKEY_LOCAL_MACHINE\\Software\\KVC\\Tessaro]\n";
    // An empty client path counts as unset and the server path is taken. With neither, the two
    // logs part ways: alerts go to the temporary folder, named logs to the program's folder. A
    // client path of the wrong type gives "/tmp" for alerts and an exception for named logs,
    // marked here by an empty `named`.
    const Row rows[] = {
        {"client path", key + "\"ClientPath\"=\"/opt/c/\"\n\"ServerPath\"=\"/opt/s/\"\n", "/opt/c/", "/opt/c/"},
        {"server path", key + "\"ClientPath\"=\"\"\n\"ServerPath\"=\"/opt/s/\"\n", "/opt/s/", "/opt/s/"},
        {"neither", key, temp + "/", program},
        {"no key", "", temp + "/", program},
        {"client path not a text", key + "\"ClientPath\"=dword:00000001\n", "/tmp", ""},
    };
    for (const Row& r : rows) {
        // The file is rewritten for each row within one process, so the expectations hold only
        // while the folder is looked up afresh on every call.
        TempInstallation::WriteFile(install.Root() + "/registry/installation.reg",
                                    "Windows Registry Editor Version 5.00\n\n" + r.registry);
        EXPECT_EQ(AlertLogBaseFolder(), r.alert) << r.name;
        if (r.named.empty())
            EXPECT_THROW(NamedLogBaseFolder(), Exception) << r.name;
        else
            EXPECT_EQ(NamedLogBaseFolder(), r.named) << r.name;
    }
}

TEST_F(AlertLogFiles, AlertLinesAppendInTheAnsiCodePage)
{
    TFormatSettings settings;
    settings.DateSeparator = '-';
    // The "/" in the format stands for the date separator, so with "-" set above the stamp reads
    // like 2024-01-31.
    settings.ShortDateFormat = "yyyy/mm/dd";
    settings.LongTimeFormat = "hh:nn:ss";
    const ScopedFormatSettings pinned(settings);

    ASSERT_TRUE(WriteAlertLog("第一行"));
    ASSERT_TRUE(WriteAlertLog("second"));

    // Two writes and one file show that the second line was appended.
    const auto files = FilesIn(client + "/Log");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(client + "/Log/" + files[0], AlertLogFileName(client, Date()));
    const std::string bytes = TempInstallation::ReadFile(client + "/Log/" + files[0]);
    // "第一行" in GBK.
    const std::regex expected(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \xB5\xDA\xD2\xBB\xD0\xD0\n)"
                              R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] second\n)");
    // The match covers the whole file, so a byte order mark, a carriage return or UTF-8 text would
    // fail it. Three characters take six bytes in GBK.
    EXPECT_TRUE(std::regex_match(bytes, expected)) << bytes;
}

TEST_F(AlertLogFiles, NamedLinesCarryMilliseconds)
{
    TFormatSettings settings;
    // Unusual separators make it visible that the stamp follows the settings; the time separator
    // also stands before the milliseconds.
    settings.DateSeparator = '.';
    settings.TimeSeparator = '-';
    const ScopedFormatSettings pinned(settings);

    ASSERT_TRUE(WriteLog("libstrs", "conversion failed", "M"));
    const auto files = FilesIn(client + "/Log");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(client + "/Log/" + files[0], NamedLogFileName(client, "libstrs", "M", Date()));
    const std::string bytes = TempInstallation::ReadFile(client + "/Log/" + files[0]);
    EXPECT_TRUE(std::regex_match(bytes, std::regex(R"(\[\d{4}\.\d\d\.\d\d \d\d-\d\d-\d\d-\d{3}\] conversion failed\n)")))
        << bytes;
}

TEST_F(AlertLogFiles, LogFolderIsMadeWithItsParents)
{
    // Neither this folder nor its parents are made by the test, and the path has no trailing
    // slash, unlike the fixture's.
    client = install.Root() + "/deep/er/client";
    install.WriteTessaroKey(client);
    ASSERT_TRUE(WriteAlertLog("x"));
    EXPECT_EQ(FilesIn(client + "/Log").size(), 1u);
}

TEST_F(AlertLogFiles, ExceptionBlockGoesToTheAlertLog)
{
    const EInOutError io("File not found", 2);
    LogException(&io, "Load", "check the share");
    const auto files = FilesIn(client + "/Log");
    ASSERT_EQ(files.size(), 1u);
    const std::string text = TempInstallation::ReadFile(client + "/Log/" + files[0]);
    // Dashed line, heading, error, count and note make five lines. An error kind whose entry has a
    // line break inside would give more.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
    // The "] " before each text shows that every line of the block gets its own stamp.
    EXPECT_NE(text.find("] " + Dashes + " on Load " + Dashes + "\n"), std::string::npos);
    EXPECT_NE(text.find("] EInOutError Error 01: Code: 2, Message: File not found\n"), std::string::npos);
    EXPECT_NE(text.find("] Programer Message: check the share\n"), std::string::npos);
}

TEST_F(AlertLogFiles, UnwritableLogFolderFailsQuietly)
{
    // A file where the installation folder should be: the log folder cannot be made below it.
    TempInstallation::WriteFile(install.Root() + "/blocked", "not a folder");
    install.WriteTessaroKey(install.Root() + "/blocked/");
    EXPECT_FALSE(WriteAlertLog("lost"));
    EXPECT_FALSE(WriteLog("libstrs", "lost", "D"));
    // LogException returns nothing, so the absence of an exception is all that can be checked.
    EXPECT_NO_THROW(LogException(nullptr, "x", "y"));

    // A folder where the day's file should be: the file cannot be opened.
    install.WriteTessaroKey(client);
    // A folder of that name blocks the open for every user, whereas permission bits would not stop
    // root.
    std::filesystem::create_directories(AlertLogFileName(client, Date()));
    EXPECT_FALSE(WriteAlertLog("lost"));
}

// The text is plain ASCII, so the write fails because of the code page itself and not because of a
// character it lacks. The setting replaces the fixture's 936 before the first write.
TEST_F(AlertLogFiles, UnsupportedAnsiCodePageFailsQuietly)
{
    install.SetEnv("KV_ANSI_CODEPAGE", "1250");
    EXPECT_FALSE(WriteAlertLog("x"));
}
