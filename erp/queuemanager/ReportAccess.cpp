/*
 * Checks an open request in two steps and loads the run it names. ReadOpenRequest takes the
 * late-bound argument apart and checks its shape and types without touching the database. OpenRun
 * then looks the job up, compares its owner, checks the sequence and only after that reads the
 * report files, so a refused caller causes no file access. Both signal a refusal by throwing
 * EOpenRefused with a failure number and a message already in the caller's language. Other
 * exceptions, such as a failing database, pass through unchanged.
 */
#include "erp/queuemanager/ReportAccess.h"

#include "erp/common/ReportOutput.h"
#include "platform/os/StrUtils.h"

#include <algorithm>
#include <cctype>

namespace kv::queuemanager {

namespace {

// A run id is these two parts joined, 8 + 4 = 12 characters.
constexpr std::size_t JobNumberLength = 8;
constexpr std::size_t SequenceLength = 4;

const TViewerText BadArgumentText{"开启报表的参数不正确：%1", "The report cannot be opened: %1"};
const TViewerText NoSuchJobText{"作业 %1 不存在，无法开启报表。", "Job %1 does not exist. Its report cannot be opened."};
const TViewerText ForeignJobText{"作业 %1 不属于用户 %2，无法开启报表。",
                                 "Job %1 does not belong to user %2. Its report cannot be opened."};
const TViewerText MissingOutputText{"作业 %1 的报表文件不存在（作业状态：%2）。",
                                    "The report file of job %1 does not exist (job status: %2)."};
const TViewerText MalformedOutputText{"作业 %1 的报表文件无法读取：%2", "The report file of job %1 cannot be read: %2"};

// An empty text does not count as digits. The characters are taken as unsigned because isdigit is
// undefined for negative values, which bytes of non-ASCII text would otherwise give.
bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Trims the text, so padding around a user name or number does not make the later exact
// comparisons fail.
std::string RequireText(const Variant& value, const char* what, TViewerLanguage language)
{
    if (!value.IsString())
        throw EOpenRefused(TOpenFailure::BadArgument,
                           ViewerString(BadArgumentText, language, std::string(what) + " is not a text"));
    return Trim(VarToStr(value));
}

// The elements of a one-dimensional array that has at least `count` of them from 0.
std::vector<Variant> RequireArray(const Variant& value, int count, const char* what, TViewerLanguage language)
{
    // The array test comes first because dimensions and bounds mean something only for an array.
    // For a count of 3 the high bound must be at least 2; a longer array passes and its further
    // elements are not read.
    if (!value.IsArray() || VarArrayDimCount(value) != 1 || VarArrayLowBound(value, 1) != 0
        || VarArrayHighBound(value, 1) < count - 1)
        throw EOpenRefused(TOpenFailure::BadArgument,
                           ViewerString(BadArgumentText, language,
                                        std::string(what) + " is not an array of " + std::to_string(count)
                                            + " elements from 0"));
    std::vector<Variant> elements;
    for (int i = 0; i < count; ++i)
        elements.push_back(value[i]);
    return elements;
}

} // namespace

TOpenRequest ReadOpenRequest(const Variant& argument, TViewerLanguage language)
{
    const std::vector<Variant> parts = RequireArray(argument, 3, "The argument", language);
    // Three elements are enough here: the host value that may follow them is not read.
    const std::vector<Variant> descriptor = RequireArray(parts[0], 3, "The job descriptor", language);
    TOpenRequest request;
    request.JobNumber = RequireText(descriptor[0], "The job number", language);
    const std::string runId = RequireText(descriptor[1], "The run id", language);
    request.JobUser = RequireText(descriptor[2], "The job's user", language);
    request.User = RequireText(parts[1], "The user", language);
    if (!parts[2].IsBoolean())
        throw EOpenRefused(TOpenFailure::BadArgument,
                           ViewerString(BadArgumentText, language, "The design flag is not a Boolean"));
    request.Design = parts[2].AsBoolean();
    // The job number's own form is not checked here. A number shorter than eight characters is its
    // own prefix, so the run id is measured against that; OpenRun later refuses such a number as
    // an unknown job.
    const std::string prefix = request.JobNumber.substr(0, JobNumberLength);
    // For job number "00000012" the run id "000000120001" passes: 12 characters, the same first
    // eight, then the digits "0001". The length is tested first, so the last substr starts within
    // the text.
    if (runId.size() != prefix.size() + SequenceLength || runId.compare(0, prefix.size(), prefix) != 0
        || !AllDigits(runId.substr(prefix.size())))
        throw EOpenRefused(TOpenFailure::BadArgument,
                           ViewerString(BadArgumentText, language,
                                        "The run id \"" + runId + "\" is not the job number and four digits"));
    request.Sequence = runId.substr(prefix.size());
    return request;
}

TOpenedRun OpenRun(erpdb::TConnection& connection, const std::string& jobNumber, const std::string& sequence,
                   const std::string& jobUser, const std::string& user, TViewerLanguage language)
{
    std::optional<TJobInfo> job;
    // A number of the wrong form skips the query and is answered like a number no job has.
    if (jobNumber.size() == JobNumberLength && AllDigits(jobNumber))
        job = FindJob(connection, jobNumber);
    if (!job)
        throw EOpenRefused(TOpenFailure::NoSuchJob, ViewerString(NoSuchJobText, language, jobNumber));
    // Both names must equal the job's owner exactly. This comes before the sequence and the files
    // are looked at, so another user gets the same refusal whatever run is asked for.
    if (job->User != user || jobUser != user)
        throw EOpenRefused(TOpenFailure::ForeignJob, ViewerString(ForeignJobText, language, jobNumber, user));
    // Checked again although ReadOpenRequest did so, because the viewer's job list calls OpenRun
    // directly and the sequence becomes part of a file name below.
    if (sequence.size() != SequenceLength || !AllDigits(sequence))
        throw EOpenRefused(TOpenFailure::BadArgument,
                           ViewerString(BadArgumentText, language, "The run sequence \"" + sequence + "\" is not four digits"));

    TOpenedRun run;
    run.Job = *job;
    run.Sequence = sequence;
    // EReportMissing derives from EReportOutputError, so its handler has to stand first or a
    // missing file would be reported as a malformed one.
    try {
        run.Document = ReadReportDocument(erp::ReportOutputFolder(connection), run.RunId());
    } catch (const EReportMissing&) {
        // The message tells the status of the run asked for; when the job has no stored run with
        // this sequence, the status of the job itself stands in.
        std::string status = job->Status;
        for (const TJobRun& stored : job->Runs)
            if (stored.Sequence == sequence)
                status = stored.Status;
        throw EOpenRefused(TOpenFailure::MissingOutput,
                           ViewerString(MissingOutputText, language, run.RunId(),
                                        JobStatusName(status, language == TViewerLanguage::Eng)));
    } catch (const EReportOutputError& error) {
        throw EOpenRefused(TOpenFailure::MalformedOutput,
                           ViewerString(MalformedOutputText, language, run.RunId(), error.what()));
    }
    return run;
}

} // namespace kv::queuemanager
