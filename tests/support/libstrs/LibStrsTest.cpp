// The support library's string, date and number helpers.
#include "support/LibStrs.h"

#include "platform/os/FormatSettings.h"

#include "common/ScopedEnv.h"
#include "common/ScopedFormatSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <optional>
#include <string>
#include <vector>

namespace kv {
namespace {

// Indexes count from 1, and an index outside the fields gives "" instead of failing. An empty
// field also gives "", so only CountFields tells the two apart: "a;b;" has three fields, the third
// one empty.
TEST(LibStrsFields, GetFieldAndCountFields)
{
    struct Case {
        const char* name;
        const char* text;
        const char* separator;
        int index;
        const char* field;
        int count;
    };
    // The count is the number of separators plus one, except that empty text has no fields. An
    // empty separator never matches, so "a;b" stays one field. The hex escapes work because "y" is
    // no hex digit; a letter from a to f there would be read as part of the escape.
    const std::vector<Case> cases = {
        {"middle field", "a;b;c", ";", 2, "b", 3},
        {"last field", "a;b;c", ";", 3, "c", 3},
        {"beyond the last field", "a;b;c", ";", 4, "", 3},
        {"index below 1", "a;b;c", ";", 0, "", 3},
        {"empty last field", "a;b;", ";", 3, "", 3},
        {"comma separator", "a,b", ",", 1, "a", 2},
        {"empty text has no fields", "", ",", 1, "", 0},
        {"control character separator", "x\x03y\x03", "\x03", 2, "y", 3},
        {"separator of several characters", "a--b--c", "--", 3, "c", 3},
        {"Chinese fields", "甲;乙", ";", 2, "乙", 2},
        {"empty separator: one field", "a;b", "", 1, "a;b", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetField(c.text, c.separator, c.index), c.field);
        EXPECT_EQ(CountFields(c.text, c.separator), c.count);
    }
}

// SplitFirst changes its argument: it returns the first field and leaves what follows the
// separator, so repeated calls walk the list.
TEST(LibStrsFields, SplitFirstLeavesTheRest)
{
    std::string text = "a;b;c";
    EXPECT_EQ(SplitFirst(text, ";"), "a");
    EXPECT_EQ(text, "b;c");
    EXPECT_EQ(SplitFirst(text, ";"), "b");
    // With no separator left, the whole remainder is the field and the text becomes empty.
    EXPECT_EQ(SplitFirst(text, ";"), "c");
    EXPECT_EQ(text, "");
    // Empty text gives "" again without failing. A loop must therefore end on the text being
    // empty, not on an empty field, which can occur in the middle of a list.
    EXPECT_EQ(SplitFirst(text, ";"), "");

    std::string withLongSeparator = "2024<>03";
    EXPECT_EQ(SplitFirst(withLongSeparator, "<>"), "2024");
    EXPECT_EQ(withLongSeparator, "03");
}

// Text already at or above the width comes back whole, never cut. The fill character is a blank
// unless one is given.
TEST(LibStrsFields, PadRight)
{
    EXPECT_EQ(PadRight("AB", 4), "AB  ");
    EXPECT_EQ(PadRight("ABCDE", 4), "ABCDE");
    EXPECT_EQ(PadRight("7", 3, '0'), "700");
    // The two characters take six bytes in UTF-8, so a width counted in bytes would already exceed
    // 4 and add no blanks.
    EXPECT_EQ(PadRight("工单", 4), "工单  ") << "widths count characters";
}

// Both formatters share one table because they share the style numbers: 1 is year first, 2 month
// first, 3 day first, and 4 and 5 use the ROC year, which is the common year less 1911. The
// year-month form drops the day and keeps the order, so styles 2 and 3 agree there.
TEST(LibStrsDates, FormatDateByType)
{
    const TDateTime march5 = EncodeDate(2024, 3, 5);
    struct Case {
        const char* name;
        int style;
        const char* separator;
        TDateTime date;
        const char* text;
        const char* yearMonth;
    };
    // For March 5, 2024 the ROC year is 2024 - 1911 = 113; for 1999 it is 88, which style 5 pads
    // to 088 while style 4 leaves it. The separator is cut to its first character, not its first
    // byte, so "年" survives whole. Date 0 and styles outside 1 to 5 give empty text.
    const std::vector<Case> cases = {
        {"year month day", 1, "/", march5, "2024/03/05", "2024/03"},
        {"month day year", 2, "/", march5, "03/05/2024", "03/2024"},
        {"day month year", 3, "/", march5, "05/03/2024", "03/2024"},
        {"ROC year of two digits shows all its digits", 4, "/", march5, "113/03/05", "113/03"},
        {"ROC year of three digits", 5, "/", march5, "113/03/05", "113/03"},
        {"ROC year below 100", 4, "-", EncodeDate(1999, 12, 31), "88-12-31", "88-12"},
        {"ROC year of three digits pads", 5, ".", EncodeDate(1999, 12, 31), "088.12.31", "088.12"},
        {"empty separator runs the digits together", 1, "", march5, "20240305", "202403"},
        {"only the first character of the separator", 1, "-/", march5, "2024-03-05", "2024-03"},
        {"Chinese separator character", 1, "年", march5, "2024年03年05", "2024年03"},
        {"date 0 is empty", 1, "/", 0, "", ""},
        {"style 0 is empty", 0, "/", march5, "", ""},
        {"style 6 is empty", 6, "/", march5, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatDateByType(c.style, c.separator, c.date), c.text);
        EXPECT_EQ(FormatYearMonthByType(c.style, c.separator, c.date), c.yearMonth);
    }
}

// Date 0 is the result for any text that cannot be read, so a caller tests for 0 and needs no
// exception handling. Unlike FormatDateByType, the parser matches the whole separator text, here
// "--".
TEST(LibStrsDates, ParseDateByType)
{
    struct Case {
        const char* name;
        const char* text;
        int style;
        const char* separator;
        TDateTime date;
    };
    // Only the day may run over: February 2024 has 29 days, so day 30 becomes March 1, while month
    // 13 and day 0 are refused. The year limit applies to the final date: 9999/12/99 would land in
    // year 10000. ROC year 8088 is 8088 + 1911 = 9999, the last one accepted, and 8089 is one too
    // many.
    const std::vector<Case> cases = {
        {"year month day", "2024/03/05", 1, "/", EncodeDate(2024, 3, 5)},
        {"day beyond the month runs on", "2024/02/30", 1, "/", EncodeDate(2024, 3, 1)},
        {"ROC year of three digits", "113/3/5", 5, "/", EncodeDate(2024, 3, 5)},
        {"ROC year of two digits", "88/12/31", 4, "/", EncodeDate(1999, 12, 31)},
        {"month day year", "12/31/2024", 2, "/", EncodeDate(2024, 12, 31)},
        {"day month year", "31/12/2024", 3, "/", EncodeDate(2024, 12, 31)},
        {"blanks around the parts", " 2024 / 3 / 5 ", 1, "/", EncodeDate(2024, 3, 5)},
        {"the whole separator text", "2024--03--05", 1, "--", EncodeDate(2024, 3, 5)},
        {"blank text", "   ", 1, "/", 0},
        {"two parts only", "2024/03", 1, "/", 0},
        {"part not a number", "2024/x/05", 1, "/", 0},
        {"zero day", "2024/03/00", 1, "/", 0},
        {"month 13", "2024/13/01", 1, "/", 0},
        {"style 0", "2024/03/05", 0, "/", 0},
        {"style 6", "2024/03/05", 6, "/", 0},
        {"year beyond 9999", "10000/01/01", 1, "/", 0},
        {"day running beyond 9999", "9999/12/99", 1, "/", 0},
        {"last ROC year", "8088/12/31", 5, "/", EncodeDate(9999, 12, 31)},
        {"ROC year beyond 9999", "8089/1/1", 5, "/", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseDateByType(c.text, c.style, c.separator), c.date);
    }
}

// The year is the largest 32-bit int. Adding 1911 to it as an int would overflow, which is
// undefined in C++, so the range has to be decided before such a sum. Both ROC styles are tried
// since both make that conversion.
TEST(LibStrsDates, ParseDateByTypeRocYear2147483647IsNoDate)
{
    for (const int style : {4, 5}) {
        SCOPED_TRACE(style);
        EXPECT_EQ(ParseDateByType("2147483647/1/1", style, "/"), 0);
    }
}

// The two functions answer different questions and cannot stand in for each other. YMDToDate reads
// 17521231 as a date although IsValidYMD refuses anything before 1753-01-01, and empty text is
// valid although it yields date 0.
TEST(LibStrsDates, CompactDates)
{
    struct Case {
        const char* name;
        const char* text;
        TDateTime date;
        bool valid;
    };
    // "2024-3-5" has the right length of eight, so it shows that the characters must be digits as
    // well. An impossible day is refused here, not carried into the next month as ParseDateByType
    // does.
    const std::vector<Case> cases = {
        {"ordinary date", "20240305", EncodeDate(2024, 3, 5), true},
        {"first valid day", "17530101", EncodeDate(1753, 1, 1), true},
        {"last valid day", "99991231", EncodeDate(9999, 12, 31), true},
        {"below the range", "17521231", EncodeDate(1752, 12, 31), false},
        {"no such day", "20240230", 0, false},
        {"leap day", "20240229", EncodeDate(2024, 2, 29), true},
        {"zero month", "20240005", 0, false},
        {"seven characters", "2024035", 0, false},
        {"nine characters", "202403051", 0, false},
        {"not digits", "2024-3-5", 0, false},
        {"empty text is valid but no date", "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(YMDToDate(c.text), c.date);
        EXPECT_EQ(IsValidYMD(c.text), c.valid);
    }
}

// The result is yyyymmdd text, or "" when the start, the unit or the resulting year is unusable. A
// new unit or start type has to keep that single failure value.
TEST(LibStrsDates, DateAdd)
{
    struct Case {
        const char* name;
        // The start is a Variant so that the table can mix narrow text, wide text, a date value, a
        // number and an unassigned value.
        Variant start;
        const char* unit;
        int amount;
        const char* result;
    };
    // Months and years keep the day where they can and otherwise take the last day of the month:
    // January 31 plus one month is February 29 in 2024. Going back 13 months from January 2024
    // crosses two year ends to December 2022. The 0.75 on the date value is 18:00 and is dropped.
    // The number 20240101 is refused although its digits spell a date.
    const std::vector<Case> cases = {
        {"month onto a shorter February", "20240131", "M", 1, "20240229"},
        {"twelve months back from a leap day", "20240229", "M", -12, "20230228"},
        {"year from a leap day", "20240229", "Y", 1, "20250228"},
        {"day back over the year end", "20240101", "D", -1, "20231231"},
        {"unit in lower case", "20240101", "d", 31, "20240201"},
        {"month back from March 31", "20240331", "m", -1, "20240229"},
        {"month into December", "20241115", "M", 1, "20241215"},
        {"month out of December", "20241215", "M", 1, "20250115"},
        {"months back over years", "20240115", "M", -13, "20221215"},
        {"wide text start", Variant(u"20240305"), "Y", -1, "20230305"},
        {"date value start", Variant::FromDate(EncodeDate(2024, 3, 5) + 0.75), "D", 1, "20240306"},
        {"unknown unit", "20240101", "w", 1, ""},
        {"start that is no date", "20240230", "D", 1, ""},
        {"number start", Variant(20240101), "D", 1, ""},
        {"empty start", Variant(), "D", 1, ""},
        {"year beyond 9999", "99991231", "D", 1, ""},
        {"year below 1", "00010115", "M", -1, ""},
        {"huge amount", "20240101", "Y", 2000000000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateAdd(c.start, c.unit, c.amount), c.result);
    }
}

// The years cover each leap rule: 2024 divides by 4, 1900 by 100 but not 400, and 2000 by 400. A
// month outside 1 to 12 gives 0, so a caller can use the result as a check on the month.
TEST(LibStrsDates, DaysInMonth)
{
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DaysInMonth(2023, 0), 0);
    EXPECT_EQ(DaysInMonth(2023, 13), 0);
}

// Replacement repeats until the old text is gone, not just once over the input: removing "ab" from
// "aabb" leaves "ab", which is removed too. Two cases would never end that way and are treated
// apart: new text that contains the old gets a single pass, and texts equal but for case change
// nothing.
TEST(LibStrsText, ReplaceAllText)
{
    struct Case {
        const char* name;
        const char* text;
        const char* oldText;
        const char* newText;
        bool trim;
        const char* result;
    };
    // In the last row the repeats run abab, baab, baba, bbaa, each step swapping one pair until no
    // "a" stands before a "b". In the row before it, "xaab" becomes "xab" and then "xb", because
    // the new "b" joins the "a" in front of it.
    const std::vector<Case> cases = {
        {"occurrences made by joining are replaced too", "aabb", "ab", "", false, ""},
        {"new text holding the old one replaces once", "aa", "a", "ba", false, "baba"},
        {"every occurrence", "1-2-3", "-", "", false, "123"},
        {"equal ignoring case replaces nothing", "aAa", "a", "A", false, "aAa"},
        {"matching is exact in case", "aAa", "A", "x", false, "axa"},
        {"empty old text replaces nothing", "abc", "", "x", false, "abc"},
        {"trimmed when asked", " a-b ", "-", "", true, "ab"},
        {"not trimmed otherwise", " a-b ", "-", "", false, " ab "},
        {"Chinese text", "甲-乙-丙", "-", "", false, "甲乙丙"},
        {"replacement joined with what precedes it", "xaab", "ab", "b", false, "xb"},
        {"replacements of equal length joining", "abab", "ab", "ba", false, "bbaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReplaceAllText(c.text, c.oldText, c.newText, c.trim), c.result);
    }
}

// The leftmost occurrence replaced and the search begun again from the start, as the rule
// reads; nullopt when that takes more than `steps` replacements.
std::optional<std::string> replacedFromTheStart(std::string text, const std::string& oldText,
                                                const std::string& newText, int steps)
{
    // The search starts at 0 each time because a replacement can complete a match that begins
    // before it. Taking "ab" out of "aabb" at position 1 creates the next one at position 0.
    for (std::size_t found = text.find(oldText); found != std::string::npos; found = text.find(oldText)) {
        // The limit is tested only once another match is found, so a text finished by exactly
        // `steps` replacements is still returned.
        if (steps-- == 0)
            return std::nullopt;
        text.replace(found, oldText.size(), newText);
    }
    return text;
}

// Checks ReplaceAllText against the plain restart rule on every text of "a" and "b" up to eight
// characters. Two letters are enough to produce overlaps and joins with the old texts listed.
TEST(LibStrsText, ReplaceAllTextAgreesWithReplacingFromTheStart)
{
    const std::vector<std::string> olds = {"a", "ab", "ba", "aa", "aab", "aba"};
    const std::vector<std::string> news = {"", "b", "a", "ba", "bb", "bba", "abb"};
    int compared = 0;
    for (int length = 1; length <= 8; ++length)
        for (int bits = 0; bits < (1 << length); ++bits) {
            std::string text;
            // The bits of the number spell the text, lowest bit first: length 3 with bits 6 gives
            // "abb". The shift binds tighter than the &, so no brackets are needed.
            for (int i = 0; i < length; ++i)
                text += (bits >> i & 1) ? 'b' : 'a';
            for (const std::string& oldText : olds)
                for (const std::string& newText : news) {
                    // With the old text inside the new one, the restart rule would never end and
                    // ReplaceAllText makes a single pass instead, so the two are not comparable.
                    if (newText.find(oldText) != std::string::npos)
                        continue;
                    // Pairs that never end, such as "ab" to a text that makes a new "ab", hit this
                    // limit and are left out.
                    const auto expected = replacedFromTheStart(text, oldText, newText, 1000);
                    if (!expected)
                        continue;
                    ++compared;
                    // An assertion that stops at the first mismatch, since one error in the rule
                    // could otherwise report thousands of lines.
                    ASSERT_EQ(ReplaceAllText(text, oldText, newText, false), *expected)
                        << text << ": " << oldText << " -> " << newText;
                }
        }
    // Guards the skips above. There are 510 texts and 35 pairs left after the containment test, at
    // most 17850 comparisons; if a change made most of them drop out, the test would otherwise
    // pass while checking little.
    EXPECT_GT(compared, 10000);
}

// "ab" -> "bba" moves each "a" past the "b"s after it and doubles them: "a"x n + "b" ends as
// 2^n "b"s followed by the n "a"s. "ab" -> "bbaa" never ends: each replacement makes a new "ab".
TEST(LibStrsText, ReplaceAllTextAabWithAbToBbaaEnds)
{
    struct Case {
        const char* name;
        // The text and the result are strings, not pointers, because some are built at run time
        // and a pointer into such a temporary would dangle.
        std::string text;
        const char* oldText;
        const char* newText;
        std::string result;
    };
    // The first row runs aab, abbaa, bbaabaa and so on, always leaving an "ab". The second would
    // end, but only after growing to 2^27, over 134 million, "b"s. Both fall back to the text
    // after one pass, not to the input or a half-finished repeat. Ten "a"s give 2^10 = 1024 "b"s,
    // which is within the bound.
    const std::vector<Case> cases = {
        {"repeat that never ends gives the once-replaced text", "aab", "ab", "bbaa", "abbaa"},
        {"repeat growing beyond its bound gives the once-replaced text", std::string(27, 'a') + "b", "ab", "bba",
         std::string(26, 'a') + "bba"},
        {"repeat ending within its bound is whole", std::string(10, 'a') + "b", "ab", "bba",
         std::string(1024, 'b') + std::string(10, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReplaceAllText(c.text, c.oldText, c.newText, false), c.result);
    }
}

// Names match exactly in case, and an unknown name is its own caption, so "yes" and "Close" come
// back unchanged. The & marks the shortcut letter of the button.
TEST(LibStrsText, DialogButtonCaption)
{
    const std::vector<std::pair<const char*, const char*>> captions = {
        {"Yes", "是(&Y)"},       {"No", "否(&N)"},         {"OK", "确定"},
        {"Cancel", "取消"},      {"Abort", "中断(&A)"},    {"Retry", "重试(&R)"},
        {"Ignore", "忽略(&I)"},  {"All", "全部(&A)"},      {"NoToAll", "全否(&o)"},
        {"YesToAll", "全是(&A)"}, {"Help", "帮助(&H)"},
        {"yes", "yes"},          {"Close", "Close"},       {"", ""},
    };
    for (const auto& [name, caption] : captions) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DialogButtonCaption(name), caption);
    }
}

// The whole text must be a plain decimal number, or the default is returned. That is stricter than
// strtod, which would accept the leading blank, "inf", "nan" and "0x10".
TEST(LibStrsText, StrToFloatDefault)
{
    struct Case {
        const char* text;
        double value;
    };
    // No valid row has the value -1, so that result can only be the default. The other values are
    // exact in binary, which is why plain equality works. 1e999 is well formed but too large for a
    // double.
    const std::vector<Case> cases = {
        {"1.5", 1.5},  {"-2", -2},    {"+3.25", 3.25}, {".5", 0.5},   {"1e3", 1000},
        {"2.5E-1", 0.25}, {"1,5", -1}, {"", -1},       {" 1", -1},    {"1 ", -1},
        {"abc", -1},   {"1.2.3", -1}, {"inf", -1},     {"nan", -1},   {"0x10", -1},
        {"1e", -1},    {"-", -1},     {".", -1},       {"1e999", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToFloatDefault(c.text, -1), c.value);
    }
}

// The address test compares text and resolves no names, so "localhost" is not recognised. Zero and
// empty text are values, and only an unassigned or Null Variant counts as missing.
TEST(LibStrsText, SmallHelpers)
{
    EXPECT_TRUE(IsLocalHost("127.0.0.1"));
    EXPECT_FALSE(IsLocalHost("localhost"));
    EXPECT_FALSE(IsLocalHost(" 127.0.0.1"));

    EXPECT_TRUE(IsEmptyOrNull(Variant()));
    EXPECT_TRUE(IsEmptyOrNull(Null()));
    EXPECT_FALSE(IsEmptyOrNull(Variant(0)));
    EXPECT_FALSE(IsEmptyOrNull(Variant("")));

    const Variant array = VarArrayOf({Variant(1), Variant("a")});
    Variant chosen = IIfVariant(true, array, Variant(2));
    // Writing to the chosen array would show in the original if the two shared their elements.
    chosen[0] = Variant(9);
    EXPECT_EQ(array[0], Variant(1)) << "the chosen value is a copy";
    EXPECT_EQ(IIfVariant(false, array, Variant(2)), Variant(2));
}

// mkdtemp writes the final name over the X's, so the template must be a writable array and not a
// pointer to a literal.
TEST(LibStrsText, LongTempPathFollowsTmpdir)
{
    char folder[] = "/tmp/libstrs-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string path;
    {
        // The inner block ends the life of this override before the folder is removed and the
        // result compared, and so `path` is declared outside it.
        const ScopedEnv tmpdir("TMPDIR", std::string(folder));
        path = GetLongTempPath();
    }
    rmdir(folder);
    EXPECT_EQ(path, std::string(folder) + "/");
}

// The code page decides which characters survive, not the bytes of the result: the same kind of
// literal is expected for 936, 950 and an unknown page. A lost character becomes one "?" however
// many bytes it had, so "报表" under 437 gives two.
TEST(LibStrsCodePages, NarrowAndWide)
{
    EXPECT_EQ(WideToAnsi(u"报表abc", 936), "报表abc");
    EXPECT_EQ(WideToAnsi(u"报表", 950), "?表") << "simplified-only characters are not in BIG5";
    EXPECT_EQ(WideToAnsi(u"報表", 950), "報表");
    EXPECT_EQ(WideToAnsi(u"报表", 12345), "报表") << "an unknown code page loses nothing";
    EXPECT_EQ(AnsiToWide("报表", 936), u"报表");
    EXPECT_EQ(AnsiToWide("报表", 437), u"??");
    EXPECT_EQ(AnsiToWide("报表", 12345), u"报表");
}

// A scalar and an array element are treated differently: narrow "报" on its own is filtered through
// the code page, but inside an array it is left alone while wide "报" beside it becomes "?". Empty,
// Null and numbers pass through with their type.
TEST(LibStrsCodePages, VariantWideToAnsi)
{
    EXPECT_EQ(VariantWideToAnsi(Variant(u"报表"), 936), Variant("报表"));
    EXPECT_EQ(VariantWideToAnsi(Variant("报表"), 950), Variant("?表")) << "a narrow scalar too";
    EXPECT_EQ(VariantWideToAnsi(Variant(), 936), Variant());
    EXPECT_EQ(VariantWideToAnsi(Null(), 936), Null());
    EXPECT_EQ(VariantWideToAnsi(Variant(5), 936), Variant(5));

    const Variant nested = VarArrayOf({Variant(u"甲"), Variant("报"), Variant(3),
                                       VarArrayOf({Variant(u"报"), VarArrayOf({Variant(u"乙")})})});
    const Variant converted = VariantWideToAnsi(nested, 950);
    EXPECT_EQ(converted, VarArrayOf({Variant("甲"), Variant("报"), Variant(3),
                                     VarArrayOf({Variant("?"), VarArrayOf({Variant("乙")})})}))
        << "wide elements at any depth; narrow ones stay";
    EXPECT_EQ(nested[0], Variant(u"甲")) << "the value itself is not changed";

    // The bounds are given per dimension, lowest and highest: rows 0 to 1, columns 1 to 2. Cells
    // with text are converted, but an array held in a cell is returned as it was, unlike one
    // nested in a plain array.
    Variant grid = VarArrayCreate({0, 1}, {1, 2});
    grid(0, 1) = Variant(u"报");
    grid(0, 2) = Variant(7);
    grid(1, 1) = VarArrayOf({Variant(u"x")});
    const Variant gridConverted = VariantWideToAnsi(grid, 936);
    EXPECT_EQ(gridConverted(0, 1), Variant("报"));
    EXPECT_EQ(gridConverted(0, 2), Variant(7));
    EXPECT_EQ(gridConverted(1, 1), VarArrayOf({Variant(u"x")})) << "cells of a grid are not walked";
}

// The code page filters here too, even for text that is already wide: "报" is lost under 950.
// Values without text keep their type.
TEST(LibStrsCodePages, VariantAnsiToWide)
{
    EXPECT_EQ(VariantAnsiToWide(Variant("报表"), 936), Variant(u"报表"));
    EXPECT_EQ(VariantAnsiToWide(Variant(u"报表"), 950), Variant(u"?表"));
    EXPECT_EQ(VariantAnsiToWide(Null(), 936), Null());
    EXPECT_EQ(VariantAnsiToWide(Variant(2.5), 936), Variant(2.5));

    const Variant conditions = VarArrayOf({VarArrayOf({Variant("甲"), Variant(1)}), Variant(u"乙"),
                                           Variant("报")});
    EXPECT_EQ(VariantAnsiToWide(conditions, 936),
              VarArrayOf({VarArrayOf({Variant(u"甲"), Variant(1)}), Variant(u"乙"), Variant(u"报")}))
        << "every text of the job array becomes wide";

    Variant grid = VarArrayCreate({1, 1}, {0, 1});
    // The character takes two UTF-16 units, yet it is replaced by a single "?".
    grid(1, 0) = Variant("😀");
    grid(1, 1) = Variant(true);
    const Variant gridConverted = VariantAnsiToWide(grid, 936);
    EXPECT_EQ(gridConverted(1, 0), Variant(u"?")) << "characters GBK does not hold";
    EXPECT_EQ(gridConverted(1, 1), Variant(true));
}

// The text with each "␃" written as the control character #3.
std::u16string withEtx(std::u16string text)
{
    // The visible mark avoids a trap in literals: \x03 directly before "2" or "A" would be read as
    // one longer hex escape. The mark is a single UTF-16 unit, so it can be swapped in place.
    for (char16_t& ch : text)
        if (ch == u'␃')
            ch = u'\x03';
    return text;
}

// The first element is the count and the items follow it. Prefix, count and each item end with the
// control character, the last one included. Items past the count are ignored, but too few items, a
// missing count or an item that is itself an array give empty text, never a partial result.
TEST(LibStrsText, PackFields)
{
    struct Case {
        const char* name;
        const char* prefix;
        Variant items;
        std::u16string packed;
    };
    const std::vector<Case> cases = {
        {"count and items", "P", VarArrayOf({Variant(2), Variant("A"), Variant(u"B")}), withEtx(u"P␃2␃A␃B␃")},
        {"no items", "限制", VarArrayOf({Variant(0)}), withEtx(u"限制␃0␃")},
        {"only count items are taken", "P", VarArrayOf({Variant(1), Variant(5), Variant("x")}),
         withEtx(u"P␃1␃5␃")},
        {"count beyond the items", "P", VarArrayOf({Variant(3), Variant("A")}), u""},
        {"no count", "P", VarArrayOf({Variant("x"), Variant("A")}), u""},
        {"not an array", "P", Variant("A"), u""},
        {"item without a text", "P", VarArrayOf({Variant(1), VarArrayOf({Variant(1)})}), u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PackFields(c.prefix, c.items), c.packed);
    }
}

// The date masks below contain "/", so the separator is fixed to keep the expected texts
// independent of the settings the run started with.
class FormatWithMaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from the current settings so that only the separator changes.
        TFormatSettings settings = FormatSettings();
        settings.DateSeparator = '/';
        SetFormatSettings(settings);
    }
    // As a member it is constructed before SetUp changes the settings and destroyed with the
    // fixture, so it spans the whole change.
    const ScopedFormatSettings keep_;
};

