/*
 * Tests a registry that is read from .reg text files in a folder and offered through TRegistry.
 * The fixture points KV_REGISTRY at a temporary folder; a test writes files there, sets RootKey,
 * opens a key and checks what the reads give. The order matters: an open key keeps the data it was
 * opened with, so a file written later shows up after the next open, and moving RootKey to another
 * root closes the key. The last two tests do without the fixture and check the default folder and
 * one that does not exist.
 */
#include "platform/os/Registry.h"

#include "common/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kv;

namespace {

// A registry folder of its own for each test, named by KV_REGISTRY.
class RegistryTest : public ::testing::Test {
protected:
    // Reads dir_ while building env_, which works because dir_ is declared first and members are
    // built in declaration order.
    RegistryTest() : env_("KV_REGISTRY", dir_.path().toStdString()) {}

    // WriteOnly truncates, so writing the same name again replaces the file. The bytes reach the
    // disk when the local QFile is destroyed, before the caller opens a key. A failed ASSERT
    // leaves this helper but not the calling test.
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Must stay above env_: it is built first and destroyed last, so the folder is removed after
    // env_ has gone.
    QTemporaryDir dir_;
    ScopedEnv env_;
};

const QByteArray kTessaro = R"(Windows Registry Editor Version 5.00

; the client installation
[HKEY_LOCAL_MACHINE\Software\KVC\Tessaro]
"ClientPath"="/opt/kv/client/"
"ServerPath"=""
"ProfileType"="0"
"Quote"="say \"hi\" C:\\dir\\"
@="default text"
"Port"=dword:0000000a
"Big"=dword:ffffffff

[HKEY_LOCAL_MACHINE\Software\QTLM\Halbrenn]
"Name"="报表"

[HKEY_CLASSES_ROOT\Kv.Counter\InprocServer32]
@="/opt/kv/lib/counter.so"
)";

} // namespace

TEST_F(RegistryTest, ReadsStringAndDwordValues)
{
    Write("tessaro.reg", kTessaro);
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\KVC\\Tessaro"));
    EXPECT_EQ(reg.ReadString("ClientPath"), "/opt/kv/client/");
    EXPECT_EQ(reg.ReadString("Quote"), "say \"hi\" C:\\dir\\");
    // The empty name reads the key's default value, which the file writes as @=.
    EXPECT_EQ(reg.ReadString(""), "default text");
    // The digits after dword: are hexadecimal, so 0000000a is 10.
    EXPECT_EQ(reg.ReadInteger("Port"), 10);
    // ffffffff has all 32 bits set and comes back as a signed int, hence -1.
    EXPECT_EQ(reg.ReadInteger("Big"), -1);
    EXPECT_EQ(reg.GetDataType("Port"), TRegistry::ValueKind::Integer);
    // The path is given without the root's name and without a leading backslash.
    EXPECT_EQ(reg.CurrentPath(), "Software\\KVC\\Tessaro");
}

TEST_F(RegistryTest, KeyPathsAndValueNamesIgnoreCase)
{
    Write("tessaro.reg", kTessaro);
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    // A leading backslash starts at the root and a trailing one is ignored, so this is the same
    // key as Software\KVC\Tessaro.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\SOFTWARE\\kvc\\tessaro\\"));
    EXPECT_EQ(reg.ReadString("clientpath"), "/opt/kv/client/");
    EXPECT_TRUE(reg.ValueExists("PROFILETYPE"));
}

