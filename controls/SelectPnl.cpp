#include "controls/SelectPnl.h"

#include "platform/os/Exception.h"
#include "platform/os/StrUtils.h"
#include "platform/os/SysInfo.h"
#include "platform/text/CodePage.h"

#include <QMouseEvent>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <unordered_map>

namespace kv {

namespace {

constexpr const char* ParseSavedValueError = "parse spSaveValue error";
/// A Minguo year plus this is the Gregorian year.
constexpr int MinguoYearOffset = 1911;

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

/// A row's values as the list order compares them (lower-cased), made once per row so that a
/// sort does not convert them at every comparison.
using TRowKey = std::vector<QString>;

TRowKey RowKey(const TSelectRow& row)
{
    TRowKey key;
    key.reserve(row.size());
    for (const std::string& value : row) key.push_back(QString::fromStdString(value).toLower());
    return key;
}

int CompareKeyValues(const TRowKey& a, const TRowKey& b, int column)
{
    static const QString empty;
    const auto value = [](const TRowKey& key, int at) -> const QString& {
        return static_cast<std::size_t>(at) < key.size() ? key[at] : empty;
    };
    return QString::localeAwareCompare(value(a, column), value(b, column));
}

int CompareRowKeys(const TRowKey& a, const TRowKey& b, int sortColumn, bool descending)
{
    int result = CompareKeyValues(a, b, sortColumn);
    if (result == 0 && sortColumn != 0) result = CompareKeyValues(a, b, 0);
    if (result == 0 && sortColumn != 1) result = CompareKeyValues(a, b, 1);
    return descending ? -result : result;
}

/// A value of a list item as the list order compares it; a missing sub-value is empty.
QString ItemKeyValue(const TListItem& item, int column)
{
    if (column == 0) return QString::fromStdString(item.Caption()).toLower();
    const TStrings* subItems = item.SubItems();
    return column - 1 < subItems->Count() ? QString::fromStdString(subItems->Get(column - 1)).toLower() : QString();
}

/// CompareRowKeys of a row's key and a list item, reading only the item's values it needs.
int CompareRowKeyWithItem(const TRowKey& key, const TListItem& item, int sortColumn, bool descending)
{
    static const QString empty;
    const auto compare = [&](int column) {
        const QString& value = static_cast<std::size_t>(column) < key.size() ? key[column] : empty;
        return QString::localeAwareCompare(value, ItemKeyValue(item, column));
    };
    int result = compare(sortColumn);
    if (result == 0 && sortColumn != 0) result = compare(0);
    if (result == 0 && sortColumn != 1) result = compare(1);
    return descending ? -result : result;
}

/// The size of the well-formed UTF-8 character of more than one byte at text[at], with its code
/// point; 0 when the bytes there are no such character.
std::size_t Utf8CharacterSize(std::string_view text, std::size_t at, char32_t& codePoint)
{
    const auto byte = [&](std::size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u; };
    const unsigned lead = byte(0);
    std::size_t size = 0;
    unsigned low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high) return 0;
    codePoint = lead & (0xFFu >> (size + 1));
    for (std::size_t i = 1; i < size; ++i) {
        if (i > 1 && (byte(i) < 0x80 || byte(i) > 0xBF)) return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    return size;
}

/// The byte length of one character in the code page, remembered per code page and character.
int CharacterLength(std::string_view character, char32_t codePoint, int codePage)
{
    thread_local std::unordered_map<std::uint64_t, int> lengths;
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(codePage)) << 32) | codePoint;
    const auto found = lengths.find(key);
    if (found != lengths.end()) return found->second;
    const int length = static_cast<int>(CodePageByteLength(character, codePage));
    lengths.emplace(key, length);
    return length;
}

