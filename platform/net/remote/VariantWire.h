#pragma once
// Variants on the application server's wire (AppServer.proto): every kind of value, arrays of
// one and two dimensions with their bounds, nested arrays. Objects inside variants travel as
// numbers that the session's object table gives them (TWireObjects).
//
// Both directions keep to TWireLimits: arrays nested at most MaxDepth deep and at most
// MaxElements array elements in one variant, counted over every level. A value past a limit, a
// kind code this runtime does not know, a value field that does not fit its kind (an integer
// out of the kind's range, wide text of an odd byte count, an element count that is not the
// bounds' product) raises EWireError naming what is wrong; nothing of the value is kept.
#include "platform/net/remote/AppServer.pb.h"
#include "platform/ole/Variant.h"

#include <cstddef>
#include <cstdint>

namespace kv::remote {

/// A variant that cannot be put on the wire or read from it.
class EWireError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EWireError"; }
};

struct TWireLimits {
    int MaxDepth = 32;
    std::size_t MaxElements = 1000000;
};

/// The numbers objects travel by. Number 0 is the null object.
class TWireObjects {
public:
    virtual std::uint64_t NumberOf(const DispatchPtr& object) = 0;
    virtual DispatchPtr ObjectOf(std::uint64_t number) = 0;

protected:
    ~TWireObjects() = default;
};

/// The variant as a wire message; objects need a table (nullptr: an object raises EWireError).
void EncodeVariant(const Variant& value, WireVariant& wire, TWireObjects* objects, const TWireLimits& limits = {});
/// The variant a wire message holds.
Variant DecodeVariant(const WireVariant& wire, TWireObjects* objects, const TWireLimits& limits = {});

} // namespace kv::remote
