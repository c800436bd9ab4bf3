/*
 * Turns the period array of a background job into a checked schedule, finds run times from it, and
 * moves a job's date conditions along with the run date. ReadSchedule comes first, because the run
 * arithmetic relies on the ranges it enforces. NextRunAfter then works from that schedule alone
 * and keeps no state, so the caller hands in the hourly anchor, the time to look after and the
 * number of runs done. Days are calculated as TDateTime numbers, run times as whole seconds, and
 * end dates are compared as YYYYMMDD texts. ApplyDynamicFields stands apart and rewrites condition
 * values through ShiftDate and WeekEdge.
 */
#include "support/JobCalendar.h"

#include "platform/os/StrUtils.h"
#include "support/LibStrs.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace kv::jobcalendar {

namespace {

// A fault inside these functions: its text is what ReadSchedule reports; the other functions
// turn it into their empty result.
class ECalendarFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr char FieldSeparator = '\x03';
constexpr std::int64_t SecondsPerDay = 86400;

// Callers count from 0 whatever the low bound of the array is: with a low bound of 1, index 2
// reads element 3. A value of the wrong shape becomes a fault whose text starts with the caller's
// own words for the array.
const Variant& Item(const Variant& array, int index, const char* what)
{
    if (!array.IsArray() || VarArrayDimCount(array) != 1)
        throw ECalendarFault(std::string(what) + " is no array");
    const int at = VarArrayLowBound(array, 1) + index;
    if (at > VarArrayHighBound(array, 1))
        throw ECalendarFault(std::string(what) + " has no element " + std::to_string(index));
    return array[at];
}

// Gives 0 for anything but a one-dimensional array instead of raising, so a caller can test the
// shape first and word its own complaint.
int ElementCount(const Variant& array)
{
    return array.IsArray() && VarArrayDimCount(array) == 1
               ? VarArrayHighBound(array, 1) - VarArrayLowBound(array, 1) + 1
               : 0;
}

// An integer given as a number or as its text.
int IntegerOf(const Variant& value, const char* what)
{
    int result = 0;
    // A floating-point value is not ordinal and is no text either, so it ends in the fault below
    // even when it holds a whole number.
    if (value.IsOrdinal())
        return value.AsInteger();
    if (value.IsString() && TryStrToInt(Trim(VarToStr(value)), result))
        return result;
    throw ECalendarFault(std::string(what) + " is no whole number");
}

double NumberOf(const Variant& value, const char* what)
{
    double result = 0;
    if (value.IsNumeric())
        return value.AsDouble();
    if (value.IsString() && TryStrToFloat(Trim(VarToStr(value)), result))
        return result;
    throw ECalendarFault(std::string(what) + " is no number");
}

bool TextToInt(std::string_view text, int& value) { return TryStrToInt(Trim(text), value); }

// The fixed width with leading zeros makes text order equal to date order. The comparisons with
// start and end dates in FirstRunDate, ReadSchedule and NextRunAfter depend on it.
std::string YMD(TDateTime date)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    return Format("%.4d%.2d%.2d", year, month, day);
}

// The day of a "YYYYMMDD" text from 1753-01-01 to 9999-12-31, or 0.
TDateTime DayOf(std::string_view text)
{
    return !text.empty() && IsValidYMD(text) ? YMDToDate(text) : 0;
}

// Holds calculated days to the same years that DayOf accepts for days read from text, so a result
// can be read back as a date.
bool InCalendar(TDateTime day)
{
    int year = 0, month = 0, dayOfMonth = 0;
    DecodeDate(day, year, month, dayOfMonth);
    return year >= 1753 && year <= 9999;
}

// Year and month moved by months; false outside the years 1 to 9999.
bool MoveMonth(int& year, int& month, long long months)
{
    // Months are counted from zero on one line, which carries the year in either direction:
    // November 2024 plus 3 is 2024 * 12 + 10 + 3 = 24301, which divides into year 2025 and
    // remainder 1, February. The bounds are January of year 1 and December of year 9999. On false
    // the caller's year and month stay unchanged.
    const long long total = static_cast<long long>(year) * 12 + (month - 1) + months;
    if (total < 12 || total >= 10000LL * 12)
        return false;
    year = static_cast<int>(total / 12);
    month = static_cast<int>(total % 12) + 1;
    return true;
}

