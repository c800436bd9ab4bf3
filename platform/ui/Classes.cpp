/*
 * Keeps the ownership tree of components and the registry that creates them by class name. Each
 * owner holds its components in insertion order, an index of their names without regard to case,
 * and an audience: those owned components that can act on a notification. InsertComponent and
 * RemoveComponent are the checked, notifying entry points, while Insert and Remove only do the
 * bookkeeping and keep list, index, audience and Qt parent in step. Naming a component also fills
 * the owner's pointer property of that name, and renaming or removal empties it. Free
 * notifications link components across owners, so either side hears when the other goes.
 */
#include "platform/ui/Classes.h"

#include "platform/os/StrUtils.h"

#include <QtCore/QMetaProperty>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <map>

namespace kv {

namespace {

// Accepts ASCII only, whatever the locale: a letter or underscore first, then digits too, so
// "Edit1" passes and "1Edit" does not.
bool IsIdentifier(std::string_view name)
{
    if (name.empty())
        return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// Orders names without regard to case, so names that differ only in case share one registry entry.
struct ClassKey {
    bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
};

// A static inside a function is built on first use, so static initialisers in other units can
// register classes whatever order they run in.
std::map<std::string, TComponentClass, ClassKey>& Registry()
{
    static std::map<std::string, TComponentClass, ClassKey> registry;
    return registry;
}

// Counts the insertions into owners: an owner's components are in the order of their counts.
std::uint64_t nextInsertion()
{
    // Counts start at 1 and are shared by all owners. A component that moves gets a new count,
    // which puts it last in its new owner.
    static std::atomic<std::uint64_t> clock{0};
    return ++clock;
}

// A form field: a pointer property of the owner, marked DESIGNABLE false, named as the component.
int FieldIndex(const QObject* owner, std::string_view name)
{
    const QMetaObject* meta = owner->metaObject();
    // The loop starts at 0 and so also covers properties inherited from base classes; the first
    // match wins, and -1 means there is no such field.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isDesignable() && property.isWritable()
            && (property.metaType().flags() & QMetaType::PointerToQObject) && SameText(property.name(), name))
            return i;
    }
    return -1;
}

// Whether a pointer property can hold object: it is of the property's class (nullptr always fits).
bool FieldFits(const QMetaProperty& property, const QObject* object)
{
    // A property type that offers no meta-object cannot be checked and is accepted.
    const QMetaObject* wanted = property.metaType().metaObject();
    return !object || !wanted || object->metaObject()->inherits(wanted);
}

void WriteField(QObject* holder, const QMetaProperty& property, QObject* object)
{
    // The variant is built with the property's own pointer type from the address of the pointer,
    // so the write needs no conversion.
    property.write(holder, QVariant(property.metaType(), &object));
}

} // namespace

std::string ClassName(const QMetaObject* meta)
{
    if (!meta)
        return {};
    const std::string_view full = meta->className();
    // "kv::TBitBtn" becomes "TBitBtn"; a name without a namespace is returned whole.
    const size_t colon = full.rfind("::");
    return std::string(colon == std::string_view::npos ? full : full.substr(colon + 2));
}

std::string ClassName(const QObject* object)
{
    return object ? ClassName(object->metaObject()) : std::string();
}

const QMetaObject* ClassParent(const QMetaObject* meta)
{
    return meta ? meta->superClass() : nullptr;
}

bool InheritsFrom(const QObject* object, std::string_view className)
{
    // The object's own class counts too. For a null object the loop does not start and the answer
    // is false.
    for (const QMetaObject* meta = object ? object->metaObject() : nullptr; meta; meta = meta->superClass())
        if (SameText(ClassName(meta), className))
            return true;
    return false;
}

// TPersistent

TPersistent::TPersistent(QObject* parent) : QObject(parent) {}

void TPersistent::Assign(const TPersistent* source)
{
    // RaiseAssignError always throws, so a null source is not dereferenced below.
    if (!source)
        RaiseAssignError(nullptr);
    source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) const
{
    // The target raises the error, so the message names both classes the right way round: source
    // first, then target.
    dest->RaiseAssignError(this);
}

