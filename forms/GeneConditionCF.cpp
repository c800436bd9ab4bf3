/*
 * Computes moved dates and runs the dialog that collects how a plan's dates are to move. Prepare
 * stores the condition form and calls SetDateEnv, which fills the field list and the form's
 * DateEnvList in step, so that one index serves both. Choosing a field shows its line in the rows;
 * edits then pass through the handlers to WriteBack, which rebuilds the line from the controls.
 * userEditing_ keeps values set by code from being taken for edits. ShiftDate uses none of this
 * state and works on its text arguments alone.
 */
#include "forms/GeneConditionCF.h"

#include "controls/KvProps.h"
#include "controls/SelectPnl.h"
#include "forms/BaseGene.h"
#include "platform/os/DateTime.h"
#include "platform/os/StrUtils.h"
#include "platform/ui/Mask.h"
#include "support/LibStrs.h"

#include <exception>

namespace kv {

namespace {

// The comma expression registers the class during static initialisation; the variable exists only
// to carry that call.
const bool registered = (RegisterClass<TfrmGeneCondition>(), true);

constexpr const char* LanguageClass = "TfrmGeneCondition";
// These numbers must follow the order of the items in the unit and mode boxes, because RowFields
// stores an ItemIndex and ShiftDay compares it with them.
constexpr int UnitWeek = 0;
constexpr int UnitMonth = 1;
constexpr int ModeAddDays = 0;
constexpr int ModeFirstDay = 1;
constexpr int ModeLastDay = 2;
constexpr const char* PanelLineKind = "0";
constexpr const char* EditLineKind = "1";
constexpr const char* DayMarker = "D";

std::vector<std::string> LineFields(std::string_view line)
{
    // GetField counts from 1 and the vector from 0, so the line kind, field 1 of the text, becomes
    // fields[0].
    std::vector<std::string> fields;
    const std::string separator(1, DateEnvSeparator);
    for (int i = 1; i <= CountFields(line, separator); ++i)
        fields.push_back(GetField(line, separator, i));
    return fields;
}

std::string Field(const std::vector<std::string>& fields, std::size_t index)
{
    // An index past the end gives empty text, so a short line reads as blank fields instead of
    // running off the vector.
    return index < fields.size() ? fields[index] : std::string();
}

std::string JoinFields(const std::vector<std::string>& fields)
{
    std::string line;
    // An empty field still gets its separator, so the fields after it keep their positions.
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? std::string(1, DateEnvSeparator) : std::string()) + fields[i];
    return line;
}

std::string YMD(TDateTime date)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(date, year, month, day);
    return Format("%.4d%.2d%.2d", year, month, day);
}

std::string ShiftYearMonth(std::string_view value, int count)
{
    // Day 01 exists in every month, so no day has to be shortened: "202401" moved by -1 becomes
    // "20240101", then "20231201", and its first six characters give "202312".
    const std::string moved = DateAdd(Variant(std::string(value) + "01"), "M", count);
    return moved.empty() ? std::string(value) : moved.substr(0, 6);
}

// The date moved by whole weeks or months, then by the mode; empty when it leaves the calendar.
std::string ShiftDay(const std::string& value, int count, int unit, int mode, int days)
{
    if (unit == UnitWeek) {
        // The day count joins the weeks only in add mode; the first-day and last-day modes ignore
        // it.
        const std::string moved = DateAdd(Variant(value), "D", 7 * count + (mode == ModeAddDays ? days : 0));
        if (moved.empty() || mode == ModeAddDays)
            return moved;
        const TDateTime date = YMDToDate(moved);
        // DayOfWeek is 1 for a Sunday. For example, 20240515 with count 1 becomes Wednesday
        // 20240522 (day 4); minus 3 days gives Sunday 20240519, and 6 days more Saturday 20240525.
        const TDateTime sunday = date - (DayOfWeek(date) - 1);
        return mode == ModeFirstDay ? YMD(sunday) : DateAdd(Variant(YMD(sunday)), "D", 6);
    }
    // The month move comes before the day move, and the order changes the result: 20240130 with
    // one month and one day goes to 20240229 and then 20240301, while days first would end at
    // 20240229.
    const std::string moved = DateAdd(Variant(value), "M", count);
    if (moved.empty())
        return moved;
    if (mode == ModeAddDays)
        return DateAdd(Variant(moved), "D", days);
    const int year = StrToIntDef(moved.substr(0, 4), 0);
    const int month = StrToIntDef(moved.substr(4, 2), 0);
    // Only the day part is replaced: 20240315 with count -1 moves to 20240215, which gives
    // 20240201 or, as DaysInMonth is 29, 20240229.
    return moved.substr(0, 6) + Format("%.2d", mode == ModeFirstDay ? 1 : DaysInMonth(year, month));
}

