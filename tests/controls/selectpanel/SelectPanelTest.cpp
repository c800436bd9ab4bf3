// The selection panel on an offscreen form: children and defaults, the three layouts measured
// with the panel's own text metrics, styles with their size swap, the user's choice, the
// open-window request reaching the owner form, deleting rows, leaving the panel, the list's
// rows, sorting and duplicates, the edit mask, the saved value and the event forwarding.
#include "controls/SelectPnl.h"

#include "platform/os/Exception.h"
#include "platform/os/StrUtils.h"
#include "platform/ui/FormReader.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TypInfo.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QTreeView>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

using ::testing::ElementsAre;

/// A form that records the lookup requests it receives.
class TLookupForm : public TForm {
public:
    using TForm::TForm;
    std::vector<TWinControl*> Requests;
    // Not owned, and null means requests are kept only in Requests. The fixture points it at its
    // own log, so requests and event handlers write into one sequence.
    std::vector<std::string>* Log = nullptr;

protected:
    // LParam carries the target control as a pointer, a cast that holds only for this message
    // number. The request ends here; other messages must go on to TForm or the form stops working.
    void WndProc(TMessage& message) override
    {
        if (message.Msg == WM_KVLOOKUP) {
            auto* target = reinterpret_cast<TWinControl*>(message.LParam);
            Requests.push_back(target);
            if (Log) Log->push_back("lookup " + target->Name());
            return;
        }
        TForm::WndProc(message);
    }
};

// Uses a canvas of its own with a copy of the given font, so expected sizes follow the fonts
// installed on the machine and need no fixed pixel numbers.
TSize Measure(const TFont& font, const std::string& text)
{
    TCanvas canvas;
    canvas.Font().Assign(&font);
    return canvas.TextExtent(text);
}

// Gives the position in the type the layout functions return, so a whole rectangle can be compared
// at once.
TChildBounds Bounds(const TControl* control)
{
    return {control->Left(), control->Top(), control->Width(), control->Height()};
}

std::vector<std::string> RowTexts(TSelectPanel* panel)
{
    std::vector<std::string> texts;
    for (int i = 0; i < panel->Items()->Count(); ++i) texts.push_back(panel->Items()->Item(i)->Caption());
    return texts;
}

class SelectPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No dialog is expected (a missing glyph picture would show one): record, never block.
        Application->SetModalHook([this](TForm& shown) {
            // Recorded here and checked in TearDown, so an unexpected dialog fails the test
            // without waiting for an answer.
            dialogs_.push_back(shown.Caption());
            return mrOk;
        });
        form_ = new TLookupForm(nullptr);
        // Lets a test prove that the request reaches the form before the panel's own event fires.
        form_->Log = &log_;
        form_->SetBounds(0, 0, 600, 400);
        panel_ = new TSelectPanel(form_);
        panel_->SetName("sp01");
        panel_->SetParent(form_);
        panel_->SetText("成本年月");
        // A place outside the panel that can take the focus; moving there is what makes the panel
        // lose it.
        other_ = new TEdit(form_);
        other_->SetName("edOther");
        other_->SetParent(form_);
        other_->SetBounds(10, 300, 100, 24);
    }
    void TearDown() override
    {
        EXPECT_TRUE(dialogs_.empty()) << dialogs_.size() << " dialogs shown";
        // The hook holds a pointer to this fixture and must be gone before the fixture is.
        Application->SetModalHook(nullptr);
        if (form_) form_->Free();
        // Handles messages still waiting, so that they do not run into the next test.
        Application->ProcessMessages();
    }
    // Focus and real mouse input need an active window. The assertion in here ends only this
    // helper, not the test that called it.
    void ShowActive()
    {
        form_->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_->Peer()));
    }
    // Collects the input for the expected range layout from the live panel. It also sets the begin
    // label's caption, because the stacked layout shows entry 1 and the side-by-side layout entry
    // 0, and the label's width depends on the word. Call it after the size, style or font has
    // changed; earlier values would describe the old layout.
    TRangeLayoutInput RangeInput(bool stacked) const
    {
        panel_->lblBegin->SetCaption(panel_->BeginWords()->Get(stacked ? 1 : 0));
        TRangeLayoutInput in;
        in.Width = panel_->pnlRange->Width();
        in.Height = panel_->pnlRange->Height();
        in.BeginLabelWidth = panel_->lblBegin->Width();
        in.BeginLabelHeight = panel_->lblBegin->Height();
        in.FinalLabelWidth = panel_->lblFinal->Width();
        in.FinalLabelHeight = panel_->lblFinal->Height();
        in.BeginEditHeight = panel_->edBegin->Height();
        in.FinalEditHeight = panel_->edFinal->Height();
        // The button sizes are written out, so a button of another size makes the comparison fail.
        // The edit heights are taken from the controls, as they follow the font.
        in.BeginButtonWidth = 23;
        in.BeginButtonHeight = 23;
        in.FinalButtonWidth = 23;
        in.FinalButtonHeight = 23;
        // Decides whether the layout leaves room for the buttons, so it must match the panel at
        // the moment of the comparison.
        in.CanOpenWin = panel_->CanOpenWin();
        return in;
    }
    // The areas inside the panel begin below its caption, so this height enters most of the
    // expected rectangles.
    int CaptionHeight() const { return Measure(*panel_->Font(), panel_->GetText()).cy; }

    QPointer<TLookupForm> form_;
    TSelectPanel* panel_ = nullptr;
    TEdit* other_ = nullptr;
    std::vector<std::string> log_;
    std::vector<std::string> dialogs_;
};

