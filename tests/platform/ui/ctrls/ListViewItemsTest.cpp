// The items of a list view as a list: their positions through inserts, deletes and sorts, many
// deleted at one go, the view's rows and selection kept in step with them, the revision that
// tells the contents changed, and column widths that reach the header alone.
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QTreeView>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace kv;

namespace {

using ::testing::ElementsAre;

// The fixture reads one list from two ends: Captions and SelectedItems ask the items, while
// ViewCaptions and ViewSelectedRows ask the Qt model and selection model of the report view.
// Comparing the two shows a row or a selection that one side has lost.
class ListViewItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form_ = Create<TForm>(nullptr);
        form_->SetBounds(0, 0, 420, 320);
        list_ = new TListView(form_);
        list_->SetParent(form_);
        list_->SetViewStyle(vsReport);
        list_->SetMultiSelect(true);
        list_->SetRowSelect(true);
        list_->Columns()->Add()->SetCaption("名称");
        list_->Columns()->Add()->SetCaption("说明");
        form_->Show();
        view_ = list_->Peer()->findChild<QTreeView*>();
        // A fatal failure in SetUp makes gtest skip the test body, which would otherwise run with
        // a null view_.
        ASSERT_NE(view_, nullptr);
    }
    void TearDown() override
    {
        // form_ is empty if a test has destroyed the form already. The list was created with the
        // form as its owner, so nothing else is released here.
        if (form_) form_->Free();
    }
    void Add(std::initializer_list<const char*> captions)
    {
        for (const char* caption : captions) list_->Items()->Add()->SetCaption(caption);
    }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (int i = 0; i < list_->Items()->Count(); ++i) captions.push_back(list_->Items()->Item(i)->Caption());
        return captions;
    }
    std::vector<std::string> ViewCaptions() const
    {
        std::vector<std::string> captions;
        for (int row = 0; row < view_->model()->rowCount(); ++row)
            captions.push_back(view_->model()->index(row, 0).data().toString().toStdString());
        return captions;
    }
    std::vector<int> ViewSelectedRows() const
    {
        std::vector<int> rows;
        for (int row = 0; row < view_->model()->rowCount(); ++row)
            if (view_->selectionModel()->isSelected(view_->model()->index(row, 0))) rows.push_back(row);
        return rows;
    }
    std::vector<int> SelectedItems() const
    {
        std::vector<int> rows;
        for (int i = 0; i < list_->Items()->Count(); ++i)
            if (list_->Items()->Item(i)->Selected()) rows.push_back(i);
        return rows;
    }

    QPointer<TForm> form_;
    TListView* list_ = nullptr;
    QTreeView* view_ = nullptr;
};

