// The condition form's keyboard on a shown form: help, closing, lookups, page switching and the
// Enter rules by control; page changes guarded by the exit checks; the host window repainted.
#include "GeneFixture.h"

#include "controls/SelectPnl.h"
#include "forms/BaseGeneU.h"
#include "platform/ui/Grids.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kv;
using genetest::GeneTest;
using ::testing::ElementsAre;

namespace {

TEST(HelpNumber, ByTheProgramsKindAndType)
{
    // The first digit depends on the letter before the kind, 1 when there is none, 6 for A and 8
    // for M; the second is 2 for R and 3 for B. The last two characters and four zeros follow, so
    // COPAR12 gives 62120000. Those two characters are not checked for being digits, as WKOR
    // shows, while the type X and a code that is too short give no number.
    struct Row {
        const char* programCode;
        const char* number;
    } const rows[] = {
        {"WKOR52", "12520000"}, {"INVB07", "13070000"}, {"COPAR12", "62120000"}, {"PURMB03", "83030000"},
        {"WKOX52", ""},         {"COPAX01", ""},        {"ABC", ""},             {"WKOR", "12OR0000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.programCode);
        EXPECT_EQ(HelpNumberOf(row.programCode), row.number);
    }
}

// An opened, shown form with two edits and a memo on its first page.
class KeyboardTest : public GeneTest {
protected:
    KeyboardTest()
    {
        // The form must be open before controls are added, because they are placed on its first
        // page. A constructor cannot use ASSERT, which returns from the function, so a failed
        // opening is only noted here.
        EXPECT_TRUE(OpenForm(HostParameters()));
        edFirst = Add<TEdit>("edFirst", 8);
        edSecond = Add<TEdit>("edSecond", 36);
        memo = Add<TMemo>("meNote", 64);
        memo->SetHeight(80);
    }

    template <typename T>
    T* Add(const char* name, int top)
    {
        // The form owns the control and frees it, so the tests keep plain pointers that are valid
        // only as long as the form is.
        auto* control = new T(form);
        control->SetName(name);
        control->SetParent(form->tsOption1);
        control->SetBounds(8, top, 150, 22);
        return control;
    }

    void ShowForm()
    {
        form->Show();
        // Keys go to the widget that has the focus, and there is none until the window is active.
        // ASSERT leaves only this function, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Peer()));
    }

    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    }

    TEdit* edFirst = nullptr;
    TEdit* edSecond = nullptr;
    TMemo* memo = nullptr;
};

TEST_F(KeyboardTest, ShowingFocusesTheFirstEnabledControlOfTheFirstPage)
{
    // The edit is disabled before the form is shown, because the first focus is chosen on showing.
    edFirst->SetEnabled(false);
    ShowForm();
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption1);
    EXPECT_EQ(form->ActiveControl(), edSecond);
    EXPECT_EQ(form->Caption(), "工单成本分析表[示范精密电器有限公司]");
}

TEST_F(KeyboardTest, F1AsksTheManagerForTheProgramsHelp)
{
    ShowForm();
    Press(Qt::Key_F1);
    // The type X has no help number, so the second F1 must not reach the manager and one call
    // remains.
    form->ProgramCode = "WKOX52";
    Press(Qt::Key_F1);
    const auto help = servers.Manager->CallsOf("CallHelp");
    ASSERT_EQ(help.size(), 1u) << "a program of another type has no help";
    EXPECT_EQ(help[0].Args[0], VarArrayOf({Variant("WKO"), Variant("12520000")}));
}

TEST_F(KeyboardTest, EscapeClosesAndFreesTheForm)
{
    ShowForm();
    Press(Qt::Key_Escape);
    // Escape only requests the close; the form is freed when the posted messages run.
    ProcessMessages();
    EXPECT_FALSE(FormAlive());
}

TEST_F(KeyboardTest, F2AndTheLookupButtonsRunTheLookupOfTheirControl)
{
    ShowForm();
    // The focus is on edFirst after showing, so F2 looks up that edit. The button has no value of
    // its own: its click looks up edPrintDate and moves the focus there.
    Press(Qt::Key_F2);
    form->pgOption->SetActivePage(form->tsOption2);
    form->btnPrintDate->Click();
    EXPECT_THAT(form->LookedUp, ElementsAre(edFirst, form->edPrintDate));
    EXPECT_EQ(form->ActiveControl(), form->edPrintDate);
}

