/*
 * Carries out the due jobs of table KVCJB one after another and settles those whose worker stopped
 * in mid-run. RunDueJobs claims a job; RunJob passes it to the run module, records the run in
 * KVCJR and then notifies the recipients. A claim is a row in KVCJW, written in the transaction
 * that sets the job to Running and removed when the run is settled. On PostgreSQL, row locks and
 * presence keys let several workers share the tables; on other engines a conditional update guards
 * the claim, and recovery treats everything marked Running as interrupted.
 */
#include "erp/jobworker/JobRunner.h"

#include "erp/db/Database.h"
#include "erp/reportserver/JobRequest.h"
#include "erp/reportserver/VariantText.h"
#include "platform/os/Files.h"
#include "platform/os/StrUtils.h"
#include "support/JobCalendar.h"

#include <algorithm>

namespace kv::jobworker {

using erpdb::SqlText;
using erpdb::TextOf;
using reportserver::DateTimeStamp;
using reportserver::JobStatus::Done;
using reportserver::JobStatus::Failed;
using reportserver::JobStatus::PeriodicActive;
using reportserver::JobStatus::Queued;
using reportserver::JobStatus::Running;
using reportserver::JobStatus::Waiting;
using reportserver::TStoredJob;

namespace {

// The condition sections of a job's array.
enum TSection { sectionEnvironment = 0, sectionTexts = 1, sectionValues = 2, sectionPeriod = 3, sectionDynamic = 4 };
// The extension name of report forms' environments.
constexpr int ExtensionEntry = 14;

// Counts from the array's own lower bound: in an array that starts at 1, sectionPeriod (3) is
// element 4. The result refers into the conditions, so they must outlive it.
const Variant& Section(const Variant& conditions, int section)
{
    return conditions[VarArrayLowBound(conditions, 1) + section];
}

// An environment array that ends before entry 14 gives an empty extension instead of an index
// error.
std::string Extension(const Variant& conditions)
{
    const Variant& environment = Section(conditions, sectionEnvironment);
    return VarArrayHighBound(environment, 1) >= ExtensionEntry ? VarToStr(environment[ExtensionEntry]) : std::string();
}

// Cuts the day out of a stamp: "20240305143000" becomes "20240305".
std::string DateOf(TDateTime value) { return DateTimeStamp(value).substr(0, 8); }

// A job's run that could not even reach the server module.
class ERunRefused : public Exception {
public:
    using Exception::Exception;
};

// Schedule is filled only for periodic jobs; for others it keeps its default.
struct TPreparedRun {
    Variant Values;
    jobcalendar::TSchedule Schedule;
};

// A job that is not periodic runs with its stored values unchanged. For a periodic one the dynamic
// date fields are worked out from the day the run was scheduled for, so a run due at 23:50 but
// started after midnight still gets the date it was meant for. Raises ERunRefused when the period
// or the fields cannot be used, and RunJob then records a failed run without calling the module.
TPreparedRun PrepareRun(const TStoredJob& job, bool periodic, TDateTime scheduled)
{
    TPreparedRun prepared;
    prepared.Values = Section(job.Conditions, sectionValues);
    if (!periodic)
        return prepared;
    const std::string fault = jobcalendar::ReadSchedule(Section(job.Conditions, sectionPeriod), prepared.Schedule);
    if (!fault.empty())
        throw ERunRefused("The period of the job cannot be used: " + fault);
    prepared.Values = jobcalendar::ApplyDynamicFields(prepared.Values, Section(job.Conditions, sectionPeriod),
                                                      Section(job.Conditions, sectionDynamic), DateOf(scheduled));
    // Anything but an array here means that the fields could not be applied.
    if (!prepared.Values.IsArray())
        throw ERunRefused("The dynamic date fields of the job cannot be applied to its conditions");
    return prepared;
}

// The first job due at a time whose number comes after another's; with DueValues.
constexpr const char* FirstDueJob = "FROM KVCJB WHERE JB009 = 'Q' AND (JB011 = ? OR (JB011 IN (?, ?) AND JB008 <= ?)) "
                                    "AND JB001 > ? ORDER BY JB001 LIMIT 1";

// The order must match the question marks in FirstDueJob. A Queued job is due whatever its time in
// JB008; Waiting and PeriodicActive jobs are due once JB008 is not later than now. The stamps run
// from year to second with fixed widths, so comparing them as text compares the times.
erpdb::TValues DueValues(TDateTime now, const std::string& after)
{
    return {SqlText(Queued), SqlText(Waiting), SqlText(PeriodicActive), SqlText(DateTimeStamp(now)), SqlText(after)};
}

// Removes the job's claim whoever holds it. Call it in the transaction that also settles the job's
// status, so the two cannot come apart.
void ReleaseClaim(erpdb::TConnection& connection, const std::string& job)
{
    connection.Execute("DELETE FROM KVCJW WHERE JW001 = ?", {SqlText(job)});
}

} // namespace

// Reads a 14-character stamp, so "20240305143000" gives 5 March 2024, 14:30:00. A wrong length, a
// part that is no number or an impossible date or time gives 0, which callers must treat as "no
// time".
TDateTime StampDateTime(const std::string& stamp)
{
    int parts[6] = {};
    if (stamp.size() != 14)
        return 0;
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    std::size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        if (!TryStrToInt(stamp.substr(at, widths[i]), parts[i]))
            return 0;
        at += widths[i];
    }
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(parts[0], parts[1], parts[2], date) || !TryEncodeTime(parts[3], parts[4], parts[5], 0, time))
        return 0;
    return date + time;
}

