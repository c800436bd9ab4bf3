// The condition array of the condition form and the required fields: the environment, the
// condition texts and the condition values gathered from the form's class levels and checked,
// the entries of selection panels and date ranges, and the guard that keeps the run buttons
// from running while a required field is empty.
#include "forms/BaseGene.h"

#include "controls/KvProps.h"
#include "controls/SelectPnl.h"
#include "forms/BaseGeneU.h"
#include "platform/os/DateTime.h"
#include "platform/os/StrUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/EditMask.h"
#include "support/LibStrs.h"

#include <exception>
#include <utility>

namespace kv {

namespace {

constexpr const char* LanguageClass = "TfrmBaseGene";
/// Light yellow: the colour of a required field.
constexpr TColor RequiredColor = 0xAFFFFF;
// The first element of a panel's entry: a range or a list.
constexpr const char* RangeMark = "\x04";
constexpr const char* ListMark = "\x05";
/// The buttons that run or schedule a report, guarded by the required fields.
constexpr const char* GuardedButtons[] = {"btnOk", "btnQuery", "btnDesign", "btnPeriod"};

// The mark in front tells a reader of the condition values that exactly two texts follow, either
// of which may be empty.
Variant RangeEntry(const std::string& begin, const std::string& end)
{
    return VarArrayOf({Variant(RangeMark), Variant(begin), Variant(end)});
}

// Each selected row becomes a nested array behind the mark, with its columns in order. With no
// rows the entry is still an array, holding the mark alone.
Variant ListEntry(const std::vector<TSelectRow>& rows)
{
    std::vector<Variant> entry{Variant(ListMark)};
    for (const TSelectRow& row : rows)
        entry.push_back(VarArrayOf(std::vector<Variant>(row.begin(), row.end())));
    return VarArrayOf(std::move(entry));
}

/// What a control with this edit mask holds when cleared: the mask's literals, with blanks,
/// when the mask keeps them; nothing otherwise.
std::string ClearedText(const std::string& mask)
{
    // An edit without a mask has no literals, so only spaces or nothing count as blank for it.
    if (mask.empty())
        return {};
    const EditMaskRules rules(mask);
    return rules.TextOf(rules.EmptyEditText());
}

// Both sides are trimmed because the literals of a mask can remain in an untouched edit. If the
// cleared text is "    /  /  ", both sides become "/  /" and the field counts as blank, although
// its text is not empty.
bool IsBlankText(const std::string& text, const std::string& mask) { return Trim(text) == Trim(ClearedText(mask)); }

bool IsBlankEdit(const TCustomMaskEdit& edit) { return IsBlankText(edit.Text(), edit.EditMask()); }

/// The one mask of a panel's edit: the panel's own, or else the edit's.
std::string MaskOfPanelEdit(const TSelectPanel& panel, const TCustomMaskEdit& edit)
{
    return panel.EditMask().empty() ? edit.EditMask() : panel.EditMask();
}

void FocusWhenPossible(TWinControl* control)
{
    if (control && control->CanFocus())
        control->SetFocus();
}

} // namespace

// ---- The condition array --------------------------------------------------------------------

bool TfrmBaseGene::BuildConditions()
{
    // AutoRun lets a form without conditions past this test, but nothing lets one past without
    // environment slots.
    if (EnvCount <= 0 || (CondCount <= 0 && !AutoRun)) {
        ShowCodedMessage("I", "000003", TMsgDlgButtons(), {});
        return false;
    }
    Variant environment = VarArrayCreate({1, EnvCount});
    Variant texts = VarArrayCreate({1, CondCount});
    Variant values = VarArrayCreate({1, CondCount});
    // The methods that fill a section add CondOffset back, so the ones below write slot CondCount.
    // With CondCount 5 and CondOffset 2 the base is 3, and 3 + 2 gives slot 5.
    const int indexBase = CondCount - CondOffset;
    // A section is checked for gaps only after its filling method succeeded, so a failure there is
    // not followed by a second message about empty slots. The first section that fails ends the
    // build.
    if (!PutConditionText(texts, indexBase) || !SectionIsComplete(texts, CondCount, "sOption", "选择条件文字"))
        return false;
    if (!PutConditionInfo(values, indexBase) || !SectionIsComplete(values, CondCount, "sOptionInf", "选择条件信息"))
        return false;
    if (!PutEnvironment(environment, EnvCount) || !SectionIsComplete(environment, EnvCount, "sEnvSetting", "环境设置"))
        return false;
    // Conditions is assigned only after all three sections passed, so a failed build leaves the
    // previous array in place. The order here is environment, texts, values, whatever the order of
    // filling. The environment goes in without RevertDBValue.
    Conditions = VarArrayOf({environment, KvConverter->RevertDBValue(texts), KvConverter->RevertDBValue(values)});
    return true;
}

// Accepts a section only when it is a one-dimensional array whose upper bound is count and whose
// slots 1 to count are all filled. The bound is tested first because the loop indexes up to count.
// Messages name the section by its translated caption.
bool TfrmBaseGene::SectionIsComplete(const Variant& section, int count, const char* captionKey,
                                     const char* captionDefault)
{
    const std::string caption = GetLangText(LanguageClass, captionKey, true, captionDefault);
    // Anything but a one-dimensional array yields -1, which cannot match the positive count of a
    // real section and is shown as the actual size.
    const int high = VarArrayDimCount(section) == 1 ? VarArrayHighBound(section, 1) : -1;
    if (high != count) {
        ShowCodedMessage("W", "000002", TMsgDlgButtons(), {Variant(caption), Variant(count), Variant(high)});
        return false;
    }
    for (int i = 1; i <= count; ++i) {
        if (IsEmptyOrNull(section[i])) {
            ShowCodedMessage("W", "000003", TMsgDlgButtons(), {Variant(caption), Variant(count), Variant(i)});
            return false;
        }
    }
    return true;
}

// Writes the fixed slots 1 to 9 and ignores the count passed in, so EnvCount must be at least 9.
// With an EnvCount of 10, slot 10 stays unset here and SectionIsComplete reports it. Exceptions
// are not caught here, unlike in the two condition methods.
bool TfrmBaseGene::PutEnvironment(Variant& environment, int)
{
    environment[1] = Variant(UpperCase(ProgramCode));
    environment[2] = Variant(EnvCount);
    environment[3] = Variant(CondCount);
    environment[4] = Variant(CompanyID);
    environment[5] = Variant(UserID);
    environment[6] = Variant(DbName);
    environment[7] = Variant::FromDate(Now());
    environment[8] = Variant(ServerProgID);
    environment[9] = Variant(UpperCase(ReportType));
    return true;
}

// Stores a pair, the caption shown to the user and the name of its control, in the same slot where
// PutConditionInfo puts the value. The two must keep using the same index, or texts and values no
// longer match.
bool TfrmBaseGene::PutConditionText(Variant& texts, int index)
{
    try {
        texts[index + CondOffset] = VarArrayOf({Variant(lblToday->Caption()), Variant("edPrintDate")});
        return true;
    } catch (const std::exception&) {
        ReportMessage("E;000030;" + GetMessageText("I", "000011"));
        return false;
    }
}

bool TfrmBaseGene::PutConditionInfo(Variant& values, int index)
{
    try {
        const std::string text = Trim(edPrintDate->Text());
        // GetDateSeparator falls back to "/" and so is never empty. That matters below, where an
        // empty separator would match the start of every text and turn each date into a blank.
        const std::string separator = GetDateSeparator();
        // A date whose first or last part is missing counts as blank rather than as an error. With
        // "/" as separator, "2024/05/" and "/05/01" are both stored as an empty text.
        const bool blank = text.empty() || text.starts_with(separator) || text.ends_with(separator);
        values[index + CondOffset] = Variant(blank ? std::string() : NormalizeDate(text));
        return true;
    } catch (const std::exception&) {
        ReportMessage("E;000030");
        return false;
    }
}

// ---- Entries of the condition values --------------------------------------------------------

void TfrmBaseGene::PutPanelValue(TSelectPanel* panel, Variant& entries, int index)
{
    // The edits' texts go in exactly as the panel returns them. PutPanelCodes is the variant that
    // strips separators or applies the mask.
    entries[index] = panel->IsRangeInput() ? RangeEntry(panel->edBegin->Text(), panel->edFinal->Text())
                                           : ListEntry(panel->ListBox->Rows());
}

void TfrmBaseGene::PutDateRange(const std::string& beginText, const std::string& endText, int index, Variant& entries)
{
    std::string begin = NormalizeDate(beginText);
    std::string end = NormalizeDate(endText);
    // Ends entered the wrong way round are swapped after both are normalized, since dates as typed
    // need not sort as text: 20240531 and 20240501 become 20240501 and 20240531. The swap needs
    // both ends, because an empty text sorts first and an open end would otherwise change sides.
    if (!begin.empty() && !end.empty() && CompareText(begin, end) > 0)
        std::swap(begin, end);
    entries[index] = RangeEntry(begin, end);
}

void TfrmBaseGene::PutYearMonthRange(const std::string& beginText, const std::string& endText, int index,
                                     Variant& entries)
{
    std::string begin = NormalizeYearMonth(beginText);
    std::string end = NormalizeYearMonth(endText);
    // The same rule as for dates: 202405 and 202401 change places, while a range with one open end
    // stays as given.
    if (!begin.empty() && !end.empty() && CompareText(begin, end) > 0)
        std::swap(begin, end);
    entries[index] = RangeEntry(begin, end);
}

void TfrmBaseGene::PutPanelCodes(TSelectPanel* panel, Variant& entries, const std::string& separator, int index)
{
    // The separator is used only when there is no mask: with "-" the code "A-01-2" becomes "A012".
    // With a mask, FormatWithMask does the work and the separator is ignored.
    const auto clean = [&separator](const std::string& text, const std::string& mask) {
        return mask.empty() ? ReplaceAllText(text, separator, "", true) : FormatWithMask(text, mask, "");
    };
    const std::string beginMask = MaskOfPanelEdit(*panel, *panel->edBegin);
    if (panel->IsRangeInput()) {
        entries[index] = RangeEntry(clean(panel->edBegin->Text(), beginMask),
                                    clean(panel->edFinal->Text(), MaskOfPanelEdit(*panel, *panel->edFinal)));
        return;
    }
    // This is a copy, so cleaning the codes does not alter the rows the panel shows. List rows
    // have no edit of their own and use the mask of the begin edit.
    std::vector<TSelectRow> rows = panel->ListBox->Rows();
    // Only the first column is cleaned; the others pass through unchanged. Empty rows are skipped
    // because front() needs an element.
    for (TSelectRow& row : rows)
        if (!row.empty())
            row.front() = clean(row.front(), beginMask);
    entries[index] = ListEntry(rows);
}

// ---- Required fields ------------------------------------------------------------------------

void TfrmBaseGene::SetRequiredFields(const std::string& list)
{
    const std::string fields = Trim(list);
    // The old colours come back before the new list is painted. Done afterwards, this would wipe
    // the mark from a field that is in both lists.
    if (!RequiredFields.empty())
        RestoreControlColors();
    RequiredFields = fields;
    bool anyFound = false;
    for (const TRequiredField& field : ParseRequiredFields(fields)) {
        if (TComponent* component = FindComponent(field.Name)) {
            ColorRequiredField(component, field.Part);
            anyFound = true;
        }
    }
    // A list that names no component on this form leaves the buttons unguarded.
    if (anyFound)
        InstallRequiredGuard();
}

// Puts back the colours kept in SavedColors, whose names are either a component or a component and
// a part, such as "pnlItem.edBegin". Entries with an unreadable colour or a missing component are
// skipped so that the rest are still restored.
void TfrmBaseGene::RestoreControlColors()
{
    for (int i = 0; i < SavedColors.Count(); ++i) {
        const std::string name = SavedColors.Names(i);
        int color = 0;
        if (!TryStrToInt(SavedColors.ValueFromIndex(i), color))
            continue;
        const std::size_t dot = name.find('.');
        // Without a dot, find gives npos and substr returns the whole name, so one call serves
        // both forms.
        TComponent* component = FindComponent(name.substr(0, dot));
        if (!component)
            continue;
        if (dot == std::string::npos) {
            SetPropOrd(component, "Color", color);
            continue;
        }
        auto* panel = qobject_cast<TSelectPanel*>(component);
        if (!panel)
            continue;
        const std::string part = name.substr(dot + 1);
        if (SameText(part, "edBegin"))
            panel->edBegin->SetColor(color);
        else if (SameText(part, "edFinal"))
            panel->edFinal->SetColor(color);
        else if (SameText(part, "ListBox"))
            panel->ListBox->SetColor(color);
    }
}

void TfrmBaseGene::ColorRequiredField(TComponent* component, int part)
{
    auto* panel = qobject_cast<TSelectPanel*>(component);
    if (!panel) {
        SetPropOrd(component, "Color", RequiredColor);
        return;
    }
    // Parts 1, 2 and 3 stand for edBegin, edFinal and ListBox; any other number, such as 0 or 4,
    // colours all three. The part affects colour only, since IsEmptyRequiredField goes by the
    // panel's input mode.
    const bool all = part < 1 || part > 3;
    if (all || part == 1)
        panel->edBegin->SetColor(RequiredColor);
    if (all || part == 2)
        panel->edFinal->SetColor(RequiredColor);
    if (all || part == 3)
        panel->ListBox->SetColor(RequiredColor);
}

// RequiredExit looks up a button's own handler by the same list and event name, so both places
// must agree on RequiredHookList and "OnClick".
void TfrmBaseGene::InstallRequiredGuard()
{
    for (const char* name : GuardedButtons)
        HookEvent(RequiredHookList, FindComponent(name), "OnClick", OnRequiredExit);
}

void TfrmBaseGene::RequiredExit(TObject* Sender)
{
    TComponent* period = FindComponent("btnPeriod");
    // While btnPeriod is down, every guarded click is checked, whichever button sent it. A click
    // on btnPeriod that leaves it up runs its handler without a check.
    const bool checking = Sender == btnOk || (period && GetPropOrd(period, "Down") != 0)
                          || (Sender && (Sender == FindComponent("btnQuery") || Sender == FindComponent("btnDesign")));
    bool failed = false;
    try {
        // Without a check nothing failed, whatever an earlier check left in CheckFailed.
        if (checking)
            CheckFailed = failed = CheckRequiredFields();
    } catch (const std::exception& error) {
        ShowErrorOf(error);
        return;
    }
    // The button's own handler runs outside the try block, so its exceptions reach the caller
    // instead of being shown here as a failed check.
    if (!failed) {
        CallHookedHandler(RequiredHookList, Sender, "OnClick");
        return;
    }
    TTabSheet* lastPage = pgOption->PageCount() > 0 ? pgOption->Pages(pgOption->PageCount() - 1) : nullptr;
    // CheckRequiredFields may already have switched to the page of the empty field, so this tests
    // the page now in front. Unless that is the last page, btnPeriod is released and the last page
    // hidden.
    if (period && lastPage && pgOption->ActivePage() != lastPage) {
        SetPropOrd(period, "Down", 0);
        lastPage->SetTabVisible(false);
    }
}

// Returns true when a required field is empty, the opposite sense of the date checks. It stops at
// the first such field, so the user gets one message and one focus change at a time.
bool TfrmBaseGene::CheckRequiredFields()
{
    for (const TRequiredField& field : ParseRequiredFields(RequiredFields)) {
        // Such a field is coloured as required but may stay empty.
        if (!field.Enforced)
            continue;
        TComponent* component = FindComponent(field.Name);
        if (!component || !IsEmptyRequiredField(component))
            continue;
        ReportMessage("E;000037");
        ShowRequiredField(component);
        return true;
    }
    return false;
}

// A range needs both ends filled, and a list needs at least one item. A component without a Text
// property never counts as empty.
bool TfrmBaseGene::IsEmptyRequiredField(TComponent* component) const
{
    if (auto* panel = qobject_cast<TSelectPanel*>(component)) {
        if (panel->IsRangeInput())
            return IsBlankEdit(*panel->edBegin) || IsBlankEdit(*panel->edFinal);
        return panel->ListBox->Items()->Count() == 0;
    }
    return HasProp(component, "Text")
           && IsBlankText(GetPropText(component, "Text"), GetPropText(component, "EditMask"));
}

void TfrmBaseGene::ShowRequiredField(TComponent* component)
{
    auto* control = qobject_cast<TWinControl*>(component);
    // The walk ends at the nearest enclosing tab sheet. The page must come to the front before the
    // focus is set, because a control on a hidden page cannot take it.
    for (TControl* walk = control; walk; walk = walk->Parent()) {
        if (auto* page = qobject_cast<TTabSheet*>(walk)) {
            if (page->PageControl())
                page->PageControl()->SetActivePage(page);
            break;
        }
    }
    // A disabled control still has its page shown; only the focus is left alone.
    if (!control || !control->Enabled())
        return;
    // The focus goes to the part the user fills in, not to the panel around it.
    if (auto* panel = qobject_cast<TSelectPanel*>(control))
        control = panel->IsRangeInput() ? static_cast<TWinControl*>(panel->edBegin) : panel->ListBox;
    FocusWhenPossible(control);
}

} // namespace kv
