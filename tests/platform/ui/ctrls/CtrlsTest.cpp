// Behaviour of the masked edit, spin edit, buttons, panels, page control, status bar, tool bar,
// list view, tree view, tab set, menus, grid, animation and database navigator on a shown form.
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ole/Variant.h"
#include "platform/ui/DB.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Grids.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtPeer.h"
#include "platform/ui/Spin.h"
#include "platform/ui/Tabs.h"
#include "platform/ui/TypInfo.h"

#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListView>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>
#include <QtCore/QTemporaryDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace kv;

namespace {

// The form is shared by the tests of the suite, because showing and activating a window is slow.
// Tests put their controls on it, and TearDown empties it again, so a test may rely on an empty
// form but not on its activation.
class CtrlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        form_ = Create<TForm>(nullptr);
        form_->SetBounds(0, 0, 420, 320);
        form_->Show();
        // The focus and keyboard tests need an active window, and activation arrives later as an
        // event of the window system.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_->Peer()));
    }
    static void TearDownTestSuite() { form_->Free(); }
    void SetUp() override
    {
        // A dialog or menu of the test before may have taken the activation.
        if (!form_->Peer()->isActiveWindow()) {
            form_->BringToFrontAndActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form_->Peer()));
        }
    }
    void TearDown() override
    {
        // A hook set by a test may capture that test's local variables, so it must not outlive the
        // test.
        Application->SetModalHook(nullptr);
        // A deleted control drops out of the form's list, so index 0 is a new one each time round.
        // The controls go first; the second loop frees what is left, such as menus and data
        // sources.
        while (form_->ControlCount() > 0)
            delete form_->Controls(0);
        while (form_->ComponentCount() > 0)
            delete form_->Components(0);
    }

    // The form is the owner even when another parent is given, so TearDown can free whatever a
    // test makes here.
    template <typename T>
    T* make(TWinControl* parent = nullptr)
    {
        auto* control = new T(form_);
        control->SetParent(parent ? parent : form_);
        return control;
    }

    // Static because the suite functions create and free it outside any single test object.
    static TForm* form_;
};

TForm* CtrlsTest::form_ = nullptr;

// Makes a 24-bit picture of the given size for use as a glyph, an image or a strip of glyphs. The
// caller owns it.
std::unique_ptr<TBitmap> Strip(int width, int height)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(width, height);
    return bitmap;
}

// A control whose loading can be finished the way the form reader does.
template <typename T>
struct Loadable : T {
    using T::T;
    // The base is a template parameter, so Loaded must be named through this; a bare name would
    // not be searched for there.
    void FinishLoading() { this->Loaded(); }
};

// ---- class info -----------------------------------------------------------------------------

TEST(CtrlsClassInfo, ClassesAreRegisteredAndPublishTheirPropertiesByPlatformTypeNames)
{
    struct Row {
        const char* className;
        const char* property;
        const char* typeName;
    } rows[] = {
        {"TMaskEdit", "EditMask", "String"},       {"TSpinEdit", "MaxValue", "Integer"},
        {"TBitBtn", "Kind", "TBitBtnKind"},        {"TSpeedButton", "Glyph", "TBitmap"},
        {"TPanel", "BevelOuter", "TBevelCut"},     {"TSplitter", "MinSize", "Integer"},
        {"TImage", "Picture", "TPicture"},         {"TAnimate", "CommonAVI", "TCommonAVI"},
        {"TPageControl", "OnChanging", "TCloseQueryEvent"}, {"TPageControl", "OnDrawTab", "TDrawTabEvent"},
        {"TTabSheet", "TabVisible", "Boolean"},    {"TStatusBar", "Panels", "TStatusPanels"},
        {"TToolButton", "DropdownMenu", "TPopupMenu"}, {"TToolBar", "Images", "TImageList"},
        {"TListView", "Columns", "TListColumns"},  {"TListView", "ViewStyle", "TViewStyle"},
        {"TTreeView", "Items", "TTreeNodes"},      {"TTabSet", "Tabs", "TStrings"},
        {"TPopupMenu", "OwnerDraw", "Boolean"},    {"TMainMenu", "OwnerDraw", "Boolean"},
        {"TMenuItem", "RadioItem", "Boolean"},     {"TStringGrid", "Options", "TGridOptions"},
        {"TDBNavigator", "Hints", "TStrings"},     {"TDBNavigator", "VisibleButtons", "TButtonSet"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.className) + "." + row.property);
        // Created by class name alone, which fails unless the class is registered. There is no
        // owner, so the test deletes it.
        TComponent* component = CreateComponent(row.className, nullptr);
        ASSERT_NE(component, nullptr);
        const TPropInfo* info = GetPropInfo(component, row.property);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->TypeName, row.typeName);
        delete component;
    }
}

// ---- buttons --------------------------------------------------------------------------------

