/*
 * Checks how dates and times are written as text and read back under changeable format settings.
 * The settings are shared by the whole process, so the fixture pins them before each of its tests,
 * and a test that needs others installs them before it formats or parses. Tables cover the format
 * specifiers, the accepted and refused inputs and the reading of short years. The last test stands
 * outside the fixture and looks at the settings derived from the locale variables.
 */
#include "platform/os/Exception.h"
#include "platform/os/FormatSettings.h"

#include "common/ScopedEnv.h"
#include "common/ScopedFormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kv;

namespace {

// Pins the settings for a test: date separator "/", time separator ":", "yyyy/mm/dd".
class FormatSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Default-constructed settings are the pinned state, so the expected texts don't depend on
        // the machine's locale.
        SetFormatSettings(TFormatSettings{});
    }

    // Starts from defaults and not from the current settings, so a call also undoes whatever the
    // test installed before.
    static void Use(char dateSeparator, const char* shortDateFormat)
    {
        TFormatSettings settings;
        settings.DateSeparator = dateSeparator;
        settings.ShortDateFormat = shortDateFormat;
        SetFormatSettings(settings);
    }

    // Constructed before SetUp and destroyed after TearDown, so it encloses all changes a test
    // makes to the shared settings.
    const ScopedFormatSettings keep_;
};

// The single-digit fields of kMorning show whether zeros are padded; kEvening sits on the last
// millisecond of a year, where rounding up would change every field.
const TDateTime kMorning = EncodeDate(2024, 3, 5) + EncodeTime(9, 7, 3, 45);
const TDateTime kEvening = EncodeDate(2024, 12, 31) + EncodeTime(23, 59, 58, 999);

// Taken from the clock because the reading of incomplete dates depends on the year in which the
// test runs.
int thisYear()
{
    int y, m, d;
    DecodeDate(Date(), y, m, d);
    return y;
}

} // namespace

TEST_F(FormatSettingsTest, FormatDateTimeSpecifiers)
{
    // One specifier or combination per row; the format doubles as the label in a failure message.
    struct Row {
        const char* format;
        TDateTime value;
        const char* text;
    };
    // The number of letters picks the form: "y" gives two digits and "yyy" four, while "ddddd" and
    // "dddddd" stand for the whole short and long date. "c" writes date and time but leaves out a
    // time below one second, as the row with 500 ms shows, and an empty format acts like "c". On
    // the 12-hour clock 0:30 is 12 am and 23 is 11 PM. The value -1.25 is day -1 plus a quarter
    // day forward, hence 06:00 on 1899/12/29.
    const Row rows[] = {
        {"yyyy/mm/dd", kMorning, "2024/03/05"},
        {"yy-m-d", kMorning, "24-3-5"},
        {"y", kMorning, "24"},
        {"yyy", kMorning, "2024"},
        {"YYYYMMDD", kMorning, "20240305"},
        {"ddd dddd", kMorning, "Tue Tuesday"},
        {"mmm mmmm", kMorning, "Mar March"},
        {"ddddd", kMorning, "2024/03/05"},
        {"dddddd", kMorning, "Tuesday, March 5, 2024"},
        {"h:n:s", kMorning, "9:7:3"},
        {"hh:nn:ss", kMorning, "09:07:03"},
        {"hh:mm", kMorning, "09:07"},          // m after an hour is minutes
        {"h 'x' m", kMorning, "9 x 7"},        // a literal between does not change that
        {"mm hh:mm", kMorning, "03 09:07"},
        {"z zzz", kMorning, "45 045"},
        {"hh:nn:ss:zzz", kEvening, "23:59:58:999"},
        {"t", kMorning, "09:07"},
        {"tt", kMorning, "09:07:03"},
        {"h am/pm", kMorning, "9 am"},
        {"h AM/PM", kEvening, "11 PM"},
        {"hh a/p", kEvening, "11 p"},
        {"h ampm", kEvening, "11 PM"},
        {"h am/pm", EncodeTime(0, 30, 0, 0), "12 am"},
        {"h am/pm", EncodeTime(12, 0, 0, 0), "12 pm"},
        {"'yyyy' \"mm\"", kMorning, "yyyy mm"},
        {"yyyy'年'm'月'd'日'", kMorning, "2024年3月5日"},
        {"'unclosed", kMorning, "unclosed"},
        {"c", kMorning, "2024/03/05 09:07:03"},
        {"c", EncodeDate(2024, 3, 5), "2024/03/05"},
        {"c", EncodeDate(2024, 3, 5) + EncodeTime(0, 0, 0, 500), "2024/03/05"},
        {"cc", kMorning, "2024/03/05 09:07:03"},
        {"", kMorning, "2024/03/05 09:07:03"},
        {"[yyyy]", kMorning, "[2024]"},
        {"a", kMorning, "a"},
        {"dd/mm/yyyy", EncodeDate(1899, 12, 30), "30/12/1899"},
        {"yyyy/mm/dd hh:nn", -1.25, "1899/12/29 06:00"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FormatDateTime(row.format, row.value), row.text) << row.format;
}

TEST_F(FormatSettingsTest, ValuesWithoutADayRaise)
{
    // The first and the last day of the calendar still format, and the year is padded to four
    // digits.
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd", EncodeDate(1, 1, 1)), "0001/01/01");
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn", EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 0, 0)),
              "9999/12/31 23:59");
    // 2958466 is one day past 9999/12/31, which is 2958465. NAN is listed because it compares
    // false with any limit.
    const TDateTime invalid[] = {EncodeDate(1, 1, 1) - 1, 2958466, 1e300, -1e300, NAN, INFINITY};
    for (const TDateTime value : invalid)
        EXPECT_THROW(FormatDateTime("yyyy", value), EConvertError) << value;
    try {
        // The message must show the number in full digits, not as 1e+07.
        DateToStr(1e7);
        FAIL() << "no error raised";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Invalid date value 10000000");
    }
}