void TPersistent::RaiseAssignError(const TPersistent* source) const
{
    const std::string sourceName = source ? ClassName(source) : "nil";
    throw EConvertAssignError("Cannot assign a " + sourceName + " to a " + ClassName(this));
}

bool TPersistent::ReadBinaryProperty(const std::string&, const std::vector<uint8_t>&)
{
    return false;
}

// TComponent

TComponent::TComponent(TComponent* AOwner) : TPersistent(nullptr)
{
    // The Qt parent passed to the base is null in either case; Insert sets it together with the
    // owner, so the two stay in step.
    if (!AOwner)
        return;
    try {
        AOwner->InsertComponent(this);
    } catch (...) {
        // The object goes with the exception that leaves its constructor: its owner gives it
        // up as it gives up a component being freed.
        if (owner_)
            owner_->RemoveComponent(this);
        throw;
    }
}

TComponent::~TComponent()
{
    // Marks this component and all it owns before anyone is told, so handlers can see that the
    // tree is going.
    Destroying();
    // Loops over a copy, because RemoveFreeNotification undoes the link on both sides and so
    // shortens freeNotifies_ during the loop.
    for (TComponent* other : std::vector<TComponent*>(freeNotifies_)) {
        other->RemoveFreeNotification(this);
        other->Notification(this, opRemove);
    }
    freeNotifies_.clear();
    // Qt looks a child up from the front of its list, so taking the last one out, again and
    // again, would cost the whole list each time: they leave it first to last, at no cost,
    // before they go. Their Owner stays until each is freed.
    for (TComponent* owned : components_)
        owned->setParent(nullptr);
    // The last created goes first, as the owner frees its components.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        last->BeforeDestruction();
        // BeforeDestruction may have freed or moved it already.
        if (!components_.empty() && components_.back() == last) {
            // Unlinked before the delete, so the component's own destructor finds no owner and
            // does not call back into this one, which is halfway through its destruction.
            Remove(last);
            delete last;
        }
    }
    // Reached when a component is freed while still owned: the owner tells its audience, empties
    // the field and forgets it.
    if (owner_)
        owner_->RemoveComponent(this);
}

std::string TComponent::Name() const
{
    return objectName().toStdString();
}

void TComponent::SetName(const std::string& value)
{
    if (value == Name())
        return;
    if (!value.empty() && !IsIdentifier(value))
        throw EComponentError("'" + value + "' is not a valid component name");
    // All checks that can throw, FieldFor below included, come before the first change, so a
    // refused name leaves the component as it was.
    ValidateRename(value);
    if (!owner_) {
        setObjectName(QString::fromStdString(value));
        return;
    }
    const int field = value.empty() ? -1 : owner_->FieldFor(value, this);
    // The old field and the old index entry are found through Name(), so both must go before the
    // object name changes, and the new entry can only be made after it. Renaming "Button1" to
    // "OkButton" empties the owner's field Button1, if it has one, and then fills OkButton.
    ClearOwnerField();
    owner_->UnindexName(this);
    setObjectName(QString::fromStdString(value));
    owner_->IndexName(this);
    if (field >= 0)
        WriteField(owner_, owner_->metaObject()->property(field), this);
}

int TComponent::FieldFor(const std::string& name, const TComponent* component) const
{
    // Having no field of that name is no error: the result is -1 and callers skip the write.
    const int field = FieldIndex(this, name);
    if (field >= 0 && !FieldFits(metaObject()->property(field), component))
        throw EComponentError("Field " + kv::ClassName(this) + "." + name + " cannot hold a "
                              + kv::ClassName(component));
    return field;
}

void TComponent::ValidateRename(const std::string& newName) const
{
    // Several components of one owner may be unnamed; only names that are not empty must be
    // unique.
    if (!owner_ || newName.empty())
        return;
    const TComponent* existing = owner_->FindComponent(newName);
    // Finding itself is allowed, which lets a name change in case only.
    if (existing && existing != this)
        throw EComponentError("A component named " + newName + " already exists");
}

