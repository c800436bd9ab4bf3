// The data-aware combo box on a client data set: read from a description, it shows the bound
// field, follows the cursor, writes the user's pick or typing back, and fires the events of a
// combo box.
#include "platform/ui/DBComboBox.h"

#include "platform/ole/Dispatch.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FormReader.h"
#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kv;

// The application server's provider of the analysis modes.
class ModeServer : public DispatchObject {
public:
    ModeServer() : DispatchObject("Test.ModeServer")
    {
        AddMethod("AS_GetRecords", [this](std::vector<Variant>& args) {
            // The third argument is an output: the number of records, here 3, is written back into
            // it, while the records themselves travel in the returned packet.
            args[2] = static_cast<int>(Modes.Records.size());
            return MakeDataPacket(Modes);
        }, 7);
    }

    // The third mode is deliberately not among the combo box's items, which gives the tests a
    // field value that no item matches.
    TDataPacket Modes{{{"CODE", ftString, 4}, {"MODE", ftString, 10}},
                      {{Variant("01"), Variant("汇总")}, {Variant("02"), Variant("明细")}, {Variant("03"), Variant("其他")}}};
};

const char* const kDescription = R"(object frmOption: TForm
  Width = 300
  Height = 160
  object cdsModes: TClientDataSet
    ProviderName = 'pvdModes'
  end
  object dsModes: TDataSource
    DataSet = cdsModes
  end
  object cboMode: TwwDBComboBox
    Left = 8
    Top = 8
    Width = 120
    Height = 21
    DataSource = dsModes
    DataField = 'MODE'
    Style = csDropDownList
    Items.Strings = (
      '汇总'
      '明细')
    OnChange = cboModeChange
    OnSelect = cboModeSelect
  end
  object edOther: TEdit
    Left = 8
    Top = 60
    Width = 120
    Height = 21
  end
end
)";

// The description names cboModeChange and cboModeSelect as handlers, so these methods must keep
// those names and stay invokable. Each call is logged, which lets the tests check which event
// fired and in what order.
class TOptionForm : public TForm {
    Q_OBJECT
public:
    explicit TOptionForm(TComponent* AOwner) : TForm(AOwner) {}
    Q_INVOKABLE void cboModeChange(kv::TObject*) { Log.push_back("OnChange " + combo().Text()); }
    Q_INVOKABLE void cboModeSelect(kv::TObject*)
    {
        // Reads the field at the moment of the event, so the log proves whether the pick had
        // already been written by then.
        const TField* field = combo().Field();
        Log.push_back("OnSelect " + combo().Text() + " field " + (field ? field->AsString() : "none"));
    }
    // Looks the control up by name on each call. The static_cast checks nothing, so the
    // description must keep a TwwDBComboBox called cboMode.
    TwwDBComboBox& combo() { return *static_cast<TwwDBComboBox*>(FindComponent("cboMode")); }
    std::vector<std::string> Log;
};

// Data runs from the ModeServer through cdsModes and dsModes to the combo box, and picks go back
// the same way as far as the field. The data set is left closed after SetUp, so each test decides
// what happens before Open.
class DBComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = Create<TOptionForm>(nullptr);
        TFormReader reader(form);
        reader.Read(kDescription, "frmOption.dfm");
        reader.Finish();
        combo = &form->combo();
        data = static_cast<TClientDataSet*>(form->FindComponent("cdsModes"));
        other = static_cast<TEdit*>(form->FindComponent("edOther"));
        data->SetAppServer(Variant(server));
    }
    void TearDown() override
    {
        form->Free();
        // The hook sits on the global Application and may refer to local variables of the test
        // that set it, so it must not outlive that test.
        Application->SetModalHook(nullptr);
    }
    void ShowForm()
    {
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Peer()));
    }
    // The user picks item index from the drop-down list.
    void Pick(int index)
    {
        // In Qt, setting the index from code does not emit activated, which is reserved for the
        // user's choice. The signal is therefore emitted by hand to imitate a real pick.
        auto* peer = combo->PeerAs<QComboBox>();
        peer->setCurrentIndex(index);
        emit peer->activated(index);
    }

    std::shared_ptr<ModeServer> server = std::make_shared<ModeServer>();
    TOptionForm* form = nullptr;
    TwwDBComboBox* combo = nullptr;
    TClientDataSet* data = nullptr;
    TEdit* other = nullptr;
};

TEST_F(DBComboBoxTest, ReadFromADescriptionAndShowsTheFieldOfTheRecord)
{
    EXPECT_EQ(combo->DataSource(), form->FindComponent("dsModes"));
    EXPECT_EQ(combo->DataField(), "MODE");
    EXPECT_EQ(combo->Style(), csDropDownList);
    EXPECT_EQ(combo->Items()->Count(), 2);
    EXPECT_EQ(combo->ItemIndex(), -1) << "closed data set";

    data->Open();
    EXPECT_EQ(combo->Field(), data->FieldByName("MODE"));
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(combo->Text(), "汇总");
    data->Next();
    EXPECT_EQ(combo->ItemIndex(), 1);
    // Moves to the third record, whose value is not an item. A csDropDownList box can show nothing
    // but items, so both index and text become empty.
    data->Next();
    EXPECT_EQ(combo->ItemIndex(), -1) << "a value that is no item selects none";
    EXPECT_EQ(combo->Text(), "");
    data->Close();
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_TRUE(form->Log.empty()) << "showing the field fires nothing";
}

