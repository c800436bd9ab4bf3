#pragma once
// TDateTime: days since 1899-12-30 as a double; the fraction is the time of day. For dates
// before the epoch the fraction still counts forward from midnight of the day (-1.25 is
// 1899-12-29 06:00), as on the original platform.
#include <cstdint>

namespace kv {

using TDateTime = double;

/// Whether year, month and day name a real day of years 1 to 9999.
bool IsValidDate(int year, int month, int day);
bool IsLeapYear(int year);
/// Days of a month; 0 for a month outside 1..12.
int DaysInAMonth(int year, int month);

/// The day's value; raises EConvertError for an invalid date.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
/// The time of day as a fraction; raises EConvertError for an invalid time.
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& result);

/// Year, month and day; all 0 for a value outside the years 1 to 9999.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
/// The time of day; all 0 for a value that is not a number.
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond);
/// 1 for Sunday up to 7 for Saturday.
int DayOfWeek(TDateTime value);

/// The current local date and time, the date alone, the time alone.
TDateTime Now();
TDateTime Date();
TDateTime Time();

} // namespace kv