TEST_F(SelectPanelTest, ChildrenAndDefaults)
{
    EXPECT_EQ(panel_->Width(), 353);
    EXPECT_EQ(panel_->Height(), 45);
    // The owner is the panel for each child, while the parent can be one of the two inner areas.
    // Owner and parent are therefore checked apart.
    const struct {
        TControl* child;
        const char* name;
        TWinControl* parent;
    } children[] = {
        {panel_->chkChoice, "chkChoice", panel_},      {panel_->pnlRange, "pnlRange", panel_},
        {panel_->lblBegin, "lblBegin", panel_->pnlRange}, {panel_->edBegin, "edBegin", panel_->pnlRange},
        {panel_->btnBegin, "btnBegin", panel_->pnlRange}, {panel_->lblFinal, "lblFinal", panel_->pnlRange},
        {panel_->edFinal, "edFinal", panel_->pnlRange}, {panel_->btnFinal, "btnFinal", panel_->pnlRange},
        {panel_->pnlList, "pnlList", panel_},          {panel_->ListBox, "ListBox", panel_->pnlList},
        {panel_->btnOpenWin, "btnOpenWin", panel_->pnlList}, {panel_->btnDeleteOne, "btnDeleteOne", panel_->pnlList},
        {panel_->btnClearAll, "btnClearAll", panel_->pnlList},
    };
    for (const auto& c : children) {
        ASSERT_NE(c.child, nullptr) << c.name;
        EXPECT_EQ(c.child->Name(), c.name);
        EXPECT_EQ(c.child->Owner(), panel_) << c.name;
        EXPECT_EQ(c.child->Parent(), c.parent) << c.name;
        // The lookup goes by owner, so it also finds children that sit inside pnlRange or pnlList.
        EXPECT_EQ(panel_->FindComponent(c.name), c.child) << c.name;
        EXPECT_EQ(c.child->Hint(), "") << c.name << ": a panel made in code has no child hints yet";
    }
    // Values are read by property name and come back as text whatever their type: "sp_Range" for
    // an enumeration, "True" for a switch, "200" for a number. This also proves that the names are
    // registered for form descriptions.
    const struct {
        const char* property;
        const char* text;
    } defaults[] = {
        {"Style", "sp_Range"},          {"UserChoice", "True"},        {"HintWord", "区间选择"},
        {"ValueType", "vt_String"},     {"DateType", "dt_NoneCare"},   {"DateSign", "/"},
        {"AutoChangeDateSite", "True"}, {"Discard", ""},               {"UseDiscard", "False"},
        {"EditMask", ""},               {"CanOpenWin", "True"},        {"GlyphIndex", "8"},
        {"UseVertical", "False"},       {"OtherWidth", "200"},         {"OtherHeight", "105"},
        {"SortListBox", "False"},       {"CheckDuplicate", "cd_None"}, {"ColumnsAutoSize", "True"},
        {"ShowColumnHeader", "False"},  {"HideSelection", "False"},
    };
    for (const auto& d : defaults) EXPECT_EQ(GetPropValue(panel_, d.property), d.text) << d.property;
    ASSERT_EQ(panel_->BeginWords()->Count(), 2);
    EXPECT_EQ(panel_->BeginWords()->Get(1), "起");
    ASSERT_EQ(panel_->FinalWords()->Count(), 2);
    EXPECT_EQ(panel_->FinalWords()->Get(0), "止");
    // The nine default hints are stored but, as the loop above shows, not yet handed to the
    // children.
    EXPECT_EQ(panel_->ChildHints()->Count(), 9);
    EXPECT_EQ(panel_->ChildHints()->Get(5), "多选-己选择的信息");
    EXPECT_EQ(panel_->lblBegin->Caption(), "起");
    EXPECT_EQ(panel_->btnBegin->GlyphIndex(), 8);
    EXPECT_EQ(panel_->btnDeleteOne->GlyphIndex(), 47);
    EXPECT_EQ(panel_->btnClearAll->GlyphIndex(), 4);
    EXPECT_EQ(panel_->btnClearAll->NumGlyphs(), 2);
    EXPECT_TRUE(panel_->btnBegin->AutoAlign());
    EXPECT_FALSE(panel_->btnOpenWin->AutoAlign());
    EXPECT_EQ(panel_->btnOpenWin->F2Control(), nullptr);
    EXPECT_EQ(panel_->ListBox->ViewStyle(), vsReport);
    EXPECT_TRUE(panel_->ListBox->MultiSelect());
    EXPECT_TRUE(panel_->ListBox->RowSelect());
    EXPECT_TRUE(panel_->ListBox->ReadOnly());
    EXPECT_EQ(panel_->ListBox->Cursor(), crHandPoint);
    // Columns appear with the first row or with a caption list, not before.
    EXPECT_EQ(panel_->Columns()->Count(), 0);
}

TEST_F(SelectPanelTest, ChildHintsReachTheirChildrenSlotBySlot)
{
    TStringList hints;
    // Seven hints for nine slots: the last two slots, those of the delete and clear buttons, are
    // left without an entry.
    for (const char* hint : {"h0", "h1", "h2", "h3", "h4", "h5", "h6"}) hints.Add(hint);
    panel_->SetChildHints(&hints);
    EXPECT_EQ(panel_->chkChoice->Hint(), "h0");
    EXPECT_EQ(panel_->edBegin->Hint(), "h1");
    EXPECT_EQ(panel_->btnBegin->Hint(), "h2");
    EXPECT_EQ(panel_->edFinal->Hint(), "h3");
    EXPECT_EQ(panel_->btnFinal->Hint(), "h4");
    EXPECT_EQ(panel_->ListBox->Hint(), "h5");
    EXPECT_EQ(panel_->btnOpenWin->Hint(), "h6");
    EXPECT_EQ(panel_->btnDeleteOne->Hint(), "") << "a slot that does not exist changes nothing";
    // Editing the panel's own list in place must have the same effect as setting a new one. The
    // list holds seven entries, so these two become slots 7 and 8.
    panel_->ChildHints()->Add("h7");
    panel_->ChildHints()->Add("h8");
    EXPECT_EQ(panel_->btnDeleteOne->Hint(), "h7");
    EXPECT_EQ(panel_->btnClearAll->Hint(), "h8");
}

TEST_F(SelectPanelTest, SideBySideRangeLayout)
{
    panel_->SetBounds(0, 0, 353, 45);
    EXPECT_TRUE(panel_->pnlRange->Visible());
    EXPECT_FALSE(panel_->pnlList->Visible());
    EXPECT_FALSE(panel_->chkChoice->Visible());
    const TChildBounds area = AreaBoundsUnderCaption(353, 45, CaptionHeight(), panel_->pnlRange->BevelWidth());
    EXPECT_EQ(Bounds(panel_->pnlRange), area);
    // The hidden list area gets the same rectangle as the visible range area.
    EXPECT_EQ(Bounds(panel_->pnlList), area);
    // Must come before the comparisons, since it sets the caption the label is measured with.
    const TRangeLayout want = SideBySideRangeLayout(RangeInput(false));
    // Labels are compared by position only; their sizes were part of the input.
    EXPECT_EQ(Bounds(panel_->lblBegin).Left, want.BeginLabel.Left);
    EXPECT_EQ(Bounds(panel_->lblBegin).Top, want.BeginLabel.Top);
    EXPECT_EQ(Bounds(panel_->edBegin), want.BeginEdit);
    EXPECT_EQ(Bounds(panel_->btnBegin), want.BeginButton);
    EXPECT_EQ(Bounds(panel_->lblFinal).Left, want.FinalLabel.Left);
    EXPECT_EQ(Bounds(panel_->edFinal), want.FinalEdit);
    EXPECT_EQ(Bounds(panel_->btnFinal), want.FinalButton);
    // The comparisons above would also pass if both sides shrank to nothing, so this makes sure
    // the edit has a usable width.
    EXPECT_GT(panel_->edBegin->Width(), 100);
    // The last entry of the control list is the one in front.
    EXPECT_EQ(panel_->pnlRange->Controls(panel_->pnlRange->ControlCount() - 1), panel_->btnFinal);
    EXPECT_EQ(panel_->Controls(panel_->ControlCount() - 1), panel_->pnlRange) << "the range area is in front";

    panel_->SetCanOpenWin(false);
    EXPECT_FALSE(panel_->btnBegin->Visible());
    EXPECT_FALSE(panel_->btnOpenWin->Visible());
    // The input is gathered again after the switch: with CanOpenWin false the edits may take the
    // space of the hidden buttons, so the first result no longer applies.
    const TRangeLayout without = SideBySideRangeLayout(RangeInput(false));
    EXPECT_EQ(Bounds(panel_->edBegin), without.BeginEdit);
    EXPECT_EQ(Bounds(panel_->edFinal), without.FinalEdit);
}

