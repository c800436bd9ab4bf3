// The in-program conversion library: both directions from one opened pair of conversions, and
// the two load failures when its data folder or one of its conversions cannot be opened.
#include "lang/TranslatorU.h"

#include "platform/text/ChineseConverter.h"
#include "common/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <string>

using namespace kv;

namespace {

// A data folder holding every file of the system's OpenCC folder but the one left out.
std::string FolderWithout(const QTemporaryDir& dir, const std::string& leftOut)
{
    // The links are made inside dir and disappear with it, so the caller has to keep dir alive for
    // as long as the returned folder is in use.
    const std::string folder = dir.path().toStdString();
    for (const auto& entry : std::filesystem::directory_iterator(ChineseConverter::DefaultDataFolder))
        if (entry.path().filename() != leftOut)
            std::filesystem::create_symlink(entry.path(), folder + "/" + entry.path().filename().string());
    return folder;
}

// Makes a translator only to see whether its constructor raises, and returns the message, or a
// marker in brackets that differs from both expected messages.
std::string CreationError()
{
    try {
        TTranslator translator;
    } catch (const Exception& error) {
        return error.Message();
    }
    return "(made)";
}

} // namespace

TEST(Translator, ConvertsBothWays)
{
    // Removes the variable for this scope, so the test uses the default folder whatever the
    // surrounding environment says.
    const ScopedEnv folder("KV_OPENCC_DATA", std::nullopt);
    const TTranslator translator;
    EXPECT_EQ(translator.GBtoBIG5("报表开启中"), "報表開啟中");
    EXPECT_EQ(translator.BIG5toGB("報表開啟中"), "报表开启中");
    EXPECT_EQ(translator.GBtoBIG5(""), "");
    EXPECT_EQ(translator.BIG5toGB("WKOR52"), "WKOR52");
}

TEST(Translator, DataFolderComesFromTheEnvironment)
{
    {
        // An unset variable and an empty one both mean the default folder.
        const ScopedEnv folder("KV_OPENCC_DATA", std::nullopt);
        EXPECT_EQ(TTranslator::DataFolder(), ChineseConverter::DefaultDataFolder);
    }
    {
        const ScopedEnv folder("KV_OPENCC_DATA", "");
        EXPECT_EQ(TTranslator::DataFolder(), ChineseConverter::DefaultDataFolder);
    }
    // A value that is set is returned as it stands; this call does not require the folder to
    // exist.
    const ScopedEnv folder("KV_OPENCC_DATA", "/opt/opencc");
    EXPECT_EQ(TTranslator::DataFolder(), "/opt/opencc");
}

TEST(Translator, MissingDataFolderIsALibraryThatDoesNotLoad)
{
    const QTemporaryDir dir;
    // A name below a new, empty directory, so the folder is certain to be absent.
    const ScopedEnv folder("KV_OPENCC_DATA", dir.path().toStdString() + "/missing");
    EXPECT_EQ(CreationError(), "Load Library Kvlanguage.dll Error!");
}

TEST(Translator, AConversionThatCannotBeReadIsAMissingEntryPoint)
{
    // Each of the two conversions is left out in turn, which shows that both are opened when the
    // translator is made.
    for (const char* leftOut : {"s2tw.json", "tw2s.json"}) {
        SCOPED_TRACE(leftOut);
        const QTemporaryDir dir;
        // Declared after dir, so the variable is restored before the directory it points to is
        // removed.
        const ScopedEnv folder("KV_OPENCC_DATA", FolderWithout(dir, leftOut));
        EXPECT_EQ(CreationError(), "Get Library Procedure Address Error!");
    }
}

TEST(Translator, AFolderWithBothConversionsLoads)
{
    const QTemporaryDir dir;
    // The folder is again one file short, but this file belongs to neither direction, so loading
    // succeeds.
    const ScopedEnv folder("KV_OPENCC_DATA", FolderWithout(dir, "hk2s.json"));
    EXPECT_EQ(CreationError(), "(made)");
}
