/*
 * Surrounds each base form test with a temporary client installation and a modal hook that answers
 * every dialog with Yes and records it. Tests write the code pages and language files they need
 * below the client folder, then create their forms.
 */
#include "FormsFixture.h"

#include "platform/ui/Dialogs.h"

namespace formstest {

using namespace kv;
using kvtest::TempInstallation;

FormsTest::FormsTest()
{
    // A value inherited from the machine running the tests must not influence them.
    install.UnsetEnv("KV_OPENCC_DATA");
    Application->SetModalHook([this](TForm& dialog) {
        DialogCaptions.push_back(dialog.Caption());
        if (auto* message = qobject_cast<TMessageForm*>(&dialog))
            DialogTexts.push_back(message->Message()->Caption());
        return mrYes;
    });
}

FormsTest::~FormsTest()
{
    // The hook captures this fixture, and Application outlives it, so a hook left in place would
    // write into destroyed lists.
    Application->SetModalHook(nullptr);
    // Forms choose the face of Chinese text for the whole program; the next test starts afresh.
    Application->SetUICodePage("936");
}

void FormsTest::Configure(const std::string& systemCodePage, const std::string& uiCodePage,
                          const std::string& dbCodePage)
{
    install.SetEnv("KV_ANSI_CODEPAGE", systemCodePage);
    install.WriteTessaroKey(ClientPath());
    TempInstallation::WriteFile(ClientPath() + "TessaroC.ini",
                                "[CodePage]\nUICodePage=" + uiCodePage + "\nDBCodePage=" + dbCodePage + "\n");
}

void FormsTest::WriteLanguageFile(const std::string& languageCode, const std::string& className,
                                  const std::string& xml)
{
    TempInstallation::WriteFile(ClientPath() + "MultiLanguage/" + languageCode + "/" + className + ".Lng",
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + xml);
}

} // namespace formstest
