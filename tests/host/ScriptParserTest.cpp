// Reading script lines: commands, bare words and written values, comments, and the line number of
// a line that cannot be read.
#include "host/ScriptParser.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The comment and the blank line give no entries but still count, so three entries come back and
// the first is numbered 3. Neither the "\r\n" ending nor the leading blanks of the "set" line
// reach the parsed words.
TEST(ScriptParser, ReadsCommandsWordsAndValuesWithTheirLineNumbers)
{
    const auto lines = ParseScript("# a comment\n"
                                   "\n"
                                   "LOGIN DEMO ADMIN $SECRET\r\n"
                                   "  set sp03.edBegin.Text \"30100 00012\"\n"
                                   "call mgr.GetMessage \"E\" [1: \"a\", 2] -> text\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Number, 3);
    // Command names are folded to lower case, while arguments such as $SECRET keep theirs.
    EXPECT_EQ(lines[0].Command, "login");
    ASSERT_EQ(lines[0].Arguments.size(), 3u);
    EXPECT_EQ(lines[0].Arguments[2].Word, "$SECRET");
    EXPECT_FALSE(lines[0].Arguments[2].IsValue);

    EXPECT_EQ(lines[1].Number, 4);
    ASSERT_EQ(lines[1].Arguments.size(), 2u);
    EXPECT_TRUE(lines[1].Arguments[1].IsValue);
    EXPECT_EQ(lines[1].Arguments[1].Text("The value"), "30100 00012");

    EXPECT_EQ(lines[2].Number, 5);
    // Blanks inside brackets do not split an argument: mgr.GetMessage, "E", the whole array, ->
    // and text make five.
    ASSERT_EQ(lines[2].Arguments.size(), 5u);
    EXPECT_EQ(VarArrayLowBound(lines[2].Arguments[2].Value, 1), 1);
    EXPECT_EQ(lines[2].Arguments[3].Word, "->");
}

TEST(ScriptParser, ANonTextValueIsNoText)
{
    const auto lines = ParseScript("set edUser.Text [1]\n");
    ASSERT_EQ(lines.size(), 1u);
    // Parsing accepts the array; the exception comes only when its text is asked for.
    EXPECT_THROW(lines[0].Arguments[1].Text("The value"), Exception);
}

struct BadScript {
    const char* Name;
    const char* Text;
    int Line;
};

class ScriptParserErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptParserErrors, NameTheLine)
{
    try {
        ParseScript(GetParam().Text);
        FAIL() << "no error";
    } catch (const EScriptError& error) {
        EXPECT_EQ(error.Line, GetParam().Line) << error.Message();
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with "line N: ".
        EXPECT_EQ(error.Message().rfind("line " + std::to_string(GetParam().Line) + ": ", 0), 0u) << error.Message();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptParserErrors,
    ::testing::Values(BadScript{"UnclosedText", "open WKOR52\nset edUser.Text \"abc\n", 2},
                      BadScript{"ValueFirst", "\n\n\"open\" WKOR52\n", 3},
                      BadScript{"ValueGluedToAWord", "# x\ncall a.b \"x\"y\n", 2},
                      BadScript{"BadArray", "call a.b [1 2]\n", 1}),
    [](const ::testing::TestParamInfo<BadScript>& info) { return std::string(info.param.Name); });

} // namespace
