// The language files shipped with the forms, as the build tree's client installation holds
// them: every language has the same files with the same elements and attributes, each file
// parses, the traditional Chinese texts are in traditional characters, the simplified ones in
// simplified characters and the English ones free of Chinese; and a base form shown in each
// interface language takes its language's font.
#include "FormsFixture.h"

#include "platform/text/ChineseConverter.h"
#include "platform/ui/Font.h"
#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

using namespace kv;
using formstest::FormsTest;

namespace {

const std::string LanguageRoot = std::string(KV_CLIENT_DIR) + "/MultiLanguage/";
const char* const LanguageCodes[] = {"CHS", "CHT", "ENG"};

/// The element paths of a file ("TKVForm/lblTitle") and each one's attribute names and texts.
using FileTexts = std::map<std::string, std::map<std::string, std::string>>;

void CollectTexts(const XmlNode& element, const std::string& path, FileTexts& texts)
{
    const std::string here = path.empty() ? element.Name() : path + "/" + element.Name();
    auto& attributes = texts[here];
    for (int i = 0; i < element.AttributeCount(); ++i)
        attributes[element.AttributeAt(i).Name()] = element.AttributeAt(i).Text();
    for (const XmlNode& child : element.ChildElements())
        CollectTexts(child, here, texts);
}

/// Every file of a language folder by name, with its texts; a file that does not parse fails.
std::map<std::string, FileTexts> ReadLanguage(const std::string& code)
{
    std::map<std::string, FileTexts> files;
    for (const auto& entry : std::filesystem::directory_iterator(LanguageRoot + code)) {
        if (entry.path().extension() != ".Lng")
            continue;
        const std::string name = entry.path().filename().string();
        XmlDocument document;
        EXPECT_TRUE(document.TryLoadFile(entry.path().string())) << code << "/" << name << ": " << document.ParseError();
        if (!document.IsEmpty())
            CollectTexts(document.DocumentElement(), {}, files[name]);
    }
    return files;
}

/// Each file's element paths with their attribute names, without the texts.
std::map<std::string, std::map<std::string, std::set<std::string>>> Shape(const std::map<std::string, FileTexts>& files)
{
    std::map<std::string, std::map<std::string, std::set<std::string>>> shape;
    for (const auto& [file, texts] : files)
        for (const auto& [element, attributes] : texts)
            for (const auto& [name, text] : attributes)
                shape[file][element].insert(name);
    return shape;
}

TEST(LanguageFiles, EveryLanguageHasTheSameFilesElementsAndAttributes)
{
    const auto simplified = ReadLanguage("CHS");
    ASSERT_TRUE(simplified.count("TKVForm.Lng"));
    for (const char* code : {"CHT", "ENG"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Shape(ReadLanguage(code)), Shape(simplified));
    }
}

TEST(LanguageFiles, TextsAreWrittenInTheirLanguagesCharacters)
{
    const ChineseConverter toTraditional(ChineseConversion::SimplifiedToTraditional);
    const ChineseConverter toSimplified(ChineseConversion::TraditionalToSimplified);
    for (const char* code : LanguageCodes) {
        for (const auto& [file, texts] : ReadLanguage(code)) {
            for (const auto& [element, attributes] : texts) {
                for (const auto& [name, text] : attributes) {
                    SCOPED_TRACE(std::string(code) + "/" + file + " " + element + "." + name + " = " + text);
                    if (std::string(code) == "CHT")
                        EXPECT_EQ(toTraditional.Convert(text), text);
                    else if (std::string(code) == "CHS")
                        EXPECT_EQ(toSimplified.Convert(text), text);
                    else
                        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }));
                }
            }
        }
    }
}

TEST_F(FormsTest, ShippedFilesGiveTheFormTheFontOfItsLanguage)
{
    struct Row {
        const char* uiCodePage;
        const char* code;
        const char* face;
        int charset;
    } const rows[] = {
        {"936", "CHS", "宋体", GB2312_CHARSET},
        {"950", "CHT", "新細明體", CHINESEBIG5_CHARSET},
        {"437", "ENG", "Tahoma", GB2312_CHARSET},
    };
    std::filesystem::create_directories(ClientPath());
    std::filesystem::create_directory_symlink(LanguageRoot, ClientPath() + "MultiLanguage");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        Configure("936", row.uiCodePage);
        TKVForm* form = Create<TKVForm>(nullptr);
        form->Show();
        EXPECT_EQ(form->Font()->Name(), row.face);
        EXPECT_EQ(form->Font()->Charset(), row.charset);
        form->Free();
    }
}

} // namespace
