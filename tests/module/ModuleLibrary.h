#pragma once
// The module library as a host loads it: dlopen on the file in the build's bin folder, its entry
// point GetController, and the two registration variables it exports, through which the tests
// put in their own form class (and take the controller class away). It is loaded once per
// program and stays loaded: forms and controllers of its classes may outlive any one test.
#include "module/DLLRPCtrller.h"

#include <string>

namespace moduletest {

struct ModuleLibrary {
    /// The loaded library; a failure to load fails the test program at once.
    static const ModuleLibrary& Get();

    /// The library's canonical path.
    std::string Path;
    kv::TGetController GetController = nullptr;
    kv::TDLLControllerClass* DLLControllerClass = nullptr;
    kv::TfrmBaseGeneClass* frmBaseGeneClass = nullptr;
};

} // namespace moduletest
