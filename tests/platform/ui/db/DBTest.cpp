/*
 * Drives a client data set from opening to notification. Opening calls AS_GetRecords on a fake
 * dispatch object, which packs its table of plans into a variant, and the data set turns that into
 * fields and local records. The fixture wires server, provider name and index but leaves the data
 * set closed, so a test can change the plans before it calls Open. Later tests follow changes to
 * data sources and data links and compare recorded lists of events. The last ones need no fixture:
 * a descendant's own packet, the packet round trip and creation by name.
 */
#include "platform/ui/DB.h"

#include "platform/ole/Dispatch.h"

#include <gtest/gtest.h>

#include <QMetaEnum>
#include <QPointer>

#include <memory>

using namespace kv;

namespace {

// The application server's provider of saved plans, recording its calls.
class FakeAppServer : public DispatchObject {
public:
    FakeAppServer() : DispatchObject("Test.AppServer")
    {
        AddMethod("AS_GetRecords", [this](std::vector<Variant>& args) {
            // Recorded first, so a refused call counts too, and as a copy, so the count written to
            // args[2] below does not show in it.
            Calls.push_back(args);
            if (args[0].AsString() != "pvdConSave")
                throw Exception("Unknown provider " + args[0].AsString());
            if (!Answer.IsEmpty())
                return Answer;
            args[2] = static_cast<int>(Plans.Records.size());
            return MakeDataPacket(Plans);
        }, 7);
    }

    // The records are not in index order, so a test can tell server order from sorted order: with
    // Index1 the third comes first, then the second, the first and the fourth. The last record has
    // nulls in its three non-text fields.
    TDataPacket Plans{{{"NCONDITION", ftString, 20},
                       {"CREATOR", ftString, 10},
                       {"PROGRAMME", ftString, 10},
                       {"LINES", ftInteger, 0},
                       {"RATE", ftFloat, 0},
                       {"SHARED", ftBoolean, 0}},
                      {{Variant("monthly"), Variant("U01"), Variant("WKOR52"), Variant(66), Variant(1.5), Variant(true)},
                       {Variant("april"), Variant("U01"), Variant("WKOR52"), Variant(40), Variant(0.25), Variant(false)},
                       {Variant("april"), Variant("U01"), Variant("WKOR51"), Variant(10), Variant(2.0), Variant(false)},
                       {Variant("zeta"), Variant("U02"), Variant("WKOR52"), Null(), Null(), Null()}}};
    // While empty, the packet is built from Plans. Any other value is returned as it is, which
    // lets a test send a malformed packet.
    Variant Answer;
    std::vector<std::vector<Variant>> Calls;
};

class ClientDataSet : public ::testing::Test {
protected:
    ClientDataSet()
    {
        server_ = std::make_shared<FakeAppServer>();
        form_ = std::make_unique<TComponent>(nullptr);
        connection_ = new TCustomRemoteServer(form_.get());
        connection_->SetName("MainMidas");
        connection_->SetAppServer(Variant(server_));
        dataSet_ = new TClientDataSet(form_.get());
        dataSet_->SetName("ClientDataSet1");
        dataSet_->SetRemoteServer(connection_);
        dataSet_->SetProviderName("pvdConSave");
        auto* index = static_cast<TIndexDef*>(dataSet_->IndexDefs()->Add());
        index->SetName("Index1");
        index->SetFields("NCONDITION;CREATOR;PROGRAMME");
        dataSet_->SetIndexName("Index1");
    }

    // The values of a field over all records, in cursor order.
    std::vector<std::string> column(const std::string& name)
    {
        std::vector<std::string> values;
        // Moves the cursor: afterwards it is on the last record with Eof set, so a test that goes
        // on with a record has to find it again.
        for (dataSet_->First(); !dataSet_->Eof(); dataSet_->Next())
            values.push_back(dataSet_->FieldByName(name)->AsString());
        return values;
    }

    // The form owns connection and data set, which is why plain pointers do. form_ is declared
    // after server_ and so destroyed before it: the components go while the server object is still
    // alive.
    std::shared_ptr<FakeAppServer> server_;
    std::unique_ptr<TComponent> form_;
    TCustomRemoteServer* connection_;
    TClientDataSet* dataSet_;
};

// Returns the message of the exception, or "no error" when none came, so a missing exception shows
// up as a plain mismatch. Exceptions of another type pass through and fail the test in gtest.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& error) {
        return error.Message();
    }
    return "no error";
}

} // namespace

