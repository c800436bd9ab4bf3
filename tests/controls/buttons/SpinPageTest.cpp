// The in-house spin edit's change rule and the page control's owner-drawn tabs.
#include "ButtonFixtures.h"

#include "controls/ExtPage.h"
#include "controls/KvSpin.h"
#include "platform/ui/Graphics.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <gmock/gmock.h>

using namespace kv;
using ::testing::ElementsAre;

namespace {

class SpinPageTest : public buttons::ControlsTest {};

TEST_F(SpinPageTest, StraySignsAreDroppedAndBlankTextsTellNothing)
{
    // A sign may stand only in first place. The text is cut at a later one together with what
    // follows: "1-2" becomes "1" and "7+-" becomes "7". In "+-" the first sign stays, as a number
    // may still follow it. An empty or blank text is left alone and reported to nobody.
    const struct Case {
        const char* name;
        const char* text;
        const char* kept;
        bool changeFired;
    } cases[] = {
        {"plus after the digits", "12+", "12", true},
        {"leading minus", "-5", "-5", true},
        {"leading plus", "+3", "+3", true},
        {"minus in the middle drops the end up to it", "1-2", "1", true},
        {"second minus", "-12-", "-12", true},
        {"plus and minus", "7+-", "7", true},
        {"empty", "", "", false},
        {"blanks", "  ", "  ", false},
        {"only a trailing sign", "+-", "+", true},
    };
    auto* spin = Add<TKvSpinEdit>();
    int changes = 0;
    spin->OnChange = TNotifyEvent([&](TObject*) { ++changes; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from "0" makes each text of the table a real change. This reset may itself run
        // OnChange, so the counter is cleared after it and not before.
        spin->SetText("0");
        changes = 0;
        spin->SetText(c.text);
        EXPECT_EQ(spin->Text(), c.kept);
        // The control rewrites the text itself while it drops signs, yet the handler must run once
        // and not again for the correction.
        EXPECT_EQ(changes, c.changeFired ? 1 : 0);
    }
}

TEST_F(SpinPageTest, APlusTypedAfterTheDigitsIsRemovedAgain)
{
    auto* spin = Add<TKvSpinEdit>();
    spin->SetText("12");
    spin->SetFocus();
    std::vector<std::string> seen;
    spin->OnChange = TNotifyEvent([&](TObject*) { seen.push_back(spin->Text()); });
    // The key goes to the inner widget if that holds the focus, otherwise to the peer. End moves
    // the cursor behind the digits; at the start of the text the plus would be a leading sign and
    // would stay.
    QTest::keyClick(spin->Peer()->focusWidget() ? spin->Peer()->focusWidget() : spin->Peer(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), "+");
    EXPECT_EQ(spin->Text(), "12");
    // The handler runs once and already finds the corrected text. The "12+" in between must not
    // reach it.
    EXPECT_THAT(seen, ElementsAre("12"));
}

/// Records the tabs it is asked to draw, then draws them as the control does.
class TRecordingPages : public TExtPageControl {
public:
    using TExtPageControl::TExtPageControl;
    struct Drawn {
        int tab;
        TRect rect;
        bool active;
    };
    std::vector<Drawn> drawn;

protected:
    // Notes the rectangle before passing the call on, so the tests know where in the grabbed image
    // each tab was painted.
    void DrawTab(int tabIndex, const TRect& rect, bool active) override
    {
        drawn.push_back({tabIndex, rect, active});
        TExtPageControl::DrawTab(tabIndex, rect, active);
    }
};

class PagesTest : public buttons::ControlsTest {
protected:
    // Makes three sheets owned by the form and attached to the control by SetPageControl. Page 0
    // is made active, which gives one active and two inactive tabs to compare.
    TRecordingPages* AddPages()
    {
        auto* pages = Add<TRecordingPages>();
        pages->SetBounds(8, 8, 300, 150);
        pages->SetTabWidth(80);
        pages->SetTabHeight(20);
        for (const char* caption : {"查询条件", "排程", "通知"}) {
            auto* sheet = new TTabSheet(form);
            sheet->SetPageControl(pages);
            sheet->SetCaption(caption);
        }
        pages->SetActivePage(pages->Pages(0));
        return pages;
    }
    // QRgb keeps red in the higher byte and TColor in the lowest, so the parts are taken out and
    // put together anew; comparing the raw numbers would swap red and blue.
    static TColor At(const QImage& image, int x, int y)
    {
        const QRgb rgb = image.pixel(x, y);
        return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
    }
};

TEST_F(PagesTest, TabsAreOwnerDrawnOfOneFixedWidth)
{
    auto* pages = Add<TExtPageControl>();
    pages->SetBounds(8, 8, 400, 150);
    EXPECT_TRUE(pages->OwnerDraw());
    for (const char* caption : {"期间", "进阶选项与排程设定"}) {
        auto* sheet = new TTabSheet(form);
        sheet->SetPageControl(pages);
        sheet->SetCaption(caption);
    }
    // The captions have two and nine characters, but the width stays at 96 for both: it does not
    // follow the text.
    EXPECT_EQ(pages->TabWidth(), 96);
    EXPECT_EQ(pages->TabRect(0).Width(), pages->TabRect(1).Width());
}

TEST_F(PagesTest, TheDefaultDrawingFillsActiveAndInactiveTabsInTheCaptionColours)
{
    auto* pages = AddPages();
    // Grabbing paints the control, and that is what fills drawn. The recorded rectangles can be
    // read only after this line.
    const QImage image = pages->Peer()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(pages->drawn.empty());
    for (const TRecordingPages::Drawn& d : pages->drawn) {
        SCOPED_TRACE(d.tab);
        if (d.active) {
            // The filled area of the active tab begins 2 pixels inside its rectangle, so the pixel
            // at +2 has the colour and the one at +1 does not. An inactive tab is filled at +1
            // already.
            EXPECT_EQ(At(image, d.rect.Left + 2, d.rect.Top + 2), ColorToRGB(clActiveCaption));
            EXPECT_NE(At(image, d.rect.Left + 1, d.rect.Top + 1), ColorToRGB(clActiveCaption))
                << "the active tab is shrunk by 2 pixels";
        } else {
            EXPECT_EQ(At(image, d.rect.Left + 1, d.rect.Top + 1), ColorToRGB(clInactiveCaption));
        }
    }
}

TEST_F(PagesTest, OnDrawTabDrawsInsteadOfTheDefault)
{
    auto* pages = AddPages();
    std::vector<int> tabs;
    pages->OnDrawTab = TDrawTabEvent([&](TWinControl* control, int tab, TRect rect, bool) {
        EXPECT_EQ(control, pages);
        tabs.push_back(tab);
        pages->Canvas().Brush().Color = clLime;
        pages->Canvas().FillRect(rect);
    });
    // Drops what earlier paintings recorded, so the rectangles belong to the image grabbed next.
    pages->drawn.clear();
    const QImage image = pages->Peer()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Each tab has to be drawn exactly once in one painting, while the order is left open.
    EXPECT_THAT(tabs, ::testing::UnorderedElementsAre(0, 1, 2));
    for (const TRecordingPages::Drawn& d : pages->drawn)
        EXPECT_EQ(At(image, d.rect.Left + 2, d.rect.Top + 2), clLime);
}

} // namespace
