#pragma once
// The platform's text helpers. Texts are UTF-8; the ASCII-only functions leave every other byte
// as it stands, the Ansi... functions work on whole Unicode characters.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

/// The text without leading and trailing blanks and control characters (bytes up to ' ').
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

/// ASCII letters upper- or lower-cased; every other byte unchanged.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
/// Every letter upper- or lower-cased by the Unicode rules (the text is UTF-8).
std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);

/// Whether two texts are equal ignoring ASCII case.
bool SameText(std::string_view a, std::string_view b);
/// Ordering ignoring ASCII case: negative, 0 or positive as a sorts before, with or after b.
int CompareText(std::string_view a, std::string_view b);
/// Whether text begins / ends with sub, ignoring ASCII case.
bool StartsText(std::string_view sub, std::string_view text);
bool EndsText(std::string_view sub, std::string_view text);

std::string IntToStr(int64_t value);
/// Reads a decimal integer: leading blanks, an optional sign, digits, nothing after them.
/// Raises EConvertError "'<text>' is not a valid integer value" when it cannot.
int StrToInt(std::string_view text);
int64_t StrToInt64(std::string_view text);
/// As StrToInt, with defaultValue instead of the error.
int StrToIntDef(std::string_view text, int defaultValue);
/// As StrToInt; false (result untouched) instead of the error.
bool TryStrToInt(std::string_view text, int& result);
bool TryStrToInt64(std::string_view text, int64_t& result);

/// The shortest text of up to 15 significant digits that reads back as the value, with the
/// format settings' DecimalSeparator ("1.5", "0.1", "1E20", "-2.5E-7").
std::string FloatToStr(double value);
/// Reads a number written with the format settings' DecimalSeparator (blanks around it allowed,
/// an exponent allowed, nothing else); raises EConvertError
/// "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text);
bool TryStrToFloat(std::string_view text, double& result);

/// Replacement flags of StringReplace, combined with "|".
using TReplaceFlags = unsigned;
inline constexpr TReplaceFlags rfReplaceAll = 1;
inline constexpr TReplaceFlags rfIgnoreCase = 2;
/// The text with the first (or, with rfReplaceAll, every) occurrence of oldPattern replaced by
/// newPattern, searching left to right past each replacement; rfIgnoreCase matches ASCII case
/// insensitively. An empty oldPattern replaces nothing.
std::string StringReplace(std::string_view text, std::string_view oldPattern,
                          std::string_view newPattern, TReplaceFlags flags);

/// The text in single quotes, quotes inside it doubled: O'Neil -> 'O''Neil'.
std::string QuotedStr(std::string_view text);

/// printf-style formatting into a string; numbers always with "." (the C locale's rules).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace kv
