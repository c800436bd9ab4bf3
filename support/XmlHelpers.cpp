/*
 * Repairs the header of received XML text, parses it, and gives small helpers for nodes and
 * attributes. LoadXmlText passes the text through NormalizeXmlHeader and on to ParseXml, while
 * ParseXml alone takes the text unchanged. The functions share only the constant header strings.
 */
#include "support/XmlHelpers.h"

#include "platform/os/StrUtils.h"

namespace kv {

namespace {

constexpr std::size_t HeaderProbeLength = 100;

const char* const Declaration = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";
// The escaped ampersand makes &stdd; expand to the literal text "&stdd;"; a bare one would make
// the entity refer to itself.
const char* const DocumentType = "<!DOCTYPE SC[<!ENTITY stdd \"&amp;stdd;\">]>";
const char* const Encoding = " encoding=\"GB2312\"";

// The first count characters of a UTF-8 text, never cutting a character in two.
std::string FirstCharacters(const std::string& text, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size(); ++end) {
        // Only bytes that start a character are counted, so the loop stops at the start of
        // character count + 1: "aéb" with count 2 gives end 3.
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && characters++ == count)
            break;
    }
    return text.substr(0, end);
}

} // namespace

XmlDocument NewXmlDocument()
{
    return XmlDocument();
}

XmlDocument ParseXml(const std::string& text)
{
    XmlDocument document;
    document.TryLoadText(text);
    return document;
}

XmlDocument LoadXmlText(const std::string& text)
{
    return ParseXml(NormalizeXmlHeader(text));
}

std::string NormalizeXmlHeader(const std::string& text)
{
    // Yields only yes/no answers: dropping line breaks shifts offsets, so insert positions are
    // sought in the text itself.
    const std::string head = StringReplace(LowerCase(FirstCharacters(text, HeaderProbeLength)), "\r\n", "", rfReplaceAll);
    const bool hasDeclaration = head.starts_with("<?xml");
    const bool hasDocumentType = head.find("<!doctype") != std::string::npos;
    const bool hasEncoding = head.find("encoding=") != std::string::npos;

    if (!hasDeclaration)
        return Declaration + std::string(hasDocumentType ? "" : DocumentType) + text;

    const auto close = text.find("?>");
    if (close == std::string::npos)
        return text;
    std::string result = text;
    // The later position is filled first, so close stays valid for the encoding: with "?>" at 19,
    // the document type goes in at 21, then the encoding at 19.
    if (!hasDocumentType)
        result.insert(close + 2, DocumentType);
    if (!hasEncoding)
        result.insert(close, Encoding);
    return result;
}

XmlNode FindOrAddNode(XmlNode node, const std::string& path, bool create)
{
    const XmlNode found = node.SelectSingleNode(path);
    if (found || !create)
        return found;
    return node.AppendElement(path);
}

std::string GetAttr(XmlNode node, const std::string& name)
{
    // The null test lets a failed FindOrAddNode lookup be passed straight in.
    return node ? node.Attribute(name) : std::string();
}

void SetAttr(XmlNode element, const std::string& name, const std::string& value)
{
    element.SetAttribute(name, value);
}

} // namespace kv
