/*
 * Finds properties of QObjects by name or dotted path and reads or writes them according to their
 * kind. PropsOf builds one list per meta-object, in which Classify gives the properties their
 * kind, type name and conversion details. The getters and setters call Resolve to turn the path
 * into a Target, return early when it is empty, and then check the kind. Ordinal kinds travel as
 * int64_t through ReadOrdinal and WriteOrdinal, and the setters end in Write, which turns a
 * refusal into an exception. The text functions at the end build on these and on a table of
 * identifier maps shared by type name.
 */
#include "platform/ui/TypInfo.h"

#include "platform/os/StrUtils.h"
#include "platform/ui/Colors.h"

#include <QtCore/QMetaEnum>
#include <QtCore/QMetaProperty>
#include <QtCore/QVariant>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace kv {

namespace {

// Holds what the conversions need beyond the public TPropInfo. Enum stays invalid for Boolean,
// which the enumeration functions treat apart, and Event is set exactly when the kind is tkMethod.
struct PropDetail {
    QMetaType Type;
    QMetaEnum Enum;       // enumerations and sets
    // Chooses between zero and sign extension in ReadOrdinal: a byte 0xFF reads as 255 when this
    // is set and as -1 when it is not.
    bool Unsigned = false;
    const detail::EventTypeOps* Event = nullptr;
};

// The two lists run in parallel: Details[i] belongs to Infos[i], so an entry must be added or
// replaced in both. Infos stands on its own because GetPropInfos returns it by reference.
struct ClassProps {
    std::vector<TPropInfo> Infos;
    std::vector<PropDetail> Details;
};

// Keeps what follows the last "::", so "kv::TStrings*" gives "TStrings*"; a name without a
// namespace comes back whole.
std::string WithoutNamespaces(std::string_view name)
{
    const size_t colon = name.rfind("::");
    return std::string(colon == std::string_view::npos ? name : name.substr(colon + 2));
}

// Searches the meta-object of the class that encloses the type. The result is invalid when there
// is no such class or when it declares no enumerator of the wanted sort, so callers must test
// isValid().
QMetaEnum FindEnum(QMetaType type, bool flags)
{
    const QMetaObject* owner = type.metaObject();
    if (!owner)
        return {};
    std::string name = type.name();
    if (flags) {
        // QFlags<kv::FontTypes::TFontStyle>: the flag enumerator declared over TFontStyle.
        const size_t open = name.find('<');
        const size_t close = name.rfind('>');
        if (open != std::string::npos && close != std::string::npos && close > open)
            name = name.substr(open + 1, close - open - 1);
    }
    const std::string plain = WithoutNamespaces(name);
    for (int i = 0; i < owner->enumeratorCount(); ++i) {
        const QMetaEnum candidate = owner->enumerator(i);
        // A flag enumerator has two names: name() is that of the flag type, such as TFontStyles,
        // and enumName() that of the enumeration beneath it, TFontStyle. The template argument cut
        // out above is the latter.
        if (candidate.isFlag() == flags
            && (flags ? plain == candidate.enumName() : plain == candidate.name()))
            return candidate;
    }
    return {};
}

// Tries built-in type ids first, then std::string, object pointers, enumerations and finally
// events. What matches none of these becomes tkUnknown, which PropsOf takes as a sign to try
// again, so this can run more than once on the same entry.
void Classify(const QMetaObject* meta, const QMetaProperty& property, TPropInfo& info, PropDetail& detail)
{
    const QMetaType type = property.metaType();
    detail.Type = type;
    // The class info replaces only the type name, not the kind: an int declared as "TColor" stays
    // tkInteger, but its identifiers are then looked up under TColor.
    const int classInfo = meta->indexOfClassInfo(property.name());
    const char* declared = classInfo >= 0 ? meta->classInfo(classInfo).value() : nullptr;
    const auto named = [&](TTypeKind kind, std::string typeName) {
        info.Kind = kind;
        info.TypeName = declared ? std::string(declared) : std::move(typeName);
    };
    switch (type.id()) {
    case QMetaType::Bool:
        return named(tkEnumeration, "Boolean");
    case QMetaType::Int:
        return named(tkInteger, "Integer");
    case QMetaType::Short:
        return named(tkInteger, "SmallInt");
    case QMetaType::SChar:
        return named(tkInteger, "ShortInt");
    case QMetaType::UChar:
        detail.Unsigned = true;
        return named(tkInteger, "Byte");
    case QMetaType::UShort:
        detail.Unsigned = true;
        return named(tkInteger, "Word");
    case QMetaType::UInt:
        detail.Unsigned = true;
        return named(tkInteger, "Cardinal");
    case QMetaType::LongLong:
        return named(tkInt64, "Int64");
    case QMetaType::Char:
        return named(tkChar, "Char");
    case QMetaType::Double:
        return named(tkFloat, "Double");
    case QMetaType::Float:
        return named(tkFloat, "Single");
    case QMetaType::QString:
        return named(tkLString, "String");
    default:
        break;
    }
    if (type == QMetaType::fromType<std::string>())
        return named(tkLString, "String");
    if (type.flags() & QMetaType::PointerToQObject) {
        std::string name = WithoutNamespaces(type.name());
        if (!name.empty() && name.back() == '*')
            name.pop_back();
        return named(tkClass, name);
    }
    if (type.flags() & QMetaType::IsEnumeration) {
        detail.Unsigned = (type.flags() & QMetaType::IsUnsignedEnumeration) != 0;
        if (QMetaEnum flags = FindEnum(type, true); flags.isValid()) {
            detail.Enum = flags;
            return named(tkSet, flags.name());
        }
        if (QMetaEnum plain = FindEnum(type, false); plain.isValid()) {
            detail.Enum = plain;
            return named(tkEnumeration, plain.name());
        }
    }
    // Assigns and tests in one step: the operations found are kept for GetMethodProp and
    // SetMethodProp, while null falls through to tkUnknown.
    if ((detail.Event = detail::FindEventType(type)))
        return named(tkMethod, WithoutNamespaces(detail.Event->Name ? detail.Event->Name : type.name()));
    named(tkUnknown, WithoutNamespaces(type.name()));
}

// The reference stays valid, since a cached ClassProps is never erased and its lists do not change
// length once built; later calls only rewrite unknown entries in place. The pointers in Target and
// the result of GetPropInfo rely on this.
const ClassProps& PropsOf(const QMetaObject* meta)
{
    static std::map<const QMetaObject*, std::unique_ptr<ClassProps>> cache;
    auto& slot = cache[meta];
    if (slot) {
        // An event type registers itself when its first event is made; a class read before
        // that learns its event properties now.
        for (size_t i = 0; i < slot->Infos.size(); ++i)
            if (slot->Infos[i].Kind == tkUnknown) {
                TPropInfo& info = slot->Infos[i];
                Classify(meta, meta->property(info.Index), info, slot->Details[i]);
            }
    } else {
        slot = std::make_unique<ClassProps>();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            // QObject itself declares objectName, so without this test it could appear in the list
            // of every class.
            if (!property.isDesignable() || std::strcmp(property.name(), "objectName") == 0)
                continue;
            TPropInfo info{property.name(), tkUnknown, {}, i};
            PropDetail detail;
            Classify(meta, property, info, detail);
            // A class that declares a property of its base again replaces it in its place.
            const auto same = std::find_if(slot->Infos.begin(), slot->Infos.end(),
                                           [&](const TPropInfo& known) { return SameText(known.Name, info.Name); });
            // The entry takes the new Index, so access goes to the later declaration, while its
            // position stays that of the base class. Both lists are updated at the same position
            // to keep them parallel.
            if (same != slot->Infos.end()) {
                slot->Details[same - slot->Infos.begin()] = detail;
                *same = std::move(info);
                continue;
            }
            slot->Infos.push_back(std::move(info));
            slot->Details.push_back(detail);
        }
    }
    return *slot;
}