bool SameRowText(const std::string& a, const std::string& b, TCheckDuplicate check)
{
    switch (check) {
    case cd_None: return false;
    case cd_CheckCase: return a == b;
    case cd_CaseInsensitive: return AnsiUpperCase(a) == AnsiUpperCase(b);
    }
    return false;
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
        if (year > std::numeric_limits<int>::max() - MinguoYearOffset) return std::nullopt;
        year += MinguoYearOffset;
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
    const bool wholeIsNumber = TryStrToInt64(whole, wholeValue);
    std::string result = wholeIsNumber ? IntToStr(wholeValue) : "0";
    if (wholeIsNumber && wholeValue == 0 && whole[0] == '-') result = "-0";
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

std::vector<TSelectRow> ReadTerminatedSelectRows(std::string_view part, bool* complete)
{
    std::vector<TSelectRow> rows;
    std::size_t start = 0;
    while (start < part.size()) {
        const std::size_t end = part.find(SelectRowEnd, start);
        if (end == std::string_view::npos) break;
        const std::string_view row = part.substr(start, end - start);
        if (!row.empty()) rows.push_back(SplitAt(row, std::string_view(&SelectValueSeparator, 1)));
        start = end + 1;
    }
    if (complete) *complete = start >= part.size();
    return rows;
}

std::vector<TSelectRow> ReadSelectRows(std::string_view part)
{
    bool complete = false;
    std::vector<TSelectRow> rows = ReadTerminatedSelectRows(part, &complete);
    if (!complete) throw Exception(ParseSavedValueError);
    return rows;
}

std::vector<std::string> SplitSelectValue(std::string_view value)
{
    return SplitAt(value, std::string_view(&SelectPartSeparator, 1));
}

int CompareSelectRows(const TSelectRow& a, const TSelectRow& b, int sortColumn, bool descending)
{
    return CompareRowKeys(RowKey(a), RowKey(b), sortColumn, descending);
}

std::vector<std::size_t> NeighbourDuplicates(const std::vector<std::string>& rowTexts, TCheckDuplicate check)
{
    std::vector<std::size_t> duplicates;
    if (check == cd_None) return duplicates;
    std::vector<std::string> upperCased;
    if (check == cd_CaseInsensitive) {
        upperCased.reserve(rowTexts.size());
        for (const std::string& text : rowTexts) upperCased.push_back(AnsiUpperCase(text));
    }
    const std::vector<std::string>& texts = check == cd_CaseInsensitive ? upperCased : rowTexts;
    for (std::size_t i = texts.size(); i-- > 1;)
        if (texts[i] == texts[i - 1]) duplicates.push_back(i);
    return duplicates;
}

int ColumnTextLength(std::string_view text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? static_cast<int>(text.size()) : ColumnTextLength(text, GetACP());
}

int ColumnTextLength(std::string_view text, int codePage)
{
    // The code pages convert character by character, so a text's length is the sum of its
    // characters' lengths; those are remembered, a column's texts sharing most of them.
    int length = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++length;
            ++at;
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t size = Utf8CharacterSize(text, at, codePoint);
        if (size == 0) return static_cast<int>(CodePageByteLength(text, codePage)); // malformed: as the conversion reads it
        length += CharacterLength(text.substr(at, size), codePoint, codePage);
        at += size;
    }
    return length;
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

// ---- The panel ----

namespace kv {

namespace {

constexpr int ChildHintSlots = 9;

const char* const InitialChildHints[ChildHintSlots] = {
    "用户自定输入方式",       "区间选择-起始信息", "区间选择-起始信息开窗",
    "区间选择-截止信息",       "区间选择-截止信息开窗", "多选-己选择的信息",
    "多选-信息开窗",           "多选-删除一笔信息", "多选-删除己选信息",
};

TSize MeasureText(const TFont& font, const std::string& text)
{
    TCanvas canvas;
    canvas.Font().Assign(&font);
    return canvas.TextExtent(text);
}

/// Sets a flag for the length of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = old_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool old_;
};

void SetChildBounds(TControl* control, const TChildBounds& b)
{
    control->SetBounds(b.Left, b.Top, b.Width, b.Height);
}

/// The label text of a words list: the entry asked for, else the first (the words may be one),
/// else nothing.
std::string WordOf(const TStrings& words, int entry)
{
    if (words.Count() > entry) return words.Get(entry);
    return words.Count() > 0 ? words.Get(0) : std::string();
}

TSelectRow RowOf(const TListItem* item)
{
    TSelectRow row{item->Caption()};
    for (int k = 0; k < item->SubItems()->Count(); ++k) row.push_back(item->SubItems()->Get(k));
    return row;
}

void EnableTree(TWinControl* control, bool value)
{
    for (int i = 0; i < control->ControlCount(); ++i) {
        TControl* child = control->Controls(i);
        child->SetEnabled(value);
        if (auto* windowed = qobject_cast<TWinControl*>(child)) EnableTree(windowed, value);
    }
}

} // namespace

TSelectEdit::TSelectEdit(TComponent* AOwner) : TMaskEdit(AOwner) {}

void TSelectEdit::Change()
{
    if (!SuppressChange) TMaskEdit::Change();
}

TSelectListView::TSelectListView(TSelectPanel* panel) : TListView(panel), panel_(panel) {}

bool TSelectListView::AddRow(const std::vector<std::string>& values)
{
    if (values.empty()) return false;
    try {
        AddColumnsFor(values.size());
        const int codePage = GetACP();
        if (!KnowsRows(codePage)) LearnRows(codePage);
        disturbed_ = false;
        // A sorted list takes the row at its place (after its equals).
        TListItem* item = panel_->SortListBox() ? Items()->Insert(panel_->SortedPosition(values)) : Items()->Add();
        item->SetCaption(values[0]);
        for (std::size_t i = 1; i < values.size(); ++i) item->SubItems()->Add(values[i]);
        if (disturbed_) {
            LearnRows(codePage);
        } else {
            CountSubItems(item);
            CountLengths(item, 1);
        }
        disturbed_ = false;
        EvenOutSubItems(item);
        if (disturbed_) LearnRows(codePage);
        const TCheckDuplicate check = panel_->CheckDuplicate();
        if (check == cd_None) {
            facts_.UniqueUnder = cd_None;
            FactsHold();
        } else if (facts_.UniqueUnder == check) {
            RemoveDuplicatesAround(item, check);
        } else {
            FactsHold();
            RemoveDuplicates(check);
        }
        if (columnsAutoSize_) ApplyFittedWidths();
        return true;
    } catch (const std::exception&) {
        facts_.Known = false;
        return false;
    }
}

bool TSelectListView::AddRows(const std::vector<TSelectRow>& rows)
{
    BeginUpdate();
    bool added = true;
    for (const TSelectRow& row : rows)
        if (!(added = AddRow(row))) break;
    EndUpdate();
    return added;
}

void TSelectListView::ClearRows()
{
    Items()->Clear();
}

std::vector<TSelectRow> TSelectListView::Rows()
{
    std::vector<TSelectRow> rows;
    rows.reserve(static_cast<std::size_t>(Items()->Count()));
    for (int i = 0; i < Items()->Count(); ++i) rows.push_back(RowOf(Items()->Item(i)));
    return rows;
}

void TSelectListView::FitColumns()
{
    const int codePage = GetACP();
    if (!KnowsRows(codePage)) LearnRows(codePage);
    ApplyFittedWidths();
}

void TSelectListView::RemoveDuplicates(TCheckDuplicate check)
{
    const int codePage = GetACP();
    if (check == cd_None) {
        if (KnowsRows(codePage)) facts_.UniqueUnder = cd_None;
        return;
    }
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(Items()->Count()));
    for (int i = 0; i < Items()->Count(); ++i) texts.push_back(Items()->Item(i)->Caption());
    const std::vector<std::size_t> duplicates = NeighbourDuplicates(texts, check);
    // With every row as long as the longest, deleting rows leaves the most sub-values as it is:
    // only the lengths of the deleted values need taking out.
    const bool known = KnowsRows(codePage) && facts_.ShortRows == 0;
    std::vector<int> indexes;
    indexes.reserve(duplicates.size());
    for (std::size_t index : duplicates) {
        indexes.push_back(static_cast<int>(index));
        if (known) CountLengths(Items()->Item(static_cast<int>(index)), -1);
    }
    Items()->DeleteMany(indexes);
    if (known) {
        FactsHold();
    } else {
        LearnRows(codePage);
    }
    facts_.UniqueUnder = check;
}

