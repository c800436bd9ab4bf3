#pragma once
// The texts of the queue manager's windows and messages, written in Simplified Chinese and in
// English; the Traditional Chinese ones are the simplified converted (OpenCC "s2tw"). The
// language follows the client configuration's interface code page.
#include <string>

namespace kv::queuemanager {

enum class TViewerLanguage { Chs, Cht, Eng };

struct TViewerText {
    const char* Chs;
    const char* Eng;
};

/// The language of an interface code page: "950" Traditional Chinese, "437" English, any other
/// Simplified Chinese.
TViewerLanguage ViewerLanguageOf(const std::string& codePage);

/// The text in the language, each "%1", "%2", ... replaced by the arguments in order.
std::string ViewerString(const TViewerText& text, TViewerLanguage language, const std::string& arg1 = {},
                         const std::string& arg2 = {});

} // namespace kv::queuemanager