// The object holding the last segment of a path, with that segment's property.
struct Target {
    QObject* Holder = nullptr;
    const TPropInfo* Info = nullptr;
    const PropDetail* Detail = nullptr;

    // FindIn sets the three members together, so Info alone tells whether the property was found.
    // The other members are of use only when this is true.
    explicit operator bool() const { return Info != nullptr; }
    // The index comes from the list built for the holder's own meta-object, so it must be looked
    // up in that same meta-object.
    QMetaProperty Property() const { return Holder->metaObject()->property(Info->Index); }
};

Target FindIn(QObject* holder, std::string_view name)
{
    if (!holder)
        return {};
    const ClassProps& props = PropsOf(holder->metaObject());
    for (size_t i = 0; i < props.Infos.size(); ++i)
        if (SameText(props.Infos[i].Name, name))
            return {holder, &props.Infos[i], &props.Details[i]};
    return {};
}

QObject* ReadObject(const Target& target)
{
    return target.Property().read(target.Holder).value<QObject*>();
}

// For "Font.Name" this reads the Font object from the first holder and then looks for Name in it.
// A step that is absent or is no object property gives an empty Target, and so does a null object,
// by way of FindIn. The const is cast away because one Target type serves both reading and
// writing.
Target Resolve(const QObject* object, std::string_view path)
{
    QObject* holder = const_cast<QObject*>(object);
    size_t dot;
    while ((dot = path.find('.')) != std::string_view::npos) {
        const Target step = FindIn(holder, path.substr(0, dot));
        if (!step || step.Info->Kind != tkClass)
            return {};
        holder = ReadObject(step);
        path.remove_prefix(dot + 1);
    }
    return FindIn(holder, path);
}

