// The labelled edit family: the placing formulas, the companions made with each control, their
// place beside it, following its parent, enabled and visible state, their removal, and the
// lookup button's click (OnDialog or the lookup request to the owner form).
#include "EditFixture.h"

#include "controls/GSpdBtn.h"
#include "controls/KvcEdit.h"
#include "platform/ui/TypInfo.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QTest>

#include <functional>
#include <string>

namespace kvedits {
namespace {

using namespace kv;

// One row for the placing formula: the edit's rectangle, the label's own width and height, and the
// wanted top left corner of the label.
struct PlaceCase {
    const char* name;
    TRect control;
    int width;
    int height;
    TLabelPosition position;
    int spacing;
    TPoint want;
};

TEST(EditLabelPlace, EachPosition)
{
    // For the first row, x = 100 - 4 - 52 = 44 and y = 8 + (21 - 13) / 2 = 12. On the right x is
    // 185 + 4 = 189, above y is 30 - 13 - 4 = 13 and below it is 8 + 21 + 4 = 33. The rows without
    // clamping go negative, such as 5 - 13 - 4 = -12. With the taller label (10 - 13) / 2 is -1,
    // giving 19, where rounding down would give 18.
    const PlaceCase cases[] = {
        {"left, centred on the edit", Bounds(100, 8, 85, 21), 52, 13, lpLeft, 4, {44, 12}},
        {"right, centred on the edit", Bounds(100, 8, 85, 21), 52, 13, lpRight, 4, {189, 12}},
        {"above at the left edge", Bounds(100, 30, 85, 21), 52, 13, lpAbove, 4, {100, 13}},
        {"above, not clamped", Bounds(100, 5, 85, 21), 52, 13, lpAbove, 4, {100, -12}},
        {"below at the left edge", Bounds(100, 8, 85, 21), 52, 13, lpBelow, 4, {100, 33}},
        {"left, not clamped", Bounds(20, 8, 85, 21), 52, 13, lpLeft, 4, {-36, 12}},
        {"taller label: half truncated toward zero", Bounds(10, 20, 50, 10), 30, 13, lpLeft, 0, {-20, 19}},
        {"spacing 0", Bounds(100, 8, 85, 21), 52, 13, lpRight, 0, {185, 12}},
    };
    for (const PlaceCase& c : cases) {
        // A failed EXPECT does not end the loop, so the trace is what tells which row it came
        // from.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditLabelPlace(c.control, c.width, c.height, c.position, c.spacing), c.want);
    }
}

TEST(EditButtonBounds, SquareAsTallAsTheControlBesideIt)
{
    // The button's left is the control's right edge plus the spacing, 100 + 85 + 2 = 187, and its
    // side is the control's height, 21.
    EXPECT_EQ(EditButtonBounds(Bounds(100, 8, 85, 21), 2), Bounds(187, 8, 21, 21));
    EXPECT_EQ(EditButtonBounds(Bounds(0, 40, 60, 24), 0), Bounds(60, 40, 24, 24));
    // A negative spacing is allowed and lets the button overlap the control: 10 + 50 - 3 = 57.
    EXPECT_EQ(EditButtonBounds(Bounds(10, 0, 50, 20), -3), Bounds(57, 0, 20, 20));
}

// ---- the family, one row per class ------------------------------------------------------------

struct Member {
    // Compared with the class name of the object made, besides naming the row in failures.
    const char* name;
    std::function<TWinControl*(TComponent*)> make;
    bool hasButton;
};

// Returns the common base pointer, so that one table can hold the makers of unrelated control
// classes.
template <typename T>
TWinControl* Make(TComponent* owner)
{
    return Create<T>(owner);
}

// A new member of the family joins the shared tests by a row here. hasButton decides which button
// checks run and how many controls must vanish with it.
const Member kMembers[] = {
    {"TKvEdit", Make<TKvEdit>, false},
    {"TKvBtnEdit", Make<TKvBtnEdit>, true},
    {"TKvDBEdit", Make<TKvDBEdit>, false},
    {"TKvBtnDBEdit", Make<TKvBtnDBEdit>, true},
    {"TKvComboBox", Make<TKvComboBox>, false},
};

// Finds the companions by component name among those the control owns, so the tests need only a
// TWinControl. The result is null when the companion does not exist or was freed, because
// qobject_cast passes null through.
TLabel* LabelOf(TWinControl* control) { return qobject_cast<TLabel*>(control->FindComponent("EditLabel")); }
TGSpeedButton* ButtonOf(TWinControl* control)
{
    return qobject_cast<TGSpeedButton*>(control->FindComponent("F2Button"));
}

using LabelledEditFamily = FormTest;

TEST_F(LabelledEditFamily, CompanionsAreMadeWithTheControl)
{
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        // No parent is set in this test: label and button have to exist from construction on.
        TWinControl* control = m.make(form);
        EXPECT_EQ(ClassName(control), m.name);
        TLabel* label = LabelOf(control);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Owner(), control);
        EXPECT_EQ(label->FocusControl(), control);
        EXPECT_EQ(label->Caption(), "");
        EXPECT_EQ(GetPropValue(control, "Caption"), "");
        EXPECT_EQ(GetPropValue(control, "LabelPosition"), "lpLeft");
        EXPECT_EQ(GetOrdProp(control, "LabelSpacing"), 4);
        TGSpeedButton* button = ButtonOf(control);
        // Checks both directions: a button missing from a button class fails, and so does one on a
        // class that should have none.
        EXPECT_EQ(button != nullptr, m.hasButton);
        if (button) {
            EXPECT_EQ(button->Owner(), control);
            EXPECT_TRUE(button->Flat());
            EXPECT_EQ(button->GlyphIndex(), 8);
            EXPECT_EQ(GetOrdProp(control, "GlyphIndex"), 8);
            EXPECT_EQ(GetOrdProp(control, "ButtonSpacing"), 2);
            EXPECT_EQ(PropType(control, "OnDialog"), tkMethod);
        }
    }
    EXPECT_TRUE(dialogs->Messages.empty());
}

