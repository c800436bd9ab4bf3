// The panel's list against the row rules applied one whole-list step at a time: a long random
// run of added rows mixed with everything else that changes the rows (deleting the selected
// rows, captions and sub-values changed from outside, items added from outside, the duplicate
// check, sorting by column, the font, clearing) must leave the same rows in the same order and
// the same column widths, and fire the same number of change events, as the rules say. Then the
// cases the list must notice although they happen inside AddRow: event handlers that change the
// rows, and bulk restores.
#include "controls/SelectPnl.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"

#include <QtCore/QPointer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace kv {
namespace {

using ::testing::ElementsAre;

// Expected column widths are multiples of this letter's width. If "W" measures 11 pixels, a column
// whose longest text is "Data1" must be 55 wide. It has to be measured again after a font change.
int LetterWidth(const TFont& font)
{
    TCanvas canvas;
    canvas.Font().Assign(&font);
    return canvas.TextExtent("W").cx;
}

/// The rules of AddRow on plain rows, each step over the whole list.
struct ReferenceList {
    // A row is its text followed by its sub-values. RemoveDuplicates reads entry 0 without a
    // check, so a row needs at least its text.
    std::vector<TSelectRow> Rows;
    // Grows to the longest row ever added and does not shrink when rows are deleted or cleared, so
    // an old caption can still decide a width.
    std::vector<std::string> Captions;
    bool Sorted = false;
    TCheckDuplicate Check = cd_None;
    int SortColumn = 0;
    bool Descending = false;

    /// Adds a row; returns the number of change events the list fires meanwhile.
    int AddRow(const TSelectRow& values)
    {
        while (Captions.size() < values.size()) Captions.push_back("Data" + std::to_string(Captions.size() + 1));
        // Without sorting the new row goes to the end; only the search below moves this position.
        std::size_t at = Rows.size();
        if (Sorted) {
            // Finds a place behind equal rows. Adding b to a, b, c looks at b (equal, low = 2),
            // then c (smaller, high = 2), and inserts at 2. Captions changed from outside can
            // leave the rows out of order; then the exact halving decides the place, so another
            // search would give other results.
            std::size_t low = 0, high = Rows.size();
            while (low < high) {
                const std::size_t middle = (low + high) / 2;
                if (CompareSelectRows(values, Rows[middle], SortColumn, Descending) < 0) high = middle;
                else low = middle + 1;
            }
            at = low;
        }
        Rows.insert(Rows.begin() + static_cast<std::ptrdiff_t>(at), values);
        // One event for a text that is not empty and one for each sub-value, even an empty one:
        // {"", "x"} counts 1. The padding below adds its own.
        int events = (values[0].empty() ? 0 : 1) + static_cast<int>(values.size()) - 1;
        // Measured after the insert, so a long new row widens the old ones and a short one is
        // filled up itself. Adding {c, x, y} to {a} and {b} counts 3 events for the row and 4 for
        // the padding.
        std::size_t most = 0;
        for (const TSelectRow& row : Rows) most = std::max(most, row.size());
        for (TSelectRow& row : Rows) {
            events += static_cast<int>(most - row.size());
            row.resize(most);
        }
        // Comes after the padding: a row that is dropped here has already widened the others and
        // its events still count.
        RemoveDuplicates();
        return events;
    }
    // Compares neighbouring texts only, so equal texts that are apart both stay. The indexes are
    // used as they come, without correction for rows already erased, which works when they run
    // from back to front.
    void RemoveDuplicates()
    {
        std::vector<std::string> texts;
        for (const TSelectRow& row : Rows) texts.push_back(row[0]);
        for (std::size_t index : NeighbourDuplicates(texts, Check))
            Rows.erase(Rows.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Stable, so rows that compare equal keep their order; an unstable sort could differ from the
    // panel by chance.
    void Sort()
    {
        std::stable_sort(Rows.begin(), Rows.end(), [this](const TSelectRow& a, const TSelectRow& b) {
            return CompareSelectRows(a, b, SortColumn, Descending) < 0;
        });
    }
    // The same column again turns the direction round, another column starts ascending. As
    // SortColumn begins at 0, a first call with 0 sorts descending. Sorted is left alone, so later
    // rows may still go to the end.
    void SortByColumn(int column)
    {
        Descending = column == SortColumn ? !Descending : false;
        SortColumn = column;
        Sort();
    }
    // A check needs equal texts side by side, so it switches sorting on. Going back to cd_None
    // does not switch it off.
    void SetCheckDuplicate(TCheckDuplicate check)
    {
        Check = check;
        if (check != cd_None) {
            Sorted = true;
            Sort();
        }
        RemoveDuplicates();
    }
    // A column without a caption gets no width here, even if some row has a value for it. The size
    // check inside covers rows that are shorter than the caption list.
    std::vector<int> Widths(int letterWidth) const
    {
        std::vector<int> widths;
        for (std::size_t c = 0; c < Captions.size(); ++c) {
            int longest = ColumnTextLength(Captions[c]);
            for (const TSelectRow& row : Rows)
                if (c < row.size()) longest = std::max(longest, ColumnTextLength(row[c]));
            widths.push_back(letterWidth * longest);
        }
        return widths;
    }
};

class SelectListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form_ = new TForm(nullptr);
        form_->SetBounds(0, 0, 600, 400);
        panel_ = new TSelectPanel(form_);
        panel_->SetParent(form_);
        // The duplicate check leaves the rows alone in the range style, so these tests need a list
        // style.
        panel_->SetStyle(sp_Discrete);
        // Only text changes are counted, since the reference knows no other kind.
        panel_->OnItemChange = [this](TObject*, TListItem*, TItemChange change) {
            if (change == ctText) ++changes_;
        };
    }
    void TearDown() override
    {
        if (form_) form_->Free();
    }
    std::vector<int> Widths() const
    {
        std::vector<int> widths;
        for (int c = 0; c < panel_->Columns()->Count(); ++c) widths.push_back(panel_->Columns()->Items(c)->Width());
        return widths;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const TSelectRow& row : panel_->ListBox->Rows()) texts.push_back(row[0]);
        return texts;
    }

