/*
 * Translates colors, charsets and cursors between their numeric values and their identifiers. Each
 * kind has one table of value and name pairs, and two templates search any of these tables, one by
 * value and one by name, giving nullopt when nothing matches. Colors also have a full text form:
 * ColorToString falls back to hexadecimal for a value without a name, and StringToColor reads
 * names, that hexadecimal form and plain integers.
 */
#include "platform/ui/Colors.h"

#include "platform/os/Exception.h"
#include "platform/os/StrUtils.h"

#include <cstdio>

namespace kv {

namespace {

struct IdentEntry {
    int Value;
    const char* Name;
};

// Order matters where two names share a value, because a search by value stops at the first match.
// A new alias belongs after the name that should be written out.
const IdentEntry kColors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    // Accepted when read; the names above win when a value is written out.
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
};

const IdentEntry kCharsets[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"},
    {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
    {MAC_CHARSET, "MAC_CHARSET"},
    {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"},
    {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
    {JOHAB_CHARSET, "JOHAB_CHARSET"},
    {GB2312_CHARSET, "GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"},
    {GREEK_CHARSET, "GREEK_CHARSET"},
    {TURKISH_CHARSET, "TURKISH_CHARSET"},
    {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
    {HEBREW_CHARSET, "HEBREW_CHARSET"},
    {ARABIC_CHARSET, "ARABIC_CHARSET"},
    {BALTIC_CHARSET, "BALTIC_CHARSET"},
    {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
    {THAI_CHARSET, "THAI_CHARSET"},
    {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
    {OEM_CHARSET, "OEM_CHARSET"},
};

const IdentEntry kCursors[] = {
    {crDefault, "crDefault"},
    {crNone, "crNone"},
    {crArrow, "crArrow"},
    {crCross, "crCross"},
    {crIBeam, "crIBeam"},
    {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},
    {crSizeNWSE, "crSizeNWSE"},
    {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},
    {crHourGlass, "crHourGlass"},
    {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},
    {crHSplit, "crHSplit"},
    {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"},
    {crNo, "crNo"},
    {crAppStart, "crAppStart"},
    {crHelp, "crHelp"},
    {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
    {crSize, "crSize"},
};

// N is deduced from the array, so a table can grow without a separate count to maintain. The scan
// is linear and returns a copy of the name.
template <size_t N>
std::optional<std::string> ToIdent(const IdentEntry (&map)[N], int value)
{
    for (const IdentEntry& entry : map)
        if (entry.Value == value)
            return std::string(entry.Name);
    return std::nullopt;
}

// Ignores case through SameText, so "CLRED" finds clRed. The identifier must match as a whole and
// is not trimmed here; StringToColor trims before it calls.
template <size_t N>
std::optional<int> FromIdent(const IdentEntry (&map)[N], std::string_view ident)
{
    for (const IdentEntry& entry : map)
        if (SameText(entry.Name, ident))
            return entry.Value;
    return std::nullopt;
}

} // namespace

std::optional<std::string> ColorToIdent(TColor color) { return ToIdent(kColors, color); }
std::optional<TColor> IdentToColor(std::string_view ident) { return FromIdent(kColors, ident); }
std::optional<std::string> CharsetToIdent(int charset) { return ToIdent(kCharsets, charset); }
std::optional<int> IdentToCharset(std::string_view ident) { return FromIdent(kCharsets, ident); }
std::optional<std::string> CursorToIdent(int cursor) { return ToIdent(kCursors, cursor); }
std::optional<int> IdentToCursor(std::string_view ident) { return FromIdent(kCursors, ident); }

std::string ColorToString(TColor color)
{
    if (auto ident = ColorToIdent(color))
        return *ident;
    char text[16];
    // Pads to eight digits, so an unnamed 0x123456 becomes "$00123456". The unsigned cast prints a
    // negative value as its bit pattern. The result needs ten characters with its terminator,
    // which fits the buffer.
    std::snprintf(text, sizeof text, "$%.8X", static_cast<unsigned>(color));
    return text;
}

TColor StringToColor(std::string_view text)
{
    // Names are tried first; only text that is no known color name is read as a number.
    if (auto color = IdentToColor(Trim(text)))
        return *color;
    const std::string trimmed = Trim(text);
    if (!trimmed.empty() && trimmed.front() == '$') {
        const std::string digits = trimmed.substr(1);
        // Checked up front because std::stoul alone is too lenient: it would read "12G" as 0x12
        // and accept a sign or leading blanks. One to eight digits also keep the value within 32
        // bits; a lone "$" is refused.
        const bool hex = !digits.empty() && digits.size() <= 8
                         && digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        if (!hex)
            throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
        // Going through uint32_t keeps the 32-bit pattern, so values with the top bit set, which
        // ColorToString writes as "$80000000" and up, can be read back.
        return static_cast<TColor>(static_cast<uint32_t>(std::stoul(digits, nullptr, 16)));
    }
    // Text without "$" is left to StrToInt, which also decides what happens to empty or malformed
    // input.
    return StrToInt(trimmed);
}

} // namespace kv
