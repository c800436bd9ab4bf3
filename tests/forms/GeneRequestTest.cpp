// The host's run requests and the rights reader; the plan pane's view menu and its columns; the
// condition count rule; the client data sets' text conversion.
#include "GeneFixture.h"

#include "common/ScopedFormatSettings.h"

#include "platform/ole/ComObj.h"
#include "platform/ole/Dispatch.h"
#include "platform/ui/DB.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kv;
using genetest::GeneTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// ---- Run requests ----

class RunRequestTest : public GeneTest {
protected:
    // Opens the form and adds an edit for the requests to name. The form owns it, so it can be
    // found by its name and is freed together with the form.
    RunRequestTest()
    {
        EXPECT_TRUE(OpenForm(HostParameters()));
        auto* edit = new TEdit(form);
        edit->SetName("edNote");
        edit->SetParent(form->tsOption1);
    }

    /// [mode, [true, [names, values]]] naming the controls.
    static Variant Request(const Variant& mode, const std::vector<std::string>& names, bool hasValues = true)
    {
        // Each condition is a pair of label and control name. Request(Variant(1), {"edNote"})
        // gives [1, [true, [[["条件", "edNote"]], []]]].
        std::vector<Variant> entries;
        for (const std::string& name : names)
            entries.push_back(VarArrayOf({Variant("条件"), Variant(name)}));
        // The list of values stays empty: these tests look at the checking of names and at what
        // the mode starts, not at the filling of controls.
        const Variant conditions = VarArrayOf({VarArrayOf(entries), VarArrayOf({})});
        return VarArrayOf({mode, VarArrayOf({Variant(hasValues), conditions})});
    }
};

