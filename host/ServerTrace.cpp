/*
 * Reports what a module asks of its servers by putting proxies in front of them. An object reaches
 * a proxy in three ways: through Wrap, through a class factory replaced by TraceClass, or through
 * a transport wrapped by TraceTransport. Objects a proxied call returns are proxied in turn, so
 * tracing follows the module from object to object. Proxies are made whether tracing is on or off;
 * one shared sink decides whether a line is printed, so the switch also works for objects made
 * earlier.
 */
#include "host/ServerTrace.h"

#include "host/ValueText.h"
#include "platform/net/SocketConnection.h"
#include "platform/ole/ComObj.h"
#include "platform/ole/Dispatch.h"
#include "platform/os/Library.h"
#include "platform/os/Registry.h"
#include "platform/os/StrUtils.h"

#include <exception>
#include <map>
#include <vector>

namespace kv {

// Owned jointly by the trace and its proxies, since a module may hold an object longer than the
// trace lives. Proxies see it as const; only TServerTrace changes it.
struct TServerTrace::TSink {
    TPrint Print;
    bool Enabled = false;

    void Line(const std::string& text) const
    {
        if (Enabled && Print)
            Print("server " + text);
    }
};

namespace {

std::string ArgumentList(const std::vector<Variant>& args)
{
    std::string text;
    for (const Variant& arg : args)
        text += (text.empty() ? "" : ", ") + FormatValue(arg);
    return text;
}

// The arguments the server wrote into: " (arg 2 = ...)" for each, counted from 1.
std::string ChangedArguments(const std::vector<Variant>& before, const std::vector<Variant>& after)
{
    std::string text;
    for (std::size_t i = 0; i < after.size() && i < before.size(); ++i) {
        if (!(after[i] == before[i]))
            text += " (arg " + std::to_string(i + 1) + " = " + FormatValue(after[i]) + ")";
    }
    return text;
}

// Stands in for a server object and passes each request on unchanged. Results and exceptions reach
// the caller as the server gave them, except that a returned object comes back inside a proxy.
class TTracingProxy : public IDispatch {
public:
    TTracingProxy(DispatchPtr target, std::string name, std::shared_ptr<const TServerTrace::TSink> sink)
        : target_(std::move(target)), name_(std::move(name)), sink_(std::move(sink))
    {
    }

    Variant Invoke(const std::string& member, std::vector<Variant>& args) override
    {
        // The arguments are written out before the call, because the server may overwrite them.
        const std::string call = name_ + "." + member + "(" + ArgumentList(args) + ")";
        const std::vector<Variant> before = args;
        Variant result;
        try {
            result = target_->Invoke(member, args);
        } catch (const std::exception& error) {
            sink_->Line(call + " raised " + QuoteText(error.what()));
            // Rethrown as it is, so the module sees the server's own exception type.
            throw;
        }
        sink_->Line(call + " -> " + FormatValue(result) + ChangedArguments(before, args));
        // The name grows with the path: an object returned by Open of ReportServer is traced as
        // ReportServer.Open.
        return Proxied(result, name_ + "." + member);
    }

    Variant GetProperty(const std::string& member) override
    {
        Variant result;
        try {
            result = target_->GetProperty(member);
        } catch (const std::exception& error) {
            sink_->Line(name_ + "." + member + " raised " + QuoteText(error.what()));
            throw;
        }
        sink_->Line(name_ + "." + member + " -> " + FormatValue(result));
        return Proxied(result, name_ + "." + member);
    }

    void SetProperty(const std::string& member, const Variant& value) override
    {
        // Printed before the server is asked, so the line appears even if setting the property
        // raises.
        sink_->Line(name_ + "." + member + " := " + FormatValue(value));
        target_->SetProperty(member, value);
    }

private:
    Variant Proxied(const Variant& value, const std::string& name) const
    {
        // Plain values and empty object references go through as they are; a proxy around a null
        // target would fail at its first call.
        if (!value.IsDispatch() || !value.AsDispatch())
            return value;
        return Variant(DispatchPtr(std::make_shared<TTracingProxy>(value.AsDispatch(), name, sink_)));
    }

    DispatchPtr target_;
    std::string name_;
    std::shared_ptr<const TServerTrace::TSink> sink_;
};

// Opens by another transport and proxies what it hands over.
class TTracingTransport : public TAppServerTransport {
public:
    TTracingTransport(std::shared_ptr<TAppServerTransport> target, std::string serverName, std::string name,
                      std::shared_ptr<const TServerTrace::TSink> sink)
        : target_(std::move(target)), serverName_(std::move(serverName)), name_(std::move(name)),
          sink_(std::move(sink))
    {
    }