TEST_F(LabelledEditFamily, CaptionIsTheLabelsAndPlacesIt)
{
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        TWinControl* control = m.make(form);
        control->SetParent(form);
        control->SetBounds(150, 40, 85, 21);
        // The caption comes after the bounds, so the label changes size when the control no longer
        // moves. It has to be placed again for its right end to stay 4 pixels from the control.
        SetPropValue(control, "Caption", "每页打印行数");
        TLabel* label = LabelOf(control);
        EXPECT_EQ(label->Caption(), "每页打印行数");
        EXPECT_EQ(GetPropValue(control, "Caption"), "每页打印行数");
        // The width depends on the font, so the position is checked against the label's real size.
        // An empty label would make that check meaningless.
        ASSERT_GT(label->Width(), 0);
        // Read back from the control, so the check also holds for one that settles on a height
        // other than 21.
        const TRect bounds = control->BoundsRect();
        EXPECT_EQ(label->Left() + label->Width() + 4, bounds.Left);
        EXPECT_EQ(label->Top(), bounds.Top + (bounds.Height() - label->Height()) / 2);
    }
}

TEST_F(LabelledEditFamily, CompanionsTakeTheParentAndFollowTheBounds)
{
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        TWinControl* control = m.make(form);
        TLabel* label = LabelOf(control);
        TGSpeedButton* button = ButtonOf(control);
        // Before the control has a parent the label has none either; both companions take it over
        // in SetParent.
        EXPECT_EQ(label->Parent(), nullptr);
        control->SetParent(form);
        EXPECT_EQ(label->Parent(), form);
        if (button) {
            EXPECT_EQ(button->Parent(), form);
        }

        // Fixes the label at 52 by 13, so that the expected numbers do not depend on the font. Its
        // position 0, 0 is overwritten when the control moves.
        label->SetAutoSize(false);
        label->SetBounds(0, 0, 52, 13);
        control->SetBounds(100, 8, 85, 21);
        const TRect bounds = control->BoundsRect();
        const TPoint place = EditLabelPlace(bounds, 52, 13, lpLeft, 4);
        EXPECT_EQ(label->BoundsRect(), Bounds(place.X, place.Y, 52, 13));
        if (button) {
            EXPECT_EQ(button->BoundsRect(), EditButtonBounds(bounds, 2));
        }

        // Moving only the left edge must carry the companions too: the label goes to 200 - 52 - 4
        // = 144.
        control->SetLeft(200);
        EXPECT_EQ(label->Left(), 200 - 52 - 4);
        if (button) {
            EXPECT_EQ(button->Left(), 200 + control->Width() + 2);
        }
    }
}

