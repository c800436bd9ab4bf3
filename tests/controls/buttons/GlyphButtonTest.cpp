// Glyph speed buttons: pictures by number from the glyph library, the number as caption when
// there is none, the error box when a picture cannot be read.
#include "ButtonFixtures.h"

#include "controls/GSpdBtn.h"
#include "controls/GlyphLibrary.h"
#include "controls/KvProps.h"
#include "platform/ui/Graphics.h"

#include <QtCore/QMetaProperty>

#include <gmock/gmock.h>

using namespace kv;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Setting GlyphIndex makes the button fetch a picture from the library named at that moment; if it
// gets none, it shows the number as its caption. A number above the library's highest does so
// silently, while a number that should have a picture but cannot supply one also raises the error
// box, whose text the fixture collects. The library name is shared by the whole process, so tests
// that change it rely on TearDown to set it back. An unchanged number is ignored, which several
// tests have to work around.
const char* const ReadError = "读取 BMP 发生错误";

class GlyphButtonTest : public buttons::ControlsTest {};

TEST_F(GlyphButtonTest, NumbersShowTheirPictureOrTheNumber)
{
    const struct Case {
        const char* name;
        int number;
        const char* caption;
        int width;        // of the glyph; 0 for none
        int numGlyphs;
        bool errorBox;
    } cases[] = {
        {"lookup picture, one cell", 8, "", 16, 1, false},
        {"clear-all picture, up and disabled cells", 4, "", 32, 2, false},
        {"above the highest number", 90, "90", 0, 1, false},
        {"a number without picture", 5, "5", 0, 1, true},
        {"a negative number", -3, "-3", 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The collected texts outlive a case, so they are cleared to count just this button's
        // error box.
        Messages.clear();
        auto* button = Add<TGSpeedButton>();
        button->SetGlyphIndex(c.number);
        EXPECT_EQ(button->GlyphIndex(), c.number);
        EXPECT_EQ(button->Caption(), c.caption);
        EXPECT_EQ(button->Glyph()->Width(), c.width);
        EXPECT_EQ(button->GlyphLoaded(), c.width > 0);
        EXPECT_EQ(button->NumGlyphs(), c.numGlyphs);
        // 90 and 5 both end with their number as caption, but 5 lies within the library's range
        // and so counts as a failed read.
        EXPECT_EQ(Messages, c.errorBox ? std::vector<std::string>{ReadError} : std::vector<std::string>{});
    }
}

TEST_F(GlyphButtonTest, ChangingToAnotherPictureReplacesTheOldOne)
{
    auto* button = Add<TGSpeedButton>();
    button->SetGlyphIndex(0); // the number it has: nothing happens
    EXPECT_EQ(button->Caption(), "");
    button->SetGlyphIndex(4);
    // Going from a picture 32 wide with two cells to one 16 wide must also bring the cell count
    // back to 1.
    button->SetGlyphIndex(47);
    EXPECT_EQ(button->Glyph()->Width(), 16);
    EXPECT_EQ(button->NumGlyphs(), 1);
    // Now 0 is a real change, so the old picture goes and the caption appears, unlike at the start
    // of the test.
    button->SetGlyphIndex(0);
    EXPECT_TRUE(button->Glyph()->Empty());
    EXPECT_EQ(button->Caption(), "0");
}

TEST_F(GlyphButtonTest, AFailedPictureLeavesNoStalePictureBehind)
{
    auto* button = Add<TGSpeedButton>();
    button->SetGlyphIndex(8);
    button->SetGlyphIndex(6);
    EXPECT_THAT(Messages, ElementsAre(ReadError));
    // The picture of number 8 must be gone, or the button would show one number's picture under
    // another number.
    EXPECT_TRUE(button->Glyph()->Empty());
    EXPECT_EQ(button->Caption(), "6");
}

TEST_F(GlyphButtonTest, SettingTheSameNumberAgainDoesNothing)
{
    auto* button = Add<TGSpeedButton>();
    button->SetGlyphIndex(5);
    button->SetGlyphIndex(5);
    // One message for two calls: a failed number is still kept as the current one, so the second
    // call finds nothing to change.
    EXPECT_THAT(Messages, ElementsAre(ReadError));
}

TEST_F(GlyphButtonTest, FaultyPicturesOfALibraryAreReportedOnce)
{
    SetGlyphLibraryName("TestGlyphs");
    const struct Case {
        const char* name;
        int number;
        const char* caption;
        int numGlyphs;
        bool errorBox;
    } cases[] = {
        {"empty picture", 1, "1", 1, true},
        {"picture the library cannot load", 2, "2", 1, true},
        {"strip of three cells", 3, "", 3, false},
        {"above this library's highest", 4, "4", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Messages.clear();
        auto* button = Add<TGSpeedButton>();
        button->SetGlyphIndex(c.number);
        EXPECT_EQ(button->Caption(), c.caption);
        // A strip of three cells keeps its count of 3; the button does not cut it to 2 as the
        // check box does.
        EXPECT_EQ(button->NumGlyphs(), c.numGlyphs);
        EXPECT_EQ(Messages.size(), c.errorBox ? 1u : 0u);
    }
}

TEST_F(GlyphButtonTest, AMissingLibraryShowsTheNumberAndTheErrorBox)
{
    SetGlyphLibraryName("NoSuchGlyphLibrary");
    auto* button = Add<TGSpeedButton>();
    // A new button already has number 0, so this call does not touch the library and its absence
    // goes unnoticed.
    button->SetGlyphIndex(0);
    EXPECT_THAT(Messages, IsEmpty());
    button->SetGlyphIndex(8);
    EXPECT_THAT(Messages, ElementsAre(ReadError));
    EXPECT_EQ(button->Caption(), "8");
    EXPECT_FALSE(button->GlyphLoaded());
    // Asked directly, the library throws; the button turns the same failure into the error box and
    // the caption.
    EXPECT_THROW(GlyphMaxBmpID(), EGlyphLibraryError);

    // The real library serves again once it is named again.
    SetGlyphLibraryName("ZrResD5");
    // Another number is needed here, since setting 8 again would be ignored and load nothing.
    button->SetGlyphIndex(9);
    EXPECT_TRUE(button->GlyphLoaded());
}

TEST_F(GlyphButtonTest, TheNumberIsPublishedAndThePictureIsNotStored)
{
    auto* button = Add<TGSpeedButton>();
    SetPropOrd(button, "GlyphIndex", 47);
    EXPECT_TRUE(button->GlyphLoaded());
    SetPropOrd(button, "HintIndex", 12);
    EXPECT_EQ(button->HintIndex(), 12);
    const QMetaObject* meta = button->metaObject();
    // The form stores the number and not the picture, so the picture is fetched from the library
    // when the number is set again.
    EXPECT_FALSE(meta->property(meta->indexOfProperty("Glyph")).isStored());
    EXPECT_TRUE(meta->property(meta->indexOfProperty("GlyphIndex")).isStored());
}

} // namespace