TEST_F(ClientDataSet, OpenAsksTheProviderOnceForAllRecords)
{
    dataSet_->Open();
    EXPECT_TRUE(dataSet_->Active());
    EXPECT_EQ(dataSet_->State(), dsBrowse);
    ASSERT_EQ(server_->Calls.size(), 1u);
    const std::vector<Variant>& call = server_->Calls[0];
    EXPECT_EQ(call[0], Variant("pvdConSave"));
    EXPECT_EQ(call[1], Variant(-1));
    EXPECT_EQ(dataSet_->RecordCount(), 4);
    ASSERT_EQ(dataSet_->FieldCount(), 6);
    EXPECT_EQ(dataSet_->Fields(0)->FieldName(), "NCONDITION");
    EXPECT_EQ(dataSet_->Fields(0)->DataType(), ftString);
    EXPECT_EQ(dataSet_->Fields(0)->Size(), 20);
    EXPECT_EQ(dataSet_->Fields(3)->DataType(), ftInteger);
}

TEST_F(ClientDataSet, NavigatesInIndexOrder)
{
    dataSet_->Open();
    EXPECT_EQ(column("NCONDITION"), (std::vector<std::string>{"april", "april", "monthly", "zeta"}));
    EXPECT_EQ(column("PROGRAMME"), (std::vector<std::string>{"WKOR51", "WKOR52", "WKOR52", "WKOR52"}));

    // Naming fields directly gives up the named index. A null sorts before the numbers, so the
    // order is zeta (null), 10, 40, 66.
    dataSet_->SetIndexFieldNames("LINES");
    EXPECT_EQ(dataSet_->IndexName(), "");
    EXPECT_EQ(column("NCONDITION"), (std::vector<std::string>{"zeta", "april", "april", "monthly"}));

    // With no index at all the records keep the order the server sent.
    dataSet_->SetIndexFieldNames("");
    EXPECT_EQ(column("NCONDITION"), (std::vector<std::string>{"monthly", "april", "april", "zeta"}));
}

TEST_F(ClientDataSet, NextStaysOnTheLastRecordAndSetsEof)
{
    dataSet_->Open();
    dataSet_->First();
    EXPECT_FALSE(dataSet_->Eof());
    // First and three moves reach the last of four records with Eof still false. The fourth move
    // sets Eof and leaves the cursor there, so the fields still read zeta.
    for (int i = 0; i < 3; ++i)
        dataSet_->Next();
    EXPECT_FALSE(dataSet_->Eof());
    dataSet_->Next();
    EXPECT_TRUE(dataSet_->Eof());
    EXPECT_EQ(dataSet_->FieldByName("NCONDITION")->AsString(), "zeta");
    dataSet_->First();
    EXPECT_FALSE(dataSet_->Eof());
}

TEST_F(ClientDataSet, EmptyProviderGivesEofAtOnce)
{
    server_->Plans.Records.clear();
    dataSet_->Open();
    EXPECT_TRUE(dataSet_->Eof());
    EXPECT_EQ(dataSet_->RecordCount(), 0);
    EXPECT_TRUE(dataSet_->FieldByName("NCONDITION")->IsNull());
    EXPECT_EQ(errorOf([&] { dataSet_->Edit(); }), "ClientDataSet1: Cannot edit an empty dataset");
}

TEST_F(ClientDataSet, FindKeySearchesTheIndexFields)
{
    dataSet_->Open();
    struct Row {
        const char* name;
        std::vector<Variant> key;
        bool found;
        std::string lines; // LINES of the record the cursor is on afterwards
    };
    // The rows run in order on one cursor. A failed search leaves it where it was, so the three
    // failures still read 10 from the second row. There the key april matches two records and the
    // first in index order, WKOR51, wins. In the last row LINES is null and reads as empty text.
    const Row rows[] = {
        {"all three fields", {Variant("april"), Variant("U01"), Variant("WKOR52")}, true, "40"},
        {"a shorter key takes the first match", {Variant("april")}, true, "10"},
        {"case counts", {Variant("APRIL"), Variant("U01"), Variant("WKOR52")}, false, "10"},
        {"another user's plan is not found", {Variant("monthly"), Variant("U02"), Variant("WKOR52")}, false, "10"},
        {"blanks count", {Variant("zeta "), Variant("U02"), Variant("WKOR52")}, false, "10"},
        {"the last record", {Variant("zeta"), Variant("U02"), Variant("WKOR52")}, true, ""},
    };
    dataSet_->First();
    for (const Row& row : rows) {
        EXPECT_EQ(dataSet_->FindKey(row.key), row.found) << row.name;
        EXPECT_EQ(dataSet_->FieldByName("LINES")->AsString(), row.lines) << row.name;
    }
}