TEST_F(LabelledEditFamily, LabelPositionsOnARealEdit)
{
    TKvEdit* edit = Create<TKvEdit>(form);
    edit->SetParent(form);
    edit->EditLabel()->SetAutoSize(false);
    edit->EditLabel()->SetBounds(0, 0, 52, 13);
    edit->SetBounds(100, 8, 85, 21);
    EXPECT_EQ(edit->EditLabel()->Left(), 44);
    EXPECT_EQ(edit->EditLabel()->Top(), 12);

    // Near the top edge the label above lands at 5 - 13 - 4 = -12, outside the form, and is left
    // there. Its size must not change with the position.
    edit->SetTop(5);
    SetPropValue(edit, "LabelPosition", "lpAbove");
    EXPECT_EQ(edit->EditLabel()->Left(), 100);
    EXPECT_EQ(edit->EditLabel()->Top(), -12);
    EXPECT_EQ(edit->EditLabel()->Width(), 52);
    EXPECT_EQ(edit->EditLabel()->Height(), 13);

    edit->SetLabelPosition(lpBelow);
    EXPECT_EQ(edit->EditLabel()->Top(), 5 + edit->Height() + 4);
    // A new spacing moves the label at once, and the next change of position keeps it: 100 + 85 +
    // 10 = 195 on the right.
    edit->SetLabelSpacing(10);
    EXPECT_EQ(edit->EditLabel()->Top(), 5 + edit->Height() + 10);
    edit->SetLabelPosition(lpRight);
    EXPECT_EQ(edit->EditLabel()->Left(), 100 + 85 + 10);
}

TEST_F(LabelledEditFamily, NegativeLabelSpacingIsIgnored)
{
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        TWinControl* control = m.make(form);
        control->SetParent(form);
        control->SetBounds(100, 8, 85, 21);
        SetOrdProp(control, "LabelSpacing", 6);
        // The place with spacing 6 is the reference for both checks that follow, which spares the
        // test from knowing the label's width.
        const int left = LabelOf(control)->Left();
        SetOrdProp(control, "LabelSpacing", -1);
        // A negative value is refused, not turned into 0: the earlier 6 stays and the label does
        // not move.
        EXPECT_EQ(GetOrdProp(control, "LabelSpacing"), 6);
        EXPECT_EQ(LabelOf(control)->Left(), left);
        SetOrdProp(control, "LabelSpacing", 0);
        EXPECT_EQ(GetOrdProp(control, "LabelSpacing"), 0);
        // Zero is valid and brings the label 6 pixels closer to the control.
        EXPECT_EQ(LabelOf(control)->Left(), left + 6);
    }
}

TEST_F(LabelledEditFamily, DisabledOrHiddenControlTakesItsCompanionsAlong)
{
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        TWinControl* control = m.make(form);
        control->SetParent(form);
        TLabel* label = LabelOf(control);
        TGSpeedButton* button = ButtonOf(control);

        control->SetEnabled(false);
        EXPECT_FALSE(label->Enabled());
        if (button) {
            EXPECT_FALSE(button->Enabled());
        }
        // Hidden while still disabled, so the two states add up; both are then restored and must
        // reach the companions separately.
        control->SetVisible(false);
        EXPECT_FALSE(label->Visible());
        if (button) {
            EXPECT_FALSE(button->Visible());
        }

        control->SetEnabled(true);
        control->SetVisible(true);
        EXPECT_TRUE(label->Enabled());
        EXPECT_TRUE(label->Visible());
        if (button) {
            EXPECT_TRUE(button->Enabled());
            EXPECT_TRUE(button->Visible());
        }
    }
}

