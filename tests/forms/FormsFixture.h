#pragma once
// Shared pieces of the base form's tests: a client installation whose code pages each test
// chooses, with language files written into its language folders; a modal hook that answers
// every dialog and keeps its caption and text; and a small chain of form classes below TKVForm
// read from TfrmLangBase.dfm and TfrmLangDerived.dfm.
#include "common/TempInstallation.h"
#include "forms/KVForm.h"
#include "platform/ui/StdCtrls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace formstest {

class TfrmLangBase : public kv::TKVForm {
    Q_OBJECT
    Q_PROPERTY(kv::TLabel* lblTitle MEMBER lblTitle DESIGNABLE false)
    Q_PROPERTY(kv::TLabel* lblNote MEMBER lblNote DESIGNABLE false)
    Q_PROPERTY(kv::TEdit* edName MEMBER edName DESIGNABLE false)
public:
    explicit TfrmLangBase(kv::TComponent* AOwner) : TKVForm(AOwner) {}

    kv::TLabel* lblTitle = nullptr;
    kv::TLabel* lblNote = nullptr;
    kv::TEdit* edName = nullptr;
};

class TfrmLangDerived : public TfrmLangBase {
    Q_OBJECT
    Q_PROPERTY(kv::TLabel* lblExtra MEMBER lblExtra DESIGNABLE false)
    Q_PROPERTY(kv::TButton* btnOk MEMBER btnOk DESIGNABLE false)
public:
    explicit TfrmLangDerived(kv::TComponent* AOwner) : TfrmLangBase(AOwner) {}

    kv::TLabel* lblExtra = nullptr;
    kv::TButton* btnOk = nullptr;
};

class FormsTest : public ::testing::Test {
protected:
    FormsTest();
    ~FormsTest() override;

    /// The system's code page and the configured interface and database code pages.
    void Configure(const std::string& systemCodePage, const std::string& uiCodePage,
                   const std::string& dbCodePage = "936");
    /// Writes the language file of className into the folder of the language code ("CHS",
    /// "CHT", "ENG"), making the folder when missing.
    void WriteLanguageFile(const std::string& languageCode, const std::string& className, const std::string& xml);
    /// The client folder, ending with "/".
    std::string ClientPath() const { return install.Root() + "/client/"; }

    kvtest::TempInstallation install;
    std::vector<std::string> DialogCaptions;
    std::vector<std::string> DialogTexts;
};

} // namespace formstest
