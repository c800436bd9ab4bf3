/*
 * Offers OpenReport as a dispatch method: it reads the request, opens the run from the
 * installation database and shows it in a viewer window. Success returns 0; a failure is shown in
 * a message box and returned as its TOpenFailure number, so standard exceptions do not reach the
 * caller.
 */
#include "erp/queuemanager/QueueManager.h"

#include "erp/common/InstallationDatabase.h"
#include "erp/db/Database.h"
#include "erp/queuemanager/ReportAccess.h"
#include "erp/queuemanager/ReportViewer.h"
#include "platform/ui/Dialogs.h"
#include "support/TessaroINI.h"

namespace kv::queuemanager {

namespace {

const TViewerText UnavailableText{"无法读取作业资料：%1", "The job data cannot be read: %1"};

int Refused(TOpenFailure failure, const std::string& message)
{
    MessageDlg(message, failure == TOpenFailure::ForeignJob ? mtWarning : mtError, TMsgDlgButtons(mbOK));
    return static_cast<int>(failure);
}

} // namespace

TQueueManager::TQueueManager() : DispatchObject(QueueManagerProgId)
{
    AddMethod("OpenReport", &TQueueManager::openReport, 1);
}

Variant TQueueManager::openReport(std::vector<Variant>& args)
{
    // Read outside the try block because the handler below needs it for its message.
    const TViewerLanguage language = ViewerLanguageOf(TTessaroIniC().UICodePage());
    try {
        const TOpenRequest request = ReadOpenRequest(args[0], language);
        auto connection = erpdb::TConnection::Open(erp::ReadInstallationDatabase(), erpdb::TOpenMode::ReadOnly);
        TOpenedRun run = OpenRun(*connection, request.JobNumber, request.Sequence, request.JobUser, request.User,
                                 language);
        // Created without an owner, so it must be freed here when Open throws.
        auto* viewer = Create<TReportViewer>(nullptr);
        try {
            // The connection and the run move into the viewer and must not be used here
            // afterwards.
            viewer->Open(std::move(connection), request.User, std::move(run), request.Design, language);
        } catch (...) {
            viewer->Free();
            throw;
        }
        viewer->Show();
        return 0;
    } catch (const EOpenRefused& refused) {
        // This handler stands first so that a refusal keeps its own failure code instead of
        // becoming Unavailable.
        return Refused(refused.Failure(), refused.what());
    } catch (const std::exception& error) {
        return Refused(TOpenFailure::Unavailable, ViewerString(UnavailableText, language, error.what()));
    }
}

} // namespace kv::queuemanager