// The day of a month, the month's last day standing in for a day beyond its end; 0 outside the
// calendar.
TDateTime DayInMonth(int year, int month, int day)
{
    if (year < 1753 || year > 9999 || day < 1)
        return 0;
    // Day 31 asked of April gives the 30th. The month must already be from 1 to 12, as MoveMonth
    // leaves it.
    return EncodeDate(year, month, std::min(day, DaysInAMonth(year, month)));
}

// The k-th (0 to 3, 4 the last) weekday w (0 Sunday) of a month.
TDateTime WeekdayInMonth(int year, int month, int k, int weekday)
{
    if (year < 1753 || year > 9999)
        return 0;
    const TDateTime first = EncodeDate(year, month, 1);
    if (k == 4) {
        const TDateTime last = EncodeDate(year, month, DaysInAMonth(year, month));
        // Counts back from the month's last day. January 2024 ends on a Wednesday, day 4; for
        // Friday g is 4 - 6 = -2, so the Friday two days later lies outside the month and a
        // further 7 days are taken off, giving the 26th.
        const int g = DayOfWeek(last) - (weekday + 1);
        return g >= 0 ? last - g : last - g - 7;
    }
    // A weekday that comes before the weekday of the 1st has its first occurrence one week on.
    // January 2024 begins on a Monday, so for Sunday d is -1 and k = 0 gives the 1st - 1 + 7, the
    // 7th. The fourth occurrence is at latest the 28th, so k up to 3 stays inside the month.
    const int d = (weekday + 1) - DayOfWeek(first);
    return first + d + 7 * (d < 0 ? k + 1 : k);
}

std::string FirstRunDate(std::string_view start, const Variant& cycleSpec)
{
    const TDateTime s = DayOf(start);
    if (s == 0)
        throw ECalendarFault("The start date \"" + std::string(start) + "\" is no date");
    const int mode = IntegerOf(Item(cycleSpec, 0, "The cycle"), "The cycle mode");
    const Variant& cycleValue = Item(cycleSpec, 1, "The cycle");
    TDateTime result = 0;
    if (mode == static_cast<int>(TCycleMode::EveryDay))
        result = s;
    else if (mode == static_cast<int>(TCycleMode::EveryWeek)) {
        const int weeks = IntegerOf(Item(cycleValue, 0, "The weekly cycle"), "The week step");
        const int c = IntegerOf(Item(cycleValue, 1, "The weekly cycle"), "The weekday") + 1;
        // The first run lies in the week that is weeks - 1 after the start's week, or one week
        // later still when the weekday has already passed. From Wednesday 2024-01-03 with a step
        // of 2, Friday gives k = 1 and the 12th, while Monday has passed, gives k = 2 and the
        // 15th.
        const int k = c < DayOfWeek(s) ? weeks : weeks - 1;
        const TDateTime t = s + 7.0 * k;
        result = t + (c - DayOfWeek(t));
    } else if (mode == static_cast<int>(TCycleMode::EveryMonth)) {
        int year = 0, month = 0, day = 0;
        DecodeDate(s, year, month, day);
        const int form = IntegerOf(Item(cycleValue, 0, "The monthly cycle"), "The month form");
        const int months = IntegerOf(Item(cycleValue, 1, "The monthly cycle"), "The month step");
        if (form == 0) {
            const int wanted = IntegerOf(Item(cycleValue, 2, "The monthly cycle"), "The day of the month");
            // A wanted day still ahead in the start's month, or equal to the start, uses up one
            // month of the step. From 20240115 with a step of 1, day 31 gives 20240131 and day 10
            // gives 20240210.
            if (!MoveMonth(year, month, wanted >= day ? months - 1 : months))
                return {};
            TDateTime exact = 0;
            const bool valid = TryEncodeDate(year, month, wanted, exact) && InCalendar(exact);
            // The 31 makes DayInMonth fall back to the last day of the month when the wanted day
            // does not exist in it, so day 31 in February 2024 becomes the 29th.
            result = valid ? exact : DayInMonth(year, month, 31);
        } else if (form == 1) {
            if (months < 1)
                return {};
            const int k = IntegerOf(Item(cycleValue, 2, "The monthly cycle"), "The week of the month");
            const int weekday = IntegerOf(Item(cycleValue, 3, "The monthly cycle"), "The weekday");
            if (k < 0 || k > 4 || weekday < 0 || weekday > 6)
                return {};
            // One step of the month before the run's month, and when that day has passed, one
            // step on: with a step of at least 1 the second try lies after the start.
            for (const int step : {months - 1, months}) {
                int y = year, m = month;
                if (!MoveMonth(y, m, step))
                    return {};
                result = WeekdayInMonth(y, m, k, weekday);
                // A zero ends the search as well, and the return below turns it into the empty
                // text. For the first Monday from 20240120 with a step of 1, the first try gives
                // 20240101, which is too early, and the second gives 20240205.
                if (result == 0 || YMD(result) >= std::string(start))
                    break;
            }
        } else
            return {};
    } else
        return {};
    return result != 0 && InCalendar(result) ? YMD(result) : std::string();
}