// Without a ReportOutput row the folder is "Report". A relative folder is joined directly to
// serverPath, which must therefore end with a separator: "/srv/erp/" gives "/srv/erp/Report/".
// RunJob relies on the separator at the end of the result when it appends the file name.
std::string ReportOutputFolder(erpdb::TConnection& connection, const std::string& serverPath)
{
    const erpdb::TRows rows = connection.Select("SELECT MA003 FROM KVCINTMA WHERE MA001 = ?", {SqlText("ReportOutput")});
    const std::string folder = NativePath(rows.empty() ? std::string("Report") : Trim(TextOf(rows.front()[0])));
    return IncludeTrailingPathDelimiter(IsAbsolutePath(folder) ? folder : serverPath + folder);
}

// Only PostgreSQL gets a presence object. On other engines presence_ stays null, so code that uses
// it must test it first or run for PostgreSQL alone.
TJobRunner::TJobRunner(erpdb::TConnection& connection, TRunModule runModule, TNoticeChannels channels,
                       std::string codePage, std::string outputFolder, TWorkerLog log)
    : connection_(connection), runModule_(std::move(runModule)), channels_(std::move(channels)),
      codePage_(std::move(codePage)), outputFolder_(std::move(outputFolder)), log_(std::move(log)),
      workerName_(NewWorkerName()),
      presence_(connection.Engine() == erpdb::TEngine::PostgreSQL ? std::make_unique<TWorkerPresence>(connection)
                                                                  : nullptr)
{
}

TJobRunner::~TJobRunner() = default;

// Takes the due job with the lowest number above after, or returns nothing when there is none.
std::optional<TClaim> TJobRunner::ClaimNext(TDateTime now, const std::string& after)
{
    return connection_.Engine() == erpdb::TEngine::PostgreSQL ? ClaimWithRowLock(now, after)
                                                              : ClaimIfUnchanged(now, after);
}

// Rows another worker's claim holds locked are passed over, not waited for.
std::optional<TClaim> TJobRunner::ClaimWithRowLock(TDateTime now, const std::string& after)
{
    std::optional<TClaim> claim;
    // The selected row stays locked until the commit, and by then the job is already Running.
    // Another worker therefore either skips the locked row or no longer finds the job due, so the
    // status change and the claim must stay in this transaction.
    connection_.RunInTransaction([&] {
        const erpdb::TRows due =
            connection_.Select(std::string("SELECT JB001 ") + FirstDueJob + " FOR UPDATE SKIP LOCKED",
                               DueValues(now, after));
        if (due.empty())
            return;
        const std::string job = TextOf(due.front()[0]);
        connection_.Execute("UPDATE KVCJB SET JB011 = ?, JB013 = ? WHERE JB001 = ?",
                            {SqlText(Running), SqlText(DateTimeStamp(now)), SqlText(job)});
        claim = RecordClaim(job, now);
    });
    return claim;
}

