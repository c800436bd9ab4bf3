// Forms read from descriptions and driven like a user would: focus chains, key preview, posted
// messages, closing, modal showing through the modal hook, the screen.
#include "SampleForms.h"

#include "platform/ui/Dialogs.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace kv;
using kvforms::Log;
using kvforms::TfrmCostBase;
using kvforms::TfrmCostChild;
using ::testing::ElementsAre;

namespace {

// A fresh form per test, freed at the end; the modal hook is cleared.
class FormTest : public ::testing::Test {
protected:
    // The log is one list shared by all tests in the program, so lines left by an earlier test
    // would show up in this one's comparisons.
    void SetUp() override { Log().clear(); }
    void TearDown() override
    {
        // Hooks set by the tests may capture the test's locals by reference, and those are gone by
        // now. The hook is therefore removed before freeing the form or running messages can call
        // it.
        Application->SetModalHook(nullptr);
        if (form_)
            form_->Free();
        // Runs what is still queued, such as a release the test asked for, so that it does not run
        // in the middle of the next test.
        Application->ProcessMessages();
    }

    // Creates the form without an owner, so the fixture has to free it. The fixture remembers one
    // form: a test that calls this in a loop must see the previous form freed first, or nothing
    // will free it.
    template <typename T>
    T* Make()
    {
        auto* form = Create<T>(nullptr);
        form_ = form;
        return form;
    }

    // Shows the form and waits until its window is active, as focus needs it.
    void ShowActive(TForm* form)
    {
        // Drops what showing logged ("show" and the first enter events), so a test sees just the
        // events it causes itself. A test about showing calls Show directly instead.
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Peer()));
        Log().clear();
    }

    // Turns null by itself when the form is destroyed. TearDown thus skips a form the test already
    // freed, and tests check this pointer to see whether a form is gone.
    QPointer<TForm> form_;
};

// Qt key of the focus widget: what a user's key press reaches first.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    // The assertion leaves this helper before the null widget is used. It ends the helper and not
    // the calling test, and it needs a function that returns void.
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
}

TEST_F(FormTest, InheritedDescriptionsBuildComponentsFieldsAndEvents)
{
    auto* form = Make<TfrmCostChild>();

    EXPECT_EQ(form->Name(), "frmCostChild");
    EXPECT_EQ(form->Caption(), "工单成本分析条件");
    EXPECT_EQ(form->ClientWidth(), 420);
    EXPECT_TRUE(form->KeyPreview());
    // Asserted and not just expected, because the lines below dereference these fields.
    ASSERT_NE(form->edName, nullptr);
    ASSERT_NE(form->grpKind, nullptr);
    // Owner and parent differ: the form owns the edit, while the group box is the control it sits
    // in.
    EXPECT_EQ(form->edName->Owner(), form);
    EXPECT_EQ(form->edName->Parent(), form->grpName);
    EXPECT_EQ(form->rbDetail->Parent(), form->grpKind);
    EXPECT_EQ(form->edName->Text(), "默认名称");
    EXPECT_EQ(form->lblName->FocusControl(), form->edName);
    // Indexes count from 0, so 1 is the second item of the list.
    EXPECT_EQ(form->cboStyle->ItemIndex(), 1);
    EXPECT_EQ(form->cboStyle->Text(), "乙类");
    EXPECT_TRUE(form->rbSummary->Checked());
    EXPECT_TRUE(form->chkScrap->Checked());
    EXPECT_TRUE(form->btnOk->Default());
    EXPECT_EQ(form->btnCancel->ModalResult(), mrCancel);
    EXPECT_TRUE(Assigned(form->edName->OnEnter));
    EXPECT_TRUE(Assigned(form->OnResize));
    // The descriptions set values while loading: no change or click handler ran then.
    EXPECT_THAT(Log(), ElementsAre("create 工单成本分析条件"));
    // Loading is reported once for the whole form, and the component fields are already bound at
    // that moment, so code that runs then can use them.
    EXPECT_EQ(form->LoadedCount, 1);
    EXPECT_TRUE(form->FieldsBoundWhenLoaded);
    EXPECT_FALSE(form->ComponentState().testFlag(csLoading));
    EXPECT_FALSE(form->Visible());
}

TEST_F(FormTest, TabOrderFollowsTheDescriptionNotTheCreationOrder)
{
    auto* form = Make<TfrmCostChild>();
    std::vector<TWinControl*> order;
    // The list goes depth first: a container comes just before its own children, as grpName does
    // before edName and edCode. Group boxes are listed too, although Tab does not stop on them.
    form->GetTabOrderList(order);
    std::vector<std::string> names;
    for (TWinControl* control : order)
        names.push_back(control->Name());
    EXPECT_THAT(names, ElementsAre("grpName", "edName", "edCode", "btnOk", "btnCancel", "grpKind", "rbSummary",
                                   "rbDetail", "cboStyle", "chkScrap"));
    // Tab order counts from 0 within one parent, so these numbers say nothing about the position
    // in the whole form.
    EXPECT_EQ(form->edName->TabOrder(), 0);
    EXPECT_EQ(form->edCode->TabOrder(), 1);
}