bool TSelectListView::KnowsRows(int codePage) const
{
    return facts_.Known && facts_.Revision == Items()->Revision() && facts_.CodePage == codePage;
}

void TSelectListView::LearnRows(int codePage)
{
    facts_ = TRowFacts();
    facts_.CodePage = codePage;
    for (int i = 0; i < Items()->Count(); ++i)
        facts_.MostSubItems = std::max(facts_.MostSubItems, Items()->Item(i)->SubItems()->Count());
    for (int i = 0; i < Items()->Count(); ++i) {
        const TListItem* item = Items()->Item(i);
        if (item->SubItems()->Count() < facts_.MostSubItems) ++facts_.ShortRows;
        CountLengths(item, 1);
    }
    FactsHold();
}

void TSelectListView::FactsHold()
{
    facts_.Known = true;
    facts_.Revision = Items()->Revision();
}

void TSelectListView::CountLengths(const TListItem* item, int count)
{
    const int values = 1 + item->SubItems()->Count();
    if (static_cast<int>(facts_.Lengths.size()) < values) facts_.Lengths.resize(static_cast<std::size_t>(values));
    for (int v = 0; v < values; ++v) {
        const int length = ColumnTextLength(v == 0 ? item->Caption() : item->SubItems()->Get(v - 1), facts_.CodePage);
        if (length == 0) continue;
        std::map<int, int>& lengths = facts_.Lengths[static_cast<std::size_t>(v)];
        if ((lengths[length] += count) == 0) lengths.erase(length);
    }
}

void TSelectListView::CountSubItems(const TListItem* item)
{
    const int count = item->SubItems()->Count();
    if (Items()->Count() == 1) {
        facts_.MostSubItems = count;
        facts_.ShortRows = 0;
    } else if (count > facts_.MostSubItems) {
        facts_.MostSubItems = count;
        facts_.ShortRows = Items()->Count() - 1;
    } else if (count < facts_.MostSubItems) {
        ++facts_.ShortRows;
    }
}

void TSelectListView::AddColumnsFor(std::size_t valueCount)
{
    while (Columns()->Count() < static_cast<int>(valueCount)) {
        TListColumn* column = Columns()->Add();
        column->SetCaption("Data" + std::to_string(Columns()->Count()));
    }
}

void TSelectListView::EvenOutSubItems(TListItem* added)
{
    const int most = facts_.MostSubItems;
    const auto evenOut = [most](TListItem* item) {
        TStrings* subItems = item->SubItems();
        while (subItems->Count() < most) subItems->Add("");
    };
    if (facts_.ShortRows == 1 && added->SubItems()->Count() < most) {
        evenOut(added);
    } else if (facts_.ShortRows > 0) {
        for (int i = 0; i < Items()->Count(); ++i) evenOut(Items()->Item(i));
    }
    facts_.ShortRows = 0;
}

void TSelectListView::RemoveDuplicatesAround(TListItem* added, TCheckDuplicate check)
{
    // As a pass over the whole list would: from the row after the new one down to the new one.
    // The rows around it were no repeats of each other, so at most one of the two goes.
    const int row = added->Index();
    if (row + 1 < Items()->Count() && SameRowText(Items()->Item(row + 1)->Caption(), added->Caption(), check))
        DeleteRowKnown(row + 1);
    else if (row > 0 && SameRowText(added->Caption(), Items()->Item(row - 1)->Caption(), check))
        DeleteRowKnown(row);
    FactsHold();
}

void TSelectListView::DeleteRowKnown(int index)
{
    CountLengths(Items()->Item(index), -1);
    Items()->Delete(index);
}

int TSelectListView::LetterWidth()
{
    if (letterWidth_ == 0) letterWidth_ = MeasureText(*Font(), "W").cx;
    return letterWidth_;
}

void TSelectListView::ApplyFittedWidths()
{
    const int letterWidth = LetterWidth();
    for (int c = 0; c < Columns()->Count(); ++c) {
        TListColumn* column = Columns()->Items(c);
        int longest = ColumnTextLength(column->Caption(), facts_.CodePage);
        if (static_cast<std::size_t>(c) < facts_.Lengths.size() && !facts_.Lengths[static_cast<std::size_t>(c)].empty())
            longest = std::max(longest, facts_.Lengths[static_cast<std::size_t>(c)].rbegin()->first);
        column->SetWidth(letterWidth * longest);
    }
}

void TSelectListView::FontChanged()
{
    TListView::FontChanged();
    letterWidth_ = 0;
}

bool TSelectListView::CanChange(TListItem* item, TItemChange change)
{
    const unsigned long long revision = Items()->Revision();
    const bool allowed = TListView::CanChange(item, change);
    if (Items()->Revision() != revision) disturbed_ = true;
    return allowed;
}

