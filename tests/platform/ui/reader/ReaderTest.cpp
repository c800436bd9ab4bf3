// The form reader on a base form and a descendant: components, fields, parents, properties of
// every kind, events, references, Loaded, and the errors that name file, line and name.
#include "SampleForms.h"

#include "platform/ui/FormReader.h"
#include "platform/ui/TypInfo.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

using namespace kv;
using namespace kvreader;

namespace {

// Each case starts with the widget class registered and an empty log. The root forms need no
// registration, because the tests construct them and hand them to the reader.
class FormReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reader creates components from the class name in the description. Without this,
        // "object btnOk: TWidget" would fail like the TNoSuchWidget case below, with "Class ...
        // not found".
        RegisterClass<TWidget>();
        // The log is one static list for the whole program, and one test compares it in full, so
        // entries of an earlier test would break that comparison.
        Log().clear();
    }
};

// A base level with the same component and handler names as the fields and methods of
// TSampleBaseForm, used where a test must feed the levels to the reader itself.
const char* const kBase = R"(object frmBase: TSampleBaseForm
  object pnlTop: TWidget
    object btnOk: TWidget
      OnClick = btnOkClick
    end
  end
end
)";

} // namespace

TEST_F(FormReaderTest, BaseDescriptionCreatesComponentsFieldsAndEvents)
{
    // Fields start as null, Caption as empty and Left as 0, so the values checked below can only
    // have come from the reading.
    TSampleBaseForm form(nullptr);
    ASSERT_TRUE(ReadComponentResources(&form));
    EXPECT_EQ(form.Name(), "frmSampleBase");
    // Asserted, since the next lines index the components.
    ASSERT_EQ(form.ComponentCount(), 2);
    // Components are listed in order of creation, so a container comes before what stands inside
    // it.
    EXPECT_EQ(form.Components(0)->Name(), "pnlTop");
    EXPECT_EQ(form.Components(1)->Name(), "btnOk");
    // The field is filled because its property carries the component's name. The assertion guards
    // the dereferences below.
    ASSERT_NE(form.btnOk, nullptr);
    EXPECT_EQ(form.btnOk, form.FindComponent("btnOk"));
    EXPECT_EQ(form.pnlTop->Parent, &form);
    // Parent and owner differ: btnOk sits inside pnlTop, yet the form owns it, which is why
    // FindComponent on the form finds it.
    EXPECT_EQ(form.btnOk->Parent, form.pnlTop);
    EXPECT_EQ(form.btnOk->Owner(), &form);
    EXPECT_EQ(form.Caption, "基础窗体");
    EXPECT_EQ(form.Color, clBtnFace);
    EXPECT_EQ(form.Font()->Charset(), GB2312_CHARSET);
    EXPECT_EQ(form.Font()->Height(), -13);
    EXPECT_EQ(form.Font()->Name(), "宋体");
    EXPECT_EQ(form.pnlTop->Align, alTop);
    EXPECT_EQ(form.btnOk->Left, 16);
    // Calling the event directly shows that it was bound to this form's btnOkClick, which logs the
    // name of the sender it gets.
    form.btnOk->OnClick(form.btnOk);
    EXPECT_EQ(Log().back(), "btnOkClick btnOk");
}

