#pragma once
// Events as method pointers: an object and one of its methods, comparable, storable and callable
// later, readable and writable by property name.
//
// Declaring an event on a class:
//     Q_PROPERTY(kv::TNotifyEvent OnClick MEMBER OnClick)
//     kv::TNotifyEvent OnClick;
// and raising it with OnClick(this) (an unassigned event does nothing). A handler is either a
// published method found by name (Q_INVOKABLE void btnOkClick(kv::TObject* Sender); the form
// reader binds "OnClick = btnOkClick" this way), a member pointer, or any callable.
// A new event type is an alias of TEvent<...> followed by KV_DECLARE_EVENT(kv::TMyEvent), so that
// its type name reads as "TMyEvent".
#include "platform/ui/Classes.h"

#include <QtCore/QMetaType>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace kv {

/// A method name that the object does not publish with the event's parameters.
class EMethodNotFound : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EMethodNotFound"; }
};

/// The parts of any event: the object (Data), the published method's name (Code; empty for member
/// pointers and callables) and the bound call. Two methods are equal when they run the same
/// member of the same object (or are copies of one callable).
class TMethod {
public:
    TObject* Data = nullptr;
    std::string Code;

    TMethod() = default;
    /// A method to be bound by name: SetMethodProp and TEvent<...>::FromMethod resolve it.
    TMethod(TObject* data, std::string code) : Data(data), Code(std::move(code)) {}

    /// Whether a handler is set.
    bool Assigned() const { return call_ != nullptr || (Data && !Code.empty()); }
    friend bool operator==(const TMethod& a, const TMethod& b);

private:
    template <typename...>
    friend class TEvent;
    std::shared_ptr<const void> call_;    // the std::function of the concrete event type
    const std::type_info* signature_ = nullptr;
    std::string member_;                  // the bytes of a member pointer, for comparison
};

inline bool Assigned(const TMethod& method) { return method.Assigned(); }

namespace detail {
/// The index of the method of object published under name (ignoring case) whose parameters are
/// exactly the given types (reference parameters match their referred type); -1 if none.
int FindPublishedMethod(const TObject* object, std::string_view name, const QMetaType* types, int count);
/// The event-type operations TypInfo uses to read and write event properties of any type.
struct EventTypeOps {
    TMethod (*Get)(const void* event);
    void (*Set)(void* event, const TMethod& method);
    const char* Name;    // as declared by KV_DECLARE_EVENT ("kv::TNotifyEvent")
};
/// The declared name of an event type; KV_DECLARE_EVENT specialises it.
template <typename T>
struct EventTypeName {
    static constexpr const char* Value = nullptr;
};
void RegisterEventType(QMetaType type, EventTypeOps ops);
const EventTypeOps* FindEventType(QMetaType type);
} // namespace detail

template <typename... Args>
class TEvent : public TMethod {
public:
    using Function = std::function<void(Args...)>;

    TEvent() { Register(); }
    TEvent(std::nullptr_t) { Register(); }
    /// The published method of that name; raises EMethodNotFound when object has none with
    /// these parameters.
    TEvent(TObject* object, std::string_view methodName) : TMethod(object, std::string(methodName))
    {
        Register();
        BindByName();
    }
    /// A member of object (declared in its class or a base class).
    template <typename T, typename C>
        requires std::is_base_of_v<C, T>
    TEvent(T* object, void (C::*member)(Args...))
    {
        Register();
        Data = object;
        member_.assign(reinterpret_cast<const char*>(&member), sizeof member);
        C* target = object;
        SetCall(Function([target, member](Args... args) { (target->*member)(std::forward<Args>(args)...); }));
    }
    /// Any callable; copies of this event compare equal to it, nothing else does.
    template <typename F>
        requires(std::is_invocable_v<F&, Args...> && !std::is_convertible_v<F, TObject*>
                 && !std::is_same_v<std::remove_cvref_t<F>, TEvent>)
    TEvent(F callable)
    {
        Register();
        SetCall(Function(std::move(callable)));
    }