// A job whose status changed since it was listed was taken by someone else: the next one then.
std::optional<TClaim> TJobRunner::ClaimIfUnchanged(TDateTime now, const std::string& after)
{
    std::string passed = after;
    for (;;) {
        const erpdb::TRows due =
            connection_.Select(std::string("SELECT JB001, JB011 ") + FirstDueJob, DueValues(now, passed));
        if (due.empty())
            return std::nullopt;
        const std::string job = TextOf(due.front()[0]);
        std::optional<TClaim> claim;
        connection_.RunInTransaction([&] {
            // The update repeats the status that was listed, so it changes one row only if nobody
            // took the job in between. A count of 0 leaves claim empty, and the loop goes on
            // behind this job, so it cannot circle on the same one.
            if (connection_.Execute(
                    "UPDATE KVCJB SET JB011 = ?, JB013 = ? WHERE JB001 = ? AND JB011 = ? AND JB009 = 'Q'",
                    {SqlText(Running), SqlText(DateTimeStamp(now)), SqlText(job), SqlText(TextOf(due.front()[1]))})
                == 1)
                claim = RecordClaim(job, now);
        });
        if (claim)
            return claim;
        passed = job;
    }
}

// Must run inside the transaction that sets the job to Running. The new run gets the highest
// recorded number plus one, in four digits: "0001" for a job without runs, "0013" after "0012".
// The KVCJR row itself is inserted later by RunJob.
TClaim TJobRunner::RecordClaim(const std::string& job, TDateTime now)
{
    const erpdb::TRows last = connection_.Select(
        "SELECT COALESCE(MAX(CAST(JR002 AS INTEGER)), 0) FROM KVCJR WHERE JR001 = ?", {SqlText(job)});
    TClaim claim{job, Format("%.4d", static_cast<int>(erpdb::IntOf(last.front()[0])) + 1)};
    // Clears a claim left over from an earlier run, so the job has a single claim row after the
    // insert.
    ReleaseClaim(connection_, job);
    connection_.Execute("INSERT INTO KVCJW (JW001, JW002, JW003, JW004, JW005) VALUES (?, ?, ?, ?, ?)",
                        {SqlText(job), SqlText(claim.Run), SqlText(workerName_),
                         erpdb::SqlInt(presence_ ? presence_->Key() : 0), SqlText(DateTimeStamp(now))});
    return claim;
}

int TJobRunner::RecoverInterrupted(TDateTime now)
{
    return connection_.Engine() == erpdb::TEngine::PostgreSQL ? RecoverGoneWorkers(now) : RecoverAllRunning(now);
}

// Treats every run marked Running as interrupted and deletes all claims, whoever made them. It
// must therefore not be called while any worker on this database is in the middle of a job. The
// result counts runs, not jobs.
int TJobRunner::RecoverAllRunning(TDateTime now)
{
    const std::string stamp = DateTimeStamp(now);
    int runs = 0;
    connection_.RunInTransaction([&] {
        runs = connection_.Execute("UPDATE KVCJR SET JR005 = ?, JR004 = ?, JR006 = ? WHERE JR005 = ?",
                                   {SqlText(Failed), SqlText(stamp), SqlText(InterruptedRunMessage), SqlText(Running)});
        connection_.Execute("DELETE FROM KVCJW");
    });
    const erpdb::TRows jobs =
        connection_.Select("SELECT JB001 FROM KVCJB WHERE JB011 = ? AND JB009 = 'Q' ORDER BY JB001", {SqlText(Running)});
    for (const erpdb::TValues& row : jobs)
        RecoverJob(TextOf(row[0]), now);
    if (runs > 0 || !jobs.empty())
        log_("Marked " + std::to_string(runs) + " interrupted runs and " + std::to_string(jobs.size())
             + " interrupted jobs");
    return runs;
}

// Own claims are never a gone worker's: the own key's lock would be taken again at once.
int TJobRunner::RecoverGoneWorkers(TDateTime now)
{
    const erpdb::TRows keys = connection_.Select("SELECT DISTINCT JW004 FROM KVCJW WHERE JW004 <> ? ORDER BY JW004",
                                                 {erpdb::SqlInt(presence_->Key())});
    int runs = 0;
    for (const erpdb::TValues& row : keys) {
        const int key = static_cast<int>(erpdb::IntOf(row[0]));
        // The work is done inside the callback so that the claims are handled while the key is
        // known to belong to no living worker.
        TWorkerPresence::WhileGone(connection_, key, [&] { runs += RecoverClaimsOf(key, now); });
    }
    return runs;
}

