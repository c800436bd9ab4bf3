/*
 * Implements a tagged value whose kind code says which payload alternative is filled, with
 * conversions between kinds and arrays of nested values. Constructors and factories set the tag
 * and payload as a pair, and the conversion methods read the tag first and then fetch the matching
 * alternative, so the two must not drift apart. Text is turned into numbers through one shared
 * helper, and outer conversions catch inner errors and raise them again so that the message names
 * the kind the caller asked for. Arrays are a flat element list plus bounds: creation and resizing
 * check the bounds before any storage is sized, and indexing relies on both staying in step.
 * Copies of arrays are deep, while a dispatch copy shares its object.
 */
#include "platform/ole/Variant.h"

#include "platform/os/FormatSettings.h"
#include "platform/os/StrUtils.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>

namespace kv {

// Items holds exactly the product of the lengths in Bounds. Indexing computes an offset from
// Bounds alone, so code that changes one must change the other too.
struct VarArrayData {
    std::vector<VarArrayBound> Bounds;
    // Column-major like the platform's safe arrays: the first index runs fastest, so growing
    // the last dimension only appends.
    std::vector<Variant> Items;
};

// Reaches the array payload of a variant for the free array functions.
struct VarArrayAccess {
    static VarArrayData* data(Variant& v)
    {
        // get_if gives null for every other alternative, so a variant that is not an array yields
        // null here instead of an exception. Callers decide whether that is an error.
        auto* held = std::get_if<std::unique_ptr<VarArrayData>>(&v.payload_);
        return held ? held->get() : nullptr;
    }
    static const VarArrayData* data(const Variant& v)
    {
        auto* held = std::get_if<std::unique_ptr<VarArrayData>>(&v.payload_);
        return held ? held->get() : nullptr;
    }
    static Variant make(std::unique_ptr<VarArrayData> data)
    {
        // Tag and payload are set together here. The combined tag is 0x2000 | 0x000C = 0x200C.
        return Variant(VarType(varArray | varVariant), std::move(data));
    }
};

namespace {

constexpr std::int64_t kCurrencyScale = 10000;

[[noreturn]] void throwCastError(VarType from, VarType to)
{
    throw EVariantTypeCastError("Could not convert variant of type (" + VarTypeName(from)
                                + ") into type (" + VarTypeName(to) + ")");
}

[[noreturn]] void throwOverflow(VarType from, VarType to)
{
    throw EVariantOverflowError("Overflow while converting variant of type (" + VarTypeName(from)
                                + ") into type (" + VarTypeName(to) + ")");
}

bool fitsInt64(double value)
{
    // The upper end is exclusive because 2^63 is exact as a double but the largest int64, one
    // less, is not. NaN fails both comparisons and so does not fit.
    return value >= -9223372036854775808.0 && value < 9223372036854775808.0;
}

// A single's text: its shortest decimal form, written as a double would be, so that 0.1f
// reads "0.1" and not the digits of its binary approximation.
std::string singleToText(float value)
{
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // Starts from the plain widening, 0.10000000149011612 for 0.1f, which stays in use if no short
    // form was written. Otherwise the text "0.1" is parsed back as the double 0.1.
    double shortest = value;
    if (error == std::errc())
        std::from_chars(buffer, end, shortest);
    return FloatToStr(shortest);
}

// Whether the text spells a boolean ("true"/"false", any case, blanks around allowed).
bool parseBooleanText(std::string_view text, bool& result)
{
    // The result is written only when a word matches, so callers must look at the return value
    // first.
    const std::string word = Trim(text);
    if (SameText(word, "true"))
        result = true;
    else if (SameText(word, "false"))
        result = false;
    else
        return false;
    return true;
}

// The whole number nearest to the value (halves to the even neighbour, as the platform rounds).
std::int64_t roundedInt64(double value, VarType from)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is tested after
    // rounding, on the value that is really cast, since casting a double outside the int64 range
    // is undefined. NaN and infinities end up in the overflow error too.
    const double rounded = std::nearbyint(value);
    if (!fitsInt64(rounded))
        throwOverflow(from, varInt64);
    return static_cast<std::int64_t>(rounded);
}

// The number a text spells: a decimal number, or "True"/"False" as -1/0. Raises the cast error
// from the text's kind to `to` for any other text.
double numberOfText(const std::string& text, VarType from, VarType to)
{
    double number = 0;
    // A number is tried before the boolean words. The -1 for "True" matches what a Boolean variant
    // gives in AsInt64 and AsDouble, so text and boolean agree.
    if (TryStrToFloat(text, number))
        return number;
    bool flag = false;
    if (parseBooleanText(text, flag))
        return flag ? -1 : 0;
    throwCastError(from, to);
}

std::string currencyToText(Currency value)
{
    const bool negative = value.Scaled < 0;
    // Unsigned magnitude, so that the smallest amount does not overflow.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value.Scaled)
                                             : static_cast<std::uint64_t>(value.Scaled);
    // The sign comes from the flag and not from the whole part, which is 0 for small amounts:
    // -5000 becomes "-0.5".
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / kCurrencyScale);
    std::uint64_t fraction = magnitude % kCurrencyScale;
    if (fraction != 0) {
        // Adding 10000 and dropping the leading 1 keeps the zeros in front of the fraction: 500
        // becomes 10500, then "0500", then "05" once the trailing zeros are cut, so the amount
        // reads 0.05 and not 0.5. The fraction is not zero here, so a digit is always left.
        std::string decimals = std::to_string(fraction + kCurrencyScale).substr(1);
        decimals.erase(decimals.find_last_not_of('0') + 1);
        text += FormatSettings().DecimalSeparator + decimals;
    }
    return text;
}

