// The standard controls' own rules beyond the events table: sizes, texts, lists, states.
#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/QtPeer.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace kv;
using ::testing::ElementsAre;

namespace {

// One shown, active form for the suite; each test's controls are freed after it.
class StdCtrlsTest : public ::testing::Test {
protected:
    // Keyboard tests need a window that really is active: without the wait, SetFocus might not
    // give the application a focus widget and the simulated keys would have no target.
    static void SetUpTestSuite()
    {
        form_ = Create<TForm>(nullptr);
        form_->SetBounds(0, 0, 500, 400);
        form_->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_->Peer()));
    }
    // Runs after the last test of the suite, when TearDown has already removed the controls.
    static void TearDownTestSuite() { form_->Free(); }
    void TearDown() override
    {
        // Deleting a control takes it out of the form's list, so index 0 is the next one each time
        // and the loop ends. Counting upwards would skip every second control.
        while (form_->ControlCount() > 0)
            delete form_->Controls(0);
        form_->SetKeyPreview(false);
    }

    template <typename T>
    T* Add(int top = 8)
    {
        // The form is both owner and parent. The parent is what puts the control into the list
        // that TearDown empties.
        auto* control = new T(form_);
        control->SetParent(form_);
        // Keeps the control's default size and sets just the position. Tests with several controls
        // pass different tops so that they do not overlap.
        control->SetBounds(8, top, control->Width(), control->Height());
        return control;
    }

    static TForm* form_;
};

TForm* StdCtrlsTest::form_ = nullptr;

// A single & marks the accelerator and disappears, a doubled one stands for a literal &, and a
// lone one at the end is dropped as well.
TEST(StripAccelChars, RemovesMarksAndKeepsDoubledAmpersands)
{
    const struct {
        const char* caption;
        const char* shown;
    } cases[] = {{"&Open", "Open"}, {"保存(&S)", "保存(S)"}, {"A&&B", "A&B"}, {"", ""}, {"End&", "End"}};
    for (const auto& c : cases)
        EXPECT_EQ(StripAccelChars(c.caption), c.shown) << c.caption;
}

TEST_F(StdCtrlsTest, LabelAutoSizeTakesTheTextsMetrics)
{
    auto* label = Add<TLabel>();
    label->Font()->SetHeight(-13);
    label->SetCaption("名称(&N)");
    // Measured with the label's own font, converted the way the peer needs it, so the expected
    // size holds on a machine with other fonts. The accelerator mark is not shown and must not
    // count, hence the text without &.
    const QFontMetrics metrics(ToQFont(*label->Font()));
    EXPECT_EQ(label->Width(), metrics.horizontalAdvance(QString::fromUtf8("名称(N)")));
    EXPECT_EQ(label->Height(), metrics.height());

    label->SetAutoSize(false);
    label->SetCaption("更长的名称文字");
    // With automatic sizing off, the longer caption must leave the width of the earlier text
    // unchanged.
    EXPECT_EQ(label->Width(), metrics.horizontalAdvance(QString::fromUtf8("名称(N)")));
}

TEST_F(StdCtrlsTest, RightJustifiedAutoSizeLabelKeepsItsRightEdge)
{
    auto* label = Add<TLabel>();
    // Off first, so that the label keeps the given width of 200 and its right edge starts at 100 +
    // 200 = 300.
    label->SetAutoSize(false);
    label->SetBounds(100, 8, 200, 17);
    label->SetAlignment(taRightJustify);
    label->SetAutoSize(true);
    // The label shrinks to the short text. With right alignment the left side has to move, so that
    // left plus width is still 300.
    label->SetCaption("日期");
    EXPECT_EQ(label->Left() + label->Width(), 300);
}