// Settles each claim in a transaction of its own. When one fails it is logged, its claim row stays
// for a later attempt, and the remaining claims are still handled.
int TJobRunner::RecoverClaimsOf(int key, TDateTime now)
{
    const erpdb::TRows claims = connection_.Select(
        "SELECT JW001, JW002, JW003 FROM KVCJW WHERE JW004 = ? ORDER BY JW001", {erpdb::SqlInt(key)});
    int runs = 0;
    for (const erpdb::TValues& claim : claims) {
        const std::string job = TextOf(claim[0]);
        const std::string run = TextOf(claim[1]);
        try {
            connection_.RunInTransaction([&] {
                runs += connection_.Execute(
                    "UPDATE KVCJR SET JR005 = ?, JR004 = ?, JR006 = ? WHERE JR001 = ? AND JR002 = ? AND JR005 = ?",
                    {SqlText(Failed), SqlText(DateTimeStamp(now)), SqlText(InterruptedRunMessage), SqlText(job),
                     SqlText(run), SqlText(Running)});
                // The job may have left the Running status since the claim was made. Its status is
                // then left alone, and just the run and the claim are settled.
                const erpdb::TRows running = connection_.Select(
                    "SELECT 1 FROM KVCJB WHERE JB001 = ? AND JB011 = ?", {SqlText(job), SqlText(Running)});
                if (!running.empty())
                    RecoverJob(job, now);
                connection_.Execute("DELETE FROM KVCJW WHERE JW001 = ? AND JW004 = ?",
                                    {SqlText(job), erpdb::SqlInt(key)});
            });
            log_("Job " + job + " run " + run + " of the gone worker " + TextOf(claim[2]) + " marked interrupted");
        } catch (const std::exception& error) {
            log_("Job " + job + " run " + run + " of the gone worker " + TextOf(claim[2])
                 + " cannot be marked interrupted: " + error.what());
        }
    }
    return runs;
}

// A periodic job waits for its next run; anything else fails.
void TJobRunner::RecoverJob(const std::string& number, TDateTime now)
{
    try {
        const TStoredJob job = reportserver::ReadJob(connection_, number);
        if (reportserver::ReadJobRequest(job.Conditions).Periodic()) {
            // Passing now as the scheduled time too makes the search for the next run start from
            // the present, so runs missed during the outage are not made up.
            FinishPeriodic(job, now, PeriodicActive, InterruptedRunMessage, now);
            return;
        }
    } catch (const std::exception& error) {
        log_("Job " + number + ": " + error.what());
    }
    connection_.Execute(
        "UPDATE KVCJB SET JB011 = ?, JB013 = ?, JB016 = ? WHERE JB001 = ?",
        {SqlText(Failed), SqlText(DateTimeStamp(now)), SqlText(InterruptedRunMessage), SqlText(number)});
}

// Goes through the due jobs once, in the order of their numbers, until none is left, a claim fails
// or a stop is requested. The result counts the jobs that RunJob brought to an end, including
// those whose module reported a failure.
int TJobRunner::RunDueJobs(TDateTime now, const std::function<bool()>& stopRequested)
{
    if (connection_.Engine() == erpdb::TEngine::PostgreSQL) {
        try {
            // Recovery comes first so that jobs of vanished workers can become due again. Its
            // failure is logged and does not keep the other jobs from running.
            RecoverGoneWorkers(now);
        } catch (const std::exception& error) {
            log_(std::string("The runs of workers that are gone cannot be looked for: ") + error.what());
        }
    }
    int runs = 0;
    std::string after;
    // The stop request is looked at between jobs; a job that has begun is finished first.
    while (!stopRequested()) {
        std::optional<TClaim> claim;
        try {
            claim = ClaimNext(now, after);
        } catch (const std::exception& error) {
            log_(std::string("No job can be claimed: ") + error.what());
            // Trying again would repeat the same query from the same position, so the pass ends
            // here and the next call starts afresh.
            break;
        }
        if (!claim)
            break;
        // Moving on before the run means a job is tried at most once in a pass, even when it fails
        // or when its next time is already due.
        after = claim->Job;
        try {
            RunJob(reportserver::ReadJob(connection_, claim->Job), *claim, now);
            ++runs;
        } catch (const std::exception& error) {
            log_("Job " + claim->Job + " failed: " + error.what());
            try {
                // The status and the claim change together. If this fails too, both stay as they
                // are, and the job is left for recovery.
                connection_.RunInTransaction([&] {
                    connection_.Execute("UPDATE KVCJB SET JB011 = ?, JB013 = ?, JB016 = ? WHERE JB001 = ?",
                                        {SqlText(Failed), SqlText(DateTimeStamp(Now())), SqlText(error.what()),
                                         SqlText(claim->Job)});
                    ReleaseClaim(connection_, claim->Job);
                });
            } catch (const std::exception& again) {
                log_("Job " + claim->Job + " cannot be marked failed: " + again.what());
            }
        }
    }
    return runs;
}

