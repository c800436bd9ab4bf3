/*
 * Reads the nested variant array that describes a job into a TJobRequest, refusing it with
 * EReportServerError at the first thing that does not fit. The outer shape is checked first, then
 * the environment, whose entry 3 fixes the size of the condition arrays, and only then are the
 * job's fields read. The report type read there decides whether the two period elements must be
 * present. A caller therefore gets either a completely checked job or an exception, never a partly
 * filled one.
 */
#include "erp/reportserver/JobRequest.h"

#include "erp/reportserver/Arguments.h"
#include "platform/os/StrUtils.h"

#include <limits>
#include <utility>

namespace kv::reportserver {

namespace {

// The environment entries a job is read from.
enum TEnvironmentEntry {
    // The values are positions in the environment array, which counts from 1, so renumbering them
    // changes what callers must send.
    envProgram = 1, envCount = 2, envConditionCount = 3, envCompany = 4, envUser = 5, envDatabase = 6,
    envReportType = 9, envGenerationMode = 10, envRunTime = 11, envNotifyXml = 12, envGenerateFlags = 13
};

// Options forms fill the environment up to entry 12, report forms up to 14.
constexpr int LeastEnvironmentEntries = envNotifyXml;

std::string EntryName(int entry, const char* meaning)
{
    return "Environment entry " + std::to_string(entry) + " (" + meaning + ")";
}

// Returns the environment once entries 1 to 12 are known to exist, so ReadJobRequest may index
// those without further checks. Entry 2 must repeat the array's upper bound: an array of 1 to 14
// has to hold 14 there.
Variant RequireEnvironment(const Variant& conditions)
{
    const Variant& environment = conditions[0];
    const VarArrayBound bounds = RequireVector(environment, "The environment (element 0)");
    if (bounds.Low != 1 || bounds.High < LeastEnvironmentEntries)
        throw EReportServerError("The environment (element 0) must have bounds 1 to at least "
                                 + std::to_string(LeastEnvironmentEntries) + ", but has " + BoundsText(bounds));
    const int count = RequireInteger(environment[envCount], EntryName(envCount, "number of entries"), 0, bounds.High);
    // The range check above has already refused a larger count; this one catches a smaller.
    if (count != bounds.High)
        throw EReportServerError(EntryName(envCount, "number of entries") + " is " + std::to_string(count)
                                 + ", but the environment has " + std::to_string(bounds.High));
    return environment;
}

// The condition texts and values hold one entry per condition, from 1.
void RequireSections(const Variant& conditions, int conditionCount)
{
    // Three conditions need bounds 1 to 3 in both arrays; a job without conditions needs the empty
    // bounds 1 to 0.
    const VarArrayBound expected{1, conditionCount};
    for (const auto& [element, name] : {std::pair{1, "The condition texts (element 1)"},
                                        std::pair{2, "The condition values (element 2)"}}) {
        const VarArrayBound bounds = RequireVector(conditions[element], name);
        if (bounds != expected)
            throw EReportServerError(std::string(name) + " must have bounds " + BoundsText(expected)
                                     + " as environment entry 3 says, but has " + BoundsText(bounds));
    }
}

// Checks shapes only; the elements themselves are not copied into the job.
void RequirePeriodElements(const Variant& conditions)
{
    RequireElements(conditions[3], {0, 3}, "The period array (element 3)");
    const VarArrayBound bounds = RequireVector(conditions[4], "The dynamic-field array (element 4)");
    // An upper bound of at least 0 ensures that entry 0, read next, exists.
    if (bounds.Low != 0 || bounds.High < 0)
        throw EReportServerError("The dynamic-field array (element 4) must have bounds from 0, but has "
                                 + BoundsText(bounds));
    // Entry 0 holds the count and the fields follow it, so two fields need bounds 0 to 2, and none
    // needs 0 to 0.
    const int count = RequireInteger(conditions[4][0], "The number of dynamic fields (element 4, entry 0)", 0,
                                     bounds.High);
    if (count != bounds.High)
        throw EReportServerError("The number of dynamic fields (element 4, entry 0) is " + std::to_string(count)
                                 + ", but the array holds " + std::to_string(bounds.High));
}

TDateTime RequireDateTime(const Variant& value, const std::string& what)
{
    if (!value.IsDate())
        throw EReportServerError(what + " must be a date, but is " + VarTypeName(value.VarType()));
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(value.AsDate(), year, month, day);
    // A decoded year of 0 is taken as the sign of a value outside the calendar's range.
    if (year == 0)
        throw EReportServerError(what + " is not a date of the years 1 to 9999");
    return value.AsDate();
}

} // namespace

bool TJobRequest::Periodic() const
{
    // A lower-case letter in the report type marks a periodic job: "a1" differs from its
    // upper-case form "A1" and is periodic, while "A1" is not. Digits have no case and decide
    // nothing.
    return ReportType != UpperCase(ReportType);
}

TJobRequest ReadJobRequest(const Variant& conditions)
{
    const VarArrayBound bounds = RequireVector(conditions, "The conditions");
    // Either three or five elements; four are refused, as the period array and the dynamic-field
    // array come only together.
    if (bounds.Low != 0 || (bounds.High != 2 && bounds.High != 4))
        throw EReportServerError("The conditions must have bounds 0 to 2, or 0 to 4 for a periodic job, but have "
                                 + BoundsText(bounds));
    const Variant environment = RequireEnvironment(conditions);
    // No upper limit is needed here, because RequireSections compares the count with the real
    // bounds of both arrays.
    const int conditionCount = RequireInteger(environment[envConditionCount],
                                              EntryName(envConditionCount, "number of conditions"), 0,
                                              std::numeric_limits<int>::max());
    RequireSections(conditions, conditionCount);

    TJobRequest job;
    job.Program = RequireCode(environment[envProgram], EntryName(envProgram, "program"), 10);
    job.Company = RequireCode(environment[envCompany], EntryName(envCompany, "company"), 10);
    job.User = RequireCode(environment[envUser], EntryName(envUser, "user"), 20);
    job.Database = RequireCode(environment[envDatabase], EntryName(envDatabase, "database"), 20);
    job.ReportType = RequireCode(environment[envReportType], EntryName(envReportType, "report type"), 2);
    job.GenerationMode = RequireInteger(environment[envGenerationMode],
                                        EntryName(envGenerationMode, "generation mode"), 0, GenerateAtRunTime);
    job.RunTime = RequireDateTime(environment[envRunTime], EntryName(envRunTime, "run date and time"));
    job.NotifyXml = RequireText(environment[envNotifyXml], EntryName(envNotifyXml, "notification document"));
    // Entry 13 is optional: an environment that ends at 12 leaves the flags as a new TJobRequest
    // has them.
    if (VarArrayHighBound(environment, 1) >= envGenerateFlags)
        job.GenerateFlags = RequireInteger(environment[envGenerateFlags],
                                           EntryName(envGenerateFlags, "generation flags"), 0, 7);

    const bool hasPeriodElements = bounds.High == 4;
    // Refuses a mismatch both ways: a periodic type with bounds 0 to 2, and any other type with
    // bounds 0 to 4.
    if (job.Periodic() != hasPeriodElements)
        throw EReportServerError(job.Periodic() ? "The periodic job (report type \"" + job.ReportType
                                                      + "\") has no period array and dynamic-field array"
                                                : "The job of report type \"" + job.ReportType
                                                      + "\" is not periodic, but has a period array");
    if (hasPeriodElements)
        RequirePeriodElements(conditions);
    return job;
}

} // namespace kv::reportserver
