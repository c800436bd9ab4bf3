/*
 * Maps the configured code page to a language and picks a window text in it. Traditional Chinese
 * has no text of its own in TUiText: Localized converts the Simplified one on demand.
 */
#include "erp/manager/Language.h"

#include "platform/text/ChineseConverter.h"
#include "support/TessaroINI.h"

namespace kv::erp {

// The comparison is on the exact text, so "0950" or an empty setting falls through to Simplified
// Chinese.
TLanguage LanguageOfCodePage(const std::string& codePage)
{
    if (codePage == "950")
        return TLanguage::Cht;
    if (codePage == "437")
        return TLanguage::Eng;
    return TLanguage::Chs;
}

const char* LanguageCode(TLanguage language)
{
    switch (language) {
    case TLanguage::Cht: return "CHT";
    case TLanguage::Eng: return "ENG";
    case TLanguage::Chs: break;
    }
    return "CHS";
}

TLanguage InterfaceLanguage()
{
    // Each call builds the configuration object again, so windows ask once and pass the language
    // on.
    return LanguageOfCodePage(TTessaroIniC().UICodePage());
}

std::string Localized(const TUiText& text, TLanguage language)
{
    switch (language) {
    case TLanguage::Eng:
        return text.Eng;
    case TLanguage::Cht: {
        // Opening the conversion reads its dictionaries: once per process.
        static const ChineseConverter toTraditional(ChineseConversion::SimplifiedToTraditional);
        return toTraditional.Convert(text.Chs);
    }
    case TLanguage::Chs:
        break;
    }
    return text.Chs;
}

} // namespace kv::erp