void TComponent::ClearOwnerField()
{
    // Needs an owner and the name still in place, so it must run before Remove or a rename.
    const std::string name = Name();
    if (name.empty())
        return;
    const int field = FieldIndex(owner_, name);
    if (field < 0)
        return;
    const QMetaProperty property = owner_->metaObject()->property(field);
    // The field is emptied only while it points to this component; if it has been set to another
    // object, it is left alone.
    if (property.read(owner_).value<QObject*>() == this)
        WriteField(owner_, property, nullptr);
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EComponentError("List index out of bounds (" + std::to_string(index) + ")");
    return components_[index];
}

int TComponent::ComponentIndex() const
{
    if (!owner_)
        return -1;
    // A linear search, so calling this for each component in a loop costs quadratic time.
    const auto& list = owner_->components_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const
{
    if (name.empty())
        return nullptr;
    // Keys are stored in upper case, so "button1" finds "Button1". Only components owned directly
    // are searched, not those further down.
    const auto found = componentsByName_.find(UpperCase(name));
    return found == componentsByName_.end() ? nullptr : found->second;
}

void TComponent::InsertComponent(TComponent* component)
{
    const std::string name = component->Name();
    int field = -1;
    // Name and field are checked before the component leaves its old owner, so a clash throws with
    // the component still where it was.
    if (!name.empty()) {
        const TComponent* existing = FindComponent(name);
        if (existing && existing != component)
            throw EComponentError("A component named " + name + " already exists");
        field = FieldFor(name, component);
    }
    // Holds for the same owner as well: inserting a component again moves it to the end of the
    // list.
    if (component->owner_)
        component->owner_->RemoveComponent(component);
    Insert(component);
    if (field >= 0)
        WriteField(this, metaObject()->property(field), component);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (component->owner_ != this)
        return;
    // Handlers are told while the component still has its owner and its name; ClearOwnerField
    // needs both, and Remove then takes the owner away.
    Notification(component, opRemove);
    component->ClearOwnerField();
    Remove(component);
}

void TComponent::Insert(TComponent* component)
{
    components_.push_back(component);
    IndexName(component);
    component->owner_ = this;
    // Owner and count must be set before UpdateOwnersAudience, which files the component in the
    // owner's audience under that count.
    component->insertedAt_ = nextInsertion();
    component->setParent(this);
    component->UpdateOwnersAudience();
    // This component now owns something to pass notifications on to, so it may have to join the
    // audience of its own owner.
    UpdateOwnersAudience();
}

void TComponent::Remove(TComponent* component)
{
    // Searched from the end: an owner frees its components last first.
    const auto found = std::find(components_.rbegin(), components_.rend(), component);
    // base() of a reverse iterator points one element past the one found, hence the step with
    // next: for the last component it yields end() - 1.
    if (found != components_.rend())
        components_.erase(std::next(found).base());
    UnindexName(component);
    audience_.erase(component->insertedAt_);
    component->owner_ = nullptr;
    component->setParent(nullptr);
    UpdateOwnersAudience();
}

void TComponent::IndexName(TComponent* component)
{
    const std::string name = component->Name();
    if (!name.empty())
        componentsByName_[UpperCase(name)] = component;
}

void TComponent::UnindexName(TComponent* component)
{
    const std::string name = component->Name();
    if (name.empty())
        return;
    const auto found = componentsByName_.find(UpperCase(name));
    // The entry is erased only if it belongs to this component, so another one indexed under the
    // same name keeps its place.
    if (found != componentsByName_.end() && found->second == component)
        componentsByName_.erase(found);
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this)
        return;
    // Each side is checked on its own, so asking twice does not add a second link.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this)
        == component->freeNotifies_.end())
        component->freeNotifies_.push_back(this);
    UpdateOwnersAudience();
    component->UpdateOwnersAudience();
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    // Links are kept on both sides: a component without any has none to undo.
    if (freeNotifies_.empty())
        return;
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
    UpdateOwnersAudience();
    if (component) {
        component->freeNotifies_.erase(
            std::remove(component->freeNotifies_.begin(), component->freeNotifies_.end(), this),
            component->freeNotifies_.end());
        component->UpdateOwnersAudience();
    }
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    // The link is dropped first, because a component that is leaving needs no later notice through
    // it.
    if (operation == opRemove && component)
        RemoveFreeNotification(component);
    NotifyAll(component, operation);
}

