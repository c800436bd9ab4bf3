/*
 * Checks the file helpers: taking path names apart and rebuilding them, creating, writing, reading
 * and deleting real files, and decoding file bytes to UTF-8 text. The path tests are mostly tables
 * of pure string cases, while the tests that touch the disk work below a QTemporaryDir that
 * vanishes with the test. Most failures are expected as a false result; ReadTextFile raises
 * EInOutError instead.
 */
#include "platform/os/Exception.h"
#include "platform/os/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <unistd.h>

using namespace kv;

// The folder part comes in two forms, with and without the final slash, and they coincide for the
// root, which cannot lose its slash. An extension starts at the last dot of the file name, so the
// dot in "/opt/kv.d/readme" doesn't count and ".profile" is all extension.
TEST(Files, SplitsPaths)
{
    struct Row {
        const char* path;
        const char* filePath;
        const char* fileDir;
        const char* fileName;
        const char* fileExt;
    };
    const Row rows[] = {
        {"/opt/kv/TessaroC.ini", "/opt/kv/", "/opt/kv", "TessaroC.ini", ".ini"},
        {"/opt/kv/", "/opt/kv/", "/opt/kv", "", ""},
        {"/TessaroC.ini", "/", "/", "TessaroC.ini", ".ini"},
        {"TessaroC.ini", "", "", "TessaroC.ini", ".ini"},
        {"/opt/kv.d/readme", "/opt/kv.d/", "/opt/kv.d", "readme", ""},
        {"/opt/archive.tar.gz", "/opt/", "/opt", "archive.tar.gz", ".gz"},
        {"/opt/.profile", "/opt/", "/opt", ".profile", ".profile"},
        {"", "", "", "", ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ExtractFilePath(row.path), row.filePath) << row.path;
        EXPECT_EQ(ExtractFileDir(row.path), row.fileDir) << row.path;
        EXPECT_EQ(ExtractFileName(row.path), row.fileName) << row.path;
        EXPECT_EQ(ExtractFileExt(row.path), row.fileExt) << row.path;
    }
}

TEST(Files, ChangesExtensions)
{
    // The new extension brings its own dot. A name without an extension gets it appended, and an
    // empty one removes the old extension together with its dot.
    EXPECT_EQ(ChangeFileExt("/opt/WKOR52C.dll", ".so"), "/opt/WKOR52C.so");
    EXPECT_EQ(ChangeFileExt("/opt/readme", ".txt"), "/opt/readme.txt");
    EXPECT_EQ(ChangeFileExt("/opt.d/readme", ".txt"), "/opt.d/readme.txt");
    EXPECT_EQ(ChangeFileExt("/opt/a.log", ""), "/opt/a");
}

TEST(Files, TrailingDelimiters)
{
    EXPECT_EQ(IncludeTrailingPathDelimiter("/opt/kv"), "/opt/kv/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/opt/kv/"), "/opt/kv/");
    // An empty path turns into the root, so a caller who means the current folder has to check for
    // empty first.
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/opt/kv/"), "/opt/kv");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/opt/kv"), "/opt/kv");
    // The root keeps its slash; without it the path would be empty.
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
    EXPECT_EQ(PathDelim, '/');
}