[[noreturn]] void WrongKind(const Target& target, const char* wanted)
{
    throw EPropertyError("Property " + target.Info->Name + " of " + ClassName(target.Holder) + " is not " + wanted);
}

// The two failures raise different exceptions: a property that cannot be written gives
// EPropertyError whatever the value, and a value that Qt refuses gives EPropertyConvertError.
void Write(const Target& target, const QVariant& value)
{
    const QMetaProperty property = target.Property();
    if (!property.isWritable())
        throw EPropertyError("Property " + target.Info->Name + " of " + ClassName(target.Holder) + " is read-only");
    if (!property.write(target.Holder, value))
        throw EPropertyConvertError("Invalid value for property " + target.Info->Name);
}

bool IsOrdinal(TTypeKind kind)
{
    return kind == tkInteger || kind == tkChar || kind == tkEnumeration || kind == tkSet || kind == tkInt64;
}

// Reads the stored bytes by size instead of converting by type, so one path serves integers,
// characters, Boolean, enumerations and flags. Sizes 1, 2 and 4 are widened as Unsigned says;
// other sizes are read as eight bytes.
int64_t ReadOrdinal(const Target& target)
{
    const QVariant value = target.Property().read(target.Holder);
    const void* data = value.constData();
    switch (target.Detail->Type.sizeOf()) {
    case 1:
        return target.Detail->Unsigned ? int64_t(*static_cast<const uint8_t*>(data)) : int64_t(*static_cast<const int8_t*>(data));
    case 2:
        return target.Detail->Unsigned ? int64_t(*static_cast<const uint16_t*>(data)) : int64_t(*static_cast<const int16_t*>(data));
    case 4:
        return target.Detail->Unsigned ? int64_t(*static_cast<const uint32_t*>(data)) : int64_t(*static_cast<const int32_t*>(data));
    default:
        return *static_cast<const int64_t*>(data);
    }
}

void WriteOrdinal(const Target& target, int64_t ordinal)
{
    const QMetaType type = target.Detail->Type;
    // Boolean goes by zero or not zero, so 2 is written as true; copying its low byte would put a
    // 2 into a bool.
    if (type.id() == QMetaType::Bool) {
        Write(target, QVariant(ordinal != 0));
        return;
    }
    // The low bytes of the value, as the platform stores an ordinal in a property of its size.
    unsigned char bytes[8] = {};
    std::memcpy(bytes, &ordinal, sizeof ordinal);
    // The variant copies as many bytes as the type has. On a little-endian machine 300, which is
    // 0x12C, written to a Byte property keeps 0x2C and becomes 44.
    Write(target, QVariant(type, bytes));
}

// Null when no member has this value; GetEnumProp then shows the number instead.
const char* OrdinalName(const Target& target, int64_t ordinal)
{
    return target.Detail->Enum.valueToKey(static_cast<int>(ordinal));
}

