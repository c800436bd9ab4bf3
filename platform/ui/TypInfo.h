#pragma once
// Published properties by name, as the platform's run-time type information offers them, on top
// of Qt's meta-objects: property kinds and type names as the platform spells them, identifier
// maps for integer types, set and enumeration texts, and generic reads and writes as text,
// ordinal, float, object and event.
//
// Every function takes a property name (compared ignoring case) or a dotted path through object
// properties ("Font.Name"). An absent property, or a path through an absent or empty object,
// reads as empty, 0, no object or no handler and ignores writes. A property of another kind
// than the function handles raises EPropertyError; a text that does not fit the property raises
// EPropertyConvertError.
//
// Type names: Qt's own type names are mapped ("int" -> "Integer", "bool" -> "Boolean",
// std::string -> "String", "kv::TFont*" -> "TFont"); an alias that Qt cannot see (TColor is an
// int) is named by the class: Q_CLASSINFO("Color", "TColor"). Properties marked DESIGNABLE false
// are form fields, not published properties.
#include "platform/ui/Events.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

/// A property that cannot be read or written the way asked.
class EPropertyError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EPropertyError"; }
};

/// A text that is no valid value of the property.
class EPropertyConvertError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EPropertyConvertError"; }
};

enum TTypeKind {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray,
};

/// The kind's name ("tkInteger").
std::string TypeKindName(TTypeKind kind);

struct TPropInfo {
    std::string Name;
    TTypeKind Kind = tkUnknown;
    /// The platform's type name: "Integer", "Boolean", "String", "TColor", "TFont", "TFontStyles".
    std::string TypeName;
    /// The Qt meta-object's property index.
    int Index = -1;
};

/// The published properties of a class, in declaration order, base classes first.
const std::vector<TPropInfo>& GetPropInfos(const QMetaObject* meta);
/// The property's info in the object that holds it (the last object of a dotted path), or
/// nullptr when absent.
const TPropInfo* GetPropInfo(const QObject* object, std::string_view path);
bool IsPublishedProp(const QObject* object, std::string_view path);
/// tkUnknown when absent.
TTypeKind PropType(const QObject* object, std::string_view path);

/// Integers, characters, enumerations (Boolean 0/1), sets (the flag bits).
int64_t GetOrdProp(const QObject* object, std::string_view path);
void SetOrdProp(QObject* object, std::string_view path, int64_t value);
double GetFloatProp(const QObject* object, std::string_view path);
void SetFloatProp(QObject* object, std::string_view path, double value);
/// String properties (UTF-8).
std::string GetStrProp(const QObject* object, std::string_view path);
void SetStrProp(QObject* object, std::string_view path, const std::string& value);
/// An enumeration's member name ("taCenter", "True"); writing takes a name (ignoring case) or
/// an ordinal number.
std::string GetEnumProp(const QObject* object, std::string_view path);
void SetEnumProp(QObject* object, std::string_view path, std::string_view value);
/// A set's text: "[fsBold,fsItalic]" (without brackets when brackets is false); writing takes
/// the members with or without brackets, separated by commas, blanks allowed.
std::string GetSetProp(const QObject* object, std::string_view path, bool brackets = true);
void SetSetProp(QObject* object, std::string_view path, std::string_view value);
QObject* GetObjectProp(const QObject* object, std::string_view path);
/// Raises EPropertyError when the object is not of the property's class.
void SetObjectProp(QObject* object, std::string_view path, QObject* value);
TMethod GetMethodProp(const QObject* object, std::string_view path);
/// A method bound to another event type, or given by object and name, is bound again by name
/// (raising EMethodNotFound when the object has no fitting method).
void SetMethodProp(QObject* object, std::string_view path, const TMethod& value);

/// Any property as text: numbers in decimal (an integer type with identifiers gives the
/// identifier when there is one), enumerations and sets by name, Boolean "True"/"False",
/// objects by component name, events by method name.
std::string GetPropValue(const QObject* object, std::string_view path);
/// Writes a text to any property but an event: integers take an identifier of their type or a
/// number (decimal or "$" hexadecimal), enumerations and sets their texts (trimmed), floats a
/// number, objects the name of a component of the holder's owner (empty for none).
void SetPropValue(QObject* object, std::string_view path, std::string_view value);

/// Identifier maps of integer types ("clRed" for TColor), found by the type name.
using TIdentToInt = std::function<std::optional<int>(std::string_view ident)>;
using TIntToIdent = std::function<std::optional<std::string>(int value)>;
/// Registers the maps of an integer type; TColor, TFontCharset and TCursor are built in.
void RegisterIntegerConsts(const std::string& typeName, TIdentToInt identToInt, TIntToIdent intToIdent);
const TIdentToInt* FindIdentToInt(std::string_view typeName);
const TIntToIdent* FindIntToIdent(std::string_view typeName);

} // namespace kv