bool IsNonZeroInteger(const std::string& text)
{
    int value = 0;
    return TryStrToInt(Trim(text), value) && value != 0;
}

} // namespace

std::string ShiftDate(std::string_view value, std::string_view count, std::string_view unit, std::string_view mode,
                      std::string_view days)
{
    const std::string original(value);
    const int n = StrToIntDef(Trim(std::string(count)), 0);
    // Short values never reach the unit and mode. Six characters count as a year-month if adding
    // "01" makes a valid date, and then move by count in months; anything else this short is
    // returned as it came.
    if (value.size() <= 6)
        return value.size() == 6 && YMDToDate(original + "01") != 0 ? ShiftYearMonth(value, n) : original;
    // The fallback is -1 because 0 is a real unit and a real mode: unreadable text must fail the
    // check below, not pass as week or add days.
    const int unitIndex = StrToIntDef(Trim(std::string(unit)), -1);
    const int modeIndex = StrToIntDef(Trim(std::string(mode)), -1);
    if (YMDToDate(original) == 0 || (unitIndex != UnitWeek && unitIndex != UnitMonth) || modeIndex < ModeAddDays
        || modeIndex > ModeLastDay)
        return original;
    const std::string shifted = ShiftDay(original, n, unitIndex, modeIndex, StrToIntDef(Trim(std::string(days)), 0));
    return shifted.empty() ? original : shifted;
}

TfrmGeneCondition::TfrmGeneCondition(TComponent* AOwner) : TKVForm(AOwner) {}

void TfrmGeneCondition::Prepare(TfrmBaseGene* conditionForm, const std::string& dateFieldList, int baseDateCount)
{
    // Set before the rest because SetDateEnv below works through this pointer, as it does through
    // baseDateCount_.
    conditionForm_ = conditionForm;
    KvConverter->ConvertForm(this);
    // Follows the conversion, so that ConvertForm does not work on the text taken over from the
    // condition form.
    SetCaption(conditionForm->Caption());
    dateFieldList_ = dateFieldList;
    baseDateCount_ = baseDateCount;
    SetDateEnv();
    replacePlan_ = false;
}

// ---- The date fields offered -----------------------------------------------------------------

void TfrmGeneCondition::SetDateEnv()
{
    userEditing_ = false;
    // New lines are composed from the rows' current controls, so every unit and mode box needs a
    // selected item first; without one, ItemIndex would put "-1" into the line.
    for (TComboBox* list : {cboSetDay_B1, cboSetDay_B2, cboSetDay_E1, cboSetDay_E2, cboSetDay1, cboSetDay2})
        list->SetItemIndex(0);
    TStringList& lines = conditionForm_->DateEnvList;
    lines.Clear();
    cbodatecondition->Items()->Clear();
    try {
        Variant texts = VarArrayCreate({1, conditionForm_->CondCount});
        conditionForm_->PutConditionText(texts, conditionForm_->CondCount - conditionForm_->CondOffset);
        const std::string separator = ",";
        // The base dates stand at the end of the list and are left out: with "A,B,C,D" and a count
        // of 2, only A and B are looked up.
        const int offered = CountFields(conditionForm_->DateFields, separator) - baseDateCount_;
        for (int i = 1; i <= offered; ++i) {
            const std::string name = Trim(GetField(conditionForm_->DateFields, separator, i));
            // A name that finds no control makes both casts below fail, so the entry is skipped.
            TComponent* control = conditionForm_->FindComponent(name);
            if (auto* panel = qobject_cast<TSelectPanel*>(control))
                AddPanelLine(panel->GetText(), name);
            else if (qobject_cast<TCustomEdit*>(control))
                AddEditLines(name, control, texts);
        }
    } catch (const std::exception&) {
        // What was offered up to the failure stays offered.
    }
    if (lines.Count() == 0) {
        gbDateFields->SetEnabled(false);
        return;
    }
    cbodatecondition->SetItemIndex(0);
    // Called directly so that the rows show the first line at once, without counting on
    // SetItemIndex to raise the change event.
    cbodateconditionChange(cbodatecondition);
    gbDateFields->SetEnabled(true);
}

