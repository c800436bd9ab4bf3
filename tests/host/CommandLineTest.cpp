// The work centre's command line: the options of the window, the script mode, and what is refused.
#include "host/CommandLine.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Each option takes the argument after it as its value, and window mode results when no script is
// named.
TEST(CommandLine, WindowOptionsFillTheLoginAndTheProgram)
{
    TCommandLine line;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--company", "DEMO", "--user", "ADMIN", "--program", "WKOR52", "--grab", "a.png"},
                                 line, error));
    EXPECT_EQ(line.Mode, TCommandLine::TMode::Window);
    EXPECT_EQ(line.Company, "DEMO");
    EXPECT_EQ(line.User, "ADMIN");
    EXPECT_EQ(line.Program, "WKOR52");
    EXPECT_EQ(line.GrabFile, "a.png");
}

TEST(CommandLine, AScriptRunsInScriptMode)
{
    TCommandLine line;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--script", "steps.wcs"}, line, error));
    EXPECT_EQ(line.Mode, TCommandLine::TMode::Script);
    EXPECT_EQ(line.ScriptFile, "steps.wcs");
}

// Name becomes part of the test's name, so it must be unique and hold just letters, digits or
// underscores. Error is compared as a whole, so any change to the wording in the parser must be
// repeated here.
struct Refused {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Error;
};

class CommandLineRefused : public ::testing::TestWithParam<Refused> {};

// Checks the return value as well as the text, since callers may rely on either.
TEST_P(CommandLineRefused, SaysWhy)
{
    TCommandLine line;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(GetParam().Arguments, line, error));
    EXPECT_EQ(error, GetParam().Error);
}

// An empty value is refused with the same wording as a missing one. The last case has two options
// that are valid by themselves; it is their combination that is refused.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineRefused,
    ::testing::Values(Refused{"Unknown", {"--password", "x"}, "Unknown argument --password"},
                      Refused{"MissingValue", {"--company"}, "The option --company needs a value"},
                      Refused{"EmptyValue", {"--user", ""}, "The option --user needs a value"},
                      Refused{"ScriptWithWindowOptions",
                              {"--script", "a.wcs", "--program", "WKOR52"},
                              "A script takes no other options: its lines log in and open programs"}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.Name); });

} // namespace
