#include "platform/xml/XmlDocument.h"

#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <utility>

namespace kv {

namespace {

// Entities are substituted (internal DTD entities are part of the documents we exchange); the
// network is never used; the parser's own messages go to our collector only.
constexpr int ParseOptions =
    XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

xmlNodePtr AsXml(void* node)
{
    return static_cast<xmlNodePtr>(node);
}

xmlDocPtr AsDoc(void* doc)
{
    return static_cast<xmlDocPtr>(doc);
}

const xmlChar* Chars(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

std::string FromChars(const xmlChar* text)
{
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

/// Takes over a string that libxml2 allocated.
std::string TakeChars(xmlChar* text)
{
    std::string result = FromChars(text);
    xmlFree(text);
    return result;
}

/// The first error libxml2 reports while an instance lives (libxml2 keeps only the last one).
class ErrorCollector {
public:
    ErrorCollector()
        : previousHandler_(xmlStructuredError), previousContext_(xmlStructuredErrorContext),
          previousCollector_(std::exchange(current, this))
    {
        xmlSetStructuredErrorFunc(this, &ErrorCollector::Collect);
    }
    ~ErrorCollector()
    {
        xmlSetStructuredErrorFunc(previousContext_, previousHandler_);
        current = previousCollector_;
    }
    ErrorCollector(const ErrorCollector&) = delete;
    ErrorCollector& operator=(const ErrorCollector&) = delete;

    bool Failed() const { return failed_; }
    const std::string& Reason() const { return reason_; }
    int Line() const { return line_; }

    static void Collect(void* self, xmlErrorPtr error)
    {
        if (error && error->level >= XML_ERR_ERROR)
            static_cast<ErrorCollector*>(self)->Add(
                error->message ? error->message : "unknown error", error->line);
    }

    /// The collector of the parse running on this thread, if any.
    static thread_local ErrorCollector* current;

    void Add(std::string reason, int line)
    {
        if (failed_)
            return;
        failed_ = true;
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r'))
            reason.pop_back();
        reason_ = std::move(reason);
        line_ = line;
    }

private:
    xmlStructuredErrorFunc previousHandler_;
    void* previousContext_;
    ErrorCollector* previousCollector_;
    bool failed_ = false;
    std::string reason_;
    int line_ = 0;
};

thread_local ErrorCollector* ErrorCollector::current = nullptr;

/// Documents come from outside services: an external entity or DTD must never be read, not
/// even from a local file. The loader is process-wide in libxml2; nothing in this program loads
/// XML resources by reference, so it refuses every request, and the parse fails saying so
/// rather than going on with the entity's text missing.
xmlParserInputPtr RefuseExternalEntity(const char* url, const char*, xmlParserCtxtPtr ctxt)
{
    if (ErrorCollector::current)
        ErrorCollector::current->Add(std::string("External resource \"") + (url ? url : "") +
                                         "\" is not loaded",
                                     ctxt && ctxt->input ? ctxt->input->line : 0);
    return nullptr;
}

void InitialiseLibxml()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseExternalEntity);
        // Files declared GB2312 are written in code page 936, which is GBK: the characters GBK
        // adds to GB2312 (rarer names, traditional forms) must read too.
        xmlAddEncodingAlias("GBK", "GB2312");
    });
}

/// A parse that either gives a document or raises EXmlParseError naming where the text came from.
xmlDocPtr Parse(std::string_view data, const std::string& origin, const char* url,
                const char* encoding, int extraOptions)
{
    InitialiseLibxml();
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw EXmlParseError("XML parse error: the document is too large", "Document too large", 0);
    ErrorCollector errors;
    xmlDocPtr doc = xmlReadMemory(data.data(), static_cast<int>(data.size()), url, encoding,
                                  ParseOptions | extraOptions);
    if (doc && !errors.Failed() && xmlDocGetRootElement(doc))
        return doc;
    if (doc)
        xmlFreeDoc(doc);
    const std::string reason = errors.Failed() ? errors.Reason() : "Document is empty";
    const int line = errors.Failed() ? errors.Line() : 0;
    std::string message = "XML parse error";
    if (!origin.empty())
        message += " in \"" + origin + "\"";
    if (line > 0)
        message += " at line " + std::to_string(line);
    throw EXmlParseError(message + ": " + reason, reason, line);
}

void RequireName(std::string_view name, const char* what)
{
    const std::string text(name);
    if (text.empty() || xmlValidateQName(Chars(text), 0) != 0)
        throw EXmlError(std::string(what) + " name \"" + text + "\" is not a valid XML name");
}

