/*
 * Turns short coded texts into usable parts and back, with no state kept between calls. A coded
 * message is split by ParseMessageCode; its kind then selects a dialog type and buttons, while
 * FormatMessage fills a message text from arguments and raises EConvertError on a mismatch. Module
 * paths yield program codes, from which form ownership and help numbers follow. Date masks, blank
 * templates and normalizing share the same width tables, so an untouched date edit is recognised
 * as blank. Required-field lists are parsed into items last.
 */
#include "forms/BaseGeneU.h"

#include "platform/os/Exception.h"
#include "platform/os/StrUtils.h"
#include "support/LibStrs.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

namespace kv {

TMessageCode ParseMessageCode(std::string_view code)
{
    TMessageCode parsed;
    // Takes the text before the next ";" and moves rest past it. Without a separator the whole
    // remainder is the field and rest becomes empty, so further cuts give empty strings instead of
    // failing.
    const auto cut = [](std::string_view& rest) {
        const std::size_t at = rest.find(';');
        const std::string_view field = rest.substr(0, at);
        rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
        return std::string(field);
    };
    std::string_view rest = code;
    parsed.Kind = cut(rest);
    parsed.Number = cut(rest);
    int number = 0;
    parsed.Shown = TryStrToInt(parsed.Number, number) && number > 0;
    // The character dropped is normally a minus sign: "-00013" is looked up as "00013" and not
    // shown. The empty check matters because erase(0, 1) is meant for a number that has a first
    // character.
    if (!parsed.Shown && !parsed.Number.empty())
        parsed.Number.erase(0, 1);
    // The slots are filled with empty strings first, so a message text may refer to an argument
    // that the code left out.
    parsed.Args.assign(MessageArgumentSlots, std::string());
    // The loop stops one slot early because the last slot takes what is left uncut. For "E;1;a;b"
    // the first two slots become "a" and "b", rest is empty and the last slot stays empty.
    for (int slot = 0; slot < MessageArgumentSlots - 1 && !rest.empty(); ++slot)
        parsed.Args[slot] = cut(rest);
    parsed.Args[MessageArgumentSlots - 1] += std::string(rest);
    return parsed;
}

TMsgDlgType MessageDialogType(std::string_view kind)
{
    if (kind == "C" || kind == "D" || kind == "W")
        return mtWarning;
    if (kind == "E")
        return mtError;
    if (kind == "I")
        return mtInformation;
    if (kind == "Q")
        return mtConfirmation;
    return mtCustom;
}

TMsgDlgButtons MessageDialogButtons(std::string_view kind)
{
    if (kind == "C" || kind == "Q" || kind == "W")
        return mbOKCancel;
    if (kind == "D")
        return mbYesNoCancel;
    return mbOK;
}

namespace {

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. A two-byte
// "é" therefore counts once.
std::size_t CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

/// The first `count` characters of a UTF-8 text.
std::string_view FirstCharacters(std::string_view text, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        // The cut falls on the lead byte of the first character that is too many, so a multi-byte
        // character is not split. A count of 0 returns an empty text at the first lead byte.
        if (seen++ == count)
            return text.substr(0, i);
    }
    return text;
}

[[noreturn]] void InvalidFormat(std::string_view placeholder)
{
    throw EConvertError("Format '" + std::string(placeholder) + "' invalid or incompatible with argument");
}

/// One placeholder after its "%": [index ":"] ["-"] [width] ["." precision] type.
struct Placeholder {
    std::optional<std::size_t> Index;
    bool LeftAligned = false;
    std::size_t Width = 0;
    std::optional<std::size_t> Precision;
    char Type = 0;
};

// Without a digit at i the result is nullopt and i stays put, which lets the caller tell a missing
// number from a written 0.
std::optional<std::size_t> ReadNumber(std::string_view format, std::size_t& i)
{
    if (i >= format.size() || !std::isdigit(static_cast<unsigned char>(format[i])))
        return std::nullopt;
    std::size_t value = 0;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
        value = value * 10 + static_cast<std::size_t>(format[i++] - '0');
    return value;
}

/// Reads the placeholder starting at format[start] ("%"); i ends after its type letter.
Placeholder ReadPlaceholder(std::string_view format, std::size_t start, std::size_t& i)
{
    Placeholder p;
    i = start + 1;
    const std::size_t numberAt = i;
    // Digits after "%" may be an index or a width, and only a following ":" decides. "%1:s" gives
    // index 1; for "%10s" the position goes back and the 10 is read again as the width.
    if (const auto number = ReadNumber(format, i); number && i < format.size() && format[i] == ':') {
        p.Index = number;
        ++i;
    } else {
        i = numberAt;
    }
    if (i < format.size() && format[i] == '-') {
        p.LeftAligned = true;
        ++i;
    }
    p.Width = ReadNumber(format, i).value_or(0);
    if (i < format.size() && format[i] == '.') {
        ++i;
        // A "." without digits means precision 0, so "%.s" produces an empty text.
        p.Precision = ReadNumber(format, i).value_or(0);
    }
    // The format ended before a type letter, as in "50%"; the error quotes everything from the "%"
    // on.
    if (i >= format.size())
        InvalidFormat(format.substr(start));
    // Lower-casing the type makes "%S" and "%D" work like "%s" and "%d".
    p.Type = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i++])));
    return p;
}