TEST_F(KeyboardTest, CtrlTabAndCtrlPageKeysSwitchPagesRoundAndRound)
{
    ShowForm();
    struct Row {
        // With two pages every switch lands on the other one, so the steps cover going round at
        // both ends. Qt reports Shift with Tab as Backtab, which needs its own row.
        int key;
        Qt::KeyboardModifiers modifiers;
        TTabSheet* page;
    } const rows[] = {
        {Qt::Key_Tab, Qt::ControlModifier, form->tsOption2},
        {Qt::Key_Tab, Qt::ControlModifier, form->tsOption1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, form->tsOption2},
        {Qt::Key_PageDown, Qt::ControlModifier, form->tsOption1},
        {Qt::Key_PageUp, Qt::ControlModifier, form->tsOption2},
    };
    for (const Row& row : rows) {
        Press(row.key, row.modifiers);
        EXPECT_EQ(form->pgOption->ActivePage(), row.page);
    }
    EXPECT_EQ(form->ActiveControl(), form->edPrintDate) << "the new page's first control has the focus";
}

TEST_F(KeyboardTest, AFailedExitCheckKeepsThePageAndShowsNoWarning)
{
    // The handler fails the check and reports a warning, as a real exit check can. The page change
    // must stay silent about the warning yet keep its code in MsgCodes, and must reset QuietChecks
    // so that later checks show their boxes again.
    edFirst->OnExit = TNotifyEvent([this](TObject*) {
        form->CheckFailed = true;
        form->ReportMessage("W;000014");
    });
    ShowForm();
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption1);
    EXPECT_TRUE(DialogTexts.empty());
    EXPECT_FALSE(form->QuietChecks);
    EXPECT_EQ(form->MsgCodes, "W;000014; ");
}

TEST_F(KeyboardTest, EnterMovesToTheNextControlOrWithAPageAdvanceControlToTheNextPage)
{
    ShowForm();
    Press(Qt::Key_Return);
    EXPECT_EQ(form->ActiveControl(), edSecond);
    // A listed control turns the page on Enter where it would otherwise pass the focus on. The
    // list is read at each key press, so it can grow while the form is shown.
    form->PageAdvanceControls.push_back(edSecond);
    Press(Qt::Key_Return);
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption2);
    EXPECT_EQ(form->ActiveControl(), form->edPrintDate);
    form->PageAdvanceControls.push_back(form->edPrintDate);
    Press(Qt::Key_Return);
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption2) << "the last page stays";
    EXPECT_EQ(form->ActiveControl(), form->edPrintDate);
}

TEST_F(KeyboardTest, EnterInAMemoBreaksTheFirstTwoLinesThenMovesOn)
{
    struct Row {
        const char* what;
        bool pageAdvance;
    } const rows[] = {{"an ordinary memo", false}, {"a memo that advances the page", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Both rows use the same form, and the second must not inherit the page, the list or the
        // text of the first.
        form->pgOption->SetActivePage(form->tsOption1);
        form->PageAdvanceControls.clear();
        if (row.pageAdvance)
            form->PageAdvanceControls.push_back(memo);
        ShowForm();
        memo->SetText("");
        memo->SetFocus();
        Press(Qt::Key_Return);
        // CaretPos counts lines from zero, so 1 means that the caret is on the second line.
        EXPECT_EQ(memo->CaretPos().Y, 1) << "line 1 breaks";
        Press(Qt::Key_Return);
        ASSERT_EQ(memo->CaretPos().Y, 2) << "line 2 breaks";
        Press(Qt::Key_Return);
        // Two line breaks are in the text after three presses, so the third Enter moved on and was
        // not also typed into the memo.
        EXPECT_EQ(memo->Text(), "\r\n\r\n") << "line 3 moves on without a break";
        if (row.pageAdvance)
            EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption2);
        else
            EXPECT_NE(form->ActiveControl(), memo);
    }
}

