/*
 * Converts a variant to JSON text and back by two recursions that mirror each other. Writing goes
 * from VariantToText through Encode, which sends arrays to EncodeArray and other values to
 * Payload; reading goes from VariantFromText through Decode to DecodeArray or DecodeScalar. Both
 * sides share the integer ranges, the element order of ForEachIndex and the kind names, so a
 * change to one side needs its counterpart. Each level passes down the element's path, for
 * messages, and its depth, which limits the nesting.
 */
#include "erp/reportserver/VariantText.h"

#include "platform/text/CodePage.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace kv::reportserver {

namespace {

// Part of the stored format: with another word here, arrays already stored could no longer be
// read.
const char* const ArrayKind = "Array";

// The kinds a text holds besides arrays.
const VarType ScalarKinds[] = {varEmpty,   varNull,    varBoolean, varShortInt, varByte,   varSmallint,
                               varWord,    varInteger, varLongWord, varInt64,   varError,  varSingle,
                               varDouble,  varCurrency, varDate,    varString,  varOleStr};

// Both ends belong to the range.
struct TIntegerRange {
    std::int64_t Low;
    std::int64_t High;
};

// The values of the integer kinds that travel as JSON numbers.
bool IntegerRangeOf(VarType kind, TIntegerRange& range)
{
    switch (kind) {
    case varShortInt: range = {-128, 127}; return true;
    case varByte: range = {0, 255}; return true;
    case varSmallint: range = {-32768, 32767}; return true;
    case varWord: range = {0, 65535}; return true;
    case varInteger:
    case varError:
        range = {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
        return true;
    case varLongWord: range = {0, std::numeric_limits<std::uint32_t>::max()}; return true;
    default: return false;
    }
}

// The path is empty only for the outermost value, which has no index to name.
std::string Where(const std::string& path)
{
    return path.empty() ? " (at the top level)" : " (at " + path + ")";
}

// Extends the path by one level: parent "[2]" with i 0 and j 1 gives "[2][0,1]" in two dimensions
// and "[2][0]" in one.
std::string ElementPath(const std::string& parent, const std::vector<VarArrayBound>& bounds, int i, int j)
{
    return parent + "[" + std::to_string(i) + (bounds.size() == 2 ? "," + std::to_string(j) : "") + "]";
}

// The bounds of every dimension of an array.
std::vector<VarArrayBound> BoundsOf(const Variant& array)
{
    std::vector<VarArrayBound> bounds;
    for (int dim = 1; dim <= VarArrayDimCount(array); ++dim)
        bounds.push_back({VarArrayLowBound(array, dim), VarArrayHighBound(array, dim)});
    return bounds;
}

// Calls visit(i, j) for every element, the first index running fastest; j is 0 throughout for
// an array of one dimension.
template <class F>
void ForEachIndex(const std::vector<VarArrayBound>& bounds, F visit)
{
    // An array of one dimension gets a single column 0, so the outer loop runs once. A dimension
    // whose high bound is its low bound minus one makes its loop run no times, which is how empty
    // arrays pass.
    const VarArrayBound columns = bounds.size() == 2 ? bounds[1] : VarArrayBound{0, 0};
    for (int j = columns.Low; j <= columns.High; ++j)
        for (int i = bounds[0].Low; i <= bounds[0].High; ++i)
            visit(i, j);
}

const Variant& ElementOf(const Variant& array, const std::vector<VarArrayBound>& bounds, int i, int j)
{
    return bounds.size() == 2 ? array(i, j) : array[i];
}

// The writable twin of the overload above; DecodeArray assigns through it.
Variant& ElementOf(Variant& array, const std::vector<VarArrayBound>& bounds, int i, int j)
{
    return bounds.size() == 2 ? array(i, j) : array[i];
}

// ---- writing ----

template <class T>
QString ShortestText(T value)
{
    // The shortest form of a double needs at most 24 characters, so the conversion cannot run out
    // of room and error is not looked at.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(end - buffer));
}

QString CurrencyText(Currency value)
{
    const bool negative = value.Scaled < 0;
    // The negation is done unsigned because the most negative amount has no positive counterpart
    // in 64 bits; here it wraps to the right magnitude.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value.Scaled)
                                             : static_cast<std::uint64_t>(value.Scaled);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000);
    if (const std::uint64_t fraction = magnitude % 10000; fraction != 0) {
        // Adding 10000 and dropping the leading "1" keeps the zeros in front. Scaled -120500 gives
        // magnitude 120500, whole part 12 and fraction 500; 10500 becomes "0500", then "05", and
        // the text is "-12.05".
        std::string decimals = std::to_string(fraction + 10000).substr(1);
        decimals.erase(decimals.find_last_not_of('0') + 1);
        text += "." + decimals;
    }
    return QString::fromStdString(text);
}

// UTF-8, in which the JSON is written, has no form for a lone surrogate, so such a string could
// not come back as it was sent.
bool HasUnpairedSurrogate(const std::u16string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A high unit followed by a low one is a valid pair, and both are stepped over. Any
        // surrogate left is alone: a high one at the end of the text, or a low one without a high
        // one before it.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            return true;
    }
    return false;
}

