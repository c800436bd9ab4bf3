// The condition form's local run of the program's server module.
#include "forms/BaseGene.h"

#include "platform/ole/Dispatch.h"
#include "platform/os/Files.h"
#include "platform/os/Library.h"
#include "platform/os/StrUtils.h"
#include "platform/text/CodePage.h"
#include "platform/ui/Forms.h"
#include "support/KVDownLoadNewFileU.h"
#include "support/SvrController.h"
#include "support/TessaroINI.h"

#include <memory>

namespace kv {

namespace {

// What the form hands the server module, in the order of the call array.
struct TServerModuleCall {
    std::string RequestText;
    std::string Extension;
    std::string Company;
    std::string User;
    std::string Database;
    Variant ConditionValues;
    int RunKind = 0;
    std::string ReportType;
    std::string JobNumber;
    int HostEnvironment = 0;
    int DirectRun = 0;
    std::string UICodePage;
};

// Report type "B" takes the short array of seven entries; every other type the full one.
Variant CallArray(const TServerModuleCall& call)
{
    if (SameText(call.ReportType, "B"))
        return VarArrayOf({Variant(call.RequestText), Variant(call.Company), Variant(call.User), call.ConditionValues,
                           Variant(call.Database), Variant(call.JobNumber), Variant(call.HostEnvironment)});
    return VarArrayOf({Variant(call.RequestText), Variant(call.Extension), Variant(call.Company), Variant(call.User),
                       Variant(call.Database), call.ConditionValues, Variant(call.RunKind),
                       Variant(UpperCase(call.ReportType)), Variant(call.JobNumber), Variant(call.HostEnvironment),
                       Variant(call.DirectRun), Variant(call.UICodePage)});
}

// The manager's file information for the library; empty when the manager cannot tell.
std::string FileInformation(const Variant& manager, const std::string& libraryPath)
{
    try {
        return OleInvoke(manager, "GetFileList", {VarArrayOf({Variant(LowerCase(ExtractFileName(libraryPath)))})})
            .AsString();
    } catch (const std::exception&) {
        return {};
    }
}

bool IsUpToDate(const Variant& manager, const std::string& libraryPath)
{
    std::string message;
    return UpdateFromFileInfo(FileInformation(manager, libraryPath), libraryPath, true, message);
}

// The library in the first work folder that holds it and passes the update check; else the one
// the check places in the first "S_PKG" folder (the first folder when there is none). Empty when
// there is no folder or the check fails.
std::string LocateServerModule(const Variant& manager, const std::vector<std::string>& folders,
                               const std::string& fileName)
{
    const std::string* packageFolder = nullptr;
    for (const std::string& folder : folders) {
        const std::string path = folder + fileName;
        if (FileExists(path) && IsUpToDate(manager, path))
            return path;
        if (packageFolder == nullptr && UpperCase(folder).find("S_PKG") != std::string::npos)
            packageFolder = &folder;
    }
    if (folders.empty())
        return {};
    const std::string path = (packageFolder != nullptr ? *packageFolder : folders.front()) + fileName;
    return IsUpToDate(manager, path) ? path : std::string();
}

// Window messages pending when the run ends, however it ends, are processed after it.
struct TProcessMessagesAfter {
    ~TProcessMessagesAfter() { Application->ProcessMessages(); }
};

struct TLibraryFreer {
    void operator()(void* library) const { FreeLibrary(library); }
};

} // namespace

bool TfrmBaseGene::RunServerModule(const std::string& requestText, const std::string& programCode,
                                   const std::string& extension, const std::string& company,
                                   const std::string& user, const std::string&, const std::string& reportType,
                                   const std::string& database, const Variant& conditionValues, int runKind,
                                   const std::string& jobNumber)
{
    Application->ProcessMessages();
    const TProcessMessagesAfter processMessagesAfter;
    const std::string path =
        LocateServerModule(Manager, TTessaroIniS().WorkDLLPath(), LibraryFileName(programCode + "S.DLL"));
    const std::unique_ptr<void, TLibraryFreer> library(path.empty() ? nullptr : LoadLibrary(path));
    if (!library)
        return false;
    const auto getController = reinterpret_cast<TGetSvrController>(GetProcAddress(library.get(), "GetSvrController"));
    if (getController == nullptr)
        return false;

    const std::unique_ptr<TSvrController> controller(getController());
    if (!controller)
        return false;
    const TServerModuleCall call{requestText, extension, company,  user,           database,
                                 conditionValues, runKind, reportType, jobNumber, HostEnvironment,
                                 DirectRun,   GetUICodePage()};
    bool succeeded = true;
    try {
        controller->Execute(CallArray(call));
    } catch (const std::exception& error) {
        RecordError(error.what());
        succeeded = false;
    }
    const std::string message = Utf16ToUtf8(controller->GetMessage());
    if (succeeded || !Trim(message).empty())
        RecordError(message);
    return succeeded;
}

} // namespace kv