void TSelectListView::Change(TListItem* item, TItemChange change)
{
    const unsigned long long revision = Items()->Revision();
    TListView::Change(item, change);
    if (Items()->Revision() != revision) disturbed_ = true;
}

bool TSelectListView::eventFilter(QObject* watched, QEvent* event)
{
    // The filter watches the peer and the viewports of its views, which get the mouse.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (CanFocus()) SetFocus();
        if (!Focused()) return true;
    }
    return TListView::eventFilter(watched, event);
}

TSelectPanel::TSelectPanel(TComponent* AOwner)
    : TGroupBox(AOwner),
      beginWords_(std::make_unique<TStringList>()),
      finalWords_(std::make_unique<TStringList>()),
      childHints_(std::make_unique<TStringList>()),
      columnCaptions_(std::make_unique<TStringList>())
{
    SetBounds(Left(), Top(), 353, 45);
    beginWords_->Add("起");
    beginWords_->Add("起");
    finalWords_->Add("止");
    finalWords_->Add("止");
    for (TStringList* words : {beginWords_.get(), finalWords_.get()})
        words->OnChange = TNotifyEvent(this, &TSelectPanel::WordsChanged);
    for (const char* hint : InitialChildHints) childHints_->Add(hint);
    childHints_->OnChange = TNotifyEvent(this, &TSelectPanel::ChildHintsChanged);
    columnCaptions_->OnChange = TNotifyEvent(this, &TSelectPanel::ColumnCaptionsChanged);
    CreateChildren();
    WireChildEvents();
    ApplyVisibility();
    LayOut();
}

TSelectPanel::~TSelectPanel() = default;

void TSelectPanel::CreateChildren()
{
    chkChoice = new TBitCheckBox(this);
    chkChoice->SetName("chkChoice");
    chkChoice->SetParent(this);
    chkChoice->SetText(hintWord_);
    chkChoice->SetBounds(16, 17, chkChoice->Width(), chkChoice->Height());
    chkChoice->SetChecked(true);

    pnlRange = new TPanel(this);
    pnlRange->SetName("pnlRange");
    pnlRange->SetParent(this);
    pnlRange->SetBevelInner(bvNone);
    pnlRange->SetBevelOuter(bvNone);
    pnlRange->SetCaption(" ");

    auto makeLabel = [this](const char* name, const std::string& caption) {
        auto* label = new TLabel(this);
        label->SetName(name);
        label->SetParent(pnlRange);
        label->SetAutoSize(true);
        label->SetCaption(caption);
        return label;
    };
    auto makeEdit = [this](const char* name, int height) {
        auto* edit = new TSelectEdit(this);
        edit->SetName(name);
        edit->SetParent(pnlRange);
        edit->SetHeight(height);
        edit->SetEditMask("");
        edit->SetText("");
        return edit;
    };
    auto makeF2Button = [this](const char* name, TWinControl* parent, bool autoAlign) {
        auto* button = new TF2Button(this);
        button->SetName(name);
        button->SetParent(parent);
        button->SetBounds(0, 0, 23, 23);
        button->SetFlat(true);
        button->SetGlyphIndex(glyphIndex_);
        button->SetNumGlyphs(1);
        button->SetAutoAlign(autoAlign);
        button->SetF2Control(nullptr);
        return button;
    };
    auto makeSpeedButton = [this](const char* name, int glyph, int numGlyphs) {
        auto* button = new TGSpeedButton(this);
        button->SetName(name);
        button->SetParent(pnlList);
        button->SetBounds(0, 0, 23, 23);
        button->SetFlat(true);
        button->SetGlyphIndex(glyph);
        button->SetNumGlyphs(numGlyphs);
        return button;
    };

    lblBegin = makeLabel("lblBegin", beginWords_->Get(1));
    edBegin = makeEdit("edBegin", 24);
    btnBegin = makeF2Button("btnBegin", pnlRange, true);
    lblFinal = makeLabel("lblFinal", finalWords_->Get(1));
    edFinal = makeEdit("edFinal", edBegin->Height());
    btnFinal = makeF2Button("btnFinal", pnlRange, true);

    pnlList = new TPanel(this);
    pnlList->SetName("pnlList");
    pnlList->SetParent(this);
    pnlList->SetBevelInner(bvNone);
    pnlList->SetBevelOuter(bvNone);
    pnlList->SetCaption(" ");

    ListBox = new TSelectListView(this);
    ListBox->SetName("ListBox");
    ListBox->SetParent(pnlList);
    ListBox->SetViewStyle(vsReport);
    ListBox->SetCursor(crHandPoint);
    ListBox->SetMultiSelect(true);
    ListBox->SetRowSelect(true);
    ListBox->SetReadOnly(true);
    ListBox->SetShowColumnHeaders(false);
    ListBox->SetHideSelection(false);

    btnOpenWin = makeF2Button("btnOpenWin", pnlList, false);
    btnDeleteOne = makeSpeedButton("btnDeleteOne", 47, 1);
    btnClearAll = makeSpeedButton("btnClearAll", 4, 2);

    SizeCheckBox();
}

