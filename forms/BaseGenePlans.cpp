// The condition form's saved plans: the plan list and its view menu, saving through the
// save-plan dialog, opening, renaming and deleting, all through the report server's plan
// operations and the provider "pvdConSave" behind ClientDataSet1.
#include "forms/BaseGene.h"

#include "controls/KvProps.h"
#include "controls/SelectPnl.h"
#include "forms/BaseGeneU.h"
#include "forms/GeneConditionCF.h"
#include "platform/ole/Dispatch.h"
#include "platform/os/FormatSettings.h"
#include "platform/os/StrUtils.h"
#include "platform/text/CodePage.h"
#include "platform/ui/TypInfo.h"
#include "support/LibStrs.h"

#include <array>
#include <exception>

namespace kv {

namespace {

constexpr const char* LanguageClass = "TfrmBaseGene";
// Counted in bytes of the system code page, not in characters: at two bytes for a Chinese
// character in code page 936, ten of them fill the limit.
constexpr std::size_t MaxPlanNameBytes = 20;
// SavePlan ends each value line with this and LoadPlan splits at it, so both have to use the same
// text.
constexpr const char* LineEnd = "\r\n";

void FocusWhenPossible(TWinControl* control)
{
    if (control && control->CanFocus())
        control->SetFocus();
}

/// A token "control.property" taken apart at its first "."; false unless both sides, trimmed,
/// are not empty.
bool SplitToken(const std::string& token, std::string& name, std::string& property)
{
    const std::size_t dot = token.find('.');
    if (dot == std::string::npos)
        return false;
    // Only the first "." counts: "a.b.c" gives the name "a" and the property "b.c".
    name = Trim(token.substr(0, dot));
    property = Trim(token.substr(dot + 1));
    return !name.empty() && !property.empty();
}

/// Membership in a comma-separated name list, which the lists' users test as a substring.
bool IsListed(const std::string& list, const std::string& name) { return list.find(name) != std::string::npos; }

// tkEnumeration is left out on purpose. ApplyPlanValue asks this test first, and an enumeration
// counted here would have its stored member name passed to StrToInt.
bool IsOrdinalKind(TTypeKind kind)
{
    return kind == tkInteger || kind == tkChar || kind == tkWChar || kind == tkSet || kind == tkInt64;
}

bool IsTextKind(TTypeKind kind) { return kind == tkString || kind == tkLString || kind == tkWString; }

/// Shows the hourglass until it goes.
class THourGlass {
public:
    THourGlass() { Screen->SetCursor(crHourGlass); }
    // Sets the default cursor, not the one shown before, so when two of these are nested the inner
    // one ends the hourglass for both.
    ~THourGlass() { Screen->SetCursor(crDefault); }
    // A copy would reset the cursor when it goes, while the first is still at work.
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;
};

/// Frees the dialog when it goes.
struct TDialogHolder {
    TfrmGeneCondition* Dialog;
    // Runs on each way out of ShowPlanDialog, also when Prepare or ShowModal throws.
    ~TDialogHolder() { Dialog->Free(); }
};

} // namespace

// ---- The plan list and its view --------------------------------------------------------------

bool TfrmBaseGene::LoadPlanList()
{
    // A variant can be of the dispatch type and still hold a null pointer, hence both tests. False
    // means only that there is no server; a failing server call leaves as an exception.
    if (!AppServer.IsDispatch() || !AppServer.AsDispatch())
        return false;
    lstCondition->BeginUpdate();
    const THourGlass hourGlass;
    const TViewStyle viewStyle = lstCondition->ViewStyle();
    try {
        lstCondition->SetViewStyle(vsList);
        lstCondition->Items()->Clear();
        // The server loads this user's plans for this program first; ListPlanRecords then reads
        // them through ClientDataSet1, so the order matters.
        OleInvoke(AppServer, "LoadTable", {VarArrayOf({Variant(UserID), Variant(ProgramCode)})});
        ListPlanRecords();
    } catch (const std::exception& error) {
        // The view style and the update count are put back on this way too; a BeginUpdate without
        // its EndUpdate would leave the list frozen.
        lstCondition->SetViewStyle(viewStyle);
        lstCondition->EndUpdate();
        throw Exception(error.what());
    }
    lstCondition->SetViewStyle(viewStyle);
    lstCondition->EndUpdate();
    return true;
}

// Appends to the list without clearing it; LoadPlanList empties it beforehand.
void TfrmBaseGene::ListPlanRecords()
{
    // Closing before opening makes the dataset fetch its records anew instead of keeping those of
    // the last load.
    ClientDataSet1->Close();
    ClientDataSet1->Open();
    for (ClientDataSet1->First(); !ClientDataSet1->Eof(); ClientDataSet1->Next()) {
        TListItem* item = lstCondition->Items()->Add();
        item->SetImageIndex(0);
        // The caption is the plan's name converted for display, and later its identity: PlanKey
        // converts it back to look the plan up.
        item->SetCaption(VarToStr(ConvertDBText(Variant(ClientDataSet1->FieldByName("NCONDITION")->AsString()))));
        item->SubItems()->Add(DateToStr(YMDToDate(ClientDataSet1->FieldByName("CREATE_DATE")->AsString())));
    }
}

void TfrmBaseGene::SetPlanListView(int viewStyle, TMenuItem* item)
{
    lstCondition->BeginUpdate();
    lstCondition->SetViewStyle(static_cast<TViewStyle>(viewStyle));
    lstCondition->EndUpdate();
    item->SetChecked(true);
}

void TfrmBaseGene::ViewIconExecute(TObject*) { SetPlanListView(vsIcon, miViewIcon); }
void TfrmBaseGene::ViewSmallIconExecute(TObject*) { SetPlanListView(vsSmallIcon, miViewSmallIcon); }
void TfrmBaseGene::ViewListExecute(TObject*) { SetPlanListView(vsList, miViewList); }
void TfrmBaseGene::ViewReportExecute(TObject*) { SetPlanListView(vsReport, miViewReport); }

void TfrmBaseGene::ToolButton1Click(TObject* Sender)
{
    static const std::array<const char*, 4> views = {"ViewIcon", "ViewSmallIcon", "ViewList", "ViewReport"};
    // Steps to the next view and keeps the index within 0 to 3 for a negative tag as well: 3 gives
    // 0, and -6 gives -5 % 4 = -1, then 3.
    const int tag = ((ToolButton1->Tag() + 1) % 4 + 4) % 4;
    ToolButton1->SetTag(tag);
    // The handler is built from its name: tag 2 gives "ViewListExecute". Renaming one of these
    // four methods means changing the table above too.
    const TNotifyEvent handler(this, std::string(views[tag]) + "Execute");
    handler(Sender);
}

void TfrmBaseGene::lstConditionKeyDown(TObject*, uint16_t&, TShiftState) {}

// ---- Saving ----------------------------------------------------------------------------------

void TfrmBaseGene::btnInsertClick(TObject*)
{
    // Moving the focus runs the exit check of the control being edited; descendants save
    // only while CheckFailed stays clear.
    FocusWhenPossible(pnlCondition);
}

// Answers an array of three: the plan's name, the date field list and the replace flag. Any result
// but mrOk gives three empty strings, so a caller has to test the name before it reads the flag.
Variant TfrmBaseGene::ShowPlanDialog(const std::string& dateFields, int baseCount)
{
    const TDialogHolder holder{Create<TfrmGeneCondition>(nullptr)};
    TfrmGeneCondition& dialog = *holder.Dialog;
    dialog.Prepare(this, dateFields, baseCount);
    if (dialog.ShowModal() != mrOk)
        return VarArrayOf({Variant(""), Variant(""), Variant("")});
    return VarArrayOf({Variant(dialog.PlanName()), Variant(dialog.DateFieldList()), Variant(dialog.ReplacePlan())});
}

void TfrmBaseGene::SavePlanWithDialog(int baseCount)
{
    const Variant answer = ShowPlanDialog(DateFields, baseCount);
    const std::string name = VarToStr(answer[0]);
    if (name.empty())
        return;
    // OptionProps serves as the structure: tokens "control.property" separated by ";".
    SavePlan(OptionProps, name, answer[2].AsBoolean());
    LoadPlanList();
}

// Stores the plan as two parallel texts: the structure with its tokens, and one value line for
// each token in the same order. LoadPlan pairs them by position alone.
bool TfrmBaseGene::SavePlan(const std::string& structure, const std::string& planName, bool replace)
{
    try {
        std::string tokens = structure;
        std::string values;
        // A token that names no control still adds an empty line; leaving it out would shift the
        // values after it onto the wrong controls.
        while (!tokens.empty())
            values += PlanValueLine(Trim(SplitFirst(tokens, ";"))) + LineEnd;
        // The name and the values go through RevertDBValue, the structure does not; btnOpenClick
        // mirrors this by converting only the values. The date is written as yyyymmdd, the form
        // ListPlanRecords reads back.
        const Variant plan = VarArrayOf({KvConverter->RevertDBValue(Variant(planName)), Variant(UserID),
                                         Variant(FormatDateTime("yyyymmdd", Date())), Variant(ProgramCode),
                                         Variant(structure), KvConverter->RevertDBValue(Variant(values)),
                                         Variant(replace)});
        // The server answers with an empty text on success; any other text counts as a failed
        // save.
        return VarToStr(OleInvoke(AppServer, "InsertConTable", {plan})).empty();
    } catch (const std::exception&) {
        return false;
    }
}

// Turns one property into text according to its kind. ApplyPlanValue reads that text back, so a
// change to a kind's format here needs the same change there.
std::string TfrmBaseGene::PlanValueLine(const std::string& token)
{
    std::string name;
    std::string property;
    if (!SplitToken(token, name, property))
        return "";
    TComponent* control = FindComponent(name);
    if (!control)
        return "";
    // A panel is saved as a whole, whatever property its token names.
    if (auto* panel = qobject_cast<TSelectPanel*>(control)) {
        // A date range is saved as the style's name, the begin date and the final date, the parts
        // ApplyPanelValue takes by position.
        if (panel->Style() == sp_Range && IsListed(DateFields, name))
            return SelectStyleName(sp_Range) + SelectPartSeparator + DateEnvValue(panel);
        return panel->SavedValue();
    }
    const TTypeKind kind = PropType(control, property);
    if (kind == tkEnumeration)
        return GetEnumProp(control, property);
    if (IsOrdinalKind(kind))
        return IntToStr(GetOrdProp(control, property));
    if (kind == tkFloat)
        return FloatToStr(GetFloatProp(control, property));
    if (IsTextKind(kind)) {
        if (IsListed(DateFields, name))
            return DateEnvValue(control);
        if (IsListed(YearMonthFields, name))
            return NormalizeYearMonth(GetStrProp(control, property));
        return GetStrProp(control, property);
    }
    // When the property's kind is unknown, a combo box is saved by its item index; other controls
    // give an empty line.
    if (kind == tkUnknown)
        if (auto* combo = qobject_cast<TCustomComboBox*>(control))
            return IntToStr(combo->ItemIndex());
    return "";
}

// Gives the control's date as it is to be stored, moved if its DateEnvList line says so. Field 2
// of a line is the control's name and field 1 is "0" for a range; fields 3 to 7 describe the first
// date and 8 to 12 the final one, each starting with the "Y" flag. The first line with the name
// decides, and without one the result is empty.
std::string TfrmBaseGene::DateEnvValue(TComponent* control)
{
    const std::string separator(1, DateEnvSeparator);
    for (int i = 0; i < DateEnvList.Count(); ++i) {
        const std::string line = DateEnvList.Strings(i);
        if (GetField(line, separator, 2) != control->Name())
            continue;
        auto field = [&](int index) { return GetField(line, separator, index); };
        // A variable date moves unless count, mode and day count all leave it where it is.
        auto moves = [&](int first) {
            // The fields are compared as text: "Y" with "0" in the three places leaves the date
            // alone, while "1" as the count moves it. An empty field is not "0" and so counts as
            // moving.
            return field(first) == "Y"
                   && !(field(first + 1) == "0" && field(first + 3) == "0" && field(first + 4) == "0");
        };
        auto shifted = [&](const std::string& date, int first) {
            return ShiftDate(date, field(first + 1), field(first + 2), field(first + 3), field(first + 4));
        };
        auto* panel = qobject_cast<TSelectPanel*>(control);
        if (field(1) == "0" && panel) {
            std::string begin = NormalizeDate(panel->edBegin->Text());
            std::string final = NormalizeDate(panel->edFinal->Text());
            // Each end is shifted on its own settings, and a blank end stays blank, so a half-open
            // range is stored as one.
            if (moves(3) && !Trim(begin).empty())
                begin = shifted(begin, 3);
            if (moves(8) && !Trim(final).empty())
                final = shifted(final, 8);
            return begin + separator + final;
        }
        std::string text = NormalizeDate(GetPropText(control, "Text"));
        if (moves(3))
            text = shifted(text, 3);
        return text;
    }
    return "";
}

// ---- Opening ---------------------------------------------------------------------------------

Variant TfrmBaseGene::PlanKey(const std::string& name) const
{
    // Name, user and program, in this order, serve both as the server's key and as the values for
    // FindKey, so the order has to suit both.
    return VarArrayOf({KvConverter->RevertDBValue(Variant(name)), Variant(UserID), Variant(ProgramCode)});
}

void TfrmBaseGene::btnOpenClick(TObject*)
{
    try {
        TListItem* item = lstCondition->Selected();
        if (!item)
            return;
        const Variant key = PlanKey(item->Caption());
        // Finding the key also moves the dataset to that record, from which the fields below are
        // read.
        if (!ClientDataSet1->FindKey({key[0], key[1], key[2]}))
            return;
        const std::string structure = ClientDataSet1->FieldByName("SCONDITION")->AsString();
        const std::string values =
            VarToStr(ConvertDBText(Variant(ClientDataSet1->FieldByName("VCONDITION")->AsString())));
        const THourGlass hourGlass;
        // A failed load is reported, yet AfterPlanOpened still runs, and the controls set before
        // the failure keep the plan's values.
        if (!LoadPlan(structure, values))
            ShowCodedMessage("R", "200235", TMsgDlgButtons(), {});
        AfterPlanOpened();
    } catch (const std::exception& error) {
        ShowErrorOf(error);
    }
}

bool TfrmBaseGene::LoadPlan(const std::string& structure, const std::string& values)
{
    std::string tokens = structure;
    std::string lines = values;
    try {
        while (!tokens.empty()) {
            const std::string token = Trim(SplitFirst(tokens, ";"));
            // The line is taken before the token is checked, so a token whose control is gone
            // still uses up its line. With tokens "a.X;b.Y" and lines "1" and "2", b gets "2" even
            // when the form has no a.
            const std::string line = SplitFirst(lines, LineEnd);
            std::string name;
            std::string property;
            if (!SplitToken(token, name, property))
                continue;
            TComponent* control = FindComponent(name);
            if (!control)
                continue;
            bool stop = false;
            if (!ApplyPlanValue(control, property, line, stop))
                return false;
            // An unsupported kind ends the loading, the remaining tokens included, but counts as
            // success.
            if (stop)
                return true;
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Reads back what PlanValueLine wrote. False reports a bad value, stop ends the plan without an
// error, and a text that is no number throws from the conversions, which LoadPlan turns into
// false.
bool TfrmBaseGene::ApplyPlanValue(TComponent* control, const std::string& property, const std::string& line,
                                  bool& stop)
{
    BeforePlanValue(control, line);
    if (auto* panel = qobject_cast<TSelectPanel*>(control)) {
        // Panels return here, so AfterPlanValue is not called for them, though BeforePlanValue is.
        ApplyPanelValue(panel, line);
        return true;
    }
    const TTypeKind kind = PropType(control, property);
    if (IsOrdinalKind(kind)) {
        SetOrdProp(control, property, StrToInt(line));
    } else if (kind == tkEnumeration) {
        // Plans store an enumeration by its member's name; a number may name no member at all.
        int64_t ordinal = 0;
        if (TryStrToInt64(Trim(line), ordinal))
            return false;
        SetEnumProp(control, property, line);
    } else if (kind == tkFloat) {
        SetFloatProp(control, property, StrToFloat(line));
    } else if (IsTextKind(kind)) {
        const std::string name = control->Name();
        if (IsListed(DateFields, name)) {
            // The mask comes before the text, which is written in the same format and separator.
            // Since plans keep dates as year, month and day, a plan opens correctly under whatever
            // date format is set now.
            SetPropText(control, "EditMask", DateEditMask(GetDateFormat(), GetDateSeparator()));
            SetStrProp(control, property, PlanDateText(line));
        } else if (IsListed(YearMonthFields, name)) {
            const int format = GetDateFormat();
            const std::string separator = GetDateSeparator();
            SetPropText(control, "EditMask", YearMonthEditMask(format, separator));
            // A year and month lacks the day YMDToDate needs, so the first is added: "202403"
            // becomes "20240301".
            SetStrProp(control, property, FormatYearMonthByType(format, separator, YMDToDate(line + "01")));
        } else {
            SetStrProp(control, property, line);
        }
    } else if (kind == tkUnknown) {
        if (auto* combo = qobject_cast<TCustomComboBox*>(control))
            combo->SetItemIndex(StrToInt(line));
    } else {
        stop = true;
        return true;
    }
    AfterPlanValue(control, line);
    return true;
}

void TfrmBaseGene::ApplyPanelValue(TSelectPanel* panel, const std::string& line)
{
    const std::vector<std::string> parts = SplitSelectValue(line);
    // Both conditions are needed: only a range saved for a listed date field holds dates to be
    // reformatted. Everything else the panel restores itself.
    if (parts[0] != SelectStyleName(sp_Range) || !IsListed(DateFields, panel->Name())) {
        panel->ApplySavedValue(line);
        return;
    }
    panel->SetEditMask(DateEditMask(GetDateFormat(), GetDateSeparator()));
    // A line with fewer parts passes an empty date for the missing end instead of reading beyond
    // the parts.
    panel->edBegin->SetText(PlanDateText(parts.size() > 1 ? parts[1] : std::string()));
    panel->edFinal->SetText(PlanDateText(parts.size() > 2 ? parts[2] : std::string()));
}

std::string TfrmBaseGene::PlanDateText(const std::string& ymd)
{
    return FormatDateByType(GetDateFormat(), GetDateSeparator(), YMDToDate(ymd));
}

// The base form does nothing in these three steps, and btnOpenClick ignores the answer of this
// one.
bool TfrmBaseGene::AfterPlanOpened() { return true; }
void TfrmBaseGene::BeforePlanValue(TComponent*, const std::string&) {}
void TfrmBaseGene::AfterPlanValue(TComponent*, const std::string&) {}

// ---- Deleting and renaming -------------------------------------------------------------------

void TfrmBaseGene::btnDeleteClick(TObject*)
{
    try {
        TListItem* item = lstCondition->Selected();
        if (!item)
            return;
        const std::string question = GetLangText(LanguageClass, "sDeleteProj", true, "确实要删除此方案吗？");
        if (ShowMessageDlg(question + item->Caption(), mtConfirmation, TMsgDlgButtons(mbYes) | mbNo) != mrYes)
            return;
        const std::string refusal = VarToStr(OleInvoke(AppServer, "DeleteConTable", {PlanKey(item->Caption())}));
        // The server answers a refusal as text. Throwing it leads to the message below and skips
        // the reload, so the list stays as it was.
        if (!refusal.empty())
            throw Exception(refusal);
        LoadPlanList();
    } catch (const std::exception& error) {
        ShowErrorOf(error);
    }
}

void TfrmBaseGene::lstConditionEdited(TObject*, TListItem* Item, std::string& S)
{
    try {
        // S goes in as the edited text; RenamePlan writes the old name back into it when it
        // refuses.
        RenamePlan(Item, S);
    } catch (const std::exception& error) {
        ShowErrorOf(error);
    }
}

// The local checks run first, then the server renames, and only after its consent does the local
// record change. Each refusal shows a message and restores the old name in text.
void TfrmBaseGene::RenamePlan(TListItem* item, std::string& text)
{
    const std::string old = item->Caption();
    auto refuse = [&](const char* key, const char* defaultText) {
        ShowText(GetLangText(LanguageClass, key, true, defaultText), mtError, mbOK);
        text = old;
    };
    if (Trim(text).empty())
        return refuse("sProjNameEmpty", "方案名不可空白!");
    // Falls back to code page 936 when the system's is not a number. Eleven Chinese characters
    // make 22 bytes there and are refused.
    if (CodePageByteLength(text, StrToIntDef(GetSysCodePage(), 936)) > MaxPlanNameBytes)
        return refuse("sProjNameError", "方案名长度不可大于20!");
    for (int i = 0; i < lstCondition->Items()->Count(); ++i) {
        TListItem* other = lstCondition->Items()->Item(i);
        // The edited item is left out of the comparison, or keeping its name would be refused as a
        // duplicate.
        if (other != item && other->Caption() == text)
            return refuse("sProjNameExist", "此方案名称已经存在！");
    }
    if (text == old)
        return;
    const std::string refusal = VarToStr(OleInvoke(AppServer, "ChangeConName", {PlanKey(old), PlanKey(text)}));
    if (!refusal.empty()) {
        // The old name is restored before the throw; the server's own reason then follows through
        // lstConditionEdited's handler.
        refuse("sFailedRename", "更改方案名失败!");
        throw Exception(refusal);
    }
    // The dataset still holds the record under the old name, so it is searched by that. Renaming
    // it here lets btnOpenClick find the plan by its new caption without reloading the list.
    const Variant key = PlanKey(old);
    if (ClientDataSet1->FindKey({key[0], key[1], key[2]})) {
        ClientDataSet1->Edit();
        ClientDataSet1->FieldByName("NCONDITION")->SetValue(KvConverter->RevertDBValue(Variant(text)));
        ClientDataSet1->Post();
    }
}

} // namespace kv
