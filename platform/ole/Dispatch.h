#pragma once
// Late-bound objects: operations and properties called by name, as automation servers are.
// Names compare case-insensitively. Every argument of a call is passed by reference, so a server
// can write its "var" arguments back into the caller's vector. A failure inside a server reaches
// the caller as EOleException carrying the server's message.
#include "platform/ole/Variant.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace kv {

/// Automation status codes the runtime raises with.
inline constexpr std::int32_t E_FAIL = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t DISP_E_UNKNOWNNAME = static_cast<std::int32_t>(0x80020006u);
inline constexpr std::int32_t DISP_E_MEMBERNOTFOUND = static_cast<std::int32_t>(0x80020003u);
inline constexpr std::int32_t DISP_E_BADPARAMCOUNT = static_cast<std::int32_t>(0x8002000Eu);
inline constexpr std::int32_t DISP_E_EXCEPTION = static_cast<std::int32_t>(0x80020009u);
inline constexpr std::int32_t CO_E_CLASSSTRING = static_cast<std::int32_t>(0x800401F3u);

/// Any failure of the automation layer.
class EOleError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EOleError"; }
};

/// A failure with an automation status code: unknown names, wrong argument counts, unknown
/// classes.
class EOleSysError : public EOleError {
public:
    EOleSysError(std::string message, std::int32_t errorCode)
        : EOleError(std::move(message)), ErrorCode(errorCode)
    {
    }
    std::string ClassName() const override { return "EOleSysError"; }
    std::int32_t ErrorCode;
};

/// A failure raised inside a server: Message is the server's own text, Source names the server.
class EOleException : public EOleSysError {
public:
    EOleException(std::string message, std::string source = {},
                  std::int32_t errorCode = DISP_E_EXCEPTION)
        : EOleSysError(std::move(message), errorCode), Source(std::move(source))
    {
    }
    std::string ClassName() const override { return "EOleException"; }
    std::string Source;
};

/// A late-bound object.
class IDispatch {
public:
    virtual ~IDispatch() = default;
    /// Calls the operation; the server may write into any element of args. The result is the
    /// operation's value, empty for one that has none. Raises EOleSysError for an unknown name.
    virtual Variant Invoke(const std::string& name, std::vector<Variant>& args) = 0;
    /// Reads a property. Raises EOleSysError for an unknown name.
    virtual Variant GetProperty(const std::string& name) = 0;
    /// Writes a property. Raises EOleSysError for an unknown or read-only name.
    virtual void SetProperty(const std::string& name, const Variant& value) = 0;
};

/// A base for C++ classes that serve late-bound calls: the constructor registers each operation
/// and property by name, and the table answers Invoke, GetProperty and SetProperty.
///
///     class Counter : public DispatchObject {
///     public:
///         Counter() : DispatchObject("Demo.Counter") {
///             AddMethod("GetCounter", [this](std::vector<Variant>& args) {
///                 args[1] = ++last_;            // a "var" argument written back
///                 return Variant(last_);
///             }, 3);
///             AddProperty("BaseLimited", baseLimited_);
///         }
///     };
///
/// As for automation servers, an operation without arguments can be read as a property and a
/// property can be called as an operation without arguments. An exception escaping an operation
/// or a property reaches the caller as EOleException with the exception's message and this
/// object's source name.
class DispatchObject : public IDispatch {
public:
    using Method = std::function<Variant(std::vector<Variant>& args)>;
    using Getter = std::function<Variant()>;
    using Setter = std::function<void(const Variant& value)>;

    /// Source names the server in the errors it raises (a ProgID or a class name).
    explicit DispatchObject(std::string source = {});

    Variant Invoke(const std::string& name, std::vector<Variant>& args) override;
    Variant GetProperty(const std::string& name) override;
    void SetProperty(const std::string& name, const Variant& value) override;

    /// Whether an operation or property of that name exists.
    bool HasMember(const std::string& name) const;
    const std::string& Source() const { return source_; }

protected:
    /// Registers an operation. fn takes the argument vector and returns a Variant or nothing.
    /// With argCount >= 0 a call with another number of arguments raises EOleSysError
    /// "Invalid number of parameters" before fn runs. A later registration replaces an earlier.
    template <class F>
    void AddMethod(const std::string& name, F fn, int argCount = -1)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, std::vector<Variant>&>>)
            addMethod(name, Method([fn](std::vector<Variant>& args) mutable {
                          fn(args);
                          return Variant();
                      }), argCount);
        else
            addMethod(name, Method(std::move(fn)), argCount);
    }
    /// Registers a member function of the derived class as an operation.
    template <class C, class R>
    void AddMethod(const std::string& name, R (C::*fn)(std::vector<Variant>&), int argCount = -1)
    {
        C* self = static_cast<C*>(this);
        AddMethod(name, [self, fn](std::vector<Variant>& args) { return (self->*fn)(args); }, argCount);
    }
    /// Registers a property; without a setter it is read-only.
    void AddProperty(const std::string& name, Getter get, Setter set = {});
    /// Registers a read-write property stored in field (which must outlive the object).
    void AddProperty(const std::string& name, Variant& field);

private:
    struct MethodEntry {
        Method Call;
        int ArgCount;
    };
    struct PropertyEntry {
        Getter Get;
        Setter Set;
    };

    void addMethod(const std::string& name, Method fn, int argCount);
    const MethodEntry* findMethod(const std::string& name) const;
    const PropertyEntry* findProperty(const std::string& name) const;
    Variant callMethod(const std::string& name, const MethodEntry& method, std::vector<Variant>& args);
    [[noreturn]] void rethrowAsServerError() const;

    std::string source_;
    std::map<std::string, MethodEntry> methods_;      // by lower-case name
    std::map<std::string, PropertyEntry> properties_; // by lower-case name
};

/// Calls an operation of the object a variant holds; args are passed by reference.
/// A variant that holds no object raises EVariantError "Variant does not reference an automation
/// object"; any failure of the server other than EOleError arrives as EOleException.
Variant OleInvoke(const Variant& object, const std::string& name, std::vector<Variant>& args);
/// As above, for arguments the caller does not read back: OleInvoke(server, "Request", {conditions}).
Variant OleInvoke(const Variant& object, const std::string& name, std::vector<Variant>&& args = {});
/// Reads and writes a property of the object a variant holds (same errors as OleInvoke).
Variant OleGet(const Variant& object, const std::string& name);
void OleSet(const Variant& object, const std::string& name, const Variant& value);

} // namespace kv
