/*
 * Exercises XmlDocument and its XmlNode handles from end to end: loading text, bytes and files,
 * walking and selecting nodes, changing the tree and writing it back. A document owns the nodes
 * while handles refer into it, so several tests check that a handle stays usable after its node is
 * moved or detached, or after the document itself is moved. Loads come in a throwing form and a
 * Try form that returns false, and ParseError() holds the message after either. Expected messages
 * and serialised XML are mostly compared as exact strings, so a change in wording, spacing or
 * attribute order shows up here.
 */
#include "platform/xml/XmlDocument.h"
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <functional>

using namespace kv;

namespace {

// The literal is UTF-8 although it declares GB2312, so tests can pass it to LoadText as it is or
// encode it to code page 936 first. Its line breaks and indents matter too: they become text nodes
// around R1 and R2.
const char* const recipients = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
                               "<Root>\n"
                               "  <R1 ID=\"u01\" Name=\"张三\" Type=\"5\" Msg=\"YNN\"/>\n"
                               "  <R2 ID=\"u02\" Name=\"李四\" Mail=\"li@example.com\"/>\n"
                               "</Root>\n";

// The returned path is usable only while dir lives, because QTemporaryDir removes its contents
// when destroyed.
std::string WriteFile(const QTemporaryDir& dir, const std::string& name, const std::string& bytes)
{
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test opens it. Binary mode keeps encoded bytes and newlines from being
    // translated.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Reduces handles to their names in order, so one comparison covers the count, the order and the
// names.
std::vector<std::string> Names(const std::vector<XmlNode>& nodes)
{
    std::vector<std::string> names;
    for (const XmlNode& node : nodes)
        names.push_back(node.Name());
    return names;
}

} // namespace

TEST(XmlDocument, ReadsElementsAndAttributes)
{
    XmlDocument doc;
    doc.LoadText(recipients);
    const XmlNode root = doc.DocumentElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.Name(), "Root");
    EXPECT_EQ(root.Kind(), XmlNodeKind::Element);
    EXPECT_EQ(Names(root.ChildElements()), (std::vector<std::string>{"R1", "R2"}));
    // The five are whitespace, R1, whitespace, R2, whitespace; ChildElements() leaves out the
    // three texts.
    EXPECT_EQ(root.ChildNodes().size(), 5u) << "whitespace between elements stays as text";

    const XmlNode r1 = root.ChildElements()[0];
    EXPECT_EQ(r1.Parent(), root);
    // The document element's parent is the document node, not a null handle.
    EXPECT_EQ(root.Parent(), doc.AsNode());
    EXPECT_EQ(r1.AttributeCount(), 4);
    EXPECT_EQ(r1.AttributeAt(1).Name(), "Name");
    EXPECT_EQ(r1.AttributeAt(1).Text(), "张三");
    EXPECT_EQ(r1.AttributeAt(1).Kind(), XmlNodeKind::Attribute);
    EXPECT_EQ(r1.AttributeAt(1).Parent(), r1);
    // Four attributes give the indexes 0 to 3; one past either end yields a null handle instead of
    // an exception.
    EXPECT_TRUE(r1.AttributeAt(4).IsNull());
    EXPECT_TRUE(r1.AttributeAt(-1).IsNull());
    EXPECT_EQ(r1.Attribute("Msg"), "YNN");
    EXPECT_TRUE(r1.HasAttribute("Type"));
    EXPECT_FALSE(r1.HasAttribute("Mail"));
    // An absent attribute reads the same as an empty one, so only HasAttribute() or
    // AttributeNode() can tell the two apart.
    EXPECT_EQ(r1.Attribute("Mail"), "");
    EXPECT_TRUE(r1.AttributeNode("mail").IsNull()) << "names are case-sensitive";
    EXPECT_EQ(root.ChildNodes()[0].Kind(), XmlNodeKind::Text);
    EXPECT_EQ(root.ChildNodes()[0].Name(), "#text");
    EXPECT_EQ(root.ChildNodes()[0].AttributeCount(), 0);
}

