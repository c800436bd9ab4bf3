// Exact decimals: the rounding every amount of the cost run goes through.
#include "erp/db/Decimal.h"

#include "platform/os/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace kv::erpdb {
namespace {

// An exact half moves away from zero, so 5/2 gives 3 and -5/2 gives -3. The sign follows from both
// operands, which is why 5/-2 gives -3 as well.
TEST(Decimal, DivisionRoundsHalfAwayFromZero)
{
    struct Case {
        const char* name;
        TWide numerator;
        TWide denominator;
        std::int64_t quotient;
    };
    // The wide case divides 2^80 + 2^70 by 2^71, which is 512.5 and rounds to 513. It fails if the
    // numerator is narrowed to 64 bits before the division.
    const std::vector<Case> cases = {
        {"exact", 10, 2, 5},
        {"half rounds up", 5, 2, 3},
        {"negative half rounds down", -5, 2, -3},
        {"negative denominator", 5, -2, -3},
        {"both negative", -5, -2, 3},
        {"below half", 4, 3, 1},
        {"above half", 5, 3, 2},
        {"negative below half", -4, 3, -1},
        {"one third of a cent", 1, 3, 0},
        {"a half from a product beyond 64 bits", (TWide(1) << 80) + (TWide(1) << 70), TWide(1) << 71, 513},
        {"zero", 0, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DivideRounded(c.numerator, c.denominator), c.quotient);
    }
}

TEST(Decimal, DivisionRefusesZeroAndOverflow)
{
    EXPECT_THROW(DivideRounded(1, 0), EConvertError);
    // The quotient 2^70 does not fit the 64-bit result, so the division must throw instead of
    // cutting off the high bits.
    EXPECT_THROW(DivideRounded(TWide(1) << 70, 1), EConvertError);
}

TEST(Decimal, ParsingTexts)
{
    struct Case {
        const char* text;
        int scale;
        bool valid;
        std::int64_t value;
    };
    // The scale is the number of decimals kept: "12" at scale 2 becomes 1200. Rounding looks at
    // the whole text once, so 0.12499999 gives 12, where rounding digit by digit would reach 13.
    // The limit is eighteen digits, not 64 bits: 10^16 at scale 2 would be 10^18, which fits an
    // int64 but is refused. Leading zeros do not count towards it.
    const std::vector<Case> cases = {
        {"12.34", 2, true, 1234},
        {"12", 2, true, 1200},
        {"-0.5", 2, true, -50},
        {"+3.1", 2, true, 310},
        {".25", 2, true, 25},
        {"7.", 2, true, 700},
        {"0.125", 2, true, 13},
        {"-0.125", 2, true, -13},
        {"0.12499999", 2, true, 12},
        {"2.675", 2, true, 268},
        {"50", 6, true, 50000000},
        {"999999999999999999", 0, true, 999999999999999999},
        {"9999999999999999.99", 2, true, 999999999999999999},
        {"0000000000000000000001", 2, true, 100},
        {"10000000000000000000", 0, false, 0},
        {"10000000000000000", 2, false, 0},
        {"", 2, false, 0},
        {"-", 2, false, 0},
        {".", 2, false, 0},
        {" 1", 2, false, 0},
        {"1 ", 2, false, 0},
        {"1e3", 2, false, 0},
        {"1,000", 2, false, 0},
        {"1.2.3", 2, false, 0},
        {"--1", 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::int64_t value = 0;
        ASSERT_EQ(TryParseFixed(c.text, c.scale, value), c.valid);
        // The value is compared for accepted texts only; what a refused text leaves in it is not
        // fixed here.
        if (c.valid) {
            EXPECT_EQ(value, c.value);
        }
    }
    EXPECT_THROW(ParseFixed("abc", 2), EConvertError);
}

TEST(Decimal, FormattingKeepsEveryDecimal)
{
    EXPECT_EQ(FormatFixed(-1250, 2), "-12.50");
    EXPECT_EQ(FormatFixed(5, 2), "0.05");
    // The whole part of -5 at scale 2 is 0 and has no sign of its own, so the minus must be
    // written separately.
    EXPECT_EQ(FormatFixed(-5, 2), "-0.05");
    EXPECT_EQ(FormatFixed(0, 6), "0.000000");
    EXPECT_EQ(FormatFixed(42, 0), "42");
    // INT64_MIN has no positive counterpart in 64 bits, so its digits cannot come from a plain
    // negation.
    EXPECT_EQ(FormatFixed(INT64_MIN, 2), "-92233720368547758.08");
    // The last value has eighteen nines, the longest number that parsing accepts.
    for (const std::int64_t value : {0LL, 1LL, -1LL, 123456789012LL, -999999999999999999LL})
        EXPECT_EQ(ParseFixed(FormatFixed(value, 6), 6), value) << value;
}

TEST(Decimal, FormattingTable)
{
    const struct {
        std::int64_t value;
        int scale;
        const char* text;
    } cases[] = {
        {0, 0, "0"},
        {0, 2, "0.00"},
        {-1, 0, "-1"},
        {7, 1, "0.7"},
        {-70, 1, "-7.0"},
        {100, 2, "1.00"},
        {-99, 2, "-0.99"},
        {1000001, 6, "1.000001"},
        {-1000000, 6, "-1.000000"},
        {INT64_MAX, 0, "9223372036854775807"},
        {INT64_MAX, 2, "92233720368547758.07"},
        {INT64_MIN, 0, "-9223372036854775808"},
        {INT64_MIN, 6, "-9223372036854.775808"},
        {1, 18, "0.000000000000000001"},
        {INT64_MIN, 18, "-9.223372036854775808"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.scale), c.text) << c.value << " scale " << c.scale;
    // Scale 18 still works in the table above; 10^19 would no longer fit a signed 64-bit integer.
    EXPECT_THROW(FormatFixed(1, 19), EConvertError);
}

TEST(Decimal, Rescaling)
{
    EXPECT_EQ(RescaleFixed(33333333, 6, 2), 3333);
    // 5000 at scale 6 is 0.005, an exact half cent, and goes away from zero to 1. Widening, as in
    // the last two checks, multiplies instead and can overflow.
    EXPECT_EQ(RescaleFixed(5000, 6, 2), 1);
    EXPECT_EQ(RescaleFixed(-5000, 6, 2), -1);
    EXPECT_EQ(RescaleFixed(12, 2, 6), 120000);
    EXPECT_THROW(RescaleFixed(INT64_MAX / 10, 0, 2), EConvertError);
}

TEST(Decimal, DoublesFromTheDatabaseComeBackExact)
{
    // 0.1 + 0.2 is 0.30000000000000004 in binary; the cents are still 30.
    EXPECT_EQ(FixedFromDouble(0.1 + 0.2, 2), 30);
    EXPECT_EQ(FixedFromDouble(1234567890.12, 2), 123456789012);
    EXPECT_EQ(FixedFromDouble(-0.07, 2), -7);
    EXPECT_EQ(FixedFromDouble(33.333333, 6), 33333333);
    // 10^15 with two decimals would be 10^17. That fits 64 bits but lies beyond 2^53, above which
    // a double no longer holds every whole number, so it is refused.
    EXPECT_THROW(FixedFromDouble(1e15, 2), EConvertError);
    EXPECT_THROW(FixedFromDouble(std::numeric_limits<double>::quiet_NaN(), 2), EConvertError);
}

} // namespace
} // namespace kv::erpdb