// A time of day is a fraction of a day that binary floating point mostly cannot hold exactly.
// Rounding to whole seconds lets "strictly after" be decided on integers, so a run is not found
// again because of a tiny difference.
std::int64_t SecondsOf(TDateTime value) { return std::llround(value * SecondsPerDay); }
TDateTime DateTimeOfSeconds(std::int64_t seconds) { return static_cast<double>(seconds) / SecondsPerDay; }

// The day of run k of a schedule that is not hourly; 0 beyond the calendar.
TDateTime RunDay(const TSchedule& schedule, TDateTime first, long long k)
{
    switch (schedule.Mode) {
    case TCycleMode::EveryDay:
    case TCycleMode::EveryWeek: {
        // The product is formed in long long, since the step comes from the job's data and k grows
        // with the age of the schedule. Weekly runs keep their weekday because first already falls
        // on it.
        const long long days = (schedule.Mode == TCycleMode::EveryWeek ? 7LL : 1LL) * schedule.Step * k;
        const TDateTime day = first + static_cast<double>(days);
        return InCalendar(day) ? day : 0;
    }
    case TCycleMode::EveryMonth: {
        int year = 0, month = 0, day = 0;
        DecodeDate(first, year, month, day);
        // Each run is counted from the month of the first run, not from the run before it, so a
        // shortened month does not stick: day 31 from January 2024 gives February 29 and then
        // March 31.
        if (!MoveMonth(year, month, static_cast<long long>(schedule.Step) * k))
            return 0;
        return schedule.ByWeekday ? WeekdayInMonth(year, month, schedule.WeekOfMonth, schedule.Weekday)
                                  : DayInMonth(year, month, schedule.MonthDay);
    }
    case TCycleMode::EveryHour:
        break;
    }
    return 0;
}

// Run k's time in seconds; -1 beyond the calendar.
std::int64_t DailyRunSeconds(const TSchedule& schedule, TDateTime first, long long k)
{
    const TDateTime day = RunDay(schedule, first, k);
    return day == 0 ? -1 : static_cast<std::int64_t>(day) * SecondsPerDay + schedule.Hour * 3600 + schedule.Minute * 60;
}

