// Variants on the application server's wire: every kind comes back as it went, arrays keep
// their bounds and nesting, and a message that does not make a variant is refused whole.
#include "platform/net/remote/VariantWire.h"
#include "platform/os/DateTime.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using kv::Variant;
using kv::remote::DecodeVariant;
using kv::remote::EncodeVariant;
using kv::remote::EWireError;
using kv::remote::TWireLimits;
using kv::remote::WireVariant;

// Goes through the serialized bytes and not just the message in memory, with the same limits on
// both sides. No object table is passed in either direction.
Variant RoundTrip(const Variant& value, const TWireLimits& limits = {})
{
    WireVariant wire;
    EncodeVariant(value, wire, nullptr, limits);
    WireVariant received;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so cannot stand
    // in a function that returns a Variant.
    EXPECT_TRUE(received.ParseFromString(wire.SerializeAsString()));
    return DecodeVariant(received, nullptr, limits);
}

// Wraps the integer 1 in the given number of one-element arrays: depth 0 gives plain 1, depth 2
// gives an array holding an array holding 1.
Variant Nested(int depth)
{
    Variant value = 1;
    for (int i = 0; i < depth; ++i)
        value = kv::VarArrayOf({value});
    return value;
}

TEST(VariantWire, EveryKindComesBackAsItWent)
{
    // Integers stand at the ends of their ranges, where a wrong width or sign would show. The
    // lowest values are written as a subtraction because their digits alone do not fit the type
    // before the minus applies. The narrow string gives its length of 6, as it would otherwise end
    // at the zero byte inside it. The null object pointer must travel even without an object
    // table.
    const std::vector<Variant> values = {
        Variant(), kv::Null(), Variant(static_cast<short>(-32768)), Variant(2147483647), Variant(-2147483647 - 1),
        Variant(3.25f), Variant(-1e300), Variant(kv::Currency::FromScaled(-922337203685477580LL)),
        Variant::FromDate(kv::EncodeDate(2025, 1, 19) + 0.5), Variant(u"宽字符\x01\x03"),
        Variant(std::string("\xC6\xF3\xD2\xB5\x00x", 6)), // code page 936 bytes, not UTF-8
        Variant::FromError(static_cast<std::int32_t>(0x80020004u)), Variant(true), Variant(false),
        Variant(static_cast<signed char>(-128)), Variant(static_cast<unsigned char>(255)),
        Variant(static_cast<unsigned short>(65535)), Variant(4294967295u), Variant(-9223372036854775807LL - 1),
        Variant(kv::DispatchPtr()),
    };
    for (const Variant& value : values)
        EXPECT_EQ(RoundTrip(value), value) << value;
}

TEST(VariantWire, ArraysKeepBoundsAndNesting)
{
    // Three rows by two columns with bounds that start at neither 0 nor 1. Each cell holds i * 10
    // + j, from -7 at (-1, 3) to 14 at (1, 4), so swapped dimensions or shifted bounds give a
    // different array.
    Variant grid = kv::VarArrayCreate({-1, 1}, {3, 4});
    for (int i = -1; i <= 1; ++i)
        for (int j = 3; j <= 4; ++j)
            grid(i, j) = Variant(i * 10 + j);
    grid(0, 4) = kv::VarArrayOf({u"inner", kv::VarArrayOf({Variant(), 2.5})});
    Variant fromOne = kv::VarArrayCreate({1, 3});
    fromOne[2] = grid;
    // Bounds at the ends of int: computing top + 1 or bottom - 1 in int would overflow, so sizes
    // and loops over such arrays have to avoid it.
    const int top = std::numeric_limits<int>::max();
    const int bottom = std::numeric_limits<int>::min();
    // An upper bound exactly one below the lower, as in 5 to 4, is an empty array and must keep
    // its bounds. The nested value sits exactly on the default depth limit and still has to pass.
    const std::vector<Variant> arrays = {grid, fromOne, kv::VarArrayCreate({5, 4}), kv::VarArrayCreate({0, -1}, {2, 1}),
                                         Nested(TWireLimits{}.MaxDepth), kv::VarArrayCreate({top - 1, top}),
                                         kv::VarArrayCreate({bottom, bottom + 1}, {top, top})};
    for (const Variant& array : arrays)
        EXPECT_EQ(RoundTrip(array), array) << array;
}