// Names are tried before numbers. A number is not compared with the members, so one that belongs
// to no member is passed on too. For Boolean, "2" parses as 2 and WriteOrdinal makes it true.
int64_t ParseEnum(const Target& target, std::string_view text)
{
    const std::string name = Trim(text);
    if (target.Detail->Type.id() == QMetaType::Bool) {
        if (SameText(name, "True"))
            return 1;
        if (SameText(name, "False"))
            return 0;
    } else {
        const QMetaEnum& members = target.Detail->Enum;
        for (int i = 0; i < members.keyCount(); ++i)
            if (SameText(members.key(i), name))
                return members.value(i);
    }
    int64_t number = 0;
    if (TryStrToInt64(name, number))
        return number;
    throw EPropertyConvertError("Invalid property value " + name + " for " + target.Info->Name);
}

std::string SetText(const Target& target, int64_t bits, bool brackets)
{
    std::string text;
    const QMetaEnum& members = target.Detail->Enum;
    for (int i = 0; i < members.keyCount(); ++i) {
        const int64_t bit = members.value(i);
        // A member of value 0 would match any bits, so it is left out. A member of several bits
        // needs all of them: with members 1, 2 and 3, bits 3 list all three and bits 1 only the
        // first. Bits without a member do not show in the text.
        if (bit != 0 && (bits & bit) == bit) {
            if (!text.empty())
                text += ',';
            text += members.key(i);
        }
    }
    return brackets ? "[" + text + "]" : text;
}

// Takes "[fsBold, fsItalic]" apart into two names and joins their values with or. Empty text and
// "[]" both give 0. Unlike ParseEnum, it accepts names only, no numbers.
int64_t ParseSet(const Target& target, std::string_view text)
{
    const std::string whole = Trim(text);
    const auto invalid = [&](const std::string& what) {
        return EPropertyConvertError("Invalid property value " + what + " for " + target.Info->Name);
    };
    std::string members = whole;
    if (!members.empty() && members.front() == '[') {
        // A lone "[" fails here, since its last character is not "]". Past this test the text has
        // at least two characters, so size() - 2 cannot wrap around.
        if (members.back() != ']')
            throw invalid(whole);
        members = Trim(std::string_view(members).substr(1, members.size() - 2));
    }
    int64_t bits = 0;
    if (members.empty())
        return bits;
    size_t pos = 0;
    // The <= makes a trailing comma an error: for "a," the size is 2 and pos becomes 2, so another
    // pass runs and finds an empty name. For "a" pos becomes 2 with a size of 1, and the loop
    // ends.
    while (pos <= members.size()) {
        size_t comma = members.find(',', pos);
        if (comma == std::string::npos)
            comma = members.size();
        const std::string name = Trim(std::string_view(members).substr(pos, comma - pos));
        pos = comma + 1;
        const QMetaEnum& enumeration = target.Detail->Enum;
        int found = -1;
        for (int i = 0; i < enumeration.keyCount() && found < 0 && !name.empty(); ++i)
            if (SameText(enumeration.key(i), name))
                found = i;
        // An empty name would say nothing in the message, so the whole text is quoted in its
        // place.
        if (found < 0)
            throw invalid(name.empty() ? whole : name);
        bits |= enumeration.value(found);
    }
    return bits;
}

// Identifiers of the property's type come first, then a plain number, then the "$" form. A type
// without registered identifiers goes straight to the numbers.
int64_t ParseInteger(const Target& target, std::string_view text)
{
    const std::string trimmed = Trim(text);
    if (const TIdentToInt* map = FindIdentToInt(target.Info->TypeName))
        if (auto value = (*map)(trimmed))
            return *value;
    int64_t number = 0;
    if (TryStrToInt64(trimmed, number))
        return number;
    // Seventeen characters are the "$" and 16 hexadecimal digits, which just fill 64 bits, so
    // stoull cannot overflow. "$FF" gives 255, and sixteen F digits give -1 after the cast.
    if (trimmed.size() > 1 && trimmed.front() == '$' && trimmed.size() <= 17
        && trimmed.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos)
        return static_cast<int64_t>(std::stoull(trimmed.substr(1), nullptr, 16));
    throw EPropertyConvertError("'" + trimmed + "' is not a valid value for " + target.Info->Name);
}

struct IntegerConsts {
    TIdentToInt IdentToInt;
    TIntToIdent IntToIdent;
};

// Names that CompareText finds equal count as one key, so type names are found regardless of case.
struct NameOrder {
    bool operator()(const std::string& a, const std::string& b) const { return CompareText(a, b) < 0; }
};