    // Becomes null if the form is destroyed during a test, which keeps TearDown from freeing it
    // twice. The panel is owned by the form and goes with it.
    QPointer<TForm> form_;
    TSelectPanel* panel_ = nullptr;
    int changes_ = 0;
};

TEST_F(SelectListTest, AddRowFollowsTheRowRulesWhateverElseChangesTheRows)
{
    // Pairs that differ only in case, some outside ASCII, tell the two duplicate checks apart. The
    // choice is small so that repeats are frequent.
    const char* const texts[] = {"a", "A", "b", "B", "ab", "AB", "abc", "é", "É", "螺丝", "螺丝M3", "", "zzzzzzzz"};
    const char* const values[] = {"", "x", "yy", "zzz", "pcs", "螺丝", "kg", "a long value", "一个更长的值"};
    // A fixed seed makes a reported step number repeatable. The plain remainder in pick is used
    // with it because the results of the standard distributions differ between libraries.
    std::mt19937 random(20260101);
    const auto pick = [&random](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    // One text and zero to three sub-values, so rows of one to four columns meet.
    const auto randomRow = [&] {
        TSelectRow row{texts[pick(std::size(texts))]};
        for (int n = pick(4); n > 0; --n) row.push_back(values[pick(std::size(values))]);
        return row;
    };
    ReferenceList reference;
    for (int step = 0; step < 1500; ++step) {
        const int action = pick(100);
        // The chain works by percentages: 60 of 100 steps add a row. The two actions that need a
        // row fall through when there is none, so with no rows action 70 adds an item instead.
        std::string what;
        if (action < 60) {
            const TSelectRow row = randomRow();
            changes_ = 0;
            ASSERT_TRUE(panel_->ListBox->AddRow(row));
            const int events = reference.AddRow(row);
            EXPECT_EQ(changes_, events) << "step " << step << ": change events of AddRow";
            // The letter width is read anew because font steps change it. Widths are compared only
            // here, after an add.
            ASSERT_EQ(Widths(), reference.Widths(LetterWidth(*panel_->ListBox->Font()))) << "step " << step;
            what = "add";
        } else if (action < 68) {
            // Sets the selection of each row both ways, so one left from an earlier step cannot
            // widen the deletion.
            std::vector<bool> doomed;
            for (int i = 0; i < panel_->Items()->Count(); ++i) {
                doomed.push_back(pick(3) == 0);
                panel_->Items()->Item(i)->SetSelected(doomed.back());
            }
            panel_->btnDeleteOne->Click();
            // From back to front, so an erased row does not shift the indexes still to come.
            for (std::size_t i = doomed.size(); i-- > 0;)
                if (doomed[i]) reference.Rows.erase(reference.Rows.begin() + static_cast<std::ptrdiff_t>(i));
            what = "delete selected";
        } else if (action < 74 && !reference.Rows.empty()) {
            const int row = pick(static_cast<int>(reference.Rows.size()));
            const std::string text = texts[pick(std::size(texts))];
            panel_->Items()->Item(row)->SetCaption(text);
            reference.Rows[static_cast<std::size_t>(row)][0] = text;
            what = "caption";
        } else if (action < 78 && !reference.Rows.empty()) {
            const int row = pick(static_cast<int>(reference.Rows.size()));
            const std::string value = values[pick(std::size(values))];
            // Leaves this row longer than the others until the next AddRow evens them out.
            panel_->Items()->Item(row)->SubItems()->Add(value);
            reference.Rows[static_cast<std::size_t>(row)].push_back(value);
            what = "sub-value";
        } else if (action < 82) {
            const std::string text = texts[pick(std::size(texts))];
            // An item added from outside goes to the end even in a sorted list.
            panel_->Items()->Add()->SetCaption(text);
            reference.Rows.push_back({text});
            what = "item";
        } else if (action < 88) {
            const auto check = static_cast<TCheckDuplicate>(pick(3));
            panel_->SetCheckDuplicate(check);
            reference.SetCheckDuplicate(check);
            what = "check duplicate";
        } else if (action < 93) {
            // Can name a column that some rows do not have.
            const int column = pick(3);
            panel_->SortByColumn(column);
            reference.SortByColumn(column);
            what = "sort";
        } else if (action < 96) {
            panel_->ListBox->Font()->SetSize(8 + pick(8));
            what = "font";
        } else if (action < 97) {
            panel_->ListBox->ClearRows();
            // The captions stay in the reference, so their lengths still count for the widths
            // after a clear.
            reference.Rows.clear();
            what = "clear";
        } else {
            const bool sorted = pick(2) == 0;
            panel_->SetSortListBox(sorted);
            reference.Sorted = sorted;
            // Switching sorting on orders the rows at once but runs no duplicate check; switching
            // it off keeps the present order.
            if (sorted) reference.Sort();
            what = "sorted";
        }
        ASSERT_EQ(panel_->ListBox->Rows(), reference.Rows) << "step " << step << " (" << what << ")";
    }
}

TEST_F(SelectListTest, HandlerThatRenamesARowWhileARowIsAddedIsSeenByTheRules)
{
    for (const char* code : {"a", "b"}) ASSERT_TRUE(panel_->ListBox->AddRow({code}));
    const std::string longName = "a much longer name";
    bool renamed = false;
    panel_->OnItemChange = [&](TObject*, TListItem*, TItemChange) {
        // Renaming can fire this same event again, so the flag is set before the caption changes;
        // otherwise the handler could call itself without end.
        if (renamed) return;
        renamed = true;
        panel_->Items()->Item(0)->SetCaption(longName);
    };
    ASSERT_TRUE(panel_->ListBox->AddRow({"c"}));
    EXPECT_THAT(Texts(), ElementsAre(longName, "b", "c"));
    // The new name has 18 letters against 5 in "Data1", so a width worked out only from the added
    // row would be too small.
    EXPECT_EQ(panel_->Columns()->Items(0)->Width(), LetterWidth(*panel_->ListBox->Font()) * static_cast<int>(longName.size()));

    panel_->ListBox->ClearRows();
    panel_->SetCheckDuplicate(cd_CheckCase);
    // The old handler is still attached, but its flag is set, so these two rows go in undisturbed.
    for (const char* code : {"a", "c"}) ASSERT_TRUE(panel_->ListBox->AddRow({code}));
    renamed = false;
    panel_->OnItemChange = [&](TObject*, TListItem*, TItemChange) {
        if (renamed) return;
        renamed = true;
        panel_->Items()->Item(0)->SetCaption("b"); // now "b", "b", "c": the new row repeats it
    };
    ASSERT_TRUE(panel_->ListBox->AddRow({"b"}));
    EXPECT_THAT(Texts(), ElementsAre("b", "c"));
}

TEST_F(SelectListTest, RestoredRowsPassTheSameRulesAsAddedOnes)
{
    panel_->SetCheckDuplicate(cd_CaseInsensitive);
    // \x03 ends the style name, \x01 separates the values of a row and \x04 ends it. The literals
    // are split because a hex escape would take in a following letter such as A as another digit.
    panel_->ApplySavedValue(std::string("sp_Discrete\x03") + "b\x01x\x04" "A\x04" "a\x01y\x01z\x04" "c\x04" "B\x04");
    // "a" repeats "A" before it; "B" sorts before "b x" (its sub-value is smaller) and stays.
    EXPECT_EQ(panel_->ListBox->Rows(), (std::vector<TSelectRow>{{"A", "", ""}, {"B", "", ""}, {"c", "", ""}}));
    const int letter = LetterWidth(*panel_->ListBox->Font());
    EXPECT_THAT(std::vector<int>({panel_->Columns()->Items(0)->Width(), panel_->Columns()->Items(2)->Width()}),
                ElementsAre(letter * 5, letter * 5)) << "the captions \"Data1\" and \"Data3\" are the longest";
    // The third column came from the row "a", "y", "z", which is gone from the result.
    EXPECT_EQ(panel_->Columns()->Count(), 3) << "a deleted row's columns stay";
}

} // namespace
} // namespace kv