TEST(ButtonLayout, PlacesGlyphAndCaptionAsThePlatformDoes)
{
    struct Row {
        const char* name;
        TButtonLayout layout;
        // Distance of the glyph from its edge; -1 centres glyph and caption together.
        int margin;
        // Distance between glyph and caption; -1 shares the free room out evenly. For SpreadLeft
        // 75 - 16 - 30 leaves 29, a third of it is 9, so the glyph starts at 9 and the text at 9 +
        // 16 + 9 = 34.
        int spacing;
        TPoint glyph;
        TRect text;
    } rows[] = {
        // client 0,0-75,25; glyph 16 x 16; caption 30 x 13
        {"CentredLeft", blGlyphLeft, -1, 4, {13, 5}, {33, 6, 63, 19}},
        {"CentredRight", blGlyphRight, -1, 4, {46, 5}, {12, 6, 42, 19}},
        {"MarginLeft", blGlyphLeft, 2, 4, {2, 5}, {22, 6, 52, 19}},
        {"SpreadLeft", blGlyphLeft, -1, -1, {9, 5}, {34, 6, 64, 19}},
        {"CentredTop", blGlyphTop, -1, 4, {30, -3}, {23, 17, 53, 30}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // CentredLeft takes 16 + 4 + 30 = 50 of 75 pixels; half of the remaining 25, rounded up,
        // puts the glyph at 13 and the text at 33. CentredTop needs 33 of 25 pixels in height, so
        // the glyph starts above the client area at -3 instead of being cut to fit.
        const TButtonLayoutResult placed =
            CalcButtonLayout({0, 0, 75, 25}, {16, 16}, {30, 13}, row.layout, row.margin, row.spacing);
        EXPECT_EQ(placed.GlyphPos, row.glyph);
        EXPECT_EQ(placed.TextBounds, row.text);
    }
}

TEST(ButtonLayout, NoSpacingWithoutCaption)
{
    // With an empty caption the spacing of 4 is dropped: (23 - 16 + 1) / 2 is 4 across and (22 -
    // 16 + 1) / 2 is 3 down. Counting the spacing would move the glyph left to 2.
    const TButtonLayoutResult placed = CalcButtonLayout({0, 0, 23, 22}, {16, 16}, {0, 0}, blGlyphLeft, -1, 4);
    EXPECT_EQ(placed.GlyphPos, (TPoint{4, 3}));
}

TEST_F(CtrlsTest, BitBtnKindsGiveCaptionModalResultDefaultAndCancel)
{
    // Help and Close give no modal result. OK and Yes answer the Enter key as default, Cancel and
    // No answer Escape, and the remaining kinds do neither.
    struct Row {
        TBitBtnKind kind;
        const char* caption;
        int modalResult;
        bool isDefault;
        bool isCancel;
    } rows[] = {
        {bkOK, "OK", mrOk, true, false},         {bkCancel, "Cancel", mrCancel, false, true},
        {bkYes, "&Yes", mrYes, true, false},     {bkNo, "&No", mrNo, false, true},
        {bkHelp, "&Help", mrNone, false, false}, {bkClose, "&Close", mrNone, false, false},
        {bkAbort, "Abort", mrAbort, false, false}, {bkRetry, "&Retry", mrRetry, false, false},
        {bkIgnore, "&Ignore", mrIgnore, false, false}, {bkAll, "&All", mrAll, false, false},
    };
    for (const Row& row : rows) {
        auto* button = make<TBitBtn>();
        button->SetKind(row.kind);
        EXPECT_EQ(button->GetText(), row.caption);
        EXPECT_EQ(button->ModalResult(), row.modalResult);
        EXPECT_EQ(button->Default(), row.isDefault);
        EXPECT_EQ(button->Cancel(), row.isCancel);
        // Freed within the loop, so the form does not hold two default or two cancel buttons at
        // once.
        delete button;
    }
}

TEST_F(CtrlsTest, BitBtnKindReadFromADescriptionKeepsTheCaptionRead)
{
    auto* button = make<Loadable<TBitBtn>>();
    // While loading, the caption may arrive before the kind. Setting the kind must then not
    // replace that caption with "OK", yet the modal result still has to follow the kind.
    button->SetLoadingState();
    button->SetText("确定");
    button->SetKind(bkOK);
    button->FinishLoading();
    EXPECT_EQ(button->GetText(), "确定");
    EXPECT_EQ(button->ModalResult(), mrOk);
}

TEST_F(CtrlsTest, GlyphOfSquarePicturesSetsNumGlyphs)
{
    auto* button = make<TSpeedButton>();
    // The count is width divided by height when that comes out even and is at most four: 32 / 16
    // gives 2.
    button->SetGlyph(Strip(32, 16).get());
    EXPECT_EQ(button->NumGlyphs(), 2);
    button->SetGlyph(Strip(20, 16).get());
    EXPECT_EQ(button->NumGlyphs(), 2) << "a strip that is no multiple of its height keeps the count";
    // 80 / 16 would give five, one more than the button has states for.
    button->SetGlyph(Strip(80, 16).get());
    EXPECT_EQ(button->NumGlyphs(), 1) << "more than four pictures is one wide picture";
}

TEST_F(CtrlsTest, SpeedButtonGroupKeepsOneDown)
{
    auto* a = make<TSpeedButton>();
    auto* b = make<TSpeedButton>();
    auto* other = make<TSpeedButton>();
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    // A second group on the same parent shows that pressing a button releases those with the same
    // index and no others.
    other->SetGroupIndex(2);
    other->SetDown(true);
    a->SetDown(true);
    b->SetDown(true);
    EXPECT_FALSE(a->Down());
    EXPECT_TRUE(b->Down());
    EXPECT_TRUE(other->Down());
    b->SetDown(false);
    EXPECT_TRUE(b->Down()) << "the down button of a group without AllowAllUp stays down";
    // Set on one button and read from the other, since the rule belongs to the group.
    a->SetAllowAllUp(true);
    EXPECT_TRUE(b->AllowAllUp()) << "the whole group shares AllowAllUp";
    b->SetDown(false);
    EXPECT_FALSE(b->Down());
}

TEST_F(CtrlsTest, SpeedButtonWithoutGroupNeverStaysDown)
{
    auto* button = make<TSpeedButton>();
    button->SetDown(true);
    EXPECT_FALSE(button->Down());
    // A real click goes through the mouse handling, which must leave the button up just as SetDown
    // does.
    QTest::mouseClick(button->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_FALSE(button->Down());
}

TEST_F(CtrlsTest, ClickingAGroupedSpeedButtonTogglesWithAllowAllUp)
{
    auto* button = make<TSpeedButton>();
    button->SetGroupIndex(2);
    // With AllowAllUp a group of one works as a toggle: the first click presses the button and the
    // second releases it.
    button->SetAllowAllUp(true);
    QTest::mouseClick(button->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_TRUE(button->Down());
    QTest::mouseClick(button->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_FALSE(button->Down());
}

TEST_F(CtrlsTest, SpeedButtonDrawsThePictureOfItsState)
{
    auto* button = make<TSpeedButton>();
    button->SetBounds(0, 0, 24, 24);
    button->SetFlat(true);
    // Four 8 x 8 pictures: red (up), green (disabled), blue (pressed), yellow (down); the
    // bottom-left pixel of the strip is the transparent white.
    auto strip = Strip(32, 8);
    // The order of the pictures in the strip is the order of the states, so the colour found in
    // the middle tells which picture was drawn.
    const TColor colours[] = {clRed, clLime, clBlue, clYellow};
    for (int i = 0; i < 4; ++i) {
        strip->Canvas().Brush().Color = colours[i];
        strip->Canvas().FillRect({i * 8, 0, i * 8 + 8, 8});
    }
    // This pixel sets the transparent colour; left as it was, it would make the red of the first
    // picture transparent.
    strip->Canvas().SetPixel(0, 7, clWhite);
    button->SetGlyph(strip.get());
    ASSERT_EQ(button->NumGlyphs(), 4);
    // Draws the button into an image and reads its middle. An 8 pixel picture in a 24 pixel button
    // covers 8 to 15, so 12 stays inside it even when the pressed picture shifts by one.
    const auto centre = [&] {
        const QImage image = button->Peer()->grab().toImage();
        return image.pixelColor(12, 12);
    };
    EXPECT_EQ(centre(), QColor(Qt::red));
    // The group comes first, because a button without one does not stay down.
    button->SetGroupIndex(1);
    button->SetDown(true);
    EXPECT_EQ(centre(), QColor(Qt::yellow)) << "down: picture 4, one pixel lower and right";
    // The button is still down here, so this also shows that the disabled picture takes
    // precedence.
    button->SetEnabled(false);
    EXPECT_EQ(centre(), QColor(Qt::green));
}

TEST_F(CtrlsTest, BitBtnDrawsItsGlyphByItsLayout)
{
    auto* button = make<TBitBtn>();
    button->SetBounds(0, 0, 75, 25);
    auto glyph = Strip(16, 16);
    glyph->Canvas().Brush().Color = clRed;
    glyph->Canvas().FillRect({0, 0, 16, 16});
    glyph->Canvas().SetPixel(0, 15, clWhite); // the transparent colour
    button->SetGlyph(glyph.get());
    // Grabs the button anew on each call, so a change made just before is already drawn.
    const auto colourAt = [&](int x, int y) { return button->Peer()->grab().toImage().pixelColor(x, y); };
    EXPECT_EQ(colourAt(37, 12), QColor(Qt::red)) << "no caption: the glyph is centred";
    button->SetMargin(4);
    // With a margin of 4 the glyph covers 4 to 19, which holds x = 8. On the right it covers 55 to
    // 70, which holds 65 and leaves 8 free.
    EXPECT_EQ(colourAt(8, 12), QColor(Qt::red));
    button->SetLayout(blGlyphRight);
    EXPECT_EQ(colourAt(65, 12), QColor(Qt::red));
    EXPECT_NE(colourAt(8, 12), QColor(Qt::red));
}

TEST_F(CtrlsTest, BitBtnCloseKindClosesItsForm)
{
    // Uses a form of its own, because closing the shared one would take the window away from the
    // following tests.
    auto* dialog = Create<TForm>(nullptr);
    auto* button = new TBitBtn(dialog);
    button->SetParent(dialog);
    button->SetKind(bkClose);
    bool clicked = false;
    button->OnClick = TNotifyEvent([&](TObject*) { clicked = true; });
    dialog->Show();
    // The close kind acts on the form and does not raise OnClick.
    button->Click();
    EXPECT_FALSE(dialog->Visible());
    EXPECT_FALSE(clicked);
    dialog->Free();
}

// ---- panels, splitter, image, animation -----------------------------------------------------

TEST_F(CtrlsTest, PanelBevelsAndBorderShrinkTheAlignedArea)
{
    auto* panel = make<TPanel>();
    panel->SetBounds(0, 0, 100, 60);
    // The default outer bevel counts too: 2 for the outer, 2 for the inner and 3 for the border
    // make an inset of 7 on each side. With both bevels off the border's 3 remain.
    panel->SetBevelInner(bvLowered);
    panel->SetBevelWidth(2);
    panel->SetBorderWidth(3);
    auto* child = make<TPanel>(panel);
    child->SetAlign(alClient);
    EXPECT_EQ(child->BoundsRect(), (TRect{7, 7, 93, 53}));
    panel->SetBevelOuter(bvNone);
    panel->SetBevelInner(bvNone);
    EXPECT_EQ(child->BoundsRect(), (TRect{3, 3, 97, 57}));
}

TEST_F(CtrlsTest, PanelDefaults)
{
    auto* panel = make<TPanel>();
    EXPECT_EQ(panel->Width(), 185);
    EXPECT_EQ(panel->Height(), 41);
    EXPECT_EQ(panel->BevelOuter(), bvRaised);
    EXPECT_EQ(panel->BevelInner(), bvNone);
    EXPECT_EQ(panel->Alignment(), taCenter);
    // Read as published text, which also checks that the enumeration value has its name.
    EXPECT_EQ(GetPropValue(panel, "BorderStyle"), "bsNone");
}

TEST_F(CtrlsTest, SplitterDragResizesTheControlBeforeIt)
{
    // Aligning waits until both controls are placed. The splitter's Left of 100 then puts it after
    // the panel, and that neighbour is the control it resizes.
    form_->DisableAlign();
    auto* left = make<TPanel>();
    left->SetBounds(0, 0, 100, 100);
    left->SetAlign(alLeft);
    auto* splitter = make<TSplitter>();
    splitter->SetLeft(100);
    form_->EnableAlign();
    ASSERT_EQ(splitter->Left(), 100);
    ASSERT_EQ(splitter->ResizedControl(), left);
    int moved = 0;
    splitter->OnMoved = TNotifyEvent([&](TObject*) { ++moved; });
    QWidget* peer = splitter->Peer();
    QTest::mousePress(peer, Qt::LeftButton, Qt::NoModifier, QPoint(1, 10));
    // The move is built by hand so that it carries the left button as held, which the splitter
    // needs to see a drag. From 1 to 41 is 40 pixels, so the panel grows from 100 to 140.
    QMouseEvent move(QEvent::MouseMove, QPointF(41, 10), peer->mapToGlobal(QPointF(41, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(peer, &move);
    QTest::mouseRelease(peer, Qt::LeftButton, Qt::NoModifier, QPoint(1, 10));
    EXPECT_EQ(left->Width(), 140);
    EXPECT_EQ(splitter->Left(), 140);
    EXPECT_EQ(moved, 1);
}

TEST_F(CtrlsTest, SplitterKeepsMinSize)
{
    form_->DisableAlign();
    auto* left = make<TPanel>();
    left->SetBounds(0, 0, 100, 100);
    left->SetAlign(alLeft);
    auto* splitter = make<TSplitter>();
    splitter->SetLeft(100);
    form_->EnableAlign();
    QWidget* peer = splitter->Peer();
    QTest::mousePress(peer, Qt::LeftButton, Qt::NoModifier, QPoint(1, 10));
    // The drag asks for far less than nothing, 100 - 201, so the width stops at the default
    // minimum of 30.
    QMouseEvent move(QEvent::MouseMove, QPointF(-200, 10), peer->mapToGlobal(QPointF(-200, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(peer, &move);
    QTest::mouseRelease(peer, Qt::LeftButton, Qt::NoModifier, QPoint(1, 10));
    EXPECT_EQ(left->Width(), 30);
}

TEST_F(CtrlsTest, ImagePlacesItsPicture)
{
    auto* image = make<TImage>();
    image->SetBounds(0, 0, 40, 30);
    // The strip is a temporary that is gone after this statement, so the picture must keep its own
    // copy for the checks that follow.
    image->Picture()->SetBitmap(Strip(10, 6).get());
    EXPECT_EQ(image->DestRect(), (TRect{0, 0, 10, 6}));
    // The free room is halved: (40 - 10) / 2 is 15 and (30 - 6) / 2 is 12.
    image->SetCenter(true);
    EXPECT_EQ(image->DestRect(), (TRect{15, 12, 25, 18}));
    // Stretching wins over centring, so the picture fills the whole control.
    image->SetStretch(true);
    EXPECT_EQ(image->DestRect(), (TRect{0, 0, 40, 30}));
    // AutoSize changes the control itself to the size of the picture, 10 by 6.
    image->SetAutoSize(true);
    EXPECT_EQ(image->Width(), 10);
    EXPECT_EQ(image->Height(), 6);
}

TEST_F(CtrlsTest, PictureReadsBitmapDataOfADescription)
{
    auto source = Strip(3, 2);
    source->Canvas().SetPixel(1, 1, clRed);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string file = folder.filePath("picture.bmp").toStdString();
    // Saved and read back as a file to get the genuine bytes of a bitmap, with one red pixel to
    // recognise it by.
    source->SaveToFile(file);
    QFile bmp(QString::fromStdString(file));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    const QByteArray bytes = bmp.readAll();
    bmp.close();
    // The data starts with the class name as a length byte and its letters, 7 and then TBitmap.
    std::vector<uint8_t> data = {7, 'T', 'B', 'i', 't', 'm', 'a', 'p'};
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    // The size follows as four bytes with the lowest first, so 300 goes out as 44, 1, 0, 0. After
    // it comes the bitmap file as it is.
    for (int i = 0; i < 4; ++i)
        data.push_back(static_cast<uint8_t>(size >> (8 * i)));
    data.insert(data.end(), bytes.begin(), bytes.end());
    TPicture picture;
    ASSERT_TRUE(picture.ReadBinaryProperty("Data", data));
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Bitmap()->Canvas().Pixel(1, 1), clRed);
    // An unknown property name is answered with false so that the caller can look further, while
    // unusable data under the right name raises.
    EXPECT_FALSE(picture.ReadBinaryProperty("Other", data));
    // The name has the seven letters its length byte announces, so it is the unknown class that
    // raises and not a broken length.
    EXPECT_THROW(picture.ReadBinaryProperty("Data", {7, 'T', 'I', 'c', 'o', 'n', 'x', 'x', 0, 0, 0, 0}), EInvalidGraphic);
}

TEST_F(CtrlsTest, AnimationPlaysItsFramesWhileActive)
{
    auto* animate = make<TAnimate>();
    EXPECT_THROW(animate->SetActive(true), EInvalidOperation) << "no animation chosen";
    animate->SetCommonAVI(aviFindFile);
    EXPECT_EQ(animate->Width(), animate->FrameWidth()) << "AutoSize takes the frame size";
    std::vector<std::string> fired;
    animate->OnStart = TNotifyEvent([&](TObject*) { fired.push_back("OnStart"); });
    animate->OnStop = TNotifyEvent([&](TObject*) { fired.push_back("OnStop"); });
    animate->SetActive(true);
    ASSERT_TRUE(animate->Active());
    // Playing starts at frame 0, so as many steps as there are frames lead back to it. Stepping by
    // hand keeps the test free of a timer's pace.
    for (int i = 0; i < animate->FrameCount(); ++i)
        animate->StepFrame();
    EXPECT_EQ(animate->FrameIndex(), 0) << "repeats until stopped";
    animate->StepFrame();
    EXPECT_EQ(animate->FrameIndex(), 1);
    animate->SetActive(false);
    EXPECT_EQ(fired, (std::vector<std::string>{"OnStart", "OnStop"}));
    // The last argument is the number of repetitions. The same number of steps that wrapped round
    // before now ends the play and leaves the last frame showing.
    animate->Play(0, animate->FrameCount() - 1, 1);
    for (int i = 0; i < animate->FrameCount(); ++i)
        animate->StepFrame();
    EXPECT_FALSE(animate->Active()) << "one play ends at the last frame";
    EXPECT_EQ(animate->FrameIndex(), animate->FrameCount() - 1);
}

TEST_F(CtrlsTest, AnimationActiveReadFromADescriptionStartsWhenLoaded)
{
    auto* animate = make<Loadable<TAnimate>>();
    // Active comes before the animation is chosen, which raises outside loading. While loading the
    // wish is kept, and it is carried out when loading ends.
    animate->SetLoadingState();
    animate->SetActive(true);
    animate->SetCommonAVI(aviCopyFiles);
    EXPECT_FALSE(animate->Active());
    animate->FinishLoading();
    EXPECT_TRUE(animate->Active());
}

// ---- masked edit ----------------------------------------------------------------------------

TEST_F(CtrlsTest, MaskEditKeepsTextWithOrWithoutLiterals)
{
    // A mask has three parts: the positions, whether Text keeps the literals (1) or drops them
    // (0), and the character shown at an open position. EditText shows literals and open positions
    // either way, whereas Text gives blanks for open positions.
    struct Row {
        const char* mask;
        const char* assigned;
        const char* text;
        const char* editText;
    } rows[] = {
        {"9999/99/99;1;_", "2005/01/19", "2005/01/19", "2005/01/19"},
        {"9999/99/99;0;_", "20050119", "20050119", "2005/01/19"},
        {"9999/99/99;1;_", "", "    /  /  ", "____/__/__"},
        {"!aaaa\\-aaaaaaaaaaa;0; ", "ABCD12345678901", "ABCD12345678901", "ABCD-12345678901"},
        {"", "自由", "自由", "自由"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        auto* edit = make<TMaskEdit>();
        edit->SetEditMask(row.mask);
        edit->SetText(row.assigned);
        EXPECT_EQ(edit->Text(), row.text);
        EXPECT_EQ(edit->EditText(), row.editText);
        // The published property must agree with the method, and the widget has to show the
        // laid-out text rather than the stored one.
        EXPECT_EQ(GetStrProp(edit, "Text"), row.text);
        EXPECT_EQ(FromQString(edit->PeerAs<QLineEdit>()->text()), row.editText);
        delete edit;
    }
}

TEST_F(CtrlsTest, MaskEditMaskSetAfterTheTextTakesTheText)
{
    // A description may set the text before the mask. The text has to fit whether it already holds
    // the slashes or not, and the stored text drops them since the mask says 0.
    for (const char* text : {"2005/01/19", "20050119"}) {
        SCOPED_TRACE(text);
        auto* edit = make<TMaskEdit>();
        edit->SetText(text);
        edit->SetEditMask("9999/99/99;0;_");
        EXPECT_EQ(edit->EditText(), "2005/01/19");
        EXPECT_EQ(edit->Text(), "20050119");
        edit->SetEditMask("");
        EXPECT_EQ(edit->Text(), "20050119") << "leaving the mask keeps the characters typed";
        delete edit;
    }
}

TEST_F(CtrlsTest, MaskEditShowsTheEmptyMaskAndIsMasked)
{
    auto* edit = make<TMaskEdit>();
    EXPECT_FALSE(edit->IsMasked());
    EXPECT_EQ(edit->EmptyEditText(), "");
    // The exclamation mark is a directive and takes no position, so the six digits and the slash
    // make up the whole display.
    edit->SetEditMask("!9999/99;1;_");
    EXPECT_TRUE(edit->IsMasked());
    EXPECT_EQ(edit->EmptyEditText(), "____/__");
    EXPECT_EQ(edit->EditText(), "____/__");
}

TEST_F(CtrlsTest, MaskEditTypingFillsPositionsAndSkipsLiterals)
{
    auto* edit = make<TMaskEdit>();
    edit->SetEditMask("9999/99/99;0;_");
    edit->SetFocus();
    edit->SetSelStart(0);
    // The x fits no digit position and is dropped, and the slashes are stepped over, so the eight
    // digits typed fill the eight positions.
    QTest::keyClicks(QApplication::focusWidget(), "2005x0119");
    EXPECT_EQ(edit->EditText(), "2005/01/19");
    EXPECT_EQ(edit->Text(), "20050119");
    EXPECT_TRUE(edit->Modified());
    // Deleting puts the open character back instead of shortening the text.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(edit->EditText(), "2005/01/1_");
}

TEST_F(CtrlsTest, MaskEditTextSetThroughThePlainEditIsLaidIntoTheMask)
{
    auto* edit = make<TMaskEdit>();
    edit->SetEditMask("9999/99/99;0;_");
    // The qualified call runs the base class's SetText and not the mask edit's own, as code that
    // knows just the plain edit might. The mask must hold on this way too.
    static_cast<TCustomEdit*>(edit)->TCustomEdit::SetText("20050119");
    EXPECT_EQ(edit->EditText(), "2005/01/19");
    EXPECT_EQ(FromQString(edit->PeerAs<QLineEdit>()->text()), "2005/01/19");
}

TEST_F(CtrlsTest, MaskEditValidateEditRefusesMissingRequiredPositions)
{
    auto* edit = make<TMaskEdit>();
    edit->SetEditMask("0000;1;_");
    edit->ValidateEdit(); // nothing typed: nothing to refuse
    edit->SetFocus();
    edit->SetSelStart(0);
    QTest::keyClicks(QApplication::focusWidget(), "12");
    // A 0 in the mask demands a digit, and two of the four are missing. The refusal moves the
    // caret to the first open position, so the keys typed next complete the text.
    EXPECT_THROW(edit->ValidateEdit(), EDBEditError);
    EXPECT_EQ(edit->SelStart(), 2);
    QTest::keyClicks(QApplication::focusWidget(), "34");
    EXPECT_NO_THROW(edit->ValidateEdit());
}

TEST_F(CtrlsTest, LeavingAnIncompleteMaskEditShowsTheErrorAndKeepsTheFocus)
{
    auto* edit = make<TMaskEdit>();
    edit->SetEditMask("0000;1;_");
    auto* other = make<TEdit>();
    other->SetTop(40);
    bool exited = false;
    edit->OnExit = TNotifyEvent([&](TObject*) { exited = true; });
    std::string shown;
    // Stands in for showing a modal dialog: it collects the label texts of the error box and
    // answers OK at once, so the test does not wait for a user.
    Application->SetModalHook([&](TForm& dialog) {
        for (int i = 0; i < dialog.ComponentCount(); ++i)
            if (auto* label = qobject_cast<TLabel*>(dialog.Components(i)))
                shown += label->Caption();
        return mrOk;
    });
    edit->SetFocus();
    edit->SetSelStart(0);
    QTest::keyClicks(QApplication::focusWidget(), "1");
    // Moving the focus starts the check of the edit being left. The messages must run before the
    // outcome can be read.
    other->SetFocus();
    Application->ProcessMessages();
    form_->BringToFrontAndActivate(); // the error box was shown meanwhile
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_->Peer()));
    Application->ProcessMessages();
    EXPECT_NE(shown.find("Invalid input value"), std::string::npos) << shown;
    // A refused exit does not count as one, so OnExit stays silent and the focus returns.
    EXPECT_FALSE(exited);
    ASSERT_TRUE(edit->Focused());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(edit->EditText(), "____") << "Escape abandons the changes";
}

// ---- spin edit ------------------------------------------------------------------------------

TEST_F(CtrlsTest, SpinEditValueStaysInsideItsLimits)
{
    auto* spin = make<TSpinEdit>();
    EXPECT_EQ(spin->Text(), "0");
    spin->SetMinValue(0);
    spin->SetMaxValue(23);
    // A value set by code is cut to the limits at once, so 30 becomes 23.
    spin->SetValue(30);
    EXPECT_EQ(spin->Text(), "23");
    spin->SetText("abc");
    EXPECT_EQ(spin->Value(), 0) << "not a number reads as MinValue";
    spin->SetText("-5");
    EXPECT_EQ(spin->Value(), -5) << "typed values are put inside when the edit is left";
    // The steps are cut as well: 20 + 5 would be 25 and stops at 23, and from there 23 - 5 gives
    // 18, not a return to 20.
    spin->SetIncrement(5);
    spin->SetValue(20);
    spin->StepUp();
    EXPECT_EQ(spin->Value(), 23);
    spin->StepDown();
    EXPECT_EQ(spin->Value(), 18);
}

TEST_F(CtrlsTest, SpinEditWithoutLimitsTakesAnyValue)
{
    auto* spin = make<TSpinEdit>();
    // Neither limit was set, so the value is taken as it is, negative or not.
    spin->SetValue(-12345);
    EXPECT_EQ(spin->Text(), "-12345");
    spin->SetText("+7");
    EXPECT_EQ(spin->Value(), 7);
}

TEST_F(CtrlsTest, SpinStepStopsAtTheEndsOfTheIntegerRange)
{
    auto* spin = make<TSpinEdit>();
    // Adding 1 here would overflow the int, which C++ leaves undefined, so the step has to notice
    // the end of the range before it adds.
    spin->SetValue(std::numeric_limits<int>::max());
    spin->StepUp();
    EXPECT_EQ(spin->Value(), std::numeric_limits<int>::max());
    spin->SetValue(std::numeric_limits<int>::min());
    spin->StepDown();
    EXPECT_EQ(spin->Value(), std::numeric_limits<int>::min());
}

TEST_F(CtrlsTest, LeavingASpinEditPutsItsValueInside)
{
    auto* spin = make<TSpinEdit>();
    spin->SetMinValue(1);
    spin->SetMaxValue(31);
    auto* other = make<TEdit>();
    other->SetTop(40);
    spin->SetFocus();
    // Typed text may lie outside while the edit has the focus. Losing the focus puts 45 back to
    // the upper limit, 31.
    spin->SetText("45");
    other->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(spin->Text(), "31");
}

TEST_F(CtrlsTest, SpinEditTakesDigitsAndSignsOnly)
{
    auto* spin = make<TSpinEdit>();
    spin->SetText("");
    spin->SetFocus();
    // The letter is filtered out as it is typed, while the sign is let through even behind the
    // digits.
    QTest::keyClicks(QApplication::focusWidget(), "1a2+");
    EXPECT_EQ(spin->Text(), "12+") << "the sign stays for the in-house spin edit's rule";
    spin->SetEditorEnabled(false);
    // With the editor switched off the same way of typing changes nothing.
    QTest::keyClicks(QApplication::focusWidget(), "3");
    EXPECT_EQ(spin->Text(), "12+");
}

TEST_F(CtrlsTest, SpinButtonsStepTheValue)
{
    auto* spin = make<TSpinEdit>();
    // The up button is a child widget of the peer and is found by its object name, so renaming it
    // breaks this lookup.
    auto* up = spin->Peer()->findChild<QWidget*>("up");
    ASSERT_NE(up, nullptr);
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(spin->Value(), 1);
}

// ---- page control ---------------------------------------------------------------------------

struct Pages {
    TPageControl* control;
    // In the order of creation, which stays the same here when a test moves or hides pages. The
    // form owns the sheets and the control.
    std::vector<TTabSheet*> sheets;
};

// Builds a page control of 300 by 200 with the given number of captioned pages. They belong to the
// form, so TearDown frees them.
Pages MakePages(TForm& form, int count)
{
    Pages pages{new TPageControl(&form), {}};
    pages.control->SetParent(&form);
    pages.control->SetBounds(0, 0, 300, 200);
    for (int i = 0; i < count; ++i) {
        auto* sheet = new TTabSheet(&form);
        sheet->SetCaption("页" + std::to_string(i));
        // Joining the page control makes the sheet one of its pages and gives it a tab.
        sheet->SetPageControl(pages.control);
        pages.sheets.push_back(sheet);
    }
    return pages;
}

TEST_F(CtrlsTest, PageControlShowsOnePageInItsDisplayArea)
{
    Pages pages = MakePages(*form_, 3);
    EXPECT_EQ(pages.control->ActivePage(), pages.sheets[0]) << "the first page with a tab becomes active";
    EXPECT_TRUE(pages.sheets[0]->Visible());
    EXPECT_FALSE(pages.sheets[1]->Visible());
    const TRect display = pages.control->DisplayRect();
    EXPECT_EQ(pages.sheets[0]->BoundsRect(), display);
    // A frame of 4 pixels is kept on the left, right and bottom: 300 - 4 is 296 and 200 - 4 is
    // 196.
    EXPECT_EQ(display.Left, 4);
    EXPECT_EQ(display.Right, 296);
    EXPECT_EQ(display.Bottom, 196);
    pages.control->SetActivePageIndex(2);
    EXPECT_TRUE(pages.sheets[2]->Visible());
    EXPECT_FALSE(pages.sheets[0]->Visible());
    EXPECT_EQ(pages.control->TabIndex(), 2);
}

TEST_F(CtrlsTest, HiddenTabsAreLeftOutOfTheTabIndexes)
{
    Pages pages = MakePages(*form_, 4);
    pages.sheets[1]->SetTabVisible(false);
    EXPECT_EQ(pages.control->TabCount(), 3);
    // Tab indexes count shown tabs, while page indexes count pages. With page 1 hidden, page 2 has
    // tab 1, page 3 has tab 2, and the hidden page reports -1.
    EXPECT_EQ(pages.sheets[2]->TabIndex(), 1);
    EXPECT_EQ(pages.sheets[1]->TabIndex(), -1);
    EXPECT_EQ(pages.control->PageOfTab(2), pages.sheets[3]);
    pages.control->SetActivePage(pages.sheets[3]);
    pages.sheets[3]->SetTabVisible(false);
    EXPECT_EQ(pages.control->ActivePage(), pages.sheets[2]) << "the last tab's page takes over";
    // Forward from page 2 with the visible tabs asked for: page 3 is hidden, so the search wraps
    // round to page 0.
    EXPECT_EQ(pages.control->FindNextPage(pages.sheets[2], true, true), pages.sheets[0]);
    // Backward from page 0 without that condition wraps to page 3, hidden or not.
    EXPECT_EQ(pages.control->FindNextPage(pages.sheets[0], false, false), pages.sheets[3]);
}

TEST_F(CtrlsTest, RefusedPageChangeKeepsThePage)
{
    Pages pages = MakePages(*form_, 2);
    // The handler refuses both ways to change the page, the call and the click on a tab, and
    // OnChange must not fire for either.
    pages.control->OnChanging = TTabChangingEvent([](TObject*, bool& allow) { allow = false; });
    int changes = 0;
    pages.control->OnChange = TNotifyEvent([&](TObject*) { ++changes; });
    pages.control->SelectNextPage(true);
    const TRect tab = pages.control->TabRect(1);
    QTest::mouseClick(pages.control->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(tab.Left + 3, tab.Top + 3));
    EXPECT_EQ(pages.control->ActivePage(), pages.sheets[0]);
    EXPECT_EQ(changes, 0);
}

TEST_F(CtrlsTest, PageIndexMovesAPage)
{
    Pages pages = MakePages(*form_, 3);
    // The move makes the order 2, 0, 1, so the former first page is at index 1.
    pages.sheets[2]->SetPageIndex(0);
    EXPECT_EQ(pages.control->Pages(0), pages.sheets[2]);
    EXPECT_EQ(pages.sheets[0]->PageIndex(), 1);
    // The active page is deleted directly. It leaves the control by itself, and the page after it
    // in the new order takes over.
    delete pages.sheets[0];
    EXPECT_EQ(pages.control->PageCount(), 2);
    EXPECT_EQ(pages.control->ActivePage(), pages.sheets[1]) << "the next page shows when the active one goes";
}

TEST_F(CtrlsTest, OwnerDrawnTabsAreDrawnByOnDrawTab)
{
    Pages pages = MakePages(*form_, 2);
    pages.control->SetOwnerDraw(true);
    // Records tab and active state in drawing order: the active tab comes last, so it lies over
    // its neighbours.
    std::vector<std::pair<int, bool>> drawn;
    pages.control->OnDrawTab = TDrawTabEvent([&](TWinControl* control, int tab, TRect rect, bool active) {
        drawn.emplace_back(tab, active);
        auto* page = static_cast<TPageControl*>(control);
        page->Canvas().Brush().Color = clRed;
        page->Canvas().FillRect(rect);
    });
    // Grabbing the widget makes it paint, which calls the handler. The pixel checked later shows
    // that the handler's canvas led to the same image.
    const QImage image = pages.control->Peer()->grab().toImage();
    EXPECT_EQ(drawn, (std::vector<std::pair<int, bool>>{{1, false}, {0, true}}));
    const TRect tab = pages.control->TabRect(1);
    EXPECT_EQ(image.pixelColor(tab.Left + 4, tab.Top + 4), QColor(Qt::red));
}

TEST_F(CtrlsTest, FixedTabSize)
{
    Pages pages = MakePages(*form_, 2);
    pages.control->SetTabWidth(80);
    pages.control->SetTabHeight(24);
    // The tabs start 2 pixels in, so the second one begins at 2 + 80 = 82 and ends at 162;
    // downwards it runs from 2 to 2 + 24 = 26.
    EXPECT_EQ(pages.control->TabRect(1), (TRect{82, 2, 162, 26}));
    EXPECT_EQ(pages.control->IndexOfTabAt(100, 10), 1);
    EXPECT_EQ(pages.control->IndexOfTabAt(200, 10), -1);
    // The tabs end at 26 and the frame adds 4.
    EXPECT_EQ(pages.control->DisplayRect().Top, 30);
}

// ---- status bar and tool bar ----------------------------------------------------------------

TEST_F(CtrlsTest, StatusPanelsTakeTheirWidthsAndTheLastTheRest)
{
    auto* bar = make<TStatusBar>();
    EXPECT_EQ(bar->Align(), alBottom);
    bar->SetWidth(300);
    // The first panel keeps its 100 pixels, and the second, without a width of its own, runs to
    // the end of the bar.
    bar->Panels()->Add()->SetWidth(100);
    TStatusPanel* last = bar->Panels()->Add();
    last->SetText("就绪");
    EXPECT_EQ(bar->PanelRect(0).Left, 0);
    EXPECT_EQ(bar->PanelRect(1).Left, 100);
    EXPECT_EQ(bar->PanelRect(1).Right, bar->Width() - 2) << "the bar is aligned to the bottom of the form";
    // A panel is not a control, yet its properties can be read by name in the same way.
    EXPECT_EQ(GetPropValue(bar->Panels()->Items(1), "Text"), "就绪");
    bar->SetSimplePanel(true);
    bar->SetSimpleText("简单");
    EXPECT_EQ(bar->SimpleText(), "简单");
}

TEST_F(CtrlsTest, ToolBarPlacesItsButtonsInOrder)
{
    auto* bar = make<TToolBar>();
    auto* first = make<TToolButton>(bar);
    auto* separator = make<TToolButton>(bar);
    // The style is set after the button joined the bar, so the bar has to lay its buttons out
    // again: the separator takes 8 pixels instead of 23, and the next button starts at 31.
    separator->SetStyle(tbsSeparator);
    auto* drop = make<TToolButton>(bar);
    drop->SetStyle(tbsDropDown);
    auto* last = make<TToolButton>(bar);
    EXPECT_EQ(first->BoundsRect(), (TRect{0, 2, 23, 24}));
    EXPECT_EQ(separator->Left(), 23);
    EXPECT_EQ(separator->Width(), 8);
    EXPECT_EQ(drop->Left(), 31);
    EXPECT_EQ(drop->Width(), 23 + TToolButton::DropDownWidth);
    EXPECT_EQ(last->Left(), 31 + 23 + TToolButton::DropDownWidth);
    // Deleting a button closes the gap it leaves, 31 - 8 = 23, without a call to the bar.
    delete separator;
    EXPECT_EQ(drop->Left(), 23);
    EXPECT_EQ(bar->ButtonCount(), 3);
}

TEST_F(CtrlsTest, DropDownArrowShowsTheMenuInsteadOfClicking)
{
    auto* bar = make<TToolBar>();
    auto* button = make<TToolButton>(bar);
    button->SetStyle(tbsDropDown);
    auto* menu = new TPopupMenu(form_);
    auto* item = new TMenuItem(form_);
    item->SetCaption("清单(&L)");
    menu->Items()->Add(item);
    button->SetDropdownMenu(menu);
    int clicks = 0;
    button->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
    // Three pixels from the right edge lies inside the arrow part. The menu opens there, and the
    // click event belongs to the rest of the button.
    QTest::mouseClick(button->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(button->Width() - 3, 5));
    Application->ProcessMessages();
    EXPECT_EQ(clicks, 0);
    ASSERT_NE(menu->PopupWidget(), nullptr);
    EXPECT_EQ(menu->PopupComponent(), button);
    // An open popup would take the next click for itself, so it is closed first.
    menu->PopupWidget()->close();
    QTest::mouseClick(button->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 5));
    Application->ProcessMessages();
    EXPECT_EQ(clicks, 1);
}

TEST_F(CtrlsTest, GroupedCheckToolButtonsAreDownOneAtATime)
{
    auto* bar = make<TToolBar>();
    std::vector<TToolButton*> buttons;
    // Neighbouring buttons that are grouped and have the check style form one group, without a
    // group number.
    for (int i = 0; i < 3; ++i) {
        auto* button = make<TToolButton>(bar);
        button->SetStyle(tbsCheck);
        button->SetGrouped(true);
        buttons.push_back(button);
    }
    buttons[0]->Click();
    buttons[2]->Click();
    EXPECT_FALSE(buttons[0]->Down());
    EXPECT_TRUE(buttons[2]->Down());
    buttons[2]->Click();
    EXPECT_TRUE(buttons[2]->Down()) << "without AllowAllUp the down one stays down";
}

// ---- list view ------------------------------------------------------------------------------

TEST_F(CtrlsTest, ListViewItemsWithSubItemsShowInTheReport)
{
    auto* list = make<TListView>();
    list->SetViewStyle(vsReport);
    list->Columns()->Add()->SetCaption("方案名称");
    list->Columns()->Add()->SetCaption("创建时间");
    TListItem* item = list->Items()->Add();
    item->SetCaption("方案一");
    item->SubItems()->Add("2005/01/19");
    item->SetImageIndex(0);
    // The report style is shown by a tree view inside the peer, and its model is what the user
    // sees.
    auto* view = list->Peer()->findChild<QTreeView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->rowCount(), 1);
    EXPECT_EQ(view->model()->columnCount(), 2);
    // Column 0 is the caption, so the first sub-item appears in column 1.
    EXPECT_EQ(view->model()->index(0, 1).data().toString(), QString::fromUtf8("2005/01/19"));
    EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("方案名称"));
    list->Columns()->Add()->SetCaption("备注");
    EXPECT_EQ(view->model()->columnCount(), 3) << "a column added later shows";
    EXPECT_EQ(view->header()->count(), 3);
    // The columns are removed from a view already in use, and the header must follow the model.
    list->Columns()->Delete(0);
    EXPECT_EQ(view->header()->count(), 2);
    list->SetShowColumnHeaders(false);
    EXPECT_TRUE(view->isHeaderHidden());
}

TEST_F(CtrlsTest, ListViewColumnAlignmentShowsInCellsAndHeaders)
{
    auto* list = make<TListView>();
    list->SetViewStyle(vsReport);
    list->Columns()->Add()->SetCaption("名称");
    TListColumn* amount = list->Columns()->Add();
    amount->SetCaption("金额");
    amount->SetAlignment(taRightJustify);
    TListItem* item = list->Items()->Add();
    item->SetCaption("方案一");
    item->SubItems()->Add("12.50");
    auto* view = list->Peer()->findChild<QTreeView*>();
    ASSERT_NE(view, nullptr);
    // The role's value may hold a vertical part as well, so the mask keeps just the horizontal
    // flags for the comparison.
    const auto horizontal = [](const QVariant& alignment) { return Qt::Alignment(alignment.toInt()) & Qt::AlignHorizontal_Mask; };
    EXPECT_EQ(horizontal(view->model()->index(0, 0).data(Qt::TextAlignmentRole)), Qt::AlignLeft);
    EXPECT_EQ(horizontal(view->model()->index(0, 1).data(Qt::TextAlignmentRole)), Qt::AlignRight);
    EXPECT_EQ(horizontal(view->model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole)), Qt::AlignRight);
    // Changing the alignment once the items exist must reach the cells already there.
    amount->SetAlignment(taCenter);
    EXPECT_EQ(horizontal(view->model()->index(0, 1).data(Qt::TextAlignmentRole)), Qt::AlignHCenter);
}

TEST_F(CtrlsTest, ListViewColumnWidthsFitAndAutoSize)
{
    auto* list = make<TListView>();
    list->SetViewStyle(vsReport);
    list->SetWidth(304);
    TListColumn* fixed = list->Columns()->Add();
    fixed->SetWidth(100);
    TListColumn* automatic = list->Columns()->Add();
    automatic->SetAutoSize(true);
    // The automatic column takes what the others leave: 304 less the fixed 100 and 4 for the frame
    // is 200.
    EXPECT_EQ(automatic->Width(), 200);
    TListColumn* fitted = list->Columns()->Add();
    fitted->SetCaption("一个很长的标题");
    // A width of -2 fits the column to its header text, and -1 further down fits it to the items.
    // Both are replaced by a measured width, so reading them back gives pixels; the bounds are
    // loose because the font decides the exact number.
    fitted->SetWidth(-2);
    EXPECT_GT(fitted->Width(), 50);
    list->Items()->Add()->SetCaption("x");
    fixed->SetWidth(-1);
    EXPECT_LT(fixed->Width(), 40);
}

TEST_F(CtrlsTest, ListViewSortsByTextAndByOnCompare)
{
    auto* list = make<TListView>();
    for (const char* text : {"b", "C", "a"})
        list->Items()->Add()->SetCaption(text);
    // Setting the type sorts the items present and keeps later ones in order as well.
    list->SetSortType(stText);
    const auto captions = [&] {
        std::string all;
        for (int i = 0; i < list->Items()->Count(); ++i)
            all += list->Items()->Item(i)->Caption();
        return all;
    };
    EXPECT_EQ(captions(), "abC") << "case is ignored";
    list->Items()->Add()->SetCaption("B");
    EXPECT_EQ(captions(), "abBC") << "a new caption takes its sorted place, after equal ones";
    // The operands are swapped to sort downwards, and the plain comparison tells upper from lower
    // case. Both differ from the text order, so the result "baCB" can come from nothing but this
    // handler.
    list->OnCompare = TLVCompareEvent([](TObject*, TListItem* a, TListItem* b, int, int& result) {
        result = b->Caption().compare(a->Caption());
    });
    list->AlphaSort();
    EXPECT_EQ(captions(), "baCB");
}

TEST_F(CtrlsTest, ListViewMultiSelectAndRefusedSelection)
{
    auto* list = make<TListView>();
    list->SetViewStyle(vsReport);
    list->SetMultiSelect(true);
    list->SetRowSelect(true);
    for (const char* text : {"甲", "乙", "丙"})
        list->Items()->Add()->SetCaption(text);
    list->Items()->Item(0)->SetSelected(true);
    list->Items()->Item(2)->SetSelected(true);
    EXPECT_EQ(list->SelCount(), 2);
    // With several items selected, Selected gives the first in list order.
    EXPECT_EQ(list->Selected(), list->Items()->Item(0));
    auto* view = list->Peer()->findChild<QTreeView*>();
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 2);
    // Refuses changes of state and lets other changes pass, so the texts could still be changed.
    list->OnChanging = TLVChangingEvent([](TObject*, TListItem*, TItemChange change, bool& allow) {
        allow = change != ctState;
    });
    list->Items()->Item(1)->SetSelected(true);
    EXPECT_FALSE(list->Items()->Item(1)->Selected());
    // The handler still refuses state changes, but deleting a selected item has to lower the
    // count. The item behind it moves from 2 to 1 and must take its selection along.
    list->Items()->Delete(0);
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_EQ(list->Items()->Item(1)->Caption(), "丙");
    EXPECT_TRUE(list->Items()->Item(1)->Selected());
}

TEST_F(CtrlsTest, ListViewUserCtrlClickAddsToTheSelection)
{
    auto* list = make<TListView>();
    list->SetViewStyle(vsReport);
    list->SetMultiSelect(true);
    list->SetRowSelect(true);
    list->Columns()->Add();
    for (const char* text : {"甲", "乙"})
        list->Items()->Add()->SetCaption(text);
    auto* view = list->Peer()->findChild<QTreeView*>();
    // Finds the middle of a row in the view's own coordinates, so the clicks hit it whatever the
    // font.
    const auto centre = [&](int row) { return view->visualRect(view->model()->index(row, 0)).center(); };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre(0));
    // With the control key the second click adds its row, where a plain click would replace the
    // first.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(1));
    EXPECT_EQ(list->SelCount(), 2);
}

TEST_F(CtrlsTest, ListViewInPlaceEditGoesThroughOnEdited)
{
    auto* list = make<TListView>();
    list->SetViewStyle(vsReport);
    list->Columns()->Add()->SetWidth(150);
    TListItem* item = list->Items()->Add();
    item->SetCaption("旧名");
    list->Items()->Add()->SetCaption("已有");
    // The text is passed by reference, so the handler can change what is stored; giving back the
    // old caption turns the edit down.
    list->OnEdited = TLVEditedEvent([&](TObject*, TListItem* edited, std::string& text) {
        if (text == "已有")
            text = edited->Caption(); // a name in use reverts
    });
    list->SetFocus();
    ASSERT_TRUE(item->EditCaption());
    // The editor is made by the view and takes the focus, which is how the test gets hold of it.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QString::fromUtf8("已有"));
    QTest::keyClick(editor, Qt::Key_Return);
    Application->ProcessMessages(); // the view commits the edit once the key is handled
    EXPECT_EQ(item->Caption(), "旧名");
    ASSERT_TRUE(item->EditCaption());
    // Asked for again, because the editor of the first edit was closed with it.
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QString::fromUtf8("新名"));
    QTest::keyClick(editor, Qt::Key_Return);
    Application->ProcessMessages(); // the view commits the edit once the key is handled
    EXPECT_EQ(item->Caption(), "新名");
    // A read-only list does not start an edit. With that lifted, OnEditing can refuse it in the
    // same way.
    list->SetReadOnly(true);
    EXPECT_FALSE(item->EditCaption());
    list->SetReadOnly(false);
    list->OnEditing = TLVEditingEvent([](TObject*, TListItem*, bool& allow) { allow = false; });
    EXPECT_FALSE(item->EditCaption());
}

TEST_F(CtrlsTest, ListItemFreedDirectlyLeavesItsList)
{
    auto* list = make<TListView>();
    list->SetViewStyle(vsReport);
    list->Columns()->Add();
    for (const char* caption : {"甲", "乙", "丙"})
        list->Items()->Add()->SetCaption(caption);
    TListItem* middle = list->Items()->Item(1);
    list->SetItemFocused(middle);
    // Deleted directly and not through the list. Its destructor has to take it out of the list and
    // the view, and out of the focus it holds, or a pointer to freed memory would stay behind.
    delete middle;
    ASSERT_EQ(list->Items()->Count(), 2);
    EXPECT_EQ(list->Items()->Item(1)->Caption(), "丙");
    TListItem* focused = list->ItemFocused();
    EXPECT_TRUE(!focused || list->Items()->IndexOf(focused) >= 0) << "the focus is on an item still there";
    auto* view = list->Peer()->findChild<QTreeView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->rowCount(), 2);
    EXPECT_EQ(view->model()->index(1, 0).data().toString(), QString::fromUtf8("丙"));
}

