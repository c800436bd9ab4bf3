// The glyph check box: states, click order, keys, glyph counts and its own painting.
#include "ButtonFixtures.h"

#include "controls/BtChkBox.h"
#include "controls/KvProps.h"
#include "platform/ui/Graphics.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <gmock/gmock.h>

using namespace kv;
using ::testing::ElementsAre;

namespace {

// The tests drive glyph check boxes with real mouse and key events, with simulated clicks and with
// plain setters, then compare the resulting state, the recorded OnClick calls and the painted
// pixels. AddBox wires each box to the shared click list, which notes state and focus at the
// moment the event runs, so the order of toggling, notifying and focusing can be read from it. The
// painting tests grab the widget into an image and look up single pixels, using strips of flat
// colours to tell cells apart. Pixel positions follow from the box's fixed size of 120 x 17.
class BitCheckBoxTest : public buttons::ControlsTest {
protected:
    TBitCheckBox* AddBox()
    {
        auto* box = Add<TBitCheckBox>();
        box->SetBounds(10, 10, 120, 17);
        box->OnClick = TNotifyEvent([this, box](TObject*) {
            clicks.push_back({box->State(), box->Focused()});
        });
        return box;
    }
    // The defaulted comparison lets whole lists of clicks be matched with ElementsAre.
    struct Click {
        TCheckBoxState state; // when OnClick ran
        bool focused;
        friend bool operator==(const Click&, const Click&) = default;
    };
    // Every box made by AddBox appends here, so a test with several boxes has to clear the list
    // between them.
    std::vector<Click> clicks;
};

// A strip of cells of one colour each, the bottom-left pixel of each cell clFuchsia, the
// strip's transparent colour.
void FillStrip(TBitmap& strip, int cellWidth, int height, std::initializer_list<TColor> colors)
{
    // The number of colours sets the number of cells: two colours at a cell width of 10 give a
    // strip 20 wide.
    strip.SetSize(cellWidth * static_cast<int>(colors.size()), height);
    int left = 0;
    for (TColor color : colors) {
        strip.Canvas().Brush().Color = color;
        strip.Canvas().FillRect({left, 0, left + cellWidth, height});
        strip.Canvas().SetPixel(left, height - 1, clFuchsia);
        left += cellWidth;
    }
}

// Grabbing renders the widget, focus frame included, as it stands at the call. The fixed format
// makes two grabs comparable pixel by pixel.
QImage Painted(TBitCheckBox& box)
{
    return box.Peer()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Qt and TColor pack their channels differently, so the colour is rebuilt before it is compared
// with the cl constants.
TColor At(const QImage& image, int x, int y)
{
    const QRgb rgb = image.pixel(x, y);
    return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

TEST_F(BitCheckBoxTest, ANewBoxIsAnUncheckedTabStopWithTheResourcePictures)
{
    auto* box = Add<TBitCheckBox>();
    EXPECT_EQ(box->Width(), 97);
    EXPECT_EQ(box->Height(), 17);
    EXPECT_EQ(box->State(), cbUnchecked);
    EXPECT_TRUE(box->TabStop());
    EXPECT_EQ(box->Alignment(), taRightJustify);
    for (TBitmap* glyph : {box->CheckedGlyph(), box->GrayedGlyph(), box->UncheckedGlyph()}) {
        EXPECT_EQ(glyph->Width(), 19);
        EXPECT_EQ(glyph->Height(), 14);
    }
    // A width of 19 is no whole multiple of the height 14, so the whole bitmap counts as one
    // picture.
    EXPECT_EQ(box->CheckedNumGlyphs(), 1);
    // The three pictures differ: the mark, the grey mark on grey, no mark.
    EXPECT_NE(box->CheckedGlyph()->Image(), box->UncheckedGlyph()->Image());
    EXPECT_NE(box->CheckedGlyph()->Image(), box->GrayedGlyph()->Image());
}

TEST_F(BitCheckBoxTest, ClicksCycleThroughTheStates)
{
    const struct Case {
        const char* name;
        bool allowGrayed;
        // Both lists start from an unchecked box. The last entry repeats the first, which shows
        // that the cycle closes.
        std::vector<TCheckBoxState> states;
    } cases[] = {
        {"two states", false, {cbChecked, cbUnchecked, cbChecked}},
        {"with grayed", true, {cbGrayed, cbChecked, cbUnchecked, cbGrayed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = AddBox();
        box->SetAllowGrayed(c.allowGrayed);
        for (TCheckBoxState expected : c.states) {
            QTest::mouseClick(box->Peer(), Qt::LeftButton, {}, QPoint(5, 8));
            EXPECT_EQ(box->State(), expected);
        }
        // One OnClick per click, whichever state it leads to.
        EXPECT_EQ(clicks.size(), c.states.size());
        clicks.clear();
        // The next case puts its box at the same place, so this one must not remain there to take
        // the clicks.
        delete box;
    }
}

TEST_F(BitCheckBoxTest, AClickTogglesThenFiresOnClickThenFocuses)
{
    auto* box = AddBox();
    QTest::mouseClick(box->Peer(), Qt::LeftButton, {}, QPoint(5, 8));
    // The record shows cbChecked with no focus yet: the state had changed before the event ran,
    // and the focus came after it.
    EXPECT_THAT(clicks, ElementsAre(Click{cbChecked, false}));
    EXPECT_TRUE(box->Focused());
}

TEST_F(BitCheckBoxTest, StatesSetInCodeFireNothing)
{
    auto* box = AddBox();
    box->SetChecked(true);
    box->SetState(cbGrayed);
    box->SetState(cbUnchecked);
    // The published property takes the same silent path as the setter. From checked, Toggle then
    // leads to unchecked, since grayed is not allowed.
    SetPropOrd(box, "Checked", 1);
    EXPECT_TRUE(box->Checked());
    box->Toggle();
    EXPECT_EQ(box->State(), cbUnchecked);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(BitCheckBoxTest, SpaceClicksTheFocusedBox)
{
    auto* box = AddBox();
    box->SetFocus();
    QTest::keyClick(box->Peer(), Qt::Key_Space);
    EXPECT_EQ(box->State(), cbChecked);
    // Here the focus is already there when the event runs, unlike in the mouse test, because the
    // key needs a focused box.
    EXPECT_THAT(clicks, ElementsAre(Click{cbChecked, true}));
}

TEST_F(BitCheckBoxTest, TheAcceleratorFocusesAndTogglesWithoutOnClick)
{
    auto* other = Add<TBitCheckBox>();
    other->SetBounds(10, 40, 120, 17);
    // The focus starts on another box, so the accelerator has to move it, and the key is sent to
    // the window that has it.
    other->SetFocus();
    auto* box = AddBox();
    box->SetCaption("区间选择(&R)");
    QTest::keyClick(other->Peer(), Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(box->Focused());
    EXPECT_EQ(box->State(), cbChecked);
    EXPECT_TRUE(clicks.empty());

    box->SetEnabled(false);
    other->SetFocus();
    QTest::keyClick(other->Peer(), Qt::Key_R, Qt::AltModifier);
    // A disabled box ignores its accelerator; a toggle would have left it unchecked.
    EXPECT_EQ(box->State(), cbChecked);
}

TEST_F(BitCheckBoxTest, ACaptionChangedWhileTheBoxHasNoWindowIsSafe)
{
    // Taking the box off its parent frees its window and the accelerator with it.
    auto* box = AddBox();
    box->SetCaption("区间选择(&R)");
    box->SetParent(nullptr);
    box->SetCaption("用户自定(&U)");
    // The new parent gives the box a window again, and its accelerator must come from the caption
    // set in between, U and not R.
    box->SetParent(form);
    auto* other = Add<TBitCheckBox>();
    other->SetBounds(10, 40, 120, 17);
    other->SetFocus();
    QTest::keyClick(other->Peer(), Qt::Key_U, Qt::AltModifier);
    EXPECT_TRUE(box->Focused());
    EXPECT_EQ(box->State(), cbChecked);
}

TEST_F(BitCheckBoxTest, ASimulatedClickIsAClick)
{
    auto* box = AddBox();
    box->ClickBySimulation(MK_SHIFT, 3, 3);
    // The simulated click gives the same record as one with the mouse: toggled, but not yet
    // focused when the event runs.
    EXPECT_THAT(clicks, ElementsAre(Click{cbChecked, false}));
    box->SetEnabled(false);
    box->ClickBySimulation(0, 3, 3);
    EXPECT_EQ(box->State(), cbChecked);
}

TEST_F(BitCheckBoxTest, GlyphCountsFollowTheBitmapsShape)
{
    auto* box = Add<TBitCheckBox>();
    const struct Case {
        const char* name;
        int width, height;
        int count;
    } cases[] = {
        {"two square cells", 28, 14, 2},
        {"not a whole multiple: count kept", 19, 14, 2},
        {"three cells: clamped", 42, 14, 2},
        {"one square cell", 14, 14, 1},
    };
    // The cases share one box and depend on their order. 28 / 14 gives 2; 19 is no multiple of 14,
    // so that 2 stays; 42 / 14 gives 3, cut to 2; 14 / 14 gives 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap strip;
        strip.SetSize(c.width, c.height);
        box->SetCheckedGlyph(&strip);
        EXPECT_EQ(box->CheckedGlyph()->Width(), c.width);
        EXPECT_EQ(box->CheckedNumGlyphs(), c.count);
    }
    // Passing null brings back the resource picture rather than leaving the box without one.
    box->SetCheckedGlyph(nullptr);
    EXPECT_EQ(box->CheckedGlyph()->Width(), 19);
    // Counts set by hand are held between 1 and 2, so 0 becomes 1 and 5 becomes 2.
    box->SetGrayedNumGlyphs(0);
    EXPECT_EQ(box->GrayedNumGlyphs(), 1);
    box->SetGrayedNumGlyphs(5);
    EXPECT_EQ(box->GrayedNumGlyphs(), 2);
    // Not stored with the form: the pictures always come from the resources or the code.
    const QMetaObject* meta = box->metaObject();
    EXPECT_FALSE(meta->property(meta->indexOfProperty("CheckedGlyph")).isStored());
}

TEST_F(BitCheckBoxTest, ThePictureOfTheStateIsPaintedBesideTheCaption)
{
    auto* box = AddBox();
    box->SetColor(clWhite);
    // With no caption and a white background, each pixel that is not white comes from the picture.
    box->SetCaption("");
    TBitmap strip;
    FillStrip(strip, 10, 12, {clRed, clBlue});
    box->SetUncheckedGlyph(&strip);
    ASSERT_EQ(box->UncheckedNumGlyphs(), 1); // 20 x 12 is no whole multiple
    // The shape gave no count of 2, so it is set by hand; the strip then splits into a red and a
    // blue cell, each 10 wide.
    box->SetUncheckedNumGlyphs(2);

    const struct Case {
        const char* name;
        TAlignment alignment;
        bool enabled;
        // A left-justified caption pushes the picture to the right edge: 120 - 10 = 110.
        int pictureLeft;
        TColor color;
    } cases[] = {
        {"right-justified: picture at the left", taRightJustify, true, 0, clRed},
        {"left-justified: picture at the right edge", taLeftJustify, true, 110, clRed},
        {"disabled: the second picture", taRightJustify, false, 0, clBlue},
        {"centred is drawn right-justified", taCenter, true, 0, clRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->SetAlignment(c.alignment);
        box->SetEnabled(c.enabled);
        const QImage image = Painted(*box);
        // The picture is centred vertically with integer division: 5 / 2 gives 2 free rows above
        // it.
        const int top = (17 - 12) / 2;
        EXPECT_EQ(At(image, c.pictureLeft + 5, top + 5), c.color);
        // The last column of the cell still has the cell's own colour, so neither a shift nor the
        // neighbouring cell shows there.
        EXPECT_EQ(At(image, c.pictureLeft + 9, top), c.color);
        EXPECT_EQ(At(image, c.pictureLeft + 5, top - 1), clWhite);  // above the picture
        // The strip's transparent colour is left out: the background shows there.
        EXPECT_EQ(At(image, c.pictureLeft, top + 11), clWhite);
        const int outside = c.alignment == taLeftJustify ? 40 : 60;
        EXPECT_EQ(At(image, outside, top + 5), clWhite);
    }
}

TEST_F(BitCheckBoxTest, ADisabledCaptionIsEngravedWithTheThreeDLook)
{
    auto* box = AddBox();
    // On black, both the highlight and the grey of an engraved caption stand out from the
    // background.
    box->SetColor(clBlack);
    box->SetCaption("一二三四");
    box->SetEnabled(false);
    const TColor highlight = ColorToRGB(clBtnHighlight);
    const TColor grey = ColorToRGB(clGrayText);
    // Counting starts at column 23, the picture's 19 plus the gap of 4, so the picture's own greys
    // and whites are left out.
    const auto count = [&](const QImage& image, TColor color) {
        int found = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 23; x < image.width(); ++x)
                found += At(image, x, y) == color;
        return found;
    };
    QImage image = Painted(*box);
    EXPECT_GT(count(image, highlight), 0);
    EXPECT_GT(count(image, grey), 0);
    // Setting the look directly also cuts the link to the parent's. The highlight copy of the text
    // then goes and the grey text stays.
    box->SetCtl3D(false);
    EXPECT_FALSE(box->ParentCtl3D());
    image = Painted(*box);
    EXPECT_EQ(count(image, highlight), 0);
    EXPECT_GT(count(image, grey), 0);
}

TEST_F(BitCheckBoxTest, TheFocusedBoxFramesItsCaption)
{
    auto* box = AddBox();
    box->SetCaption("区间选择");
    // The comparison needs a grab from before the focus, since the frame is found as the
    // difference between the two images.
    const QImage plain = Painted(*box);
    box->SetFocus();
    ASSERT_TRUE(box->Focused());
    const QImage focused = Painted(*box);
    // The frame runs along the caption, right of the picture.
    int changedLeft = focused.width();
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x)
            if (focused.pixel(x, y) != plain.pixel(x, y))
                changedLeft = std::min(changedLeft, x);
    // The frame starts one pixel left of the caption: 19 + 4 - 1 = 22. Had nothing changed, the
    // value would still be the image width of 120 and the check would fail.
    EXPECT_EQ(changedLeft, 19 + 4 - 1);
}

TEST_F(BitCheckBoxTest, TheCaptionStartsFourPixelsRightOfThePicture)
{
    auto* box = AddBox();
    box->SetColor(clWhite);
    box->Font()->SetColor(clBlack);
    box->SetCaption("WWWW");
    // Columns are collected from left to right, each once, so the front entry is the leftmost
    // column holding a fully black pixel. Blended edge pixels do not count.
    const auto inkColumns = [&](const QImage& image) {
        std::vector<int> columns;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (At(image, x, y) == clBlack) {
                    columns.push_back(x);
                    break;
                }
        return columns;
    };
    TBitmap blank;
    // A white picture of the usual size keeps the layout but adds no black, so the ink found
    // belongs to the caption.
    FillStrip(blank, 19, 14, {clWhite});
    box->SetUncheckedGlyph(&blank);
    std::vector<int> ink = inkColumns(Painted(*box));
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.front(), 19 + 4);
    // Two pixels of slack allow for the letter's own margin and its softened edge.
    EXPECT_LE(ink.front(), 19 + 4 + 2);

    box->SetAlignment(taLeftJustify);
    ink = inkColumns(Painted(*box));
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.front(), 1);
    // With the picture on the right, the caption starts at column 1, leaving room for the frame at
    // column 0.
    EXPECT_LE(ink.front(), 1 + 2);
}

} // namespace