void TfrmGeneCondition::AddPanelLine(const std::string& caption, const std::string& name)
{
    // Caption and line are added as a pair, because WriteBack uses the item index as the line
    // index.
    cbodatecondition->Items()->Add(caption);
    // The begin row lands in fields 2 to 6, the final row in 7 to 11 and the marker in 12;
    // cbodateconditionChange reads the rows from those positions.
    conditionForm_->DateEnvList.Add(JoinFields({PanelLineKind, name}) + DateEnvSeparator + RowFields(BeginRow())
                                    + DateEnvSeparator + RowFields(FinalRow()) + DateEnvSeparator + DayMarker);
}

void TfrmGeneCondition::AddEditLines(const std::string& name, TComponent* control, const Variant& conditionTexts)
{
    const std::string line = JoinFields({EditLineKind, name}) + DateEnvSeparator + RowFields(EditRow())
                             + DateEnvSeparator + DayMarker;
    std::vector<std::string> captions;
    // An entry holds the caption at 0 and the control's name at 1. The dimension and bound tests
    // pass over entries that are no such pair.
    for (int i = VarArrayLowBound(conditionTexts, 1); i <= VarArrayHighBound(conditionTexts, 1); ++i) {
        const Variant& pair = conditionTexts[i];
        if (VarArrayDimCount(pair) == 1 && VarArrayHighBound(pair, 1) >= 1 && SameText(VarToStr(pair[1]), name))
            captions.push_back(VarToStr(pair[0]));
    }
    if (captions.empty())
        captions.push_back(EditCaptionOf(control));
    // A control named by several conditions gets a line for each; the lines start out equal but
    // are edited separately.
    for (const std::string& caption : captions) {
        cbodatecondition->Items()->Add(caption);
        conditionForm_->DateEnvList.Add(line);
    }
}

std::string TfrmGeneCondition::EditCaptionOf(TComponent* control) const
{
    // The first source found wins, even when its text is empty; the component's name is the last
    // resort.
    if (HasProp(control, "Caption"))
        return GetPropText(control, "Caption");
    for (int i = 0; i < conditionForm_->ComponentCount(); ++i)
        if (auto* label = qobject_cast<TDBLabel*>(conditionForm_->Components(i));
            label && label->FocusControl() == control)
            return label->Caption();
    return control->Name();
}

// ---- Showing and writing back a line ---------------------------------------------------------

std::string TfrmGeneCondition::RowFields(const TDateRow& row)
{
    return JoinFields({row.Variable->Checked() ? "Y" : "N", row.Count->Text(), IntToStr(row.Unit->ItemIndex()),
                       IntToStr(row.Mode->ItemIndex()), row.Days->Text()});
}

void TfrmGeneCondition::ShowRow(const TDateRow& row, const std::vector<std::string>& fields, std::size_t first)
{
    row.Variable->SetChecked(Field(fields, first) == "Y");
    ApplyEnabling(row);
    row.Count->SetText(Field(fields, first + 1));
    // StrToInt has no fallback value, so a field that is no number ends the display here with an
    // exception, which cbodateconditionChange catches.
    row.Unit->SetItemIndex(StrToInt(Field(fields, first + 2)));
    row.Mode->SetItemIndex(StrToInt(Field(fields, first + 3)));
    row.Days->SetText(Field(fields, first + 4));
    ApplyMode(row);
}

void TfrmGeneCondition::ApplyEnabling(const TDateRow& row)
{
    const bool variable = row.Variable->Checked();
    for (TWinControl* control : {static_cast<TWinControl*>(row.Count), static_cast<TWinControl*>(row.Unit),
                                 static_cast<TWinControl*>(row.Mode), static_cast<TWinControl*>(row.Days)})
        control->SetEnabled(variable);
}

void TfrmGeneCondition::ApplyMode(const TDateRow& row)
{
    // The day count has a meaning in add mode only. ShowRow also ends in this method, so the
    // write-back below depends on userEditing_.
    row.Days->SetEnabled(row.Mode->ItemIndex() == ModeAddDays);
    if (userEditing_)
        WriteBack();
}

