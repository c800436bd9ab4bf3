// Fonts, colours and the identifier maps of colours, character sets and cursors.
#include "platform/ui/Colors.h"
#include "platform/ui/Font.h"

#include <gtest/gtest.h>

using namespace kv;

// Plain colours keep red in the lowest byte and blue in the third, so clRed is 0x0000FF and clBlue
// is 0xFF0000. System colours set the top bit and carry an index in the low bits.
TEST(Colors, PlatformValues)
{
    EXPECT_EQ(clRed, 0x0000FF);
    EXPECT_EQ(clBlue, 0xFF0000);
    // The casts compare bit patterns, because a value with the top bit set would be negative as a
    // signed number.
    EXPECT_EQ(static_cast<uint32_t>(clBtnFace), 0x8000000Fu);
    EXPECT_EQ(static_cast<uint32_t>(clHighlight), 0x8000000Du);
    EXPECT_EQ(static_cast<uint32_t>(clWindow), 0x80000005u);
    EXPECT_EQ(static_cast<uint32_t>(clWindowText), 0x80000008u);
    EXPECT_EQ(static_cast<uint32_t>(clBtnShadow), 0x80000010u);
    EXPECT_EQ(static_cast<uint32_t>(clGrayText), 0x80000011u);
    EXPECT_EQ(static_cast<uint32_t>(clActiveCaption), 0x80000002u);
    EXPECT_EQ(static_cast<uint32_t>(clInactiveCaption), 0x80000003u);
    EXPECT_EQ(clNone, 0x1FFFFFFF);
    EXPECT_EQ(clDefault, 0x20000000);
    EXPECT_TRUE(IsSystemColor(clBtnFace));
    EXPECT_FALSE(IsSystemColor(clWhite));
    // Dropping the top bit of 0x8000000F leaves 0x0F, the index 15.
    EXPECT_EQ(SystemColorIndex(clBtnFace), 15);
}

TEST(Colors, IdentifiersAndTexts)
{
    EXPECT_EQ(ColorToIdent(clRed), "clRed");
    EXPECT_EQ(ColorToIdent(clSilver), "clSilver"); // not its alias clLtGray
    EXPECT_EQ(IdentToColor("clltgray"), clSilver);
    // A value without a name gives no identifier here, while ColorToString falls back to a dollar
    // sign and eight hex digits.
    EXPECT_EQ(ColorToIdent(0x123456), std::nullopt);
    EXPECT_EQ(ColorToString(0x123456), "$00123456");
    EXPECT_EQ(ColorToString(clNone), "clNone");
    EXPECT_EQ(StringToColor("clBtnFace"), clBtnFace);
    EXPECT_EQ(StringToColor("$000000FF"), clRed);
    // 16711680 is 0xFF0000 written in decimal.
    EXPECT_EQ(StringToColor("16711680"), clBlue);
    // Hex text may use all 32 bits, so parsing must not reject a value beyond the signed range.
    EXPECT_EQ(static_cast<uint32_t>(StringToColor("$80000005")), 0x80000005u);
    EXPECT_THROW(StringToColor("clPink"), EConvertError);
    EXPECT_THROW(StringToColor("$-5"), EConvertError);
}

TEST(Charsets, Identifiers)
{
    EXPECT_EQ(IdentToCharset("GB2312_CHARSET"), 134);
    EXPECT_EQ(IdentToCharset("DEFAULT_CHARSET"), 1);
    EXPECT_EQ(IdentToCharset("CHINESEBIG5_CHARSET"), 136);
    EXPECT_EQ(IdentToCharset("ANSI_CHARSET"), 0);
    EXPECT_EQ(CharsetToIdent(134), "GB2312_CHARSET");
    EXPECT_EQ(CharsetToIdent(3), std::nullopt);
}

TEST(Cursors, Identifiers)
{
    EXPECT_EQ(IdentToCursor("crHourGlass"), -11);
    EXPECT_EQ(IdentToCursor("crDefault"), 0);
    // The alias reads as the value -22, and the way back gives crSizeAll.
    EXPECT_EQ(IdentToCursor("crSize"), crSizeAll);
    EXPECT_EQ(CursorToIdent(-22), "crSizeAll");
    EXPECT_EQ(CursorToIdent(-5), std::nullopt);
}

TEST(Font, DefaultsAndSizeFromHeight)
{
    TFont font;
    EXPECT_EQ(font.Name(), "MS Sans Serif");
    // Size and height convert at 96 pixels to 72 points: 8 * 96 / 72 is 10.67, rounded to a height
    // of -11. Back again, 13 * 72 / 96 is 9.75, rounded to size 10.
    EXPECT_EQ(font.Size(), 8);
    EXPECT_EQ(font.Height(), -11);
    EXPECT_EQ(font.Charset(), DEFAULT_CHARSET);
    EXPECT_EQ(font.Color(), clWindowText);
    font.SetHeight(-13);
    EXPECT_EQ(font.Size(), 10);
    font.SetSize(9);
    EXPECT_EQ(font.Height(), -12);
}

TEST(Font, ChangeFiresOnRealChangesOnly)
{
    TFont font;
    int changes = 0;
    font.OnChange = TNotifyEvent([&](TObject* sender) {
        EXPECT_EQ(sender, &font);
        ++changes;
    });
    font.SetName("宋体");
    font.SetName("宋体");
    // An empty name is ignored. With the repeated name also silent, the first name, the style and
    // the character set make the three changes.
    font.SetName("");
    font.SetStyle(fsBold | fsItalic);
    font.SetCharset(GB2312_CHARSET);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(font.Name(), "宋体");
}

TEST(Font, AssignCopiesEveryValueAndFiresOnce)
{
    TFont source;
    source.SetName("Tahoma");
    source.SetHeight(-13);
    source.SetCharset(CHINESEBIG5_CHARSET);
    source.SetColor(clRed);
    source.SetStyle(fsUnderline);
    TFont copy;
    int changes = 0;
    copy.OnChange = TNotifyEvent([&](TObject*) { ++changes; });
    // Five values differ between the two fonts, yet the listener must hear a single change.
    copy.Assign(&source);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(copy.Name(), "Tahoma");
    EXPECT_EQ(copy.Height(), -13);
    EXPECT_EQ(copy.Charset(), CHINESEBIG5_CHARSET);
    EXPECT_EQ(copy.Color(), clRed);
    EXPECT_TRUE(copy.Style() == TFontStyles(fsUnderline));
}