TEST_F(FormatSettingsTest, SeparatorsComeFromTheSettings)
{
    TFormatSettings settings;
    settings.DateSeparator = '-';
    settings.TimeSeparator = '.';
    SetFormatSettings(settings);
    // "/" and ":" in a format are placeholders for the configured separators; the dash and the dot
    // appear although the format names neither.
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss", kMorning), "2024-03-05 09.07.03");
    EXPECT_EQ(DateToStr(kMorning), "2024-03-05");
    EXPECT_EQ(TimeToStr(kMorning), "09.07.03");
    EXPECT_EQ(DateTimeToStr(kMorning), "2024-03-05 09.07.03");
    // Explicit settings leave the process-wide ones alone.
    TFormatSettings other;
    // This object is passed along and never installed. If the argument were ignored, the dash
    // installed above would show up in place of the dot.
    other.DateSeparator = '.';
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", kMorning, other), "05.03.2024");
}

TEST_F(FormatSettingsTest, AFormatNamingItselfStops)
{
    TFormatSettings settings;
    // "ddddd" stands for the short date format, which here contains "ddddd" again and would expand
    // without end. Each expansion adds one bar after its nested text, so the two bars count the
    // levels carried out.
    settings.ShortDateFormat = "ddddd|";
    SetFormatSettings(settings);
    EXPECT_EQ(DateToStr(kMorning), "||"); // two levels deep, then nothing
}