void TSelectPanel::WireChildEvents()
{
    chkChoice->OnClick = TNotifyEvent(this, &TSelectPanel::ChoiceClick);
    for (TF2Button* button : {btnBegin, btnFinal, btnOpenWin}) button->OnClick = TNotifyEvent(this, &TSelectPanel::OpenWinClick);
    btnDeleteOne->OnClick = TNotifyEvent(this, &TSelectPanel::DeleteOneClick);
    btnClearAll->OnClick = TNotifyEvent(this, &TSelectPanel::ClearAllClick);

    for (TControl* child : std::initializer_list<TControl*>{edBegin, edFinal, ListBox, pnlRange, pnlList, lblBegin, lblFinal})
        child->OnClick = TNotifyEvent(this, &TSelectPanel::ChildClick);
    for (TControl* child :
         std::initializer_list<TControl*>{edBegin, edFinal, ListBox, pnlRange, pnlList, lblBegin, lblFinal, chkChoice})
        child->OnDblClick = TNotifyEvent(this, &TSelectPanel::ChildDblClick);
    for (TControl* child : std::initializer_list<TControl*>{chkChoice, pnlRange, lblBegin, edBegin, btnBegin, lblFinal,
                                                             edFinal, btnFinal, pnlList, ListBox, btnOpenWin,
                                                             btnDeleteOne, btnClearAll}) {
        child->OnMouseDown = TMouseEvent(this, &TSelectPanel::ChildMouseDown);
        child->OnMouseMove = TMouseMoveEvent(this, &TSelectPanel::ChildMouseMove);
        child->OnMouseUp = TMouseEvent(this, &TSelectPanel::ChildMouseUp);
    }
    for (TWinControl* child : std::initializer_list<TWinControl*>{chkChoice, edBegin, edFinal, ListBox}) {
        child->OnKeyDown = TKeyEvent(this, &TSelectPanel::ChildKeyDown);
        child->OnKeyUp = TKeyEvent(this, &TSelectPanel::ChildKeyUp);
        child->OnKeyPress = TKeyPressEvent(this, &TSelectPanel::ChildKeyPress);
    }
    ListBox->OnColumnClick = TLVColumnClickEvent(this, &TSelectPanel::ListColumnClick);
    ListBox->OnSelectItem = TLVSelectItemEvent(this, &TSelectPanel::ListSelectItem);
    ListBox->OnChange = TLVChangeEvent(this, &TSelectPanel::ListChange);
    ListBox->OnChanging = TLVChangingEvent(this, &TSelectPanel::ListChanging);
}

bool TSelectPanel::Reading() const
{
    if (ComponentState() & csLoading) return true;
    return Parent() && (Parent()->ComponentState() & csLoading);
}

// ---- Layout ----

void TSelectPanel::LayOut()
{
    if (!chkChoice) return;
    SizeCheckBox();
    switch (style_) {
    case sp_Range:
        chkChoice->SetVisible(false);
        PlaceUnderCaption(pnlRange, pnlList);
        LayOutRange(useVertical_);
        break;
    case sp_Discrete:
        chkChoice->SetVisible(false);
        PlaceUnderCaption(pnlList, pnlRange);
        LayOutList();
        break;
    case sp_UserChoice:
        chkChoice->SetVisible(true);
        PlaceBelowCheckBox();
        LayOutRange(true);
        LayOutList();
        break;
    }
}

void TSelectPanel::SizeCheckBox()
{
    const TSize size = MeasureText(*chkChoice->Font(), chkChoice->GetText());
    chkChoice->SetBounds(chkChoice->Left(), chkChoice->Top(), size.cx + 24, size.cy + 2);
}

void TSelectPanel::PlaceUnderCaption(TControl* front, TControl* other)
{
    const int captionHeight = MeasureText(*Font(), GetText()).cy;
    const int bevelWidth = static_cast<TPanel*>(front)->BevelWidth();
    const TChildBounds bounds = AreaBoundsUnderCaption(Width(), Height(), captionHeight, bevelWidth);
    SetChildBounds(front, bounds);
    SetChildBounds(other, bounds);
    front->BringToFront();
    other->SendToBack();
    chkChoice->SendToBack();
}

void TSelectPanel::PlaceBelowCheckBox()
{
    const int captionHeight = MeasureText(*Font(), GetText()).cy;
    chkChoice->BringToFront();
    chkChoice->SetBounds(16, captionHeight + 1, chkChoice->Width(), chkChoice->Height());
    TPanel* front = chkChoice->Checked() ? pnlRange : pnlList;
    TPanel* other = front == pnlRange ? pnlList : pnlRange;
    const int checkTextHeight = MeasureText(*chkChoice->Font(), chkChoice->GetText()).cy;
    const TChildBounds bounds = AreaBoundsBelowCheckBox(Width(), Height(), chkChoice->Top(), checkTextHeight);
    SetChildBounds(front, bounds);
    SetChildBounds(other, bounds);
    front->BringToFront();
    other->SendToBack();
}

void TSelectPanel::LayOutRange(bool stacked)
{
    const int entry = stacked ? 1 : 0;
    // Both captions first: the widths of both labels enter the arithmetic.
    lblBegin->SetCaption(WordOf(*beginWords_, entry));
    lblFinal->SetCaption(WordOf(*finalWords_, entry));
    TRangeLayoutInput in;
    in.Width = pnlRange->Width();
    in.Height = pnlRange->Height();
    in.BeginLabelWidth = lblBegin->Width();
    in.BeginLabelHeight = lblBegin->Height();
    in.FinalLabelWidth = lblFinal->Width();
    in.FinalLabelHeight = lblFinal->Height();
    in.BeginEditHeight = edBegin->Height();
    in.FinalEditHeight = edFinal->Height();
    in.BeginButtonWidth = btnBegin->Width();
    in.BeginButtonHeight = btnBegin->Height();
    in.FinalButtonWidth = btnFinal->Width();
    in.FinalButtonHeight = btnFinal->Height();
    in.CanOpenWin = canOpenWin_;
    const TRangeLayout out = stacked ? StackedRangeLayout(in) : SideBySideRangeLayout(in);
    lblBegin->SetBounds(out.BeginLabel.Left, out.BeginLabel.Top, lblBegin->Width(), lblBegin->Height());
    SetChildBounds(edBegin, out.BeginEdit);
    lblFinal->SetBounds(out.FinalLabel.Left, out.FinalLabel.Top, lblFinal->Width(), lblFinal->Height());
    SetChildBounds(edFinal, out.FinalEdit);
    if (canOpenWin_) {
        SetChildBounds(btnBegin, out.BeginButton);
        SetChildBounds(btnFinal, out.FinalButton);
    }
}