TEST_F(ClientDataSet, FindKeyNeedsAnOpenSetAndAnIndex)
{
    EXPECT_EQ(errorOf([&] { dataSet_->FindKey({Variant("april")}); }),
              "ClientDataSet1: Cannot perform this operation on a closed dataset");
    dataSet_->SetIndexName("");
    dataSet_->Open();
    EXPECT_EQ(errorOf([&] { dataSet_->FindKey({Variant("april")}); }), "ClientDataSet1: No index currently active");
    dataSet_->SetIndexFieldNames("LINES");
    EXPECT_TRUE(dataSet_->FindKey({Variant("66")}));
    EXPECT_EQ(dataSet_->FieldByName("NCONDITION")->AsString(), "monthly");
    // Fewer values than index fields are allowed, more are refused: here two for the one field
    // LINES.
    EXPECT_EQ(errorOf([&] { dataSet_->FindKey({Variant(1), Variant(2)}); }),
              "ClientDataSet1: Too many key values for the index");
}

TEST_F(ClientDataSet, FieldsConvertTheirValues)
{
    dataSet_->Open();
    ASSERT_TRUE(dataSet_->FindKey({Variant("monthly")}));
    // Field names are matched without regard to case. The field object follows the cursor, so the
    // same pointer reads 66 here and null after the next FindKey.
    TField* lines = dataSet_->FieldByName("lines");
    EXPECT_EQ(lines->AsInteger(), 66);
    EXPECT_EQ(lines->AsString(), "66");
    EXPECT_EQ(lines->Value(), Variant(66));
    EXPECT_DOUBLE_EQ(dataSet_->FieldByName("RATE")->AsFloat(), 1.5);
    EXPECT_TRUE(dataSet_->FieldByName("SHARED")->AsBoolean());
    EXPECT_EQ(dataSet_->FieldByName("SHARED")->AsString(), "True");

    ASSERT_TRUE(dataSet_->FindKey({Variant("zeta")}));
    EXPECT_TRUE(lines->IsNull());
    // Null reads as 0, empty text or false, so IsNull is needed to tell it from a stored zero.
    EXPECT_EQ(lines->AsInteger(), 0);
    EXPECT_EQ(lines->AsString(), "");
    EXPECT_FALSE(dataSet_->FieldByName("SHARED")->AsBoolean());

    EXPECT_EQ(dataSet_->FindField("NOSUCH"), nullptr);
    EXPECT_EQ(errorOf([&] { dataSet_->FieldByName("NOSUCH"); }), "ClientDataSet1: Field 'NOSUCH' not found");
}

TEST_F(ClientDataSet, EditAndPostStayLocal)
{
    dataSet_->Open();
    ASSERT_TRUE(dataSet_->FindKey({Variant("monthly"), Variant("U01"), Variant("WKOR52")}));
    TField* name = dataSet_->FieldByName("NCONDITION");
    EXPECT_EQ(errorOf([&] { name->SetAsString("renamed"); }), "ClientDataSet1: Dataset not in edit or insert mode");

    dataSet_->Edit();
    EXPECT_EQ(dataSet_->State(), dsEdit);
    name->SetAsString("annual");
    dataSet_->FieldByName("LINES")->SetAsString("70");
    EXPECT_EQ(name->AsString(), "annual");
    dataSet_->Post();
    EXPECT_EQ(dataSet_->State(), dsBrowse);
    // The key field has changed, so Post moves the record in the index, from between april and
    // zeta to the front; the cursor stays with the record.
    EXPECT_EQ(name->AsString(), "annual");
    EXPECT_EQ(dataSet_->FieldByName("LINES")->Value(), Variant(70));
    EXPECT_EQ(column("NCONDITION"), (std::vector<std::string>{"annual", "april", "april", "zeta"}));
    EXPECT_FALSE(dataSet_->FindKey({Variant("monthly"), Variant("U01"), Variant("WKOR52")}));
    // This search also puts the cursor back on the edited record, which column() had left for the
    // end; the Edit below depends on it.
    EXPECT_TRUE(dataSet_->FindKey({Variant("annual"), Variant("U01"), Variant("WKOR52")}));
    EXPECT_EQ(server_->Calls.size(), 1u);

    dataSet_->Edit();
    name->SetAsString("dropped");
    dataSet_->Cancel();
    EXPECT_EQ(name->AsString(), "annual");

    // Reopening reads the server's records again.
    dataSet_->Close();
    dataSet_->Open();
    EXPECT_TRUE(dataSet_->FindKey({Variant("monthly"), Variant("U01"), Variant("WKOR52")}));
}

