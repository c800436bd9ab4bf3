// System parameters and the date fields of the condition form: the company's date format and
// separator, dates and year-months typed in it, the checks run on entering and leaving a date
// field, and the date picker of the lookup window.
#include "forms/BaseGene.h"

#include "controls/SelectPnl.h"
#include "forms/BaseGeneU.h"
#include "platform/ole/Dispatch.h"
#include "platform/os/DateTime.h"
#include "platform/os/StrUtils.h"
#include "platform/ui/Dialogs.h"
#include "support/LibStrs.h"

#include <exception>

namespace kv {

namespace {

constexpr const char* LanguageClass = "TfrmBaseGene";
constexpr const char* PrintDateField = "edPrintDate";
constexpr const char* InvalidDateMessage = "E;000005";
constexpr const char* FieldClassesText = "TSelectPanel, TMaskedit, TEdit";

/// The default caption of an item category scheme whose parameter is empty.
struct TCategoryCaption {
    const char* Name;
    const char* Chinese;
    const char* English;
};

constexpr TCategoryCaption CategoryCaptions[] = {
    {"SYS007", "商品分类方式一", "Inv.Cate.1"},
    {"SYS008", "商品分类方式二", "Inv.Cate.2"},
    {"SYS009", "商品分类方式三", "Inv.Cate.3"},
    {"SYS010", "商品分类方式四", "Inv.Cate.4"},
};

// Letter case is ignored, so "Sys007" and "SYS007" find the same entry; other names give nullptr.
const TCategoryCaption* CategoryCaptionOf(const std::string& name)
{
    for (const TCategoryCaption& caption : CategoryCaptions)
        if (SameText(name, caption.Name))
            return &caption;
    return nullptr;
}

/// The selection panel's reading of dates for a date format; dt_NoneCare outside 1 to 5.
TDateType DateTypeOfFormat(int format)
{
    return format >= dt_YYYYMMDD && format <= dt_YYYMMDD ? static_cast<TDateType>(format) : dt_NoneCare;
}

// Names are trimmed and blank ones dropped, so " edA, ,edB" gives edA and edB. SetDateFields
// relies on this, as joining an empty list to the old one leaves a leading comma.
std::vector<std::string> ListedNames(const std::string& list)
{
    std::vector<std::string> names;
    for (int i = 1; i <= CountFields(list, ","); ++i)
        if (std::string name = Trim(GetField(list, ",", i)); !name.empty())
            names.push_back(std::move(name));
    return names;
}

/// Whether the name occurs anywhere in the list text, as the date checks decide it.
bool IsListed(const std::string& list, const std::string& name)
{
    return !name.empty() && list.find(name) != std::string::npos;
}

std::string EditTextOf(const TCustomEdit& edit)
{
    const auto* masked = qobject_cast<const TCustomMaskEdit*>(&edit);
    return masked ? masked->Text() : edit.Text();
}

void FocusWhenPossible(TWinControl* control)
{
    if (control && control->CanFocus())
        control->SetFocus();
}

std::string Today() { return FormatDateByType(1, "", Date()); }

} // namespace

// ---- System parameters ----------------------------------------------------------------------

std::string TfrmBaseGene::GetSysParam(const std::string& name)
{
    // An empty name is a request to reload the parameters, not a lookup, and its result is always
    // empty.
    if (name.empty()) {
        try {
            LoadSysInfo();
        } catch (const std::exception&) {
            // Without a counter, or with one that fails, the parameters stay as they were.
        }
        return {};
    }
    const std::string value = SysInfo.Values(name);
    // Only the four category names have a default, and it is returned without conversion. Any
    // other empty parameter falls through to the last line.
    if (value.empty())
        if (const TCategoryCaption* caption = CategoryCaptionOf(name))
            return GetUICodePage() == "437" ? caption->English : caption->Chinese;
    return CaptionsConverted() ? VarToStr(ConvertDBText(Variant(value))) : value;
}

int TfrmBaseGene::GetDateFormat()
{
    // A missing or non-numeric parameter gives format 1. A number outside the known formats is
    // passed on unchanged, and DateTypeOfFormat then maps it to dt_NoneCare.
    DateFormat = StrToIntDef(Trim(GetSysParam("Sys001")), 1);
    return DateFormat;
}

std::string TfrmBaseGene::GetDateSeparator()
{
    const std::string separator = GetSysParam("Sys002");
    // Callers can count on a non-empty separator; PutConditionInfo compares the ends of a text
    // with it.
    DateSeparator = separator.empty() ? "/" : separator;
    return DateSeparator;
}

// Format and separator are looked up on each call, so a reloaded parameter takes effect at once.
// As a side effect DateFormat and DateSeparator are refreshed.
std::string TfrmBaseGene::NormalizeDate(const std::string& text)
{
    const int format = GetDateFormat();
    return NormalizeDateText(text, format, GetDateSeparator());
}

std::string TfrmBaseGene::NormalizeYearMonth(const std::string& text)
{
    const int format = GetDateFormat();
    return NormalizeYearMonthText(text, format, GetDateSeparator());
}

// ---- Date-field lists and their hooks -------------------------------------------------------

void TfrmBaseGene::SetDateFields(const std::string& list)
{
    std::string fields = Trim(list);
    // Setting the same list again must not hook its fields a second time.
    if (fields == DateFields)
        return;
    if (!DateFields.empty()) {
        UnhookDateFields(DateFields);
        // The print date has to stay a date field. If the new list lacks it, the whole old list is
        // appended: "edPrintDate" followed by "edFrom" gives "edFrom,edPrintDate". A new list that
        // names it replaces the old one entirely.
        if (fields.find(PrintDateField) == std::string::npos)
            fields += "," + DateFields;
    }
    DateFields = fields;
    HookDateFields(DateFields);
}

void TfrmBaseGene::SetYearMonthFields(const std::string& list)
{
    const std::string fields = Trim(list);
    if (fields == YearMonthFields)
        return;
    // Unlike the date list, this one is replaced outright and nothing is carried over. The old
    // hooks are removed while YearMonthFields still names their controls.
    UnhookDateFields(YearMonthFields);
    YearMonthFields = fields;
    HookDateFields(YearMonthFields);
}

void TfrmBaseGene::HookDateFields(const std::string& list)
{
    const int format = GetDateFormat();
    const std::string separator = GetDateSeparator();
    for (const std::string& name : ListedNames(list)) {
        TComponent* control = FindComponent(name);
        if (!control)
            continue;
        HookEvent(DateHookList, control, "OnEnter", OnDateFieldEnter);
        HookEvent(DateHookList, control, "OnExit", OnDateFieldExit);
        // A panel reads dates by its own settings, so it gets the separator and format as they are
        // at the time of hooking.
        if (auto* panel = qobject_cast<TSelectPanel*>(control)) {
            panel->SetValueType(vt_Date);
            panel->SetDateSign(separator);
            panel->SetDateType(DateTypeOfFormat(format));
        }
    }
}

// Takes back the handlers only; the value type, separator and date type given to a panel stay.
void TfrmBaseGene::UnhookDateFields(const std::string& list)
{
    for (const std::string& name : ListedNames(list)) {
        TComponent* control = FindComponent(name);
        UnhookEvent(DateHookList, control, "OnEnter");
        UnhookEvent(DateHookList, control, "OnExit");
    }
}

void TfrmBaseGene::DateFieldEnter(TObject* Sender) { RunDateFieldCheck(Sender, true); }

void TfrmBaseGene::DateFieldExit(TObject* Sender) { RunDateFieldCheck(Sender, false); }

void TfrmBaseGene::RunDateFieldCheck(TObject* sender, bool entering)
{
    // Moving to btnCancel skips the check, so a wrong date cannot keep the user from cancelling.
    // The field's own exit handler is skipped as well, and CheckFailed keeps its earlier value.
    if (!entering && ActiveControl() == btnCancel)
        return;
    CheckFailed = false;
    try {
        auto* control = qobject_cast<TComponent*>(sender);
        const std::string name = control ? control->Name() : std::string();
        bool passed = true;
        // A name found in both lists is checked as a date. A sender in neither list passes, and
        // its own handler still runs.
        if (IsListed(DateFields, name))
            passed = CheckDateField(control, entering);
        else if (IsListed(YearMonthFields, name))
            passed = CheckYearMonthField(control, entering);
        CheckFailed = !passed;
        // A failed check leaves its message standing and holds back the field's own handler, which
        // may therefore count on a checked value.
        if (!passed)
            return;
        ReportMessage("");
        // This call is inside the try block, so an exception from the field's own handler also
        // sets CheckFailed.
        CallHookedHandler(DateHookList, sender, entering ? "OnEnter" : "OnExit");
    } catch (const std::exception& error) {
        CheckFailed = true;
        ShowErrorOf(error);
    }
}

// ---- The checks -----------------------------------------------------------------------------

bool TfrmBaseGene::CheckDateField(TComponent* control, bool entering)
{
    return CheckDateKindField(control, entering, false);
}

bool TfrmBaseGene::CheckYearMonthField(TComponent* control, bool entering)
{
    return CheckDateKindField(control, entering, true);
}

// Entering a field only prepares it for typing and passes; leaving it validates the text. The
// result is true when the field passed. A control that is neither a panel nor an edit fails both
// ways, with a message listing the accepted classes.
bool TfrmBaseGene::CheckDateKindField(TComponent* control, bool entering, bool yearMonth)
{
    auto* panel = qobject_cast<TSelectPanel*>(control);
    auto* edit = qobject_cast<TCustomEdit*>(control);
    if (!panel && !edit) {
        const std::string text = yearMonth
            ? GetLangText(LanguageClass, "sYMPramError", true, "判断年月的函数第一个参数错误, 只能传下列三种物件:")
            : GetLangText(LanguageClass, "sDatePramError", true, "判断日期的函数第一个参数错误, 只能传下列三种物件:");
        ShowMessage(text + "\r" + FieldClassesText);
        return false;
    }
    const int format = GetDateFormat();
    const std::string separator = GetDateSeparator();
    if (entering) {
        // The mask is built anew on each entry and so follows the current format and separator.
        const std::string mask = yearMonth ? YearMonthEditMask(format, separator) : DateEditMask(format, separator);
        if (panel)
            panel->SetEditMask(mask);
        else if (auto* masked = qobject_cast<TCustomMaskEdit*>(edit))
            masked->SetEditMask(mask);
        else if (Trim(edit->Text()).empty())
            // Only a blank edit shows the template: a date typed before stays as it is.
            edit->SetText(yearMonth ? YearMonthBlankTemplate(format, separator) : DateBlankTemplate(format, separator));
        return true;
    }
    std::vector<TCustomEdit*> edits;
    if (panel)
        edits = {panel->edBegin, panel->edFinal};
    else
        edits = {edit};
    // The begin edit of a panel is checked before the final one, and the first invalid edit gets
    // the focus back.
    for (TCustomEdit* checked : edits) {
        const std::string text = EditTextOf(*checked);
        const bool valid = yearMonth ? IsValidYearMonthText(text) : IsValidYMD(NormalizeDate(text));
        if (!valid) {
            ReportMessage(InvalidDateMessage);
            FocusWhenPossible(checked);
            return false;
        }
    }
    return true;
}

// Validates a year-month by adding a first day and testing the result as a full date: 202405
// becomes 20240501 and passes, while 202413 becomes 20241301 and fails.
bool TfrmBaseGene::IsValidYearMonthText(const std::string& text)
{
    const std::string trimmed = Trim(text);
    // An untouched masked field can hold just its separator: "    /  " trims to "/", which counts
    // as blank.
    if (trimmed == GetDateSeparator())
        return true;
    // A blank year-month passes, as a blank date does; made into a date it would be "01".
    const std::string yearMonth = NormalizeYearMonth(trimmed);
    return yearMonth.empty() || IsValidYMD(yearMonth + "01");
}

// ---- The date picker ------------------------------------------------------------------------

std::string TfrmBaseGene::PickDate(const std::string& text) { return PickDay(text, false); }

std::string TfrmBaseGene::PickYearMonth(const std::string& text) { return PickDay(text, true); }

// Both pickers share this body and differ only in how the chosen day is written back.
std::string TfrmBaseGene::PickDay(const std::string& text, bool yearMonth)
{
    // Callers put the answer back into the field: without a lookup window, or when its call
    // fails, the field keeps what it holds.
    if (!LookupWindow.IsDispatch())
        return text;
    const int format = GetDateFormat();
    const std::string separator = GetDateSeparator();
    // Only a text of eight characters is handed over as the starting day. "2024/05/01" has ten, so
    // the picker then starts at today.
    const std::string start = text.size() == 8 ? text : Today();
    std::string answer;
    try {
        // The first argument is true for formats 4 and 5 and false for 1 to 3.
        answer = Trim(VarToStr(OleInvoke(LookupWindow, "ShowInputDay",
                                         {VarArrayOf({Variant(format > 3), Variant(start), Variant(DbName)})})));
    } catch (const std::exception&) {
        return text;
    }
    // A blank answer also keeps the field's text.
    if (answer.empty())
        return text;
    // The answer is read as year, month and day and rewritten in the company's format, so the
    // field never receives the lookup window's raw text. This runs outside the try block, so a
    // failure here reaches the caller.
    const TDateTime day = YMDToDate(answer);
    return yearMonth ? FormatYearMonthByType(format, separator, day) : FormatDateByType(format, separator, day);
}

} // namespace kv
