// The download library loaded by name by the client: comparing a local file with the server's
// modification mark, fetching a checked package and unpacking it. The entry points and their
// calling convention are described with the client's side in support/KVDownLoadNewFileU.h.
#include "erp/download/FileMark.h"
#include "erp/download/Transfer.h"
#include "erp/download/Unpack.h"
#include "platform/os/StrUtils.h"
#include "support/KVDownLoadNewFileU.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace kv::download {

namespace {

// Callers pass no buffer size, so a buffer given here must hold DownLoadMessageSize bytes; longer
// text is cut to fit, terminator included. A null buffer means the message is not wanted.
void PutMessage(char* buffer, const std::string& text)
{
    if (buffer != nullptr)
        std::snprintf(buffer, DownLoadMessageSize, "%s", text.c_str());
}

// Building a std::string from a null pointer is undefined, so the entry points pass their text
// arguments through here and null becomes "".
std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}

long TimeoutSeconds(const char* text)
{
    // Leading digits are enough: "90s" gives 90. Text without a number, zero and negative values
    // fall back to 60, which also keeps 0 from reaching curl, where it means no limit.
    const long seconds = std::strtol(Text(text).c_str(), nullptr, 10);
    return seconds > 0 ? seconds : 60;
}

// The names, each in lower case, as a filter of entries.
TEntryFilter NameFilter(std::set<std::string> names)
{
    // Only the entry's name is lowered here, so the set must arrive in lower case. The whole entry
    // name is compared: "a.txt" does not select "bin/a.txt".
    return [names = std::move(names)](const std::string& name) { return names.count(LowerCase(name)) != 0; };
}

// Empty parts are dropped and repeats merge: "A.txt; b.txt;;a.txt" gives the two names a.txt and
// b.txt.
std::set<std::string> SplitNames(const std::string& list)
{
    std::set<std::string> names;
    // A start equal to the size is still a valid position for substr and yields an empty last
    // part; the next step moves past the size and ends the loop.
    for (std::string::size_type start = 0; start <= list.size();) {
        auto end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        if (const std::string name = Trim(list.substr(start, end - start)); !name.empty())
            names.insert(LowerCase(name));
        start = end + 1;
    }
    return names;
}

// A plain text search, not an XML parser: the tags must be spelled exactly so, and entities stay
// as written. An opening tag without its closing one ends the search, and the names found so far
// are kept.
std::set<std::string> XmlNames(const std::string& xml)
{
    std::set<std::string> names;
    const std::string open = "<File>";
    const std::string close = "</File>";
    for (auto start = xml.find(open); start != std::string::npos; start = xml.find(open, start)) {
        start += open.size();
        const auto end = xml.find(close, start);
        if (end == std::string::npos)
            break;
        names.insert(LowerCase(Trim(xml.substr(start, end - start))));
    }
    return names;
}

std::uint8_t Unpack(const char* zipFile, const char* targetFolder, const TEntryFilter& wanted, char* message,
                    int* count)
{
    int written = 0;
    std::string error;
    const bool unpacked = UnpackZip(Text(zipFile), Text(targetFolder), wanted, written, error);
    // Set on failure as well: it then tells how many files were written before the run stopped.
    if (count != nullptr)
        *count = written;
    PutMessage(message, unpacked ? std::string() : error);
    return unpacked ? 1 : 0;
}

} // namespace

} // namespace kv::download

using namespace kv::download;

// C linkage keeps the names unmangled, so that they can be looked up by name; the visibility
// attribute exports them even when the build hides symbols by default.
#define KV_EXPORT extern "C" __attribute__((visibility("default")))

KV_EXPORT std::uint8_t CompareFileToDown(const char* modifyMark, const char* localFile)
{
    return MustReplace(Text(modifyMark), Text(localFile)) ? 1 : 0;
}

// Adds the size as a second reason to fetch: a file of 980 bytes is replaced when 1000 is
// expected, even if its own last change is later than the mark.
KV_EXPORT std::uint8_t CompareFileToDownEx(const char* modifyMark, const char* size, const char* localFile)
{
    if (MustReplace(Text(modifyMark), Text(localFile)))
        return 1;
    std::int64_t expected = 0;
    const QFileInfo file(QString::fromStdString(Text(localFile)));
    // A size that does not parse decides nothing. A missing file has already returned 1 above, so
    // the length compared is that of an existing file.
    return kv::TryStrToInt64(kv::Trim(Text(size)), expected) && expected != file.size() ? 1 : 0;
}