TEST_F(FormReaderTest, DescendantChangesAndAddsComponentsAfterTheBase)
{
    TSampleChildForm form(nullptr);
    ASSERT_TRUE(ReadComponentResources(&form));
    EXPECT_EQ(form.Name(), "frmSampleChild");
    // Two components from the base level and one from the descendant's own.
    ASSERT_EQ(form.ComponentCount(), 3);
    // The base level is read first, so an added component comes after the inherited ones.
    EXPECT_EQ(form.Components(2), form.edName);
    ASSERT_NE(form.edName, nullptr);
    EXPECT_EQ(form.edName->Parent, form.pnlTop);

    EXPECT_EQ(form.Caption, "成本分析\r\n第二行 '引号' 续");
    EXPECT_EQ(form.Font()->Name(), "宋体"); // from the base
    EXPECT_EQ(form.btnOk->Caption, "查询");
    // Same value as in the base form: the descendant changes the caption of btnOk, and what it
    // leaves alone stays.
    EXPECT_EQ(form.btnOk->Left, 16);
    EXPECT_EQ(form.btnOk->Accel, 'Q');
    EXPECT_EQ(form.btnOk->FocusControl, form.edName); // named before it was created

    TWidget& ed = *form.edName;
    EXPECT_EQ(ed.Left, -8);
    EXPECT_DOUBLE_EQ(ed.Ratio, 1.5);
    EXPECT_FALSE(ed.Visible);
    EXPECT_EQ(ed.Color, 0x00C0FFFF);
    // GetSetProp follows the dotted path into the font and writes the set as names in brackets,
    // with no blanks after the commas.
    EXPECT_EQ(GetSetProp(&ed, "Font.Style"), "[fsBold,fsItalic]");
    ASSERT_EQ(ed.Items()->Count(), 2);
    EXPECT_EQ(ed.Items()->Strings(0), "甲");
    EXPECT_EQ(ed.Items()->Strings(1), "b c");
    ASSERT_EQ(ed.Panels()->Count(), 2);
    EXPECT_EQ(static_cast<TPanelItem*>(ed.Panels()->Items(0))->Text, "面板");
    EXPECT_EQ(static_cast<TPanelItem*>(ed.Panels()->Items(0))->Width, 120);
    // 50 is also the default of TPanelItem, so the 120 of the first item has not carried over to
    // the second.
    EXPECT_EQ(static_cast<TPanelItem*>(ed.Panels()->Items(1))->Width, 50);
    // The closing zero byte is part of the data, so the length cannot come from a terminator.
    EXPECT_EQ(ed.Glyph()->Data, (std::vector<uint8_t>{0x0A, 0x0B, 0x0C, 0xFF, 0x00}));

    form.btnOk->OnClick(form.btnOk);
    ed.OnClick(&ed);
    // Counted from the end because the log already holds the four "Loaded" lines: with six entries
    // the two clicks are at 4 and 5.
    EXPECT_EQ(Log()[Log().size() - 2], "btnOkClick btnOk");
    EXPECT_EQ(Log().back(), "edNameClick edName");
}

TEST_F(FormReaderTest, LoadedRunsOnceOnEveryComponentAfterAllDescriptions)
{
    TSampleChildForm form(nullptr);
    ReadComponentResources(&form);
    // The whole log is compared, so a second Loaded after the descendant's level would show up as
    // extra entries. The form comes first, then its components in order of creation, and csLoading
    // is still set during each call.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Loaded frmSampleChild while loading", "Loaded pnlTop while loading",
                                               "Loaded btnOk while loading", "Loaded edName while loading"}));
    for (int i = 0; i < form.ComponentCount(); ++i) {
        // SetParentComponent stored this flag, so it tells that csLoading was already set when the
        // component got its parent, not just when Loaded ran.
        EXPECT_TRUE(static_cast<TWidget*>(form.Components(i))->LoadingWhenPlaced);
        // The flag must be gone once reading is over, or later code would still take the component
        // for one being loaded.
        EXPECT_FALSE(form.Components(i)->ComponentState().testFlag(csLoading));
    }
    EXPECT_FALSE(form.ComponentState().testFlag(csLoading));
}

TEST_F(FormReaderTest, ClassWithoutItsOwnDescriptionReadsItsAncestors)
{
    // The levels of the base and the child are read, which gives their three components even
    // though this class adds none.
    TSampleGrandChildForm form(nullptr);
    ASSERT_TRUE(ReadComponentResources(&form));
    EXPECT_EQ(form.ComponentCount(), 3);
    EXPECT_NE(form.edName, nullptr);

    // Neither TWidget nor its ancestors have a description. That is reported by the return value,
    // not by an exception.
    TWidget plain(nullptr);
    EXPECT_FALSE(ReadComponentResources(&plain));
}