void TComponent::NotifyAll(TComponent* component, TOperation operation)
{
    // Remove takes a component out of the audience too, so a filled audience means components_ is
    // not empty and back() below is valid.
    if (audience_.empty())
        return;
    // The audience is looked up afresh after each handler, which may free, move or add
    // components: those taken out are no longer found, and those taken in meanwhile come after
    // the last component owned now.
    const std::uint64_t last = components_.back()->insertedAt_;
    for (auto next = audience_.begin(); next != audience_.end() && next->first <= last;) {
        // The count is copied because the handler may erase this entry. With counts 3, 7 and 9, if
        // the handler of 3 frees 7, upper_bound(3) goes on to 9; a component added meanwhile as 12
        // lies past last and is not called.
        const std::uint64_t at = next->first;
        next->second->Notification(component, operation);
        next = audience_.upper_bound(at);
    }
}

bool TComponent::CanActOnNotification() const
{
    // A component is left out only when inheritsNotification_ is set and it has neither components
    // to pass the call to nor links to undo, since the base Notification would then do nothing.
    return !inheritsNotification_ || !components_.empty() || !freeNotifies_.empty();
}

void TComponent::UpdateOwnersAudience()
{
    if (!owner_)
        return;
    // Must run after each change to what CanActOnNotification reads: the flag, the owned
    // components and the links. Repeating it is harmless, as emplace keeps an existing entry and
    // erase ignores a missing one.
    if (CanActOnNotification())
        owner_->audience_.emplace(insertedAt_, this);
    else
        owner_->audience_.erase(insertedAt_);
}

void TComponent::SetInheritsNotification()
{
    inheritsNotification_ = true;
    UpdateOwnersAudience();
}

void TComponent::BeforeDestruction()
{
    Destroying();
}

void TComponent::Destroying()
{
    // The flag is set before going down the tree, and a branch already marked is not walked again.
    if (state_.testFlag(csDestroying))
        return;
    state_ |= csDestroying;
    for (TComponent* owned : components_)
        owned->Destroying();
}

void TComponent::SetLoadingState()
{
    // Both flags go on and off together, here and in Loaded; TBitBtn::SetKind, for one, reads
    // csLoading to keep a caption that was already read.
    state_ |= TComponentState(csLoading | csReading);
}

void TComponent::Loaded()
{
    state_ &= ~TComponentState(csLoading | csReading);
}

// Class registry

void RegisterComponentClass(const QMetaObject* meta, std::function<TComponent*(TComponent*)> create)
{
    // Stored under the name without its namespace; registering the same name again replaces the
    // earlier entry.
    Registry()[ClassName(meta)] = TComponentClass{meta, std::move(create)};
}

const TComponentClass* GetClass(std::string_view className)
{
    const auto found = Registry().find(std::string(className));
    // Map entries do not move when others are added, so the pointer stays valid; registering the
    // name again changes what it points to.
    return found == Registry().end() ? nullptr : &found->second;
}

const TComponentClass& FindClass(std::string_view className)
{
    const TComponentClass* found = GetClass(className);
    if (!found)
        throw EClassNotFound("Class " + std::string(className) + " not found");
    return *found;
}

TComponent* CreateComponent(std::string_view className, TComponent* owner)
{
    // AfterConstruction runs once the constructor of the created class has finished, so it sees
    // the complete object. With an owner given, that owner frees the component; with none, the
    // caller must.
    TComponent* component = FindClass(className).Create(owner);
    component->AfterConstruction();
    return component;
}

} // namespace kv