// Being local to the function, the table is built on first use, so a static initialiser in another
// file can register its type whatever the order of initialisation. Map nodes do not move, so
// pointers to the entries survive later registrations.
std::map<std::string, IntegerConsts, NameOrder>& IntegerConstMaps()
{
    static std::map<std::string, IntegerConsts, NameOrder> maps = {
        {"TColor", {[](std::string_view ident) { return IdentToColor(ident); },
                    [](int value) { return ColorToIdent(value); }}},
        {"TFontCharset", {[](std::string_view ident) { return IdentToCharset(ident); },
                          [](int value) { return CharsetToIdent(value); }}},
        {"TCursor", {[](std::string_view ident) { return IdentToCursor(ident); },
                     [](int value) { return CursorToIdent(value); }}},
    };
    return maps;
}

// Climbs from the holder through its parents and asks each TComponent on the way, so the nearest
// match wins. Parents that are no TComponent are passed over. Null means that no level knew the
// name.
QObject* FindComponentFor(const QObject* holder, std::string_view name)
{
    for (const QObject* at = holder; at; at = at->parent())
        if (const auto* component = qobject_cast<const TComponent*>(at)) {
            if (TComponent* found = component->FindComponent(name))
                return found;
            // FindComponent searches what a component owns, so a root that has no owner must be
            // compared by its own name.
            if (!component->Owner() && SameText(component->Name(), name))
                return const_cast<TComponent*>(component);
        }
    return nullptr;
}

} // namespace

std::string TypeKindName(TTypeKind kind)
{
    // Indexed by the enumerator's value, so the order must stay that of TTypeKind, and kind must
    // be one of its enumerators.
    static const char* const names[] = {"tkUnknown", "tkInteger", "tkChar", "tkEnumeration", "tkFloat",
                                        "tkString", "tkSet", "tkClass", "tkMethod", "tkWChar",
                                        "tkLString", "tkWString", "tkVariant", "tkArray", "tkRecord",
                                        "tkInterface", "tkInt64", "tkDynArray"};
    return names[kind];
}

const std::vector<TPropInfo>& GetPropInfos(const QMetaObject* meta)
{
    return PropsOf(meta).Infos;
}

// An empty Target carries a null Info, which is returned as it is. Otherwise the pointer leads
// into the cache of PropsOf and the caller must not free it.
const TPropInfo* GetPropInfo(const QObject* object, std::string_view path)
{
    return Resolve(object, path).Info;
}

bool IsPublishedProp(const QObject* object, std::string_view path)
{
    return GetPropInfo(object, path) != nullptr;
}

TTypeKind PropType(const QObject* object, std::string_view path)
{
    const TPropInfo* info = GetPropInfo(object, path);
    return info ? info->Kind : tkUnknown;
}

// A result of 0 can mean an absent property as well as a stored 0; IsPublishedProp tells them
// apart.
int64_t GetOrdProp(const QObject* object, std::string_view path)
{
    const Target target = Resolve(object, path);
    if (!target)
        return 0;
    if (!IsOrdinal(target.Info->Kind))
        WrongKind(target, "an ordinal");
    return ReadOrdinal(target);
}

void SetOrdProp(QObject* object, std::string_view path, int64_t value)
{
    const Target target = Resolve(object, path);
    if (!target)
        return;
    if (!IsOrdinal(target.Info->Kind))
        WrongKind(target, "an ordinal");
    WriteOrdinal(target, value);
}

double GetFloatProp(const QObject* object, std::string_view path)
{
    const Target target = Resolve(object, path);
    if (!target)
        return 0;
    if (target.Info->Kind != tkFloat)
        WrongKind(target, "a float");
    return target.Property().read(target.Holder).toDouble();
}

void SetFloatProp(QObject* object, std::string_view path, double value)
{
    const Target target = Resolve(object, path);
    if (!target)
        return;
    if (target.Info->Kind != tkFloat)
        WrongKind(target, "a float");
    QVariant variant(value);
    // Turns the double into a float for a Single property, so that Write passes on the property's
    // own type.
    variant.convert(target.Detail->Type);
    Write(target, variant);
}

