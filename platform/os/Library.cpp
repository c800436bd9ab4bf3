/*
 * Wraps the dlopen family behind Windows-style calls. LoadLibrary maps the name to a file name,
 * walks the folders from searchFolders, and opens the first match; a bare name found nowhere goes
 * to the system loader. Failures leave their text in a per-thread string that LibraryError
 * returns. The added search folders are shared by the whole process and guarded by a mutex.
 */
#include "platform/os/Library.h"

#include "platform/os/Files.h"
#include "platform/os/StrUtils.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <vector>

namespace kv {
namespace {

// Success does not clear it, so it means something only right after a call that failed.
thread_local std::string lastError;

std::mutex searchPathMutex;
// A function-local static is built on first use, so folders can be added even while other static
// objects are being initialised. Hold searchPathMutex while using the reference.
std::vector<std::string>& addedSearchPaths()
{
    static std::vector<std::string> folders;
    return folders;
}

std::string canonical(const std::string& path)
{
    std::string result = path;
    // With a null buffer realpath allocates the result, which must be freed here. A path that
    // cannot be resolved is returned unchanged.
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        result = resolved;
        std::free(resolved);
    }
    return result;
}

std::string programFolder()
{
    return ExtractFileDir(canonical("/proc/self/exe"));
}

// The order of the result is the search order. The added folders are copied under the lock, which
// is released before a library is opened, so start-up code in that library can call
// AddLibrarySearchPath without a deadlock.
std::vector<std::string> searchFolders(const void* caller)
{
    std::vector<std::string> folders;
    if (const std::string callerFile = GetModuleFileName(caller); !callerFile.empty())
        folders.push_back(ExtractFileDir(callerFile));
    folders.push_back(programFolder());
    {
        const std::lock_guard lock(searchPathMutex);
        folders.insert(folders.end(), addedSearchPaths().begin(), addedSearchPaths().end());
    }
    if (const char* configured = std::getenv("KV_LIBRARY_PATH")) {
        std::string list = configured;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            // Empty parts are skipped: "/a::/b" gives /a and /b.
            if (end > start)
                folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    return folders;
}

// The file of that name in the folder, the exact name first, then ignoring case.
std::string findInFolder(const std::string& folder, const std::string& fileName)
{
    const std::string exact = IncludeTrailingPathDelimiter(folder) + fileName;
    if (FileExists(exact))
        return exact;
    const QDir dir(QString::fromStdString(folder));
    const QString wanted = QString::fromStdString(fileName);
    for (const QString& entry : dir.entryList(QDir::Files)) {
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return IncludeTrailingPathDelimiter(folder) + entry.toStdString();
    }
    return {};
}

HMODULE open(const std::string& file)
{
    // Clears an older error, so the message read below belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call; RTLD_LOCAL keeps the
    // library's symbols from resolving references in libraries loaded later.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* message = dlerror();
        lastError = message != nullptr ? message : file + ": cannot be loaded";
    }
    return handle;
}

} // namespace

// Other extensions stay: "a.dll" and "a" both become "a.so", but "a.so.1" is kept.
std::string LibraryFileName(const std::string& name)
{
    std::string file = NativePath(name);
    if (EndsText(".dll", file))
        file.replace(file.size() - 4, 4, ".so");
    else if (ExtractFileExt(file).empty())
        file += ".so";
    return file;
}

// Not inlined, so that the return address belongs to the caller's module.
__attribute__((noinline)) HMODULE LoadLibrary(const std::string& name)
{
    // Must be taken in this function itself: level 0 is an address in the code that called it,
    // which searchFolders turns into that module's folder.
    const void* caller = __builtin_extract_return_addr(__builtin_return_address(0));
    const std::string file = LibraryFileName(name);
    if (Trim(file).empty()) {
        lastError = "No library name given";
        return nullptr;
    }
    if (file.find(PathDelim) != std::string::npos) {
        const std::string folder = ExtractFileDir(file);
        const std::string found = findInFolder(folder.empty() ? "." : folder, ExtractFileName(file));
        // If nothing matched, the name as given still goes to dlopen, which supplies the error
        // message.
        return open(found.empty() ? file : found);
    }
    // The first match decides: if it fails to load, later folders are not tried.
    for (const std::string& folder : searchFolders(caller)) {
        if (const std::string found = findInFolder(folder, file); !found.empty())
            return open(found);
    }
    return open(file);
}

void* GetProcAddress(HMODULE module, const char* name)
{
    if (module == nullptr || name == nullptr) {
        lastError = "No library or entry point name given";
        return nullptr;
    }
    dlerror();
    void* entry = dlsym(module, name);
    // A symbol whose value is null counts as a failure too; dlerror has no message then, so one is
    // made up.
    if (entry == nullptr) {
        const char* message = dlerror();
        lastError = message != nullptr ? message : std::string(name) + ": entry point is null";
    }
    return entry;
}

bool FreeLibrary(HMODULE module)
{
    if (module == nullptr) {
        lastError = "No library given";
        return false;
    }
    // dlclose drops one reference; the library stays loaded while others remain.
    if (dlclose(module) != 0) {
        const char* message = dlerror();
        lastError = message != nullptr ? message : "The library could not be unloaded";
        return false;
    }
    return true;
}

std::string LibraryError()
{
    return lastError;
}

void AddLibrarySearchPath(const std::string& folder)
{
    const std::lock_guard lock(searchPathMutex);
    std::vector<std::string>& folders = addedSearchPaths();
    // Dropping the trailing delimiter makes "/a/" and "/a" count as the same folder.
    const std::string native = ExcludeTrailingPathDelimiter(NativePath(folder));
    for (const std::string& known : folders)
        if (known == native)
            return;
    folders.push_back(native);
}

std::string GetModuleFileName(const void* addressInModule)
{
    if (addressInModule == nullptr)
        return canonical("/proc/self/exe");
    Dl_info info{};
    // Empty means no module was found, and searchFolders then leaves out the caller's folder.
    if (dladdr(addressInModule, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0')
        return {};
    // The loader reports the main program by the name it was started with, which may be
    // relative to a folder the program has left since.
    if (std::strcmp(info.dli_fname, program_invocation_name) == 0)
        return canonical("/proc/self/exe");
    return canonical(info.dli_fname);
}

} // namespace kv
