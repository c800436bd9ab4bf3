/*
 * Checks the reader for INI files. Each test writes bytes to a file in its own temporary folder,
 * opens a TIniFile on it and compares what the lookups return, most of them on one shared sample
 * full of awkward lines. The cases settle which of several equal names wins, when the caller's
 * default is returned, how files in different encodings are decoded and what becomes of lines that
 * don't fit the format. A missing file or a directory in its place counts as an empty INI file.
 */
#include "platform/os/IniFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace kv;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // Uses the same file name each time, and WriteOnly truncates, so a later call replaces the
    // earlier content. The QFile closes on return, before the caller opens the path. EXPECT is
    // used because ASSERT cannot stand in a function that returns a value.
    std::string Write(const QByteArray& bytes)
    {
        const QString path = dir_.filePath("TessaroC.ini");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path.toStdString();
    }

    QTemporaryDir dir_;
};

// Collects the awkward cases: a repeated key, a section that returns in another case, quotes with
// and without a partner, a semicolon inside a value and a value that ends in a backslash, which
// does not continue the line.
const QByteArray kClient = "; client settings\r\n"
                           "[CodePage]\r\n"
                           "UICodePage = 950 \r\n"
                           "DBCodePage=936\r\n"
                           "\r\n"
                           "[Server Information]\r\n"
                           "ComputerName=srv1;srv2;\r\n"
                           "ServerPort=7000\r\n"
                           "SupportCallBack=yes ; not a comment\r\n"
                           "Quoted=\" padded \"\r\n"
                           "Half=\"open\r\n"
                           "Empty=\r\n"
                           "Hex=0x1F\r\n"
                           "Bad=12a\r\n"
                           "ServerPort=9999\r\n"
                           ";Hidden=1\r\n"
                           "no equals sign\r\n"
                           "Path=C:\\Pkg\\\r\n"
                           "[WorkDLLPath]\r\n"
                           "Pkg1=C:\\Pkg\r\n"
                           "Pkg2=\\Lib\r\n"
                           "[codepage]\r\n"
                           "UICodePage=437\r\n"
                           "Extra=1\r\n";

} // namespace

TEST_F(IniFileTest, ReadsValuesCaseInsensitively)
{
    const TIniFile ini(Write(kClient));
    struct Row {
        const char* section;
        const char* key;
        const char* value;
    };
    const Row rows[] = {
        {"CodePage", "UICodePage", "950"},            // blanks around dropped
        {"CODEPAGE", "dbcodepage", "936"},            // names ignore case
        {"Server Information", "ComputerName", "srv1;srv2;"},
        {"Server Information", "SupportCallBack", "yes ; not a comment"},
        {"Server Information", "Quoted", " padded "}, // matching quotes dropped
        {"Server Information", "Half", "\"open"},
        {"Server Information", "Empty", ""},
        {"Server Information", "ServerPort", "7000"}, // the first key wins
        {"Server Information", "Path", "C:\\Pkg\\"},  // nothing escaped
        {"CodePage", "Extra", "<default>"},           // the first section of a name wins
        {"Server Information", ";Hidden", "<default>"},
        {"Missing", "Key", "<default>"},
        {"CodePage", "Missing", "<default>"},
    };
    // No key holds the text "<default>", which tells an absent key apart from "Empty=", where the
    // result is an empty string.
    for (const Row& row : rows)
        EXPECT_EQ(ini.ReadString(row.section, row.key, "<default>"), row.value)
            << row.section << "/" << row.key;
}

TEST_F(IniFileTest, ReadsNumbersAndBooleans)
{
    const TIniFile ini(Write(kClient));
    // The fallback 211 differs from the stored 7000, so the result shows which of the two was
    // returned.
    EXPECT_EQ(ini.ReadInteger("Server Information", "ServerPort", 211), 7000);
    // 0x1F is 16 + 15 = 31.
    EXPECT_EQ(ini.ReadInteger("Server Information", "Hex", 0), 31);
    // A value must be a number from end to end: "12a" gives the default and not 12.
    EXPECT_EQ(ini.ReadInteger("Server Information", "Bad", 211), 211);
    EXPECT_EQ(ini.ReadInteger("Server Information", "Empty", 211), 211);
    EXPECT_EQ(ini.ReadInteger("Server Information", "Missing", 211), 211);
    // Any number but zero is true, here 936. A text that is no number, like a missing key, gives
    // the caller's default, hence false and true in the next two checks.
    EXPECT_TRUE(ini.ReadBool("CodePage", "DBCodePage", false));
    EXPECT_FALSE(ini.ReadBool("Server Information", "SupportCallBack", false)) << "not a number";
    EXPECT_TRUE(ini.ReadBool("Server Information", "Missing", true));
}

