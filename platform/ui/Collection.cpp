/*
 * Keeps an ordered list of items and reports changes to it through the virtual Update. Joining and
 * leaving both run through TCollectionItem::SetCollection, which calls RemoveItem and InsertItem,
 * so constructing or deleting an item also updates the list. Notifications are held back while
 * updateCount_ is above zero, which lets BeginUpdate and EndUpdate fold several changes into one
 * call.
 */
#include "platform/ui/Collection.h"

#include <algorithm>

namespace kv {

// TCollectionItem

TCollectionItem::TCollectionItem(TCollection* collection)
{
    SetCollection(collection);
}

TCollectionItem::~TCollectionItem()
{
    // Takes the item out of items_ before it dies; Delete and the loop in Clear rely on this, as
    // they only delete.
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* value)
{
    if (value == collection_)
        return;
    if (collection_)
        collection_->RemoveItem(this);
    if (value)
        value->InsertItem(this);
}

int TCollectionItem::Index() const
{
    if (!collection_)
        return -1;
    const auto& items = collection_->items_;
    return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int value)
{
    const int current = Index();
    if (current < 0 || value == current)
        return;
    auto& items = collection_->items_;
    // An index out of range goes to the nearest end: with three items, 9 becomes 2. Moving A of A,
    // B, C to 2 erases it first, then inserts at 2 into B, C, giving B, C, A.
    value = std::clamp(value, 0, static_cast<int>(items.size()) - 1);
    items.erase(items.begin() + current);
    items.insert(items.begin() + value, this);
    Changed(true);
}

std::string TCollectionItem::DisplayName() const
{
    return ClassName(this);
}

void TCollectionItem::Changed(bool allItems)
{
    if (collection_)
        collection_->ItemChanged(allItems ? nullptr : this);
}

// TCollection

TCollection::TCollection(ItemFactory factory, TPersistent* owner)
    : TPersistent(nullptr), factory_(std::move(factory)), owner_(owner)
{
}

TCollection::~TCollection()
{
    // Keeps the count above zero, so the EndUpdate in Clear stops at 1 and no Update runs during
    // destruction.
    updateCount_ = 1;
    Clear();
}

TCollectionItem* TCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EComponentError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[index];
}

TCollectionItem* TCollection::Add()
{
    // The item joins the collection from its base constructor; Update must wait until the
    // derived item is whole.
    BeginUpdate();
    TCollectionItem* item = factory_(this);
    EndUpdate();
    return item;
}

TCollectionItem* TCollection::Insert(int index)
{
    // The EndUpdate inside Add only returns to this level, so adding and moving give one Update.
    BeginUpdate();
    TCollectionItem* item = Add();
    item->SetIndex(index);
    EndUpdate();
    return item;
}

void TCollection::Delete(int index)
{
    delete Items(index);
}

void TCollection::Clear()
{
    if (items_.empty())
        return;
    BeginUpdate();
    while (!items_.empty())
        delete items_.back();
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const
{
    for (TCollectionItem* item : items_)
        if (item->id_ == id)
            return item;
    return nullptr;
}

void TCollection::BeginUpdate()
{
    ++updateCount_;
}

void TCollection::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0)
        Changed();
}

void TCollection::Assign(const TPersistent* source)
{
    const auto* other = qobject_cast<const TCollection*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Clear would otherwise empty the very list to be copied.
    if (other == this)
        return;
    BeginUpdate();
    Clear();
    for (TCollectionItem* item : other->items_)
        Add()->Assign(item);
    EndUpdate();
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::InsertItem(TCollectionItem* item)
{
    items_.push_back(item);
    item->collection_ = this;
    // Clear does not reset nextId_, so later items get fresh numbers; an item moved here from
    // another collection is renumbered too.
    item->id_ = nextId_++;
    item->setParent(this);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item)
{
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    item->collection_ = nullptr;
    item->setParent(nullptr);
    Changed();
}

void TCollection::Changed()
{
    if (updateCount_ == 0)
        Update(nullptr);
}

void TCollection::ItemChanged(TCollectionItem* item)
{
    if (updateCount_ == 0)
        Update(item);
}

} // namespace kv