TEST_F(StdCtrlsTest, LabelAcceleratorFocusesItsFocusControl)
{
    auto* edit = Add<TEdit>(40);
    auto* other = Add<TEdit>(70);
    auto* label = Add<TLabel>();
    label->SetCaption("名称(&N)");
    label->SetFocusControl(edit);
    // The focus starts on a third control, so that finding it on edit afterwards proves that the
    // accelerator moved it.
    other->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(edit->Focused());
    // The jump itself is Qt's: a label with a buddy passes its mnemonic on to that widget.
    EXPECT_EQ(static_cast<QLabel*>(label->Peer())->buddy(), edit->Peer());
}

TEST_F(StdCtrlsTest, LabelForgetsAFreedFocusControl)
{
    auto* edit = Add<TEdit>(40);
    auto* label = Add<TLabel>();
    label->SetFocusControl(edit);
    // The label holds a pointer to a control it does not own, so it must be told of the deletion
    // and forget it.
    delete edit;
    EXPECT_EQ(label->FocusControl(), nullptr);
}

TEST_F(StdCtrlsTest, LabelWithoutAccelCharsShowsTheAmpersand)
{
    auto* label = Add<TLabel>();
    label->SetShowAccelChar(false);
    label->SetCaption("A&B");
    // Qt takes a single & in a label as a mnemonic mark, so a literal one has to reach the peer
    // doubled.
    EXPECT_EQ(static_cast<QLabel*>(label->Peer())->text(), "A&&B");
    label->SetShowAccelChar(true);
    // The same caption now reads as B marked for access, and the mark is gone from the peer's
    // text.
    EXPECT_EQ(static_cast<QLabel*>(label->Peer())->text(), "AB");
}

TEST_F(StdCtrlsTest, EditMaxLengthLimitsTyping)
{
    auto* edit = Add<TEdit>();
    edit->SetMaxLength(3);
    edit->SetFocus();
    // Six keys are sent and the last three must be turned away, not replace what is there.
    QTest::keyClicks(QApplication::focusWidget(), "abcdef");
    EXPECT_EQ(edit->Text(), "abc");
}

TEST_F(StdCtrlsTest, EditCharCaseAppliesToTypingAndCode)
{
    auto* edit = Add<TEdit>();
    edit->SetCharCase(ecUpperCase);
    edit->SetFocus();
    QTest::keyClicks(QApplication::focusWidget(), "ab");
    EXPECT_EQ(edit->Text(), "AB");
    // The peer is checked as well, since the control's text and the text on screen could differ in
    // case.
    EXPECT_EQ(static_cast<QLineEdit*>(edit->Peer())->text(), "AB");
    edit->SetText("xy");
    EXPECT_EQ(edit->Text(), "XY");
    // Changing the case setting converts text already present, not just what is typed later.
    edit->SetCharCase(ecLowerCase);
    EXPECT_EQ(edit->Text(), "xy");
}

TEST_F(StdCtrlsTest, TypingInsideTheTextKeepsTheCaret)
{
    auto* edit = Add<TEdit>();
    edit->SetText("ac");
    edit->SetFocus();
    // The caret stands between "a" and "c". Two keys are needed to see a fault: if the first one
    // sent the caret to the end, the second would give "abcb". Kept in place, the caret ends at 1
    // + 2 = 3.
    edit->SetSelStart(1);
    QTest::keyClicks(QApplication::focusWidget(), "bb");
    EXPECT_EQ(edit->Text(), "abbc");
    EXPECT_EQ(edit->SelStart(), 3);
}

TEST_F(StdCtrlsTest, MemoTypingInsideTheTextKeepsTheCaret)
{
    auto* memo = Add<TMemo>();
    memo->SetText("一\r\n三");
    memo->SetFocus();
    memo->SetCaretPos(Point(1, 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), "x");
    EXPECT_EQ(memo->Text(), "一\r\nx\r\n三");
    EXPECT_EQ(memo->CaretPos(), Point(1, 1));
}

