#include "platform/text/CodePage.h"
#include "platform/os/Exception.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kv;

namespace {

// The two strings must be exact counterparts, since each row is run in both directions and as a
// round trip.
struct EncodingRow {
    const char* name;
    int codePage;
    std::string utf8;
    std::string bytes;
};

// The literal is split after the last escape because a hex escape takes in every hex digit that
// follows: written together, "\xC4ab" would be read as one oversized character.
const EncodingRow encodings[] = {
    {"gbk ascii and chinese", 936, "中文ab",
     "\xD6\xD0\xCE\xC4"
     "ab"},
    {"gbk simplified", 936, "报表", "\xB1\xA8\xB1\xED"},
    {"gbk euro", 936, "€", "\x80"},
    {"big5 traditional", 950, "報表", "\xB3\xF8\xAA\xED"},
    {"cp437 box and accent", 437, "é│", "\x82\xB3"},
    {"cp1252 accents and euro", 1252, "café €", "caf\xE9 \x80"},
    {"utf8 identity", 65001, "中文ab", "中文ab"},
    {"empty", 936, "", ""},
};

} // namespace

TEST(CodePage, EncodesAndDecodesEachCodePage)
{
    for (const EncodingRow& row : encodings) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EncodeToCodePage(row.utf8, row.codePage), row.bytes);
        EXPECT_EQ(DecodeFromCodePage(row.bytes, row.codePage), row.utf8);
        // The strict calls must agree with the plain ones wherever nothing is lost.
        std::string strict;
        EXPECT_TRUE(TryEncodeToCodePage(row.utf8, row.codePage, strict));
        EXPECT_EQ(strict, row.bytes);
        EXPECT_TRUE(TryDecodeFromCodePage(row.bytes, row.codePage, strict));
        EXPECT_EQ(strict, row.utf8);
        EXPECT_EQ(RoundTripThroughCodePage(row.utf8, row.codePage), row.utf8);
    }
}

TEST(CodePage, EachCharacterTheCodePageLacksBecomesOneQuestionMark)
{
    // roundTrip is the text after encoding and decoding, so it shows which characters were lost
    // and that the others kept their places.
    struct Row {
        const char* name;
        int codePage;
        std::string utf8;
        std::string roundTrip;
    };
    // One lost character gives one "?" whatever its size in UTF-8: the emoji takes four bytes, yet
    // "x😀y" comes back as "x?y". Tag characters need the same treatment, or they would vanish and
    // the loss would go unseen.
    const Row rows[] = {
        {"simplified-only characters in big5", 950, "报称a", "??a"},
        {"mixed big5", 950, "報表报", "報表?"},
        {"chinese in cp437", 437, "a中b", "a?b"},
        {"chinese in cp1252", 1252, "中文", "??"},
        {"four-byte character in gbk", 936, "x😀y", "x?y"},
        {"fraction has no one-character stand-in", 437, "¾", "?"},
        // iconv itself drops tag characters without a word.
        {"tag character iconv passes over silently", 437, "\xF3\xA0\x80\x92", "?"},
        {"tag characters in gbk", 936, "a\U000E0041b\U000E007F", "a?b?"},
        {"tag character in big5", 950, "\U000E0000報", "?報"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RoundTripThroughCodePage(row.utf8, row.codePage), row.roundTrip);
        EXPECT_EQ(CodePageByteLength(row.utf8, row.codePage), EncodeToCodePage(row.utf8, row.codePage).size());
        // Filled beforehand, so that the empty string below proves the failed call cleared it.
        std::string bytes = "left over";
        EXPECT_FALSE(TryEncodeToCodePage(row.utf8, row.codePage, bytes));
        EXPECT_EQ(bytes, "");
    }
}