TEST_F(FormatSettingsTest, ReadsDatesInTheShortFormatsOrder)
{
    struct Row {
        const char* name;
        char separator;
        const char* format;
        const char* text;
        int y, m, d; // 0: not a date
    };
    // The format supplies the order of the fields, not their width: "2024/3/5" fits "yyyy/mm/dd",
    // and "3/5/2024" is March 5 under "m/d/yyyy". The separator must match the configured one, and
    // text left over after the day refuses the whole input. A year of three digits is taken as
    // written, so 113 is the year 113.
    const Row rows[] = {
        {"year first", '/', "yyyy/mm/dd", "2024/03/05", 2024, 3, 5},
        {"no leading zeros", '/', "yyyy/mm/dd", "2024/3/5", 2024, 3, 5},
        {"blanks around", '/', "yyyy/mm/dd", " 2024 / 3 / 5 ", 2024, 3, 5},
        {"month first", '/', "m/d/yyyy", "3/5/2024", 2024, 3, 5},
        {"day first", '.', "dd.mm.yyyy", "05.03.2024", 2024, 3, 5},
        {"dash", '-', "yyyy-mm-dd", "2024-03-05", 2024, 3, 5},
        {"wrong separator", '/', "yyyy/mm/dd", "2024-03-05", 0, 0, 0},
        {"no such day", '/', "yyyy/mm/dd", "2024/02/30", 0, 0, 0},
        {"month 13", '/', "yyyy/mm/dd", "2024/13/01", 0, 0, 0},
        {"trailing text", '/', "yyyy/mm/dd", "2024/03/05x", 0, 0, 0},
        {"missing day", '/', "yyyy/mm/dd", "2024/03/", 0, 0, 0},
        {"five digits", '/', "yyyy/mm/dd", "20240/3/5", 0, 0, 0},
        {"empty", '/', "yyyy/mm/dd", "", 0, 0, 0},
        {"year 1", '/', "yyyy/mm/dd", "0001/01/01", 1, 1, 1},
        {"three-digit year stays", '/', "yyyy/mm/dd", "113/03/05", 113, 3, 5},
    };
    for (const Row& row : rows) {
        Use(row.separator, row.format);
        // A marker that none of the rows yields, so a refused text can be seen to leave the result
        // alone.
        TDateTime value = -7;
        const bool read = TryStrToDate(row.text, value);
        EXPECT_EQ(read, row.y != 0) << row.name;
        if (row.y != 0)
            EXPECT_EQ(value, EncodeDate(row.y, row.m, row.d)) << row.name;
        else
            EXPECT_EQ(value, -7) << row.name << ": result must stay untouched";
    }
}

TEST_F(FormatSettingsTest, TwoNumbersMeanTheCurrentYear)
{
    Use('/', "yyyy/mm/dd");
    // With the year missing, the format still decides which number is the month: "3/5" under a
    // year-first format and "5/3" under a day-first one are both March 5.
    EXPECT_EQ(StrToDate("3/5"), EncodeDate(thisYear(), 3, 5));
    Use('/', "dd/mm/yyyy");
    EXPECT_EQ(StrToDate("5/3"), EncodeDate(thisYear(), 3, 5));
}

TEST_F(FormatSettingsTest, TwoDigitYearsFallInTheWindow)
{
    const int now = thisYear();
    // In 2024, for example, near is 34 and reads as 2034, while far is 84 and reads as 1984, which
    // is now - 40.
    const int near = (now + 10) % 100; // ten years ahead: this century or the next
    const int far = (now + 60) % 100;  // sixty years ahead: read as forty years back
    Use('/', "yy/mm/dd");
    EXPECT_EQ(StrToDate(std::to_string(near) + "/01/01"), EncodeDate(now + 10, 1, 1));
    EXPECT_EQ(StrToDate(std::to_string(far) + "/01/01"), EncodeDate(now - 40, 1, 1));

    TFormatSettings settings;
    settings.ShortDateFormat = "yy/mm/dd";
    // A window of 0 keeps two-digit years in the current century: with 2024 as the year, 84
    // becomes 2000 + 84 = 2084.
    settings.TwoDigitYearCenturyWindow = 0;
    SetFormatSettings(settings);
    EXPECT_EQ(StrToDate(std::to_string(far) + "/01/01"), EncodeDate(now / 100 * 100 + far, 1, 1));
}

TEST_F(FormatSettingsTest, StrToDateNamesTheText)
{
    try {
        // Well formed but no real day; the message quotes the text exactly as it was passed.
        StrToDate("2024/02/30");
        FAIL() << "no error raised";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'2024/02/30' is not a valid date");
    }
}

