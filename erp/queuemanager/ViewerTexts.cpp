/*
 * Picks a window text's language from the interface code page, then builds the text: choose the
 * wording, convert it if Traditional Chinese is wanted, and put the arguments in last.
 */
#include "erp/queuemanager/ViewerTexts.h"

#include "platform/text/ChineseConverter.h"

namespace kv::queuemanager {

TViewerLanguage ViewerLanguageOf(const std::string& codePage)
{
    if (codePage == "950")
        return TViewerLanguage::Cht;
    if (codePage == "437")
        return TViewerLanguage::Eng;
    return TViewerLanguage::Chs;
}

std::string ViewerString(const TViewerText& text, TViewerLanguage language, const std::string& arg1,
                         const std::string& arg2)
{
    std::string result = text.Chs;
    if (language == TViewerLanguage::Eng) {
        result = text.Eng;
    } else if (language == TViewerLanguage::Cht) {
        // Opening the conversion reads its dictionaries: once per process.
        static const ChineseConverter toTraditional(ChineseConversion::SimplifiedToTraditional);
        // Converting before the arguments go in leaves their characters, such as those of a name,
        // as the caller passed them.
        result = toTraditional.Convert(result);
    }
    // One pass, so that an argument holding "%2" stays as it is.
    std::string filled;
    for (std::size_t at = 0; at < result.size(); ++at) {
        // Only "%1" and "%2" are replaced; a "%" before anything else, or at the end, is copied.
        if (result[at] == '%' && at + 1 < result.size() && (result[at + 1] == '1' || result[at + 1] == '2')) {
            filled += result[at + 1] == '1' ? arg1 : arg2;
            ++at;
        } else {
            filled += result[at];
        }
    }
    return filled;
}

} // namespace kv::queuemanager
