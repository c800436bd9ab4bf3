#pragma once
// A small XML document object model with XPath selection, over libxml2.
//
// Ownership: an XmlDocument owns its whole tree, including elements it created that were never
// attached. XmlNode is a light handle (a pointer) into a document's tree; it stays valid while
// its document lives and the node is still in it (removing an attribute ends that attribute's
// handles; replacing a document's content by loading ends every handle into the old content).
// Handles compare equal when they name the same node. A default-constructed handle is null.
// Like a pointer, a const handle still reaches a node that can be changed. Reading through a
// null handle gives empty results ("", 0, null, no nodes); changing through one raises EXmlError.
//
// Safety: documents come from outside services, so no parse ever reads an external entity, an
// external DTD or anything from the network. Internal DTD entities are substituted.
//
// Text: names, values and serialised XML are UTF-8.
#include "platform/os/Exception.h"

#include <string>
#include <string_view>
#include <vector>

namespace kv {

/// A document that is not well-formed, an XPath expression that cannot be evaluated, or an
/// operation the tree cannot take (such as appending a node of another document).
class EXmlError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EXmlError"; }
};

/// The parser's reason and the line where it stopped.
class EXmlParseError : public EXmlError {
public:
    EXmlParseError(std::string message, std::string reason, int line)
        : EXmlError(std::move(message)), Reason(std::move(reason)), Line(line)
    {
    }
    std::string ClassName() const override { return "EXmlParseError"; }
    std::string Reason;
    int Line;
};

enum class XmlNodeKind {
    Element,
    Attribute,
    Text,
    CData,
    EntityReference,
    ProcessingInstruction,
    Comment,
    Document,
    DocumentType,
    Other,
};

class XmlDocument;

class XmlNode {
public:
    XmlNode() = default;

    bool IsNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    friend bool operator==(const XmlNode&, const XmlNode&) = default;

    /// The node's kind; Other for a null handle.
    XmlNodeKind Kind() const;
    /// The element's or attribute's qualified name; "#text", "#cdata-section", "#comment" and
    /// "#document" for the other kinds, a processing instruction's target.
    std::string Name() const;
    /// The text content: an attribute's value, a text node's text, or for an element all the
    /// text inside it.
    std::string Text() const;
    /// Replaces the content by one text (for an element, its children by one text node). The
    /// element children it had leave the tree, their handles staying valid (the document frees
    /// them); its other children are freed.
    void SetText(std::string_view text) const;

    /// Attributes of an element in document order; zero for other kinds.
    int AttributeCount() const;
    /// The attribute at the position (0-based); a null handle outside 0..AttributeCount()-1.
    XmlNode AttributeAt(int index) const;
    /// The attribute named so (no namespace); a null handle when missing.
    XmlNode AttributeNode(std::string_view name) const;
    bool HasAttribute(std::string_view name) const;
    /// The attribute's value; "" when missing.
    std::string Attribute(std::string_view name) const;
    /// Sets or adds the attribute (added ones come last). Raises EXmlError unless an element.
    void SetAttribute(std::string_view name, std::string_view value) const;
    /// Removes the attribute when present; its handles become invalid.
    void RemoveAttribute(std::string_view name) const;

    /// Child nodes in order (elements, texts, comments, ...); attributes are not children.
    std::vector<XmlNode> ChildNodes() const;
    /// The child elements alone (whitespace between elements is kept as text nodes).
    std::vector<XmlNode> ChildElements() const;
    /// The parent element or document; null for the document and for unattached nodes. An
    /// attribute's parent is its element.
    XmlNode Parent() const;
    /// Appends the child (moved away from where it was) and returns it. Raises EXmlError when
    /// the child belongs to another document, is this node or one of its ancestors, or when
    /// this node cannot hold children.
    XmlNode AppendChild(XmlNode child) const;
    /// Creates an element in this node's document and appends it.
    XmlNode AppendElement(std::string_view name) const;

    /// The first node the XPath expression selects, evaluated with this node as the context;
    /// null when nothing matches. Raises EXmlError for an invalid expression.
    XmlNode SelectSingleNode(std::string_view xpath) const;
    /// Every node the expression selects, in document order (namespace nodes are left out).
    std::vector<XmlNode> SelectNodes(std::string_view xpath) const;

    /// The node serialised as XML text, without a declaration.
    std::string Xml() const;

private:
    friend class XmlDocument;
    explicit XmlNode(void* node) : node_(node) {}
    void* node_ = nullptr;
};

class XmlDocument {
public:
    /// An empty document: no document element.
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&& other) noexcept;
    XmlDocument& operator=(XmlDocument&& other) noexcept;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    /// Replaces the content by the parsed text. The text is the program's own UTF-8 text, so a
    /// declared encoding is not applied to it. Raises EXmlParseError (the document stays empty).
    void LoadText(std::string_view utf8);
    /// Replaces the content by the parsed bytes, decoded by the declared encoding (UTF-8 when
    /// none is declared; a byte-order mark counts). Raises EXmlParseError.
    void LoadBytes(std::string_view bytes);
    /// Replaces the content by the parsed file, decoded by its declared encoding. Raises
    /// EXmlParseError, also when the file cannot be read.
    void LoadFile(const std::string& path);
    /// The non-raising forms: false and an empty document on failure; ParseError() tells why.
    bool TryLoadText(std::string_view utf8);
    bool TryLoadBytes(std::string_view bytes);
    bool TryLoadFile(const std::string& path);
    /// The message of the last failed load; "" after a successful one.
    const std::string& ParseError() const { return parseError_; }

    /// Whether the document has no document element.
    bool IsEmpty() const;
    /// The document element; null when empty.
    XmlNode DocumentElement() const;
    /// Makes the element the document element. A previous document element stays owned by the
    /// document, unattached.
    void SetDocumentElement(XmlNode element);
    /// The document itself as a node (for XPath from the top and for its children).
    XmlNode AsNode() const;

    /// A new element of this document, not yet attached anywhere.
    XmlNode CreateElement(std::string_view name);

    /// The whole document as text: a declaration naming the encoding, then the top-level nodes
    /// each followed by a line break. The text itself is UTF-8 whatever encoding is named.
    std::string Xml(std::string_view declaredEncoding = "UTF-8") const;

private:
    friend class XmlNode;

    void Replace(void* parsed);
    void Clear();
    /// Makes this object the owner that the libxml2 document points back to.
    void Adopt();
    /// Hands a node just taken out of the tree of the document `doc` to its owner.
    static void KeepUnattached(void* doc, void* node);

    void* doc_ = nullptr;
    /// Nodes that were, at some time, outside the tree: the document frees those still outside.
    std::vector<void*> unattached_;
    std::string parseError_;
};

} // namespace kv
