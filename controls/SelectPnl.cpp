#include "controls/SelectPnl.h"

#include "platform/os/Exception.h"
#include "platform/os/StrUtils.h"
#include "platform/os/SysInfo.h"
#include "platform/text/CodePage.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace kv {

namespace {

constexpr const char* ParseSavedValueError = "parse spSaveValue error";

std::size_t CountOccurrences(std::string_view text, std::string_view part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::vector<std::string> SplitAt(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        parts.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.emplace_back(text.substr(start));
    return parts;
}

/// A text with one separator completed with the first day of its month.
std::string CompleteDay(const std::string& text, TDateType dateType, std::string_view sign)
{
    const std::string separator(sign);
    switch (dateType) {
    case dt_MMDDYYYY:
        return text.substr(0, 2) + separator + "01" + text.substr(std::min<std::size_t>(2, text.size()), 5);
    case dt_DDMMYYYY:
        return "01" + separator + text;
    default:
        return text + separator + "01";
    }
}

bool IsDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

double FloatValue(const std::string& rewritten)
{
    double value = 0;
    std::from_chars(rewritten.data(), rewritten.data() + rewritten.size(), value);
    return value;
}

int64_t IntegerValue(const std::string& text)
{
    int64_t value = 0;
    return TryStrToInt64(text, value) ? value : 0;
}

/// Whether a string or date range keeps its order because an end shows only the mask or is the
/// discard value.
bool KeepsOrder(const std::string& beginText, const std::string& finalText, const TRangeOrderRules& rules)
{
    const std::string emptyMask = Trim(rules.EmptyMaskText);
    if (Trim(beginText) == emptyMask || Trim(finalText) == emptyMask) return true;
    return rules.UseDiscard && (Trim(beginText) == rules.Discard || Trim(finalText) == rules.Discard);
}

bool DateComesAfter(const std::string& beginText, const std::string& finalText, const TRangeOrderRules& rules)
{
    const auto beginDate = ReadRangeDate(beginText, rules.DateType, rules.DateSign, rules.EmptyMaskText);
    const auto finalDate = ReadRangeDate(finalText, rules.DateType, rules.DateSign, rules.EmptyMaskText);
    if (!beginDate) return false; // no date is earlier than every date
    return !finalDate || *beginDate > *finalDate;
}

bool BeginComesAfter(std::string& beginText, std::string& finalText, const TRangeOrderRules& rules)
{
    switch (rules.ValueType) {
    case vt_String:
    case vt_Time:
        return !KeepsOrder(beginText, finalText, rules) && beginText > finalText;
    case vt_Number:
        return IntegerValue(beginText) > IntegerValue(finalText);
    case vt_Date:
        if (!rules.AutoChangeDateSite || KeepsOrder(beginText, finalText, rules)) return false;
        if (rules.DateType == dt_NoneCare) return beginText > finalText;
        return DateComesAfter(beginText, finalText, rules);
    case vt_Float:
        beginText = RewriteFloatText(beginText);
        finalText = RewriteFloatText(finalText);
        return FloatValue(beginText) > FloatValue(finalText);
    case vt_OtherMask:
        return false;
    }
    return false;
}

int CompareLocaleText(const std::string& a, const std::string& b)
{
    return QString::localeAwareCompare(QString::fromStdString(a).toLower(), QString::fromStdString(b).toLower());
}

const std::string& RowValue(const TSelectRow& row, int column)
{
    static const std::string empty;
    return column >= 0 && static_cast<std::size_t>(column) < row.size() ? row[column] : empty;
}

} // namespace

std::optional<TDateTime> ReadRangeDate(std::string_view text, TDateType dateType,
                                       std::string_view dateSign, std::string_view emptyMaskText)
{
    std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed == Trim(emptyMaskText)) return std::nullopt;
    if (dateType == dt_NoneCare || dateSign.empty()) return std::nullopt;
    if (CountOccurrences(trimmed, dateSign) == 1) trimmed = CompleteDay(trimmed, dateType, dateSign);
    const std::vector<std::string> parts = SplitAt(trimmed, dateSign);
    if (parts.size() != 3) return std::nullopt;
    int numbers[3];
    for (int i = 0; i < 3; ++i)
        if (!TryStrToInt(Trim(parts[i]), numbers[i])) return std::nullopt;
    int year = numbers[0], month = numbers[1], day = numbers[2];
    switch (dateType) {
    case dt_MMDDYYYY:
        month = numbers[0], day = numbers[1], year = numbers[2];
        break;
    case dt_DDMMYYYY:
        day = numbers[0], month = numbers[1], year = numbers[2];
        break;
    case dt_YYMMDD:
    case dt_YYYMMDD:
        year += 1911;
        break;
    default:
        break;
    }
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date)) return std::nullopt;
    return date;
}

