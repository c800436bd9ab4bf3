// The disabled picture the base form gives buttons with a single picture: the embossed outline
// of a small known picture pixel by pixel, a picture without any visible pixel, and which
// buttons of a form get one.
#include "FormsFixture.h"

#include "controls/F2Button.h"
#include "controls/GSpdBtn.h"
#include "controls/KvBtnDBCombo.h"
#include "controls/KvcEdit.h"
#include "controls/SelectPnl.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Graphics.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace kv;
using formstest::FormsTest;

namespace {

// The picture's colours by letter: T transparent, K black, L light (silver), Q dark grey just
// below the dark limit (3 x 127), G grey exactly at it (3 x 128); and the button colours F face,
// H highlight, S shadow.
const std::map<char, TColor>& Legend()
{
    static const std::map<char, TColor> legend = {
        {'T', clFuchsia},
        {'K', clBlack},
        {'L', clSilver},
        {'Q', RGB(127, 127, 127)},
        {'G', RGB(128, 128, 128)},
        {'F', ColorToRGB(clBtnFace)},
        {'H', ColorToRGB(clBtnHighlight)},
        {'S', ColorToRGB(clBtnShadow)},
    };
    return legend;
}

/// A 24-bit picture drawn by rows of letters.
void Draw(TBitmap& picture, const std::vector<std::string>& rows)
{
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.Canvas().SetPixel(x, y, Legend().at(rows[y][x]));
}

/// The letters of width columns of the picture from column left on; "?" for another colour.
std::vector<std::string> Letters(const TBitmap& picture, int left, int width)
{
    std::vector<std::string> rows;
    for (int y = 0; y < picture.Height(); ++y) {
        std::string row;
        for (int x = left; x < left + width; ++x) {
            char letter = '?';
            for (const auto& [key, color] : Legend())
                if (picture.Canvas().Pixel(x, y) == color) {
                    letter = key;
                    break;
                }
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

// Its bottom-left pixel is the transparent colour. Marked: dark pixels (K, Q) and light ones
// with a transparent neighbour; not marked: (3,1) and (3,3), whose neighbours beyond the right
// and bottom edges are themselves, and the grey G at (3,2), which is not below the dark limit.
const std::vector<std::string> Sample = {
    "TTTL",
    "TKLL",
    "TLQG",
    "TTLL",
};
// Shadow on the marked pixels, highlight one pixel right and down of each where no marked
// pixel is, the face elsewhere.
const std::vector<std::string> SampleDisabled = {
    "FFFS",
    "FSSF",
    "FSSH",
    "FFSH",
};

TEST(DisabledPicture, IsTheEmbossedOutlineBesideThePicture)
{
    ASSERT_NE(Legend().at('F'), Legend().at('H'));
    ASSERT_NE(Legend().at('F'), Legend().at('S'));
    TBitmap picture;
    Draw(picture, Sample);
    AddDisabledPicture(picture);
    ASSERT_EQ(picture.Width(), 8);
    ASSERT_EQ(picture.Height(), 4);
    EXPECT_EQ(Letters(picture, 0, 4), Sample);
    EXPECT_EQ(Letters(picture, 4, 4), SampleDisabled);
    EXPECT_EQ(picture.PixelFormat(), pf24bit);
    EXPECT_EQ(picture.TransparentColor(), clFuchsia);
}

TEST(DisabledPicture, OfAPictureWithoutVisiblePixelsIsTheButtonFace)
{
    TBitmap picture;
    Draw(picture, {"TTT", "TTT", "TTT"});
    AddDisabledPicture(picture);
    EXPECT_EQ(Letters(picture, 0, 3), (std::vector<std::string>{"TTT", "TTT", "TTT"}));
    EXPECT_EQ(Letters(picture, 3, 3), (std::vector<std::string>{"FFF", "FFF", "FFF"}));
}

TEST(DisabledPicture, ATransparentColourSetByHandIsTheOneLeftOut)
{
    TBitmap picture;
    Draw(picture, {"LLL", "LKL", "LLL"});
    picture.SetTransparentColor(clSilver);
    AddDisabledPicture(picture);
    EXPECT_EQ(Letters(picture, 3, 3), (std::vector<std::string>{"FFF", "FSF", "FFH"}));
}

/// A form with a button of every kind the base form prepares, each showing the sample picture
/// alone, and buttons it leaves alone. The buttons are made before the base form's description
/// is read, so they are there when the form is created.
class TfrmButtons : public TKVForm {
    Q_OBJECT
public:
    explicit TfrmButtons(TComponent* AOwner) : TKVForm(AOwner)
    {
        Draw(sample_, Sample);
        speedButton = WithSample(new TSpeedButton(this));
        glyphButton = WithSample(new TGSpeedButton(this));
        lookupButton = WithSample(new TF2Button(this));
        bitButton = WithSample(new TBitBtn(this));
        dbEdit = new TKvBtnDBEdit(this);
        WithSample(dbEdit->F2Button());
        combo = new TKvBtnDBCombo(this);
        WithSample(combo->Button());
        panel = new TSelectPanel(this);
        for (TSpeedButton* button : {static_cast<TSpeedButton*>(panel->btnOpenWin), static_cast<TSpeedButton*>(panel->btnDeleteOne),
                                     static_cast<TSpeedButton*>(panel->btnClearAll)})
            WithSample(button);

        twoPictures = new TSpeedButton(this);
        TBitmap strip;
        Draw(strip, {"TKTK", "TKTK"});
        twoPictures->SetGlyph(&strip);
        noPicture = new TSpeedButton(this);
    }

    TSpeedButton* speedButton;
    TGSpeedButton* glyphButton;
    TF2Button* lookupButton;
    TBitBtn* bitButton;
    TKvBtnDBEdit* dbEdit;
    TKvBtnDBCombo* combo;
    TSelectPanel* panel;
    TSpeedButton* twoPictures;
    TSpeedButton* noPicture;

private:
    template <class Button>
    Button* WithSample(Button* button)
    {
        button->SetGlyph(&sample_);
        button->SetNumGlyphs(1);
        return button;
    }

    TBitmap sample_;
};

TEST_F(FormsTest, EveryKindOfButtonWithOnePictureGetsTheDisabledOne)
{
    Configure("936", "936");
    TfrmButtons* form = Create<TfrmButtons>(nullptr);
    struct Row {
        const char* what;
        TBitmap* glyph;
        int numGlyphs;
    } const rows[] = {
        {"speed button", form->speedButton->Glyph(), form->speedButton->NumGlyphs()},
        {"glyph speed button", form->glyphButton->Glyph(), form->glyphButton->NumGlyphs()},
        {"lookup button", form->lookupButton->Glyph(), form->lookupButton->NumGlyphs()},
        {"bitmap button", form->bitButton->Glyph(), form->bitButton->NumGlyphs()},
        {"lookup button of a data-aware edit", form->dbEdit->F2Button()->Glyph(), form->dbEdit->F2Button()->NumGlyphs()},
        {"button of a lookup combo box", form->combo->Button()->Glyph(), form->combo->Button()->NumGlyphs()},
        {"open button of a selection panel", form->panel->btnOpenWin->Glyph(), form->panel->btnOpenWin->NumGlyphs()},
        {"delete-one button of a selection panel", form->panel->btnDeleteOne->Glyph(),
         form->panel->btnDeleteOne->NumGlyphs()},
        {"clear-all button of a selection panel", form->panel->btnClearAll->Glyph(),
         form->panel->btnClearAll->NumGlyphs()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.numGlyphs, 2);
        ASSERT_EQ(row.glyph->Width(), 8);
        EXPECT_EQ(Letters(*row.glyph, 0, 4), Sample);
        EXPECT_EQ(Letters(*row.glyph, 4, 4), SampleDisabled);
    }
    form->Free();
}

TEST_F(FormsTest, ButtonsWithTwoPicturesOrNoneAreLeftAlone)
{
    Configure("936", "936");
    TfrmButtons* form = Create<TfrmButtons>(nullptr);
    EXPECT_EQ(form->twoPictures->NumGlyphs(), 2);
    EXPECT_EQ(Letters(*form->twoPictures->Glyph(), 0, 4), (std::vector<std::string>{"TKTK", "TKTK"}));
    EXPECT_EQ(form->noPicture->NumGlyphs(), 1);
    EXPECT_TRUE(form->noPicture->Glyph()->Empty());
    form->Free();
}

} // namespace

#include "DisabledPictureTest.moc"
