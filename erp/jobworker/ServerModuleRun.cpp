/*
 * Builds the positional argument array for a program's server module and runs the module from a
 * dynamically loaded library. ModuleCallArray lays out the arguments; RunServerModule finds the
 * library, obtains its controller, executes the array and reads back the message. Failures to
 * find, load or execute come back as a TModuleOutcome with a reason, not as exceptions.
 */
#include "erp/jobworker/ServerModuleRun.h"

#include "platform/os/Files.h"
#include "platform/os/Library.h"
#include "platform/os/StrUtils.h"
#include "platform/text/CodePage.h"
#include "support/SvrController.h"

#include <memory>

namespace kv::jobworker {

namespace {

struct TLibraryFreer {
    void operator()(void* library) const { FreeLibrary(library); }
};

} // namespace

Variant ModuleCallArray(const TModuleCall& call)
{
    // The entries have no names, so their order is the contract: the condition values are fourth
    // here but sixth in the longer array.
    if (SameText(call.ReportType, "B"))
        return VarArrayOf({Variant(call.RequestText), Variant(call.Company), Variant(call.User), call.ConditionValues,
                           Variant(call.Database), Variant(call.RunId), Variant(0)});
    return VarArrayOf({Variant(call.RequestText), Variant(call.Extension), Variant(call.Company), Variant(call.User),
                       Variant(call.Database), call.ConditionValues, Variant(BackgroundRunKind),
                       Variant(UpperCase(call.ReportType)), Variant(call.RunId), Variant(0), Variant(0),
                       Variant(call.UICodePage)});
}

TModuleOutcome RunServerModule(const std::vector<std::string>& folders, const std::string& program,
                               const Variant& callArray)
{
    const std::string fileName = LibraryFileName(program + "S.DLL");
    std::string path;
    for (const std::string& folder : folders) {
        // Folder and file name are joined directly, so each folder must end with a separator.
        if (FileExists(folder + fileName)) {
            path = folder + fileName;
            break;
        }
    }
    if (path.empty())
        return {false, "The server module " + fileName + " is in none of the library folders"};
    // Declared before the controller so that it is destroyed after it: the controller's destructor
    // is code inside this library.
    const std::unique_ptr<void, TLibraryFreer> library(LoadLibrary(path));
    if (!library)
        return {false, "The server module " + path + " cannot be loaded: " + LibraryError()};
    const auto getController = reinterpret_cast<TGetSvrController>(GetProcAddress(library.get(), "GetSvrController"));
    if (getController == nullptr)
        return {false, "The server module " + path + " has no GetSvrController"};
    const std::unique_ptr<TSvrController> controller(getController());
    if (!controller)
        return {false, "The server module " + path + " gave no controller"};
    TModuleOutcome outcome{true, {}};
    try {
        controller->Execute(callArray);
    } catch (const std::exception& error) {
        outcome = {false, error.what()};
    }
    const std::string message = Utf16ToUtf8(controller->GetMessage());
    // A message from the module replaces the exception text, but Succeeded stays as it was: only
    // an exception from Execute makes an executed run a failure.
    if (!Trim(message).empty())
        outcome.Message = message;
    return outcome;
}

} // namespace kv::jobworker
