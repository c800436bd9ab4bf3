// The download library "KVDownLoad" as the client meets it: loaded by name, entry points looked
// up by name, packages fetched from a folder or a local HTTP server and unpacked into a folder.
#include "common/TestZip.h"
#include "platform/os/Library.h"
#include "support/KVDownLoadNewFileU.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kv::TKVDownLoad;

// Drives the library through the function pointers of TKVDownLoad, with packages and targets laid
// out in a temporary folder made for each test. The fixture's Download and Unzip wrap the C-style
// calls, turning result codes and message buffers into a bool and a string. Packages come from a
// path or from PackageServer, a small HTTP server running on its own thread. Most tests check the
// folder's contents as well as the result, because a refused package must leave earlier files
// untouched and no remains of its own.
std::string Sha256(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the library reads it or SetModified dates it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The mark GetFileList gives a file changed at that UTC time.
std::string Mark(const QDateTime& utc)
{
    // 1 March 2025, 10:22:33 gives 20250301102233. No time zone is converted here, so the caller
    // has to pass a time already in UTC.
    return utc.toString("yyyyMMddHHmmss").toStdString();
}

void SetModified(const std::string& path, const QDateTime& utc)
{
    // Call this after WriteAll, since writing sets the time anew. ReadWrite keeps the contents,
    // and Qt needs the file open to change its time. A failed assertion leaves this helper but not
    // the calling test.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(utc, QFileDevice::FileModificationTime));
}

class DownLoadLibrary : public ::testing::Test {
protected:
    // One entry point stands for the whole load. When it is null the test body is skipped, so no
    // test calls through a null pointer of a library that failed to load.
    void SetUp() override { ASSERT_NE(library.CompareFileToDown, nullptr) << kv::LibraryError(); }

    std::string Path(const std::string& relative) const { return dir.path().toStdString() + "/" + relative; }

    // Everything below the folder, as relative paths.
    std::vector<std::string> FilesBelow(const std::string& folder) const
    {
        // Folders are listed as well as files, so an unpacked lang/CHS.Lng gives both lang and
        // lang/CHS.Lng. Sorting is needed because the iterator's order is unspecified.
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            files.push_back(fs::relative(entry.path(), folder).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    // Fetches remote into local and returns whether the library reported success. The message is
    // set on either outcome, and is empty if the library writes none, because the buffer starts
    // zeroed. Progress and size are required by the call but not handed on.
    bool Download(const std::string& checksum, const std::string& remote, const std::string& local,
                  std::string& message)
    {
        int progress = 0;
        int size = 0;
        char buffer[kv::DownLoadMessageSize] = {};
        const bool ok = library.KVDownLoadFileEx(0, checksum.c_str(), "QTLM", "60", remote.c_str(), local.c_str(),
                                                 &progress, buffer, &size, 0)
                        != 0;
        message = buffer;
        return ok;
    }

    // Unpacks the whole archive. The caller's count goes straight to the library, so a test can
    // preset it and see what a refusal leaves there.
    bool Unzip(const std::string& zip, const std::string& target, std::string& message, int& count)
    {
        char buffer[kv::DownLoadMessageSize] = {};
        const bool ok = library.UnZipFilesOrDir(zip.c_str(), target.c_str(), buffer, &count) != 0;
        message = buffer;
        return ok;
    }

    TKVDownLoad library;
    QTemporaryDir dir;
};

// CompareFileToDown is absent from this list because SetUp has already checked it.
TEST_F(DownLoadLibrary, EveryEntryPointIsFoundByName)
{
    EXPECT_NE(library.KVDownLoadFileEx, nullptr);
    EXPECT_NE(library.UnZipFilesOrDir, nullptr);
    EXPECT_NE(library.CompareFileToDownEx, nullptr);
    EXPECT_NE(library.NeedDownLoad, nullptr);
    EXPECT_NE(library.UnZipFilesList, nullptr);
    EXPECT_NE(library.UnZipFilesXML, nullptr);
    EXPECT_NE(library.GetFileList, nullptr);
}

TEST_F(DownLoadLibrary, CompareFileToDownReplacesOnlyMissingOrOlderFiles)
{
    // Marks hold whole seconds, so a time without milliseconds makes the same-time case an exact
    // match. Fixing it in UTC keeps the result independent of the machine's time zone.
    const QDateTime changed = QDateTime(QDate(2025, 3, 1), QTime(10, 22, 33), Qt::UTC);
    const std::string local = Path("WKOR52S.so");
    WriteAll(local, "old");
    SetModified(local, changed);
    struct Case {
        const char* name;
        std::string mark;
        std::string file;
        bool replace;
    };
    const Case cases[] = {
        {"server copy newer", Mark(changed.addSecs(1)), local, true},
        {"same time", Mark(changed), local, false},
        {"server copy older", Mark(changed.addDays(-1)), local, false},
        {"empty mark keeps an existing file", "", local, false},
        {"malformed mark keeps an existing file", "2025-03-01", local, false},
        {"missing file is always fetched", Mark(changed), Path("absent.so"), true},
        {"missing file with an empty mark", "", Path("absent.so"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(library.CompareFileToDown(c.mark.c_str(), c.file.c_str()) != 0, c.replace) << c.name;
}

TEST_F(DownLoadLibrary, CompareFileToDownExAlsoReplacesAFileOfAnotherSize)
{
    const QDateTime changed = QDateTime(QDate(2025, 3, 1), QTime(10, 22, 33), Qt::UTC);
    const std::string local = Path("WKOR52S.so");
    WriteAll(local, "four");
    SetModified(local, changed);
    // The file holds the four bytes of "four", and its time equals the mark in all three calls, so
    // the size alone decides: 4 matches, 5 forces a download, and an empty size is not compared.
    EXPECT_EQ(library.CompareFileToDownEx(Mark(changed).c_str(), "4", local.c_str()), 0);
    EXPECT_NE(library.CompareFileToDownEx(Mark(changed).c_str(), "5", local.c_str()), 0);
    EXPECT_EQ(library.CompareFileToDownEx(Mark(changed).c_str(), "", local.c_str()), 0);
    // NeedDownLoad takes the mark wrapped in XML. No size is given, so the 60 seconds by which it
    // is newer must be enough.
    const std::string info = "<File><Modify>" + Mark(changed.addSecs(60)) + "</Modify></File>";
    EXPECT_NE(library.NeedDownLoad(info.c_str(), local.c_str()), 0);
}

TEST_F(DownLoadLibrary, DownloadsAPackageFromAFolderWhenItMatchesItsChecksum)
{
    const std::string package = "zip bytes";
    WriteAll(Path("server/S_PKG/wkor52s.so.zip"), package);
    fs::create_directories(Path("tmp"));
    std::string message;
    ASSERT_TRUE(Download(Sha256(package), Path("server/S_PKG/wkor52s.so.zip"), Path("tmp/WKOR52S.so.zip"), message))
        << message;
    EXPECT_EQ(ReadAll(Path("tmp/WKOR52S.so.zip")), package);
    // Listing the folder also shows that no temporary file stays beside the finished package.
    EXPECT_EQ(FilesBelow(Path("tmp")), std::vector<std::string>{"WKOR52S.so.zip"});
}

TEST_F(DownLoadLibrary, TamperedPackageIsRefusedAndTheOldCopyStays)
{
    WriteAll(Path("server/wkor52s.so.zip"), "tampered bytes");
    WriteAll(Path("tmp/WKOR52S.so.zip"), "earlier download");
    struct Case {
        const char* name;
        std::string checksum;
    };
    // An empty checksum must not switch the check off: it is refused just like a wrong one.
    const Case cases[] = {{"checksum of other bytes", Sha256("genuine bytes")}, {"no checksum published", ""}};
    for (const Case& c : cases) {
        std::string message;
        EXPECT_FALSE(Download(c.checksum, Path("server/wkor52s.so.zip"), Path("tmp/WKOR52S.so.zip"), message))
            << c.name;
        EXPECT_NE(message.find("checksum"), std::string::npos) << c.name << ": " << message;
        EXPECT_EQ(ReadAll(Path("tmp/WKOR52S.so.zip")), "earlier download") << c.name;
        EXPECT_EQ(FilesBelow(Path("tmp")), std::vector<std::string>{"WKOR52S.so.zip"}) << c.name;
    }
}

TEST_F(DownLoadLibrary, MissingPackageGivesAReason)
{
    std::string message;
    // This is the checksum of zero bytes, so a missing package mistaken for an empty one would
    // pass the check. The refusal has to come from the file's absence.
    EXPECT_FALSE(Download(Sha256(""), Path("server/none.zip"), Path("tmp.zip"), message));
    EXPECT_NE(message.find("none.zip"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(Path("tmp.zip")));
}

// A package server on 127.0.0.1 on a free port, for one test.
class PackageServer {
public:
    // Once constructed, the server has its port and normally accepts requests already. The order
    // matters: the route is set before listening starts, and binding comes before the thread so
    // that Address has the real port.
    explicit PackageServer(std::string package) : package_(std::move(package))
    {
        // Runs on a thread of the server, so userAgent_ is meant to be read after the download has
        // returned. Any other path gets the 404 that httplib answers by itself.
        server_.Get("/pkg/wkor52s.so.zip", [this](const httplib::Request& request, httplib::Response& response) {
            userAgent_ = request.get_header_value("User-Agent");
            response.set_content(package_, "application/zip");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        listener_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits for the listening thread for 2000 rounds of at least 1 ms, about two seconds, then
        // goes on regardless, so a server that fails to start makes the test fail instead of hang.
        for (int i = 0; i < 2000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() makes listen_after_bind return, which lets join() finish. Destroying a thread that is
    // still joinable would end the whole program.
    ~PackageServer()
    {
        server_.stop();
        listener_.join();
    }
    // The route and the thread both hold this object's address, so it must stay where it was
    // built.
    PackageServer(const PackageServer&) = delete;
    PackageServer& operator=(const PackageServer&) = delete;

    std::string Address(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::string UserAgent() const { return userAgent_; }

private:
    std::string package_;
    std::string userAgent_;
    httplib::Server server_;
    int port_ = 0;
    std::thread listener_;
};

TEST_F(DownLoadLibrary, DownloadsAPackageOverHttp)
{
    const PackageServer server("web package");
    std::string message;
    ASSERT_TRUE(Download(Sha256("web package"), server.Address("/pkg/wkor52s.so.zip"), Path("WKOR52S.so.zip"),
                         message))
        << message;
    EXPECT_EQ(ReadAll(Path("WKOR52S.so.zip")), "web package");
    // Download passes this name as the call's third argument, and over HTTP it arrives as the user
    // agent.
    EXPECT_EQ(server.UserAgent(), "QTLM");

    EXPECT_FALSE(Download(Sha256("other"), server.Address("/pkg/wkor52s.so.zip"), Path("second.zip"), message));
    EXPECT_FALSE(fs::exists(Path("second.zip")));
    EXPECT_FALSE(Download(Sha256("web package"), server.Address("/pkg/missing.zip"), Path("third.zip"), message));
    EXPECT_NE(message.find("404"), std::string::npos) << message;
}

TEST_F(DownLoadLibrary, UnzipReplacesTheLibraryInTheTargetFolder)
{
    WriteAll(Path("work/WKOR52S.so"), "old library");
    kvtest::WriteZip(Path("pkg.zip"), {{"WKOR52S.so", "new library"}, {"lang/", ""}, {"lang/CHS.Lng", "texts"}});
    std::string message;
    int count = 0;
    ASSERT_TRUE(Unzip(Path("pkg.zip"), Path("work"), message, count)) << message;
    // The archive has three entries, but lang/ is a folder and is not counted; the two files are.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ReadAll(Path("work/WKOR52S.so")), "new library");
    EXPECT_EQ(FilesBelow(Path("work")), (std::vector<std::string>{"WKOR52S.so", "lang", "lang/CHS.Lng"}));
}

TEST_F(DownLoadLibrary, UnsafeEntriesRefuseThePackageWithNothingWritten)
{
    struct Case {
        const char* name;
        kvtest::ZipEntry entry;
    };
    // The second case goes into lib, back to the target and then one level above it, so looking at
    // the start of the name is not enough. In the last case the true marks a link, and the text is
    // the path it points to.
    const Case cases[] = {
        {"parent folder", {"../escaped.so", "x"}},
        {"parent folder inside", {"lib/../../escaped.so", "x"}},
        {"absolute path", {"/tmp/escaped.so", "x"}},
        {"drive", {"C:/escaped.so", "x"}},
        {"link", {"WKOR52S.so", "/etc/passwd", true}},
    };
    for (const Case& c : cases) {
        // The target lies one level below the root, so an entry escaping through the parent folder
        // lands in the root and appears in the listing of base.
        const QTemporaryDir root;
        const std::string base = root.path().toStdString();
        WriteAll(base + "/target/WKOR52S.so", "old library");
        // The harmless entry comes first: had the library written entries while still checking
        // them, first.so would be found in the target.
        kvtest::WriteZip(base + "/pkg.zip", {{"first.so", "harmless"}, c.entry});
        std::string message;
        // Starting at -1 shows that the library itself sets the count to 0 on a refusal.
        int count = -1;
        EXPECT_FALSE(Unzip(base + "/pkg.zip", base + "/target", message, count)) << c.name;
        EXPECT_EQ(count, 0) << c.name;
        EXPECT_NE(message.find("unsafe entry"), std::string::npos) << c.name << ": " << message;
        EXPECT_EQ(FilesBelow(base), (std::vector<std::string>{"pkg.zip", "target", "target/WKOR52S.so"})) << c.name;
        EXPECT_EQ(ReadAll(base + "/target/WKOR52S.so"), "old library") << c.name;
    }
}

// Lets the process take at most `room` more bytes of address space while it lives.
class TAddressSpaceLimit {
public:
    // Takes the present size from the first number in statm, which counts pages. With 50,000 pages
    // of 4096 bytes and 1 GiB of room, the limit is 204,800,000 + 1,073,741,824 = 1,278,541,824
    // bytes. Just the soft limit is lowered; the hard one stays, so the destructor may raise it
    // again.
    explicit TAddressSpaceLimit(unsigned long long room)
    {
        getrlimit(RLIMIT_AS, &saved_);
        unsigned long long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit limited = saved_;
        limited.rlim_cur = pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) + room;
        setrlimit(RLIMIT_AS, &limited);
    }
    ~TAddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }
    // A copy would put the saved limit back when it dies, lifting the restriction while the first
    // object still lives.
    TAddressSpaceLimit(const TAddressSpaceLimit&) = delete;
    TAddressSpaceLimit& operator=(const TAddressSpaceLimit&) = delete;

private:
    rlimit saved_{};
};

TEST_F(DownLoadLibrary, AnEntryDeclaringMoreBytesThanItHoldsIsDamagedAndWritesNothing)
{
    WriteAll(Path("work/WKOR52S.so"), "old library");
    kvtest::WriteZip(Path("pkg.zip"), {{"WKOR52S.so", "new library"}});
    // Both headers of the entry claim nearly 4 GB.
    std::string package = ReadAll(Path("pkg.zip"));
    // The uncompressed size lies 22 bytes into a ZIP local header and 24 into a central directory
    // header. Stored lowest byte first, the new bytes read 0xFBFFFFF0, or 4,227,858,416. The
    // archive has one entry, so the first match of each signature is the right header.
    for (const auto& [signature, sizeOffset] : {std::pair{std::string("PK\x03\x04"), 22}, {"PK\x01\x02", 24}}) {
        const std::size_t at = package.find(signature);
        ASSERT_NE(at, std::string::npos);
        package.replace(at + sizeOffset, 4, "\xf0\xff\xff\xfb");
    }
    WriteAll(Path("pkg.zip"), package);
    std::string message;
    int count = -1;
    {
        // Room for the real bytes, none for the claimed ones.
        const TAddressSpaceLimit limit(1ull << 30);
        EXPECT_FALSE(Unzip(Path("pkg.zip"), Path("work"), message, count));
    }
    EXPECT_EQ(count, 0);
    EXPECT_NE(message.find("the entry \"WKOR52S.so\" is damaged"), std::string::npos) << message;
    EXPECT_EQ(ReadAll(Path("work/WKOR52S.so")), "old library");
    EXPECT_EQ(FilesBelow(Path("work")), (std::vector<std::string>{"WKOR52S.so"}));
}

TEST_F(DownLoadLibrary, UnzipDoesNotFollowALinkedFolderOutOfTheTarget)
{
    fs::create_directories(Path("target"));
    fs::create_directories(Path("outside"));
    // The entry's name is harmless in itself; it is the link already in the target that leads
    // outside. Checking names alone would let the file through.
    fs::create_directory_symlink(Path("outside"), Path("target/lang"));
    kvtest::WriteZip(Path("pkg.zip"), {{"lang/CHS.Lng", "texts"}});
    std::string message;
    int count = 0;
    EXPECT_FALSE(Unzip(Path("pkg.zip"), Path("target"), message, count));
    EXPECT_TRUE(fs::is_empty(Path("outside")));
}

TEST_F(DownLoadLibrary, UnzipOfNamedEntriesLeavesTheOthers)
{
    kvtest::WriteZip(Path("pkg.zip"), {{"WKOR52S.so", "lib"}, {"readme.txt", "text"}, {"other.so", "other"}});
    fs::create_directories(Path("list"));
    fs::create_directories(Path("xml"));
    char message[kv::DownLoadMessageSize] = {};
    int count = 0;
    // Names are split at semicolons, the space after one is ignored, and case does not matter:
    // wkor52s.so picks WKOR52S.so, which keeps the archive's spelling on disk.
    ASSERT_NE(library.UnZipFilesList(Path("pkg.zip").c_str(), Path("list").c_str(), "wkor52s.so; other.so", message,
                                     &count),
              0)
        << message;
    EXPECT_EQ(FilesBelow(Path("list")), (std::vector<std::string>{"WKOR52S.so", "other.so"}));
    ASSERT_NE(library.UnZipFilesXML(Path("pkg.zip").c_str(), Path("xml").c_str(),
                                    "<Files><File>README.TXT</File></Files>", message, &count),
              0)
        << message;
    EXPECT_EQ(FilesBelow(Path("xml")), std::vector<std::string>{"readme.txt"});
}

TEST_F(DownLoadLibrary, GetFileListNamesTheFilesOfAFolder)
{
    WriteAll(Path("b.so"), "b");
    WriteAll(Path("a.so"), "a");
    char buffer[64] = {};
    ASSERT_NE(library.GetFileList(dir.path().toStdString().c_str(), buffer, sizeof buffer), 0);
    // b.so was written first, so the list is in name order. It ends with a semicolon and takes 11
    // bytes with its terminator, which is why a size of 5 makes the next call fail.
    EXPECT_STREQ(buffer, "a.so;b.so;");
    EXPECT_EQ(library.GetFileList(dir.path().toStdString().c_str(), buffer, 5), 0);
    EXPECT_EQ(library.GetFileList(Path("none").c_str(), buffer, sizeof buffer), 0);
}

} // namespace
