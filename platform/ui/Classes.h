#pragma once
// The component model's roots: persistent objects, components with owners and names, the set
// types of the platform, points and rectangles, and the class registry that creates components
// by class name.
//
// Class info is Qt's meta-object system: every class of the model derives from QObject and
// declares Q_OBJECT; published properties are Q_PROPERTY, enumerations Q_ENUM / Q_ENUM_NS with
// the platform's member names, sets Q_FLAG / Q_FLAG_NS over an enumeration whose members are bit
// values (1, 2, 4, ...), published methods Q_INVOKABLE. Class names are shown without the
// "kv::" namespace (ClassName).
#include "platform/os/Exception.h"

#include <QtCore/QFlags>
#include <QtCore/QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace kv {

/// Any object of the model; handlers receive their sender as a TObject.
using TObject = QObject;

/// The class name without namespaces ("TForm" for kv::TForm); empty for no object.
std::string ClassName(const QMetaObject* meta);
std::string ClassName(const QObject* object);
/// The class one step up the class chain; nullptr above the root of the model.
const QMetaObject* ClassParent(const QMetaObject* meta);
/// Whether object's class is, or derives from, the class of that name (compared ignoring case).
bool InheritsFrom(const QObject* object, std::string_view className);

/// A failure of the component model: a bad or duplicate component name, an unknown class.
class EComponentError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EComponentError"; }
};

/// A class name the registry does not know.
class EClassNotFound : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EClassNotFound"; }
};

/// A value assigned where it does not fit ("Cannot assign a TFont to a TStrings").
class EConvertAssignError : public EConvertError {
public:
    using EConvertError::EConvertError;
};

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TPoint Point(int x, int y) { return {x, y}; }
inline TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
/// Whether the point lies inside the rectangle (right and bottom edges excluded).
inline bool PtInRect(const TRect& r, const TPoint& p)
{
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

namespace ClassesTypes {
Q_NAMESPACE

/// What happened to a component that others are told about.
enum TOperation { opInsert, opRemove };
Q_ENUM_NS(TOperation)

/// Keys and mouse buttons held during an input event.
enum TShiftStateItem {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateItem)
Q_FLAG_NS(TShiftState)

/// A component's life-cycle flags. csDesigning is never set: there is no form designer.
enum TComponentStateItem {
    csLoading = 0x01,
    csReading = 0x02,
    csDestroying = 0x04,
    csDesigning = 0x08,
};
Q_DECLARE_FLAGS(TComponentState, TComponentStateItem)
Q_FLAG_NS(TComponentState)

} // namespace ClassesTypes
using namespace ClassesTypes;

/// An object whose published properties can be read, written and assigned from another.
class TPersistent : public QObject {
    Q_OBJECT
public:
    explicit TPersistent(QObject* parent = nullptr);

    /// Copies source into this object. The default asks source to AssignTo this object and
    /// raises EConvertAssignError when neither side knows the other's class.
    virtual void Assign(const TPersistent* source);
    /// Reads a value that a form description stores but the class does not publish (a
    /// picture's "Data" bytes); false when name is not one of them.
    virtual bool ReadBinaryProperty(const std::string& name, const std::vector<uint8_t>& data);

protected:
    /// Copies this object into dest; raises EConvertAssignError by default.
    virtual void AssignTo(TPersistent* dest) const;
    [[noreturn]] void RaiseAssignError(const TPersistent* source) const;
};

class TComponent;
namespace detail {
template <typename T>
T* MakeComponent(TComponent* owner);
} // namespace detail

/// An owned, named object of a form: owners keep their components in creation order and free
/// them when they go. Owner is the QObject parent; Name is the object name, changed only through
/// SetName (owners look their components up by it).
class TComponent : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(std::string Name READ Name WRITE SetName)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    explicit TComponent(TComponent* AOwner);
    /// Frees the owned components, the last created first, each after its BeforeDestruction;
    /// they leave the Qt child list (but keep their Owner) before the first one goes.
    ~TComponent() override;

    /// Runs once the most derived constructor has finished (a form reads its description
    /// here). The class registry and Create<T> call it.
    virtual void AfterConstruction() {}
    /// Runs while the whole object still exists, before it is freed by its owner (or by code
    /// that frees it the same way). Sets csDestroying; overrides call the inherited one.
    virtual void BeforeDestruction();

    std::string Name() const;
    /// Renames the component. Raises EComponentError for a name that is not an identifier
    /// or that another component of the same owner already has (compared ignoring case).
    void SetName(const std::string& value);
    int Tag() const { return tag_; }
    void SetTag(int value) { tag_ = value; }

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    /// The owned component at index (creation order); raises EComponentError out of range.
    TComponent* Components(int index) const;
    /// The position of this component in its owner's list, -1 without owner.
    int ComponentIndex() const;
    /// The owned component of that name (compared ignoring case), or nullptr.
    TComponent* FindComponent(std::string_view name) const;

    /// Takes component over from its current owner (which loses it first). Raises
    /// EComponentError, with the component left where it was, when another owned component has
    /// its name or this owner's field of that name cannot hold it.
    void InsertComponent(TComponent* component);
    /// Gives component up: it then has no owner.
    void RemoveComponent(TComponent* component);

    /// Asks to be told (Notification with opRemove) when component goes, whoever owns it.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    TComponentState ComponentState() const { return state_; }
    /// Marks the component as being read from a form description (csLoading, csReading).
    void SetLoadingState();
    /// Called once every component of a form description has been read; clears csLoading.
    virtual void Loaded();

    /// The visual parent hooks the form reader uses to place nested objects; controls
    /// override them. The defaults have no parent.
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* /*value*/) {}

