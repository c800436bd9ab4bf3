// Applying a language document to a form and what it owns: which element each component gets,
// exclusion, the property paths, the attribute selectors and what a bad attribute does.
#include "LangReaderFixture.h"

#include "platform/os/StrUtils.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/Font.h"
#include "platform/ui/TypInfo.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using langtest::ApplyLanguage;
using langtest::LangLog;
using langtest::SampleForm;

namespace {

// The wrapper carries no attributes of its own. The form is always offered the document element,
// whatever that is called, so a bare frmLang leaves the form's own values alone.
std::string Document(const std::string& elements) { return "<frmLang>" + elements + "</frmLang>"; }

// Copies the strings out so that a whole list, blank lines and count included, is compared in one
// expectation.
std::vector<std::string> Lines(const TStrings& strings)
{
    std::vector<std::string> lines;
    for (int i = 0; i < strings.Count(); ++i)
        lines.push_back(strings.Strings(i));
    return lines;
}

// One row of the path tables. The element is a single child of the document, and its tag is the
// name of a SampleForm component. An empty check is allowed only where the loop tests it before
// the call, because calling an empty std::function throws.
struct PathCase {
    const char* name;
    const char* element;
    std::function<void(SampleForm&)> check;
};

// The document is applied to the whole form, so each row also covers finding the component by its
// element name. The empty log at the end of a row proves that no attribute was skipped on the way.
TEST(LangReaderPaths, EachPathReachesItsProperty)
{
    const PathCase cases[] = {
        {"plain property", R"(<lblTitle Caption="标题"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.title->Caption(), "标题"); }},
        {"text keeps its blanks", R"(<edName Hint=" 名称 "/>)",
         [](SampleForm& f) { EXPECT_EQ(f.name->Hint(), " 名称 "); }},
        {"object property", R"(<edName Font.Name="Noto Sans CJK SC"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.name->Font()->Name(), "Noto Sans CJK SC"); }},
        {"integer by identifier", R"(<edName Font.Charset="GB2312_CHARSET"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.name->Font()->Charset(), 134); }},
        {"integer by number", R"(<edName Font.Charset="134"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.name->Font()->Charset(), 134); }},
        {"colour identifier", R"(<lblTitle Color="clRed"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.title->Color(), clRed); }},
        {"set trimmed", R"(<edName Font.Style=" [fsBold] "/>)",
         [](SampleForm& f) { EXPECT_EQ(f.name->Font()->Style(), TFontStyles(fsBold)); }},
        {"enumeration trimmed", R"(<lblTitle Alignment=" taCenter "/>)",
         [](SampleForm& f) { EXPECT_EQ(f.title->Alignment(), taCenter); }},
        {"string list line appended", R"(<cboMode Items_2="明细"/>)",
         [](SampleForm& f) {
             EXPECT_EQ(Lines(*f.mode->Items()), (std::vector<std::string>{"汇总", "", "明细"}));
             EXPECT_EQ(f.mode->ItemIndex(), 0);
         }},
        {"string list line replaced", R"(<memNote Lines_0="第一行"/>)",
         [](SampleForm& f) { EXPECT_EQ(Lines(*f.note->Lines()), std::vector<std::string>{"第一行"}); }},
        // A memo keeps no empty last line, so the gap cannot be filled line by line from the end.
        {"memo line appended", R"(<memNote Lines_2="第三行"/>)",
         [](SampleForm& f) {
             EXPECT_EQ(Lines(*f.note->Lines()), (std::vector<std::string>{"first", "", "第三行"}));
         }},
        {"list view column", R"(<lvItems Columns_1.Caption="数量"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.list->Column(1)->Caption(), "数量"); }},
        {"list view item", R"(<lvItems Items_4.Caption="最后"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.list->Items()->Item(4)->Caption(), "最后"); }},
        {"list view item's other property", R"(<lvItems Items_2.ImageIndex="3"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.list->Items()->Item(2)->ImageIndex(), 3); }},
        {"tree node by absolute index", R"(<tvTree Items_7.Text="末节点" Items_2.Text="孙节点"/>)",
         [](SampleForm& f) {
             // Indexes follow the depth-first order of the fixture, so 7 is c7 below the last root
             // and 2 is g2.
             EXPECT_EQ(f.tree->Items()->Item(7)->Text(), "末节点");
             EXPECT_EQ(f.tree->Items()->Item(2)->Text(), "孙节点");
             // The level tells the two ways of counting apart: absolute index 2 is g2, two levels
             // down, while counting only root nodes would have given r6 at level 0.
             EXPECT_EQ(f.tree->Items()->Item(2)->Level(), 2);
         }},
        {"collection item of an object property", R"(<grdCols Columns.Columns_1.Title.Caption="金额"/>)",
         [](SampleForm& f) {
             // The path takes four steps: the grid's Columns property, item 1 of that collection,
             // the item's Title object, then its Caption. Column 0 must stay empty, which shows
             // that the index was honoured.
             EXPECT_EQ(f.grid->Column(1)->title.Caption, "金额");
             EXPECT_EQ(f.grid->Column(0)->title.Caption, "");
         }},
        {"collection item by Items", R"(<sbStatus Panels.Items_1.Text="就绪"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.status->Panels()->Items(1)->Text(), "就绪"); }},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each row keeps one row's changes out of the next. The log is opened after
        // the form is built, so it holds only what reading the document reports.
        SampleForm f;
        LangLog log;
        ApplyLanguage(f.form, Document(c.element));
        // Called without a test for empty, so a row added to this table must supply a check.
        c.check(f);
        EXPECT_EQ(log.Lines, std::vector<std::string>{});
    }
}

// An attribute that cannot be applied is skipped with one log line; the element's other
// attributes still apply (each element below also sets edName's or the component's Hint).
TEST(LangReaderPaths, AnAttributeThatCannotApplyIsSkippedAndLogged)
{
    // In each element the bad attribute stands before Hint, so a Hint of "ok" shows that reading
    // went on after the failure. Rows with a check also make sure that the target was left as it
    // was, for instance that a refused line index added no filler lines to the combo box.
    const PathCase cases[] = {
        {"unknown property", R"(<edName Colour="clRed" Hint="ok"/>)", nullptr},
        {"event property", R"(<edName OnChange="edNameChange" Hint="ok"/>)", nullptr},
        {"value the property does not take", R"(<edName Font.Size="big" Hint="ok"/>)", nullptr},
        {"unknown enumeration member", R"(<lblTitle Alignment="taMiddle" Hint="ok"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.title->Alignment(), taLeftJustify); }},
        {"path through a non-object", R"(<edName Hint.Text="x" Hint="ok"/>)", nullptr},
        {"path through a missing property", R"(<edName Frame.Color="clRed" Hint="ok"/>)", nullptr},
        {"empty last segment", R"(<edName Font.="x" Hint="ok"/>)", nullptr},
        {"indexed non-object", R"(<lblTitle Caption_1="x" Hint="ok"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.title->Caption(), ""); }},
        {"index that is not a number", R"(<lvItems Items_x.Caption="x" Hint="ok"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.list->Items()->Item(0)->Caption(), "item 0"); }},
        {"negative index", R"(<lvItems Columns_-1.Caption="x" Hint="ok"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.list->Column(0)->Caption(), "column 0"); }},
        // Past the last column the walk stays on the list view, which has no Caption.
        {"column past the end", R"(<lvItems Columns_5.Caption="x" Hint="ok"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.list->Column(2)->Caption(), "column 2"); }},
        {"tree node past the end", R"(<tvTree Items_8.Text="x" Hint="ok"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.tree->Items()->Count(), 8); }},
        {"string list without index", R"(<cboMode Items.Text="x" Hint="ok"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.mode->Items()->Count(), 1); }},
        {"line index beyond the limit", R"(<cboMode Items_1024="x" Hint="ok"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.mode->Items()->Count(), 1); }},
        {"line index beyond the integers", R"(<cboMode Items_99999999999="x" Hint="ok"/>)",
         [](SampleForm& f) { EXPECT_EQ(f.mode->Items()->Count(), 1); }},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        SampleForm f;
        LangLog log;
        ApplyLanguage(f.form, Document(c.element));
        const std::string element = c.element;
        // Cuts the tag name out of the markup: in <edName Colour=... the first blank is at 7, so
        // six characters from position 1 give "edName". A row's element therefore needs a blank
        // directly after its name.
        const std::string componentName = element.substr(1, element.find(' ') - 1);
        auto* component = qobject_cast<TControl*>(f.form->FindComponent(componentName));
        // The cast gives null for a name that is not found as well as for a component that is not
        // a control. A failed assertion leaves the whole test, so later rows do not run.
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->Hint(), "ok");
        if (c.check)
            c.check(f);
        // Asserted rather than expected because the next line reads the first entry. One line
        // exactly means that the bad attribute was reported once and Hint not at all.
        ASSERT_EQ(log.Lines.size(), 1u);
        // The message has to open with the class and the name of the component, which lets a
        // translator find the element at fault.
        EXPECT_TRUE(StartsText(ClassName(component) + " " + componentName + ": ", log.Lines[0])) << log.Lines[0];
    }
}

// The counterpart of the refused index 1024 above: 1023 is the last index accepted. Filling it
// turns the one-item list into 1024 lines, the value of MaxLanguageLineIndex, so the constant is a
// line count and the highest index is one less.
TEST(LangReaderPaths, LinesUpToTheLimitAreAppended)
{
    SampleForm f;
    ApplyLanguage(f.form, Document(R"(<cboMode Items_1023="末行"/>)"));
    // Stops the test on a short list, since the next line reads the last entry by index.
    ASSERT_EQ(f.mode->Items()->Count(), MaxLanguageLineIndex);
    EXPECT_EQ(f.mode->Items()->Strings(MaxLanguageLineIndex - 1), "末行");
}

TEST(LangReaderPaths, ComboBoxKeepsItsSelectionWhenItsSelectedLineChanges)
{
    SampleForm f;
    f.mode->Items()->Add("明细");
    f.mode->SetItemIndex(1);
    ApplyLanguage(f.form, Document(R"(<cboMode Items_1="Detail" Items_0="Summary"/>)"));
    EXPECT_EQ(Lines(*f.mode->Items()), (std::vector<std::string>{"Summary", "Detail"}));
    EXPECT_EQ(f.mode->ItemIndex(), 1);
    // The text must follow the new wording of the selected line, not keep the old "明细".
    EXPECT_EQ(f.mode->Text(), "Detail");
}

TEST(LangReaderPaths, DataAwareComboBoxKeepsItsSelectionToo)
{
    SampleForm f;
    // Owned by the form, so it is found by name during the read and freed with the fixture.
    auto* combo = f.Add<TwwDBComboBox>("cboKind");
    combo->SetStyle(csDropDownList);
    combo->Items()->Add("甲");
    combo->Items()->Add("乙");
    combo->SetItemIndex(1);
    ApplyLanguage(f.form, Document(R"(<cboKind Items_1="B" Items_3="D" Hint="种类"/>)"));
    EXPECT_EQ(Lines(*combo->Items()), (std::vector<std::string>{"甲", "B", "", "D"}));
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "B");
    EXPECT_EQ(combo->Hint(), "种类");
}

// ---- Which element a component gets ------------------------------------------------------------

TEST(LangReaderElements, FormGetsTheDocumentElementThenTheElementOfItsName)
{
    SampleForm f;
    // The root's name matches nothing on the form, yet it applies to it. The order matters for
    // Caption, which both elements set: "根" is written first and then replaced by "窗体". Hint
    // appears only on the root and so remains.
    ApplyLanguage(f.form, R"(<TfrmAny Caption="根" Hint="根提示"><frmSample Caption="窗体"/></TfrmAny>)");
    EXPECT_EQ(f.form->Caption(), "窗体");
    EXPECT_EQ(f.form->Hint(), "根提示");
}

TEST(LangReaderElements, FirstElementInDocumentOrderWinsWhereverItStands)
{
    SampleForm f;
    // The search goes down into elements that match no component, such as group. Only the first
    // match is used; if both were applied, Hint would end as "second".
    ApplyLanguage(f.form, Document(R"(<group><edName Hint="nested first"/></group><edName Hint="second"/>)"));
    EXPECT_EQ(f.name->Hint(), "nested first");
}

// Element names differ here from the exclusion list, which ignores case.
TEST(LangReaderElements, ElementNamesMatchCaseSensitively)
{
    SampleForm f;
    ApplyLanguage(f.form, Document(R"(<EDNAME Hint="x"/><edname Hint="y"/>)"));
    EXPECT_EQ(f.name->Hint(), "");
}

TEST(LangReaderElements, AComponentThatIsNoFormIgnoresTheDocumentElement)
{
    SampleForm f;
    // Reading starts at the edit, so the form above it is not touched, and the root's Hint must
    // not land on the edit either.
    ApplyLanguage(f.name, R"(<frmLang Hint="root"><edName Caption="x"/></frmLang>)");
    EXPECT_EQ(f.name->Hint(), "");
    EXPECT_EQ(f.form->Caption(), "Sample");
}

TEST(LangReaderElements, ExcludedComponentKeepsItsValuesButWhatItOwnsIsTranslated)
{
    SampleForm f;
    // Owned by the edit and not directly by the form, so it is reached only if the walk goes on
    // through the excluded component.
    auto* inner = new TLabel(f.name);
    inner->SetName("lblInner");
    // The excluded name is given in another case and with blanks around it, and must still match
    // edName.
    ApplyLanguage(f.form, Document(R"(<edName Hint="x"/><lblInner Caption="内部"/><lblTitle Caption="标题"/>)"),
                  {"  EDNAME "});
    EXPECT_EQ(f.name->Hint(), "");
    EXPECT_EQ(inner->Caption(), "内部");
    EXPECT_EQ(f.title->Caption(), "标题");
}

TEST(LangReaderElements, ExcludingTheFormKeepsOnlyItsOwnElement)
{
    SampleForm f;
    // Excluding the form by name blocks the frmSample element only. The document element is not
    // looked up by name, so its Hint still applies, and so do the elements of owned components.
    ApplyLanguage(f.form, R"(<TfrmAny Hint="root"><frmSample Caption="x"/><lblTitle Caption="标题"/></TfrmAny>)",
                  {"frmsample"});
    EXPECT_EQ(f.form->Hint(), "root");
    EXPECT_EQ(f.form->Caption(), "Sample");
    EXPECT_EQ(f.title->Caption(), "标题");
}

// ---- Attribute selectors ------------------------------------------------------------------------

TEST(LangReaderSelectors, IntegersPickByPositionTextsByNameAnythingElseNothing)
{
    // The selector is what ReadAttribute receives; applied says whether it should pick the Hint
    // attribute.
    struct Row {
        const char* name;
        Variant selector;
        bool applied;
    };
    // Caption is at position 0 and Hint at 1, so 1 is the one position that changes Hint. The type
    // of the selector decides as well as its value: a 64-bit integer, a double and a boolean are
    // refused even though they too could be read as 1.
    const Row rows[] = {
        {"small integer", Variant(short(1)), true},
        {"integer", Variant(1), true},
        {"byte", Variant(static_cast<unsigned char>(1)), true},
        {"narrow text", Variant("Hint"), true},
        {"wide text", Variant(u"Hint"), true},
        {"position past the end", Variant(2), false},
        {"negative position", Variant(-1), false},
        {"missing name", Variant("Tag"), false},
        {"64-bit integer", Variant(1LL), false},
        {"double", Variant(1.0), false},
        {"boolean", Variant(true), false},
        {"empty", Variant(), false},
    };
    XmlDocument document;
    document.LoadText(R"(<edName Caption="x" Hint="提示"/>)");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SampleForm f;
        // Goes straight to the factory with no controller open, so a single attribute is applied
        // instead of a whole element.
        TReaderFactory::CreateReader(f.name, document.DocumentElement())->ReadAttribute(row.selector);
        EXPECT_EQ(f.name->Hint(), row.applied ? "提示" : "");
    }
}

TEST(LangReaderSelectors, FactoryGivesComboBoxesTheirOwnReaders)
{
    SampleForm f;
    auto* dataAware = f.Add<TwwDBComboBox>("cboKind");
    XmlDocument document;
    document.LoadText("<x/>");
    // All three readers get this same node, whose name matches no component, so the choice of
    // reader can depend only on the component.
    const XmlNode node = document.DocumentElement();
    // The data-aware class is asked for first, so the answer stays right even if one reader class
    // derives from the other.
    const auto kind = [](const LangReadPtr& reader) -> std::string {
        if (dynamic_cast<TwwDBCustomComboBoxRead*>(reader.get()))
            return "data-aware combo box";
        if (dynamic_cast<TCustomComboBoxRead*>(reader.get()))
            return "combo box";
        return "component";
    };
    EXPECT_EQ(kind(TReaderFactory::CreateReader(dataAware, node)), "data-aware combo box");
    EXPECT_EQ(kind(TReaderFactory::CreateReader(f.mode, node)), "combo box");
    const LangReadPtr plain = TReaderFactory::CreateReader(f.name, node);
    // Held in a variable because the reader is also asked for the component and the node it was
    // created with.
    EXPECT_EQ(kind(plain), "component");
    EXPECT_EQ(plain->Component(), f.name);
    EXPECT_EQ(plain->Node(), node);
}

// ---- Load handlers ------------------------------------------------------------------------------

class LangReaderHandlers : public ::testing::Test {
protected:
    // Installs recording handlers and then activates the controller. The test's own before hook is
    // looked up at each call, and may be left empty.
    void Open(const std::string& xml)
    {
        controller.XMLLines()->SetText(xml);
        controller.BeforeLoadComponent = [this](TComponent* c, XmlNode n) {
            // Recorded ahead of the hook, because the hook may free the component and its name
            // could not be read afterwards.
            Calls.push_back("before " + c->Name() + " " + n.Name());
            if (before)
                before(c);
        };
        controller.AfterLoadComponent = [this](TComponent* c, XmlNode n) {
            // Hint is read at this moment to show that the element's attributes were applied
            // between the two handlers.
            Calls.push_back("after " + c->Name() + " " + n.Name() + " " + GetPropValue(c, "Hint"));
        };
        controller.SetActive(true);
    }

    // Declared before the controller, so the form is destroyed after it.
    SampleForm f;
    TLanguageController controller{nullptr};
    std::vector<std::string> Calls;
    std::function<void(TComponent*)> before;
};

TEST_F(LangReaderHandlers, RunAroundEachElementAppliedWithItsNode)
{
    Open(R"(<TfrmAny Hint="r"><frmSample Hint="f"/><lblTitle Hint="t"/><tvTree Hint="v"/></TfrmAny>)");
    controller.Reader()->ReadComponent(f.form);
    // The form appears twice because two elements apply to it, and its Hint is "r" after the first
    // and "f" after the second. Components without an element, such as the edit, cause no calls.
    EXPECT_EQ(Calls, (std::vector<std::string>{"before frmSample TfrmAny", "after frmSample TfrmAny r",
                                               "before frmSample frmSample", "after frmSample frmSample f",
                                               "before lblTitle lblTitle", "after lblTitle lblTitle t",
                                               "before tvTree tvTree", "after tvTree tvTree v"}));
}

TEST_F(LangReaderHandlers, HandlerThatFreesItsComponentEndsOnlyThatComponent)
{
    // Goes away with the edit that owns it, so the lblInner element is left without a component
    // and the read must not touch the freed label.
    auto* inner = new TLabel(f.name);
    inner->SetName("lblInner");
    before = [this](TComponent* c) {
        if (c == f.name) {
            delete f.name;
            // Cleared so that later calls of the hook do not compare against a dangling pointer.
            f.name = nullptr;
        }
    };
    Open(Document(R"(<edName Hint="x"/><lblInner Caption="x"/><cboMode Hint="c"/><lblTitle Caption="标题"/>)"));
    controller.Reader()->ReadComponent(f.form);
    EXPECT_EQ(f.form->FindComponent("edName"), nullptr);
    // These two elements come after the freed component's in the document, and show that the read
    // carried on.
    EXPECT_EQ(f.mode->Hint(), "c");
    EXPECT_EQ(f.title->Caption(), "标题");
}

TEST_F(LangReaderHandlers, HandlerThatClosesTheControllerLetsTheReadFinish)
{
    // Runs first for the form with the document element, so the controller is already closed
    // before the label and the edit get their texts.
    before = [this](TComponent*) { controller.SetActive(false); };
    Open(Document(R"(<lblTitle Caption="标题"/><edName Hint="提示"/>)"));
    controller.Reader()->ReadComponent(f.form);
    // Confirms that the hook really closed the controller, without which the two checks below
    // would prove nothing.
    EXPECT_FALSE(controller.Active());
    EXPECT_EQ(f.title->Caption(), "标题");
    EXPECT_EQ(f.name->Hint(), "提示");
}

} // namespace