// Gives the second element of a scalar's JSON array. Encode has already dealt with arrays, Empty
// and Null; a kind without a case here is refused.
QJsonValue Payload(const Variant& value, const std::string& path)
{
    const VarType kind = value.VarType();
    TIntegerRange range;
    if (IntegerRangeOf(kind, range))
        return kind == varError ? QJsonValue(value.AsError()) : QJsonValue(static_cast<qint64>(value.AsInt64()));
    switch (kind) {
    case varBoolean: return value.AsBoolean();
    case varInt64: return QString::number(static_cast<qint64>(value.AsInt64()));
    // Narrowing to float first gives the digits a Single needs: 0.1 is written "0.1", where the
    // same value as a double would be written "0.10000000149011612".
    case varSingle: return ShortestText(static_cast<float>(value.AsDouble()));
    case varDouble:
    case varDate: return ShortestText(value.AsDouble());
    case varCurrency: return CurrencyText(value.AsCurrency());
    case varString: {
        const std::string text = value.AsString();
        // QString would silently put replacement characters in place of bad bytes, so a text that
        // ToValidUtf8 would change is refused instead.
        if (ToValidUtf8(text) != text)
            throw EVariantTextError("A narrow string that is not UTF-8 cannot be stored" + Where(path));
        return QString::fromStdString(text);
    }
    case varOleStr: {
        const std::u16string text = value.AsWideString();
        if (HasUnpairedSurrogate(text))
            throw EVariantTextError("A wide string with an unpaired surrogate cannot be stored" + Where(path));
        return QString::fromStdU16String(text);
    }
    default:
        throw EVariantTextError("A value of kind " + VarTypeName(kind) + " cannot be stored" + Where(path));
    }
}

// Declared ahead because EncodeArray and Encode call each other.
QJsonArray Encode(const Variant& value, const std::string& path, int depth);

QJsonArray EncodeArray(const Variant& array, const std::string& path, int depth)
{
    // The outermost array has depth 1, so 100 nested arrays pass and the 101st is refused. Scalars
    // inside the deepest array are not counted.
    if (depth > MaxVariantTextDepth)
        throw EVariantTextError("Arrays nested deeper than " + std::to_string(MaxVariantTextDepth)
                                + " levels cannot be stored" + Where(path));
    const std::vector<VarArrayBound> bounds = BoundsOf(array);
    QJsonArray dimensions;
    for (const VarArrayBound& bound : bounds)
        dimensions.append(QJsonArray{bound.Low, bound.High});
    QJsonArray elements;
    ForEachIndex(bounds, [&](int i, int j) {
        // The elements carry no index in the text; their place follows from this order alone, and
        // DecodeArray must walk the same way.
        elements.append(Encode(ElementOf(array, bounds, i, j), ElementPath(path, bounds, i, j), depth + 1));
    });
    return QJsonArray{QString::fromLatin1(ArrayKind), dimensions, elements};
}