TEST_F(FormatWithMaskTest, Reformats)
{
    struct Case {
        const char* name;
        const char* text;
        const char* mask;
        const char* newMask;
        const char* result;
    };
    // The second part of a mask tells whether literals are kept in the text: with 1 the date keeps
    // its slashes, with 0 the hyphen is not expected. In "2024/3/5" each single digit takes the
    // first of two places and the other stays blank, giving "2024/3 /5 ". The typed code already
    // fills the 15 places and keeps its trailing blanks.
    const std::vector<Case> cases = {
        {"date without its separators", "2024/03/05", "9999/99/99;1;_", "", "20240305"},
        {"blank date is empty", "    /  /  ", "!9999/99/99;1; ", "", ""},
        {"typed work-order code", "AB  123        ", "!aaaa\\-aaaaaaaaaaa;0; ", "", "AB  123        "},
        {"looked-up work-order code loses its hyphen", "AB  -12345678901", "!aaaa\\-aaaaaaaaaaa;0; ", "",
         "AB  12345678901"},
        {"digits into a date mask", "20240305", "99999999;0;_", "9999/99/99;1;_", "2024/03/05"},
        {"same mask gives the text as the mask keeps it", "2024/3/5", "9999/99/99;1;_",
         "9999/99/99;1;_", "2024/3 /5 "},
        {"no masks at all", "abc", "", "", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatWithMask(c.text, c.mask, c.newMask), c.result);
    }
}

} // namespace
} // namespace kv
