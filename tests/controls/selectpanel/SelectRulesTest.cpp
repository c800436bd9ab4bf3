// The selection panel's rules that need no widget: the reordering of the range ends per value
// type and date type, the date reading, the saved value's rows, the list comparison, the
// neighbour duplicates and the layout arithmetic.
#include "controls/SelectPnl.h"

#include "platform/os/DateTime.h"
#include "platform/os/Exception.h"
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kv {
namespace {

// One row of the reordering table: the two ends as given and as they must read afterwards. The
// name only labels a failure, and whether a change is reported is worked out from the texts rather
// than stored.
struct ReorderCase {
    const char* name;
    TRangeOrderRules rules;
    const char* begin;
    const char* final;
    const char* wantBegin;
    const char* wantFinal;
};

// Sets just the value type and date type, so every other rule keeps the default of
// TRangeOrderRules. The table depends on those defaults: its slash dates are read without a sign
// being set.
TRangeOrderRules Rules(TValueType valueType, TDateType dateType = dt_NoneCare)
{
    TRangeOrderRules rules;
    rules.ValueType = valueType;
    rules.DateType = dateType;
    return rules;
}

// Takes the rules by value and returns the altered copy, so these helpers can be nested inside a
// table row. The flag and the text are set together; without them "*" is ordinary text and sorts
// before "ZZ".
TRangeOrderRules WithDiscard(TRangeOrderRules rules, const char* discard)
{
    rules.UseDiscard = true;
    rules.Discard = discard;
    return rules;
}

// The empty mask is the text that counts as an end left blank. By bytes "  -  " sorts before "Z"
// and would be swapped; as the mask it stays at the final end.
TRangeOrderRules WithEmptyMask(TRangeOrderRules rules, const char* emptyMask)
{
    rules.EmptyMaskText = emptyMask;
    return rules;
}

// With this switched off, date ends stay as entered even when they are out of order.
TRangeOrderRules WithoutDateSite(TRangeOrderRules rules)
{
    rules.AutoChangeDateSite = false;
    return rules;
}

TRangeOrderRules WithSign(TRangeOrderRules rules, const char* sign)
{
    rules.DateSign = sign;
    return rules;
}

// Runs each row through ReorderRangeEnds and checks both resulting texts as well as the reported
// change.
TEST(SelectRangeOrder, ValueTypesAndDateTypes)
{
    // Several rows are chosen so that text order and value order disagree. For DDMMYYYY, "03/2024"
    // reads as 1 March and "02/03/2024" as 2 March, so they stay, though by text they would swap.
    // In Minguo years 113 is 2024 and 99 is 2010, so "113/05/01" moves to the final end although
    // "113" sorts before "99". A text that is no date ranks before every date, which is why "abc"
    // moves to the begin end.
    const ReorderCase cases[] = {
        {"string in order", Rules(vt_String), "A01", "B01", "A01", "B01"},
        {"string out of order", Rules(vt_String), "B01", "A01", "A01", "B01"},
        {"string 10 before 9 by bytes", Rules(vt_String), "10", "9", "10", "9"},
        {"string bytes, not case", Rules(vt_String), "a", "B", "B", "a"},
        {"string empty begin", Rules(vt_String), "", "A", "", "A"},
        {"string empty final", Rules(vt_String), "B", "", "B", ""},
        {"string end is the empty mask", WithEmptyMask(Rules(vt_String), "  -  "), "Z", "  -  ", "Z", "  -  "},
        {"string discard at final", WithDiscard(Rules(vt_String), "*"), "ZZ", "*", "ZZ", "*"},
        {"string discard at begin", WithDiscard(Rules(vt_String), "ZZ"), "ZZ", "AA", "ZZ", "AA"},
        {"string discard unused", Rules(vt_String), "ZZ", "*", "*", "ZZ"},
        {"time out of order", Rules(vt_Time), "18:00", "08:30", "08:30", "18:00"},
        {"number 10 after 9", Rules(vt_Number), "10", "9", "9", "10"},
        {"number negative", Rules(vt_Number), "-1", "-20", "-20", "-1"},
        {"number not a number reads 0", Rules(vt_Number), "abc", "-5", "-5", "abc"},
        {"number ignores discard", WithDiscard(Rules(vt_Number), "10"), "10", "9", "9", "10"},
        {"float fraction compared", Rules(vt_Float), "1.5", "1.25", "1.25", "1.5"},
        {"float rewritten in order", Rules(vt_Float), " 2 . 5 ", "3", "2.5", "3.0"},
        {"float keeps fraction zeros", Rules(vt_Float), "1.5", "1.05", "1.05", "1.5"},
        {"float not a number reads 0", Rules(vt_Float), "x.y", "-1.5", "-1.5", "0.0"},
        {"other mask never", Rules(vt_OtherMask), "9", "1", "9", "1"},
        {"date none-care by text", Rules(vt_Date), "2024/03/01", "2024/01/31", "2024/01/31", "2024/03/01"},
        {"date none-care without site change", WithoutDateSite(Rules(vt_Date)), "2024/03/01", "2024/01/31",
         "2024/03/01", "2024/01/31"},
        {"date discard", WithDiscard(Rules(vt_Date), "9999/99/99"), "9999/99/99", "2024/01/31", "9999/99/99",
         "2024/01/31"},
        {"date empty mask", WithEmptyMask(Rules(vt_Date, dt_YYYYMMDD), "    /  /  "), "2024/03/01", "    /  /  ",
         "2024/03/01", "    /  /  "},
        {"YYYYMMDD later begin", Rules(vt_Date, dt_YYYYMMDD), "2024/3/1", "2024/01/31", "2024/01/31", "2024/3/1"},
        {"YYYYMMDD in order although text says otherwise", Rules(vt_Date, dt_YYYYMMDD), "2024/1/31", "2024/03/01",
         "2024/1/31", "2024/03/01"},
        {"YYYYMMDD month only", Rules(vt_Date, dt_YYYYMMDD), "2024/02", "2024/01/31", "2024/01/31", "2024/02"},
        {"MMDDYYYY", Rules(vt_Date, dt_MMDDYYYY), "03/01/2024", "12/31/2023", "12/31/2023", "03/01/2024"},
        {"MMDDYYYY month only", Rules(vt_Date, dt_MMDDYYYY), "03/2024", "02/15/2024", "02/15/2024", "03/2024"},
        {"DDMMYYYY", Rules(vt_Date, dt_DDMMYYYY), "15/03/2024", "01/02/2024", "01/02/2024", "15/03/2024"},
        {"DDMMYYYY month only", Rules(vt_Date, dt_DDMMYYYY), "03/2024", "02/03/2024", "03/2024", "02/03/2024"},
        {"YYMMDD Minguo", Rules(vt_Date, dt_YYMMDD), "99/01/01", "13/01/01", "13/01/01", "99/01/01"},
        {"YYYMMDD Minguo", Rules(vt_Date, dt_YYYMMDD), "113/05/01", "99/12/31", "99/12/31", "113/05/01"},
        {"date sign dash", WithSign(Rules(vt_Date, dt_YYYYMMDD), "-"), "2024-05-01", "2024-04-30", "2024-04-30",
         "2024-05-01"},
        {"begin no date is earliest", Rules(vt_Date, dt_YYYYMMDD), "2024/02/30", "2024/01/01", "2024/02/30",
         "2024/01/01"},
        {"final no date is earliest", Rules(vt_Date, dt_YYYYMMDD), "2024/01/01", "abc", "abc", "2024/01/01"},
    };
    for (const ReorderCase& c : cases) {
        // Copies are needed because ReorderRangeEnds rewrites both strings in place, while the
        // original texts are compared again below.
        std::string begin = c.begin, final = c.final;
        const bool changed = ReorderRangeEnds(begin, final, c.rules);
        EXPECT_EQ(begin, c.wantBegin) << c.name;
        EXPECT_EQ(final, c.wantFinal) << c.name;
        // A change means that either text differs, not that the ends were swapped: " 2 . 5 " and
        // "3" are already in order but become "2.5" and "3.0", so true is expected.
        EXPECT_EQ(changed, begin != c.begin || final != c.final) << c.name;
    }
}

// The parts on either side of the point are treated differently: the whole part loses leading
// zeros ("007.25" gives "7.25"), while the fraction keeps its digits ("1.050" stays). A missing or
// unreadable part becomes 0, so "1.2.3" gives "1.0", because "2.3" is no fraction.
TEST(SelectRangeOrder, FloatRewriting)
{
    const struct {
        const char* text;
        const char* want;
    } cases[] = {
        {"1.5", "1.5"},   {"007.25", "7.25"}, {"5", "5.0"},      {".5", "0.5"},  {"3.", "3.0"},
        {"-0.5", "-0.5"}, {"-2.75", "-2.75"}, {"a.b", "0.0"},    {"1.2.3", "1.0"}, {"1.050", "1.050"},
        {" 4 . 1 ", "4.1"}, {"-", "0.0"},       {"-4x", "0.0"},    {"-.5", "0.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(RewriteFloatText(c.text), c.want) << c.text;
}

// Covers each date type with full dates and, for most, with the day left out, which reads as the
// first of the month. A wrong count of parts, a different sign or an impossible day gives no date.
TEST(SelectRangeDate, ReadsEveryLayout)
{
    // Minguo years have 1911 added: 113 gives 2024, and 8088 gives 9999, the last year accepted,
    // so 8089 is no date.
    const struct {
        const char* text;
        TDateType type;
        const char* sign;
        int year, month, day; // 0: no date
    } cases[] = {
        {"2024/03/05", dt_YYYYMMDD, "/", 2024, 3, 5},
        {" 2024 / 3 / 5 ", dt_YYYYMMDD, "/", 2024, 3, 5},
        {"2024/03", dt_YYYYMMDD, "/", 2024, 3, 1},
        {"03/05/2024", dt_MMDDYYYY, "/", 2024, 3, 5},
        {"03/2024", dt_MMDDYYYY, "/", 2024, 3, 1},
        {"05/03/2024", dt_DDMMYYYY, "/", 2024, 3, 5},
        {"03/2024", dt_DDMMYYYY, "/", 2024, 3, 1},
        {"113/03/05", dt_YYYMMDD, "/", 2024, 3, 5},
        {"113/03", dt_YYYMMDD, "/", 2024, 3, 1},
        {"99/12/31", dt_YYMMDD, "/", 2010, 12, 31},
        {"8088/12/31", dt_YYYMMDD, "/", 9999, 12, 31},
        {"8089/01/01", dt_YYYMMDD, "/", 0, 0, 0},
        {"2024.03.05", dt_YYYYMMDD, ".", 2024, 3, 5},
        {"2024--03--05", dt_YYYYMMDD, "--", 2024, 3, 5},
        {"2024/02/30", dt_YYYYMMDD, "/", 0, 0, 0},
        {"2024/13/01", dt_YYYYMMDD, "/", 0, 0, 0},
        {"2024/0a/01", dt_YYYYMMDD, "/", 0, 0, 0},
        {"2024/03/05/01", dt_YYYYMMDD, "/", 0, 0, 0},
        {"20240305", dt_YYYYMMDD, "/", 0, 0, 0},
        {"2024-03-05", dt_YYYYMMDD, "/", 0, 0, 0},
        {"2024/03/05", dt_NoneCare, "/", 0, 0, 0},
        {"   ", dt_YYYYMMDD, "/", 0, 0, 0},
        {"    /  /  ", dt_YYYYMMDD, "/", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The same empty mask is passed for every row, and only the last row's text equals it.
        const auto date = ReadRangeDate(c.text, c.type, c.sign, "    /  /  ");
        if (c.year == 0) {
            EXPECT_FALSE(date.has_value()) << c.text;
        } else {
            // This must be an ASSERT: it leaves the test before the next line dereferences an
            // empty optional. The rows after a failing one are then not run.
            ASSERT_TRUE(date.has_value()) << c.text;
            EXPECT_EQ(*date, EncodeDate(c.year, c.month, c.day)) << c.text;
        }
    }
}

// Guards the addition of 1911 to a year near the limits of int, where signed overflow would be
// undefined behaviour.
TEST(SelectRangeDate, MinguoYearThatOverflowsWhenMadeGregorianIsNoDate)
{
    for (TDateType type : {dt_YYMMDD, dt_YYYMMDD}) {
        EXPECT_FALSE(ReadRangeDate("2147483647/1/1", type, "/", "").has_value()) << type;
        // 2147481736 + 1911 is exactly 2147483647, so the sum fits, but the year is still far
        // beyond 9999.
        EXPECT_FALSE(ReadRangeDate("2147481736/1/1", type, "/", "").has_value()) << type << ": the largest that fits";
        EXPECT_FALSE(ReadRangeDate("-2147483648/1/1", type, "/", "").has_value()) << type;
    }
    TRangeOrderRules rules;
    rules.ValueType = vt_Date;
    rules.DateType = dt_YYMMDD;
    // By text "2147483647/1/1" sorts after "113/1/1" and would be swapped. As no date it ranks
    // first, so the pair is already in order and nothing changes.
    std::string begin = "2147483647/1/1", final = "113/1/1";
    EXPECT_FALSE(ReorderRangeEnds(begin, final, rules)) << "no date is earlier than every date";
}

// In the saved form \x01 separates the fields of a row and \x04 ends each row, the last one
// included. Empty fields survive: {"B02", "", ""} comes back with three fields, and {"", "x"}
// begins with a separator.
TEST(SelectSavedValue, RowsRoundTrip)
{
    const std::vector<TSelectRow> rows = {{"A01", "螺丝", "pcs"}, {"B02", "", ""}, {"", "x"}, {"C03"}};
    const std::string part = WriteSelectRows(rows);
    // The literal is broken after \x04 because a hex escape takes in every hex digit that follows;
    // "\x04B02" in one piece would be read as a single escape.
    EXPECT_EQ(part, "A01\x01螺丝\x01pcs\x04"
                    "B02\x01\x01\x04\x01x\x04"
                    "C03\x04");
    EXPECT_EQ(ReadSelectRows(part), rows);
    // No rows and the empty text stand for each other, so an empty part is not an error.
    EXPECT_EQ(WriteSelectRows({}), "");
    EXPECT_TRUE(ReadSelectRows("").empty());
}

TEST(SelectSavedValue, EmptyRowsAddNothingAndAnUnendedRowIsAnError)
{
    // Two of the three terminators here end nothing and are skipped, leaving the single row "A".
    EXPECT_EQ(ReadSelectRows("\x04" "A\x04\x04"), (std::vector<TSelectRow>{{"A"}}));
    // Each text lacks the closing \x04. In the second, the complete row before the unended one
    // does not prevent the error.
    for (const char* bad : {"A", "A\x04" "B", "A\x01" "b"}) {
        try {
            ReadSelectRows(bad);
            // Reached only when nothing was thrown; without it a missing error would pass
            // unnoticed.
            ADD_FAILURE() << "no error for " << bad;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "parse spSaveValue error");
        }
    }
}

TEST(SelectSavedValue, PartsAndStyleNames)
{
    // \x03 separates the parts. A trailing separator yields an empty last part, and empty text
    // yields one empty part rather than none, as the next two checks show.
    EXPECT_EQ(SplitSelectValue("sp_Range\x03" "1\x03" "9"), (std::vector<std::string>{"sp_Range", "1", "9"}));
    EXPECT_EQ(SplitSelectValue("sp_Discrete\x03"), (std::vector<std::string>{"sp_Discrete", ""}));
    EXPECT_EQ(SplitSelectValue(""), (std::vector<std::string>{""}));
    // Name and style must map back to each other for every style listed; the lookup is
    // case-sensitive, so "SP_RANGE" finds nothing.
    for (TSelectStyle style : {sp_Range, sp_Discrete, sp_UserChoice})
        EXPECT_EQ(SelectStyleFromName(SelectStyleName(style)), style);
    EXPECT_FALSE(SelectStyleFromName("SP_RANGE").has_value());
    EXPECT_FALSE(SelectStyleFromName("").has_value());
}

// Column 0 is the text and column 1 the first sub-value. The chosen column is compared first, then
// the text, then the first sub-value.
TEST(SelectList, RowComparison)
{
    const TSelectRow a{"apple", "2", "x"}, b{"Banana", "1", "y"}, a2{"APPLE", "2", "z"}, a3{"apple", "1"};
    // By bytes "Banana" would come first, since 'B' is 0x42 and 'a' is 0x61; ignoring case puts
    // "apple" first.
    EXPECT_LT(CompareSelectRows(a, b, 0, false), 0) << "case-insensitive by text";
    EXPECT_GT(CompareSelectRows(a, b, 0, true), 0) << "descending";
    EXPECT_GT(CompareSelectRows(a, b, 1, false), 0) << "by the first sub-value";
    // The rows differ in their second sub-value, "x" against "z", yet compare as equal: it is no
    // tie-breaker when sorting by text.
    EXPECT_EQ(CompareSelectRows(a, a2, 0, false), 0) << "equal text and first sub-value";
    EXPECT_LT(CompareSelectRows(a3, a, 0, false), 0) << "text equal: first sub-value decides";
    EXPECT_LT(CompareSelectRows(TSelectRow{"b", "", "k"}, TSelectRow{"c", "", "k"}, 2, false), 0)
        << "sort column equal: the text decides";
    EXPECT_LT(CompareSelectRows(TSelectRow{"b", "1", "k"}, TSelectRow{"b", "2", "k"}, 2, false), 0)
        << "then the first sub-value";
    // Sorting by column 1 compares "" with "x", so the row "z" comes first despite its later text.
    EXPECT_LT(CompareSelectRows(TSelectRow{"z"}, TSelectRow{"a", "x"}, 1, false), 0)
        << "a missing sub-value compares as empty";
}

// Reports the index of each entry equal to the one just before it, highest index first, an order
// in which entries can be deleted without shifting those still to go. The "abc" at index 5 is not
// reported, because "x" stands between it and the earlier ones.
TEST(SelectList, NeighbourDuplicates)
{
    const std::vector<std::string> texts{"abc", "ABC", "abc", "abc", "x", "abc"};
    EXPECT_EQ(NeighbourDuplicates(texts, cd_None), std::vector<std::size_t>{});
    EXPECT_EQ(NeighbourDuplicates(texts, cd_CheckCase), (std::vector<std::size_t>{3}));
    EXPECT_EQ(NeighbourDuplicates(texts, cd_CaseInsensitive), (std::vector<std::size_t>{3, 2, 1}));
    // Ignoring case reaches beyond ASCII letters.
    EXPECT_EQ(NeighbourDuplicates({"é", "É"}, cd_CaseInsensitive), (std::vector<std::size_t>{1}));
}

TEST(SelectList, ColumnTextLengthCountsDoubleBytesTwice)
{
    const char* old = std::getenv("KV_ANSI_CODEPAGE");
    // The value is copied because setenv may invalidate the pointer from getenv; afterwards that
    // pointer serves only to tell whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("KV_ANSI_CODEPAGE", "936", 1);
    EXPECT_EQ(ColumnTextLength("A01"), 3);
    // In code page 936 each of the two Chinese characters takes two bytes and "M3" takes two more:
    // 2 + 2 + 2 = 6.
    EXPECT_EQ(ColumnTextLength("螺丝M3"), 6);
    // The environment belongs to the whole process, so later tests would see the changed code
    // page. A variable that was unset is removed again, not set to empty. The checks above are
    // EXPECTs, so a failure still reaches this step.
    if (old) setenv("KV_ANSI_CODEPAGE", saved.c_str(), 1);
    else unsetenv("KV_ANSI_CODEPAGE");
}

// Holds ColumnTextLength to the result of CodePageByteLength instead of fixed numbers, so both
// must treat unmappable characters and malformed input alike.
TEST(SelectList, ColumnTextLengthIsTheByteLengthInTheCodePage)
{
    // The later texts are malformed UTF-8: cut-off sequences, an encoded surrogate, an overlong
    // form, a value above U+10FFFF and a stray continuation byte. The last is a valid U+FFFD.
    const char* const texts[] = {
        "", "A01", "螺丝M3", "中文ab", "é à ü", "€100", "﹏﹏", "𠀀 astral", "繁體字 简体字", "ＡＢＣ全角",
        "\xC3", "ab\xE4\xB8", "\xF0\x9F\x98\x80 emoji", "\xED\xA0\x80 surrogate", "\xC0\xAF overlong",
        "\xF4\x90\x80\x80 too big", "\xE4\xB8\xAD\x80 stray", "\xEF\xBF\xBD",
    };
    for (int codePage : {936, 950, 1252, 437, 65001})
        for (const char* text : texts)
            EXPECT_EQ(ColumnTextLength(text, codePage), static_cast<int>(CodePageByteLength(text, codePage)))
                << codePage << " " << text;
}

// Fixed child sizes shared by the range layout tests. The labels differ in width, 12 and 14, so
// mixing them up shows in the results. Button sizes are filled in even when canOpenWin is false,
// and the layouts must then leave them out.
TRangeLayoutInput RangeInput(int width, int height, bool canOpenWin)
{
    TRangeLayoutInput in;
    in.Width = width;
    in.Height = height;
    in.BeginLabelWidth = 12;
    in.BeginLabelHeight = 13;
    in.FinalLabelWidth = 14;
    in.FinalLabelHeight = 13;
    in.BeginEditHeight = 24;
    in.FinalEditHeight = 24;
    in.BeginButtonWidth = 23;
    in.BeginButtonHeight = 23;
    in.FinalButtonWidth = 23;
    in.FinalButtonHeight = 23;
    in.CanOpenWin = canOpenWin;
    return in;
}

TEST(SelectLayout, SideBySideRange)
{
    // W 345: edit width ((345 - 2 - 12 - 23 - 14 - 23 - 8) div 2) - 1 = 130.
    const TRangeLayout with = SideBySideRangeLayout(RangeInput(345, 35, true));
    // Bounds read left, top, width, height. Going right: the label ends at 14 and the edit starts
    // at 15, ends at 145, and the button starts at 147. The last button ends at 320 + 23 = 343,
    // two short of the panel width.
    EXPECT_EQ(with.BeginLabel, (TChildBounds{2, 5, 12, 13}));
    EXPECT_EQ(with.BeginEdit, (TChildBounds{15, 5, 130, 24}));
    EXPECT_EQ(with.BeginButton, (TChildBounds{147, 5, 23, 23}));
    EXPECT_EQ(with.FinalLabel, (TChildBounds{172, 5, 14, 13}));
    EXPECT_EQ(with.FinalEdit, (TChildBounds{188, 5, 130, 24}));
    EXPECT_EQ(with.FinalButton, (TChildBounds{320, 5, 23, 23}));
    // Without buttons: ((345 - 2 - 12 - 14 - 4) div 2) - 1 = 155.
    const TRangeLayout without = SideBySideRangeLayout(RangeInput(345, 35, false));
    // The first edit ends at 15 + 155 = 170 and the final label follows at 174. The final edit
    // ends at 190 + 155 = 345, exactly the panel width.
    EXPECT_EQ(without.BeginEdit, (TChildBounds{15, 5, 155, 24}));
    EXPECT_EQ(without.FinalLabel, (TChildBounds{174, 5, 14, 13}));
    EXPECT_EQ(without.FinalEdit, (TChildBounds{190, 5, 155, 24}));
    // "div" truncates toward zero for a panel too narrow to hold the children.
    EXPECT_EQ(SideBySideRangeLayout(RangeInput(70, 20, true)).BeginEdit.Width, ((70 - 82) / 2) - 1);
    // The fixed parts take 2 + 12 + 23 + 14 + 23 + 8 = 82 of only 70, and the negative width is
    // returned as it is, not raised to zero.
    EXPECT_EQ(SideBySideRangeLayout(RangeInput(70, 20, true)).BeginEdit.Width, -7);
}

// The gap g stands above each row: the first top is 10 and the second is 10 + 24 + 10 = 44. Both
// edits start at 16 although the labels differ in width, which keeps them aligned.
TEST(SelectLayout, StackedRange)
{
    // g = (80 - 24 - 24) div 3 = 10; edit width 196 - 2 - 12 - 23 - 4 = 155.
    const TRangeLayout with = StackedRangeLayout(RangeInput(196, 80, true));
    EXPECT_EQ(with.BeginLabel, (TChildBounds{2, 10, 12, 13}));
    EXPECT_EQ(with.BeginEdit, (TChildBounds{16, 10, 155, 24}));
    EXPECT_EQ(with.BeginButton, (TChildBounds{172, 10, 23, 23}));
    EXPECT_EQ(with.FinalLabel, (TChildBounds{2, 44, 14, 13}));
    EXPECT_EQ(with.FinalEdit, (TChildBounds{16, 44, 155, 24}));
    EXPECT_EQ(with.FinalButton, (TChildBounds{172, 44, 23, 23}));
    const TRangeLayout without = StackedRangeLayout(RangeInput(196, 80, false));
    // Without buttons the edits run to the panel's right edge: 16 + 180 = 196.
    EXPECT_EQ(without.BeginEdit, (TChildBounds{16, 10, 180, 24}));
    EXPECT_EQ(without.FinalEdit, (TChildBounds{16, 44, 180, 24}));
}

// Checks the area left under a caption or a check box, and the list with its column of buttons.
TEST(SelectLayout, AreasAndList)
{
    EXPECT_EQ(AreaBoundsUnderCaption(353, 45, 13, 1), (TChildBounds{2, 16, 348, 26}));
    EXPECT_EQ(AreaBoundsBelowCheckBox(200, 110, 14, 13), (TChildBounds{2, 29, 196, 79}));
    const TListLayout list = ListAreaLayout(300, 80, 0, 23, 23, 23, 23, 23, 23);
    // The list takes the full height and ends at 274; the buttons start two further on and end at
    // 276 + 23 = 299 of 300. They are stacked without gaps, each top being the sum of the heights
    // above: 0, 23, 46.
    EXPECT_EQ(list.List, (TChildBounds{0, 0, 274, 80}));
    EXPECT_EQ(list.OpenButton, (TChildBounds{276, 0, 23, 23}));
    EXPECT_EQ(list.DeleteOneButton, (TChildBounds{276, 23, 23, 23}));
    EXPECT_EQ(list.ClearAllButton, (TChildBounds{276, 46, 23, 23}));
}

} // namespace
} // namespace kv
