/*
 * Tests the text functions: trimming, case, comparison, number conversion, replacing, quoting and
 * formatting. Many tests run a table of rows and print the row's name or text when it fails. Two
 * settings belong to the whole process and can affect other tests: the format settings, which the
 * StrUtilsFloat fixture guards, and the C locale for numbers, which the last test changes and then
 * sets back.
 */
#include "platform/os/Exception.h"
#include "platform/os/FormatSettings.h"
#include "platform/os/StrUtils.h"

#include "common/ScopedFormatSettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>

using namespace kv;

TEST(StrUtils, TrimDropsBlanksAndControlCharactersOnly)
{
    EXPECT_EQ(Trim(" \t\r\n\x01 a b \x03\x04"), "a b");
    EXPECT_EQ(TrimLeft("  a  "), "a  ");
    EXPECT_EQ(TrimRight("  a  "), "  a");
    EXPECT_EQ(Trim(""), "");
    // 1f is the last control character before the blank, so a text of just these two trims to
    // nothing.
    EXPECT_EQ(Trim(" \x1f "), "");
    // UTF-8 continuation bytes are above ' ' and must stay, also the full-width blank.
    EXPECT_EQ(Trim(" 报表\u3000 "), "报表\u3000");
}

TEST(StrUtils, CaseFunctionsKeepTheirScope)
{
    // UpperCase and LowerCase change ASCII letters alone; the Ansi forms also change accented
    // ones. Characters without case, such as 报, pass through both.
    EXPECT_EQ(UpperCase("abc-xyz éß报"), "ABC-XYZ éß报");
    EXPECT_EQ(LowerCase("ABC É"), "abc É");
    EXPECT_EQ(AnsiUpperCase("abc é ä 报"), "ABC É Ä 报");
    EXPECT_EQ(AnsiLowerCase("ÀÉ ABC"), "àé abc");
}

TEST(StrUtils, ComparesIgnoringAsciiCase)
{
    EXPECT_TRUE(SameText("InprocServer32", "INPROCSERVER32"));
    EXPECT_FALSE(SameText("abc", "abcd"));
    EXPECT_FALSE(SameText("é", "É")); // ASCII only, as the platform's SameText
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    // When one text is the start of the other, the longer one sorts after it.
    EXPECT_GT(CompareText("abcd", "ABC"), 0);
    EXPECT_LT(CompareText("", "a"), 0);
    // '_' sorts after the upper-case letters, as with upper-casing both sides.
    EXPECT_LT(CompareText("a", "_"), 0);
    // The part to look for comes first and the text second. A part longer than the text is simply
    // not found, as the next line shows.
    EXPECT_TRUE(StartsText("hkey_", "HKEY_LOCAL_MACHINE"));
    EXPECT_FALSE(StartsText("HKEY_LOCAL_MACHINE_X", "HKEY_LOCAL_MACHINE"));
    EXPECT_TRUE(EndsText(".DLL", "wkor52s.dll"));
    EXPECT_FALSE(EndsText(".dll", "dll"));
}

TEST(StrUtils, ReadsDecimalIntegers)
{
    struct Row {
        const char* name;
        const char* text;
        bool valid;
        int value;
    };
    // Blanks are accepted before the number but not after it or behind the sign. 2147483648 is one
    // more than an int can hold and is refused, not wrapped round.
    const Row rows[] = {
        {"plain", "42", true, 42},
        {"leading blanks", "  7", true, 7},
        {"plus sign", "+5", true, 5},
        {"minus sign", "-13", true, -13},
        {"largest", "2147483647", true, INT_MAX},
        {"smallest", "-2147483648", true, INT_MIN},
        {"too large", "2147483648", false, 0},
        {"trailing blank", "7 ", false, 0},
        {"letters", "abc", false, 0},
        {"empty", "", false, 0},
        {"sign only", "-", false, 0},
        {"decimal point", "1.5", false, 0},
        {"blank after sign", "- 1", false, 0},
    };
    for (const Row& row : rows) {
        // No row expects -999, so finding it afterwards proves that a failed call wrote nothing.
        int value = -999;
        EXPECT_EQ(TryStrToInt(row.text, value), row.valid) << row.name;
        if (row.valid)
            EXPECT_EQ(value, row.value) << row.name;
        else
            EXPECT_EQ(value, -999) << row.name << ": result must stay untouched";
        EXPECT_EQ(StrToIntDef(row.text, -1), row.valid ? row.value : -1) << row.name;
    }
}