std::string TextOf(const Variant& arg, std::string_view placeholder)
{
    if (arg.IsNull() || arg.IsArray() || arg.IsDispatch() || arg.IsError())
        InvalidFormat(placeholder);
    return arg.AsString();
}

std::string DecimalOf(const Variant& arg, std::optional<std::size_t> precision, std::string_view placeholder)
{
    if (!arg.IsOrdinal())
        InvalidFormat(placeholder);
    const std::int64_t value = arg.AsInt64();
    std::string digits = std::to_string(value);
    const bool negative = value < 0;
    // The sign comes off the text so that the precision counts digits alone: -5 with "%.2d" gives
    // "-05". Working on the text also avoids negating the smallest 64-bit value, which would
    // overflow.
    if (negative)
        digits.erase(0, 1);
    if (precision && digits.size() < *precision)
        digits.insert(0, *precision - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

} // namespace

std::string FormatMessage(std::string_view format, const std::vector<Variant>& args)
{
    std::string result;
    // Position of the argument the next placeholder takes, counted from 0. An explicit index moves
    // it for the following ones too: "%1:s %s" uses args[1] and then args[2].
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            result += format[i++];
            continue;
        }
        // This test must come before ReadPlaceholder, which would take the second "%" as a type
        // letter and raise an error.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            result += '%';
            i += 2;
            continue;
        }
        const std::size_t start = i;
        const Placeholder p = ReadPlaceholder(format, start, i);
        const std::string_view placeholder = format.substr(start, i - start);
        if (p.Type != 's' && p.Type != 'd')
            InvalidFormat(placeholder);
        if (p.Index)
            next = *p.Index;
        if (next >= args.size())
            throw EConvertError("No argument for format '" + std::string(placeholder) + "'");
        const Variant& arg = args[next++];
        std::string text;
        if (p.Type == 's') {
            text = TextOf(arg, placeholder);
            if (p.Precision)
                text = std::string(FirstCharacters(text, *p.Precision));
        } else {
            text = DecimalOf(arg, p.Precision, placeholder);
        }
        // Width is measured in characters, not bytes, so non-ASCII text is padded correctly. A
        // text longer than the width is kept whole, and the comparison keeps the unsigned
        // subtraction from wrapping.
        const std::size_t length = CharacterCount(text);
        const std::string padding(p.Width > length ? p.Width - length : 0, ' ');
        result += p.LeftAligned ? text + padding : padding + text;
    }
    return result;
}

