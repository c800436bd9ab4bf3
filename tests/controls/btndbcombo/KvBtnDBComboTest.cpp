// The lookup combo box with a button: read from a description with its button's picture, it
// shows the description of the field's code, writes the code of the user's pick, and its button
// stays beside it and reports clicks.
#include "controls/KvBtnDBCombo.h"

#include "platform/ui/FormReader.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace kv;

// Each test starts from a form that a textual description has filled, with the combo box and its
// data source found by name and a small data set attached in code. The data set stays closed until
// a test opens it, so the first two layout and click tests run without a current record. Showing a
// code goes from the field through the position in Values to the same position in Items, and a
// pick goes the other way. The fixture's three pointers refer to the form and to objects created
// under it, and freeing the form ends the test.
class TModeDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TModeDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

protected:
    TDataPacket OpenPacket() override
    {
        // Two records: D stands second in the description's Values and so gives index 1, while X
        // is not listed there and gives -1.
        return {{{"MODE", ftString, 2}}, {{Variant("D")}, {Variant("X")}}};
    }
};

class TModeForm : public TForm {
    Q_OBJECT
public:
    explicit TModeForm(TComponent* AOwner) : TForm(AOwner) {}
    // Q_INVOKABLE puts the method in the meta-object under the name that OnButtonClick gives in
    // the description.
    Q_INVOKABLE void cboModeButtonClick(kv::TObject* Sender) { Clicks.push_back(Sender); }
    std::vector<TObject*> Clicks;
};

// A 16 x 16 picture as a description writes it: the bytes of its BMP file in hexadecimal.
std::string GlyphData()
{
    TBitmap bitmap;
    bitmap.SetSize(16, 16);
    bitmap.Canvas().Brush().Color = clNavy;
    bitmap.Canvas().FillRect({4, 4, 12, 12});
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/glyph.bmp";
    bitmap.SaveToFile(file);
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string hex;
    for (unsigned char byte : bytes) {
        // Two digits and the terminating zero fill the array. The bytes are unsigned, so 0xFF
        // prints as FF and is not sign-extended to eight digits.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", byte);
        hex += pair;
    }
    return hex;
}

std::string Description()
{
    // Items and Values pair up by position: S belongs to the first description and D to the
    // second. The two lists must keep the same order.
    return R"(object frmMode: TForm
  Width = 300
  Height = 160
  object dsModes: TDataSource
  end
  object cboMode: TKvBtnDBCombo
    Left = 8
    Top = 8
    Width = 120
    Height = 21
    DataSource = dsModes
    DataField = 'MODE'
    Items.Strings = (
      '汇总'
      '明细')
    Values.Strings = (
      'S'
      'D')
    Button.Glyph.Data = {)" + GlyphData() + R"(}
    Button.NumGlyphs = 1
    OnButtonClick = cboModeButtonClick
  end
end
)";
}

class KvBtnDBComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = Create<TModeForm>(nullptr);
        TFormReader reader(form);
        reader.Read(Description(), "frmMode.dfm");
        reader.Finish();
        combo = qobject_cast<TKvBtnDBCombo*>(form->FindComponent("cboMode"));
        // A fatal failure here skips the test body, so no test runs with a null combo; TearDown
        // still frees the form.
        ASSERT_NE(combo, nullptr);
        data = new TModeDataSet(form);
        // The description names a data source but gives it no data set, so the link is made here.
        static_cast<TDataSource*>(form->FindComponent("dsModes"))->SetDataSet(data);
    }
    void TearDown() override { form->Free(); }

    TModeForm* form = nullptr;
    TKvBtnDBCombo* combo = nullptr;
    TModeDataSet* data = nullptr;
};

TEST_F(KvBtnDBComboTest, TheButtonTakesThePictureOfTheDescriptionAndStaysBeside)
{
    TSpeedButton* button = combo->Button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Name(), "Button");
    EXPECT_EQ(button->Owner(), combo);
    EXPECT_EQ(GetClass("TKvBtnDBCombo")->Meta, &TKvBtnDBCombo::staticMetaObject);
    EXPECT_EQ(button->Glyph()->Width(), 16);
    EXPECT_EQ(button->Glyph()->Height(), 16);
    EXPECT_EQ(button->NumGlyphs(), 1);
    EXPECT_EQ(button->Parent(), form);
    // The button is a square as high as the combo box and starts at its right edge: 8 + 120 = 128,
    // then 128 + 21 = 149 and 8 + 21 = 29.
    EXPECT_EQ(button->BoundsRect(), (TRect{128, 8, 149, 29}));

    combo->SetBounds(20, 30, 100, 24);
    // Moving the combo box carries the button along and resizes it: 20 + 100 = 120, with a side of
    // 24.
    EXPECT_EQ(button->BoundsRect(), (TRect{120, 30, 144, 54}));
    combo->SetEnabled(false);
    EXPECT_FALSE(button->Enabled());
    combo->SetVisible(false);
    EXPECT_FALSE(button->Visible());
}

TEST_F(KvBtnDBComboTest, AClickOnTheButtonFiresOnButtonClick)
{
    combo->Button()->Click();
    // The handler receives the combo box as Sender, not the inner button.
    EXPECT_EQ(form->Clicks, (std::vector<TObject*>{combo}));
}

TEST_F(KvBtnDBComboTest, ShowsTheDescriptionOfTheCodeAndWritesThePickedCode)
{
    EXPECT_EQ(combo->Style(), csDropDownList);
    data->Open();
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "明细");
    data->Next();
    EXPECT_EQ(combo->ItemIndex(), -1) << "a code without a description";

    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Peer()));
    auto* peer = combo->PeerAs<QComboBox>();
    peer->setCurrentIndex(0);
    // Setting the index in code does not make Qt emit activated, which stands for a user's choice,
    // so the test emits it itself.
    emit peer->activated(0);
    // The current record is still the second one, so the pick replaces its X with S.
    EXPECT_EQ(data->FieldByName("MODE")->AsString(), "S");
    EXPECT_EQ(combo->Text(), "汇总");
}

TEST_F(KvBtnDBComboTest, NewValuesShowTheFieldAnew)
{
    data->Open();
    data->Next();
    combo->Values()->Add("X");
    EXPECT_EQ(combo->ItemIndex(), -1) << "no description for the third code";
    combo->Items()->Add("其他");
    // The same three codes are set once more, now that the third description exists; X at index 2
    // then finds its text.
    combo->Values()->SetText("S\nD\nX");
    EXPECT_EQ(combo->Text(), "其他");
}

TEST_F(KvBtnDBComboTest, AFreedButtonIsForgotten)
{
    delete combo->Button();
    EXPECT_EQ(combo->Button(), nullptr);
    // Resizing and disabling normally reach the button too, so both must cope with its absence.
    combo->SetBounds(0, 0, 90, 21);
    combo->SetEnabled(false);
}

} // namespace

#include "KvBtnDBComboTest.moc"
