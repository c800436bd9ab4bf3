#pragma once
// Libraries loaded by name, as the platform's LoadLibrary does, with the runtime's own search
// path. A name ending in ".dll" (any case) stands for the file ending in ".so"; a name without
// an extension gets ".so". A name with a folder part is loaded from there; a bare name is looked
// for, file names compared case-insensitively, in
//   1. the folder of the module that calls LoadLibrary,
//   2. the folder of the running program,
//   3. the folders added with AddLibrarySearchPath, in the order added,
//   4. the folders of $KV_LIBRARY_PATH (separated by ":"),
// and then handed to the system's loader (LD_LIBRARY_PATH, the system folders).
#include <string>

namespace kv {

using HMODULE = void*;

/// The loaded library, or nullptr; LibraryError() then tells why.
HMODULE LoadLibrary(const std::string& name);
/// The entry point of that name, or nullptr (LibraryError() tells why).
void* GetProcAddress(HMODULE module, const char* name);
/// Unloads a library loaded by LoadLibrary; false (LibraryError() tells why) on failure.
bool FreeLibrary(HMODULE module);
/// The loader's message for the last failure of this thread.
std::string LibraryError();

/// Adds a folder to step 3 of the search (a folder already there is not added twice).
void AddLibrarySearchPath(const std::string& folder);
/// The file name LoadLibrary would map the name to ("WKOR52S.DLL" -> "WKOR52S.so").
std::string LibraryFileName(const std::string& name);

/// The canonical path of the library or program holding the address; nullptr means the
/// running program. Empty when the address belongs to no loaded module.
std::string GetModuleFileName(const void* addressInModule);

} // namespace kv