std::string toUtf8(const std::u16string& text)
{
    return QString::fromStdU16String(text).toStdString();
}

std::u16string toUtf16(const std::string& text)
{
    return QString::fromStdString(text).toStdU16String();
}

[[noreturn]] [[gnu::noinline]] void throwNotAnArray()
{
    throw EVariantError("Variant is not an array");
}

const VarArrayData& arrayOf(const Variant& v)
{
    // For callers that need an array: where VarArrayAccess::data answers null, this raises. The
    // reference points into the variant and lasts only as long as its array does.
    const VarArrayData* data = VarArrayAccess::data(v);
    if (!data)
        throwNotAnArray();
    return *data;
}

std::string boundsText(const std::vector<VarArrayBound>& bounds)
{
    std::string text;
    for (const VarArrayBound& bound : bounds) {
        if (!text.empty())
            text += ", ";
        text += std::to_string(bound.Low) + ".." + std::to_string(bound.High);
    }
    return text;
}

// Widened, so that bounds near the ends of the int range do not overflow.
std::size_t lengthOf(VarArrayBound bound)
{
    return static_cast<std::size_t>(std::int64_t{bound.High} - bound.Low + 1);
}

// Raises for bounds whose elements could never be held: the product of two huge dimensions
// would otherwise wrap around to a small count that the indexes run past.
std::size_t elementCount(const std::vector<VarArrayBound>& bounds)
{
    // max_size only reports a limit and allocates nothing.
    const std::size_t most = std::vector<Variant>().max_size();
    std::size_t count = 1;
    for (const VarArrayBound& bound : bounds) {
        const std::size_t length = lengthOf(bound);
        // Dividing the limit instead of multiplying the count keeps the test itself from wrapping.
        // The zero test avoids a division by zero; an empty dimension makes the count 0, and it
        // stays 0 for the dimensions after it.
        if (length != 0 && count > most / length)
            throw EVariantError("Error creating variant or safe array: bounds (" + boundsText(bounds)
                                + ") hold more elements than an array can");
        count *= length;
    }
    return count;
}

void checkBound(VarArrayBound bound)
{
    // High = Low - 1 passes as an empty dimension, so 0..-1 is accepted and 0..-2 is not. The sum
    // is done in 64 bits because Low - 1 would overflow an int at its smallest value.
    if (std::int64_t{bound.High} < std::int64_t{bound.Low} - 1)
        throw EVariantError("Error creating variant or safe array: high bound "
                            + std::to_string(bound.High) + " is below low bound "
                            + std::to_string(bound.Low));
}

