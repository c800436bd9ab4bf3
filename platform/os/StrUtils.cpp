/*
 * Converts between text and numbers, and trims, compares, replaces and formats text. The parsing
 * sits in the Try functions, which report failure by returning false; the raising and defaulting
 * variants wrap them. Case-insensitive matching ends in CompareText, which folds ASCII letters
 * byte by byte, so other UTF-8 characters have to match exactly. The float conversions use '.'
 * internally and exchange it for the DecimalSeparator of FormatSettings, which is read on each
 * call.
 */
#include "platform/os/StrUtils.h"

#include "platform/os/Exception.h"
#include "platform/os/FormatSettings.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <locale.h>

namespace kv {
namespace {

bool isBlank(char c)
{
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
    // count as less than ' ' and be trimmed off.
    return static_cast<unsigned char>(c) <= ' ';
}

char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

// Finds pattern in text from position start, ASCII case-insensitively when asked.
size_t findPattern(std::string_view text, std::string_view pattern, size_t start, bool ignoreCase)
{
    if (!ignoreCase)
        return text.find(pattern, start);
    // The sum stays on the left because text.size() - pattern.size() would wrap around for a
    // pattern longer than the text.
    for (size_t i = start; i + pattern.size() <= text.size(); ++i)
        if (SameText(text.substr(i, pattern.size()), pattern))
            return i;
    return std::string_view::npos;
}

} // namespace

std::string TrimLeft(std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    return std::string(text.substr(start));
}

std::string TrimRight(std::string_view text)
{
    size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    return std::string(text.substr(0, end));
}

std::string Trim(std::string_view text)
{
    return TrimLeft(TrimRight(text));
}

std::string UpperCase(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = asciiUpper(c);
    return result;
}

std::string LowerCase(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = asciiLower(c);
    return result;
}

std::string AnsiUpperCase(std::string_view text)
{
    // The detour through QString changes letters outside ASCII too, and the result can differ in
    // length: "ß" becomes "SS".
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUpper().toStdString();
}

std::string AnsiLowerCase(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
}

int CompareText(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        // Unsigned values sort bytes from 0x80 up after ASCII. Folding to upper case puts '_'
        // (0x5F) after the letters, so "a_" sorts after "ab".
        const auto ca = static_cast<unsigned char>(asciiUpper(a[i]));
        const auto cb = static_cast<unsigned char>(asciiUpper(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareText(a, b) == 0;
}

bool StartsText(std::string_view sub, std::string_view text)
{
    return sub.size() <= text.size() && SameText(text.substr(0, sub.size()), sub);
}

bool EndsText(std::string_view sub, std::string_view text)
{
    // The size check has to come first: with a longer sub the subtraction would wrap around and
    // substr would throw.
    return sub.size() <= text.size() && SameText(text.substr(text.size() - sub.size()), sub);
}

std::string IntToStr(int64_t value)
{
    return std::to_string(value);
}

bool TryStrToInt64(std::string_view text, int64_t& result)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Empty or blank text and a lone sign end here. Trailing blanks are refused in the loop below,
    // as only leading ones are skipped.
    if (i == text.size())
        return false;
    // Accumulate as a negative number so that the smallest value fits.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        const int digit = c - '0';
        // Checked before multiplying, since signed overflow is undefined. The division rounds
        // toward zero: at value -922337203685477580, digit 8 gives that same number as the limit
        // and passes, reaching kMin, while digit 9 gives -922337203685477579 and fails.
        if (value < (kMin + digit) / 10)
            return false;
        value = value * 10 - digit;
    }
    // 9223372036854775808 without a minus sign gets this far, but int64_t has no such positive
    // value and the negation below would overflow.
    if (!negative && value == kMin)
        return false;
    result = negative ? value : -value;
    return true;
}

bool TryStrToInt(std::string_view text, int& result)
{
    int64_t wide = 0;
    // Parsing in 64 bits first makes the range check simple: 2147483648 is read correctly and then
    // refused here.
    if (!TryStrToInt64(text, wide) || wide < std::numeric_limits<int>::min()
        || wide > std::numeric_limits<int>::max())
        return false;
    result = static_cast<int>(wide);
    return true;
}

int64_t StrToInt64(std::string_view text)
{
    int64_t result = 0;
    if (!TryStrToInt64(text, result))
        throw EConvertError(quoted(text) + " is not a valid integer value");
    return result;
}

int StrToInt(std::string_view text)
{
    int result = 0;
    if (!TryStrToInt(text, result))
        throw EConvertError(quoted(text) + " is not a valid integer value");
    return result;
}

int StrToIntDef(std::string_view text, int defaultValue)
{
    int result = 0;
    return TryStrToInt(text, result) ? result : defaultValue;
}

std::string FloatToStr(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (value == 0)
        return "0"; // also for -0
    // to_chars, unlike printf, ignores the C locale, which the Qt application sets from the user's.
    char buffer[40];
    // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 gives "0.3". The buffer
    // has room for the sign, the digits, the point, and leading zeros or a three-digit exponent.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, written.ptr);
    // The general format writes exponents as "e+20" / "e-07"; the platform writes "E20" / "E-7".
    const size_t e = text.find('e');
    std::string exponent;
    if (e != std::string::npos) {
        std::string digits = text.substr(e + 1);
        const bool negative = digits[0] == '-';
        // Turns "+20" into "20" and "-07" into "7", so the sign has to be read before. This format
        // never writes a zero exponent, so a digit remains.
        digits.erase(0, digits.find_first_not_of("+-0"));
        exponent = std::string("E") + (negative ? "-" : "") + digits;
        text.erase(e);
    }
    const size_t point = text.find('.');
    if (point != std::string::npos)
        text[point] = FormatSettings().DecimalSeparator;
    return text + exponent;
}

bool TryStrToFloat(std::string_view text, double& result)
{
    const std::string trimmed = Trim(text);
    if (trimmed.empty())
        return false;
    const char separator = FormatSettings().DecimalSeparator;
    std::string plain;
    for (const char c : trimmed) {
        if (c == separator)
            plain += '.';
        else if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E')
            plain += c;
        else
            return false; // also rules out "inf", "nan", hexadecimal and a '.' that is not the separator
    }
    // from_chars ignores the C locale (see FloatToStr) but takes no "+" sign.
    const char* begin = plain.c_str();
    // "+-5" keeps its plus and is refused by from_chars; without it the text would read as -5. For
    // a lone "+", begin[1] is the terminating NUL.
    if (*begin == '+' && begin[1] != '-')
        ++begin;
    double value = 0;
    const auto read = std::from_chars(begin, plain.c_str() + plain.size(), value);
    // Both checks are needed: "1e400" is out of range, while "1-2" reads as 1 and leaves the rest
    // over.
    if (read.ec != std::errc() || read.ptr != plain.c_str() + plain.size())
        return false;
    result = value;
    return true;
}

double StrToFloat(std::string_view text)
{
    double result = 0;
    if (!TryStrToFloat(text, result))
        throw EConvertError(quoted(text) + " is not a valid floating point value");
    return result;
}

std::string StringReplace(std::string_view text, std::string_view oldPattern,
                          std::string_view newPattern, TReplaceFlags flags)
{
    if (oldPattern.empty())
        return std::string(text);
    const bool ignoreCase = (flags & rfIgnoreCase) != 0;
    std::string result;
    size_t from = 0;
    for (;;) {
        const size_t at = findPattern(text, oldPattern, from, ignoreCase);
        if (at == std::string_view::npos)
            break;
        result.append(text.substr(from, at - from)).append(newPattern);
        // The search goes on in the source text, not in the result, so replacing "a" by "aa" ends,
        // and "aa" by "b" turns "aaa" into "ba".
        from = at + oldPattern.size();
        if ((flags & rfReplaceAll) == 0)
            break;
    }
    return result.append(text.substr(from));
}

std::string QuotedStr(std::string_view text)
{
    std::string result = "'";
    for (const char c : text) {
        if (c == '\'')
            result += '\'';
        result += c;
    }
    return result + "'";
}

std::string Format(const char* format, ...)
{
    // The C locale for this thread while formatting: the Qt application sets the user's locale,
    // which would otherwise turn "%.2f" into "1,50" under a German one.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const locale_t previous = uselocale(cLocale);
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // This pass only measures. It uses up the argument list it is given, hence the copy, which
    // leaves args fresh for the second pass.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result;
    if (length > 0) {
        result.resize(static_cast<size_t>(length));
        // The extra byte is for the NUL, which lands on the string's own terminator; without it
        // the last character would be cut off.
        std::vsnprintf(result.data(), result.size() + 1, format, args);
    }
    va_end(args);
    uselocale(previous);
    return result;
}

} // namespace kv
