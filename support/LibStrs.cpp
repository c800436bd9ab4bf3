/*
 * Text, date and variant helpers that keep no changing state between calls. Dates pass through one
 * TDateTime form: parsers return 0 for text they cannot read, formatters take 0 as no date, and
 * splitDate is the shared range gate before a date is written. Delimited texts are searched byte
 * by byte, while padding counts characters. Text replacement first builds a once-replaced copy,
 * which also sets the limit of the repeated replacement and is its fallback. The variant
 * conversions put one element function through a common array walk and return the given value when
 * something raises.
 */
#include "support/LibStrs.h"

#include "platform/os/StrUtils.h"
#include "platform/os/SysInfo.h"
#include "platform/text/CodePage.h"
#include "platform/ui/EditMask.h"
#include "support/AlertLog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

namespace kv {

namespace {

// The first UTF-8 character of a text, whole.
std::string firstCharacter(std::string_view text)
{
    if (text.empty())
        return {};
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte tells the length: 0x41 gives 1, 0xE5 gives 3. A stray continuation byte (0x80
    // to 0xBF) counts as one character, and the min below keeps a sequence cut off at the end of
    // the text within bounds.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::string(text.substr(0, std::min(length, text.size())));
}

// Counts the bytes that do not have the form 10xxxxxx, since each UTF-8 character has exactly one
// such byte. A three-byte Chinese character therefore counts as 1.
std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

// Year, month and day of a value that is a date of the years 1 to 9999.
bool splitDate(TDateTime date, int& year, int& month, int& day)
{
    // The finite test comes first because NaN would pass both range comparisons. The upper limit
    // is the day after the last one, exclusive, so that a time of day on 31 December 9999 is still
    // accepted. On false the three outputs are left untouched.
    if (!std::isfinite(date) || date < EncodeDate(1, 1, 1) || date >= EncodeDate(9999, 12, 31) + 1)
        return false;
    DecodeDate(date, year, month, day);
    return true;
}

// The format must take number, text, number in that order. The separator comes from firstCharacter
// and so has at most four bytes, which keeps the result well inside the fixed buffer.
std::string formatParts(const char* format, int first, const std::string& separator, int second)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, first, separator.c_str(), second);
    return buffer;
}

std::string formatParts(const char* format, int first, const std::string& separator, int second, int third)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, first, separator.c_str(), second, separator.c_str(), third);
    return buffer;
}

// The year 2024 is written as 113 in Republic of China years. Years up to 1911 give zero or a
// negative number.
constexpr int kRocYearOffset = 1911;
constexpr int kLastYear = 9999;

// A number of digits only; 0 for anything else.
int digitsValue(std::string_view text)
{
    // There is no overflow check, so callers must pass short texts; YMDToDate passes at most four
    // digits. The 0 for a bad character is no valid year, month or day, so the date built from it
    // is refused.
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return text.empty() ? 0 : value;
}

std::string compactDate(int year, int month, int day)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", year, month, day);
    return buffer;
}

// The start date of DateAdd, or 0.
TDateTime startDate(const Variant& value)
{
    if (value.IsString())
        return YMDToDate(value.AsString());
    if (value.IsDate())
        return value.AsDate();
    // 0 doubles as the sign for no date, so DateAdd needs just one test for a wrong kind of value
    // and an unreadable text.
    return 0;
}

void logFailure(const char* line, const std::exception& error)
{
    WriteLog("libstrs", std::string(line) + error.what(), "D");
}

// The walk of VariantWideToAnsi and VariantAnsiToWide over an array: `element` converts a text
// element, arrays inside a one-dimensional array are walked again.
template <class Convert>
Variant walkArray(const Variant& array, const Convert& element)
{
    // The walk writes into its own copy, so the caller's array stays whole if an element raises
    // halfway. Arrays of three or more dimensions come back as copied.
    Variant result = array;
    const int dimensions = VarArrayDimCount(array);
    if (dimensions == 1) {
        for (int i = VarArrayLowBound(array, 1); i <= VarArrayHighBound(array, 1); ++i) {
            Variant& item = result[i];
            if (item.IsArray())
                item = walkArray(item, element);
            else
                item = element(item);
        }
    } else if (dimensions == 2) {
        for (int i = VarArrayLowBound(array, 1); i <= VarArrayHighBound(array, 1); ++i)
            for (int j = VarArrayLowBound(array, 2); j <= VarArrayHighBound(array, 2); ++j) {
                Variant& cell = result(i, j);
                // Unlike the one-dimensional case, an array inside a two-dimensional one is not
                // walked but kept as it is.
                if (!cell.IsArray())
                    cell = element(cell);
            }
    }
    return result;
}


