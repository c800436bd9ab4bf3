// The controls read from a form description: pages with the active one, panels with buttons,
// a tool bar with a drop-down menu, status panels and list columns as collections, menu items
// nested in their menu, an animation active once loaded, a spin edit and a grid with options.
#include "CtrlsTestForm.h"

#include "platform/ui/FormReader.h"
#include "platform/ui/TypInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


using namespace kv;
using kvctrls::TCtrlsTestForm;

namespace {

// Object names match the form's properties where the test needs a direct pointer; the others, such
// as ToolBar1 and btnInsert, are reached through their neighbours. Two references point forward:
// ActivePage names tsOption2 and DropdownMenu names mnList before either object is described, so
// moving those objects up would stop the test from covering late lookup.
const char* const kDescription = R"(object frmCtrls: TCtrlsTestForm
  Left = 0
  Top = 0
  Width = 509
  Height = 355
  object pgOption: TPageControl
    Left = 0
    Top = 0
    Width = 400
    Height = 250
    ActivePage = tsOption2
    OnChange = pgOptionChange
    object tsOption1: TTabSheet
      Caption = '基本选项'
      PageControl = pgOption
    end
    object tsOption2: TTabSheet
      Caption = '系统选项'
      ImageIndex = 1
      OnShow = tsOption2Show
      object edPrintDate: TMaskEdit
        Left = 60
        Top = 8
        Width = 85
        Height = 21
        EditMask = '!9999/99/99;1;_'
        Text = '2005/01/19'
      end
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 280
    Width = 509
    Height = 41
    Align = alBottom
    BevelOuter = bvLowered
    Caption = ' '
    object btnOk: TBitBtn
      Left = 8
      Top = 8
      Width = 75
      Height = 25
      Caption = '确定'
      Kind = bkOK
    end
    object btnPeriod: TSpeedButton
      Left = 100
      Top = 8
      GroupIndex = 2
      AllowAllUp = True
      Caption = '周期性'
      Flat = True
    end
  end
  object ToolBar1: TToolBar
    object ToolButton1: TToolButton
      Left = 23
      Style = tbsDropDown
      DropdownMenu = mnList
    end
    object btnInsert: TToolButton
      Left = 0
      Caption = '保存(&S)'
    end
  end
  object StatusBar1: TStatusBar
    Panels = <
      item
        Width = 120
        Text = '就绪'
      end
      item
        Alignment = taRightJustify
      end>
  end
  object lstCondition: TListView
    Left = 0
    Top = 60
    ViewStyle = vsReport
    SortType = stText
    ReadOnly = False
    Columns = <
      item
        Caption = '方案名称'
        Width = 80
        Alignment = taRightJustify
      end
      item
        Caption = '创建时间'
      end>
    OnEdited = lstConditionEdited
  end
  object mnList: TPopupMenu
    OwnerDraw = True
    object miIcon: TMenuItem
      Caption = '大型图标(&G)'
      Checked = True
      RadioItem = True
      OnClick = ViewIconExecute
    end
    object miSmall: TMenuItem
      Caption = '小型图标(&M)'
      RadioItem = True
    end
  end
  object Animate1: TAnimate
    CommonAVI = aviFindFile
    Active = True
  end
  object kv03: TSpinEdit
    MaxValue = 99
    MinValue = 10
    Value = 10
  end
  object grReceive: TStringGrid
    ColCount = 8
    FixedCols = 0
    RowCount = 2
    DefaultRowHeight = 18
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goColSizing, goEditing, goAlwaysShowEditor]
  end
end
)";