TEST(CodePage, ByteLengthCountsDoubleByteCharactersTwice)
{
    struct Row {
        const char* name;
        int codePage;
        std::string utf8;
        std::size_t length;
    };
    // In code page 950 the first character of "报表" is missing and counts 1 as "?", while the
    // second counts 2, which makes 3. Under 65001 the sizes are those of UTF-8: 3 for the Chinese
    // character and 1 for the letter make 4.
    const Row rows[] = {
        {"gbk chinese and ascii", 936, "中文ab", 6},
        {"big5 traditional", 950, "報表開啟中", 10},
        {"big5 unencodable counts as its question mark", 950, "报表", 3},
        {"cp437 chinese counts one", 437, "中a", 2},
        {"utf8 counts utf8 bytes", 65001, "中a", 4},
        {"empty", 936, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CodePageByteLength(row.utf8, row.codePage), row.length);
    }
}

TEST(CodePage, ByteLengthIsTheLengthOfTheEncodedText)
{
    // Counted without encoding: it must agree with the encoded text in every case the encoding
    // handles, the "?" rules and malformed input included.
    std::string allAscii;
    // Starts at 0, so the NUL is counted as a character and must not end the text.
    for (int c = 0; c < 128; ++c)
        allAscii += static_cast<char>(c);
    std::string longText;
    // Each piece has 20 bytes besides its number, so the whole comes to 4490 bytes and tests the
    // count well beyond short strings.
    for (int i = 0; i < 200; ++i)
        longText += "工单报表 WO26" + std::to_string(i) + "報";
    // Besides plain text the list holds malformed bytes alone, between characters, at the end and
    // between two long stretches, since the count has to find its way back to valid text after
    // each.
    const std::string texts[] = {
        allAscii,
        "中文ab",
        "报表報表开启中",
        "x😀y€é│¾",
        "a\xFF" "b中",
        "\xE4\xB8",
        "中\xE4\xB8文",
        "\xC0\xAF\xED\xA0\x80",
        "尾\xF0\x9F\x98",
        longText,
        longText + "\xFF" + longText,
    };
    for (int codePage : {936, 950, 437, 1252, 65001}) {
        for (const std::string& text : texts) {
            // The cut is by bytes and may split a character, which matters little as it only
            // labels a failure.
            SCOPED_TRACE(std::to_string(codePage) + " " + text.substr(0, 24));
            EXPECT_EQ(CodePageByteLength(text, codePage), EncodeToCodePage(text, codePage).size());
        }
    }
    EXPECT_THROW(CodePageByteLength("a", 1200), EConvertError);
}

TEST(CodePage, BytesInvalidInTheCodePageDecodeToQuestionMarks)
{
    struct Row {
        const char* name;
        int codePage;
        std::string bytes;
        std::string utf8;
    };
    const Row rows[] = {
        {"gbk lead byte at the end", 936, "ab\xD6", "ab?"},
        {"gbk lead byte before a space", 936, "\xD6 z", "? z"},
        {"gbk byte that starts no character", 936,
         "\xFF"
         "a",
         "?a"},
        {"cp1252 undefined byte", 1252, "a\x81z", "a?z"},
        {"utf8 malformed", 65001, "a\xFFz", "a\xEF\xBF\xBDz"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecodeFromCodePage(row.bytes, row.codePage), row.utf8);
        std::string utf8 = "left over";
        EXPECT_FALSE(TryDecodeFromCodePage(row.bytes, row.codePage, utf8));
        EXPECT_EQ(utf8, "");
    }
}

