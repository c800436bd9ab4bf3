// A library loaded by name in the tests: it answers a number, tells its own file, and loads
// libraries itself, so that the search from the caller's folder can be seen.
#include "platform/os/Library.h"

#include <string>

#define KV_EXPORT extern "C" __attribute__((visibility("default")))

KV_EXPORT int KvTestAnswer()
{
    return 42;
}

KV_EXPORT const char* KvTestOwnFile()
{
    static std::string file;
    file = kv::GetModuleFileName(reinterpret_cast<const void*>(&KvTestAnswer));
    return file.c_str();
}

KV_EXPORT void* KvTestLoad(const char* name)
{
    return kv::LoadLibrary(name);
}
