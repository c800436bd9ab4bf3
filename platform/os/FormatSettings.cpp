/*
 * Turns TDateTime values into text by a format string and reads such texts back, guided by a
 * shared set of format settings. For output, a DateTimeWriter decodes the value once and then
 * walks the format, expanding nested formats from the settings. For input, scanDate and scanTime
 * pull numbers and separators from a Scanner and leave the range checks to the encoders. The
 * TryStrTo functions also demand that the whole text is used up, and their StrTo partners turn
 * false into EConvertError. Calls without a settings argument use the shared settings in force at
 * that moment.
 */
#include "platform/os/FormatSettings.h"

#include "platform/os/Exception.h"
#include "platform/os/StrUtils.h"
#include "platform/os/SysInfo.h"

#include <cstdio>

namespace kv {
namespace {

TFormatSettings& current()
{
    // Built on first use, which avoids depending on the order in which static objects of different
    // source files are set up.
    static TFormatSettings settings = LocaleFormatSettings();
    return settings;
}

char upper(char c)
{
    // Only ASCII letters change, so the bytes of multi-byte UTF-8 characters in a format stay
    // intact.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string number(int value, int digits)
{
    char buffer[16];
    // digits is a minimum width, not a limit: 7 with 2 digits gives "07", while 12 with 1 digit
    // still gives "12".
    std::snprintf(buffer, sizeof buffer, "%0*d", digits, value);
    return buffer;
}

// Writes a value with a format of the platform's specifiers. Nested formats (the short date in
// "ddddd", the time formats in "t" and "c") are expanded two levels deep at most, so that a
// format naming itself cannot recurse forever.
class DateTimeWriter {
public:
    DateTimeWriter(TDateTime value, const TFormatSettings& settings) : settings_(settings)
    {
        DecodeDate(value, year_, month_, day_);
        // DecodeDate reports a value out of range as year 0. Stopping here keeps such values away
        // from DayOfWeek and makes sure that month_ and day_ start at 1, as the name lookups
        // subtract 1 from the month and the weekday.
        if (year_ == 0)
            throw EConvertError("Invalid date value " + FloatToStr(value));
        DecodeTime(value, hour_, minute_, second_, millisecond_);
        dayOfWeek_ = DayOfWeek(value);
    }

    std::string Write(std::string_view format)
    {
        // out_ is not cleared, so a writer serves for one text; FormatDateTime makes a new one per
        // call.
        append(format.empty() ? std::string_view("c") : format, 0);
        return out_;
    }

private:
    void append(std::string_view format, int depth)
    {
        // The caller's format has depth 0. With "c" the short date runs at depth 1, a "ddddd"
        // inside it at depth 2, and a further one would be depth 3 and writes nothing.
        if (depth > 2)
            return;
        char lastToken = ' ';
        size_t i = 0;
        while (i < format.size()) {
            const char starter = format[i];
            char token = upper(starter);
            if (token >= 'A' && token <= 'Z') {
                // An "m" run means minutes when the last letter before it was an "h". In
                // "yyyy-mm-dd hh:mm" the first "mm" follows "y" and is the month, the second
                // follows "h" and is the minute. Separators and quoted text leave lastToken alone,
                // so the ":" between them does no harm.
                if (token == 'M' && lastToken == 'H')
                    token = 'N';
                lastToken = token;
            }
            // The run is counted on the format's own letters, so it also holds where "m" was just
            // turned into 'N'.
            const size_t count = countRun(format, i);
            switch (token) {
            case 'Y':
                out_ += count <= 2 ? number(year_ % 100, 2) : number(year_, 4);
                i += count;
                break;
            case 'M':
                i += count;
                if (count <= 2)
                    out_ += number(month_, static_cast<int>(count));
                else
                    out_ += count == 3 ? settings_.ShortMonthNames[month_ - 1]
                                       : settings_.LongMonthNames[month_ - 1];
                break;
            case 'D':
                i += count;
                if (count <= 2)
                    out_ += number(day_, static_cast<int>(count));
                else if (count == 3)
                    out_ += settings_.ShortDayNames[dayOfWeek_ - 1];
                else if (count == 4)
                    out_ += settings_.LongDayNames[dayOfWeek_ - 1];
                else
                    append(count == 5 ? settings_.ShortDateFormat : settings_.LongDateFormat, depth + 1);
                break;
            case 'H': {
                i += count;
                int hour = hour_;
                // The marker stands later in the format, so the rest has to be searched before the
                // hour is written. With one, 0 becomes 12 and 13 becomes 1.
                if (twelveHourClock(format.substr(i))) {
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                out_ += number(hour, count >= 2 ? 2 : 1);
                break;
            }
            case 'N':
                i += count;
                out_ += number(minute_, count >= 2 ? 2 : 1);
                break;
            case 'S':
                i += count;
                out_ += number(second_, count >= 2 ? 2 : 1);
                break;
            case 'Z':
                i += count;
                // Fewer than three letters only reduce the padding; the value is not cut or
                // rounded. 45 ms gives "45" for "z" and "045" for "zzz".
                out_ += number(millisecond_, count >= 3 ? 3 : static_cast<int>(count));
                break;
            case 'T':
                i += count;
                append(count == 1 ? settings_.ShortTimeFormat : settings_.LongTimeFormat, depth + 1);
                break;
            case 'C':
                i += count;
                append(settings_.ShortDateFormat, depth + 1);
                // Milliseconds alone do not bring the time in, as on the platform.
                if (hour_ != 0 || minute_ != 0 || second_ != 0) {
                    out_ += ' ';
                    append(settings_.LongTimeFormat, depth + 1);
                }
                break;
            case 'A':
                i += appendMarker(format.substr(i));
                break;
            case '/':
                out_ += settings_.DateSeparator;
                ++i;
                break;
            case ':':
                out_ += settings_.TimeSeparator;
                ++i;
                break;
            case '\'':
            case '"': {
                const size_t close = format.find(starter, i + 1);
                // A quote without its partner runs to the end of the format, and the text up to
                // there is copied as it stands.
                const size_t end = close == std::string_view::npos ? format.size() : close;
                out_.append(format.substr(i + 1, end - i - 1));
                i = end == format.size() ? end : end + 1;
                break;
            }
            default:
                out_ += starter;
                ++i;
                break;
            }
        }
    }

    // The number of letters equal to format[at], ignoring case, from at on.
    static size_t countRun(std::string_view format, size_t at)
    {
        size_t end = at + 1;
        while (end < format.size() && upper(format[end]) == upper(format[at]))
            ++end;
        return end - at;
    }

    // Whether an AM/PM marker follows outside quotes: hours then count from 1 to 12.
    static bool twelveHourClock(std::string_view rest)
    {
        for (size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == '\'' || rest[i] == '"') {
                const size_t close = rest.find(rest[i], i + 1);
                // The rest is all literal text after an unclosed quote, so no marker can follow.
                if (close == std::string_view::npos)
                    return false;
                i = close;
            } else if (StartsText("am/pm", rest.substr(i)) || StartsText("a/p", rest.substr(i))
                       || StartsText("ampm", rest.substr(i))) {
                return true;
            }
        }
        return false;
    }

    // Writes the marker at the start of format and returns its length; an "a" that starts no
    // marker is copied.
    size_t appendMarker(std::string_view format)
    {
        // Noon counts as afternoon and midnight as morning, matching the 12 that the hour shows
        // for both.
        const bool afternoon = hour_ >= 12;
        if (StartsText("am/pm", format)) {
            // In "am/pm" the second half starts at index 3, past the slash.
            out_.append(format.substr(afternoon ? 3 : 0, 2)); // as written: "am" or "AM"
            return 5;
        }
        if (StartsText("a/p", format)) {
            out_ += format[afternoon ? 2 : 0];
            return 3;
        }
        if (StartsText("ampm", format)) {
            out_ += afternoon ? settings_.TimePMString : settings_.TimeAMString;
            return 4;
        }
        out_ += format[0];
        return 1;
    }

    // Only a reference is held, so the settings must outlive the writer.
    const TFormatSettings& settings_;
    std::string out_;
    int year_ = 0, month_ = 0, day_ = 0, dayOfWeek_ = 1;
    int hour_ = 0, minute_ = 0, second_ = 0, millisecond_ = 0;
};

// Reads date and time texts the platform's way: numbers and separators with blanks around.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    void SkipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_] == ' ')
            ++pos_;
    }

