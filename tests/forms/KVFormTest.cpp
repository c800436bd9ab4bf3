// The base form: its description and companions, what it prepares when it is created, the
// language files of its class chain applied when it is shown, language texts by key, the
// conversion of its captions and its message boxes.
#include "FormsFixture.h"

#include "platform/ui/Font.h"
#include "platform/ui/TypInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace kv;
using formstest::FormsTest;
using formstest::TfrmLangBase;
using formstest::TfrmLangDerived;

namespace {

// ---- The description and the companions ----

TEST_F(FormsTest, DescriptionGivesTheCompanionsAndTheFormDefaults)
{
    // Configure takes the system code page first and the interface code page second. It runs
    // before Create because the form prepares its fonts from them while it is being created.
    Configure("936", "936");
    TfrmLangDerived* form = Create<TfrmLangDerived>(nullptr);
    ASSERT_NE(form->KvConverter, nullptr);
    ASSERT_NE(form->LangController, nullptr);
    EXPECT_EQ(form->KvConverter->Owner(), form);
    EXPECT_EQ(form->LangController->Owner(), form);
    EXPECT_EQ(form->LangController->DesignType(), dtClient);
    EXPECT_FALSE(form->LangController->Active());

    // The form has not been shown, so these values come from its creation alone; language files
    // are applied by Show.
    EXPECT_EQ(form->Font()->Name(), "宋体");
    EXPECT_EQ(form->Font()->Height(), -13);
    EXPECT_TRUE(form->KeyPreview());
    EXPECT_EQ(form->Position(), poScreenCenter);
    EXPECT_FALSE(form->Scaled());
    EXPECT_TRUE(form->ShowHint());
    EXPECT_FALSE(form->CaptionsConverted());
    EXPECT_TRUE(form->AutoLoadLanguage());
    ASSERT_NE(form->lblExtra, nullptr) << "the descriptions below the base form are read too";
    form->Free();
}

// ---- Preparing the components ----

TEST_F(FormsTest, InputMethodNamesAreCleared)
{
    Configure("936", "936");
    TfrmLangDerived* form = Create<TfrmLangDerived>(nullptr);
    // Checked without Show, because the clearing belongs to creation.
    EXPECT_EQ(form->edName->ImeName(), "");
    form->Free();
}

// Each owned component that has a font, with its face and character set ("Tahoma/134").
std::vector<std::string> ComponentFonts(const TForm& form)
{
    std::vector<std::string> fonts;
    // The result follows the order of Components, and the tests compare it with an ordered list.
    for (int i = 0; i < form.ComponentCount(); ++i) {
        TComponent* component = form.Components(i);
        // The cast gives null for a component without a font object, which leaves it out. That is
        // how the form's own companions, the converter and the language controller, stay out of
        // the list.
        if (auto* font = qobject_cast<TFont*>(GetObjectProp(component, "Font")))
            fonts.push_back(component->Name() + ": " + font->Name() + "/" + std::to_string(font->Charset()));
    }
    return fonts;
}

TEST_F(FormsTest, OnlyAnEnglishInterfaceGetsTahomaWithCharacterSet134)
{
    // Two rows differ only in code page and expect the same untouched font, so the change is tied
    // to the English interface and not to every interface that differs from the system's 936.
    struct Row {
        const char* what;
        const char* uiCodePage;
        const char* face;
        int charset;
    } const rows[] = {
        {"simplified Chinese keeps the form's font", "936", "宋体", DEFAULT_CHARSET},
        {"traditional Chinese keeps the form's font", "950", "宋体", DEFAULT_CHARSET},
        {"English", "437", "Tahoma", GB2312_CHARSET},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Configure("936", row.uiCodePage);
        TfrmLangDerived* form = Create<TfrmLangDerived>(nullptr);
        // Built in the form ComponentFonts writes after the name, so the English row expects
        // "Tahoma/134" for each component.
        const std::string expected = std::string(row.face) + "/" + std::to_string(row.charset);
        // The whole list is compared, so a component with a font that is added to the test form,
        // or moved, has to be added or moved here too.
        EXPECT_EQ(ComponentFonts(*form),
                  (std::vector<std::string>{"lblTitle: " + expected, "lblNote: " + expected, "edName: " + expected,
                                            "lblExtra: " + expected, "btnOk: " + expected}));
        form->Free();
    }
}

// Two steps touch fonts: creation gives each component its own Tahoma, and Show then applies the
// files. The file's Arial reaches the form's font only, and the components keep what creation gave
// them.
TEST_F(FormsTest, EnglishFontsStayWhenTheLanguageFilesSetTheFormsFont)
{
    Configure("1252", "437");
    WriteLanguageFile("ENG", "TKVForm", "<TKVForm Font.Name='Arial' Font.Charset='ANSI_CHARSET'/>");
    // The second file sets no font. Its caption shows that the derived class's file was applied as
    // well, after the one that changed the font.
    WriteLanguageFile("ENG", "TfrmLangDerived", "<TfrmLangDerived><lblTitle Caption='Title'/></TfrmLangDerived>");
    TfrmLangDerived* form = Create<TfrmLangDerived>(nullptr);
    form->Show();
    EXPECT_EQ(form->Font()->Name(), "Arial");
    EXPECT_EQ(form->lblTitle->Caption(), "Title");
    for (const std::string& font : ComponentFonts(*form))
        EXPECT_NE(font.find(": Tahoma/134"), std::string::npos) << font;
    form->Free();
}

TEST_F(FormsTest, TheInterfaceCodePageChoosesTheFaceOfChineseText)
{
    struct Row {
        const char* uiCodePage;
        const char* family;
    } const rows[] = {{"950", "Noto Sans CJK TC"}, {"936", "Noto Sans CJK SC"}, {"437", "Noto Sans CJK SC"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.uiCodePage);
        // Starts each row from a different code page, so the expected family cannot be left over
        // from the row before. The 437 row expects the same family as the 936 row ahead of it, and
        // would prove nothing without this step.
        Application->SetUICodePage(std::string(row.uiCodePage) == "950" ? "936" : "950");
        Configure("936", row.uiCodePage);
        TfrmLangBase* form = Create<TfrmLangBase>(nullptr);
        EXPECT_EQ(Application->FontFamily(), row.family);
        form->Free();
    }
}

// ---- Language files of the class chain ----

TEST_F(FormsTest, WithoutLanguageFilesShowingChangesNothing)
{
    // The second row creates the language folder but puts in it only a file for a class outside
    // the form's chain, so its captions for the form and lblTitle must not appear.
    struct Row {
        const char* what;
        bool otherClassFile;
    } const rows[] = {{"no language folder", false}, {"only another class's file", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Configure("936", "936");
        if (row.otherClassFile)
            WriteLanguageFile("CHS", "TfrmOther", "<TfrmOther Caption='other'><lblTitle Caption='other'/></TfrmOther>");
        TfrmLangDerived* form = Create<TfrmLangDerived>(nullptr);
        EXPECT_NO_THROW(form->Show());
        EXPECT_EQ(form->Caption(), "派生窗体");
        EXPECT_EQ(form->lblTitle->Caption(), "标题");
        EXPECT_EQ(form->lblExtra->Caption(), "附加");
        // The controller stays inactive when no file of the chain was found.
        EXPECT_FALSE(form->LangController->Active());
        form->Free();
    }
}

// Language files for three levels of the chain: each sets some of what the others set.
class LanguageChainTest : public FormsTest {
protected:
    // Interface code page 950 selects the CHT folder. The files overlap on purpose: lblNote is set
    // by the two upper levels and lblTitle by the two lower ones, while the form's caption and
    // lblExtra are each set by one file, so Texts shows which files ran and which came last.
    LanguageChainTest()
    {
        Configure("936", "950");
        WriteLanguageFile("CHT", "TKVForm", "<TKVForm Caption='基底'><lblNote Caption='基底說明'/></TKVForm>");
        WriteLanguageFile("CHT", "TfrmLangBase",
                          "<TfrmLangBase><lblTitle Caption='基礎標題'/><lblNote Caption='基礎說明'/></TfrmLangBase>");
        WriteLanguageFile("CHT", "TfrmLangDerived",
                          "<TfrmLangDerived><lblTitle Caption='衍生標題'/><lblExtra Caption='附加項'/></TfrmLangDerived>");
        form = Create<TfrmLangDerived>(nullptr);
    }
    // Frees whatever form points to at the end, so a test that replaces the form must free the old
    // one and leave a live one here.
    ~LanguageChainTest() override { form->Free(); }

    // Caption, lblTitle, lblNote and lblExtra, separated by "|".
    std::string Texts() const
    {
        return form->Caption() + "|" + form->lblTitle->Caption() + "|" + form->lblNote->Caption() + "|"
               + form->lblExtra->Caption();
    }

    TfrmLangDerived* form = nullptr;
};

// For lblNote, 基底說明 from TKVForm is replaced by 基礎說明 from TfrmLangBase; for lblTitle, 基礎標題 is then
// replaced by 衍生標題 from TfrmLangDerived. The reverse order would leave the base texts standing.
TEST_F(LanguageChainTest, ShowingAppliesTheFilesBaseClassFirstSoTheDerivedClassWins)
{
    form->Show();
    EXPECT_EQ(Texts(), "基底|衍生標題|基礎說明|附加項");
}

TEST_F(LanguageChainTest, WhichFilesEachOperationApplies)
{
    struct Row {
        const char* what;
        // A plain function pointer, which the lambdas convert to only because they capture
        // nothing; the form is therefore passed in.
        void (*load)(TfrmLangDerived&);
        const char* texts;
    } const rows[] = {
        {"LoadLanguage with the ancestors",
         [](TfrmLangDerived& f) { f.LoadLanguage(&f, true); }, "基底|衍生標題|基礎說明|附加項"},
        {"LoadLanguage of the own class alone",
         [](TfrmLangDerived& f) { f.LoadLanguage(&f, false); }, "派生窗体|衍生標題|说明|附加項"},
        {"LoadLanguageBelowBase leaves out the base form's file",
         [](TfrmLangDerived& f) { f.LoadLanguageBelowBase(&f, true); }, "派生窗体|衍生標題|基礎說明|附加項"},
        {"ApplyLanguage with the ancestors",
         [](TfrmLangDerived& f) { f.ApplyLanguage(true); }, "基底|衍生標題|基礎說明|附加項"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        form->Free();
        // Applied texts stay in the components, so each row needs a fresh form. Otherwise the row
        // for the own class alone would still show the ancestors' texts from the row before.
        form = Create<TfrmLangDerived>(nullptr);
        row.load(*form);
        EXPECT_EQ(Texts(), row.texts);
    }
}

TEST_F(LanguageChainTest, WithoutAutoLoadLanguageShowingLoadsNothing)
{
    // Has to come before Show, which is where the automatic load happens.
    form->SetAutoLoadLanguage(false);
    form->Show();
    EXPECT_EQ(Texts(), "派生窗体|标题|说明|附加");
}

TEST_F(LanguageChainTest, AFileThatDoesNotParseStopsTheLoadWithItsReason)
{
    // Replaces the fixture's middle file with one whose lblTitle is never closed. The form already
    // exists, but files are read when they are applied, so the new content counts.
    WriteLanguageFile("CHT", "TfrmLangBase", "<TfrmLangBase><lblTitle Caption='x'></TfrmLangBase>");
    // The load runs TKVForm, then fails on TfrmLangBase and never reaches TfrmLangDerived. The
    // caption and lblNote are therefore translated, while lblTitle and lblExtra keep the
    // description's texts.
    EXPECT_THROW(form->ApplyLanguage(true), LanguageControllerError);
    EXPECT_EQ(Texts(), "基底|标题|基底說明|附加") << "the files before it were applied";
}

// ---- Language texts by key ----

TEST_F(FormsTest, GetLangTextTakesTheFilesTextOrTheDefault)
{
    // Only an absent key, Msg attribute or file leads to the default; an empty Msg counts as a
    // text and is returned as it is. ConvertDefault touches the default alone, so 报表 from a file
    // stays simplified even on a 950 interface.
    struct Row {
        const char* what;
        const char* uiCodePage;
        const char* file; // the language file of TfrmLangBase; nullptr: none
        bool convertDefault;
        const char* expected;
    } const rows[] = {
        {"the file's text", "936", "<TfrmLangBase><sPlan Msg='方案'/></TfrmLangBase>", false, "方案"},
        {"the file's text is not converted", "950", "<TfrmLangBase><sPlan Msg='报表'/></TfrmLangBase>", true, "报表"},
        {"an empty text in the file", "936", "<TfrmLangBase><sPlan Msg=''/></TfrmLangBase>", true, ""},
        {"a key without Msg gives the default", "936", "<TfrmLangBase><sPlan Text='方案'/></TfrmLangBase>", true,
         "报表开启中"},
        {"a missing key gives the default", "936", "<TfrmLangBase><sOther Msg='其他'/></TfrmLangBase>", true,
         "报表开启中"},
        {"a missing file gives the default", "936", nullptr, false, "报表开启中"},
        {"the default converted for a traditional interface", "950", nullptr, true, "報表開啟中"},
        {"the default as it is without ConvertDefault", "950", nullptr, false, "报表开启中"},
        {"a missing key converts the default too", "950", "<TfrmLangBase><sOther Msg='其他'/></TfrmLangBase>",
         true, "報表開啟中"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Configure("936", row.uiCodePage);
        const std::string code = std::string(row.uiCodePage) == "950" ? "CHT" : "CHS";
        // Removes the files of the row before, so a row without a file really has none. A folder
        // that does not exist is no error here.
        std::filesystem::remove_all(ClientPath() + "MultiLanguage");
        if (row.file)
            WriteLanguageFile(code, "TfrmLangBase", row.file);
        TfrmLangDerived* form = Create<TfrmLangDerived>(nullptr);
        // The class name is an argument, so a derived form can ask for the texts of its base
        // class's file.
        EXPECT_EQ(form->GetLangText("TfrmLangBase", "sPlan", row.convertDefault, "报表开启中"), row.expected);
        form->Free();
    }
}

// ---- Captions and message boxes ----

TEST_F(FormsTest, CaptionsAreConvertedOnce)
{
    Configure("936", "950");
    TfrmLangDerived* form = Create<TfrmLangDerived>(nullptr);
    // Called directly, without Show; a 936 system with a 950 interface turns 标题 into 標題.
    form->ConvertCaptions();
    EXPECT_TRUE(form->CaptionsConverted());
    EXPECT_EQ(form->lblTitle->Caption(), "標題");
    // A simplified text set after the conversion makes a second pass visible: it would become 報表,
    // but the converted flag makes the next call do nothing.
    form->lblTitle->SetCaption("报表");
    form->ConvertCaptions();
    EXPECT_EQ(form->lblTitle->Caption(), "报表");
    form->Free();
}

TEST_F(FormsTest, MessageBoxesAreCaptionedWithTheForm)
{
    Configure("1252", "437");
    TfrmLangDerived* form = Create<TfrmLangDerived>(nullptr);
    EXPECT_EQ(form->ShowMessageDlg("Saved.", mtInformation, mbOK), mrYes);
    // An empty text gives 0 and opens no box, which is why the lists below hold one entry after
    // two calls.
    EXPECT_EQ(form->ShowMessageDlg("", mtInformation, mbOK), 0);
    EXPECT_EQ(DialogCaptions, std::vector<std::string>{"派生窗体"});
    EXPECT_EQ(DialogTexts, std::vector<std::string>{"Saved."});
    form->Free();
}

TEST_F(FormsTest, CodePagesAndModesComeFromTheConfiguration)
{
    struct Row {
        const char* system;
        const char* ui;
        const char* db;
        // What the form reports, which need not be the configured value: a configured system code
        // page of 1252 is reported as 437.
        const char* systemCodePage;
        int uiMode, dbMode;
    } const rows[] = {
        {"936", "950", "936", "936", 2, 2},
        {"950", "936", "950", "950", 4, 1},
        {"1252", "437", "936", "437", 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.system) + " " + row.ui + " " + row.db);
        Configure(row.system, row.ui, row.db);
        TfrmLangBase* form = Create<TfrmLangBase>(nullptr);
        EXPECT_EQ(form->GetSysCodePage(), row.systemCodePage);
        EXPECT_EQ(form->GetUICodePage(), row.ui);
        EXPECT_EQ(form->GetUIConvertMode(), row.uiMode);
        EXPECT_EQ(form->GetDBConvertMode(), row.dbMode);
        form->Free();
    }
}

} // namespace