std::string RewriteFloatText(std::string_view text)
{
    const std::size_t dot = text.find('.');
    const std::string whole = Trim(text.substr(0, dot));
    const std::string fraction = dot == std::string_view::npos ? std::string() : Trim(text.substr(dot + 1));
    int64_t wholeValue = 0;
    std::string result = TryStrToInt64(whole, wholeValue) ? IntToStr(wholeValue) : "0";
    if (wholeValue == 0 && !whole.empty() && whole[0] == '-') result = "-0";
    return result + "." + (IsDigits(fraction) ? fraction : "0");
}

bool ReorderRangeEnds(std::string& beginText, std::string& finalText, const TRangeOrderRules& rules)
{
    if (beginText.empty() || finalText.empty()) return false;
    const std::string oldBegin = beginText, oldFinal = finalText;
    if (BeginComesAfter(beginText, finalText, rules)) std::swap(beginText, finalText);
    return beginText != oldBegin || finalText != oldFinal;
}

std::string SelectStyleName(TSelectStyle style)
{
    switch (style) {
    case sp_Range: return "sp_Range";
    case sp_Discrete: return "sp_Discrete";
    case sp_UserChoice: return "sp_UserChoice";
    }
    return {};
}

std::optional<TSelectStyle> SelectStyleFromName(std::string_view text)
{
    for (TSelectStyle style : {sp_Range, sp_Discrete, sp_UserChoice})
        if (text == SelectStyleName(style)) return style;
    return std::nullopt;
}

std::string WriteSelectRows(const std::vector<TSelectRow>& rows)
{
    std::string part;
    for (const TSelectRow& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) part += SelectValueSeparator;
            part += row[i];
        }
        part += SelectRowEnd;
    }
    return part;
}

std::vector<TSelectRow> ReadSelectRows(std::string_view part)
{
    std::vector<TSelectRow> rows;
    std::size_t start = 0;
    while (start < part.size()) {
        const std::size_t end = part.find(SelectRowEnd, start);
        if (end == std::string_view::npos) throw Exception(ParseSavedValueError);
        const std::string_view row = part.substr(start, end - start);
        if (!row.empty()) rows.push_back(SplitAt(row, std::string_view(&SelectValueSeparator, 1)));
        start = end + 1;
    }
    return rows;
}

std::vector<std::string> SplitSelectValue(std::string_view value)
{
    return SplitAt(value, std::string_view(&SelectPartSeparator, 1));
}

int CompareSelectRows(const TSelectRow& a, const TSelectRow& b, int sortColumn, bool descending)
{
    int result = CompareLocaleText(RowValue(a, sortColumn), RowValue(b, sortColumn));
    if (result == 0 && sortColumn != 0) result = CompareLocaleText(RowValue(a, 0), RowValue(b, 0));
    if (result == 0 && sortColumn != 1) result = CompareLocaleText(RowValue(a, 1), RowValue(b, 1));
    return descending ? -result : result;
}

std::vector<std::size_t> NeighbourDuplicates(const std::vector<std::string>& rowTexts, TCheckDuplicate check)
{
    std::vector<std::size_t> duplicates;
    if (check == cd_None) return duplicates;
    for (std::size_t i = rowTexts.size(); i-- > 1;) {
        const bool same = check == cd_CheckCase ? rowTexts[i] == rowTexts[i - 1]
                                                : AnsiUpperCase(rowTexts[i]) == AnsiUpperCase(rowTexts[i - 1]);
        if (same) duplicates.push_back(i);
    }
    return duplicates;
}

int ColumnTextLength(std::string_view text)
{
    return static_cast<int>(CodePageByteLength(text, GetACP()));
}