TEST_F(ClientDataSet, MovingPostsPendingEdits)
{
    dataSet_->Open();
    dataSet_->First();
    dataSet_->Edit();
    dataSet_->FieldByName("LINES")->SetAsInteger(99);
    dataSet_->Next();
    EXPECT_EQ(dataSet_->State(), dsBrowse);
    ASSERT_TRUE(dataSet_->FindKey({Variant("april"), Variant("U01"), Variant("WKOR51")}));
    EXPECT_EQ(dataSet_->FieldByName("LINES")->AsInteger(), 99);
}

TEST_F(ClientDataSet, TextEventsAndDisplayLabel)
{
    dataSet_->Open();
    TField* name = dataSet_->FieldByName("NCONDITION");
    EXPECT_EQ(name->DisplayLabel(), "NCONDITION");
    name->SetDisplayLabel("方案名称");
    EXPECT_EQ(name->DisplayLabel(), "方案名称");

    std::vector<bool> asked;
    // The handler gets the stored text and may change what is shown, not what is stored: AsString
    // still gives zeta. DisplayText asks with true, Text with false.
    name->OnGetText = TFieldGetTextEvent([&](TField* sender, std::string& text, bool displayText) {
        EXPECT_EQ(sender, name);
        asked.push_back(displayText);
        text = "[" + text + "]";
    });
    std::vector<std::string> set;
    name->OnSetText = TFieldSetTextEvent([&](TField* sender, const std::string& text) {
        set.push_back(text);
        // SetAsString stores the value without raising OnSetText again; SetText here would call
        // this handler without end.
        sender->SetAsString(text + "!");
    });
    ASSERT_TRUE(dataSet_->FindKey({Variant("zeta")}));
    EXPECT_EQ(name->DisplayText(), "[zeta]");
    EXPECT_EQ(name->Text(), "[zeta]");
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    EXPECT_EQ(name->AsString(), "zeta");

    dataSet_->Edit();
    name->SetText("typed");
    EXPECT_EQ(set, (std::vector<std::string>{"typed"}));
    EXPECT_EQ(name->AsString(), "typed!");

    name->OnSetText = nullptr;
    name->SetText("plain");
    EXPECT_EQ(name->AsString(), "plain");
}

TEST_F(ClientDataSet, FieldsOfTheFormKeepTheirSettingsAcrossOpenings)
{
    // Fields attached before opening replace the ones the data set would make itself. With three
    // of them the count is 3 and LINES cannot be found, although the packet carries it. A field
    // attaches by SetParentComponent or by SetDataSet.
    auto* name = new TStringField(form_.get());
    name->SetName("ClientDataSet1NCONDITION");
    name->SetFieldName("NCONDITION");
    name->SetDisplayLabel("Plan");
    name->SetParentComponent(dataSet_);
    auto* creator = new TStringField(form_.get());
    creator->SetFieldName("creator");
    creator->SetDataSet(dataSet_);
    auto* programme = new TStringField(form_.get());
    programme->SetFieldName("PROGRAMME");
    programme->SetDataSet(dataSet_);
    EXPECT_EQ(name->GetParentComponent(), dataSet_);

    dataSet_->Open();
    EXPECT_EQ(dataSet_->FieldCount(), 3);
    EXPECT_EQ(dataSet_->FieldByName("NCONDITION"), name);
    EXPECT_EQ(dataSet_->FindField("LINES"), nullptr);
    EXPECT_EQ(column("CREATOR"), (std::vector<std::string>{"U01", "U01", "U01", "U02"}));
    EXPECT_EQ(errorOf([&] { (new TStringField(form_.get()))->SetDataSet(dataSet_); }),
              "ClientDataSet1: Cannot perform this operation on an open dataset");
    // Close takes the values away and leaves the fields with their settings.
    dataSet_->Close();
    EXPECT_EQ(dataSet_->FieldCount(), 3);
    EXPECT_EQ(name->DisplayLabel(), "Plan");
    EXPECT_TRUE(name->IsNull());

    auto* missing = new TIntegerField(form_.get());
    missing->SetFieldName("NOSUCH");
    missing->SetDataSet(dataSet_);
    // A field that the packet lacks makes Open fail as a whole. Deleting it detaches it from the
    // data set, the count drops from 4 to 3 and the next Open succeeds.
    EXPECT_EQ(errorOf([&] { dataSet_->Open(); }), "ClientDataSet1: Field 'NOSUCH' not found");
    EXPECT_FALSE(dataSet_->Active());
    delete missing;
    EXPECT_EQ(dataSet_->FieldCount(), 3);
    dataSet_->Open();
    EXPECT_TRUE(dataSet_->Active());
}

