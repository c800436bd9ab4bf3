// The attached label: its placing formula with clamping, the refresh on each property, the
// caption from the data field behind its control, and the refusal of a second label for one
// control through the message dialog.
#include "EditFixture.h"

#include "controls/DBLabel.h"
#include "controls/KvcEdit.h"
#include "platform/ui/TypInfo.h"

#include <gtest/gtest.h>

namespace kvedits {
namespace {

using namespace kv;

struct PlaceCase {
    const char* name;
    TRect control;
    int width;
    int height;
    TPos pos;
    int gap;
    TPoint want;
};

TEST(DBLabelPlace, EachSideWithClamping)
{
    // On the left, x is 100 - 52 - 4 = 44 and y is 8 + 21 / 2 - 13 / 2 = 8 + 10 - 6 = 12. The two
    // heights are halved separately: for a height of 20 this still gives 12, where (20 - 13) / 2 =
    // 3 would give 11. On top, y is 30 - 13 - 4 = 13. Results below 0 become 0, as with 5 - 13 - 4
    // = -12.
    const PlaceCase cases[] = {
        {"left of a 21-pixel control", Bounds(100, 8, 85, 21), 52, 13, psLeft, 4, {44, 12}},
        {"left: halves taken apart", Bounds(100, 8, 85, 20), 52, 13, psLeft, 4, {44, 12}},
        {"left: as tall as the control", Bounds(100, 8, 85, 13), 52, 13, psLeft, 4, {44, 8}},
        {"right", Bounds(100, 8, 85, 21), 52, 13, psRight, 4, {189, 12}},
        {"top", Bounds(100, 30, 85, 21), 52, 13, psTop, 4, {100, 13}},
        {"bottom", Bounds(100, 8, 85, 21), 52, 13, psBottom, 2, {100, 31}},
        {"top clamped to 0", Bounds(100, 5, 85, 21), 52, 13, psTop, 4, {100, 0}},
        {"left clamped to 0", Bounds(20, 8, 85, 21), 52, 13, psLeft, 4, {0, 12}},
        {"both clamped", Bounds(3, 0, 85, 8), 52, 13, psLeft, 4, {0, 0}},
        {"gap 0", Bounds(100, 8, 85, 21), 52, 13, psRight, 0, {185, 12}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DBLabelPlace(c.control, c.width, c.height, c.pos, c.gap), c.want);
    }
}

class DBLabelTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        edit = Create<TEdit>(form);
        // The name is needed because one test binds the label by writing "edName" to its
        // FocusControl property.
        edit->SetName("edName");
        edit->SetParent(form);
        edit->SetBounds(100, 8, 85, 21);
    }

    // A label of fixed size 52 x 13 on the form.
    TDBLabel* MakeLabel()
    {
        TDBLabel* label = Create<TDBLabel>(form);
        label->SetParent(form);
        // With AutoSize on, a new caption could change the size, and the expected places below are
        // worked out for 52 x 13.
        label->SetAutoSize(false);
        label->SetBounds(0, 0, 52, 13);
        return label;
    }

    TEdit* edit = nullptr;
};

TEST_F(DBLabelTest, NewLabelHasItsDefaults)
{
    TDBLabel* label = Create<TDBLabel>(form);
    EXPECT_EQ(label->Caption(), "挂靠标签");
    EXPECT_EQ(label->FocusControl(), nullptr);
    // Enumerated and boolean properties are read as text here, which also checks that they are
    // published under these names.
    EXPECT_EQ(GetPropValue(label, "AutoAlign"), "True");
    EXPECT_EQ(GetPropValue(label, "AutoCaption"), "True");
    EXPECT_EQ(GetOrdProp(label, "Gap"), 4);
    EXPECT_EQ(GetPropValue(label, "Pos"), "psLeft");
    // The class must be registered under its name, so that a component can be made from the text
    // alone.
    EXPECT_EQ(ClassName(CreateComponent("TDBLabel", form)), "TDBLabel");
}