std::string QualifiedName(const xmlChar* name, const xmlNs* ns)
{
    std::string result = FromChars(name);
    if (ns && ns->prefix)
        result = FromChars(ns->prefix) + ":" + result;
    return result;
}

xmlAttrPtr FindAttribute(xmlNodePtr node, std::string_view name)
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return nullptr;
    for (xmlAttrPtr attr = node->properties; attr; attr = attr->next)
        if (QualifiedName(attr->name, attr->ns) == name)
            return attr;
    return nullptr;
}

/// libxml2 writes a namespace's URI between quotes as it stands, so a URI holding "&" (legal in
/// a URI, and written "&amp;" in the document) comes out as text that no parser takes. While an
/// instance lives, every namespace declared in the subtree has its "&" written as "&amp;".
class EscapedNamespaceUris {
public:
    explicit EscapedNamespaceUris(xmlNodePtr top)
    {
        // Element by element without recursion: built trees may nest deeper than the stack allows.
        for (xmlNodePtr node = top; node;) {
            if (node->type == XML_ELEMENT_NODE) {
                for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
                    Escape(ns);
                if (node->children) {
                    node = node->children;
                    continue;
                }
            }
            while (node != top && !node->next)
                node = node->parent;
            node = node == top ? nullptr : node->next;
        }
    }
    ~EscapedNamespaceUris()
    {
        for (const auto& [ns, original] : originals_) {
            xmlFree(const_cast<xmlChar*>(ns->href));
            ns->href = original;
        }
    }
    EscapedNamespaceUris(const EscapedNamespaceUris&) = delete;
    EscapedNamespaceUris& operator=(const EscapedNamespaceUris&) = delete;

private:
    void Escape(xmlNsPtr ns)
    {
        const std::string uri = FromChars(ns->href);
        if (uri.find('&') == std::string::npos)
            return;
        std::string escaped;
        for (const char c : uri)
            escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
        originals_.emplace_back(ns, ns->href);
        ns->href = xmlStrdup(Chars(escaped));
    }

    std::vector<std::pair<xmlNsPtr, const xmlChar*>> originals_;
};

std::string Serialise(xmlNodePtr node)
{
    const EscapedNamespaceUris escapedUris(node);
    // libxml2 writes the characters of attributes as character references when the document
    // names no encoding (a document built in the program): the text is UTF-8 all the same.
    xmlDocPtr doc = node->doc;
    const bool namesNoEncoding = doc && !doc->encoding;
    if (namesNoEncoding)
        doc->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    xmlSaveTree(save, node);
    xmlSaveClose(save);
    if (namesNoEncoding) {
        xmlFree(const_cast<xmlChar*>(doc->encoding));
        doc->encoding = nullptr;
    }
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                     static_cast<std::size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    // An attribute is written as it stands inside its element, after a separating blank.
    if (node->type == XML_ATTRIBUTE_NODE && !text.empty() && text.front() == ' ')
        text.erase(0, 1);
    return text;
}

/// The node a change applies to; a change through a null handle is a caller's mistake.
xmlNodePtr Changeable(void* node)
{
    if (!node)
        throw EXmlError("A null XML node cannot be changed");
    return AsXml(node);
}

std::string ReadWholeFile(const std::string& path, bool& ok)
{
    std::ifstream file(path, std::ios::binary);
    ok = static_cast<bool>(file);
    if (!ok)
        return {};
    std::ostringstream content;
    content << file.rdbuf();
    ok = !file.bad();
    return content.str();
}

} // namespace

// --- XmlNode ---------------------------------------------------------------------------------

XmlNodeKind XmlNode::Kind() const
{
    if (!node_)
        return XmlNodeKind::Other;
    switch (AsXml(node_)->type) {
    case XML_ELEMENT_NODE: return XmlNodeKind::Element;
    case XML_ATTRIBUTE_NODE: return XmlNodeKind::Attribute;
    case XML_TEXT_NODE: return XmlNodeKind::Text;
    case XML_CDATA_SECTION_NODE: return XmlNodeKind::CData;
    case XML_ENTITY_REF_NODE: return XmlNodeKind::EntityReference;
    case XML_PI_NODE: return XmlNodeKind::ProcessingInstruction;
    case XML_COMMENT_NODE: return XmlNodeKind::Comment;
    case XML_DOCUMENT_NODE: return XmlNodeKind::Document;
    case XML_DTD_NODE:
    case XML_DOCUMENT_TYPE_NODE: return XmlNodeKind::DocumentType;
    default: return XmlNodeKind::Other;
    }
}