Variant createArray(std::vector<VarArrayBound> bounds, VarType elementType)
{
    if (elementType != varVariant)
        throw EVariantError("Error creating variant or safe array: arrays hold elements of type "
                            "(Variant), not (" + VarTypeName(elementType) + ")");
    // Must run before elementCount: for bounds such as 0..-5 lengthOf would turn -4 into a huge
    // unsigned length.
    for (const VarArrayBound& bound : bounds)
        checkBound(bound);
    auto data = std::make_unique<VarArrayData>();
    // The new elements are default-constructed and therefore Empty. The count is taken from bounds
    // before they are moved away on the next step.
    data->Items.resize(elementCount(bounds));
    data->Bounds = std::move(bounds);
    return VarArrayAccess::make(std::move(data));
}

const VarArrayBound& dimension(const Variant& v, int dim)
{
    const VarArrayData& data = arrayOf(v);
    // Dimensions count from 1, so dim 1 is Bounds[0]. A variant that is not an array has already
    // raised in arrayOf, with the more general error.
    if (dim < 1 || dim > static_cast<int>(data.Bounds.size()))
        throw EVariantBadIndexError("Variant array has no dimension " + std::to_string(dim)
                                    + " (it has " + std::to_string(data.Bounds.size()) + ")");
    return data.Bounds[static_cast<std::size_t>(dim - 1)];
}

// Declared ahead because describe and describeItems call each other for nested arrays.
void describe(std::ostream& out, const Variant& v);

void describeItems(std::ostream& out, const VarArrayData& data)
{
    out << " (";
    if (data.Bounds.size() == 1) {
        for (std::size_t i = 0; i < data.Items.size(); ++i) {
            out << (i ? ", " : "");
            describe(out, data.Items[i]);
        }
    } else {
        // Prints a two-dimensional array row by row although it is stored column by column. With 2
        // rows and 3 columns, row 0 takes items 0, 2 and 4 and row 1 takes items 1, 3 and 5. With
        // no rows the column count is set to 0 instead of dividing by zero.
        const std::size_t rows = lengthOf(data.Bounds[0]);
        const std::size_t columns = rows ? data.Items.size() / rows : 0;
        for (std::size_t i = 0; i < rows; ++i) {
            out << (i ? ", (" : "(");
            for (std::size_t j = 0; j < columns; ++j) {
                out << (j ? ", " : "");
                describe(out, data.Items[i + j * rows]);
            }
            out << ")";
        }
    }
    out << ")";
}

void describe(std::ostream& out, const Variant& v)
{
    out << VarTypeName(v.VarType());
    // Null, Dispatch, Error and arrays need their own branches because AsString raises for them,
    // and a description must not fail. Dates could use AsString but are shown as their day number.
    switch (v.VarType()) {
    case varEmpty:
    case varNull:
        return;
    case varString:
    case varOleStr:
        out << " \"" << v.AsString() << "\"";
        return;
    case varDispatch:
        out << (v.AsDispatch() ? " (object)" : " (none)");
        return;
    case varError:
        out << " " << v.AsError();
        return;
    case varDate:
        out << " " << FloatToStr(v.AsDouble());
        return;
    default:
        break;
    }
    if (v.IsArray()) {
        const VarArrayData& data = arrayOf(v);
        out << " [" << boundsText(data.Bounds) << "]";
        describeItems(out, data);
        return;
    }
    out << " " << v.AsString();
}

} // namespace

Currency Currency::FromDouble(double value)
{
    // Rounds after scaling, so the fourth decimal is the one rounded: 1.23456 becomes 12345.6,
    // then 12346, which is 1.2346. The error below names Double as the source; AsCurrency replaces
    // it with the variant's real kind.
    const double scaled = std::nearbyint(value * kCurrencyScale);
    if (!std::isfinite(scaled) || !fitsInt64(scaled))
        throwOverflow(varDouble, varCurrency);
    return Currency{static_cast<std::int64_t>(scaled)};
}