TEST_F(DBLabelTest, BindingPlacesTheLabelBesideItsControl)
{
    TDBLabel* label = MakeLabel();
    SetPropValue(label, "FocusControl", "edName");
    EXPECT_EQ(label->FocusControl(), edit);
    // The edit's left 100 less the width 52 and the gap 4 gives 44.
    EXPECT_EQ(label->BoundsRect(), Bounds(44, 12, 52, 13));
    EXPECT_EQ(label->Caption(), "挂靠标签"); // a plain edit has no data field

    SetPropValue(label, "Pos", "psTop");
    // The edit is at 8, so the top would be 8 - 13 - 4 = -9 and is raised to 0.
    EXPECT_EQ(label->BoundsRect(), Bounds(100, 0, 52, 13));
    SetPropValue(label, "Pos", "psRight");
    SetOrdProp(label, "Gap", 10);
    // The right edge of the edit is 185, and the new gap of 10 gives 195. Below the edit the same
    // gap gives 8 + 21 + 10 = 39.
    EXPECT_EQ(label->BoundsRect(), Bounds(195, 12, 52, 13));
    label->SetPos(psBottom);
    EXPECT_EQ(label->BoundsRect(), Bounds(100, 39, 52, 13));
}

TEST_F(DBLabelTest, RefreshesOnlyWhenAPropertyIsSet)
{
    TDBLabel* label = MakeLabel();
    label->SetFocusControl(edit);
    edit->SetBounds(200, 50, 85, 21);
    EXPECT_EQ(label->Left(), 44); // it does not follow the control by itself

    // Setting a value the property already has returns without a refresh. Otherwise the label
    // would move to the edit's new place here.
    label->SetGap(4);
    label->SetPos(psLeft);
    EXPECT_EQ(label->Left(), 44); // the values it had: nothing happens
    // 300 is out of range and is refused, not clamped: the gap stays 4 and the label stays where
    // it was.
    label->SetGap(300);
    EXPECT_EQ(label->Gap(), 4);
    EXPECT_EQ(label->Left(), 44);

    // AutoAlign was true already, but unlike Gap and Pos it refreshes all the same. This makes it
    // the way to call the label back after its control has moved: 200 - 52 - 4 = 144 and 50 + 10 -
    // 6 = 54.
    label->SetAutoAlign(true);
    EXPECT_EQ(label->BoundsRect(), Bounds(144, 54, 52, 13));
    edit->SetLeft(300);
    label->SetGap(6);
    // Moving the edit did nothing by itself; the new gap places the label at 300 - 52 - 6 = 242.
    EXPECT_EQ(label->Left(), 242);
}

TEST_F(DBLabelTest, AutoAlignOffLeavesThePlace)
{
    TDBLabel* label = MakeLabel();
    // Has to be switched off before the control is bound, since binding already moves the label.
    label->SetAutoAlign(false);
    label->SetLeft(7);
    label->SetFocusControl(edit);
    label->SetPos(psRight);
    EXPECT_EQ(label->Left(), 7);
    EXPECT_EQ(label->Top(), 0);
}

TEST_F(DBLabelTest, SecondLabelForOneControlIsRefused)
{
    TDBLabel* first = MakeLabel();
    TDBLabel* second = MakeLabel();
    first->SetFocusControl(edit);
    second->SetLeft(5);
    second->SetFocusControl(edit);
    ASSERT_EQ(dialogs->Messages.size(), 1u);
    EXPECT_EQ(dialogs->Messages[0], "不能同时有两个 DBLabel 指到同一个 Control.");
    // The refusal comes before anything is changed: the second label stays unbound and keeps its
    // left of 5, and the first keeps its control.
    EXPECT_EQ(second->FocusControl(), nullptr);
    EXPECT_EQ(second->Left(), 5);
    EXPECT_EQ(first->FocusControl(), edit);

    first->SetFocusControl(edit); // bound to it already: refused without a message
    EXPECT_EQ(dialogs->Messages.size(), 1u);
    EXPECT_EQ(first->FocusControl(), edit);

    // Letting go of the control makes it free for another label, so the second binding below
    // succeeds without a further message.
    first->SetFocusControl(nullptr);
    EXPECT_EQ(first->FocusControl(), nullptr);
    second->SetFocusControl(edit);
    EXPECT_EQ(second->FocusControl(), edit);
    EXPECT_EQ(dialogs->Messages.size(), 1u);
}

