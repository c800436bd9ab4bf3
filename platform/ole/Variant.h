#pragma once
// Automation variants: the one value type that crosses every boundary to hosts, servers and
// server modules. A variant holds one kind of value (VarType) or an array of variants with one
// or two dimensions and any bounds, nested to any depth. Variants are values: a copy of an array
// is a copy of every element. Conversions between kinds follow the platform's variant rules and
// raise EVariantError (or one of its descendants) when a value cannot be converted.
#include "platform/os/DateTime.h"
#include "platform/os/Exception.h"

#include <compare>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace kv {

/// The kinds of value a variant holds, with the platform's codes. An array reports
/// varArray | varVariant.
enum VarType : std::uint16_t {
    varEmpty = 0x0000,
    varNull = 0x0001,
    varSmallint = 0x0002, // 16-bit signed
    varInteger = 0x0003,  // 32-bit signed
    varSingle = 0x0004,
    varDouble = 0x0005,
    varCurrency = 0x0006, // fixed point, four decimals
    varDate = 0x0007,     // TDateTime
    varOleStr = 0x0008,   // wide (UTF-16) text
    varDispatch = 0x0009, // late-bound object
    varError = 0x000A,    // an error code (the "parameter not given" marker among others)
    varBoolean = 0x000B,
    varVariant = 0x000C,  // element kind of variant arrays
    varShortInt = 0x0010, // 8-bit signed
    varByte = 0x0011,     // 8-bit unsigned
    varWord = 0x0012,     // 16-bit unsigned
    varLongWord = 0x0013, // 32-bit unsigned
    varInt64 = 0x0014,
    varString = 0x0100,   // narrow (UTF-8) text
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
};

class IDispatch;
/// A shared reference to a late-bound object (Dispatch.h).
using DispatchPtr = std::shared_ptr<IDispatch>;

/// A fixed-point amount: the value times 10000 as a 64-bit integer.
struct Currency {
    std::int64_t Scaled = 0;

    /// The amount nearest to value (halves to even); raises EVariantOverflowError out of range.
    static Currency FromDouble(double value);
    static constexpr Currency FromScaled(std::int64_t scaled) { return Currency{scaled}; }
    double ToDouble() const { return static_cast<double>(Scaled) / 10000.0; }
    friend auto operator<=>(Currency, Currency) = default;
};

/// Any failure of a variant operation.
class EVariantError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EVariantError"; }
};

/// A value that cannot be converted to the requested kind:
/// "Could not convert variant of type (OleStr) into type (Integer)".
class EVariantTypeCastError : public EVariantError {
public:
    using EVariantError::EVariantError;
    std::string ClassName() const override { return "EVariantTypeCastError"; }
};

/// A value outside the range of the requested kind:
/// "Overflow while converting variant of type (Double) into type (Integer)".
class EVariantOverflowError : public EVariantError {
public:
    using EVariantError::EVariantError;
    std::string ClassName() const override { return "EVariantOverflowError"; }
};

/// An array index outside the array's bounds, or a dimension the array does not have.
class EVariantBadIndexError : public EVariantError {
public:
    using EVariantError::EVariantError;
    std::string ClassName() const override { return "EVariantBadIndexError"; }
};

/// The bounds of one array dimension, both inclusive. High = Low - 1 is an empty dimension.
struct VarArrayBound {
    int Low = 0;
    int High = -1;
    friend bool operator==(const VarArrayBound&, const VarArrayBound&) = default;
};

struct VarArrayData;

class Variant {
public:
    /// An empty (unassigned) variant.
    Variant() noexcept;
    Variant(bool value);
    Variant(signed char value);    // varShortInt
    Variant(unsigned char value);  // varByte
    Variant(short value);          // varSmallint
    Variant(unsigned short value); // varWord
    Variant(int value);            // varInteger
    Variant(unsigned value);       // varLongWord
    Variant(long value);           // varInt64
    Variant(long long value);      // varInt64
    Variant(float value);          // varSingle
    Variant(double value);         // varDouble
    Variant(Currency value);
    Variant(const char* text);     // varString (UTF-8)
    Variant(std::string text);     // varString (UTF-8)
    Variant(const char16_t* text); // varOleStr
    Variant(std::u16string text);  // varOleStr
    Variant(DispatchPtr object);   // varDispatch (a null reference stays a dispatch)
    // A single character would silently become an integer: say which kind is meant.
    Variant(char) = delete;
    Variant(char16_t) = delete;
    Variant(wchar_t) = delete;
    template <class T>
        requires(!std::is_same_v<T, IDispatch> && std::is_convertible_v<T*, IDispatch*>)
    Variant(std::shared_ptr<T> object) : Variant(DispatchPtr(std::move(object)))
    {
    }

    /// A date value (varDate); TDateTime alone would make a double.
    static Variant FromDate(TDateTime value);
    /// An error value (varError) with the given code.
    static Variant FromError(std::int32_t code);
    /// The null value (varNull).
    static Variant MakeNull();

    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    ~Variant();