TEST_F(ClientDataSet, ClosingFreesTheFieldsMadeAtOpening)
{
    dataSet_->Open();
    // The QPointer turns null when the field is destroyed. A plain pointer to a field made at
    // opening must not be used after Close.
    QPointer<TField> field = dataSet_->Fields(0);
    dataSet_->Close();
    EXPECT_TRUE(field.isNull());
    EXPECT_EQ(dataSet_->FieldCount(), 0);
    EXPECT_TRUE(dataSet_->Eof());
}

TEST_F(ClientDataSet, FailuresLeaveTheDataSetClosed)
{
    struct Row {
        const char* name;
        std::function<void()> arrange;
        std::string message;
    };
    // A packet is an array of two arrays, the fields and the records, and a field is its name,
    // type name and size. One bad row declares the single field A but sends a record of two
    // values; another sends no records, so its type name alone has to be refused. The messages
    // without the component's name come from the server or from reading the packet.
    const Row rows[] = {
        {"no provider name", [&] { dataSet_->SetProviderName(""); },
         "ClientDataSet1: Missing data provider or data packet"},
        {"no server object", [&] { connection_->SetAppServer(Variant()); },
         "ClientDataSet1: Missing data provider or data packet"},
        {"the server refuses", [&] { dataSet_->SetProviderName("pvdOther"); }, "Unknown provider pvdOther"},
        {"a malformed packet", [&] { server_->Answer = VarArrayOf({Variant(1)}); }, "Invalid data packet"},
        {"a record of the wrong length",
         [&] { server_->Answer = VarArrayOf({VarArrayOf({VarArrayOf({Variant("A"), Variant("ftString"), Variant(1)})}),
                                             VarArrayOf({VarArrayOf({Variant("x"), Variant("y")})})}); },
         "Invalid data packet"},
        {"an unknown field type",
         [&] { server_->Answer = VarArrayOf({VarArrayOf({VarArrayOf({Variant("A"), Variant("ftPicture"), Variant(1)})}),
                                             VarArrayOf({})}); },
         "Invalid data packet"},
        {"an index on a missing field", [&] { dataSet_->SetIndexFieldNames("NOSUCH"); },
         "ClientDataSet1: Field 'NOSUCH' not found"},
    };
    for (const Row& row : rows) {
        row.arrange();
        EXPECT_EQ(errorOf([&] { dataSet_->Open(); }), row.message) << row.name;
        EXPECT_FALSE(dataSet_->Active()) << row.name;
        EXPECT_EQ(dataSet_->FieldCount(), 0) << row.name;
        // Put the fixture back for the next row.
        dataSet_->SetProviderName("pvdConSave");
        dataSet_->SetIndexName("Index1");
        connection_->SetAppServer(Variant(server_));
        server_->Answer = Variant();
    }
}