TEST_F(ListViewItemsTest, ItemsKnowTheirPlacesThroughInsertsDeletesAndSorts)
{
    // mt19937 gives the same sequence for a seed on any platform, and pick avoids the standard
    // distributions, whose results may differ between libraries. A failing step number therefore
    // points to the same state on the next run.
    std::mt19937 random(7);
    // Yields 0 to count - 1. A count of 0 would divide by zero, hence the conditions on count
    // below.
    const auto pick = [&random](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    std::vector<std::string> reference;
    int next = 0;
    for (int step = 0; step < 600; ++step) {
        // Out of 20 draws on average 9 insert, 4 delete one item, 2 delete several, 2 sort, 1
        // clears and 2 look up. On an empty list the draws 9 to 14 fall through to the sort, which
        // then has to cope with no items.
        const int action = pick(20);
        const int count = static_cast<int>(reference.size());
        if (action < 9) {
            const int at = pick(count + 1);
            // The numbers are not padded, so text order differs from insertion order: "10号" sorts
            // before "2号".
            const std::string caption = std::to_string(next++ % 97) + "号";
            list_->Items()->Insert(at)->SetCaption(caption);
            reference.insert(reference.begin() + at, caption);
        } else if (action < 13 && count > 0) {
            const int at = pick(count);
            // An item can go through its list or by being destroyed directly; in the second case
            // its destructor has to take it out of the list and the view.
            if (pick(2) == 0) list_->Items()->Delete(at);
            else delete list_->Items()->Item(at);
            reference.erase(reference.begin() + at);
        } else if (action < 15 && count > 0) {
            std::vector<int> doomed;
            for (int n = pick(4) + 1; n > 0; --n) doomed.push_back(pick(count));
            list_->Items()->DeleteMany(doomed);
            // The reference treats a repeated position as one and erases from the back, so the
            // positions still to come stay valid: {3, 1, 3} becomes {1, 3}, then 3 goes before 1.
            std::sort(doomed.begin(), doomed.end());
            doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
            for (auto at = doomed.rbegin(); at != doomed.rend(); ++at) reference.erase(reference.begin() + *at);
        } else if (action < 17) {
            list_->AlphaSort();
            std::stable_sort(reference.begin(), reference.end());
        } else if (action < 18) {
            list_->Items()->Clear();
            reference.clear();
        } else if (count > 0) {
            // A lookup by position of an item far from the last change.
            const int at = pick(count);
            ASSERT_EQ(list_->Items()->Item(at)->Index(), at) << "step " << step;
        }
        ASSERT_EQ(Captions(), reference) << "step " << step;
        for (int i = 0; i < list_->Items()->Count(); ++i) {
            ASSERT_EQ(list_->Items()->Item(i)->Index(), i) << "step " << step;
            ASSERT_EQ(list_->Items()->IndexOf(list_->Items()->Item(i)), i) << "step " << step;
        }
        ASSERT_EQ(ViewCaptions(), reference) << "step " << step;
    }
}

// foreign is at position 0 of its own list, and list_ has an item at 0 too. An answer taken from
// the item's own position alone would be 0, so IndexOf has to check which list the item belongs
// to.
TEST_F(ListViewItemsTest, IndexOfAnItemOfNoListOrAnotherIsMinusOne)
{
    Add({"甲", "乙"});
    auto* other = new TListView(form_);
    other->SetParent(form_);
    TListItem* foreign = other->Items()->Add();
    EXPECT_EQ(list_->Items()->IndexOf(foreign), -1);
    EXPECT_EQ(list_->Items()->IndexOf(nullptr), -1);
    EXPECT_EQ(other->Items()->IndexOf(foreign), 0);
}

TEST_F(ListViewItemsTest, DeleteManyKeepsTheSelectionAndTheFocusOfTheItemsLeft)
{
    Add({"a", "b", "c", "d", "e", "f"});
    for (int i : {1, 3, 4}) list_->Items()->Item(i)->SetSelected(true);
    TListItem* c = list_->Items()->Item(2);
    list_->SetItemFocused(c);
    // Positions refer to the list before the call. Of a to f, 5, 0 and 3 take f, a and d; the
    // second 3 must not take another item. Of the selected b, d and e, b and e remain at 0 and 2,
    // and the focused c moves from 2 to 1.
    list_->Items()->DeleteMany({5, 0, 3, 3});
    EXPECT_THAT(Captions(), ElementsAre("b", "c", "e"));
    EXPECT_THAT(ViewCaptions(), ElementsAre("b", "c", "e"));
    EXPECT_THAT(SelectedItems(), ElementsAre(0, 2));
    EXPECT_THAT(ViewSelectedRows(), ElementsAre(0, 2)) << "the view shows the selection of the items left";
    EXPECT_EQ(list_->ItemFocused(), c);
    EXPECT_EQ(view_->currentIndex().row(), 1);

    // The focus is on b, which goes together with c. It is not handed on to e, the item left.
    list_->SetItemFocused(list_->Items()->Item(0));
    list_->Items()->DeleteMany({0, 1});
    EXPECT_THAT(Captions(), ElementsAre("e"));
    EXPECT_EQ(list_->ItemFocused(), nullptr) << "the focused item went";

    try {
        // Position 0 is valid and 9 is not. As e has to survive, the bad position must be noticed
        // before the first item is deleted.
        list_->Items()->DeleteMany({0, 9});
        ADD_FAILURE() << "a position out of range";
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (9)");
    }
    EXPECT_THAT(Captions(), ElementsAre("e")) << "nothing is deleted";
    list_->Items()->DeleteMany({});
    EXPECT_EQ(list_->Items()->Count(), 1);
}

TEST_F(ListViewItemsTest, DeleteSelectedDeletesEverySelectedItem)
{
    Add({"a", "b", "c", "d"});
    list_->Items()->Item(0)->SetSelected(true);
    list_->Items()->Item(2)->SetSelected(true);
    list_->DeleteSelected();
    EXPECT_THAT(Captions(), ElementsAre("b", "d"));
    EXPECT_EQ(list_->SelCount(), 0);
    EXPECT_TRUE(ViewSelectedRows().empty());
    list_->Items()->Item(1)->SetSelected(true);
    list_->DeleteSelected();
    EXPECT_THAT(Captions(), ElementsAre("b"));
}

TEST_F(ListViewItemsTest, ViewSelectionFollowsItemsInsertedAndDeletedInsideIt)
{
    Add({"a", "b", "c", "d"});
    for (int i : {1, 2, 3}) list_->Items()->Item(i)->SetSelected(true);
    // The insert splits the selected run b, c, d, so c and d move to 3 and 4. Delete(3) then takes
    // c and leaves a, b, new, d with 1 and 3 selected; selecting a and deselecting d gives 0 and
    // 1.
    list_->Items()->Insert(2)->SetCaption("new");
    EXPECT_THAT(SelectedItems(), ElementsAre(1, 3, 4));
    EXPECT_THAT(ViewSelectedRows(), ElementsAre(1, 3, 4)) << "a new item is not selected";
    list_->Items()->Delete(3);
    EXPECT_THAT(ViewSelectedRows(), SelectedItems());
    list_->Items()->Item(0)->SetSelected(true);
    list_->Items()->Item(3)->SetSelected(false);
    EXPECT_THAT(ViewSelectedRows(), ElementsAre(0, 1));
    list_->SetMultiSelect(false);
    list_->Items()->Item(2)->SetSelected(true);
    EXPECT_THAT(SelectedItems(), ElementsAre(2));
    EXPECT_THAT(ViewSelectedRows(), ElementsAre(2)) << "single selection: the others are deselected in the view too";
}

TEST_F(ListViewItemsTest, IconViewShowsTheItemsAndTheSelectionOnceItShows)
{
    Add({"a", "b"});
    list_->Items()->Item(1)->SetSelected(true);
    list_->SetViewStyle(vsIcon);
    auto* icons = list_->Peer()->findChild<QListView*>();
    ASSERT_NE(icons, nullptr);
    ASSERT_EQ(icons->model()->rowCount(), 2);
    EXPECT_TRUE(icons->selectionModel()->isSelected(icons->model()->index(1, 0)));
    list_->Items()->Add()->SetCaption("c");
    ASSERT_EQ(icons->model()->rowCount(), 3);
    // Item views take their mouse events through the viewport, in its coordinates. A plain click
    // replaces the selection even with multiple selection on, so b is deselected.
    QTest::mouseClick(icons->viewport(), Qt::LeftButton, Qt::NoModifier,
                      icons->visualRect(icons->model()->index(0, 0)).center());
    EXPECT_THAT(SelectedItems(), ElementsAre(0)) << "the user's click in the icon view selects the item";
    list_->SetViewStyle(vsReport);
    EXPECT_THAT(ViewSelectedRows(), ElementsAre(0));
    list_->Items()->Item(2)->SetSelected(true);
    list_->SetViewStyle(vsList);
    EXPECT_TRUE(icons->selectionModel()->isSelected(icons->model()->index(2, 0)));
}

TEST_F(ListViewItemsTest, RevisionGrowsWithTheContentsOnly)
{
    Add({"b", "a"});
    TListItems* items = list_->Items();
    unsigned long long last = items->Revision();
    // Each call compares with the revision of the call before and moves last on, so a check covers
    // the changes made since the previous one.
    const auto grew = [&] {
        const bool changed = items->Revision() > last;
        last = items->Revision();
        return changed;
    };
    items->Item(0)->SetSelected(true);
    items->Item(0)->SetImageIndex(3);
    items->Item(0)->SetData(&last);
    list_->SetItemFocused(items->Item(1));
    EXPECT_FALSE(grew()) << "selection, picture, data and focus are no contents";
    items->Item(0)->SetCaption("c");
    EXPECT_TRUE(grew());
    items->Item(0)->SubItems()->Add("x");
    EXPECT_TRUE(grew());
    items->Add();
    EXPECT_TRUE(grew());
    list_->AlphaSort();
    EXPECT_TRUE(grew());
    items->Delete(0);
    EXPECT_TRUE(grew());
    items->Clear();
    EXPECT_TRUE(grew());
}

TEST_F(ListViewItemsTest, OnEditedMayFreeTheItemBeingEdited)
{
    Add({"旧名", "别的"});
    // The handler destroys the item it is given. Its caller must not use that pointer afterwards,
    // neither to store the new caption nor to update the row.
    list_->OnEdited = TLVEditedEvent([&](TObject*, TListItem* edited, std::string&) { delete edited; });
    form_->Show();
    // Keyboard focus needs an active window; without it focusWidget() would not return the editor.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_->Peer()));
    list_->SetFocus();
    ASSERT_TRUE(list_->Items()->Item(0)->EditCaption());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QString::fromUtf8("新名"));
    QTest::keyClick(editor, Qt::Key_Return);
    Application->ProcessMessages();
    EXPECT_THAT(Captions(), ElementsAre("别的"));
}