TEST(StrUtils, StrToIntNamesTheTextItCannotRead)
{
    try {
        StrToInt("abc");
        FAIL() << "no error raised";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
    // The smallest 64-bit value still reads; the text on the next line is one above the largest
    // and raises.
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    EXPECT_EQ(IntToStr(-9000000000LL), "-9000000000");
}

class StrUtilsFloat : public ::testing::Test {
protected:
    // Held throughout each test of this fixture, because SetFormatSettings changes settings that
    // FloatToStr and StrToFloat read on every call.
    const ScopedFormatSettings keep_;
};

TEST_F(StrUtilsFloat, FloatToStrWritesThePlatformsShortestForm)
{
    struct Row {
        double value;
        const char* text;
    };
    // Numbers are written with at most 15 significant digits, so a third has 15 threes and 0.1
    // shows no rounding tail. 123456789012345 just fits in 15 digits; 1e15 would need 16 and turns
    // to the exponent form, which has no plus sign and no padding zeros. Negative zero loses its
    // sign.
    const Row rows[] = {
        {0, "0"}, {-0.0, "0"}, {1.5, "1.5"}, {0.1, "0.1"}, {-2.25, "-2.25"}, {100, "100"},
        {1e20, "1E20"}, {1e15, "1E15"}, {123456789012345.0, "123456789012345"},
        {2.5e-7, "2.5E-7"}, {0.0001, "0.0001"}, {1.0 / 3, "0.333333333333333"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FloatToStr(row.value), row.text) << row.text;
}

TEST_F(StrUtilsFloat, NumbersFollowTheDecimalSeparator)
{
    TFormatSettings settings = FormatSettings();
    settings.DecimalSeparator = ',';
    SetFormatSettings(settings);
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    // Blanks on both sides are accepted here, while TryStrToInt refuses one at the end.
    EXPECT_DOUBLE_EQ(StrToFloat(" 1,5 "), 1.5);
    double value = 0;
    // Once the comma is the separator, the point is no longer read as one.
    EXPECT_FALSE(TryStrToFloat("1.5", value));
}

TEST_F(StrUtilsFloat, ReadsNumbersAndRejectsTheRest)
{
    double value = 0;
    EXPECT_TRUE(TryStrToFloat("-1.25e2", value));
    EXPECT_DOUBLE_EQ(value, -125);
    EXPECT_FALSE(TryStrToFloat("", value));
    EXPECT_FALSE(TryStrToFloat("1.5x", value));
    // The C library's strtod would accept both "inf" and "0x10", so these must be turned away
    // separately. 1e999 is well formed but too large for a double.
    EXPECT_FALSE(TryStrToFloat("inf", value));
    EXPECT_FALSE(TryStrToFloat("0x10", value));
    EXPECT_FALSE(TryStrToFloat("1e999", value));
    try {
        StrToFloat("x1");
        FAIL() << "no error raised";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'x1' is not a valid floating point value");
    }
}

TEST(StrUtils, StringReplaceFollowsItsFlags)
{
    struct Row {
        const char* name;
        const char* text;
        const char* from;
        const char* to;
        TReplaceFlags flags;
        const char* result;
    };
    // The search goes on behind each replacement and never looks at it again: "aa" with a replaced
    // by aa gives four letters and ends. Taking ab out of "aabb" leaves a new ab, which stays. An
    // empty pattern returns the text unchanged.
    const Row rows[] = {
        {"first only", "a-a-a", "a", "b", 0, "b-a-a"},
        {"all", "a-a-a", "a", "b", rfReplaceAll, "b-b-b"},
        {"case matters by default", "A-a", "a", "b", rfReplaceAll, "A-b"},
        {"ignore case", "A-a", "a", "b", rfReplaceAll | rfIgnoreCase, "b-b"},
        {"no rescan of the replacement", "aa", "a", "aa", rfReplaceAll, "aaaa"},
        {"joined neighbours stay", "aabb", "ab", "", rfReplaceAll, "ab"},
        {"empty pattern", "abc", "", "x", rfReplaceAll, "abc"},
        {"not found", "abc", "z", "x", rfReplaceAll, "abc"},
        {"multibyte", "报表;报表", "报", "報", rfReplaceAll, "報表;報表"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(StringReplace(row.text, row.from, row.to, row.flags), row.result) << row.name;
}

TEST(StrUtils, QuotedStrDoublesQuotes)
{
    EXPECT_EQ(QuotedStr("O'Neil"), "'O''Neil'");
    EXPECT_EQ(QuotedStr(""), "''");
    // Each of the two quotes is doubled, which makes four, and the enclosing pair makes six.
    EXPECT_EQ(QuotedStr("''"), "''''''");
}

TEST(StrUtils, FormatWritesPrintfStyle)
{
    // %.2d writes at least two digits, so 1 becomes 01.
    EXPECT_EQ(Format("EDBEngineError Error %.2d: Code: %d, Message: %s", 1, 13059, "报错"),
              "EDBEngineError Error 01: Code: 13059, Message: 报错");
    EXPECT_EQ(Format("%s", ""), "");
    // Long enough to show that the result is not cut to a small fixed buffer.
    const std::string longText(5000, 'x');
    EXPECT_EQ(Format("[%s]", longText.c_str()), "[" + longText + "]");
}

TEST(StrUtils, NumbersIgnoreTheUsersCLocale)
{
    // The Qt application adopts the user's locale; a German one writes "1,5" through printf.
    const char* german = setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // setlocale returns null when the locale is not installed, and then there is nothing to test.
    if (german == nullptr)
        GTEST_SKIP() << "no German locale installed";
    EXPECT_EQ(FloatToStr(1.5), "1.5");
    double value = 0;
    EXPECT_TRUE(TryStrToFloat("2.5", value));
    EXPECT_DOUBLE_EQ(value, 2.5);
    EXPECT_EQ(Format("%.2f", 1.5), "1.50");
    // The locale holds for the whole process. The checks above are EXPECTs, which do not leave the
    // test, so this line is reached even when one fails.
    setlocale(LC_NUMERIC, "C");
}
