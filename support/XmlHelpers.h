#pragma once
// Helpers for the small XML documents the client builds and reads (notification recipients,
// portal answers), and the normalisation of documents received from outside services.
#include "platform/xml/XmlDocument.h"

#include <string>

namespace kv {

/// A new, empty document. Documents are never validated against a document type.
XmlDocument NewXmlDocument();

/// A new document loaded from the text. A text that does not parse gives an empty document;
/// the parser's reason is in its ParseError().
XmlDocument ParseXml(const std::string& text);

/// NormalizeXmlHeader, then ParseXml: for documents received from outside.
XmlDocument LoadXmlText(const std::string& text);

/// The text with an XML declaration naming an encoding and the document type SC, whose one
/// entity stdd lets answers that use "&stdd;" parse. Looking at the first 100 characters (line
/// breaks "\r\n" left out): a text starting with a declaration gets " encoding=\"GB2312\"" before
/// the declaration's "?>" when it names no encoding, and the document type after it when there is
/// none; any other text gets a whole declaration (and the document type when there is none) in
/// front. A text whose declaration is never closed is returned as it is.
std::string NormalizeXmlHeader(const std::string& text);

/// The first node the XPath path selects below the node. When there is none and create is true:
/// a new element named by the path, appended to the node (which must then be an element); else
/// a null node. Raises EXmlError for a path that is no XPath expression or, when creating, no
/// element name.
XmlNode FindOrAddNode(XmlNode node, const std::string& path, bool create);

/// The attribute's value; "" when the node is null or has no such attribute.
std::string GetAttr(XmlNode node, const std::string& name);

/// Sets (or adds) the element's attribute. Raises EXmlError when the node is not an element.
void SetAttr(XmlNode element, const std::string& name, const std::string& value);

} // namespace kv