TEST_F(RegistryTest, MissingKeyMissingValueAndEmptyValueAreDistinct)
{
    Write("tessaro.reg", kTessaro);
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\KVC\\Nothing"));
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\KVC\\Tessaro"));
    std::string text = "unchanged";
    // A value that is present but empty is a success and overwrites the text, unlike a missing
    // value, which returns false.
    EXPECT_TRUE(reg.TryReadString("ServerPath", text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(reg.ValueExists("ServerPath"));
    EXPECT_FALSE(reg.TryReadString("NoSuchValue", text));
    EXPECT_FALSE(reg.ValueExists("NoSuchValue"));
    // ReadString gives "" for a missing value as well as for an empty one; telling them apart
    // takes TryReadString or ValueExists.
    EXPECT_EQ(reg.ReadString("NoSuchValue"), "");
    EXPECT_FALSE(reg.TryReadString("Port", text)) << "a dword is no string";
}

TEST_F(RegistryTest, WrongKindsRaiseNamingTheValue)
{
    Write("tessaro.reg", kTessaro);
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\KVC\\Tessaro"));
    // FAIL records the error and leaves the test, so a read that does not throw cannot pass
    // unnoticed.
    try {
        reg.ReadInteger("ClientPath");
        FAIL() << "no error raised";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for 'ClientPath'");
    }
    // A missing integer raises, where ReadString answers a missing value with "". The two messages
    // let a caller tell a missing value from one of the wrong kind.
    try {
        reg.ReadInteger("Missing");
        FAIL() << "no error raised";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Failed to get data for 'Missing'");
    }
    EXPECT_THROW(reg.ReadString("Port"), ERegistryException);
    // Starts at 5 to show that a failed try leaves the caller's variable as it was.
    int value = 5;
    EXPECT_FALSE(reg.TryReadInteger("ClientPath", value));
    EXPECT_EQ(value, 5);
}

TEST_F(RegistryTest, RootKeysAreSeparate)
{
    Write("tessaro.reg", kTessaro);
    TRegistry reg; // HKEY_CURRENT_USER, as on the platform
    EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\KVC\\Tessaro"));
    reg.RootKey = HKEY_CLASSES_ROOT;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Kv.Counter\\InprocServer32"));
    EXPECT_EQ(reg.ReadString(""), "/opt/kv/lib/counter.so");
    // The leading backslash is needed because Kv.Counter\InprocServer32 is open; without it the
    // lookup would start there.
    EXPECT_TRUE(reg.KeyExists("\\Kv.Counter"));
    EXPECT_FALSE(reg.KeyExists("\\Kv.Other"));
}

TEST_F(RegistryTest, ChangingTheRootClosesTheKey)
{
    Write("tessaro.reg", kTessaro);
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    // This key has no section in the file; it opens because Tessaro lies below it.
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\KVC"));
    reg.RootKey = HKEY_CLASSES_ROOT;
    // With the key closed there is no path, and nothing to list.
    EXPECT_EQ(reg.CurrentPath(), "");
    EXPECT_TRUE(reg.GetKeyNames().empty());
    EXPECT_FALSE(reg.OpenKeyReadOnly("Tessaro")) << "no longer relative to the old key";
    EXPECT_TRUE(reg.OpenKeyReadOnly("Kv.Counter"));
}

TEST_F(RegistryTest, RelativePathsStartAtTheCurrentKey)
{
    Write("tessaro.reg", kTessaro);
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software"));
    // KeyExists looks below the open key, here Software, and does not move to what it finds.
    EXPECT_TRUE(reg.KeyExists("KVC\\Tessaro"));
    // Opened relative to Software, which makes Software\QTLM\Halbrenn the current key.
    ASSERT_TRUE(reg.OpenKeyReadOnly("QTLM\\Halbrenn"));
    EXPECT_EQ(reg.ReadString("Name"), "报表");
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentPath(), "");
    EXPECT_FALSE(reg.ValueExists("Name"));
    // After CloseKey a relative path starts at the root again, and Halbrenn is not directly below
    // it.
    EXPECT_FALSE(reg.OpenKeyReadOnly("Halbrenn"));
}

TEST_F(RegistryTest, ListsValueAndKeyNames)
{
    Write("tessaro.reg", kTessaro);
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software"));
    // Lists the direct children alone: Tessaro and Halbrenn lie one level deeper and do not
    // appear.
    EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"KVC", "QTLM"}));
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\KVC\\Tessaro"));
    // Value names keep the order of the file, with the default value in its place as an empty
    // name.
    EXPECT_EQ(reg.GetValueNames(),
              (std::vector<std::string>{"ClientPath", "ServerPath", "ProfileType", "Quote", "", "Port", "Big"}));
    EXPECT_TRUE(reg.GetKeyNames().empty());
}

TEST_F(RegistryTest, ReadsRegedit4AndUtf16Files)
{
    // Uses \r\n line ends, which must not become part of the key or value names.
    Write("a.reg", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\A]\r\n\"Name\"=\"ansi\"\r\n");
    const QString unicode = "Windows Registry Editor Version 5.00\r\n\r\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\B]\r\n\"Name\"=\"宽字符\"\r\n";
    // FF FE is the byte order mark of little-endian UTF-16, by which the file can be told from an
    // 8-bit one.
    QByteArray utf16("\xFF\xFE", 2);
    // QString counts 16-bit units, so the length in bytes is twice its size.
    utf16.append(reinterpret_cast<const char*>(unicode.utf16()), unicode.size() * 2);
    Write("b.reg", utf16);
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\A"));
    EXPECT_EQ(reg.ReadString("Name"), "ansi");
    // Software\A is still open, so the path needs its leading backslash to start at the root.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\B"));
    EXPECT_EQ(reg.ReadString("Name"), "宽字符");
}

TEST_F(RegistryTest, AGbkRegedit4FileReads)
{
    // "报表" in GBK, as a Chinese Windows writes a REGEDIT4 export.
    Write("a.reg", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\A]\n\"Name\"=\"\xB1\xA8\xB1\xED\"\n");
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\A"));
    // The file holds four bytes, two for each character, and the value is returned as UTF-8.
    EXPECT_EQ(reg.ReadString("Name"), "报表");
}

