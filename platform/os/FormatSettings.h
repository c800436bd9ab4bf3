#pragma once
// The process-wide date, time and number format settings, and the date and time texts made and
// read with them. In a format, "/" stands for DateSeparator and ":" for TimeSeparator.
#include "platform/os/DateTime.h"

#include <array>
#include <string>
#include <string_view>

namespace kv {

struct TFormatSettings {
    char DateSeparator = '/';
    char TimeSeparator = ':';
    char DecimalSeparator = '.';
    std::string ShortDateFormat = "yyyy/mm/dd";
    std::string LongDateFormat = "dddd, mmmm d, yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames{"January", "February", "March", "April",
                                               "May", "June", "July", "August", "September",
                                               "October", "November", "December"};
    /// Sunday first.
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames{"Sunday", "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    /// Two-digit years read as the year within this many years before the current one, or
    /// after it (50: in 2026, "30" is 2030 and "80" is 1980). 0 puts them in the current century.
    int TwoDigitYearCenturyWindow = 50;
};

/// The settings in force. Start-up values: LocaleFormatSettings().
const TFormatSettings& FormatSettings();
/// Replaces the settings in force (tests pin them this way).
void SetFormatSettings(const TFormatSettings& settings);
/// The built-in defaults with the date separator of the user's locale.
TFormatSettings LocaleFormatSettings();

/// The value written by the format's specifiers, case-insensitive: c, d, dd, ddd, dddd, ddddd
/// (short date), dddddd (long date), m, mm, mmm, mmmm (m right after an hour specifier means
/// minutes), yy, yyyy, h, hh, n, nn, s, ss, z, zzz, t (short time), tt (long time), am/pm, a/p,
/// ampm, "/" the date separator, ":" the time separator, text in '...' or "..." as it stands.
/// Any other character is copied. An empty format means "c". A value outside the years 1 to
/// 9999 raises EConvertError "Invalid date value <value>".
std::string FormatDateTime(std::string_view format, TDateTime value);
std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings);
/// The date in ShortDateFormat, the time in LongTimeFormat; the date and time leaves the time
/// out at midnight.
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value);

/// Reads a date of two or three numbers separated by DateSeparator, in the order of
/// ShortDateFormat (year, month and day as the first of "y", "m", "d" appears); two numbers are
/// month and day (or day and month) of the current year; two-digit years follow
/// TwoDigitYearCenturyWindow. Blanks around the numbers are allowed.
bool TryStrToDate(std::string_view text, TDateTime& result);
/// As TryStrToDate; raises EConvertError "'<text>' is not a valid date".
TDateTime StrToDate(std::string_view text);
/// Reads hours and minutes, optional seconds and milliseconds ("10:20", "10:20:30.250") separated
/// by TimeSeparator, with an optional AM/PM marker (TimeAMString/TimePMString, "AM", "PM").
bool TryStrToTime(std::string_view text, TDateTime& result);
/// As TryStrToTime; raises EConvertError "'<text>' is not a valid time".
TDateTime StrToTime(std::string_view text);
/// A date, a time, or a date followed by a blank and a time.
bool TryStrToDateTime(std::string_view text, TDateTime& result);
/// As TryStrToDateTime; raises EConvertError "'<text>' is not a valid date and time".
TDateTime StrToDateTime(std::string_view text);

} // namespace kv
