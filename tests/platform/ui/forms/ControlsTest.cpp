// The control model without descriptions: parents and owners, bounds and alignment, z-order, tab
// order, fonts and hints that follow the parent, window handles and messages, peers.
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kv;
using ::testing::ElementsAre;

namespace {

// Supplies a fresh form for each test. Controls made with Add belong to that form, so a test
// deletes one itself only when destruction is what it is about.
class ControlTest : public ::testing::Test {
protected:
    // The form has no owner, so nothing but TearDown or the test itself will free it.
    void SetUp() override { form_ = Create<TForm>(nullptr); }
    void TearDown() override
    {
        // A test may already have freed the form. The QPointer is null by then, and this check
        // keeps TearDown from freeing it a second time.
        if (form_)
            form_->Free();
    }

    // The owner is the form whatever parent is passed, so a control nested in a group box still
    // belongs to form_. Tests that need another owner, or no parent at all, construct the control
    // directly.
    template <typename T>
    T* Add(TWinControl* parent, const char* name)
    {
        auto* control = new T(form_);
        control->SetName(name);
        control->SetParent(parent);
        return control;
    }

    // Held by QPointer, not by a plain pointer, because it must turn null when the form is
    // destroyed inside a test.
    QPointer<TForm> form_;
};

// Lists the direct children from the back of the z-order to the front: index 0 is the rearmost
// control and the last index the topmost.
std::vector<std::string> names(const TWinControl& parent)
{
    std::vector<std::string> result;
    for (int i = 0; i < parent.ControlCount(); ++i)
        result.push_back(parent.Controls(i)->Name());
    return result;
}

TEST_F(ControlTest, ParentKeepsChildrenInZOrder)
{
    auto* a = Add<TButton>(form_, "a");
    auto* b = Add<TButton>(form_, "b");
    auto* c = Add<TLabel>(form_, "c");
    EXPECT_THAT(names(*form_), ElementsAre("a", "b", "c"));
    // The front is the end of the list, so a moves from index 0 to index 2 and the other two close
    // up.
    a->BringToFront();
    EXPECT_THAT(names(*form_), ElementsAre("b", "c", "a"));
    // The label shares one list with the buttons, so sending it to the back puts it at index 0,
    // behind both of them.
    c->SendToBack();
    EXPECT_THAT(names(*form_), ElementsAre("c", "b", "a"));
    // Clearing the parent takes b out of the child list but leaves its owner alone, so the form
    // still frees it at the end.
    b->SetParent(nullptr);
    EXPECT_THAT(names(*form_), ElementsAre("c", "a"));
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(b->Owner(), form_);
    // Two children are left, so only indices 0 and 1 are valid. An index beyond them must throw
    // and not return null.
    EXPECT_THROW(form_->Controls(5), EInvalidOperation);
}

TEST_F(ControlTest, AControlCannotBeItsOwnParentOrItsChildsChild)
{
    auto* box = Add<TGroupBox>(form_, "box");
    auto* inner = Add<TGroupBox>(box, "inner");
    // Both the direct cycle and the one through a descendant must be refused, since a walk up the
    // parents would otherwise never end.
    EXPECT_THROW(box->SetParent(box), EInvalidOperation);
    EXPECT_THROW(box->SetParent(inner), EInvalidOperation);
    // A refused SetParent must leave the earlier parent in place.
    EXPECT_EQ(box->Parent(), form_);
}

TEST_F(ControlTest, FreeingAParentFreesItsChildrenWhoeverOwnsThem)
{
    auto* box = Add<TGroupBox>(form_, "box");
    // This owner is separate from the form, so the edit has one object that owns it and another
    // that contains it.
    auto* owner = new TComponent(nullptr);
    QPointer<TEdit> edit = new TEdit(owner);
    edit->SetParent(box);
    // Deleting the parent destroys the edit, which must also leave its owner's component list. If
    // it stayed there, deleting the owner below would free it twice.
    delete box;
    EXPECT_TRUE(edit.isNull());
    EXPECT_EQ(owner->ComponentCount(), 0);
    delete owner;
}

TEST_F(ControlTest, FreeingTheOwnerFirstLeavesTheParentConsistent)
{
    // The reverse of the case above: here the owner goes first, while the parent is still alive
    // and shown.
    auto* owner = new TComponent(nullptr);
    auto* edit = new TEdit(owner);
    edit->SetParent(form_);
    // The edit is the form's only child, so showing the form gives it a chance to become the
    // active control before it is destroyed.
    form_->Show();
    delete owner;
    EXPECT_EQ(form_->ControlCount(), 0);
    // ActiveControl must be cleared with the child list, or the form would keep a pointer to a
    // deleted edit.
    EXPECT_EQ(form_->ActiveControl(), nullptr);
}

TEST_F(ControlTest, BoundsAndClientArea)
{
    auto* edit = Add<TEdit>(form_, "edit");
    edit->SetBounds(10, 20, 100, 21);
    // Rect takes edges, not sizes: right is 10 + 100 = 110 and bottom is 20 + 21 = 41.
    EXPECT_EQ(edit->BoundsRect(), Rect(10, 20, 110, 41));
    // A negative width is clamped to 0 and does not throw.
    edit->SetWidth(-5);
    EXPECT_EQ(edit->Width(), 0);
    form_->SetClientWidth(300);
    form_->SetClientHeight(200);
    EXPECT_EQ(form_->ClientRect(), Rect(0, 0, 300, 200));
    // The peer follows the model.
    edit->SetBounds(10, 20, 100, 21);
    // QRect takes x, y, width and height, so these numbers match SetBounds and not the edges used
    // with Rect above.
    EXPECT_EQ(edit->Peer()->geometry(), QRect(10, 20, 100, 21));
}

TEST_F(ControlTest, BoundsChangedHookRunsOncePerChange)
{
    // Counts calls to the hook and still passes each one on to TGroupBox, so the box keeps its
    // normal behaviour.
    struct Box : TGroupBox {
        using TGroupBox::TGroupBox;
        int changes = 0;
        void BoundsChanged() override
        {
            TGroupBox::BoundsChanged();
            ++changes;
        }
    };
    auto* box = new Box(form_);
    box->SetParent(form_);
    // Construction and parenting may already have run the hook, so counting starts from zero here.
    box->changes = 0;
    box->SetBounds(1, 2, 3, 4);
    // The same bounds again are no change and must not run the hook. The two counted calls come
    // from the first SetBounds and from SetLeft.
    box->SetBounds(1, 2, 3, 4);
    box->SetLeft(5);
    EXPECT_EQ(box->changes, 2);
}

// One alignment and the rectangle it must produce from the same starting bounds.
struct AlignCase {
    const char* name;
    TAlign align;
    TRect expected; // in a 300 x 200 client area, control 50 x 40 at (7, 9)
};

// Makes a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class AlignTest : public ControlTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(AlignTest, AlignedControlTakesItsEdge)
{
    form_->SetClientWidth(300);
    form_->SetClientHeight(200);
    auto* box = Add<TGroupBox>(form_, "box");
    // The bounds are set before the alignment, so each case shows which parts of them survive: Top
    // keeps the height of 40, Left the width of 50, and None keeps everything.
    box->SetBounds(7, 9, 50, 40);
    box->SetAlign(GetParam().align);
    EXPECT_EQ(box->BoundsRect(), GetParam().expected);
}

// The far edges are worked out from the client size: Bottom starts at 200 - 40 = 160 and Right at
// 300 - 50 = 250.
INSTANTIATE_TEST_SUITE_P(Edges, AlignTest,
                         ::testing::Values(AlignCase{"None", alNone, Rect(7, 9, 57, 49)},
                                           AlignCase{"Top", alTop, Rect(0, 0, 300, 40)},
                                           AlignCase{"Bottom", alBottom, Rect(0, 160, 300, 200)},
                                           AlignCase{"Left", alLeft, Rect(0, 0, 50, 200)},
                                           AlignCase{"Right", alRight, Rect(250, 0, 300, 200)},
                                           AlignCase{"Client", alClient, Rect(0, 0, 300, 200)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Aligned controls divide the client area among them. The bottom box takes the full width, the
// left box the height that remains, and the client box whatever is left.
TEST_F(ControlTest, AlignmentSharesTheClientAreaAndFollowsResizeAndVisibility)
{
    form_->SetClientWidth(300);
    form_->SetClientHeight(200);
    auto* bottom = Add<TGroupBox>(form_, "bottom");
    bottom->SetHeight(30);
    bottom->SetAlign(alBottom);
    auto* left = Add<TGroupBox>(form_, "left");
    left->SetWidth(80);
    left->SetAlign(alLeft);
    auto* client = Add<TGroupBox>(form_, "client");
    client->SetAlign(alClient);
    // The bottom box uses 30 of 200, leaving a height of 170, and the left box uses 80 of 300, so
    // the client box spans 80 to 300 across and 0 to 170 down.
    EXPECT_EQ(client->BoundsRect(), Rect(80, 0, 300, 170));
    EXPECT_EQ(left->BoundsRect(), Rect(0, 0, 80, 170));

    // The resize alone must realign the children: the bottom box keeps its height of 30 and moves
    // to 250 - 30 = 220.
    form_->SetClientHeight(250);
    EXPECT_EQ(bottom->BoundsRect(), Rect(0, 220, 300, 250));
    EXPECT_EQ(client->BoundsRect(), Rect(80, 0, 300, 220));

    // A hidden control gives up its space, so the client box grows back to the left edge.
    left->Hide();
    EXPECT_EQ(client->BoundsRect(), Rect(0, 0, 300, 220));
}

TEST_F(ControlTest, GroupBoxCaptionIsNotPartOfTheAlignedArea)
{
    auto* box = Add<TGroupBox>(form_, "box");
    box->SetBounds(0, 0, 200, 100);
    auto* inner = Add<TButton>(box, "inner");
    inner->SetAlign(alClient);
    // The frame takes 2 pixels at each side, so inner runs from 2 to 200 - 2 = 198. The top inset
    // must be larger than that because the caption sits there.
    EXPECT_GT(inner->Top(), 2);
    EXPECT_EQ(inner->Left(), 2);
    EXPECT_EQ(inner->Left() + inner->Width(), 198);
}

TEST_F(ControlTest, FontFollowsTheParentUntilSetItself)
{
    // The font is set before the children exist, so this part checks that they pick it up when
    // they are parented.
    form_->Font()->SetName("宋体");
    form_->Font()->SetHeight(-13);
    auto* box = Add<TGroupBox>(form_, "box");
    auto* edit = Add<TEdit>(box, "edit");
    EXPECT_EQ(edit->Font()->Name(), "宋体");
    EXPECT_TRUE(edit->ParentFont());

    // A later change must travel down through the group box to the edit, two levels below the
    // form.
    form_->Font()->SetStyle(fsBold);
    EXPECT_EQ(edit->Font()->Style(), TFontStyles(fsBold));

    // Changing the font object is enough to end the inheritance; ParentFont turns false without
    // being set directly.
    edit->Font()->SetHeight(-20);
    EXPECT_FALSE(edit->ParentFont());
    form_->Font()->SetHeight(-9);
    EXPECT_EQ(edit->Font()->Height(), -20);
    EXPECT_EQ(box->Font()->Height(), -9);

    // Turning ParentFont back on takes over the parent's present font at once: the height goes
    // from -20 to -9.
    edit->SetParentFont(true);
    EXPECT_EQ(edit->Font()->Height(), -9);
}

TEST_F(ControlTest, ColourFollowsTheParentUntilSetItself)
{
    auto* box = Add<TGroupBox>(form_, "box");
    auto* label = Add<TLabel>(box, "label");
    auto* edit = Add<TEdit>(box, "edit");
    form_->SetColor(clInfoBk);
    EXPECT_EQ(box->Color(), clInfoBk);
    EXPECT_EQ(label->Color(), clInfoBk);
    // An edit starts with its own window colour and ParentColor off, so the form's colour passes
    // it by while the label beside it follows.
    EXPECT_EQ(edit->Color(), clWindow);
    EXPECT_FALSE(edit->ParentColor());
    label->SetColor(clRed);
    EXPECT_FALSE(label->ParentColor());
    box->SetColor(clYellow);
    EXPECT_EQ(label->Color(), clRed);
    // The label takes the colour of its direct parent, the yellow box, and not that of the form,
    // which is still clInfoBk.
    label->SetParentColor(true);
    EXPECT_EQ(label->Color(), clYellow);
    EXPECT_EQ(label->Peer()->palette().color(label->Peer()->backgroundRole()), QColor(Qt::yellow));
}

TEST_F(ControlTest, PeerFontHasTheFaceThenTheChineseFallback)
{
    auto* edit = Add<TEdit>(form_, "edit");
    edit->Font()->SetName("宋体");
    edit->Font()->SetHeight(-13);
    const QFont font = edit->Peer()->font();
    // Stops the test before the list is indexed below if the fallback family is absent.
    ASSERT_GE(font.families().size(), 2);
    EXPECT_EQ(font.families()[0], "宋体");
    EXPECT_EQ(font.families()[1], "Noto Sans CJK SC");
    // A negative height is a size in pixels with the sign turned, so -13 becomes a pixel size of
    // 13.
    EXPECT_EQ(font.pixelSize(), 13);
}

TEST_F(ControlTest, ShowHintFollowsTheParentUntilSetItself)
{
    auto* box = Add<TGroupBox>(form_, "box");
    auto* edit = Add<TEdit>(box, "edit");
    form_->SetShowHint(true);
    EXPECT_TRUE(edit->ShowHint());
    // Setting the value directly also clears ParentShowHint, but for this edit only; the box goes
    // on following the form.
    edit->SetShowHint(false);
    EXPECT_FALSE(edit->ParentShowHint());
    EXPECT_FALSE(edit->ShowHint());
    EXPECT_TRUE(box->ShowHint());
    // The bar splits a hint into a short and a long part. Without a bar the whole text serves as
    // the long hint.
    EXPECT_EQ(GetShortHint("短|长的说明"), "短");
    EXPECT_EQ(GetLongHint("短|长的说明"), "长的说明");
    EXPECT_EQ(GetLongHint("只有一个"), "只有一个");
}

TEST_F(ControlTest, EnabledAndVisibleReachThePeerAndTheHooks)
{
    // Records the hook calls in order. Each entry reads the property inside the hook, so it also
    // shows that the new value is already in place when the hook runs.
    struct Edit : TEdit {
        using TEdit::TEdit;
        std::vector<std::string> seen;
        void EnabledChanged() override { seen.push_back(Enabled() ? "enabled" : "disabled"); }
        void VisibleChanged() override { seen.push_back(Visible() ? "visible" : "hidden"); }
    };
    auto* edit = new Edit(form_);
    edit->SetParent(form_);
    edit->SetEnabled(false);
    // Disabling twice adds one entry only, because the second call changes nothing.
    edit->SetEnabled(false);
    edit->Hide();
    edit->Show();
    EXPECT_THAT(edit->seen, ElementsAre("disabled", "hidden", "visible"));
    EXPECT_FALSE(edit->Peer()->isEnabled());
    EXPECT_FALSE(edit->CanFocus());
    edit->SetEnabled(true);
    // CanFocus is true although the form was never shown. It depends on the control's own state
    // and its parents, while Showing also needs the form to be visible.
    EXPECT_TRUE(edit->CanFocus());
    EXPECT_FALSE(edit->Showing()); // the form is hidden
}

TEST_F(ControlTest, CanFocusNeedsAFormAndAVisibleEnabledChain)
{
    auto* box = Add<TGroupBox>(form_, "box");
    auto* edit = Add<TEdit>(box, "edit");
    EXPECT_TRUE(edit->CanFocus());
    // Disabling the parent is enough to block the edit, though its own Enabled is untouched.
    // SetFocus then throws and does not fail silently.
    box->SetEnabled(false);
    EXPECT_FALSE(edit->CanFocus());
    EXPECT_THROW(edit->SetFocus(), EInvalidOperation);
    // The form owns this edit but is not its parent, and ownership alone does not place a control
    // on a form.
    auto* loose = new TEdit(form_);
    EXPECT_FALSE(loose->CanFocus());
}

TEST_F(ControlTest, FindNextControlWrapsAndSkipsWhatCannotTakeFocus)
{
    auto* a = Add<TEdit>(form_, "a");
    auto* box = Add<TGroupBox>(form_, "box");
    auto* b = Add<TEdit>(box, "b");
    auto* c = Add<TEdit>(form_, "c");
    // Moving c to the front gives the tab sequence c, a, box, with b nested inside the box.
    c->SetTabOrder(0);
    // The arguments after the start control are forward, tab stops only, and direct children only.
    // A null start begins at the first control.
    EXPECT_EQ(form_->FindNextControl(nullptr, true, true, false), c);
    EXPECT_EQ(form_->FindNextControl(c, true, true, false), a);
    EXPECT_EQ(form_->FindNextControl(a, true, true, false), b); // the group box is no tab stop
    EXPECT_EQ(form_->FindNextControl(b, true, true, false), c);
    // Going backwards from the first control wraps round to the last one, which is b inside the
    // box.
    EXPECT_EQ(form_->FindNextControl(c, false, true, false), b);
    EXPECT_EQ(form_->FindNextControl(a, true, false, true), box); // direct children only
    // With b disabled nothing after a can take focus, so the search wraps to c.
    b->SetEnabled(false);
    EXPECT_EQ(form_->FindNextControl(a, true, true, false), c);
}

TEST_F(ControlTest, TabOrderMovesWithinTheParentAndClamps)
{
    auto* a = Add<TEdit>(form_, "a");
    auto* b = Add<TEdit>(form_, "b");
    auto* c = Add<TEdit>(form_, "c");
    // Three edits have the orders 0 to 2, so 9 becomes 2 and the others move up, which puts b at
    // 0. Below, -3 becomes 0 in the same way.
    a->SetTabOrder(9);
    EXPECT_EQ(a->TabOrder(), 2);
    EXPECT_EQ(b->TabOrder(), 0);
    c->SetTabOrder(-3);
    EXPECT_EQ(c->TabOrder(), 0);
    // Tab order is a place among siblings, so a control without a parent has none and answers -1.
    EXPECT_EQ(TEdit(nullptr).TabOrder(), -1);
}

TEST_F(ControlTest, HandlesComeFromTheWindowTable)
{
    auto* edit = Add<TEdit>(form_, "edit");
    const HWND handle = edit->Handle();
    EXPECT_NE(handle, 0);
    EXPECT_NE(handle, form_->Handle());
    // Asking again must give the same handle, since callers may store it and look the control up
    // later.
    EXPECT_EQ(edit->Handle(), handle);
    EXPECT_EQ(TWinControl::FindControl(handle), edit);
    EXPECT_TRUE(IsWindow(handle));
    // The handle outlives the control as a plain number. Every use of it below must fail quietly:
    // SendMessage answers 0 and PostMessage false.
    delete edit;
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(SendMessage(handle, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(handle, WM_USER, 0, 0));
}

TEST_F(ControlTest, AMessageQueuedForAFreedControlIsDropped)
{
    struct Edit : TEdit {
        using TEdit::TEdit;
        // The counter lives in the test, not in the control, so it can still be read once the
        // control is gone.
        int* seen = nullptr;
        void WndProc(TMessage& message) override
        {
            if (message.Msg == WM_USER)
                ++*seen;
            TEdit::WndProc(message);
        }
    };
    int seen = 0;
    auto* edit = new Edit(form_);
    edit->seen = &seen;
    edit->SetParent(form_);
    // The message has to be queued first, or the zero count at the end would prove nothing.
    ASSERT_TRUE(PostMessage(edit->Handle(), WM_USER, 0, 0));
    delete edit;
    // The control is already deleted when the queue is emptied, so delivery must notice this and
    // not call WndProc on freed memory.
    Application->ProcessMessages();
    EXPECT_EQ(seen, 0);
}

TEST_F(ControlTest, PostedButtonUpReleasesAPressedButton)
{
    auto* button = Add<TButton>(form_, "button");
    int clicks = 0;
    button->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
    // Perform delivers the press at once, while the release below waits in the queue. The button
    // therefore stays down until ProcessMessages runs.
    button->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    EXPECT_TRUE(static_cast<QPushButton*>(button->Peer())->isDown());
    PostMessage(button->Handle(), WM_LBUTTONUP, 0, MakeLParam(5, 5));
    Application->ProcessMessages();
    EXPECT_FALSE(static_cast<QPushButton*>(button->Peer())->isDown());
    // The press and the posted release together must make exactly one click.
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlTest, MouseEventsOfALabelFireItsOwnHandlersNotItsParents)
{
    form_->Show();
    auto* label = Add<TLabel>(form_, "label");
    label->SetCaption("标签");
    label->SetBounds(10, 10, 60, 20);
    std::vector<std::string> seen;
    label->OnMouseDown = TMouseEvent([&](TObject*, TMouseButton, TShiftState, int x, int y) {
        seen.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    });
    label->OnClick = TNotifyEvent([&](TObject*) { seen.push_back("click label"); });
    form_->OnClick = TNotifyEvent([&](TObject*) { seen.push_back("click form"); });
    QTest::mouseClick(label->Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 4));
    // The position is relative to the label, so it is 3,4 and not 13,14. The missing "click form"
    // shows that the click does not pass on to the parent.
    EXPECT_THAT(seen, ElementsAre("down 3,4", "click label"));
}

TEST_F(ControlTest, ClientToScreenAndBack)
{
    form_->SetBounds(40, 30, 300, 200);
    auto* edit = Add<TEdit>(form_, "edit");
    edit->SetBounds(10, 20, 100, 21);
    form_->Show();
    const TPoint screen = edit->ClientToScreen(Point(1, 2));
    EXPECT_EQ(edit->ScreenToClient(screen), Point(1, 2));
    // Measured from the form's client origin, so the place of the window on the screen drops out:
    // the edit's left of 10 plus the point's 1 gives 11.
    EXPECT_EQ(screen.X - form_->ClientToScreen(Point(0, 0)).X, 11);
}

TEST_F(ControlTest, RecreatedPeerKeepsEveryProperty)
{
    auto* combo = Add<TComboBox>(form_, "combo");
    combo->Items()->Add("甲");
    combo->Items()->Add("乙");
    combo->SetItemIndex(1);
    combo->SetBounds(5, 6, 120, 21);
    // Watches the first widget, so the test can tell a real replacement from a change made in
    // place.
    QPointer<QWidget> old = combo->Peer();
    // Changing the style builds a new peer. Bounds, items and selection must be carried over from
    // the model, since the old widget is destroyed.
    combo->SetStyle(csDropDownList);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(combo->Peer()->geometry(), QRect(5, 6, 120, 21));
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "乙");
}

TEST_F(ControlTest, FromPeerFindsTheControlOfInnerWidgets)
{
    auto* combo = Add<TComboBox>(form_, "combo");
    QWidget* peer = combo->Peer();
    ASSERT_FALSE(peer->findChildren<QWidget*>().isEmpty());
    // The widget passed in is a child that the combo box made for itself, so the lookup has to
    // climb to the peer that belongs to a control.
    EXPECT_EQ(TControl::FromPeer(peer->findChildren<QWidget*>().front()), combo);
    EXPECT_EQ(TControl::FromPeer(nullptr), nullptr);
}

} // namespace

namespace {

// A mouse handler that frees its form (and with it the control and the peer widget under the
// mouse) ends the event: nothing more reaches the freed control or widget.
TEST_F(ControlTest, AMouseHandlerThatFreesTheFormEndsTheEvent)
{
    enum class Handler { Down, Up, Click, DblClick };
    const struct {
        const char* name;
        Handler handler;
    } cases[] = {{"mouse down", Handler::Down},
                 {"mouse up", Handler::Up},
                 {"click", Handler::Click},
                 {"double click", Handler::DblClick}};
    // One case for each handler, because each is called at a different point of the event
    // handling, and each must cope with the form vanishing there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case freed the form, so every case after the first needs a new one.
        if (!form_)
            form_ = Create<TForm>(nullptr);
        form_->Show();
        auto* label = Add<TLabel>(form_, "label");
        label->SetBounds(10, 10, 60, 20);
        const auto freeForm = [this] { form_->Free(); };
        switch (c.handler) {
        case Handler::Down:
            label->OnMouseDown = TMouseEvent([&](TObject*, TMouseButton, TShiftState, int, int) { freeForm(); });
            break;
        case Handler::Up:
            label->OnMouseUp = TMouseEvent([&](TObject*, TMouseButton, TShiftState, int, int) { freeForm(); });
            break;
        case Handler::Click: label->OnClick = TNotifyEvent([&](TObject*) { freeForm(); }); break;
        case Handler::DblClick: label->OnDblClick = TNotifyEvent([&](TObject*) { freeForm(); }); break;
        }
        // A user's double click, sent only while the widget is still there.
        const QPointer<QWidget> peer = label->Peer();
        const QPoint at(3, 4);
        // The order matters: the down handler frees the form on the first event, while the double
        // click handler needs the third, so the first two must leave the widget alive.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            if (!peer)
                break;
            // Qt reports the buttons still held after the event, so a release of the only button
            // carries none.
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, at, peer->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            // sendEvent runs the handlers before it returns, so the peer may be gone afterwards;
            // the QPointer is checked again before the next event.
            QApplication::sendEvent(peer, &event);
        }
        // A null form shows that the handler really ran; otherwise the case would pass without
        // testing anything.
        EXPECT_TRUE(form_.isNull());
    }
}

} // namespace