TEST_F(CtrlsTest, ListViewColumnClickAndViewStyles)
{
    auto* list = make<TListView>();
    list->SetViewStyle(vsReport);
    list->Columns()->Add()->SetCaption("一");
    list->Columns()->Add()->SetCaption("二");
    TListColumn* clicked = nullptr;
    list->OnColumnClick = TLVColumnClickEvent([&](TObject*, TListColumn* column) { clicked = column; });
    auto* view = list->Peer()->findChild<QTreeView*>();
    auto* header = view->header();
    // Five pixels into the second section stays clear of the edge between two columns, where a
    // press would resize instead of click.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    EXPECT_EQ(clicked, list->Column(1));
    // Goes through the four styles and ends with the report, so the view is changed and changed
    // back. The update bracket shows that a switch also works while updates are held.
    for (TViewStyle style : {vsIcon, vsSmallIcon, vsList, vsReport}) {
        list->BeginUpdate();
        list->SetViewStyle(style);
        list->EndUpdate();
        EXPECT_EQ(GetPropValue(list, "ViewStyle"), GetEnumProp(list, "ViewStyle"));
        EXPECT_EQ(list->ViewStyle(), style);
    }
}

TEST_F(CtrlsTest, ListViewRightClickPopsUpItsMenu)
{
    auto* list = make<TListView>();
    auto* menu = new TPopupMenu(form_);
    auto* item = new TMenuItem(form_);
    item->SetCaption("开启(&O)");
    menu->Items()->Add(item);
    list->SetPopupMenu(menu);
    // The style was not set to the report here, so the items are shown by a list view.
    auto* view = list->Peer()->findChild<QListView*>();
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_NE(menu->PopupWidget(), nullptr);
    EXPECT_EQ(menu->PopupComponent(), list);
    menu->PopupWidget()->close();
    // The menu goes first, and the control must then forget its pointer to it.
    delete menu;
    EXPECT_EQ(list->PopupMenu(), nullptr);
}