TEST_F(ListViewItemsTest, SubItemsWithAHandlerOfTheProgramStillReachTheView)
{
    Add({"甲"});
    TListItem* item = list_->Items()->Item(0);
    int programChanges = 0, listChanges = 0;
    auto* subItems = qobject_cast<TStringList*>(item->SubItems());
    ASSERT_NE(subItems, nullptr);
    // The program takes the OnChange of the sub-items for itself, so the list must learn of their
    // changes by another way.
    subItems->OnChange = TNotifyEvent([&](TObject*) { ++programChanges; });
    list_->OnChange = TLVChangeEvent([&](TObject*, TListItem* changed, TItemChange change) {
        if (changed == item && change == ctText) ++listChanges;
    });
    item->SubItems()->Add("说明一");
    EXPECT_EQ(programChanges, 1);
    EXPECT_EQ(listChanges, 1);
    EXPECT_EQ(view_->model()->index(0, 1).data().toString(), QString::fromUtf8("说明一"));
    // Adding x and deleting 说明一 leaves x at 0. Both changes are reported as one at EndUpdate, to
    // the program as well as to the list.
    item->SubItems()->BeginUpdate();
    item->SubItems()->Add("x");
    item->SubItems()->Delete(0);
    item->SubItems()->EndUpdate();
    EXPECT_EQ(programChanges, 2) << "one change for the update";
    EXPECT_EQ(listChanges, 2);
    EXPECT_EQ(view_->model()->index(0, 1).data().toString(), QString("x"));
}

TEST_F(ListViewItemsTest, ColumnWidthReachesTheHeaderAndNothingElse)
{
    Add({"a"});
    QSignalSpy headerData(view_->model(), &QAbstractItemModel::headerDataChanged);
    QSignalSpy layout(view_->model(), &QAbstractItemModel::layoutChanged);
    list_->Column(1)->SetWidth(120);
    EXPECT_EQ(view_->header()->sectionSize(1), 120);
    EXPECT_EQ(list_->Column(1)->Width(), 120);
    list_->Column(1)->SetWidth(120);
    // Zero covers both width calls, the new value and the repeated one. The single signal expected
    // further down comes from the caption.
    EXPECT_EQ(headerData.count(), 0);
    EXPECT_EQ(layout.count(), 0) << "a width changes no cell";
    list_->Column(1)->SetCaption("备注");
    EXPECT_EQ(headerData.count(), 1);

    list_->Columns()->BeginUpdate();
    list_->Column(0)->SetWidth(80);
    list_->Columns()->EndUpdate();
    EXPECT_EQ(view_->header()->sectionSize(0), 80) << "within BeginUpdate the width shows at EndUpdate";
}

} // namespace