TEST_F(StdCtrlsTest, MemoLinesInOneUpdateReadBackTheirPendingText)
{
    auto* memo = Add<TMemo>();
    memo->Lines()->BeginUpdate();
    memo->Lines()->Add("一");
    memo->Lines()->Add("二");
    // Inside the bracket the lines already answer with the pending content, while the memo's own
    // text stays empty until EndUpdate hands it over in one go.
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(memo->Text(), "");
    memo->Lines()->EndUpdate();
    EXPECT_EQ(memo->Text(), "一\r\n二");
}

TEST_F(StdCtrlsTest, EditSelectionInCharacters)
{
    auto* edit = Add<TEdit>();
    edit->SetText("工单成本");
    // Positions count characters and not UTF-8 bytes. Each of these characters takes three bytes,
    // yet start 1 and length 2 select the second and third of them.
    edit->SetSelStart(1);
    edit->SetSelLength(2);
    EXPECT_EQ(edit->SelStart(), 1);
    EXPECT_EQ(edit->SelLength(), 2);
    EXPECT_EQ(edit->SelText(), "单成");
    edit->SelectAll();
    EXPECT_EQ(edit->SelLength(), 4);
}

TEST_F(StdCtrlsTest, EditPasswordCharHidesTheText)
{
    auto* edit = Add<TEdit>();
    edit->SetPasswordChar('*');
    EXPECT_EQ(static_cast<QLineEdit*>(edit->Peer())->echoMode(), QLineEdit::Password);
    // A zero character means no password character, which brings the plain display back.
    edit->SetPasswordChar('\0');
    EXPECT_EQ(static_cast<QLineEdit*>(edit->Peer())->echoMode(), QLineEdit::Normal);
}

TEST_F(StdCtrlsTest, MemoLinesAndTextAgree)
{
    auto* memo = Add<TMemo>();
    // Three kinds of line break go in, and the text reads back with CR LF for all of them.
    memo->SetText("一\n二\r三\r\n");
    EXPECT_EQ(memo->Text(), "一\r\n二\r\n三\r\n");
    EXPECT_EQ(memo->Lines()->Count(), 3); // the final break adds no line
    EXPECT_EQ(memo->Lines()->Strings(1), "二");
    memo->Lines()->SetStrings(1, "贰");
    memo->Lines()->Delete(0);
    memo->Lines()->Insert(0, "壹");
    // Changing the lines rebuilds the text without a final break, so the one set at the start is
    // gone.
    EXPECT_EQ(memo->Text(), "壹\r\n贰\r\n三");
    // The Qt editor separates its lines with a bare \n, so the peer is compared in that form.
    EXPECT_EQ(static_cast<QPlainTextEdit*>(memo->Peer())->toPlainText(), QString::fromUtf8("壹\n贰\n三"));
    // Three lines have the indexes 0 to 2; reading one past the end throws and does not return an
    // empty string.
    EXPECT_THROW(memo->Lines()->Strings(3), EStringListError);
    memo->Lines()->Clear();
    EXPECT_EQ(memo->Text(), "");
    EXPECT_EQ(memo->Lines()->Count(), 0);
}

TEST_F(StdCtrlsTest, MemoCaretPosGivesLineAndColumn)
{
    auto* memo = Add<TMemo>();
    memo->Lines()->SetText("first\r\nsecond\r\nthird");
    memo->SetCaretPos(Point(3, 1));
    EXPECT_EQ(memo->CaretPos(), Point(3, 1));
    memo->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(memo->CaretPos().Y, 2);
}

TEST_F(StdCtrlsTest, EnterInAMemoBreaksTheLineInsteadOfClickingTheDefaultButton)
{
    auto* button = Add<TButton>(200);
    button->SetDefault(true);
    int clicks = 0;
    button->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
    auto* memo = Add<TMemo>();
    memo->SetFocus();
    QTest::keyClicks(QApplication::focusWidget(), "a");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), "b");
    // The Return between "a" and "b" became a line break, so the default button must not have seen
    // it.
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(clicks, 0);
    // From here on the memo lets Return pass, and the same key clicks the default button.
    memo->SetWantReturns(false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
}