TEST(XmlDocument, DeclaredEncodingDecodesBytesAndFiles)
{
    const std::string gb2312 = EncodeToCodePage(recipients, 936);
    // Guards the test itself: if the UTF-8 bytes of the name were still present, the loads below
    // could succeed without decoding anything.
    ASSERT_EQ(gb2312.find("张三"), std::string::npos);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = WriteFile(dir, "Recipients.xml", gb2312);

    XmlDocument fromBytes;
    // Unlike LoadText, LoadBytes goes by the encoding the declaration names.
    fromBytes.LoadBytes(gb2312);
    XmlDocument fromFile;
    fromFile.LoadFile(path);
    for (const XmlDocument* doc : {&fromBytes, &fromFile}) {
        const XmlNode r2 = doc->AsNode().SelectSingleNode("/Root/R2");
        ASSERT_TRUE(r2);
        EXPECT_EQ(r2.Attribute("Name"), "李四");
        // The tree is UTF-8 whatever the file was, and so is its text.
        EXPECT_NE(doc->Xml("GB2312").find("Name=\"张三\""), std::string::npos);
    }
}

TEST(XmlDocument, Gb2312DocumentsReadTheWholeOfCodePage936)
{
    // "堃" and the traditional "報" are GBK characters outside GB2312.
    XmlDocument doc;
    // The encoding name is in lower case here and in upper case in the other tests, so recognising
    // it must not depend on case.
    doc.LoadBytes(EncodeToCodePage(
        "<?xml version=\"1.0\" encoding=\"gb2312\"?><Root Name=\"王堃\">報表</Root>", 936));
    EXPECT_EQ(doc.DocumentElement().Attribute("Name"), "王堃");
    EXPECT_EQ(doc.DocumentElement().Text(), "報表");
}

TEST(XmlDocument, TextIsReadAsTheProgramsOwnTextWhateverItDeclares)
{
    // The program's strings are UTF-8: a declaration naming GB2312 describes the bytes the text
    // will have outside, not the text in hand.
    XmlDocument doc;
    doc.LoadText("<?xml version=\"1.0\" encoding=\"GB2312\"?><Root Name=\"報表开启\"/>");
    EXPECT_EQ(doc.DocumentElement().Attribute("Name"), "報表开启");
}

