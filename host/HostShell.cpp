/*
 * Runs one module at a time for the logged-in user. Open loads the library, replaces the session,
 * hands the module the manager and the login through Execute, and then shows its form. The report
 * function given at construction goes to the shell, the trace and each session, so their lines end
 * up in one stream.
 */
#include "host/HostShell.h"

#include "host/ValueText.h"
#include "platform/ole/ComObj.h"
#include "support/TessaroINI.h"

#include <exception>

namespace kv {

THostShell::THostShell(TReport report) : report_(report), trace_(report) {}

THostShell::~THostShell()
{
    CloseModule();
}

std::vector<std::string> THostShell::PackageFolders()
{
    return TTessaroIniC().WorkDLLPath();
}

std::int32_t THostShell::Open(const std::string& programCode)
{
    if (!login_)
        throw EModuleError("Nobody is logged in");
    // Loading comes before closing, so an invalid code or a missing library raises while the
    // module opened before stays open.
    const TModuleLibrary library = TModuleLibrary::Load(programCode, PackageFolders());
    CloseModule();
    report_("open " + programCode + " from " + library.Path());
    // When this raises, the old session is already gone and Session() returns nullptr.
    session_ = std::make_unique<TModuleSession>(library, report_);
    if (trace_.Enabled())
        TraceModuleClasses();
    const std::int32_t result =
        session_->Execute(CreateManager(), HostParameters(*login_, hostWindow_, Variant(programCode)));
    session_->Show();
    return result;
}

void THostShell::CloseModule()
{
    session_.reset();
}

Variant THostShell::CreateManager()
{
    try {
        return trace_.Wrap(CreateOleObject(ManagerProgID), "Manager");
    } catch (const std::exception& error) {
        report_("manager not available: " + QuoteText(error.what()));
        // The module is still executed, with an empty Variant as its manager.
        return Variant();
    }
}

// The classes the module creates by ProgID itself. One the registry does not name stays
// untraced: the module then reports its own failure to create it.
void THostShell::TraceModuleClasses()
{
    if (moduleClassesTraced_)
        return;
    // Set before the loop, so a class that could not be traced is not tried again at the next
    // Open.
    moduleClassesTraced_ = true;
    const std::pair<const char*, const char*> classes[] = {
        {ReportServerProgID, "ReportServer"}, {QueueManagerProgID, "QueueManager"}, {BrowserProgID, "Browser"}};
    for (const auto& [progId, name] : classes) {
        try {
            trace_.TraceClass(progId, name);
        } catch (const std::exception&) {
        }
    }
}

} // namespace kv
