// The dynamic date fields of a periodic job: the list of the form's date conditions that may
// move with each run, the editor that loads and stores an entry, the clean-up of its numbers,
// and the dynamic-field array a job carries.
#include "forms/BaseOpt.h"

#include "controls/SelectPnl.h"
#include "platform/os/StrUtils.h"
#include "support/LibStrs.h"

#include <exception>
#include <initializer_list>

namespace kv {

namespace {

// Keeps one delimited text per movable date condition in DynamicFields, index for index with the
// items of cbocondition. BuildDynamicFieldList fills both and selects the first item;
// cboconditionChange then spreads the selected text over the editor's controls, and
// StoreDynamicField writes the controls back into that text and refreshes the run preview.
// EditingDynamicField tells the user's changes from those made while loading, so the change
// handlers do not store a half-loaded entry. BuildDynamicFieldArray finally adds the condition
// slots to the texts and hands them over as a variant array.
const std::string Separator(1, DynamicFieldSeparator);
// Field 1 of an entry decides its layout. An edit entry holds this marker, the control's name,
// five row fields and the kind; a panel entry has a second group of five for the end date before
// the kind.
constexpr const char* PanelEntry = "0";
constexpr const char* EditEntry = "1";
constexpr const char* DateKind = "D";
constexpr const char* YearMonthKind = "M";
constexpr int MonthUnit = 1;
// The only mode in which the days entry is open for input.
constexpr int AddDaysMode = 0;
/// The date fields the base forms add after the module's own; they never move.
constexpr int BaseDateFieldCount = 4;

/// One row of the editor: whether the date moves, by how many weeks or months, the unit, the
/// mode and the days.
struct TRuleRow {
    TBitCheckBox* Check;
    TSpinEdit* Count;
    TComboBox* Unit;
    TComboBox* Mode;
    TSpinEdit* Days;
};

// The order must match LoadRow, which reads the same five fields back. A checked row with count 2,
// unit 1, mode 0 and 5 days gives Y, 2, 1, 0 and 5, joined by the separator.
std::string RowFields(const TRuleRow& row)
{
    return std::string(row.Check->Checked() ? "Y" : "N") + Separator + row.Count->Text() + Separator
           + IntToStr(row.Unit->ItemIndex()) + Separator + IntToStr(row.Mode->ItemIndex()) + Separator
           + row.Days->Text();
}

/// Fills the row from the entry's fields first to first + 4.
void LoadRow(const TRuleRow& row, const std::string& entry, int first)
{
    row.Check->SetChecked(GetField(entry, Separator, first) == "Y");
    row.Count->SetText(GetField(entry, Separator, first + 1));
    // A missing or unreadable index falls back to the first item of the list.
    row.Unit->SetItemIndex(StrToIntDef(GetField(entry, Separator, first + 2), 0));
    row.Mode->SetItemIndex(StrToIntDef(GetField(entry, Separator, first + 3), 0));
    row.Days->SetText(GetField(entry, Separator, first + 4));
}

/// The caption of the condition text entry (slots 1 to last) naming the control; empty when none.
std::string ConditionCaptionOf(const Variant& texts, int last, const std::string& name)
{
    for (int slot = 1; slot <= last; ++slot) {
        const Variant& pair = texts[slot];
        // The array test comes first, so bounds and elements are asked only of a slot that holds a
        // caption and name pair.
        if (VarArrayDimCount(pair) == 1 && VarArrayHighBound(pair, 1) >= 1 && VarToStr(pair[1]) == name)
            return VarToStr(pair[0]);
    }
    return {};
}

} // namespace

// ---- The list ------------------------------------------------------------------------------

void TfrmBaseOpt::BuildDynamicFieldList()
{
    // AddDynamicField takes the editor's present state as the starting row of a new entry, so the
    // lists have to be reset before the first one is added.
    for (TComboBox* list : {cboDay_B1, cboDay_B2, cboDay_E1, cboDay_E2, cboDay1, cboDay2})
        list->SetItemIndex(0);
    DynamicFields.Clear();
    cbocondition->Items()->Clear();
    try {
        // With six names in DateFields only the first two are offered. With four or fewer the
        // count is zero or negative and the loop does not run.
        const int offered = CountFields(DateFields, ",") - BaseDateFieldCount;
        for (int i = 1; i <= offered; ++i)
            AddDynamicField(Trim(GetField(DateFields, ",", i)), DateKind);
        for (int i = 1; i <= CountFields(YearMonthFields, ","); ++i) {
            // The unit is preset to months before the entry is added, because RowFields copies it
            // from these lists. The date fields above had to be added first, while the unit was
            // still 0.
            cboDay_B1->SetItemIndex(MonthUnit);
            cboDay1->SetItemIndex(MonthUnit);
            AddDynamicField(Trim(GetField(YearMonthFields, ",", i)), YearMonthKind);
        }
    } catch (const std::exception&) {
        // The fields listed before the failure stay listed.
    }
    // Without entries the whole group is disabled and no load is attempted.
    if (DynamicFields.Count() == 0) {
        gbDynamicFields->SetEnabled(false);
        return;
    }
    cbocondition->SetItemIndex(0);
    cboconditionChange(cbocondition);
    gbDynamicFields->SetEnabled(true);
}

// The caption and the entry are added together or not at all, which keeps the list index valid for
// DynamicFields. An unknown name fails both casts and is skipped.
void TfrmBaseOpt::AddDynamicField(const std::string& name, const std::string& kind)
{
    TComponent* component = FindComponent(name);
    if (auto* panel = qobject_cast<TSelectPanel*>(component)) {
        cbocondition->Items()->Add(panel->GetText());
        DynamicFields.Add(std::string(PanelEntry) + Separator + name + Separator
                          + RowFields({spChangeDate_B, seDay_B1, cboDay_B1, cboDay_B2, seDay_B2}) + Separator
                          + RowFields({spChangeDate_E, seDay_E1, cboDay_E1, cboDay_E2, seDay_E2}) + Separator + kind);
        return;
    }
    if (!qobject_cast<TCustomEdit*>(component))
        return;
    // A single edit has no caption of its own here, so it is looked up among the module's
    // condition texts. Only the slots up to CondCount - CondOffset are searched, and a field
    // without a caption there is not listed.
    Variant texts = VarArrayCreate({1, CondCount});
    const int moduleSlots = CondCount - CondOffset;
    PutConditionText(texts, moduleSlots);
    const std::string caption = ConditionCaptionOf(texts, moduleSlots, name);
    if (caption.empty())
        return;
    cbocondition->Items()->Add(caption);
    DynamicFields.Add(std::string(EditEntry) + Separator + name + Separator
                      + RowFields({edChangeDate, seDay1, cboDay1, cboDay2, seDay2}) + Separator + kind);
}

std::string TfrmBaseOpt::DynamicFieldKind(int index) const
{
    if (index < 0 || index >= DynamicFields.Count())
        return {};
    const std::string entry = DynamicFields.Strings(index);
    // Two leading fields and one row put the kind at 2 + 5 + 1 = 8; two rows put it at 2 + 10 + 1
    // = 13. Slots appended later come after it and do not shift it.
    return GetField(entry, Separator, GetField(entry, Separator, 1) == EditEntry ? 8 : 13);
}

// ---- The editor ----------------------------------------------------------------------------

void TfrmBaseOpt::cboconditionChange(TObject*)
{
    // Cleared before anything is loaded, so that filling the controls does not store through the
    // change handlers. It stays off until the user enters one of the number fields.
    EditingDynamicField = false;
    try {
        const int index = cbocondition->ItemIndex();
        if (index < 0 || index >= DynamicFields.Count())
            return;
        const std::string entry = DynamicFields.Strings(index);
        const bool singleEdit = GetField(entry, Separator, 1) == EditEntry;
        pnSp->SetVisible(!singleEdit);
        if (singleEdit) {
            LoadRow({edChangeDate, seDay1, cboDay1, cboDay2, seDay2}, entry, 3);
            // The handler is called with the list as Sender, which updates the enabled states
            // without storing. It must run before cboDay2Change, which reads whether the mode list
            // is enabled.
            edChangeDateClick(cbocondition);
            cboDay2Change(cbocondition);
        } else {
            LoadRow({spChangeDate_B, seDay_B1, cboDay_B1, cboDay_B2, seDay_B2}, entry, 3);
            spChangeDate_BClick(cbocondition);
            cboDay_B2Change(cbocondition);
            LoadRow({spChangeDate_E, seDay_E1, cboDay_E1, cboDay_E2, seDay_E2}, entry, 8);
            spChangeDate_EClick(cbocondition);
            cboDay_E2Change(cbocondition);
        }
        pnEdit->SetVisible(singleEdit);
        // Stores once, after all rows are loaded, so that adjustments made on loading, such as the
        // forced month unit, reach the entry.
        StoreDynamicField();
    } catch (const std::exception&) {
        // The editor shows what it could load.
    }
}

void TfrmBaseOpt::ApplyRowCheck(TBitCheckBox* check, TSpinEdit* count, TComboBox* unit, TComboBox* mode,
                                TSpinEdit* days, bool endRow)
{
    const bool moves = check->Checked();
    // For a year-month field only the count follows the check box; the unit, mode and days keep
    // their enabled state.
    if (DynamicFieldKind(cbocondition->ItemIndex()) == YearMonthKind) {
        count->SetEnabled(moves);
        // BuildDynamicFieldList presets the month unit for the begin and single rows only, so the
        // end row receives it here.
        if (endRow)
            unit->SetItemIndex(MonthUnit);
        return;
    }
    count->SetEnabled(moves);
    unit->SetEnabled(moves);
    mode->SetEnabled(moves);
    days->SetEnabled(moves && mode->ItemIndex() == AddDaysMode);
}

void TfrmBaseOpt::spChangeDate_BClick(TObject* Sender)
{
    ApplyRowCheck(spChangeDate_B, seDay_B1, cboDay_B1, cboDay_B2, seDay_B2, false);
    // Stores only when the user clicked the box itself; during a load the Sender is cbocondition.
    if (Sender == spChangeDate_B)
        StoreDynamicField();
}

void TfrmBaseOpt::spChangeDate_EClick(TObject* Sender)
{
    ApplyRowCheck(spChangeDate_E, seDay_E1, cboDay_E1, cboDay_E2, seDay_E2, true);
    if (Sender == spChangeDate_E)
        StoreDynamicField();
}

void TfrmBaseOpt::edChangeDateClick(TObject* Sender)
{
    ApplyRowCheck(edChangeDate, seDay1, cboDay1, cboDay2, seDay2, false);
    if (Sender == edChangeDate)
        StoreDynamicField();
}

void TfrmBaseOpt::cboDay_B2Change(TObject*)
{
    seDay_B2->SetEnabled(cboDay_B2->Enabled() && cboDay_B2->ItemIndex() == AddDaysMode);
    if (EditingDynamicField)
        StoreDynamicField();
}

void TfrmBaseOpt::cboDay_E2Change(TObject*)
{
    seDay_E2->SetEnabled(cboDay_E2->Enabled() && cboDay_E2->ItemIndex() == AddDaysMode);
    if (EditingDynamicField)
        StoreDynamicField();
}

void TfrmBaseOpt::cboDay2Change(TObject*)
{
    seDay2->SetEnabled(cboDay2->Enabled() && cboDay2->ItemIndex() == AddDaysMode);
    if (EditingDynamicField)
        StoreDynamicField();
}

// From here on changes count as the user's and are stored, until another entry is selected.
void TfrmBaseOpt::seDay_B1Enter(TObject*) { EditingDynamicField = true; }

void TfrmBaseOpt::seDay1Enter(TObject*) { EditingDynamicField = true; }

void TfrmBaseOpt::seDay_B1Change(TObject*)
{
    if (EditingDynamicField)
        StoreDynamicField();
}

void TfrmBaseOpt::seDay1Change(TObject*)
{
    if (EditingDynamicField)
        StoreDynamicField();
}

void TfrmBaseOpt::seDay_B1Exit(TObject* Sender)
{
    auto* spin = qobject_cast<TSpinEdit*>(Sender);
    int value = 0;
    // Blank text, text that is no integer and forms of zero such as "00" all become a plain "0".
    if (spin && !(TryStrToInt(Trim(spin->Text()), value) && value != 0))
        spin->SetText("0");
}

// Rebuilds the selected entry from the controls, keeping its marker, name and kind. Anything
// behind the kind, such as slots added by BuildDynamicFieldArray, is dropped.
void TfrmBaseOpt::StoreDynamicField()
{
    const int index = cbocondition->ItemIndex();
    if (index < 0 || index >= DynamicFields.Count())
        return;
    const std::string entry = DynamicFields.Strings(index);
    const std::string kind = GetField(entry, Separator, 1);
    const std::string head = kind + Separator + GetField(entry, Separator, 2) + Separator;
    const std::string fieldKind = DynamicFieldKind(index);
    if (kind == EditEntry)
        DynamicFields.SetStrings(index, head + RowFields({edChangeDate, seDay1, cboDay1, cboDay2, seDay2}) + Separator
                                            + fieldKind);
    else
        DynamicFields.SetStrings(index, head + RowFields({spChangeDate_B, seDay_B1, cboDay_B1, cboDay_B2, seDay_B2})
                                            + Separator
                                            + RowFields({spChangeDate_E, seDay_E1, cboDay_E1, cboDay_E2, seDay_E2})
                                            + Separator + fieldKind);
    UpdateRunPreview();
}

// ---- The dynamic-field array of a job -------------------------------------------------------

Variant TfrmBaseOpt::BuildDynamicFieldArray(const Variant& conditionTexts)
{
    const int count = DynamicFields.Count();
    // Element 0 holds the count and the entries follow from 1, so two entries give the bounds 0 to
    // 2. An empty list still gives an array, with a single 0 in it.
    Variant fields = VarArrayCreate({0, count});
    fields[0] = Variant(count);
    for (int i = 0; i < count; ++i) {
        std::string entry = DynamicFields.Strings(i);
        const std::string name = GetField(entry, Separator, 2);
        for (int slot = VarArrayLowBound(conditionTexts, 1); slot <= VarArrayHighBound(conditionTexts, 1); ++slot) {
            const Variant& pair = conditionTexts[slot];
            // Each slot whose pair names the control is appended, so one entry can end in several
            // slot numbers.
            if (VarArrayDimCount(pair) == 1 && VarArrayHighBound(pair, 1) >= 1 && VarToStr(pair[1]) == name)
                entry += Separator + IntToStr(slot);
        }
        DynamicFields.SetStrings(i, entry);
        fields[i + 1] = Variant(entry);
    }
    return fields;
}

} // namespace kv