// The first run strictly after `after`, in seconds; -1 when none is in the calendar.
std::int64_t NextRunSeconds(const TSchedule& schedule, TDateTime hourlyAnchor, std::int64_t after)
{
    const std::int64_t startSeconds = static_cast<std::int64_t>(DayOf(schedule.Start)) * SecondsPerDay;
    if (schedule.Mode == TCycleMode::EveryHour) {
        // Fractions of an hour are allowed, so 1.5 hours become 5400 seconds. The lower bound of 1
        // keeps the division below from dividing by zero.
        const std::int64_t interval = std::max<std::int64_t>(1, std::llround(schedule.Hours * 3600));
        const std::int64_t anchor = SecondsOf(hourlyAnchor);
        const std::int64_t from = std::max(after + 1, startSeconds);
        // Rounds the number of intervals up. With the anchor at 08:00, an interval of 5400 and
        // after at 10:00, from is 10:00:01 and k is (7201 + 5399) / 5400 = 2, which gives 11:00.
        // The one second added to after makes a run exactly at that time count as past.
        const std::int64_t k = from <= anchor ? 0 : (from - anchor + interval - 1) / interval;
        return anchor + k * interval;
    }
    // The first run is derived again from the stored cycle on each call. ComputeFirstRunDate
    // reports a fault as an empty text, which DayOf turns into 0, so a schedule without a first
    // run has no next run either.
    const TDateTime first = DayOf(ComputeFirstRunDate(schedule.Start, schedule.CycleSpec));
    if (first == 0)
        return -1;
    // Start a little before the run that falls due after `after`, and walk on.
    long long k = 0;
    const double afterDay = static_cast<double>(after) / SecondsPerDay;
    if (afterDay > first) {
        const double cycleDays = schedule.Mode == TCycleMode::EveryDay    ? schedule.Step
                                 : schedule.Mode == TCycleMode::EveryWeek ? 7.0 * schedule.Step
                                                                          : 28.0 * schedule.Step;
        k = std::max(0LL, static_cast<long long>((afterDay - first) / cycleDays) - 2);
    }
    // A negative result is handed on like a found run, which is what ends the walk at the end of
    // the calendar.
    for (;; ++k) {
        const std::int64_t run = DailyRunSeconds(schedule, first, k);
        if (run < 0 || run > after)
            return run;
    }
}

