#pragma once
// Bringing a server-side library up to date before it is loaded from a work folder. The
// work-centre manager's GetFileList tells the server copy's modification mark and location; the
// download library "KVDownLoad" (loaded by name) decides whether the local copy is older,
// fetches the zipped copy into the temporary folder and unpacks it over the local file. The whole
// check is switched on per machine by the upgrader's registry value
// HKEY_LOCAL_MACHINE\Software\QTLM\Halbrenn "GoAhead" (exactly "1", trimmed).
//
// The file information text holds, for each file, tags or assignments that are looked for
// anywhere in the text, the tags first:
//
//     <Modify>20250301102233</Modify> ... <Path>/srv/erp/server/S_PKG/WKOR52S.so</Path>
//     Modify = '20250301102233' ... Path = '/srv/erp/server/S_PKG/WKOR52S.so'
//
// Safety: downloaded code is never unpacked unchecked. Beside the modification mark the file
// information carries the SHA-256 of the package (the zip) as one more field, spelt like the
// others, <SHA256>hex</SHA256> or SHA256 = 'hex'; it is appended to each item, so a reader
// looking only for Modify and Path still finds them. The client hands the checksum to the
// library's download, which refuses a package that does not match it (or comes without one)
// before anything is unpacked; the update then fails with the library's reason and the old
// library stays. Unpacking writes only inside the target folder: a package holding an entry
// with "..", an absolute path or a link is refused as a whole, and each file is written beside
// its target and renamed over it, so a half-written library is never loaded.
//
// Where this unit differs from the original on purpose:
// * Only the file name of the remote zip is lower-cased, not its folder: server folders live on
//   case-sensitive file systems and web sites here, and a lower-cased folder would not exist.
// * A network file is one whose name starts with "//", the form a share takes here.
// * UpdateFileIfNewer takes the package's checksum beside the modification mark (see above).
//
// The library's entry points are C functions of default visibility. Texts are zero-terminated
// 8-bit strings; message buffers hold DownLoadMessageSize characters; a byte result is non-zero
// for success or, for the comparisons, when the local file must be replaced.
#include <cstdint>
#include <string>

namespace kv {

/// The size of the message buffers the library writes into, terminating zero included.
inline constexpr int DownLoadMessageSize = 256;

/// CompareFileToDown(modification mark, local file): whether the local file must be replaced.
using TCompareFileToDown = std::uint8_t (*)(const char* modifyMark, const char* localFile);
/// CompareFileToDownEx(modification mark, size in bytes as text, local file): as above, and also
/// when the local file's size differs from a size given.
using TCompareFileToDownEx = std::uint8_t (*)(const char* modifyMark, const char* size, const char* localFile);
/// NeedDownLoad(file information text, local file): CompareFileToDown with the text's mark.
using TNeedDownLoad = std::uint8_t (*)(const char* fileInfo, const char* localFile);
/// KVDownLoadFileEx(mode, package checksum, product, timeout in seconds, remote zip, local zip,
/// progress, message, size, flag): fetches the remote zip (a folder path, or an http:// or
/// https:// address) to the local zip when its SHA-256 matches the checksum. Progress receives
/// 100 and size the package's length on success; mode and flag are not read.
using TKVDownLoadFileEx = std::uint8_t (*)(int mode, const char* packageSha256, const char* product,
                                           const char* timeout, const char* remoteZip, const char* localZip,
                                           int* progress, char* message, int* size, std::uint8_t flag);
/// UnZipFilesOrDir(zip, target folder, message, count): unpacks every entry; count receives the
/// number of files written.
using TUnZipFilesOrDir = std::uint8_t (*)(const char* zipFile, const char* targetFolder, char* message, int* count);
/// UnZipFilesList(zip, target folder, names separated by ";", message, count): unpacks only the
/// entries named (names compare ignoring case).
using TUnZipFilesList = std::uint8_t (*)(const char* zipFile, const char* targetFolder, const char* names,
                                         char* message, int* count);
/// UnZipFilesXML(zip, target folder, "<Files><File>name</File>...</Files>", message, count): the
/// same with the names in a list document.
using TUnZipFilesXML = std::uint8_t (*)(const char* zipFile, const char* targetFolder, const char* namesXml,
                                        char* message, int* count);
/// GetFileList(folder, buffer, buffer size): the names of the folder's files, each followed by
/// ";"; false when the folder cannot be read or the names do not fit.
using TGetFileList = std::uint8_t (*)(const char* folder, char* buffer, int bufferSize);

/// The download library, loaded when made and unloaded when freed. When it cannot be loaded,
/// every entry point is null.
class TKVDownLoad {
public:
    TKVDownLoad();
    ~TKVDownLoad();
    TKVDownLoad(const TKVDownLoad&) = delete;
    TKVDownLoad& operator=(const TKVDownLoad&) = delete;

    TKVDownLoadFileEx KVDownLoadFileEx = nullptr;
    TUnZipFilesOrDir UnZipFilesOrDir = nullptr;
    TCompareFileToDown CompareFileToDown = nullptr;
    TCompareFileToDownEx CompareFileToDownEx = nullptr;
    TNeedDownLoad NeedDownLoad = nullptr;
    TUnZipFilesList UnZipFilesList = nullptr;
    TUnZipFilesXML UnZipFilesXML = nullptr;
    TGetFileList GetFileList = nullptr;

private:
    void* library_ = nullptr;
};

/// What a file information text tells of the server copy.
struct TServerFileInfo {
    /// The text between the Modify tokens; empty when either is missing.
    std::string ModifyMark;
    /// The folder part of Path, up to and including its last "/" or ":"; empty without Path.
    std::string ServerFolder;
    /// The package's SHA-256 in hexadecimal; empty when the text has none.
    std::string PackageSha256;
};

/// Reads the server copy's mark, folder and package checksum from a file information text.
TServerFileInfo ParseFileInfo(const std::string& fileInfo);

/// Whether the upgrader's registry value switches the check on. A key that cannot be opened is
/// logged to the named log "KVDownLoadNewFileU" and answers false.
bool IsUpgradeEnabled();

/// True when the local file may be used: checking is off, the file is current, or it was
/// updated. False after a failure, with the reason in message (also written to the named log
/// "KVDownLoadNewFileU"). Interactive, a failed download or unpack asks the user whether to
/// retry. Never raises.
bool UpdateFileIfNewer(const std::string& modifyMark, const std::string& serverFolder,
                       const std::string& packageSha256, const std::string& localFileName, bool interactive,
                       std::string& message);

/// ParseFileInfo, then UpdateFileIfNewer for the local file.
bool UpdateFromFileInfo(const std::string& fileInfo, const std::string& localFileName, bool interactive,
                        std::string& message);

} // namespace kv
