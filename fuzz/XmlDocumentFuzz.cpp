// The XML document on any text received from outside. The first byte chooses the way in: the
// program's own text ('0'), bytes in their declared encoding ('1') or a web-service answer
// whose header is normalised first ('2'); the rest is the document. A document that loads must
// answer for every node, serialise to text that loads again into the same text, and take
// changes that serialise and load as well.
#include "fuzz/FuzzSupport.h"

#include "platform/xml/XmlDocument.h"
#include "support/XmlHelpers.h"

using namespace kv;

namespace {

// Nodes looked at per document at most: a node's text walks all of its subtree.
constexpr int MaxNodesVisited = 300;

const char* const Paths[] = {"//*", "//@*", "//text()", "/*/*[1]", "//*[@*]", "count(//*)"};

void CheckAttributes(const XmlNode& element)
{
    const int count = element.AttributeCount();
    for (int i = 0; i < count; ++i) {
        const XmlNode attribute = element.AttributeAt(i);
        if (!attribute || attribute.Kind() != XmlNodeKind::Attribute || attribute.Parent() != element)
            kvfuzz::Fail("attribute " + std::to_string(i) + " of " + kvfuzz::Escaped(element.Name()) + " is no attribute of it");
        if (element.AttributeNode(attribute.Name()) != attribute || element.Attribute(attribute.Name()) != attribute.Text())
            kvfuzz::Fail("attribute " + kvfuzz::Escaped(attribute.Name()) + " is not found by its name");
    }
    if (element.AttributeAt(count))
        kvfuzz::Fail("an attribute after the last one of " + kvfuzz::Escaped(element.Name()));
}

void Visit(const XmlNode& node, int& nodesLeft)
{
    if (--nodesLeft < 0)
        return;
    if (node.IsNull())
        kvfuzz::Fail("a null node in the tree");
    node.Name();
    node.Text();
    CheckAttributes(node);
    for (const XmlNode& child : node.ChildNodes()) {
        if (child.Parent() != node)
            kvfuzz::Fail("child " + kvfuzz::Escaped(child.Name()) + " does not name its parent");
        Visit(child, nodesLeft);
    }
}

void Select(const XmlDocument& document)
{
    for (const char* path : Paths) {
        try {
            for (const XmlNode& node : document.AsNode().SelectNodes(path))
                if (node.IsNull())
                    kvfuzz::Fail(std::string("XPath ") + path + " selected a null node");
        } catch (const EXmlError&) {
            // count() selects no nodes: the refusal is the answer.
        }
    }
}

XmlDocument Reloaded(const XmlDocument& document, const char* after)
{
    const std::string text = document.Xml();
    XmlDocument again;
    if (!again.TryLoadText(text))
        kvfuzz::Fail(std::string("the document ") + after + " does not load from its own text " + kvfuzz::Escaped(text)
                     + ": " + again.ParseError());
    return again;
}

// The text of a document loads again, and from then on into the same text. (The first load may
// differ in form only: a document read without a declared encoding writes characters of its
// attributes as character references.)
std::string CheckSerialisation(const XmlDocument& document, const char* after)
{
    const XmlDocument once = Reloaded(document, after);
    const std::string text = once.Xml();
    const XmlDocument twice = Reloaded(once, after);
    if (twice.Xml() != text)
        kvfuzz::Fail(std::string("the document ") + after + " serialises differently once loaded: " + kvfuzz::Escaped(text)
                     + " became " + kvfuzz::Escaped(twice.Xml()));
    return text;
}

void CheckChanges(XmlDocument& document)
{
    const XmlNode root = document.DocumentElement();
    const std::string value = "a&b<c>\"d'\t\r\n]]>";
    root.SetAttribute("fuzzed", value);
    const XmlNode added = root.AppendElement("added");
    added.SetText(value);
    const std::string text = CheckSerialisation(document, "after changes");
    XmlDocument again;
    again.LoadText(text);
    const XmlNode loadedRoot = again.DocumentElement();
    if (loadedRoot.Attribute("fuzzed") != value)
        kvfuzz::Fail("an attribute set does not come back: " + kvfuzz::Escaped(loadedRoot.Attribute("fuzzed")));
    const XmlNode loadedAdded = loadedRoot.SelectSingleNode("added[last()]");
    if (!loadedAdded || loadedAdded.Text() != value)
        kvfuzz::Fail("an element text set does not come back");
    root.SetText(value);
    CheckSerialisation(document, "after its content was replaced");
}

XmlDocument Load(char way, std::string_view text)
{
    XmlDocument document;
    switch (way % 3) {
    case 0: document.TryLoadText(text); break;
    case 1: document.TryLoadBytes(text); break;
    default: document = LoadXmlText(std::string(text)); break;
    }
    return document;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    XmlDocument document = Load(input[0], input.substr(1));
    if (document.IsEmpty()) {
        if (document.ParseError().empty())
            kvfuzz::Fail("a load failed without a reason");
        return 0;
    }
    if (!document.ParseError().empty())
        kvfuzz::Fail("a document loaded with the error " + kvfuzz::Escaped(document.ParseError()));
    int nodesLeft = MaxNodesVisited;
    Visit(document.AsNode(), nodesLeft);
    Select(document);
    CheckSerialisation(document, "as loaded");
    CheckChanges(document);
    return 0;
}