// The mode has two effects: whether OK is pressed and whether the completion messages stay on.
// Mode 0 does neither, 1 and 2 press OK once and differ in the messages, and 3 presses nothing but
// is handed to RunMode with its number.
TEST_F(RunRequestTest, TheModeDecidesWhatARequestWithValidNamesDoes)
{
    struct Row {
        const char* what;
        int mode;
        int okClicks;
        std::vector<int> runModes;
        bool showResultMsgs;
        bool autoRun;
    } const rows[] = {
        {"0 only fills", 0, 0, {}, true, false},
        {"1 runs with the completion dialog", 1, 1, {}, true, true},
        {"2 runs without it", 2, 1, {}, false, true},
        {"above 2 goes to RunMode", 3, 0, {3}, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share one form, so the count of clicks and the list of modes start afresh for
        // each row.
        form->OkClicks = 0;
        form->RunModes.clear();
        const Variant request = Request(Variant(row.mode), {"edNote", "edPrintDate"});
        form->RunRequestHandler(request);
        EXPECT_EQ(form->OkClicks, row.okClicks);
        EXPECT_EQ(form->RunModes, row.runModes);
        EXPECT_EQ(form->ShowResultMsgs, row.showResultMsgs);
        EXPECT_EQ(form->AutoRun, row.autoRun);
        EXPECT_EQ(form->RunRequestData, request);
        EXPECT_TRUE(DialogTexts.empty());
    }
}

// One bad name stops the whole request, even though edNote before it is valid. Panel1 exists,
// which shows that being found is not enough: the control must also be able to hold a value.
TEST_F(RunRequestTest, OneNameWithoutAControlThatHoldsAValueReportsAndPressesNothing)
{
    struct Row {
        const char* what;
        std::vector<std::string> names;
    } const rows[] = {
        {"a control that does not exist", {"edNote", "sp99"}},
        {"a component without a value", {"edNote", "Panel1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DialogTexts.clear();
        form->RunRequestHandler(Request(Variant(1), row.names));
        EXPECT_EQ(form->OkClicks, 0);
        EXPECT_FALSE(form->AutoRun);
        EXPECT_THAT(DialogTexts, ElementsAre(HasSubstr("运行请求指定的控件不存在或不能赋值！")));
    }
}

TEST_F(RunRequestTest, ConditionsThatAreNoValuesGoToApplyRequestValues)
{
    // The flag false says the conditions are not name and value lists, so "sp99", which would be
    // reported otherwise, is not looked up.
    form->RunRequestHandler(Request(Variant(1), {"sp99"}, false));
    EXPECT_FALSE(form->RequestHasValues);
    EXPECT_EQ(form->OkClicks, 0) << "the base applies no values";
    EXPECT_TRUE(DialogTexts.empty()) << "names are not checked";
}

// Null, empty and plain text are kept in RunRequestData, but no mode is read from them, so they
// neither raise an error nor press OK.
TEST_F(RunRequestTest, ARequestThatIsNoArrayIsOnlyKept)
{
    for (const Variant& request : {Null(), Variant(), Variant("run")}) {
        form->RunRequestHandler(request);
        EXPECT_EQ(form->RunRequestData, request);
        EXPECT_EQ(form->OkClicks, 0);
    }
    EXPECT_TRUE(DialogTexts.empty());
}

// An array, unlike a plain value, is taken as a real request, so each missing part raises its own
// error. In turn these rows lack the mode, the conditions, a numeric mode and the flag at the head
// of the conditions.
TEST_F(RunRequestTest, ARequestOfAnotherShapeRaisesAClearError)
{
    struct Row {
        const char* what;
        Variant request;
        const char* message;
    } const rows[] = {
        {"empty", VarArrayOf({}), "The run request has no mode"},
        {"no conditions", VarArrayOf({Variant(1)}), "The run request has no conditions"},
        {"a mode that is no number", VarArrayOf({Variant("fast"), Variant()}), "The mode of the run request is not a number"},
        {"conditions without their flag", VarArrayOf({Variant(1), VarArrayOf({})}),
         "The run request has no flag telling whether its conditions are values"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            form->RunRequestHandler(row.request);
            // Reaching this line means the request was accepted, which must not pass silently.
            ADD_FAILURE() << "no error";
        } catch (const ERunRequestError& error) {
            EXPECT_EQ(error.Message(), row.message);
        }
        EXPECT_EQ(form->OkClicks, 0);
    }
}

// The entry here is the plain text "edNote" instead of a pair, and the list of values is missing.
// Unlike the shapes above this raises nothing; it gives the same kind of box as an unknown name.
TEST_F(RunRequestTest, MalformedNamesCountAsInvalid)
{
    const Variant names = VarArrayOf({Variant("edNote")});
    form->RunRequestHandler(VarArrayOf({Variant(1), VarArrayOf({Variant(true), VarArrayOf({names})})}));
    EXPECT_EQ(form->OkClicks, 0);
    EXPECT_EQ(DialogTexts.size(), 1u);
}

// Opening the form does not convert the captions yet; a request of mode 0, which runs nothing, is
// enough to do it.
TEST_F(RunRequestTest, TheFirstRequestConvertsTheCaptionsOnce)
{
    EXPECT_FALSE(form->CaptionsConverted());
    form->RunRequestHandler(Request(Variant(0), {"edNote"}));
    EXPECT_TRUE(form->CaptionsConverted());
}

// The module file decides the caption: the library shows the program name and the company, the
// standalone program puts a notice between them. The program name is converted to traditional
// characters, while the company name in the last brackets keeps its simplified ones.
TEST_F(GeneTest, OnATraditionalChineseSystemTheFormTakesTheLocalesDatesAndARequestShowsTheNameInBig5)
{
    struct Row {
        const char* what;
        const char* moduleFile;
        const char* caption;
    } const rows[] = {
        {"a library module", "/opt/kv/WKOR52C.so", "工單成本分析表[示范精密电器有限公司]"},
        {"standalone", "/opt/kv/WKOR52CX", "工單成本分析表[您現在運行的是Exe版本!][示范精密电器有限公司]"},
    };
    TFormatSettings dashes = FormatSettings();
    // Starting from a dash makes it visible that the form itself brings in the locale's separator.
    // The scoped object limits the change to this test, as the format settings are shared by the
    // whole program.
    dashes.DateSeparator = '-';
    const ScopedFormatSettings kept(dashes);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Configure("950", "950");
        NewForm(row.moduleFile);
        form->OpenWithParams(HostParameters());
        // Mode 0 with empty conditions is a valid request, and serves here only to trigger the
        // conversion of the captions.
        form->RunRequestHandler(VarArrayOf({Variant(0), Variant()}));
        EXPECT_EQ(form->ProgramName, "工單成本分析表");
        EXPECT_EQ(form->Caption(), row.caption);
        EXPECT_EQ(FormatSettings().DateSeparator, LocaleFormatSettings().DateSeparator)
            << "a traditional Chinese system separates dates as its locale does";
    }
}

// ---- Rights ----

TEST_F(GeneTest, TheRightsReaderKeepsTheRightsAndTheRestriction)
{
    NewForm();
    // The two flags are the seventh and eighth characters of the rights text: "YNNNYYNYYY" gives N
    // and Y. When the text is too short or missing, both are true, so an absent character grants
    // the right.
    struct Row {
        const char* what;
        const char* fields;
        bool char7;
        bool char8;
    } const rows[] = {
        {"a full rights text", "G01,Y,N,YNNNYYNYYY,W04,20261231", false, true},
        {"a rights text too short", "G01,N,Y,YN,,", true, true},
        {"no fields at all", "", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        form->ReadUserRights(VarArrayOf({Variant("Y"), Variant(row.fields), Variant("成本会计"), Variant("工单成本分析表"),
                                         Variant("WC"), VarArrayOf({Variant(1), Variant("W04")})}));
        EXPECT_EQ(form->RightChar7, row.char7);
        EXPECT_EQ(form->RightChar8, row.char8);
        // The restriction comes from the last two elements of the answer, not from the
        // comma-separated fields, so it is the same even for the row whose fields are empty.
        EXPECT_EQ(form->BaseLimited, u"WC\u0003" u"1\u0003W04\u0003");
        EXPECT_EQ(form->RightsUserName, "成本会计");
    }
    // The hook that follows the reading has run once for each of the three rows.
    EXPECT_EQ(form->RightsRead, 3);
    form->ReadUserRights(VarArrayOf({Variant("Y"), Variant("G01,Y,N,YYYYYYYYYY,W04,20261231"), Variant(""), Variant(""),
                                     Variant("WC"), VarArrayOf({Variant(1), Variant("W04")})}));
    // The fields in their order: "G01" the group, "Y" the administrator, "N" the rights from all
    // programs, then the rights text, the work centre and the last valid day.
    EXPECT_EQ(form->RightsGroup, "G01");
    EXPECT_TRUE(form->RightsAdministrator);
    EXPECT_FALSE(form->RightsFromAllPrograms);
    EXPECT_EQ(form->RightsText, "YYYYYYYYYY");
    EXPECT_EQ(form->RightsWorkCenter, "W04");
    EXPECT_EQ(form->RightsValidUntil, "20261231");
}

// The answer ends after the fields text, so the user name and the restriction cannot be read. The
// error must come before the hook runs, which would otherwise work with half-read rights.
TEST_F(GeneTest, AnAnswerWithoutTheRightsElementsRaisesAndCallsNothingAfter)
{
    NewForm();
    EXPECT_THROW(form->ReadUserRights(VarArrayOf({Variant("Y"), Variant("G01,Y,N,YY,W04,")})), EVariantError);
    EXPECT_EQ(form->RightsRead, 0);
}

// ---- The condition count ----

TEST_F(GeneTest, TheConditionCountAddsTheInheritedEntriesOnce)
{
    // With an offset of 4 and a count of 1, setting 0 gives 0 + 4 = 4 and setting 8 gives 8 + 4 =
    // 12. Setting 8 again gives plain 8: the offset is added while the earlier count (1, then 4)
    // is not above it, and left out once the count is 12.
    NewForm();
    form->CondOffset = 4;
    form->CondCount = 1;
    std::vector<int> counts;
    for (int n : {0, 8, 8}) {
        form->SetCondCount(n);
        counts.push_back(form->CondCount);
    }
    EXPECT_THAT(counts, ElementsAre(4, 12, 8));
}

// ---- The plan pane ----

TEST_F(GeneTest, TheViewButtonCyclesTheListsViewsAndMarksTheMenu)
{
    // The list begins in the icon view, so four clicks go through small icons, list and report
    // back to icons, and the fifth shows that the cycle starts over.
    NewForm();
    std::vector<TViewStyle> styles;
    for (int click = 0; click < 5; ++click) {
        form->ToolButton1->Click();
        styles.push_back(form->lstCondition->ViewStyle());
    }
    EXPECT_THAT(styles, ElementsAre(vsSmallIcon, vsList, vsReport, vsIcon, vsSmallIcon));
    EXPECT_TRUE(form->miViewSmallIcon->Checked());
    EXPECT_FALSE(form->miViewIcon->Checked());
    // Choosing a menu item sets its view directly, and the mark moves with it, so only one item
    // stays marked.
    form->miViewReport->Click();
    EXPECT_EQ(form->lstCondition->ViewStyle(), vsReport);
    EXPECT_TRUE(form->miViewReport->Checked());
    EXPECT_FALSE(form->miViewSmallIcon->Checked());
}

// The form is only created here, neither opened with parameters nor shown, so these are the values
// it has from its description.
TEST_F(GeneTest, TheDescriptionGivesThePaneAndThePagesTheirTexts)
{
    NewForm();
    EXPECT_EQ(form->Width(), 509);
    EXPECT_EQ(form->Height(), 355);
    EXPECT_EQ(form->BorderIcons(), TBorderIcons(biMaximize));
    EXPECT_EQ(form->pnlCondition->Width(), 151);
    EXPECT_EQ(form->lblCondition->Caption(), " 条件方案");
    EXPECT_EQ(form->btnInsert->Caption(), "保存(&S)");
    EXPECT_EQ(form->tsOption1->Caption(), "基本选项");
    EXPECT_EQ(form->tsOption2->Caption(), "系统选项");
    EXPECT_EQ(form->pgOption->Hint(), "请输入选项条件");
    EXPECT_EQ(form->btnPrintDate->F2Control(), form->edPrintDate);
    EXPECT_TRUE(form->btnPrintDate->Flat());
    EXPECT_EQ(form->btnCancel->ModalResult(), mrCancel);
    EXPECT_TRUE(form->btnCancel->Cancel());
    EXPECT_TRUE(form->miViewIcon->Checked());
    EXPECT_EQ(form->ClientDataSet1->ProviderName(), "pvdConSave");
    EXPECT_EQ(form->ClientDataSet1->RemoteServer(), form->MainMidas);
    EXPECT_FALSE(form->MainMidas->SupportCallbacks());
    EXPECT_EQ(form->ImageList1->Height(), 18);
    EXPECT_EQ(form->ImageList2->Height(), 24);
    // Before any control has had the focus the form stands in for it, so the field is not null
    // when an error box wants to give the focus back.
    EXPECT_EQ(form->LastFocused, form);
    EXPECT_EQ(Application->HintHidePause(), 500000);
}

TEST_F(GeneTest, ShowingTitlesThePlanColumnsFromTheLanguageFile)
{
    // The file names the first column only. It is written before the form opens, and the second
    // column shows that a text missing from it keeps its built-in title "创建时间".
    WriteLanguageFile("CHS", "TfrmBaseGene", "<TfrmBaseGene><sProjectName Msg='方案'/></TfrmBaseGene>");
    ASSERT_TRUE(OpenForm(HostParameters()));
    form->Show();
    TListColumns* columns = form->lstCondition->Columns();
    ASSERT_EQ(columns->Count(), 2);
    EXPECT_EQ(columns->Items(0)->Caption(), "方案");
    EXPECT_EQ(columns->Items(0)->Alignment(), taRightJustify);
    EXPECT_EQ(columns->Items(1)->Caption(), "创建时间");
    EXPECT_EQ(columns->Items(1)->Alignment(), taLeftJustify);
    // Hiding and showing runs the show step a second time, which must not add the two columns
    // again.
    form->Hide();
    form->Show();
    EXPECT_EQ(columns->Count(), 2) << "showing again does not add columns";
    EXPECT_EQ(form->lstCondition->Items()->Count(), 0) << "no plans are kept yet";
}

// ---- Data sets ----

// A provider of one plan record.
class PlanProvider : public DispatchObject {
public:
    // Stands in for the application server: whatever provider is asked for, it delivers the same
    // packet of one record with a text field and a whole-number field.
    PlanProvider()
    {
        AddMethod("AS_GetRecords", [](std::vector<Variant>& args) {
            // The third argument is an output, the number of records delivered, and must agree
            // with the single record in the packet.
            args[2] = Variant(1);
            return MakeDataPacket({{{"NCONDITION", ftString, 40}, {"CREATE_DATE", ftInteger, 0}}, {{Variant("月报方案"), Variant(20250101)}}});
        });
    }
};

// A form carrying a client data set with two fields of its own.
class TfrmWithPlans : public genetest::TfrmGeneTest {
public:
    // The base constructor has already run when the data set and its fields are made, so their
    // texts can only be converted by a later step. The form owns all three objects and frees them.
    explicit TfrmWithPlans(TComponent* AOwner) : TfrmGeneTest(AOwner)
    {
        plans = new TClientDataSet(this);
        plans->SetProviderName("pvdPlans");
        name = new TStringField(this);
        name->SetFieldName("NCONDITION");
        name->SetDisplayLabel("方案名称");
        name->SetDataSet(plans);
        created = new TIntegerField(this);
        created->SetFieldName("CREATE_DATE");
        created->SetDisplayLabel("创建日期");
        created->SetDataSet(plans);
    }
    TClientDataSet* plans;
    TStringField* name;
    TIntegerField* created;
};

// The record is stored in simplified characters under a traditional interface: "月报方案" is shown as
// "月報方案", and the typed "季報方案" is stored as "季报方案". Without the way back, the data would end up in
// mixed scripts.
TEST_F(GeneTest, DataSetsShowTheirTextsConvertedAndStoreThemConvertedBack)
{
    Configure("936", "950");
    auto* withPlans = Create<TfrmWithPlans>(nullptr);
    // The server has to be set before opening, because that is when the data set fetches its
    // records from it.
    withPlans->plans->SetAppServer(Variant(std::make_shared<PlanProvider>()));
    withPlans->plans->Open();
    EXPECT_EQ(withPlans->name->DisplayLabel(), "方案名稱");
    EXPECT_EQ(withPlans->created->DisplayLabel(), "創建日期");
    EXPECT_EQ(withPlans->name->DisplayText(), "月報方案");
    // The conversion hangs on the field's text event, and a number has nothing to convert, so its
    // event stays free.
    EXPECT_FALSE(withPlans->created->OnGetText.Assigned()) << "only text fields";
    // A field can be changed only while its data set is in the edit state.
    withPlans->plans->Edit();
    withPlans->name->SetText("季報方案");
    EXPECT_EQ(withPlans->name->AsString(), "季报方案");
    // The form was created without an owner, so the test has to free it itself.
    withPlans->Free();
}

} // namespace
