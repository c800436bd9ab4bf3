/*
 * Checks the XML helpers in two groups. The XmlHeader tests compare header normalisation as plain
 * strings, without parsing the result. The XmlHelpers tests parse text, look nodes up by path, and
 * read or write attributes on them. Each test builds its own input, so the order of the tests does
 * not matter.
 */
#include "support/XmlHelpers.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

const std::string Declaration = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";
// Inside an attribute, &stdd; expands to &amp;stdd; and that is parsed again into the literal
// characters &stdd;, so the reference survives a parse as text.
const std::string DocumentType = "<!DOCTYPE SC[<!ENTITY stdd \"&amp;stdd;\">]>";

} // namespace

TEST(XmlHeader, Normalisation)
{
    struct Row { const char* name; std::string text, expected; };
    // A missing declaration is put in front, a missing encoding is inserted before the closing ?>,
    // and a missing document type goes straight after the declaration. Leading blanks or a
    // byte-order mark hide an existing declaration, so a second one is added, while a leading line
    // break does not. A declaration that is never closed leaves the text unchanged.
    const Row rows[] = {
        {"bare element", "<Root/>", Declaration + DocumentType + "<Root/>"},
        {"declaration without encoding", "<?xml version=\"1.0\"?><Root/>",
         "<?xml version=\"1.0\" encoding=\"GB2312\"?>" + DocumentType + "<Root/>"},
        {"declaration with encoding", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root/>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + DocumentType + "<Root/>"},
        {"complete header", "<?xml version='1.0' encoding='utf-8'?><!DOCTYPE R><R/>",
         "<?xml version='1.0' encoding='utf-8'?><!DOCTYPE R><R/>"},
        {"document type only", "<!DOCTYPE R><R/>", Declaration + "<!DOCTYPE R><R/>"},
        {"upper-case declaration", "<?XML VERSION=\"1.0\" ENCODING=\"BIG5\"?><R/>",
         "<?XML VERSION=\"1.0\" ENCODING=\"BIG5\"?>" + DocumentType + "<R/>"},
        {"blanks before the declaration", "  <?xml version=\"1.0\"?><R/>",
         Declaration + DocumentType + "  <?xml version=\"1.0\"?><R/>"},
        {"byte-order mark before the declaration", "\xEF\xBB\xBF<?xml version=\"1.0\"?><R/>",
         Declaration + DocumentType + "\xEF\xBB\xBF<?xml version=\"1.0\"?><R/>"},
        {"line break before the declaration", "\r\n<?xml version=\"1.0\"?>\r\n<R/>",
         "\r\n<?xml version=\"1.0\" encoding=\"GB2312\"?>" + DocumentType + "\r\n<R/>"},
        {"document type beyond the first 100 characters", "<R>" + std::string(100, ' ') + "<!DOCTYPE x></R>",
         Declaration + DocumentType + "<R>" + std::string(100, ' ') + "<!DOCTYPE x></R>"},
        {"declaration never closed", "<?xml version=\"1.0\"<R/>", "<?xml version=\"1.0\"<R/>"},
        {"empty text", "", Declaration + DocumentType},
    };
    for (const Row& r : rows)
        EXPECT_EQ(NormalizeXmlHeader(r.text), r.expected) << r.name;
}

TEST(XmlHeader, ProbeCountsCharactersNotBytes)
{
    const auto chinese = [](int count) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += "中";
        return s;
    };
    // 40 characters (120 bytes) before the document type: inside the probe.
    const std::string seen = "<!-- " + chinese(40) + " --><!DOCTYPE R><R/>";
    // The comment takes 5 + 40 + 4 = 49 characters but 129 bytes, so a 100-byte probe would miss
    // the document type and a second one would be inserted.
    EXPECT_EQ(NormalizeXmlHeader(seen), Declaration + seen);
    // 99 characters before it: the probe ends inside "<!DOCTYPE".
    const std::string missed = "<!-- " + chinese(91) + " --><!DOCTYPE R><R/>";
    EXPECT_EQ(NormalizeXmlHeader(missed), Declaration + DocumentType + missed);
}