TEST_F(StdCtrlsTest, ComboListStylesTakeOnlyItemTexts)
{
    auto* combo = Add<TComboBox>();
    combo->SetStyle(csDropDownList);
    combo->Items()->SetCommaText("甲,乙,丙");
    combo->SetText("乙");
    EXPECT_EQ(combo->ItemIndex(), 1);
    // A text that matches no item is ignored in this style, and the earlier choice stays.
    combo->SetText("不存在");
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "乙");
    // An index outside the three items clears the selection and with it the text, instead of
    // throwing.
    combo->SetItemIndex(7);
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
    EXPECT_EQ(static_cast<QComboBox*>(combo->Peer())->currentIndex(), -1);
}

TEST_F(StdCtrlsTest, ComboItemsChangesKeepTheSelectionInRange)
{
    auto* combo = Add<TComboBox>();
    combo->Items()->SetCommaText("甲,乙,丙");
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->Text(), "丙");
    // The selected item itself goes. The selection must not slide to a neighbour or keep the index
    // 2, which no longer exists.
    combo->Items()->Delete(2);
    EXPECT_EQ(combo->ItemIndex(), -1);
    // Select again, so that Clear has a selection to drop.
    combo->SetItemIndex(0);
    combo->Items()->Clear();
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
    EXPECT_EQ(static_cast<QComboBox*>(combo->Peer())->count(), 0);
}

TEST_F(StdCtrlsTest, ComboDropDownCountAndEditableStyle)
{
    auto* combo = Add<TComboBox>();
    combo->SetDropDownCount(12);
    EXPECT_EQ(static_cast<QComboBox*>(combo->Peer())->maxVisibleItems(), 12);
    EXPECT_TRUE(static_cast<QComboBox*>(combo->Peer())->isEditable());
    // The peer starts out editable; an owner-drawn style picks from items only, so its edit field
    // has to go.
    combo->SetStyle(csOwnerDrawFixed);
    EXPECT_FALSE(static_cast<QComboBox*>(combo->Peer())->isEditable());
}

TEST_F(StdCtrlsTest, OwnerDrawnComboDrawsItsEditPartThroughOnDrawItem)
{
    auto* combo = Add<TComboBox>();
    combo->SetStyle(csOwnerDrawFixed);
    combo->Items()->SetCommaText("甲,乙");
    combo->SetItemIndex(1);
    std::vector<int> drawn;
    // The local list is captured by reference, so the handler may run only while this test does.
    combo->OnDrawItem = TDrawItemEvent([&](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
        EXPECT_EQ(control, combo);
        EXPECT_GT(rect.Width(), 0);
        // The flag tells the closed part of the combo from rows of the dropped list; just the
        // former counts here.
        if (state.testFlag(odComboBoxEdit))
            drawn.push_back(index);
        // The handler paints through the combo's own canvas, in the rectangle it was given.
        static_cast<TComboBox*>(control)->Canvas().FillRect(rect);
    });
    combo->Repaint();
    // The repaint has to call the handler before it returns, exactly once for the edit part, with
    // the selected index 1.
    EXPECT_THAT(drawn, ElementsAre(1));
}