TEST_F(CtrlsTest, ListViewItemsShowThePictureOfTheirImageList)
{
    auto* images = new TImageList(form_);
    images->SetWidth(18);
    images->SetHeight(18);
    auto picture = Strip(18, 18);
    picture->Canvas().Brush().Color = clRed;
    // The red area leaves a rim of two pixels, so the corner pixels keep another colour than the
    // middle that is checked.
    picture->Canvas().FillRect({2, 2, 16, 16});
    images->AddMasked(*picture, clDefault);
    auto* list = make<TListView>();
    list->SetViewStyle(vsReport);
    list->SetSmallImages(images);
    TListItem* item = list->Items()->Add();
    item->SetCaption("方案");
    item->SetImageIndex(0);
    auto* view = list->Peer()->findChild<QTreeView*>();
    // The picture reaches the view through the decoration role, and the view's icon size follows
    // the list's 18 by 18.
    const QIcon icon = view->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(view->iconSize(), QSize(18, 18));
    EXPECT_EQ(icon.pixmap(18, 18).toImage().pixelColor(9, 9), QColor(Qt::red));
    // Index 5 does not exist in a list of one picture, which must give no icon rather than fail.
    item->SetImageIndex(5);
    EXPECT_TRUE(view->model()->index(0, 0).data(Qt::DecorationRole).isNull()) << "no such picture";
    delete images;
    EXPECT_EQ(list->SmallImages(), nullptr);
}