Variant::Variant() noexcept : type_(varEmpty) {}
// Nothing checks that the payload fits the type. A mismatched pair would make std::get throw
// std::bad_variant_access in the conversions, so each caller must pass the alternative its kind is
// read with.
Variant::Variant(kv::VarType type, Payload payload) noexcept : type_(type), payload_(std::move(payload)) {}
// Stored as 1 or 0; the -1 for true appears only in the numeric conversions.
Variant::Variant(bool value) : Variant(varBoolean, std::int64_t(value ? 1 : 0)) {}
Variant::Variant(signed char value) : Variant(varShortInt, std::int64_t(value)) {}
Variant::Variant(unsigned char value) : Variant(varByte, std::int64_t(value)) {}
Variant::Variant(short value) : Variant(varSmallint, std::int64_t(value)) {}
Variant::Variant(unsigned short value) : Variant(varWord, std::int64_t(value)) {}
Variant::Variant(int value) : Variant(varInteger, std::int64_t(value)) {}
Variant::Variant(unsigned value) : Variant(varLongWord, std::int64_t(value)) {}
Variant::Variant(long value) : Variant(varInt64, std::int64_t(value)) {}
Variant::Variant(long long value) : Variant(varInt64, std::int64_t(value)) {}
// Widening a float to double is exact, which lets AsString narrow it back without loss.
Variant::Variant(float value) : Variant(varSingle, double(value)) {}
Variant::Variant(double value) : Variant(varDouble, value) {}
Variant::Variant(Currency value) : Variant(varCurrency, value.Scaled) {}
// std::string cannot be built from a null pointer, hence the test. The kind is varString either
// way.
Variant::Variant(const char* text) : Variant(varString, std::string(text ? text : "")) {}
Variant::Variant(std::string text) : Variant(varString, std::move(text)) {}
Variant::Variant(const char16_t* text) : Variant(varOleStr, std::u16string(text ? text : u"")) {}
Variant::Variant(std::u16string text) : Variant(varOleStr, std::move(text)) {}
Variant::Variant(DispatchPtr object) : Variant(varDispatch, std::move(object)) {}

Variant Variant::FromDate(TDateTime value) { return Variant(varDate, double(value)); }
Variant Variant::FromError(std::int32_t code) { return Variant(varError, std::int64_t(code)); }
// Null and Empty both carry monostate, so only the type tells them apart.
Variant Variant::MakeNull() { return Variant(varNull, std::monostate()); }

Variant::Variant(const Variant& other) : type_(other.type_)
{
    // The array is held by a unique_ptr, which cannot be copied, so a new VarArrayData is built
    // from the old one. Its vector copies each element through this same constructor, which makes
    // the copy deep at every nesting level.
    if (const VarArrayData* data = VarArrayAccess::data(other))
        payload_ = std::make_unique<VarArrayData>(*data);
    else
        std::visit(
            [this](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                // std::visit compiles the lambda for every alternative, and assigning a unique_ptr
                // by copy would not compile. Arrays were handled above.
                if constexpr (!std::is_same_v<T, std::unique_ptr<VarArrayData>>)
                    payload_ = value;
            },
            other.payload_);
}

Variant::Variant(Variant&& other) noexcept : type_(other.type_), payload_(std::move(other.payload_))
{
    // A moved-from std::variant keeps its alternative, so without this reset the source would
    // still claim to be an array while holding a null pointer.
    other.type_ = varEmpty;
    other.payload_ = std::monostate();
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        // The copy is finished before the old payload is released. This matters for v = v[0],
        // where the source lives inside the array being replaced, and it leaves the target
        // unchanged if copying throws.
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        type_ = other.type_;
        payload_ = std::move(other.payload_);
        // As in the move constructor, the source becomes Empty so that its type and payload still
        // agree.
        other.type_ = varEmpty;
        other.payload_ = std::monostate();
    }
    return *this;
}

// Defined here because deleting the unique_ptr needs the complete VarArrayData, which the header
// only declares.
Variant::~Variant() = default;

