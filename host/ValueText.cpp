/*
 * Reads and writes automation values as text. Reading is a recursive descent over one string:
 * ReadValue picks a form by the first characters and hands over to ReadQuoted, ReadArray or
 * ReadWord, and ReadArray calls ReadValue again for its elements. The readers share one position,
 * taken by reference, and leave it just past what they consumed; a fault in the text leaves
 * through Fail as an EValueTextError. Writing starts at FormatValue, which chooses by variant
 * type, and FormatArray calls it back for the elements.
 */
#include "host/ValueText.h"

#include "platform/ole/Dispatch.h"
#include "platform/os/StrUtils.h"

#include <QtCore/QString>

#include <cctype>
#include <cstdio>
#include <limits>
#include <vector>

namespace kv {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

void SkipBlanks(std::string_view text, std::size_t& pos)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
}

[[noreturn]] void Fail(const std::string& message, std::size_t pos)
{
    // Positions count from 0 and columns from 1, so a fault at the first character is reported as
    // column 1.
    throw EValueTextError(message, pos + 1);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The text of a quoted string whose opening quote is at pos.
std::string ReadQuoted(std::string_view text, std::size_t& pos)
{
    const std::size_t start = pos++;
    std::string result;
    while (pos < text.size() && text[pos] != '"') {
        char c = text[pos++];
        if (c != '\\') {
            result += c;
            continue;
        }
        if (pos >= text.size())
            break;
        const char escape = text[pos++];
        switch (escape) {
        case '"': result += '"'; break;
        case '\\': result += '\\'; break;
        case 'n': result += '\n'; break;
        case 'r': result += '\r'; break;
        case 't': result += '\t'; break;
        case 'x': {
            // A digit is looked up only if it lies inside the text, so a cut-off "\x4" fails
            // instead of reading past the end. For "\x41" high is 4 and low is 1, which gives 65,
            // the letter A. In a fault pos is just past the x, so pos - 2 is the backslash.
            const int high = pos < text.size() ? HexDigit(text[pos]) : -1;
            const int low = pos + 1 < text.size() ? HexDigit(text[pos + 1]) : -1;
            if (high < 0 || low < 0)
                Fail("\\x needs two hexadecimal digits", pos - 2);
            result += static_cast<char>(high * 16 + low);
            pos += 2;
            break;
        }
        default: Fail(std::string("Unknown escape \\") + escape, pos - 2);
        }
    }
    if (pos >= text.size())
        Fail("The text has no closing quote", start);
    ++pos;
    return result;
}

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == '_';
}

Variant NumberOf(const std::string& word, std::size_t start)
{
    int64_t integer = 0;
    // Whole numbers are tried first: 12 becomes an Integer and 4000000000, beyond the range of
    // int, an Int64. 1.5 and 2E-3 fail here and go on to Double.
    if (TryStrToInt64(word, integer)) {
        if (integer >= std::numeric_limits<int>::min() && integer <= std::numeric_limits<int>::max())
            return Variant(static_cast<int>(integer));
        return Variant(static_cast<long long>(integer));
    }
    // Numbers are written with "." whatever the format settings say.
    bool ok = false;
    const double number = QString::fromStdString(word).toDouble(&ok);
    if (!ok)
        Fail("\"" + word + "\" is not a value", start);
    return Variant(number);
}

Variant ReadWord(std::string_view text, std::size_t& pos)
{
    const std::size_t start = pos;
    while (pos < text.size() && IsWordChar(text[pos]))
        ++pos;
    const std::string word(text.substr(start, pos - start));
    if (word.empty())
        Fail("A value is expected", start);
    if (SameText(word, "empty"))
        return Variant();
    if (SameText(word, "null"))
        return Null();
    if (SameText(word, "true"))
        return Variant(true);
    if (SameText(word, "false"))
        return Variant(false);
    return NumberOf(word, start);
}

Variant ReadArray(std::string_view text, std::size_t& pos)
{
    const std::size_t start = pos++;
    int low = 0;
    std::vector<Variant> elements;
    SkipBlanks(text, pos);
    // "[1: ..." gives the low bound.
    const std::size_t colon = text.find(':', pos);
    // The search runs through the whole rest of the text, so the colon may belong to something
    // else. In ["a:b"] the head is "a with its opening quote, which is no integer, so the bound
    // stays 0 and pos does not move.
    if (colon != std::string_view::npos) {
        const std::string_view head = text.substr(pos, colon - pos);
        if (!head.empty() && TryStrToInt(Trim(head), low))
            pos = colon + 1;
        else
            low = 0;
    }
    SkipBlanks(text, pos);
    if (pos < text.size() && text[pos] == ']') {
        ++pos;
    } else {
        for (;;) {
            elements.push_back(ReadValue(text, pos));
            SkipBlanks(text, pos);
            if (pos >= text.size())
                Fail("The array has no closing ]", start);
            if (text[pos] == ']') {
                ++pos;
                break;
            }
            if (text[pos] != ',')
                Fail("A \",\" or \"]\" is expected", pos);
            ++pos;
        }
    }
    // An empty list gets a high bound one below the low one: "[]" makes 0 to -1 and "[1: ]" makes
    // 1 to 0. Three elements from 1 run to 3.
    Variant array = VarArrayCreate({low, low + static_cast<int>(elements.size()) - 1});
    for (std::size_t i = 0; i < elements.size(); ++i)
        array[low + static_cast<int>(i)] = std::move(elements[i]);
    return array;
}