    /// The kind held; varArray | varVariant for arrays.
    kv::VarType VarType() const { return type_; }
    bool IsEmpty() const { return type_ == varEmpty; }
    bool IsNull() const { return type_ == varNull; }
    bool IsArray() const { return (type_ & varArray) != 0; }
    /// Narrow or wide text.
    bool IsString() const { return type_ == varString || type_ == varOleStr; }
    bool IsWideString() const { return type_ == varOleStr; }
    /// Any integer kind (boolean excluded).
    bool IsOrdinal() const;
    /// Single, double or currency.
    bool IsFloat() const { return type_ == varSingle || type_ == varDouble || type_ == varCurrency; }
    /// An integer kind or a float kind.
    bool IsNumeric() const { return IsOrdinal() || IsFloat(); }
    bool IsBoolean() const { return type_ == varBoolean; }
    bool IsDate() const { return type_ == varDate; }
    bool IsDispatch() const { return type_ == varDispatch; }
    bool IsError() const { return type_ == varError; }

    /// The value as narrow text: numbers in decimal (point as decimal separator), booleans
    /// "True"/"False", dates in the short date format (and the long time format when there
    /// is a time of day), empty as "". Null, dispatch, error and arrays raise.
    std::string AsString() const;
    /// The narrow text held, read in place instead of copied: the reference stays valid while
    /// the variant holds that text. Only for narrow text (varString); any other kind, wide text
    /// included, raises EVariantTypeCastError. Copying the variant still copies the text.
    const std::string& StringRef() const;
    /// As AsString, as wide text; a wide string is returned as it is.
    std::u16string AsWideString() const;
    /// Integers; doubles, dates and currency rounded (halves to even); booleans -1 and 0;
    /// text read as a number or "True"/"False"; empty is 0. Out of range raises
    /// EVariantOverflowError.
    int AsInteger() const;
    std::int64_t AsInt64() const;
    double AsDouble() const;
    /// Numbers: non-zero is true; text "true"/"false" in any case, or a number; empty is false.
    bool AsBoolean() const;
    /// Numbers as days; text in the short date format (optionally followed by a time).
    TDateTime AsDate() const;
    Currency AsCurrency() const;
    /// The object of a dispatch; empty gives a null reference.
    DispatchPtr AsDispatch() const;
    /// The code of an error value.
    std::int32_t AsError() const;

    /// Element index of a one-dimensional array, for reading and writing.
    Variant& operator[](int index);
    const Variant& operator[](int index) const;
    /// Element (i, j) of a two-dimensional array, for reading and writing.
    Variant& operator()(int i, int j);
    const Variant& operator()(int i, int j) const;

    /// Same kind and same value; arrays: same bounds and equal elements; dispatch: the same
    /// object. Meant for tests: Integer 1 and Int64 1 differ.
    friend bool operator==(const Variant& a, const Variant& b);

private:
    friend struct VarArrayAccess;
    using Payload = std::variant<std::monostate, std::int64_t, double, std::string,
                                 std::u16string, DispatchPtr, std::unique_ptr<VarArrayData>>;

    Variant(kv::VarType type, Payload payload) noexcept;
    const Variant& element(std::initializer_list<int> indexes) const;

    kv::VarType type_;
    Payload payload_;
};

/// The empty and the null variant, by the platform's names.
inline Variant Unassigned() { return Variant(); }
inline Variant Null() { return Variant::MakeNull(); }
inline Variant VarFromDateTime(TDateTime value) { return Variant::FromDate(value); }

/// The kind's name as conversion errors show it: "OleStr", "Integer", "Array Variant".
std::string VarTypeName(VarType type);

inline bool VarIsEmpty(const Variant& v) { return v.IsEmpty(); }
inline bool VarIsNull(const Variant& v) { return v.IsNull(); }
inline bool VarIsArray(const Variant& v) { return v.IsArray(); }
inline bool VarIsStr(const Variant& v) { return v.IsString(); }
/// The value as text; null and empty give "".
std::string VarToStr(const Variant& v);
/// The value as wide text; null and empty give an empty text.
std::u16string VarToWideStr(const Variant& v);
/// The value converted to the given kind (not an array kind).
Variant VarAsType(const Variant& v, VarType type);

/// A new array with one dimension; every element empty. Only varVariant elements exist;
/// another element kind, or a high bound below low - 1, raises EVariantError.
Variant VarArrayCreate(VarArrayBound dim1, VarType elementType = varVariant);
/// A new array with two dimensions, indexed (i in dim1, j in dim2).
Variant VarArrayCreate(VarArrayBound dim1, VarArrayBound dim2, VarType elementType = varVariant);
/// A one-dimensional array indexed from 0 holding the given values.
Variant VarArrayOf(std::vector<Variant> values);
/// The number of dimensions; 0 for a value that is not an array.
int VarArrayDimCount(const Variant& v);
/// Bounds of dimension dim (from 1); raises for a non-array or a missing dimension.
int VarArrayLowBound(const Variant& v, int dim);
int VarArrayHighBound(const Variant& v, int dim);
/// Changes the high bound of the last dimension, keeping the elements that stay inside.
void VarArrayRedim(Variant& v, int newHigh);

/// A readable description for test failures: Integer 3, OleStr "abc", Array Variant [0..1] (...).
std::ostream& operator<<(std::ostream& out, const Variant& v);

} // namespace kv
