// Message dialogs: their parts by name, default and cancel buttons, and every way of showing them
// going through the modal hook.
#include "platform/ui/Dialogs.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kv;
using ::testing::ElementsAre;

namespace {

// Names the buttons in child order, which the tests take as their order in the dialog. The cast
// gives null for the label and the icon, so those are skipped.
std::vector<std::string> buttonNames(const TForm& form)
{
    std::vector<std::string> names;
    for (int i = 0; i < form.ControlCount(); ++i)
        if (auto* button = qobject_cast<TButton*>(form.Controls(i)))
            names.push_back(button->Name());
    return names;
}

// Gives null when no component has the name or when it is no button. The tests use the result
// unchecked, so they must ask only for buttons the dialog has.
TButton* button(TForm& form, const char* name) { return qobject_cast<TButton*>(form.FindComponent(name)); }

// The modal hook belongs to the global Application and often captures locals of a test by
// reference. It has to be removed before the next test, or a later dialog would call into
// variables that no longer exist.
class DialogTest : public ::testing::Test {
protected:
    void TearDown() override { Application->SetModalHook(nullptr); }
};

TEST_F(DialogTest, PartsAreNamedAndButtonsComeInThePlatformsOrder)
{
    // The buttons are given as Cancel, No, Yes, Help, yet they must appear as Yes, No, Cancel,
    // Help: the set carries no order.
    TFormPtr dialog(CreateMessageDialog("保存修改吗？", mtConfirmation, TMsgDlgButtons(mbCancel) | mbNo | mbYes | mbHelp));
    EXPECT_EQ(ClassName(dialog.get()), "TMessageForm");
    EXPECT_FALSE(dialog->Visible());
    EXPECT_EQ(dialog->Caption(), "Confirm");
    EXPECT_THAT(buttonNames(*dialog), ElementsAre("Yes", "No", "Cancel", "Help"));
    auto* message = qobject_cast<TLabel*>(dialog->FindComponent("Message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->Caption(), "保存修改吗？");
    EXPECT_NE(dialog->FindComponent("Image"), nullptr);
    EXPECT_EQ(button(*dialog, "Yes")->ModalResult(), mrYes);
    EXPECT_EQ(button(*dialog, "No")->ModalResult(), mrNo);
    EXPECT_EQ(button(*dialog, "Cancel")->ModalResult(), mrCancel);
    // Help is the one button here without a modal result.
    EXPECT_EQ(button(*dialog, "Help")->ModalResult(), mrNone);
}

struct ChoiceCase {
    const char* name;
    TMsgDlgButtons buttons;
    const char* defaultButton;
    const char* cancelButton;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class DefaultAndCancel : public DialogTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DefaultAndCancel, ButtonsAnswerEnterAndEscape)
{
    const ChoiceCase& c = GetParam();
    TFormPtr dialog(CreateMessageDialog("?", mtWarning, c.buttons));
    // The names are joined, so a second default button would show up as, say, "YesNo" and fail the
    // comparison.
    std::string defaults, cancels;
    for (const std::string& name : buttonNames(*dialog)) {
        if (button(*dialog, name.c_str())->Default())
            defaults += name;
        if (button(*dialog, name.c_str())->Cancel())
            cancels += name;
    }
    EXPECT_EQ(defaults, c.defaultButton);
    EXPECT_EQ(cancels, c.cancelButton);
}

// The default is not simply the first button: Abort, Retry, Ignore uses Retry. Without a Cancel
// button, Escape falls to No, and a lone OK answers both keys.
INSTANTIATE_TEST_SUITE_P(
    Sets, DefaultAndCancel,
    ::testing::Values(ChoiceCase{"OkCancel", mbOKCancel, "OK", "Cancel"},
                      ChoiceCase{"YesNo", TMsgDlgButtons(mbYes) | mbNo, "Yes", "No"},
                      ChoiceCase{"YesNoCancel", mbYesNoCancel, "Yes", "Cancel"},
                      ChoiceCase{"OkAlone", mbOK, "OK", "OK"},
                      ChoiceCase{"AbortRetryIgnore", mbAbortRetryIgnore, "Retry", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, CustomDialogHasNoIconAndTheApplicationTitle)
{
    // The title has to be set before the dialog is created, since a custom dialog takes its
    // caption from there.
    Application->SetTitle("工单成本");
    TFormPtr dialog(CreateMessageDialog("完成", mtCustom, mbOK));
    EXPECT_EQ(dialog->FindComponent("Image"), nullptr);
    EXPECT_EQ(dialog->Caption(), "工单成本");
}

TEST_F(DialogTest, CallersRenameButtonsBeforeShowing)
{
    TFormPtr dialog(CreateMessageDialog("删除方案？", mtWarning, TMsgDlgButtons(mbYes) | mbNo));
    // Only the text changes. The component name stays "Yes", so the hook can still find the button
    // by it.
    button(*dialog, "Yes")->SetText("是(&Y)");
    dialog->SetCaption("工单成本分析");
    std::string seenCaption;
    // The hook stands in for the modal loop and receives the form as it would be shown, with the
    // caller's changes already made.
    Application->SetModalHook([&](TForm& shown) {
        seenCaption = button(shown, "Yes")->GetText() + " " + shown.Caption();
        // The click stores mrNo in the form. The hook then returns mrNone, which leaves the answer
        // to the form's own result, so ShowModal gives mrNo.
        button(shown, "No")->Click();
        return mrNone;
    });
    EXPECT_EQ(dialog->ShowModal(), mrNo);
    EXPECT_EQ(seenCaption, "是(&Y) 工单成本分析");
}

TEST_F(DialogTest, MessageDlgAndShowMessageGoThroughTheHook)
{
    std::vector<std::string> seen;
    Application->SetModalHook([&](TForm& shown) {
        seen.push_back(qobject_cast<TLabel*>(shown.FindComponent("Message"))->Caption());
        // A result other than mrNone becomes the answer directly, without a click on any button.
        return mrCancel;
    });
    EXPECT_EQ(MessageDlg("第一条", mtError, mbOKCancel), mrCancel);
    ShowMessage("第二条");
    EXPECT_THAT(seen, ElementsAre("第一条", "第二条"));
}

// One set of MessageBox flags with the buttons and caption it must lead to. The caption is both
// the input and the expected value.
struct BoxCase {
    const char* name;
    unsigned flags;
    std::vector<std::string> buttons;
    const char* caption;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class MessageBoxFlags : public DialogTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxFlags, FlagsChooseButtonsAndIcon)
{
    std::vector<std::string> buttons;
    std::string caption;
    bool icon = false;
    // The helper creates the dialog and disposes of it within the call, so the hook copies what
    // the checks need while the form is alive.
    Application->SetModalHook([&](TForm& shown) {
        buttons = buttonNames(shown);
        caption = shown.Caption();
        icon = shown.FindComponent("Image") != nullptr;
        return mrNone;
    });
    Application->MessageBox("文字", GetParam().caption, GetParam().flags);
    EXPECT_EQ(buttons, GetParam().buttons);
    EXPECT_EQ(caption, GetParam().caption);
    // The mask picks out the icon bits. MB_YESNO is 0x04 and MB_ICONQUESTION 0x20, so their sum
    // 0x24 leaves 0x20 and expects an icon, while MB_YESNOCANCEL alone leaves 0.
    EXPECT_EQ(icon, (GetParam().flags & 0xF0) != 0);
}

// The buttons follow the dialog's fixed order and not the flag's name, so MB_RETRYCANCEL gives
// Cancel before Retry.
INSTANTIATE_TEST_SUITE_P(
    Flags, MessageBoxFlags,
    ::testing::Values(BoxCase{"Ok", MB_OK, {"OK"}, "提示"},
                      BoxCase{"OkCancelWarning", MB_OKCANCEL | MB_ICONWARNING, {"OK", "Cancel"}, "警告"},
                      BoxCase{"YesNoQuestion", MB_YESNO | MB_ICONQUESTION, {"Yes", "No"}, "问题"},
                      BoxCase{"YesNoCancel", MB_YESNOCANCEL, {"Yes", "No", "Cancel"}, "x"},
                      BoxCase{"RetryCancelError", MB_RETRYCANCEL | MB_ICONERROR, {"Cancel", "Retry"}, "错误"},
                      BoxCase{"AbortRetryIgnore", MB_ABORTRETRYIGNORE | MB_ICONINFORMATION,
                              {"Abort", "Retry", "Ignore"}, "i"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, MessageBoxAnswersTheButtonsId)
{
    Application->SetModalHook([](TForm& shown) {
        // Since the hook returns mrNone, the answer can only come from this click, and it must
        // match the id that MessageBox callers compare with.
        button(shown, "No")->Click();
        return mrNone;
    });
    EXPECT_EQ(Application->MessageBox("继续？", "问题", MB_YESNO), IDNO);
}

TEST_F(DialogTest, ShownDialogAnswersEnterWithItsDefaultButton)
{
    TFormPtr dialog(CreateMessageDialog("继续？", mtConfirmation, mbOKCancel));
    int result = -1;
    Application->SetModalHook([&](TForm& shown) {
        // Key events go to the focus widget, and there is none until the window is active, so the
        // test has to wait before it types.
        EXPECT_TRUE(QTest::qWaitForWindowActive(shown.Peer()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Read inside the hook to show that the key press itself set the result, before ShowModal
        // returned.
        result = shown.ModalResult();
        return mrNone;
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(result, mrOk);
}

TEST_F(DialogTest, LongTextWrapsAndTheFormFitsIt)
{
    std::string text;
    // Makes 400 characters without a single space, so the text can only wrap between characters.
    for (int i = 0; i < 200; ++i)
        text += "成本";
    TFormPtr dialog(CreateMessageDialog(text, mtInformation, mbOK));
    auto* message = qobject_cast<TLabel*>(dialog->FindComponent("Message"));
    // The label may take up to half the screen width, with 2 pixels of tolerance. The form must
    // then be wide enough for it, and the button must lie below the wrapped text.
    EXPECT_LE(message->Width(), Screen->Width() / 2 + 2);
    EXPECT_GE(dialog->ClientWidth(), message->Left() + message->Width());
    EXPECT_GT(button(*dialog, "OK")->Top(), message->Top() + message->Height());
    EXPECT_TRUE(static_cast<QLabel*>(message->Peer())->wordWrap());
}

} // namespace

namespace {

TEST_F(DialogTest, ShowExceptionShowsTheMessageInAnErrorBox)
{
    std::string text;
    bool icon = false;
    // The form is read inside the hook, as the box need not exist once ShowException returns.
    Application->SetModalHook([&](TForm& shown) {
        text = qobject_cast<TLabel*>(shown.FindComponent("Message"))->Caption();
        icon = shown.FindComponent("Image") != nullptr;
        return mrNone;
    });
    Application->ShowException(EInvalidOperation("无法连接报表服务器"));
    EXPECT_EQ(text, "无法连接报表服务器");
    EXPECT_TRUE(icon);
}

} // namespace

namespace {

// A modal hook that frees the dialog it was handed: the dialog helpers must not free it again.
TEST_F(DialogTest, AHookThatFreesTheDialogIsAnsweredWithoutFreeingItTwice)
{
    int freed = 0;
    Application->SetModalHook([&](TForm& shown) {
        // Set on each dialog as it arrives, so every destruction is counted, whichever helper made
        // the dialog.
        shown.OnDestroy = TNotifyEvent([&](TObject*) { ++freed; });
        // The form is gone before the hook returns, so the helpers must take mrYes from the return
        // value and not read the form's result.
        shown.Free();
        return mrYes;
    });
    EXPECT_EQ(MessageDlg("删除？", mtConfirmation, TMsgDlgButtons(mbYes) | mbNo), mrYes);
    EXPECT_EQ(Application->MessageBox("删除？", "确认", MB_YESNO), mrYes);
    ShowMessage("完成");
    // Three helpers show one dialog each, and each dialog is destroyed once.
    EXPECT_EQ(freed, 3);
}

} // namespace