TEST_F(SelectPanelTest, StackedRangeAndUserChoiceLayouts)
{
    // 353 x 45 and the stored other size 200 x 105 change places, which is why OtherWidth reads
    // 353 afterwards.
    panel_->SetUseVertical(true);
    EXPECT_EQ(panel_->Width(), 200) << "the vertical switch swaps the sizes";
    EXPECT_EQ(panel_->Height(), 105);
    EXPECT_EQ(panel_->OtherWidth(), 353);
    // Asks for entry 1 of the begin words, the one the stacked layout shows.
    const TRangeLayout stacked = StackedRangeLayout(RangeInput(true));
    EXPECT_EQ(Bounds(panel_->edBegin), stacked.BeginEdit);
    EXPECT_EQ(Bounds(panel_->edFinal), stacked.FinalEdit);
    EXPECT_EQ(Bounds(panel_->btnFinal), stacked.FinalButton);
    EXPECT_EQ(panel_->lblFinal->Top(), stacked.FinalLabel.Top);

    panel_->SetStyle(sp_UserChoice);
    EXPECT_EQ(panel_->Width(), 200) << "UseVertical set: no swap";
    EXPECT_TRUE(panel_->chkChoice->Visible());
    EXPECT_TRUE(panel_->pnlRange->Visible());
    // The expected check box is the text size plus 24 in width and 2 in height, placed one pixel
    // below the caption line.
    const TSize check = Measure(*panel_->chkChoice->Font(), "区间选择");
    EXPECT_EQ(Bounds(panel_->chkChoice), (TChildBounds{16, CaptionHeight() + 1, check.cx + 24, check.cy + 2}));
    // The area starts under the check box, so its height depends on the caption and on the hint
    // word's font.
    const TChildBounds below = AreaBoundsBelowCheckBox(200, 105, CaptionHeight() + 1, check.cy);
    EXPECT_EQ(Bounds(panel_->pnlRange), below);
    EXPECT_EQ(Bounds(panel_->pnlList), below);
    EXPECT_EQ(Bounds(panel_->edBegin), StackedRangeLayout(RangeInput(true)).BeginEdit);
    // Positions inside the list area are relative to that area, so only its width and height go
    // in.
    const TListLayout list = ListAreaLayout(below.Width, below.Height, 0, 23, 23, 23, 23, 23, 23);
    EXPECT_EQ(Bounds(panel_->ListBox), list.List);
    EXPECT_EQ(Bounds(panel_->btnClearAll), list.ClearAllButton);

    // The shorter word must shrink the check box at once, without a call that asks for a new
    // layout.
    panel_->SetHintWord("自选");
    const TSize shorter = Measure(*panel_->chkChoice->Font(), "自选");
    EXPECT_EQ(panel_->chkChoice->Width(), shorter.cx + 24);
}

TEST_F(SelectPanelTest, StyleSwitchSwapsSizesAndFiresItsEvents)
{
    // Starts from 260 x 55 with 200 x 110 stored as the other size, four different numbers, so a
    // mixed-up width and height would show.
    panel_->SetBounds(0, 0, 260, 55);
    panel_->SetOtherWidth(200);
    panel_->SetOtherHeight(110);
    EXPECT_EQ(panel_->Width(), 260) << "setting the other size only stores it";
    std::vector<std::string> log;
    panel_->OnStyleChanging = [&](TObject*, TSelectStyle now, TSelectStyle& next, bool&) {
        log.push_back("changing " + SelectStyleName(now) + " " + SelectStyleName(next));
    };
    panel_->OnStyleChange = [&](TObject*, TSelectStyle old, TSelectStyle next) {
        // The size is logged to prove that the swap is finished when OnStyleChange fires: the
        // first entry must read 200x110, not 260x55.
        log.push_back("change " + SelectStyleName(old) + " " + SelectStyleName(next) + " "
                      + std::to_string(panel_->Width()) + "x" + std::to_string(panel_->Height()));
    };
    panel_->SetStyle(sp_Discrete);
    EXPECT_EQ(panel_->Width(), 200);
    EXPECT_EQ(panel_->Height(), 110);
    EXPECT_EQ(panel_->OtherWidth(), 260);
    EXPECT_EQ(panel_->OtherHeight(), 55);
    EXPECT_TRUE(panel_->pnlList->Visible());
    EXPECT_FALSE(panel_->pnlRange->Visible());
    EXPECT_EQ(Bounds(panel_->pnlList), AreaBoundsUnderCaption(200, 110, CaptionHeight(), 1));
    // A second switch swaps back, so going there and back restores both sizes.
    panel_->SetStyle(sp_Range);
    EXPECT_EQ(panel_->Width(), 260);
    EXPECT_EQ(panel_->Height(), 55);
    EXPECT_THAT(log, ElementsAre("changing sp_Range sp_Discrete", "change sp_Range sp_Discrete 200x110",
                                 "changing sp_Discrete sp_Range", "change sp_Discrete sp_Range 260x55"));

    // A refusal must stop the switch before anything has happened: style, size and visible area
    // stay as they were.
    panel_->OnStyleChanging = [](TObject*, TSelectStyle, TSelectStyle&, bool& accept) { accept = false; };
    panel_->SetStyle(sp_Discrete);
    EXPECT_EQ(panel_->Style(), sp_Range);
    EXPECT_EQ(panel_->Width(), 260);
    EXPECT_TRUE(panel_->pnlRange->Visible());

    // The handler may also choose another style. sp_Discrete is asked for, sp_UserChoice is taken,
    // and the swap follows the style really taken.
    panel_->OnStyleChanging = [](TObject*, TSelectStyle, TSelectStyle& next, bool&) { next = sp_UserChoice; };
    panel_->SetStyle(sp_Discrete);
    EXPECT_EQ(panel_->Style(), sp_UserChoice);
    EXPECT_TRUE(panel_->chkChoice->Visible());
    EXPECT_EQ(panel_->Width(), 200) << "from sp_Range: swapped";
}

