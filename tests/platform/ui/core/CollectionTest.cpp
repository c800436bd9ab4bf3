// Collections: items made by the collection, indexes, ids, updates, assignment.
#include "platform/ui/Collection.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// An item whose only state of its own is a text, with a default that shows whether the item was
// fully built when someone looked at it.
class TTextItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    void Assign(const TPersistent* source) override
    {
        if (auto* item = dynamic_cast<const TTextItem*>(source)) {
            Text = item->Text;
            return;
        }
        // A null source or one of another class fails the cast and is left to the base class to
        // deal with.
        TCollectionItem::Assign(source);
    }
    void SetText(const std::string& text)
    {
        Text = text;
        // Reports a change of this item alone, so Update receives the item and not the null used
        // for the collection as a whole.
        Changed(false);
    }
    std::string Text = "new";
};

// Records each Update call, with the item it named and the texts that could be read at that
// moment.
class TCountingCollection : public TCollection {
public:
    TCountingCollection() : TCollection(ItemClass<TTextItem>()) {}
    std::vector<TCollectionItem*> Updates;
    std::vector<std::string> TextsSeen;

protected:
    void Update(TCollectionItem* item) override
    {
        Updates.push_back(item);
        // Read during the call, not afterwards, so an update sent before an item is complete would
        // show up in the record.
        std::string texts;
        for (int i = 0; i < Count(); ++i)
            texts += static_cast<TTextItem*>(Items(i))->Text + ";";
        TextsSeen.push_back(texts);
    }
};

TTextItem* Item(const TCollection& collection, int index)
{
    return static_cast<TTextItem*>(collection.Items(index));
}

} // namespace

TEST(Collection, ItemsKnowTheirIndexAndKeepTheirId)
{
    TCountingCollection panels;
    auto* first = panels.Add();
    auto* second = panels.Add();
    auto* front = panels.Insert(0);
    EXPECT_EQ(panels.Count(), 3);
    EXPECT_EQ(front->Index(), 0);
    EXPECT_EQ(first->Index(), 1);
    // Ids follow creation and not position: second was made second and has id 1, though it now
    // stands at index 2.
    EXPECT_EQ(second->ID(), 1);
    // The order becomes second, front, first, so Delete(0) below frees second.
    second->SetIndex(0);
    EXPECT_EQ(panels.Items(0), second);
    EXPECT_EQ(panels.FindItemID(1), second);
    panels.Delete(0);
    EXPECT_EQ(panels.FindItemID(1), nullptr);
    EXPECT_EQ(panels.Count(), 2);
    EXPECT_THROW(panels.Items(2), EComponentError);
    // An item freed directly must take itself out of the collection.
    delete first;
    EXPECT_EQ(panels.Count(), 1);
}

TEST(Collection, UpdatesAreToldPerItemOrOnceAfterAnUpdate)
{
    TCountingCollection panels;
    auto* item = static_cast<TTextItem*>(panels.Add());
    ASSERT_EQ(panels.Updates.size(), 1u);
    EXPECT_EQ(panels.Updates[0], nullptr);
    item->SetText("x");
    EXPECT_EQ(panels.Updates.back(), item);
    panels.Updates.clear();
    panels.BeginUpdate();
    panels.Add();
    panels.Add();
    panels.Clear();
    panels.EndUpdate();
    // Three changes inside the update give a single call, with null because no one item stands for
    // them.
    EXPECT_EQ(panels.Updates, (std::vector<TCollectionItem*>{nullptr}));
}

TEST(Collection, AssignCopiesItems)
{
    TCountingCollection source;
    static_cast<TTextItem*>(source.Add())->Text = "a";
    static_cast<TTextItem*>(source.Add())->Text = "b";
    TCountingCollection copy;
    // An item already present shows that Assign replaces the contents: appending would give 3
    // items.
    copy.Add();
    copy.Assign(&source);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(Item(copy, 0)->Text, "a");
    EXPECT_EQ(Item(copy, 1)->Text, "b");
}

TEST(Collection, UpdateAfterAddSeesTheWholeItem)
{
    TCountingCollection columns;
    columns.Add();
    columns.Insert(0);
    // The first call must see one finished item and the second call two.
    EXPECT_EQ(columns.TextsSeen, (std::vector<std::string>{"new;", "new;new;"}));
}
