#pragma once
// Automation objects created by ProgID. A ProgID ("ReportCounterS.dmReportCounter") is served by
// a factory registered in this process, or else by the server library that the registry names
// for it:
//
//     [HKEY_CLASSES_ROOT\<ProgID>\InprocServer32]
//     @="/opt/kv/erp/ReportCounterS.so"
//
// The library is loaded by that name (the runtime's LoadLibrary rules: a ".dll" name stands for
// the ".so" file, a bare name is searched for) and asked for its classes through its one entry
// point, which every server library exports with C linkage:
//
//     #include "platform/ole/ComObj.h"
//     KV_EXPORT_OLE_CLASSES(registrar)
//     {
//         registrar.Register("ReportCounterS.dmReportCounter",
//                            [] { return std::make_shared<ReportCounter>(); });
//     }
//
// which declares  extern "C" void KvRegisterOleClasses(kv::OleClassRegistrar& registrar)  with
// default visibility. Server libraries link libkvrt, so objects and variants cross the boundary
// as they are. Every class a library registers becomes an in-process factory (a ProgID already
// registered keeps its factory), and the library stays loaded for the life of the process, since
// the objects it made run its code.
#include "platform/ole/Dispatch.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kv {

/// Status codes of object creation (CO_E_CLASSSTRING is in Dispatch.h).
inline constexpr std::int32_t REGDB_E_CLASSNOTREG = static_cast<std::int32_t>(0x80040154u);
inline constexpr std::int32_t CO_E_DLLNOTFOUND = static_cast<std::int32_t>(0x800401F8u);
inline constexpr std::int32_t CO_E_ERRORINDLL = static_cast<std::int32_t>(0x800401F9u);

/// Makes a new object of one class.
using OleFactory = std::function<DispatchPtr()>;

/// Registers the factory for progId (compared case-insensitively), replacing an earlier one.
void RegisterOleFactory(const std::string& progId, OleFactory factory);
/// Forgets the factory for progId; false when there was none.
bool UnregisterOleFactory(const std::string& progId);

/// What a server library's entry point receives: it registers each class the library serves.
class OleClassRegistrar {
public:
    virtual void Register(const std::string& progId, OleFactory factory) = 0;

protected:
    ~OleClassRegistrar() = default;
};

/// The name of the entry point of server libraries.
inline constexpr const char* kOleClassesEntryPoint = "KvRegisterOleClasses";
extern "C" {
using KvRegisterOleClassesProc = void (*)(kv::OleClassRegistrar& registrar);
}

/// A new object of the class progId names, as a variant holding it. Raises EOleSysError:
/// "Invalid class string: <ProgID>" when neither a factory nor the registry knows the ProgID;
/// "Class not registered: <ProgID> ..." when the registry's library path is empty or the library
/// does not serve the class; "Cannot load the server library of <ProgID>: ..." when the library
/// cannot be loaded or lacks the entry point. A factory's own failure arrives as EOleException
/// with its message and the ProgID as Source.
Variant CreateOleObject(const std::string& progId);

} // namespace kv

/// Defines the entry point of a server library; the body registers the library's classes.
#define KV_EXPORT_OLE_CLASSES(registrar)                                                         \
    extern "C" __attribute__((visibility("default"))) void KvRegisterOleClasses(                 \
        kv::OleClassRegistrar& registrar)
