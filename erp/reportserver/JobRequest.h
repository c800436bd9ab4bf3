#pragma once
// What a job's condition array says about the job itself.
//
// The array a report form sends with Request or Request1 has bounds 0 to 2, or 0 to 4 for a
// periodic job:
//     [0] the environment, indexed from 1: 1 program, 2 the number of environment entries,
//         3 the number of conditions, 4 company, 5 user, 6 database, 7 the client's date and
//         time, 8 the server module's ProgID, 9 report type (lower case for a periodic job),
//         10 generation mode (0 queue, 1 at once, 2 at the run time), 11 run date and time,
//         12 the notification document, and on report forms 13 the generation flags
//         (1 view, 2 HTML, 4 direct print) and 14 the extension name;
//     [1] the condition texts and [2] the condition values, indexed from 1;
//     [3] the period array and [4] the dynamic-field array of a periodic job.
#include "platform/ole/Variant.h"

#include <string>

namespace kv::reportserver {

struct TJobRequest {
    std::string Program;
    std::string Company;
    std::string User;
    std::string Database;
    std::string ReportType;
    int GenerationMode = 0;
    TDateTime RunTime = 0;
    std::string NotifyXml;
    /// 0 when the environment ends before entry 13.
    int GenerateFlags = 0;

    /// Whether the job runs again and again: its report type is in lower case.
    bool Periodic() const;
};

/// The generation mode that runs a job at its run time.
inline constexpr int GenerateAtRunTime = 2;

/// Reads the job from its condition array. Raises EReportServerError naming the element that is
/// missing, of the wrong kind or shape, or inconsistent with the rest (counts that differ from
/// the sections, a periodic report type without the period elements or the other way round).
TJobRequest ReadJobRequest(const Variant& conditions);

} // namespace kv::reportserver
