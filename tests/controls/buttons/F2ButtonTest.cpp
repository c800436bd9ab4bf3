// The lookup button: placing beside its edit, the refusal of a second button for one edit, and
// the click that asks the owning form for the edit's lookup window.
#include "ButtonFixtures.h"

#include "controls/F2Button.h"
#include "controls/KvProps.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TypInfo.h"

#include <gmock/gmock.h>

using namespace kv;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A button is tied to an edit through F2Control, which places it, guards against a second button
// and decides where a click sends its request. The tests read positions from the button's bounds,
// refusals from the fixture's Messages and requests from the recording form's UserMessages. A
// click runs OnClick first, then moves the focus to the edit and leaves a message holding the
// edit's pointer with the edit's form. Without an edit that can take the focus, the click ends
// after OnClick.
const char* const TwoButtons = "不能同时有两个 F2Button 指到同一个 Edit.";

class F2ButtonTest : public buttons::ControlsTest {
protected:
    // The default right edge is 100 + 85 = 185, from which the expected button positions are
    // counted.
    TEdit* AddEdit(int left = 100, int top = 8, int width = 85, int height = 21)
    {
        auto* edit = Add<TEdit>();
        edit->SetBounds(left, top, width, height);
        return edit;
    }
};

TEST_F(F2ButtonTest, ANewButtonIsFlatShowingTheLookupPicture)
{
    auto* button = Add<TF2Button>();
    EXPECT_TRUE(button->Flat());
    EXPECT_EQ(button->GlyphIndex(), 8);
    EXPECT_TRUE(button->GlyphLoaded());
    EXPECT_TRUE(button->AutoAlign());
    EXPECT_EQ(button->Gap(), 2);
    EXPECT_EQ(button->F2Control(), nullptr);
}

TEST_F(F2ButtonTest, TheButtonStandsSquareBesideItsEdit)
{
    auto* edit = AddEdit();
    auto* button = Add<TF2Button>();
    button->SetF2Control(edit);
    // The edit's right edge plus the gap gives 185 + 2 = 187. The button is as wide as the edit is
    // high, 21, so it ends at 208.
    EXPECT_EQ(button->BoundsRect(), (TRect{187, 8, 208, 29}));

    button->SetGap(6);
    EXPECT_EQ(button->Left(), 191);
    // The gap only places the button when it changes, AutoAlign whenever it is set.
    button->SetLeft(0);
    button->SetGap(6);
    // Setting the gap it already has leaves the button where the test moved it.
    EXPECT_EQ(button->Left(), 0);
    button->SetAutoAlign(true);
    EXPECT_EQ(button->Left(), 191);

    button->SetAutoAlign(false);
    edit->SetBounds(10, 40, 60, 25);
    button->SetF2Control(edit);
    // With AutoAlign off, neither moving the edit nor binding it again moves the button; otherwise
    // it would stand at 10 + 60 + 6 = 76.
    EXPECT_EQ(button->Left(), 191);
}

TEST_F(F2ButtonTest, ASecondButtonForTheSameEditIsRefused)
{
    // The edit and both buttons belong to a group box, not directly to the form, so the conflict
    // has to be found there as well.
    auto* panel = Add<TGroupBox>();
    auto* edit = new TEdit(panel);
    edit->SetParent(panel);
    auto* first = new TF2Button(panel);
    first->SetParent(panel);
    auto* second = new TF2Button(panel);
    second->SetParent(panel);
    first->SetF2Control(edit);

    second->SetF2Control(edit);
    EXPECT_THAT(Messages, ElementsAre(TwoButtons));
    // The refused button stays unbound and the first keeps its edit.
    EXPECT_EQ(second->F2Control(), nullptr);
    EXPECT_EQ(first->F2Control(), edit);

    // Binding the same button again is no conflict and shows nothing; unbinding always works.
    Messages.clear();
    first->SetF2Control(edit);
    EXPECT_THAT(Messages, IsEmpty());
    EXPECT_EQ(first->F2Control(), edit);
    first->SetF2Control(nullptr);
    second->SetF2Control(edit);
    EXPECT_EQ(second->F2Control(), edit);
    EXPECT_THAT(Messages, IsEmpty());
}