TEST_F(FormTest, ShowingFocusesTheFirstTabStopAndFiresEnterDownItsParents)
{
    auto* form = Make<TfrmCostChild>();
    // Removes the "create" line that building the form logged. ShowActive is not used here, as it
    // would also throw away the events under test.
    Log().clear();
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Peer()));
    EXPECT_THAT(Log(), ElementsAre("show", "enter grpName", "enter edName"));
    EXPECT_EQ(form->ActiveControl(), form->edName);
    EXPECT_TRUE(form->edName->Focused());
    EXPECT_EQ(Screen->ActiveForm(), form);
    EXPECT_EQ(Screen->ActiveControl(), form->edName);
}

TEST_F(FormTest, FocusMovesFireExitUpToTheCommonParentThenEnterDown)
{
    auto* form = Make<TfrmCostChild>();
    ShowActive(form);

    form->edCode->SetFocus(); // same group box: only the edits change
    form->rbDetail->SetFocus(); // another group box
    form->btnOk->SetFocus(); // straight on the form
    // Traced: edName to edCode stays inside grpName, so the box fires nothing. edCode to rbDetail
    // leaves grpName and enters grpKind, exits running from the inside out and enters from the
    // outside in. The form is the common parent in the last two moves and gets no event.
    EXPECT_THAT(Log(), ElementsAre("exit edName", "enter edCode", "exit edCode", "exit grpName", "enter grpKind",
                                   "enter rbDetail", "exit rbDetail", "exit grpKind", "enter btnOk"));
    EXPECT_EQ(form->ActiveControl(), form->btnOk);
}

TEST_F(FormTest, TabAndShiftTabSelectTheNextTabStop)
{
    auto* form = Make<TfrmCostChild>();
    ShowActive(form);
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(form->ActiveControl(), form->edCode);
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(form->ActiveControl(), form->btnOk);
    // Qt reports Shift+Tab as a key of its own, Backtab, with the shift modifier still set. Going
    // back from btnOk lands on edCode, the last stop inside grpName.
    pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form->ActiveControl(), form->edCode);
}

TEST_F(FormTest, FocusMovedAgainInsideAnExitHandlerEndsTheFirstMove)
{
    auto* form = Make<TfrmCostChild>();
    ShowActive(form);
    // Lets the handler pull the focus back once. Without the flag, any later exit of the edit
    // would be refused as well.
    bool refocused = false;
    // Assigning OnExit replaces the handler the form came with, so this one has to write the log
    // line itself.
    form->edName->OnExit = TNotifyEvent([&](TObject*) {
        Log().push_back("exit edName");
        if (!refocused) {
            refocused = true;
            form->edName->SetFocus(); // the field refuses to be left
        }
    });
    form->btnOk->SetFocus();
    EXPECT_EQ(form->ActiveControl(), form->edName);
    EXPECT_TRUE(form->edName->Focused());
    // The move was given up when the focus came back: neither the group box's exit nor
    // btnOk's enter ran.
    EXPECT_THAT(Log(), ElementsAre("exit edName", "enter edName"));
}

TEST_F(FormTest, FocusChangedMessageReachesTheFormAfterEnter)
{
    struct Form : TForm {
        using TForm::TForm;
        std::vector<TWinControl*> seen;
        void WndProc(TMessage& message) override
        {
            // LParam carries a pointer to the control that received the focus. The message still
            // goes on to TForm, so the form's own handling is not cut off.
            if (message.Msg == CM_FOCUSCHANGED)
                seen.push_back(reinterpret_cast<TWinControl*>(message.LParam));
            TForm::WndProc(message);
        }
    };
    auto* form = new Form(nullptr);
    form_ = form;
    auto* first = new TEdit(form);
    first->SetParent(form);
    auto* second = new TEdit(form);
    second->SetParent(form);
    second->SetTop(30);
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Peer()));
    second->SetFocus();
    // The first entry comes from showing the form, which focuses the first edit, and the second
    // from the SetFocus call.
    EXPECT_THAT(form->seen, ElementsAre(first, second));
}