TEST(XmlDocument, ABuiltDocumentWritesTheCharactersOfItsAttributes)
{
    XmlDocument doc;
    // An element from CreateElement belongs to the document but has no parent until it is
    // attached. The const applies to the handle only; the node behind it can still be changed.
    const XmlNode root = doc.CreateElement("Root");
    doc.SetDocumentElement(root);
    root.AppendElement("R1").SetAttribute("Name", "张三 & 李四");
    // Characters must come out as themselves, not as numeric references such as &#x5F20; for 张.
    // Only markup characters like the ampersand are escaped.
    EXPECT_EQ(root.Xml(), "<Root><R1 Name=\"张三 &amp; 李四\"/></Root>");
    // The document's Xml() adds a declaration, UTF-8 by default, and a final newline; a node's
    // Xml() has neither.
    EXPECT_EQ(doc.Xml(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><R1 Name=\"张三 &amp; 李四\"/></Root>\n");
}

TEST(XmlDocument, SubstitutesInternalEntities)
{
    XmlDocument doc;
    // The value of stdd itself contains an escaped ampersand. A reference to it expands to
    // &amp;stdd; and then to the literal characters &stdd;, which are not expanded again, so the
    // entity does not recurse.
    doc.LoadText("<?xml version=\"1.0\" encoding=\"GB2312\"?>"
                 "<!DOCTYPE SC[<!ENTITY stdd \"&amp;stdd;\"><!ENTITY co \"工单成本\">]>"
                 "<Root a=\"x&stdd;y\" b=\"&co;\">&stdd;|&co;|&lt;&#x4E2D;</Root>");
    const XmlNode root = doc.DocumentElement();
    EXPECT_EQ(root.Attribute("a"), "x&stdd;y");
    EXPECT_EQ(root.Attribute("b"), "工单成本");
    EXPECT_EQ(root.Text(), "&stdd;|工单成本|<中");
}

TEST(XmlDocument, NeverReadsExternalResources)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The files really exist and can be read, so a missing SECRET shows that the parser declined
    // to open them, not that it failed to find them.
    const std::string secret = "file://" + WriteFile(dir, "secret.txt", "SECRET");
    // Reading this DTD would leave two marks: a default attribute on r and an entity s.
    const std::string dtd = "file://" + WriteFile(dir, "defaults.dtd",
                                                  "<!ATTLIST r leaked CDATA \"SECRET\">"
                                                  "<!ENTITY s \"SECRET\">");
    struct Row {
        const char* name;
        std::string text;
        std::string error; ///< "" when the document parses (without the outside content)
    };
    // An entity that points outside makes the load fail once it is referenced, while an external
    // subset is just left out and the document still parses. The general entity's message carries
    // no line number; the parameter entity's does.
    const Row rows[] = {
        {"external general entity",
         "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secret + "\">]>\n<r>&x;</r>",
         "XML parse error: External resource \"" + secret + "\" is not loaded"},
        {"external parameter entity",
         "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dtd + "\">%p;]><r>&s;</r>",
         "XML parse error at line 1: External resource \"" + dtd + "\" is not loaded"},
        {"external subset is not read", "<!DOCTYPE r SYSTEM \"" + dtd + "\"><r/>", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XmlDocument doc;
        // The error column doubles as the expected result: an empty string means the load must
        // succeed.
        EXPECT_EQ(doc.TryLoadText(row.text), row.error.empty());
        EXPECT_EQ(doc.ParseError(), row.error);
        EXPECT_EQ(doc.Xml().find("SECRET"), std::string::npos) << doc.Xml();
        // After a failed load this asks a null handle, which answers false. The check bites in the
        // last row, where the DTD's default attribute would otherwise appear.
        EXPECT_FALSE(doc.DocumentElement().HasAttribute("leaked"));
    }
}

// Each level repeats the one below ten times. Starting from 10 characters in a0, a9 would expand
// to 10 * 10^9, or ten thousand million characters, from a source text of well under a kilobyte.
TEST(XmlDocument, RejectsEntityExpansionBombs)
{
    std::string text = "<!DOCTYPE r [<!ENTITY a0 \"aaaaaaaaaa\">";
    for (int level = 1; level <= 9; ++level) {
        const std::string previous = "&a" + std::to_string(level - 1) + ";";
        std::string value;
        for (int i = 0; i < 10; ++i)
            value += previous;
        text += "<!ENTITY a" + std::to_string(level) + " \"" + value + "\">";
    }
    text += "]><r>&a9;</r>";
    XmlDocument doc;
    EXPECT_FALSE(doc.TryLoadText(text));
    // Only the presence of a reason is checked, not its wording.
    EXPECT_NE(doc.ParseError(), "");
    EXPECT_TRUE(doc.IsEmpty());
}

TEST(XmlDocument, SelectsByXPathRelativeToANode)
{
    XmlDocument doc;
    doc.LoadText("<Lang><TfrmBaseGene><btnOk Caption=\"确定\"/></TfrmBaseGene>"
                 "<Msgs><sFailedReason Msg=\"无法访问\"/><sFailedReason Msg=\"second\"/></Msgs>"
                 "</Lang>");
    const XmlNode root = doc.DocumentElement();

    // A path starting with // searches the whole document, whichever node it is called on. Of the
    // two matches the first in document order is returned, hence 无法访问 and not "second".
    const XmlNode msg = root.SelectSingleNode("//sFailedReason/@Msg");
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg.Kind(), XmlNodeKind::Attribute);
    EXPECT_EQ(msg.Text(), "无法访问");
    EXPECT_EQ(root.SelectNodes("//sFailedReason").size(), 2u);
    EXPECT_EQ(root.SelectSingleNode("//btnOk").Attribute("Caption"), "确定");

    const XmlNode msgs = root.SelectSingleNode("Msgs");
    ASSERT_TRUE(msgs);
    EXPECT_EQ(msgs.SelectNodes("sFailedReason").size(), 2u);
    // btnOk exists, but under TfrmBaseGene, so a child step from Msgs cannot reach it.
    EXPECT_TRUE(msgs.SelectSingleNode("btnOk").IsNull()) << "relative paths stay below the node";
    EXPECT_EQ(msgs.SelectSingleNode("..").Name(), "Lang");
    // Finding nothing is not an error: the result is a null handle or an empty list. Exceptions
    // are kept for expressions that cannot be used, as the next test shows.
    EXPECT_TRUE(root.SelectSingleNode("//Missing").IsNull());
    EXPECT_TRUE(root.SelectNodes("//Missing").empty());
}

