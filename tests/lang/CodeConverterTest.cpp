// The code converter: the modes read from the client configuration, the conversion of values
// and arrays, the fonts of the modes, message dialogs, and whole forms converted by their
// properties and by the kinds of their components.
#include "lang/CodeConverter.h"

#include "controls/SelectPnl.h"
#include "lang/TranslatorU.h"
#include "platform/ole/Dispatch.h"
#include "platform/ui/AlignGrid.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/FormReader.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Tabs.h"
#include "platform/ui/TypInfo.h"
#include "common/TempInstallation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kv;
using kvtest::TempInstallation;

namespace {

// A client installation whose configuration the test chooses, and the modal hook that answers
// every dialog and keeps it for a look.
class ConverterTest : public ::testing::Test {
protected:
    // Removes a data folder set outside the tests, so that a converter does not depend on the
    // shell that starts them; one test sets its own.
    ConverterTest()
    {
        install.UnsetEnv("KV_OPENCC_DATA");
        // Runs in place of each modal dialog, so no test waits for a user. Caption, text and font
        // are copied as strings while the dialog exists.
        Application->SetModalHook([this](TForm& dialog) {
            Dialogs.push_back(&dialog);
            DialogCaptions.push_back(dialog.Caption());
            // Other dialogs add no text, so DialogTexts may be shorter than the other lists and
            // its indexes agree with theirs just when message dialogs alone were shown.
            if (auto* message = qobject_cast<TMessageForm*>(&dialog))
                DialogTexts.push_back(message->Message()->Caption());
            DialogFonts.push_back(dialog.Font()->Name() + "/" + std::to_string(dialog.Font()->Charset()));
            // Yes is the answer whatever buttons the dialog has, even for one with OK alone.
            return mrYes;
        });
    }
    // The hook refers to this fixture and Application outlives it, so it has to go before the
    // fixture does.
    ~ConverterTest() override { Application->SetModalHook(nullptr); }

    /// The system's code page and the configured interface and database code pages.
    void Configure(const std::string& systemCodePage, const std::string& uiCodePage,
                   const std::string& dbCodePage = "936")
    {
        // Has to run before the converter is built, or before the form that carries one is read.
        // Tests that need other modes call it again and build another converter. The database code
        // page is 936 unless given, so Configure("936", "950") sets up a GB database behind a BIG5
        // interface, which is mode 2 for both.
        install.SetEnv("KV_ANSI_CODEPAGE", systemCodePage);
        const std::string client = install.Root() + "/client/";
        install.WriteTessaroKey(client);
        TempInstallation::WriteFile(client + "TessaroC.ini",
                                    "[CodePage]\nUICodePage=" + uiCodePage + "\nDBCodePage=" + dbCodePage + "\n");
    }