TEST_F(LabelledEditFamily, CompanionFreedFirstIsForgotten)
{
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        TWinControl* control = m.make(form);
        control->SetParent(form);
        SetPropValue(control, "Caption", "品号");
        // The label can be destroyed before its control. The control has to forget it, or every
        // later call here would use a dead pointer.
        delete LabelOf(control);
        // The caption lives in the label, so without one it reads as empty, and setting it again
        // has nowhere to go.
        EXPECT_EQ(GetPropValue(control, "Caption"), "");
        SetPropValue(control, "Caption", "工单");
        EXPECT_EQ(GetPropValue(control, "Caption"), "");
        // Bounds, enabled and visible state are all passed on to the companions, so each of these
        // calls has to cope with the missing label.
        control->SetBounds(10, 10, 80, 21);
        control->SetEnabled(false);
        control->SetVisible(false);

        if (m.hasButton) {
            SetPropValue(control, "ButtonHint", "开窗");
            delete ButtonOf(control);
            EXPECT_EQ(GetPropValue(control, "ButtonHint"), "");
            SetPropValue(control, "ButtonHint", "开窗");
            EXPECT_EQ(GetPropValue(control, "ButtonHint"), "");
            SetOrdProp(control, "GlyphIndex", 9);
            // Without its button the control reports the default picture 8, and the 9 just set is
            // dropped.
            EXPECT_EQ(GetOrdProp(control, "GlyphIndex"), 8);
            SetOrdProp(control, "ButtonSpacing", 5);
            control->SetBounds(20, 20, 80, 21);
        }
        // The control's own destruction must not free the companions a second time.
        delete control;
    }
}

TEST_F(LabelledEditFamily, FreeingTheControlFreesItsCompanions)
{
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.name);
        TWinControl* control = m.make(form);
        control->SetParent(form);
        // A QPointer turns null when its object is destroyed, so it can be tested after the
        // control is gone. For classes without a button it is null from the start.
        QPointer<TLabel> label = LabelOf(control);
        QPointer<TGSpeedButton> button = ButtonOf(control);
        const int before = form->ControlCount();
        delete control;
        EXPECT_TRUE(label.isNull());
        EXPECT_TRUE(button.isNull());
        // The form loses the control and its label, and the button where there is one, because the
        // companions are children of the form too.
        EXPECT_EQ(form->ControlCount(), before - (m.hasButton ? 3 : 2));
    }
}

