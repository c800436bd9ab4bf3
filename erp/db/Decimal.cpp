/*
 * Converts between decimal texts, doubles and 64-bit integers that count 10^-scale units, and
 * rounds quotients of such integers. PowerOfTen supplies the factor for a scale and, by raising
 * for scales outside 0 to 18, also guards FormatFixed, RescaleFixed and FixedFromDouble.
 * TryParseFixed checks the scale itself, because it reports failure by returning false. The
 * functions share no state.
 */
#include "erp/db/Decimal.h"

#include "platform/os/Exception.h"

#include <cmath>
#include <limits>

namespace kv::erpdb {

namespace {

// NUMERIC(18, s) holds at most 18 digits.
constexpr int MaxDigits = 18;

bool FitsInt64(TWide value)
{
    return value >= std::numeric_limits<std::int64_t>::min() && value <= std::numeric_limits<std::int64_t>::max();
}

} // namespace

std::int64_t PowerOfTen(int scale)
{
    if (scale < 0 || scale > MaxDigits)
        throw EConvertError("decimal scale " + std::to_string(scale) + " is outside 0 to 18");
    std::int64_t power = 1;
    for (int i = 0; i < scale; ++i)
        power *= 10;
    return power;
}

std::int64_t DivideRounded(TWide numerator, TWide denominator)
{
    if (denominator == 0)
        throw EConvertError("division by zero");
    // Moves the sign into the numerator, so that the remainder test below compares with a positive
    // divisor.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const bool negative = numerator < 0;
    const TWide magnitude = negative ? -numerator : numerator;
    // Integer division drops the fraction, so the magnitude is rounded first and the sign put back
    // afterwards: -7 / 2 gives quotient 3 and remainder 1, and 1 * 2 >= 2 lifts it to 4, hence -4.
    TWide quotient = magnitude / denominator;
    if ((magnitude % denominator) * 2 >= denominator)
        ++quotient;
    const TWide result = negative ? -quotient : quotient;
    if (!FitsInt64(result))
        throw EConvertError("a decimal result is too large");
    return static_cast<std::int64_t>(result);
}

bool TryParseFixed(std::string_view text, int scale, std::int64_t& value)
{
    if (scale < 0 || scale > MaxDigits)
        return false;
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    TWide units = 0;
    int significantDigits = 0;
    int decimals = 0;
    int firstDroppedDigit = -1;
    bool seenPoint = false;
    bool anyDigit = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        anyDigit = true;
        if (seenPoint && decimals == scale) {
            // Only the first digit beyond the scale decides the rounding.
            if (firstDroppedDigit < 0)
                firstDroppedDigit = c - '0';
            continue;
        }
        if (seenPoint)
            ++decimals;
        units = units * 10 + (c - '0');
        // Counting starts at the first nonzero digit, so leading zeros cost nothing: "000123.45"
        // at scale 2 counts five digits. The limit also keeps units far inside 128 bits however
        // long the text is.
        if (units != 0 && ++significantDigits > MaxDigits)
            return false;
    }
    // An empty text, a lone sign or a lone point gets this far without a digit.
    if (!anyDigit)
        return false;
    // Fills up missing decimals, so "3" at scale 2 becomes 300; these zeros count towards the 18
    // digits too.
    for (; decimals < scale; ++decimals) {
        units *= 10;
        if (units != 0 && ++significantDigits > MaxDigits)
            return false;
    }
    // Applied to the magnitude before the sign, so "-0.125" at scale 2 goes from 12 to 13 and ends
    // as -13. At most this gives 10^18, which still fits 64 bits.
    if (firstDroppedDigit >= 5)
        ++units;
    value = static_cast<std::int64_t>(negative ? -units : units);
    return true;
}

std::int64_t ParseFixed(std::string_view text, int scale)
{
    std::int64_t value = 0;
    if (!TryParseFixed(text, scale, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid decimal number");
    return value;
}

std::string FormatFixed(std::int64_t value, int scale)
{
    const std::uint64_t power = static_cast<std::uint64_t>(PowerOfTen(scale));
    // Unsigned, as the magnitude of the smallest int64 does not fit a signed one.
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // Written from the right: the decimals, the point, the whole digits, the sign.
    char text[1 + 20 + 1 + MaxDigits];
    char* const end = text + sizeof text;
    char* at = end;
    std::uint64_t fraction = magnitude % power;
    for (int i = 0; i < scale; ++i, fraction /= 10)
        *--at = static_cast<char>('0' + fraction % 10);
    if (scale > 0)
        *--at = '.';
    std::uint64_t whole = magnitude / power;
    // Runs at least once, so a zero whole part still gets its digit: 5 at scale 2 becomes "0.05".
    do {
        *--at = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (value < 0)
        *--at = '-';
    return std::string(at, end);
}

std::int64_t RescaleFixed(std::int64_t value, int fromScale, int toScale)
{
    if (toScale >= fromScale) {
        // A 64-bit value times at most 10^18 cannot overflow 128 bits, so checking afterwards is
        // enough.
        const TWide result = static_cast<TWide>(value) * PowerOfTen(toScale - fromScale);
        if (!FitsInt64(result))
            throw EConvertError("a decimal result is too large");
        return static_cast<std::int64_t>(result);
    }
    return DivideRounded(value, PowerOfTen(fromScale - toScale));
}

std::int64_t FixedFromDouble(double value, int scale)
{
    // The product can miss the whole count by a hair: 0.29 * 100 comes out just below 29, and
    // llround brings it back to 29.
    const double scaled = value * static_cast<double>(PowerOfTen(scale));
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0) // 2^52
        throw EConvertError("the number " + std::to_string(value) + " cannot be held exactly with "
                            + std::to_string(scale) + " decimals");
    return std::llround(scaled);
}

} // namespace kv::erpdb
