// The period page of the options form: switching the periodic mode, the run time, the four
// cycle modes with their panels, the cycle range, the clean-up of the entries, the cycle
// and the period array of a periodic job, and the refusal of a schedule whose
// next run can never come.
#include "forms/BaseOpt.h"

#include "platform/os/DateTime.h"
#include "platform/os/StrUtils.h"
#include "support/LibStrs.h"

#include <exception>

namespace kv {

namespace {

// Turns the controls of the period page into the cycle and range of a periodic job. A click on a
// mode or range sets CycleFields or RangeFields, has SetOptionPageFields apply them and refreshes
// the run preview. BuildCycleSpec turns the chosen mode into CycleSpec, which the first run date
// and BuildPeriodArray both depend on, so it has to run before them. BuildConditions joins the
// period and the dynamic fields to the base form's conditions, after CheckNextRunCanCome has
// accepted the schedule. PeriodPageFresh separates the first visit, which sets the defaults, from
// later ones, which keep the user's choices.
constexpr const char* LanguageClass = "TfrmBaseOpt";
// Each mode's list names its own step entries and ends with the start date, which all modes share.
constexpr const char* DayCycleFields = "meDay,meStartDate";
constexpr const char* WeekCycleFields = "meWeek,meStartDate";
constexpr const char* MonthDayCycleFields = "meMonth_M1,meMonth_D,meStartDate";
constexpr const char* MonthWeekdayCycleFields = "meMonth_M2,meStartDate";
constexpr const char* HourCycleFields = "edEveryHour,meStartDate";
// The places of the cycle modes' panels.
constexpr int CyclePanelLeft = 110;
constexpr int CyclePanelTop = 13;
constexpr int HourPanelLeft = 103;
constexpr int HourPanelTop = 70;
// The size the period page needs, its coming runs included.
constexpr int PeriodPageWidth = 620;
constexpr int PeriodPageHeight = 560;

void FocusWhenPossible(TWinControl* control)
{
    if (control && control->CanFocus())
        control->SetFocus();
}

// Zero, blank and unreadable text all give false, while a negative number gives true. Callers that
// must exclude negatives have to test for them separately.
bool IsNonZeroInteger(const std::string& text, int& value) { return TryStrToInt(Trim(text), value) && value != 0; }

} // namespace

// ---- Switching the periodic mode ------------------------------------------------------------

void TfrmBaseOpt::btnPeriodClick(TObject*)
{
    try {
        pnEdit->SetVisible(false);
        FocusWhenPossible(Panel1);
        const bool periodic = btnPeriod->Down();
        tsPeriodOption->SetTabVisible(periodic);
        if (periodic) {
            // Must come before PreparePeriodPage, which clears the flag. The snapshot is thus
            // taken on the first switch to periodic mode only.
            if (PeriodPageFresh) {
                RequiredSnapshot = RequiredFields;
                for (TPanel* panel : {pnDay, pnWeek, pnMonth})
                    panel->SetBounds(CyclePanelLeft, CyclePanelTop, panel->Width(), panel->Height());
            }
            PreparePeriodPage();
            pgOption->SetActivePage(tsPeriodOption);
            // A periodic job takes its run time from the period page, so the generation time is
            // fixed to the timed choice and locked.
            grpGenTime->SetEnabled(false);
            rdoExceptTime->SetChecked(true);
            CheckDateField(edDate, true);
            // PreparePeriodPage has just set the start date to today, so this has to follow it.
            edDate->SetText(meStartDate->Text());
            SetOptionPageFields(false, true);
        } else {
            pgOption->SetActivePage(pgOption->Pages(0));
            grpGenTime->SetEnabled(true);
            rdoQueue->SetChecked(true);
            rdoQueueClick(rdoQueue);
            SetOptionPageFields(false, false);
        }
    } catch (const std::exception&) {
        // The mode stays as the button shows it; what was set before the failure stays set.
    }
}

void TfrmBaseOpt::PreparePeriodPage()
{
    try {
        // On the first visit the lists and steps get their defaults and the dynamic fields are
        // built. Later visits skip this, so the user's entries survive switching the mode off and
        // on.
        if (PeriodPageFresh) {
            for (TComboBox* list : {cboDayofWeek, cbo1Month_M2, cbo2Month_M2})
                list->SetItemIndex(0);
            for (TSpinEdit* step : {meDay, meWeek, meMonth_M1, meMonth_D, meMonth_M2})
                step->SetText("1");
            BuildDynamicFieldList();
        }
        CheckDateField(meStartDate, true);
        meStartDate->SetText(FormatDateByType(GetDateFormat(), GetDateSeparator(), Date()));
        // The day cycle is only the starting value; on later visits ApplyCycleModeClick replaces
        // it with the list of the checked mode.
        CycleFields = DayCycleFields;
        if (!PeriodPageFresh) {
            cboconditionChange(cbocondition);
            ApplyCycleModeClick();
        }
    } catch (const std::exception&) {
        // If the preparation broke off, the editor still shows the first dynamic field, provided
        // one was listed.
        if (cbocondition->Items()->Count() > 0) {
            cbocondition->SetItemIndex(0);
            cboconditionChange(cbocondition);
        }
    }
    // Cleared even after a failure, so the defaults are not applied a second time.
    PeriodPageFresh = false;
    UpdateRunPreview();
}

void TfrmBaseOpt::ApplyCycleModeClick()
{
    if (rdoEveryday->Checked())
        rdoEverydayClick(rdoEveryday);
    else if (rdoEveryWeek->Checked())
        rdoEveryWeekClick(rdoEveryWeek);
    else if (rbEveryHour->Checked())
        rbEveryHourClick(rbEveryHour);
    else if (rdoEveryMonth->Checked()) {
        // The month handler always sets the list for a day of the month, so the handler of the
        // checked variant must run after it. In the reverse order the weekday variant would lose
        // its own list.
        rdoEveryMonthClick(rdoEveryMonth);
        if (rdomonth_2->Checked())
            rdomonth_2Click(rdomonth_2);
        else
            rdomonth_1Click(rdomonth_1);
    }
}

void TfrmBaseOpt::tsPeriodOptionShow(TObject*)
{
    // The form only grows: a width of 500 becomes 620, while 900 stays.
    if (Width() < PeriodPageWidth)
        SetWidth(PeriodPageWidth);
    if (Height() < PeriodPageHeight)
        SetHeight(PeriodPageHeight);
    // The module's conditions may have changed on the other pages since the runs were listed.
    UpdateRunPreview();
}

void TfrmBaseOpt::pgOptionChange(TObject* Sender)
{
    TfrmBaseGene::pgOptionChange(Sender);
    if (!btnPeriod->Down())
        return;
    // ComputeFirstRunDate works from CycleSpec, so the cycle is rebuilt from the controls first.
    BuildCycleSpec();
    const std::string firstRun = ComputeFirstRunDate(NormalizeDate(meStartDate->Text()), CycleSpec);
    CheckDateField(edDate, true);
    // For the day, week and month modes the option page shows the computed first run date with the
    // hour and minute of the period page.
    if (!rbEveryHour->Checked()) {
        edDate->SetText(FormatDateByType(GetDateFormat(), GetDateSeparator(), YMDToDate(firstRun)));
        edHour->SetText(sePeriodHour->Text());
        edMin->SetText(sePeriodMin->Text());
        return;
    }
    // The hourly mode shows the present date and time instead, with two digits each, so 7:05
    // appears as 07 and 05.
    const TDateTime now = Now();
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    DecodeTime(now, hour, minute, second, millisecond);
    edDate->SetText(FormatDateByType(GetDateFormat(), GetDateSeparator(), now));
    edHour->SetText(Format("%.2d", hour));
    edMin->SetText(Format("%.2d", minute));
}

// ---- Cycle modes and range --------------------------------------------------------------------

void TfrmBaseOpt::ShowCyclePanel(TPanel* shown, int left, int top)
{
    // The four panels share one area, so showing one hides the other three. The chosen panel is
    // then moved into place and keeps its size.
    for (TPanel* panel : {pnDay, pnWeek, pnMonth, pnEveryHour})
        panel->SetVisible(panel == shown);
    shown->SetBounds(left, top, shown->Width(), shown->Height());
}

void TfrmBaseOpt::rdoEverydayClick(TObject*)
{
    ShowCyclePanel(pnDay, CyclePanelLeft, CyclePanelTop);
    CycleFields = DayCycleFields;
    SetOptionPageFields(true, true);
    UpdateRunPreview();
}

void TfrmBaseOpt::rdoEveryWeekClick(TObject*)
{
    ShowCyclePanel(pnWeek, CyclePanelLeft, CyclePanelTop);
    CycleFields = WeekCycleFields;
    SetOptionPageFields(true, true);
    UpdateRunPreview();
}

void TfrmBaseOpt::rdoEveryMonthClick(TObject*)
{
    ShowCyclePanel(pnMonth, CyclePanelLeft, CyclePanelTop);
    CycleFields = MonthDayCycleFields;
    SetOptionPageFields(true, true);
    UpdateRunPreview();
}

void TfrmBaseOpt::rbEveryHourClick(TObject*)
{
    ShowCyclePanel(pnEveryHour, HourPanelLeft, HourPanelTop);
    CycleFields = HourCycleFields;
    SetOptionPageFields(true, true);
    UpdateRunPreview();
}

void TfrmBaseOpt::rdomonth_1Click(TObject*)
{
    // Only the required fields change here; both variants share the month panel that
    // rdoEveryMonthClick has already shown.
    CycleFields = MonthDayCycleFields;
    SetOptionPageFields(true, true);
    UpdateRunPreview();
}

void TfrmBaseOpt::rdomonth_2Click(TObject*)
{
    CycleFields = MonthWeekdayCycleFields;
    SetOptionPageFields(true, true);
    UpdateRunPreview();
}

void TfrmBaseOpt::rbCycleRang_1Click(TObject*)
{
    // A cycle without an end needs no further entry, so the list is emptied.
    RangeFields.clear();
    SetOptionPageFields(true, true);
    UpdateRunPreview();
}

void TfrmBaseOpt::rbCycleRang_2Click(TObject*)
{
    RangeFields = "meCycleRang_2";
    SetOptionPageFields(true, true);
    UpdateRunPreview();
}

void TfrmBaseOpt::rbCycleRang_3Click(TObject*)
{
    RangeFields = "meEndDate";
    SetOptionPageFields(true, true);
    UpdateRunPreview();
}

void TfrmBaseOpt::meCycleRang_2Change(TObject* Sender)
{
    // Typing a run count also selects the range it belongs to, so BuildPeriodArray does not ignore
    // the number.
    rbCycleRang_2->SetChecked(true);
    ScheduleChange(Sender);
}

void TfrmBaseOpt::meEndDateChange(TObject* Sender)
{
    rbCycleRang_3->SetChecked(true);
    ScheduleChange(Sender);
}

void TfrmBaseOpt::ScheduleChange(TObject*) { UpdateRunPreview(); }

// ---- Clean-up of the entries --------------------------------------------------------------------

bool TfrmBaseOpt::RefuseNegativeStep(TCustomEdit& step)
{
    // Returns true only when a negative step was refused. A step of -3 is set to 1, reported and
    // focused again, and CheckFailed is set. Unreadable text gives false and is left to the
    // caller.
    int value = 0;
    if (!TryStrToInt(Trim(step.Text()), value) || value >= 0)
        return false;
    step.SetText("1");
    ReportMessage("E;000005;" + GetMessageText("I", "000009") + GetMessageText("I", "000010"));
    CheckFailed = true;
    FocusWhenPossible(&step);
    return true;
}

void TfrmBaseOpt::meDayExit(TObject* Sender)
{
    auto* step = qobject_cast<TCustomEdit*>(Sender);
    int value = 0;
    // The negative test runs first, because IsNonZeroInteger would let -3 through. Zero, blank or
    // unreadable text then becomes 1 without a message.
    if (step && !RefuseNegativeStep(*step) && !IsNonZeroInteger(step->Text(), value))
        step->SetText("1");
}

void TfrmBaseOpt::meMonth_DExit(TObject*)
{
    int value = 0;
    if (!IsNonZeroInteger(meMonth_D->Text(), value))
        meMonth_D->SetText("1");
    else if (value >= 32)
        meMonth_D->SetText("31");
}

void TfrmBaseOpt::sePeriodHourExit(TObject* Sender)
{
    auto* edit = qobject_cast<TCustomEdit*>(Sender);
    int value = 0;
    // Zero is a valid hour or minute, so unusable text becomes 0 here and not 1 as for the steps.
    if (edit && !IsNonZeroInteger(edit->Text(), value))
        edit->SetText("0");
}

void TfrmBaseOpt::edEveryHourExit(TObject*)
{
    // The interval may be a fraction: 0.5 stays, while blank text or zero becomes 1.
    if (StrToFloatDefault(Trim(edEveryHour->Text()), 0) == 0)
        edEveryHour->SetText("1");
}

void TfrmBaseOpt::edEveryHourKeyPress(TObject*, char& Key)
{
    constexpr char Backspace = '\b';
    if ((Key >= '0' && Key <= '9') || Key == Backspace)
        return;
    const std::string text = edEveryHour->Text();
    // One decimal point is accepted, and only once the field has some text. After "1" it passes;
    // in an empty field or after "1.5" it is dropped.
    if (Key == '.' && !text.empty() && text.find('.') == std::string::npos)
        return;
    // A zero key tells the control to discard the character.
    Key = 0;
}

void TfrmBaseOpt::meEndDateExit(TObject*)
{
    if (rbCycleRang_3->Checked() && meEndDate->Text() < meStartDate->Text()) {
        ReportMessage("E;100082;" + rbCycleRang_3->GetText() + ";" + lblPeriod11->Caption());
        CheckFailed = true;
        FocusWhenPossible(meEndDate);
        return;
    }
    CheckFailed = false;
}

// ---- The cycle and the period array ---------------------------------------------------------------

void TfrmBaseOpt::BuildCycleSpec()
{
    // Element 0 is the mode from 0 to 3 and element 1 its details. Every second week with item 3
    // of the weekday list gives 1 and the pair "2", 3.
    CycleSpec = VarArrayCreate({0, 1});
    try {
        if (rdoEveryday->Checked()) {
            CycleSpec[0] = Variant(0);
            CycleSpec[1] = Variant(meDay->Text());
        } else if (rdoEveryWeek->Checked()) {
            CycleSpec[0] = Variant(1);
            CycleSpec[1] = VarArrayOf({Variant(meWeek->Text()), Variant(cboDayofWeek->ItemIndex())});
        } else if (rdoEveryMonth->Checked()) {
            CycleSpec[0] = Variant(2);
            // The first detail tells the month variants apart: 0 is followed by the month step and
            // the day, 1 by the month step and two list indexes. The 15th of every month gives 0,
            // "1", "15".
            CycleSpec[1] = rdomonth_1->Checked()
                               ? VarArrayOf({Variant(0), Variant(meMonth_M1->Text()), Variant(meMonth_D->Text())})
                               : VarArrayOf({Variant(1), Variant(meMonth_M2->Text()),
                                             Variant(cbo1Month_M2->ItemIndex()), Variant(cbo2Month_M2->ItemIndex())});
        } else if (rbEveryHour->Checked()) {
            CycleSpec[0] = Variant(3);
            // The interval is stored as a number, unlike the other steps, which stay text. Text
            // that cannot be converted throws, leaving the mode set and the details unset.
            CycleSpec[1] = Variant(StrToFloat(Trim(edEveryHour->Text())));
        }
    } catch (const std::exception&) {
        // What was built before the failure stays in the cycle.
    }
}

// Uses CycleSpec as it stands, so BuildCycleSpec must have run since the last change of the cycle.
Variant TfrmBaseOpt::BuildPeriodArray()
{
    const std::string start = NormalizeDate(meStartDate->Text());
    Variant range;
    // The second element gives the kind of range: 0 has no end, 1 is followed by the number of
    // runs and 2 by the end date.
    if (rbCycleRang_2->Checked())
        range = VarArrayOf({Variant(start), Variant(1), Variant(meCycleRang_2->Text())});
    else if (rbCycleRang_3->Checked())
        range = VarArrayOf({Variant(start), Variant(2), Variant(NormalizeDate(meEndDate->Text()))});
    else
        range = VarArrayOf({Variant(start), Variant(0)});
    // Hour 8 and minute 5 give "08:05".
    return VarArrayOf({Variant("Y"), Variant(Format("%.2d:%.2d", sePeriodHour->Value(), sePeriodMin->Value())),
                       CycleSpec, range});
}

bool TfrmBaseOpt::BuildConditions()
{
    // The base form's conditions come first, since the steps below read the texts and values from
    // elements 1 and 2. A job that is not periodic keeps them unchanged.
    if (!TfrmBaseGene::BuildConditions())
        return false;
    if (!btnPeriod->Down())
        return true;
    try {
        const Variant period = BuildPeriodArray();
        if (!CheckNextRunCanCome())
            return false;
        const Variant dynamicFields = BuildDynamicFieldArray(Conditions[1]);
        const Variant values = ApplyDynamicFields(Conditions[2], period, dynamicFields, FirstRunDate);
        if (!values.IsArray())
            return false;
        // Conditions is replaced only after each step has succeeded. The five elements are the
        // base's first two, the values from ApplyDynamicFields, the period and the dynamic fields.
        Conditions = VarArrayOf({Conditions[0], Conditions[1], values, period, dynamicFields});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TfrmBaseOpt::CheckNextRunCanCome()
{
    std::string reason;
    int runs = 0;
    const std::string start = NormalizeDate(meStartDate->Text());
    const std::string end = NormalizeDate(meEndDate->Text());
    // The run count must be a whole number of at least 1; blank text and 0 are refused.
    if (rbCycleRang_2->Checked() && (!TryStrToInt(Trim(meCycleRang_2->Text()), runs) || runs < 1)) {
        reason = GetLangText(LanguageClass, "sNoRunCount", true, "反复次数至少要一次，此周期性作业永远不会运行！");
    } else if (rbCycleRang_3->Checked() && end < start) {
        // This case reports and returns at once, while the other refusals gather a reason for the
        // shared message at the end.
        ReportMessage("E;100082;" + rbCycleRang_3->GetText() + ";" + lblPeriod11->Caption());
        return false;
    } else if (rbCycleRang_3->Checked() && !FirstRunDate.empty() && end < FirstRunDate) {
        reason = GetLangText(LanguageClass, "sEndBeforeFirstRun", true,
                             "退出日期早于第一次运行的日期，此周期性作业永远不会运行！");
    }
    // ScheduleFault is asked only when the range itself has passed; an empty answer means that it
    // found nothing to object to.
    if (reason.empty()) {
        const std::string fault = ScheduleFault(BuildPeriodArray());
        if (fault.empty())
            return true;
        reason = GetLangText(LanguageClass, "sBadSchedule", true, "周期性设置有误，作业无法运行：") + fault;
    }
    ShowText(reason, mtError, mbOK);
    return false;
}

} // namespace kv