    Variant Connect(const std::string& host, int port, const std::string& serverName) override
    {
        const Variant server = target_->Connect(host, port, serverName);
        if (!server.IsDispatch() || !server.AsDispatch())
            return server;
        // The server this transport was set up for gets the short name, compared without regard to
        // case; others are traced under the name they were asked for by.
        const std::string name = SameText(serverName, serverName_) ? name_ : serverName;
        return Variant(DispatchPtr(std::make_shared<TTracingProxy>(server.AsDispatch(), name, sink_)));
    }

private:
    std::shared_ptr<TAppServerTransport> target_;
    std::string serverName_;
    std::string name_;
    std::shared_ptr<const TServerTrace::TSink> sink_;
};

// Keeps the factories a server library registers.
class TCollectingRegistrar : public OleClassRegistrar {
public:
    void Register(const std::string& progId, OleFactory factory) override
    {
        // Upper case to match the lookup in LibraryFactory. A ProgID registered twice keeps the
        // later factory.
        Classes[UpperCase(progId)] = std::move(factory);
    }
    std::map<std::string, OleFactory> Classes;
};

std::string RegisteredLibrary(const std::string& progId)
{
    TRegistry registry;
    registry.RootKey = HKEY_CLASSES_ROOT;
    std::string path;
    // A missing key, a missing value and a blank path all count as a class that is not registered.
    if (!registry.OpenKeyReadOnly("\\" + progId + "\\InprocServer32") || !registry.TryReadString("", path)
        || Trim(path).empty())
        throw EOleSysError("Class not registered: " + progId, REGDB_E_CLASSNOTREG);
    return path;
}

// Gets the factory straight from the server library. The library registers into a local collector,
// so its other classes are not registered with the application as a side effect.
OleFactory LibraryFactory(const std::string& progId)
{
    const std::string path = RegisteredLibrary(progId);
    // The library stays loaded: the factory returned runs code inside it.
    const HMODULE library = LoadLibrary(path);
    if (!library)
        throw EOleSysError("Cannot load the server library of " + progId + ": " + LibraryError(), CO_E_DLLNOTFOUND);
    const auto entry = reinterpret_cast<KvRegisterOleClassesProc>(GetProcAddress(library, kOleClassesEntryPoint));
    if (!entry)
        throw EOleSysError("Cannot load the server library of " + progId + ": " + path + " has no entry point "
                               + kOleClassesEntryPoint,
                           CO_E_ERRORINDLL);
    TCollectingRegistrar registrar;
    entry(registrar);
    const auto served = registrar.Classes.find(UpperCase(progId));
    if (served == registrar.Classes.end())
        throw EOleSysError("Class not registered: " + progId + " (" + path + " does not serve it)", REGDB_E_CLASSNOTREG);
    return served->second;
}

} // namespace

TServerTrace::TServerTrace(TPrint print) : sink_(std::make_shared<TSink>())
{
    sink_->Print = std::move(print);
}

TServerTrace::~TServerTrace()
{
    // The factories put in by TraceClass are taken out again, so new objects are no longer traced.
    for (const std::string& progId : tracedClasses_)
        UnregisterOleFactory(progId);
    // Proxies still alive keep the sink and go on forwarding calls, but must not call a print
    // function whose owner may be gone.
    sink_->Enabled = false;
    sink_->Print = nullptr;
}

bool TServerTrace::Enabled() const
{
    return sink_->Enabled;
}

void TServerTrace::SetEnabled(bool enabled)
{
    sink_->Enabled = enabled;
}

Variant TServerTrace::Wrap(const Variant& object, const std::string& name) const
{
    if (!object.IsDispatch() || !object.AsDispatch())
        return object;
    return Variant(DispatchPtr(std::make_shared<TTracingProxy>(object.AsDispatch(), name, sink_)));
}

void TServerTrace::TraceClass(const std::string& progId, const std::string& name)
{
    // Fetched first, so the new factory calls the library's own and not itself. If this raises,
    // nothing has been registered.
    OleFactory make = LibraryFactory(progId);
    std::shared_ptr<const TSink> sink = sink_;
    // The factory holds copies of all it needs, the sink included, and does not refer to this
    // object.
    RegisterOleFactory(progId, [make, name, sink]() -> DispatchPtr {
        return std::make_shared<TTracingProxy>(make(), name, sink);
    });
    // Noted only once registered, so the destructor removes just what was put in.
    tracedClasses_.push_back(progId);
}

std::shared_ptr<TAppServerTransport> TServerTrace::TraceTransport(std::shared_ptr<TAppServerTransport> transport,
                                                                  const std::string& serverName,
                                                                  const std::string& name) const
{
    return std::make_shared<TTracingTransport>(std::move(transport), serverName, name, sink_);
}

} // namespace kv