std::string UnformattedMessage(std::string_view text, const std::vector<std::string>& args)
{
    std::string result(text);
    result += '\r';
    for (const std::string& arg : args)
        result += arg + ";";
    return result;
}

namespace {

std::string_view FileNameOf(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The result includes the dot, so its size can be subtracted directly from the name's length; a
// name without a dot gives an empty view.
std::string_view ExtensionOf(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : fileName.substr(dot);
}

} // namespace

bool IsLibraryModuleFile(std::string_view path) { return SameText(ExtensionOf(FileNameOf(path)), ".so"); }

std::string ProgramCodeOf(std::string_view path, bool standalone)
{
    const std::string_view name = FileNameOf(path);
    // Signed arithmetic lets a short name go below zero before the minimum of 6 applies; substr
    // then stops at the end of the name. "WKOR521C.so" has 11 characters, less 3 and 1, which
    // gives "WKOR521".
    const long n = static_cast<long>(name.size()) - static_cast<long>(ExtensionOf(name).size()) - (standalone ? 2 : 1);
    return UpperCase(name.substr(0, static_cast<std::size_t>(std::max(n, 6L))));
}

bool FormBelongsToProgram(std::string_view formName, std::string_view programCode)
{
    // The range check is needed because substr throws when it starts beyond the end of the text.
    const auto part = [](std::string_view text, std::size_t from) {
        return from < text.size() ? text.substr(from, 3) : std::string_view();
    };
    return SameText(part(formName, 3), part(programCode, 0));
}

std::string HelpNumberOf(std::string_view programCode)
{
    // Four characters are the least that make the reads of programCode[3] and of the last two
    // characters valid.
    if (programCode.size() < 4)
        return {};
    std::string number;
    std::size_t typeAt = 3;
    if (programCode[3] == 'A') {
        number = "6";
        typeAt = 4;
    } else if (programCode[3] == 'M') {
        number = "8";
        typeAt = 4;
    } else {
        number = "1";
    }
    // A four-character code ending in "A" or "M" has no type character; the '\0' then leads to the
    // empty result. "WKOAB07" takes "6", then "3" for "B", and ends as "63070000".
    const char type = typeAt < programCode.size() ? programCode[typeAt] : '\0';
    if (type == 'B')
        number += "3";
    else if (type == 'R')
        number += "2";
    else
        return {};
    number += programCode.substr(programCode.size() - 2);
    return number + "0000";
}

// ---- Date formats ---------------------------------------------------------------------------

namespace {

/// The widths of a date's fields in the order the format types them; none for another format.
std::vector<int> DateFieldWidths(int format)
{
    switch (format) {
    case 1: return {4, 2, 2};
    case 2:
    case 3: return {2, 2, 4};
    case 4: return {2, 2, 2};
    case 5: return {3, 2, 2};
    default: return {};
    }
}

// The date widths with the day left out, in the same field order.
std::vector<int> YearMonthFieldWidths(int format)
{
    switch (format) {
    case 1: return {4, 2};
    case 2:
    case 3: return {2, 4};
    case 4: return {2, 2};
    case 5: return {3, 2};
    default: return {};
    }
}

/// The fields, each `fill` repeated to its width, joined by the separator.
std::string JoinFields(const std::vector<int>& widths, char fill, std::string_view separator)
{
    std::string text;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (i > 0)
            text += separator;
        text.append(static_cast<std::size_t>(widths[i]), fill);
    }
    return text;
}

// The "1" keeps the separators in the edit's text and the final space is the blank character, so
// an empty edit reads like the blank template. An unknown format gives no mask rather than a bare
// ";1; ".
std::string MaskOf(const std::vector<int>& widths, std::string_view separator)
{
    return widths.empty() ? std::string() : JoinFields(widths, '9', separator) + ";1; ";
}

// Added to a Republic of China year to get the Gregorian one: 113 + 1911 = 2024.
constexpr int RocYearOffset = 1911;

std::string TwoDigits(int value) { return Format("%.2d", value); }

/// The year as a plain number, then month and day of two digits.
std::string CompactDate(int year, int month, int day) { return std::to_string(year) + TwoDigits(month) + TwoDigits(day); }

} // namespace

