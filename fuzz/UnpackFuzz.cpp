// Packages as the download library unpacks them. An input starting with "PK" is a zip file as it
// stands; any other input describes one, entry by entry, one entry a line: a kind byte ('f' a
// file, 'd' a folder, 'l' a link, 'x' an executable file, anything else a file made on another
// system), the entry's name up to a tab, then its bytes. The package is unpacked into a target
// folder inside a box of its own. Whatever the package holds, nothing may land in the box
// outside the target, nothing unpacked may be a link, and a package refused for an unsafe entry
// leaves the target empty.
#include "fuzz/FuzzSupport.h"

#include "erp/download/Unpack.h"

#include <zip.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace kv;

namespace {

namespace fs = std::filesystem;

std::string ZipPath() { return kvfuzz::TemporaryFolder() + "package.zip"; }
fs::path Box() { return kvfuzz::TemporaryFolder() + "box"; }
fs::path Target() { return Box() / "target"; }

// Adds one described entry; entries libzip will not take are left out.
void AddEntry(zip_t* archive, const std::string& line)
{
    if (line.empty())
        return;
    const char kind = line[0];
    const std::size_t tab = line.find('\t', 1);
    const std::string name = line.substr(1, tab == std::string::npos ? std::string::npos : tab - 1);
    const std::string bytes = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    if (name.empty())
        return;
    zip_int64_t index = -1;
    if (kind == 'd') {
        index = zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_RAW);
    } else {
        // libzip frees the copy with the source; an empty entry has none.
        void* copy = bytes.empty() ? nullptr : std::malloc(bytes.size());
        if (copy != nullptr)
            std::memcpy(copy, bytes.data(), bytes.size());
        zip_source_t* source = zip_source_buffer(archive, copy, bytes.size(), 1);
        if (source == nullptr) {
            std::free(copy);
            return;
        }
        index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            return;
        }
    }
    if (index < 0)
        return;
    const mode_t mode = kind == 'l' ? S_IFLNK | 0777 : kind == 'd' ? S_IFDIR | 0755 : kind == 'x' ? S_IFREG | 0755
                                                                                                : S_IFREG | 0644;
    const zip_uint8_t system = kind == 'f' || kind == 'd' || kind == 'l' || kind == 'x' ? ZIP_OPSYS_UNIX
                                                                                         : ZIP_OPSYS_DOS;
    zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, system,
                                     static_cast<zip_uint32_t>(mode) << 16);
}

void WritePackage(const std::string& input)
{
    if (input.rfind("PK", 0) == 0) {
        kvfuzz::WriteFile(ZipPath(), input);
        return;
    }
    int error = 0;
    zip_t* archive = zip_open(ZipPath().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        kvfuzz::Fail("a package cannot be made: libzip error " + std::to_string(error));
    for (const std::string& line : kvfuzz::Fields(input, 64))
        AddEntry(archive, line);
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        kvfuzz::WriteFile(ZipPath(), "");
    }
}

void CheckBox(bool refusedAsUnsafe)
{
    for (const auto& entry : fs::directory_iterator(Box()))
        if (entry.path() != Target())
            kvfuzz::Fail("unpacking wrote " + kvfuzz::Escaped(entry.path().string()) + " outside the target");
    for (const auto& entry : fs::recursive_directory_iterator(Target()))
        if (entry.is_symlink())
            kvfuzz::Fail("unpacking made the link " + kvfuzz::Escaped(entry.path().string()));
    if (refusedAsUnsafe && !fs::is_empty(Target()))
        kvfuzz::Fail("a package refused as unsafe left files in the target");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kvfuzz::WatchedInput watched(data, size);
    fs::remove_all(Box());
    fs::create_directories(Target());
    WritePackage(std::string(reinterpret_cast<const char*>(data), size));

    int count = 0;
    std::string error;
    const bool unpacked = download::UnpackZip(ZipPath(), Target().string(), {}, count, error);
    if (unpacked != error.empty())
        kvfuzz::Fail("the outcome and the reason disagree: " + kvfuzz::Escaped(error));
    if (count < 0)
        kvfuzz::Fail("a negative count of files");
    CheckBox(error.rfind("the package holds the unsafe entry", 0) == 0);
    return 0;
}