// Uses the same third record as the test above, but csDropDown has an edit field, so the text
// appears although the index is still -1.
TEST_F(DBComboBoxTest, AnEditableStyleShowsAValueThatIsNoItemAsText)
{
    combo->SetStyle(csDropDown);
    data->Open();
    data->Next();
    data->Next();
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "其他");
}

TEST_F(DBComboBoxTest, ThePickGoesToTheFieldBeforeTheEventsFire)
{
    data->Open();
    ShowForm();
    Pick(1);
    EXPECT_EQ(data->FieldByName("MODE")->AsString(), "明细");
    // The pick only puts the record into edit state; nothing is posted.
    EXPECT_EQ(data->State(), dsEdit);
    // Both events are assigned, yet a pick logs OnSelect alone. OnChange steps in only once
    // OnSelect has been cleared, as the second pick shows.
    EXPECT_EQ(form->Log, (std::vector<std::string>{"OnSelect 明细 field 明细"}));

    form->Log.clear();
    combo->OnSelect = TNotifyEvent();
    Pick(0);
    EXPECT_EQ(data->FieldByName("MODE")->AsString(), "汇总");
    EXPECT_EQ(form->Log, (std::vector<std::string>{"OnChange 汇总"})) << "OnChange instead of an unassigned OnSelect";
}

// The text set last equals the field's value, so it is the browse state that shows neither call
// began an edit.
TEST_F(DBComboBoxTest, IndexAndTextSetInCodeFireNothingAndWriteNothing)
{
    data->Open();
    combo->SetItemIndex(1);
    combo->SetText("汇总");
    EXPECT_TRUE(form->Log.empty());
    EXPECT_EQ(data->State(), dsBrowse);
    EXPECT_EQ(data->FieldByName("MODE")->AsString(), "汇总");
}

TEST_F(DBComboBoxTest, TypedTextGoesToTheFieldWhenTheFocusLeaves)
{
    combo->SetStyle(csDropDown);
    data->Open();
    ShowForm();
    combo->SetFocus();
    QLineEdit* edit = combo->PeerAs<QComboBox>()->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "SUM");
    // Typing starts the edit at once, but the field keeps its old value until the focus moves to
    // edOther. Until then "SUM" exists only in the control.
    EXPECT_EQ(data->State(), dsEdit);
    EXPECT_EQ(data->FieldByName("MODE")->AsString(), "汇总");
    // Looks at the last entry only, since typing three characters may log more than one change.
    EXPECT_EQ(form->Log.back(), "OnChange SUM");

    other->SetFocus();
    EXPECT_EQ(data->FieldByName("MODE")->AsString(), "SUM");
}

// With no field behind it, the box still accepts an index from code and a pick by the user.
// Opening the data set clears the selection once, and the later pick stays in the control, leaving
// the data set in dsBrowse.
TEST_F(DBComboBoxTest, WithoutAFieldItBehavesAsAPlainComboBox)
{
    combo->SetDataField("NOSUCH");
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), "明细");
    data->Open();
    EXPECT_EQ(combo->ItemIndex(), -1) << "the missing field empties it";
    ShowForm();
    Pick(0);
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(data->State(), dsBrowse);
}

TEST_F(DBComboBoxTest, ARefusedPickIsReported)
{
    std::vector<std::string> messages;
    // Answers each modal dialog with mrOk instead of letting it wait for a user, and keeps the
    // text of message dialogs for the check below.
    Application->SetModalHook([&messages](TForm& dialog) {
        if (auto* message = qobject_cast<TMessageForm*>(&dialog))
            messages.push_back(message->Message()->Caption());
        return mrOk;
    });
    data->Open();
    // Throwing from OnSetText refuses the value while the pick is being written. The exception
    // must end up as one message rather than escape from Pick, and the field must keep its old
    // value.
    data->FieldByName("MODE")->OnSetText = TFieldSetTextEvent([](TField*, const std::string& text) {
        throw Exception("'" + text + "' is not a valid mode");
    });
    ShowForm();
    Pick(1);
    EXPECT_EQ(messages, (std::vector<std::string>{"'明细' is not a valid mode"}));
    EXPECT_EQ(data->FieldByName("MODE")->AsString(), "汇总");
}

// The class shares the TCustomComboBox ancestor with TComboBox but does not descend from
// TComboBox, so a check by that name must fail.
TEST_F(DBComboBoxTest, IsAComboBoxForTheLanguageReader)
{
    EXPECT_TRUE(InheritsFrom(combo, "TwwDBCustomComboBox"));
    EXPECT_TRUE(InheritsFrom(combo, "TCustomComboBox"));
    EXPECT_FALSE(InheritsFrom(combo, "TComboBox"));
}

} // namespace

#include "DBComboBoxTest.moc"
