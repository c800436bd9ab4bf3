/*
 * Turns a submitted condition array into one KVCJB row and turns such rows back into TStoredJob.
 * Storing checks and converts the array before it opens the write transaction, so a job refused
 * for its content never waits for the table lock. The insert, the lookup and the listing share one
 * column list, and the row reader takes its values by position in that list. After storing, a job
 * is addressed by the number the insert returned.
 */
#include "erp/reportserver/JobStore.h"

#include "erp/db/Database.h"
#include "erp/reportserver/Arguments.h"
#include "erp/reportserver/JobRequest.h"
#include "erp/reportserver/VariantText.h"
#include "erp/reportserver/WriteTurns.h"
#include "platform/os/StrUtils.h"
#include "support/JobCalendar.h"

namespace kv::reportserver {

using erpdb::SqlInt;
using erpdb::SqlText;
using erpdb::TextOf;

namespace {

// Counted in characters rather than bytes, so fifteen multi-byte characters still pass.
constexpr std::size_t MaxComputerName = 15;

// The next job number, eight digits: one more than the highest so far, computed inside the
// statement that stores the job while the table is locked against other writers, so that two
// clients storing at once never take the same number. A table that has reached 99999999 gives
// "00000000", which StoreJob refuses.
const char* const NextJobNumberSql =
    "(SELECT SUBSTR(CAST(100000001 + COALESCE(MAX(CAST(JB001 AS INTEGER)), 0) AS VARCHAR(9)), 2) FROM KVCJB)";

// The order is a contract: JobOfRow reads by index, and the insert in StoreJob supplies the number
// expression for JB001 and then sixteen parameters for JB002 to JB017. A new column belongs at the
// end, together with a parameter there and an index in JobOfRow.
const char* const JobColumns =
    "JB001, JB002, JB003, JB004, JB005, JB006, JB007, JB008, JB009, JB010, JB011, JB012, JB013, JB014, JB015, "
    "JB016, JB017";

const char* InitialStatus(const TJobRequest& job, TJobSource source)
{
    // The order of the tests decides. A direct job counts as running whatever its type or mode,
    // because the client generates it itself.
    if (source == TJobSource::Direct)
        return JobStatus::Running;
    // Tested before the generation mode: a lower-case report type with mode 2 gives "5", not "0".
    if (job.Periodic())
        return JobStatus::PeriodicActive;
    // Modes 0 and 1 both end up as "1" here.
    return job.GenerationMode == GenerateAtRunTime ? JobStatus::Waiting : JobStatus::Queued;
}

TStoredJob JobOfRow(const erpdb::TValues& row)
{
    TStoredJob job;
    job.Number = TextOf(row[0]);
    job.Program = TextOf(row[1]);
    job.Company = TextOf(row[2]);
    job.User = TextOf(row[3]);
    job.Database = TextOf(row[4]);
    job.ReportType = TextOf(row[5]);
    job.GenerationMode = static_cast<int>(erpdb::IntOf(row[6]));
    job.RunTime = TextOf(row[7]);
    job.Source = TextOf(row[8]);
    job.Computer = TextOf(row[9]);
    job.Status = TextOf(row[10]);
    job.Submitted = TextOf(row[11]);
    job.Changed = TextOf(row[12]);
    // The text error alone would not say which row is damaged, so it is raised again with the job
    // number. In ListJobs one such row ends the whole listing.
    try {
        job.Conditions = VariantFromText(TextOf(row[13]));
    } catch (const EVariantTextError& error) {
        throw EReportServerError("The conditions of job " + job.Number + " cannot be read: " + error.Message());
    }
    job.NotifyXml = TextOf(row[14]);
    job.Message = TextOf(row[15]);
    job.GenerateFlags = static_cast<int>(erpdb::IntOf(row[16]));
    return job;
}

} // namespace

std::string DateTimeStamp(TDateTime value)
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, minute, second, millisecond);
    // Fixed widths with leading zeros make text order equal time order: 5 March 2024, 07:08:09.9
    // becomes "20240305070809". The first eight characters are the date alone.
    return Format("%04d%02d%02d%02d%02d%02d", year, month, day, hour, minute, second);
}