std::string XmlNode::Name() const
{
    const xmlNodePtr node = AsXml(node_);
    if (!node)
        return {};
    switch (node->type) {
    case XML_ELEMENT_NODE: return QualifiedName(node->name, node->ns);
    case XML_ATTRIBUTE_NODE:
        return QualifiedName(node->name, reinterpret_cast<xmlAttrPtr>(node)->ns);
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE: return "#document";
    default: return FromChars(node->name);
    }
}

std::string XmlNode::Text() const
{
    return node_ ? TakeChars(xmlNodeGetContent(AsXml(node_))) : std::string();
}

void XmlNode::SetText(std::string_view text) const
{
    const xmlNodePtr node = Changeable(node_);
    const std::string value(text);
    switch (node->type) {
    case XML_ATTRIBUTE_NODE: {
        // Through the element, so that the value is taken literally ("&" stays a character).
        const xmlAttrPtr attr = reinterpret_cast<xmlAttrPtr>(node);
        xmlSetNsProp(node->parent, attr->ns, attr->name, Chars(value));
        break;
    }
    case XML_ELEMENT_NODE:
        // Elements may hold nodes the caller created or still holds handles to: they leave the
        // tree whole instead of being freed under those handles.
        for (xmlNodePtr child = node->children, next = nullptr; child; child = next) {
            next = child->next;
            xmlUnlinkNode(child);
            if (child->type == XML_ELEMENT_NODE)
                XmlDocument::KeepUnattached(node->doc, child);
            else
                xmlFreeNode(child);
        }
        xmlNodeAddContentLen(node, Chars(value), static_cast<int>(value.size()));
        break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: xmlNodeSetContent(node, Chars(value)); break;
    default: throw EXmlError("The text of a \"" + Name() + "\" node cannot be set");
    }
}

int XmlNode::AttributeCount() const
{
    const xmlNodePtr node = AsXml(node_);
    int count = 0;
    if (node && node->type == XML_ELEMENT_NODE)
        for (xmlAttrPtr attr = node->properties; attr; attr = attr->next)
            ++count;
    return count;
}

XmlNode XmlNode::AttributeAt(int index) const
{
    const xmlNodePtr node = AsXml(node_);
    if (!node || node->type != XML_ELEMENT_NODE || index < 0)
        return {};
    xmlAttrPtr attr = node->properties;
    for (; attr && index > 0; --index)
        attr = attr->next;
    return XmlNode(attr);
}

XmlNode XmlNode::AttributeNode(std::string_view name) const
{
    return XmlNode(FindAttribute(AsXml(node_), name));
}

bool XmlNode::HasAttribute(std::string_view name) const
{
    return FindAttribute(AsXml(node_), name) != nullptr;
}

std::string XmlNode::Attribute(std::string_view name) const
{
    const xmlAttrPtr attr = FindAttribute(AsXml(node_), name);
    return attr ? TakeChars(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr))) : std::string();
}

void XmlNode::SetAttribute(std::string_view name, std::string_view value) const
{
    const xmlNodePtr node = Changeable(node_);
    if (node->type != XML_ELEMENT_NODE)
        throw EXmlError("Attributes can only be set on elements, not on \"" + Name() + "\"");
    const std::string text(value);
    if (const xmlAttrPtr attr = FindAttribute(node, name)) {
        xmlSetNsProp(node, attr->ns, attr->name, Chars(text));
        return;
    }
    RequireName(name, "Attribute");
    xmlSetProp(node, Chars(std::string(name)), Chars(text));
}

void XmlNode::RemoveAttribute(std::string_view name) const
{
    if (const xmlAttrPtr attr = FindAttribute(Changeable(node_), name))
        xmlRemoveProp(attr);
}

std::vector<XmlNode> XmlNode::ChildNodes() const
{
    std::vector<XmlNode> nodes;
    for (xmlNodePtr child = node_ ? AsXml(node_)->children : nullptr; child; child = child->next)
        nodes.push_back(XmlNode(child));
    return nodes;
}