TEST_F(FormTest, KeyPreviewSeesF2BeforeTheControlButEnterGoesToTheDefaultButton)
{
    auto* form = Make<TfrmCostChild>();
    ShowActive(form);

    pressKey(Qt::Key_F2);
    // 113 is the virtual key code of F2. Both lines appear because the preview left the key as it
    // was, so it went on to the edit.
    EXPECT_THAT(Log(), ElementsAre("form key 113", "edName key 113"));

    Log().clear();
    // Sets the preview up to swallow Enter. The button is clicked all the same, which shows that
    // the preview is not asked.
    form->SwallowKey = VK_RETURN;
    pressKey(Qt::Key_Return);
    // The default button took Enter before any key event: neither the preview nor the edit saw it.
    EXPECT_THAT(Log(), ElementsAre("click btnOk"));
    EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST_F(FormTest, WithoutKeyPreviewTheControlGetsTheKeyAndEnterClicksTheDefaultButton)
{
    auto* form = Make<TfrmCostChild>();
    // Switches off the preview alone. The Enter key below still reaches the default button, so
    // that path does not depend on KeyPreview.
    form->SetKeyPreview(false);
    ShowActive(form);

    pressKey(Qt::Key_F2);
    EXPECT_THAT(Log(), ElementsAre("edName key 113"));

    Log().clear();
    pressKey(Qt::Key_Return);
    EXPECT_THAT(Log(), ElementsAre("click btnOk"));
    EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST_F(FormTest, EscapeClicksTheCancelButton)
{
    auto* form = Make<TfrmCostChild>();
    ShowActive(form);
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(form->ModalResult(), mrCancel);
}

TEST_F(FormTest, KeyPressHandlersSwallowOrReplaceTypedCharacters)
{
    auto* form = Make<TfrmCostChild>();
    // The form is loaded with a text in this edit, which would otherwise be part of the result.
    form->edName->SetText("");
    // The character is passed by reference: 0 drops it, another value is typed in its place. From
    // "axb", 'a' becomes 'A', 'x' is dropped and 'b' passes untouched, which leaves "Ab".
    form->OnKeyPress = TKeyPressEvent([](TObject*, char& key) {
        if (key == 'x')
            key = 0;
        else if (key == 'a')
            key = 'A';
    });
    ShowActive(form);
    QTest::keyClicks(QApplication::focusWidget(), "axb");
    EXPECT_EQ(form->edName->Text(), "Ab");
}

TEST_F(FormTest, PostedCloseArrivesAfterTheHandlerReturns)
{
    auto* form = Make<TfrmCostChild>();
    form->PostCloseOnOk = true;
    form->CloseAction = caFree;
    ShowActive(form);
    // The raw form pointer dangles once the release has run, so the end of the form is observed
    // through this guarded pointer.
    QPointer<TForm> alive = form;

    form->btnOk->Click();
    // No "close" yet: the click handler has finished, but the message it posted is still waiting
    // in the queue.
    EXPECT_THAT(Log(), ElementsAre("click btnOk", "posted close"));
    Application->ProcessMessages(); // the close request runs, the form is released
    Application->ProcessMessages(); // the release runs
    EXPECT_THAT(Log(), ElementsAre("click btnOk", "posted close", "close"));
    EXPECT_TRUE(alive.isNull());
}

TEST_F(FormTest, SendMessageRunsTheFormsHandlerAtOnce)
{
    struct Form : TForm {
        using TForm::TForm;
        std::vector<std::string> seen;
        void WndProc(TMessage& message) override
        {
            // Handled here completely: the result is set and the message is not passed on to
            // TForm. SendMessage hands the 77 back to its caller.
            if (message.Msg == WM_USER + 10) {
                seen.push_back("user " + std::to_string(message.WParam) + " " + std::to_string(message.LParam));
                message.Result = 77;
                return;
            }
            TForm::WndProc(message);
        }
    };
    auto* form = new Form(nullptr);
    form_ = form;
    EXPECT_EQ(SendMessage(form->Handle(), WM_USER + 10, 3, 4), 77);
    EXPECT_THAT(form->seen, ElementsAre("user 3 4"));

    // True means that the message was queued, not what the handler answered. The count stays at 1
    // until ProcessMessages delivers it.
    EXPECT_TRUE(PostMessage(form->Handle(), WM_USER + 10, 5, 6));
    EXPECT_EQ(form->seen.size(), 1u);
    Application->ProcessMessages();
    EXPECT_THAT(form->seen, ElementsAre("user 3 4", "user 5 6"));
}

// One OnClose answer and the form's condition afterwards. When freedAfter is true there is no form
// left to ask, so visibleAfter and stateAfter are not read.
struct CloseCase {
    const char* name;
    TCloseAction action;
    bool visibleAfter;
    bool freedAfter;
    TWindowState stateAfter;
};

// Found by GoogleTest through the argument's type, so a failure names the case instead of dumping
// the bytes of the struct.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseActionTest : public FormTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseActionTest, CloseDoesWhatOnCloseAnswers)
{
    const CloseCase& c = GetParam();
    auto* form = Make<TfrmCostBase>();
    form->CloseAction = c.action;
    ShowActive(form);
    QPointer<TForm> alive = form;
    form->Close();
    // caFree does not destroy the form inside Close; the release arrives as a message and needs
    // this call.
    Application->ProcessMessages();
    EXPECT_EQ(alive.isNull(), c.freedAfter);
    if (alive) {
        EXPECT_EQ(form->Visible(), c.visibleAfter);
        EXPECT_EQ(form->WindowState(), c.stateAfter);
    }
    // Looks at the first entry alone, because hiding the form logs a further line after "close".
    EXPECT_EQ(Log().front(), "close");
}

// Each name becomes part of the test's name, so it must be made of letters and digits. Minimize
// leaves the form Visible and changes the window state only.
INSTANTIATE_TEST_SUITE_P(Actions, CloseActionTest,
                         ::testing::Values(CloseCase{"None", caNone, true, false, wsNormal},
                                           CloseCase{"Hide", caHide, false, false, wsNormal},
                                           CloseCase{"Free", caFree, false, true, wsNormal},
                                           CloseCase{"Minimize", caMinimize, true, false, wsMinimized}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, CloseQueryCanRefuseTheClose)
{
    auto* form = Make<TfrmCostBase>();
    // The refusal comes before OnClose, so the log stays empty and the form remains on screen.
    form->OnCloseQuery = TCloseQueryEvent([](TObject*, bool& canClose) { canClose = false; });
    ShowActive(form);
    form->Close();
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(Log().empty());
}

TEST_F(FormTest, OnShowAndOnHideFireWhenVisibilityChanges)
{
    auto* form = Make<TfrmCostBase>();
    Log().clear();
    form->Show();
    // Showing a visible form is no change and fires nothing. The same holds for SetVisible(false)
    // after Hide, so four calls leave two log lines.
    form->Show();
    form->Hide();
    form->SetVisible(false);
    EXPECT_THAT(Log(), ElementsAre("show", "hide"));
}

TEST_F(FormTest, ShowModalReturnsWhatTheModalHookAnswers)
{
    auto* form = Make<TfrmCostChild>();
    std::vector<std::string> seenByHook;
    // The hook stands in for the modal loop: it is called with the form already visible, and its
    // return value becomes the answer of ShowModal.
    Application->SetModalHook([&](TForm& shown) {
        seenByHook.push_back(ClassName(&shown) + (shown.Visible() ? " visible" : " hidden"));
        return mrRetry;
    });
    Log().clear();
    EXPECT_EQ(form->ShowModal(), mrRetry);
    EXPECT_THAT(seenByHook, ElementsAre("TfrmCostChild visible"));
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->Modal());
    // A modal form that ends with an answer still goes through OnClose and is then hidden. It is
    // not freed, so the test can go on reading it.
    EXPECT_THAT(Log(), ElementsAre("show", "close", "hide"));
}

TEST_F(FormTest, TheModalHookMayFillControlsAndClickButtons)
{
    auto* form = Make<TfrmCostChild>();
    Application->SetModalHook([](TForm& shown) {
        // The cast holds because this form is the only one shown while the hook is set.
        auto& cost = static_cast<TfrmCostChild&>(shown);
        cost.edName->SetText("甲方");
        cost.rbDetail->SetChecked(true);
        cost.btnOk->Click();
        return mrNone; // the result the click left
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->edName->Text(), "甲方");
    // The two radio buttons exclude each other: checking rbDetail cleared rbSummary, which was
    // checked when the form was loaded.
    EXPECT_FALSE(form->rbSummary->Checked());
}

TEST_F(FormTest, ModalHookAnswersNestedDialogs)
{
    auto* form = Make<TfrmCostChild>();
    std::vector<std::string> seen;
    // Called twice, the second time from within the first. For the form it opens a message dialog,
    // which comes back to this hook and gets mrYes; that turns into mrOk for the form.
    Application->SetModalHook([&](TForm& shown) {
        seen.push_back(ClassName(&shown));
        if (&shown == form)
            return MessageDlg("继续？", mtConfirmation, TMsgDlgButtons(mbYes) | mbNo) == mrYes ? mrOk : mrCancel;
        return mrYes;
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_THAT(seen, ElementsAre("TfrmCostChild", "TMessageForm"));
}

TEST_F(FormTest, ShowModalOnAVisibleFormIsRefused)
{
    auto* form = Make<TfrmCostBase>();
    form->Show();
    // The form has to be hidden before it is shown modally. A visible one raises the exception
    // instead of changing to modal.
    EXPECT_THROW(form->ShowModal(), EInvalidOperation);
}

TEST_F(FormTest, ShowModalWithoutHookRunsALoopUntilAButtonSetsTheResult)
{
    auto* form = Make<TfrmCostBase>();
    QTimer guard; // ends a hung loop instead of the test run
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { form->SetModalResult(mrAbort); });
    guard.start(5000);
    // Queued before ShowModal because that call blocks. The zero timer fires once the modal loop
    // handles events, so the click happens inside the loop.
    QTimer::singleShot(0, [&] { form->btnCancel->Click(); });
    // mrCancel also shows that the button ended the loop; had the guard fired, the answer would be
    // mrAbort.
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_FALSE(form->Visible());
}

TEST_F(FormTest, CloseOnAModalFormAnswersCancel)
{
    auto* form = Make<TfrmCostBase>();
    Application->SetModalHook([](TForm& shown) {
        // Closing a modal form leaves mrCancel as its result. The hook then returns mrNone, which
        // lets that result stand.
        shown.Close();
        return mrNone;
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(FormTest, ReleaseFreesAfterTheHandlersReturn)
{
    auto* form = Make<TfrmCostBase>();
    QPointer<TForm> alive = form;
    bool destroyed = false;
    form->OnDestroy = TNotifyEvent([&](TObject* sender) {
        destroyed = true;
        EXPECT_EQ(static_cast<TfrmCostBase*>(sender)->edName->Name(), "edName"); // still whole
    });
    form->Release();
    // Release only asks for the destruction. The form stays usable until messages are processed,
    // so a handler may release its own form and still return through it.
    EXPECT_FALSE(alive.isNull());
    Application->ProcessMessages();
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(destroyed);
}

TEST_F(FormTest, ResizeFiresOnResizeAndRealignsAndHandlesRepaintByHandle)
{
    auto* form = Make<TfrmCostChild>();
    Log().clear();
    form->SetBounds(form->Left(), form->Top(), 500, 320);
    EXPECT_THAT(Log(), ElementsAre("resize 500x320"));
    form->SetLeft(10);
    EXPECT_EQ(Log().size(), 1u); // a move is no resize
    // The handle addresses the form's window. 0 belongs to no window, and the call reports that
    // with false.
    EXPECT_TRUE(RedrawWindow(form->Handle()));
    EXPECT_FALSE(RedrawWindow(0));
}

TEST_F(FormTest, ConstraintsLimitTheSize)
{
    auto* form = Make<TfrmCostBase>();
    form->Constraints()->SetMinWidth(300);
    form->Constraints()->SetMaxHeight(200);
    // Both limits act on one call: the width 100 is raised to 300 and the height 900 is cut to
    // 200.
    form->SetBounds(0, 0, 100, 900);
    EXPECT_EQ(form->Width(), 300);
    EXPECT_EQ(form->Height(), 200);
}

TEST_F(FormTest, PositionScreenCenterCentresOnFirstShow)
{
    auto* form = Make<TfrmCostBase>();
    form->SetPosition(poScreenCenter);
    form->Show();
    // The free width is halved with integer division. On a screen 800 wide, a form of width 300
    // would start at 250.
    EXPECT_EQ(form->Left(), (Screen->Width() - form->Width()) / 2);
}

TEST_F(FormTest, ScreenListsFormsAndFonts)
{
    // Other forms may already be listed, so the test compares with this count instead of a fixed
    // number. A new form goes to the end of the list.
    const int before = Screen->FormCount();
    auto* form = Make<TfrmCostBase>();
    EXPECT_EQ(Screen->FormCount(), before + 1);
    EXPECT_EQ(Screen->Forms(Screen->FormCount() - 1), form);
    EXPECT_GE(Screen->Fonts()->IndexOf("Noto Sans CJK SC"), 0);
    EXPECT_EQ(Screen->HintFont()->Name(), "Noto Sans CJK SC");
    EXPECT_THROW(Screen->Forms(-1), EInvalidOperation);
}

TEST_F(FormTest, ScreenCursorHourGlassIsTheWaitCursor)
{
    Screen->SetCursor(crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The cursor override holds for the whole application. Going back to crDefault removes it
    // instead of laying an arrow on top, and leaves nothing for later tests.
    Screen->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(FormTest, InterfaceCodePageChoosesTheChineseFace)
{
    Application->SetUICodePage("950");
    EXPECT_EQ(Application->FontFamily(), "Noto Sans CJK TC");
    EXPECT_EQ(QApplication::font().families().front(), "Noto Sans CJK TC");
    // The code page also applies to the whole application. Ending with 936 brings back the
    // simplified face that the font checks on Screen expect.
    Application->SetUICodePage("936");
    EXPECT_EQ(Application->FontFamily(), "Noto Sans CJK SC");
}

TEST_F(FormTest, ApplicationFacts)
{
    EXPECT_NE(Application->ExeName().find("test_platform_ui_forms"), std::string::npos);
    EXPECT_EQ(Application->HintHidePause(), 2500);
    Application->SetHintHidePause(500000);
    EXPECT_EQ(Application->HintHidePause(), 500000);
    // Puts back the pause read above, as the setting outlives the test.
    Application->SetHintHidePause(2500);
}

TEST_F(FormTest, GrabOfTheSampleFormRendersChineseText)
{
    auto* form = Make<TfrmCostChild>();
    ShowActive(form);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage image = form->Peer()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The picture goes to a temporary directory that disappears with the test, unless KV_GRAB_DIR
    // names a directory in which to keep it.
    const QString path = qEnvironmentVariable("KV_GRAB_DIR", dir.path()) + "/TfrmCostChild.png";
    ASSERT_TRUE(image.save(path));
    // The caption of the group box is drawn: its area holds dark text pixels.
    const QRect caption(8 + 8, 100, 80, 16);
    int dark = 0;
    for (int y = caption.top(); y < caption.bottom(); ++y)
        for (int x = caption.left(); x < caption.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++dark;
    // Gray values run from 0 for black to 255 for white, and those under 100 count as dark. Asking
    // for more than 20 pixels keeps a few stray ones from passing as text.
    EXPECT_GT(dark, 20);
    // A group box is flat inside: the form's own face colour.
    EXPECT_EQ(image.pixel(300, 190), image.pixel(5, 250));
}

} // namespace

namespace {

TEST_F(FormTest, AMoveSendsTheFormWmMove)
{
    struct Form : TForm {
        using TForm::TForm;
        std::vector<std::string> moves;
        void WndProc(TMessage& message) override
        {
            // Both coordinates are packed into LParam as 16-bit halves and must be read as signed.
            // A top of -5 is stored as 0xFFFB, which would come out as 65531 without the sign.
            if (message.Msg == WM_MOVE)
                moves.push_back(std::to_string(LoWordSigned(message.LParam)) + ","
                                + std::to_string(HiWordSigned(message.LParam)));
            TForm::WndProc(message);
        }
    };
    auto* form = new Form(nullptr);
    form_ = form;
    form->SetBounds(30, 40, 300, 200);
    form->SetWidth(310);
    form->SetTop(-5);
    // Two entries for three calls: changing the width moves nothing. The second entry repeats the
    // left edge 30, since the message carries the whole position.
    EXPECT_THAT(form->moves, ElementsAre("30,40", "30,-5"));
}

TEST_F(FormTest, HintsPopUpWithTheShortPartWhenShown)
{
    auto* form = Make<TfrmCostBase>();
    ShowActive(form);
    // Sends the help event that Qt creates when the mouse rests on a widget, so the test need not
    // hover and wait. It takes the position twice, within the widget and on the screen.
    const auto askTip = [](TControl* control) {
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), control->Peer()->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(control->Peer(), &help);
    };
    askTip(form->edName);
    EXPECT_EQ(QToolTip::text(), "请输入名称");
    form->edCode->SetHint("代码");
    form->edCode->SetShowHint(false);
    askTip(form->edCode);
    EXPECT_NE(QToolTip::text(), "代码");
    // The tip belongs to the application, not to the form, so it is taken down here.
    QToolTip::hideText();
}

TEST_F(FormTest, WindowStateAndBorderReachTheWindow)
{
    auto* form = Make<TfrmCostBase>();
    form->SetBorderStyle(bsDialog);
    form->SetBorderIcons(biSystemMenu);
    form->SetWindowState(wsMaximized);
    form->Show();
    EXPECT_TRUE(form->Peer()->isMaximized());
    // With biSystemMenu as the only border icon the window keeps its close button and loses the
    // minimize button.
    EXPECT_FALSE(form->Peer()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(form->Peer()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    form->SetWindowState(wsNormal);
    EXPECT_FALSE(form->Peer()->isMaximized());
}

TEST_F(FormTest, ControlCursorReachesThePeer)
{
    auto* form = Make<TfrmCostBase>();
    form->btnOk->SetCursor(crHandPoint);
    EXPECT_EQ(form->btnOk->Peer()->cursor().shape(), Qt::PointingHandCursor);
    form->btnOk->SetCursor(crDefault);
    // The default cursor is reached by unsetting the widget's own one, so that Qt takes the
    // parent's cursor again. The attribute tells this apart from an arrow set explicitly.
    EXPECT_FALSE(form->btnOk->Peer()->testAttribute(Qt::WA_SetCursor));
}

TEST_F(FormTest, ActivationFiresOnActivate)
{
    auto* form = Make<TfrmCostBase>();
    int activations = 0;
    // Assigned before showing, because the activation being counted happens inside ShowActive.
    form->OnActivate = TNotifyEvent([&](TObject*) { ++activations; });
    ShowActive(form);
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(form->Active());
}

} // namespace

namespace {

TEST_F(FormTest, BringToFrontAndActivateActivatesAnotherForm)
{
    auto* first = Make<TfrmCostBase>();
    ShowActive(first);
    TFormPtr second(Create<TForm>(nullptr));
    second->Show();
    // The second form must really have become active first; otherwise the first would still be
    // active and the call below would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(second->Peer()));
    first->BringToFrontAndActivate();
    EXPECT_TRUE(QTest::qWaitForWindowActive(first->Peer()));
    EXPECT_EQ(Screen->ActiveForm(), first);
}

} // namespace

namespace {

TEST_F(FormTest, FreeingTheFocusedControlLeavesTheFormConsistent)
{
    auto* form = Make<TfrmCostChild>();
    ShowActive(form);
    ASSERT_EQ(form->ActiveControl(), form->edName);
    // Deleting the box resets the form's field for the edit and its ActiveControl to null, so
    // neither is left pointing at freed memory.
    delete form->grpName; // takes edName and edCode with it
    EXPECT_EQ(form->edName, nullptr);
    EXPECT_EQ(form->ActiveControl(), nullptr);
    Log().clear();
    form->btnOk->SetFocus();
    // No exit events appear: the old focus chain no longer exists, so the move begins with the
    // enter of btnOk.
    EXPECT_THAT(Log(), ElementsAre("enter btnOk"));
}

TEST_F(FormTest, ReleasedTwiceIsFreedOnce)
{
    auto* form = Make<TfrmCostBase>();
    int destroyed = 0;
    form->OnDestroy = TNotifyEvent([&](TObject*) { ++destroyed; });
    form->Release();
    form->Release();
    Application->ProcessMessages();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(form_.isNull());
}

TEST_F(FormTest, AMessagePostedToAFreedFormIsDropped)
{
    auto* form = Make<TfrmCostBase>();
    form->CloseAction = caFree;
    // The close request is still in the queue when Free destroys its target. If it were delivered
    // all the same, the form would log "close".
    ASSERT_TRUE(PostMessage(form->Handle(), WM_CLOSE, 0, 0));
    form->Free();
    Application->ProcessMessages();
    // Counts one word instead of comparing the whole log, which also holds the line from creating
    // the form.
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "close"), 0);
}

} // namespace

namespace {

TEST_F(FormTest, AFormFreedByItsOwnerFiresOnDestroyWhileWhole)
{
    auto* owner = new TComponent(nullptr);
    // Does not go through Make: the owner frees this form, and the fixture must not free it again.
    auto* form = Create<TfrmCostBase>(owner);
    std::string seen;
    form->OnDestroy = TNotifyEvent([&](TObject* sender) {
        auto* whole = static_cast<TfrmCostBase*>(sender);
        // Copies the text out, since the form is gone when it is compared. csDestroying is already
        // set at this point while the edit still exists.
        seen = whole->edName->Name() + (whole->ComponentState().testFlag(csDestroying) ? " destroying" : "");
    });
    delete owner;
    EXPECT_EQ(seen, "edName destroying");
}

} // namespace

namespace {

// The form's key preview frees the focused edit; the key must not reach the freed edit or its
// widget, whichever of down, press and up the freeing handler runs in.
TEST_F(FormTest, AKeyHandlerThatFreesTheFocusedControlEndsTheKey)
{
    enum class Stage { Down, Press, Up };
    const struct {
        const char* name;
        Stage stage;
    } cases[] = {{"key down", Stage::Down}, {"key press", Stage::Press}, {"key up", Stage::Up}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* form = Make<TfrmCostChild>();
        form->SetKeyPreview(true);
        // Deletes through the form's field, which becomes null with the edit; the check after the
        // key press relies on that.
        const auto freeEdit = [form] {
            delete form->edName;
        };
        if (c.stage == Stage::Down)
            form->OnKeyDown = TKeyEvent([&](TObject*, uint16_t&, TShiftState) { freeEdit(); });
        else if (c.stage == Stage::Press)
            form->OnKeyPress = TKeyPressEvent([&](TObject*, char&) { freeEdit(); });
        else
            form->OnKeyUp = TKeyEvent([&](TObject*, uint16_t&, TShiftState) { freeEdit(); });
        ShowActive(form);
        ASSERT_EQ(form->ActiveControl(), form->edName);
        // One click sends both the press and the release, so down, press and up can all occur
        // within this call.
        pressKey(Qt::Key_A);
        EXPECT_EQ(form->edName, nullptr);
        // Freed within the round, because the handlers refer to freeEdit, which lives only that
        // long, and the next Make overwrites form_.
        form->Free();
        Application->ProcessMessages();
    }
}

// A modal hook may free the form it was handed; ShowModal still returns the hook's answer.
TEST_F(FormTest, AModalHookThatFreesTheFormReturnsItsAnswer)
{
    auto* form = Make<TfrmCostChild>();
    Application->SetModalHook([](TForm& shown) {
        // The reference is dead after this line, so ShowModal can neither hide the form nor read a
        // result from it and has just the hook's return value to go by.
        shown.Free();
        return mrOk;
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(form_.isNull());
}

// A click that frees a form shown in the modal loop ends the loop instead of hanging it.
TEST_F(FormTest, AFormFreedInsideItsModalLoopEndsTheLoop)
{
    auto* form = Make<TfrmCostBase>();
    QPointer<TForm> alive = form;
    QTimer guard; // ends a hung loop instead of the test run
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        // The form is freed before the guard could fire, so the guard goes through the checked
        // pointer and not the raw one.
        if (alive)
            alive->SetModalResult(mrAbort);
    });
    guard.start(5000);
    QTimer::singleShot(0, [&] { form->Free(); });
    // No button set a result and the form can no longer be asked for one, so the answer is
    // mrCancel.
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_TRUE(alive.isNull());
}

} // namespace

namespace {

// OnCloseQuery or OnClose freeing the form itself (instead of answering caFree): closing ends
// there, whether the form was shown plainly, modally through the hook or in the modal loop.
TEST_F(FormTest, ACloseHandlerThatFreesTheFormEndsTheClose)
{
    enum class Show { Plain, Hook, Loop };
    const struct {
        const char* name;
        Show show;
        bool inCloseQuery;
    } cases[] = {{"plain, OnClose", Show::Plain, false},    {"plain, OnCloseQuery", Show::Plain, true},
                 {"hook, OnClose", Show::Hook, false},      {"hook, OnCloseQuery", Show::Hook, true},
                 {"loop, OnClose", Show::Loop, false},      {"loop, OnCloseQuery", Show::Loop, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* form = Make<TfrmCostBase>();
        // The handler captures nothing and reaches the form through sender, so it holds no pointer
        // that could outlive the form.
        if (c.inCloseQuery)
            form->OnCloseQuery = TCloseQueryEvent([](TObject* sender, bool&) { static_cast<TForm*>(sender)->Free(); });
        else
            form->OnClose = TCloseEvent([](TObject* sender, TCloseAction&) { static_cast<TForm*>(sender)->Free(); });
        // The plain row calls Close itself. In the other two, ShowModal closes the form once it
        // has an answer, and mrOk must survive the form being freed during that close.
        switch (c.show) {
        case Show::Plain:
            form->Show();
            form->Close();
            break;
        case Show::Hook:
            Application->SetModalHook([](TForm&) { return mrOk; });
            EXPECT_EQ(form->ShowModal(), mrOk);
            break;
        case Show::Loop:
            // The hook from the preceding rows is still set and would answer in place of the loop.
            Application->SetModalHook(nullptr);
            QTimer::singleShot(0, [form] { form->SetModalResult(mrOk); });
            EXPECT_EQ(form->ShowModal(), mrOk);
            break;
        }
        // Also the condition for the next round: the form is gone, so Make may take over form_
        // without losing one.
        EXPECT_TRUE(form_.isNull());
    }
}

} // namespace

namespace {

// An exit handler on the way up the old chain frees the form: the focus move ends there. The
// move is handed to the form as the application hands it (Qt's own setFocus still reads its
// target widget after announcing the focus change).
TEST_F(FormTest, AnExitHandlerThatFreesTheFormEndsTheFocusMove)
{
    auto* form = Make<TfrmCostChild>();
    ShowActive(form);
    form->grpName->OnExit = TNotifyEvent([form](TObject*) {
        Log().push_back("exit grpName");
        form->Free();
    });
    // The old chain is edName inside grpName. The edit's exit runs first, then the box's exit
    // frees the form, so the enter of btnOk must not follow.
    form->FocusArrived(form->btnOk);
    EXPECT_TRUE(form_.isNull());
    EXPECT_THAT(Log(), ElementsAre("exit edName", "exit grpName"));
}

} // namespace
