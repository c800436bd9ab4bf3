// The reader of a run's output: pages split at form feeds, lines at line breaks, and every
// fault of the text or its metadata refused with a message that names it.
#include "erp/queuemanager/ReportDocument.h"

#include "common/TempInstallation.h"

#include <gtest/gtest.h>

using namespace kv::queuemanager;

namespace {

// Promises two pages of three lines. The malformed cases that reuse it have their fault in the
// text, and the messages they expect quote the 2, so a change of "pages" here has to be made there
// too.
const char* const GoodMetadata = R"({"font": "Noto Sans Mono CJK SC", "size": 10, "width": 93, "lines": 3, "pages": 2})";

TEST(ReportDocument, SplitsPagesAtFormFeedsAndLinesAtLineBreaks)
{
    // The two kinds of line break are mixed on purpose of the check: both end a line. The last
    // break before a form feed closes the line before it, so page one is three lines (the third
    // empty), not four.
    const TReportDocument document = ParseReportDocument("公司\r\n标题\n\n\f公司\n总计\n\n", GoodMetadata);
    EXPECT_EQ(document.FontName, "Noto Sans Mono CJK SC");
    EXPECT_EQ(document.FontSize, 10);
    EXPECT_EQ(document.Width, 93);
    EXPECT_EQ(document.PageLines, 3);
    ASSERT_EQ(document.Pages.size(), 2u);
    EXPECT_EQ(document.Pages[0], (std::vector<std::string>{"公司", "标题", ""}));
    EXPECT_EQ(document.Pages[1], (std::vector<std::string>{"公司", "总计", ""}));
}

// One faulty output. Name becomes part of the test's name, so it may hold only letters, digits and
// underscores; Message is a fragment looked for anywhere in the error's text.
struct TMalformedCase {
    const char* Name;
    const char* Text;
    const char* Metadata;
    const char* Message;
};

class MalformedOutput : public ::testing::TestWithParam<TMalformedCase> {};

TEST_P(MalformedOutput, IsRefusedNamingTheFault)
{
    // The exception is caught by hand because its text is checked as well as its type. An
    // exception of another type passes the handler and fails the test in the framework.
    try {
        ParseReportDocument(GetParam().Text, GetParam().Metadata);
        FAIL() << "accepted";
    } catch (const EReportOutputError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().Message), std::string::npos) << error.what();
    }
}

// "a\n\fb\n" is two pages, matching "pages": 2, so in the metadata rows only the metadata is at
// fault. The size 1e300 is a valid JSON number that no int can hold.
const TMalformedCase MalformedCases[] = {
    {"TextNotUtf8", "a\xff\n\fb\n", GoodMetadata, "not UTF-8"},
    {"MetadataNotJson", "a\n\fb\n", "{font: 1", "not a JSON object"},
    {"MetadataAnArray", "a\n\fb\n", "[1, 2]", "not a JSON object"},
    {"NoFont", "a\n\fb\n", R"({"size": 10, "width": 93, "lines": 3, "pages": 2})", "names no font"},
    {"BlankFont", "a\n\fb\n", R"({"font": " ", "size": 10, "width": 93, "lines": 3, "pages": 2})", "names no font"},
    {"SizeAsText", "a\n\fb\n", R"({"font": "x", "size": "10", "width": 93, "lines": 3, "pages": 2})", "no number \"size\""},
    {"FractionalWidth", "a\n\fb\n", R"({"font": "x", "size": 10, "width": 93.5, "lines": 3, "pages": 2})", "\"width\" must be"},
    {"HugeSize", "a\n\fb\n", R"({"font": "x", "size": 1e300, "width": 93, "lines": 3, "pages": 2})", "\"size\" must be"},
    {"NoLines", "a\n\fb\n", R"({"font": "x", "size": 10, "width": 93, "lines": 0, "pages": 2})", "\"lines\" must be"},
    {"FewerPagesThanNamed", "a\n", GoodMetadata, "fewer pages than the 2"},
    {"MorePagesThanNamed", "a\n\fb\n\fc\n", GoodMetadata, "more pages than the 2"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MalformedOutput, ::testing::ValuesIn(MalformedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ReportDocument, AMissingFileIsReportedAsMissing)
{
    // The steps build on each other: the text without its metadata counts as missing, so does a
    // run with neither file, and adding the .json makes the first run readable.
    kvtest::TempInstallation install;
    const std::string folder = install.Root() + "/";
    kvtest::TempInstallation::WriteFile(folder + "000000010001.txt", "a\n");
    EXPECT_THROW(ReadReportDocument(folder, "000000010001"), EReportMissing);
    EXPECT_THROW(ReadReportDocument(folder, "000000020001"), EReportMissing);
    kvtest::TempInstallation::WriteFile(folder + "000000010001.json",
                                        R"({"font": "x", "size": 10, "width": 93, "lines": 1, "pages": 1})");
    EXPECT_EQ(ReadReportDocument(folder, "000000010001").Pages.size(), 1u);
}

} // namespace
