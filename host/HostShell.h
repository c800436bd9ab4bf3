#pragma once
// The work centre's own state, shared by its window and its scripts: who is logged in, the
// module opened last and how its controller is driven. Opening a program loads its module
// library from the client's package folders, creates the work-centre manager
// ("VarlenWorkCenter.Manager"), makes a controller, and calls Execute with
// [user, company, database, host window, program code]; a form the module then has is shown.
// Every step is reported as a line (see ModuleSession.h for the module's lines):
//
//     open WKOR52 from /opt/kv/bin/WKOR52C.so
//     manager not available: "Invalid class string: VarlenWorkCenter.Manager"
#include "host/Login.h"
#include "host/ModuleSession.h"
#include "host/ServerTrace.h"
#include "platform/ole/Variant.h"
#include "platform/ui/Messages.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

/// The ProgID of the work-centre manager.
inline constexpr const char* ManagerProgID = "VarlenWorkCenter.Manager";
/// The ProgID of the report server, traced as "ReportServer".
inline constexpr const char* ReportServerProgID = "ReportCounterS.dmReportCounter";
/// The ProgIDs of the queue manager and the browser object the report forms create, traced as
/// "QueueManager" and "Browser".
inline constexpr const char* QueueManagerProgID = "QueueManagerC.Class1";
inline constexpr const char* BrowserProgID = "InternetExplorer.Application";

class THostShell {
public:
    using TReport = std::function<void(const std::string& line)>;

    explicit THostShell(TReport report);
    ~THostShell();
    THostShell(const THostShell&) = delete;
    THostShell& operator=(const THostShell&) = delete;

    const std::optional<TLoginContext>& Login() const { return login_; }
    void SetLogin(const TLoginContext& login) { login_ = login; }
    /// The window handle given to modules as the host window.
    void SetHostWindow(HWND window) { hostWindow_ = window; }

    /// What the module asks of the servers; off at first.
    TServerTrace& Trace() { return trace_; }

    /// Opens the program as described above, closing the module opened before; returns what
    /// Execute returned. Raises EModuleError when no one is logged in or the module library
    /// cannot be loaded, and what the module's GetController raises.
    std::int32_t Open(const std::string& programCode);
    /// The module opened last, or nullptr.
    TModuleSession* Session() { return session_.get(); }
    /// Destroys the controller of the module opened last (closing its form).
    void CloseModule();

    /// The folders module libraries are loaded from: the client configuration's [WorkDLLPath].
    static std::vector<std::string> PackageFolders();

private:
    Variant CreateManager();
    void TraceModuleClasses();

    TReport report_;
    std::optional<TLoginContext> login_;
    HWND hostWindow_ = 0;
    TServerTrace trace_;
    bool moduleClassesTraced_ = false;
    std::unique_ptr<TModuleSession> session_;
};

} // namespace kv