void TSelectPanel::LayOutList()
{
    const TListLayout out = ListAreaLayout(pnlList->Width(), pnlList->Height(), ListBox->Left(), btnOpenWin->Width(),
                                           btnOpenWin->Height(), btnDeleteOne->Width(), btnDeleteOne->Height(),
                                           btnClearAll->Width(), btnClearAll->Height());
    SetChildBounds(ListBox, out.List);
    SetChildBounds(btnOpenWin, out.OpenButton);
    SetChildBounds(btnDeleteOne, out.DeleteOneButton);
    SetChildBounds(btnClearAll, out.ClearAllButton);
}

void TSelectPanel::ApplyVisibility()
{
    chkChoice->SetVisible(style_ == sp_UserChoice);
    const bool range = style_ == sp_Range || (chkChoice->Visible() && chkChoice->Checked());
    pnlRange->SetVisible(range);
    pnlList->SetVisible(!range);
}

void TSelectPanel::SwapSizes()
{
    if (Parent() && (Parent()->ComponentState() & csLoading)) return;
    const int width = Width(), height = Height();
    SetBounds(Left(), Top(), otherWidth_, otherHeight_);
    otherWidth_ = width;
    otherHeight_ = height;
}

void TSelectPanel::BoundsChanged()
{
    TGroupBox::BoundsChanged();
    LayOut();
}

void TSelectPanel::FontChanged()
{
    TGroupBox::FontChanged();
    LayOut();
}

void TSelectPanel::Loaded()
{
    TGroupBox::Loaded();
    ApplyVisibility();
    LayOut();
}

// ---- Style, choice, words ----

void TSelectPanel::SetStyle(TSelectStyle value)
{
    TSelectStyle newStyle = value;
    bool accept = true;
    OnStyleChanging(this, style_, newStyle, accept);
    if (!accept) return;
    const TSelectStyle oldStyle = style_;
    // Visibility and layout read the new style.
    style_ = newStyle;
    ApplyVisibility();
    if (newStyle != oldStyle && (newStyle == sp_Range || oldStyle == sp_Range) && !useVertical_ && !Reading())
        SwapSizes();
    LayOut();
    OnStyleChange(this, oldStyle, newStyle);
}

bool TSelectPanel::UserChoice() const
{
    return chkChoice->Checked();
}

void TSelectPanel::SetUserChoice(bool value)
{
    if (style_ != sp_UserChoice) return;
    chkChoice->SetChecked(value);
    ChoiceChanged();
}

void TSelectPanel::ChoiceClick(TObject*)
{
    if (style_ == sp_UserChoice) ChoiceChanged();
}

void TSelectPanel::ChoiceChanged()
{
    PlaceBelowCheckBox();
    ApplyVisibility();
    if (!Reading()) OnTypeClick(this);
}

void TSelectPanel::SetUseVertical(bool value)
{
    if (style_ != sp_Range || value == useVertical_) return;
    useVertical_ = value;
    if (!Reading()) SwapSizes();
    LayOut();
}

void TSelectPanel::SetHintWord(const std::string& value)
{
    hintWord_ = value;
    chkChoice->SetText(value);
    SizeCheckBox();
}

void TSelectPanel::SetBeginWords(const TStrings* value)
{
    FlagScope scope(settingWords_);
    beginWords_->Assign(value);
    while (beginWords_->Count() > 2) beginWords_->Delete(2);
    if (beginWords_->Count() > 0) ShowWords();
}

void TSelectPanel::SetFinalWords(const TStrings* value)
{
    FlagScope scope(settingWords_);
    finalWords_->Assign(value);
    while (finalWords_->Count() > 2) finalWords_->Delete(2);
    if (finalWords_->Count() > 0) ShowWords();
}

void TSelectPanel::ShowWords()
{
    const int entry = style_ == sp_UserChoice ? 1 : 0;
    lblBegin->SetCaption(WordOf(*beginWords_, entry));
    lblFinal->SetCaption(WordOf(*finalWords_, entry));
    LayOut();
}

void TSelectPanel::WordsChanged(TObject* sender)
{
    if (settingWords_) return;
    if (static_cast<TStrings*>(sender)->Count() >= 2) ShowWords();
}

void TSelectPanel::SetChildHints(const TStrings* value)
{
    childHints_->Assign(value);
}

void TSelectPanel::ChildHintsChanged(TObject*)
{
    CopyChildHints();
}

void TSelectPanel::CopyChildHints()
{
    TControl* const children[ChildHintSlots] = {chkChoice, edBegin,  btnBegin,     edFinal,    btnFinal,
                                                ListBox,   btnOpenWin, btnDeleteOne, btnClearAll};
    for (int slot = 0; slot < ChildHintSlots && slot < childHints_->Count(); ++slot)
        children[slot]->SetHint(childHints_->Get(slot));
}

// ---- Other setters ----

void TSelectPanel::SetCanOpenWin(bool value)
{
    canOpenWin_ = value;
    for (TF2Button* button : {btnBegin, btnFinal, btnOpenWin}) button->SetVisible(value);
    LayOut();
}