TEST_F(SelectPanelTest, UserChoiceAndUseVerticalApplyOnlyInTheirStyles)
{
    int typeClicks = 0;
    panel_->OnTypeClick = [&](TObject* sender) {
        EXPECT_EQ(sender, panel_);
        ++typeClicks;
    };
    panel_->SetUserChoice(false);
    EXPECT_TRUE(panel_->UserChoice()) << "ignored in sp_Range";
    EXPECT_EQ(typeClicks, 0);
    // Swaps the sizes, so the width is read only after this call, as the base for the check that
    // UseVertical changes nothing.
    panel_->SetStyle(sp_Discrete);
    const int width = panel_->Width();
    panel_->SetUseVertical(true);
    EXPECT_FALSE(panel_->UseVertical()) << "ignored outside sp_Range";
    EXPECT_EQ(panel_->Width(), width);

    panel_->SetStyle(sp_UserChoice);
    EXPECT_TRUE(panel_->IsRangeInput());
    // Setting the property from code fires OnTypeClick as a click does, so a handler cannot tell
    // the two apart.
    panel_->SetUserChoice(false);
    EXPECT_EQ(typeClicks, 1);
    EXPECT_FALSE(panel_->UserChoice());
    EXPECT_FALSE(panel_->chkChoice->Checked());
    EXPECT_FALSE(panel_->IsRangeInput());
    EXPECT_TRUE(panel_->pnlList->Visible());
    EXPECT_FALSE(panel_->pnlRange->Visible());
    // The area in use must be in front as well as visible, because both areas share one rectangle.
    EXPECT_EQ(panel_->Controls(panel_->ControlCount() - 1), panel_->pnlList);

    ShowActive();
    // Goes to the native widget, so it tests the way from a real click through the check box to
    // the panel. The choice was False and turns back to True.
    QTest::mouseClick(panel_->chkChoice->Peer(), Qt::LeftButton);
    EXPECT_EQ(typeClicks, 2) << "the user's click toggles the check box";
    EXPECT_TRUE(panel_->UserChoice());
    EXPECT_TRUE(panel_->pnlRange->Visible());
}

TEST_F(SelectPanelTest, OpenWindowSendsTheLookupRequestThenFiresOnOpenWinClick)
{
    // This style reaches the edits and the list in one test: the user's choice starts as True,
    // which shows the range.
    panel_->SetStyle(sp_UserChoice);
    ShowActive();
    panel_->OnOpenWinClick = [&](TSelectPanel* panel, TWinControl* target) {
        EXPECT_EQ(panel, panel_);
        // Notes whether the target has the focus at that moment; the expected log shows that the
        // panel focuses it before it fires the event.
        log_.push_back("open " + target->Name() + (target->Focused() ? " focused" : ""));
    };
    panel_->btnFinal->Click();
    panel_->btnBegin->Click();
    // Brings the list area forward, so that the next request names the list and not an edit.
    panel_->SetUserChoice(false);
    panel_->btnOpenWin->Click();
    EXPECT_THAT(log_, ElementsAre("lookup edFinal", "open edFinal focused", "lookup edBegin", "open edBegin focused",
                                  "lookup ListBox", "open ListBox focused"));
    EXPECT_THAT(form_->Requests, ElementsAre(panel_->edFinal, panel_->edBegin, panel_->ListBox));
}

TEST_F(SelectPanelTest, DeleteSelectedRowsAndClearAll)
{
    panel_->SetStyle(sp_Discrete);
    for (const char* code : {"A", "B", "C", "D"}) ASSERT_TRUE(panel_->ListBox->AddRow({code}));
    panel_->Items()->Item(1)->SetSelected(true);
    panel_->Items()->Item(3)->SetSelected(true);
    // The first click is refused and the second is not. The handler leaves accept untouched the
    // second time, so the deletion also proves that it starts as true.
    bool refuse = true;
    TObject* deleteSender = nullptr;
    panel_->OnDeleteClick = [&](TObject* sender, bool& accept) {
        deleteSender = sender;
        if (refuse) accept = false;
    };
    panel_->btnDeleteOne->Click();
    EXPECT_EQ(deleteSender, panel_->btnDeleteOne);
    EXPECT_THAT(RowTexts(panel_), ElementsAre("A", "B", "C", "D"));
    refuse = false;
    // No row is selected again: a refused deletion keeps the selection, and B and D go now.
    panel_->btnDeleteOne->Click();
    EXPECT_THAT(RowTexts(panel_), ElementsAre("A", "C"));

    TObject* clearSender = nullptr;
    panel_->OnClearClick = [&](TObject* sender) { clearSender = sender; };
    panel_->btnClearAll->Click();
    EXPECT_EQ(panel_->Items()->Count(), 0);
    // The sender of both events is the button that was clicked, not the panel.
    EXPECT_EQ(clearSender, panel_->btnClearAll);
}

TEST_F(SelectPanelTest, LeavingThePanelReordersTheRangeThenFiresOnExit)
{
    panel_->SetValueType(vt_Number);
    panel_->OnExit = [&](TObject* sender) {
        EXPECT_EQ(sender, panel_);
        // Logs the texts as the handler sees them, which shows that the range is put in order
        // before OnExit fires.
        log_.push_back("exit " + panel_->edBegin->Text() + ".." + panel_->edFinal->Text());
    };
    ShowActive();
    // As numbers 10 is greater than 9, so the ends change places. The blanks around 10 are gone
    // from the logged text too.
    panel_->edBegin->SetText(" 10 ");
    panel_->edFinal->SetText("9");
    panel_->edBegin->SetFocus();
    panel_->edFinal->SetFocus();
    EXPECT_TRUE(log_.empty()) << "moving inside the panel is no leaving";
    other_->SetFocus();
    EXPECT_THAT(log_, ElementsAre("exit 9..10"));

    // As strings the same two ends are already in order, since the character 1 comes before 9.
    // They stay, and the log gets "10..9".
    panel_->SetValueType(vt_String);
    panel_->edBegin->SetText("10");
    panel_->edFinal->SetText("9");
    panel_->edBegin->SetFocus();
    other_->SetFocus();
    EXPECT_THAT(log_, ElementsAre("exit 9..10", "exit 10..9")) << "byte order puts 10 first";
}