std::vector<XmlNode> XmlNode::ChildElements() const
{
    std::vector<XmlNode> nodes;
    for (xmlNodePtr child = node_ ? AsXml(node_)->children : nullptr; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            nodes.push_back(XmlNode(child));
    return nodes;
}

XmlNode XmlNode::Parent() const
{
    return node_ ? XmlNode(AsXml(node_)->parent) : XmlNode();
}

XmlNode XmlNode::AppendChild(XmlNode child) const
{
    const xmlNodePtr parent = Changeable(node_);
    const xmlNodePtr node = AsXml(child.node_);
    if (!node)
        throw EXmlError("A null node cannot be appended");
    if (parent->type != XML_ELEMENT_NODE && parent->type != XML_DOCUMENT_NODE)
        throw EXmlError("A \"" + Name() + "\" node cannot hold children");
    if (node->type == XML_ATTRIBUTE_NODE || node->type == XML_DOCUMENT_NODE ||
        node->type == XML_DTD_NODE)
        throw EXmlError("A \"" + child.Name() + "\" node cannot be appended as a child");
    if (node->doc != parent->doc)
        throw EXmlError("The node \"" + child.Name() + "\" belongs to another document");
    for (xmlNodePtr up = parent; up; up = up->parent)
        if (up == node)
            throw EXmlError("The node \"" + child.Name() + "\" cannot be appended inside itself");
    if (parent->type == XML_DOCUMENT_NODE && node->type == XML_ELEMENT_NODE &&
        xmlDocGetRootElement(AsDoc(parent)))
        throw EXmlError("The document already has a document element");
    xmlUnlinkNode(node);
    // A text next to a text is merged into it; the merged node is the one that holds it now.
    return XmlNode(xmlAddChild(parent, node));
}

XmlNode XmlNode::AppendElement(std::string_view name) const
{
    const xmlNodePtr parent = Changeable(node_);
    RequireName(name, "Element");
    if (parent->type != XML_ELEMENT_NODE)
        throw EXmlError("A \"" + Name() + "\" node cannot hold child elements");
    return XmlNode(xmlNewChild(parent, nullptr, Chars(std::string(name)), nullptr));
}

XmlNode XmlNode::SelectSingleNode(std::string_view xpath) const
{
    const std::vector<XmlNode> nodes = SelectNodes(xpath);
    return nodes.empty() ? XmlNode() : nodes.front();
}

std::vector<XmlNode> XmlNode::SelectNodes(std::string_view xpath) const
{
    const xmlNodePtr node = AsXml(node_);
    if (!node)
        return {};
    InitialiseLibxml();
    const std::string expression(xpath);
    ErrorCollector errors;
    xmlXPathContextPtr context = xmlXPathNewContext(node->doc ? node->doc : AsDoc(node));
    context->node = node;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(Chars(expression), context);
    xmlXPathFreeContext(context);
    if (!result || errors.Failed()) {
        if (result)
            xmlXPathFreeObject(result);
        throw EXmlError("Invalid XPath expression \"" + expression +
                        "\": " + (errors.Failed() ? errors.Reason() : "evaluation failed"));
    }
    if (result->type != XPATH_NODESET) {
        xmlXPathFreeObject(result);
        throw EXmlError("The XPath expression \"" + expression + "\" does not select nodes");
    }
    std::vector<XmlNode> nodes;
    if (const xmlNodeSetPtr set = result->nodesetval) {
        for (int i = 0; i < set->nodeNr; ++i)
            if (set->nodeTab[i]->type != XML_NAMESPACE_DECL)
                nodes.push_back(XmlNode(set->nodeTab[i]));
    }
    xmlXPathFreeObject(result);
    return nodes;
}

std::string XmlNode::Xml() const
{
    return node_ ? Serialise(AsXml(node_)) : std::string();
}

// --- XmlDocument -----------------------------------------------------------------------------

XmlDocument::XmlDocument()
{
    InitialiseLibxml();
    doc_ = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    Adopt();
}

XmlDocument::~XmlDocument()
{
    Clear();
}

XmlDocument::XmlDocument(XmlDocument&& other) noexcept
    : doc_(std::exchange(other.doc_, nullptr)), unattached_(std::move(other.unattached_)),
      parseError_(std::move(other.parseError_))
{
    other.unattached_.clear();
    Adopt();
}

XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept
{
    if (this != &other) {
        Clear();
        doc_ = std::exchange(other.doc_, nullptr);
        unattached_ = std::move(other.unattached_);
        other.unattached_.clear();
        parseError_ = std::move(other.parseError_);
        Adopt();
    }
    return *this;
}

void XmlDocument::Adopt()
{
    if (doc_)
        AsDoc(doc_)->_private = this;
}

void XmlDocument::KeepUnattached(void* doc, void* node)
{
    if (auto* owner = doc ? static_cast<XmlDocument*>(AsDoc(doc)->_private) : nullptr)
        owner->unattached_.push_back(node);
    else
        xmlFreeNode(AsXml(node));
}

void XmlDocument::Clear()
{
    // Only the tops of unattached subtrees are freed; whatever was attached since goes with
    // the document.
    std::sort(unattached_.begin(), unattached_.end());
    unattached_.erase(std::unique(unattached_.begin(), unattached_.end()), unattached_.end());
    std::vector<xmlNodePtr> tops;
    for (void* node : unattached_)
        if (!AsXml(node)->parent)
            tops.push_back(AsXml(node));
    for (xmlNodePtr top : tops)
        xmlFreeNode(top);
    unattached_.clear();
    if (doc_)
        xmlFreeDoc(AsDoc(doc_));
    doc_ = nullptr;
}

void XmlDocument::Replace(void* parsed)
{
    Clear();
    doc_ = parsed;
    Adopt();
    parseError_.clear();
}

void XmlDocument::LoadText(std::string_view utf8)
{
    try {
        Replace(Parse(utf8, "", nullptr, "UTF-8", XML_PARSE_IGNORE_ENC));
    } catch (const EXmlParseError& e) {
        Replace(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
        parseError_ = e.Message();
        throw;
    }
}

void XmlDocument::LoadBytes(std::string_view bytes)
{
    try {
        Replace(Parse(bytes, "", nullptr, nullptr, 0));
    } catch (const EXmlParseError& e) {
        Replace(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
        parseError_ = e.Message();
        throw;
    }
}

void XmlDocument::LoadFile(const std::string& path)
{
    try {
        bool readable = false;
        const std::string bytes = ReadWholeFile(path, readable);
        if (!readable)
            throw EXmlParseError("The XML file \"" + path + "\" cannot be read",
                                 "The file cannot be read", 0);
        Replace(Parse(bytes, path, path.c_str(), nullptr, 0));
    } catch (const EXmlParseError& e) {
        Replace(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
        parseError_ = e.Message();
        throw;
    }
}

bool XmlDocument::TryLoadText(std::string_view utf8)
{
    try {
        LoadText(utf8);
        return true;
    } catch (const EXmlParseError&) {
        return false;
    }
}

bool XmlDocument::TryLoadBytes(std::string_view bytes)
{
    try {
        LoadBytes(bytes);
        return true;
    } catch (const EXmlParseError&) {
        return false;
    }
}

bool XmlDocument::TryLoadFile(const std::string& path)
{
    try {
        LoadFile(path);
        return true;
    } catch (const EXmlParseError&) {
        return false;
    }
}

bool XmlDocument::IsEmpty() const
{
    return xmlDocGetRootElement(AsDoc(doc_)) == nullptr;
}

XmlNode XmlDocument::DocumentElement() const
{
    return XmlNode(xmlDocGetRootElement(AsDoc(doc_)));
}

void XmlDocument::SetDocumentElement(XmlNode element)
{
    const xmlNodePtr node = AsXml(element.node_);
    if (!node || node->type != XML_ELEMENT_NODE)
        throw EXmlError("Only an element can be the document element");
    if (node->doc != AsDoc(doc_))
        throw EXmlError("The element \"" + element.Name() + "\" belongs to another document");
    if (xmlNodePtr old = xmlDocSetRootElement(AsDoc(doc_), node); old && old != node)
        unattached_.push_back(old);
}

XmlNode XmlDocument::AsNode() const
{
    return XmlNode(doc_);
}

XmlNode XmlDocument::CreateElement(std::string_view name)
{
    RequireName(name, "Element");
    const xmlNodePtr node = xmlNewDocNode(AsDoc(doc_), nullptr, Chars(std::string(name)), nullptr);
    unattached_.push_back(node);
    return XmlNode(node);
}

std::string XmlDocument::Xml(std::string_view declaredEncoding) const
{
    std::string text = "<?xml version=\"1.0\"";
    if (!declaredEncoding.empty())
        text += " encoding=\"" + std::string(declaredEncoding) + "\"";
    text += "?>\n";
    for (xmlNodePtr child = AsDoc(doc_)->children; child; child = child->next)
        text += Serialise(child) + "\n";
    return text;
}

} // namespace kv