    bool Char(char c)
    {
        SkipBlanks();
        // On a mismatch just the blanks are skipped, so the caller can try another character or
        // word at the same place.
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Up to four digits; digits counts them.
    bool Number(int& value, int& digits)
    {
        SkipBlanks();
        value = 0;
        digits = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            // A fifth digit fails the whole number, which also keeps value at 9999 or less. The
            // position then stays behind the fourth digit, so after a failure the caller has to
            // give up or rewind.
            if (++digits > 4)
                return false;
            value = value * 10 + (text_[pos_++] - '0');
        }
        return digits > 0;
    }

    bool Text(std::string_view word)
    {
        SkipBlanks();
        // An empty word is refused because an empty AM or PM text in the settings would otherwise
        // match anywhere.
        if (word.empty() || !StartsText(word, text_.substr(pos_)))
            return false;
        pos_ += word.size();
        return true;
    }

    bool AtEnd()
    {
        SkipBlanks();
        return pos_ == text_.size();
    }

    void Rewind(size_t pos) { pos_ = pos; }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

enum class DateOrder { MDY, DMY, YMD };

// The first d, m or y in the short date format decides the order: "yyyy/mm/dd" gives YMD. A format
// with none of them counts as month first.
DateOrder dateOrder(const std::string& shortDateFormat)
{
    for (const char c : shortDateFormat) {
        switch (upper(c)) {
        case 'D': return DateOrder::DMY;
        case 'M': return DateOrder::MDY;
        case 'Y': return DateOrder::YMD;
        default: break;
        }
    }
    return DateOrder::MDY;
}

int currentYear()
{
    int year, month, day;
    DecodeDate(Date(), year, month, day);
    return year;
}

int expandTwoDigitYear(int year, int window)
{
    const int thisYear = currentYear();
    // Without a window the year lands in the current century.
    if (window <= 0)
        return year + thisYear / 100 * 100;
    // The window puts the year within the 100 years from base on. If this year is 2024 and the
    // window 50, base is 1974: 80 becomes 1980, while 30 first becomes 1930, lies below base and
    // moves to 2030.
    const int base = thisYear - window;
    year += base / 100 * 100;
    if (year < base)
        year += 100;
    return year;
}

bool scanDate(Scanner& in, const TFormatSettings& s, TDateTime& result)
{
    int n1, n2, n3, l1, l2, l3;
    // Two numbers are required; a third is read only if another separator follows them.
    if (!in.Number(n1, l1) || !in.Char(s.DateSeparator) || !in.Number(n2, l2))
        return false;
    const DateOrder order = dateOrder(s.ShortDateFormat);
    int year, month, day, yearDigits;
    if (in.Char(s.DateSeparator)) {
        if (!in.Number(n3, l3))
            return false;
        switch (order) {
        case DateOrder::MDY: year = n3; yearDigits = l3; month = n1; day = n2; break;
        case DateOrder::DMY: year = n3; yearDigits = l3; month = n2; day = n1; break;
        default: year = n1; yearDigits = l1; month = n2; day = n3; break;
        }
        // The count of typed digits decides, not the value: "24" is expanded, while "0024" stays
        // the year 24.
        if (yearDigits <= 2)
            year = expandTwoDigitYear(year, s.TwoDigitYearCenturyWindow);
    } else {
        // Without a year the current one is taken. "5/3" is 5 March when the day comes first and 3
        // May for the other two orders.
        year = currentYear();
        month = order == DateOrder::DMY ? n2 : n1;
        day = order == DateOrder::DMY ? n1 : n2;
    }
    // The numbers have not been checked for range so far; impossible dates such as 31 April are
    // refused here, and result is then left as it was.
    return TryEncodeDate(year, month, day, result);
}

bool scanTime(Scanner& in, const TFormatSettings& s, TDateTime& result)
{
    int hour, minute, second = 0, millisecond = 0, digits;
    if (!in.Number(hour, digits) || !in.Char(s.TimeSeparator) || !in.Number(minute, digits))
        return false;
    if (in.Char(s.TimeSeparator)) {
        if (!in.Number(second, digits))
            return false;
        // The digits count as whole milliseconds, not as a decimal fraction: ".5" is 5 ms. A
        // four-digit value above 999 is refused by TryEncodeTime.
        if (in.Char(s.DecimalSeparator) && !in.Number(millisecond, digits))
            return false;
    }
    // The texts from the settings are tried first and the plain English markers second, so both
    // are accepted.
    const bool am = in.Text(s.TimeAMString) || in.Text("AM");
    const bool pm = !am && (in.Text(s.TimePMString) || in.Text("PM"));
    if (am || pm) {
        if (hour < 1 || hour > 12)
            return false;
        // The remainder turns 12 into 0 before the half day is added: 12 AM gives 0, 12 PM gives
        // 12 and 3 PM gives 15.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    return TryEncodeTime(hour, minute, second, millisecond, result);
}

// A date before the epoch counts its time of day forward from its midnight.
TDateTime combine(TDateTime date, TDateTime time)
{
    return date < 0 ? date - time : date + time;
}

std::string quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

} // namespace

const TFormatSettings& FormatSettings()
{
    return current();
}

void SetFormatSettings(const TFormatSettings& settings)
{
    // The shared object is overwritten in place, so references obtained earlier from
    // FormatSettings show the new values too.
    current() = settings;
}

TFormatSettings LocaleFormatSettings()
{
    TFormatSettings settings;
    // Only the date separator comes from the system; the other fields keep the defaults of the
    // struct. This runs while current() sets up its static, so it must not call FormatSettings,
    // which would enter that setup again.
    settings.DateSeparator = GetLocaleDateSeparator();
    return settings;
}

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& settings)
{
    return DateTimeWriter(value, settings).Write(format);
}

std::string FormatDateTime(std::string_view format, TDateTime value)
{
    return FormatDateTime(format, value, FormatSettings());
}

std::string DateToStr(TDateTime value)
{
    return FormatDateTime("ddddd", value);
}

std::string TimeToStr(TDateTime value)
{
    return FormatDateTime("tt", value);
}

std::string DateTimeToStr(TDateTime value)
{
    return FormatDateTime("c", value);
}

bool TryStrToDate(std::string_view text, TDateTime& result)
{
    Scanner in(text);
    TDateTime date = 0;
    // Text left over after the date, a time included, makes the whole input invalid. result is
    // written only once both checks have passed.
    if (!scanDate(in, FormatSettings(), date) || !in.AtEnd())
        return false;
    result = date;
    return true;
}

TDateTime StrToDate(std::string_view text)
{
    TDateTime result = 0;
    if (!TryStrToDate(text, result))
        throw EConvertError(quoted(text) + " is not a valid date");
    return result;
}

bool TryStrToTime(std::string_view text, TDateTime& result)
{
    Scanner in(text);
    TDateTime time = 0;
    if (!scanTime(in, FormatSettings(), time) || !in.AtEnd())
        return false;
    result = time;
    return true;
}

TDateTime StrToTime(std::string_view text)
{
    TDateTime result = 0;
    if (!TryStrToTime(text, result))
        throw EConvertError(quoted(text) + " is not a valid time");
    return result;
}

bool TryStrToDateTime(std::string_view text, TDateTime& result)
{
    const TFormatSettings& s = FormatSettings();
    Scanner in(text);
    TDateTime date = 0;
    TDateTime time = 0;
    // A date may stand alone, and the time is then midnight. If no date can be read, the text is
    // tried again as a time alone, with the date left at 0, that is 1899-12-30.
    if (scanDate(in, s, date)) {
        if (!in.AtEnd() && !scanTime(in, s, time))
            return false;
    } else {
        // For "12:30" scanDate has already used up the 12 before missing its separator, so the
        // time has to be read from the start again.
        in.Rewind(0);
        if (!scanTime(in, s, time))
            return false;
    }
    if (!in.AtEnd())
        return false;
    result = combine(date, time);
    return true;
}

TDateTime StrToDateTime(std::string_view text)
{
    TDateTime result = 0;
    if (!TryStrToDateTime(text, result))
        throw EConvertError(quoted(text) + " is not a valid date and time");
    return result;
}

} // namespace kv