TEST_F(LabelledEditFamily, LabelAcceleratorFocusesTheControl)
{
    TEdit* other = Create<TEdit>(form);
    other->SetParent(form);
    TKvEdit* edit = Create<TKvEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(100, 40, 85, 21);
    // The & makes N the label's accelerator, which hands the focus to the label's focus control.
    edit->SetCaption("品号(&N)");
    ShowForm();
    // The focus starts elsewhere, so that finding it in the edit proves that the key moved it.
    other->SetFocus();
    ASSERT_TRUE(other->Focused());
    QTest::keyClick(form->Peer(), Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(edit->Focused());
}

// ---- the button variants ----------------------------------------------------------------------

struct ButtonMember {
    const char* name;
    std::function<TWinControl*(TComponent*)> make;
};

// The subset of the family with a button, for tests that use properties the other classes lack.
const ButtonMember kButtonMembers[] = {
    {"TKvBtnEdit", Make<TKvBtnEdit>},
    {"TKvBtnDBEdit", Make<TKvBtnDBEdit>},
};

class LookupButton : public FormTest {
protected:
    /// One edit of each button variant on the form, one under the other.
    std::vector<TWinControl*> AddButtonEdits()
    {
        std::vector<TWinControl*> edits;
        for (const ButtonMember& m : kButtonMembers) {
            edits.push_back(m.make(form));
            edits.back()->SetParent(form);
            // The size is read after the push, so the tops are 40 and 80 and the edits do not
            // overlap.
            edits.back()->SetBounds(100, 40 * static_cast<int>(edits.size()), 85, 21);
        }
        return edits;
    }
};

TEST_F(LookupButton, SpacingGlyphAndHintReachTheButton)
{
    for (const ButtonMember& m : kButtonMembers) {
        SCOPED_TRACE(m.name);
        TWinControl* edit = m.make(form);
        edit->SetParent(form);
        edit->SetBounds(100, 8, 85, 21);
        TGSpeedButton* button = ButtonOf(edit);
        EXPECT_EQ(button->BoundsRect(), Bounds(187, 8, 21, 21));
        // The button moves as soon as the spacing changes: 100 + 85 + 6 = 191.
        SetOrdProp(edit, "ButtonSpacing", 6);
        EXPECT_EQ(button->BoundsRect(), Bounds(191, 8, 21, 21));
        // Unlike the label's spacing, the button's may be negative: 100 + 85 - 2 = 183, two pixels
        // into the edit.
        SetOrdProp(edit, "ButtonSpacing", -2);
        EXPECT_EQ(button->Left(), 183);

        SetOrdProp(edit, "GlyphIndex", 9);
        EXPECT_EQ(button->GlyphIndex(), 9);
        EXPECT_EQ(GetOrdProp(edit, "GlyphIndex"), 9);

        SetPropValue(edit, "ButtonHint", "开窗查询");
        EXPECT_EQ(button->Hint(), "开窗查询");
        EXPECT_EQ(GetPropValue(edit, "ButtonHint"), "开窗查询");
    }
    EXPECT_TRUE(dialogs->Messages.empty());
}

TEST_F(LookupButton, OnDialogReplacesTheLookupRequest)
{
    TEdit* other = Create<TEdit>(form);
    other->SetParent(form);
    const std::vector<TWinControl*> edits = AddButtonEdits();
    ShowForm();
    for (TWinControl* edit : edits) {
        SCOPED_TRACE(ClassName(edit));
        // Puts the focus outside the edit, so that the last check can show that a click with
        // OnDialog set does not move it.
        other->SetFocus();
        std::vector<TObject*> senders;
        SetMethodProp(edit, "OnDialog", TNotifyEvent([&](TObject* sender) { senders.push_back(sender); }));
        ButtonOf(edit)->Click();
        ASSERT_EQ(senders.size(), 1u);
        // The handler gets the edit as sender, although the click came from the button.
        EXPECT_EQ(senders[0], edit);
        EXPECT_TRUE(form->Requests.empty());
        EXPECT_TRUE(other->Focused());
    }
}

TEST_F(LookupButton, ClickFocusesTheEditAndSendsTheOwnerFormTheLookupRequest)
{
    TEdit* other = Create<TEdit>(form);
    other->SetParent(form);
    const std::vector<TWinControl*> edits = AddButtonEdits();
    ShowForm();
    for (TWinControl* edit : edits) {
        SCOPED_TRACE(ClassName(edit));
        // Each edit must send exactly one request of its own, so those of the previous edit are
        // removed first.
        form->Requests.clear();
        other->SetFocus();
        ButtonOf(edit)->Click();
        ASSERT_EQ(form->Requests.size(), 1u);
        EXPECT_EQ(form->Requests[0].WParam, 0u);
        EXPECT_EQ(form->Requests[0].Control, edit);
        // The form recorded this while handling the message, so the focus had moved to the edit
        // before the request was sent, not after.
        EXPECT_EQ(form->Requests[0].Focused, edit);
        EXPECT_TRUE(edit->Focused());
    }
}

TEST_F(LookupButton, EditThatCannotTakeTheFocusSendsNothing)
{
    TKvBtnEdit* edit = Create<TKvBtnEdit>(form);
    edit->SetParent(form);
    ShowForm();
    edit->SetEnabled(false);
    edit->F2Button()->Click();
    // Enabled again before it is hidden, so that the second click tests visibility alone.
    edit->SetEnabled(true);
    edit->SetVisible(false);
    edit->F2Button()->Click();
    EXPECT_TRUE(form->Requests.empty());

    // Owned by the shown form but without a parent, so it has no place on it and cannot take the
    // focus. Having an owner form is not enough for a request.
    TKvBtnEdit* loose = Create<TKvBtnEdit>(form);
    loose->F2Button()->Click();
    EXPECT_TRUE(form->Requests.empty());
}

TEST_F(LookupButton, RequestGoesToTheFormThatOwnsTheEdit)
{
    // The owner differs from the parent here: the edit sits on the shown form but belongs to this
    // one, which is never shown.
    TLookupForm* owner = Create<TLookupForm>(nullptr);
    TKvBtnEdit* edit = Create<TKvBtnEdit>(owner);
    edit->SetParent(form);
    ShowForm();
    edit->F2Button()->Click();
    // The form the edit sits on gets nothing, so the request follows ownership and not the parent
    // chain.
    EXPECT_TRUE(form->Requests.empty());
    ASSERT_EQ(owner->Requests.size(), 1u);
    EXPECT_EQ(owner->Requests[0].Control, edit);
    delete edit;
    // This form has no owner to free it, so the test does.
    owner->Free();
}

} // namespace
} // namespace kvedits
