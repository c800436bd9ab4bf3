// Published properties by name: kinds and type names, reads and writes of every kind as text
// and as values, dotted paths, identifier maps, sets, absent properties.
#include "Samples.h"

#include "platform/ui/TypInfo.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;
using kvtest::TSample;
using kvtest::TSampleHandler;

TEST(TypInfo, KindsAndTypeNamesAsThePlatformSpellsThem)
{
    TSample sample(nullptr);
    const struct {
        const char* property;
        TTypeKind kind;
        const char* typeName;
    } rows[] = {
        {"Width", tkInteger, "Integer"},       {"Color", tkInteger, "TColor"},
        {"Cursor", tkInteger, "TCursor"},      {"Caption", tkLString, "String"},
        {"Checked", tkEnumeration, "Boolean"}, {"Accel", tkChar, "Char"},
        {"Ratio", tkFloat, "Double"},          {"Big", tkInt64, "Int64"},
        {"Alignment", tkEnumeration, "TAlignment"}, {"Font", tkClass, "TFont"},
        {"Items", tkClass, "TStrings"},        {"Buddy", tkClass, "TSample"},
        {"OnClick", tkMethod, "TNotifyEvent"}, {"OnKeyDown", tkMethod, "TKeyEvent"},
        {"Font.Style", tkSet, "TFontStyles"},  {"Font.Charset", tkInteger, "TFontCharset"},
        {"Font.Pitch", tkEnumeration, "TFontPitch"}, {"Name", tkLString, "String"},
    };
    // The dotted names go through the Font object to its own properties. The sample stores Color
    // and Cursor as integers, yet they must report the type names given for them in the class
    // info.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.property);
        const TPropInfo* info = GetPropInfo(&sample, row.property);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Kind, row.kind) << TypeKindName(info->Kind);
        EXPECT_EQ(info->TypeName, row.typeName);
    }
}

TEST(TypInfo, NamesCompareIgnoringCaseAndObjectNameIsNotPublished)
{
    TSample sample(nullptr);
    EXPECT_TRUE(IsPublishedProp(&sample, "caption"));
    EXPECT_TRUE(IsPublishedProp(&sample, "FONT.NAME"));
    EXPECT_FALSE(IsPublishedProp(&sample, "objectName"));
    EXPECT_FALSE(IsPublishedProp(&sample, "ImeName"));
    // The lookup ignores case but hands back the name as it was declared.
    EXPECT_EQ(GetPropInfo(&sample, "caption")->Name, "Caption");
}

TEST(TypInfo, TextRoundTripsOverEveryKind)
{
    // Buddy is written by component name, which is resolved among the components of the sample's
    // owner. The handler therefore owns the buddy and takes the sample in as well.
    TSampleHandler handler;
    TSample sample(nullptr);
    auto* buddy = new TSample(&handler);
    buddy->SetName("edBuddy");
    handler.InsertComponent(&sample);
    // The text read may differ from the text written: "$10" comes back as 16, 255 as clRed because
    // that colour has a name, and $00123456 as its decimal value because it has none.
    const struct {
        const char* property;
        const char* written;
        const char* read;
    } rows[] = {
        {"Width", " 120", "120"},
        {"Width", "$10", "16"},
        {"Color", "clRed", "clRed"},
        {"Color", "CLBTNFACE", "clBtnFace"},
        {"Color", "255", "clRed"},
        {"Color", "$00123456", "1193046"},
        {"Cursor", "crHourGlass", "crHourGlass"},
        {"Cursor", "-21", "crHandPoint"},
        {"Font.Charset", "GB2312_CHARSET", "GB2312_CHARSET"},
        {"Font.Charset", "136", "CHINESEBIG5_CHARSET"},
        {"Font.Charset", "DEFAULT_CHARSET", "DEFAULT_CHARSET"},
        {"Font.Charset", "ANSI_CHARSET", "ANSI_CHARSET"},
        {"Caption", "报表 'x'", "报表 'x'"},
        {"Checked", "true", "True"},
        {"Checked", "False", "False"},
        {"Accel", "K", "K"},
        {"Ratio", "2.5", "2.5"},
        {"Big", "9000000000", "9000000000"},
        {"Alignment", " taCenter ", "taCenter"},
        {"Alignment", "1", "taRightJustify"},
        {"Font.Style", "[fsBold, fsItalic]", "[fsBold,fsItalic]"},
        {"Font.Style", "fsUnderline", "[fsUnderline]"},
        {"Font.Style", "[]", "[]"},
        {"Font.Name", "宋体", "宋体"},
        {"Buddy", "edBuddy", "edBuddy"},
        {"Buddy", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.property) + " = " + row.written);
        // The rows share one sample and run in order, so a later row overwrites what an earlier
        // one left.
        SetPropValue(&sample, row.property, row.written);
        EXPECT_EQ(GetPropValue(&sample, row.property), row.read);
    }
    // Takes the local sample out of its owner before either of them is destroyed.
    handler.RemoveComponent(&sample);
}

