/*
 * Converts between calendar dates, clock times and TDateTime day counts, and reads the local
 * clock. Encoding checks its fields before computing a number, while decoding splits a value at
 * its truncated whole part. The Try functions answer bad input with false, and the plain encoders
 * build on them to throw EConvertError. Now adds the results of the two encoders, and Date and
 * Time are cut out of it.
 */
#include "platform/os/DateTime.h"

#include "platform/os/Exception.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace kv {
namespace {

constexpr double kMsPerDay = 86400000.0;
constexpr double kFirstDay = -693593;     // 0001-01-01
constexpr double kDayAfterLast = 2958466; // 10000-01-01

// Days from 1899-12-30 to the given civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so a leap day falls at the end of its year and the month
    // formula needs no leap test. 1970-01-01 becomes year 1969 with era 4, yoe 369, doy 306 and
    // doe 135080, and the result is 584388 + 135080 - 719468 + 25569 = 25569.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    constexpr int64_t kUnixToEpoch = 25569; // 1970-01-01 is day 25569
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + kUnixToEpoch;
}

void civilFromDays(int64_t days, int& year, int& month, int& day)
{
    const int64_t z = days - 25569 + 719468;
    // Integer division rounds toward zero; the shift by 146096 makes it round down for negative z,
    // which keeps doe within 0..146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

} // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInAMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1
           && day <= DaysInAMonth(year, month);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    if (!IsValidDate(year, month, day))
        return false;
    result = static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month),
                                               static_cast<unsigned>(day)));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError("Invalid argument to date encode");
    return result;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59
        || millisecond < 0 || millisecond > 999)
        return false;
    // 06:00 gives 21600000 / 86400000 = 0.25. Since hour 24 is refused above, the result stays
    // below 1.
    result = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / kMsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
    TDateTime result = 0;
    if (!TryEncodeTime(hour, minute, second, millisecond, result))
        throw EConvertError("Invalid argument to time encode");
    return result;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    // Truncation moves toward zero, so -693593.75 still belongs to the first day; hence the
    // exclusive bound one day lower. The range test is negated so that NaN, which fails both
    // comparisons, also ends in the zeros.
    if (!(value > kFirstDay - 1 && value < kDayAfterLast)) {
        year = month = day = 0;
        return;
    }
    civilFromDays(static_cast<int64_t>(std::trunc(value)), year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond)
{
    if (!std::isfinite(value)) {
        hour = minute = second = millisecond = 0;
        return;
    }
    const double fraction = std::fabs(value - std::trunc(value));
    auto ms = static_cast<int64_t>(std::llround(fraction * kMsPerDay));
    // Rounding can reach the full 86400000 ms just before midnight. The date is decoded separately
    // and cannot move on from here, so the time stops at 23:59:59.999.
    if (ms >= static_cast<int64_t>(kMsPerDay))
        ms = static_cast<int64_t>(kMsPerDay) - 1;
    millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    second = static_cast<int>(ms % 60);
    ms /= 60;
    minute = static_cast<int>(ms % 60);
    hour = static_cast<int>(ms / 60);
}

int DayOfWeek(TDateTime value)
{
    // 1899-12-30 was a Saturday.
    const int64_t days = static_cast<int64_t>(std::trunc(value));
    // The first remainder can be negative before the epoch; adding 7 and reducing again brings it
    // to 0..6. Day 0 gives 6 + 1 = 7, Saturday, and day -1 gives 5 + 1 = 6, Friday.
    return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

TDateTime Now()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)
           + EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, ms);
}

TDateTime Date()
{
    return std::trunc(Now());
}

TDateTime Time()
{
    const TDateTime now = Now();
    return now - std::trunc(now);
}

} // namespace kv
