#pragma once
// The interface language of the installation's client configuration, and the texts the
// manager's windows show in it.
#include <string>

namespace kv::erp {

enum class TLanguage { Chs, Cht, Eng };

/// The language of an interface code page: "950" Traditional Chinese, "437" English, any other
/// Simplified Chinese.
TLanguage LanguageOfCodePage(const std::string& codePage);
/// The language column of the message texts: "CHS", "CHT", "ENG".
const char* LanguageCode(TLanguage language);
/// The language of UICodePage in the client configuration, read afresh.
TLanguage InterfaceLanguage();

/// A text of the manager's windows, written in Simplified Chinese and in English.
struct TUiText {
    const char* Chs;
    const char* Eng;
};

/// The text in the language; the Traditional Chinese text is the Simplified one converted
/// (OpenCC "s2tw").
std::string Localized(const TUiText& text, TLanguage language);

} // namespace kv::erp
