/*
 * Answers a report client's calls by name: each handler checks its Variant arguments and passes
 * the work to the job store, the plan store or the rights lookup. Failures reach the client in
 * three ways: as an exception, as a reason text, or as the job number "ERROR". In each of these
 * the reason is also kept in lastError_, which ErrorDescript returns. Reading plans takes two
 * calls in order, since LoadTable only remembers the owner that the plan provider uses later. All
 * database work shares one connection, opened at first need.
 */
#include "erp/reportserver/ReportCounter.h"

#include "erp/db/Database.h"
#include "erp/reportserver/Arguments.h"
#include "erp/reportserver/JobStore.h"
#include "erp/reportserver/PlanStore.h"
#include "erp/reportserver/UserPower.h"
#include "platform/os/StrUtils.h"
#include "platform/text/CodePage.h"
#include "support/AlertLog.h"

#include <exception>

namespace kv::reportserver {

namespace {

// Cannot be mistaken for a real job, whose number is eight digits. Clients may also send it back,
// and updateStatus1 accepts it.
const char* const FailedJobNumber = "ERROR";
const char* const PlanProvider = "pvdConSave";

// Texts are UTF-8 inside the server and leave it as UTF-16.
Variant Wide(const std::string& text)
{
    return Variant(Utf8ToUtf16(text));
}

// The client shows the reason as one argument of a coded message, whose arguments are
// separated by ";".
std::string ReasonText(const std::exception& error)
{
    return StringReplace(error.what(), ";", ",", rfReplaceAll);
}

// The argument what goes in front of each element's description, so that an error tells the old
// key from the new one in changeConName.
TPlanKey PlanKeyOf(const Variant& key, const std::string& what)
{
    const std::vector<Variant> parts = RequireElements(key, {0, 2}, what);
    return {RequireText(parts[0], what + ", element 0 (plan name)"),
            RequireText(parts[1], what + ", element 1 (user)"),
            RequireText(parts[2], what + ", element 2 (program)")};
}

TDateTime RequireDate(const Variant& value, const std::string& what)
{
    // Only a real date value is accepted; a date written as text is refused, not converted.
    if (!value.IsDate())
        throw EReportServerError(what + " must be a date, but is " + VarTypeName(value.VarType()));
    return value.AsDate();
}

Variant JobRow(const TStoredJob& job)
{
    // Clients read these seventeen elements by position, in the column order of the job store. The
    // mode and the flags stay integers and the conditions stay an array; the rest are texts.
    return VarArrayOf({Wide(job.Number), Wide(job.Program), Wide(job.Company), Wide(job.User), Wide(job.Database),
                       Wide(job.ReportType), job.GenerationMode, Wide(job.RunTime), Wide(job.Source),
                       Wide(job.Computer), Wide(job.Status), Wide(job.Submitted), Wide(job.Changed), job.Conditions,
                       Wide(job.NotifyXml), Wide(job.Message), job.GenerateFlags});
}

} // namespace

// Returns whatever the work returns, so it serves both handlers that give a Variant and the
// provider that gives a data packet.
template <class F>
auto TReportCounter::recorded(F work) -> decltype(work())
{
    try {
        return work();
    } catch (const std::exception& error) {
        lastError_ = ReasonText(error);
        // Rethrows the original exception with its type; only the remembered copy has its
        // semicolons replaced.
        throw;
    }
}

// For calls whose result is the error text itself: an empty text means success, and no standard
// exception gets out.
template <class F>
Variant TReportCounter::answeredWithReason(F work)
{
    try {
        work();
        return Wide("");
    } catch (const std::exception& error) {
        lastError_ = ReasonText(error);
        return Wide(lastError_);
    }
}

TReportCounter::TReportCounter(TConnectionOpener openConnection, TJobQueuedHook jobQueued)
    : TRemoteDataModule(ReportCounterProgId), openConnection_(std::move(openConnection)),
      jobQueued_(std::move(jobQueued))
{
    // The last argument is the number of parameters. It must cover the highest index the handler
    // reads from args, as the handlers do not check the size themselves.
    AddMethod("Request", &TReportCounter::request, 1);
    AddMethod("Request1", &TReportCounter::request1, 2);
    AddMethod("ErrorDescript", &TReportCounter::errorDescript, 0);
    AddMethod("UpdateStatus1", &TReportCounter::updateStatus1, 3);
    AddMethod("GetPower", &TReportCounter::getPower, 1);
    AddMethod("SQLType", &TReportCounter::sqlType, 0);
    AddMethod("InsertConTable", &TReportCounter::insertConTable, 1);
    AddMethod("LoadTable", &TReportCounter::loadTable, 1);
    AddMethod("DeleteConTable", &TReportCounter::deleteConTable, 1);
    AddMethod("ChangeConName", &TReportCounter::changeConName, 2);
    AddMethod("ListJobs", &TReportCounter::listJobs, 1);
    // The owner is read when the provider runs, not when it is registered, so the latest LoadTable
    // decides whose plans come back.
    ExportProvider(PlanProvider, [this] {
        return recorded([&] { return PlanRecords(connection(), planCreator_, planProgramme_); });
    });
}

TReportCounter::~TReportCounter() = default;

erpdb::TConnection& TReportCounter::connection()
{
    // If opening fails, connection_ stays empty and the next call tries again. Callers ask for the
    // connection inside their guarded block, so that such a failure is recorded too.
    if (!connection_)
        connection_ = openConnection_();
    return *connection_;
}

Variant TReportCounter::submit(const Variant& conditions, bool direct, const std::string& computer)
{
    // Covers opening the connection as well as storing, so either failure gives the client "ERROR"
    // and leaves the reason for ErrorDescript.
    try {
        return Wide(StoreJob(connection(), conditions, direct ? TJobSource::Direct : TJobSource::Queue, computer,
                             Now()));
    } catch (const std::exception& error) {
        lastError_ = ReasonText(error);
        return Wide(FailedJobNumber);
    }
}

Variant TReportCounter::request(std::vector<Variant>& args)
{
    const Variant number = submit(args[0], false, "");
    // The hook may be unset. It runs only after StoreJob has returned, when the worker can already
    // find the row.
    if (jobQueued_ && !SameText(VarToStr(number), FailedJobNumber)) {
        try {
            jobQueued_();
        } catch (const std::exception& error) {
            // The job is stored by now, so the client still gets its number. The failure goes to
            // the alert log and not to lastError_, because the request itself succeeded.
            WriteAlertLog(std::string("The job worker was not started for job ") + VarToStr(number) + ": " + error.what());
        }
    }
    return number;
}

Variant TReportCounter::request1(std::vector<Variant>& args)
{
    std::string computer;
    // This argument is read before submit and its guard, so it needs a guard of its own that gives
    // the same answer.
    try {
        computer = RequireText(args[1], "The computer name");
    } catch (const std::exception& error) {
        lastError_ = ReasonText(error);
        return Wide(FailedJobNumber);
    }
    // No hook follows, because the worker does not run direct jobs.
    return submit(args[0], true, computer);
}

Variant TReportCounter::errorDescript(std::vector<Variant>&)
{
    // A later success does not clear the text, so it means something only right after a call that
    // failed.
    return Wide(lastError_);
}

Variant TReportCounter::updateStatus1(std::vector<Variant>& args)
{
    return recorded([&] {
        const std::string job = RequireText(args[0], "The job number");
        // A client may report on a job that was never stored. There is no row to finish, so the
        // call ends quietly before the message and the date are looked at.
        if (SameText(job, FailedJobNumber))
            return Variant();
        const std::string message = OptionalText(args[1], "The message");
        FinishJob(connection(), job, message, RequireDate(args[2], "The date and time"));
        return Variant();
    });
}

Variant TReportCounter::getPower(std::vector<Variant>& args)
{
    return recorded([&] {
        const std::vector<Variant> request = RequireElements(args[0], {0, 3}, "The rights request");
        RequireText(request[0], "The rights request, element 0 (database)");
        const std::string user = RequireCode(request[1], "The rights request, element 1 (user)", 20);
        const std::string program = RequireCode(request[2], "The rights request, element 2 (program)", 10);
        // The stamp has fourteen characters; the first eight are today's date, as in "20240305".
        return UserPower(connection(), user, program, DateTimeStamp(Now()).substr(0, 8));
    });
}

Variant TReportCounter::sqlType(std::vector<Variant>&)
{
    // The client gets 0 for SQLite and 1 for any other engine.
    return recorded([&] { return Variant(connection().Engine() == erpdb::TEngine::SQLite ? 0 : 1); });
}

Variant TReportCounter::insertConTable(std::vector<Variant>& args)
{
    return answeredWithReason([&] {
        const std::vector<Variant> parts = RequireElements(args[0], {0, 6}, "The plan");
        TPlan plan;
        // The date sits between user and program in this array, so the program is element 3 and
        // PlanKeyOf, which expects it at 2, does not fit.
        plan.Key = {RequireText(parts[0], "The plan, element 0 (name)"),
                    RequireText(parts[1], "The plan, element 1 (user)"),
                    RequireText(parts[3], "The plan, element 3 (program)")};
        plan.CreateDate = RequireText(parts[2], "The plan, element 2 (date)");
        plan.Structure = RequireText(parts[4], "The plan, element 4 (structure)");
        plan.Values = RequireText(parts[5], "The plan, element 5 (values)");
        // Numbers are not taken for a flag: a 1 is refused, so an existing plan is replaced only
        // on an explicit True.
        if (!parts[6].IsBoolean())
            throw EReportServerError("The plan, element 6 (replace flag) must be a Boolean, but is "
                                     + VarTypeName(parts[6].VarType()));
        SavePlan(connection(), plan, parts[6].AsBoolean());
    });
}

Variant TReportCounter::loadTable(std::vector<Variant>& args)
{
    return recorded([&] {
        const std::vector<Variant> parts = RequireElements(args[0], {0, 1}, "The plan owner");
        // Nothing is read from the database here; the provider does that when it runs.
        planCreator_ = RequireText(parts[0], "The plan owner, element 0 (user)");
        planProgramme_ = RequireText(parts[1], "The plan owner, element 1 (program)");
        return Variant();
    });
}

Variant TReportCounter::deleteConTable(std::vector<Variant>& args)
{
    return answeredWithReason([&] { DeletePlan(connection(), PlanKeyOf(args[0], "The plan")); });
}

Variant TReportCounter::changeConName(std::vector<Variant>& args)
{
    return answeredWithReason([&] {
        const TPlanKey from = PlanKeyOf(args[0], "The old plan key");
        const TPlanKey to = PlanKeyOf(args[1], "The new plan key");
        // The client sends two whole keys, but only the name may differ. Without this test a
        // changed user or program would be dropped silently, as RenamePlan receives just the new
        // name.
        if (to.Creator != from.Creator || to.Programme != from.Programme)
            throw EReportServerError("A plan keeps its user and program when it is renamed");
        RenamePlan(connection(), from, to.Name);
    });
}

Variant TReportCounter::listJobs(std::vector<Variant>& args)
{
    return recorded([&] {
        std::vector<Variant> rows;
        // The rows are collected first, so a job whose conditions cannot be read makes the whole
        // call fail instead of giving a shortened list.
        for (const TStoredJob& job : ListJobs(connection(), OptionalText(args[0], "The statuses")))
            rows.push_back(JobRow(job));
        return VarArrayOf(std::move(rows));
    });
}

} // namespace kv::reportserver