TEST(TypInfo, BadTextsRaiseAndLeaveTheValue)
{
    TSample sample(nullptr);
    // A value other than the default shows that a refused write did not reset it.
    sample.Width = 7;
    const struct {
        const char* property;
        const char* written;
    } rows[] = {
        {"Width", "seven"},         {"Width", "clRed"}, // no identifiers for a plain integer
        {"Color", "clNoSuchColour"}, {"Alignment", "taMiddle"},
        {"Font.Style", "[fsBold,fsHeavy]"}, {"Font.Style", "[fsBold"},
        {"Checked", "maybe"},        {"Ratio", "1.2.3"},
        {"Accel", "ab"},             {"Buddy", "edNobody"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.property) + " = " + row.written);
        // An unknown name inside a set and a missing bracket raise too, and the style must then
        // stay empty rather than take the part that was valid.
        EXPECT_THROW(SetPropValue(&sample, row.property, row.written), EPropertyConvertError);
    }
    EXPECT_EQ(sample.Width, 7);
    EXPECT_TRUE(sample.Font()->Style() == TFontStyles());
}

TEST(TypInfo, AbsentPropertiesReadEmptyAndIgnoreWrites)
{
    TSample sample(nullptr);
    // Buddy.Caption counts as absent because Buddy is null here, so the path ends before it
    // reaches an object.
    for (const char* path : {"ImeName", "Font.NoSuch", "Buddy.Caption", "NoSuch.Caption", ""}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(IsPublishedProp(&sample, path));
        EXPECT_EQ(PropType(&sample, path), tkUnknown);
        EXPECT_EQ(GetPropValue(&sample, path), "");
        EXPECT_EQ(GetOrdProp(&sample, path), 0);
        EXPECT_EQ(GetStrProp(&sample, path), "");
        EXPECT_EQ(GetObjectProp(&sample, path), nullptr);
        EXPECT_FALSE(GetMethodProp(&sample, path).Assigned());
        // These writes must pass without an exception, whatever kind of value they carry.
        SetPropValue(&sample, path, "x");
        SetOrdProp(&sample, path, 3);
        SetStrProp(&sample, path, "x");
        SetMethodProp(&sample, path, TMethod());
    }
    EXPECT_EQ(GetOrdProp(nullptr, "Width"), 0);
}

TEST(TypInfo, TypedAccessorsCheckTheKind)
{
    TSample sample(nullptr);
    SetOrdProp(&sample, "Color", clRed);
    EXPECT_EQ(sample.Color, clRed);
    SetOrdProp(&sample, "Checked", 1);
    EXPECT_TRUE(sample.Checked);
    // A set travels as its bits: fsBold is 1 and fsStrikeOut is 8, so the ordinal reads 9. The
    // false argument asks for the names without brackets.
    SetOrdProp(&sample, "Font.Style", fsBold | fsStrikeOut);
    EXPECT_EQ(GetSetProp(&sample, "Font.Style", false), "fsBold,fsStrikeOut");
    EXPECT_EQ(GetOrdProp(&sample, "Font.Style"), 9);
    SetEnumProp(&sample, "Alignment", "TACENTER");
    EXPECT_EQ(sample.Alignment, kvtest::taCenter);
    SetFloatProp(&sample, "Ratio", 0.25);
    EXPECT_DOUBLE_EQ(GetFloatProp(&sample, "Ratio"), 0.25);
    EXPECT_EQ(GetObjectProp(&sample, "Font"), sample.Font());

    // A typed accessor does not convert: asking for a number from a text property, or writing text
    // to a number, raises. Count raises because it has no setter.
    EXPECT_THROW(GetOrdProp(&sample, "Caption"), EPropertyError);
    EXPECT_THROW(SetStrProp(&sample, "Width", "1"), EPropertyError);
    EXPECT_THROW(GetMethodProp(&sample, "Width"), EPropertyError);
    EXPECT_THROW(SetOrdProp(&sample, "Count", 4), EPropertyError);
    TFont notASample;
    // The property is declared as a TSample pointer, so an object of another class must be refused
    // before it is stored.
    EXPECT_THROW(SetObjectProp(&sample, "Buddy", &notASample), EPropertyError);
}

