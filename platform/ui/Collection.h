#pragma once
// TCollection and TCollectionItem: a list of items of one class that its owner publishes as one
// property (a status bar's Panels, a list view's Columns). Items are created by the collection,
// know their index, and tell the collection when they change.
#include "platform/ui/Classes.h"

#include <functional>
#include <string>
#include <vector>

namespace kv {

class TCollection;

class TCollectionItem : public TPersistent {
    Q_OBJECT
public:
    /// Creates the item at the end of collection (none: a free-standing item). Items of a
    /// collection are made with its Add or Insert, which tell Update once the item is whole.
    explicit TCollectionItem(TCollection* collection);
    /// Leaves the collection.
    ~TCollectionItem() override;

    TCollection* Collection() const { return collection_; }
    /// Moves the item into another collection (none: out of any).
    void SetCollection(TCollection* value);
    /// The position in the collection, -1 outside one.
    int Index() const;
    /// Moves the item to another position.
    void SetIndex(int value);
    /// A number unique in the collection, kept when items move.
    int ID() const { return id_; }
    /// The text a designer shows; the class name unless a descendant says otherwise.
    virtual std::string DisplayName() const;

protected:
    /// Tells the collection that this item (or, with allItems, every item) changed.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    int id_ = 0;
};

class TCollection : public TPersistent {
    Q_OBJECT
public:
    using ItemFactory = std::function<TCollectionItem*(TCollection*)>;

    /// A collection of the items factory makes, for owner (the object publishing it).
    TCollection(ItemFactory factory, TPersistent* owner = nullptr);
    ~TCollection() override;

    /// The factory of items of class T.
    template <typename T>
    static ItemFactory ItemClass()
    {
        return [](TCollection* collection) -> TCollectionItem* { return new T(collection); };
    }

    TPersistent* Owner() const { return owner_; }
    int Count() const { return static_cast<int>(items_.size()); }
    /// The item at index; raises EComponentError out of range.
    TCollectionItem* Items(int index) const;
    /// A new item at the end.
    TCollectionItem* Add();
    /// A new item at index.
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    TCollectionItem* FindItemID(int id) const;

    /// Nested; Update(nullptr) runs once at the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    /// Replaces the items by copies of another collection's items (each assigned by Assign).
    void Assign(const TPersistent* source) override;

protected:
    /// Told after an item changed (nullptr: the whole collection, e.g. items added or removed).
    virtual void Update(TCollectionItem* item);

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);
    void Changed();
    void ItemChanged(TCollectionItem* item);

    ItemFactory factory_;
    TPersistent* owner_;
    std::vector<TCollectionItem*> items_;
    int nextId_ = 0;
    int updateCount_ = 0;
};

} // namespace kv