TEST_F(ClientDataSet, ValueOfTheWrongTypeLeavesTheDataSetClosed)
{
    // Puts text that is no number into LINES, an integer field, of the second record.
    server_->Plans.Records[1][3] = Variant("many");
    const std::string message = errorOf([&] { dataSet_->Open(); });
    EXPECT_EQ(message.rfind("ClientDataSet1: Invalid value in the data packet: ", 0), 0u) << message;
    EXPECT_FALSE(dataSet_->Active());
    EXPECT_EQ(dataSet_->FieldCount(), 0);
    server_->Plans.Records[1][3] = Variant(40);
    dataSet_->Open();
    // Six, not twelve: the failed attempt left none of its fields behind.
    EXPECT_EQ(dataSet_->FieldCount(), 6);
}

TEST_F(ClientDataSet, AppServerSetDirectlyComesFirst)
{
    auto other = std::make_shared<FakeAppServer>();
    other->Plans.Records.resize(1);
    dataSet_->SetAppServer(Variant(other));
    dataSet_->Open();
    EXPECT_EQ(dataSet_->RecordCount(), 1);
    EXPECT_TRUE(server_->Calls.empty());
}

TEST_F(ClientDataSet, ForgetsARemoteServerThatGoes)
{
    delete connection_;
    EXPECT_EQ(dataSet_->RemoteServer(), nullptr);
    EXPECT_EQ(errorOf([&] { dataSet_->Open(); }), "ClientDataSet1: Missing data provider or data packet");
}

// ---- data sources ---------------------------------------------------------------------------

TEST_F(ClientDataSet, DataSourceHearsOfMovesFieldChangesAndStates)
{
    auto* source = new TDataSource(form_.get());
    source->SetDataSet(dataSet_);
    std::vector<std::string> heard;
    source->OnDataChange = TDataChangeEvent([&](TObject* sender, TField* field) {
        EXPECT_EQ(sender, source);
        heard.push_back(field ? "change " + field->FieldName() : "data");
    });
    source->OnStateChange = TNotifyEvent([&](TObject*) {
        // The state is read inside the handler, so it must already be the new one when the event
        // is raised.
        heard.push_back(std::string("state ") + QMetaEnum::fromType<TDataSetState>().valueToKey(source->State()));
    });

    // Opening gives a state and a data event, Next one data event. The search for nothing fails
    // and raises none, the one for zeta raises one. Edit changes the state, the assignment names
    // its field, Post gives state and data, and Close just the state.
    dataSet_->Open();
    dataSet_->Next();
    dataSet_->FindKey({Variant("nothing")});
    dataSet_->FindKey({Variant("zeta")});
    dataSet_->Edit();
    dataSet_->FieldByName("LINES")->SetAsInteger(5);
    dataSet_->Post();
    dataSet_->Close();
    EXPECT_EQ(heard, (std::vector<std::string>{"state dsBrowse", "data", "data", "data", "state dsEdit",
                                                "change LINES", "state dsBrowse", "data", "state dsInactive"}));
}

TEST_F(ClientDataSet, DisabledControlsHearOneChangeAtTheEnd)
{
    TDataSource source(nullptr);
    source.SetDataSet(dataSet_);
    int changes = 0;
    source.OnDataChange = TDataChangeEvent([&](TObject*, TField*) { ++changes; });
    dataSet_->Open();
    EXPECT_EQ(changes, 1);
    // The calls nest: two disables need two enables. The two moves in between raise one event, at
    // the second enable; an enable too many does nothing.
    dataSet_->DisableControls();
    dataSet_->DisableControls();
    EXPECT_TRUE(dataSet_->ControlsDisabled());
    dataSet_->Next();
    dataSet_->Next();
    dataSet_->EnableControls();
    EXPECT_EQ(changes, 1);
    dataSet_->EnableControls();
    EXPECT_FALSE(dataSet_->ControlsDisabled());
    EXPECT_EQ(changes, 2);
    dataSet_->EnableControls();
    EXPECT_EQ(changes, 2);
}

TEST_F(ClientDataSet, DataSourceAndDataSetMayGoInAnyOrder)
{
    auto* source = new TDataSource(form_.get());
    source->SetDataSet(dataSet_);
    EXPECT_EQ(source->State(), dsInactive);
    dataSet_->Open();
    EXPECT_EQ(source->State(), dsBrowse);
    // Deleted while open and still attached: the source must lose its pointer and report
    // dsInactive. The second pair goes the other way round, source first, so the data set must not
    // call the source that has gone.
    delete dataSet_;
    EXPECT_EQ(source->DataSet(), nullptr);
    EXPECT_EQ(source->State(), dsInactive);

    auto* second = new TClientDataSet(form_.get());
    auto* other = new TDataSource(form_.get());
    other->SetDataSet(second);
    delete other;
    delete second;
}