TEST_F(KeyboardTest, EnterInAGridMovesRightThenToTheNextRowAddingOneAtTheEnd)
{
    auto* grid = Add<TStringGrid>("sgItems", 150);
    // With one fixed column and one fixed row, the cells that can be entered are columns 1 and 2
    // in rows 1 and 2.
    grid->SetColCount(3);
    grid->SetRowCount(3);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    ShowForm();
    grid->SetFocus();
    grid->SetCol(1);
    grid->SetRow(1);
    std::vector<std::string> cells;
    for (int i = 0; i < 4; ++i) {
        // From 1,1 the first Enter goes right to 2,1, the second wraps to 1,2 and the third
        // reaches 2,2, the last cell. The fourth has no row to go to, so one is added and the grid
        // grows from 3 rows to 4.
        Press(Qt::Key_Return);
        cells.push_back(std::to_string(grid->Col()) + "," + std::to_string(grid->Row()));
    }
    EXPECT_THAT(cells, ElementsAre("2,1", "1,2", "2,2", "1,3"));
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(form->ActiveControl(), grid);
}

TEST_F(KeyboardTest, ASelectionPanelAdvancesThePageFromItsEndEditButNotFromItsBeginEdit)
{
    auto* panel = Add<TSelectPanel>("sp01", 150);
    panel->SetBounds(8, 150, 353, 45);
    // The panel itself is listed, not its edits, so the form has to tell from the focused edit
    // whether the end of the panel is reached.
    form->PageAdvanceControls.push_back(panel);
    ShowForm();
    panel->edBegin->SetFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption1);
    EXPECT_EQ(form->ActiveControl(), panel->edFinal);
    Press(Qt::Key_Return);
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption2);
}

// A control that counts how often it is painted, standing in for the host's window.
class TPaintCounter : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int Paints = 0;

protected:
    void Paint() override { ++Paints; }
};

TEST_F(KeyboardTest, ResizingOrMovingTheFormRepaintsTheHostWindow)
{
    TForm* host = Create<TForm>(nullptr);
    auto* hostWindow = new TPaintCounter(host);
    hostWindow->SetParent(host);
    hostWindow->SetBounds(0, 0, 50, 50);
    host->Show();
    // The form knows its host only by the window handle, which is why any control can play the
    // host here.
    form->HostWindow = hostWindow->Handle();
    ShowForm();
    // Showing the windows paints them too, so counting starts afresh after that.
    hostWindow->Paints = 0;
    form->SetWidth(form->Width() + 40);
    // No messages are processed between the resize and this reading, so the repaint has to happen
    // during the call itself. The value then serves as the base for the move.
    const int afterResize = hostWindow->Paints;
    form->SetLeft(form->Left() + 30);
    EXPECT_GE(afterResize, 1);
    EXPECT_GT(hostWindow->Paints, afterResize);
    host->Free();
}

TEST_F(KeyboardTest, TheSystemPageIsLaidOutTheFirstTimeItIsShown)
{
    ShowForm();
    // The page is shown twice with the first page in between, yet the layout may run once only;
    // SystemPageReady records that it is done.
    form->pgOption->SetActivePage(form->tsOption2);
    form->pgOption->SetActivePage(form->tsOption1);
    form->pgOption->SetActivePage(form->tsOption2);
    EXPECT_EQ(form->SystemPageLayouts, 1);
    EXPECT_TRUE(form->SystemPageReady);
    EXPECT_EQ(form->tsOption2->Font()->Size(), 9);
    EXPECT_EQ(form->lblToday->Left(), 8);
    EXPECT_EQ(form->lblToday->Top(), 12);
    // The edit runs from 60 to 145, and the button starts two pixels to its right at 147. The
    // height is taken from the edit itself, because it depends on the font.
    EXPECT_EQ(form->edPrintDate->BoundsRect(), Rect(60, 8, 145, 8 + form->edPrintDate->Height()));
    EXPECT_EQ(form->btnPrintDate->Left(), 147);
    EXPECT_EQ(form->btnPrintDate->Top(), 8);
}

TEST_F(KeyboardTest, SavingAPlanFirstRunsTheExitCheckOfTheControlBeingEdited)
{
    int exits = 0;
    edFirst->OnExit = TNotifyEvent([&](TObject*) { ++exits; });
    ShowForm();
    // The edit must have the focus at this point, because saving has to run the check of the
    // control being edited, and with another one active the count would stay at zero.
    ASSERT_EQ(form->ActiveControl(), edFirst);
    form->btnInsert->Click();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(DialogTexts.empty());
}

} // namespace
