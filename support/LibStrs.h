#pragma once
// Free helpers used all over the client: the separator-delimited texts conditions, options and
// plans travel in; the ERP's five date styles (two of them in Republic of China years); date
// arithmetic on "YYYYMMDD" texts; narrow/wide conversion of texts and variant arrays through a
// code page; and a few small helpers. Nothing here raises on bad input: a text that is not a
// number or a date, a style or unit out of range give the empty or default result. Only the two
// variant conversions write to a log (the named log "libstrs").
//
// Texts are UTF-8. Separator searches work on whole characters by construction: no byte of a
// multi-byte UTF-8 character can match an ASCII separator, and a multi-byte separator can only
// match at a character boundary, so the second half of a double-byte character is never taken
// for a separator. Widths and positions count characters.
#include "platform/ole/Variant.h"
#include "platform/os/DateTime.h"

#include <string>
#include <string_view>

namespace kv {

/// The text with pad characters appended up to `width` characters; a text as long or longer
/// is returned unchanged.
std::string PadRight(std::string_view text, int width, char pad = ' ');

/// Field number `index` (from 1) of a text cut by the separator; empty when the text has fewer
/// fields or index < 1. An empty separator leaves the whole text as one field.
std::string GetField(std::string_view text, std::string_view separator, int index);
/// 0 for an empty text, else the number of separators + 1.
int CountFields(std::string_view text, std::string_view separator);
/// The text before the first separator, leaving what follows it in `text`; without a separator
/// the whole text, leaving `text` empty.
std::string SplitFirst(std::string& text, std::string_view separator);

/// The date in one of the date styles, joined by the first character of `separator` (nothing
/// when it is empty):
///   1 year/month/day "%.4d%s%.2d%s%.2d"    2 month/day/year "%.2d%s%.2d%s%.4d"
///   3 day/month/year "%.2d%s%.2d%s%.4d"    4 (year - 1911)/month/day "%.2d%s%.2d%s%.2d"
///   5 (year - 1911)/month/day "%.3d%s%.2d%s%.2d"
/// Empty for the date 0, a value that is no date, or a style outside 1 to 5.
std::string FormatDateByType(int style, std::string_view separator, TDateTime date);
/// Year and month in the style's order: "%.4d%s%.2d" (1), month and year "%.2d%s%.4d" (2, 3),
/// "%.2d%s%.2d" (4) and "%.3d%s%.2d" (5) in Republic of China years. Same empty cases.
std::string FormatYearMonthByType(int style, std::string_view separator, TDateTime date);
/// Reads three numbers cut by the whole separator text in the style's order; a day beyond the
/// end of the month runs on into the next ("2024/02/30" is 1 March 2024). 0 when the text
/// cannot be read: a missing, non-numeric or non-positive part, an invalid year or month (a
/// year beyond 9999, Republic of China years included), a style outside 1 to 5.
TDateTime ParseDateByType(std::string_view text, int style, std::string_view separator);
/// The date of eight digits "YYYYMMDD"; 0 unless year, month and day are non-zero and form a
/// real date.
TDateTime YMDToDate(std::string_view text);
/// True for an empty text, or for eight digits forming a real date from "17530101" to
/// "99991231".
bool IsValidYMD(std::string_view text);

/// A copy of the chosen value.
Variant IIfVariant(bool condition, const Variant& ifTrue, const Variant& ifFalse);
/// True for an empty or a null variant.
bool IsEmptyOrNull(const Variant& value);

/// The start date moved by `amount` units, as "yyyymmdd". The start is a "YYYYMMDD" text (narrow
/// or wide) or a date value. Units, in any case: "D" days, "M" months, "Y" years; months and
/// years keep the day, reduced to the last day of a shorter month (31 January + 1 month is the
/// end of February). Empty for another kind of value, a start that is no date, another unit,
/// or a result outside the years 1 to 9999.
std::string DateAdd(const Variant& value, std::string_view unit, int amount);

/// Replaces the leftmost occurrence of oldText by newText and searches again until none is left,
/// so that occurrences made by joining the neighbours of a replacement are replaced too
/// ("aabb" without "ab" is empty). When newText contains oldText, each occurrence present
/// before is replaced once instead ("aa" with "a" -> "ba" is "baba"). Nothing is replaced when
/// the two are equal ignoring case or oldText is empty. The result is trimmed when asked.
///
/// Unlike the original, the repeat has a bound. Joins can go on for ever ("aab" with "ab" ->
/// "bbaa": every replacement makes a new "ab") or double the text with every character ("ab"
/// -> "bba" turns n "a"s and a "b" into 2^n "b"s and the "a"s), and no simple rule tells the
/// repeats that end from those that do not. So the repeat is given up once its replacements
/// would write more than sixteen times the length of the text with each occurrence replaced
/// once (at least 1 MiB), and the result is then that once-replaced text, as when newText
/// contains oldText ("aab" with "ab" -> "bbaa" gives "abbaa"). A repeat without joins, and
/// every repeat that ends within the bound, gives the full result; the time taken is bounded
/// by the text, the bound and the length of oldText.
std::string ReplaceAllText(std::string_view text, std::string_view oldText, std::string_view newText,
                           bool trim);

/// The days of the month; 0 for a month outside 1 to 12.
int DaysInMonth(int year, int month);
/// The temporary folder in its long form (links resolved), ending with "/".
std::string GetLongTempPath();
/// True only for the exact text "127.0.0.1".
bool IsLocalHost(std::string_view address);

/// The wide text as narrow text after a trip through the code page: each character the code
/// page cannot hold becomes "?". A code page the runtime does not know converts without loss.
std::string WideToAnsi(std::u16string_view text, int codePage);
/// The narrow text as wide text after a trip through the code page, with the same rules.
std::u16string AnsiToWide(std::string_view text, int codePage);

/// A copy of the value with its texts made narrow through the code page (WideToAnsi): a scalar
/// text; in a one-dimensional array every wide element, arrays inside it walked the same way;
/// in a two-dimensional array every wide cell. Other values stay as they are. A failure is
/// written to the log "libstrs" ("LINE[2735] " + message) and the copy is returned.
Variant VariantWideToAnsi(const Variant& value, int codePage);
/// The same walk making texts wide through the code page (AnsiToWide): a scalar text, and inside
/// arrays every text element, narrow or wide. Failures are logged as "LINE[115] " + message.
Variant VariantAnsiToWide(const Variant& value, int codePage);

/// prefix, #3, the count of element 0, #3, then each of the elements 1 to count as text
/// followed by #3: prefix P and (2, A, B) give P␃2␃A␃B␃. Empty when the value is not such an
/// array (no count, a count beyond the elements, an element that has no text).
std::u16string PackFields(std::string_view prefix, const Variant& items);

/// The text assigned to a masked edit with `mask`, the edit's mask then changed to `newMask`:
/// the edit's resulting Text. With an empty new mask this drops the literals of a mask that
/// keeps them ("2024/03/05" with "9999/99/99;1;_" gives "20240305").
std::string FormatWithMask(std::string_view text, std::string_view mask, std::string_view newMask);

/// The caption of a message dialog's button by its exact name ("Yes" -> "是(&Y)", "OK" -> "确定",
/// ...); any other name is returned unchanged.
std::string DialogButtonCaption(std::string_view name);

/// The number the text spells: an optional sign, digits with an optional point and decimals,
/// an optional exponent, and nothing else; `defaultValue` otherwise ("1,5" is no number).
double StrToFloatDefault(std::string_view text, double defaultValue);

} // namespace kv