TEST_F(FormReaderTest, SecondFormOfAClassUnderOneOwnerGetsANumberedName)
{
    // Names must be unique among the components of one owner. Both forms read the name
    // frmSampleBase, so the one read second gets the suffix _1.
    TWidget owner(nullptr);
    auto* first = new TSampleBaseForm(&owner);
    auto* second = new TSampleBaseForm(&owner);
    ReadComponentResources(first);
    ReadComponentResources(second);
    EXPECT_EQ(first->Name(), "frmSampleBase");
    EXPECT_EQ(second->Name(), "frmSampleBase_1");
}

TEST_F(FormReaderTest, FieldIsClearedWhenItsComponentGoes)
{
    TSampleBaseForm form(nullptr);
    ReadComponentResources(&form);
    // The button is deleted through the very field under test. The form must then null that field,
    // or it would be left pointing at freed memory, and drop the button from its list, which
    // leaves pnlTop.
    delete form.btnOk;
    EXPECT_EQ(form.btnOk, nullptr);
    EXPECT_EQ(form.ComponentCount(), 1);
}

TEST_F(FormReaderTest, NumbersAndStringsInTheirForms)
{
    TSampleBaseForm form(nullptr);
    TFormReader reader(&form);
    // $ marks hexadecimal, so -$10 is -16, and -2.5E2 is -250. A string may be pieced together
    // from quoted parts and # codes: 25104 and 26412 are the decimal code points of the two
    // Chinese characters and 65 is 'A'. The file name given here serves the error messages; the
    // text itself comes from memory.
    reader.Read(R"(object f: TSampleBaseForm
  Left = -$10
  Ratio = -2.5E2
  Caption = #25104#26412'/'#65
  Accel = #9
end)",
                "numbers.dfm");
    // Read takes one description and may be called again for a further level, so Finish marks the
    // end of the last one.
    reader.Finish();
    EXPECT_EQ(form.Left, -16);
    EXPECT_DOUBLE_EQ(form.Ratio, -250);
    EXPECT_EQ(form.Caption, "成本/A");
    EXPECT_EQ(form.Accel, '\t');
}

TEST_F(FormReaderTest, BigMinusHex8000000000000000IsExactOrRefused)
{
    // The magnitude of this value, 2^63, does not fit a positive int64_t. A reader that parses the
    // digits first and negates afterwards has to treat it specially.
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    const struct {
        const char* number;
        // Whether the number is accepted. For refused rows the value below is not looked at.
        bool read;
        int64_t value;
    } rows[] = {
        {"-$8000000000000000", true, lowest},
        {"-9223372036854775808", true, lowest},
        {"$FFFFFFFFFFFFFFFF", true, -1}, // sixteen hexadecimal digits are the bits as they stand
        {"9223372036854775807", true, std::numeric_limits<int64_t>::max()},
        {"-$8000000000000001", false, 0},
        {"-$FFFFFFFFFFFFFFFF", false, 0},
        {"-9223372036854775809", false, 0},
        {"9223372036854775808", false, 0},
        {"18446744073709551616", false, 0},
    };
    // Refused rows lie just outside the range or far enough to wrap: 18446744073709551616 is 2^64,
    // which would come out as 0 in 64 bits. $FFFFFFFFFFFFFFFF is taken as a bit pattern, but with
    // a minus sign the same digits are a magnitude that is too large.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.number);
        TSampleBaseForm form(nullptr);
        TFormReader reader(&form);
        const std::string text = std::string("object f: TSampleBaseForm\n  Big = ") + row.number + "\nend";
        if (row.read) {
            reader.Read(text, "t.dfm");
            EXPECT_EQ(form.Big, row.value);
            continue;
        }
        try {
            reader.Read(text, "t.dfm");
            // ADD_FAILURE lets the loop go on to the next row, where FAIL would leave the test.
            ADD_FAILURE() << "read as " << form.Big;
        } catch (const EReadError& error) {
            EXPECT_EQ(error.Line, 2);
            // The name holds the number as it was written, sign and $ included.
            EXPECT_EQ(error.Name, row.number);
            EXPECT_STREQ(error.what(), "t.dfm(2): Invalid number");
        }
    }
}

