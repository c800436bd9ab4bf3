#pragma once
// The base of the in-process doubles of the outside components: a late-bound object that records
// every call it receives, with the arguments as the caller passed them, and that a test can make
// fail operation by operation, the way a server reports a failure.
#include "platform/ole/Dispatch.h"

#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace kvtest {

/// One call a double received.
struct FakeCall {
    /// The operation or property, spelled as the double registered it.
    std::string Name;
    /// The arguments as the caller passed them, before the double wrote any back. A property
    /// write has the written value as its only argument.
    std::vector<kv::Variant> Args;
};

class FakeObject : public kv::DispatchObject {
public:
    /// source names the double in the errors it raises (its ProgID or its role).
    explicit FakeObject(std::string source);

    /// Every call and property write received, in order.
    const std::vector<FakeCall>& Calls() const { return calls_; }
    /// The calls of one operation or property write (name compared ignoring case), in order.
    std::vector<FakeCall> CallsOf(const std::string& name) const;
    /// Forgets the calls received so far.
    void ClearCalls() { calls_.clear(); }

    /// From now on the operation or property (read and write) raises a server error carrying
    /// message; the call is still recorded. An empty message makes it answer again.
    void Fail(const std::string& name, const std::string& message);

protected:
    /// Registers an operation that is recorded and can be made to fail. fn takes the argument
    /// vector (and may write into it) and returns a Variant or nothing. With argCount >= 0 a call
    /// with another number of arguments is recorded and then refused as the runtime refuses it.
    template <class F>
    void Answer(const std::string& name, F fn, int argCount = -1)
    {
        AddMethod(name, [this, name, fn, argCount](std::vector<kv::Variant>& args) mutable -> kv::Variant {
            Received(name, args, argCount);
            if constexpr (std::is_void_v<std::invoke_result_t<F&, std::vector<kv::Variant>&>>) {
                fn(args);
                return kv::Variant();
            } else {
                return fn(args);
            }
        });
    }
    /// Registers a read-write property kept in field (a member of the double); writes are
    /// recorded, and both directions can be made to fail.
    void RecordedProperty(const std::string& name, kv::Variant& field);

private:
    void Received(const std::string& name, const std::vector<kv::Variant>& args, int argCount);
    void RaiseIfFailing(const std::string& name) const;

    std::vector<FakeCall> calls_;
    std::map<std::string, std::string> failures_; // message by lower-case name
};

/// Text as automation servers answer it: a wide string.
kv::Variant WideText(const std::string& utf8);
/// The texts of a key array, element by element from its low bound; a value that is not an
/// array is one key.
std::vector<std::string> KeyTexts(const kv::Variant& keys);

} // namespace kvtest