TEST_F(SelectPanelTest, LeavingKeepsBlanksUnderAMaskBeginningWithBang)
{
    panel_->SetValueType(vt_Date);
    panel_->SetDateType(dt_YYYYMMDD);
    // Set before the texts, so that they are entered under the mask.
    panel_->SetEditMask("!9999/99/99;1;_");
    ShowActive();
    // The begin date is later than the final one, so leaving the panel must exchange them.
    panel_->edBegin->SetText("2024/03/01");
    panel_->edFinal->SetText("2024/01/31");
    panel_->edBegin->SetFocus();
    other_->SetFocus();
    EXPECT_EQ(panel_->edBegin->Text(), "2024/01/31");
    EXPECT_EQ(panel_->edFinal->Text(), "2024/03/01");
    // Under the mask an emptied edit still holds the slashes and blanks, so a test for an empty
    // string would not notice it. Taken as a value, it could be exchanged with the begin date and
    // end up in the wrong edit.
    panel_->edFinal->SetText("");
    panel_->edBegin->SetFocus();
    other_->SetFocus();
    EXPECT_EQ(panel_->edBegin->Text(), "2024/01/31") << "an end showing only the mask stops the exchange";
}

TEST_F(SelectPanelTest, EditMaskKeepsTheBeginTextAndRecordsTheEmptyMaskText)
{
    int changes = 0;
    // Counts what a user's handler would see. The mask switch has to work on the edit's text, and
    // that must stay hidden from the handler.
    panel_->edBegin->OnChange = [&](TObject*) { ++changes; };
    panel_->edBegin->SetText("20240301");
    ASSERT_EQ(changes, 1);
    panel_->SetEditMask("!9999/99/99;0;_");
    EXPECT_EQ(changes, 1) << "the mask switch fires no change";
    EXPECT_EQ(panel_->edFinal->EditMask(), "!9999/99/99;0;_");
    // The final edit holds no text here, so what it shows under the new mask is the text of an
    // empty mask.
    EXPECT_EQ(panel_->EmptyMaskText(), panel_->edFinal->Text());
    // With 0 in its second part the mask keeps its slashes out of Text, so the eight digits come
    // back unchanged.
    EXPECT_EQ(panel_->edBegin->Text(), "20240301");
    // Without a mask an empty edit has an empty text, and the recorded value must follow.
    panel_->SetEditMask("");
    EXPECT_EQ(panel_->EmptyMaskText(), "");
    panel_->edBegin->SetText("x");
    EXPECT_EQ(changes, 2) << "the suppression is lifted";
}

TEST_F(SelectPanelTest, AddRowMakesColumnsAndEvensOutSubValues)
{
    panel_->SetStyle(sp_Discrete);
    // Three values on a list without columns make three columns, with captions numbered from 1.
    ASSERT_TRUE(panel_->ListBox->AddRow({"A01", "螺丝", "pcs"}));
    ASSERT_EQ(panel_->Columns()->Count(), 3);
    EXPECT_EQ(panel_->Columns()->Items(0)->Caption(), "Data1");
    EXPECT_EQ(panel_->Columns()->Items(2)->Caption(), "Data3");
    // Shorter than the list: two empty sub-values are filled in, so that the rows stay equally
    // long.
    ASSERT_TRUE(panel_->ListBox->AddRow({"B02"}));
    EXPECT_EQ(panel_->ListBox->Rows(), (std::vector<TSelectRow>{{"A01", "螺丝", "pcs"}, {"B02", "", ""}}));
    // Longer than the list: a fourth column appears and the two earlier rows grow to four values.
    ASSERT_TRUE(panel_->ListBox->AddRow({"C03", "x", "y", "zzzzzz"}));
    EXPECT_EQ(panel_->Columns()->Count(), 4);
    EXPECT_EQ(panel_->ListBox->Rows()[0].size(), 4u);
    // The first column holds codes of three letters, so the five letters of "Data1" win. In the
    // fourth column "zzzzzz" has six letters and beats "Data4".
    const int letter = Measure(*panel_->ListBox->Font(), "W").cx;
    EXPECT_EQ(panel_->Columns()->Items(0)->Width(), letter * 5) << "\"Data1\" is the longest";
    EXPECT_EQ(panel_->Columns()->Items(3)->Width(), letter * 6);
    EXPECT_FALSE(panel_->ListBox->AddRow({})) << "no values: nothing to add";
    panel_->ListBox->ClearRows();
    EXPECT_EQ(panel_->Items()->Count(), 0);

    TStringList captions;
    captions.Add("料号");
    captions.Add("品名");
    // Replaces the columns instead of adding to them: the four that outlived ClearRows become two.
    panel_->SetColumnCaptions(&captions);
    ASSERT_EQ(panel_->Columns()->Count(), 2);
    EXPECT_EQ(panel_->Columns()->Items(1)->Caption(), "品名");
}

TEST_F(SelectPanelTest, DuplicatesAndSorting)
{
    panel_->SetStyle(sp_Discrete);
    for (const char* code : {"b", "abc", "ABC", "c"}) ASSERT_TRUE(panel_->ListBox->AddRow({code}));
    // Sorts first, which brings "abc" and "ABC" together, and then drops one of them. Four rows
    // become three.
    panel_->SetCheckDuplicate(cd_CaseInsensitive);
    EXPECT_TRUE(panel_->SortListBox());
    EXPECT_EQ(RowTexts(panel_).size(), 3u);
    EXPECT_EQ(RowTexts(panel_)[1], "b");
    // Lands beside "abc", repeats it without regard to case and is dropped; the earlier row stays.
    ASSERT_TRUE(panel_->ListBox->AddRow({"Abc"}));
    EXPECT_THAT(RowTexts(panel_), ElementsAre("abc", "b", "c")) << "a row added later passes the same rules";
    // Goes behind "b" because case is ignored. By plain byte order the capital letters would have
    // put it first.
    ASSERT_TRUE(panel_->ListBox->AddRow({"BB"}));
    EXPECT_THAT(RowTexts(panel_), ElementsAre("abc", "b", "BB", "c")) << "a sorted list takes a row at its place";

    panel_->SetCheckDuplicate(cd_None);
    panel_->ListBox->ClearRows();
    for (const auto& row : std::vector<TSelectRow>{{"x", "2", "k"}, {"y", "1", "k"}, {"w", "1", "k"}})
        ASSERT_TRUE(panel_->ListBox->AddRow(row));
    panel_->SetShowColumnHeader(true);
    // Calls the handler directly, as a click on the column's header would. The values are 2 for x
    // and 1 for y and w, so x comes last and the text decides between w and y.
    panel_->ListBox->OnColumnClick(panel_->ListBox, panel_->Columns()->Items(1));
    EXPECT_THAT(RowTexts(panel_), ElementsAre("w", "y", "x")) << "by the first sub-value, then the text";
    // The direction also turns round for the tie: y now comes before w.
    panel_->ListBox->OnColumnClick(panel_->ListBox, panel_->Columns()->Items(1));
    EXPECT_THAT(RowTexts(panel_), ElementsAre("x", "y", "w")) << "the same column again: descending";
    // Another column starts ascending again, although the last sort was descending.
    panel_->ListBox->OnColumnClick(panel_->ListBox, panel_->Columns()->Items(2));
    EXPECT_THAT(RowTexts(panel_), ElementsAre("w", "x", "y")) << "another column, all equal there: by the text";
    EXPECT_EQ(panel_->SortColumn(), 2);
}

