/*
 * Checks the conversions between calendar fields and TDateTime, a count of days whose fraction is
 * the time of day, and the clock functions built on it. Known days and times are encoded and
 * decoded again, impossible ones must be refused, and values beyond the calendar must decode to
 * zeros. The clock test compares Now with Qt's clock in a shifted time zone, which a small guard
 * object sets and takes back.
 */
#include "platform/os/DateTime.h"
#include "platform/os/Exception.h"

#include "common/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <ctime>
#include <optional>

using namespace kv;

TEST(DateTime, EncodesKnownDays)
{
    // Day 0 is 1899-12-30, so 1900-01-01 is 2 and the day before the epoch is -1.
    struct Row { int y, m, d; double value; };
    const Row rows[] = {
        {1899, 12, 30, 0}, {1900, 1, 1, 2}, {1899, 12, 29, -1},
        {2024, 3, 5, 45356}, {1753, 1, 1, -53688}, {9999, 12, 31, 2958465},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(EncodeDate(r.y, r.m, r.d), r.value) << r.y << "-" << r.m << "-" << r.d;
        int y, m, d;
        DecodeDate(r.value, y, m, d);
        // Folds the three fields into one number, 2024-3-5 into 20240305, so a single comparison
        // covers them.
        EXPECT_EQ(y * 10000 + m * 100 + d, r.y * 10000 + r.m * 100 + r.d);
    }
}

TEST(DateTime, RejectsDaysThatDoNotExist)
{
    TDateTime out = 0;
    // 2000 is a leap year because 400 divides it; 1900 is divisible by 100 but not by 400 and has
    // no February 29.
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, out));
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, out));
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, out));
    EXPECT_FALSE(TryEncodeDate(2024, 13, 1, out));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, out));
    EXPECT_THROW(EncodeDate(2024, 4, 31), EConvertError);
}

TEST(DateTime, TimeOfDayRoundTrips)
{
    // Adding the day leaves fewer bits for the fraction. The last millisecond must still decode as
    // 999, neither cut to 998 nor rounded into the next day.
    const TDateTime t = EncodeDate(2024, 1, 31) + EncodeTime(23, 59, 58, 999);
    int h, n, s, ms;
    DecodeTime(t, h, n, s, ms);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(n, 59);
    EXPECT_EQ(s, 58);
    EXPECT_EQ(ms, 999);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(DateTime, DayOfWeekStartsOnSunday)
{
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 3)), 1); // a Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 9)), 7);
    // Day 0, 1899-12-30, was a Saturday.
    EXPECT_EQ(DayOfWeek(0), 7);
}

TEST(DateTime, ValuesOutsideTheCalendarDecodeToZeros)
{
    const TDateTime outside[] = {EncodeDate(1, 1, 1) - 1, EncodeDate(9999, 12, 31) + 1, 1e300, -1e300, NAN};
    for (const TDateTime value : outside) {
        // Starting from -1 proves that DecodeDate writes the zeros itself.
        int y = -1, m = -1, d = -1;
        DecodeDate(value, y, m, d);
        EXPECT_EQ(y * 10000 + m * 100 + d, 0) << value;
    }
    int y, m, d;
    // The last day counts up to its midnight: a fraction of 0.999 still belongs to 9999-12-31,
    // while one whole day more is outside.
    DecodeDate(EncodeDate(9999, 12, 31) + 0.999, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 99991231);
    int h = -1, n = -1, s = -1, ms = -1;
    DecodeTime(INFINITY, h, n, s, ms);
    EXPECT_EQ(h + n + s + ms, 0);
}

namespace {

// The process in a time zone eight hours off UTC while the object lives, so that a universal
// time taken for the local one would show.
class EightHoursEastOfUtc {
public:
    // POSIX writes the offset with the sign reversed, so CST-8 is eight hours ahead of UTC. tzset
    // makes the C library take up the changed variable.
    EightHoursEastOfUtc() : zone_(std::in_place, "TZ", std::string("CST-8")) { tzset(); }
    ~EightHoursEastOfUtc()
    {
        // The guard must end before tzset reads TZ again. As a plain member it would be destroyed
        // only after this body, hence the optional.
        zone_.reset();
        tzset();
    }
    EightHoursEastOfUtc(const EightHoursEastOfUtc&) = delete;
    EightHoursEastOfUtc& operator=(const EightHoursEastOfUtc&) = delete;

private:
    std::optional<ScopedEnv> zone_;
};

} // namespace

TEST(DateTime, NowIsTheLocalDateAndTime)
{
    const EightHoursEastOfUtc zone;
    const auto asDateTime = [](const QDateTime& moment) {
        const QDate day = moment.date();
        const QTime time = moment.time();
        return EncodeDate(day.year(), day.month(), day.day())
               + EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
    };
    // Now is bracketed by two readings of Qt's clock. The millisecond of slack on either side
    // absorbs cut-off fractions and rounding in the doubles.
    const TDateTime before = asDateTime(QDateTime::currentDateTime());
    const TDateTime now = Now();
    const TDateTime after = asDateTime(QDateTime::currentDateTime());
    const TDateTime oneMillisecond = EncodeTime(0, 0, 0, 1);
    EXPECT_GE(now, before - oneMillisecond);
    EXPECT_LE(now, after + oneMillisecond);

    const TDateTime today = Date();
    EXPECT_EQ(today, std::trunc(today));
    // Date is read first, so the comparison holds even when midnight passes between the two calls.
    EXPECT_LE(today, Now());
    const TDateTime time = Time();
    EXPECT_GE(time, 0);
    EXPECT_LT(time, 1);
}