    TempInstallation install;
    // Tests use these pointers for their number alone; what a dialog showed is in the string
    // lists, which stay valid when the dialog is gone.
    std::vector<TForm*> Dialogs;
    std::vector<std::string> DialogCaptions;
    std::vector<std::string> DialogTexts;
    std::vector<std::string> DialogFonts;
};

// Name and character set in one text, such as "SimSun/136", so that one comparison covers both.
// 134 is the GB character set, 136 the BIG5 one, and 1 is DEFAULT_CHARSET.
std::string FontOf(const TFont& font) { return font.Name() + "/" + std::to_string(font.Charset()); }

// ---- Configuration ----

TEST_F(ConverterTest, ModesAndCodePagesComeFromTheConfiguration)
{
    // In these rows UIMode follows from the system and interface code pages: 936 with 950 gives 2,
    // 950 with 936 gives 4, equal ones give 0. DBMode follows from the database and the interface:
    // 936 shown in 950 gives 2, 950 shown in 936 gives 1. The translator is loaded where either
    // mode is not 0. On the English system SystemCodePage gives the interface's 437, not 1252.
    struct Case {
        const char* what;
        const char* system;
        const char* ui;
        const char* db;
        const char* systemCodePage;
        int uiMode, dbMode;
        bool translator;
    } const cases[] = {
        {"traditional interface on a simplified system", "936", "950", "936", "936", 2, 2, true},
        {"simplified interface on a traditional system", "950", "936", "950", "950", 4, 1, true},
        {"simplified everywhere", "936", "936", "936", "936", 0, 0, false},
        {"only the database needs converting", "936", "936", "950", "936", 0, 1, true},
        {"an English system", "1252", "437", "936", "437", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Configure(c.system, c.ui, c.db);
        // Built anew for each row, after Configure, because the row's settings have to be in place
        // when it is constructed.
        const TCodeConverter converter(nullptr);
        EXPECT_EQ(converter.SystemCodePage(), c.systemCodePage);
        EXPECT_EQ(converter.UICodePage(), c.ui);
        EXPECT_EQ(converter.DBCodePage(), c.db);
        EXPECT_EQ(converter.UIMode(), c.uiMode);
        EXPECT_EQ(converter.DBMode(), c.dbMode);
        EXPECT_EQ(converter.TranslatorLoaded(), c.translator);
        EXPECT_EQ(converter.DesignType(), dtClient);
    }
}

TEST_F(ConverterTest, WithoutAnInstallationNothingIsConverted)
{
    // Sets the system's code page without calling Configure, so there is no client configuration
    // to read and the interface takes the system's 936.
    install.SetEnv("KV_ANSI_CODEPAGE", "936");
    const TCodeConverter converter(nullptr);
    EXPECT_EQ(converter.UICodePage(), "936");
    EXPECT_EQ(converter.UIMode(), 0);
    EXPECT_FALSE(converter.TranslatorLoaded());
    // Mode 2 is asked for explicitly, yet without a loaded translator the text comes back as it
    // was. The direct conversion below behaves the same way.
    EXPECT_EQ(converter.ConvertValue(2, Variant("报表")), Variant("报表"));
    EXPECT_EQ(converter.GBToBIG5Text("报表"), "报表");
}

TEST_F(ConverterTest, DesignTypeIsPublishedByItsIdentifiers)
{
    Configure("936", "936");
    TCodeConverter converter(nullptr);
    // The property is read and written as the enumeration's identifier, the form in which a form
    // description gives it: DesignType = dtClient.
    EXPECT_EQ(GetPropValue(&converter, "DesignType"), "dtClient");
    SetPropValue(&converter, "DesignType", "dtServer");
    EXPECT_EQ(converter.DesignType(), dtServer);
    EXPECT_EQ(converter.UICodePage(), "936") << "the client configuration stays";
}

TEST_F(ConverterTest, ALibraryThatCannotLoadFailsTheFormThatCarriesTheConverter)
{
    Configure("936", "950");
    // The code pages need a conversion, and the folder named for its data does not exist, so
    // loading fails while the reader creates the converter.
    install.SetEnv("KV_OPENCC_DATA", install.Root() + "/no-opencc");
    TForm* form = Create<TForm>(nullptr);
    TFormReader reader(form);
    try {
        reader.Read("object frmBase: TForm\n  object KvConverter: TCodeConverter\n    DesignType = dtClient\n  end\nend\n",
                    "frmBase.dfm");
        // Records the failure without leaving the function, so the check below and the release of
        // the form still take place.
        ADD_FAILURE() << "the form was read";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Load Library Kvlanguage.dll Error!");
    }
    // The form itself outlives the failed read and must not keep a half-built converter among its
    // components.
    EXPECT_EQ(form->FindComponent("KvConverter"), nullptr);
    form->Free();

    // The missing data folder is still set here, so the absence of an exception shows that equal
    // code pages do not try to load anything.
    Configure("936", "936");
    EXPECT_NO_THROW(TCodeConverter(nullptr)) << "no library is needed without conversion";
}

// ---- Values ----

TEST_F(ConverterTest, ScalarsConvertInTheDirectionOfTheMode)
{
    // One converter serves all rows: the mode is an argument of ConvertValue, so the row's mode
    // decides and not the configured one. Mode 4 concerns fonts and the form's caption, hence
    // values pass through it unchanged. A converted value comes back as narrow text even when it
    // went in as a number or as wide text, while empty and null keep their kind.
    Configure("936", "950");
    const TCodeConverter converter(nullptr);
    struct Case {
        const char* what;
        int mode;
        Variant value;
        Variant expected;
    } const cases[] = {
        {"mode 2: GB to BIG5", 2, Variant("报表开启中"), Variant("報表開啟中")},
        {"mode 1: BIG5 to GB", 1, Variant("報表開啟中"), Variant("报表开启中")},
        {"mode 0 leaves it", 0, Variant("报表"), Variant("报表")},
        {"mode 4 leaves it", 4, Variant("报表"), Variant("报表")},
        {"an unknown mode leaves it", 3, Variant("报表"), Variant("报表")},
        {"a number becomes its text", 2, Variant(42), Variant("42")},
        {"a wide text comes back narrow", 2, Variant(u"报表"), Variant("報表")},
        {"empty stays empty", 2, Variant(), Variant()},
        {"null stays null", 2, Null(), Null()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(converter.ConvertValue(static_cast<std::uint8_t>(c.mode), c.value), c.expected) << c.what;
}

TEST_F(ConverterTest, ArraysConvertEveryElementNestedOnesToo)
{
    Configure("936", "950");
    const TCodeConverter converter(nullptr);

    // Each pair holds the low and high bound of one dimension, so this is a grid of two rows and
    // three columns. A conversion that walked along one dimension alone would leave cells
    // unconverted.
    Variant grid = VarArrayCreate({0, 1}, {0, 2});
    const char* const cells[2][3] = {{"报表", "条件", "说明"}, {"料号", "品名", "明细"}};
    const char* const converted[2][3] = {{"報表", "條件", "說明"}, {"料號", "品名", "明細"}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            grid(i, j) = Variant(cells[i][j]);
    const Variant grid2 = converter.ConvertValue(2, grid);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(grid2(i, j), Variant(converted[i][j])) << i << "," << j;

    // Bounds 1 to 3 instead of starting at 0: the converted array has to keep the low bound, or
    // row2[1] would be a different element. The second element holds an array inside an array, and
    // the 7 becomes the text "7", as a single number does.
    Variant row = VarArrayCreate({1, 3});
    row[1] = Variant("工单");
    row[2] = VarArrayOf({Variant("总计"), VarArrayOf({Variant("查询")})});
    row[3] = Variant(7);
    const Variant row2 = converter.ConvertValue(2, row);
    EXPECT_EQ(VarArrayLowBound(row2, 1), 1);
    EXPECT_EQ(row2[1], Variant("工單"));
    EXPECT_EQ(row2[2][0], Variant("總計"));
    EXPECT_EQ(row2[2][1][0], Variant("查詢"));
    EXPECT_EQ(row2[3], Variant("7"));
}

TEST_F(ConverterTest, NullElementOfARowStaysNull)
{
    Configure("936", "950");
    const TCodeConverter converter(nullptr);
    // Null and empty stand side by side because they have to stay distinct: neither may turn into
    // the other or into an empty text.
    const Variant row = VarArrayOf({Variant("料号"), Null(), Variant()});
    const Variant converted = converter.ConvertDBValue(row);
    EXPECT_EQ(converted, VarArrayOf({Variant("料號"), Null(), Variant()}));
}

TEST_F(ConverterTest, DatabaseAndInterfaceValuesGoAndComeBack)
{
    // Each row is checked both ways, as ConvertDBValue and RevertDBValue have to undo each other.
    // In the last row UIMode is 0 and DBMode 1, so database values are converted although the
    // interface needs nothing.
    struct Case {
        const char* what;
        const char* system;
        const char* ui;
        const char* db;
        const char* fromDatabase; // what the database holds
        const char* shown;        // what ConvertDBValue gives
    } const cases[] = {
        {"DBMode 2: GB database, BIG5 interface", "936", "950", "936", "报表", "報表"},
        {"DBMode 1: BIG5 database, GB interface", "950", "936", "950", "報表", "报表"},
        {"DBMode 1 without an interface conversion", "936", "936", "950", "報表", "报表"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Configure(c.system, c.ui, c.db);
        const TCodeConverter converter(nullptr);
        EXPECT_EQ(converter.ConvertDBValue(Variant(c.fromDatabase)), Variant(c.shown));
        EXPECT_EQ(converter.RevertDBValue(Variant(c.shown)), Variant(c.fromDatabase));
    }
}

TEST_F(ConverterTest, InterfaceValuesFollowUIMode)
{
    // UIMode 2: Convert goes from GB to BIG5 and Revert goes back.
    Configure("936", "950");
    const TCodeConverter uiMode2(nullptr);
    EXPECT_EQ(uiMode2.ConvertUIValue(Variant("查询")), Variant("查詢"));
    EXPECT_EQ(uiMode2.RevertUIValue(Variant("查詢")), Variant("查询"));

    // UIMode 4: neither direction changes the value. The second check starts from BIG5 text, which
    // would become GB text if Revert did convert.
    Configure("950", "936", "936");
    const TCodeConverter uiMode4(nullptr);
    EXPECT_EQ(uiMode4.ConvertUIValue(Variant("查询")), Variant("查询"));
    EXPECT_EQ(uiMode4.RevertUIValue(Variant("查詢")), Variant("查詢"));
}

TEST_F(ConverterTest, ARevertThatFailsGivesTheValueBack)
{
    Configure("936", "950");
    const TCodeConverter converter(nullptr);
    // An object has no text form, so converting it fails inside the variant code. ConvertDBValue
    // passes that error on, while the two Revert methods catch it and return what they were given;
    // a caller cannot tell from the result that nothing was converted.
    const Variant object(DispatchPtr(std::make_shared<DispatchObject>("Test.Object")));
    EXPECT_THROW(converter.ConvertDBValue(object), EVariantError);
    EXPECT_EQ(converter.RevertDBValue(object), object);
    EXPECT_EQ(converter.RevertUIValue(object), object);
}

TEST_F(ConverterTest, DirectTextConversionIgnoresTheModes)
{
    // UIMode is 4 and DBMode 0 here, so ConvertValue with either mode would leave the text alone.
    // The direct methods still convert, because mode 4 has loaded the translator.
    Configure("950", "936", "936");
    const TCodeConverter converter(nullptr);
    EXPECT_EQ(converter.GBToBIG5Text("报表开启中"), "報表開啟中");
    EXPECT_EQ(converter.BIG5ToGBText("報表開啟中"), "报表开启中");
    EXPECT_EQ(converter.GBToBIG5Text(""), "");
}

// ---- Fonts and dialogs ----

TEST(ApplyModeFont, FaceAndCharacterSetOfEachMode)
{
    // Mode 3 is not one of the known modes: the font keeps the Tahoma and character set 0 it is
    // given below, which shows that an unknown mode touches neither. The method is static, so no
    // converter or configuration is needed.
    struct Case {
        int mode;
        const char* font;
    } const cases[] = {{0, "SimSun/134"}, {1, "SimSun/134"}, {2, "SimSun/136"}, {4, "SimSun/134"}, {3, "Tahoma/0"}};
    for (const Case& c : cases) {
        TFont font;
        font.SetName("Tahoma");
        font.SetCharset(ANSI_CHARSET);
        TCodeConverter::ApplyModeFont(static_cast<std::uint8_t>(c.mode), font);
        EXPECT_EQ(FontOf(font), c.font) << "mode " << c.mode;
    }
}

TEST_F(ConverterTest, MessageDialogTakesTheFormsCaptionAndTheModesFont)
{
    // The text gets six spaces at its end as soon as the system or the interface is GB, and none
    // when both are BIG5. The font follows the interface in these rows: 136 for 950 and 134 for
    // 936, even where system and interface agree.
    struct Case {
        const char* what;
        const char* system;
        const char* ui;
        const char* text;
        const char* font;
    } const cases[] = {
        {"a GB side pads the text", "936", "950", "报表开启中      ", "SimSun/136"},
        {"a BIG5 system with a BIG5 interface does not", "950", "950", "报表开启中", "SimSun/136"},
        {"no conversion: GB font", "936", "936", "报表开启中      ", "SimSun/134"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Configure(c.system, c.ui);
        TForm* form = Create<TForm>(nullptr);
        form->SetCaption("工单成本分析");
        // The form is the converter's owner. The dialog takes its caption from that form, and the
        // converter is released with it, so the test does not delete it.
        auto* converter = new TCodeConverter(form);
        // The hook appends to these lists, so without clearing them index 0 would still show the
        // dialog of the first row.
        Dialogs.clear();
        DialogCaptions.clear();
        DialogTexts.clear();
        DialogFonts.clear();
        EXPECT_EQ(converter->ShowMessageDialog("报表开启中", mtInformation, TMsgDlgButtons(mbYes) | mbNo), mrYes);
        ASSERT_EQ(Dialogs.size(), 1u);
        EXPECT_EQ(DialogCaptions[0], "工单成本分析");
        EXPECT_EQ(DialogTexts[0], c.text) << "the text itself is not converted";
        EXPECT_EQ(DialogFonts[0], c.font);
        form->Free();
    }
}

TEST_F(ConverterTest, MessageDialogRestoresAMinimizedFormAndShowsNoEmptyText)
{
    Configure("936", "950");
    TForm* form = Create<TForm>(nullptr);
    auto* converter = new TCodeConverter(form);
    // An empty text returns 0 without opening a dialog; the hook would have answered mrYes.
    EXPECT_EQ(converter->ShowMessageDialog("", mtError, mbOK), 0);
    EXPECT_TRUE(Dialogs.empty());

    form->SetWindowState(wsMinimized);
    converter->ShowMessageDialog("错误", mtError, mbOK);
    EXPECT_EQ(form->WindowState(), wsNormal);
    // One dialog in all: the call with the empty text added none.
    EXPECT_EQ(Dialogs.size(), 1u);
    form->Free();
}

// ---- Whole forms ----

const char* const kFormDescription = R"(object frmCost: TForm
  Caption = '报表条件'
  Hint = '成本分析条件'
  Width = 640
  Height = 480
  object KvConverter: TCodeConverter
    DesignType = dtClient
  end
  object lblTitle: TLabel
    Caption = '工单成本'
    Font.Name = 'Tahoma'
  end
  object btnQuery: TButton
    Caption = '查询'
    Hint = '直接查询'
  end
  object edCode: TEdit
    Text = '报表'
  end
  object cboMode: TComboBox
    Style = csDropDownList
    Items.Strings = (
      '总计'
      '明细')
  end
  object cboKind: TComboBox
    Style = csDropDown
    Items.Strings = (
      '标准'
      '实际')
    ItemIndex = 1
  end
  object cboData: TwwDBComboBox
    Style = csDropDown
    Items.Strings = (
      '标准')
  end
  object lstType: TListBox
    Items.Strings = (
      '系统用户')
  end
  object meNote: TMemo
    Lines.Strings = (
      '说明')
  end
  object sbMain: TStatusBar
    Panels = <
      item
        Text = '就绪'
      end>
  end
  object lvPlan: TListView
    Columns = <
      item
        Caption = '方案名称'
      end
      item
        Caption = '创建者'
      end
      item
        Caption = '说明'
      end>
  end
  object grCells: TStringGrid
    ColCount = 2
    RowCount = 2
  end
  object grReceive: TStringAlignGrid
    ColCount = 3
    RowCount = 2
  end
  object tvNodes: TTreeView
  end
  object tsPages: TTabSet
    Tabs.Strings = (
      '条件'
      '选项')
    TabIndex = 1
  end
  object pmList: TPopupMenu
    object miOpen: TMenuItem
      Caption = '打开'
    end
  end
  object dbNav: TDBNavigator
    Hints.Strings = (
      '第一笔'
      '上一笔')
  end
  object spItem: TSelectPanel
    Caption = '料号'
    Style = sp_UserChoice
    HintWord = '输入方式'
    BeginWords.Strings = (
      '自'
      '起')
    FinalWords.Strings = (
      '至'
      '止')
    ChildHints.Strings = (
      '输入方式')
    ColumnCaptions.Strings = (
      '料号'
      '品名')
  end
end
)";

// A form read from the description above, with the items that code adds.
class FormConversionTest : public ConverterTest {
protected:
    // Needs Configure first, because reading the description creates the converter, which takes
    // its modes at that moment. It then fills in what the description does not hold: list items,
    // grid cells and tree nodes. The form and its components are released in TearDown.
    void ReadForm()
    {
        form = Create<TForm>(nullptr);
        TFormReader reader(form);
        reader.Read(kFormDescription, "frmCost.dfm");
        reader.Finish();
        converter = Find<TCodeConverter>("KvConverter");

        // The list has three columns, which cover the caption and two sub-items. The third
        // sub-item has no column and is there to show where the conversion stops.
        TListItem* item = Find<TListView>("lvPlan")->Items()->Add();
        item->SetCaption("方案名称");
        item->SubItems()->Add("创建者");
        item->SubItems()->Add("说明");
        item->SubItems()->Add("明细"); // beyond the columns
        auto* grid = Find<TStringGrid>("grCells");
        grid->SetCells(0, 0, "料号");
        grid->SetCells(1, 1, "品名");
        auto* align = Find<TStringAlignGrid>("grReceive");
        align->SetCells(0, 0, "收件人");
        align->SetHintCell(0, 1, "开窗");
        // A font other than the mode's, so that the test can see the column's font being replaced.
        align->FontCol(1)->SetName("Tahoma");
        // The line break makes two lines, which read back as "郵件\r\n類型\r\n" after conversion.
        align->EditCol(2)->SetText("邮件\n类型");
        TTreeNode* node = Find<TTreeView>("tvNodes")->Items()->AddChild(nullptr, "节点");
        Find<TTreeView>("tvNodes")->Items()->AddChild(node, "子节点");
        auto* panel = Find<TSelectPanel>("spItem");
        panel->ListBox->Items()->Add()->SetCaption("料号");

        // Screen is shared by the whole process, so fonts changed by an earlier test would still
        // be in place. Starting from "Sans/1" makes it visible whether ConvertForm touched them.
        for (TFont* font : {Screen->IconFont(), Screen->HintFont(), Screen->MenuFont()}) {
            font->SetName("Sans");
            font->SetCharset(DEFAULT_CHARSET);
        }
        // Set to a known value so that the test can check hints are still switched on after the
        // conversion.
        Application->SetShowHint(true);
    }
    void TearDown() override { form->Free(); }

    // Gives null both for a missing name and for a component of another class. The function
    // returns a value, so it cannot use ASSERT; the name is at least reported before the caller
    // uses the pointer.
    template <typename T>
    T* Find(const char* name)
    {
        auto* component = qobject_cast<T*>(form->FindComponent(name));
        EXPECT_NE(component, nullptr) << name;
        return component;
    }
    // Goes through the published property, so one helper serves labels, buttons, menu items and
    // panels without knowing their classes. Style does the same and gives the identifier, such as
    // "csDropDownList".
    std::string Caption(const char* name) { return GetStrProp(form->FindComponent(name), "Caption"); }
    std::string Style(const char* name) { return GetEnumProp(form->FindComponent(name), "Style"); }

    TForm* form = nullptr;
    TCodeConverter* converter = nullptr;
};

TEST_F(FormConversionTest, TraditionalInterfaceOnASimplifiedSystem)
{
    Configure("936", "950");
    ReadForm();
    ASSERT_EQ(converter->UIMode(), 2);
    converter->ConvertForm(form);

    // The caption follows the system's code page and not UIMode alone: it is turned into BIG5 on a
    // 950 system, while the hint is converted here by mode 2.
    EXPECT_EQ(form->Caption(), "报表条件") << "the system is not code page 950";
    EXPECT_EQ(form->Hint(), "成本分析條件");
    for (TFont* font : {Screen->IconFont(), Screen->HintFont(), Screen->MenuFont()})
        EXPECT_EQ(FontOf(*font), "SimSun/136");
    EXPECT_TRUE(Application->ShowHint());

    EXPECT_EQ(Caption("lblTitle"), "工單成本");
    EXPECT_EQ(FontOf(*Find<TLabel>("lblTitle")->Font()), "SimSun/136");
    EXPECT_EQ(Caption("btnQuery"), "查詢");
    EXPECT_EQ(Find<TButton>("btnQuery")->Hint(), "直接查詢");
    EXPECT_EQ(Find<TEdit>("edCode")->Text(), "报表") << "texts are not converted";

    // The description gives cboMode no ItemIndex and cboKind the second item. Replacing the items
    // must not lose a selection: cboKind keeps 1, while cboMode, with nothing selected, gets 0.
    // Both end with the fixed owner-drawn style, although they start from different ones.
    auto* mode = Find<TComboBox>("cboMode");
    EXPECT_EQ(mode->Items()->Text(), "總計\r\n明細\r\n");
    EXPECT_EQ(Style("cboMode"), "csOwnerDrawFixed");
    EXPECT_EQ(mode->ItemIndex(), 0) << "nothing was selected: the first item is";
    auto* kind = Find<TComboBox>("cboKind");
    EXPECT_EQ(kind->Items()->Text(), "標準\r\n實際\r\n");
    EXPECT_EQ(Style("cboKind"), "csOwnerDrawFixed");
    EXPECT_EQ(kind->ItemIndex(), 1);
    EXPECT_EQ(Find<TwwDBComboBox>("cboData")->Items()->Get(0), "標準");
    EXPECT_EQ(Style("cboData"), "csOwnerDrawVariable") << "not a TComboBox: the style rule only";
    EXPECT_EQ(Find<TListBox>("lstType")->Items()->Get(0), "系統用戶");
    EXPECT_EQ(Style("lstType"), "lbOwnerDrawFixed");
    EXPECT_EQ(Find<TMemo>("meNote")->Lines()->Get(0), "說明");
    EXPECT_EQ(Find<TStatusBar>("sbMain")->Panels()->Items(0)->Text(), "就緒");

    auto* list = Find<TListView>("lvPlan");
    EXPECT_EQ(list->Column(0)->Caption(), "方案名稱");
    EXPECT_EQ(list->Column(1)->Caption(), "創建者");
    EXPECT_EQ(list->Column(2)->Caption(), "說明");
    TListItem* item = list->Items()->Item(0);
    EXPECT_EQ(item->Caption(), "方案名稱");
    // Columns 1 and 2 match sub-items 0 and 1. Sub-item 2 would need a fourth column, so it keeps
    // its GB text.
    EXPECT_EQ(item->SubItems()->Text(), "創建者\r\n說明\r\n明细\r\n") << "sub-items beyond the columns stay";

    auto* grid = Find<TStringGrid>("grCells");
    EXPECT_EQ(grid->Cells(0, 0), "料號");
    EXPECT_EQ(grid->Cells(1, 1), "品名");
    auto* align = Find<TStringAlignGrid>("grReceive");
    // This text is written alike in both scripts, so it shows that the cell survives; the hint
    // cell and the edit text below show the conversion.
    EXPECT_EQ(align->Cells(0, 0), "收件人");
    EXPECT_EQ(align->HintCell(0, 1), "開窗");
    EXPECT_EQ(FontOf(*align->FontCol(1)), "SimSun/136");
    EXPECT_EQ(align->EditCol(2)->Text(), "郵件\r\n類型\r\n");

    auto* tree = Find<TTreeView>("tvNodes");
    EXPECT_EQ(tree->Items()->Item(0)->Text(), "節點");
    EXPECT_EQ(tree->Items()->Item(1)->Text(), "子節點");
    auto* tabs = Find<TTabSet>("tsPages");
    EXPECT_EQ(tabs->Tabs()->Text(), "條件\r\n選項\r\n");
    // The tab texts are replaced, and the selected tab has to be the same one afterwards.
    EXPECT_EQ(tabs->TabIndex(), 1);
    EXPECT_TRUE(Find<TPopupMenu>("pmList")->OwnerDraw());
    EXPECT_EQ(Caption("miOpen"), "打開");
    auto* navigator = Find<TDBNavigator>("dbNav");
    EXPECT_EQ(navigator->Hints()->Text(), "第一筆\r\n上一筆\r\n");

    auto* panel = Find<TSelectPanel>("spItem");
    EXPECT_EQ(Caption("spItem"), "料號");
    EXPECT_EQ(panel->HintWord(), "輸入方式");
    EXPECT_EQ(panel->BeginWords()->Text(), "自\r\n起\r\n");
    EXPECT_EQ(panel->ChildHints()->Get(0), "輸入方式");
    // The panel's inner list is converted along with its own texts, both the column headings and
    // the item added in ReadForm.
    EXPECT_EQ(panel->ListBox->Column(0)->Caption(), "料號");
    EXPECT_EQ(panel->ListBox->Items()->Item(0)->Caption(), "料號");
    EXPECT_EQ(FontOf(*panel->Font()), "SimSun/136");
}

TEST_F(FormConversionTest, SimplifiedInterfaceOnATraditionalSystemConvertsOnlyTheCaption)
{
    Configure("950", "936", "936");
    ReadForm();
    ASSERT_EQ(converter->UIMode(), 4);
    converter->ConvertForm(form);

    // The reverse of mode 2: the caption becomes BIG5 because the system is 950, while the texts
    // inside the form stay GB and just fonts and drawing styles change.
    EXPECT_EQ(form->Caption(), "報表條件");
    EXPECT_EQ(form->Hint(), "成本分析条件");
    for (TFont* font : {Screen->IconFont(), Screen->HintFont(), Screen->MenuFont()})
        EXPECT_EQ(FontOf(*font), "SimSun/134");
    EXPECT_EQ(Caption("lblTitle"), "工单成本");
    EXPECT_EQ(FontOf(*Find<TLabel>("lblTitle")->Font()), "SimSun/134");
    EXPECT_EQ(Find<TButton>("btnQuery")->Hint(), "直接查询");
    EXPECT_EQ(Find<TComboBox>("cboMode")->Items()->Get(0), "总计");
    // The style rule alone works here: csDropDownList becomes csOwnerDrawFixed and csDropDown
    // becomes csOwnerDrawVariable. In mode 2 the combo box rule comes on top and makes cboKind
    // fixed as well.
    EXPECT_EQ(Style("cboMode"), "csOwnerDrawFixed");
    EXPECT_EQ(Find<TComboBox>("cboMode")->ItemIndex(), -1) << "the combo box rule is not for mode 4";
    EXPECT_EQ(Style("cboKind"), "csOwnerDrawVariable");
    EXPECT_EQ(Find<TComboBox>("cboKind")->ItemIndex(), 1);
    EXPECT_EQ(Style("lstType"), "lbOwnerDrawFixed");
    EXPECT_TRUE(Find<TPopupMenu>("pmList")->OwnerDraw());
    EXPECT_EQ(Find<TListView>("lvPlan")->Column(0)->Caption(), "方案名称");
    EXPECT_EQ(Find<TStringGrid>("grCells")->Cells(0, 0), "料号");
    EXPECT_EQ(Find<TTreeView>("tvNodes")->Items()->Item(0)->Text(), "节点");
    EXPECT_EQ(Find<TSelectPanel>("spItem")->HintWord(), "输入方式");
}

TEST_F(FormConversionTest, ModeZeroDoesNothingNotEvenTheScreenFonts)
{
    Configure("936", "936");
    ReadForm();
    converter->ConvertForm(form);
    EXPECT_EQ(form->Caption(), "报表条件");
    // The values set in ReadForm and in the description are still there, so neither fonts nor
    // styles were touched.
    EXPECT_EQ(FontOf(*Screen->HintFont()), "Sans/1");
    EXPECT_EQ(FontOf(*Find<TLabel>("lblTitle")->Font()), "Tahoma/1");
    EXPECT_EQ(Style("cboMode"), "csDropDownList");
    EXPECT_FALSE(Find<TPopupMenu>("pmList")->OwnerDraw());
}

TEST_F(FormConversionTest, ADatabaseOnlyTranslatorLeavesTheFormAlone)
{
    // The third code page differs from the interface, which gives DBMode 1 with UIMode 0. The
    // translator is loaded for database values, but ConvertForm goes by UIMode and leaves at once.
    Configure("936", "936", "950");
    ReadForm();
    ASSERT_TRUE(converter->TranslatorLoaded());
    converter->ConvertForm(form);
    EXPECT_EQ(FontOf(*Screen->HintFont()), "Sans/1");
    EXPECT_EQ(Style("cboMode"), "csDropDownList");
}

TEST_F(FormConversionTest, AComboBoxKeepsItsSelection)
{
    Configure("936", "950");
    ReadForm();
    // Added after reading and without a name or parent: being owned by the form is enough for
    // ConvertForm to find them. This one has no items, so selecting the first would be out of
    // range.
    auto* empty = new TComboBox(form);
    empty->SetStyle(csDropDownList);
    // A csSimple box keeps its style, yet the selection rule still applies: it has two items and
    // nothing selected, so it gets item 0.
    auto* simple = new TComboBox(form);
    simple->SetStyle(csSimple);
    simple->Items()->SetText("标准\n实际");
    converter->ConvertForm(form);
    EXPECT_EQ(empty->Style(), csOwnerDrawFixed);
    EXPECT_EQ(empty->ItemIndex(), -1) << "no item to select";
    EXPECT_EQ(simple->Style(), csSimple);
    EXPECT_EQ(simple->ItemIndex(), 0);
}

TEST_F(FormConversionTest, AListViewItemWithFewerSubItemsThanColumns)
{
    Configure("936", "950");
    ReadForm();
    auto* list = Find<TListView>("lvPlan");
    // One sub-item against three columns: the conversion has to stop at the sub-items that exist,
    // neither reading past the end nor adding empty ones, so the count must still be 1.
    TListItem* item = list->Items()->Add();
    item->SetCaption("明细");
    item->SubItems()->Add("说明");
    converter->ConvertForm(form);
    EXPECT_EQ(item->Caption(), "明細");
    ASSERT_EQ(item->SubItems()->Count(), 1);
    EXPECT_EQ(item->SubItems()->Get(0), "說明");
}

} // namespace