TEST_F(CtrlsTest, ItemViewsShowTheirColour)
{
    auto* list = make<TListView>();
    list->SetViewStyle(vsReport);
    auto* tree = make<TTreeView>();
    auto* grid = make<TStringGrid>();
    // The list view wraps the view that shows its items, so its colour is read from the child,
    // while tree and grid are checked on their peers themselves.
    for (TWinControl* control : std::vector<TWinControl*>{list, tree, grid})
        control->SetColor(clInfoBk); // the colour a required field is marked with
    EXPECT_EQ(list->Peer()->findChild<QTreeView*>()->palette().color(QPalette::Base), ToQColor(clInfoBk));
    EXPECT_EQ(tree->Peer()->palette().color(QPalette::Base), ToQColor(clInfoBk));
    EXPECT_EQ(grid->Peer()->palette().color(QPalette::Base), ToQColor(clInfoBk));
}

// ---- tree view ------------------------------------------------------------------------------

TEST_F(CtrlsTest, TreeNodesByAbsoluteIndex)
{
    auto* tree = make<TTreeView>();
    TTreeNodes* nodes = tree->Items();
    TTreeNode* a = nodes->Add(nullptr, "甲");
    // Add puts the new node beside the given one, at the same level; AddChild puts it below.
    TTreeNode* b = nodes->Add(a, "乙");
    TTreeNode* a1 = nodes->AddChild(a, "甲一");
    nodes->AddChild(a1, "甲一一");
    TTreeNode* b1 = nodes->AddChild(b, "乙一");
    nodes->AddChildFirst(a, "甲零");
    // Absolute indexes run depth first: a node, then its whole branch, then its next sibling. The
    // node added with AddChildFirst therefore comes directly after its parent and moves the later
    // ones up by one.
    const std::vector<std::string> expected = {"甲", "甲零", "甲一", "甲一一", "乙", "乙一"};
    ASSERT_EQ(nodes->Count(), 6);
    for (int i = 0; i < nodes->Count(); ++i) {
        EXPECT_EQ(nodes->Item(i)->Text(), expected[static_cast<size_t>(i)]);
        EXPECT_EQ(nodes->Item(i)->AbsoluteIndex(), i);
    }
    EXPECT_EQ(b1->Level(), 1);
    EXPECT_THROW(nodes->Item(6), EStringListError);
    nodes->Item(3)->SetText("改");
    auto* widget = static_cast<QTreeWidget*>(tree->Peer());
    // The same node seen from the widget: second child of the first top node, then its first
    // child. Index 3 in the absolute order and this path must meet.
    EXPECT_EQ(widget->topLevelItem(0)->child(1)->child(0)->text(0), QString::fromUtf8("改"));
    // The argument does not mean collapse; the node is expanded either way it is read here.
    a->Expand(false);
    EXPECT_TRUE(widget->topLevelItem(0)->isExpanded());
    b1->SetSelected(true);
    EXPECT_EQ(tree->Selected(), b1);
    // The branch goes with its node, so two of the six nodes disappear, the selected one among
    // them.
    nodes->Delete(b);
    EXPECT_EQ(tree->Selected(), nullptr) << "deleting a node drops the selection inside it";
    EXPECT_EQ(widget->topLevelItemCount(), 1);
    EXPECT_EQ(nodes->Count(), 4);
}