void TSelectPanel::SetGlyphIndex(int value)
{
    try {
        btnBegin->SetGlyphIndex(value);
        const int glyph = btnBegin->GlyphIndex();
        btnFinal->SetGlyphIndex(glyph);
        btnOpenWin->SetGlyphIndex(glyph);
        glyphIndex_ = value;
    } catch (const std::exception&) {
        for (TF2Button* button : {btnBegin, btnFinal, btnOpenWin}) button->SetGlyphIndex(0);
    }
}

void TSelectPanel::SetEditMask(const std::string& value)
{
    editMask_ = value;
    FlagScope suppress(edBegin->SuppressChange);
    const std::string saved = edBegin->Text();
    edBegin->SetText("");
    edBegin->SetEditMask(value);
    edFinal->SetEditMask(value);
    rules_.EmptyMaskText = edBegin->Text();
    edBegin->SetText(saved);
}

void TSelectPanel::SetSortListBox(bool value)
{
    sortListBox_ = value;
    if (value) SortRows();
}

void TSelectPanel::SetCheckDuplicate(TCheckDuplicate value)
{
    checkDuplicate_ = value;
    if (value != cd_None) SetSortListBox(true);
    if (!IsRangeInput()) RemoveDuplicates();
}

TListItems* TSelectPanel::Items() const { return ListBox->Items(); }
void TSelectPanel::SetItems(const TListItems* value) { ListBox->SetItems(value); }
TListColumns* TSelectPanel::Columns() const { return ListBox->Columns(); }
void TSelectPanel::SetColumns(const TListColumns* value) { ListBox->SetColumns(value); }
bool TSelectPanel::ColumnsAutoSize() const { return ListBox->ColumnsAutoSize(); }
void TSelectPanel::SetColumnsAutoSize(bool value) { ListBox->SetColumnsAutoSize(value); }
bool TSelectPanel::ShowColumnHeader() const { return ListBox->ShowColumnHeaders(); }
void TSelectPanel::SetShowColumnHeader(bool value) { ListBox->SetShowColumnHeaders(value); }
bool TSelectPanel::HideSelection() const { return ListBox->HideSelection(); }
void TSelectPanel::SetHideSelection(bool value) { ListBox->SetHideSelection(value); }

void TSelectPanel::SetColumnCaptions(const TStrings* value)
{
    columnCaptions_->Assign(value);
}

void TSelectPanel::ColumnCaptionsChanged(TObject*)
{
    ListBox->Columns()->Clear();
    for (int i = 0; i < columnCaptions_->Count(); ++i) ListBox->Columns()->Add()->SetCaption(columnCaptions_->Get(i));
    ListBox->FitColumns();
}

// ---- The list ----

bool TSelectPanel::IsRangeInput() const
{
    return style_ == sp_Range || (style_ == sp_UserChoice && chkChoice->Checked());
}

void TSelectPanel::RemoveDuplicates()
{
    ListBox->RemoveDuplicates(checkDuplicate_);
}

void TSelectPanel::SortRows()
{
    std::unordered_map<const TListItem*, TRowKey> keys;
    for (int i = 0; i < ListBox->Items()->Count(); ++i) {
        const TListItem* item = ListBox->Items()->Item(i);
        keys.emplace(item, RowKey(RowOf(item)));
    }
    const int column = sortColumn_;
    const bool descending = sortDescending_;
    const auto compare = [&keys, column, descending](const TListItem* a, const TListItem* b) {
        return CompareRowKeys(keys.at(a), keys.at(b), column, descending);
    };
    // A list still in order (a row added at its place) needs no sort.
    for (int i = 1; i < ListBox->Items()->Count(); ++i)
        if (compare(ListBox->Items()->Item(i - 1), ListBox->Items()->Item(i)) > 0) {
            ListBox->CustomSort(compare);
            return;
        }
}