QJsonArray Encode(const Variant& value, const std::string& path, int depth)
{
    if (value.IsArray())
        return EncodeArray(value, path, depth);
    const QString kind = QString::fromStdString(VarTypeName(value.VarType()));
    // These two kinds have no value to carry, and Payload would refuse them.
    if (value.IsEmpty() || value.IsNull())
        return QJsonArray{kind};
    return QJsonArray{kind, Payload(value, path)};
}

// ---- reading ----

[[noreturn]] void Malformed(const std::string& what, const std::string& path)
{
    // Throws in every case, so callers need no return after it and may rely on what they tested.
    throw EVariantTextError("The stored value is malformed: " + what + Where(path));
}

// Parses straight into T, so a Single is rounded once and not by way of a double. The conversion
// does not depend on the locale.
template <class T>
T FloatFromText(const QJsonValue& payload, VarType kind, const std::string& path)
{
    const std::string text = payload.toString().toStdString();
    T result{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    // The whole text must be used up: "1.5x" stops at the "x" and is refused, as is "1e999", which
    // is out of range. A payload that is not a string reads as empty text and is refused too.
    if (!payload.isString() || text.empty() || error != std::errc() || end != text.data() + text.size())
        Malformed(VarTypeName(kind) + " wants a number as text", path);
    return result;
}

std::int64_t Int64FromText(const QJsonValue& payload, const std::string& path)
{
    const std::string text = payload.toString().toStdString();
    std::int64_t result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    // The same demands as for the floating kinds: a string, not empty, read to its end and within
    // 64 bits.
    if (!payload.isString() || text.empty() || error != std::errc() || end != text.data() + text.size())
        Malformed("Int64 wants a whole number from -9223372036854775808 to 9223372036854775807 as text", path);
    return result;
}

// An amount written with at most four decimals: "-12.3456", "7".
Currency CurrencyFromText(const QJsonValue& payload, const std::string& path)
{
    // Leaves by the exception of Malformed, so the code after each call to it works on checked
    // text.
    const auto fail = [&] {
        Malformed("Currency wants an amount with at most four decimals inside the range of Currency", path);
    };
    const auto isDigits = [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; };
    const std::string text = payload.toString().toStdString();
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t point = text.find('.');
    // For "-12.3456" the point is at 3, so two characters from 1 give "12" and the decimals are
    // "3456".
    const std::string digits = text.substr(negative ? 1 : 0, point == std::string::npos ? std::string::npos
                                                                                       : point - (negative ? 1 : 0));
    const std::string decimals = point == std::string::npos ? "" : text.substr(point + 1);
    // An empty part passes isDigits, so emptiness is tested separately. Refused are "-", ".5",
    // "7.", "+7" and "1.23456".
    if (!payload.isString() || digits.empty() || !isDigits(digits) || !isDigits(decimals) || decimals.size() > 4
        || (point != std::string::npos && decimals.empty()))
        fail();
    std::uint64_t magnitude = 0;
    // Only digits are left here, so the one possible failure is a number too large for 64 bits.
    if (std::from_chars(digits.data(), digits.data() + digits.size(), magnitude).ec != std::errc())
        fail();
    // Pads to four places, since the unit is a ten-thousandth: "5" becomes "5000", "05" becomes
    // "0500", that is 500.
    const std::uint64_t fraction = decimals.empty() ? 0 : std::stoull((decimals + "000").substr(0, 4));
    // The most negative amount has one unit more than the most positive.
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    // Dividing the limit avoids an overflow in the multiplication below. 922337203685477.5807 just
    // passes; with .5808 the quotient drops to 922337203685476 and the amount is refused, unless
    // it is negative, where the limit is one higher.
    if (magnitude > (limit - fraction) / 10000)
        fail();
    const std::uint64_t scaled = magnitude * 10000 + fraction;
    // Subtracting from 0 unsigned also covers the most negative amount, whose magnitude does not
    // fit a signed 64-bit number.
    return Currency::FromScaled(negative ? static_cast<std::int64_t>(0 - scaled) : static_cast<std::int64_t>(scaled));
}

// The casts choose the constructor and with it the kind of the variant. They lose nothing because
// IntegerFromNumber has checked the range; the default is varInteger.
Variant IntegerOfKind(VarType kind, std::int64_t value)
{
    switch (kind) {
    case varShortInt: return Variant(static_cast<signed char>(value));
    case varByte: return Variant(static_cast<unsigned char>(value));
    case varSmallint: return Variant(static_cast<short>(value));
    case varWord: return Variant(static_cast<unsigned short>(value));
    case varLongWord: return Variant(static_cast<unsigned>(value));
    case varError: return Variant::FromError(static_cast<std::int32_t>(value));
    default: return Variant(static_cast<int>(value));
    }
}

Variant IntegerFromNumber(VarType kind, const QJsonValue& payload, const std::string& path)
{
    TIntegerRange range;
    // The result can be ignored: DecodeScalar calls this only for kinds that have a range.
    IntegerRangeOf(kind, range);
    const double number = payload.toDouble();
    // A double holds each 32-bit whole number exactly, so the comparisons are exact. For Byte, 3.5
    // and 300 are refused; a payload that is not a number reads as 0 and is caught by isDouble.
    if (!payload.isDouble() || std::trunc(number) != number || number < static_cast<double>(range.Low)
        || number > static_cast<double>(range.High))
        Malformed(VarTypeName(kind) + " wants a whole number from " + std::to_string(range.Low) + " to "
                      + std::to_string(range.High),
                  path);
    return IntegerOfKind(kind, static_cast<std::int64_t>(number));
}

Variant DecodeScalar(VarType kind, const QJsonArray& value, const std::string& path)
{
    const bool hasPayload = kind != varEmpty && kind != varNull;
    // The size includes the kind name, so surplus elements are refused as well as missing ones.
    if (value.size() != (hasPayload ? 2 : 1))
        Malformed(VarTypeName(kind) + (hasPayload ? " takes one payload" : " takes no payload"), path);
    if (!hasPayload)
        return kind == varNull ? Null() : Variant();
    const QJsonValue payload = value.at(1);
    TIntegerRange range;
    if (IntegerRangeOf(kind, range))
        return IntegerFromNumber(kind, payload, path);
    switch (kind) {
    case varBoolean:
        if (!payload.isBool())
            Malformed("Boolean wants true or false", path);
        return Variant(payload.toBool());
    case varInt64: return Variant(static_cast<long long>(Int64FromText(payload, path)));
    case varSingle: return Variant(FloatFromText<float>(payload, kind, path));
    case varDouble: return Variant(FloatFromText<double>(payload, kind, path));
    case varDate: return Variant::FromDate(FloatFromText<double>(payload, kind, path));
    case varCurrency: return Variant(CurrencyFromText(payload, path));
    case varString:
        if (!payload.isString())
            Malformed("String wants a JSON string", path);
        return Variant(payload.toString().toStdString());
    // Only varOleStr arrives here. A kind added to ScalarKinds without its own case would be read
    // as a wide string.
    default:
        if (!payload.isString())
            Malformed("OleStr wants a JSON string", path);
        return Variant(payload.toString().toStdU16String());
    }
}

VarArrayBound BoundFrom(const QJsonValue& value, const std::string& path)
{
    const QJsonArray pair = value.toArray();
    const auto isInt = [](const QJsonValue& v) {
        // Checked before toInt is used, because toInt answers 0 for a number that is not a whole
        // int.
        const double d = v.toDouble();
        return v.isDouble() && std::trunc(d) == d && d >= std::numeric_limits<int>::min()
               && d <= std::numeric_limits<int>::max();
    };
    if (!value.isArray() || pair.size() != 2 || !isInt(pair.at(0)) || !isInt(pair.at(1)))
        Malformed("a dimension wants [low, high], two whole numbers", path);
    const VarArrayBound bound{pair.at(0).toInt(), pair.at(1).toInt()};
    // [1, 0] is an empty dimension and passes; [1, -1] is refused. The 64-bit arithmetic keeps the
    // subtraction from overflowing at the lowest int.
    if (std::int64_t{bound.High} < std::int64_t{bound.Low} - 1)
        Malformed("a high bound is below its low bound minus one", path);
    return bound;
}

// [1, 3] gives 3 and [1, 0] gives 0. BoundFrom has ruled out a negative length, and the widest int
// bounds give 4294967296, hence the 64 bits.
std::uint64_t LengthOf(VarArrayBound bound)
{
    return static_cast<std::uint64_t>(std::int64_t{bound.High} - bound.Low + 1);
}

Variant Decode(const QJsonValue& value, const std::string& path, int depth);

Variant DecodeArray(const QJsonArray& value, const std::string& path, int depth)
{
    if (depth > MaxVariantTextDepth)
        Malformed("arrays are nested deeper than " + std::to_string(MaxVariantTextDepth) + " levels", path);
    if (value.size() != 3 || !value.at(1).isArray() || !value.at(2).isArray())
        Malformed("Array wants its dimensions and its elements", path);
    const QJsonArray dimensions = value.at(1).toArray();
    if (dimensions.size() != 1 && dimensions.size() != 2)
        Malformed("Array wants one or two dimensions", path);
    std::vector<VarArrayBound> bounds;
    for (const QJsonValue& dimension : dimensions)
        bounds.push_back(BoundFrom(dimension, path));
    const QJsonArray elements = value.at(2).toArray();
    const auto count = static_cast<std::uint64_t>(elements.size());
    const std::uint64_t rows = LengthOf(bounds[0]);
    const std::uint64_t columns = bounds.size() == 2 ? LengthOf(bounds[1]) : 1;
    // The division comes first because two huge lengths could wrap when multiplied and match by
    // accident. With 2 rows and 3 columns, 6 elements pass; 7 pass the division (3 <= 3) but fail
    // the product. The zero test also guards the division.
    const bool matches = rows == 0 || columns == 0 ? count == 0 : columns <= count / rows && rows * columns == count;
    if (!matches)
        Malformed("the bounds call for another number of elements than the " + std::to_string(count) + " given",
                  path);
    // Created only after the count has matched, so bounds in the text cannot ask for more elements
    // than it holds.
    Variant array = bounds.size() == 2 ? VarArrayCreate(bounds[0], bounds[1]) : VarArrayCreate(bounds[0]);
    qsizetype next = 0;
    // next advances in the order in which EncodeArray wrote the elements.
    ForEachIndex(bounds, [&](int i, int j) {
        ElementOf(array, bounds, i, j) = Decode(elements.at(next++), ElementPath(path, bounds, i, j), depth + 1);
    });
    return array;
}

Variant Decode(const QJsonValue& value, const std::string& path, int depth)
{
    const QJsonArray parts = value.toArray();
    // A JSON value that is not an array converts to an empty one, so nothing has been misread
    // before this test.
    if (!value.isArray() || parts.isEmpty() || !parts.at(0).isString())
        Malformed("a value wants an array that starts with its kind", path);
    const std::string kind = parts.at(0).toString().toStdString();
    if (kind == ArrayKind)
        return DecodeArray(parts, path, depth);
    // Comparing with VarTypeName keeps the names read the same as those Encode writes. The match
    // is exact, case included.
    for (const VarType scalar : ScalarKinds)
        if (VarTypeName(scalar) == kind)
            return DecodeScalar(scalar, parts, path);
    Malformed("unknown kind \"" + kind + "\"", path);
}

} // namespace

std::string VariantToText(const Variant& value)
{
    // The outermost value starts with an empty path and depth 1, as in VariantFromText, so both
    // directions draw the nesting limit at the same level.
    return QJsonDocument(Encode(value, "", 1)).toJson(QJsonDocument::Compact).toStdString();
}

Variant VariantFromText(const std::string& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    // Syntax errors are reported with the parser's offset, since no element path exists before the
    // text is parsed.
    if (error.error != QJsonParseError::NoError)
        throw EVariantTextError("The stored value is not JSON: " + error.errorString().toStdString() + " at offset "
                                + std::to_string(error.offset));
    // Valid JSON can still be an object, which would otherwise be taken for an empty array.
    if (!document.isArray())
        Malformed("a value wants an array that starts with its kind", "");
    return Decode(document.array(), "", 1);
}

} // namespace kv::reportserver