TEST_F(IniFileTest, ListsSectionsAndKeys)
{
    const TIniFile ini(Write(kClient));
    // Sections are listed in file order with the spelling of their first header, and the later
    // "[codepage]" adds no entry.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"CodePage", "Server Information", "WorkDLLPath"}));
    // The second section of the same name isn't merged into the first, so its key Extra is absent.
    EXPECT_EQ(ini.ReadSection("codepage"), (std::vector<std::string>{"UICodePage", "DBCodePage"}));
    EXPECT_EQ(ini.ReadSectionValues("WorkDLLPath"), (std::vector<std::string>{"Pkg1=C:\\Pkg", "Pkg2=\\Lib"}));
    EXPECT_TRUE(ini.ReadSection("Missing").empty());
    EXPECT_TRUE(ini.SectionExists("workdllpath"));
    EXPECT_FALSE(ini.SectionExists("Missing"));
    // A key with nothing after the equals sign still exists.
    EXPECT_TRUE(ini.ValueExists("Server Information", "empty"));
    EXPECT_FALSE(ini.ValueExists("Server Information", "Missing"));
}

TEST_F(IniFileTest, RepeatedKeysListEachLineWithTheFirstValue)
{
    const TIniFile ini(Write("[S]\nA=1\nB=2\na=3\n"));
    EXPECT_EQ(ini.ReadSection("S"), (std::vector<std::string>{"A", "B", "a"}));
    // One entry appears per line, but the value is looked up by name, which ignores case and finds
    // the first line. So "a=3" is listed as "a=1".
    EXPECT_EQ(ini.ReadSectionValues("S"), (std::vector<std::string>{"A=1", "B=2", "a=1"}));
}

TEST_F(IniFileTest, AMissingFileIsEmpty)
{
    // Opening a path that doesn't exist raises nothing; lookups simply return their defaults.
    const TIniFile ini(dir_.filePath("absent.ini").toStdString());
    EXPECT_EQ(ini.ReadString("CodePage", "UICodePage", "936"), "936");
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_FALSE(ini.SectionExists("CodePage"));
}

TEST_F(IniFileTest, ADirectoryReadsAsEmpty)
{
    // The path exists but holds no readable text, and the result is the same as for a missing
    // file.
    const TIniFile ini(dir_.path().toStdString());
    EXPECT_TRUE(ini.ReadSections().empty());
}

TEST_F(IniFileTest, DecodesUtf8AndWindowsMadeFiles)
{
    struct Row {
        const char* name;
        QByteArray bytes;
    };
    // The GB2312 bytes carry no mark and are recognised because they aren't valid UTF-8. The
    // UTF-16 text is 13 units of two bytes, given as a length since its ASCII characters contain
    // zero bytes. The cast copies the units in the machine's byte order, so the mark FF FE fits a
    // little-endian host.
    const Row rows[] = {
        {"UTF-8", "[用户]\n名称=报表\n"},
        {"UTF-8 with mark", "\xEF\xBB\xBF[用户]\n名称=报表\n"},
        {"GB2312", "[\xD3\xC3\xBB\xA7]\r\n\xC3\xFB\xB3\xC6=\xB1\xA8\xB1\xED\r\n"},
        {"UTF-16", QByteArray("\xFF\xFE", 2)
                       + QByteArray(reinterpret_cast<const char*>(u"[用户]\r\n名称=报表\r\n"), 2 * 13)},
    };
    for (const Row& row : rows) {
        const TIniFile ini(Write(row.bytes));
        EXPECT_EQ(ini.ReadString("用户", "名称", ""), "报表") << row.name;
    }
}

TEST_F(IniFileTest, LinesOutsideSectionsAndBrokenHeadersAreIgnored)
{
    // "Top" comes before any header and is dropped. Blanks inside brackets are trimmed, "[Open"
    // opens its section even without the closing bracket, and "[]" opens one with an empty name.
    // That section holds C alone, because "=4" has no key.
    const TIniFile ini(Write("Top=1\n[ Spaced ]\nA=1\n[Open\nB=2\n[]\nC=3\n=4\n"));
    // The section with the empty name exists here, yet it must not pick up the line written before
    // the first header.
    EXPECT_EQ(ini.ReadString("", "Top", "-"), "-");
    EXPECT_EQ(ini.ReadString("Spaced", "A", "-"), "1");
    EXPECT_EQ(ini.ReadString("Open", "B", "-"), "2");
    EXPECT_EQ(ini.ReadString("", "C", "-"), "3");
    EXPECT_EQ(ini.ReadSection(""), std::vector<std::string>{"C"});
}
