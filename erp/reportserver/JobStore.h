#pragma once
// The job store (KVCJB): jobs as Request and Request1 hand them in, their completion as the
// client reports it with UpdateStatus1, and the listing a job worker or viewer reads.
//
// A job number is eight digits, counted up from "00000001" across the installation; the
// statement that stores a job takes the next one, so two servers submitting at once never get
// the same number. The condition array is kept as VariantText (JB014). Jobs are stored and
// finished in write transactions that take their turn (WriteTurns.h), so many sessions of one
// server submitting at once on SQLite all get their jobs stored.
#include "platform/ole/Variant.h"

#include <optional>
#include <string>
#include <vector>

namespace kv::erpdb {
class TConnection;
}

namespace kv::reportserver {

/// Job states (JB011).
namespace JobStatus {
inline constexpr const char* Waiting = "0";        // for its run time
inline constexpr const char* Queued = "1";         // for the next free worker
inline constexpr const char* Running = "2";
inline constexpr const char* Done = "3";
inline constexpr const char* Failed = "4";
inline constexpr const char* PeriodicActive = "5";
inline constexpr const char* Cancelled = "9";
} // namespace JobStatus

/// How a job came in (JB009).
enum class TJobSource {
    /// Request: a background job the job worker runs.
    Queue,
    /// Request1: a job the client generates itself at once; the worker leaves it alone.
    Direct
};

/// One stored job (a KVCJB row) with its condition array read back.
struct TStoredJob {
    std::string Number;
    std::string Program;
    std::string Company;
    std::string User;
    std::string Database;
    std::string ReportType;
    int GenerationMode = 0;
    std::string RunTime; // "YYYYMMDDHHMMSS"
    std::string Source;  // "Q" or "D"
    std::string Computer;
    std::string Status;
    std::string Submitted; // "YYYYMMDDHHMMSS"
    std::string Changed;   // "YYYYMMDDHHMMSS"
    Variant Conditions;
    std::string NotifyXml;
    std::string Message;
    int GenerateFlags = 0;
};

/// A date and time as "YYYYMMDDHHMMSS" (the seconds cut, not rounded).
std::string DateTimeStamp(TDateTime value);

/// Stores the job the condition array describes, in one transaction, and returns its number.
/// A queued job starts "1" (queued), one for its run time "0" (waiting), a periodic one "5"
/// (periodic active), a direct one "2" (running). Raises EReportServerError for a malformed
/// array, a periodic job whose period array names no run that can come (ReadSchedule of
/// support/JobCalendar.h tells why), or a computer name longer than 15 characters, EVariantTextError for a value that
/// cannot be stored, EDatabaseError when it cannot be written; nothing is stored then.
std::string StoreJob(erpdb::TConnection& connection, const Variant& conditions, TJobSource source,
                     const std::string& computer, TDateTime now);

/// Marks the job done ("3") with the client's last message and the time it reported.
/// Raises EReportServerError when the job does not exist.
void FinishJob(erpdb::TConnection& connection, const std::string& number, const std::string& message,
               TDateTime reported);

/// The job of that number; none when there is no such job.
std::optional<TStoredJob> FindJob(erpdb::TConnection& connection, const std::string& number);
/// The job of that number. Raises EReportServerError when there is none or its stored
/// conditions cannot be read.
TStoredJob ReadJob(erpdb::TConnection& connection, const std::string& number);

/// The jobs whose status is one of the characters of statuses (every job for ""), by number.
/// Raises EReportServerError naming the job whose stored conditions cannot be read.
std::vector<TStoredJob> ListJobs(erpdb::TConnection& connection, const std::string& statuses);

} // namespace kv::reportserver