TEST(XmlHelpers, LoadedAnswersParse)
{
    // The text has no header of its own, so &stdd; resolves only if loading supplies the document
    // type that declares it.
    const XmlDocument answer = LoadXmlText("<Response><Status code=\"0\" Description=\"好\"/>"
                                           "<Record><Field name=\"Id\" value=\"u1&stdd;\"/></Record></Response>");
    ASSERT_FALSE(answer.IsEmpty()) << answer.ParseError();
    const XmlNode status = answer.AsNode().SelectSingleNode("//Status[@code]");
    EXPECT_EQ(GetAttr(status, "code"), "0");
    EXPECT_EQ(GetAttr(status, "Description"), "好") << "the text stays UTF-8 whatever encoding is declared";
    EXPECT_EQ(GetAttr(answer.AsNode().SelectSingleNode("//Record/Field[@name='Id']"), "value"), "u1&stdd;");
}

TEST(XmlHelpers, UnparsableTextGivesAnEmptyDocument)
{
    // The open element has no end tag, so the closing Root tag does not match.
    const XmlDocument document = ParseXml("<Root><open></Root>");
    EXPECT_TRUE(document.IsEmpty());
    EXPECT_FALSE(document.ParseError().empty());
    EXPECT_TRUE(ParseXml("").IsEmpty());
    EXPECT_TRUE(NewXmlDocument().IsEmpty());
    // A second declaration in front (blanks before the original one) does not parse either.
    EXPECT_TRUE(LoadXmlText("  <?xml version=\"1.0\"?><R/>").IsEmpty());
}

TEST(XmlHelpers, FindOrAddNode)
{
    const XmlDocument document = ParseXml(Declaration + "<Root><R1 ID=\"a\"/></Root>");
    const XmlNode root = document.DocumentElement();

    const XmlNode existing = FindOrAddNode(root, "R1", true);
    EXPECT_EQ(GetAttr(existing, "ID"), "a");
    // Without the create flag a miss yields a null node, and the child count below confirms that
    // the tree was not changed.
    EXPECT_TRUE(FindOrAddNode(root, "R2", false).IsNull());
    EXPECT_EQ(root.ChildNodes().size(), 1u);

    const XmlNode added = FindOrAddNode(root, "R2", true);
    ASSERT_FALSE(added.IsNull());
    EXPECT_EQ(added.Name(), "R2");
    EXPECT_EQ(added.Parent(), root);
    // A repeated call must return the node added before, not a duplicate.
    EXPECT_EQ(FindOrAddNode(root, "R2", true), added);
    EXPECT_EQ(FindOrAddNode(root, "R1[@ID='a']", false), existing);
    // An unfinished predicate is not a valid path. R3/x is valid but matches nothing, and it
    // cannot serve as an element name.
    EXPECT_THROW(FindOrAddNode(root, "R[", true), EXmlError);
    EXPECT_THROW(FindOrAddNode(root, "R3/x", true), EXmlError);
}

TEST(XmlHelpers, AttributesBuildARecipientDocument)
{
    const XmlDocument document = ParseXml(Declaration + "<Root/>");
    const XmlNode root = document.DocumentElement();
    const XmlNode recipient = FindOrAddNode(root, "R1", true);
    SetAttr(recipient, "ID", "u1");
    SetAttr(recipient, "Name", "");
    SetAttr(recipient, "Type", "5");
    SetAttr(recipient, "Msg", "YNN");
    // Setting Type again replaces 5 with 1 in place, so it still precedes Msg in the output.
    SetAttr(recipient, "Type", "1");
    EXPECT_EQ(root.Xml(), "<Root><R1 ID=\"u1\" Name=\"\" Type=\"1\" Msg=\"YNN\"/></Root>");
    // An absent attribute reads as empty text, just like one set to "", so GetAttr cannot tell
    // them apart.
    EXPECT_EQ(GetAttr(recipient, "Mob"), "");
    EXPECT_EQ(GetAttr(XmlNode(), "ID"), "");
    // Reading from a null node is tolerated, but writing to one throws.
    EXPECT_THROW(SetAttr(XmlNode(), "ID", "x"), EXmlError);
}