TEST(CodePage, MalformedUtf8IsEncodedAsReplacementCharacters)
{
    // Each malformed sequence reads as U+FFFD, which no narrow code page holds: one "?" each.
    EXPECT_EQ(EncodeToCodePage("a\xFF"
                               "b",
                               936),
              "a?b");
    // The two bytes are a correct beginning of a three-byte character cut short, so together they
    // count as one malformed sequence.
    EXPECT_EQ(EncodeToCodePage("\xE4\xB8", 936), "?");
    // 0xC0 can begin no character and 0xAF can only continue one, so each byte counts for itself.
    EXPECT_EQ(EncodeToCodePage("\xC0\xAF", 1252), "??");
    // This would be a surrogate, which UTF-8 forbids. 0xA0 may not follow 0xED, so none of the
    // three bytes joins another.
    EXPECT_EQ(EncodeToCodePage("\xED\xA0\x80", 1252), "???");
    EXPECT_EQ(EncodeToCodePage("a\xFF", 65001), "a\xEF\xBF\xBD");
    std::string bytes;
    // The strict call fails even though 65001 could hold the replacement character: malformed
    // input is itself a loss.
    EXPECT_FALSE(TryEncodeToCodePage("a\xFF", 65001, bytes));
    EXPECT_FALSE(TryEncodeToCodePage("a\xFF", 936, bytes));
}

TEST(CodePage, UnknownCodePageRaisesConvertError)
{
    std::string out;
    // The query answers false for an unknown number, where the conversions raise.
    EXPECT_FALSE(IsSupportedCodePage(1200));
    EXPECT_TRUE(IsSupportedCodePage(950));
    EXPECT_THROW(EncodeToCodePage("a", 1200), EConvertError);
    EXPECT_THROW(DecodeFromCodePage("a", 0), EConvertError);
    EXPECT_THROW(TryEncodeToCodePage("a", 12345, out), EConvertError);
    EXPECT_THROW(CodePageByteLength("a", -1), EConvertError);
    try {
        EncodeToCodePage("a", 1200);
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Code page 1200 is not supported");
    }
}

TEST(CodePage, LongTextsConvertWhole)
{
    // Each piece encodes to 2 + 2 + 1 bytes, so 5000 pieces make the 25000 expected below.
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "报表a";
    const std::string bytes = EncodeToCodePage(text, 936);
    EXPECT_EQ(bytes.size(), 25000u);
    EXPECT_EQ(DecodeFromCodePage(bytes, 936), text);
}

TEST(CodePage, ThreadsConvertIndependently)
{
    // Conversion state is kept per thread; interleaved conversions must not disturb each other.
    std::vector<std::thread> threads;
    // Sized before the threads start and not resized while they run. Each thread writes only its
    // own element, so no lock is needed.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            // Odd threads use 950 and even ones 936, so two code pages are in use at once and two
            // threads share each.
            const int codePage = t % 2 ? 950 : 936;
            const std::string text = t % 2 ? "報表開啟中" : "报表开启中";
            for (int i = 0; i < 2000; ++i)
                if (DecodeFromCodePage(EncodeToCodePage(text, codePage), codePage) != text)
                    ++failures[t];
        });
    }
    // Joined before the counts are read, and because destroying a thread that is still joinable
    // ends the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(Utf16, ConvertsBothWays)
{
    struct Row {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    const Row rows[] = {
        {"ascii", "abc", u"abc"},
        {"chinese", "報表开启", u"報表开启"},
        {"surrogate pair", "😀x", u"😀x"},
        {"empty", "", u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Utf8ToUtf16(row.utf8), row.utf16);
        EXPECT_EQ(Utf16ToUtf8(row.utf16), row.utf8);
    }
}

TEST(Utf16, MalformedInputBecomesReplacementCharacters)
{
    // 0xFF is one malformed sequence and the cut-off 0xE4 0xB8 another, hence two replacement
    // characters for three bytes.
    EXPECT_EQ(Utf8ToUtf16("a\xFF\xE4\xB8"), u"a\uFFFD\uFFFD");
    // The value would lie above U+10FFFF. 0x90 may not follow 0xF4, so each of the four bytes is
    // replaced by itself.
    EXPECT_EQ(Utf8ToUtf16("\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD");
    const char16_t loneHigh[] = {u'a', 0xD800, u'b', 0};
    const char16_t loneLow[] = {0xDC00, 0};
    EXPECT_EQ(Utf16ToUtf8(loneHigh), "a\xEF\xBF\xBD"
                                     "b");
    EXPECT_EQ(Utf16ToUtf8(loneLow), "\xEF\xBF\xBD");
}
