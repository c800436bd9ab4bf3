// The events table: for each control, what a change in code or a user action fires, by the
// original platform's rules. Each row makes a control on a shown, active form, prepares it,
// then records every notify event (OnClick, OnChange, OnSelect, OnEnter, ...) while the action
// runs. A click on a control that takes the focus enters it first, as on the platform. Rows of
// the other standard controls go in the same table.
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "common/EventsTable.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kv;

namespace {

using test::EventRow;
using test::doing;
using test::makeOn;
using test::plain;
using test::prepared;

// User actions on a control's peer.
void userClick(TControl& control) { QTest::mouseClick(control.Peer(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4)); }
// As the system delivers a double click: press, release, double click, release.
void userDoubleClick(TControl& control)
{
    // Built by hand so that the peer sees this exact order. The first press and release already
    // count as a click, which is why a label reports OnClick before OnDblClick.
    QWidget* peer = control.Peer();
    const QPoint at(4, 4);
    QTest::mousePress(peer, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(peer, Qt::LeftButton, Qt::NoModifier, at);
    // The button appears twice: as the one that caused the event and as the one held down while it
    // arrives.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, peer->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    // sendEvent delivers before it returns, so an event on the stack is enough.
    QApplication::sendEvent(peer, &doubleClick);
    QTest::mouseRelease(peer, Qt::LeftButton, Qt::NoModifier, at);
}
// Keys go to whatever widget has the focus, not to the control of the row, so a row that types
// must set the focus while it prepares.
void userType(const char* text) { QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(text)); }
void userKey(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

// Three items, so that the rows can select index 1 or 2 and still have neighbours.
void fillItems(TStrings& items)
{
    items.Add("甲");
    items.Add("乙");
    items.Add("丙");
}

void userPickListItem(TCustomListBox& list, int row)
{
    // The cast relies on a list box having a QListWidget as its peer.
    auto* widget = static_cast<QListWidget*>(list.Peer());
    // The item's rectangle is in viewport coordinates, so the click must go to the viewport; sent
    // to the list itself it would be off by the frame.
    const QRect rect = widget->visualItemRect(widget->item(row));
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

// Built at the first call and kept for the whole run. A row holds its name, a function that makes
// and prepares the control, the action, and the events expected in order. One combo row adds a
// further list, the events that get no handler.
const std::vector<EventRow>& Rows()
{
    // What happens while a row prepares is not recorded. An edit focused beforehand therefore
    // reports just OnClick for a click, while an unfocused check box reports OnEnter first. An
    // empty list is a real expectation: setting a text that is already there must fire nothing.
    // Two typed characters give two OnChange, one for each key.
    static const std::vector<EventRow> rows = {
        // ---- TEdit
        {"EditTextSetInCode", plain<TEdit>(), doing<TEdit>([](TEdit& e) { e.SetText("甲"); }), {"OnChange"}},
        {"EditTextSetThroughTheBaseClass", plain<TEdit>(), [](TControl& c) { c.SetText("甲"); }, {"OnChange"}},
        {"MemoTextSetThroughTheBaseClass", plain<TMemo>(), [](TControl& c) { c.SetText("甲"); }, {"OnChange"}},
        {"EditSameTextSetInCode", prepared<TEdit>([](TEdit& e) { e.SetText("甲"); }),
         doing<TEdit>([](TEdit& e) { e.SetText("甲"); }), {}},
        {"EditCharCaseChangesText", prepared<TEdit>([](TEdit& e) { e.SetText("ab"); }),
         doing<TEdit>([](TEdit& e) { e.SetCharCase(ecUpperCase); }), {"OnChange"}},
        {"EditReadOnlySet", plain<TEdit>(), doing<TEdit>([](TEdit& e) { e.SetReadOnly(true); }), {}},
        {"EditUserTypes", prepared<TEdit>([](TEdit& e) { e.SetFocus(); }), [](TControl&) { userType("ab"); },
         {"OnChange", "OnChange"}},
        {"EditUserClicks", prepared<TEdit>([](TEdit& e) { e.SetFocus(); }), userClick, {"OnClick"}},
        {"EditFocusedInCode", plain<TEdit>(), doing<TEdit>([](TEdit& e) { e.SetFocus(); }), {"OnEnter"}},
        {"EditLosesFocus",
         [](TForm& form) {
             // Made first so that it becomes Controls(0), which the action then focuses. Events
             // are recorded for the returned control, so the OnEnter of this one does not appear.
             makeOn<TEdit>(form, 40);
             auto* edit = makeOn<TEdit>(form);
             // Focused before recording starts, otherwise OnEnter would stand before the expected
             // OnExit.
             edit->SetFocus();
             return edit;
         },
         [](TControl& control) { static_cast<TWinControl*>(control.Parent()->Controls(0))->SetFocus(); }, {"OnExit"}},
        {"EditTabPressed",
         [](TForm& form) {
             // The order is the reverse of the row above: Tab moves forward, so the edit under
             // test has to come before the one that receives the focus.
             auto* edit = makeOn<TEdit>(form);
             makeOn<TEdit>(form, 40);
             edit->SetFocus();
             return edit;
         },
         [](TControl&) { userKey(Qt::Key_Tab); }, {"OnExit"}},

        // ---- TMemo
        {"MemoTextSetInCode", plain<TMemo>(), doing<TMemo>([](TMemo& m) { m.SetText("一\r\n二"); }), {"OnChange"}},
        {"MemoLineAddedInCode", plain<TMemo>(), doing<TMemo>([](TMemo& m) { m.Lines()->Add("一"); }), {"OnChange"}},
        {"MemoLinesAddedInOneUpdate", plain<TMemo>(),
         doing<TMemo>([](TMemo& m) {
             // The bracket joins both additions into a single change, so one OnChange is expected
             // where two separate calls would each fire.
             m.Lines()->BeginUpdate();
             m.Lines()->Add("一");
             m.Lines()->Add("二");
             m.Lines()->EndUpdate();
         }),
         {"OnChange"}},
        {"MemoUserTypes", prepared<TMemo>([](TMemo& m) { m.SetFocus(); }), [](TControl&) { userType("ab"); },
         {"OnChange", "OnChange"}},

        // ---- TComboBox
        {"ComboItemIndexSetInCode", prepared<TComboBox>([](TComboBox& c) { fillItems(*c.Items()); }),
         doing<TComboBox>([](TComboBox& c) { c.SetItemIndex(2); }), {}},
        {"ComboListItemIndexSetInCode",
         prepared<TComboBox>([](TComboBox& c) {
             // Choosing an item in code is silent in this style too, not just in the editable one
             // of the row above.
             c.SetStyle(csDropDownList);
             fillItems(*c.Items());
         }),
         doing<TComboBox>([](TComboBox& c) { c.SetItemIndex(1); }), {}},
        {"ComboTextSetInCode", prepared<TComboBox>([](TComboBox& c) { fillItems(*c.Items()); }),
         doing<TComboBox>([](TComboBox& c) { c.SetText("自由文字"); }), {}},
        {"ComboItemsChangedInCode", plain<TComboBox>(), doing<TComboBox>([](TComboBox& c) { fillItems(*c.Items()); }),
         {}},
        {"ComboUserPicksWithOnSelect",
         prepared<TComboBox>([](TComboBox& c) {
             c.SetStyle(csDropDownList);
             fillItems(*c.Items());
             // Starting at index 0 gives the Down key a next item to move to. Setting the index
             // and the focus belongs to the preparation, so neither adds an event.
             c.SetItemIndex(0);
             c.SetFocus();
         }),
         [](TControl&) { userKey(Qt::Key_Down); }, {"OnClick", "OnSelect"}},
        {"ComboUserPicksWithoutOnSelect",
         prepared<TComboBox>([](TComboBox& c) {
             // Prepared exactly like the row above; the one difference is that OnSelect has no
             // handler. The pick then reports OnChange in its place, so a combo fires one or the
             // other after OnClick, not both.
             c.SetStyle(csDropDownList);
             fillItems(*c.Items());
             c.SetItemIndex(0);
             c.SetFocus();
         }),
         [](TControl&) { userKey(Qt::Key_Down); }, {"OnClick", "OnChange"}, {"OnSelect"}},
        {"ComboUserTypes", prepared<TComboBox>([](TComboBox& c) { c.SetFocus(); }), [](TControl&) { userType("ab"); },
         {"OnChange", "OnChange"}},

        // ---- TListBox
        {"ListItemIndexSetInCode", prepared<TListBox>([](TListBox& l) { fillItems(*l.Items()); }),
         doing<TListBox>([](TListBox& l) { l.SetItemIndex(1); }), {}},
        {"ListSelectedSetInCode",
         prepared<TListBox>([](TListBox& l) {
             // Multiple selection must be on before the action, because in a single-selection list
             // SetSelected would move the item index instead.
             l.SetMultiSelect(true);
             fillItems(*l.Items());
         }),
         doing<TListBox>([](TListBox& l) { l.SetSelected(2, true); }), {}},
        {"ListUserPicks", prepared<TListBox>([](TListBox& l) { fillItems(*l.Items()); }),
         doing<TListBox>([](TListBox& l) { userPickListItem(l, 1); }), {"OnEnter", "OnClick"}},

        // ---- TCheckBox
        {"CheckBoxCheckedInCode", plain<TCheckBox>(), doing<TCheckBox>([](TCheckBox& c) { c.SetChecked(true); }),
         {"OnClick"}},
        {"CheckBoxCheckedAgainInCode", prepared<TCheckBox>([](TCheckBox& c) { c.SetChecked(true); }),
         doing<TCheckBox>([](TCheckBox& c) { c.SetChecked(true); }), {}},
        {"CheckBoxUncheckedInCode", prepared<TCheckBox>([](TCheckBox& c) { c.SetChecked(true); }),
         doing<TCheckBox>([](TCheckBox& c) { c.SetChecked(false); }), {"OnClick"}},
        {"CheckBoxGrayedInCode", plain<TCheckBox>(), doing<TCheckBox>([](TCheckBox& c) { c.SetState(cbGrayed); }),
         {"OnClick"}},
        {"CheckBoxCaptionSet", plain<TCheckBox>(), doing<TCheckBox>([](TCheckBox& c) { c.SetText("含报废"); }), {}},
        {"CheckBoxUserClicks", plain<TCheckBox>(), userClick, {"OnEnter", "OnClick"}},
        {"CheckBoxUserPressesSpace", prepared<TCheckBox>([](TCheckBox& c) { c.SetFocus(); }),
         [](TControl&) { userKey(Qt::Key_Space); }, {"OnClick"}},

        // ---- TRadioButton
        {"RadioCheckedInCode", plain<TRadioButton>(),
         doing<TRadioButton>([](TRadioButton& r) { r.SetChecked(true); }), {"OnClick"}},
        {"RadioUncheckedInCode", prepared<TRadioButton>([](TRadioButton& r) { r.SetChecked(true); }),
         doing<TRadioButton>([](TRadioButton& r) { r.SetChecked(false); }), {}},
        {"RadioUncheckedBySibling",
         [](TForm& form) {
             // The sibling is made first to become Controls(0), which the action checks. Its own
             // OnClick is not listed, as the row watches the returned button, and being unchecked
             // fires nothing there.
             makeOn<TRadioButton>(form, 40);
             auto* radio = makeOn<TRadioButton>(form);
             // Must be checked beforehand, or the sibling would have nothing to uncheck.
             radio->SetChecked(true);
             return radio;
         },
         [](TControl& control) { static_cast<TRadioButton*>(control.Parent()->Controls(0))->SetChecked(true); }, {}},
        {"RadioUserClicksUnchecked", plain<TRadioButton>(), userClick, {"OnEnter", "OnClick"}},
        {"RadioUserClicksChecked", prepared<TRadioButton>([](TRadioButton& r) { r.SetChecked(true); }), userClick,
         {"OnEnter"}},
        {"RadioUserDoubleClicks", prepared<TRadioButton>([](TRadioButton& r) { r.SetChecked(true); }),
         userDoubleClick, {"OnEnter", "OnDblClick"}},

        // ---- TButton
        {"ButtonClickInCode", plain<TButton>(), doing<TButton>([](TButton& b) { b.Click(); }), {"OnClick"}},
        {"ButtonUserClicks", plain<TButton>(), userClick, {"OnEnter", "OnClick"}},
        {"ButtonCaptionSet", plain<TButton>(), doing<TButton>([](TButton& b) { b.SetText("确定"); }), {}},
        {"DefaultButtonAnswersEnter",
         [](TForm& form) {
             // The button is the control being watched, while the edit holds the focus and
             // receives the key. Only OnClick is expected: Enter clicks the default button without
             // moving the focus to it, so there is no OnEnter.
             auto* button = makeOn<TButton>(form);
             button->SetDefault(true);
             makeOn<TEdit>(form, 40)->SetFocus();
             return button;
         },
         [](TControl&) { userKey(Qt::Key_Return); }, {"OnClick"}},
        {"CancelButtonAnswersEscape",
         [](TForm& form) {
             // The same arrangement for Escape, which goes to the button marked as cancel and not
             // to the default one.
             auto* button = makeOn<TButton>(form);
             button->SetCancel(true);
             // Focus has to be on another control, so that the key reaches the button by way of
             // the form.
             makeOn<TEdit>(form, 40)->SetFocus();
             return button;
         },
         [](TControl&) { userKey(Qt::Key_Escape); }, {"OnClick"}},

        // ---- TLabel and TGroupBox
        {"LabelCaptionSet", plain<TLabel>(), doing<TLabel>([](TLabel& l) { l.SetCaption("标签"); }), {}},
        {"LabelUserClicks", prepared<TLabel>([](TLabel& l) { l.SetCaption("标签"); }), userClick, {"OnClick"}},
        {"LabelUserDoubleClicks", prepared<TLabel>([](TLabel& l) { l.SetCaption("标签"); }), userDoubleClick,
         {"OnClick", "OnDblClick"}},
        {"GroupBoxCaptionSet", plain<TGroupBox>(), doing<TGroupBox>([](TGroupBox& g) { g.SetText("分组"); }), {}},
        {"GroupBoxUserClicks", plain<TGroupBox>(), userClick, {"OnClick"}},
    };
    return rows;
}

// A type of its own gives the table its suite name; the behaviour comes from the shared fixture.
class EventsTable : public test::EventsTableFixture {};

TEST_P(EventsTable, FiresWhatThePlatformFires)
{
    // Makes the control, runs the action and compares the events for the row given by the
    // parameter.
    RunRow();
}

// The row names become test names, so they must be unique and hold just letters, digits and
// underscores, or googletest refuses them at start.
INSTANTIATE_TEST_SUITE_P(StandardControls, EventsTable, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