TEST_F(StdCtrlsTest, OwnerDrawnListBoxMeasuresAndDrawsItsItemsThroughTheEvents)
{
    auto* list = Add<TListBox>();
    list->SetBounds(8, 8, 120, 120);
    list->Items()->SetCommaText("甲,乙");
    list->SetStyle(lbOwnerDrawVariable);
    // Heights that differ by index, 20 for the first item and 30 for the second, show that each
    // item was asked about separately.
    list->OnMeasureItem = TMeasureItemEvent([](TWinControl*, int index, int& height) { height = 20 + 10 * index; });
    std::vector<int> drawn;
    list->OnDrawItem = TDrawItemEvent([&](TWinControl* control, int index, TRect rect, TOwnerDrawState) {
        EXPECT_EQ(control, list);
        drawn.push_back(index);
        static_cast<TListBox*>(control)->Canvas().FillRect(rect);
    });
    auto* widget = static_cast<QListWidget*>(list->Peer());
    // Qt lays items out lazily; forcing it now makes the rectangles below valid.
    widget->doItemsLayout();
    EXPECT_EQ(widget->visualItemRect(widget->item(0)).height(), 20);
    EXPECT_EQ(widget->visualItemRect(widget->item(1)).height(), 30);
    widget->viewport()->repaint();
    // Painting may come in several passes and any order, so the indexes are reduced to the
    // distinct ones before comparing.
    std::sort(drawn.begin(), drawn.end());
    drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
    EXPECT_THAT(drawn, ElementsAre(0, 1));
}

TEST_F(StdCtrlsTest, TransparentLabelLetsItsParentShowThrough)
{
    auto* label = Add<TLabel>();
    EXPECT_TRUE(label->Peer()->autoFillBackground());
    label->SetTransparent(true);
    // A filled background would cover what the parent has drawn underneath.
    EXPECT_FALSE(label->Peer()->autoFillBackground());
}

TEST_F(StdCtrlsTest, ListBoxMultiSelect)
{
    auto* list = Add<TListBox>();
    list->SetMultiSelect(true);
    list->Items()->SetCommaText("甲,乙,丙");
    list->SetSelected(0, true);
    list->SetSelected(2, true);
    EXPECT_EQ(list->SelCount(), 2);
    EXPECT_TRUE(list->Selected(2));
    EXPECT_FALSE(list->Selected(1));
    // The count is 3, so index 3 is one past the end.
    EXPECT_THROW(list->Selected(3), EStringListError);
    // Adding an item drops the whole multiple selection, so code that changes the items must
    // select again.
    list->Items()->Add("丁");
    EXPECT_EQ(list->SelCount(), 0);
}

TEST_F(StdCtrlsTest, ListBoxSingleSelectionFollowsItemIndex)
{
    auto* list = Add<TListBox>();
    list->Items()->SetCommaText("甲,乙,丙");
    list->SetItemIndex(1);
    EXPECT_TRUE(list->Selected(1));
    // A single-selection list has no count to give and answers -1, even though an item is
    // selected.
    EXPECT_EQ(list->SelCount(), -1);
    // In this mode selecting an item moves the item index and releases the item selected before.
    list->SetSelected(2, true);
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_FALSE(list->Selected(1));
}

// Each change of the items in turn, as code makes them; the peer must show the items after each.
struct ItemsStep {
    const char* name;
    // Receives the items as the earlier steps left them.
    std::function<void(TStrings&)> change;
};

// The steps build on one another, so their order and indexes belong together. Exchanging 0 and 3
// needs the four items that the two adds and two inserts have made, and the two deletes leave two
// for the combined update. A new step must keep the later indexes valid.
std::vector<ItemsStep> ItemsSteps()
{
    return {
        {"add to none", [](TStrings& items) { items.Add("甲"); }},
        {"add", [](TStrings& items) { items.Add("乙"); }},
        {"insert first", [](TStrings& items) { items.Insert(0, "丙"); }},
        {"insert inside", [](TStrings& items) { items.Insert(2, "丁"); }},
        {"replace", [](TStrings& items) { items.SetStrings(1, "戊"); }},
        {"exchange", [](TStrings& items) { items.Exchange(0, 3); }},
        {"move", [](TStrings& items) { items.Move(3, 1); }},
        {"delete inside", [](TStrings& items) { items.Delete(1); }},
        {"delete last", [](TStrings& items) { items.Delete(items.Count() - 1); }},
        {"in one update", [](TStrings& items) {
             // Three different changes reach the peer as one: with two items before, add gives
             // three, delete leaves two and insert makes three again. An update that handled just
             // the last change would leave the peer wrong.
             items.BeginUpdate();
             items.Add("己");
             items.Delete(0);
             items.Insert(1, "庚");
             items.EndUpdate();
         }},
        {"text", [](TStrings& items) { items.SetText("辛\n壬\n癸\n"); }},
        {"clear", [](TStrings& items) { items.Clear(); }},
        {"add after clear", [](TStrings& items) { items.Add("子"); }},
    };
}