TRangeLayout SideBySideRangeLayout(const TRangeLayoutInput& in)
{
    TRangeLayout out;
    const int top = (in.Height - in.BeginEditHeight) / 2;
    out.BeginLabel = {2, top, in.BeginLabelWidth, in.BeginLabelHeight};
    const int editLeft = out.BeginLabel.Left + in.BeginLabelWidth + 1;
    int editWidth = 0;
    if (in.CanOpenWin) {
        editWidth = ((in.Width - out.BeginLabel.Left - in.BeginLabelWidth - in.BeginButtonWidth
                      - in.FinalLabelWidth - in.FinalButtonWidth - 8) / 2) - 1;
        out.BeginButton = {editLeft + editWidth + 2, top, in.BeginButtonWidth, in.BeginButtonHeight};
    } else {
        editWidth = ((in.Width - out.BeginLabel.Left - in.BeginLabelWidth - in.FinalLabelWidth - 4) / 2) - 1;
        out.BeginButton = {0, 0, in.BeginButtonWidth, in.BeginButtonHeight};
    }
    out.BeginEdit = {editLeft, top, editWidth, in.BeginEditHeight};
    const int finalLabelLeft = in.CanOpenWin ? out.BeginButton.Left + in.BeginButtonWidth + 2
                                             : editLeft + editWidth + 4;
    out.FinalLabel = {finalLabelLeft, top, in.FinalLabelWidth, in.FinalLabelHeight};
    out.FinalEdit = {finalLabelLeft + in.FinalLabelWidth + 2, top, editWidth, in.FinalEditHeight};
    out.FinalButton = in.CanOpenWin
        ? TChildBounds{out.FinalEdit.Left + editWidth + 2, top, in.FinalButtonWidth, in.FinalButtonHeight}
        : TChildBounds{0, 0, in.FinalButtonWidth, in.FinalButtonHeight};
    return out;
}

TRangeLayout StackedRangeLayout(const TRangeLayoutInput& in)
{
    TRangeLayout out;
    const int gap = (in.Height - in.BeginEditHeight - in.FinalEditHeight) / 3;
    out.BeginLabel = {2, gap, in.BeginLabelWidth, in.BeginLabelHeight};
    const int editLeft = out.BeginLabel.Left + in.BeginLabelWidth + 2;
    const int editWidth = in.CanOpenWin
        ? in.Width - out.BeginLabel.Left - in.BeginLabelWidth - in.BeginButtonWidth - 4
        : in.Width - out.BeginLabel.Left - in.BeginLabelWidth - 2;
    out.BeginEdit = {editLeft, gap, editWidth, in.BeginEditHeight};
    const int finalTop = gap + gap + in.BeginEditHeight;
    out.FinalLabel = {out.BeginLabel.Left, finalTop, in.FinalLabelWidth, in.FinalLabelHeight};
    out.FinalEdit = {editLeft, finalTop, editWidth, in.FinalEditHeight};
    if (in.CanOpenWin) {
        out.BeginButton = {editLeft + editWidth + 1, gap, in.BeginButtonWidth, in.BeginButtonHeight};
        out.FinalButton = {out.BeginButton.Left, finalTop, in.FinalButtonWidth, in.FinalButtonHeight};
    } else {
        out.BeginButton = {0, 0, in.BeginButtonWidth, in.BeginButtonHeight};
        out.FinalButton = {0, 0, in.FinalButtonWidth, in.FinalButtonHeight};
    }
    return out;
}

TChildBounds AreaBoundsUnderCaption(int panelWidth, int panelHeight, int captionHeight, int bevelWidth)
{
    const int left = 2, top = captionHeight + 3;
    return {left, top, panelWidth - left - bevelWidth - 2, panelHeight - top - bevelWidth - 2};
}

TChildBounds AreaBoundsBelowCheckBox(int panelWidth, int panelHeight, int checkTop, int checkTextHeight)
{
    const int left = 2, top = checkTop + checkTextHeight + 2;
    return {left, top, panelWidth - left - 2, panelHeight - top - 2};
}

TListLayout ListAreaLayout(int areaWidth, int areaHeight, int listLeft, int openWidth, int openHeight,
                           int deleteWidth, int deleteHeight, int clearWidth, int clearHeight)
{
    TListLayout out;
    const int listWidth = areaWidth - listLeft - openWidth - 3;
    out.List = {listLeft, 0, listWidth, areaHeight};
    const int buttonLeft = listWidth + 2;
    out.OpenButton = {buttonLeft, 0, openWidth, openHeight};
    out.DeleteOneButton = {buttonLeft, openHeight, deleteWidth, deleteHeight};
    out.ClearAllButton = {buttonLeft, openHeight + deleteHeight, clearWidth, clearHeight};
    return out;
}

} // namespace kv