    /// The method as an event of this type: one of the same type as it is, one given by object
    /// and name bound by name (raising EMethodNotFound), no handler as none. A bound method of
    /// another event type raises EMethodNotFound.
    static TEvent FromMethod(const TMethod& method)
    {
        TEvent result;
        result.Assign(method);
        return result;
    }

    /// Runs the handler, if any.
    void operator()(Args... args) const
    {
        if (call_)
            (*static_cast<const Function*>(call_.get()))(std::forward<Args>(args)...);
    }
    explicit operator bool() const { return Assigned(); }

private:
    static void Register()
    {
        static const bool registered = [] {
            detail::RegisterEventType(QMetaType::fromType<TEvent>(),
                                      {[](const void* event) -> TMethod { return *static_cast<const TEvent*>(event); },
                                       [](void* event, const TMethod& method) {
                                           static_cast<TEvent*>(event)->Assign(method);
                                       },
                                       detail::EventTypeName<TEvent>::Value});
            return true;
        }();
        (void)registered;
    }

    void Assign(const TMethod& method)
    {
        if (!method.Assigned() || (method.signature_ && *method.signature_ == typeid(Function))) {
            static_cast<TMethod&>(*this) = method;
            return;
        }
        if (!method.Data || method.Code.empty())
            throw EMethodNotFound("The handler does not fit this event");
        static_cast<TMethod&>(*this) = TMethod(method.Data, method.Code);
        BindByName();
    }

    void SetCall(Function function)
    {
        call_ = std::make_shared<const Function>(std::move(function));
        signature_ = &typeid(Function);
    }

    void BindByName()
    {
        const QMetaType types[] = {QMetaType::fromType<std::remove_cvref_t<Args>>()..., QMetaType()};
        const int index = detail::FindPublishedMethod(Data, Code, types, sizeof...(Args));
        if (index < 0)
            throw EMethodNotFound("Method " + Code + " not found in " + kv::ClassName(Data));
        TObject* object = Data;
        SetCall(Function([object, index](Args... args) {
            void* argv[] = {nullptr, const_cast<void*>(static_cast<const void*>(std::addressof(args)))...};
            object->qt_metacall(QMetaObject::InvokeMetaMethod, index, argv);
        }));
    }
};

namespace EventsTypes {
Q_NAMESPACE

enum TMouseButton { mbLeft, mbRight, mbMiddle };
Q_ENUM_NS(TMouseButton)

/// What closing a form does: nothing, hide it, free it, minimise it.
enum TCloseAction { caNone, caHide, caFree, caMinimize };
Q_ENUM_NS(TCloseAction)

} // namespace EventsTypes
using namespace EventsTypes;

using TNotifyEvent = TEvent<TObject*>;
/// Key is the virtual key code; a handler may change it (0 swallows the key).
using TKeyEvent = TEvent<TObject*, uint16_t&, TShiftState>;
/// Key is the typed character; a handler may change it (0 swallows it).
using TKeyPressEvent = TEvent<TObject*, char&>;
using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;
using TCloseEvent = TEvent<TObject*, TCloseAction&>;
using TCloseQueryEvent = TEvent<TObject*, bool&>;

} // namespace kv

/// Names an event type for the class info ("TNotifyEvent"); at global scope, right after the alias.
#define KV_DECLARE_EVENT(Type)                                                                     \
    template <>                                                                                    \
    struct kv::detail::EventTypeName<Type> {                                                       \
        static constexpr const char* Value = #Type;                                                \
    };

KV_DECLARE_EVENT(kv::TNotifyEvent)
KV_DECLARE_EVENT(kv::TKeyEvent)
KV_DECLARE_EVENT(kv::TKeyPressEvent)
KV_DECLARE_EVENT(kv::TMouseEvent)
KV_DECLARE_EVENT(kv::TMouseMoveEvent)
KV_DECLARE_EVENT(kv::TCloseEvent)
KV_DECLARE_EVENT(kv::TCloseQueryEvent)