bool Variant::IsOrdinal() const
{
    // These are the kinds whose int64 payload is the value itself. Boolean, Currency and Error
    // also store an int64 but are left out, since their payload has to be interpreted first.
    switch (type_) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

std::string Variant::AsString() const
{
    if (IsOrdinal())
        return std::to_string(std::get<std::int64_t>(payload_));
    switch (type_) {
    case varEmpty:
        return {};
    case varBoolean:
        return std::get<std::int64_t>(payload_) ? "True" : "False";
    case varSingle:
        // Back to float first, so that singleToText finds the short form of the single and not
        // that of the widened double.
        return singleToText(static_cast<float>(std::get<double>(payload_)));
    case varDouble:
        return FloatToStr(std::get<double>(payload_));
    case varCurrency:
        return currencyToText(Currency::FromScaled(std::get<std::int64_t>(payload_)));
    case varDate:
        return DateTimeToStr(std::get<double>(payload_));
    case varString:
        return std::get<std::string>(payload_);
    case varOleStr:
        return toUtf8(std::get<std::u16string>(payload_));
    default:
        throwCastError(type_, varString);
    }
}

const std::string& Variant::StringRef() const
{
    if (type_ != varString)
        throwCastError(type_, varString);
    // The type test above already settles which alternative is held, so get_if returns a valid
    // pointer.
    return *std::get_if<std::string>(&payload_);
}

std::u16string Variant::AsWideString() const
{
    if (type_ == varOleStr)
        return std::get<std::u16string>(payload_);
    // Tested here so that the error names OleStr as the target; AsString would name String. The
    // list has to match the kinds AsString accepts: one added there but not here would still be
    // refused as wide text.
    if (type_ != varString && !IsOrdinal() && !IsFloat()
        && type_ != varEmpty && type_ != varBoolean && type_ != varDate)
        throwCastError(type_, varOleStr);
    return toUtf16(AsString());
}

std::int64_t Variant::AsInt64() const
{
    if (IsOrdinal())
        return std::get<std::int64_t>(payload_);
    switch (type_) {
    case varEmpty:
        return 0;
    case varBoolean:
        return std::get<std::int64_t>(payload_) ? -1 : 0;
    case varSingle:
    case varDouble:
    case varDate:
        return roundedInt64(std::get<double>(payload_), type_);
    case varCurrency: {
        // Works on the scaled integer throughout, since a double could lose digits of a large
        // amount. 25000 (2.5) gives whole 2 and rest 5000, a tie with an even whole, so 2; 35000
        // gives 4. Division truncates toward zero, so -35000 gives whole -3 and rest -5000, and
        // the second branch moves it to -4.
        const std::int64_t scaled = std::get<std::int64_t>(payload_);
        std::int64_t whole = scaled / kCurrencyScale;
        const std::int64_t rest = scaled % kCurrencyScale;
        // Halves go to the even neighbour, as the platform rounds.
        if (2 * rest > kCurrencyScale || (2 * rest == kCurrencyScale && whole % 2 != 0))
            ++whole;
        else if (2 * rest < -kCurrencyScale || (2 * rest == -kCurrencyScale && whole % 2 != 0))
            --whole;
        return whole;
    }
    case varString:
    case varOleStr: {
        const std::string text = AsString();
        std::int64_t whole = 0;
        // Whole numbers are read directly first because a double is exact only up to 2^53:
        // "9007199254740993" would come back as 9007199254740992. Other text goes through
        // numberOfText, so "2.5" gives 2 and "True" gives -1.
        if (TryStrToInt64(Trim(text), whole))
            return whole;
        return roundedInt64(numberOfText(text, type_, varInt64), type_);
    }
    default:
        throwCastError(type_, varInt64);
    }
}

int Variant::AsInteger() const
{
    std::int64_t value = 0;
    // AsInt64 reports Int64 as the target. Both errors are raised again with Integer, the kind the
    // caller asked for.
    try {
        value = AsInt64();
    } catch (const EVariantOverflowError&) {
        throwOverflow(type_, varInteger);
    } catch (const EVariantTypeCastError&) {
        throwCastError(type_, varInteger);
    }
    // Catches values that fit 64 bits but not an int, such as 3000000000, before the cast could
    // change them.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throwOverflow(type_, varInteger);
    return static_cast<int>(value);
}

double Variant::AsDouble() const
{
    // Integers beyond 2^53 in size may be rounded to the nearest double here.
    if (IsOrdinal())
        return static_cast<double>(std::get<std::int64_t>(payload_));
    switch (type_) {
    case varEmpty:
        return 0;
    case varBoolean:
        return std::get<std::int64_t>(payload_) ? -1 : 0;
    case varSingle:
    case varDouble:
    case varDate:
        return std::get<double>(payload_);
    case varCurrency:
        return Currency::FromScaled(std::get<std::int64_t>(payload_)).ToDouble();
    case varString:
    case varOleStr:
        return numberOfText(AsString(), type_, varDouble);
    default:
        throwCastError(type_, varDouble);
    }
}

bool Variant::AsBoolean() const
{
    // These kinds share the int64 payload, and zero means false in each. Currency needs no scaling
    // for this: 0.0001 is stored as 1 and is true.
    if (IsOrdinal() || type_ == varBoolean || type_ == varCurrency)
        return std::get<std::int64_t>(payload_) != 0;
    switch (type_) {
    case varEmpty:
        return false;
    case varSingle:
    case varDouble:
    case varDate:
        return std::get<double>(payload_) != 0;
    case varString:
    case varOleStr:
        return numberOfText(AsString(), type_, varBoolean) != 0;
    default:
        throwCastError(type_, varBoolean);
    }
}

TDateTime Variant::AsDate() const
{
    // Text is read only as a date, never as a day number, so it must not fall through to AsDouble,
    // which would parse it as a number.
    if (IsString()) {
        TDateTime value = 0;
        if (!TryStrToDateTime(AsString(), value))
            throwCastError(type_, varDate);
        return value;
    }
    try {
        return AsDouble();
    } catch (const EVariantTypeCastError&) {
        throwCastError(type_, varDate);
    }
}

Currency Variant::AsCurrency() const
{
    if (type_ == varCurrency)
        return Currency::FromScaled(std::get<std::int64_t>(payload_));
    if (IsOrdinal()) {
        const std::int64_t value = std::get<std::int64_t>(payload_);
        // Comparing with the limit divided by 10000 avoids overflowing in the test. The largest
        // whole amount accepted is 922337203685477. Integers skip the double route below and so
        // stay exact.
        if (value > std::numeric_limits<std::int64_t>::max() / kCurrencyScale
            || value < std::numeric_limits<std::int64_t>::min() / kCurrencyScale)
            throwOverflow(type_, varCurrency);
        return Currency::FromScaled(value * kCurrencyScale);
    }
    double value = 0;
    try {
        value = AsDouble();
    } catch (const EVariantTypeCastError&) {
        throwCastError(type_, varCurrency);
    }
    // FromDouble names Double as the source, so the overflow is raised again with this variant's
    // own kind, for example String.
    try {
        return Currency::FromDouble(value);
    } catch (const EVariantOverflowError&) {
        throwOverflow(type_, varCurrency);
    }
}

DispatchPtr Variant::AsDispatch() const
{
    if (type_ == varDispatch)
        return std::get<DispatchPtr>(payload_);
    if (type_ == varEmpty)
        return nullptr;
    throwCastError(type_, varDispatch);
}

std::int32_t Variant::AsError() const
{
    if (type_ != varError)
        throwCastError(type_, varError);
    return static_cast<std::int32_t>(std::get<std::int64_t>(payload_));
}

namespace {

// Out of line, so that reading an element stays a few instructions.
[[noreturn]] [[gnu::noinline]] void throwBadIndexes(const VarArrayData& data, std::initializer_list<int> indexes)
{
    // A wrong number of indexes is reported before their values, because indexes and bounds cannot
    // be paired up in that case.
    if (indexes.size() != data.Bounds.size())
        throw EVariantBadIndexError("Variant array has " + std::to_string(data.Bounds.size())
                                    + " dimension(s) but was indexed with "
                                    + std::to_string(indexes.size()));
    std::string given;
    for (int i : indexes) {
        if (!given.empty())
            given += ", ";
        given += std::to_string(i);
    }
    throw EVariantBadIndexError("Variant or safe array index out of bounds: (" + given + ") outside ("
                                + boundsText(data.Bounds) + ")");
}

} // namespace

const Variant& Variant::element(std::initializer_list<int> indexes) const
{
    const VarArrayData& data = arrayOf(*this);
    // Must come before the loop, which steps through Bounds once per index and would run past the
    // end if there were more indexes than dimensions.
    if (indexes.size() != data.Bounds.size())
        throwBadIndexes(data, indexes);
    std::size_t offset = 0;
    std::size_t stride = 1;
    const VarArrayBound* bound = data.Bounds.data();
    // Each index adds its distance from the low bound times the lengths of the dimensions before
    // it. With bounds 1..2 and 0..2, element (2, 1) gives 1 * 1, then the stride becomes 2 and 1 *
    // 2 is added: offset 3. An empty dimension rejects every index, so Items is not read past its
    // end.
    for (int index : indexes) {
        if (index < bound->Low || index > bound->High)
            throwBadIndexes(data, indexes);
        offset += static_cast<std::size_t>(std::int64_t{index} - bound->Low) * stride;
        stride *= lengthOf(*bound);
        ++bound;
    }
    return data.Items[offset];
}

// The cast is sound because this overload runs only on a variant that is not const. The reference
// points into the array's storage and does not survive a resize that reallocates it.
Variant& Variant::operator[](int index) { return const_cast<Variant&>(element({index})); }
const Variant& Variant::operator[](int index) const { return element({index}); }
Variant& Variant::operator()(int i, int j) { return const_cast<Variant&>(element({i, j})); }
const Variant& Variant::operator()(int i, int j) const { return element({i, j}); }

bool operator==(const Variant& a, const Variant& b)
{
    if (a.type_ != b.type_)
        return false;
    const VarArrayData* left = VarArrayAccess::data(a);
    const VarArrayData* right = VarArrayAccess::data(b);
    // Arrays are compared by content, since comparing the payloads would compare the unique_ptr
    // addresses. Comparing Items calls this operator again for each element, so nested arrays work
    // too.
    if (left || right)
        return left && right && left->Bounds == right->Bounds && left->Items == right->Items;
    return a.payload_ == b.payload_;
}

std::string VarTypeName(VarType type)
{
    // The mask removes the array flag, so 0x200C becomes 0x000C and the name is "Array Variant".
    // The recursion ends there because the masked code no longer has the flag.
    if (type & varArray)
        return std::string("Array ").append(VarTypeName(VarType(type & varTypeMask)));
    switch (type) {
    case varEmpty: return "Empty";
    case varNull: return "Null";
    case varSmallint: return "Smallint";
    case varInteger: return "Integer";
    case varSingle: return "Single";
    case varDouble: return "Double";
    case varCurrency: return "Currency";
    case varDate: return "Date";
    case varOleStr: return "OleStr";
    case varDispatch: return "Dispatch";
    case varError: return "Error";
    case varBoolean: return "Boolean";
    case varVariant: return "Variant";
    case varShortInt: return "ShortInt";
    case varByte: return "Byte";
    case varWord: return "Word";
    case varLongWord: return "LongWord";
    case varInt64: return "Int64";
    case varString: return "String";
    default: {
        char buffer[8];
        // A code without a name is shown in hex, such as $000D. A 16-bit code needs at most four
        // digits, so the text and its terminator take 6 of the 8 bytes.
        std::snprintf(buffer, sizeof buffer, "$%04X", unsigned(type));
        return std::string(buffer);
    }
    }
}

std::string VarToStr(const Variant& v)
{
    // Null is tested first because AsString raises for it; Dispatch, Error and arrays still raise.
    return v.IsNull() ? std::string() : v.AsString();
}

std::u16string VarToWideStr(const Variant& v)
{
    return v.IsNull() ? std::u16string() : v.AsWideString();
}

Variant VarAsType(const Variant& v, VarType type)
{
    // Shared by the kinds narrower than 64 bits that have no conversion method of their own. The
    // range is tested before the caller narrows, so 300 to Byte raises an overflow instead of
    // wrapping to 44, and errors name the requested kind and not Int64.
    const auto checked = [&](std::int64_t low, std::int64_t high) {
        std::int64_t value = 0;
        try {
            value = v.AsInt64();
        } catch (const EVariantOverflowError&) {
            throwOverflow(v.VarType(), type);
        } catch (const EVariantTypeCastError&) {
            throwCastError(v.VarType(), type);
        }
        if (value < low || value > high)
            throwOverflow(v.VarType(), type);
        return value;
    };
    switch (type) {
    case varEmpty: return Variant();
    case varNull: return Null();
    // The cast picks the constructor, and the constructor sets the kind: without the cast to short
    // the result would be an Int64 variant.
    case varSmallint: return Variant(short(checked(-32768, 32767)));
    case varInteger: return Variant(v.AsInteger());
    case varSingle: return Variant(float(v.AsDouble()));
    case varDouble: return Variant(v.AsDouble());
    case varCurrency: return Variant(v.AsCurrency());
    case varDate: return Variant::FromDate(v.AsDate());
    case varOleStr: return Variant(v.AsWideString());
    case varDispatch: return Variant(v.AsDispatch());
    case varError: return Variant::FromError(v.AsError());
    case varBoolean: return Variant(v.AsBoolean());
    // Returns a copy with its own kind unchanged; this is the one target that also accepts an
    // array.
    case varVariant: return v;
    case varShortInt: return Variant((signed char)(checked(-128, 127)));
    case varByte: return Variant((unsigned char)(checked(0, 255)));
    case varWord: return Variant((unsigned short)(checked(0, 65535)));
    case varLongWord: return Variant(unsigned(checked(0, 4294967295LL)));
    case varInt64: return Variant((long long)(v.AsInt64()));
    case varString: return Variant(v.AsString());
    default: throwCastError(v.VarType(), type);
    }
}

Variant VarArrayCreate(VarArrayBound dim1, VarType elementType)
{
    return createArray({dim1}, elementType);
}

Variant VarArrayCreate(VarArrayBound dim1, VarArrayBound dim2, VarType elementType)
{
    return createArray({dim1, dim2}, elementType);
}

Variant VarArrayOf(std::vector<Variant> values)
{
    auto data = std::make_unique<VarArrayData>();
    // The size is read before the values are moved out. An empty list gives 0..-1, the empty
    // dimension.
    data->Bounds = {VarArrayBound{0, static_cast<int>(values.size()) - 1}};
    data->Items = std::move(values);
    return VarArrayAccess::make(std::move(data));
}

int VarArrayDimCount(const Variant& v)
{
    const VarArrayData* data = VarArrayAccess::data(v);
    return data ? static_cast<int>(data->Bounds.size()) : 0;
}

int VarArrayLowBound(const Variant& v, int dim) { return dimension(v, dim).Low; }
int VarArrayHighBound(const Variant& v, int dim) { return dimension(v, dim).High; }

void VarArrayRedim(Variant& v, int newHigh)
{
    VarArrayData* data = VarArrayAccess::data(v);
    if (!data)
        throw EVariantError("Variant is not an array");
    // Works on a copy of the bounds, so a refused bound or a failed allocation leaves the array as
    // it was.
    std::vector<VarArrayBound> bounds = data->Bounds;
    checkBound(VarArrayBound{bounds.back().Low, newHigh});
    bounds.back().High = newHigh;
    // Only the last dimension changes, so the kept elements hold their offsets: cutting 2 rows by
    // 3 columns to 2 columns keeps items 0 to 3 and drops the rest. Growing appends Empty
    // elements.
    data->Items.resize(elementCount(bounds));
    data->Bounds = std::move(bounds);
}

std::ostream& operator<<(std::ostream& out, const Variant& v)
{
    describe(out, v);
    return out;
}

} // namespace kv