TEST_F(CtrlsTest, TreeNodeFreedDirectlyLeavesItsTree)
{
    auto* tree = make<TTreeView>();
    TTreeNodes* nodes = tree->Items();
    TTreeNode* a = nodes->Add(nullptr, "甲");
    TTreeNode* a1 = nodes->AddChild(a, "甲一");
    TTreeNode* a2 = nodes->AddChild(a, "甲二");
    nodes->AddChild(a2, "甲二一");
    nodes->Add(nullptr, "乙");
    int changes = 0;
    tree->OnChange = TTVChangedEvent([&](TObject*, TTreeNode*) { ++changes; });
    // The order is 甲, 甲一, 甲二, 甲二一, 乙, so index 3 is the child of 甲二, two levels below the top.
    nodes->Item(3)->SetSelected(true);
    delete a1;
    EXPECT_EQ(a->Count(), 1);
    EXPECT_EQ(nodes->Count(), 4);
    // Deletes the parent of the selected node, so both leave the tree and the selection is lost
    // with them.
    delete a2;
    EXPECT_EQ(tree->Selected(), nullptr) << "the selected child went with it";
    // One event for the selection and one for its loss; deleting the unselected node before added
    // none.
    EXPECT_EQ(changes, 2);
    auto* widget = static_cast<QTreeWidget*>(tree->Peer());
    EXPECT_EQ(widget->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(nodes->Item(1)->Text(), "乙");
    nodes->Clear();
    EXPECT_EQ(widget->topLevelItemCount(), 0);
}

// ---- menus ----------------------------------------------------------------------------------

TEST_F(CtrlsTest, RadioMenuItemsOfAGroupAreCheckedOneAtATime)
{
    auto* menu = new TPopupMenu(form_);
    std::vector<TMenuItem*> items;
    for (const char* caption : {"大型图标(&G)", "小型图标(&M)", "清单(&L)"}) {
        auto* item = new TMenuItem(form_);
        item->SetCaption(caption);
        item->SetRadioItem(true);
        menu->Items()->Add(item);
        items.push_back(item);
    }
    auto* other = new TMenuItem(form_);
    other->SetRadioItem(true);
    // Another group index on the same menu, to show that the check moves within one group.
    other->SetGroupIndex(1);
    other->SetChecked(true);
    menu->Items()->Add(other);
    items[0]->SetChecked(true);
    items[2]->SetChecked(true);
    EXPECT_FALSE(items[0]->Checked());
    EXPECT_TRUE(items[2]->Checked());
    EXPECT_TRUE(other->Checked()) << "another group is left alone";
    // The text searched for is the caption as displayed, without the ampersand that marks the
    // shortcut letter.
    EXPECT_EQ(menu->FindItem("清单(L)"), items[2]);
    EXPECT_EQ(menu->FindItem("清单(&L)"), nullptr);
    EXPECT_EQ(items[1]->MenuIndex(), 1);
    EXPECT_EQ(items[1]->GetParentMenu(), menu);
}

TEST_F(CtrlsTest, PopupShowsTheItemsAndAChoiceClicksOne)
{
    auto* menu = new TPopupMenu(form_);
    std::vector<std::string> fired;
    menu->OnPopup = TNotifyEvent([&](TObject*) { fired.push_back("OnPopup"); });
    auto* open = new TMenuItem(form_);
    open->SetCaption("开启(&O)");
    open->OnClick = TNotifyEvent([&](TObject*) { fired.push_back("open"); });
    auto* line = new TMenuItem(form_);
    line->SetCaption("-");
    auto* remove = new TMenuItem(form_);
    remove->SetCaption("删除(&D)");
    remove->SetEnabled(false);
    for (TMenuItem* item : {open, line, remove})
        menu->Items()->Add(item);
    menu->SetOwnerDraw(true);
    // Popup takes screen coordinates, so the point inside the form is converted first.
    const TPoint at = form_->ClientToScreen({50, 50});
    menu->Popup(at.X, at.Y);
    QMenu* shown = menu->PopupWidget();
    ASSERT_NE(shown, nullptr);
    const QList<QAction*> actions = shown->actions();
    // Popup returns while the menu is showing, which lets the test look at it. The line with the
    // caption "-" must have become a separator.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_EQ(shown->font().family(), ToQFont(*Screen->MenuFont()).family());
    // Triggers the action as a choice would, without depending on where the menu was drawn.
    // OnPopup must come before the click in the log.
    actions[0]->trigger();
    shown->close();
    EXPECT_EQ(fired, (std::vector<std::string>{"OnPopup", "open"}));
}

TEST_F(CtrlsTest, AChoiceMayPopTheMenuUpAgain)
{
    // Closes menus an earlier test may have left open, since the search below goes through the
    // top-level widgets of the whole program.
    while (QWidget* open = QApplication::activePopupWidget())
        open->close();
    auto* menu = new TPopupMenu(form_);
    auto* again = new TMenuItem(form_);
    again->SetCaption("再来");
    int clicks = 0;
    // The handler pops up the very menu whose item is being handled. The old popup and its actions
    // must therefore survive until the click has returned.
    again->OnClick = TNotifyEvent([&](TObject*) {
        ++clicks;
        menu->Popup(10, 10);
    });
    menu->Items()->Add(again);
    menu->Popup(10, 10);
    // As a choice does: the menu closes, then the item's action triggers.
    const auto choose = [&] {
        // The menu made by the last Popup (the one before is gone once messages ran).
        QMenu* shown = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* candidate = qobject_cast<QMenu*>(widget); candidate && !candidate->actions().isEmpty()
                                                                && candidate->actions()[0]->text() == QString::fromUtf8("再来"))
                shown = candidate;
        ASSERT_NE(shown, nullptr);
        QAction* action = shown->actions()[0];
        // The action is fetched before closing and triggered after it, so closing must not destroy
        // it at once.
        shown->close();
        action->trigger();
        Application->ProcessMessages();
    };
    choose();
    choose();
    EXPECT_EQ(clicks, 2);
}

