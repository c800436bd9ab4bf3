/*
 * Serves late-bound calls from both sides. DispatchObject answers them from two tables keyed by
 * lower-case name, one of operations and one of properties, which a derived class fills before
 * callers use it. OleInvoke, OleGet and OleSet are the caller's side: they take the object out of
 * a variant and forward to whatever IDispatch it holds. Errors are translated at both levels:
 * DispatchObject adds its source name, and serverCall catches what other implementations let
 * through, passing on errors that are already automation errors.
 */
#include "platform/ole/Dispatch.h"

#include "platform/os/StrUtils.h"

#include <exception>

namespace kv {
namespace {

[[noreturn]] void throwUnknownName(const std::string& name)
{
    throw EOleSysError("Unknown name: " + name, DISP_E_UNKNOWNNAME);
}

// The object is held for the length of the call, so a call that clears the caller's variant
// does not free the object under its own feet.
DispatchPtr targetOf(const Variant& object)
{
    DispatchPtr target = object.IsDispatch() ? object.AsDispatch() : nullptr;
    if (!target)
        throw EVariantError("Variant does not reference an automation object");
    return target;
}

// Runs a call on a late-bound object, turning whatever a server raises that is not already an
// automation error into one that carries the server's message.
template <class Call>
auto serverCall(Call call) -> decltype(call())
{
    try {
        return call();
    } catch (const EOleError&) {
        throw;
    } catch (const std::exception& error) {
        throw EOleException(error.what());
    }
}

} // namespace

DispatchObject::DispatchObject(std::string source) : source_(std::move(source)) {}

void DispatchObject::addMethod(const std::string& name, Method fn, int argCount)
{
    methods_[LowerCase(name)] = MethodEntry{std::move(fn), argCount};
}

void DispatchObject::AddProperty(const std::string& name, Getter get, Setter set)
{
    properties_[LowerCase(name)] = PropertyEntry{std::move(get), std::move(set)};
}

void DispatchObject::AddProperty(const std::string& name, Variant& field)
{
    // Both lambdas refer to field itself, so a read gives its current value, as a copy, and a
    // write changes it directly.
    AddProperty(name, [&field] { return field; }, [&field](const Variant& value) { field = value; });
}

const DispatchObject::MethodEntry* DispatchObject::findMethod(const std::string& name) const
{
    const auto found = methods_.find(LowerCase(name));
    // The pointer goes into the map, whose entries do not move, so it stays valid while other
    // names are added.
    return found == methods_.end() ? nullptr : &found->second;
}

const DispatchObject::PropertyEntry* DispatchObject::findProperty(const std::string& name) const
{
    const auto found = properties_.find(LowerCase(name));
    return found == properties_.end() ? nullptr : &found->second;
}

bool DispatchObject::HasMember(const std::string& name) const
{
    return findMethod(name) || findProperty(name);
}

// Must be called from within a catch block: the bare throw raises the current exception again to
// sort it by type, and without one the program terminates. Exceptions that are not derived from
// std::exception leave unchanged.
void DispatchObject::rethrowAsServerError() const
{
    try {
        throw;
    } catch (const EOleError&) {
        throw;
    } catch (const std::exception& error) {
        throw EOleException(error.what(), source_);
    }
}

Variant DispatchObject::callMethod(const std::string& name, const MethodEntry& method,
                                   std::vector<Variant>& args)
{
    // A negative ArgCount accepts any number, and the operation must then check args itself. With
    // ArgCount 3, two arguments raise before the operation runs.
    if (method.ArgCount >= 0 && static_cast<int>(args.size()) != method.ArgCount)
        throw EOleSysError("Invalid number of parameters: " + name + " takes "
                               + std::to_string(method.ArgCount) + ", got "
                               + std::to_string(args.size()),
                           DISP_E_BADPARAMCOUNT);
    try {
        return method.Call(args);
    } catch (...) {
        rethrowAsServerError();
    }
}

Variant DispatchObject::Invoke(const std::string& name, std::vector<Variant>& args)
{
    // Operations are looked up first here and properties first in GetProperty, so a name in both
    // tables runs the operation when invoked and reads the property when read.
    if (const MethodEntry* method = findMethod(name))
        return callMethod(name, *method, args);
    // A property called with arguments falls through and raises as an unknown name.
    if (findProperty(name) && args.empty())
        return GetProperty(name);
    throwUnknownName(name);
}

Variant DispatchObject::GetProperty(const std::string& name)
{
    if (const PropertyEntry* property = findProperty(name)) {
        try {
            return property->Get();
        } catch (...) {
            rethrowAsServerError();
        }
    }
    if (const MethodEntry* method = findMethod(name)) {
        // An operation read as a property gets an empty vector: one registered for 2 arguments
        // raises the count error, one registered with -1 runs with none.
        std::vector<Variant> none;
        return callMethod(name, *method, none);
    }
    throwUnknownName(name);
}

void DispatchObject::SetProperty(const std::string& name, const Variant& value)
{
    // Operations are not consulted, so writing to an operation's name raises "Unknown name", while
    // a property without a setter raises the read-only error.
    const PropertyEntry* property = findProperty(name);
    if (!property)
        throwUnknownName(name);
    if (!property->Set)
        throw EOleSysError("Property is read-only: " + name, DISP_E_MEMBERNOTFOUND);
    try {
        property->Set(value);
    } catch (...) {
        rethrowAsServerError();
    }
}

Variant OleInvoke(const Variant& object, const std::string& name, std::vector<Variant>& args)
{
    // Done outside serverCall, so a variant without an object raises EVariantError as it is and
    // not as a server failure.
    const DispatchPtr target = targetOf(object);
    return serverCall([&] { return target->Invoke(name, args); });
}

Variant OleInvoke(const Variant& object, const std::string& name, std::vector<Variant>&& args)
{
    // The named parameter is an lvalue, so this picks the overload above and does not call itself.
    // What the server writes into args is lost with the caller's temporary.
    return OleInvoke(object, name, args);
}

Variant OleGet(const Variant& object, const std::string& name)
{
    const DispatchPtr target = targetOf(object);
    return serverCall([&] { return target->GetProperty(name); });
}

void OleSet(const Variant& object, const std::string& name, const Variant& value)
{
    const DispatchPtr target = targetOf(object);
    serverCall([&] { target->SetProperty(name, value); });
}

} // namespace kv