// Reads the whole description into one form, checks the result control by control while the form
// is still hidden, and shows it only at the end to see which page event follows. The steps share
// one log, so their order matters.
TEST(ControlsFromADescription, ComeOutAsDescribed)
{
    RegisterClass<TCtrlsTestForm>();
    // No owner is passed, so the test releases the form itself with Free at the end.
    auto* form = Create<TCtrlsTestForm>(nullptr);
    TFormReader reader(form);
    reader.Read(kDescription, "frmCtrls.dfm");
    reader.Finish();

    ASSERT_NE(form->pgOption, nullptr);
    EXPECT_EQ(form->pgOption->PageCount(), 2);
    EXPECT_EQ(form->pgOption->ActivePage(), form->tsOption2);
    EXPECT_TRUE(form->tsOption2->Visible());
    // The sheet has no bounds in the description; it takes them from the display area of its page
    // control.
    EXPECT_EQ(form->tsOption2->BoundsRect(), form->pgOption->DisplayRect());
    EXPECT_TRUE(form->log.empty()) << "nothing fires while the description is read";
    EXPECT_EQ(form->edPrintDate->Text(), "2005/01/19");
    EXPECT_EQ(form->edPrintDate->Parent(), form->tsOption2);

    EXPECT_EQ(form->btnOk->GetText(), "确定") << "the caption read stays";
    // The description gives only Kind = bkOK; the modal result and the default flag both follow
    // from it. Kind comes after Caption there, so the check above also shows that Kind does not
    // overwrite a caption already read.
    EXPECT_EQ(form->btnOk->ModalResult(), mrOk);
    EXPECT_TRUE(form->btnOk->Default());
    EXPECT_TRUE(form->btnPeriod->AllowAllUp());
    EXPECT_EQ(form->btnPeriod->GroupIndex(), 2);

    // The bar has no field on the form, so it is reached through its button. ToolButton1 is
    // described first but has Left = 23, while btnInsert has Left = 0 and therefore comes out as
    // button 0.
    TToolBar* bar = form->ToolButton1->ToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Buttons(0)->Name(), "btnInsert") << "the bar keeps the described order by place";
    EXPECT_EQ(form->ToolButton1->Left(), 23);
    EXPECT_EQ(form->ToolButton1->DropdownMenu(), form->mnList);

    // The count is asserted, not just expected, so that a short collection ends the test before
    // Items(1) is used.
    ASSERT_EQ(form->StatusBar1->Panels()->Count(), 2);
    EXPECT_EQ(form->StatusBar1->Panels()->Items(0)->Text(), "就绪");
    EXPECT_EQ(form->StatusBar1->Panels()->Items(1)->Alignment(), taRightJustify);

    ASSERT_EQ(form->lstCondition->Columns()->Count(), 2);
    EXPECT_EQ(form->lstCondition->Column(0)->Caption(), "方案名称");
    EXPECT_EQ(form->lstCondition->Column(0)->Alignment(), taRightJustify);
    // The enumeration value comes back as its name in text, the same spelling the description
    // uses.
    EXPECT_EQ(GetPropValue(form->lstCondition, "SortType"), "stText");
    EXPECT_TRUE(Assigned(form->lstCondition->OnEdited));

    ASSERT_EQ(form->mnList->Items()->Count(), 2);
    EXPECT_EQ(form->mnList->Items()->Items(0), form->miIcon);
    EXPECT_TRUE(form->miIcon->Checked());
    EXPECT_TRUE(form->mnList->OwnerDraw());
    // Clicking in code runs the handler that the description named only as text, which proves that
    // the name was bound to the form's method.
    form->miIcon->Click();
    EXPECT_EQ(form->log, (std::vector<std::string>{"ViewIconExecute"}));

    EXPECT_TRUE(form->Animate1->Active()) << "Active read from the description takes effect once loaded";
    EXPECT_EQ(form->kv03->Value(), 10);
    EXPECT_EQ(form->kv03->MaxValue(), 99);
    EXPECT_EQ(form->grReceive->ColCount(), 8);
    // Row 1 is the last of the two rows and has no height of its own, so it shows
    // DefaultRowHeight.
    EXPECT_EQ(form->grReceive->RowHeights(1), 18);
    EXPECT_TRUE(form->grReceive->Options().testFlag(goAlwaysShowEditor));
    // The set is written back in the described order but without the spaces after the commas.
    EXPECT_EQ(GetSetProp(form->grReceive, "Options"),
              "[goFixedVertLine,goFixedHorzLine,goVertLine,goHorzLine,goRangeSelect,goColSizing,goEditing,goAlwaysShowEditor]");

    // Drops the ViewIconExecute entry left by the click, so the next checks see only page events.
    form->log.clear();
    // Goes to tsOption1 and back, so tsOption2 really is made active again. Neither its OnShow nor
    // the page control's OnChange is logged.
    form->pgOption->SetActivePageIndex(0);
    form->pgOption->SetActivePage(form->tsOption2);
    EXPECT_TRUE(form->log.empty()) << "a page made active on a hidden form is not on screen yet";
    // Showing the form fires OnShow once for the page that is active by then, however often the
    // page was switched while hidden.
    form->Show();
    EXPECT_EQ(form->log, (std::vector<std::string>{"tsOption2Show"}));
    form->Free();
}

} // namespace
