/*
 * Tests loading shared objects by their Windows DLL names. The fixture copies one test library
 * into temporary folders under new names; a test loads a copy through LoadLibrary and asks it, by
 * way of FileOf, which file it came from. That shows which folder the search found, not just that
 * something loaded. Successful loads are paired with FreeLibrary, and after a failure LibraryError
 * holds the message.
 */
#include "platform/os/Library.h"
#include "platform/os/StrUtils.h"

#include "common/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace kv;

namespace {

using AnswerFn = int (*)();
using OwnFileFn = const char* (*)();
using LoadFn = void* (*)(const char*);

// Resolves symbolic links, so that two paths to one file compare equal. Gives an empty string when
// the file does not exist.
std::string canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath().toStdString();
}

// Copies of the test library under other names in folders of their own.
class LibraryTest : public ::testing::Test {
protected:
    // QFile::copy does not overwrite, so a test can use each folder and name once. The path is
    // returned in canonical form, the form that FileOf is compared with.
    std::string Place(const QString& folder, const QString& fileName)
    {
        QDir().mkpath(dir_.filePath(folder));
        const QString target = dir_.filePath(folder + "/" + fileName);
        EXPECT_TRUE(QFile::copy(KV_TEST_LIBRARY_FILE, target));
        return canonical(target);
    }
    std::string Folder(const QString& folder) const { return dir_.filePath(folder).toStdString(); }

    // Asks the loaded library itself through its entry point. The answer is copied into a
    // std::string, so it stays valid after FreeLibrary.
    static std::string FileOf(HMODULE module)
    {
        auto ownFile = reinterpret_cast<OwnFileFn>(GetProcAddress(module, "KvTestOwnFile"));
        return ownFile != nullptr ? ownFile() : "<no entry point>";
    }

    QTemporaryDir dir_;
};

} // namespace

