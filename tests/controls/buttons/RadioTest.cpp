// In-house radio buttons and radio groups: sibling unchecking, tab stops, the caption offsets,
// the group's items, clamping, arrangement, clicks and keys.
#include "ButtonFixtures.h"

#include "controls/KvProps.h"
#include "controls/KvRadioButton.h"
#include "controls/KvRadioGroup.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QAbstractButton>

#include <gmock/gmock.h>

#include <functional>

using namespace kv;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class RadioTest : public buttons::ControlsTest {
protected:
    // Builds a group of 250 x 105 pixels, the size the arrangement tests calculate with. OnClick
    // is attached last, so nothing that happens while the items are added gets into groupClicks.
    TKvRadioGroup* AddGroup(std::initializer_list<const char*> items, int columns = 1)
    {
        auto* group = Add<TKvRadioGroup>();
        group->SetBounds(8, 8, 250, 105);
        group->SetColumns(columns);
        for (const char* item : items)
            group->Items()->Add(item);
        // Records the index the group reports at the moment of the click. A group that fired
        // before storing its new index would leave the old number here.
        group->OnClick = TNotifyEvent([this, group](TObject*) { groupClicks.push_back(group->ItemIndex()); });
        return group;
    }
    std::vector<int> groupClicks;
};

TEST(RadioCaptionOffset, FollowsTheFontSizeInSteps)
{
    // The table holds both ends of each step, for example 9 and 15 for offset 19, then 16 and 17
    // for 20. Sizes of 0 and below take the last value, 44, just as sizes above 80 do.
    const struct Case {
        int size;
        int offset;
    } cases[] = {{1, 17},  {8, 17},  {9, 19},  {15, 19}, {16, 20}, {17, 20}, {18, 21}, {23, 21},
                 {24, 23}, {29, 23}, {30, 25}, {35, 25}, {36, 27}, {41, 27}, {42, 29}, {43, 29},
                 {44, 31}, {60, 31}, {61, 39}, {80, 39}, {81, 44}, {0, 44},  {-5, 44}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(RadioCaptionOffset(c.size), c.offset);
    }
}

TEST_F(RadioTest, CheckingOneUnchecksItsSiblingsOfTheSameKindAndClicks)
{
    auto* a = Add<TKvRadioButton>();
    auto* b = Add<TKvRadioButton>();
    auto* platformRadio = Add<TRadioButton>();
    auto* group = Add<TGroupBox>();
    auto* elsewhere = Add<TKvRadioButton>(group);
    // Both outsiders are checked before a and b, so an unchecking that reached too far would show
    // on them.
    platformRadio->SetChecked(true);
    elsewhere->SetChecked(true);
    int clicksA = 0;
    a->OnClick = TNotifyEvent([&](TObject*) { ++clicksA; });

    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(platformRadio->Checked()) << "another kind of radio button is left alone";
    EXPECT_TRUE(elsewhere->Checked()) << "a button of another parent is left alone";
    // The one click comes from a->SetChecked(true). When b is checked afterwards, a loses its
    // check without running its OnClick.
    EXPECT_EQ(clicksA, 1) << "unchecking fires nothing";
    // The tab stop moves along with the check, so the Tab key enters the row at the checked
    // button.
    EXPECT_TRUE(b->TabStop());
    EXPECT_FALSE(a->TabStop());
}

TEST_F(RadioTest, AUsersClickChecksTheButtonOnce)
{
    auto* a = Add<TKvRadioButton>();
    a->SetCaption("汇总分析");
    int clicks = 0;
    a->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
    // The first click lands on the caption at x = 60, the second on the mark at x = 6. Both places
    // belong to the button, but the second click finds it checked already and must not run OnClick
    // again, hence a count of 1.
    QTest::mouseClick(a->Peer(), Qt::LeftButton, {}, QPoint(60, 8)); // on the caption
    EXPECT_TRUE(a->Checked());
    QTest::mouseClick(a->Peer(), Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_TRUE(a->Checked()) << "a click on the checked button leaves it checked";
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(a->Width(), 113);
    EXPECT_EQ(a->Height(), 17);
    EXPECT_EQ(a->Alignment(), taRightJustify);
}

TEST_F(RadioTest, ANewWindowShowsTheStoredCheckState)
{
    // The form is given as owner only. Without a parent the button has no window, so the check
    // state has to be kept in the control itself.
    auto* radio = new TKvRadioButton(form);
    radio->SetChecked(true);
    EXPECT_FALSE(radio->HasPeer());
    radio->SetParent(form);
    // Peer() is now the new window. It must take over the stored state at once, and later changes
    // must reach it as well.
    auto* window = qobject_cast<QAbstractButton*>(radio->Peer());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isChecked());
    radio->SetChecked(false);
    EXPECT_FALSE(window->isChecked());
}

