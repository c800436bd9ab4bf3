#pragma once
// The calendar of background jobs: when a periodic job runs first and runs again, and how the
// date conditions of a periodic job move with the run date. Pure functions on the arrays a job
// carries; the options form uses them to show and send a schedule, the job worker to run it.
//
// The period array (element 3 of a periodic job) is ["Y", "HH:MM", cycle, range]:
//     cycle [0, n]                     every n days
//           [1, [n, w]]                every n weeks on weekday w (0 Sunday to 6 Saturday)
//           [2, [0, m, d]]             every m months on day d
//           [2, [1, m, k, w]]          every m months on the k-th weekday w (k 0-3, 4 the last)
//           [3, x]                     every x hours
//     range [start, 0]                 no end
//           [start, 1, n]              n runs, then no more
//           [start, 2, end]            no run on a day after end
// Dates are "YYYYMMDD" texts; counts may come as texts or numbers.
//
// Runs of a periodic job. The first run is ComputeFirstRunDate at the time of day; each later
// run is one cycle after it: n days, n weeks, or m months on (the month's last day standing in
// for a day it lacks) day d or the k-th weekday w. An hourly job runs at its anchor (the run
// time it was stored with) and every x hours after it, none before the start date. A worker
// that was stopped while runs fell due runs the job once and goes on with the next run after
// the present, so missed runs are not made up one by one.
//
// Deliberate differences from the original calendar:
// - ComputeFirstRunDate in month form 1 with a month step below 1 gives no date instead of
//   searching for ever; every step below 1 is a fault of the schedule.
// - A schedule whose next run can never come (a run count below 1, an end before the start or
//   before the first run) is a fault that ReadSchedule names, so that it is refused when it is
//   submitted rather than kept waiting for ever.
#include "platform/ole/Variant.h"
#include "platform/os/DateTime.h"

#include <string>
#include <string_view>

namespace kv::jobcalendar {

/// The cycle modes (element 0 of the cycle).
enum class TCycleMode { EveryDay = 0, EveryWeek = 1, EveryMonth = 2, EveryHour = 3 };

/// The ends of a schedule (element 1 of the range).
enum class TRangeKind { NoEnd = 0, RunCount = 1, EndDate = 2 };

/// A period array read into its parts.
struct TSchedule {
    int Hour = 0;
    int Minute = 0;
    TCycleMode Mode = TCycleMode::EveryDay;
    /// Days, weeks or months between runs.
    int Step = 1;
    /// Weekly, and monthly by weekday: 0 Sunday to 6 Saturday.
    int Weekday = 0;
    /// Monthly: by weekday (form 1) or by day of the month (form 0).
    bool ByWeekday = false;
    /// Monthly form 0: the day of the month, 1 or more (beyond the month's end its last day).
    int MonthDay = 1;
    /// Monthly form 1: 0 to 3 the first to the fourth, 4 the last.
    int WeekOfMonth = 0;
    /// Hourly: the hours between runs, above 0.
    double Hours = 1;
    /// The cycle as the period array carries it, for ComputeFirstRunDate.
    Variant CycleSpec;
    std::string Start;
    TRangeKind Range = TRangeKind::NoEnd;
    int RunCount = 0;
    std::string End;
};

/// Reads a period array. Returns "" and fills schedule, or names what is wrong ("The run time
/// \"25:00\" is no time of day", "The schedule ends before its first run", ...): no array of
/// four, no "Y", a time, cycle or range of the wrong shape, a step, day, weekday or count out
/// of range, a start or end that is no date, a schedule whose first run never comes.
std::string ReadSchedule(const Variant& periodArray, TSchedule& schedule);

/// The first run date ("YYYYMMDD") of a job starting on start with the cycle, by the rules of
/// the schedule page; "" for the hourly mode, a start that is no date, a cycle of the wrong
/// shape, and month form 1 with a month step below 1.
std::string ComputeFirstRunDate(std::string_view start, const Variant& cycleSpec);

/// The first run of the schedule strictly after `after` (to the second), or 0 when none is
/// left: runsDone runs used up a run count, or the next one falls after the end date or the
/// calendar. hourlyAnchor is the first run of an hourly job and unused by the other modes.
TDateTime NextRunAfter(const TSchedule& schedule, TDateTime hourlyAnchor, TDateTime after, int runsDone);

/// The base date moved by count weeks, then to the Sunday (mode "1") or the Saturday (any other
/// mode) of that week. "" for a base that is no date.
std::string WeekEdge(std::string_view base, std::string_view count, std::string_view mode);

/// The base date moved by a dynamic date rule: a year-month base ("YYYYMM") by count months;
/// a date by count months (unit other than "0") and then by days (mode "0"), to the month's
/// first (mode "1") or last (mode "2") day; by count weeks (unit "0") and days (mode "0") or to
/// the week's edge (WeekEdge). "" for an empty base, one that is no date, or a result outside
/// the years 1 to 9999.
std::string ShiftDate(std::string_view base, std::string_view count, std::string_view unit, std::string_view mode,
                      std::string_view days);

/// The condition values (indexed from 1) with each dynamic field's rule applied for the run
/// date firstRunDate ("YYYYMMDD", "" for an hourly job): the dynamic-field array is [count,
/// entry 1, ...], each entry its fields separated by the character 3 with the condition slot
/// appended. A selection-panel value [marker, begin, end] moves its begin and end, a single
/// edit its value. An entry without a slot changes nothing. Any fault gives the text "".
Variant ApplyDynamicFields(const Variant& values, const Variant& periodArray, const Variant& dynamicFields,
                           std::string_view firstRunDate);

} // namespace kv::jobcalendar
