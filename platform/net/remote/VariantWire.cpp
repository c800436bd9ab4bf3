/*
 * Turns a Variant into a WireVariant message and back, as two mirrored recursive walks.
 * EncodeVariant and DecodeVariant each start a fresh TBudget and pass it down by reference, so
 * nested arrays draw on one element count, while the depth goes down by value. Encode writes the
 * kind code and the value field that suits it; Decode chooses by that code and checks the matching
 * field before it builds the value. The two switches must stay in step: a kind that moves to
 * another field on one side needs the same change on the other.
 */
#include "platform/net/remote/VariantWire.h"

#include <limits>
#include <string>

namespace kv::remote {

namespace {

[[noreturn]] void RaiseTooManyElements(const TWireLimits& limits)
{
    throw EWireError("The variant holds more than " + std::to_string(limits.MaxElements) + " array elements");
}

// The allowance of one EncodeVariant or DecodeVariant call. Limits is a reference to the caller's
// limits, so a budget must not outlive that call.
struct TBudget {
    const TWireLimits& Limits;
    std::size_t Elements = 0;

    void EnterArray(int depth) const
    {
        // The outermost array has depth 1, so with MaxDepth 32 the 32nd level still passes and the
        // 33rd raises. The check also bounds the recursion, and with it the stack.
        if (depth > Limits.MaxDepth)
            throw EWireError("The variant nests arrays deeper than " + std::to_string(Limits.MaxDepth) + " levels");
    }
    void TakeElements(std::int64_t count)
    {
        // Elements never exceeds MaxElements, so the subtraction cannot wrap below zero; adding
        // first and comparing afterwards could overflow. With a limit of 10 and 8 taken, a count
        // of 2 passes and 3 raises.
        if (count < 0 || static_cast<std::uint64_t>(count) > Limits.MaxElements - Elements)
            RaiseTooManyElements(Limits);
        Elements += static_cast<std::size_t>(count);
    }
};

// Writes each UTF-16 unit low byte first by shifting, so the bytes do not depend on the machine's
// byte order: 0x20AC becomes AC 20. Surrogates go through as plain units, unpaired ones too.
std::string ToWireBytes(const std::u16string& text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::u16string FromWireBytes(const std::string& bytes)
{
    if (bytes.size() % 2 != 0)
        throw EWireError("A wide text has an odd number of bytes");
    std::u16string text(bytes.size() / 2, u'\0');
    // The casts to unsigned char matter where char is signed: byte AC would otherwise widen to a
    // negative int and set the high bits. AC 20 gives 0xAC | 0x2000 = 0x20AC.
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i])
                                        | (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return text;
}

std::int64_t ElementCount(const VarArrayBound& bound)
{
    // Widened before subtracting, since the full int range would overflow an int:
    // -2147483648..2147483647 counts 4294967296. Bounds 0..-1 count 0, an empty array.
    return static_cast<std::int64_t>(bound.High) - bound.Low + 1;
}

// Declared ahead because Encode and EncodeArray call each other for nested arrays.
void Encode(const Variant& value, WireVariant& wire, TWireObjects* objects, TBudget& budget, int depth);

void EncodeArray(const Variant& value, WireArray& wire, TWireObjects* objects, TBudget& budget, int depth)
{
    budget.EnterArray(depth);
    const int dims = VarArrayDimCount(value);
    if (dims != 1 && dims != 2)
        throw EWireError("An array of " + std::to_string(dims) + " dimensions cannot be sent");
    VarArrayBound bounds[2];
    std::int64_t count = 1;
    for (int d = 0; d < dims; ++d) {
        bounds[d] = {VarArrayLowBound(value, d + 1), VarArrayHighBound(value, d + 1)};
        WireBound* bound = wire.add_bounds();
        bound->set_low(bounds[d].Low);
        bound->set_high(bounds[d].High);
        count *= ElementCount(bounds[d]);
    }
    // The whole array is charged before its first element is encoded, so one that is too large
    // stops here and not after a long walk.
    budget.TakeElements(count);
    if (dims == 1) {
        // The index is 64 bits wide so that the loop ends even when High is the largest int; an
        // int index would overflow on its last step. Elements get the same depth as their array,
        // and Encode adds one when an element is itself an array.
        for (std::int64_t i = bounds[0].Low; i <= bounds[0].High; ++i)
            Encode(value[static_cast<int>(i)], *wire.add_elements(), objects, budget, depth);
        return;
    }
    // The last dimension runs fastest, and DecodeArray reads in this same order. With bounds 0..1
    // and 0..2, element (1, 0) is the fourth one sent.
    for (std::int64_t i = bounds[0].Low; i <= bounds[0].High; ++i)
        for (std::int64_t j = bounds[1].Low; j <= bounds[1].High; ++j)
            Encode(value(static_cast<int>(i), static_cast<int>(j)), *wire.add_elements(), objects, budget, depth);
}

void Encode(const Variant& value, WireVariant& wire, TWireObjects* objects, TBudget& budget, int depth)
{
    wire.set_type(value.VarType());
    switch (value.VarType()) {
    case varEmpty:
    case varNull:
        return;
    // The integer kinds share one 64-bit field; the kind code sent beside it tells Decode which
    // width to restore and which range to enforce.
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        wire.set_integer(value.AsInt64());
        return;
    case varBoolean:
        // True travels as -1, the automation convention; Decode takes 1 as true as well.
        wire.set_integer(value.AsBoolean() ? -1 : 0);
        return;
    case varError:
        wire.set_integer(value.AsError());
        return;
    case varCurrency:
        // The scaled integer is sent as it is, so an amount never passes through a floating-point
        // number and cannot be rounded.
        wire.set_integer(value.AsCurrency().Scaled);
        return;
    case varSingle:
    case varDouble:
        wire.set_real(value.AsDouble());
        return;
    case varDate:
        wire.set_real(value.AsDate());
        return;
    case varString:
        wire.set_text(value.StringRef());
        return;
    case varOleStr:
        wire.set_wide(ToWireBytes(value.AsWideString()));
        return;
    case varDispatch: {
        const DispatchPtr object = value.AsDispatch();
        // A null object needs no table, since it goes out as number 0; the table is required, and
        // used, just for a real object.
        if (object && !objects)
            throw EWireError("An object cannot be sent here");
        wire.set_object(object ? objects->NumberOf(object) : 0);
        return;
    }
    default:
        if (value.IsArray()) {
            // Taking the mutable array selects the array field even when there are no elements, so
            // an empty array still arrives as an array.
            EncodeArray(value, *wire.mutable_array(), objects, budget, depth + 1);
            return;
        }
        throw EWireError("A variant of type " + VarTypeName(value.VarType()) + " cannot be sent");
    }
}

// Returns the integer field after checking that it is the one set and lies within low..high, both
// ends included. The range check comes before the callers narrow the value, so 300 sent as a Byte
// raises and is not cut to 44.
std::int64_t RequireInteger(const WireVariant& wire, std::int64_t low, std::int64_t high)
{
    if (wire.value_case() != WireVariant::kInteger)
        throw EWireError("A variant of type " + VarTypeName(static_cast<VarType>(wire.type())) + " carries no integer");
    if (wire.integer() < low || wire.integer() > high)
        throw EWireError("The value " + std::to_string(wire.integer()) + " is out of the range of type "
                         + VarTypeName(static_cast<VarType>(wire.type())));
    return wire.integer();
}

template <class T>
T RequireIntegerOf(const WireVariant& wire)
{
    // The limits of T serve as the range, which makes the narrowing cast lossless. T must fit in
    // 64 signed bits: the widest unsigned type used here is the 32-bit one.
    return static_cast<T>(RequireInteger(wire, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

double RequireReal(const WireVariant& wire)
{
    if (wire.value_case() != WireVariant::kReal)
        throw EWireError("A variant of type " + VarTypeName(static_cast<VarType>(wire.type())) + " carries no number");
    return wire.real();
}

// Empty and Null differ by their kind code alone, so a value beside them means a malformed
// message. A field set to 0 still counts as set.
void RequireNoValue(const WireVariant& wire)
{
    if (wire.value_case() != WireVariant::VALUE_NOT_SET)
        throw EWireError("A variant of type " + VarTypeName(static_cast<VarType>(wire.type())) + " carries a value");
}

Variant Decode(const WireVariant& wire, TWireObjects* objects, TBudget& budget, int depth);

VarArrayBound DecodeBound(const WireBound& wire)
{
    // High may be one below low, which is an empty array: 0..-1 passes, 0..-2 raises. The sum is
    // done in 64 bits because low - 1 would overflow for the smallest int.
    if (static_cast<std::int64_t>(wire.high()) < static_cast<std::int64_t>(wire.low()) - 1)
        throw EWireError("An array's bounds " + std::to_string(wire.low()) + ".." + std::to_string(wire.high())
                         + " are reversed");
    return {wire.low(), wire.high()};
}

Variant DecodeArray(const WireArray& wire, TWireObjects* objects, TBudget& budget, int depth)
{
    budget.EnterArray(depth);
    const int dims = wire.bounds_size();
    if (dims != 1 && dims != 2)
        throw EWireError("An array of " + std::to_string(dims) + " dimensions is not a variant array");
    std::int64_t count = 1;
    VarArrayBound bounds[2];
    for (int d = 0; d < dims; ++d) {
        bounds[d] = DecodeBound(wire.bounds(d));
        count *= ElementCount(bounds[d]);
        // Checked per dimension, so that the product of two bounds cannot overflow.
        if (static_cast<std::uint64_t>(count) > budget.Limits.MaxElements)
            RaiseTooManyElements(budget.Limits);
    }
    // Compared before the array is created, so a short message with huge bounds cannot cause a
    // large allocation. It also keeps next within the elements in the loops below.
    if (count != wire.elements_size())
        throw EWireError("An array's bounds call for " + std::to_string(count) + " elements, but it has "
                         + std::to_string(wire.elements_size()));
    budget.TakeElements(count);
    int next = 0;
    if (dims == 1) {
        Variant array = VarArrayCreate(bounds[0]);
        for (std::int64_t i = bounds[0].Low; i <= bounds[0].High; ++i)
            array[static_cast<int>(i)] = Decode(wire.elements(next++), objects, budget, depth);
        return array;
    }
    Variant array = VarArrayCreate(bounds[0], bounds[1]);
    for (std::int64_t i = bounds[0].Low; i <= bounds[0].High; ++i)
        for (std::int64_t j = bounds[1].Low; j <= bounds[1].High; ++j)
            array(static_cast<int>(i), static_cast<int>(j)) = Decode(wire.elements(next++), objects, budget, depth);
    return array;
}

Variant Decode(const WireVariant& wire, TWireObjects* objects, TBudget& budget, int depth)
{
    switch (wire.type()) {
    case varEmpty:
        RequireNoValue(wire);
        return Variant();
    case varNull:
        RequireNoValue(wire);
        return Null();
    case varSmallint:
        return Variant(RequireIntegerOf<short>(wire));
    case varInteger:
        return Variant(RequireIntegerOf<int>(wire));
    case varShortInt:
        return Variant(RequireIntegerOf<signed char>(wire));
    case varByte:
        return Variant(RequireIntegerOf<unsigned char>(wire));
    case varWord:
        return Variant(RequireIntegerOf<unsigned short>(wire));
    case varLongWord:
        return Variant(RequireIntegerOf<unsigned>(wire));
    case varInt64:
        return Variant(static_cast<long long>(RequireIntegerOf<std::int64_t>(wire)));
    case varBoolean:
        // The range -1..1 admits both usual forms of true; any other number raises and is not
        // taken as true.
        return Variant(RequireInteger(wire, -1, 1) != 0);
    case varError:
        return Variant::FromError(RequireIntegerOf<std::int32_t>(wire));
    case varCurrency:
        return Variant(Currency::FromScaled(RequireIntegerOf<std::int64_t>(wire)));
    // A Single was widened to double when encoded, so this cast gives back the same float.
    case varSingle:
        return Variant(static_cast<float>(RequireReal(wire)));
    case varDouble:
        return Variant(RequireReal(wire));
    case varDate:
        return Variant::FromDate(RequireReal(wire));
    case varString:
        if (wire.value_case() != WireVariant::kText)
            throw EWireError("A variant of type String carries no text");
        return Variant(wire.text());
    case varOleStr:
        if (wire.value_case() != WireVariant::kWide)
            throw EWireError("A variant of type OleStr carries no text");
        return Variant(FromWireBytes(wire.wide()));
    case varDispatch:
        if (wire.value_case() != WireVariant::kObject)
            throw EWireError("A variant of type Dispatch carries no object");
        // Number 0 is answered before the table is asked for, so a null object decodes even where
        // objects are not accepted.
        if (wire.object() == 0)
            return Variant(DispatchPtr());
        if (!objects)
            throw EWireError("An object cannot be received here");
        return Variant(objects->ObjectOf(wire.object()));
    case varArray | varVariant:
        if (wire.value_case() != WireVariant::kArray)
            throw EWireError("A variant of type Array Variant carries no array");
        return DecodeArray(wire.array(), objects, budget, depth + 1);
    // Kind codes come from the message and may be any number; an unlisted one raises here, arrays
    // of an element type other than Variant included.
    default:
        throw EWireError("Unknown variant type code " + std::to_string(wire.type()));
    }
}

} // namespace

void EncodeVariant(const Variant& value, WireVariant& wire, TWireObjects* objects, const TWireLimits& limits)
{
    TBudget budget{limits};
    // Encode only sets the fields its kind needs, so a message used before must be emptied first:
    // an Empty written over an old integer would otherwise keep it, and RequireNoValue would
    // refuse it.
    wire.Clear();
    Encode(value, wire, objects, budget, 0);
}

Variant DecodeVariant(const WireVariant& wire, TWireObjects* objects, const TWireLimits& limits)
{
    TBudget budget{limits};
    return Decode(wire, objects, budget, 0);
}

} // namespace kv::remote
