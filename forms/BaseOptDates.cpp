// The dates of the options form's schedule: the first run date, the dynamic date rules applied
// for a run date (both on the job calendar the job worker runs by), and the coming runs the
// period page shows with the condition dates each of them will use.
#include "forms/BaseOpt.h"

#include "controls/SelectPnl.h"
#include "platform/os/DateTime.h"
#include "platform/os/StrUtils.h"
#include "support/JobCalendar.h"
#include "support/LibStrs.h"

#include <exception>

namespace kv {

namespace {

constexpr const char* LanguageClass = "TfrmBaseOpt";
const std::string Separator(1, DynamicFieldSeparator);
constexpr int PreviewRunCount = 5;
// First element of a three-part condition value; the begin and end dates follow at index 1 and 2,
// where AddPreviewConditions reads them.
constexpr const char* RangeMark = "\x04";
// A TDateTime counts in days, so 1.0 / 86400 is one second.
constexpr double SecondsPerDay = 86400;

std::string YMDOf(TDateTime date) { return FormatDateByType(1, "", date); }

/// The entry without the condition slots a job appended to it.
std::string WithoutSlots(const std::string& entry)
{
    // A single edit's entry ends with its kind at field 8, a selection panel's at field 13;
    // whatever lies beyond is a slot.
    const int fieldCount = GetField(entry, Separator, 1) == "1" ? 8 : 13;
    std::string kept;
    // Empty fields are copied too, so each field keeps its position.
    for (int i = 1; i <= fieldCount; ++i)
        kept += (i > 1 ? Separator : std::string()) + GetField(entry, Separator, i);
    return kept;
}

std::string TimeOfDayText(TDateTime run)
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    DecodeTime(run, hour, minute, second, millisecond);
    return Format("%.2d:%.2d", hour, minute);
}

} // namespace

std::string TfrmBaseOpt::ComputeFirstRunDate(const std::string& start, const Variant& cycleSpec) const
{
    return jobcalendar::ComputeFirstRunDate(start, cycleSpec);
}

std::string TfrmBaseOpt::ShiftDate(const std::string& base, const std::string& count, const std::string& unit,
                                   const std::string& mode, const std::string& days) const
{
    return jobcalendar::ShiftDate(base, count, unit, mode, days);
}

std::string TfrmBaseOpt::WeekEdge(const std::string& base, const std::string& count, const std::string& mode) const
{
    return jobcalendar::WeekEdge(base, count, mode);
}

Variant TfrmBaseOpt::ApplyDynamicFields(const Variant& values, const Variant& periodArray,
                                        const Variant& dynamicFields, const std::string& firstRun) const
{
    return jobcalendar::ApplyDynamicFields(values, periodArray, dynamicFields, firstRun);
}

std::string TfrmBaseOpt::ScheduleFault(const Variant& periodArray) const
{
    jobcalendar::TSchedule schedule;
    // An empty text means the schedule can be used; the parsed schedule itself is dropped here.
    return jobcalendar::ReadSchedule(periodArray, schedule);
}

// ---- The coming runs ------------------------------------------------------------------------

void TfrmBaseOpt::UpdateRunPreview()
{
    // Nothing is listed until the page has been prepared and while the periodic button is up,
    // since the settings would not yet describe a job.
    if (!lstRunPreview || PeriodPageFresh || !btnPeriod->Down())
        return;
    TStrings& lines = *lstRunPreview->Items();
    lines.BeginUpdate();
    lines.Clear();
    try {
        // CycleSpec must be refreshed first, because the period array carries it.
        BuildCycleSpec();
        const Variant period = BuildPeriodArray();
        jobcalendar::TSchedule schedule;
        if (!jobcalendar::ReadSchedule(period, schedule).empty()) {
            lines.Add(GetLangText(LanguageClass, "sNoComingRun", true, "按目前的设置，作业不会运行。"));
        } else {
            Variant values;
            Variant fields;
            PreviewConditions(values, fields);
            const TDateTime anchor = Now();
            // The search looks for a run later than this moment, so it begins one second before
            // the start day: a start of 20240301 gives 29 February 23:59:59, and a run at 00:00 on
            // 1 March is still found.
            TDateTime after = YMDToDate(schedule.Start) - 1.0 / SecondsPerDay;
            for (int run = 0; run < PreviewRunCount; ++run) {
                // The last argument is the number of runs already listed, 0 to 4. A result of 0
                // means the schedule has ended, so fewer than five may show.
                const TDateTime next = jobcalendar::NextRunAfter(schedule, anchor, after, run);
                if (next == 0)
                    break;
                lines.Add(FormatDateByType(GetDateFormat(), GetDateSeparator(), next) + " " + TimeOfDayText(next));
                // Each run starts again from the page's own values, so the shifts do not add up
                // from one run to the next.
                AddPreviewConditions(lines, jobcalendar::ApplyDynamicFields(values, period, fields, YMDOf(next)));
                after = next;
            }
        }
    } catch (const std::exception&) {
        // The runs listed before the failure stay listed.
    }
    // Reached after a caught exception too, which keeps BeginUpdate paired.
    lines.EndUpdate();
}