TEST_F(SelectPanelTest, SavedValueRoundTrip)
{
    // Kept as a string of its own, because a hex escape followed directly by "A01" would read
    // those characters as more digits.
    const std::string etx(1, '\x03');
    panel_->edBegin->SetText("A01");
    panel_->edFinal->SetText("Z99");
    // The value is the style name, the begin text and the final text, with this character between
    // them.
    EXPECT_EQ(panel_->SavedValue(), "sp_Range" + etx + "A01" + etx + "Z99");

    auto* list = new TSelectPanel(form_);
    list->SetParent(form_);
    list->SetStyle(sp_Discrete);
    EXPECT_EQ(list->SavedValue(), "sp_Discrete" + etx) << "an empty list gives an empty part";
    list->ApplySavedValue("sp_Discrete" + etx);
    EXPECT_EQ(list->Items()->Count(), 0);
    ASSERT_TRUE(list->ListBox->AddRow({"A01", "螺丝"}));
    ASSERT_TRUE(list->ListBox->AddRow({"B02", ""}));
    const std::string saved = list->SavedValue();
    // An empty sub-value keeps its separator, so "B02" comes back as a row of two values and not
    // of one.
    EXPECT_EQ(saved, "sp_Discrete" + etx + "A01\x01螺丝\x04" "B02\x01\x04");
    list->ListBox->ClearRows();
    list->ApplySavedValue(saved);
    EXPECT_EQ(list->ListBox->Rows(), (std::vector<TSelectRow>{{"A01", "螺丝"}, {"B02", ""}}));
    EXPECT_EQ(list->SavedValue(), saved);

    try {
        // The last row lacks its \x04. The call must throw before it touches the list, which is
        // why the old rows are still there afterwards.
        list->ApplySavedValue("sp_Discrete" + etx + "C03\x01x");
        ADD_FAILURE() << "a row without its end is no saved value";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "parse spSaveValue error");
    }
    EXPECT_EQ(list->SavedValue(), saved) << "the failed value loses nothing";
    // The two ends go into the edits although the panel stays a list. The style name says how to
    // read the rest and does not switch the panel.
    list->ApplySavedValue("sp_Range" + etx + "1" + etx + "2");
    EXPECT_EQ(list->Style(), sp_Discrete) << "the saved style is not applied";
    EXPECT_EQ(list->edBegin->Text(), "1");
    // Neither value begins with a known style name; both are passed over without an exception,
    // unlike the broken list above.
    list->ApplySavedValue("no style" + etx + "x");
    list->ApplySavedValue("");
    EXPECT_EQ(list->SavedValue(), saved) << "no style name: skipped";

    auto* choice = new TSelectPanel(form_);
    choice->SetParent(form_);
    choice->SetStyle(sp_UserChoice);
    choice->edBegin->SetText("1");
    choice->edFinal->SetText("5");
    // This style saves the user's choice as a part of its own, and that part decides whether a
    // range or a list follows.
    EXPECT_EQ(choice->SavedValue(), "sp_UserChoice" + etx + "True" + etx + "1" + etx + "5");
    // Also switches the choice, so the list part is read and the range is no longer in use.
    choice->ApplySavedValue("sp_UserChoice" + etx + "False" + etx + "K1\x04K2\x04");
    EXPECT_FALSE(choice->UserChoice());
    EXPECT_EQ(choice->SavedValue(), "sp_UserChoice" + etx + "False" + etx + "K1\x04K2\x04");
    // Unlike sp_Discrete, a broken list does not throw here. K3 is complete and is kept, K4 has no
    // end and is dropped, and the earlier K1 and K2 are gone.
    choice->ApplySavedValue("sp_UserChoice" + etx + "False" + etx + "K3\x04K4");
    ASSERT_EQ(choice->ListBox->Rows().size(), 1u) << "a bad user-choice list keeps the rows that read";
    EXPECT_EQ(choice->ListBox->Rows()[0], TSelectRow{"K3"});
    choice->ApplySavedValue("sp_UserChoice" + etx + "False" + etx + "K5");
    EXPECT_TRUE(choice->ListBox->Rows().empty()) << "and is emptied when no row reads";
    choice->ApplySavedValue("sp_UserChoice" + etx + "True" + etx + "7" + etx + "8");
    EXPECT_TRUE(choice->UserChoice());
    EXPECT_EQ(choice->edFinal->Text(), "8");
}

TEST_F(SelectPanelTest, ClearAllFocusesTheListBeforeOnClearClick)
{
    panel_->SetStyle(sp_Discrete);
    ShowActive();
    // Takes the focus away from the panel first, otherwise the check in the handler could pass
    // without the button doing anything.
    other_->SetFocus();
    ASSERT_TRUE(panel_->ListBox->AddRow({"A"}));
    bool focusedInHandler = false;
    // Reads the focus inside the handler, because looking after the click would not prove the
    // order.
    panel_->OnClearClick = [&](TObject*) { focusedInHandler = panel_->ListBox->Focused(); };
    panel_->btnClearAll->Click();
    EXPECT_TRUE(focusedInHandler);
    EXPECT_EQ(panel_->Items()->Count(), 0);
}

TEST_F(SelectPanelTest, EnabledReachesEveryChildAndFocusGoesToTheList)
{
    panel_->SetEnabled(false);
    EXPECT_FALSE(panel_->pnlRange->Enabled());
    EXPECT_FALSE(panel_->edBegin->Enabled());
    // This button lies in the hidden list area; the switch must reach it too, or it would be
    // usable after a change of style.
    EXPECT_FALSE(panel_->btnClearAll->Enabled());
    panel_->SetEnabled(true);
    EXPECT_TRUE(panel_->ListBox->Enabled());

    panel_->SetStyle(sp_Discrete);
    ShowActive();
    // The panel passes the focus on to its list, the control a user works with in this style.
    panel_->SetFocus();
    EXPECT_TRUE(panel_->ListBox->Focused());
}