// Keeps a point or an exponent, so that the text reads back as a Double.
std::string FormatDouble(double number)
{
    std::string text = QString::number(number, 'g', 15).toStdString();
    // QString writes 3.0 as "3", which would read back as an Integer, so it becomes "3.0". 1e+20
    // stays as it is, and so do inf and nan, which the n in the search set catches.
    if (text.find_first_of(".eEna") == std::string::npos)
        text += ".0";
    return text;
}

std::string FormatArray(const Variant& value)
{
    std::string text = "[";
    // Rows come out as nested lists without their bounds; ReadArray would read them back as an
    // array of arrays, not as two dimensions.
    if (VarArrayDimCount(value) == 2) {
        for (int i = VarArrayLowBound(value, 1); i <= VarArrayHighBound(value, 1); ++i) {
            text += i > VarArrayLowBound(value, 1) ? ", [" : "[";
            for (int j = VarArrayLowBound(value, 2); j <= VarArrayHighBound(value, 2); ++j)
                text += (j > VarArrayLowBound(value, 2) ? ", " : "") + FormatValue(value(i, j));
            text += "]";
        }
        return text + "]";
    }
    const int low = VarArrayLowBound(value, 1);
    if (low != 0)
        text += std::to_string(low) + ": ";
    for (int i = low; i <= VarArrayHighBound(value, 1); ++i)
        text += (i > low ? ", " : "") + FormatValue(value[i]);
    return text + "]";
}

} // namespace

Variant ReadValue(std::string_view text, std::size_t& pos)
{
    SkipBlanks(text, pos);
    if (pos >= text.size())
        Fail("A value is expected", pos);
    if (text[pos] == '"')
        return Variant(ReadQuoted(text, pos));
    // The quote must follow the w directly, otherwise the w starts a plain word. pos moves onto
    // the quote because ReadQuoted expects it there.
    if ((text[pos] == 'w' || text[pos] == 'W') && pos + 1 < text.size() && text[pos + 1] == '"') {
        ++pos;
        return Variant(QString::fromStdString(ReadQuoted(text, pos)).toStdU16String());
    }
    if (text[pos] == '[')
        return ReadArray(text, pos);
    return ReadWord(text, pos);
}

Variant ParseValue(std::string_view text)
{
    std::size_t pos = 0;
    Variant value = ReadValue(text, pos);
    SkipBlanks(text, pos);
    // For "1 2" the value ends after the 1 and the fault is reported at column 3.
    if (pos < text.size())
        Fail("Nothing may follow the value", pos);
    return value;
}

std::string QuoteText(std::string_view text)
{
    std::string result = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': result += "\\\""; break;
        case '\\': result += "\\\\"; break;
        case '\n': result += "\\n"; break;
        case '\r': result += "\\r"; break;
        case '\t': result += "\\t"; break;
        default:
            // Where char is signed, bytes from 0x80 up would compare below 0x20 and be escaped;
            // the cast lets them through unchanged. The buffer holds four characters, as in \x01,
            // and the closing null.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[5];
                std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(c));
                result += escape;
            } else {
                result += c;
            }
        }
    }
    return result + "\"";
}

std::string FormatValue(const Variant& value)
{
    if (value.IsArray())
        return FormatArray(value);
    switch (value.VarType()) {
    case varEmpty: return "empty";
    case varNull: return "null";
    case varBoolean: return value.AsBoolean() ? "true" : "false";
    case varOleStr: return "w" + QuoteText(QString::fromStdU16String(value.AsWideString()).toStdString());
    case varString: return QuoteText(value.AsString());
    case varDispatch: return "object";
    case varError: return Format("error(0x%08X)", static_cast<unsigned>(value.AsError()));
    case varCurrency: return "currency " + QString::number(value.AsDouble(), 'g', 19).toStdString();
    case varDate: return "date " + QString::number(value.AsDouble(), 'g', 15).toStdString();
    case varSingle:
    case varDouble: return FormatDouble(value.AsDouble());
    default: return std::to_string(value.AsInt64());
    }
}

} // namespace kv