void TfrmGeneCondition::WriteBack()
{
    const int index = cbodatecondition->ItemIndex();
    TStringList& lines = conditionForm_->DateEnvList;
    if (index < 0 || index >= lines.Count())
        return;
    // The controls do not hold the line's kind and name, so these are carried over from the stored
    // line and everything after them is rebuilt.
    const std::vector<std::string> fields = LineFields(lines.Strings(index));
    const std::string head = JoinFields({Field(fields, 0), Field(fields, 1)}) + DateEnvSeparator;
    if (Field(fields, 0) == PanelLineKind)
        lines.SetStrings(index, head + RowFields(BeginRow()) + DateEnvSeparator + RowFields(FinalRow())
                                    + DateEnvSeparator + DayMarker);
    else
        lines.SetStrings(index, head + RowFields(EditRow()) + DateEnvSeparator + DayMarker);
}

void TfrmGeneCondition::cbodateconditionChange(TObject*)
{
    // Must be off before the rows are filled: otherwise showing the begin row would write the line
    // back while the final row still holds the previous field's values.
    userEditing_ = false;
    try {
        const int index = cbodatecondition->ItemIndex();
        const std::vector<std::string> fields = LineFields(conditionForm_->DateEnvList.Strings(index));
        const bool panelLine = Field(fields, 0) == PanelLineKind;
        if (panelLine) {
            pnSp->SetVisible(true);
            ShowRow(BeginRow(), fields, 2);
            ShowRow(FinalRow(), fields, 7);
        } else {
            pnSp->SetVisible(false);
            ShowRow(EditRow(), fields, 2);
        }
        pnEdit->SetVisible(!pnSp->Visible());
        // Reached only when every field could be shown; an exception skips it, so half-filled
        // controls do not replace the stored line.
        WriteBack();
    } catch (const std::exception&) {
        // A line that cannot be shown leaves the controls as far as they got.
    }
}

// ---- The rows' controls ----------------------------------------------------------------------

void TfrmGeneCondition::spDate_BClick(TObject*)
{
    // A click on the check box is written back without asking userEditing_, which only entering
    // one of the other controls sets.
    ApplyEnabling(BeginRow());
    WriteBack();
}

void TfrmGeneCondition::spDate_EClick(TObject*)
{
    ApplyEnabling(FinalRow());
    WriteBack();
}

void TfrmGeneCondition::edSetDateClick(TObject*)
{
    ApplyEnabling(EditRow());
    WriteBack();
}

void TfrmGeneCondition::cboSetDay_B2Change(TObject*) { ApplyMode(BeginRow()); }
void TfrmGeneCondition::cboSetDay_E2Change(TObject*) { ApplyMode(FinalRow()); }
void TfrmGeneCondition::cboSetDay2Change(TObject*) { ApplyMode(EditRow()); }

// The flag stays on until another field is chosen or SetDateEnv runs.
void TfrmGeneCondition::SetDayEnter(TObject*) { userEditing_ = true; }

void TfrmGeneCondition::SetDayChange(TObject*)
{
    if (userEditing_)
        WriteBack();
}

void TfrmGeneCondition::SetDayExit(TObject* Sender)
{
    auto* count = qobject_cast<TSpinEdit*>(Sender);
    if (count && !IsNonZeroInteger(count->Text()))
        count->SetText("0");
}

// ---- Keyboard and the plan name --------------------------------------------------------------

void TfrmGeneCondition::FormKeyPress(TObject*, char& Key)
{
    if (Key != '\r')
        return;
    // Clearing the key marks the Enter as used, so it is not handled again after moving the focus.
    Key = 0;
    if (TWinControl* active = ActiveControl())
        SelectNext(active, true, true);
}

void TfrmGeneCondition::btnOkClick(TObject*)
{
    const std::string name = edConName->Text();
    // Only the blank test trims; the lookup below and PlanName take the name as typed.
    if (Trim(name).empty()) {
        ShowMessageDlg(GetLangText(LanguageClass, "sEmptyProjName", true, "方案名不可空白!"), mtError, mbOK);
        edConName->SetFocus();
        return;
    }
    Variant found;
    const Variant key = VarArrayOf({Variant(name), Variant(conditionForm_->UserID), Variant(conditionForm_->ProgramCode)});
    if (conditionForm_->QueryValidator("GENES", "01", false, found, key)) {
        const std::string question =
            GetLangText(LanguageClass, "sReplaceProj", true, "此方案名已存在！是否将原来的方案替换为此方案?");
        // Declining leaves the modal result unset, so the dialog stays open for another name and
        // replacePlan_ is not touched.
        if (ShowMessageDlg(question, mtConfirmation, mbOKCancel) != mrOk) {
            edConName->SetFocus();
            return;
        }
        replacePlan_ = true;
    }
    SetModalResult(mrOk);
}

} // namespace kv