TEST_F(SelectPanelTest, ChildEventsReachThePanelsEvents)
{
    std::vector<std::string> log;
    // Names the sender in the log; the panel has its own word so that it stands out from its
    // children. The cast holds because only components are senders here.
    auto name = [this](TObject* sender) {
        return sender == panel_ ? std::string("panel") : static_cast<TComponent*>(sender)->Name();
    };
    panel_->OnClick = [&](TObject* sender) { log.push_back("click " + name(sender)); };
    panel_->OnDblClick = [&](TObject* sender) { log.push_back("dblclick " + name(sender)); };
    panel_->OnMouseDown = [&](TObject* sender, TMouseButton, TShiftState, int x, int y) {
        log.push_back("down " + name(sender) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    panel_->OnKeyDown = [&](TObject* sender, uint16_t& key, TShiftState) {
        log.push_back("key " + name(sender) + " " + std::to_string(key));
    };
    // The handlers are called directly, so no window is needed. An edit reports itself as the
    // sender, while labels, the check box and buttons report the panel.
    panel_->edBegin->OnClick(panel_->edBegin);
    panel_->lblFinal->OnClick(panel_->lblFinal);
    panel_->chkChoice->OnDblClick(panel_->chkChoice);
    panel_->edFinal->OnMouseDown(panel_->edFinal, mbLeft, TShiftState(), 3, 4);
    // A button's press is reported for the panel, so its position must be given in the panel's
    // coordinates. The edit above keeps its own 3,4.
    panel_->btnBegin->OnMouseDown(panel_->btnBegin, mbLeft, TShiftState(), 3, 4);
    // A variable, because the handler takes the key by reference and may change it.
    uint16_t key = VK_F2;
    panel_->edBegin->OnKeyDown(panel_->edBegin, key, TShiftState());
    // The button lies in pnlRange, which lies in the panel, so both offsets are added to the 3 and
    // 4 of the press.
    const int x = panel_->pnlRange->Left() + panel_->btnBegin->Left() + 3;
    const int y = panel_->pnlRange->Top() + panel_->btnBegin->Top() + 4;
    EXPECT_THAT(log, ElementsAre("click edBegin", "click panel", "dblclick panel", "down edFinal 3,4",
                                 "down panel " + std::to_string(x) + "," + std::to_string(y),
                                 "key edBegin " + std::to_string(VK_F2)));

    int selects = 0;
    panel_->OnItemSelect = [&](TObject*, TListItem*, int index, bool selected) {
        EXPECT_EQ(index, 0);
        EXPECT_TRUE(selected);
        ++selects;
    };
    ASSERT_TRUE(panel_->ListBox->AddRow({"A"}));
    // Selecting from code fires the event as well, once for the one row.
    panel_->Items()->Item(0)->SetSelected(true);
    EXPECT_EQ(selects, 1);
}

TEST_F(SelectPanelTest, MadeByClassNameAndReachedByPropertyName)
{
    // The form owns the new panel and frees it in TearDown.
    TComponent* made = CreateComponent("TSelectPanel", form_);
    auto* panel = qobject_cast<TSelectPanel*>(made);
    ASSERT_NE(panel, nullptr);
    panel->SetParent(form_);
    // The order matters: UserChoice is ignored in sp_Range, so the style has to be set first.
    SetPropValue(panel, "Style", "sp_UserChoice");
    SetPropValue(panel, "UserChoice", "False");
    EXPECT_EQ(panel->Style(), sp_UserChoice);
    EXPECT_FALSE(panel->UserChoice());
    SetPropValue(panel, "ValueType", "vt_Date");
    EXPECT_EQ(panel->ValueType(), vt_Date);
    EXPECT_EQ(GetPropValue(panel, "CheckDuplicate"), "cd_None");
}

} // namespace
} // namespace kv

namespace kv {
namespace {

// The first panel's size of 260 x 110 already belongs to its style and 353 x 45 is the stored
// other size, so a swap while reading would turn them round. BeginWords has two different entries
// to show which one the layout takes, and ChildHints fills only two slots.
constexpr const char* PanelsDescription = R"(object frmPanels: TForm
  Width = 640
  Height = 400
  object sp03: TSelectPanel
    Left = 8
    Top = 8
    Width = 260
    Height = 110
    Caption = '料号'
    Style = sp_UserChoice
    UserChoice = False
    OtherWidth = 353
    OtherHeight = 45
    BeginWords.Strings = (
      '从'
      '自')
    ChildHints.Strings = (
      '输入方式'
      '起始料号')
    CheckDuplicate = cd_CheckCase
    ColumnCaptions.Strings = (
      '料号'
      '品名')
  end
  object sp01: TSelectPanel
    Left = 8
    Top = 130
    Width = 260
    Height = 55
    Style = sp_Discrete
  end
end
)";

TEST(SelectPanelDescription, ReadsStyleFirstAndSwapsNoSizes)
{
    QPointer<TForm> form = new TForm(nullptr);
    TFormReader reader(form);
    reader.Read(PanelsDescription, "panels.dfm");
    // The properties are checked only after this call, when the reading is complete.
    reader.Finish();
    auto* choice = qobject_cast<TSelectPanel*>(form->FindComponent("sp03"));
    auto* list = qobject_cast<TSelectPanel*>(form->FindComponent("sp01"));
    ASSERT_NE(choice, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(choice->Style(), sp_UserChoice);
    EXPECT_FALSE(choice->UserChoice());
    EXPECT_TRUE(choice->pnlList->Visible());
    EXPECT_FALSE(choice->pnlRange->Visible());
    EXPECT_TRUE(choice->chkChoice->Visible());
    // Had reading the style swapped the sizes, this would be 353.
    EXPECT_EQ(choice->Width(), 260) << "the stored size stands";
    EXPECT_EQ(choice->Height(), 110);
    EXPECT_EQ(choice->OtherWidth(), 353);
    EXPECT_EQ(choice->lblBegin->Caption(), "自") << "the user-choice layout shows entry 1";
    EXPECT_EQ(choice->chkChoice->Hint(), "输入方式");
    EXPECT_EQ(choice->edBegin->Hint(), "起始料号");
    EXPECT_EQ(choice->btnBegin->Hint(), "") << "slots the description leaves out";
    // The description does not set this; it follows from CheckDuplicate, which needs sorted rows.
    EXPECT_TRUE(choice->SortListBox());
    ASSERT_EQ(choice->Columns()->Count(), 2);
    EXPECT_EQ(choice->Columns()->Items(1)->Caption(), "品名");
    EXPECT_EQ(list->Style(), sp_Discrete);
    // This panel gives no other size, so a swap would show as the default 200 instead of 260.
    EXPECT_EQ(list->Width(), 260);
    EXPECT_EQ(list->Height(), 55);
    EXPECT_TRUE(list->pnlList->Visible());
    form->Free();
}

class SelectPanelWordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form_ = new TForm(nullptr);
        panel_ = new TSelectPanel(form_);
        panel_->SetParent(form_);
    }
    void TearDown() override
    {
        if (form_) form_->Free();
    }
    // The caller owns the list. In a call such as SetBeginWords(Words(...).get()) it lives only
    // until the statement ends, so the panel has to take the words over and must not keep the
    // pointer.
    static std::unique_ptr<TStringList> Words(std::initializer_list<const char*> words)
    {
        auto list = std::make_unique<TStringList>();
        for (const char* word : words) list->Add(word);
        return list;
    }
    QPointer<TForm> form_;
    TSelectPanel* panel_ = nullptr;
};