void TfrmBaseOpt::PreviewConditions(Variant& values, Variant& fields)
{
    const int count = DynamicFields.Count();
    // Slots count from 1; with no entries one unused slot keeps the upper bound from falling below
    // the lower.
    values = VarArrayCreate({1, count > 0 ? count : 1});
    fields = VarArrayCreate({0, count});
    fields[0] = Variant(count);
    for (int i = 0; i < count; ++i) {
        const std::string entry = DynamicFields.Strings(i);
        const std::string name = GetField(entry, Separator, 2);
        const bool yearMonth = DynamicFieldKind(i) == "M";
        const auto stored = [&](const std::string& text) { return yearMonth ? NormalizeYearMonth(text) : NormalizeDate(text); };
        TComponent* control = FindComponent(name);
        // Both ends are filled in even when only one of them moves. A control of neither type
        // leaves its slot unset.
        if (auto* panel = qobject_cast<TSelectPanel*>(control))
            values[i + 1] = VarArrayOf({Variant(RangeMark), Variant(stored(panel->edBegin->Text())),
                                        Variant(stored(panel->edFinal->Text()))});
        else if (auto* edit = qobject_cast<TCustomEdit*>(control))
            values[i + 1] = Variant(stored(edit->Text()));
        // BuildDynamicFieldArray also writes slots into DynamicFields, and those refer to a job's
        // condition array. They are cut off and replaced by the slot in this smaller array: entry
        // 0 gets "1", entry 1 gets "2".
        fields[i + 1] = Variant(WithoutSlots(entry) + Separator + IntToStr(i + 1));
    }
}

void TfrmBaseOpt::AddPreviewConditions(TStrings& lines, const Variant& values)
{
    // ApplyDynamicFields gives an empty text when an entry cannot be applied; the run date then
    // stands without conditions.
    if (!values.IsArray())
        return;
    for (int i = 0; i < DynamicFields.Count(); ++i) {
        const std::string entry = DynamicFields.Strings(i);
        const bool singleEdit = GetField(entry, Separator, 1) == "1";
        // Field 8 is the end row's switch only in a panel entry; in a single edit's entry it holds
        // the kind.
        const bool moves = GetField(entry, Separator, 3) == "Y" || (!singleEdit && GetField(entry, Separator, 8) == "Y");
        if (!moves)
            continue;
        const bool yearMonth = DynamicFieldKind(i) == "M";
        const auto shown = [&](const Variant& value) {
            const std::string text = VarToStr(value);
            // A year-month needs a day to be parsed: "202403" becomes "20240301", and the day is
            // left out again when shown. Text that is no date is shown as it stands.
            const TDateTime day = YMDToDate(yearMonth ? text + "01" : text);
            if (day == 0)
                return text;
            return yearMonth ? FormatYearMonthByType(DateFormat, DateSeparator, day)
                             : FormatDateByType(DateFormat, DateSeparator, day);
        };
        const Variant& value = values[i + 1];
        // Relies on cbocondition and DynamicFields having the same order; a change to one alone
        // would put captions on the wrong dates.
        const std::string caption = "    " + cbocondition->Items()->Strings(i) + ": ";
        if (singleEdit)
            lines.Add(caption + shown(value));
        else if (value.IsArray())
            lines.Add(caption + shown(value[1]) + " ~ " + shown(value[2]));
    }
}

} // namespace kv