TEST_F(FormatSettingsTest, ReadsTimes)
{
    struct Row {
        const char* text;
        int h, n, s, ms; // h < 0: not a time
    };
    // Hour and minute are the least that counts as a time, so a lone "10" is refused. 12 AM is
    // hour 0, 12:30 pm stays at 12 and 1:15 PM becomes 13, whereas 13:00 PM contradicts itself and
    // is refused.
    const Row rows[] = {
        {"10:20", 10, 20, 0, 0},         {"10:20:30", 10, 20, 30, 0},
        {"10:20:30.250", 10, 20, 30, 250}, {" 9:05 ", 9, 5, 0, 0},
        {"12:00 AM", 0, 0, 0, 0},        {"12:30 pm", 12, 30, 0, 0},
        {"1:15 PM", 13, 15, 0, 0},       {"13:00 PM", -1, 0, 0, 0},
        {"24:00", -1, 0, 0, 0},          {"10:60", -1, 0, 0, 0},
        {"10", -1, 0, 0, 0},             {"10:20:", -1, 0, 0, 0},
        {"10:20 xx", -1, 0, 0, 0},
    };
    for (const Row& row : rows) {
        TDateTime value = -7;
        EXPECT_EQ(TryStrToTime(row.text, value), row.h >= 0) << row.text;
        if (row.h >= 0) {
            // 1e-9 of a day is about 0.09 ms, so the tolerance forgives rounding but not an error
            // of one millisecond.
            EXPECT_NEAR(value, EncodeTime(row.h, row.n, row.s, row.ms), 1e-9) << row.text;
        }
    }
    EXPECT_THROW(StrToTime("x"), EConvertError);
}

// The value -1.25 below is the sum -1 for the day and a quarter for six hours, with the quarter
// carrying the day's sign; a plain sum would give -0.75.
TEST_F(FormatSettingsTest, ReadsDatesWithTimes)
{
    EXPECT_NEAR(StrToDateTime("2024/03/05 09:07:03"), EncodeDate(2024, 3, 5) + EncodeTime(9, 7, 3, 0), 1e-9);
    EXPECT_EQ(StrToDateTime("2024/03/05"), EncodeDate(2024, 3, 5));
    // A time without a date falls on day 0, so the value is just the fraction.
    EXPECT_NEAR(StrToDateTime("09:07"), EncodeTime(9, 7, 0, 0), 1e-9);
    // Before the epoch the time still counts forward from the day's midnight.
    EXPECT_NEAR(StrToDateTime("1899/12/29 06:00"), -1.25, 1e-9);
    TDateTime value = 0;
    // A readable date doesn't rescue an unreadable rest: the text is accepted as a whole or not at
    // all.
    EXPECT_FALSE(TryStrToDateTime("2024/03/05 xx", value));
    EXPECT_FALSE(TryStrToDateTime("2024/03/05 09:07 1", value));
    try {
        StrToDateTime("soon");
        FAIL() << "no error raised";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'soon' is not a valid date and time");
    }
}

TEST_F(FormatSettingsTest, WrittenDatesReadBack)
{
    const char* formats[] = {"yyyy/mm/dd", "dd/mm/yyyy", "m/d/yyyy"};
    for (const char* format : formats) {
        Use('/', format);
        // Day 2 and month 11 could trade places and still form a valid date, so a mix-up of the
        // order would show as a wrong value.
        const TDateTime day = EncodeDate(2031, 11, 2);
        EXPECT_EQ(StrToDate(DateToStr(day)), day) << format;
        // DateTimeToStr writes whole seconds, so the 45 ms of kMorning are lost. The expected
        // value is therefore rebuilt from the bare day and 9:07:03.
        EXPECT_NEAR(StrToDateTime(DateTimeToStr(kMorning)), std::floor(kMorning) + EncodeTime(9, 7, 3, 0), 1e-9)
            << format;
    }
}

TEST(LocaleFormatSettings, DateSeparatorFollowsTheLocale)
{
    struct Row {
        const char* lang;
        char separator;
    };
    const Row rows[] = {
        {"de_DE.UTF-8", '.'}, {"zh_CN.UTF-8", '/'}, {"en_US.UTF-8", '/'}, {"C", '/'}, {"nl_NL", '-'},
    };
    for (const Row& row : rows) {
        // LC_ALL and LC_TIME take precedence over LANG, so both are cleared for the row's LANG to
        // decide.
        ScopedEnv all("LC_ALL", std::nullopt);
        ScopedEnv time("LC_TIME", std::nullopt);
        ScopedEnv lang("LANG", std::string(row.lang));
        EXPECT_EQ(LocaleFormatSettings().DateSeparator, row.separator) << row.lang;
        // The pattern stays the same in all these locales; its "/" is the placeholder that the
        // separator fills in.
        EXPECT_EQ(LocaleFormatSettings().ShortDateFormat, "yyyy/mm/dd");
    }
}