std::string StoreJob(erpdb::TConnection& connection, const Variant& conditions, TJobSource source,
                     const std::string& computer, TDateTime now)
{
    const TJobRequest job = ReadJobRequest(conditions);
    if (job.Periodic()) {
        jobcalendar::TSchedule schedule;
        // The period array is the fourth element, counted from the array's own low bound. Only the
        // fault text matters here; the parsed schedule is dropped, since the row keeps the whole
        // condition array.
        const std::string fault = jobcalendar::ReadSchedule(conditions[VarArrayLowBound(conditions, 1) + 3], schedule);
        if (!fault.empty())
            throw EReportServerError("The periodic job is refused: " + fault);
    }
    if (CharacterCount(computer) > MaxComputerName)
        throw EReportServerError("The computer name \"" + computer + "\" is longer than "
                                 + std::to_string(MaxComputerName) + " characters");
    // Converted outside the transaction, so a value that has no text form is refused before the
    // table is locked.
    const std::string storedConditions = VariantToText(conditions);
    const std::string stamp = DateTimeStamp(now);
    std::string number;
    RunWriteTransaction(connection, [&] {
        // Must come before the insert, which reads the highest number and uses it in one
        // statement.
        connection.LockForWriting("KVCJB");
        const erpdb::TRows rows = connection.Select(
            std::string("INSERT INTO KVCJB (") + JobColumns + ") VALUES (" + NextJobNumberSql
                + ", ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING JB001",
            {SqlText(job.Program), SqlText(job.Company), SqlText(job.User), SqlText(job.Database),
             SqlText(job.ReportType), SqlInt(job.GenerationMode), SqlText(DateTimeStamp(job.RunTime)),
             SqlText(source == TJobSource::Direct ? "D" : "Q"), SqlText(computer),
             SqlText(InitialStatus(job, source)), SqlText(stamp), SqlText(stamp), SqlText(storedConditions),
             SqlText(job.NotifyXml), SqlText(""), SqlInt(job.GenerateFlags)});
        // With 41 as the highest number the sum is 100000042, and cutting its first digit leaves
        // "00000042". An empty table gives "00000001".
        number = rows.empty() ? std::string() : TextOf(rows.front()[0]);
        // At 99999999 the sum is 200000000, which is cut to "00000000". Raising inside the
        // transaction keeps that row from being stored.
        if (number.size() != 8 || number == "00000000")
            throw EReportServerError("No job number is left: the job store has reached 99999999");
    });
    return number;
}

void FinishJob(erpdb::TConnection& connection, const std::string& number, const std::string& message,
               TDateTime reported)
{
    RunWriteTransaction(connection, [&] {
        // Matches by number alone, so a second report for the same job replaces the message and
        // the time of change. The time of submission in JB012 stays.
        const int changed = connection.Execute("UPDATE KVCJB SET JB011 = ?, JB013 = ?, JB016 = ? WHERE JB001 = ?",
                                               {SqlText(JobStatus::Done), SqlText(DateTimeStamp(reported)),
                                                SqlText(message), SqlText(number)});
        if (changed == 0)
            throw EReportServerError("The job \"" + number + "\" does not exist");
    });
}

std::optional<TStoredJob> FindJob(erpdb::TConnection& connection, const std::string& number)
{
    const erpdb::TRows rows =
        connection.Select(std::string("SELECT ") + JobColumns + " FROM KVCJB WHERE JB001 = ?", {SqlText(number)});
    if (rows.empty())
        return std::nullopt;
    return JobOfRow(rows.front());
}

TStoredJob ReadJob(erpdb::TConnection& connection, const std::string& number)
{
    std::optional<TStoredJob> job = FindJob(connection, number);
    if (!job)
        throw EReportServerError("The job \"" + number + "\" does not exist");
    // The move is written out because returning a dereferenced optional would copy the job with
    // its condition array.
    return std::move(*job);
}

std::vector<TStoredJob> ListJobs(erpdb::TConnection& connection, const std::string& statuses)
{
    std::string sql = std::string("SELECT ") + JobColumns + " FROM KVCJB";
    erpdb::TValues values;
    for (const char status : statuses) {
        // An empty value list marks the first status, which opens the condition. For "01" the text
        // becomes WHERE JB011 IN (?, ?), with "0" and "1" bound in that order.
        sql += values.empty() ? " WHERE JB011 IN (?" : ", ?";
        values.push_back(SqlText(std::string(1, status)));
    }
    // The bracket is closed only if the loop opened one. Numbers have a fixed width, so sorting
    // them as text is sorting them by value.
    sql += values.empty() ? " ORDER BY JB001" : ") ORDER BY JB001";
    std::vector<TStoredJob> jobs;
    connection.Prepare(sql).ForEachRow(values, [&](const erpdb::TValues& row) { jobs.push_back(JobOfRow(row)); });
    return jobs;
}

} // namespace kv::reportserver
