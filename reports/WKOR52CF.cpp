/*
 * Fills in and reports the conditions of the work-order cost report on top of the general report
 * form. InitDefaults reserves the eight own slots and OpenWithParams sets limits and a measured
 * page. PutConditionInfo and PutConditionText then write values and captions to the same slots, so
 * a change of order in one must be made in the other. LookupKey sends the lookup key to the picker
 * that suits the control, and the font picker updates font, size, lines and width together.
 */
#include "reports/WKOR52CF.h"

#include "platform/os/StrUtils.h"
#include "reports/FontSelect.h"
#include "support/LibStrs.h"

#include <exception>

namespace kv {

namespace {

const bool registered = (RegisterClass<TfrmWKOR52>(), true);

// InitDefaults reserves this many slots and both Put methods count back by it, so it must equal
// the number of slots they write.
constexpr int OwnSlotCount = 8;
constexpr int ItemCodeLength = 10;
/// A work order as type, "-" and number: the "-" is shown but not kept.
constexpr const char* WorkOrderMask = "!aaaa\\-aaaaaaaaaaa;0; ";
constexpr int DefaultFontSize = 12;

std::string OpenBound(const std::string& date) { return date.empty() ? std::string("0") : date; }

} // namespace

TfrmWKOR52::TfrmWKOR52(TComponent* AOwner) : TfrmBaseRpt(AOwner) {}

void TfrmWKOR52::InitDefaults()
{
    // The base defaults run first, so the settings below are applied on top of them.
    TfrmBaseRpt::InitDefaults();
    ReportType = "F";
    SetYearMonthFields("sp01");
    SetDateFields("sp02");
    SetRequiredFields("sp01");
    SetCondCount(OwnSlotCount);
}

bool TfrmWKOR52::OpenWithParams(const Variant& params)
{
    if (!TfrmBaseRpt::OpenWithParams(params))
        return false;
    try {
        sp03->edBegin->SetMaxLength(ItemCodeLength);
        sp03->edFinal->SetMaxLength(ItemCodeLength);
        sp04->edBegin->SetEditMask(WorkOrderMask);
        sp04->edFinal->SetEditMask(WorkOrderMask);
        cbo05->SetItemIndex(0);
        SetReportFontSize(DefaultFontSize);
        // The size is set before this call so that the lines and width are measured for 12 points.
        const Variant page = ComputeLinesPerPage(ReportFont, ReportFontSize);
        ed08->SetText(IntToStr(page[0].AsInteger()));
        SetReportWidth(page[1].AsInteger());
        PageAdvanceControls.push_back(sp04);
        PageAdvanceControls.push_back(ed08);
        return true;
    } catch (const std::exception& error) {
        // An exception in the setup is passed to RecordError and turned into false, so it does not
        // reach the caller.
        RecordError(error.what());
        return false;
    }
}

bool TfrmWKOR52::PutConditionInfo(Variant& values, int index)
{
    if (!TfrmBaseRpt::PutConditionInfo(values, index))
        return false;
    try {
        // The index names the last own slot, so the first lies seven before it: index 7 fills
        // slots 0 to 7, index 14 fills 7 to 14. After a failure midway, slots already written stay
        // in values.
        const int first = index - OwnSlotCount + 1;
        PutYearMonthRange(sp01->edBegin->Text(), sp01->edFinal->Text(), first, values);
        PutDateRange(sp02->edBegin->Text(), sp02->edFinal->Text(), first + 1, values);
        PutPanelValue(sp03, values, first + 2);
        PutPanelCodes(sp04, values, "-", first + 3);
        // ItemIndex counts from 0 and the stored mode from 1, so the first entry is stored as 1
        // with its text.
        values[first + 4] = VarArrayOf({Variant(cbo05->ItemIndex() + 1), Variant(cbo05->Text())});
        values[first + 5] = Variant(chk06->Checked() ? "Y" : "N");
        values[first + 6] = Variant(chk07->Checked() ? "Y" : "N");
        values[first + 7] = Variant(ed08->Text());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TfrmWKOR52::PutConditionText(Variant& texts, int index)
{
    if (!TfrmBaseRpt::PutConditionText(texts, index))
        return false;
    try {
        // This is the same arithmetic as in PutConditionInfo, so each caption lands at the index
        // of its value.
        const int first = index - OwnSlotCount + 1;
        // Each entry pairs the caption the user sees with the control's fixed name.
        const auto entry = [](const std::string& caption, const char* name) {
            return VarArrayOf({Variant(caption), Variant(name)});
        };
        texts[first] = entry(sp01->GetText(), "sp01");
        texts[first + 1] = entry(sp02->GetText(), "sp02");
        texts[first + 2] = entry(sp03->GetText(), "sp03");
        texts[first + 3] = entry(sp04->GetText(), "sp04");
        texts[first + 4] = entry(cbo05->Caption(), "cbo05");
        texts[first + 5] = entry(chk06->GetText(), "chk06");
        texts[first + 6] = entry(chk07->GetText(), "chk07");
        texts[first + 7] = entry(ed08->Caption(), "ed08");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TfrmWKOR52::IsRangeEditOf(const TSelectPanel* panel, const TWinControl* control)
{
    return control && (control == panel->edBegin || control == panel->edFinal);
}

// Accepts the panel itself as well as controls it owns, which is wider than IsRangeEditOf; a null
// control never matches.
bool TfrmWKOR52::BelongsTo(const TSelectPanel* panel, const TWinControl* control)
{
    return control && (control == panel || control->Owner() == panel);
}

void TfrmWKOR52::LookupKey(std::uint16_t key, TWinControl* control)
{
    // The base lookup runs first for any control; the branches below then act on the control alone
    // and do not test the key.
    TfrmBaseRpt::LookupKey(key, control);
    if (IsRangeEditOf(sp01, control)) {
        // The unchecked cast relies on IsRangeEditOf having matched the control to one of the
        // panel's two edits.
        auto* edit = static_cast<TSelectEdit*>(control);
        edit->SetText(PickYearMonth(edit->Text()));
    } else if (IsRangeEditOf(sp02, control)) {
        auto* edit = static_cast<TSelectEdit*>(control);
        edit->SetText(PickDate(edit->Text()));
    } else if (BelongsTo(sp03, control)) {
        // The cast gives null when the control is no edit, such as the panel itself, and the
        // lookup then starts from an empty text.
        const auto* edit = qobject_cast<TCustomEdit*>(control);
        LookupIntoPanel(control, "INVMB", false, edit ? edit->Text() : std::string(), VarArrayOf({Variant("")}), "01");
    } else if (BelongsTo(sp04, control)) {
        LookupWorkOrders(control);
    } else if (control == ed08) {
        SelectFont();
    }
}

void TfrmWKOR52::LookupWorkOrders(TWinControl* control)
{
    const std::string begin = OpenBound(NormalizeDate(sp02->edBegin->Text()));
    const std::string end = OpenBound(NormalizeDate(sp02->edFinal->Text()));
    Variant answer;
    // Each bound is passed twice after a leading empty value: from "20240101" with an open end,
    // the list is "", "20240101", "20240101", "0", "0".
    GetLookupData("MOCTA", "66",
                  VarArrayOf({Variant(""), Variant(begin), Variant(begin), Variant(end), Variant(end)}), "",
                  !sp04->UserChoice(), answer);
    // An empty or null answer leaves the work orders already entered as they are.
    if (!IsEmptyOrNull(answer))
        PutLookupCodes(control, answer, "-");
}

void TfrmWKOR52::SelectFont()
{
    Variant chosen;
    // Without a confirmed choice nothing is changed, so the old font, size, lines and width still
    // belong together.
    if (!SelectReportFont(ReportFont, ReportFontSize, this, chosen))
        return;
    ed08->SetText(IntToStr(chosen[0].AsInteger()));
    SetReportFont(VarToStr(chosen[1]));
    // The window answers the size as text; text that is no integer becomes 0.
    SetReportFontSize(StrToIntDef(Trim(VarToStr(chosen[2])), 0));
    SetReportWidth(chosen[3].AsInteger());
}

} // namespace kv
