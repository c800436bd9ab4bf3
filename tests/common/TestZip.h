#pragma once
// Zip packages made by tests, entries named and filled as given, links included.
#include <zip.h>

#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kvtest {

struct ZipEntry {
    std::string Name;
    std::string Bytes;
    /// Stored as a Unix symbolic link whose target is Bytes.
    bool IsLink = false;
};

/// Writes the package, replacing any file of that name; raises when libzip fails.
inline void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        throw std::runtime_error("cannot create " + path);
    for (const ZipEntry& entry : entries) {
        zip_source_t* source = zip_source_buffer(archive, entry.Bytes.data(), entry.Bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + entry.Name);
        }
        const mode_t mode = entry.IsLink ? (S_IFLNK | 0777) : (S_IFREG | 0644);
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(mode) << 16);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace kvtest
