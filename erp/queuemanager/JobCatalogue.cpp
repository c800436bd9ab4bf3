/*
 * Reads jobs (KVCJB) and their runs (KVCJR) into plain structures, and finds the condition values
 * a run used. FindJob loads one job by number and UserJobs loads a user's jobs, both with runs
 * attached in sequence order. RunConditionValues is a separate query, so listing jobs does not
 * load or decode stored conditions.
 */
#include "erp/queuemanager/JobCatalogue.h"

#include "erp/db/Database.h"
#include "erp/reportserver/VariantText.h"
#include "platform/os/Exception.h"

#include <map>

namespace kv::queuemanager {

namespace {

using erpdb::SqlText;
using erpdb::TextOf;

// JobOfRow reads these by position, not by column number: JB009 is row[6] and JB016 is row[10]. A
// column added or moved here must be matched there.
const char* const JobColumns = "JB001, JB002, JB003, JB004, JB005, JB006, JB009, JB011, JB012, JB013, JB016";

TJobInfo JobOfRow(const erpdb::TValues& row)
{
    TJobInfo job;
    job.Number = TextOf(row[0]);
    job.Program = TextOf(row[1]);
    job.Company = TextOf(row[2]);
    job.User = TextOf(row[3]);
    job.Database = TextOf(row[4]);
    job.ReportType = TextOf(row[5]);
    job.Source = TextOf(row[6]);
    job.Status = TextOf(row[7]);
    job.Submitted = TextOf(row[8]);
    job.Changed = TextOf(row[9]);
    job.Message = TextOf(row[10]);
    return job;
}

TJobRun RunOfRow(const erpdb::TValues& row)
{
    // row[0] is the job number, which UserJobs uses to find the job; the run itself starts at
    // row[1].
    return {TextOf(row[1]), TextOf(row[2]), TextOf(row[3]), TextOf(row[4]), TextOf(row[5])};
}

// The section of condition values (element 2) of a stored condition array.
Variant ConditionSection(const Variant& conditions)
{
    // Index 2 must lie within the array's bounds before it is read.
    if (!conditions.IsArray() || VarArrayLowBound(conditions, 1) > 2 || VarArrayHighBound(conditions, 1) < 2)
        throw Exception("The stored conditions hold no condition values");
    return conditions[2];
}

} // namespace

std::optional<TJobInfo> FindJob(erpdb::TConnection& connection, const std::string& number)
{
    const erpdb::TRows jobs =
        connection.Select(std::string("SELECT ") + JobColumns + " FROM KVCJB WHERE JB001 = ?", {SqlText(number)});
    if (jobs.empty())
        return std::nullopt;
    TJobInfo job = JobOfRow(jobs.front());
    // A job without runs is still returned, with Runs empty.
    for (const erpdb::TValues& row : connection.Select(
             "SELECT JR001, JR002, JR003, JR004, JR005, JR006 FROM KVCJR WHERE JR001 = ? ORDER BY JR002",
             {SqlText(number)}))
        job.Runs.push_back(RunOfRow(row));
    return job;
}

std::vector<TJobInfo> UserJobs(erpdb::TConnection& connection, const std::string& user)
{
    std::vector<TJobInfo> jobs;
    // Maps a job number to its index in jobs. An index stays valid while the vector grows, where a
    // pointer to an element would not.
    std::map<std::string, std::size_t> byNumber;
    for (const erpdb::TValues& row : connection.Select(
             std::string("SELECT ") + JobColumns + " FROM KVCJB WHERE JB004 = ? ORDER BY JB001 DESC", {SqlText(user)})) {
        jobs.push_back(JobOfRow(row));
        byNumber[jobs.back().Number] = jobs.size() - 1;
    }
    // One query fetches the runs of all the user's jobs, instead of one query per job. Its order
    // by sequence within a job is the order in which Runs is filled, whatever the order of the
    // jobs.
    for (const erpdb::TValues& row : connection.Select(
             "SELECT JR001, JR002, JR003, JR004, JR005, JR006 FROM KVCJR WHERE JR001 IN "
             "(SELECT JB001 FROM KVCJB WHERE JB004 = ?) ORDER BY JR001, JR002",
             {SqlText(user)})) {
        const auto found = byNumber.find(TextOf(row[0]));
        // A run whose job is not in the first result, such as one submitted between the two
        // queries, is passed over.
        if (found != byNumber.end())
            jobs[found->second].Runs.push_back(RunOfRow(row));
    }
    return jobs;
}

Variant RunConditionValues(erpdb::TConnection& connection, const std::string& number, const std::string& sequence)
{
    try {
        const erpdb::TRows runs = connection.Select("SELECT JR008 FROM KVCJR WHERE JR001 = ? AND JR002 = ?",
                                                    {SqlText(number), SqlText(sequence)});
        // The run's own conditions come first and are returned whole. When the run is not found or
        // has none stored, the job's are used, and there the values are only one section of a
        // larger array.
        if (!runs.empty() && !TextOf(runs.front()[0]).empty())
            return reportserver::VariantFromText(TextOf(runs.front()[0]));
        const erpdb::TRows jobs = connection.Select("SELECT JB014 FROM KVCJB WHERE JB001 = ?", {SqlText(number)});
        if (jobs.empty())
            throw Exception("The job does not exist");
        return ConditionSection(reportserver::VariantFromText(TextOf(jobs.front()[0])));
    } catch (const std::exception& error) {
        // Also wraps the exceptions raised above, so an unknown job 15 gives "The conditions of
        // job 15 cannot be read: The job does not exist".
        throw Exception("The conditions of job " + number + " cannot be read: " + error.what());
    }
}

std::string JobStatusName(const std::string& status, bool english)
{
    static const std::map<std::string, std::pair<const char*, const char*>> names = {
        {"0", {"等待", "Waiting"}},  {"1", {"排队中", "Queued"}},          {"2", {"执行中", "Running"}},
        {"3", {"完成", "Done"}},     {"4", {"失败", "Failed"}},            {"5", {"周期执行中", "Periodic"}},
        {"9", {"已取消", "Cancelled"}},
    };
    const auto found = names.find(status);
    // A code without a name, such as "7", is shown as it is.
    if (found == names.end())
        return status;
    return english ? found->second.second : found->second.first;
}

} // namespace kv::queuemanager