namespace {

// A data-aware control's link, recording what it is told.
class RecordingLink : public TDataLink {
public:
    // What the link was told, in order. A record change without a field is noted as record, one
    // with a field by its name.
    std::vector<std::string> Heard;

protected:
    void ActiveChanged() override { Heard.push_back(Active() ? "active" : "inactive"); }
    void RecordChanged(TField* field) override { Heard.push_back(field ? "field " + field->FieldName() : "record"); }
    void EditingChanged() override { Heard.push_back("editing"); }
};

} // namespace

TEST_F(ClientDataSet, DataLinksOfOneSourceAreAllTold)
{
    auto* source = new TDataSource(form_.get());
    source->SetDataSet(dataSet_);
    RecordingLink first, second;
    first.SetDataSource(source);
    second.SetDataSource(source);
    EXPECT_EQ(first.DataSet(), dataSet_);
    EXPECT_FALSE(first.Active());
    EXPECT_TRUE(first.Heard.empty());

    dataSet_->Open();
    dataSet_->Next();
    dataSet_->Edit();
    dataSet_->FieldByName("CREATOR")->SetAsString("U09");
    dataSet_->Cancel();
    dataSet_->Close();
    // Open gives active and record, Next record, Edit editing, the assignment its field, Cancel
    // editing and record, Close inactive.
    const std::vector<std::string> expected{"active", "record", "record", "editing", "field CREATOR",
                                            "editing", "record", "inactive"};
    EXPECT_EQ(first.Heard, expected);
    EXPECT_EQ(second.Heard, expected);

    // Leaving an open data set's source, and the source going, tell the link once.
    dataSet_->Open();
    first.Heard.clear();
    second.Heard.clear();
    first.SetDataSource(nullptr);
    EXPECT_EQ(first.Heard, (std::vector<std::string>{"inactive"}));
    delete source;
    EXPECT_EQ(second.DataSource(), nullptr);
    EXPECT_EQ(second.Heard, (std::vector<std::string>{"inactive"}));
}

// Records a descendant makes in memory, one of them a value short.
class ShortRecordDataSet : public TDataSet {
public:
    using TDataSet::TDataSet;

protected:
    // The second record has one value for two fields. Nothing here goes through a variant packet,
    // so the length has to be checked after OpenPacket returns.
    TDataPacket OpenPacket() override
    {
        return {{{"CODE", ftString, 10}, {"NAME", ftString, 10}}, {{Variant("A1"), Variant("甲")}, {Variant("A2")}}};
    }
};

TEST(DataSetOpen, RecordShorterThanItsFieldsIsRefused)
{
    ShortRecordDataSet dataSet(nullptr);
    dataSet.SetName("Short");
    EXPECT_EQ(errorOf([&] { dataSet.Open(); }), "Short: Invalid data packet");
    EXPECT_FALSE(dataSet.Active());
    EXPECT_EQ(dataSet.FieldCount(), 0);
}

TEST(DataPacket, RoundTripsFieldsAndRecords)
{
    // The second record is null throughout, so nulls have to survive the packing, also in the date
    // field.
    const TDataPacket packet{{{"A", ftString, 5}, {"B", ftDateTime, 0}},
                             {{Variant("x"), Variant::FromDate(TDateTime{45000.5})}, {Null(), Null()}}};
    const TDataPacket read = ReadDataPacket(MakeDataPacket(packet));
    EXPECT_EQ(read.Fields, packet.Fields);
    ASSERT_EQ(read.Records.size(), 2u);
    EXPECT_EQ(read.Records[0][0], Variant("x"));
    EXPECT_TRUE(read.Records[1][1].IsNull());
}

TEST(DataSetClasses, AreCreatedByName)
{
    // The name has to come back from ClassName unchanged, which catches a name tied to the wrong
    // class. With a null owner the unique_ptr is alone in freeing the component.
    for (const char* name : {"TClientDataSet", "TDataSource", "TStringField", "TIntegerField", "TFloatField",
                             "TBooleanField", "TDateTimeField", "TMemoField"}) {
        std::unique_ptr<TComponent> component(CreateComponent(name, nullptr));
        EXPECT_EQ(ClassName(component.get()), name);
    }
}