// Reads what the Qt widget holds, apart from the control's own items, so that the two sides can be
// compared.
std::vector<std::string> PeerTexts(QComboBox& combo)
{
    std::vector<std::string> texts;
    for (int i = 0; i < combo.count(); ++i)
        texts.push_back(combo.itemText(i).toStdString());
    return texts;
}

std::vector<std::string> PeerTexts(QListWidget& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.item(i)->text().toStdString());
    return texts;
}

// The counterpart for the control's side, giving the same vector type so that a mismatch prints
// both lists.
std::vector<std::string> ModelTexts(const TStrings& items)
{
    std::vector<std::string> texts;
    for (int i = 0; i < items.Count(); ++i)
        texts.push_back(items.Strings(i));
    return texts;
}

TEST_F(StdCtrlsTest, ComboPeerShowsTheItemsAndSelectionAfterEveryChange)
{
    for (TComboBoxStyle style : {csDropDown, csDropDownList}) {
        auto* combo = Add<TComboBox>();
        combo->SetStyle(style);
        // Free text with no item behind it: the editable style starts with it, the list style
        // ignores it.
        combo->SetText("手输");
        auto* peer = static_cast<QComboBox*>(combo->Peer());
        for (const ItemsStep& step : ItemsSteps()) {
            SCOPED_TRACE(std::string(style == csDropDown ? "drop-down " : "list ") + step.name);
            step.change(*combo->Items());
            // Asserted, since the selection checks mean little once the texts differ.
            ASSERT_EQ(PeerTexts(*peer), ModelTexts(*combo->Items()));
            EXPECT_EQ(peer->currentIndex(), combo->ItemIndex());
            EXPECT_EQ(peer->currentText().toStdString(), combo->Text());
            // Leaves an item selected, so that the next step changes the items around a live
            // selection. With fewer than two items there is no index 1 to choose.
            if (combo->Items()->Count() > 1)
                combo->SetItemIndex(1);
        }
        // Ends this round's combo before the next style; its peer pointer must not be used after
        // this.
        delete combo;
    }
}

TEST_F(StdCtrlsTest, ListBoxPeerShowsTheItemsAndSelectionAfterEveryChange)
{
    for (bool multiSelect : {false, true}) {
        auto* list = Add<TListBox>();
        list->SetMultiSelect(multiSelect);
        auto* peer = static_cast<QListWidget*>(list->Peer());
        for (const ItemsStep& step : ItemsSteps()) {
            SCOPED_TRACE(std::string(multiSelect ? "multi " : "single ") + step.name);
            step.change(*list->Items());
            // The loop below dereferences peer items by index, so the lists must have equal length
            // first.
            ASSERT_EQ(PeerTexts(*peer), ModelTexts(*list->Items()));
            for (int i = 0; i < list->Items()->Count(); ++i)
                EXPECT_EQ(peer->item(i)->isSelected(), list->Selected(i)) << i;
            EXPECT_EQ(peer->currentRow(), list->ItemIndex());
            if (list->Items()->Count() > 1) {
                // Two calls in this order: with single selection the second moves the choice to
                // row 0, while with multiple selection it marks row 0 as selected in its own
                // right.
                list->SetItemIndex(1);
                list->SetSelected(0, true);
            }
        }
        delete list;
    }
}

