// The calendar of background jobs: first run dates, later runs, the dynamic date rules.
#include "support/JobCalendar.h"

#include "platform/os/StrUtils.h"
#include "support/LibStrs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::jobcalendar {
namespace {

// A cycle is an array of a mode and its data. Mode 0 runs by days, with the step given as text.
Variant Daily(const char* days) { return VarArrayOf({0, days}); }
// Mode 1 holds the step in weeks and the weekday, counted from 0 for Sunday to 6 for Saturday.
Variant Weekly(const char* weeks, int weekday) { return VarArrayOf({1, VarArrayOf({weeks, weekday})}); }
// Mode 2 has two forms, told apart by the first inner element. Form 0 names a day of the month.
Variant MonthlyOnDay(const char* months, const char* day) { return VarArrayOf({2, VarArrayOf({0, months, day})}); }
// Form 1 names a weekday within the month. The cases below show that k counts from 0 for the first
// such weekday, and that 4 means the last one, even in a month that has just four.
Variant MonthlyOnWeekday(const char* months, int k, int weekday)
{
    return VarArrayOf({2, VarArrayOf({1, months, k, weekday})});
}
// Mode 3 takes a number instead of a text, and fractions are allowed, such as 1.5 for ninety
// minutes.
Variant Hourly(double hours) { return VarArrayOf({3, hours}); }

// Puts the four elements in the order ReadSchedule expects. The range is an array of the start
// date and a kind: 0 is open, 1 is followed by a run count and 2 by an end date.
Variant Period(const char* time, const Variant& cycle, const Variant& range)
{
    return VarArrayOf({"Y", time, cycle, range});
}

TDateTime At(int year, int month, int day, int hour = 0, int minute = 0)
{
    // Whole days and the fraction of a day are simply added, which is how a TDateTime holds both.
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, 0, 0);
}

std::string Stamp(TDateTime value)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    // Half a second is added before decoding. A time such as 08:05 is 485/1440 of a day, which has
    // no exact binary form, and a value slightly too small would otherwise be shown as 08:04.
    const TDateTime rounded = value + 0.5 / 86400;
    DecodeDate(rounded, year, month, day);
    DecodeTime(rounded, hour, minute, second, ms);
    // The value as given is tested, not the rounded one, which is never exactly 0 when no run is
    // meant.
    return value == 0 ? std::string("none")
                      : Format("%.4d-%.2d-%.2d %.2d:%.2d", year, month, day, hour, minute);
}

TEST(ComputeFirstRunDate, ByCycle)
{
    // An empty first date is the answer both for a cycle without a date, such as the hourly one,
    // and for faulty input. No reason is given, unlike in ReadSchedule.
    struct Case {
        const char* what;
        const char* start;
        Variant cycle;
        const char* first;
    };
    // 2005-01-19 is a Wednesday, 2005-01-15 a Saturday.
    const std::vector<Case> cases = {
        {"daily: the start itself", "20050119", Daily("3"), "20050119"},
        {"every week on Monday", "20050119", Weekly("1", 1), "20050124"},
        {"every week on Friday", "20050119", Weekly("1", 5), "20050121"},
        {"every two weeks on Friday", "20050119", Weekly("2", 5), "20050128"},
        {"every week on the start's own weekday", "20050119", Weekly("1", 3), "20050119"},
        {"every month on day 31 from the 31st", "20050131", MonthlyOnDay("1", "31"), "20050131"},
        {"every month on day 30 from the 31st: February has none", "20050131", MonthlyOnDay("1", "30"), "20050228"},
        {"every three months on a later day", "20050115", MonthlyOnDay("3", "20"), "20050320"},
        {"a day beyond every month", "20050115", MonthlyOnDay("1", "45"), "20050131"},
        {"the last Friday", "20050115", MonthlyOnWeekday("1", 4, 5), "20050128"},
        {"the first Monday has passed: next month's", "20050115", MonthlyOnWeekday("1", 0, 1), "20050207"},
        {"the second Sunday", "20050101", MonthlyOnWeekday("1", 1, 0), "20050109"},
        {"the fourth Saturday, the month beginning on one", "20050101", MonthlyOnWeekday("1", 3, 6), "20050122"},
        {"the last Monday of a month ending on a Monday", "20050101", MonthlyOnWeekday("1", 4, 1), "20050131"},
        {"hourly: no date", "20050119", Hourly(2), ""},
        {"a month step of 0 in form 1 ends with no date", "20050115", MonthlyOnWeekday("0", 0, 1), ""},
        {"a negative month step in form 1 ends with no date", "20050115", MonthlyOnWeekday("-1", 0, 1), ""},
        {"a start that is no date", "20050230", Daily("1"), ""},
        {"an empty start", "", Daily("1"), ""},
        {"an unknown mode", "20050119", VarArrayOf({7, "1"}), ""},
        {"a cycle that is no array", "20050119", Variant("0"), ""},
        {"a weekly cycle without its weekday", "20050119", VarArrayOf({1, VarArrayOf({"1"})}), ""},
    };
    // A step of n puts the first run n-1 periods after the nearest one. Every two weeks on Friday
    // from Wednesday the 19th skips the 21st and begins on the 28th; every three months on day 20
    // from 15 January begins on 20 March. A day missing from a month becomes its last day, and a
    // day already past moves to a later month. Month steps of 0 or below must end with no date
    // instead of searching on without progress.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ComputeFirstRunDate(c.start, c.cycle), c.first);
    }
}