TEST_F(CtrlsTest, PopupComponentOfAnotherOwnerIsForgottenWhenItGoes)
{
    TComponent menus(nullptr); // a menu kept apart from the form, as a data module's
    auto* menu = new TPopupMenu(&menus);
    auto* panel = make<TPanel>();
    menu->SetPopupComponent(panel);
    EXPECT_EQ(menu->PopupComponent(), panel);
    // Menu and panel have different owners, so no common owner can tell the menu that the panel is
    // gone; it has to ask for that notice itself.
    delete panel;
    EXPECT_EQ(menu->PopupComponent(), nullptr);
}

TEST_F(CtrlsTest, MenuItemsNestAsTheReaderPlacesThem)
{
    auto* menu = new TMainMenu(form_);
    auto* file = new TMenuItem(form_);
    // The same call places an item under a menu or under another item. For the menu the item lands
    // in its top-level Items, yet its parent component is the menu itself.
    file->SetParentComponent(menu);
    auto* exit = new TMenuItem(form_);
    exit->SetParentComponent(file);
    EXPECT_EQ(menu->Items()->Items(0), file);
    EXPECT_EQ(file->Items(0), exit);
    EXPECT_EQ(file->GetParentComponent(), menu);
    EXPECT_EQ(exit->GetParentComponent(), file);
    // A guarded pointer becomes null when its object is deleted, so the test can ask about the
    // sub-item without touching freed memory.
    QPointer<TMenuItem> child = exit;
    delete file;
    EXPECT_EQ(menu->Items()->Count(), 0);
    EXPECT_TRUE(child.isNull()) << "a parent item frees its sub-items";
}

