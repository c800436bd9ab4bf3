#pragma once
// What the test server modules (servermodule/) report to the test program that runs them. The
// program exports ServerModuleProbe; a module finds it by name in the running program, so that
// what it saw outlives the module, which the form unloads after each run.
#include "platform/ole/Variant.h"

#include <string>

struct TServerModuleProbe {
    /// Call arrays received, the last one, and controllers made and freed.
    int Calls = 0;
    kv::Variant LastCall;
    int Made = 0;
    int Freed = 0;
    /// What the controller answers as its message, and, when not empty, the failure it raises.
    std::u16string Message;
    std::string Raise;
};

extern "C" __attribute__((visibility("default"))) TServerModuleProbe* ServerModuleProbe();