TEST(ReadSchedule, RefusesSchedulesThatCannotRun)
{
    // The fault is searched for a part of its text, so a case stays valid when the rest of the
    // wording changes. An accepted schedule returns an empty fault and would fail the search.
    struct Case {
        const char* what;
        Variant period;
        const char* faultPart;
    };
    // An open range with a valid start, so that in the cases using it the fault comes from
    // elsewhere.
    const Variant open = VarArrayOf({"20050119", 0});
    // A schedule is also refused when it is well formed but would have no run at all. Weekly on
    // Monday from Wednesday 19 January runs first on the 24th, so an end on the 20th is refused
    // although it lies after the start.
    const std::vector<Case> cases = {
        {"not an array", Variant("Y"), "four elements"},
        {"no Y", VarArrayOf({"N", "08:00", Daily("1"), open}), "\"Y\""},
        {"an hour beyond the day", Period("25:00", Daily("1"), open), "25:00"},
        {"a time without minutes", Period("08", Daily("1"), open), "no time of day"},
        {"a day step of 0", Period("08:00", Daily("0"), open), "below 1"},
        {"a day step that is no number", Period("08:00", Daily("x"), open), "whole number"},
        {"a negative month step", Period("08:00", MonthlyOnDay("-1", "5"), open), "below 1"},
        {"a weekday of 7", Period("08:00", Weekly("1", 7), open), "weekday"},
        {"a week of the month of 5", Period("08:00", MonthlyOnWeekday("1", 5, 1), open), "week of the month"},
        {"a day of the month of 0", Period("08:00", MonthlyOnDay("1", "0"), open), "day of the month"},
        {"no hours between runs", Period("08:00", Hourly(0), open), "above 0"},
        {"an unknown cycle mode", Period("08:00", VarArrayOf({4, "1"}), open), "cycle mode"},
        {"a start that is no date", Period("08:00", Daily("1"), VarArrayOf({"2005", 0})), "no date"},
        {"a run count of 0", Period("08:00", Daily("1"), VarArrayOf({"20050119", 1, "0"})), "never run"},
        {"an end before the start", Period("08:00", Daily("1"), VarArrayOf({"20050119", 2, "20050118"})),
         "never run"},
        {"an end before the first run", Period("08:00", Weekly("1", 1), VarArrayOf({"20050119", 2, "20050120"})),
         "never run"},
        {"an unknown range kind", Period("08:00", Daily("1"), VarArrayOf({"20050119", 3})), "range kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new schedule for each case keeps values read in one from reaching the next.
        TSchedule schedule;
        const std::string fault = ReadSchedule(c.period, schedule);
        EXPECT_NE(fault.find(c.faultPart), std::string::npos) << fault;
    }
}

TEST(ReadSchedule, ReadsEachCycle)
{
    TSchedule schedule;
    // The fields are looked at just when no fault came back, hence the assertion. Step and run
    // count are given as texts and read as numbers, while the week of the month keeps its raw
    // value 4 for the last.
    ASSERT_EQ(ReadSchedule(Period("08:05", MonthlyOnWeekday("2", 4, 5), VarArrayOf({"20050115", 1, "3"})),
                           schedule),
              "");
    EXPECT_EQ(schedule.Hour, 8);
    EXPECT_EQ(schedule.Minute, 5);
    EXPECT_EQ(schedule.Mode, TCycleMode::EveryMonth);
    EXPECT_TRUE(schedule.ByWeekday);
    EXPECT_EQ(schedule.Step, 2);
    EXPECT_EQ(schedule.WeekOfMonth, 4);
    EXPECT_EQ(schedule.Weekday, 5);
    EXPECT_EQ(schedule.Start, "20050115");
    EXPECT_EQ(schedule.Range, TRangeKind::RunCount);
    EXPECT_EQ(schedule.RunCount, 3);
}

// The runs of a schedule from its first on: each one the next after the one before.
std::vector<std::string> Runs(const Variant& period, TDateTime anchor, int count, TDateTime from = 0)
{
    TSchedule schedule;
    const std::string fault = ReadSchedule(period, schedule);
    EXPECT_EQ(fault, "");
    std::vector<std::string> runs;
    // Starting from 0, before any date in use, makes the first search find the schedule's first
    // run.
    TDateTime after = from;
    for (int done = 0; done < count; ++done) {
        // The number of runs already made is passed along because a range by run count ends on it:
        // with a count of 3, the call with done at 3 gives no run.
        const TDateTime next = NextRunAfter(schedule, anchor, after, done);
        runs.push_back(Stamp(next));
        // A result of 0 means there is no further run. It has been recorded as "none" already, so
        // the list shows where the series ended and may be shorter than count.
        if (next == 0)
            break;
        after = next;
    }
    return runs;
}

TEST(NextRunAfter, SeriesByCycleAndRange)
{
    // The anchor matters to hourly cycles and is 0 in the other cases. Where a series should end,
    // count is set high enough for the closing "none" to be reached.
    struct Case {
        const char* what;
        Variant period;
        TDateTime anchor;
        int count;
        std::vector<std::string> runs;
    };
    const Variant open = VarArrayOf({"20050119", 0});
    // The day asked for is kept through shorter months: 31 January, 28 February, then 31 March
    // again, not the 28th. An end date still has its own run, as 2 February shows. Hourly series
    // begin at the anchor and pay no attention to the period's time. With steps of an hour and a
    // half, 21:00 and 22:30 are followed by midnight of the 20th, which is past the end date.
    const std::vector<Case> cases = {
        {"every two days", Period("08:05", Daily("2"), open), 0, 3,
         {"2005-01-19 08:05", "2005-01-21 08:05", "2005-01-23 08:05"}},
        {"every two weeks on Friday", Period("23:59", Weekly("2", 5), open), 0, 3,
         {"2005-01-28 23:59", "2005-02-11 23:59", "2005-02-25 23:59"}},
        {"every month on day 31, shorter months at their end", Period("00:00", MonthlyOnDay("1", "31"),
                                                                      VarArrayOf({"20050131", 0})),
         0, 4, {"2005-01-31 00:00", "2005-02-28 00:00", "2005-03-31 00:00", "2005-04-30 00:00"}},
        {"every two months on the last Friday", Period("06:30", MonthlyOnWeekday("2", 4, 5),
                                                       VarArrayOf({"20050115", 0})),
         0, 3, {"2005-02-25 06:30", "2005-04-29 06:30", "2005-06-24 06:30"}},
        {"three runs, then no more", Period("08:00", Daily("1"), VarArrayOf({"20050119", 1, "3"})), 0, 4,
         {"2005-01-19 08:00", "2005-01-20 08:00", "2005-01-21 08:00", "none"}},
        {"no run after the end date", Period("08:00", Weekly("1", 3), VarArrayOf({"20050119", 2, "20050202"})), 0, 4,
         {"2005-01-19 08:00", "2005-01-26 08:00", "2005-02-02 08:00", "none"}},
        {"every six hours from the anchor", Period("00:00", Hourly(6), open), At(2005, 1, 19, 10, 15), 3,
         {"2005-01-19 10:15", "2005-01-19 16:15", "2005-01-19 22:15"}},
        {"every hour and a half up to the end date", Period("00:00", Hourly(1.5), VarArrayOf({"20050119", 2, "20050119"})),
         At(2005, 1, 19, 21, 0), 3, {"2005-01-19 21:00", "2005-01-19 22:30", "none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Runs(c.period, c.anchor, c.count), c.runs);
    }
}

TEST(NextRunAfter, AWorkerBackAfterMissedRunsGoesOnFromThePresent)
{
    TSchedule schedule;
    ASSERT_EQ(ReadSchedule(Period("08:00", Daily("1"), VarArrayOf({"20050119", 0})), schedule), "");
    // Missed runs are not made up. Three runs are counted since 2005, yet the next one is the
    // first 08:00 after the given time: tomorrow when it is 09:00, today when it is 07:59.
    EXPECT_EQ(Stamp(NextRunAfter(schedule, 0, At(2025, 6, 30, 9, 0), 3)), "2025-07-01 08:00");
    EXPECT_EQ(Stamp(NextRunAfter(schedule, 0, At(2025, 6, 30, 7, 59), 3)), "2025-06-30 08:00");

    TSchedule hourly;
    ASSERT_EQ(ReadSchedule(Period("00:00", Hourly(2), VarArrayOf({"20050119", 0})), hourly), "");
    // Hourly runs stay on the grid laid by the anchor. From 10:00 to 11:00 the next day is 25
    // hours, so the next multiple of two is 26 hours, which is 12:00 and not 13:00.
    EXPECT_EQ(Stamp(NextRunAfter(hourly, At(2005, 1, 19, 10, 0), At(2005, 1, 20, 11, 0), 5)), "2005-01-20 12:00");
}

TEST(NextRunAfter, TheRunAtExactlyTheGivenTimeIsNotNext)
{
    TSchedule schedule;
    ASSERT_EQ(ReadSchedule(Period("08:05", Daily("1"), VarArrayOf({"20050119", 0})), schedule), "");
    // A time read back from its stored text, not computed the same way.
    const TDateTime stored = YMDToDate("20050119") + (8 * 60 + 5) / 1440.0;
    // The two ways of computing 08:05 may differ in their last bits, so the comparison needs some
    // tolerance. Without it the run just made could come back as the next one and be made twice.
    EXPECT_EQ(Stamp(NextRunAfter(schedule, 0, stored, 1)), "2005-01-20 08:05");
}

TEST(NextRunAfter, EndsAtTheCalendarsEnd)
{
    TSchedule schedule;
    ASSERT_EQ(ReadSchedule(Period("08:00", MonthlyOnDay("1", "1"), VarArrayOf({"99991101", 0})), schedule), "");
    // After December 9999 the next month would need a five-digit year, which the calendar does not
    // hold, so the series ends instead of failing.
    EXPECT_EQ(Runs(Period("08:00", MonthlyOnDay("1", "1"), VarArrayOf({"99991101", 0})), 0, 3),
              (std::vector<std::string>{"9999-11-01 08:00", "9999-12-01 08:00", "none"}));
}

TEST(ShiftDate, ByRule)
{
    struct Case {
        const char* what;
        const char* base;
        const char* count;
        const char* unit;
        const char* mode;
        const char* days;
        const char* result;
    };
    // The count is applied in weeks for unit 0 and in months for unit 1. Then mode 1 or 2 moves to
    // the first or last day of that week or month, and the days are added last. 15 March a month
    // back is 15 February, and 20 days less is 26 January. A base of six digits is moved by months
    // whatever the unit, with mode and days left aside. Faulty input gives an empty text.
    const std::vector<Case> cases = {
        {"a week back by days", "20050119", "0", "0", "0", "-7", "20050112"},
        {"a month on, its last day", "20050119", "1", "1", "2", "0", "20050228"},
        {"this month's first day", "20050119", "0", "1", "1", "0", "20050101"},
        {"this week's Sunday", "20050119", "0", "0", "1", "0", "20050116"},
        {"next week's Saturday", "20050119", "1", "0", "2", "0", "20050129"},
        {"weeks and days", "20050119", "2", "0", "0", "3", "20050205"},
        {"a month on from the 31st", "20050131", "1", "1", "0", "0", "20050228"},
        {"a month back and days", "20050315", "-1", "1", "0", "-20", "20050126"},
        {"a year-month back", "200501", "-1", "0", "2", "9", "200412"},
        {"a year-month on by months", "200511", "3", "1", "0", "0", "200602"},
        {"no base", "", "1", "1", "1", "0", ""},
        {"a base that is no date", "20050230", "1", "1", "0", "0", ""},
        {"a count that is no number", "20050119", "x", "1", "0", "0", ""},
        {"an unknown month mode", "20050119", "1", "1", "3", "0", ""},
        {"beyond the years", "99991215", "1", "1", "0", "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShiftDate(c.base, c.count, c.unit, c.mode, c.days), c.result);
    }
}

TEST(WeekEdge, SundayForMode1SaturdayOtherwise)
{
    EXPECT_EQ(WeekEdge("20050119", "0", "1"), "20050116");
    // Weeks run from Sunday to Saturday. The 19th lies in the week of 16 to 22 January, so one
    // week on ends on the 29th.
    EXPECT_EQ(WeekEdge("20050119", "1", "2"), "20050129");
    EXPECT_EQ(WeekEdge("20050116", "0", "1"), "20050116") << "a Sunday is its own week's first day";
    // The 22nd is the Saturday of its own week, and a week back from there is the 15th.
    EXPECT_EQ(WeekEdge("20050122", "-1", "2"), "20050115");
    EXPECT_EQ(WeekEdge("nodate", "0", "1"), "");
}

// A selection-panel entry: begin and end rules, its field kind and the slot appended.
std::string PanelEntry(const char* name, const char* begin, const char* end, const char* kind, const char* slot)
{
    // The parts are joined by the character 3. The leading 0 marks an entry with two rules, one
    // for each bound. Without a slot the last separator is left out too, so the entry has one part
    // fewer.
    return std::string("0\x03") + name + "\x03" + begin + "\x03" + end + "\x03" + kind + (slot ? std::string("\x03") + slot : "");
}

// The rule of a bound that does not change.
const char* const Unchanged = "N\x03" "0\x03" "0\x03" "0\x03" "0";

TEST(ApplyDynamicFields, MovesTheRangesAndDatesTheRulesName)
{
    // The bounds begin at 1 because the slot numbers in the entries index this array directly:
    // slot "2" means conditions[2].
    Variant conditions = VarArrayCreate({1, 4});
    // A range is an array of three: the marker character 4, the begin and the end. A plain text,
    // as in the third value, is a single date.
    conditions[1] = VarArrayOf({"\x04", "202401", "202412"});
    conditions[2] = VarArrayOf({std::u16string(u"\x04"), std::u16string(u"20240101"), std::u16string(u"20241231")});
    conditions[3] = Variant("20240315");
    conditions[4] = VarArrayOf({"\x04", "A", "Z"});

    Variant fields = VarArrayCreate({0, 4});
    // Element 0 holds the number of entries, which follow from index 1.
    fields[0] = 4;
    // sp01, a year-month: its begin a month back, its end unchanged.
    fields[1] = PanelEntry("sp01", "Y\x03-1\x03" "0\x03" "0\x03" "0", Unchanged, "M", "1");
    // sp02: the begin the first of the run's month, the end the run date itself.
    fields[2] = PanelEntry("sp02", "Y\x03" "0\x03" "1\x03" "1\x03" "0", "Y\x03" "0\x03" "0\x03" "0\x03" "0", "D", "2");
    // A single edit: a week back.
    fields[3] = std::string("1\x03" "ed03\x03Y\x03" "0\x03" "0\x03" "0\x03-7\x03" "D\x03" "3\x03" "9");
    // An entry without a slot changes nothing.
    fields[4] = PanelEntry("sp09", "Y\x03" "1\x03" "0\x03" "0\x03" "0", Unchanged, "D", nullptr);

    const Variant applied = ApplyDynamicFields(conditions, Variant(), fields, "20050119");
    ASSERT_TRUE(applied.IsArray());
    // The rule starts from the run date and not from the value stored: 20050119 is cut to 200501
    // for the kind "M", and a month back gives 200412. The old 202401 plays no part.
    EXPECT_EQ(applied[1], VarArrayOf({"\x04", "200412", "202412"}));
    EXPECT_EQ(applied[2],
              VarArrayOf({std::u16string(u"\x04"), std::u16string(u"20050101"), std::u16string(u"20050119")}))
        << "wide texts stay wide";
    EXPECT_EQ(applied[3], Variant("20050112")) << "the first slot appended is the one read";
    // The entry sp09 has a rule that applies but names no slot, so the fourth range is left as it
    // was.
    EXPECT_EQ(applied[4], conditions[4]);
    EXPECT_EQ(conditions[1], VarArrayOf({"\x04", "202401", "202412"})) << "the values given stay as they were";
}

TEST(ApplyDynamicFields, HourlyJobsAndFaults)
{
    Variant conditions = VarArrayCreate({1, 1});
    conditions[1] = VarArrayOf({"\x04", "20240101", "20241231"});
    Variant fields = VarArrayCreate({0, 1});
    fields[0] = 1;
    fields[1] = PanelEntry("sp02", "Y\x03" "0\x03" "0\x03" "0\x03" "0", Unchanged, "D", "1");

    // An empty run date does not stop the rules. The begin is replaced by an empty text, since
    // there is nothing to count from, while the unchanged end keeps its value.
    const Variant hourly = ApplyDynamicFields(conditions, Variant(), fields, "");
    ASSERT_TRUE(hourly.IsArray());
    EXPECT_EQ(hourly[1], VarArrayOf({"\x04", "", "20241231"})) << "no first run date: an empty date";

    struct Case {
        const char* what;
        Variant fields;
    };
    // Each faulty variant is a copy of the valid fields with one thing altered, so the refusal can
    // be put down to that alone. Slot 5 points past the single condition here.
    Variant beyondTheValues = fields;
    beyondTheValues[1] = PanelEntry("sp02", "Y\x03" "0\x03" "0\x03" "0\x03" "0", Unchanged, "D", "5");
    Variant notARange = fields;
    notARange[1] = PanelEntry("sp02", "Y\x03" "0\x03" "0\x03" "0\x03" "0", Unchanged, "D", "1");
    Variant plainValue = VarArrayCreate({1, 1});
    // The rule in notARange is valid in itself; the fault lies in slot 1 holding a plain date
    // where begin and end are expected.
    plainValue[1] = Variant("20240101");
    Variant tooMany = fields;
    // Three entries are announced, but the array ends after the first.
    tooMany[0] = 3;
    for (const Case& c : std::vector<Case>{{"a slot beyond the values", beyondTheValues}, {"more entries than given", tooMany},
                                            {"no array", Variant("1")}}) {
        SCOPED_TRACE(c.what);
        // A fault gives an empty text instead of an array, not a set of values changed in part.
        // Testing the result for an array, as done above, tells the two outcomes apart.
        EXPECT_EQ(ApplyDynamicFields(conditions, Variant(), c.fields, "20050119"), Variant(std::string()));
    }
    EXPECT_EQ(ApplyDynamicFields(plainValue, Variant(), notARange, "20050119"), Variant(std::string()))
        << "a panel rule on a value that is no range";
}

} // namespace
} // namespace kv::jobcalendar
