// The data-aware members of the family: the field's text shown and followed through opening,
// moving, value changes and closing; the user's typing written back when the focus leaves;
// refused texts and empty data sets reported without losing anything.
#include "EditFixture.h"

#include "controls/KvcEdit.h"
#include "platform/ui/TypInfo.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

namespace kvedits {
namespace {

using namespace kv;

// Builds two records behind a data source, but leaves the data set closed and the edit unbound, so
// that each test picks the order of opening and binding. The form owns all four objects and frees
// them in TearDown.
class KvDBEditTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        TDataPacket packet;
        packet.Fields = {{"ItemNo", ftString, 20}, {"Lines", ftInteger, 0}};
        packet.Records = {{Variant("A-001"), Variant(30)}, {Variant("B-002"), Variant(45)}};
        data = new TTestDataSet(form, packet);
        source = Create<TDataSource>(form);
        // The name matters: a test sets the DataSource property from the text "dsItems", which has
        // to be resolved to this component.
        source->SetName("dsItems");
        source->SetDataSet(data);
        edit = Create<TKvBtnDBEdit>(form);
        edit->SetParent(form);
        edit->SetBounds(100, 40, 85, 21);
        other = Create<TEdit>(form);
        other->SetParent(form);
        other->SetBounds(100, 80, 85, 21);
    }

    // Types text into the focused edit as the user would.
    void Type(const char* text) { QTest::keyClicks(edit->Peer(), QString::fromUtf8(text)); }

    TTestDataSet* data = nullptr;
    TDataSource* source = nullptr;
    TKvBtnDBEdit* edit = nullptr;
    // Somewhere for the focus to go, since leaving the edit is what triggers the write to the
    // field.
    TEdit* other = nullptr;
};

TEST_F(KvDBEditTest, ShowsTheFieldAndFollowsTheRecord)
{
    // Bound by property name while the data set is closed. The link has to survive without a field
    // and fill in by itself on opening.
    SetPropValue(edit, "DataSource", "dsItems");
    SetPropValue(edit, "DataField", "ItemNo");
    EXPECT_EQ(edit->DataSource(), source);
    EXPECT_EQ(edit->Text(), ""); // closed data set
    EXPECT_EQ(edit->Field(), nullptr);

    data->Open();
    EXPECT_EQ(edit->Field(), data->FieldByName("ItemNo"));
    EXPECT_EQ(edit->Text(), "A-001");
    data->Next();
    EXPECT_EQ(edit->Text(), "B-002");
    data->Edit();
    data->FieldByName("ItemNo")->SetAsString("B-003");
    EXPECT_EQ(edit->Text(), "B-003");
    // A change to another field of the same record must not disturb the text shown.
    data->FieldByName("Lines")->SetAsInteger(50);
    EXPECT_EQ(edit->Text(), "B-003");
    // Cancel drops the unposted "B-003", so the edit returns to the second record's stored value.
    data->Cancel();
    EXPECT_EQ(edit->Text(), "B-002");

    edit->SetDataField("Lines");
    EXPECT_EQ(edit->Text(), "45");
    // An unknown field name empties the edit instead of raising an error, and a later valid name
    // binds again.
    edit->SetDataField("NoSuchField");
    EXPECT_EQ(edit->Text(), "");
    edit->SetDataField("ItemNo");
    data->Close();
    EXPECT_EQ(edit->Text(), "");
}

TEST_F(KvDBEditTest, ShowsTheDisplayTextUnlessFocused)
{
    data->Open();
    TField* field = data->FieldByName("ItemNo");
    // The brackets tell the two kinds of text apart. The handler is set before the edit is bound,
    // so the first text shown already passes through it.
    field->OnGetText = TFieldGetTextEvent([](TField* f, std::string& text, bool displayText) {
        text = displayText ? "[" + f->AsString() + "]" : f->AsString();
    });
    edit->SetDataSource(source);
    edit->SetDataField("ItemNo");
    EXPECT_EQ(edit->Text(), "[A-001]");
    ShowForm();
    edit->SetFocus();
    // With the focus the edit shows the plain value, so the brackets never become part of what the
    // user edits and writes back.
    EXPECT_EQ(edit->Text(), "A-001");
    other->SetFocus();
    EXPECT_EQ(edit->Text(), "[A-001]");
}

