#pragma once
// The contract of a program's server module: a library named after the program code with "S"
// appended ("WKOR52S.so") that does a report's actual work on the machine that asks for it. Its
// one export, "GetSvrController", is a C function of default visibility that takes nothing and
// hands out a new controller, which the caller frees with delete when it is done:
//
//     extern "C" kv::TSvrController* GetSvrController();
#include "platform/ole/Variant.h"

#include <string>

namespace kv {

/// A server module's controller, its operations in their fixed order.
class TSvrController {
public:
    virtual ~TSvrController() = default;
    /// Does the work the call array asks for; raises on a failure.
    virtual void Execute(const Variant& callArray) = 0;
    /// The text describing the outcome of the last Execute; empty when there is nothing to say.
    virtual std::u16string GetMessage() = 0;
};

/// The type of "GetSvrController".
using TGetSvrController = TSvrController* (*)();

} // namespace kv