// Expects a job already claimed by this worker. Errors of preparation and of the module become a
// failed outcome here; other exceptions, such as those of the database, go up to RunDueJobs, which
// marks the job failed.
void TJobRunner::RunJob(const TStoredJob& job, const TClaim& claim, TDateTime now)
{
    const reportserver::TJobRequest request = reportserver::ReadJobRequest(job.Conditions);
    const bool periodic = request.Periodic();
    const TDateTime stored = StampDateTime(job.RunTime);
    // A periodic job due at 02:00 but claimed at 02:07 counts as the 02:00 run. Without a usable
    // stored time the present is taken.
    const TDateTime scheduled = periodic && stored != 0 ? stored : now;

    const std::string& sequence = claim.Run;
    TRunReport run;
    run.Program = job.Program;
    run.JobNumber = job.Number;
    // Job "000123" with run "0004" gets the id "0001230004", and its output is looked for in
    // "0001230004.txt".
    run.RunId = job.Number + sequence;
    run.Started = DateTimeStamp(Now());
    run.ConditionTexts = Section(job.Conditions, sectionTexts);

    TPreparedRun prepared;
    TModuleOutcome outcome;
    bool refused = false;
    try {
        prepared = PrepareRun(job, periodic, scheduled);
    } catch (const ERunRefused& error) {
        outcome = {false, error.what()};
        // The stored values stand in for the prepared ones, so the run record and the notices
        // still show what was asked for.
        prepared.Values = Section(job.Conditions, sectionValues);
        refused = true;
    }
    run.ConditionValues = prepared.Values;
    // Written before the module is called, so a run cut off halfway leaves a Running row that
    // recovery can mark as interrupted.
    connection_.Execute("INSERT INTO KVCJR (JR001, JR002, JR003, JR004, JR005, JR006, JR007, JR008) "
                        "VALUES (?, ?, ?, '', ?, '', '', ?)",
                        {SqlText(job.Number), SqlText(sequence), SqlText(run.Started), SqlText(Running),
                         SqlText(reportserver::VariantToText(prepared.Values))});
    if (!refused) {
        const TModuleCall call{job.Number,       Extension(job.Conditions), job.Company, job.User,
                               job.Database,     prepared.Values,           job.ReportType, run.RunId,
                               codePage_};
        try {
            outcome = runModule_(job.Program, ModuleCallArray(call));
        } catch (const std::exception& error) {
            outcome = {false, error.what()};
        }
    }
    run.Succeeded = outcome.Succeeded;
    run.Message = outcome.Message;
    run.Ended = DateTimeStamp(Now());
    const std::string output = outputFolder_ + run.RunId + ".txt";
    // A run that succeeds without writing a file is still a success; its report just names no
    // output.
    run.OutputFile = run.Succeeded && FileExists(output) ? output : std::string();
    const char* status = run.Succeeded ? Done : Failed;
    // Run, job and claim are settled together, so no one sees a finished run whose job is still
    // claimed.
    connection_.RunInTransaction([&] {
        connection_.Execute("UPDATE KVCJR SET JR004 = ?, JR005 = ?, JR006 = ?, JR007 = ? WHERE JR001 = ? AND JR002 = ?",
                            {SqlText(run.Ended), SqlText(status), SqlText(run.Message), SqlText(run.OutputFile),
                             SqlText(job.Number), SqlText(sequence)});
        // A periodic job goes on to its next date even when this run failed. A refused one ends as
        // Failed, since its period or date fields could not be used.
        if (periodic && !refused)
            FinishPeriodic(job, scheduled, PeriodicActive, run.Message, Now());
        else
            connection_.Execute("UPDATE KVCJB SET JB011 = ?, JB013 = ?, JB016 = ? WHERE JB001 = ?",
                                {SqlText(status), SqlText(run.Ended), SqlText(run.Message), SqlText(job.Number)});
        ReleaseClaim(connection_, job.Number);
    });
    log_("Job " + job.Number + " run " + sequence + (run.Succeeded ? " done: " : " failed: ") + run.Message);
    // Comes after the commit, so notices speak of a recorded result and slow deliveries hold no
    // transaction open.
    Notify(job, run);
}