int TSelectPanel::SortedPosition(const TSelectRow& row) const
{
    const TRowKey key = RowKey(row);
    int low = 0, high = ListBox->Items()->Count();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (CompareRowKeyWithItem(key, *ListBox->Items()->Item(middle), sortColumn_, sortDescending_) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

void TSelectPanel::SortByColumn(int column)
{
    if (column == sortColumn_) {
        sortDescending_ = !sortDescending_;
    } else {
        sortColumn_ = column;
        sortDescending_ = false;
    }
    SortRows();
}

void TSelectPanel::ListColumnClick(TObject*, TListColumn* column)
{
    if (ShowColumnHeader()) SortByColumn(column->Index());
}

// ---- Buttons ----

TForm* TSelectPanel::OwnerForm() const
{
    for (TComponent* owner = Owner(); owner; owner = owner->Owner())
        if (auto* form = qobject_cast<TForm*>(owner)) return form;
    return GetParentForm(this);
}

void TSelectPanel::OpenWinClick(TObject* sender)
{
    if (sender == btnBegin) OpenWindow(edBegin);
    else if (sender == btnFinal) OpenWindow(edFinal);
    else OpenWindow(ListBox);
}

void TSelectPanel::OpenWindow(TWinControl* target)
{
    if (target->CanFocus()) target->SetFocus();
    if (TForm* form = OwnerForm())
        SendMessage(form->Handle(), WM_KVLOOKUP, 0, reinterpret_cast<LPARAM>(target));
    OnOpenWinClick(this, target);
}

void TSelectPanel::DeleteOneClick(TObject* sender)
{
    bool accept = true;
    OnDeleteClick(sender, accept);
    if (!accept) return;
    ListBox->DeleteSelected();
}

void TSelectPanel::ClearAllClick(TObject* sender)
{
    ListBox->ClearRows();
    if (ListBox->CanFocus()) ListBox->SetFocus();
    OnClearClick(sender);
}

// ---- Focus and leaving ----

void TSelectPanel::SetFocus()
{
    TGroupBox::SetFocus();
    if (!IsRangeInput() && ListBox->CanFocus()) ListBox->SetFocus();
}

void TSelectPanel::SetEnabled(bool value)
{
    TGroupBox::SetEnabled(value);
    EnableTree(this, value);
}

void TSelectPanel::DoExit()
{
    ReorderRange();
    OnExit(this);
}

void TSelectPanel::ReorderRange()
{
    std::string beginText = edBegin->Text(), finalText = edFinal->Text();
    if (editMask_.empty() || editMask_[0] != '!') {
        beginText = Trim(beginText);
        finalText = Trim(finalText);
    }
    ReorderRangeEnds(beginText, finalText, rules_);
    if (beginText != edBegin->Text()) edBegin->SetText(beginText);
    if (finalText != edFinal->Text()) edFinal->SetText(finalText);
}

// ---- Saved value ----

std::string TSelectPanel::SavedValue()
{
    const std::string separator(1, SelectPartSeparator);
    std::string value = SelectStyleName(style_) + separator;
    switch (style_) {
    case sp_Range:
        return value + edBegin->Text() + separator + edFinal->Text();
    case sp_Discrete:
        return value + WriteSelectRows(ListBox->Rows());
    case sp_UserChoice:
        if (UserChoice()) return value + "True" + separator + edBegin->Text() + separator + edFinal->Text();
        return value + "False" + separator + WriteSelectRows(ListBox->Rows());
    }
    return value;
}

void TSelectPanel::FillRows(const std::string& part)
{
    const std::vector<TSelectRow> rows = ReadSelectRows(part);
    ListBox->ClearRows();
    if (!ListBox->AddRows(rows)) throw Exception(ParseSavedValueError);
}

void TSelectPanel::ApplySavedValue(const std::string& value)
{
    const std::vector<std::string> parts = SplitSelectValue(value);
    auto part = [&parts](std::size_t index) { return index < parts.size() ? parts[index] : std::string(); };
    const auto style = SelectStyleFromName(parts[0]);
    if (!style) return;
    switch (*style) {
    case sp_Range:
        edBegin->SetText(part(1));
        edFinal->SetText(part(2));
        break;
    case sp_Discrete:
        FillRows(part(1));
        break;
    case sp_UserChoice:
        SetUserChoice(part(1) == "True");
        if (part(1) == "True") {
            edBegin->SetText(part(2));
            edFinal->SetText(part(3));
        } else {
            // The list starts again from the rows that can be read; the rest is ignored.
            ListBox->ClearRows();
            ListBox->AddRows(ReadTerminatedSelectRows(part(2), nullptr));
        }
        break;
    }
}

// ---- Event forwarding ----
//
//   click, double click   edBegin, edFinal, ListBox give themselves; pnlRange, pnlList, lblBegin,
//                         lblFinal (and chkChoice for double clicks) give the panel
//   mouse down/move/up    every child, as for clicks; with the panel as Sender the
//                         coordinates are the panel's
//   key down/up/press     chkChoice, edBegin, edFinal, ListBox give themselves
//   list select, change, changing   ListBox, to OnItemSelect (with the row's index),
//                         OnItemChange, OnItemChanging

TControl* TSelectPanel::ChildSender(TObject* sender)
{
    if (sender == edBegin || sender == edFinal || sender == ListBox) return static_cast<TControl*>(sender);
    return this;
}

TPoint TSelectPanel::ToPanel(TObject* sender, int x, int y) const
{
    for (auto* control = qobject_cast<TControl*>(sender); control && control != this; control = control->Parent()) {
        x += control->Left();
        y += control->Top();
    }
    return {x, y};
}

void TSelectPanel::ChildClick(TObject* sender) { OnClick(ChildSender(sender)); }
void TSelectPanel::ChildDblClick(TObject* sender) { OnDblClick(ChildSender(sender)); }

void TSelectPanel::ChildMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)
{
    TControl* target = ChildSender(sender);
    const TPoint p = target == this ? ToPanel(sender, x, y) : TPoint{x, y};
    OnMouseDown(target, button, shift, p.X, p.Y);
}

void TSelectPanel::ChildMouseMove(TObject* sender, TShiftState shift, int x, int y)
{
    TControl* target = ChildSender(sender);
    const TPoint p = target == this ? ToPanel(sender, x, y) : TPoint{x, y};
    OnMouseMove(target, shift, p.X, p.Y);
}

void TSelectPanel::ChildMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)
{
    TControl* target = ChildSender(sender);
    const TPoint p = target == this ? ToPanel(sender, x, y) : TPoint{x, y};
    OnMouseUp(target, button, shift, p.X, p.Y);
}

void TSelectPanel::ChildKeyDown(TObject* sender, uint16_t& key, TShiftState shift) { OnKeyDown(sender, key, shift); }
void TSelectPanel::ChildKeyUp(TObject* sender, uint16_t& key, TShiftState shift) { OnKeyUp(sender, key, shift); }
void TSelectPanel::ChildKeyPress(TObject* sender, char& key) { OnKeyPress(sender, key); }

void TSelectPanel::ListSelectItem(TObject* sender, TListItem* item, bool selected)
{
    OnItemSelect(sender, item, item ? item->Index() : -1, selected);
}

void TSelectPanel::ListChange(TObject* sender, TListItem* item, TItemChange change)
{
    OnItemChange(sender, item, change);
}

void TSelectPanel::ListChanging(TObject* sender, TListItem* item, TItemChange change, bool& allowChange)
{
    OnItemChanging(sender, item, change, allowChange);
}

namespace {
const bool registered = [] {
    RegisterClass<TSelectPanel>();
    RegisterClass<TSelectEdit>();
    return true;
}();
} // namespace

} // namespace kv