// ---- grid -----------------------------------------------------------------------------------

TEST_F(CtrlsTest, StringGridCellsAndLayout)
{
    auto* grid = make<TStringGrid>();
    grid->SetColCount(8);
    grid->SetRowCount(2);
    grid->SetFixedCols(0);
    grid->SetDefaultRowHeight(18);
    grid->SetColWidths(3, 133);
    grid->SetCells(0, 0, "收件人");
    grid->SetCells(7, 1, "Y");
    EXPECT_EQ(grid->Cells(0, 0), "收件人");
    // Reading outside the grid gives an empty text, while writing there raises, so a stray write
    // is not lost in silence.
    EXPECT_EQ(grid->Cells(9, 9), "");
    EXPECT_THROW(grid->SetCells(8, 0, "x"), EInvalidGridOperation);
    grid->SetRowCount(3);
    EXPECT_EQ(grid->Cells(7, 1), "Y") << "growing keeps the cells";
    EXPECT_EQ(grid->RowHeights(2), 18);
    EXPECT_EQ(grid->ColWidths(3), 133);
    // At least one column must stay free to hold the current cell, so eight fixed columns out of
    // eight are refused.
    EXPECT_THROW(grid->SetFixedCols(8), EInvalidGridOperation);
    EXPECT_THROW(grid->SetCol(8), EInvalidGridOperation);
    EXPECT_THROW(grid->SetRow(0), EInvalidGridOperation) << "a fixed row is never current";
    grid->SetRow(2);
    grid->SetCol(0);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 0);
    // The current cell is kept by the grid and by the view, and the two have to agree after a move
    // made by code.
    auto* view = qobject_cast<QTableView*>(grid->Peer());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->currentIndex().row(), 2);
    EXPECT_EQ(view->model()->index(0, 0).data().toString(), QString::fromUtf8("收件人"));
}

TEST_F(CtrlsTest, RowSelectionSelectsTheCurrentRowWhole)
{
    auto* grid = make<TStringGrid>();
    // The option is added to the present ones, so the defaults stay in force.
    grid->SetOptions(grid->Options() | goRowSelect);
    grid->SetRow(2);
    auto* view = qobject_cast<QTableView*>(grid->Peer());
    ASSERT_NE(view, nullptr);
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    EXPECT_EQ(selected.size(), grid->ColCount() - grid->FixedCols()) << "every cell of the row but the fixed ones";
    for (const QModelIndex& index : selected)
        EXPECT_EQ(index.row(), 2);
}

TEST_F(CtrlsTest, RefusedCellKeepsTheCurrentCell)
{
    auto* grid = make<TStringGrid>();
    // Column 2 is refused whatever the row, which blocks the way right but leaves the way down
    // open.
    grid->OnSelectCell = TSelectCellEvent([](TObject*, int col, int, bool& allow) { allow = col != 2; });
    EXPECT_FALSE(grid->FocusCell(2, 1));
    EXPECT_EQ(grid->Col(), 1);
    grid->SetFocus();
    // The key is handled by the view first. It must be held back or undone there too, or the view
    // would show another current cell than the grid reports.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(qobject_cast<QTableView*>(grid->Peer())->currentIndex().column(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
}

TEST_F(CtrlsTest, EditingACellStoresItAndFiresOnSetEditText)
{
    auto* grid = make<TStringGrid>();
    // Editing has to be allowed by the options before EditorMode can open an editor.
    grid->SetOptions(grid->Options() | goEditing | goAlwaysShowEditor);
    std::string edited;
    grid->OnSetEditText = TSetEditEvent([&](TObject*, int col, int row, const std::string& value) {
        // Column, row and text are joined into one string, so a single comparison checks that the
        // event names the right cell.
        edited = std::to_string(col) + "," + std::to_string(row) + "=" + value;
    });
    grid->SetFocus();
    grid->SetEditorMode(true);
    ASSERT_TRUE(grid->EditorMode());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QString::fromUtf8("张三"));
    QTest::keyClick(editor, Qt::Key_Return);
    Application->ProcessMessages(); // the view commits the edit once the key is handled
    // The current cell was not moved, so the text goes to 1,1, the first cell beside the fixed
    // column and row.
    EXPECT_EQ(grid->Cells(1, 1), "张三");
    EXPECT_EQ(edited, "1,1=张三");
}

// ---- tab set --------------------------------------------------------------------------------

TEST_F(CtrlsTest, TabSetIndexAndClicks)
{
    auto* tabs = make<TTabSet>();
    tabs->SetWidth(300);
    tabs->Tabs()->Add("一");
    tabs->Tabs()->Add("二");
    // Two tabs have the indexes 0 and 1, so 2 is refused.
    EXPECT_THROW(tabs->SetTabIndex(2), EInvalidOperation);
    const TRect second = tabs->ItemRect(1);
    QTest::mouseClick(tabs->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(second.Left + 5, 5));
    EXPECT_EQ(tabs->TabIndex(), 1);
    // From the last tab the next one is the first again.
    tabs->SelectNext(true);
    EXPECT_EQ(tabs->TabIndex(), 0);
    // Without tabs there is nothing to select, which -1 stands for.
    tabs->Tabs()->Clear();
    EXPECT_EQ(tabs->TabIndex(), -1);
}

// ---- database navigator ---------------------------------------------------------------------

// Three records of one text column, from memory.
class ThreeRecords : public TDataSet {
public:
    explicit ThreeRecords(TComponent* owner) : TDataSet(owner) {}

protected:
    TDataPacket OpenPacket() override
    {
        // First the description of the columns, one text field of ten characters, then the rows
        // with one value each. No database is involved.
        return {{{"NAME", ftString, 10}}, {{Variant("甲")}, {Variant("乙")}, {Variant("丙")}}};
    }
};

TEST_F(CtrlsTest, NavigatorMovesAndEditsItsDataSet)
{
    auto* navigator = make<TDBNavigator>();
    auto* data = new ThreeRecords(form_);
    auto* source = new TDataSource(form_);
    // The navigator reaches the data through the source, and a change of state in the data set
    // travels the same way back to its buttons.
    source->SetDataSet(data);
    navigator->SetDataSource(source);
    EXPECT_FALSE(navigator->Button(nbFirst)->Enabled()) << "closed";
    data->Open();
    std::vector<TNavigateBtn> clicked;
    navigator->OnNavClick = TNavClickEvent([&](TObject*, TNavigateBtn button) { clicked.push_back(button); });
    const auto name = [&] { return data->FieldByName("NAME")->AsString(); };
    // On the first record one can move on but not back, and posting waits for an edit.
    EXPECT_TRUE(navigator->Button(nbNext)->Enabled());
    EXPECT_FALSE(navigator->Button(nbPrior)->Enabled());
    EXPECT_FALSE(navigator->Button(nbPost)->Enabled());
    navigator->BtnClick(nbNext);
    EXPECT_EQ(name(), "乙");
    navigator->BtnClick(nbLast);
    EXPECT_EQ(name(), "丙");
    EXPECT_FALSE(navigator->Button(nbNext)->Enabled());
    navigator->BtnClick(nbNext); // disabled: nothing happens
    navigator->BtnClick(nbFirst);
    EXPECT_EQ(name(), "甲");
    // Editing swaps the buttons: Post becomes available and Edit does not, until the edit is
    // posted or cancelled.
    navigator->BtnClick(nbEdit);
    EXPECT_EQ(data->State(), dsEdit);
    EXPECT_TRUE(navigator->Button(nbPost)->Enabled());
    EXPECT_FALSE(navigator->Button(nbEdit)->Enabled());
    data->FieldByName("NAME")->SetAsString("丁");
    // Cancelling drops the new text, so the field reads the old value and the data set is back to
    // browsing.
    navigator->BtnClick(nbCancel);
    EXPECT_EQ(data->State(), dsBrowse);
    EXPECT_EQ(name(), "甲");
    // The click on the disabled button is missing from the log, so the event fires for clicks that
    // took effect.
    EXPECT_EQ(clicked, (std::vector<TNavigateBtn>{nbNext, nbLast, nbFirst, nbEdit, nbCancel}));
    // The navigator must let go of the deleted source and disable its buttons, as before a source
    // was set.
    delete source;
    EXPECT_EQ(navigator->DataSource(), nullptr);
    EXPECT_FALSE(navigator->Button(nbFirst)->Enabled());
}

TEST_F(CtrlsTest, NavigatorHintsFollowItsHintsList)
{
    auto* navigator = make<TDBNavigator>();
    EXPECT_EQ(navigator->Button(nbFirst)->Hint(), "First record");
    // Hints belong to the buttons by position. An empty line, like a line that is not there,
    // leaves the button its built-in hint.
    navigator->Hints()->Add("第一笔");
    navigator->Hints()->Add("");
    EXPECT_EQ(navigator->Button(nbFirst)->Hint(), "第一笔");
    EXPECT_EQ(navigator->Button(nbPrior)->Hint(), "Prior record");
    // The visible buttons share the width, so with two of them the second starts in the middle.
    navigator->SetVisibleButtons(TButtonSet(nbFirst) | nbNext);
    EXPECT_FALSE(navigator->Button(nbLast)->Visible());
    EXPECT_EQ(navigator->Button(nbNext)->Left(), navigator->Width() / 2);
    EXPECT_FALSE(navigator->Button(nbFirst)->Enabled()) << "no data source";
}

} // namespace
