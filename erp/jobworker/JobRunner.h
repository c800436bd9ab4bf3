#pragma once
// The job worker's work on one installation: the report server's stored background jobs run
// as they fall due, each run recorded in KVCJR and its recipients told.
//
//     queued ("1")            at once
//     waiting ("0")           at its run time (JB008)
//     periodic active ("5")   at its next run (JB008), then again by its period array; its
//                             date conditions moved for each run's date by its dynamic fields
//
// A job is claimed before it runs: in one transaction its status goes to running ("2"), its run
// is numbered "0001", "0002", ... per job (the run id is the job number and the run number, as
// the server module is given it), and the claim (KVCJW) records the worker and the run. Several
// workers share one queue and never run one job twice: on PostgreSQL the claim takes the next
// due job with "SELECT ... FOR UPDATE SKIP LOCKED", so workers never wait on each other; on
// SQLite, where one worker works on an installation at a time, the status changes only if it
// still is the one the job was listed with. The run is written as running before the module is
// called and finished with its times, status (done "3" or failed "4"), the module's message,
// the output file ("<ReportOutput>/<run id>.txt" when the module wrote it) and the condition
// values it used. A one-off job then takes the run's status and message; a periodic one its next
// run, or done when none is left; the claim goes with it. A failure of one job (its conditions,
// the module, the database) is recorded with that job and the worker goes on with the next; a
// claim the database refuses ends the pass instead, the job kept as it was for the next pass.
// On SQLite a claim's worker key is 0: no lock stands for the worker there.
//
// Runs and jobs still marked running when a worker starts may have been left by a worker that
// died: RecoverInterrupted marks the runs failed, one-off jobs failed, and periodic jobs active
// again with their next run after the present. On SQLite every job running then is a dead
// worker's. On PostgreSQL only the claims of workers that are gone count (WorkerPresence.h); a
// live worker's runs, on this machine or another, are left alone. There every pass of
// RunDueJobs first does the same, so a worker that died on one machine has its runs failed by
// the workers that go on elsewhere, without waiting for a worker to start.
#include "erp/jobworker/Delivery.h"
#include "erp/jobworker/ServerModuleRun.h"
#include "erp/jobworker/WorkerPresence.h"
#include "erp/reportserver/JobStore.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kv::erpdb {
class TConnection;
}

namespace kv::jobworker {

/// The message of a run a worker left unfinished.
inline constexpr const char* InterruptedRunMessage = "The job worker stopped while this run was going on";

/// Where the notices go; the mail and SMS settings. An empty relay or command leaves that
/// channel out, which is then written to the worker's log for each notice it misses.
struct TNoticeChannels {
    TDeliverySettings Delivery;
    /// The interface language of recipients without one ("CHS", "CHT", "ENG").
    std::string DefaultLanguage = "CHS";
};

/// Writes a line to the worker's log.
using TWorkerLog = std::function<void(const std::string& line)>;

/// A job a worker has taken for one run.
struct TClaim {
    std::string Job;
    /// The run number, "0001", "0002", ...
    std::string Run;
};

class TJobRunner {
public:
    /// On PostgreSQL the runner holds its worker's liveness lock on the connection until it goes.
    TJobRunner(erpdb::TConnection& connection, TRunModule runModule, TNoticeChannels channels, std::string codePage,
               std::string outputFolder, TWorkerLog log);
    TJobRunner(const TJobRunner&) = delete;
    TJobRunner& operator=(const TJobRunner&) = delete;
    ~TJobRunner();

    /// The name its claims record (WorkerPresence.h).
    const std::string& WorkerName() const { return workerName_; }

    /// Marks what a dead worker left running as failed; the number of runs so marked.
    int RecoverInterrupted(TDateTime now);

    /// Runs every job due at now, one after the other, by job number; stops early when
    /// stopRequested says so between runs. The number of runs made.
    int RunDueJobs(TDateTime now, const std::function<bool()>& stopRequested);

    /// Claims the first job due at now whose number comes after `after` ("": any) and that no
    /// other worker holds; none when there is no such job.
    std::optional<TClaim> ClaimNext(TDateTime now, const std::string& after = {});

private:
    std::optional<TClaim> ClaimWithRowLock(TDateTime now, const std::string& after);
    std::optional<TClaim> ClaimIfUnchanged(TDateTime now, const std::string& after);
    TClaim RecordClaim(const std::string& job, TDateTime now);
    int RecoverAllRunning(TDateTime now);
    int RecoverGoneWorkers(TDateTime now);
    int RecoverClaimsOf(int key, TDateTime now);
    void RecoverJob(const std::string& number, TDateTime now);
    void RunJob(const reportserver::TStoredJob& job, const TClaim& claim, TDateTime now);
    void FinishPeriodic(const reportserver::TStoredJob& job, TDateTime scheduled, const std::string& status,
                        const std::string& message, TDateTime now);
    void Notify(const reportserver::TStoredJob& job, const TRunReport& run);

    erpdb::TConnection& connection_;
    TRunModule runModule_;
    TNoticeChannels channels_;
    std::string codePage_;
    std::string outputFolder_;
    TWorkerLog log_;
    std::string workerName_;
    std::unique_ptr<TWorkerPresence> presence_;
};

/// The output folder of the installation: the setting "ReportOutput" (KVCINTMA), relative to
/// the server folder, "Report" when it is missing; ends with "/".
std::string ReportOutputFolder(erpdb::TConnection& connection, const std::string& serverPath);

/// "YYYYMMDDHHMMSS" as a date and time; 0 when it is not one.
TDateTime StampDateTime(const std::string& stamp);

} // namespace kv::jobworker