TEST_F(KvDBEditTest, FreedDataSourceLeavesTheEditEmpty)
{
    data->Open();
    edit->SetDataSource(source);
    edit->SetDataField("ItemNo");
    EXPECT_EQ(edit->Text(), "A-001");
    // The source goes while the edit still refers to it. The edit has to drop the pointer and its
    // text, or the next access would reach a destroyed object.
    delete source;
    EXPECT_EQ(edit->DataSource(), nullptr);
    EXPECT_EQ(edit->Text(), "");
}

TEST_F(KvDBEditTest, TypedTextGoesToTheFieldWhenTheFocusLeaves)
{
    data->Open();
    edit->SetDataSource(source);
    edit->SetDataField("ItemNo");
    ShowForm();
    edit->SetFocus();
    // Selecting everything makes the typed text replace "A-001" instead of being added to it.
    edit->SelectAll();
    Type("C-9");
    EXPECT_EQ(edit->Text(), "C-9");
    // The first key already puts the data set into edit state, but the field keeps its old value
    // until the focus leaves.
    EXPECT_EQ(data->State(), dsEdit);
    EXPECT_EQ(data->FieldByName("ItemNo")->AsString(), "A-001");

    other->SetFocus();
    EXPECT_EQ(data->FieldByName("ItemNo")->AsString(), "C-9");
    data->Post();
    EXPECT_EQ(edit->Text(), "C-9");
    EXPECT_TRUE(dialogs->Messages.empty());
}

TEST_F(KvDBEditTest, CancelledEditShowsTheValueAgain)
{
    data->Open();
    edit->SetDataSource(source);
    edit->SetDataField("ItemNo");
    ShowForm();
    edit->SetFocus();
    Type("X");
    ASSERT_EQ(data->State(), dsEdit);
    // Cancel also discards the typed text waiting in the edit, so the later focus change has
    // nothing to write and the field stays "A-001".
    data->Cancel();
    EXPECT_EQ(edit->Text(), "A-001");
    other->SetFocus();
    EXPECT_EQ(data->FieldByName("ItemNo")->AsString(), "A-001");
}

TEST_F(KvDBEditTest, RefusedTextIsReportedAndKept)
{
    data->Open();
    edit->SetDataSource(source);
    edit->SetDataField("Lines");
    ShowForm();
    edit->SetFocus();
    edit->SelectAll();
    Type("abc");
    other->SetFocus();
    // "abc" is no integer, so leaving the edit gives exactly one message. The field keeps 30 and
    // the edit keeps the typed text for the user to correct.
    ASSERT_EQ(dialogs->Messages.size(), 1u);
    EXPECT_EQ(edit->Text(), "abc");
    EXPECT_EQ(data->FieldByName("Lines")->AsInteger(), 30);

    edit->SetFocus();
    edit->SelectAll();
    Type("60");
    other->SetFocus();
    // Still the one message from the first attempt: the corrected text was accepted silently.
    EXPECT_EQ(dialogs->Messages.size(), 1u);
    EXPECT_EQ(data->FieldByName("Lines")->AsInteger(), 60);
    EXPECT_EQ(edit->Text(), "60");
}

TEST_F(KvDBEditTest, TypingIntoAnEmptyDataSetIsReported)
{
    // One field and no records, so there is a field to bind to but no row to edit.
    TTestDataSet* empty = new TTestDataSet(form, TDataPacket{{{"ItemNo", ftString, 20}}, {}});
    source->SetDataSet(empty);
    empty->Open();
    edit->SetDataSource(source);
    edit->SetDataField("ItemNo");
    ShowForm();
    edit->SetFocus();
    Type("Z");
    ASSERT_EQ(dialogs->Messages.size(), 1u);
    // The key is taken back and the data set stays in browse state: typing does not insert a
    // record.
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(empty->State(), dsBrowse);
}

// With no data source set, typing needs no edit state and leaving the edit writes nowhere, so the
// text simply stays.
TEST_F(KvDBEditTest, WithoutAFieldItIsAPlainEdit)
{
    ShowForm();
    edit->SetFocus();
    Type("12");
    EXPECT_EQ(edit->Text(), "12");
    other->SetFocus();
    EXPECT_EQ(edit->Text(), "12");
    EXPECT_TRUE(dialogs->Messages.empty());
}

} // namespace
} // namespace kvedits
