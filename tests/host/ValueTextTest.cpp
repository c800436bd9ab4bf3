// Values written as text: what scripts pass to servers and what the logs show of their answers.
#include "host/ValueText.h"

#include <gtest/gtest.h>

#include <string>

using namespace kv;

namespace {

// Text is compared exactly when formatting and is also the input when parsing, so a row must hold
// the precise spelling FormatValue writes, not just one that ParseValue accepts.
struct RoundTrip {
    const char* Name;
    Variant Value;
    const char* Text;
};

class ValueTextRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ValueTextRoundTrip, FormatsAndReadsBack)
{
    const RoundTrip& row = GetParam();
    EXPECT_EQ(FormatValue(row.Value), row.Text);
    EXPECT_EQ(ParseValue(row.Text), row.Value);
}

// Builds an array with bounds 1 to the number of values, so values[0] lands at index 1.
// FromOne({"x", 2}) is therefore written with its low bound in front, as [1: "x", 2].
Variant FromOne(std::vector<Variant> values)
{
    Variant array = VarArrayCreate({1, static_cast<int>(values.size())});
    for (std::size_t i = 0; i < values.size(); ++i)
        array[static_cast<int>(i) + 1] = values[i];
    return array;
}

// The literal in SeparatorCodes is split after \x03 because b is a hexadecimal digit and would
// otherwise be read as part of the escape. WholeDouble keeps its ".0", which sets it apart from an
// integer in the text.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueTextRoundTrip,
    ::testing::Values(RoundTrip{"Empty", Variant(), "empty"}, RoundTrip{"Null", Null(), "null"},
                      RoundTrip{"True", Variant(true), "true"}, RoundTrip{"Integer", Variant(-12), "-12"},
                      RoundTrip{"Int64", Variant(4000000000LL), "4000000000"},
                      RoundTrip{"WholeDouble", Variant(2.0), "2.0"}, RoundTrip{"Double", Variant(1.5), "1.5"},
                      RoundTrip{"Text", Variant("作业 \"A\"\\1"), "\"作业 \\\"A\\\"\\\\1\""},
                      RoundTrip{"SeparatorCodes", Variant(std::string("a\x03" "b\x04")), "\"a\\x03b\\x04\""},
                      RoundTrip{"LineBreak", Variant("a\r\nb"), "\"a\\r\\nb\""},
                      RoundTrip{"WideText", Variant(u"报表"), "w\"报表\""},
                      RoundTrip{"EmptyArray", VarArrayOf({}), "[]"},
                      RoundTrip{"NestedArray", VarArrayOf({1, "a", VarArrayOf({true, Variant()})}),
                                "[1, \"a\", [true, empty]]"},
                      RoundTrip{"ArrayFromOne", FromOne({"x", 2}), "[1: \"x\", 2]"}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.Name); });

TEST(ValueText, TwoDimensionalArraysAreWrittenAsRows)
{
    // Each pair gives the low and high bound of one dimension. The first index picks the row, so
    // servers(0, 1) is the second element of the first inner list.
    Variant servers = VarArrayCreate({0, 1}, {0, 1});
    servers(0, 0) = "127.0.0.1";
    servers(0, 1) = "db2";
    servers(1, 0) = 211;
    servers(1, 1) = 211;
    EXPECT_EQ(FormatValue(servers), "[[\"127.0.0.1\", \"db2\"], [211, 211]]");
}

// This checks parsing only, since FormatValue writes its own fixed spacing and such text would not
// survive a round trip.
TEST(ValueText, BlanksInsideArraysAndAroundValuesAreAllowed)
{
    EXPECT_EQ(ParseValue("  [ 1 ,\"b\" , [ ] ]  "), VarArrayOf({1, "b", VarArrayOf({})}));
}

struct BadText {
    const char* Name;
    const char* Text;
    std::size_t Column;
};

// Columns count from 1. An unclosed text or array is reported where it opens, a bad escape at its
// backslash, and a missing comma at the value that follows: the 2 in "[1 2]" is column 4. Three
// blanks with no value also give 4, one past the end.
class ValueTextErrors : public ::testing::TestWithParam<BadText> {};

TEST_P(ValueTextErrors, NameTheColumnAtFault)
{
    try {
        ParseValue(GetParam().Text);
        FAIL() << "no error";
    } catch (const EValueTextError& error) {
        EXPECT_EQ(error.Column, GetParam().Column) << error.Message();
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ValueTextErrors,
                         ::testing::Values(BadText{"Unclosed", "\"abc", 1}, BadText{"UnknownWord", "maybe", 1},
                                           BadText{"UnknownEscape", "\"a\\q\"", 3},
                                           BadText{"ShortHexEscape", "\"\\x4\"", 2},
                                           BadText{"MissingComma", "[1 2]", 4}, BadText{"UnclosedArray", "[1, 2", 1},
                                           BadText{"Trailing", "1 2", 3}, BadText{"Nothing", "   ", 4}),
                         [](const ::testing::TestParamInfo<BadText>& info) { return std::string(info.param.Name); });

} // namespace