std::vector<std::string> SplitFields(std::string_view entry)
{
    // Starts with one empty field, so an empty entry still gives one field, and neighbouring
    // separators give an empty field between them. Field numbers therefore stay fixed even when
    // values are blank.
    std::vector<std::string> fields(1);
    for (const char c : entry) {
        if (c == FieldSeparator)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// Field n (from 1) of an entry, "" beyond its end.
std::string Field(const std::vector<std::string>& fields, std::size_t n)
{
    return n >= 1 && n <= fields.size() ? fields[n - 1] : std::string();
}

// The date a checked rule gives: the base itself when nothing moves it.
std::string RuleDate(const std::string& base, const std::string& count, const std::string& unit,
                     const std::string& mode, const std::string& days)
{
    // A rule with nothing to move returns the base without any date arithmetic. An empty unit does
    // not matter here, since only count, mode and days are looked at.
    if (Trim(count) == "0" && Trim(mode) == "0" && Trim(days) == "0")
        return base;
    return ShiftDate(base, count, unit, mode, days);
}

// A text of the same kind (narrow or wide) as the value it replaces.
Variant TextLike(const Variant& original, const std::string& text)
{
    return original.IsWideString() ? VarAsType(Variant(text), varOleStr) : Variant(text);
}

// Fills only the parts its mode uses and leaves the others at their defaults. It may raise with
// the schedule half filled, which is why ReadSchedule passes a local one.
void ReadCycle(const Variant& cycle, TSchedule& schedule)
{
    schedule.CycleSpec = cycle;
    const int mode = IntegerOf(Item(cycle, 0, "The cycle"), "The cycle mode");
    const Variant& cycleValue = Item(cycle, 1, "The cycle");
    switch (mode) {
    case 0:
        schedule.Mode = TCycleMode::EveryDay;
        schedule.Step = IntegerOf(cycleValue, "The day step");
        break;
    case 1:
        schedule.Mode = TCycleMode::EveryWeek;
        schedule.Step = IntegerOf(Item(cycleValue, 0, "The weekly cycle"), "The week step");
        schedule.Weekday = IntegerOf(Item(cycleValue, 1, "The weekly cycle"), "The weekday");
        break;
    case 2:
        schedule.Mode = TCycleMode::EveryMonth;
        schedule.ByWeekday = IntegerOf(Item(cycleValue, 0, "The monthly cycle"), "The month form") == 1;
        if (!schedule.ByWeekday && IntegerOf(Item(cycleValue, 0, "The monthly cycle"), "The month form") != 0)
            throw ECalendarFault("The month form is neither 0 nor 1");
        schedule.Step = IntegerOf(Item(cycleValue, 1, "The monthly cycle"), "The month step");
        if (schedule.ByWeekday) {
            schedule.WeekOfMonth = IntegerOf(Item(cycleValue, 2, "The monthly cycle"), "The week of the month");
            schedule.Weekday = IntegerOf(Item(cycleValue, 3, "The monthly cycle"), "The weekday");
            if (schedule.WeekOfMonth < 0 || schedule.WeekOfMonth > 4)
                throw ECalendarFault("The week of the month is not from 0 to 4");
        } else {
            schedule.MonthDay = IntegerOf(Item(cycleValue, 2, "The monthly cycle"), "The day of the month");
            if (schedule.MonthDay < 1)
                throw ECalendarFault("The day of the month is below 1");
        }
        break;
    case 3:
        schedule.Mode = TCycleMode::EveryHour;
        schedule.Hours = NumberOf(cycleValue, "The hours between runs");
        // The comparison is negated so that a value that is not a number fails it too. The
        // shortest interval is one second, and the upper bound of 878400 hours keeps the interval
        // in seconds far inside the integer range.
        if (!(schedule.Hours * 3600 >= 1) || schedule.Hours > 24.0 * 366 * 100)
            throw ECalendarFault("The hours between runs are not above 0");
        return;
    default:
        throw ECalendarFault("The cycle mode " + std::to_string(mode) + " is none of 0 to 3");
    }
    if (schedule.Step < 1)
        throw ECalendarFault("The step of the cycle is below 1");
    // Checked once for both modes that read a weekday. In the modes that read none it still has
    // its default 0 and passes.
    if (schedule.Weekday < 0 || schedule.Weekday > 6)
        throw ECalendarFault("The weekday is not from 0 to 6");
}

void ReadRange(const Variant& range, TSchedule& schedule)
{
    schedule.Start = Trim(VarToStr(Item(range, 0, "The cycle range")));
    if (DayOf(schedule.Start) == 0)
        throw ECalendarFault("The start date \"" + schedule.Start + "\" is no date");
    const int kind = IntegerOf(Item(range, 1, "The cycle range"), "The range kind");
    if (kind == static_cast<int>(TRangeKind::NoEnd))
        schedule.Range = TRangeKind::NoEnd;
    else if (kind == static_cast<int>(TRangeKind::RunCount)) {
        schedule.Range = TRangeKind::RunCount;
        schedule.RunCount = IntegerOf(Item(range, 2, "The cycle range"), "The number of runs");
        if (schedule.RunCount < 1)
            throw ECalendarFault("The number of runs is below 1, so the job would never run");
    } else if (kind == static_cast<int>(TRangeKind::EndDate)) {
        schedule.Range = TRangeKind::EndDate;
        schedule.End = Trim(VarToStr(Item(range, 2, "The cycle range")));
        if (DayOf(schedule.End) == 0)
            throw ECalendarFault("The end date \"" + schedule.End + "\" is no date");
        // Both texts have passed DayOf by now, so comparing them as texts compares the dates.
        // Equal dates are accepted and leave a range of one day.
        if (schedule.End < schedule.Start)
            throw ECalendarFault("The end date " + schedule.End + " is before the start date " + schedule.Start
                                 + ", so the job would never run");
    } else
        throw ECalendarFault("The range kind " + std::to_string(kind) + " is none of 0 to 2");
}

void ReadTimeOfDay(const Variant& value, TSchedule& schedule)
{
    const std::string text = Trim(VarToStr(value));
    const std::size_t colon = text.find(':');
    // The parts are split at the first colon and each must be a whole number by itself, so "08:30"
    // is read and "08:30:00" is refused. The test for a missing colon has to come first, because
    // the positions after it are built from it.
    if (colon == std::string::npos || !TextToInt(text.substr(0, colon), schedule.Hour)
        || !TextToInt(text.substr(colon + 1), schedule.Minute) || schedule.Hour < 0 || schedule.Hour > 23
        || schedule.Minute < 0 || schedule.Minute > 59)
        throw ECalendarFault("The run time \"" + text + "\" is no time of day");
}

} // namespace

std::string ReadSchedule(const Variant& periodArray, TSchedule& schedule)
{
    // Everything is read into a local schedule and copied out at the end, so the caller's schedule
    // is unchanged whenever a fault text is returned.
    TSchedule read;
    try {
        if (ElementCount(periodArray) < 4)
            return "The period is no array of four elements";
        const Variant& flag = Item(periodArray, 0, "The period");
        if (!flag.IsString() || VarToStr(flag) != "Y")
            return "The period does not begin with \"Y\"";
        ReadTimeOfDay(Item(periodArray, 1, "The period"), read);
        ReadCycle(Item(periodArray, 2, "The period"), read);
        ReadRange(Item(periodArray, 3, "The period"), read);
        // The hourly mode has no first run date: ComputeFirstRunDate gives an empty text for it,
        // which would be taken for a fault here.
        if (read.Mode != TCycleMode::EveryHour) {
            const std::string first = ComputeFirstRunDate(read.Start, read.CycleSpec);
            if (first.empty())
                return "The schedule has no first run date";
            if (read.Range == TRangeKind::EndDate && first > read.End)
                return "The first run " + first + " is after the end date " + read.End + ", so the job would never run";
        }
    } catch (const ECalendarFault& fault) {
        // This handler must stand before the general one, since a calendar fault is a
        // std::exception as well and would otherwise get the general prefix.
        return fault.what();
    } catch (const std::exception& error) {
        return std::string("The period cannot be read: ") + error.what();
    }
    schedule = read;
    return {};
}

std::string ComputeFirstRunDate(std::string_view start, const Variant& cycleSpec)
{
    try {
        return FirstRunDate(start, cycleSpec);
    } catch (const std::exception&) {
        return {};
    }
}

TDateTime NextRunAfter(const TSchedule& schedule, TDateTime hourlyAnchor, TDateTime after, int runsDone)
{
    if (schedule.Range == TRangeKind::RunCount && runsDone >= schedule.RunCount)
        return 0;
    const std::int64_t next = NextRunSeconds(schedule, hourlyAnchor, SecondsOf(after));
    if (next < 0)
        return 0;
    const TDateTime run = DateTimeOfSeconds(next);
    // Hourly runs are plain additions to the anchor and have not been held against the calendar
    // before this point.
    if (!InCalendar(run))
        return 0;
    // Compares days without the time, so with the end 20240131 a run at 23:00 on that day still
    // takes place.
    if (schedule.Range == TRangeKind::EndDate && YMD(run) > schedule.End)
        return 0;
    return run;
}

std::string WeekEdge(std::string_view base, std::string_view count, std::string_view mode)
{
    int weeks = 0;
    const TDateTime day = YMDToDate(base);
    if (day == 0 || !TextToInt(count, weeks))
        return {};
    const TDateTime t = day + 7.0 * weeks;
    // DayOfWeek counts from 1 for Sunday to 7 for Saturday, so the week runs from Sunday to
    // Saturday. Wednesday 20240103 moved by one week is the 10th, day 4; mode "1" gives 10 + 1 -
    // 4, the 7th, and any other mode gives the 13th.
    const TDateTime edge = t + ((Trim(mode) == "1" ? 1 : 7) - DayOfWeek(t));
    int year = 0, month = 0, d = 0;
    DecodeDate(edge, year, month, d);
    return year >= 1 && year <= 9999 ? YMD(edge) : std::string();
}

std::string ShiftDate(std::string_view base, std::string_view count, std::string_view unit, std::string_view mode,
                      std::string_view days)
{
    int n = 0;
    if (base.empty() || !TextToInt(count, n))
        return {};
    // A year-month base borrows the first day for the calculation and drops it again: "202411"
    // moved by 3 becomes 20250201 and then "202502". Unit, mode and days have no effect on such a
    // base.
    if (base.size() < 7) {
        const std::string moved = DateAdd(Variant(std::string(base) + "01"), "M", n);
        return moved.empty() ? std::string() : moved.substr(0, 6);
    }
    const std::string modeText = Trim(mode);
    if (Trim(unit) == "0") {
        // Once a week edge is asked for, the days are not read; they count only in mode "0", where
        // 2 weeks and -1 day make 13 days.
        if (modeText != "0")
            return WeekEdge(base, count, modeText);
        int d = 0;
        if (!TextToInt(days, d))
            return {};
        return DateAdd(Variant(std::string(base)), "D", 7 * n + d);
    }
    const std::string moved = DateAdd(Variant(std::string(base)), "M", n);
    if (moved.empty())
        return {};
    if (modeText == "0") {
        int d = 0;
        return TextToInt(days, d) ? DateAdd(Variant(moved), "D", d) : std::string();
    }
    const int year = StrToIntDef(moved.substr(0, 4), 0);
    const int month = StrToIntDef(moved.substr(4, 2), 0);
    if (modeText == "1")
        return moved.substr(0, 6) + "01";
    // The last day is taken from the month reached, not from the base: 20240115 moved by one month
    // gives 20240229. Both month edges leave the days of the rule unread.
    if (modeText == "2")
        return moved.substr(0, 6) + Format("%.2d", DaysInAMonth(year, month));
    return {};
}

Variant ApplyDynamicFields(const Variant& values, const Variant& /*periodArray*/, const Variant& dynamicFields,
                           std::string_view firstRunDate)
{
    try {
        Variant result = values;
        const int count = IntegerOf(Item(dynamicFields, 0, "The dynamic fields"), "The number of dynamic fields");
        for (int i = 1; i <= count; ++i) {
            const std::vector<std::string> f = SplitFields(VarToStr(Item(dynamicFields, i, "The dynamic fields")));
            const bool singleEdit = Field(f, 1) == "1";
            // The two kinds of entry have different lengths. A single edit has one rule in fields
            // 4 to 7, its kind in 8 and its slot in 9; a range has a second flag and rule in
            // fields 8 to 12, its kind in 13 and its slot in 14.
            const std::string slotText = Field(f, singleEdit ? 9 : 14);
            int slot = 0;
            if (slotText.empty())
                continue;
            if (!TextToInt(slotText, slot))
                throw ECalendarFault("The slot number \"" + slotText + "\" is no number");
            const std::string fieldKind = Field(f, singleEdit ? 8 : 13);
            // A day field gets the whole run date and any other kind its year and month, so
            // 20240215 gives "20240215" or "202402". The length of this base is what makes
            // ShiftDate choose between its date and year-month rules. An empty run date stays
            // empty in both cases.
            const std::string base =
                fieldKind == "D" ? std::string(firstRunDate) : std::string(firstRunDate.substr(0, 6));
            Variant& value = result[slot];
            if (singleEdit) {
                if (Field(f, 3) == "Y")
                    value = TextLike(value, RuleDate(base, Field(f, 4), Field(f, 5), Field(f, 6), Field(f, 7)));
                continue;
            }
            if (ElementCount(value) < 3)
                throw ECalendarFault("The value of slot " + slotText + " is no range");
            // The marker at the low bound is left alone; begin and end follow it and are moved
            // independently, each only when its own flag is "Y".
            const int low = VarArrayLowBound(value, 1);
            if (Field(f, 3) == "Y")
                value[low + 1] =
                    TextLike(value[low + 1], RuleDate(base, Field(f, 4), Field(f, 5), Field(f, 6), Field(f, 7)));
            if (Field(f, 8) == "Y")
                value[low + 2] =
                    TextLike(value[low + 2], RuleDate(base, Field(f, 9), Field(f, 10), Field(f, 11), Field(f, 12)));
        }
        return result;
    } catch (const std::exception&) {
        // A fault in one entry discards the whole result, so the caller never gets values of which
        // only some have been moved.
        return Variant(std::string());
    }
}

} // namespace kv::jobcalendar
