#pragma once
// The contract of a program's server module: a library named after the program ("WKOR52S.so")
// whose export GetSvrController, called without arguments, hands the caller a new controller.
// The caller passes the call array to Work, reads Message afterwards, and deletes the controller.
#include "platform/ole/Variant.h"

#include <string>

namespace kv::servermodule {

class TSvrController {
public:
    /// Does the work the call array asks for. Raises an Exception when it cannot be done; the
    /// reason is then also the Message.
    virtual void Work(const Variant& callArray) = 0;
    /// What the last Work achieved or why it failed, for the caller's message log.
    virtual std::u16string Message() = 0;
    virtual ~TSvrController() = default;
};

/// The signature of the library's export "GetSvrController".
using TGetSvrController = TSvrController* (*)();

} // namespace kv::servermodule