protected:
    /// Told about components inserted into or removed from the owner, and about components this
    /// one asked FreeNotification for. Overrides call the inherited operation, which tells the
    /// owned components in creation order; one freed or given away by an earlier one's handler
    /// is not told, nor one added (or put back) meanwhile.
    ///
    /// Telling a component whose class keeps this inherited operation, and which owns nothing
    /// and has no FreeNotification links, would do nothing: the owner passes over such
    /// components when it knows their class, which it does for those made by class (Create<T>,
    /// the class registry, form descriptions). So telling a form of one more component costs
    /// in proportion to the components that can act on it, not to all it owns.
    virtual void Notification(TComponent* component, TOperation operation);
    /// Sets csDestroying on this component and all it owns.
    void Destroying();

private:
    template <typename T>
    friend T* detail::MakeComponent(TComponent* owner);

    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void IndexName(TComponent* component);
    void UnindexName(TComponent* component);
    void NotifyAll(TComponent* component, TOperation operation);
    bool CanActOnNotification() const;
    void UpdateOwnersAudience();
    void SetInheritsNotification();
    int FieldFor(const std::string& name, const TComponent* component) const;
    void ClearOwnerField();
    void ValidateRename(const std::string& newName) const;

    TComponent* owner_ = nullptr;
    std::uint64_t insertedAt_ = 0; // when the owner took it: the order of its components
    bool inheritsNotification_ = false; // its class is known to keep the inherited Notification
    std::vector<TComponent*> components_;
    std::map<std::uint64_t, TComponent*> audience_; // the owned components that can act on a notification
    std::unordered_map<std::string, TComponent*> componentsByName_; // upper-case name -> component
    std::vector<TComponent*> freeNotifies_;
    TComponentState state_;
    int tag_ = 0;
};

/// A registered component class: its meta-object and how to make one.
struct TComponentClass {
    const QMetaObject* Meta = nullptr;
    std::function<TComponent*(TComponent* owner)> Create;
};

namespace detail {
/// Whether class T keeps the Notification it inherits from TComponent: a class that declares
/// its own, at any level, makes &Notification a pointer to a member of that class.
template <typename T>
struct InheritsNotification : T {
    static constexpr bool Value =
        std::is_same_v<decltype(&InheritsNotification::Notification), void (TComponent::*)(TComponent*, TOperation)>;
};

/// Makes a component of class T owned by owner, telling the owner what its class is known to
/// keep; AfterConstruction is left to the caller.
template <typename T>
T* MakeComponent(TComponent* owner)
{
    T* component = new T(owner);
    if constexpr (InheritsNotification<T>::Value)
        component->SetInheritsNotification();
    return component;
}
} // namespace detail

/// Makes a component of class T owned by owner and runs its AfterConstruction.
template <typename T>
T* Create(TComponent* owner)
{
    T* component = detail::MakeComponent<T>(owner);
    component->AfterConstruction();
    return component;
}

/// Registers a class for creation by name (form descriptions name their classes).
/// Registering the same name again replaces the entry.
void RegisterComponentClass(const QMetaObject* meta, std::function<TComponent*(TComponent*)> create);
template <typename T>
void RegisterClass()
{
    RegisterComponentClass(&T::staticMetaObject, [](TComponent* owner) -> TComponent* {
        return detail::MakeComponent<T>(owner);
    });
}
/// The registered class of that name (ignoring case), or nullptr.
const TComponentClass* GetClass(std::string_view className);
/// As GetClass; raises EClassNotFound "Class <name> not found".
const TComponentClass& FindClass(std::string_view className);
/// Creates a component of the registered class, owned by owner, and runs its AfterConstruction.
TComponent* CreateComponent(std::string_view className, TComponent* owner);

} // namespace kv

Q_DECLARE_OPERATORS_FOR_FLAGS(kv::TShiftState)
Q_DECLARE_OPERATORS_FOR_FLAGS(kv::TComponentState)
