#pragma once
// A job run's call of the program's server module, through the contract the condition form's
// local run uses (support/SvrController.h): the library program code + "S.DLL" from the first
// folder of the server configuration's WorkDLLPath list that holds it, GetSvrController, the
// call array to Execute, GetMessage, the controller and the library freed.
//
// Unlike the condition form's local run, the worker asks no manager for a newer copy of the
// library: it runs on the server, where the installation's copy is the current one.
#include "platform/ole/Variant.h"

#include <functional>
#include <string>
#include <vector>

namespace kv::jobworker {

/// What a server module run left: whether it succeeded and the module's message (or why it
/// could not be called).
struct TModuleOutcome {
    bool Succeeded = false;
    std::string Message;
};

/// Calls a program's server module with a call array.
using TRunModule = std::function<TModuleOutcome(const std::string& program, const Variant& callArray)>;

/// What a job run hands the server module.
struct TModuleCall {
    std::string RequestText;
    std::string Extension;
    std::string Company;
    std::string User;
    std::string Database;
    Variant ConditionValues;
    std::string ReportType;
    std::string RunId;
    std::string UICodePage;
};

/// The run kind of a run in the background (a direct run is 1).
inline constexpr int BackgroundRunKind = 0;

/// The call array: report type "B" (any case) the seven entries, any other the twelve, the
/// report type in upper case.
Variant ModuleCallArray(const TModuleCall& call);

/// Loads the library from the first of the folders that holds it and runs it.
TModuleOutcome RunServerModule(const std::vector<std::string>& folders, const std::string& program,
                               const Variant& callArray);

} // namespace kv::jobworker