// One run of clicks on a fresh check box. The number of states listed is also the number of clicks
// made.
struct ToggleCase {
    const char* name;
    bool allowGrayed;
    std::vector<TCheckBoxState> states; // after each click, from unchecked
};

// googletest finds this by the argument type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }

// A suite of its own, so the shared form is created anew for it by the inherited suite set-up.
class CheckBoxToggle : public StdCtrlsTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(CheckBoxToggle, ClicksCycleThroughTheStates)
{
    auto* box = Add<TCheckBox>();
    box->SetAllowGrayed(GetParam().allowGrayed);
    std::vector<TCheckBoxState> seen;
    for (size_t i = 0; i < GetParam().states.size(); ++i) {
        QTest::mouseClick(box->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        // Recorded after each click, so a wrong order shows even if the final state happens to be
        // right.
        seen.push_back(box->State());
    }
    EXPECT_EQ(seen, GetParam().states);
}

// Without the grayed state the box alternates. With it, the first click gives grayed, then
// checked, then unchecked, and a fourth click shows that the cycle begins again.
INSTANTIATE_TEST_SUITE_P(States, CheckBoxToggle,
                         ::testing::Values(ToggleCase{"TwoStates", false, {cbChecked, cbUnchecked, cbChecked}},
                                           ToggleCase{"Grayed", true, {cbGrayed, cbChecked, cbUnchecked, cbGrayed}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StdCtrlsTest, CheckBoxStateReachesThePeer)
{
    auto* box = Add<TCheckBox>();
    box->SetState(cbGrayed);
    EXPECT_EQ(static_cast<QCheckBox*>(box->Peer())->checkState(), Qt::PartiallyChecked);
    // Grayed is a third state and does not count as checked.
    EXPECT_FALSE(box->Checked());
    box->SetAlignment(taLeftJustify);
    // Text on the left of the box is achieved by reversing the peer's layout direction.
    EXPECT_EQ(box->Peer()->layoutDirection(), Qt::RightToLeft);
}

TEST_F(StdCtrlsTest, RadioButtonsUncheckOnlyTheirOwnSiblings)
{
    auto* a = Add<TRadioButton>();
    auto* b = Add<TRadioButton>(30);
    auto* box = Add<TGroupBox>(60);
    // Owned by the form like the others but placed in the group box. As it stays checked, the
    // parent decides which buttons exclude one another, not the owner.
    auto* inner = new TRadioButton(form_);
    inner->SetParent(box);
    inner->SetChecked(true);
    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(inner->Checked());
    // Tab stops at the checked button of a group, so the stop moves along with the check mark.
    EXPECT_TRUE(b->TabStop());
    EXPECT_FALSE(a->TabStop());
}

TEST_F(StdCtrlsTest, ButtonHandsItsModalResultToTheForm)
{
    auto* button = Add<TButton>();
    button->SetModalResult(mrYes);
    // The form is shared, so the result is cleared first to make sure that mrYes comes from this
    // click.
    form_->SetModalResult(mrNone);
    button->Click();
    EXPECT_EQ(form_->ModalResult(), mrYes);
    // Put back for the tests that follow on the same form.
    form_->SetModalResult(mrNone);
}

TEST_F(StdCtrlsTest, FocusedButtonAnswersEnterBeforeTheDefaultOne)
{
    auto* defaultButton = Add<TButton>();
    defaultButton->SetDefault(true);
    auto* other = Add<TButton>(40);
    std::vector<std::string> clicks;
    defaultButton->OnClick = TNotifyEvent([&](TObject*) { clicks.push_back("default"); });
    other->OnClick = TNotifyEvent([&](TObject*) { clicks.push_back("other"); });
    // With the focus on a button, Enter belongs to that button, and the default one must stay
    // silent. The list holds names, so it would also show both firing.
    other->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_THAT(clicks, ElementsAre("other"));
}

} // namespace
