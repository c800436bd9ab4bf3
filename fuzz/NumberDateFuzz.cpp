// The number and date parsers on any text: the platform's integer, float, date and time
// readers under several format settings, and the client's date styles. The first byte chooses
// the format settings, the second the client's date style and date unit; the rest is three
// lines: the text, the separator of the date style, and an amount of units. Every value read
// must be written and read back to itself.
#include "fuzz/FuzzSupport.h"

#include "platform/os/Exception.h"
#include "platform/os/FormatSettings.h"
#include "platform/os/StrUtils.h"
#include "support/LibStrs.h"

#include <cmath>

using namespace kv;

namespace {

// Spreads one byte over the settings: bits 0-1 pick the date order, bits 2-3 the separator, and
// 0x10, 0x20 and 0x40 the decimal separator, the century window and the AM/PM texts; 0x80 changes
// nothing. For example 0x15 (21) gives 21 % 4 = 1, "mm/dd/yyyy", 21 / 4 % 4 = 1, '-', and a
// decimal comma.
TFormatSettings SettingsFor(unsigned char choice)
{
    static const char* const Orders[] = {"yyyy/mm/dd", "mm/dd/yyyy", "dd/mm/yyyy", "d/m/yyyy"};
    static const char DateSeparators[] = {'/', '-', '.', '/'};
    TFormatSettings settings;
    settings.ShortDateFormat = Orders[choice % 4];
    settings.DateSeparator = DateSeparators[choice / 4 % 4];
    settings.DecimalSeparator = choice & 0x10 ? ',' : '.';
    settings.TwoDigitYearCenturyWindow = choice & 0x20 ? 0 : 50;
    settings.TimeAMString = choice & 0x40 ? "上午" : "AM";
    settings.TimePMString = choice & 0x40 ? "下午" : "PM";
    return settings;
}

// Takes the 64-bit reader as the reference: the 32-bit one must accept exactly the texts whose
// value fits an int. "2147483648" fits only the wide type, so TryStrToInt has to refuse it.
void CheckIntegers(const std::string& text)
{
    int64_t wide = 0;
    const bool isInt64 = TryStrToInt64(text, wide);
    if (isInt64) {
        int64_t again = 0;
        // Values are compared, not texts, so a spelling that IntToStr would not produce is still
        // allowed.
        if (!TryStrToInt64(IntToStr(wide), again) || again != wide)
            kvfuzz::Fail("integer " + kvfuzz::Escaped(text) + " does not read back from " + IntToStr(wide));
    }
    int narrow = 0;
    const bool isInt = TryStrToInt(text, narrow);
    if (isInt != (isInt64 && wide >= INT32_MIN && wide <= INT32_MAX) || (isInt && narrow != wide))
        kvfuzz::Fail("TryStrToInt and TryStrToInt64 disagree on " + kvfuzz::Escaped(text));
}

void CheckFloat(const std::string& text)
{
    double value = 0;
    if (!TryStrToFloat(text, value))
        return;
    // A text whose value overflows a double has to be refused, not read as infinity.
    if (!std::isfinite(value))
        kvfuzz::Fail("float " + kvfuzz::Escaped(text) + " read as " + FloatToStr(value));
    const std::string written = FloatToStr(value);
    double again = 0;
    // The two writings are compared instead of the two doubles: digits lost in the first writing
    // are tolerated as long as the second gives the same text.
    if (!TryStrToFloat(written, again) || FloatToStr(again) != written)
        kvfuzz::Fail("float " + kvfuzz::Escaped(text) + " written as " + kvfuzz::Escaped(written)
                     + " does not read back");
    // The result is dropped; the call only has to return, since an exception would escape to the
    // fuzzer.
    StrToFloatDefault(text, 0);
}

// Hours, minutes, seconds and milliseconds with the settings' separators.
std::string FullTime(TDateTime value)
{
    // The decimal separator comes from the settings in force, so with ',' and ':' between the
    // parts, a quarter second after 13:05:09 is written as 13:05:09,250.
    return FormatDateTime("hh:nn:ss", value) + FormatSettings().DecimalSeparator + FormatDateTime("zzz", value);
}

void CheckDateAndTime(const std::string& text)
{
    TDateTime value = 0;
    if (TryStrToDate(text, value)) {
        TDateTime again = 0;
        const std::string written = DateToStr(value);
        if (!TryStrToDate(written, again) || again != value)
            kvfuzz::Fail("date " + kvfuzz::Escaped(text) + " written as " + kvfuzz::Escaped(written)
                         + " does not read back");
    }
    if (TryStrToTime(text, value)) {
        TDateTime again = 0;
        const std::string written = FullTime(value);
        // A time alone is a fraction of a day, hence the range from 0 up to but not including 1.
        if (value < 0 || value >= 1 || !TryStrToTime(written, again) || again != value)
            kvfuzz::Fail("time " + kvfuzz::Escaped(text) + " written as " + kvfuzz::Escaped(written)
                         + " does not read back");
    }
    if (TryStrToDateTime(text, value)) {
        TDateTime again = 0;
        const std::string written = DateToStr(value) + " " + FullTime(value);
        if (!TryStrToDateTime(written, again) || again != value)
            kvfuzz::Fail("date and time " + kvfuzz::Escaped(text) + " written as " + kvfuzz::Escaped(written)
                         + " does not read back");
        // The input serves here as the format pattern too, so the formatter meets arbitrary
        // patterns.
        try {
            FormatDateTime(text, value);
        } catch (const EConvertError&) {
            kvfuzz::Fail("a date read from " + kvfuzz::Escaped(text) + " cannot be written");
        }
    }
}

// A separator that the numbers of a date style cannot contain, so that a written date reads back.
bool SeparatesNumbers(const std::string& separator)
{
    // One byte only, so "/" passes while "//" and a multi-byte character fail. The unsigned cast
    // keeps bytes from 0x80 up from comparing as negative.
    return separator.size() == 1 && separator.find_first_of("0123456789+- \t\r\n") == std::string::npos
           && static_cast<unsigned char>(separator[0]) > ' ';
}

void CheckDateStyles(const std::string& text, int style, const std::string& separator)
{
    const TDateTime value = ParseDateByType(text, style, separator);
    // Zero is the parser's answer for no date, so nothing is left to check.
    if (value == 0)
        return;
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    if (year == 0)
        kvfuzz::Fail("date style " + std::to_string(style) + " read " + kvfuzz::Escaped(text) + " as no date");
    // Only the writing back is skipped here; the text has already been parsed and its year
    // checked. Styles 4 to 6 are left out for years up to 1911.
    if (!SeparatesNumbers(separator) || (style >= 4 && year <= 1911))
        return;
    const std::string written = FormatDateByType(style, separator, value);
    if (ParseDateByType(written, style, separator) != value)
        kvfuzz::Fail("date style " + std::to_string(style) + " read " + kvfuzz::Escaped(text) + " and wrote "
                     + kvfuzz::Escaped(written) + ", which does not read back");
    FormatYearMonthByType(style, separator, value);
}

void CheckCompactDates(const std::string& text, const std::string& unit, int amount)
{
    const TDateTime value = YMDToDate(text);
    // The text itself must come back, not just the same date, so YMDToDate may accept one spelling
    // per date only.
    if (value != 0 && FormatDateByType(1, "", value) != text)
        kvfuzz::Fail("compact date " + kvfuzz::Escaped(text) + " reads as " + FormatDateByType(1, "", value));
    IsValidYMD(text);
    const std::string moved = DateAdd(Variant(text), unit, amount);
    // An empty result counts as a refusal; whatever else DateAdd returns must again be a compact
    // date, however large or negative the amount.
    if (!moved.empty() && YMDToDate(moved) == 0)
        kvfuzz::Fail("DateAdd of " + kvfuzz::Escaped(text) + " gave " + kvfuzz::Escaped(moved));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Without the unsigned casts, a byte from 0x80 up could turn negative and index before the
    // start of the tables.
    const auto settingsChoice = static_cast<unsigned char>(input[0]);
    const auto styleChoice = static_cast<unsigned char>(input[1]);
    const std::vector<std::string> fields = kvfuzz::Fields(input.substr(2), 3);
    const std::string& text = fields[0];

    // The settings are shared by the parsers and writers below, so they are replaced before the
    // first check and nothing carries over from the previous input.
    SetFormatSettings(SettingsFor(settingsChoice));
    CheckIntegers(text);
    CheckFloat(text);
    CheckDateAndTime(text);
    CheckDateStyles(text, styleChoice % 7, fields[1]);
    static const char* const Units[] = {"D", "m", "Y", "W"};
    // The style took the remainder by 7, the unit takes the quotient: 17 gives style 3 and 17 / 7
    // = 2, "Y". An unreadable amount counts as 1.
    CheckCompactDates(text, Units[styleChoice / 7 % 4], StrToIntDef(fields[2], 1));
    return 0;
}
