/*
 * Finds a module library by program code, loads it and hands out its controllers. Load validates
 * the code, searches the folders in order, loads the file and resolves its entry point; the
 * resulting TModuleLibrary keeps the path for messages and the entry point for NewController.
 * Failures found along the way raise EModuleError.
 */
#include "host/ModuleLibrary.h"

#include "platform/os/Files.h"
#include "platform/os/Library.h"
#include "platform/os/StrUtils.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace kv {

namespace {

constexpr std::size_t MaxProgramCodeLength = 20;

// The file of that name in the folder, its name compared ignoring case; "" when none.
std::string FindFileIgnoringCase(const std::string& folder, const std::string& fileName)
{
    std::error_code error;
    // With the error code, a folder that is missing or unreadable yields an empty loop instead of
    // an exception, so the search goes on with the next folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (SameText(entry.path().filename().string(), fileName) && entry.is_regular_file(error))
            return entry.path().string();
    }
    return {};
}

std::string JoinFolders(const std::vector<std::string>& folders)
{
    std::string text;
    for (const std::string& folder : folders)
        text += (text.empty() ? "" : ", ") + folder;
    return text.empty() ? "(none configured)" : text;
}

} // namespace

bool IsValidProgramCode(const std::string& programCode)
{
    return !programCode.empty() && programCode.size() <= MaxProgramCodeLength
           && std::all_of(programCode.begin(), programCode.end(), [](unsigned char c) {
                  // The range test keeps the answer independent of the locale, and the unsigned
                  // parameter is needed because isalnum is undefined for negative values.
                  return c < 0x80 && std::isalnum(c);
              });
}

std::string ModuleFileName(const std::string& programCode)
{
    return programCode + "C.so";
}

TModuleLibrary TModuleLibrary::Load(const std::string& programCode, const std::vector<std::string>& folders)
{
    // Must come before the code becomes part of a file name: letters and digits leave no room for
    // a slash or a dot.
    if (!IsValidProgramCode(programCode))
        throw EModuleError("The program code \"" + programCode
                           + "\" is not valid: it takes 1 to 20 letters and digits");
    const std::string fileName = ModuleFileName(programCode);
    std::string path;
    for (const std::string& folder : folders) {
        path = FindFileIgnoringCase(folder, fileName);
        // The first folder wins, so a copy in a later one is ignored.
        if (!path.empty())
            break;
    }
    if (path.empty())
        throw EModuleError("The module " + fileName + " is in none of the package folders: " + JoinFolders(folders));
    HMODULE module = LoadLibrary(path);
    if (!module)
        throw EModuleError("The module " + path + " cannot be loaded: " + LibraryError());
    auto getController = reinterpret_cast<TGetController>(GetProcAddress(module, kGetControllerEntryPoint));
    if (!getController)
        throw EModuleError("The module " + path + " has no entry point " + kGetControllerEntryPoint);
    // The module handle is not kept, as nothing here unloads the library; the function pointer
    // therefore stays valid.
    return TModuleLibrary(path, getController);
}

std::unique_ptr<TDLLBaseController> TModuleLibrary::NewController() const
{
    // Ownership is taken at once. Each call asks the library for a controller again, so one
    // TModuleLibrary can serve several sessions.
    std::unique_ptr<TDLLBaseController> controller(getController_());
    if (!controller)
        throw EModuleError("The module " + path_ + " gave no controller");
    return controller;
}

} // namespace kv