KV_EXPORT std::uint8_t NeedDownLoad(const char* fileInfo, const char* localFile)
{
    // The pointer is used inside this one expression, while the temporaries it may depend on are
    // still alive.
    return CompareFileToDown(kv::ParseFileInfo(Text(fileInfo)).ModifyMark.c_str(), localFile);
}

// The first and last parameters are unnamed and ignored; they only keep the agreed signature.
// progress is set once, after the transfer, to 100 or 0. When an exception ends the call early,
// progress and size may keep the caller's values.
KV_EXPORT std::uint8_t KVDownLoadFileEx(int, const char* packageSha256, const char* product, const char* timeout,
                                        const char* remoteZip, const char* localZip, int* progress, char* message,
                                        int* size, std::uint8_t)
{
    try {
        const TTransfer transfer{Text(packageSha256), Text(product), TimeoutSeconds(timeout), Text(remoteZip),
                                 Text(localZip)};
        long length = 0;
        std::string error;
        const bool fetched = FetchPackage(transfer, length, error);
        if (progress != nullptr)
            *progress = fetched ? 100 : 0;
        if (size != nullptr)
            *size = static_cast<int>(length);
        PutMessage(message, fetched ? std::string() : error);
        return fetched ? 1 : 0;
    } catch (const std::exception& failure) {
        // Nothing may cross the library boundary.
        PutMessage(message, failure.what());
        return 0;
    }
}

KV_EXPORT std::uint8_t UnZipFilesOrDir(const char* zipFile, const char* targetFolder, char* message, int* count)
{
    try {
        // The empty braces make a filter without a target, which UnpackZip takes as accepting
        // every entry.
        return Unpack(zipFile, targetFolder, {}, message, count);
    } catch (const std::exception& failure) {
        PutMessage(message, failure.what());
        return 0;
    }
}

KV_EXPORT std::uint8_t UnZipFilesList(const char* zipFile, const char* targetFolder, const char* names, char* message,
                                      int* count)
{
    try {
        // An empty or null list makes a filter that accepts nothing, not everything: with a valid
        // package and an existing folder the call succeeds with a count of 0.
        return Unpack(zipFile, targetFolder, NameFilter(SplitNames(Text(names))), message, count);
    } catch (const std::exception& failure) {
        PutMessage(message, failure.what());
        return 0;
    }
}

KV_EXPORT std::uint8_t UnZipFilesXML(const char* zipFile, const char* targetFolder, const char* namesXml,
                                     char* message, int* count)
{
    try {
        return Unpack(zipFile, targetFolder, NameFilter(XmlNames(Text(namesXml))), message, count);
    } catch (const std::exception& failure) {
        PutMessage(message, failure.what());
        return 0;
    }
}

KV_EXPORT std::uint8_t GetFileList(const char* folder, char* buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize <= 0)
        return 0;
    const QDir dir(QString::fromStdString(Text(folder)));
    if (!dir.exists())
        return 0;
    std::string names;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        names += name.toStdString() + ";";
    // The terminator needs a byte too: "a.txt;b.txt;" has 12 characters and needs a bufferSize of
    // 13. A list that does not fit is refused whole, leaving the buffer unchanged.
    if (names.size() >= static_cast<std::size_t>(bufferSize))
        return 0;
    std::snprintf(buffer, static_cast<std::size_t>(bufferSize), "%s", names.c_str());
    return 1;
}

// Functions looked up by name at run time get no signature check from the linker. These lines stop
// the build when an entry point and the client's pointer type drift apart.
static_assert(std::is_same_v<decltype(&CompareFileToDown), kv::TCompareFileToDown>);
static_assert(std::is_same_v<decltype(&CompareFileToDownEx), kv::TCompareFileToDownEx>);
static_assert(std::is_same_v<decltype(&NeedDownLoad), kv::TNeedDownLoad>);
static_assert(std::is_same_v<decltype(&KVDownLoadFileEx), kv::TKVDownLoadFileEx>);
static_assert(std::is_same_v<decltype(&UnZipFilesOrDir), kv::TUnZipFilesOrDir>);
static_assert(std::is_same_v<decltype(&UnZipFilesList), kv::TUnZipFilesList>);
static_assert(std::is_same_v<decltype(&UnZipFilesXML), kv::TUnZipFilesXML>);
static_assert(std::is_same_v<decltype(&GetFileList), kv::TGetFileList>);
