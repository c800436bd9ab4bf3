/*
 * Opens an archive read-only, checks its list of entries, then writes the wanted ones in archive
 * order. UnpackZip drives the run: ListEntries fills a vector of TEntry, whose Index leads
 * ReadEntry back to the data, and WriteEntry makes the folders before it reads and writes a file.
 * The first entry that fails ends the run, while files already written stay and remain counted.
 * The target folder must exist beforehand.
 */
#include "erp/download/Unpack.h"

#include "erp/download/WriteBeside.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace kv::download {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t ReadChunkSize = 64 * 1024;

// Closes the archive without writing anything back to it, on every way out of UnpackZip.
struct TZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using TZip = std::unique_ptr<zip_t, TZipCloser>;

struct TEntry {
    zip_uint64_t Index = 0;
    std::string Name;
    mode_t Mode = 0644;
    bool IsFolder = false;
};

bool IsSafeName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\' || (name.size() > 1 && name[1] == ':'))
        return false;
    // Only a whole part equal to ".." counts: "a/../b" is refused, "a..b/c" passes.
    for (const auto& part : fs::path(name))
        if (part == "..")
            return false;
    return true;
}

// The entry's permission bits when the package was made on a Unix system; a link or another
// special file makes the entry unsafe.
bool ReadMode(zip_t* archive, zip_uint64_t index, TEntry& entry)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    if (system != ZIP_OPSYS_UNIX)
        return true;
    // Unix packers keep the file mode in the upper 16 bits: 0x81ED0000 gives octal 100755, a
    // regular file with permissions 755.
    const mode_t mode = attributes >> 16;
    const mode_t kind = mode & S_IFMT;
    // A kind of 0 means that no file type was recorded; such an entry is accepted.
    if (kind != 0 && kind != S_IFREG && kind != S_IFDIR)
        return false;
    // Drops write access for group and others and ensures the owner can read and write: 0777
    // becomes 0755, 0444 becomes 0644. Without permission bits the default 0644 stays.
    if ((mode & 0777) != 0)
        entry.Mode = (mode & 0755) | 0600;
    return true;
}

bool ListEntries(zip_t* archive, const TEntryFilter& wanted, std::vector<TEntry>& entries, std::string& error)
{
    const zip_int64_t total = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < total; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(archive, index, 0);
        TEntry entry{index, raw != nullptr ? raw : "", 0644, false};
        // Checked before the filter is asked, so even an entry nobody wants makes the whole
        // package refused.
        if (!IsSafeName(entry.Name) || !ReadMode(archive, index, entry)) {
            error = "the package holds the unsafe entry \"" + entry.Name + "\"; nothing was unpacked";
            return false;
        }
        // Zip marks a folder by a trailing slash. Taking back() relies on the name check above
        // having refused empty names.
        entry.IsFolder = entry.Name.back() == '/';
        if (!wanted || wanted(entry.Name))
            entries.push_back(entry);
    }
    return true;
}

bool ReadEntry(zip_t* archive, const TEntry& entry, std::string& bytes, std::string& error)
{
    zip_stat_t stat;
    zip_file_t* file = zip_stat_index(archive, entry.Index, 0, &stat) == 0 ? zip_fopen_index(archive, entry.Index, 0)
                                                                             : nullptr;
    if (file == nullptr) {
        error = "the entry \"" + entry.Name + "\" cannot be read";
        return false;
    }
    // The size the package declares is not trusted for the buffer: the bytes are read as they
    // come, and an entry that yields more or fewer than it declares is damaged.
    bytes.clear();
    char chunk[ReadChunkSize];
    zip_int64_t read = 0;
    // Reading goes on at exactly the declared size, so that surplus bytes show up. Once past it,
    // the loop stops after one more read: an entry declaring 10 bytes cannot fill memory with
    // gigabytes.
    while ((read = zip_fread(file, chunk, sizeof chunk)) > 0 && bytes.size() <= stat.size)
        bytes.append(chunk, static_cast<std::size_t>(read));
    zip_fclose(file);
    if (read < 0 || (stat.valid & ZIP_STAT_SIZE) == 0 || bytes.size() != stat.size) {
        error = "the entry \"" + entry.Name + "\" is damaged";
        return false;
    }
    return true;
}

// The folders of the entry, made inside the target; false when one of them (a link already
// standing there, say) leads outside it.
bool MakeFoldersInside(const fs::path& target, const fs::path& folder, std::string& error)
{
    std::error_code failed;
    fs::create_directories(folder, failed);
    // Resolves links and needs an existing path, so a folder that could not be made and is still
    // missing fails here.
    const fs::path real = fs::canonical(folder, failed);
    // Compares path parts, not characters: for the target /srv/app, /srv/app/bin is inside, while
    // /srv/app2 differs in its second name.
    const auto [end, unused] = std::mismatch(target.begin(), target.end(), real.begin(), real.end());
    if (failed || end != target.end()) {
        error = "the folder " + folder.string() + " is not inside " + target.string();
        return false;
    }
    return true;
}

bool WriteEntry(zip_t* archive, const fs::path& target, const TEntry& entry, std::string& error)
{
    const fs::path path = target / entry.Name;
    if (entry.IsFolder)
        return MakeFoldersInside(target, path, error);
    std::string bytes;
    // The order matters: the folder must exist and be checked before WriteFileBeside creates its
    // temporary file there.
    return MakeFoldersInside(target, path.parent_path(), error) && ReadEntry(archive, entry, bytes, error)
           && WriteFileBeside(path.string(), bytes, entry.Mode, error);
}

} // namespace

bool UnpackZip(const std::string& zipFile, const std::string& targetFolder, const TEntryFilter& wanted,
               int& count, std::string& error)
{
    count = 0;
    int openError = 0;
    const TZip archive(zip_open(zipFile.c_str(), ZIP_RDONLY, &openError));
    if (!archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, openError);
        error = zipFile + ": " + zip_error_strerror(&reason);
        zip_error_fini(&reason);
        return false;
    }
    std::vector<TEntry> entries;
    if (!ListEntries(archive.get(), wanted, entries, error))
        return false;
    std::error_code failed;
    const fs::path target = fs::canonical(targetFolder.empty() ? "." : targetFolder, failed);
    if (failed) {
        error = "the folder " + targetFolder + " does not exist";
        return false;
    }
    for (const TEntry& entry : entries) {
        if (!WriteEntry(archive.get(), target, entry, error))
            return false;
        count += entry.IsFolder ? 0 : 1;
    }
    return true;
}

} // namespace kv::download
