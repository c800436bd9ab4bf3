// The glyph library loaded by name: its highest number, its pictures, and what happens when
// it is missing.
#include "controls/GlyphLibrary.h"
#include "platform/ui/Graphics.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

class GlyphLibraryTest : public ::testing::Test {
protected:
    void TearDown() override { SetGlyphLibraryName("ZrResD5"); }
};

TEST_F(GlyphLibraryTest, EveryNumberTheFormsUseIsAStripOfSquareCells)
{
    EXPECT_EQ(GlyphMaxBmpID(), 89);
    for (int number : {4, 8, 9, 28, 29, 30, 31, 39, 47, 68, 81, 89}) {
        SCOPED_TRACE(number);
        TBitmap picture;
        ASSERT_TRUE(GlyphLoadBmp(picture, number));
        ASSERT_EQ(picture.Height(), 16);
        EXPECT_EQ(picture.Width() % picture.Height(), 0);
        // The bottom-left pixel is the transparent colour the buttons leave out, and the
        // picture has something else to show.
        const TColor transparent = picture.Canvas().Pixel(0, picture.Height() - 1);
        bool drawn = false;
        for (int y = 0; y < 16 && !drawn; ++y)
            for (int x = 0; x < 16 && !drawn; ++x)
                drawn = picture.Canvas().Pixel(x, y) != transparent;
        EXPECT_TRUE(drawn);
    }
}

TEST_F(GlyphLibraryTest, NumbersWithoutPictureAreRefused)
{
    TBitmap picture;
    for (int number : {-1, 0, 5, 90}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(GlyphLoadBmp(picture, number));
        EXPECT_TRUE(picture.Empty());
    }
}

TEST_F(GlyphLibraryTest, AMissingLibraryRaisesUntilAnotherIsNamed)
{
    SetGlyphLibraryName("NoSuchGlyphLibrary");
    TBitmap picture;
    EXPECT_THROW(GlyphMaxBmpID(), EGlyphLibraryError);
    EXPECT_THROW(GlyphLoadBmp(picture, 8), EGlyphLibraryError);
    SetGlyphLibraryName("TestGlyphs");
    EXPECT_EQ(GlyphMaxBmpID(), 3);
    SetGlyphLibraryName("ZrResD5");
    EXPECT_EQ(GlyphMaxBmpID(), 89);
}

} // namespace
