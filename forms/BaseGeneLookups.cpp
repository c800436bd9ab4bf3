// The condition form's services from the manager's objects: lookups in the lookup window and
// their answers put into selection panels, codes checked by the validator, counters and phrases.
// A server that is missing or fails answers nothing: an unassigned value, false, no phrase.
#include "forms/BaseGene.h"

#include "controls/SelectPnl.h"
#include "platform/ole/Dispatch.h"
#include "platform/os/StrUtils.h"
#include "support/LibStrs.h"

#include <exception>
#include <limits>

namespace kv {

namespace {

constexpr const char* LanguageClass = "TfrmBaseGene";
/// The columns a lookup puts into a list unless all are asked for.
constexpr int ListColumns = 4;
constexpr int AllColumns = std::numeric_limits<int>::max();
// A code of a lookup row: its first two columns padded to the widths of a work order's type
// and number.
constexpr int CodeTypeWidth = 4;
constexpr int CodeNumberWidth = 11;
/// The query index of CheckCode: QueryData instead of CheckValue.
constexpr int QueryIndex = -2;

/// The rows of a lookup answer: the elements of an array of rows, a single row (an array of
/// values), or a single value as a row of one column.
std::vector<Variant> LookupRows(const Variant& answer)
{
    if (!answer.IsArray())
        return {answer};
    if (VarArrayDimCount(answer) != 1)
        return {};
    const int low = VarArrayLowBound(answer, 1);
    const int high = VarArrayHighBound(answer, 1);
    if (high < low || !answer[low].IsArray())
        return {answer};
    std::vector<Variant> rows;
    for (int i = low; i <= high; ++i)
        rows.push_back(answer[i]);
    return rows;
}

/// The texts of a row's first `limit` columns.
std::vector<std::string> ColumnTexts(const Variant& row, int limit)
{
    if (!row.IsArray())
        return {VarToStr(row)};
    std::vector<std::string> texts;
    const int low = VarArrayLowBound(row, 1);
    const int high = VarArrayHighBound(row, 1);
    for (int i = low; i <= high && i - low < limit; ++i)
        texts.push_back(VarToStr(row[i]));
    return texts;
}

std::string Joined(const std::vector<std::string>& texts, const std::string& separator)
{
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i)
        joined += (i > 0 ? separator : std::string()) + texts[i];
    return joined;
}

std::string LookupCode(const Variant& row, const std::string& separator)
{
    const std::vector<std::string> columns = ColumnTexts(row, 2);
    const auto column = [&](std::size_t i) { return i < columns.size() ? columns[i] : std::string(); };
    return PadRight(column(0), CodeTypeWidth) + separator + PadRight(column(1), CodeNumberWidth);
}

/// Element index of an array when it lies within its bounds, else the whole value.
Variant ElementOrWhole(const Variant& value, int index)
{
    if (VarArrayDimCount(value) == 1 && index >= VarArrayLowBound(value, 1) && index <= VarArrayHighBound(value, 1))
        return value[index];
    return value;
}

TSelectPanel* OwnerPanelOf(const TWinControl* control)
{
    return control ? qobject_cast<TSelectPanel*>(control->Owner()) : nullptr;
}

} // namespace

// ---- The lookup window ----------------------------------------------------------------------

void TfrmBaseGene::GetLookupData(const std::string& table, const std::string& keyKind, const Variant& arguments,
                                 const std::string& currentText, bool severalRows, Variant& answer)
{
    answer = Variant();
    if (!LookupWindow.IsDispatch())
        return;
    try {
        Variant request = VarArrayCreate({0, 18});
        request[0] = Variant(table);
        request[1] = Variant(keyKind);
        request[2] = KvConverter->RevertDBValue(arguments);
        request[3] = Variant(severalRows);
        request[4] = KvConverter->RevertDBValue(Variant(currentText));
        request[5] = Variant(CompanyID);
        request[6] = Variant(DbName);
        request[7] = Variant(static_cast<long long>(Handle()));
        request[8] = Variant(1);
        request[9] = Variant(false);
        // The integer the host hands the form for the lookup window is its own window's handle.
        request[10] = Variant(static_cast<long long>(HostWindow));
        request[11] = Variant("");
        request[12] = Variant("");
        request[13] = Variant("");
        request[14] = Variant(BaseLimited);
        request[15] = Variant(RightChar8);
        request[16] = Variant(RightChar7);
        request[17] = Manager;
        request[18] = Variant(UserID);
        const Variant chosen = OleInvoke(LookupWindow, "F2GetData", {request});
        answer = CaptionsConverted() ? ConvertDBText(chosen) : chosen;
    } catch (const std::exception&) {
        answer = Variant();
    }
}