std::string GetStrProp(const QObject* object, std::string_view path)
{
    const Target target = Resolve(object, path);
    if (!target)
        return {};
    if (target.Info->Kind != tkLString)
        WrongKind(target, "a string");
    const QVariant value = target.Property().read(target.Holder);
    // Both string types have the kind tkLString, so the actual type decides here: QString is
    // converted to UTF-8, std::string is taken as it is.
    if (target.Detail->Type.id() == QMetaType::QString)
        return value.toString().toStdString();
    return value.value<std::string>();
}

void SetStrProp(QObject* object, std::string_view path, const std::string& value)
{
    const Target target = Resolve(object, path);
    if (!target)
        return;
    if (target.Info->Kind != tkLString)
        WrongKind(target, "a string");
    if (target.Detail->Type.id() == QMetaType::QString)
        Write(target, QVariant(QString::fromStdString(value)));
    else
        Write(target, QVariant(target.Detail->Type, &value));
}

std::string GetEnumProp(const QObject* object, std::string_view path)
{
    const Target target = Resolve(object, path);
    if (!target)
        return {};
    if (target.Info->Kind != tkEnumeration)
        WrongKind(target, "an enumeration");
    const int64_t ordinal = ReadOrdinal(target);
    // Boolean has no QMetaEnum to ask, so its two names are given here, matching those that
    // ParseEnum accepts.
    if (target.Detail->Type.id() == QMetaType::Bool)
        return ordinal ? "True" : "False";
    const char* name = OrdinalName(target, ordinal);
    return name ? name : IntToStr(ordinal);
}

void SetEnumProp(QObject* object, std::string_view path, std::string_view value)
{
    const Target target = Resolve(object, path);
    if (!target)
        return;
    if (target.Info->Kind != tkEnumeration)
        WrongKind(target, "an enumeration");
    WriteOrdinal(target, ParseEnum(target, value));
}

std::string GetSetProp(const QObject* object, std::string_view path, bool brackets)
{
    const Target target = Resolve(object, path);
    if (!target)
        return {};
    if (target.Info->Kind != tkSet)
        WrongKind(target, "a set");
    return SetText(target, ReadOrdinal(target), brackets);
}

void SetSetProp(QObject* object, std::string_view path, std::string_view value)
{
    const Target target = Resolve(object, path);
    if (!target)
        return;
    if (target.Info->Kind != tkSet)
        WrongKind(target, "a set");
    WriteOrdinal(target, ParseSet(target, value));
}

QObject* GetObjectProp(const QObject* object, std::string_view path)
{
    const Target target = Resolve(object, path);
    if (!target)
        return nullptr;
    if (target.Info->Kind != tkClass)
        WrongKind(target, "an object");
    return ReadObject(target);
}

void SetObjectProp(QObject* object, std::string_view path, QObject* value)
{
    const Target target = Resolve(object, path);
    if (!target)
        return;
    if (target.Info->Kind != tkClass)
        WrongKind(target, "an object");
    // Null skips the check and clears the property. The class must be tested here, because the
    // variant below takes the raw pointer under the property's type without looking at the object.
    const QMetaObject* wanted = target.Detail->Type.metaObject();
    if (value && wanted && !value->metaObject()->inherits(wanted))
        throw EPropertyError("Property " + target.Info->Name + " cannot hold a " + ClassName(value));
    Write(target, QVariant(target.Detail->Type, &value));
}

TMethod GetMethodProp(const QObject* object, std::string_view path)
{
    const Target target = Resolve(object, path);
    if (!target)
        return {};
    if (target.Info->Kind != tkMethod)
        WrongKind(target, "an event");
    const QVariant value = target.Property().read(target.Holder);
    // Event is not null here, since Classify gives the kind tkMethod only after it has found the
    // operations.
    return target.Detail->Event->Get(value.constData());
}

void SetMethodProp(QObject* object, std::string_view path, const TMethod& value)
{
    const Target target = Resolve(object, path);
    if (!target)
        return;
    if (target.Info->Kind != tkMethod)
        WrongKind(target, "an event");
    // Starts from an empty event of the property's own type, which that type's operations fill
    // from the TMethod before it is written like any other value.
    QVariant event(target.Detail->Type);
    target.Detail->Event->Set(event.data(), value);
    Write(target, event);
}

