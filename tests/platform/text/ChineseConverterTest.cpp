/*
 * Checks the conversion of Chinese UTF-8 text between simplified and traditional script. A
 * converter is built for one direction, from a given data folder in one test, and Convert is then
 * compared on whole strings, control bytes and NUL included. Construction raises when the data
 * cannot be opened, and a converter that has been moved from raises on use.
 */
#include "platform/text/ChineseConverter.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <type_traits>

using namespace kv;

TEST(ChineseConverter, ConvertsBetweenSimplifiedAndTraditional)
{
    struct Row {
        const char* name;
        std::string simplified;
        std::string traditional;
    };
    const Row rows[] = {
        {"report opening", "报表开启中", "報表開啟中"},
        {"mixed with ascii", "工单成本分析 WKOR52", "工單成本分析 WKOR52"},
        {"separators survive", "报表\x01开启\x03中\x04", "報表\x01開啟\x03中\x04"},
        {"empty", "", ""},
    };
    const ChineseConverter toTraditional(ChineseConversion::SimplifiedToTraditional);
    const ChineseConverter toSimplified(ChineseConversion::TraditionalToSimplified);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(toTraditional.Convert(row.simplified), row.traditional);
        EXPECT_EQ(toSimplified.Convert(row.traditional), row.simplified);
    }
}

TEST(ChineseConverter, KeepsTextAroundNulAndMalformedBytes)
{
    const ChineseConverter toTraditional(ChineseConversion::SimplifiedToTraditional);
    // The length is given because a bare literal would end at the NUL: 3 bytes, 1 for the NUL and
    // 3 more make 7.
    EXPECT_EQ(toTraditional.Convert(std::string("报\0表", 7)), std::string("報\0表", 7));
    EXPECT_EQ(toTraditional.Convert("\xFF报表"), "\xEF\xBF\xBD報表");
}

TEST(ChineseConverter, MissingDataFilesNameConfigurationAndFolder)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const std::string folder = empty.path().toStdString();
    try {
        ChineseConverter converter(ChineseConversion::TraditionalToSimplified, folder);
        FAIL() << "opened without data files";
    } catch (const EChineseConversionError& e) {
        const std::string message = e.Message();
        EXPECT_NE(message.find("\"tw2s\""), std::string::npos) << message;
        EXPECT_NE(message.find("\"" + folder + "\""), std::string::npos) << message;
        EXPECT_EQ(e.ClassName(), "EChineseConversionError");
    }
}

TEST(ChineseConverter, MovesItsOpenedConversion)
{
    static_assert(!std::is_copy_constructible_v<ChineseConverter>);
    ChineseConverter first(ChineseConversion::SimplifiedToTraditional);
    ChineseConverter second = std::move(first);
    EXPECT_EQ(second.Convert("报表"), "報表");
    EXPECT_STREQ(second.ConfigurationName(), "s2tw");
    // The opened conversion now belongs to second, so first must raise rather than hand the text
    // back unconverted.
    EXPECT_THROW(first.Convert("报表"), EChineseConversionError);

    ChineseConverter third(ChineseConversion::TraditionalToSimplified);
    // third was opened for the other direction, so a traditional result shows that assignment
    // replaced its conversion.
    third = std::move(second);
    EXPECT_EQ(third.Convert("报表"), "報表");
}