namespace {

std::string Repeated(const std::string& part, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += part;
    return text;
}

// The root and `depth` objects each inside the one before, named o1, o2, ... from line 2 on.
std::string NestedObjects(int depth)
{
    std::string text = "object f: TSampleBaseForm\n";
    for (int i = 1; i <= depth; ++i)
        text += "object o" + std::to_string(i) + ": TWidget\n";
    // One "end" for each nested object and one for the root, so a depth of 2 needs three.
    return text + Repeated("end\n", depth + 1);
}

} // namespace

TEST_F(FormReaderTest, NestingOf100000ListsOrCollectionItemsIsRefused)
{
    const struct {
        const char* name;
        std::string text;
        int line;
        const char* faulty;
    } rows[] = {
        {"lists", "object f: TSampleBaseForm\n  Items.Strings = " + Repeated("(", 100000), 2, "("},
        {"collection items", "object f: TSampleBaseForm\n  Panels = " + Repeated("<item Panels = ", 100000), 2, "<"},
        {"objects", NestedObjects(64), 65, "o64"},
        {"lists inside collection items",
         "object f: TSampleBaseForm\n  Panels = " + Repeated("<item Panels = \n(", 40), 34, "("},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TSampleBaseForm form(nullptr);
        TFormReader reader(&form);
        try {
            reader.Read(row.text, "t.dfm");
            ADD_FAILURE() << "no error";
        } catch (const EReadError& error) {
            EXPECT_EQ(error.Line, row.line);
            EXPECT_EQ(error.Name, row.faulty);
            // Building the expected text as std::string makes this compare contents and not
            // pointers.
            EXPECT_EQ(error.what(), "t.dfm(" + std::to_string(row.line) + "): Nesting deeper than 64 levels");
        }
    }

    TSampleBaseForm form(nullptr);
    TFormReader reader(&form);
    // The deepest text that is still accepted: the root and 63 objects make 64 levels.
    reader.Read(NestedObjects(63), "t.dfm");
    reader.Finish();
    ASSERT_EQ(form.ComponentCount(), 63);
    // Components count from 0, so this is o63 standing inside o62.
    EXPECT_EQ(static_cast<TWidget*>(form.Components(62))->Parent, form.Components(61));
}