TEST_F(RadioTest, DoubleClicksAndTheAcceleratorReachTheButton)
{
    // The other button is checked and holds the focus, so the accelerator has a focus to move and
    // radio starts unchecked.
    auto* other = Add<TKvRadioButton>();
    other->SetBounds(8, 40, 113, 17);
    other->SetChecked(true);
    other->SetFocus();
    auto* radio = Add<TKvRadioButton>();
    radio->SetCaption("明细分析(&D)");
    int doubleClicks = 0;
    radio->OnDblClick = TNotifyEvent([&](TObject*) { ++doubleClicks; });
    // The key goes to the window of the other button. Alt+D has to find radio through the &D in
    // its caption and give it the focus.
    QTest::keyClick(other->Peer(), Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(radio->Focused());
    QTest::mouseDClick(radio->Peer(), Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(RadioTest, ACaptionChangedWhileTheButtonHasNoWindowIsSafe)
{
    // Taking the button off its parent frees its window and the accelerator with it.
    auto* radio = Add<TKvRadioButton>();
    radio->SetCaption("明细分析(&D)");
    radio->SetParent(nullptr);
    // The caption is replaced while there is no window to register an accelerator on. The window
    // made by the next SetParent has to take its accelerator from this text, so Alt+W must work
    // and not the Alt+D of the earlier caption.
    radio->SetCaption("依工单(&W)");
    radio->SetParent(form);
    auto* other = Add<TKvRadioButton>();
    other->SetBounds(8, 40, 113, 17);
    other->SetFocus();
    QTest::keyClick(other->Peer(), Qt::Key_W, Qt::AltModifier);
    EXPECT_TRUE(radio->Focused());
}

TEST_F(RadioTest, TheCaptionIsPaintedAtTheOffsetOfItsFontSize)
{
    // The sizes fall into three different steps: 8 gives offset 17, 12 gives 19 and 20 gives 21.
    // The heights grow so that the larger text fits.
    const struct Case {
        int size;
        int height;
    } cases[] = {{8, 17}, {12, 24}, {20, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        auto* radio = Add<TKvRadioButton>();
        radio->SetBounds(8, 8, 200, c.height);
        radio->SetColor(clWhite);
        radio->Font()->SetSize(c.size);
        radio->Font()->SetColor(clBlack);
        radio->SetCaption("IIII");
        const QImage image = radio->Peer()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int offset = RadioCaptionOffset(c.size);
        int firstInk = -1;
        // Searches column by column for the first dark pixel, starting 4 pixels before the caption
        // so that the round mark on the left is not taken for text. The break leaves the inner
        // loop, and firstInk no longer being negative ends the outer one.
        for (int x = offset - 4; x < image.width() && firstInk < 0; ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    firstInk = x;
                    break;
                }
        EXPECT_GE(firstInk, offset);
        EXPECT_LE(firstInk, offset + 3);
        // The covered area is the button's colour from offset - 4 on.
        EXPECT_EQ(image.pixel(offset - 4, 0), qRgb(255, 255, 255));
        delete radio;
    }
}

TEST_F(RadioTest, AGroupMakesOneButtonPerItem)
{
    auto* group = AddGroup({"汇总", "明细", "两者"});
    ASSERT_EQ(group->ButtonCount(), 3);
    EXPECT_EQ(group->Buttons(1)->Caption(), "明细");
    EXPECT_TRUE(group->Buttons(0)->Visible());
    // The items behind the deleted one move up, and the captions must move with them: the text of
    // button 1 is now that of button 0.
    group->Items()->Delete(0);
    ASSERT_EQ(group->ButtonCount(), 2);
    EXPECT_EQ(group->Buttons(0)->Caption(), "明细");
    group->Items()->Clear();
    EXPECT_EQ(group->ButtonCount(), 0);
}

TEST_F(RadioTest, AGroupButtonFreedOnItsOwnTakesItsIndexAlong)
{
    auto* group = AddGroup({"一", "二", "三"});
    group->SetItemIndex(2);
    // Frees the button behind the back of Items, which still holds three texts. The group has to
    // drop its pointer to the button, and the index 2 that belonged to it becomes -1.
    delete group->Buttons(2);
    EXPECT_EQ(group->ButtonCount(), 2);
    EXPECT_EQ(group->ItemIndex(), -1);
    group->SetItemIndex(0);
    EXPECT_TRUE(group->Buttons(0)->Checked());
    // A change of the items makes the buttons whole again.
    group->Items()->Add("四");
    // Items has four texts now, so the button freed above is made again together with the new one.
    // Adding a single button would give 3.
    EXPECT_EQ(group->ButtonCount(), 4);
}

TEST_F(RadioTest, ItemIndexAndColumnsAreClamped)
{
    // With three items the valid indexes run from -1 to 2: 7 becomes 2 and -4 becomes -1, which
    // means that no button is checked.
    auto* group = AddGroup({"a", "b", "c"});
    const struct Case {
        const char* name;
        int set;
        int itemIndex;
    } indexes[] = {{"beyond the items", 7, 2}, {"below none", -4, -1}, {"in range", 1, 1}};
    for (const Case& c : indexes) {
        SCOPED_TRACE(c.name);
        group->SetItemIndex(c.set);
        EXPECT_EQ(group->ItemIndex(), c.itemIndex);
        // Compares all buttons and not just the chosen one, so a check left over from the case
        // before is noticed. For -1 the comparison is false for each button.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(group->Buttons(i)->Checked(), i == c.itemIndex);
    }
    // Columns are kept between 1 and 16. The lower limit matters because the arrangement divides
    // the width by this number.
    const struct ColumnCase {
        int set;
        int columns;
    } columns[] = {{0, 1}, {20, 16}, {16, 16}, {3, 3}};
    for (const ColumnCase& c : columns) {
        SCOPED_TRACE(c.set);
        group->SetColumns(c.set);
        EXPECT_EQ(group->Columns(), c.columns);
    }
    // Fewer items than ItemIndex: the last item becomes the checked one.
    group->SetItemIndex(2);
    // Index 2 pointed at the item deleted here. It falls back to 1, the last one left, and does
    // not go to -1.
    group->Items()->Delete(2);
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_TRUE(group->Buttons(1)->Checked());
}

// Five items in two columns need three rows, rounded up, and the columns are filled from top to
// bottom. Item 4 thus has column 4 / 3 = 1 and row 4 % 3 = 1.
TEST_F(RadioTest, FiveItemsInTwoColumnsPutThreeInTheFirst)
{
    auto* group = AddGroup({"一", "二", "三", "四", "五"}, 2);
    // The text height is measured with the group's own font, so the expected places hold whatever
    // font the platform supplies.
    TCanvas measure;
    measure.Font().Assign(group->Font());
    const int t = measure.TextHeight("0");
    const int w = (250 - 10) / 2;
    // The rows share the height left below the caption line. If t were 13, free would be 105 - 13
    // - 5 = 87 and h 29, with nothing over, giving tops of 14, 43 and 72. Pixels that do not
    // divide evenly are halved and put above the first row. The columns are 120 wide and start at
    // 8 and 128.
    const int free = 105 - t - 5;
    const int h = free / 3;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TKvGroupButton* button = group->Buttons(i);
        const int column = i / 3;
        EXPECT_EQ(button->BoundsRect(),
                  (TRect{column * w + 8, (i % 3) * h + (free % 3) / 2 + t + 1, column * w + 8 + w,
                         (i % 3) * h + (free % 3) / 2 + t + 1 + h}));
    }
    // Resizing arranges again.
    group->SetHeight(150);
    // Button 1 is in row 1. With t = 13 the new height gives 132 / 3 = 44 for a row, and a top of
    // 44 + 0 + 14 = 58.
    EXPECT_EQ(group->Buttons(1)->Top(), (150 - t - 5) / 3 + ((150 - t - 5) % 3) / 2 + t + 1);
}

TEST_F(RadioTest, ButtonCaptionsFollowEveryKindOfItemsChange)
{
    auto* group = AddGroup({"一", "二", "三"});
    group->SetItemIndex(1);
    // SetItemIndex has just clicked the group. Clearing the record leaves the last check of the
    // test to the changes of the items alone.
    groupClicks.clear();
    // The steps build on each other, so their order and indexes belong together. After "exchange"
    // the list is 三 一 半 叁 零 四, and the two deletes leave 一 叁 零 四. A step put in between shifts
    // what the later ones act on.
    const struct Step {
        const char* name;
        std::function<void(TStrings&)> change;
    } steps[] = {
        {"insert first", [](TStrings& items) { items.Insert(0, "零"); }},
        {"insert inside", [](TStrings& items) { items.Insert(2, "半"); }},
        {"add", [](TStrings& items) { items.Add("四"); }},
        {"replace", [](TStrings& items) { items.SetStrings(3, "叁"); }},
        {"exchange", [](TStrings& items) { items.Exchange(0, 4); }},
        {"delete first", [](TStrings& items) { items.Delete(0); }},
        {"delete inside", [](TStrings& items) { items.Delete(1); }},
        {"in one update", [](TStrings& items) {
             // Inside the update the list changes twice before the group may catch up. Inserting 甲
             // and deleting index 2 leaves 甲 一 零 四: the count is the same as before, so comparing
             // counts alone would miss the change.
             items.BeginUpdate();
             items.Insert(0, "甲");
             items.Delete(2);
             items.EndUpdate();
         }},
        {"clear", [](TStrings& items) { items.Clear(); }},
        {"add after clear", [](TStrings& items) { items.Add("乙"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(*group->Items());
        ASSERT_EQ(group->ButtonCount(), group->Items()->Count());
        for (int i = 0; i < group->ButtonCount(); ++i) {
            EXPECT_EQ(group->Buttons(i)->Caption(), group->Items()->Strings(i)) << i;
            // The check is compared with whatever index the group reports after the step, so the
            // two may move but must not part.
            EXPECT_EQ(group->Buttons(i)->Checked(), i == group->ItemIndex()) << i;
        }
    }
    EXPECT_THAT(groupClicks, IsEmpty());
}

TEST_F(RadioTest, ButtonsAddedLineByLineAreArrangedWhenTheEventLoopRuns)
{
    auto* group = AddGroup({});
    for (const char* item : {"一", "二", "三", "四"})
        group->Items()->Add(item);
    // The arrangement waits as a posted event while items are added one by one. This call delivers
    // it without running an event loop.
    QCoreApplication::sendPostedEvents();
    // Through the group's controls, which do not arrange anything themselves.
    ASSERT_EQ(group->ControlCount(), 4);
    TCanvas measure;
    measure.Font().Assign(group->Font());
    const int t = measure.TextHeight("0");
    // If t were 13, free would be 87: four rows of 21 with 3 pixels over, of which 3 / 2 = 1 goes
    // on top. The tops are then 15, 36, 57 and 78.
    const int free = 105 - t - 5;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        TControl* button = group->Controls(i);
        EXPECT_TRUE(button->Visible());
        EXPECT_EQ(button->Top(), i * (free / 4) + (free % 4) / 2 + t + 1);
        EXPECT_EQ(button->Height(), free / 4);
    }
}

TEST_F(RadioTest, ClicksOnGroupButtonsSetItemIndexAndClickTheGroup)
{
    auto* group = AddGroup({"a", "b", "c"});
    QTest::mouseClick(group->Buttons(2)->Peer(), Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_EQ(group->ItemIndex(), 2);
    group->SetItemIndex(0);
    // A click by the user and an index set by the program both click the group, and in each case
    // the index is new by then.
    EXPECT_THAT(groupClicks, ElementsAre(2, 0));
    EXPECT_TRUE(group->Buttons(0)->Checked());
    EXPECT_FALSE(group->Buttons(2)->Checked());

    // Updating the buttons for new items checks ItemIndex's button without a click.
    groupClicks.clear();
    group->Items()->Add("d");
    EXPECT_TRUE(group->Buttons(0)->Checked());
    EXPECT_THAT(groupClicks, IsEmpty());
}

TEST_F(RadioTest, AnErrorInTheGroupsClickGoesToTheErrorBox)
{
    auto* group = AddGroup({"a", "b"});
    // The exception is thrown inside the handling of a mouse event. It has to be caught and shown
    // before it reaches Qt's event code, which does not support exceptions passing through it.
    group->OnClick = TNotifyEvent([](TObject*) { throw Exception("分析方式无效"); });
    QTest::mouseClick(group->Buttons(1)->Peer(), Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_THAT(Messages, ElementsAre("分析方式无效"));
    // The index is stored before OnClick runs, so the failing handler does not undo the choice.
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_FALSE(group->Buttons(0)->ParentShowHint());
}

TEST_F(RadioTest, GroupButtonsPassTheirKeysToTheGroup)
{
    auto* group = AddGroup({"a", "b"});
    std::vector<std::string> seen;
    group->OnKeyPress = TKeyPressEvent([&](TObject*, char& key) { seen.push_back(std::string("group press ") + key); });
    group->OnKeyDown = TKeyEvent([&](TObject*, uint16_t& key, TShiftState) {
        // Key-down handlers get the key code, which is the capital X, while key-press handlers get
        // the typed character, here a small x.
        if (key == 'X')
            seen.push_back("group down X");
    });
    TKvGroupButton* button = group->Buttons(1);
    button->OnKeyPress = TKeyPressEvent([&](TObject*, char& key) { seen.push_back(std::string("button press ") + key); });
    button->OnKeyDown = TKeyEvent([&](TObject*, uint16_t& key, TShiftState) {
        if (key == 'X')
            seen.push_back("button down X");
    });
    group->SetItemIndex(1);
    button->SetFocus();
    ASSERT_TRUE(button->Focused());
    QTest::keyClick(button->Peer(), Qt::Key_X, {}, -1);
    // The two kinds of event run in opposite order. On key down the button's own handler comes
    // first and the group's second; on key press the group's comes first. As both take the key by
    // reference, the order decides who sees a key the other has changed.
    EXPECT_THAT(seen, ElementsAre("button down X", "group down X", "group press x", "button press x"));
}

TEST_F(RadioTest, TheGroupPassesItsEnabledStateToItsButtons)
{
    auto* group = AddGroup({"a", "b"});
    group->SetEnabled(false);
    EXPECT_FALSE(group->Buttons(0)->Enabled());
    // The button for "c" is made while the group is disabled, so it must take the state at its
    // creation and not wait for the next SetEnabled.
    group->Items()->Add("c");
    EXPECT_FALSE(group->Buttons(2)->Enabled()) << "new buttons take the group's state";
    group->SetEnabled(true);
    EXPECT_TRUE(group->Buttons(2)->Enabled());
}

TEST_F(RadioTest, WhileReadItemIndexIsOnlyStored)
{
    auto* group = Add<TKvRadioGroup>();
    group->SetBounds(8, 8, 250, 105);
    // In the loading state the index may arrive before the items it points at. Clamping 1 against
    // an empty list would lose it, so it is stored as it is and no buttons are made yet.
    group->SetLoadingState();
    group->SetItemIndex(1);
    group->Items()->Add("a");
    group->Items()->Add("b");
    EXPECT_EQ(group->ButtonCount(), 0);
    EXPECT_EQ(group->ItemIndex(), 1);
    int clicks = 0;
    // Attached before Loaded, so a click fired while the stored index is applied would be counted.
    group->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
    // Loaded makes up for what was put off: it makes the two buttons, checks the one at the stored
    // index and shows them, without a click.
    static_cast<TComponent*>(group)->Loaded(); // as the form reader does
    ASSERT_EQ(group->ButtonCount(), 2);
    EXPECT_TRUE(group->Buttons(1)->Checked());
    EXPECT_TRUE(group->Buttons(1)->Visible());
    EXPECT_EQ(clicks, 0);
}

TEST_F(RadioTest, PropertiesAreReachedByName)
{
    auto* group = AddGroup({"a", "b", "c"});
    SetPropOrd(group, "ItemIndex", 1);
    EXPECT_TRUE(group->Buttons(1)->Checked());
    SetPropOrd(group, "Columns", 3);
    // Three items in three columns make a single row, so the first and last button have the same
    // top. This shows that the write by name also arranged the buttons.
    EXPECT_EQ(group->Buttons(2)->Top(), group->Buttons(0)->Top());
    EXPECT_EQ(GetPropOrd(group, "ItemIndex"), 1);
    auto* radio = Add<TKvRadioButton>();
    SetPropOrd(radio, "Checked", 1);
    EXPECT_TRUE(radio->Checked());
}

} // namespace
