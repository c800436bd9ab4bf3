#include "platform/ui/Classes.h"

#include "platform/os/StrUtils.h"

#include <QtCore/QMetaProperty>

#include <algorithm>
#include <map>

namespace kv {

namespace {

bool IsIdentifier(std::string_view name)
{
    if (name.empty())
        return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

struct ClassKey {
    bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
};

std::map<std::string, TComponentClass, ClassKey>& Registry()
{
    static std::map<std::string, TComponentClass, ClassKey> registry;
    return registry;
}

// A form field: a pointer property of the owner, marked DESIGNABLE false, named as the component.
int FieldIndex(const QObject* owner, std::string_view name)
{
    const QMetaObject* meta = owner->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isDesignable() && property.isWritable()
            && (property.metaType().flags() & QMetaType::PointerToQObject) && SameText(property.name(), name))
            return i;
    }
    return -1;
}

// Writes object into a pointer property when it is of the property's class (nullptr always fits).
bool WritePointer(QObject* holder, const QMetaProperty& property, QObject* object)
{
    const QMetaObject* wanted = property.metaType().metaObject();
    if (object && wanted && !object->metaObject()->inherits(wanted))
        return false;
    return property.write(holder, QVariant(property.metaType(), &object));
}

} // namespace

std::string ClassName(const QMetaObject* meta)
{
    if (!meta)
        return {};
    const std::string_view full = meta->className();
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
    for (const QMetaObject* meta = object ? object->metaObject() : nullptr; meta; meta = meta->superClass())
        if (SameText(ClassName(meta), className))
            return true;
    return false;
}

// TPersistent

TPersistent::TPersistent(QObject* parent) : QObject(parent) {}

void TPersistent::Assign(const TPersistent* source)
{
    if (!source)
        RaiseAssignError(nullptr);
    source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) const
{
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
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    Destroying();
    for (TComponent* other : std::vector<TComponent*>(freeNotifies_)) {
        other->RemoveFreeNotification(this);
        other->Notification(this, opRemove);
    }
    freeNotifies_.clear();
    // The last created goes first, as the owner frees its components.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        last->BeforeDestruction();
        // BeforeDestruction may have freed or moved it already.
        if (!components_.empty() && components_.back() == last) {
            Remove(last);
            delete last;
        }
    }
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
    ValidateRename(value);
    if (owner_)
        ClearOwnerField();
    setObjectName(QString::fromStdString(value));
    if (owner_ && !value.empty()) {
        const int field = FieldIndex(owner_, value);
        if (field >= 0 && !WritePointer(owner_, owner_->metaObject()->property(field), this)) {
            const std::string fieldName = value;
            setObjectName(QString());
            throw EComponentError("Field " + ClassName(owner_) + "." + fieldName + " cannot hold a "
                                  + ClassName(this));
        }
    }
}

void TComponent::ValidateRename(const std::string& newName) const
{
    if (!owner_ || newName.empty())
        return;
    const TComponent* existing = owner_->FindComponent(newName);
    if (existing && existing != this)
        throw EComponentError("A component named " + newName + " already exists");
}

void TComponent::ClearOwnerField()
{
    const std::string name = Name();
    if (name.empty())
        return;
    const int field = FieldIndex(owner_, name);
    if (field < 0)
        return;
    const QMetaProperty property = owner_->metaObject()->property(field);
    if (property.read(owner_).value<QObject*>() == this)
        WritePointer(owner_, property, nullptr);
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
    const auto& list = owner_->components_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const
{
    if (name.empty())
        return nullptr;
    for (TComponent* component : components_)
        if (SameText(component->Name(), name))
            return component;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    if (component->owner_)
        component->owner_->RemoveComponent(component);
    const std::string name = component->Name();
    if (!name.empty() && FindComponent(name))
        throw EComponentError("A component named " + name + " already exists");
    Insert(component);
    if (!name.empty()) {
        const int field = FieldIndex(this, name);
        if (field >= 0 && !WritePointer(this, metaObject()->property(field), component)) {
            Remove(component);
            throw EComponentError("Field " + kv::ClassName(this) + "." + name + " cannot hold a "
                                  + kv::ClassName(component));
        }
    }
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (component->owner_ != this)
        return;
    Notification(component, opRemove);
    component->ClearOwnerField();
    Remove(component);
}

void TComponent::Insert(TComponent* component)
{
    components_.push_back(component);
    component->owner_ = this;
    component->setParent(this);
}

void TComponent::Remove(TComponent* component)
{
    components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
    component->owner_ = nullptr;
    component->setParent(nullptr);
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this)
        return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this)
        == component->freeNotifies_.end())
        component->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
    if (component)
        component->freeNotifies_.erase(
            std::remove(component->freeNotifies_.begin(), component->freeNotifies_.end(), this),
            component->freeNotifies_.end());
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component)
        RemoveFreeNotification(component);
    NotifyAll(component, operation);
}

void TComponent::NotifyAll(TComponent* component, TOperation operation)
{
    // A handler may free components; walk a copy and skip those gone meanwhile. Each is looked
    // up only when the list no longer holds it where it did, so a walk without frees stays linear.
    const std::vector<TComponent*> snapshot = components_;
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        TComponent* owned = snapshot[i];
        const bool inPlace = i < components_.size() && components_[i] == owned;
        if (inPlace || std::find(components_.begin(), components_.end(), owned) != components_.end())
            owned->Notification(component, operation);
    }
}

void TComponent::BeforeDestruction()
{
    Destroying();
}

void TComponent::Destroying()
{
    if (state_.testFlag(csDestroying))
        return;
    state_ |= csDestroying;
    for (TComponent* owned : components_)
        owned->Destroying();
}

void TComponent::SetLoadingState()
{
    state_ |= TComponentState(csLoading | csReading);
}

void TComponent::Loaded()
{
    state_ &= ~TComponentState(csLoading | csReading);
}

// Class registry

void RegisterComponentClass(const QMetaObject* meta, std::function<TComponent*(TComponent*)> create)
{
    Registry()[ClassName(meta)] = TComponentClass{meta, std::move(create)};
}

const TComponentClass* GetClass(std::string_view className)
{
    const auto found = Registry().find(std::string(className));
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
    TComponent* component = FindClass(className).Create(owner);
    component->AfterConstruction();
    return component;
}

} // namespace kv