TEST_F(SelectPanelWordsTest, BeginAndFinalWords)
{
    // The third word is dropped. The side-by-side layout of the default style shows entry 0.
    panel_->SetBeginWords(Words({"自", "从", "多余"}).get());
    EXPECT_EQ(panel_->BeginWords()->Count(), 2) << "only two entries are kept";
    EXPECT_EQ(panel_->lblBegin->Caption(), "自");
    // Noted while the label holds one character, for comparison with the longer word set next.
    const int oneWordEdit = panel_->edBegin->Left();

    // Four characters instead of one make the label wider, which must push the edit to the right.
    panel_->SetBeginWords(Words({"起始日期"}).get());
    EXPECT_EQ(panel_->BeginWords()->Count(), 1);
    EXPECT_EQ(panel_->lblBegin->Caption(), "起始日期");
    EXPECT_GT(panel_->edBegin->Left(), oneWordEdit) << "the side-by-side layout works with one entry";

    // With no entry there is nothing to show, so the label keeps the word it had.
    panel_->SetFinalWords(Words({}).get());
    EXPECT_EQ(panel_->FinalWords()->Count(), 0);
    EXPECT_EQ(panel_->lblFinal->Caption(), "止") << "an empty list changes nothing else";

    // From here on the layout takes entry 1 of both lists. The final words are empty at this point
    // and the begin words have one entry, which gives two different cases.
    panel_->SetStyle(sp_UserChoice);
    // After this call the list has one entry and after the next it has two, so entry 1 exists and
    // becomes the caption.
    panel_->FinalWords()->Add("迄");
    panel_->FinalWords()->Add("到");
    EXPECT_EQ(panel_->lblFinal->Caption(), "到") << "editing in place lays out at two entries";
    EXPECT_EQ(panel_->lblBegin->Caption(), "起始日期") << "a missing entry 1 shows entry 0";
}

TEST_F(SelectPanelWordsTest, EmptyMaskTextOfADateMask)
{
    panel_->SetEditMask("!9999/99/99;1;_");
    EXPECT_EQ(panel_->EmptyMaskText(), panel_->edBegin->Text());
    // The full text is four blanks, a slash, two blanks, a slash and two blanks. Trimming takes
    // the year and day blanks and leaves those of the month.
    EXPECT_EQ(Trim(panel_->EmptyMaskText()), "/  /");
    // With 1 in its second part the mask keeps the slashes in Text, so the date is written and
    // read with them.
    panel_->edBegin->SetText("2024/01/05");
    panel_->SetEditMask("!9999/99/99;1;_");
    EXPECT_EQ(panel_->edBegin->Text(), "2024/01/05") << "the begin text survives the mask switch";
    EXPECT_EQ(panel_->edFinal->EditMask(), "!9999/99/99;1;_");
}

} // namespace
} // namespace kv

namespace kv {
namespace {

TEST_F(SelectPanelTest, ALeftPressOnTheListFocusesItFirst)
{
    panel_->SetStyle(sp_Discrete);
    ASSERT_TRUE(panel_->ListBox->AddRow({"A01"}));
    ShowActive();
    // The focus must start elsewhere, or the check after the click would prove nothing.
    other_->SetFocus();
    ASSERT_TRUE(other_->Focused());
    QTreeView* report = nullptr;
    // The list's widget can contain more than one tree view; the one on screen is the one a user
    // can click.
    for (QTreeView* view : panel_->ListBox->Peer()->findChildren<QTreeView*>())
        if (view->isVisible()) report = view;
    ASSERT_NE(report, nullptr);
    // Row rectangles are given in the coordinates of the viewport, so the click is sent there and
    // not to the view itself.
    const QRect row = report->visualRect(report->model()->index(0, 0));
    QTest::mouseClick(report->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_TRUE(panel_->ListBox->Focused());
    EXPECT_TRUE(panel_->Items()->Item(0)->Selected()) << "and the press goes on to select the row";
}

TEST_F(SelectPanelTest, GlyphFontAndDuplicatesInTheRangeStyle)
{
    panel_->SetGlyphIndex(9);
    EXPECT_EQ(panel_->GlyphIndex(), 9);
    // One index serves the three buttons that open a window.
    for (TF2Button* button : {panel_->btnBegin, panel_->btnFinal, panel_->btnOpenWin})
        EXPECT_EQ(button->GlyphIndex(), 9) << button->Name();
    EXPECT_EQ(panel_->btnDeleteOne->GlyphIndex(), 47) << "the delete buttons keep their own";

    // Changes the font in place, without a setter of the panel. The check box must take it over,
    // and the sizes below have to be measured afterwards.
    panel_->Font()->SetSize(14);
    EXPECT_EQ(panel_->chkChoice->Font()->Size(), 14);
    const TSize check = Measure(*panel_->chkChoice->Font(), panel_->HintWord());
    EXPECT_EQ(panel_->chkChoice->Width(), check.cx + 24) << "a font change lays out again";
    EXPECT_EQ(Bounds(panel_->pnlRange), AreaBoundsUnderCaption(panel_->Width(), panel_->Height(), CaptionHeight(), 1));

    // No check is active yet, so both rows go in although they differ only in case.
    for (const char* code : {"a", "A"}) ASSERT_TRUE(panel_->ListBox->AddRow({code}));
    panel_->SetCheckDuplicate(cd_CaseInsensitive);
    // The first check would drop one of the two rows, this one neither. It also leaves another
    // value stored, so the last call of this test really changes the setting.
    panel_->SetCheckDuplicate(cd_CheckCase);
    EXPECT_TRUE(panel_->SortListBox());
    ASSERT_EQ(panel_->Items()->Count(), 2) << "a range panel leaves its hidden list alone";
    // Now the list is in use, and setting the same check again removes the repeated row.
    panel_->SetStyle(sp_Discrete);
    panel_->SetCheckDuplicate(cd_CaseInsensitive);
    EXPECT_EQ(panel_->Items()->Count(), 1);
}

} // namespace
} // namespace kv
