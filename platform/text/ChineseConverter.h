#pragma once
// Simplified <-> traditional Chinese conversion of UTF-8 text through OpenCC: the program's
// GB -> BIG5 conversion is simplified -> traditional (Taiwan standard, "s2tw") and BIG5 -> GB is
// traditional -> simplified ("tw2s").
#include "platform/os/Exception.h"

#include <string>
#include <string_view>

namespace kv {

/// A conversion's data files are missing or unreadable, or a text could not be converted.
class EChineseConversionError : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "EChineseConversionError"; }
};

enum class ChineseConversion {
    SimplifiedToTraditional, ///< "s2tw"
    TraditionalToSimplified, ///< "tw2s"
};

/// One opened conversion. Opening reads the dictionaries (tens of milliseconds), so keep the
/// object and reuse it. Movable, not copyable; a moved-from converter can only be destroyed or
/// assigned to.
class ChineseConverter {
public:
    /// The folder of OpenCC's configurations and dictionaries on this system.
    static const char* const DefaultDataFolder;

    /// Opens the conversion from the default data folder; raises EChineseConversionError naming
    /// the configuration and the folder when its data files are missing.
    explicit ChineseConverter(ChineseConversion conversion);
    /// Opens the conversion's configuration file from the given folder.
    ChineseConverter(ChineseConversion conversion, const std::string& dataFolder);
    ~ChineseConverter();

    ChineseConverter(ChineseConverter&& other) noexcept;
    ChineseConverter& operator=(ChineseConverter&& other) noexcept;
    ChineseConverter(const ChineseConverter&) = delete;
    ChineseConverter& operator=(const ChineseConverter&) = delete;

    /// The converted text. Malformed UTF-8 is read as U+FFFD rather than failing.
    std::string Convert(std::string_view utf8) const;

    /// The configuration's name: "s2tw" or "tw2s".
    const char* ConfigurationName() const;

private:
    ChineseConversion conversion_;
    void* handle_ = nullptr;
};

} // namespace kv