// Kinds with a getter of their own are handed on with the original object and path and are
// resolved again there. The result is empty for an absent property, but a kind without a text form
// raises EPropertyError.
std::string GetPropValue(const QObject* object, std::string_view path)
{
    const Target target = Resolve(object, path);
    if (!target)
        return {};
    switch (target.Info->Kind) {
    case tkInteger:
    case tkInt64: {
        const int64_t value = ReadOrdinal(target);
        if (const TIntToIdent* map = FindIntToIdent(target.Info->TypeName))
            if (auto ident = (*map)(static_cast<int>(value)))
                return *ident;
        return IntToStr(value);
    }
    case tkChar: {
        const char c = static_cast<char>(ReadOrdinal(target));
        // The zero character reads as empty text, the counterpart of SetPropValue, which writes 0
        // for an empty text.
        return c ? std::string(1, c) : std::string();
    }
    case tkEnumeration:
        return GetEnumProp(object, path);
    case tkSet:
        return GetSetProp(object, path);
    case tkFloat:
        return FloatToStr(GetFloatProp(object, path));
    case tkLString:
        return GetStrProp(object, path);
    case tkClass: {
        // The cast gives null both for an empty reference and for an object that is no TComponent,
        // so both read as empty text.
        const auto* component = qobject_cast<const TComponent*>(ReadObject(target));
        return component ? component->Name() : std::string();
    }
    case tkMethod:
        return GetMethodProp(object, path).Code;
    default:
        WrongKind(target, "readable as text");
    }
}

// The text is converted in full before the property is written, so one that does not fit raises an
// exception and leaves the old value in place.
void SetPropValue(QObject* object, std::string_view path, std::string_view value)
{
    const Target target = Resolve(object, path);
    if (!target)
        return;
    switch (target.Info->Kind) {
    case tkInteger:
    case tkInt64:
        WriteOrdinal(target, ParseInteger(target, value));
        return;
    case tkChar:
        if (value.size() > 1)
            throw EPropertyConvertError("'" + std::string(value) + "' is not a character for " + target.Info->Name);
        WriteOrdinal(target, value.empty() ? 0 : static_cast<unsigned char>(value.front()));
        return;
    case tkEnumeration:
        WriteOrdinal(target, ParseEnum(target, value));
        return;
    case tkSet:
        WriteOrdinal(target, ParseSet(target, value));
        return;
    case tkFloat: {
        double number = 0;
        if (!TryStrToFloat(value, number))
            throw EPropertyConvertError("'" + Trim(value) + "' is not a valid value for " + target.Info->Name);
        SetFloatProp(object, path, number);
        return;
    }
    case tkLString:
        SetStrProp(object, path, std::string(value));
        return;
    case tkClass: {
        const std::string name = Trim(value);
        // The search starts at the holder, not at object, so for a dotted path it begins at the
        // inner object and climbs from there. Empty text skips the search and clears the
        // reference.
        QObject* found = name.empty() ? nullptr : FindComponentFor(target.Holder, name);
        if (!name.empty() && !found)
            throw EPropertyConvertError("Component " + name + " not found for " + target.Info->Name);
        SetObjectProp(object, path, found);
        return;
    }
    // Events end here too, although GetPropValue can show their method name; SetMethodProp is the
    // way to write them.
    default:
        WrongKind(target, "writable as text");
    }
}

void RegisterIntegerConsts(const std::string& typeName, TIdentToInt identToInt, TIntToIdent intToIdent)
{
    // Registering a name again replaces both functions in the existing entry, built-in types
    // included, so pointers obtained earlier then lead to the new ones.
    IntegerConstMaps()[typeName] = {std::move(identToInt), std::move(intToIdent)};
}

// Null means that the type has no identifiers, and ParseInteger then accepts numbers only. The
// pointer leads into the shared table and stays its property.
const TIdentToInt* FindIdentToInt(std::string_view typeName)
{
    auto& maps = IntegerConstMaps();
    const auto found = maps.find(std::string(typeName));
    return found == maps.end() ? nullptr : &found->second.IdentToInt;
}

const TIntToIdent* FindIntToIdent(std::string_view typeName)
{
    auto& maps = IntegerConstMaps();
    const auto found = maps.find(std::string(typeName));
    return found == maps.end() ? nullptr : &found->second.IntToIdent;
}

} // namespace kv