// Sets a periodic job to its next run, or ends it when there is none. The caller must have
// recorded the current run already, because the runs are counted here.
void TJobRunner::FinishPeriodic(const TStoredJob& job, TDateTime scheduled, const std::string& status,
                                const std::string& message, TDateTime now)
{
    jobcalendar::TSchedule schedule;
    const std::string fault = jobcalendar::ReadSchedule(Section(job.Conditions, sectionPeriod), schedule);
    // Failed and interrupted runs count as well, so they use up a limit on the number of runs just
    // as successful ones do.
    const erpdb::TRows runs = connection_.Select("SELECT COUNT(*) FROM KVCJR WHERE JR001 = ?", {SqlText(job.Number)});
    const int runsDone = static_cast<int>(erpdb::IntOf(runs.front()[0]));
    // The anchor comes from the job's conditions and not from JB008, which is overwritten below
    // after each run, so the pattern keeps its original starting point.
    const TDateTime anchor = reportserver::ReadJobRequest(job.Conditions).RunTime;
    // An hourly job due at 02:00 whose run ends at 05:10 looks for its next time after 05:10; the
    // runs at 03:00, 04:00 and 05:00 are dropped.
    const TDateTime next =
        fault.empty() ? jobcalendar::NextRunAfter(schedule, anchor, std::max(scheduled, now), runsDone) : 0;
    const std::string stamp = DateTimeStamp(now);
    // 0 means that no run follows. The job ends as Done with the last message, or as Failed with
    // the fault when its period cannot be read.
    if (next == 0)
        connection_.Execute("UPDATE KVCJB SET JB011 = ?, JB013 = ?, JB016 = ? WHERE JB001 = ?",
                            {SqlText(fault.empty() ? Done : Failed), SqlText(stamp),
                             SqlText(fault.empty() ? message : fault), SqlText(job.Number)});
    else
        connection_.Execute("UPDATE KVCJB SET JB011 = ?, JB008 = ?, JB013 = ?, JB016 = ? WHERE JB001 = ?",
                            {SqlText(status), SqlText(DateTimeStamp(next)), SqlText(stamp), SqlText(message),
                             SqlText(job.Number)});
}

// Sends the report to the job's recipients, each over the channels chosen for them. An unreadable
// recipient list cancels all notices, while a failed delivery affects that one channel alone.
void TJobRunner::Notify(const TStoredJob& job, const TRunReport& report)
{
    std::vector<TRecipient> recipients;
    try {
        recipients = ReadRecipients(job.NotifyXml);
        CompleteRecipients(connection_, recipients, channels_.DefaultLanguage);
    } catch (const std::exception& error) {
        log_("Job " + job.Number + ": no notices: " + error.what());
        return;
    }
    const erpdb::TRows names =
        connection_.Select("SELECT MB002, MB009 FROM ADMMB WHERE MB001 = ?", {SqlText(job.Program)});
    for (const TRecipient& recipient : recipients) {
        // Each recipient gets a copy, because the program name depends on the language and must
        // not carry over to the next one.
        TRunReport run = report;
        // "ENG" takes the second column, MB009; any other language takes MB002. A program without
        // a row leaves the name as it was in the report.
        if (!names.empty())
            run.ProgramName = TextOf(names.front()[recipient.Language == "ENG" ? 1 : 0]);
        const TNotice notice = ComposeNotice(run, recipient.Language);
        // Logs a failure instead of passing it on, so a mail that cannot be sent does not stop the
        // short message or the recipients that follow.
        const auto deliver = [&](const char* channel, const std::function<void()>& send) {
            try {
                send();
            } catch (const std::exception& error) {
                log_("Job " + job.Number + ": the " + channel + " to " + recipient.Id + " failed: " + error.what());
            }
        };
        if (recipient.ToInbox)
            deliver("inbox message", [&] { PutInInbox(connection_, recipient.Id, run, notice, run.Ended); });
        if (recipient.ByMail)
            deliver("mail", [&] { SendMail(channels_.Delivery, recipient.Mail, notice); });
        // A short message carries just the subject, not the body.
        if (recipient.BySms)
            deliver("short message", [&] { SendSms(channels_.Delivery, recipient.Mobile, notice.Subject); });
    }
}

} // namespace kv::jobworker