TEST(VariantWire, LimitsHoldBothWays)
{
    // Three levels deep and ten elements in all. Each limit is tried at its value and one past it:
    // depth 3 and 4, then 10 and 11 elements. The two arrays of five further down make 12, as the
    // outer array adds its own two.
    const TWireLimits small{3, 10};
    EXPECT_NO_THROW(RoundTrip(Nested(3), small));
    EXPECT_THROW(RoundTrip(Nested(4), small), EWireError);
    EXPECT_NO_THROW(RoundTrip(kv::VarArrayCreate({1, 10}), small));
    EXPECT_THROW(RoundTrip(kv::VarArrayCreate({1, 11}), small), EWireError);
    // Elements count over every level.
    EXPECT_THROW(RoundTrip(kv::VarArrayOf({kv::VarArrayCreate({1, 5}), kv::VarArrayCreate({1, 5})}), small), EWireError);

    // A received message past the limits is refused, however it was made.
    WireVariant deep;
    // RoundTrip encodes first, so a refusal there need not come from the decoder. This message is
    // built by hand to put DecodeVariant itself to the test. The pointer walks into elements that
    // deep owns.
    WireVariant* level = &deep;
    // Five arrays inside each other, each with bounds 0 to 0 and one element, against a depth
    // limit of 3.
    for (int i = 0; i < 5; ++i) {
        level->set_type(kv::varArray | kv::varVariant);
        kv::remote::WireArray* array = level->mutable_array();
        auto* bound = array->add_bounds();
        bound->set_low(0);
        bound->set_high(0);
        level = array->add_elements();
    }
    EXPECT_THROW(DecodeVariant(deep, nullptr, small), EWireError);
}

// Sets type and value independently of each other, so that a test can pair a type with a number it
// cannot hold.
WireVariant Integer(std::uint32_t type, std::int64_t value)
{
    WireVariant wire;
    wire.set_type(type);
    wire.set_integer(value);
    return wire;
}

// Bounds and element count are given separately, so the two can contradict each other. The
// elements are left unset.
WireVariant ArrayOf(std::vector<std::pair<int, int>> bounds, int elements)
{
    WireVariant wire;
    wire.set_type(kv::varArray | kv::varVariant);
    for (const auto& [low, high] : bounds) {
        auto* bound = wire.mutable_array()->add_bounds();
        bound->set_low(low);
        bound->set_high(high);
    }
    for (int i = 0; i < elements; ++i)
        wire.mutable_array()->add_elements();
    return wire;
}

TEST(VariantWire, MalformedMessagesAreRefused)
{
    // Wide text is made of two-byte units, so three bytes cannot be a whole number of them.
    WireVariant oddWide;
    oddWide.set_type(kv::varOleStr);
    oddWide.set_wide("abc");
    WireVariant textAsInteger = Integer(kv::varString, 5);
    WireVariant emptyWithValue = Integer(kv::varEmpty, 1);
    WireVariant objectWithoutTable;
    objectWithoutTable.set_type(kv::varDispatch);
    objectWithoutTable.set_object(7);
    // The counts that disagree: bounds 0 to 2 need 3 elements and get 2, and two dimensions of 0
    // to 1 need 4 and get 5. The bounds past the limit span 2^32 values in each dimension; their
    // product 2^64 wraps to 0 in 64 bits and would then match the 0 elements sent, so the limit
    // has to be tested before or without such a product.
    const std::vector<std::pair<const char*, WireVariant>> cases = {
        {"unknown type code", Integer(0x0FFF, 1)},
        {"smallint out of range", Integer(kv::varSmallint, 40000)},
        {"byte below zero", Integer(kv::varByte, -1)},
        {"boolean other than -1, 0, 1", Integer(kv::varBoolean, 2)},
        {"integer out of range", Integer(kv::varInteger, 1LL << 40)},
        {"odd wide bytes", oddWide},
        {"text kind with an integer", textAsInteger},
        {"empty with a value", emptyWithValue},
        {"object without a table", objectWithoutTable},
        {"three dimensions", ArrayOf({{0, 0}, {0, 0}, {0, 0}}, 1)},
        {"no dimension", ArrayOf({}, 0)},
        {"reversed bounds", ArrayOf({{3, 1}}, 0)},
        {"fewer elements than bounds", ArrayOf({{0, 2}}, 2)},
        {"more elements than bounds", ArrayOf({{0, 1}, {0, 1}}, 5)},
        {"bounds past the element limit", ArrayOf({{-2147483647 - 1, 2147483647}, {-2147483647 - 1, 2147483647}}, 0)},
        {"array kind without an array", Integer(kv::varArray | kv::varVariant, 0)},
    };
    for (const auto& [what, wire] : cases)
        EXPECT_THROW(DecodeVariant(wire, nullptr), EWireError) << what;
}

} // namespace
