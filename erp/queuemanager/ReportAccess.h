#pragma once
// Which report a caller may open. OpenReport's one argument is the array
//
//     [[job number, run id, job user, host value], user, design]
//
// where the run id is the first eight characters of the job number followed by a four-digit run
// sequence ("000000120001"),
// the host value is the integer the host environment gives the form, and design asks for the
// design side as well. Only the job's own user may open its runs: the user and the descriptor's
// job user must both be the job's. The run's files are looked up by the run id in the output
// folder, so nothing but a job number and four digits reaches a path.
#include "erp/queuemanager/JobCatalogue.h"
#include "erp/queuemanager/ReportDocument.h"
#include "erp/queuemanager/ViewerTexts.h"
#include "platform/ole/Variant.h"
#include "platform/os/Exception.h"

#include <string>

namespace kv::erpdb {
class TConnection;
}

namespace kv::queuemanager {

/// Why a report was not opened; the numbers are OpenReport's results.
enum class TOpenFailure {
    BadArgument = 1,
    NoSuchJob = 2,
    ForeignJob = 3,
    MissingOutput = 4,
    MalformedOutput = 5,
    Unavailable = 6,
};

/// A refused opening with the message for the user, in the interface language.
class EOpenRefused : public Exception {
public:
    EOpenRefused(TOpenFailure failure, const std::string& message) : Exception(message), failure_(failure) {}
    std::string ClassName() const override { return "EOpenRefused"; }
    TOpenFailure Failure() const { return failure_; }

private:
    TOpenFailure failure_;
};

struct TOpenRequest {
    std::string JobNumber;
    std::string Sequence;
    std::string JobUser;
    std::string User;
    bool Design = false;
};

/// Reads OpenReport's argument. Raises EOpenRefused (BadArgument) naming what is wrong.
TOpenRequest ReadOpenRequest(const Variant& argument, TViewerLanguage language);

/// A run opened for viewing.
struct TOpenedRun {
    TJobInfo Job;
    std::string Sequence;
    std::string RunId() const { return Job.Number + Sequence; }
    TReportDocument Document;
};

/// Opens a run of a job for the user. Raises EOpenRefused: NoSuchJob for a number no job has,
/// ForeignJob when the job belongs to another user (or jobUser is not the job's),
/// MissingOutput when the run has no files, MalformedOutput when they cannot be read as a
/// report.
TOpenedRun OpenRun(erpdb::TConnection& connection, const std::string& jobNumber, const std::string& sequence,
                   const std::string& jobUser, const std::string& user, TViewerLanguage language);

} // namespace kv::queuemanager