TEST_F(F2ButtonTest, TheBindingIsPublishedAndFollowsTheEditsLife)
{
    auto* edit = AddEdit();
    edit->SetName("edItem");
    auto* button = Add<TF2Button>();
    // The published property takes the edit by its component name, which is why the edit is named
    // first.
    SetPropValue(button, "F2Control", "edItem");
    EXPECT_EQ(button->F2Control(), edit);
    SetPropOrd(button, "Gap", 4);
    // Changing the gap by its published name places the button too: 185 + 4 = 189.
    EXPECT_EQ(button->Left(), 189);
    EXPECT_EQ(GetPropInfo(button, "Gap")->TypeName, "Byte");
    delete edit;
    // The button drops its pointer when the edit is destroyed, so no later click can reach a
    // deleted control.
    EXPECT_EQ(button->F2Control(), nullptr);
}

TEST_F(F2ButtonTest, AClickFocusesTheEditAndAsksItsFormForTheLookup)
{
    auto* edit = AddEdit();
    auto* button = Add<TF2Button>();
    button->SetF2Control(edit);
    std::vector<std::string> order;
    // The handler looks at the form's messages while it runs; an empty list proves that the
    // request had not arrived yet.
    button->OnClick = TNotifyEvent([&](TObject*) {
        order.push_back(form->UserMessages.empty() ? "OnClick first" : "OnClick after the request");
    });
    QTest::mouseClick(button->Peer(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_THAT(order, ElementsAre("OnClick first"));
    EXPECT_TRUE(edit->Focused());
    ASSERT_EQ(form->UserMessages.size(), 1u);
    EXPECT_EQ(form->UserMessages[0].Msg, 1034u);
    EXPECT_EQ(form->UserMessages[0].WParam, 0u);
    // LParam carries the edit's address as a TWinControl, so the receiver must cast it back to
    // that type.
    EXPECT_EQ(reinterpret_cast<TWinControl*>(form->UserMessages[0].LParam), edit);
}

TEST_F(F2ButtonTest, TheRequestGoesToTheFormOwningTheEdit)
{
    // The edit belongs to a panel owned by the form; the button sits on another form.
    auto* panel = Add<TGroupBox>();
    auto* edit = new TEdit(panel);
    edit->SetParent(panel);
    TFormPtr other(Create<buttons::TRecordingForm>(nullptr));
    auto* button = new TF2Button(other.get());
    button->SetParent(other.get());
    button->SetF2Control(edit);
    button->Click();
    // The message reaches the form at the top of the edit's owners, form to panel to edit,
    // although the button's own form is another one.
    ASSERT_EQ(form->UserMessages.size(), 1u);
    EXPECT_EQ(reinterpret_cast<TWinControl*>(form->UserMessages[0].LParam), edit);
}

TEST_F(F2ButtonTest, NoRequestWithoutAnEditThatTakesTheFocus)
{
    const struct Case {
        const char* name;
        bool bound, enabled, visible;
    } cases[] = {
        {"unbound", false, true, true},
        {"disabled edit", true, false, true},
        {"hidden edit", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case creates an edit, but the unbound one never ties it to the button.
        auto* edit = AddEdit();
        edit->SetEnabled(c.enabled);
        edit->SetVisible(c.visible);
        auto* button = Add<TF2Button>();
        int clicks = 0;
        button->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
        if (c.bound)
            button->SetF2Control(edit);
        button->Click();
        // OnClick runs in each case; what is missing is the request.
        EXPECT_EQ(clicks, 1);
        EXPECT_THAT(form->UserMessages, IsEmpty());
        delete button;
        delete edit;
    }
}

} // namespace