TEST_F(FormReaderTest, ErrorsNameFileLineAndName)
{
    // The name is often the whole property path, even where the message blames one step of it, as
    // with Caption.Text. Component names ignore case, so B collides with b. With a missing "end"
    // the one present closes b, and the error falls on the last line for the still open f. An
    // unresolved reference keeps the line where it was written, although it can be judged only
    // after later components are known.
    const struct {
        const char* name;
        const char* text;
        int line;
        const char* faulty;
        const char* message;
    } rows[] = {
        {"unknown class", "object f: TSampleBaseForm\n  object x: TNoSuchWidget\n  end\nend", 2, "TNoSuchWidget",
         "t.dfm(2): Class TNoSuchWidget not found"},
        {"unknown property", "object f: TSampleBaseForm\n  Caption = 'a'\n  Captoin = 'b'\nend", 3, "Captoin",
         "t.dfm(3): Property Captoin does not exist"},
        {"unknown nested property", "object f: TSampleBaseForm\n  Font.Nmae = 'x'\nend", 2, "Font.Nmae",
         "t.dfm(2): Property Font.Nmae does not exist"},
        {"path through a non-object", "object f: TSampleBaseForm\n  Caption.Text = 'x'\nend", 2, "Caption.Text",
         "t.dfm(2): Property Caption does not exist"},
        {"unknown method", "object f: TSampleBaseForm\n  OnClick = btnNoClick\nend", 2, "btnNoClick",
         "t.dfm(2): Method btnNoClick for OnClick not found in TSampleBaseForm"},
        {"unknown enumeration member", "object f: TSampleBaseForm\n\n  Align = alMiddle\nend", 3, "Align",
         "t.dfm(3): Error reading Align: Invalid property value alMiddle for Align"},
        {"unknown colour", "object f: TSampleBaseForm\n  Color = clPink\nend", 2, "Color",
         "t.dfm(2): Error reading Color: 'clPink' is not a valid value for Color"},
        {"string for a number", "object f: TSampleBaseForm\n  Left = '1'\nend", 2, "Left",
         "t.dfm(2): Invalid property value for Left"},
        {"unknown set member", "object f: TSampleBaseForm\n  Font.Style = [fsBold, fsWide]\nend", 2, "Font.Style",
         "t.dfm(2): Error reading Font.Style: Invalid property value fsWide for Style"},
        {"missing end", "object f: TSampleBaseForm\n  object b: TWidget\n  Caption = 'x'\nend", 4, "f",
         "t.dfm(4): 'end' expected"},
        {"unterminated string", "object f: TSampleBaseForm\n  Caption = 'abc\nend", 2, "'",
         "t.dfm(2): Unterminated string"},
        {"duplicate component", "object f: TSampleBaseForm\n  object b: TWidget\n  end\n  object B: TWidget\n  end\nend",
         4, "B", "t.dfm(4): A component named B already exists"},
        {"inherited without ancestor", "object f: TSampleBaseForm\n  inherited b: TWidget\n  end\nend", 2, "b",
         "t.dfm(2): Ancestor for 'b' not found"},
        {"unresolved reference", "object f: TSampleBaseForm\n  object b: TWidget\n    FocusControl = edGone\n  end\nend",
         3, "edGone", "t.dfm(3): Component edGone for FocusControl not found"},
        {"wrong root class", "object f: TWidgetX\nend", 1, "TWidgetX", "t.dfm(1): TSampleBaseForm is no TWidgetX"},
        {"binary data nobody reads", "object f: TSampleBaseForm\n  Font.Data = {00}\nend", 2, "Font.Data",
         "t.dfm(2): Property Font.Data does not exist"},
        {"odd binary digits", "object f: TSampleBaseForm\n  Glyph.Data = {\n    0A0}\nend", 3, "{",
         "t.dfm(3): Invalid binary data"},
        {"text after the end", "object f: TSampleBaseForm\nend\nend", 3, "end", "t.dfm(3): Text after the final 'end'"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new form and reader for each row, so nothing that a failed read left behind reaches
        // the next one.
        TSampleBaseForm form(nullptr);
        TFormReader reader(&form);
        try {
            reader.Read(row.text, "t.dfm");
            // Inside the try as well, so a row passes whether its error comes from Read or from
            // Finish.
            reader.Finish();
            ADD_FAILURE() << "no error";
        } catch (const EReadError& error) {
            EXPECT_EQ(error.FileName, "t.dfm");
            EXPECT_EQ(error.Line, row.line);
            EXPECT_EQ(error.Name, row.faulty);
            EXPECT_STREQ(error.what(), row.message);
        }
    }
}

TEST_F(FormReaderTest, LevelsMustFollowObjectThenInherited)
{
    TSampleChildForm form(nullptr);
    TFormReader reader(&form);
    // At the first level there is nothing to inherit from, so the root must start with "object".
    EXPECT_THROW(reader.Read("inherited f: TSampleChildForm\nend", "first.dfm"), EReadError);
    // The same reader goes on after the refused text. The third argument names the class this
    // level must describe.
    reader.Read(kBase, "base.dfm", "TSampleBaseForm");
    try {
        // Once a base has been read, a further level has to say "inherited"; "object" would start
        // the form anew.
        reader.Read("object f: TSampleChildForm\nend", "child.dfm", "TSampleChildForm");
        FAIL();
    } catch (const EReadError& error) {
        EXPECT_EQ(error.FileName, "child.dfm");
        EXPECT_EQ(error.Line, 1);
    }
    try {
        // The keyword is right this time but the class is the base again, so the expected class
        // name decides. The refused attempt before this one did not move the reader on.
        reader.Read("inherited f: TSampleBaseForm\nend", "child.dfm", "TSampleChildForm");
        FAIL();
    } catch (const EReadError& error) {
        EXPECT_STREQ(error.what(), "child.dfm(1): Description of TSampleBaseForm where TSampleChildForm was expected");
    }
}

TEST(FormResources, PathRule)
{
    // The class name is used unchanged, case included, between the resource folder and the
    // extension.
    EXPECT_EQ(FormResourcePath("TfrmBaseGene"), ":/forms/TfrmBaseGene.dfm");
}
