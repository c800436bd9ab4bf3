// Variants as the application server reads them off the wire. A message either makes a variant
// or is refused with EWireError; a variant it makes goes back on the wire as a message that
// reads back as the same variant.
#include "fuzz/FuzzSupport.h"

#include "platform/net/remote/VariantWire.h"

using namespace kv;
using kv::remote::EWireError;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kvfuzz::WatchedInput watched(data, size);
    remote::WireVariant wire;
    if (!wire.ParseFromArray(data, static_cast<int>(size)))
        return 0;
    // Small limits, so the fuzzer reaches them.
    const remote::TWireLimits limits{8, 4096};
    Variant value;
    try {
        value = remote::DecodeVariant(wire, nullptr, limits);
    } catch (const EWireError&) {
        return 0;
    }
    remote::WireVariant written;
    try {
        remote::EncodeVariant(value, written, nullptr, limits);
    } catch (const EWireError& error) {
        kvfuzz::Fail("a variant read from the wire cannot be written: " + error.Message());
    }
    Variant again;
    try {
        again = remote::DecodeVariant(written, nullptr, limits);
    } catch (const EWireError& error) {
        kvfuzz::Fail("a variant written to the wire cannot be read: " + error.Message());
    }
    // NaN compares unequal to itself; the written bytes must still agree.
    if (written.SerializeAsString() != [&] {
            remote::WireVariant third;
            remote::EncodeVariant(again, third, nullptr, limits);
            return third.SerializeAsString();
        }())
        kvfuzz::Fail("a variant does not read back as it was written");
    return 0;
}
