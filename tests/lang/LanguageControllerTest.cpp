// The language controller: opening and closing with their events and errors, what closes it,
// the language folder and file of a package, message texts by key, a controller read from a form
// description, and language files of a form class chain applied base class first.
#include "LangReaderFixture.h"

#include "common/TempInstallation.h"
#include "platform/os/Files.h"
#include "platform/ui/TypInfo.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;
using kvtest::TempInstallation;
using langtest::LangLog;

namespace {

// ---- Opening and closing ------------------------------------------------------------------------

class LanguageControllerTest : public ::testing::Test {
protected:
    // All four handlers go through Record, so Events holds one sequence in which the order between
    // different events can be checked.
    LanguageControllerTest()
    {
        controller.BeforeOpen = [this](TObject* sender) { Record("BeforeOpen", sender); };
        controller.AfterOpen = [this](TObject* sender) { Record("AfterOpen", sender); };
        controller.BeforeClose = [this](TObject* sender) { Record("BeforeClose", sender); };
        controller.AfterClose = [this](TObject* sender) { Record("AfterClose", sender); };
    }
    void Record(const char* event, TObject* sender)
    {
        // The sender is checked here, so a test that only compares event names still fails if an
        // event arrives on behalf of another object.
        Events.push_back(event);
        EXPECT_EQ(sender, &controller);
    }
    // The message of the LanguageControllerError that opening raises; "" when it opens.
    std::string OpenError()
    {
        try {
            // Only LanguageControllerError is caught below; an exception of another type leaves
            // this helper and fails the test that called it.
            controller.SetActive(true);
        } catch (const LanguageControllerError& error) {
            return error.Message();
        }
        return {};
    }
    // Asks for the reader and drops it. A closed controller answers by raising, and the text of
    // that error is returned; an empty string means a reader was handed out.
    std::string ReaderError() const
    {
        try {
            controller.Reader();
        } catch (const LanguageControllerError& error) {
            return error.Message();
        }
        return {};
    }