TEST_F(DBLabelTest, FreedControlUnbindsTheLabel)
{
    TDBLabel* label = MakeLabel();
    label->SetFocusControl(edit);
    // The label does not own the control and must forget its pointer when the control is freed.
    delete edit;
    edit = nullptr;
    EXPECT_EQ(label->FocusControl(), nullptr);
    // Setting a property refreshes the label, which would reach into the freed edit if the pointer
    // were still there.
    label->SetPos(psTop);
}

// ---- the caption from the data field ----------------------------------------------------------

class DBLabelCaption : public DBLabelTest {
protected:
    void SetUp() override
    {
        // The base has to go first, since it makes the form that owns everything created below.
        DBLabelTest::SetUp();
        TDataPacket packet;
        packet.Fields = {{"PlanName", ftString, 40}, {"PrintDate", ftString, 8}};
        packet.Records = {{Variant(std::string("月结")), Variant(std::string("20240131"))}};
        data = new TTestDataSet(form, packet);
        source = Create<TDataSource>(form);
        source->SetDataSet(data);
        data->Open();
        // Only PlanName gets a display label. PrintDate is left without one to show what the
        // caption falls back to.
        data->FieldByName("PlanName")->SetDisplayLabel("方案名称");
        dbEdit = Create<TKvDBEdit>(form);
        dbEdit->SetParent(form);
        dbEdit->SetBounds(100, 40, 85, 21);
        dbEdit->SetDataSource(source);
        dbEdit->SetDataField("PlanName");
    }

    TTestDataSet* data = nullptr;
    TDataSource* source = nullptr;
    TKvDBEdit* dbEdit = nullptr;
};

TEST_F(DBLabelCaption, TakesTheFieldsDisplayLabel)
{
    TDBLabel* label = MakeLabel();
    label->SetFocusControl(dbEdit);
    EXPECT_EQ(label->Caption(), "方案名称");

    dbEdit->SetDataField("PrintDate");
    // The label does not notice that the edit now shows another field. Setting AutoCaption again,
    // even to the value it has, reads the caption anew.
    label->SetAutoCaption(true);
    EXPECT_EQ(label->Caption(), "PrintDate"); // no display label: the field name
}

// Goes through three breaks in the chain from the control to its field: a field name the data set
// lacks, no data source, and a data source without a data set.
TEST_F(DBLabelCaption, AnyFailureKeepsTheCaption)
{
    TDBLabel* label = MakeLabel();
    label->SetCaption("原标题");
    dbEdit->SetDataField("NoSuchField");
    label->SetFocusControl(dbEdit);
    EXPECT_EQ(label->Caption(), "原标题");

    dbEdit->SetDataField("PlanName");
    dbEdit->SetDataSource(nullptr);
    // The gap serves to start a refresh. It has to differ from the value before, so it goes from 4
    // to 8 and then to 9.
    label->SetGap(8);
    EXPECT_EQ(label->Caption(), "原标题");

    TDataSource* empty = Create<TDataSource>(form);
    dbEdit->SetDataSource(empty);
    label->SetGap(9);
    EXPECT_EQ(label->Caption(), "原标题");
    // A caption that cannot be found is passed over in silence, unlike a second label for one
    // control.
    EXPECT_TRUE(dialogs->Messages.empty());
}

TEST_F(DBLabelCaption, AutoCaptionOffKeepsTheCaption)
{
    TDBLabel* label = MakeLabel();
    label->SetAutoCaption(false);
    label->SetCaption("打印日期");
    label->SetFocusControl(dbEdit);
    EXPECT_EQ(label->Caption(), "打印日期");
    // Caption and place are switched separately: the label still moves beside the control, to 100
    // - 52 - 4 = 44.
    EXPECT_EQ(label->Left(), 44);
}

} // namespace
} // namespace kvedits