// What the repeated replacement may write in all before it is given up: sixteen times the text
// with each occurrence replaced once, and at least a mebibyte. A repeat without joins writes at
// most that once-replaced length, so it always ends within the budget.
constexpr std::size_t kMinRepeatBudget = std::size_t(1) << 20;
constexpr std::size_t kRepeatBudgetFactor = 16;

std::size_t repeatBudget(std::size_t onceReplacedLength)
{
    // The factor takes over above 65,536 bytes, where sixteen times the length passes one
    // mebibyte; shorter texts get the fixed minimum.
    return std::max(kMinRepeatBudget, kRepeatBudgetFactor * onceReplacedLength);
}

// The leftmost occurrence replaced again and again until none is left; nullopt once the
// replacements would write more than `budget` bytes. The text is read once from the left into
// `settled`, which never holds an occurrence, so an occurrence can only end at the character
// just read. A replacement goes back in front of what is still to read: occurrences it makes
// with the settled characters before it or with those after it are found next, in order.
std::optional<std::string> replaceRepeatedly(std::string_view text, std::string_view oldText,
                                             std::string_view newText, std::size_t budget)
{
    // For "aabb" with "ab" replaced by nothing, settled grows to "aab", shrinks to "a", takes the
    // last "b" to become "ab" and ends empty. oldText must not be empty, because every text ends
    // with the empty text; ReplaceAllText sees to that.
    std::string settled;
    std::string pending; // replacement characters still to read, the next one last
    std::size_t next = 0;
    std::size_t written = 0;
    while (!pending.empty() || next < text.size()) {
        if (pending.empty()) {
            settled += text[next++];
        } else {
            settled += pending.back();
            pending.pop_back();
        }
        if (!std::string_view(settled).ends_with(oldText))
            continue;
        // Only written replacement bytes count. With an empty newText the sum stays 0, yet the
        // loop ends because nothing is put back to read.
        written += newText.size();
        if (written > budget)
            return std::nullopt;
        settled.resize(settled.size() - oldText.size());
        // Appended in reverse, because pending is read from its back: the first character of
        // newText must come out first, ahead of older pending characters.
        pending.append(newText.rbegin(), newText.rend());
    }
    return settled;
}

} // namespace

std::string PadRight(std::string_view text, int width, char pad)
{
    std::string result(text);
    const std::size_t length = characterCount(text);
    // The width is tested for being positive before the cast, since a negative one would become a
    // huge unsigned number. The second test keeps the subtraction below from wrapping.
    if (width > 0 && length < static_cast<std::size_t>(width))
        result.append(static_cast<std::size_t>(width) - length, pad);
    return result;
}

