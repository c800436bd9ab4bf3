/*
 * Narrows the report server's stored jobs to those of the session's user. Both public functions
 * first recognise the call by its program id and operation and leave other calls alone.
 * CheckJobOwner belongs before the call and looks up the job's owner through the object itself;
 * OwnJobsOnly belongs after it and filters the answer.
 */
#include "erp/appserver/SessionJobs.h"

#include "erp/reportserver/ReportCounter.h"
#include "platform/ole/Dispatch.h"
#include "platform/os/StrUtils.h"

#include <optional>

namespace kv::appserver {

namespace {

// The places in a row of ListJobs.
constexpr int JobNumberColumn = 0;
constexpr int JobUserColumn = 3;

bool IsReportServerCall(const std::string& progId, const std::string& operation, const char* name)
{
    return SameText(progId, reportserver::ReportCounterProgId) && SameText(operation, name);
}

// A row of another shape, or one too short for the column, gives an empty string instead of an
// error.
std::string Column(const Variant& row, int column)
{
    if (VarArrayDimCount(row) != 1 || column < VarArrayLowBound(row, 1) || column > VarArrayHighBound(row, 1))
        return {};
    return VarToStr(Variant(row[column]));
}

// An answer that is not a one-dimensional array counts as having no rows. The array's own bounds
// are used, so it need not start at 0.
std::vector<Variant> Rows(const Variant& answer)
{
    std::vector<Variant> rows;
    if (VarArrayDimCount(answer) != 1)
        return rows;
    for (int i = VarArrayLowBound(answer, 1); i <= VarArrayHighBound(answer, 1); ++i)
        rows.emplace_back(answer[i]);
    return rows;
}

// The user of the stored job, or nothing when there is no such job.
std::optional<std::string> JobUser(const DispatchPtr& object, const std::string& job)
{
    std::vector<Variant> args = {Variant(u"")};
    for (const Variant& row : Rows(object->Invoke("ListJobs", args)))
        if (Column(row, JobNumberColumn) == job)
            return Column(row, JobUserColumn);
    return std::nullopt;
}

} // namespace

void CheckJobOwner(const DispatchPtr& object, const std::string& progId, const std::string& operation,
                   const std::vector<Variant>& args, const std::string& sessionUser)
{
    if (!IsReportServerCall(progId, operation, "UpdateStatus1") || args.empty() || !args[0].IsString())
        return;
    const std::string job = Trim(VarToStr(args[0]));
    const std::optional<std::string> user = JobUser(object, job);
    // A job that is not in the list has no owner to compare with, so the call goes on to the
    // server object.
    if (user && *user != sessionUser)
        throw EForeignUserError(operation + " names the job " + job + " of the user \"" + *user
                                + "\", but this session belongs to \"" + sessionUser + "\"");
}

Variant OwnJobsOnly(const std::string& progId, const std::string& operation, const Variant& answer,
                    const std::string& sessionUser)
{
    if (!IsReportServerCall(progId, operation, "ListJobs") || VarArrayDimCount(answer) != 1)
        return answer;
    // For a session of A, rows of A, B and A become an array of two; with no row of its own, the
    // session gets an empty array.
    std::vector<Variant> own;
    for (const Variant& row : Rows(answer))
        if (Column(row, JobUserColumn) == sessionUser)
            own.push_back(row);
    return VarArrayOf(std::move(own));
}

} // namespace kv::appserver