void TfrmBaseGene::LookupIntoPanel(TWinControl* control, const std::string& table, bool allColumns,
                                   const std::string& currentText, const Variant& arguments, const std::string& keyKind)
{
    TSelectPanel* panel = OwnerPanelOf(control);
    if (!panel) {
        ShowText(GetLangText(LanguageClass, "sBBM", true,
                             "同学, 你吗帮帮忙, 这个 Procedure 是专门给TSelectPanel元件用的!"),
                 mtError, mbOK);
        return;
    }
    Variant answer;
    if (control == panel->ListBox) {
        GetLookupData(table, keyKind, arguments, currentText, true, answer);
        if (!answer.IsArray())
            return;
        for (const Variant& row : LookupRows(answer)) {
            const std::vector<std::string> columns = ColumnTexts(row, allColumns ? AllColumns : ListColumns);
            if (panel->UseDiscard())
                panel->ListBox->AddRow({Joined(columns, panel->Discard())});
            else
                panel->ListBox->AddRow(columns);
        }
    } else if (control == panel->edBegin || control == panel->edFinal) {
        GetLookupData(table, keyKind, arguments, currentText, false, answer);
        if (IsEmptyOrNull(answer))
            return;
        const std::vector<Variant> rows = LookupRows(answer);
        if (rows.empty())
            return;
        const std::vector<std::string> columns = ColumnTexts(rows.front(), AllColumns);
        if (panel->UseDiscard())
            control->SetText(Joined(columns, panel->Discard()));
        else if (!columns.empty())
            control->SetText(columns.front());
    }
}

void TfrmBaseGene::PutLookupCodes(TWinControl* control, const Variant& answer, const std::string& separator)
{
    TSelectPanel* panel = OwnerPanelOf(control);
    if (!panel || IsEmptyOrNull(answer))
        return;
    const std::vector<Variant> rows = LookupRows(answer);
    if (rows.empty())
        return;
    // A panel showing its range takes one code in the edit; the original asked the user-choice
    // flag alone, which sent the codes of a plain range panel into its hidden list.
    if (panel->IsRangeInput()) {
        control->SetText(LookupCode(rows.front(), separator));
        return;
    }
    for (const Variant& row : rows)
        panel->ListBox->AddRow({LookupCode(row, separator)});
}

void TfrmBaseGene::FillPhrase(TWinControl* control)
{
    if (!control || !LookupWindow.IsDispatch())
        return;
    std::string phrase;
    try {
        std::vector<Variant> args{Variant(UserID), Variant(DbName), Variant(static_cast<long long>(Handle()))};
        const Variant answer = OleInvoke(LookupWindow, "GetPhrase", args);
        phrase = VarToStr(CaptionsConverted() ? ConvertDBText(answer) : answer);
    } catch (const std::exception&) {
        return;
    }
    if (!phrase.empty())
        control->SetText(phrase);
}

// ---- The validator and the counter ----------------------------------------------------------

bool TfrmBaseGene::QueryValidator(const std::string& table, const std::string& keyKind, bool query, Variant& result,
                                  const Variant& keys)
{
    result = Variant();
    try {
        try {
            OleSet(Validator, "BaseLimited", Variant(BaseLimited));
        } catch (const std::exception&) {
            // The restriction is the validator's concern; the check goes on without it.
        }
        std::vector<Variant> args{Variant(table), Variant(keyKind), Variant(DbName), KvConverter->RevertDBValue(keys),
                                  Variant()};
        const bool found = OleInvoke(Validator, query ? "QueryData" : "CheckValue", args).AsBoolean();
        result = CaptionsConverted() ? ConvertDBText(args[4]) : args[4];
        return found;
    } catch (const std::exception&) {
        result = Variant();
        return false;
    }
}

bool TfrmBaseGene::CheckCode(const std::string& table, const std::string& keyKind, const std::string& messageKind,
                             int index, Variant& value, const Variant& keys)
{
    value = Variant();
    if (ActiveControl() == btnCancel)
        return true;
    std::string message;
    bool passed = true;
    if (!IsEmptyOrNull(keys)) {
        Variant answer;
        passed = QueryValidator(table, keyKind, index == QueryIndex, answer, keys);
        if (passed && !IsEmptyOrNull(answer))
            value = ElementOrWhole(answer, index);
        else if (!passed && messageKind == "E")
            message = "E;000001;" + GetMessageText("I", "000008");
        else if (!passed && messageKind == "W")
            message = "W;000004;" + GetMessageText("I", "000008");
    }
    ReportMessage(message);
    return passed;
}

Variant TfrmBaseGene::GetCounterValue(const std::string& name, const Variant& argument)
{
    try {
        std::vector<Variant> args{Variant(UpperCase(name)), argument,
                                  VarArrayOf({Variant(CompanyID), Variant(DbName)})};
        const Variant value = OleInvoke(Counter, "GetCounter", args);
        return CaptionsConverted() ? ConvertDBText(value) : value;
    } catch (const std::exception&) {
        return Variant();
    }
}

} // namespace kv