TEST_F(RegistryTest, LaterFilesOverrideEarlierOnes)
{
    // The number in front fixes the order by name: 10-base.reg is applied before 20-site.reg.
    Write("10-base.reg", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\A]\n\"Name\"=\"first\"\n\"Keep\"=\"kept\"\n"
                         "[HKEY_LOCAL_MACHINE\\Software\\Gone]\n\"X\"=\"x\"\n");
    // Addresses the same key and value in other case. "Keep"=- deletes a value and a minus after
    // the opening bracket deletes a whole key, so this file can take away what the first one set.
    Write("20-site.reg", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\a]\n\"NAME\"=\"second\"\n\"Keep\"=-\n"
                         "[-HKEY_LOCAL_MACHINE\\Software\\Gone]\n");
    // Would win over both files by its name, but it does not end in .reg and is not read.
    Write("notes.txt", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\A]\n\"Name\"=\"not a reg file\"\n");
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\A"));
    EXPECT_EQ(reg.ReadString("name"), "second");
    // The overriding file's spelling of the value name replaces the first one, and Keep is gone.
    EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"NAME"});
    EXPECT_FALSE(reg.KeyExists("\\Software\\Gone"));
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software"));
    // Unlike the value name, the key keeps its first spelling, A, although the second file wrote
    // a.
    EXPECT_EQ(reg.GetKeyNames(), std::vector<std::string>{"A"});
}

TEST_F(RegistryTest, HexValuesRunOverContinuedLines)
{
    // REG_EXPAND_SZ "%TEMP%\x" in UTF-16, split over two lines, then a value after it.
    Write("a.reg", "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Software\\A]\n"
                   "\"Expand\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,\\\n"
                   "  5c,00,78,00,00,00\n"
                   "\"Blob\"=hex:01,02,ff\n"
                   "\"After\"=dword:00000001\n");
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\A"));
    // Each pair of bytes is one character, low byte first: 25,00 is '%' and 5c,00 is the
    // backslash. The closing 00,00 is the terminator and is left out. %TEMP% is returned as
    // written, not expanded.
    EXPECT_EQ(reg.ReadString("Expand"), "%TEMP%\\x");
    EXPECT_EQ(reg.GetDataType("Blob"), TRegistry::ValueKind::Binary);
    // Shows that the backslash joined just the one line and that reading went on correctly after
    // it.
    EXPECT_EQ(reg.ReadInteger("After"), 1);
}

TEST_F(RegistryTest, BadLinesAreSkippedAndTheRestLoads)
{
    // In turn: a value before any key, a name without quotes, a string without its end, a dword
    // that is not hexadecimal, an unknown root and a header without its bracket. Values below a
    // bad header must be dropped and not land in the key before it, so A ends up with Good alone.
    Write("a.reg", "REGEDIT4\n"
                   "\"Orphan\"=\"no key yet\"\n"
                   "[HKEY_LOCAL_MACHINE\\Software\\A]\n"
                   "Name=unquoted\n"
                   "\"Open\"=\"no closing quote\n"
                   "\"Number\"=dword:xyz\n"
                   "\"Good\"=\"yes\"\n"
                   "[HKEY_NOWHERE\\B]\n"
                   "\"InNowhere\"=\"lost\"\n"
                   "[HKEY_LOCAL_MACHINE\\Software\\C\n"
                   "\"InBroken\"=\"lost\"\n");
    // Without a known first line the whole file is ignored; otherwise it would override Good, as
    // it comes after a.reg.
    Write("b.reg", "not a registry file\n[HKEY_LOCAL_MACHINE\\Software\\A]\n\"Good\"=\"overridden\"\n");
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\A"));
    EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"Good"});
    EXPECT_EQ(reg.ReadString("Good"), "yes");
    EXPECT_FALSE(reg.KeyExists("\\Software\\C"));
}

TEST_F(RegistryTest, EachOpenSeesTheCurrentFiles)
{
    Write("a.reg", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\A]\n\"Name\"=\"old\"\n");
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\A"));
    EXPECT_EQ(reg.ReadString("Name"), "old");
    Write("a.reg", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\A]\n\"Name\"=\"new\"\n");
    EXPECT_EQ(reg.ReadString("Name"), "old") << "an open key keeps what it read";
    // Opening the key again, by its full path, is what picks up the rewritten file.
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\A"));
    EXPECT_EQ(reg.ReadString("Name"), "new");
}

TEST(RegistryFolder, DefaultsToTheSystemFolder)
{
    {
        // With nullopt the variable counts as not set. The block ends this setting before the next
        // one begins.
        ScopedEnv env("KV_REGISTRY", std::nullopt);
        EXPECT_EQ(RegistryFolder(), "/etc/kv/registry");
    }
    ScopedEnv env("KV_REGISTRY", std::string("/srv/reg"));
    EXPECT_EQ(RegistryFolder(), "/srv/reg");
}

TEST(RegistryFolder, AMissingFolderIsAnEmptyStore)
{
    ScopedEnv env("KV_REGISTRY", std::string("/nonexistent/kv-registry"));
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    EXPECT_FALSE(reg.OpenKeyReadOnly("Software\\KVC\\Tessaro"));
    // The empty path opens the root itself, which succeeds even when the store holds nothing.
    EXPECT_TRUE(reg.OpenKeyReadOnly(""));
    EXPECT_TRUE(reg.GetKeyNames().empty());
}