std::string GetField(std::string_view text, std::string_view separator, int index)
{
    if (text.empty() || index < 1)
        return {};
    if (separator.empty())
        return index == 1 ? std::string(text) : std::string();
    std::size_t start = 0;
    for (int field = 1; field < index; ++field) {
        const std::size_t found = text.find(separator, start);
        if (found == std::string_view::npos)
            return {};
        // For field 2 of "a,b,c" the start moves to 2 and the next separator is at 3, giving "b".
        // After a trailing separator start equals the text's size, which substr accepts and
        // answers with an empty field.
        start = found + separator.size();
    }
    const std::size_t end = text.find(separator, start);
    return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

int CountFields(std::string_view text, std::string_view separator)
{
    if (text.empty())
        return 0;
    int count = 1;
    if (separator.empty())
        return count;
    // The search resumes behind the whole separator, as GetField does, so both agree on the
    // fields. "a,,b" counts 3, the empty middle field included.
    for (std::size_t found = text.find(separator); found != std::string_view::npos;
         found = text.find(separator, found + separator.size()))
        ++count;
    return count;
}

std::string SplitFirst(std::string& text, std::string_view separator)
{
    const std::size_t found = separator.empty() ? std::string::npos : text.find(separator);
    if (found == std::string::npos) {
        std::string first = std::move(text);
        // A moved-from string has an unspecified value, so it is cleared explicitly; callers that
        // split in a loop rely on finding it empty.
        text.clear();
        return first;
    }
    std::string first = text.substr(0, found);
    text.erase(0, found + separator.size());
    return first;
}

std::string FormatDateByType(int style, std::string_view separator, TDateTime date)
{
    int year = 0, month = 0, day = 0;
    if (date == 0 || !splitDate(date, year, month, day))
        return {};
    const std::string sep = firstCharacter(separator);
    switch (style) {
    case 1: return formatParts("%.4d%s%.2d%s%.2d", year, sep, month, day);
    case 2: return formatParts("%.2d%s%.2d%s%.4d", month, sep, day, year);
    case 3: return formatParts("%.2d%s%.2d%s%.4d", day, sep, month, year);
    // The precision is a minimum, not a limit: 1990 gives "79" here and "079" in style 5, while
    // 2024 gives "113" in both.
    case 4: return formatParts("%.2d%s%.2d%s%.2d", year - kRocYearOffset, sep, month, day);
    case 5: return formatParts("%.3d%s%.2d%s%.2d", year - kRocYearOffset, sep, month, day);
    default: return {};
    }
}

std::string FormatYearMonthByType(int style, std::string_view separator, TDateTime date)
{
    int year = 0, month = 0, day = 0;
    if (date == 0 || !splitDate(date, year, month, day))
        return {};
    const std::string sep = firstCharacter(separator);
    switch (style) {
    case 1: return formatParts("%.4d%s%.2d", year, sep, month);
    // Styles 2 and 3 differ only in where the day stands, so without it they are the same.
    case 2:
    case 3: return formatParts("%.2d%s%.4d", month, sep, year);
    case 4: return formatParts("%.2d%s%.2d", year - kRocYearOffset, sep, month);
    case 5: return formatParts("%.3d%s%.2d", year - kRocYearOffset, sep, month);
    default: return {};
    }
}

TDateTime ParseDateByType(std::string_view text, int style, std::string_view separator)
{
    if (Trim(text).empty() || style < 1 || style > 5)
        return 0;
    std::string rest(text);
    int fields[3];
    // Each SplitFirst call takes one part off the front of rest. A part that is missing or no
    // number becomes -1, so the one test below refuses it together with zero and negative numbers.
    // Whatever follows a third separator is not read.
    for (int& field : fields)
        if (!TryStrToInt(Trim(SplitFirst(rest, separator)), field))
            field = -1;
    for (const int field : fields)
        if (field <= 0)
            return 0;

    int year = 0, month = 0, day = 0;
    switch (style) {
    case 1: year = fields[0], month = fields[1], day = fields[2]; break;
    case 2: month = fields[0], day = fields[1], year = fields[2]; break;
    case 3: day = fields[0], month = fields[1], year = fields[2]; break;
    default:
        // Tested before the addition, so that a huge number cannot overflow the int. The largest
        // year accepted is 8088, which becomes 9999.
        if (fields[0] > kLastYear - kRocYearOffset)
            return 0;
        year = fields[0] + kRocYearOffset, month = fields[1], day = fields[2];
        break;
    }
    TDateTime first = 0;
    // Only the first of the month is encoded, because encoding day 30 of February would fail.
    // Adding day - 1 then carries over: 1 February 2024 plus 29 days is 1 March.
    if (!TryEncodeDate(year, month, 1, first))
        return 0;
    const TDateTime result = first + (day - 1);
    int y = 0, m = 0, d = 0;
    // The parts are not needed; splitDate serves as a range check here, since a large day number
    // can carry the result past the year 9999.
    return splitDate(result, y, m, d) ? result : 0;
}

TDateTime YMDToDate(std::string_view text)
{
    if (text.size() != 8)
        return 0;
    TDateTime result = 0;
    if (!TryEncodeDate(digitsValue(text.substr(0, 4)), digitsValue(text.substr(4, 2)),
                       digitsValue(text.substr(6, 2)), result))
        return 0;
    return result;
}

bool IsValidYMD(std::string_view text)
{
    if (text.empty())
        return true;
    // YMDToDate goes first and guarantees eight digits. For texts of that fixed shape, character
    // order is date order, so plain text comparison is enough for the limits.
    return YMDToDate(text) != 0 && text >= "17530101" && text <= "99991231";
}

// Both values are evaluated before the call, whatever the condition, so an expression that is only
// valid in one case must not be passed here.
Variant IIfVariant(bool condition, const Variant& ifTrue, const Variant& ifFalse)
{
    return condition ? ifTrue : ifFalse;
}

bool IsEmptyOrNull(const Variant& value) { return value.IsEmpty() || value.IsNull(); }

std::string DateAdd(const Variant& value, std::string_view unit, int amount)
{
    int year = 0, month = 0, day = 0;
    const TDateTime start = startDate(value);
    if (start == 0 || !splitDate(start, year, month, day))
        return {};

    const std::string upperUnit = UpperCase(unit);
    if (upperUnit == "D") {
        // The time of day is dropped so that the amount moves whole calendar days. The sum is a
        // double, so no amount overflows, and splitDate refuses a result out of range.
        const TDateTime moved = std::trunc(start) + amount;
        if (!splitDate(moved, year, month, day))
            return {};
        return compactDate(year, month, day);
    }
    long long newYear = 0;
    int newMonth = month;
    if (upperUnit == "M") {
        // Months are counted in one running number, wide enough that no amount overflows. January
        // 2024 plus 1 is 24290, which divides into year 2024, month 2. January of year 1 is 13, so
        // 12 or less lies before the first year.
        const long long total = static_cast<long long>(year) * 12 + month + amount;
        if (total <= 12)
            return {};
        newYear = total / 12;
        newMonth = static_cast<int>(total % 12);
        // December leaves remainder 0 and a quotient one too high: December 2024 is 24300, which
        // divides into 2025 and 0, and is put right to month 12 of 2024.
        if (newMonth == 0) {
            newMonth = 12;
            --newYear;
        }
    } else if (upperUnit == "Y") {
        newYear = static_cast<long long>(year) + amount;
    } else {
        return {};
    }
    // Checked while still a long long, so that the narrowing to int below cannot change the value.
    if (newYear < 1 || newYear > 9999)
        return {};
    const int y = static_cast<int>(newYear);
    // The day is cut to the length of the target month: 29 February 2024 plus one year gives
    // "20250228".
    return compactDate(y, newMonth, std::min(day, DaysInAMonth(y, newMonth)));
}

std::string ReplaceAllText(std::string_view text, std::string_view oldText, std::string_view newText,
                           bool trim)
{
    std::string result(text);
    // Because case is ignored here, a replacement that would only change case, such as "abc" by
    // "ABC", leaves the text as it is. The trim at the end still applies.
    if (!oldText.empty() && AnsiUpperCase(oldText) != AnsiUpperCase(newText)) {
        // Built before the choice below because both branches use it: as the result itself, or as
        // the measure of the budget and the fallback when the budget runs out.
        std::string onceReplaced = StringReplace(text, oldText, newText, rfReplaceAll);
        if (newText.find(oldText) != std::string_view::npos)
            result = std::move(onceReplaced);
        else
            result = replaceRepeatedly(text, oldText, newText, repeatBudget(onceReplaced.size()))
                         .value_or(std::move(onceReplaced));
    }
    return trim ? Trim(result) : result;
}

int DaysInMonth(int year, int month) { return DaysInAMonth(year, month); }

std::string GetLongTempPath() { return GetTempPath(); }

bool IsLocalHost(std::string_view address) { return address == "127.0.0.1"; }

// The result is still UTF-8, not bytes of the code page; the code page only decides which
// characters survive the trip.
std::string WideToAnsi(std::u16string_view text, int codePage)
{
    const std::string utf8 = Utf16ToUtf8(text);
    return IsSupportedCodePage(codePage) ? RoundTripThroughCodePage(utf8, codePage) : utf8;
}

std::u16string AnsiToWide(std::string_view text, int codePage)
{
    return Utf8ToUtf16(IsSupportedCodePage(codePage) ? RoundTripThroughCodePage(text, codePage)
                                                     : std::string(text));
}

Variant VariantWideToAnsi(const Variant& value, int codePage)
{
    try {
        if (value.IsString())
            return Variant(WideToAnsi(value.AsWideString(), codePage));
        if (!value.IsArray())
            return value;
        // Inside arrays only wide elements are converted, and narrow ones are passed on as they
        // are, whereas a scalar text of either kind makes the trip.
        return walkArray(value, [codePage](const Variant& item) {
            return item.IsWideString() ? Variant(WideToAnsi(item.AsWideString(), codePage)) : item;
        });
    } catch (const std::exception& error) {
        logFailure("LINE[2735] ", error);
        return value;
    }
}

Variant VariantAnsiToWide(const Variant& value, int codePage)
{
    auto widen = [codePage](const Variant& item) {
        return item.IsString() ? Variant(AnsiToWide(item.AsString(), codePage)) : item;
    };
    try {
        if (!value.IsArray())
            return widen(value);
        return walkArray(value, widen);
    } catch (const std::exception& error) {
        logFailure("LINE[115] ", error);
        return value;
    }
}

std::u16string PackFields(std::string_view prefix, const Variant& items)
{
    constexpr char16_t kFieldEnd = u'\x03';
    try {
        // Element 0 must exist to hold the count, hence the lower bound of at most 0. The count is
        // then held against the upper bound, so the loop never reads past the array.
        if (VarArrayDimCount(items) != 1 || VarArrayLowBound(items, 1) > 0)
            return {};
        const int count = items[0].AsInteger();
        if (count < 0 || count > VarArrayHighBound(items, 1))
            return {};
        std::u16string result = Utf8ToUtf16(prefix);
        result += kFieldEnd;
        result += Utf8ToUtf16(IntToStr(count));
        result += kFieldEnd;
        for (int i = 1; i <= count; ++i) {
            result += VarToWideStr(items[i]);
            result += kFieldEnd;
        }
        return result;
    } catch (const Exception&) {
        // An element that raises during its conversion discards the partly built text, so the
        // caller never receives fewer fields than the count announces.
        return {};
    }
}

std::string FormatWithMask(std::string_view text, std::string_view mask, std::string_view newMask)
{
    MaskedText edit;
    // The order of the calls matters: the text must go in while the old mask is in force, and only
    // then may the mask change.
    edit.SetEditMask(mask);
    edit.SetText(text);
    edit.SetEditMask(newMask);
    return edit.Text();
}

std::string DialogButtonCaption(std::string_view name)
{
    // Filled once, on the first call. The transparent comparison lets find take the string_view
    // without building a string, and names match with their exact case.
    static const std::map<std::string, std::string, std::less<>> captions = {
        {"Yes", "是(&Y)"},      {"No", "否(&N)"},       {"OK", "确定"},
        {"Cancel", "取消"},     {"Abort", "中断(&A)"},  {"Retry", "重试(&R)"},
        {"Ignore", "忽略(&I)"}, {"All", "全部(&A)"},    {"NoToAll", "全否(&o)"},
        {"YesToAll", "全是(&A)"}, {"Help", "帮助(&H)"},
    };
    const auto found = captions.find(name);
    return found == captions.end() ? std::string(name) : found->second;
}

double StrToFloatDefault(std::string_view text, double defaultValue)
{
    // The shape is checked first: from_chars alone would take "inf", "nan" and hexadecimal.
    std::size_t i = 0;
    // Moves i past a run of digits and returns its length, so each caller can tell whether there
    // was at least one.
    auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t mantissaDigits = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += digits();
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, while "." or a lone sign
    // does not.
    if (mantissaDigits == 0)
        return defaultValue;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digits() == 0)
            return defaultValue;
    }
    if (i != text.size())
        return defaultValue;

    // from_chars takes a leading minus but no plus, so the plus is cut off. Reading text[0] is
    // allowed because at least one digit was found above.
    const std::string_view number = text[0] == '+' ? text.substr(1) : text;
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A well-formed number can still fail here: "1e999" is out of range for a double and gives the
    // default.
    if (error != std::errc() || end != number.data() + number.size())
        return defaultValue;
    return value;
}

} // namespace kv