    // Declared before the controller, so it is built earlier and destroyed later than the
    // controller that may have a file of it open.
    TempInstallation install;
    TLanguageController controller{nullptr};
    // Event names in the order they were raised. A test that cares only about later events clears
    // it after its setup.
    std::vector<std::string> Events;
};

TEST_F(LanguageControllerTest, OpensFromLinesAndClosesWithItsEvents)
{
    // Setting the lines does not open anything by itself: the reader is still refused on the next
    // line, until SetActive(true).
    controller.XMLLines()->SetText("<frmA Caption='x'/>");
    EXPECT_EQ(ReaderError(), "No active LanguageController!");
    controller.SetActive(true);
    EXPECT_TRUE(controller.Active());
    ASSERT_NE(controller.Reader(), nullptr);
    EXPECT_EQ(controller.Reader()->Document()->DocumentElement().Name(), "frmA");
    controller.SetActive(false);
    EXPECT_FALSE(controller.Active());
    EXPECT_EQ(ReaderError(), "No active LanguageController!");
    // Each event comes exactly once and in this order, and the two refused calls of Reader add
    // nothing to the list.
    EXPECT_EQ(Events, (std::vector<std::string>{"BeforeOpen", "AfterOpen", "BeforeClose", "AfterClose"}));
}

TEST_F(LanguageControllerTest, OpensFromTheFile)
{
    const std::string fileName = install.Root() + "/TfrmA.Lng";
    // The value is written as GB2312 bytes, as the XML declaration says, and must come back as the
    // same text as the literal in the check below. A hex escape in C++ runs on for as long as hex
    // digits follow; here a backslash or the closing apostrophe ends each one.
    TempInstallation::WriteFile(fileName, "<?xml version='1.0' encoding='GB2312'?>\n<TfrmA Caption='\xB1\xA8\xB1\xED'/>");
    controller.SetFileName(fileName);
    controller.SetActive(true);
    EXPECT_EQ(controller.Reader()->Document()->DocumentElement().Attribute("Caption"), "报表");
}

TEST_F(LanguageControllerTest, WritingTheValueItReadsDoesNothing)
{
    // The controller starts closed, so this call must raise no BeforeClose or AfterClose; the
    // final comparison would show them.
    controller.SetActive(false);
    controller.XMLLines()->SetText("<frmA/>");
    controller.SetActive(true);
    // Holding the shared pointer keeps the first reader alive, so a reader made by a second
    // opening could not end up at the same address and pass for it.
    const std::shared_ptr<TLangReader> reader = controller.Reader();
    controller.SetActive(true);
    EXPECT_EQ(controller.Reader(), reader);
    EXPECT_EQ(Events, (std::vector<std::string>{"BeforeOpen", "AfterOpen"}));
}

// With neither lines nor a file name set, opening falls through to the file branch and reports the
// file as not found. The blank before the exclamation mark in the message is where the name would
// stand.
TEST_F(LanguageControllerTest, NothingToOpenNamesTheEmptyFileName)
{
    EXPECT_EQ(OpenError(), "Cannot Find File !");
    EXPECT_FALSE(controller.Active());
    // BeforeOpen is raised before the source is examined, so a failed opening leaves it without an
    // AfterOpen, and no closing events follow either.
    EXPECT_EQ(Events, std::vector<std::string>{"BeforeOpen"});
}

// The expected text is not written out here. Each source is also parsed directly with XmlDocument,
// and the controller's message must equal the Reason of that parse error, so the test does not
// depend on the parser's wording.
TEST_F(LanguageControllerTest, DocumentThatDoesNotParseGivesTheParsersReason)
{
    // A row sets either lines or file. With both null the controller gets a file name for which no
    // file exists.
    struct Row {
        const char* name;
        const char* lines;
        const char* file;
    };
    const Row rows[] = {
        {"malformed lines", "<frmA><b></frmA>", nullptr},
        {"lines without element", "just text", nullptr},
        {"malformed file", nullptr, "<frmA Caption='x>"},
        {"missing file", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh controller and a fresh reference document for each row, so that no text, file
        // name or state is carried over from the row before.
        TLanguageController failing(nullptr);
        XmlDocument reference;
        std::string expected;
        if (row.lines) {
            failing.XMLLines()->SetText(row.lines);
            try {
                // The reference parses the text as the string list gives it back, not row.lines,
                // so both parsers see the same characters even if the list changes line ends.
                reference.LoadText(failing.XMLLines()->Text());
            } catch (const EXmlParseError& error) {
                expected = error.Reason;
            }
        } else {
            const std::string fileName = install.Root() + "/broken.Lng";
            // The rows share one path. Without this deletion the "missing file" row would find the
            // malformed file of the row before and test the wrong failure.
            DeleteFile(fileName);
            if (row.file)
                TempInstallation::WriteFile(fileName, row.file);
            failing.SetFileName(fileName);
            try {
                reference.LoadFile(fileName);
            } catch (const EXmlParseError& error) {
                expected = error.Reason;
            }
        }
        // Guards the comparison: an empty expectation would mean that the reference accepted the
        // input, and the row would then prove nothing.
        ASSERT_FALSE(expected.empty());
        try {
            failing.SetActive(true);
            ADD_FAILURE() << "opened";
        } catch (const LanguageControllerError& error) {
            // The whole message must be the parser's reason, with no prefix or file name added.
            EXPECT_EQ(error.Message(), expected);
        }
        EXPECT_FALSE(failing.Active());
        EXPECT_THROW(failing.Reader(), LanguageControllerError);
    }
}

TEST_F(LanguageControllerTest, AFailedOpenAfterAnOpenOneLeavesItClosed)
{
    controller.XMLLines()->SetText("<frmA/>");
    controller.SetActive(true);
    // Replaces the recording handler with one that breaks the lines during the next opening. The
    // first opening has already succeeded, so the failure must come from text read after
    // BeforeOpen, and the reader of the first opening must not be brought back.
    controller.BeforeOpen = [this](TObject*) { controller.XMLLines()->SetText("<broken"); };
    controller.SetActive(false);
    EXPECT_FALSE(OpenError().empty());
    EXPECT_FALSE(controller.Active());
}

TEST_F(LanguageControllerTest, NewFileNameClearsTheLinesAndCloses)
{
    controller.XMLLines()->SetText("<frmA/>");
    controller.SetActive(true);
    // Drops the events of the opening, so the comparison at the end shows only what the new file
    // name caused.
    Events.clear();
    controller.SetFileName("other.Lng");
    // No file of this name was written: setting the name neither opens it nor checks that it
    // exists.
    EXPECT_EQ(controller.FileName(), "other.Lng");
    // The two sources exclude each other. A new file name empties the lines, and emptying them
    // must not wipe the new name in turn, which is why lines without text leave the file name
    // alone.
    EXPECT_EQ(controller.XMLLines()->Count(), 0);
    EXPECT_FALSE(controller.Active());
    EXPECT_EQ(Events, (std::vector<std::string>{"BeforeClose", "AfterClose"}));
}

TEST_F(LanguageControllerTest, SameFileNameKeepsTheControllerOpen)
{
    const std::string fileName = install.Root() + "/TfrmA.Lng";
    TempInstallation::WriteFile(fileName, "<TfrmA/>");
    controller.SetFileName(fileName);
    controller.SetActive(true);
    // Assigning the name it already has is no change, unlike a different name, which closes the
    // controller.
    controller.SetFileName(fileName);
    EXPECT_TRUE(controller.Active());
}

TEST_F(LanguageControllerTest, ChangedLinesCloseAndTextInThemClearsTheFileName)
{
    const std::string fileName = install.Root() + "/TfrmA.Lng";
    TempInstallation::WriteFile(fileName, "<TfrmA/>");
    controller.SetFileName(fileName);
    controller.SetActive(true);
    // The lines are already empty, as the controller was opened from a file. Clearing them
    // supplies no other source, so the file name has to survive.
    controller.XMLLines()->Clear();
    EXPECT_EQ(controller.FileName(), fileName) << "no text: the file name stays";
    // The first line with text makes the lines the source: the controller closes and the file name
    // goes. The next opening therefore reads frmB and not the file's TfrmA.
    controller.XMLLines()->Add("<frmB/>");
    EXPECT_FALSE(controller.Active());
    EXPECT_EQ(controller.FileName(), "");
    controller.SetActive(true);
    EXPECT_EQ(controller.Reader()->Document()->DocumentElement().Name(), "frmB");
    TStringList lines;
    lines.Add("<frmC/>");
    // Replacing the whole list counts as a change just as editing it does, so the controller
    // opened from frmB a moment ago closes again.
    controller.SetXMLLines(&lines);
    EXPECT_FALSE(controller.Active());
}

// The exclude list reaches the reader in two ways: handed over when the controller opens, and
// passed on to the open reader when it is replaced later. Unlike new lines or a new file name, it
// does not close the controller.
TEST_F(LanguageControllerTest, ExcludeControlsReachTheOpenReader)
{
    controller.ExcludeControls()->Add("edA");
    controller.XMLLines()->SetText("<frmA/>");
    controller.SetActive(true);
    // The same reader object is examined throughout, so the later changes must reach it in place
    // rather than through a second opening.
    const std::shared_ptr<TLangReader> reader = controller.Reader();
    EXPECT_EQ(reader->ExcludeList()->CommaText(), "edA");
    TStringList names;
    names.Add("edB");
    names.Add("edC");
    controller.SetExcludeControls(&names);
    EXPECT_EQ(reader->ExcludeList()->CommaText(), "edB,edC");
    // A null list is accepted and means no exclusions; both the controller's list and the reader's
    // become empty.
    controller.SetExcludeControls(nullptr);
    EXPECT_EQ(controller.ExcludeControls()->Count(), 0);
    EXPECT_EQ(reader->ExcludeList()->Count(), 0);
    EXPECT_TRUE(controller.Active());
}

TEST_F(LanguageControllerTest, LoadHandlersAreTheOnesSetWhenItOpened)
{
    std::vector<std::string> calls;
    controller.BeforeLoadComponent = [&](TComponent*, XmlNode) { calls.push_back("first"); };
    controller.XMLLines()->SetText("<frmSample/>");
    controller.SetActive(true);
    // Assigned while the controller is open, so the reader keeps the handler it was given at
    // opening. The new one would count only after closing and opening again.
    controller.BeforeLoadComponent = [&](TComponent*, XmlNode) { calls.push_back("second"); };
    langtest::SampleForm f;
    controller.Reader()->ReadComponent(f.form);
    // The handler runs twice during this read, and both calls must go to the first one.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first"}));
}

// ---- Language folder, package files and messages ------------------------------------------------

// A client and a server installation with their ini files; the interface code pages are given
// per test.
class LanguageControllerFiles : public ::testing::Test {
protected:
    // Prepares both installations with code page 936. Both paths end in a slash because the tests
    // append names to them directly.
    LanguageControllerFiles()
    {
        install.SetEnv("KV_ANSI_CODEPAGE", "936");
        client = install.Root() + "/client/";
        server = install.Root() + "/server/";
        install.WriteTessaroKey(client, server);
        SetCodePages("936", "936");
    }
    // Rewrites both ini files completely. Tests call it again midway and expect the next lookup to
    // follow, so the code page has to be read at each lookup and not remembered from an earlier
    // one.
    void SetCodePages(const std::string& clientPage, const std::string& serverPage)
    {
        TempInstallation::WriteFile(client + "TessaroC.ini", "[CodePage]\nUICodePage=" + clientPage + "\n");
        TempInstallation::WriteFile(server + "TessaroS.ini", "[CodePage]\nUICodePage=" + serverPage + "\n");
    }
    static void MakeFolder(const std::string& folder) { ForceDirectories(folder); }

    TempInstallation install;
    std::string client, server;
};

TEST_F(LanguageControllerFiles, FolderOfEachCodePage)
{
    struct Row {
        const char* name;
        const char* codePage;
        TDesignType designType;
        const char* made;     // the folder made below the installation, if any
        const char* expected; // below the installation; "" for none
    };
    // Pages 936, 950 and 437 map to CHS, CHT and ENG. Another page gives no folder even when one
    // named after its number exists, a mapped folder counts only if it is there, and a server
    // lookup does not fall back to the client's folder.
    const Row rows[] = {
        {"simplified", "936", dtClient, "client/MultiLanguage/CHS", "client/MultiLanguage/CHS/"},
        {"traditional", "950", dtClient, "client/MultiLanguage/CHT", "client/MultiLanguage/CHT/"},
        {"english", "437", dtClient, "client/MultiLanguage/ENG", "client/MultiLanguage/ENG/"},
        {"server", "950", dtServer, "server/MultiLanguage/CHT", "server/MultiLanguage/CHT/"},
        {"other code page", "1252", dtClient, "client/MultiLanguage/1252", ""},
        {"folder missing", "936", dtClient, nullptr, ""},
        {"server folder missing", "936", dtServer, "client/MultiLanguage/CHS", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The folders of earlier rows must go first; otherwise "folder missing" with page 936
        // would find the CHS folder made by the first row.
        std::filesystem::remove_all(client + "MultiLanguage");
        std::filesystem::remove_all(server + "MultiLanguage");
        SetCodePages(row.codePage, row.codePage);
        if (row.made)
            MakeFolder(install.Root() + "/" + row.made);
        // An expected folder gets the installation root in front, so "client/MultiLanguage/CHT/"
        // becomes root, slash and that path, ending in a slash although the made folder was given
        // without one. An empty expectation stays empty instead of turning into the root.
        const std::string expected = *row.expected ? install.Root() + "/" + row.expected : "";
        EXPECT_EQ(GetLangFolder(row.designType), expected);
    }
}

TEST_F(LanguageControllerFiles, PackageNameGivesTheFileInTheFolder)
{
    // Both folders exist, so the file name shows which installation the design type selected and
    // not merely which folder was there.
    MakeFolder(client + "MultiLanguage/CHS");
    MakeFolder(server + "MultiLanguage/CHS");
    TKvLangController controller(nullptr);
    EXPECT_EQ(controller.DesignType(), dtClient);
    controller.SetLangPackageName("TfrmBaseGene");
    // No file was written: the name is put together from the folder, the package name and ".Lng"
    // without asking for the file to exist.
    EXPECT_EQ(controller.FileName(), client + "MultiLanguage/CHS/TfrmBaseGene.Lng");
    controller.SetDesignType(dtServer);
    // A different package name is used after the change of design type, because setting the same
    // name again does not look the folder up anew.
    controller.SetLangPackageName("TfrmWKOR52");
    EXPECT_EQ(controller.FileName(), server + "MultiLanguage/CHS/TfrmWKOR52.Lng");
}

// Page 1252 has no language folder, so the folder part is empty and what remains is a name
// relative to the current directory.
TEST_F(LanguageControllerFiles, OtherCodePageLooksForTheBareFileName)
{
    SetCodePages("1252", "1252");
    TKvLangController controller(nullptr);
    controller.SetLangPackageName("TfrmBaseGene");
    EXPECT_EQ(controller.FileName(), "TfrmBaseGene.Lng");
}

TEST_F(LanguageControllerFiles, SamePackageNameNeitherClosesNorReloads)
{
    TempInstallation::WriteFile(client + "MultiLanguage/CHS/TfrmA.Lng", "<TfrmA/>");
    TKvLangController controller(nullptr);
    // Counts the openings: a controller that closed and opened again would still be active at the
    // end, but the count would then be 2.
    int opened = 0;
    controller.AfterOpen = [&](TObject*) { ++opened; };
    controller.SetLangPackageName("TfrmA");
    controller.SetActive(true);
    // A file name the folder would now give differently is not looked up again.
    SetCodePages("950", "950");
    // A new lookup would now find page 950 without a CHT folder and give the bare name
    // "TfrmA.Lng". That would be a different file name, and the controller would close.
    controller.SetLangPackageName("TfrmA");
    EXPECT_TRUE(controller.Active());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(controller.FileName(), client + "MultiLanguage/CHS/TfrmA.Lng");
}

TEST_F(LanguageControllerFiles, DesignTypeIsPublishedByIdentifier)
{
    TKvLangController controller(nullptr);
    SetPropValue(&controller, "DesignType", "dtServer");
    EXPECT_EQ(controller.DesignType(), dtServer);
    EXPECT_EQ(GetPropValue(&controller, "DesignType"), "dtServer");
    // The text "7" is no identifier of the type. The conversion raises and the value set before it
    // stays.
    EXPECT_THROW(SetPropValue(&controller, "DesignType", "7"), EPropertyConvertError);
    EXPECT_EQ(controller.DesignType(), dtServer);
}

TEST_F(LanguageControllerFiles, MessageByKeyOrTheDefault)
{
    const std::string folder = client + "MultiLanguage/CHS/";
    TempInstallation::WriteFile(folder + "TfrmMsg.Lng", R"(<?xml version="1.0" encoding="UTF-8"?>
<TfrmMsg>
  <sFailedReason Msg="失败原因"/>
  <sNoMsg Text="x"/>
  <sEmpty Msg=""/>
  <group><sNested Msg="内层"/></group>
  <sNested Msg="外层"/>
</TfrmMsg>)");
    // The wanted element stands before the point where the document breaks off. The lookup must
    // still give the default, so nothing is taken from a partly parsed file.
    TempInstallation::WriteFile(folder + "TfrmBroken.Lng", "<TfrmBroken><sFailedReason Msg='x'>");
    struct Row {
        const char* name;
        const char* package;
        const char* key;
        const char* expected;
    };
    // A key is found at any depth, and the first one in document order wins, here the nested one.
    // An element that has an empty Msg gives the empty text, while one without the attribute gives
    // the default. A missing or malformed file also ends in the default, not in an exception.
    const Row rows[] = {
        {"found", "TfrmMsg", "sFailedReason", "失败原因"},
        {"first match in document order", "TfrmMsg", "sNested", "内层"},
        {"element without Msg", "TfrmMsg", "sNoMsg", "默认"},
        {"empty Msg", "TfrmMsg", "sEmpty", ""},
        {"missing key", "TfrmMsg", "sMissing", "默认"},
        {"key names case-sensitively", "TfrmMsg", "sfailedreason", "默认"},
        {"key that is no name", "TfrmMsg", "s Failed[", "默认"},
        {"empty key", "TfrmMsg", "", "默认"},
        {"missing file", "TfrmNone", "sFailedReason", "默认"},
        {"malformed file", "TfrmBroken", "sFailedReason", "默认"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GetLangMessage(dtClient, row.package, row.key, "默认"), row.expected);
    }
}

TEST_F(LanguageControllerFiles, MessageWithoutFolderLooksInTheCurrentDirectory)
{
    SetCodePages("1252", "1252");
    // The current directory belongs to the whole process, so it is saved here and put back before
    // the check, leaving later tests where they expect to be.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(install.Root()));
    TempInstallation::WriteFile(install.Root() + "/TfrmMsg.Lng", R"(<TfrmMsg><sKey Msg="here"/></TfrmMsg>)");
    const std::string found = GetLangMessage(dtClient, "TfrmMsg", "sKey", "default");
    QDir::setCurrent(previous);
    EXPECT_EQ(found, "here");
}

// ---- Read from a form description --------------------------------------------------------------

} // namespace

/// A form whose description (LanguageControllerForm.dfm) holds an active language controller.
class TfrmLangHost : public TForm {
    Q_OBJECT
    Q_PROPERTY(kv::TKvLangController* LangController MEMBER LangController DESIGNABLE false)
public:
    explicit TfrmLangHost(TComponent* AOwner) : TForm(AOwner) {}

    // Nothing in this class assigns this handler to the controller; the form description has to
    // name it. Q_INVOKABLE puts it into the meta-object, where it can be found by that name.
    Q_INVOKABLE void LangBeforeLoad(kv::TComponent* component, kv::XmlNode node)
    {
        // Keeps the component name and the element name side by side, so the test can see which
        // element was matched with which component.
        Loads.push_back(component->Name() + " " + node.Name());
    }
    Q_INVOKABLE void LangAfterOpen(kv::TObject* Sender) { OpenedBy = Sender; }

    // Stays null unless reading the description fills it through the property above.
    TKvLangController* LangController = nullptr;
    std::vector<std::string> Loads;
    TObject* OpenedBy = nullptr;
};

namespace {

TEST_F(LanguageControllerFiles, ControllerReadActiveFromADescriptionOpensOnceItIsRead)
{
    // The file has to exist before the form is created, because the controller in the description
    // is active and opens as part of that creation.
    TempInstallation::WriteFile(client + "MultiLanguage/CHS/TfrmLangHost.Lng",
                                R"(<TfrmLangHost Caption="宿主"><lblTitle Caption="标题"/><lblKeep Caption="x"/></TfrmLangHost>)");
    TfrmLangHost* form = Create<TfrmLangHost>(nullptr);
    ASSERT_NE(form->LangController, nullptr);
    TKvLangController& controller = *form->LangController;
    EXPECT_TRUE(controller.Active());
    // The handler was called, so it was already bound when the controller opened. Opening at the
    // moment the active property is read could come before the handlers and the file name are
    // known.
    EXPECT_EQ(form->OpenedBy, &controller);
    EXPECT_EQ(controller.FileName(), client + "MultiLanguage/CHS/TfrmLangHost.Lng");
    // Opening only loads the document; the texts reach the form and its controls with this call.
    controller.Reader()->ReadComponent(form);
    EXPECT_EQ(form->Caption(), "宿主");
    EXPECT_EQ(GetPropValue(form->FindComponent("lblTitle"), "Caption"), "标题");
    // The file has a Caption "x" for this label, yet the label keeps its own text, and it is also
    // absent from the load events below.
    EXPECT_EQ(GetPropValue(form->FindComponent("lblKeep"), "Caption"), "keep");
    // The form is matched with the root element, which bears its class name, while a control is
    // matched with the element that bears its component name.
    EXPECT_EQ(form->Loads, (std::vector<std::string>{"frmLangHost TfrmLangHost", "lblTitle lblTitle"}));
    form->Free();
}

// ---- Files of a form class chain --------------------------------------------------------------------

} // namespace

/// A base form class and a class derived from it, each with a language file of its own.
class TfrmLangBase : public TForm {
    Q_OBJECT
public:
    // Builds the form in code, without a description. The names given here are what the language
    // files refer to, and a derived form gets them too because this constructor runs first.
    explicit TfrmLangBase(TComponent* AOwner) : TForm(AOwner)
    {
        SetName("frmLang");
        title = AddLabel("lblTitle", "title");
        footer = AddLabel("lblFooter", "footer");
    }
    // The form becomes both owner and parent of the label: as owner it frees the label with
    // itself, as parent it displays it.
    TLabel* AddLabel(const std::string& name, const std::string& caption)
    {
        auto* label = new TLabel(this);
        label->SetName(name);
        label->SetCaption(caption);
        label->SetParent(this);
        return label;
    }
    TLabel* title;
    TLabel* footer;
};

class TfrmLangDerived : public TfrmLangBase {
    Q_OBJECT
public:
    explicit TfrmLangDerived(TComponent* AOwner) : TfrmLangBase(AOwner) { extra = AddLabel("lblExtra", "extra"); }
    TLabel* extra;
};

namespace {

// How a form translates itself: the files of its class chain, base class first.
void TranslateByClassChain(TForm* form, TKvLangController& controller)
{
    std::vector<std::string> chain;
    // Walks from the form's actual class up to the root of the hierarchy, so TForm and its
    // ancestors are in the list as well.
    for (const QMetaObject* meta = form->metaObject(); meta; meta = ClassParent(meta))
        chain.push_back(ClassName(meta));
    // Later files overwrite what earlier ones set, so the base class has to come first. For the
    // derived form the list ends with TfrmLangBase, TfrmLangDerived.
    std::reverse(chain.begin(), chain.end());
    for (const std::string& className : chain) {
        // The new file name closes the controller opened for the class before. Without that,
        // SetActive(true) below would do nothing and the previous file would be applied again.
        controller.SetLangPackageName(className);
        // Classes such as TForm have no language file here, and opening a missing one raises a
        // LanguageControllerError, so they are passed over.
        if (FileExists(controller.FileName())) {
            controller.SetActive(true);
            controller.Reader()->ReadComponent(form);
        }
    }
}

TEST_F(LanguageControllerFiles, DerivedClassFileWinsWhereBothDefineAControl)
{
    const std::string folder = client + "MultiLanguage/CHS/";
    // The base file sets the form's caption, the title with a hint, and the footer. The derived
    // file repeats only the title's caption and adds the extra label, so each check below has one
    // possible source.
    TempInstallation::WriteFile(folder + "TfrmLangBase.Lng", R"(<TfrmLangBase Caption="基类窗体">
  <lblTitle Caption="基类标题" Hint="基类提示"/><lblFooter Caption="基类页脚"/></TfrmLangBase>)");
    TempInstallation::WriteFile(folder + "TfrmLangDerived.Lng", R"(<TfrmLangDerived>
  <lblTitle Caption="派生标题"/><lblExtra Caption="派生附加"/></TfrmLangDerived>)");
    TfrmLangDerived* form = Create<TfrmLangDerived>(nullptr);
    // The form owns the controller, so the Free at the end releases both.
    TranslateByClassChain(form, *new TKvLangController(form));
    EXPECT_EQ(form->Caption(), "基类窗体");
    EXPECT_EQ(form->title->Caption(), "派生标题");
    // Files are merged attribute by attribute: the derived file has a title element without a
    // Hint, and the hint from the base file remains.
    EXPECT_EQ(form->title->Hint(), "基类提示");
    EXPECT_EQ(form->footer->Caption(), "基类页脚");
    EXPECT_EQ(form->extra->Caption(), "派生附加");
    form->Free();
}

// Both files exist, but the class chain runs upwards from the form's own class. TfrmLangDerived is
// not in it, and its file must not be read for a plain base form.
TEST_F(LanguageControllerFiles, BaseClassFormGetsOnlyTheBaseFile)
{
    const std::string folder = client + "MultiLanguage/CHS/";
    TempInstallation::WriteFile(folder + "TfrmLangBase.Lng", R"(<TfrmLangBase><lblTitle Caption="基类标题"/></TfrmLangBase>)");
    TempInstallation::WriteFile(folder + "TfrmLangDerived.Lng", R"(<TfrmLangDerived><lblTitle Caption="派生标题"/></TfrmLangDerived>)");
    TfrmLangBase* form = Create<TfrmLangBase>(nullptr);
    TranslateByClassChain(form, *new TKvLangController(form));
    EXPECT_EQ(form->title->Caption(), "基类标题");
    form->Free();
}

} // namespace

#include "LanguageControllerTest.moc"
