/*
 * Opens the module library once and looks up its three exports by name. A failed dlopen or dlsym
 * prints the loader's message and aborts, so a caller of Get never holds a struct with a null
 * export.
 */
#include "ModuleLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace moduletest {
namespace {

[[noreturn]] void giveUp(const char* what)
{
    // dlerror clears its text when read, so it is read once and kept; it can be null, hence the
    // fallback.
    const char* reason = dlerror();
    std::fprintf(stderr, "%s: %s\n", what, reason ? reason : "not found");
    std::abort();
}

void* symbol(void* library, const char* name)
{
    void* address = dlsym(library, name);
    if (!address)
        giveUp(name);
    return address;
}

ModuleLibrary load()
{
    void* library = dlopen(KV_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        giveUp(KV_MODULE_FILE);
    ModuleLibrary module;
    module.Path = std::filesystem::canonical(KV_MODULE_FILE).string();
    module.GetController = reinterpret_cast<kv::TGetController>(symbol(library, kv::kGetControllerEntryPoint));
    module.DLLControllerClass = static_cast<kv::TDLLControllerClass*>(symbol(library, "DLLControllerClass"));
    module.frmBaseGeneClass = static_cast<kv::TfrmBaseGeneClass*>(symbol(library, "frmBaseGeneClass"));
    return module;
}

} // namespace

const ModuleLibrary& ModuleLibrary::Get()
{
    // The first call loads; later calls share the result.
    static const ModuleLibrary module = load();
    return module;
}

} // namespace moduletest
