// The order keys take on a form, by the original platform's rules. Dialog keys go to the form
// before any key event: Tab moves the focus, Enter and Escape click the default and the cancel
// button, unless the focused control wants the key itself. Other keys fire OnKeyDown (the form's
// preview first) and then OnKeyPress for their character; a key swallowed in OnKeyDown still
// types its character, which only OnKeyPress can stop.
#include "platform/ui/Forms.h"
#include "platform/ui/Mask.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

using namespace kv;

namespace {

// Which of the two dialog buttons the form has.
enum class Buttons { None, Default, Cancel };

// Who sets the key to 0 in OnKeyDown, or the character to #0 in OnKeyPress.
enum class By { Nobody, Form, Control };

// A shown, active form previewing keys: two edits, a memo that wants Enter and Tab, a combo box,
// a masked edit, a plain button, and the dialog buttons a row asks for. Every key event, click and focus
// arrival is logged as "form down 13", "edFirst press 97", "click btnDefault", "enter edNext".
class KeysForm {
public:
    explicit KeysForm(Buttons buttons)
    {
        form_ = Create<TForm>(nullptr);
        form_->SetBounds(0, 0, 420, 320);
        form_->SetKeyPreview(true);
        Record(*form_, "form");
        edFirst = Add<TEdit>("edFirst", 8);
        edNext = Add<TEdit>("edNext", 40);
        memo = Add<TMemo>("memo", 72);
        memo->SetWantTabs(true);
        cbo = Add<TComboBox>("cbo", 140);
        cbo->Items()->Add("甲");
        cbo->Items()->Add("乙");
        meDate = Add<TMaskEdit>("meDate", 172);
        meDate->SetEditMask("9999/99/99;1;_");
        btnOther = Add<TButton>("btnOther", 204);
        if (buttons == Buttons::Default) {
            TButton* button = Add<TButton>("btnDefault", 236);
            button->SetDefault(true);
        } else if (buttons == Buttons::Cancel) {
            TButton* button = Add<TButton>("btnCancel", 236);
            button->SetCancel(true);
        }
    }
    ~KeysForm()
    {
        if (form_)
            form_->Free();
        Application->ProcessMessages();
    }
    KeysForm(const KeysForm&) = delete;
    KeysForm& operator=(const KeysForm&) = delete;

    /// Shows the form, waits for it to be active and focuses control; the log starts empty.
    bool ShowFocused(TWinControl& control)
    {
        form_->Show();
        if (!QTest::qWaitForWindowActive(form_->Peer()))
            return false;
        control.SetFocus();
        Application->ProcessMessages();
        log.clear();
        return control.Focused();
    }

    TWinControl* Control(const std::string& name) const
    {
        return qobject_cast<TWinControl*>(form_->FindComponent(name));
    }

    /// The key set to 0 in OnKeyDown, the character set to #0 in OnKeyPress, and by whom.
    By swallowDown = By::Nobody;
    By clearChar = By::Nobody;
    std::vector<std::string> log;

    TEdit* edFirst = nullptr;
    TEdit* edNext = nullptr;
    TMemo* memo = nullptr;
    TComboBox* cbo = nullptr;
    TMaskEdit* meDate = nullptr;
    TButton* btnOther = nullptr;

private:
    template <typename T>
    T* Add(const char* name, int top)
    {
        auto* control = new T(form_);
        control->SetName(name);
        control->SetParent(form_);
        control->SetBounds(8, top, 200, control->Height());
        Record(*control, name);
        if constexpr (std::is_base_of_v<TButton, T>)
            control->OnClick = TNotifyEvent([this, name](TObject*) { log.push_back(std::string("click ") + name); });
        return control;
    }

    void Record(TWinControl& control, const std::string& name)
    {
        const By who = &control == form_ ? By::Form : By::Control;
        control.OnKeyDown = TKeyEvent([this, name, who](TObject*, uint16_t& key, TShiftState) {
            log.push_back(name + " down " + std::to_string(key));
            if (swallowDown == who)
                key = 0;
        });
        control.OnKeyPress = TKeyPressEvent([this, name, who](TObject*, char& key) {
            log.push_back(name + " press " + std::to_string(static_cast<unsigned char>(key)));
            if (clearChar == who)
                key = 0;
        });
        if (&control != form_)
            control.OnEnter = TNotifyEvent([this, name](TObject*) { log.push_back("enter " + name); });
    }

