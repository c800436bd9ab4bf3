#pragma once
// Exact decimal numbers held as integers: an N2 value (NUMERIC(18,2): amounts, quantities, hours)
// is a count of hundredths, an N6 value (NUMERIC(18,6): rates, unit costs) a count of
// millionths. Products and quotients are formed on 128-bit integers and rounded once, half away
// from zero, so no binary fraction ever decides a rounding.
#include <cstdint>
#include <string>
#include <string_view>

namespace kv::erpdb {

/// Decimals of an N2 and of an N6 column.
inline constexpr int AmountScale = 2;
inline constexpr int RateScale = 6;

/// An intermediate product of fixed-point values.
using TWide = __int128;

/// 10 to the power scale (scale 0 to 18).
std::int64_t PowerOfTen(int scale);

/// numerator / denominator rounded half away from zero. Raises EConvertError when the
/// denominator is 0 or the quotient does not fit 64 bits.
std::int64_t DivideRounded(TWide numerator, TWide denominator);

/// Reads a plain decimal number ("-12.5", "3", ".25", "+0.125") as a count of 10^-scale units,
/// rounding further decimals half away from zero. False for anything else (blanks, exponents,
/// thousands separators, an empty text) and for values beyond 18 digits.
bool TryParseFixed(std::string_view text, int scale, std::int64_t& value);
/// As TryParseFixed; raises EConvertError "'<text>' is not a valid decimal number" instead.
std::int64_t ParseFixed(std::string_view text, int scale);

/// The value with exactly scale decimals: FormatFixed(-1250, 2) is "-12.50".
std::string FormatFixed(std::int64_t value, int scale);

/// The value re-expressed with another number of decimals, rounded half away from zero.
std::int64_t RescaleFixed(std::int64_t value, int fromScale, int toScale);

/// A binary double rounded to the nearest count of 10^-scale units. Exact for every double that
/// is the nearest to such a count of magnitude below 2^52 (what a database returns for a stored
/// N2 or N6 value); raises EConvertError beyond that range or for a value that is not finite.
std::int64_t FixedFromDouble(double value, int scale);

} // namespace kv::erpdb
