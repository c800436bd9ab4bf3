#pragma once
// The report application server "ReportCounterS.dmReportCounter", created on the client's
// machine and called late-bound by the report forms:
//
//     Request(conditions)                 stores a background job; its 8-digit number, or "ERROR"
//     Request1(conditions, computer)      stores a job the client generates at once; the same
//     ErrorDescript()                     why the last call of this object failed, without ";"
//     UpdateStatus1(var job, message, date-time)
//                                         marks the job done with the client's message; a job
//                                         number "ERROR" (any case) is passed over
//     GetPower([db, user, program, ""])   the user's rights (UserPower.h)
//     SQLType()                           the database engine: 0 SQLite, 1 PostgreSQL
//     InsertConTable([name, user, "YYYYMMDD", program, structure, values, replace])
//     DeleteConTable([name, user, program])
//     ChangeConName([old name, user, program], [new name, user, program])
//                                         saved plans (PlanStore.h): "" when done, else the
//                                         reason
//     LoadTable([user, program])          chooses the plans that the provider "pvdConSave" gives
//                                         to the condition form's client data set
//     ListJobs(statuses)                  the stored jobs whose status is one of the characters
//                                         of statuses ("" every job), for the job worker and the
//                                         job viewer: an array from 0 of rows [JB001 ... JB017],
//                                         each row's JB014 read back into its condition array
//
// Texts come back as wide strings, as from any automation server. The object opens its
// database connection at the first call that needs it, and again after an opening failed.
// Once Request has stored a background job, the object calls its job-queued hook (the library
// starts the installation's job worker there when none is working); a failure of the hook is
// written to the alert log and leaves the stored job and the answer as they are.
#include "platform/ui/Provider.h"

#include <functional>
#include <memory>
#include <string>

namespace kv::erpdb {
class TConnection;
}

namespace kv::reportserver {

/// The ProgID the report forms create the server by.
inline constexpr const char* ReportCounterProgId = "ReportCounterS.dmReportCounter";

/// Opens the installation's system database for the server.
using TConnectionOpener = std::function<std::unique_ptr<erpdb::TConnection>()>;
/// Called after Request stored a background job.
using TJobQueuedHook = std::function<void()>;

class TReportCounter : public TRemoteDataModule {
public:
    explicit TReportCounter(TConnectionOpener openConnection, TJobQueuedHook jobQueued = {});
    ~TReportCounter() override;

private:
    erpdb::TConnection& connection();
    /// Runs an operation; a failure is kept for ErrorDescript and raised on.
    template <class F>
    auto recorded(F work) -> decltype(work());
    /// Runs an operation whose failure is its answer: "" when it succeeds, else the reason.
    template <class F>
    Variant answeredWithReason(F work);

    Variant request(std::vector<Variant>& args);
    Variant request1(std::vector<Variant>& args);
    Variant errorDescript(std::vector<Variant>& args);
    Variant updateStatus1(std::vector<Variant>& args);
    Variant getPower(std::vector<Variant>& args);
    Variant sqlType(std::vector<Variant>& args);
    Variant insertConTable(std::vector<Variant>& args);
    Variant loadTable(std::vector<Variant>& args);
    Variant deleteConTable(std::vector<Variant>& args);
    Variant changeConName(std::vector<Variant>& args);
    Variant listJobs(std::vector<Variant>& args);
    Variant submit(const Variant& conditions, bool direct, const std::string& computer);

    TConnectionOpener openConnection_;
    TJobQueuedHook jobQueued_;
    std::unique_ptr<erpdb::TConnection> connection_;
    std::string lastError_;
    std::string planCreator_;
    std::string planProgramme_;
};

} // namespace kv::reportserver