TEST(XmlDocument, RejectsXPathThatIsInvalidOrSelectsNoNodes)
{
    XmlDocument doc;
    doc.LoadText("<Root><R1/></Root>");
    const XmlNode root = doc.DocumentElement();
    try {
        root.SelectNodes("//[");
        FAIL() << "accepted an invalid expression";
    } catch (const EXmlError& e) {
        EXPECT_EQ(e.Message(), "Invalid XPath expression \"//[\": Invalid expression");
    }
    // The expression is valid XPath but yields a number, and that throws instead of passing for
    // "no match".
    EXPECT_THROW(root.SelectSingleNode("count(//R1)"), EXmlError);
}

TEST(XmlDocument, ParseErrorsCarryTheParsersReasonAndLine)
{
    struct Row {
        const char* name;
        std::string text;
        std::string reason;
        // 0 means that no line is known, and the message then leaves that part out.
        int line;
    };
    const Row rows[] = {
        {"mismatched tag", "<Root>\n<a>\n</b></Root>",
         "Opening and ending tag mismatch: a line 2 and b", 3},
        {"content after the root", "<Root/>\n<Second/>", "Extra content at the end of the document",
         2},
        {"undeclared entity", "<Root>&nbsp;</Root>", "Entity 'nbsp' not defined", 1},
        {"undeclared prefix", "<p:Root/>", "Namespace prefix p on Root is not defined", 1},
        {"empty text", "", "Document is empty", 0},
        {"declaration only", "<?xml version=\"1.0\"?>", "Start tag expected, '<' not found", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XmlDocument doc;
        // Loading something valid first makes the later IsEmpty() check meaningful: a failed load
        // must also drop the previous tree.
        doc.LoadText("<Old/>");
        try {
            doc.LoadText(row.text);
            // ADD_FAILURE records the failure and carries on, where FAIL would return from the
            // test and skip the remaining rows.
            ADD_FAILURE() << "parsed";
        } catch (const EXmlParseError& e) {
            EXPECT_EQ(e.Reason, row.reason);
            EXPECT_EQ(e.Line, row.line);
            const std::string where = row.line > 0 ? " at line " + std::to_string(row.line) : "";
            EXPECT_EQ(e.Message(), "XML parse error" + where + ": " + row.reason);
            // The throwing form records its message as well, so ParseError() agrees with the
            // exception.
            EXPECT_EQ(doc.ParseError(), e.Message());
        }
        EXPECT_TRUE(doc.IsEmpty()) << "a failed load leaves the document empty";
        EXPECT_FALSE(doc.TryLoadText(row.text));
        EXPECT_TRUE(doc.IsEmpty());
    }
}

TEST(XmlDocument, FileErrorsNameTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string broken = WriteFile(dir, "broken.Lng", "<Root>\n<a></Root>");
    XmlDocument doc;
    try {
        doc.LoadFile(broken);
        FAIL() << "parsed";
    } catch (const EXmlParseError& e) {
        EXPECT_EQ(e.Message(),
                  "XML parse error in \"" + broken +
                      "\" at line 2: Opening and ending tag mismatch: a line 2 and Root");
    }
    const std::string missing = dir.filePath("missing.Lng").toStdString();
    EXPECT_FALSE(doc.TryLoadFile(missing));
    // A file that cannot be read is reported in different words from one that was read but did not
    // parse.
    EXPECT_EQ(doc.ParseError(), "The XML file \"" + missing + "\" cannot be read");
    // A successful load clears the message left by the earlier failure.
    EXPECT_TRUE(doc.TryLoadText("<Root/>"));
    EXPECT_EQ(doc.ParseError(), "");
}

TEST(XmlDocument, BuildsAndSerialisesADocument)
{
    XmlDocument doc;
    EXPECT_TRUE(doc.IsEmpty());
    EXPECT_TRUE(doc.DocumentElement().IsNull());
    doc.SetDocumentElement(doc.CreateElement("Root"));
    XmlNode r1 = doc.DocumentElement().AppendElement("R1");
    r1.SetAttribute("ID", "u01");
    r1.SetAttribute("Name", "");
    r1.SetAttribute("Type", "5");
    r1.SetAttribute("Msg", "NNN");
    // Setting an existing attribute replaces its value in place; it neither adds a second Msg nor
    // moves the first.
    r1.SetAttribute("Msg", "YNN");
    EXPECT_EQ(r1.Xml(), "<R1 ID=\"u01\" Name=\"\" Type=\"5\" Msg=\"YNN\"/>") << "order kept";
    // The argument names the encoding in the declaration; the returned string stays UTF-8. An
    // empty argument, as below, leaves the encoding out of the declaration altogether.
    EXPECT_EQ(doc.Xml("GB2312"),
              "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
              "<Root><R1 ID=\"u01\" Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>\n");
    EXPECT_EQ(doc.Xml(""), "<?xml version=\"1.0\"?>\n<Root><R1 ID=\"u01\" Name=\"\" Type=\"5\" "
                           "Msg=\"YNN\"/></Root>\n");

    r1.RemoveAttribute("Type");
    // Removing an attribute that is not there does nothing, so the count drops only from 4 to 3.
    r1.RemoveAttribute("Absent");
    EXPECT_EQ(r1.AttributeCount(), 3);
    EXPECT_EQ(r1.AttributeNode("Msg").Xml(), "Msg=\"YNN\"");
}

TEST(XmlDocument, TextsAreTakenLiterallyAndEscapedOnOutput)
{
    XmlDocument doc;
    doc.LoadText("<Root><Item>old<b/>text</Item></Root>");
    XmlNode item = doc.DocumentElement().SelectSingleNode("Item");
    // Item starts with three children, a text, b and another text, and SetText replaces them with
    // a single text node. The argument is not parsed: &amp; is stored as five characters, so its
    // ampersand is escaped again on output as &amp;amp;.
    item.SetText("a&amp;b <c> 中文");
    item.SetAttribute("v", "x\"&<y>");
    EXPECT_EQ(item.Text(), "a&amp;b <c> 中文");
    EXPECT_EQ(item.ChildNodes().size(), 1u);
    EXPECT_EQ(item.Attribute("v"), "x\"&<y>");
    EXPECT_EQ(item.Xml(), "<Item v=\"x&quot;&amp;&lt;y&gt;\">a&amp;amp;b &lt;c&gt; 中文</Item>");
    // Setting text through an attribute node is just as literal: the value stays the four
    // characters &lt; and does not turn into a less-than sign.
    item.AttributeNode("v").SetText("&lt;");
    EXPECT_EQ(item.Attribute("v"), "&lt;");

    // Loading the output again must give back the original text, which shows that escaping and
    // parsing undo each other.
    XmlDocument again;
    again.LoadText(doc.Xml());
    EXPECT_EQ(again.DocumentElement().SelectSingleNode("Item").Text(), "a&amp;b <c> 中文");
}

// A namespace URI was written as it stands: xmlns:n="urn:n&amp;" came out as xmlns:n="urn:n&",
// which no parser reads ("xmlParseEntityRef: no name").
TEST(XmlDocument, NamespaceUrisAreEscapedOnOutput)
{
    struct Case {
        const char* name;
        const char* text;
        const char* xml;
    };
    // In the second case &amp;amp; in the source is the URI text &amp;, so it must be written as
    // &amp;amp; again; single quotes come out as double ones. In the last case the entity
    // reference is replaced by the b element it stands for.
    const std::vector<Case> cases = {
        {"ampersand of a prefixed namespace", "<r xmlns:n=\"urn:n&amp;\" n:a=\"1\"/>",
         "<r xmlns:n=\"urn:n&amp;\" n:a=\"1\"/>"},
        {"ampersands of the default namespace", "<r xmlns='http://x/?a=1&amp;b=2&amp;amp;'><c/></r>",
         "<r xmlns=\"http://x/?a=1&amp;b=2&amp;amp;\"><c/></r>"},
        {"namespace of an inner element", "<r><s xmlns:m=\"urn:x&amp;y\"><m:t/></s></r>",
         "<r><s xmlns:m=\"urn:x&amp;y\"><m:t/></s></r>"},
        {"the fuzzer's document", "<!DOCTYPE r [<!ENTITY e \"<b>x</b>\">]><r xmlns:n=\"urn:n&amp;\">&e;</r>",
         "<r xmlns:n=\"urn:n&amp;\"><b>x</b></r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument doc;
        doc.LoadText(c.text);
        EXPECT_EQ(doc.DocumentElement().Xml(), c.xml);
        XmlDocument again;
        // Output must parse again and serialise to the same string, so a further round trip
        // changes nothing.
        ASSERT_TRUE(again.TryLoadText(doc.Xml())) << again.ParseError();
        EXPECT_EQ(again.Xml(), doc.Xml());
    }
}

TEST(XmlDocument, MovesNodesWithinItsTree)
{
    XmlDocument doc;
    doc.LoadText("<Root><A><Inner/></A><B/></Root>");
    const XmlNode root = doc.DocumentElement();
    const XmlNode a = root.SelectSingleNode("A");
    const XmlNode b = root.SelectSingleNode("B");
    // Appending a node that already has a parent moves it together with its subtree, leaving no
    // copy behind. The returned handle refers to the same node.
    EXPECT_EQ(b.AppendChild(a), a);
    EXPECT_EQ(root.Xml(), "<Root><B><A><Inner/></A></B></Root>");
    EXPECT_EQ(a.Parent(), b);

    const XmlNode loose = doc.CreateElement("Loose");
    EXPECT_TRUE(loose.Parent().IsNull());
    root.AppendChild(loose);
    EXPECT_EQ(root.Xml(), "<Root><B><A><Inner/></A></B><Loose/></Root>");
}

TEST(XmlDocument, RefusesTreeChangesItCannotTake)
{
    XmlDocument doc;
    doc.LoadText("<Root><A>text</A></Root>");
    XmlDocument other;
    other.LoadText("<Other/>");
    XmlNode root = doc.DocumentElement();
    XmlNode a = root.SelectSingleNode("A");
    XmlNode text = a.ChildNodes()[0];

    struct Row {
        const char* name;
        // The lambdas capture the documents and handles by reference, so they must run while those
        // locals are alive, as the loop below does.
        std::function<void()> change;
        std::string message;
    };
    // Where a row calls CreateElement("X"), creating the element succeeds and attaching it is what
    // gets refused. The unattached X then never shows in the document's output.
    const Row rows[] = {
        {"node of another document", [&] { root.AppendChild(other.DocumentElement()); },
         "The node \"Other\" belongs to another document"},
        {"into its own descendant", [&] { a.AppendChild(root); },
         "The node \"Root\" cannot be appended inside itself"},
        {"into itself", [&] { a.AppendChild(a); },
         "The node \"A\" cannot be appended inside itself"},
        {"child of a text", [&] { text.AppendChild(doc.CreateElement("X")); },
         "A \"#text\" node cannot hold children"},
        {"second document element", [&] { doc.AsNode().AppendChild(doc.CreateElement("X")); },
         "The document already has a document element"},
        {"attribute on a text", [&] { text.SetAttribute("a", "1"); },
         "Attributes can only be set on elements, not on \"#text\""},
        {"invalid element name", [&] { doc.CreateElement("1st"); },
         "Element name \"1st\" is not a valid XML name"},
        {"empty element name", [&] { root.AppendElement(""); },
         "Element name \"\" is not a valid XML name"},
        {"invalid attribute name", [&] { a.SetAttribute("a b", "1"); },
         "Attribute name \"a b\" is not a valid XML name"},
        {"foreign document element", [&] { doc.SetDocumentElement(other.DocumentElement()); },
         "The element \"Other\" belongs to another document"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            row.change();
            ADD_FAILURE() << "accepted";
        } catch (const EXmlError& e) {
            EXPECT_EQ(e.Message(), row.message);
        }
    }
    // The rows share one document, so this single comparison proves that none of the refused
    // changes left a trace in it.
    EXPECT_EQ(doc.Xml(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><A>text</A></Root>\n");
}

TEST(XmlDocument, HandlesOutliveMovesAndReplacedDocumentElements)
{
    XmlDocument first;
    first.LoadText("<Root><A/></Root>");
    const XmlNode oldRoot = first.DocumentElement();
    const XmlNode a = oldRoot.SelectSingleNode("A");

    // Moving a document hands over the nodes themselves, so handles taken from first stay valid
    // and compare equal to those obtained from moved.
    XmlDocument moved = std::move(first);
    EXPECT_EQ(moved.DocumentElement(), oldRoot);

    // The new document element is a child of the old one, so it has to be taken out of Root before
    // it replaces it; the output below holds A alone.
    moved.SetDocumentElement(a);
    EXPECT_EQ(moved.DocumentElement().Name(), "A");
    EXPECT_EQ(oldRoot.Name(), "Root") << "the old document element stays owned, unattached";
    EXPECT_TRUE(oldRoot.Parent().IsNull());
    EXPECT_EQ(moved.Xml(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<A/>\n");

    XmlDocument assigned;
    // The target already owns an unattached element with a child, so the assignment has to replace
    // existing content and not just fill an empty document.
    assigned.CreateElement("Orphan").AppendElement("Child");
    assigned = std::move(moved);
    EXPECT_EQ(assigned.DocumentElement(), a);
}

TEST(XmlDocument, NullHandlesReadEmptyAndRefuseChanges)
{
    XmlDocument doc;
    doc.LoadText("<Root/>");
    const XmlNode missing = doc.DocumentElement().SelectSingleNode("Missing");
    ASSERT_TRUE(missing.IsNull());
    EXPECT_EQ(missing.Name(), "");
    EXPECT_EQ(missing.Text(), "");
    EXPECT_EQ(missing.Attribute("ID"), "");
    EXPECT_EQ(missing.AttributeCount(), 0);
    EXPECT_TRUE(missing.Parent().IsNull());
    EXPECT_TRUE(missing.ChildNodes().empty());
    // Even an absolute path finds nothing from a null handle, although the document it came from
    // does contain Root.
    EXPECT_TRUE(missing.SelectSingleNode("//Root").IsNull());
    EXPECT_EQ(missing.Xml(), "");
    EXPECT_EQ(missing.Kind(), XmlNodeKind::Other);
    // Reading through a null handle gives empty results, but changing through one throws, and so
    // does passing one as the node to attach.
    EXPECT_THROW(missing.SetAttribute("ID", "1"), EXmlError);
    EXPECT_THROW(missing.AppendElement("R1"), EXmlError);
    EXPECT_THROW(doc.DocumentElement().AppendChild(missing), EXmlError);
    EXPECT_THROW(doc.SetDocumentElement(missing), EXmlError);
}

TEST(XmlDocument, SettingAnElementsTextKeepsCreatedChildrenAlive)
{
    XmlDocument doc;
    doc.SetDocumentElement(doc.CreateElement("Root"));
    const XmlNode root = doc.DocumentElement();
    // AppendChild returns a handle to the attached node, which the test keeps across the SetText
    // call below.
    const XmlNode created = root.AppendChild(doc.CreateElement("Created"));
    created.AppendChild(doc.CreateElement("Inner"));

    // Replacing the content detaches Created instead of destroying it. Its handle would otherwise
    // dangle, and the reads and the second append below would touch a freed node.
    root.SetText("text");

    EXPECT_EQ(root.Xml(), "<Root>text</Root>");
    EXPECT_TRUE(created.Parent().IsNull()) << "the replaced element left the tree";
    EXPECT_EQ(created.Xml(), "<Created><Inner/></Created>");
    // The detached element can be attached again with its subtree intact, and it lands after the
    // new text because appending adds at the end.
    root.AppendChild(created);
    EXPECT_EQ(root.Xml(), "<Root>text<Created><Inner/></Created></Root>");
}