    QPointer<TForm> form_;
};

// The widget a user's key reaches first: the focus widget, or the open list of a combo box.
QWidget* keyTarget(TWinControl& control)
{
    if (auto* combo = qobject_cast<QComboBox*>(control.Peer()); combo && combo->view()->isVisible())
        return combo->view();
    return QApplication::focusWidget();
}

// ---- dialog keys ------------------------------------------------------------------------------

struct DialogKeyRow {
    const char* name;
    Buttons buttons;
    /// The focused control; a dropped-down combo box has its list open.
    const char* focus;
    Qt::Key key;
    /// Held down while the key is pressed: the shift key fires its own key down first.
    Qt::KeyboardModifiers modifiers;
    std::vector<std::string> expected;
    /// The focused control's text afterwards.
    std::string text = "";
    /// Typed into the focused control before the key.
    const char* typedBefore = "";
};

void PrintTo(const DialogKeyRow& row, std::ostream* os) { *os << row.name; }

const std::vector<std::string> kEnterEvents = {"form down 13", "edFirst down 13", "form press 13", "edFirst press 13"};
const std::vector<std::string> kEscapeEvents = {"form down 27", "edFirst down 27", "form press 27", "edFirst press 27"};

const std::vector<DialogKeyRow>& DialogKeyRows()
{
    static const std::vector<DialogKeyRow> rows = {
        {"EnterClicksTheDefaultButtonBeforeAnyKeyEvent", Buttons::Default, "edFirst", Qt::Key_Return, {},
         {"click btnDefault"}},
        {"EnterWithOnlyACancelButtonFiresTheKeyEvents", Buttons::Cancel, "edFirst", Qt::Key_Return, {}, kEnterEvents},
        {"EnterWithoutButtonsFiresTheKeyEvents", Buttons::None, "edFirst", Qt::Key_Return, {}, kEnterEvents},
        {"EnterInAMemoThatWantsReturnsPassesTheDefaultButton", Buttons::Default, "memo", Qt::Key_Return, {},
         {"form down 13", "memo down 13", "form press 13", "memo press 13"}, "\r\n"},
        {"EnterThatClosesAnOpenComboListDoesNotClickTheDefaultButton", Buttons::Default, "cbo", Qt::Key_Return, {},
         {"form down 13", "cbo down 13", "form press 13", "cbo press 13"}, "甲"},
        {"EnterWithShiftFiresTheKeyEvents", Buttons::Default, "edFirst", Qt::Key_Return, Qt::ShiftModifier,
         {"form down 16", "edFirst down 16", "form down 13", "edFirst down 13", "form press 13", "edFirst press 13"}},

        {"EscapeClicksTheCancelButtonBeforeAnyKeyEvent", Buttons::Cancel, "edFirst", Qt::Key_Escape, {},
         {"click btnCancel"}},
        {"EscapeWithOnlyADefaultButtonFiresTheKeyEvents", Buttons::Default, "edFirst", Qt::Key_Escape, {},
         kEscapeEvents},
        {"EscapeWithoutButtonsFiresTheKeyEvents", Buttons::None, "edFirst", Qt::Key_Escape, {}, kEscapeEvents},
        {"EscapeThatClosesAnOpenComboListDoesNotClickTheCancelButton", Buttons::Cancel, "cbo", Qt::Key_Escape, {},
         {"form down 27", "cbo down 27", "form press 27", "cbo press 27"}, "甲"},
        {"EscapeInAChangedMaskedEditRestoresItInsteadOfClickingTheCancelButton", Buttons::Cancel, "meDate",
         Qt::Key_Escape, {}, {"form down 27", "meDate down 27", "form press 27", "meDate press 27"}, "    /  /  ",
         "2"},
        {"EscapeInAnUnchangedMaskedEditClicksTheCancelButton", Buttons::Cancel, "meDate", Qt::Key_Escape, {},
         {"click btnCancel"}, "    /  /  "},

        {"TabMovesTheFocusWithoutKeyEvents", Buttons::None, "edFirst", Qt::Key_Tab, {}, {"enter edNext"}},
        {"TabPassesTheDefaultButton", Buttons::Default, "edFirst", Qt::Key_Tab, {}, {"enter edNext"}},
        {"TabPassesTheCancelButton", Buttons::Cancel, "edFirst", Qt::Key_Tab, {}, {"enter edNext"}},
        {"ShiftTabMovesTheFocusBackWithoutKeyEvents", Buttons::Default, "edNext", Qt::Key_Backtab,
         Qt::ShiftModifier, {"form down 16", "edNext down 16", "enter edFirst"}},
        {"TabInAMemoThatWantsTabsFiresTheKeyEvents", Buttons::Default, "memo", Qt::Key_Tab, {},
         {"form down 9", "memo down 9", "form press 9", "memo press 9"}, "\t"},
    };
    return rows;
}

class DialogKeys : public ::testing::TestWithParam<DialogKeyRow> {};

TEST_P(DialogKeys, TakeTheirTurnBeforeTheKeyEvents)
{
    const DialogKeyRow& row = GetParam();
    KeysForm form(row.buttons);
    TWinControl* focus = form.Control(row.focus);
    ASSERT_NE(focus, nullptr);
    ASSERT_TRUE(form.ShowFocused(*focus));
    if (focus == form.cbo) {
        form.cbo->SetItemIndex(0);
        form.cbo->SetDroppedDown(true);
        ASSERT_TRUE(form.cbo->DroppedDown());
    }
    if (focus == form.meDate)
        form.meDate->SetSelStart(0);
    QTest::keyClicks(keyTarget(*focus), QString::fromUtf8(row.typedBefore));
    form.log.clear();
    QTest::keyClick(keyTarget(*focus), row.key, row.modifiers);
    EXPECT_EQ(form.log, row.expected);
    EXPECT_EQ(focus->GetText(), row.text);
}

INSTANTIATE_TEST_SUITE_P(Forms, DialogKeys, ::testing::ValuesIn(DialogKeyRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- keys swallowed in OnKeyDown ----------------------------------------------------------------

struct SwallowedKeyRow {
    const char* name;
    By swallowDown;
    By clearChar;
    const char* focus;
    Qt::Key key;
    /// The focused control's text before, with the caret at a position of an edit, and after.
    std::string before;
    int caret;
    std::vector<std::string> expected;
    std::string after;
};

void PrintTo(const SwallowedKeyRow& row, std::ostream* os) { *os << row.name; }

const std::vector<SwallowedKeyRow>& SwallowedKeyRows()
{
    static const std::vector<SwallowedKeyRow> rows = {
        {"NothingSwallowedTypesTheCharacter", By::Nobody, By::Nobody, "edFirst", Qt::Key_A, "", 0,
         {"form down 65", "edFirst down 65", "form press 97", "edFirst press 97"}, "a"},
        {"KeyDownSwallowedByTheFormStillTypesTheCharacter", By::Form, By::Nobody, "edFirst", Qt::Key_A, "", 0,
         {"form down 65", "form press 97", "edFirst press 97"}, "a"},
        {"KeyDownSwallowedByTheControlStillTypesTheCharacter", By::Control, By::Nobody, "edFirst", Qt::Key_A, "", 0,
         {"form down 65", "edFirst down 65", "form press 97", "edFirst press 97"}, "a"},
        {"CharacterClearedInTheFormsKeyPressIsNotTyped", By::Form, By::Form, "edFirst", Qt::Key_A, "", 0,
         {"form down 65", "form press 97"}, ""},
        {"CharacterClearedInTheControlsKeyPressIsNotTyped", By::Form, By::Control, "edFirst", Qt::Key_A, "", 0,
         {"form down 65", "form press 97", "edFirst press 97"}, ""},
        {"DeleteSwallowedInKeyDownDeletesNothing", By::Form, By::Nobody, "edFirst", Qt::Key_Delete, "ab", 0,
         {"form down 46"}, "ab"},
        {"DeleteNotSwallowedDeletes", By::Nobody, By::Nobody, "edFirst", Qt::Key_Delete, "ab", 0,
         {"form down 46", "edFirst down 46"}, "b"},
        {"BackspaceSwallowedInKeyDownStillDeletes", By::Form, By::Nobody, "edFirst", Qt::Key_Backspace, "ab", 2,
         {"form down 8", "form press 8", "edFirst press 8"}, "a"},
        {"EnterSwallowedInKeyDownStillBreaksTheMemosLine", By::Form, By::Nobody, "memo", Qt::Key_Return, "", 0,
         {"form down 13", "form press 13", "memo press 13"}, "\r\n"},
        {"SpaceSwallowedInKeyDownDoesNotPressTheButton", By::Form, By::Nobody, "btnOther", Qt::Key_Space, "", 0,
         {"form down 32", "form press 32", "btnOther press 32"}, ""},
    };
    return rows;
}

class SwallowedKeys : public ::testing::TestWithParam<SwallowedKeyRow> {};

TEST_P(SwallowedKeys, StillTypeTheirCharacterUnlessKeyPressClearsIt)
{
    const SwallowedKeyRow& row = GetParam();
    KeysForm form(Buttons::None);
    TWinControl* focus = form.Control(row.focus);
    ASSERT_NE(focus, nullptr);
    if (!row.before.empty())
        focus->SetText(row.before);
    ASSERT_TRUE(form.ShowFocused(*focus));
    if (focus == form.edFirst)
        form.edFirst->SetSelStart(row.caret);
    form.swallowDown = row.swallowDown;
    form.clearChar = row.clearChar;
    QTest::keyClick(keyTarget(*focus), row.key);
    EXPECT_EQ(form.log, row.expected);
    EXPECT_EQ(focus->GetText(), row.after);
}

INSTANTIATE_TEST_SUITE_P(Forms, SwallowedKeys, ::testing::ValuesIn(SwallowedKeyRows()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