std::string DateEditMask(int format, std::string_view separator)
{
    return MaskOf(DateFieldWidths(format), separator);
}

std::string DateBlankTemplate(int format, std::string_view separator)
{
    return JoinFields(DateFieldWidths(format), ' ', separator);
}

std::string YearMonthEditMask(int format, std::string_view separator)
{
    return MaskOf(YearMonthFieldWidths(format), separator);
}

std::string YearMonthBlankTemplate(int format, std::string_view separator)
{
    return JoinFields(YearMonthFieldWidths(format), ' ', separator);
}

std::string NormalizeDateText(std::string_view text, int format, std::string_view separator)
{
    const std::string trimmed = Trim(text);
    // The template is trimmed as well, since trimming the text strips its outer blanks: "  /  /
    // " becomes "/  /" on both sides.
    if (trimmed.empty() || trimmed == Trim(DateBlankTemplate(format, separator)))
        return {};
    std::string rest = trimmed;
    const std::string first = SplitFirst(rest, separator);
    const std::string second = SplitFirst(rest, separator);
    int part1 = 0, part2 = 0, part3 = 0;
    if (!TryStrToInt(Trim(first), part1) || !TryStrToInt(Trim(second), part2) || !TryStrToInt(Trim(rest), part3))
        return trimmed;
    // The parts are in typed order and are rearranged to year, month, day. "31/12/2024" in format
    // 3 gives "20241231"; "113/05/01" in format 5 gives "20240501".
    switch (format) {
    case 1: return CompactDate(part1, part2, part3);
    case 2: return CompactDate(part3, part1, part2);
    case 3: return CompactDate(part3, part2, part1);
    case 4:
    case 5: return CompactDate(part1 + RocYearOffset, part2, part3);
    default: return {};
    }
}

std::string NormalizeYearMonthText(std::string_view text, int format, std::string_view separator)
{
    const std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed == Trim(YearMonthBlankTemplate(format, separator)))
        return {};
    std::string rest = trimmed;
    // The default 0 treats a part that is not a number like a typed zero, so one test below covers
    // both. The first split must run before rest is read as the second part.
    const int part1 = StrToIntDef(Trim(SplitFirst(rest, separator)), 0);
    const int part2 = StrToIntDef(Trim(rest), 0);
    if (part1 == 0 || part2 == 0)
        return trimmed;
    switch (format) {
    case 1: return std::to_string(part1) + TwoDigits(part2);
    case 2:
    case 3: return std::to_string(part2) + TwoDigits(part1);
    case 4:
    case 5: return std::to_string(part1 + RocYearOffset) + TwoDigits(part2);
    default: return {};
    }
}

// ---- Required fields ------------------------------------------------------------------------

std::vector<TRequiredField> ParseRequiredFields(std::string_view list)
{
    std::vector<TRequiredField> fields;
    const int count = CountFields(list, ",");
    for (int i = 1; i <= count; ++i) {
        const std::string item = GetField(list, ",", i);
        TRequiredField field;
        field.Name = Trim(GetField(item, ";", 1));
        // Empty items arise from doubled or trailing commas, which callers may leave when they
        // join lists.
        if (field.Name.empty())
            continue;
        const std::string flag = Trim(GetField(item, ";", 2));
        int number = 0;
        // A missing flag, "-1" or any other text that is not an integer leaves the field enforced;
        // "N", "0" and "1" do not.
        field.Enforced = !SameText(flag, "N") && !(TryStrToInt(flag, number) && number != -1);
        field.Part = StrToIntDef(Trim(GetField(item, ";", 3)), 0);
        fields.push_back(std::move(field));
    }
    return fields;
}

} // namespace kv