TEST(Files, AbsolutePathsAsWrittenHereOrOnTheOriginal)
{
    struct Row {
        const char* path;
        bool absolute;
    };
    // A drive needs a letter, so "1:\\x" is relative. A single leading backslash is relative too,
    // although a single leading slash is absolute.
    const Row rows[] = {
        {"/opt/kv", true},  {"C:\\Pkg", true}, {"d:/client", true}, {"\\\\server\\share", true},
        {"//server/share", true}, {"\\Lib", false}, {"Lib\\Sub", false}, {"C_PKG/", false},
        {"", false},        {"1:\\x", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IsAbsolutePath(row.path), row.absolute) << row.path;
}

TEST(Files, NativePathTurnsBackslashes)
{
    EXPECT_EQ(NativePath("Log\\Alert.log"), "Log/Alert.log");
    EXPECT_EQ(NativePath("\\\\srv\\share\\"), "//srv/share/");
    // In UTF-8 no byte of a multi-byte character equals a backslash, so the Chinese name passes
    // unchanged.
    EXPECT_EQ(NativePath("报表\\a"), "报表/a");
}

TEST(Files, ExpandFileNameCleansWithoutFollowingLinks)
{
    // Worked out on the text alone: "." goes, the double slash becomes one, and "client/.."
    // cancels out, which leaves /opt/kv/lib although none of these folders need exist.
    EXPECT_EQ(ExpandFileName("/opt/./kv//client/../lib"), "/opt/kv/lib");
    EXPECT_EQ(ExpandFileName("/opt/kv/"), "/opt/kv/");
    EXPECT_EQ(ExpandFileName("/../.."), "/");
    QTemporaryDir dir;
    // The current folder belongs to the whole process. It is put back at the end, before the
    // temporary folder is deleted and before other tests resolve relative names.
    const std::string cwd = QDir::currentPath().toStdString();
    ASSERT_EQ(chdir(dir.path().toLocal8Bit().constData()), 0);
    // Read back rather than taken from dir, since the two spellings can differ when the temporary
    // folder is reached through a link.
    const std::string here = QDir::currentPath().toStdString();
    EXPECT_EQ(ExpandFileName("sub/../file.txt"), here + "/file.txt");
    EXPECT_EQ(ExpandFileName("."), here);
    ASSERT_EQ(chdir(cwd.c_str()), 0);
}

TEST(Files, FoldersAndFiles)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const std::string deep = base + "/Log/2024/01";
    EXPECT_FALSE(DirectoryExists(deep));
    // Creates three missing levels in one call and accepts the trailing slash.
    EXPECT_TRUE(ForceDirectories(deep + "/"));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(ForceDirectories(deep)) << "an existing folder is fine";
    EXPECT_FALSE(FileExists(deep)) << "a folder is no file";

    const std::string file = deep + "/Alert.log";
    // The first append creates the file and the second must keep what is there. The CR LF pairs
    // come back unchanged, so neither direction translates line ends.
    EXPECT_TRUE(AppendTextFile(file, "[1] 报表\r\n"));
    EXPECT_TRUE(AppendTextFile(file, "[2]\r\n"));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_EQ(ReadTextFile(file), "[1] 报表\r\n[2]\r\n");
    EXPECT_FALSE(ForceDirectories(file + "/below")) << "a file is in the way";
    // Unlike appending, this replaces the whole content.
    EXPECT_TRUE(WriteTextFile(file, "new"));
    EXPECT_EQ(ReadTextFile(file), "new");
    EXPECT_TRUE(DeleteFile(file));
    EXPECT_FALSE(FileExists(file));
    EXPECT_FALSE(DeleteFile(file));
    EXPECT_FALSE(DeleteFile(deep)) << "DeleteFile removes files only";
    EXPECT_FALSE(ForceDirectories(""));
}

TEST(Files, UnwritableAndUnreadablePathsFail)
{
    QTemporaryDir dir;
    // Missing parent folders make the calls fail for any user, where a permission bit would not
    // stop root.
    const std::string missing = dir.path().toStdString() + "/no/such/folder/file.txt";
    EXPECT_FALSE(AppendTextFile(missing, "x"));
    EXPECT_FALSE(WriteTextFile(missing, "x"));
    // Filled beforehand to show that a failed read leaves the caller's buffer alone.
    std::string bytes = "kept";
    EXPECT_FALSE(ReadFileBytes(missing, bytes));
    EXPECT_EQ(bytes, "kept");
    try {
        ReadTextFile(missing);
        FAIL() << "no error raised";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read file " + missing + ": No such file or directory");
        // The code is the plain errno value, and the message ends with the system's text for it.
        EXPECT_EQ(e.ErrorCode, ENOENT);
    }
}

TEST(Files, DecodesFileTexts)
{
    struct Row {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // The UTF-16 rows give their length because "a" is followed by a zero byte that would end the
    // string early. The UTF-8 mark is a literal of its own, since the "a" after it would be read
    // as another hex digit. Bytes A5 62 are U+62A5 in little-endian order. Without a mark, bytes
    // that aren't strict UTF-8 are read as GBK, and a byte that fits neither becomes U+FFFD.
    const Row rows[] = {
        {"plain UTF-8", "报表", "报表"},
        {"UTF-8 mark dropped", "\xEF\xBB\xBF" "a", "a"},
        {"UTF-16LE", std::string("\xFF\xFE" "a\0\xa5\x62", 6), "a报"},
        {"UTF-16BE", std::string("\xFE\xFF\0a\x62\xa5", 6), "a报"},
        {"GBK", "\xB1\xA8\xB1\xED", "报表"},
        {"GBK with a stray byte", "\xB1\xA8\xFF", "报\xEF\xBF\xBD"},
        {"overlong UTF-8 is read as GBK", "\xC0\xAF", "蜡"},
        {"empty", "", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DecodeFileText(row.bytes), row.text) << row.name;
    // The second argument replaces GBK as the encoding for bytes that aren't UTF-8.
    EXPECT_EQ(DecodeFileText("\xB3\xF8", "BIG5"), "報");
}