TEST(LibraryFileName, MapsDllNamesToSharedObjects)
{
    struct Row {
        const char* name;
        const char* file;
    };
    // A .dll ending in any case becomes .so, and a name without an ending gets one. libz.so.1 is
    // already a shared object's name and stays. Backslashes turn into slashes, and the case of the
    // name itself is kept.
    const Row rows[] = {
        {"WKOR52S.DLL", "WKOR52S.so"},     {"CallWebService.dll", "CallWebService.so"},
        {"Kvlanguage", "Kvlanguage.so"},   {"libz.so.1", "libz.so.1"},
        {"C_PKG\\ZrResD5.dll", "C_PKG/ZrResD5.so"}, {"a.Dll", "a.so"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LibraryFileName(row.name), row.file) << row.name;
}

TEST_F(LibraryTest, FindsALibraryBesideTheProgramByItsDllName)
{
    HMODULE module = LoadLibrary("KvOsTestLibrary.dll");
    ASSERT_NE(module, nullptr) << LibraryError();
    auto answer = reinterpret_cast<AnswerFn>(GetProcAddress(module, "KvTestAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(FileOf(module), canonical(KV_TEST_LIBRARY_FILE));
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(LibraryTest, NamesCompareIgnoringCase)
{
    // Differs from the real name in case alone; the second load also leaves out the ending.
    HMODULE module = LoadLibrary("kvostestlibrary.DLL");
    ASSERT_NE(module, nullptr) << LibraryError();
    EXPECT_TRUE(FreeLibrary(module));
    module = LoadLibrary("KVOSTESTLIBRARY");
    ASSERT_NE(module, nullptr) << LibraryError();
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(LibraryTest, ACallingLibraryFindsItsNeighbours)
{
    const std::string caller = Place("caller", "Caller.so");
    const std::string sibling = Place("caller", "Sibling.so");
    HMODULE module = LoadLibrary(caller);
    ASSERT_NE(module, nullptr) << LibraryError();
    // Called from the test program, whose search does not include the folder of Caller.so.
    EXPECT_EQ(LoadLibrary("Sibling.dll"), nullptr) << "the program's own search does not see it";
    auto load = reinterpret_cast<LoadFn>(GetProcAddress(module, "KvTestLoad"));
    ASSERT_NE(load, nullptr);
    // The same kind of request now comes from inside Caller.so, so the folder of that library is
    // searched as well, again ignoring case.
    HMODULE found = load("SIBLING.DLL");
    ASSERT_NE(found, nullptr) << LibraryError();
    EXPECT_EQ(FileOf(found), sibling);
    EXPECT_TRUE(FreeLibrary(found));
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(LibraryTest, AddedFoldersAreSearched)
{
    const std::string file = Place("added", "AddedLib.so");
    // Fails before the folder is added, which proves that the later success is due to
    // AddLibrarySearchPath.
    EXPECT_EQ(LoadLibrary("AddedLib.dll"), nullptr);
    // The same folder is added with and without its trailing slash; both forms must be accepted,
    // and the repetition does no harm to the search.
    AddLibrarySearchPath(Folder("added") + "/");
    AddLibrarySearchPath(Folder("added"));
    HMODULE module = LoadLibrary("AddedLib.dll");
    ASSERT_NE(module, nullptr) << LibraryError();
    EXPECT_EQ(FileOf(module), file);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(LibraryTest, ConfiguredFoldersAreSearched)
{
    const std::string file = Place("configured", "ConfiguredLib.so");
    // The list is separated by colons. The missing folder and the empty entry between the two
    // colons must not stop the search from reaching the third.
    ScopedEnv env("KV_LIBRARY_PATH", "/nonexistent::" + Folder("configured"));
    HMODULE module = LoadLibrary("ConfiguredLib.dll");
    ASSERT_NE(module, nullptr) << LibraryError();
    EXPECT_EQ(FileOf(module), file);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(LibraryTest, PathsAreLoadedAsGivenAndReportedCanonically)
{
    const std::string file = Place("real", "PathLib.so");
    ASSERT_TRUE(QFile::link(QString::fromStdString(file), dir_.filePath("Link.so")));
    // Asks for Link.dll where the link is Link.so: the ending is mapped in a full path too.
    HMODULE module = LoadLibrary(dir_.filePath("Link.dll").toStdString());
    ASSERT_NE(module, nullptr) << LibraryError();
    EXPECT_EQ(FileOf(module), file) << "symbolic links resolved";
    EXPECT_TRUE(FreeLibrary(module));

    // A full path may also use backslashes and another case in the file name, pathlib for PathLib.
    module = LoadLibrary(StringReplace(Folder("real") + "/pathlib.dll", "/", "\\", rfReplaceAll));
    ASSERT_NE(module, nullptr) << LibraryError();
    EXPECT_EQ(FileOf(module), file);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(LibraryTest, FailuresCarryTheLoadersMessage)
{
    EXPECT_EQ(LoadLibrary("NoSuchLibrary.dll"), nullptr);
    // The message names the file that was looked for, with .so, not the DLL name passed in.
    EXPECT_NE(LibraryError().find("NoSuchLibrary.so"), std::string::npos) << LibraryError();

    QFile junk(dir_.filePath("Junk.so"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    // Closed first so that the text is on disk; the file is then found but is no shared object.
    junk.close();
    EXPECT_EQ(LoadLibrary(junk.fileName().toStdString()), nullptr);
    EXPECT_NE(LibraryError().find("Junk.so"), std::string::npos) << LibraryError();

    EXPECT_EQ(LoadLibrary(""), nullptr);
    EXPECT_FALSE(LibraryError().empty());

    HMODULE module = LoadLibrary("KvOsTestLibrary.dll");
    ASSERT_NE(module, nullptr) << LibraryError();
    // A missing entry point also sets the message, while the module stays loaded and still has to
    // be freed.
    EXPECT_EQ(GetProcAddress(module, "NoSuchEntry"), nullptr);
    EXPECT_NE(LibraryError().find("NoSuchEntry"), std::string::npos) << LibraryError();
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(ModuleFileName, NamesTheModuleHoldingAnAddress)
{
    const std::string program = QFileInfo("/proc/self/exe").canonicalFilePath().toStdString();
    EXPECT_EQ(GetModuleFileName(nullptr), program);
    // Static, so that its address lies in the program's own image; a local variable would be on
    // the stack, which belongs to no module file.
    static int inProgram = 0;
    EXPECT_EQ(GetModuleFileName(&inProgram), program);
    // The address of a library function leads to the runtime library that holds it, not to the
    // program calling it.
    EXPECT_EQ(GetModuleFileName(reinterpret_cast<const void*>(&kv::LibraryError)),
              QFileInfo(KV_RUNTIME_FILE).canonicalFilePath().toStdString());
    // Address 16 lies in no loaded module, and the answer is an empty name.
    EXPECT_EQ(GetModuleFileName(reinterpret_cast<const void*>(16)), "");
}
