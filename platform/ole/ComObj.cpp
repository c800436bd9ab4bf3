/*
 * Creates automation objects by ProgID through a process-wide table of factories, guarded by one
 * mutex. CreateOleObject checks the name, asks the table, and on a miss follows the registry to a
 * server library, whose classes are then merged into the table so that later calls find them
 * there. The mutex covers table access alone: library entry points and factories run outside it,
 * because they may come back into these functions and the mutex is not recursive.
 */
#include "platform/ole/ComObj.h"

#include "platform/os/Library.h"
#include "platform/os/Registry.h"
#include "platform/os/StrUtils.h"

#include <exception>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace kv {
namespace {

struct FactoryTable {
    std::mutex Mutex;
    std::map<std::string, OleFactory> Factories; // by lower-case ProgID
};

FactoryTable& factoryTable()
{
    // Built on first use, so a factory can be registered from another file's static initializer
    // whatever the initialization order.
    static FactoryTable table;
    return table;
}

std::string tableKey(const std::string& progId)
{
    return LowerCase(progId);
}

OleFactory findFactory(const std::string& progId)
{
    FactoryTable& table = factoryTable();
    const std::lock_guard lock(table.Mutex);
    const auto found = table.Factories.find(tableKey(progId));
    // Returns a copy, which stays callable after the lock is released even if the entry is
    // replaced or erased meanwhile. An empty function means not found.
    return found == table.Factories.end() ? OleFactory() : found->second;
}

// Collects what a library registers, so that its entry point runs without the table locked
// (a factory may create other objects while it is being registered).
class CollectingRegistrar : public OleClassRegistrar {
public:
    void Register(const std::string& progId, OleFactory factory) override
    {
        Classes.emplace_back(progId, std::move(factory));
    }
    std::vector<std::pair<std::string, OleFactory>> Classes;
};

// A ProgID is one registry key name: not empty, no key separator.
bool isValidProgId(const std::string& progId)
{
    return !Trim(progId).empty() && progId.find('\\') == std::string::npos;
}

[[noreturn]] void throwInvalidClass(const std::string& progId)
{
    throw EOleSysError("Invalid class string: " + progId, CO_E_CLASSSTRING);
}

// The library path the registry names for the ProgID; false when the ProgID has no
// InprocServer32 key at all.
bool registeredLibrary(const std::string& progId, std::string& path)
{
    TRegistry registry;
    registry.RootKey = HKEY_CLASSES_ROOT;
    if (!registry.OpenKeyReadOnly("\\" + progId + "\\InprocServer32"))
        return false;
    // A key without a readable default value counts as an empty path, not as a missing key:
    // factoryFor reports the first as "Class not registered" and the second as "Invalid class
    // string".
    if (!registry.TryReadString("", path))
        path.clear();
    return true;
}

OleFactory loadFromLibrary(const std::string& progId, const std::string& path)
{
    const HMODULE library = LoadLibrary(path);
    if (!library)
        throw EOleSysError("Cannot load the server library of " + progId + ": " + LibraryError(),
                           CO_E_DLLNOTFOUND);
    const auto entry = reinterpret_cast<KvRegisterOleClassesProc>(
        GetProcAddress(library, kOleClassesEntryPoint));
    if (!entry) {
        // Unloading is possible here because no factory has been taken from the library yet; once
        // the entry point has run, factories may point into its code.
        FreeLibrary(library);
        throw EOleSysError("Cannot load the server library of " + progId + ": " + path
                               + " has no entry point " + kOleClassesEntryPoint,
                           CO_E_ERRORINDLL);
    }
    CollectingRegistrar registrar;
    try {
        // Classes reach the shared table only after the entry point has returned, so one that
        // fails halfway registers none of them.
        entry(registrar);
    } catch (const std::exception& error) {
        throw EOleException(error.what(), progId);
    }
    OleFactory served;
    {
        FactoryTable& table = factoryTable();
        const std::lock_guard lock(table.Mutex);
        for (auto& [name, factory] : registrar.Classes) {
            // The copy must be taken before the move on the next statement empties factory.
            // try_emplace leaves an existing entry alone, for instance when another thread loaded
            // the same library first.
            if (tableKey(name) == tableKey(progId))
                served = factory;
            table.Factories.try_emplace(tableKey(name), std::move(factory));
        }
    }
    // Checked after the merge, so the library's other classes stay registered even when it does
    // not serve this ProgID.
    if (!served)
        throw EOleSysError("Class not registered: " + progId + " (" + path + " does not serve it)",
                           REGDB_E_CLASSNOTREG);
    return served;
}

OleFactory factoryFor(const std::string& progId)
{
    if (OleFactory factory = findFactory(progId))
        return factory;
    std::string path;
    if (!registeredLibrary(progId, path))
        throwInvalidClass(progId);
    if (Trim(path).empty())
        throw EOleSysError("Class not registered: " + progId + " (no library path under HKEY_CLASSES_ROOT\\"
                               + progId + "\\InprocServer32)",
                           REGDB_E_CLASSNOTREG);
    return loadFromLibrary(progId, path);
}

} // namespace

void RegisterOleFactory(const std::string& progId, OleFactory factory)
{
    FactoryTable& table = factoryTable();
    const std::lock_guard lock(table.Mutex);
    // Assignment replaces an earlier factory, unlike the merge in loadFromLibrary, which keeps it.
    table.Factories[tableKey(progId)] = std::move(factory);
}

bool UnregisterOleFactory(const std::string& progId)
{
    FactoryTable& table = factoryTable();
    const std::lock_guard lock(table.Mutex);
    // Erasing does not block the ProgID: the next CreateOleObject for it goes on to the registry
    // and may load a library. Existing objects are not touched.
    return table.Factories.erase(tableKey(progId)) > 0;
}

Variant CreateOleObject(const std::string& progId)
{
    if (!isValidProgId(progId))
        throwInvalidClass(progId);
    const OleFactory factory = factoryFor(progId);
    DispatchPtr object;
    try {
        // No lock is held here, so a factory may itself call CreateOleObject or register classes.
        object = factory ? factory() : nullptr;
    } catch (const EOleError&) {
        // Automation errors go on unchanged and keep their status code; other standard exceptions
        // are wrapped below with the ProgID as Source.
        throw;
    } catch (const std::exception& error) {
        throw EOleException(error.what(), progId);
    }
    if (!object)
        throw EOleSysError("The factory of " + progId + " created no object", E_FAIL);
    return Variant(std::move(object));
}

} // namespace kv