TEST(TypInfo, EventsReadAndWrittenByPropertyName)
{
    TSampleHandler handler;
    TSample sample(nullptr);
    // The method is given as an object and a method name and is resolved through the handler's
    // meta-object.
    SetMethodProp(&sample, "OnClick", TMethod(&handler, "SampleClick"));
    sample.OnClick(&sample);
    ASSERT_EQ(handler.Calls.size(), 1u);

    // The usual way to silence an event for a while: keep the method, clear it, and put the same
    // one back.
    const TMethod saved = GetMethodProp(&sample, "OnClick");
    EXPECT_EQ(saved.Data, &handler);
    EXPECT_EQ(saved.Code, "SampleClick");
    EXPECT_EQ(GetPropValue(&sample, "OnClick"), "SampleClick");
    SetMethodProp(&sample, "OnClick", TMethod());
    EXPECT_FALSE(sample.OnClick);
    SetMethodProp(&sample, "OnClick", saved);
    EXPECT_EQ(sample.OnClick, saved);
    // SampleClick exists, but its parameters do not fit a key event, so it does not count as
    // found.
    EXPECT_THROW(SetMethodProp(&sample, "OnKeyDown", saved), EMethodNotFound);
}

TEST(TypInfo, PropertyListKeepsDeclarationOrderAndSkipsFields)
{
    // Base properties come first, so Name and Tag stand before the sample's own Width.
    const auto& infos = GetPropInfos(&TSample::staticMetaObject);
    ASSERT_GE(infos.size(), 3u);
    EXPECT_EQ(infos[0].Name, "Name");
    EXPECT_EQ(infos[1].Name, "Tag");
    EXPECT_EQ(infos[2].Name, "Width");
}

TEST(TypInfo, RegisteredIdentifierMapsServeTheirTypeName)
{
    // One function for each direction, both answering nullopt for what they do not know. The
    // registration belongs to the type name and not to an object, so this name must not clash with
    // a real type.
    RegisterIntegerConsts(
        "TSampleUnits", [](std::string_view ident) -> std::optional<int> {
            return ident == "suTwo" ? std::optional<int>(2) : std::nullopt;
        },
        [](int value) -> std::optional<std::string> { return value == 2 ? std::optional<std::string>("suTwo") : std::nullopt; });
    // Type names are looked up without regard to case, and an unregistered name gives a null
    // pointer, which must be checked before the call.
    ASSERT_NE(FindIdentToInt("tsampleunits"), nullptr);
    EXPECT_EQ((*FindIdentToInt("TSampleUnits"))("suTwo"), 2);
    EXPECT_EQ((*FindIntToIdent("TColor"))(clWindow), "clWindow");
    EXPECT_EQ(FindIdentToInt("TNoSuchType"), nullptr);
}

TEST(TypInfo, PropertyDeclaredAgainInADescendantReplacesTheBaseOne)
{
    kvtest::TRedeclared sample(nullptr);
    SetStrProp(&sample, "Caption", "x");
    // The brackets prove that the write went through the setter of the descendant.
    EXPECT_EQ(GetStrProp(&sample, "caption"), "[x]");
    const auto& infos = GetPropInfos(sample.metaObject());
    EXPECT_EQ(std::count_if(infos.begin(), infos.end(), [](const TPropInfo& info) { return info.Name == "Caption"; }), 1);
    // Name, Tag, Width, Color and Cursor take 0 to 4, so the replaced entry keeps position 5.
    EXPECT_EQ(infos[5].Name, "Caption"); // where the base declared it
}

TEST(TypInfo, ErrorsOfASetterReachTheCaller)
{
    TSample owner(nullptr);
    auto* first = new TSample(&owner);
    auto* second = new TSample(&owner);
    SetPropValue(first, "Name", "edFirst");
    EXPECT_EQ(first->Name(), "edFirst");
    // Names are unique within an owner and compared without case. The setter's exception has to
    // pass through the property call unchanged, and the second component stays without a name.
    EXPECT_THROW(SetPropValue(second, "Name", "EDFIRST"), EComponentError);
    EXPECT_EQ(second->Name(), "");
}
