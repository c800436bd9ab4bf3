/*
 * Loads the picture library on first use and passes calls on to its two entry points. One
 * process-wide record holds the name, the module and the function pointers; each picture call goes
 * through Loaded, which fills the record when it is empty. Changing the name empties it, so the
 * next call loads afresh.
 */
#include "controls/GlyphLibrary.h"

#include "platform/os/Library.h"

namespace kv {

namespace {

struct LoadedLibrary {
    std::string Name = "ZrResD5";
    HMODULE Module = nullptr;
    TGetMaxBmpID GetMaxBmpID = nullptr;
    TLoadBmp LoadBmp = nullptr;
};

// The library stays loaded until the program ends, as a library the module is linked against
// would; it is not freed at exit, when the runtime that loaded it may already be gone.
LoadedLibrary& Library()
{
    static LoadedLibrary library;
    return library;
}

// Leaves the name alone but clears the pointers, which would otherwise lead into code no longer
// mapped.
void Unload(LoadedLibrary& library)
{
    if (library.Module)
        FreeLibrary(library.Module);
    library.Module = nullptr;
    library.GetMaxBmpID = nullptr;
    library.LoadBmp = nullptr;
}

template <typename Function>
Function EntryPoint(HMODULE module, const char* name, const std::string& libraryName)
{
    void* address = GetProcAddress(module, name);
    if (!address)
        throw EGlyphLibraryError("The glyph library " + libraryName + " has no entry point " + name + ": "
                                 + LibraryError());
    return reinterpret_cast<Function>(address);
}

LoadedLibrary& Loaded()
{
    LoadedLibrary& library = Library();
    if (library.Module)
        return library;
    HMODULE module = LoadLibrary(library.Name);
    if (!module)
        throw EGlyphLibraryError("The glyph library " + library.Name + " cannot be loaded: " + LibraryError());
    // Either both entry points are found or the module is freed again and the record stays empty,
    // so the next call tries from the start.
    try {
        library.GetMaxBmpID = EntryPoint<TGetMaxBmpID>(module, "GetMaxBmpID", library.Name);
        library.LoadBmp = EntryPoint<TLoadBmp>(module, "LoadBmp", library.Name);
    } catch (...) {
        FreeLibrary(module);
        library.GetMaxBmpID = nullptr;
        library.LoadBmp = nullptr;
        throw;
    }
    // Set last, because a non-null module is what marks the record as complete.
    library.Module = module;
    return library;
}

} // namespace

int GlyphMaxBmpID()
{
    return Loaded().GetMaxBmpID();
}

bool GlyphLoadBmp(TBitmap& bitmap, int number)
{
    return Loaded().LoadBmp(&bitmap, number);
}

std::string GlyphLibraryName()
{
    return Library().Name;
}

void SetGlyphLibraryName(const std::string& name)
{
    LoadedLibrary& library = Library();
    if (name == library.Name)
        return;
    Unload(library);
    library.Name = name;
}

} // namespace kv
