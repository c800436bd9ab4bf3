/*
 * Converts UTF-8 text between simplified and traditional Chinese through one OpenCC handle per
 * object. A constructor opens the handle from a JSON configuration file and throws if that fails,
 * so the object has an open handle until it is moved from. Convert repairs the text first and then
 * passes it to OpenCC in pieces, and the destructor or a move assignment closes the handle.
 */
#include "platform/text/ChineseConverter.h"

#include "platform/text/CodePage.h"

#include <opencc.h>

#include <algorithm>
#include <utility>

namespace kv {

namespace {

// opencc_open reports failure with this value and not with null; null in handle_ marks a
// moved-from converter.
const opencc_t FailedOpen = reinterpret_cast<opencc_t>(-1);

const char* NameOf(ChineseConversion conversion)
{
    return conversion == ChineseConversion::SimplifiedToTraditional ? "s2tw" : "tw2s";
}

/// Converts a text without NUL characters.
std::string ConvertPiece(opencc_t handle, ChineseConversion conversion, const std::string& text)
{
    char* converted = opencc_convert_utf8(handle, text.data(), text.size());
    if (!converted)
        throw EChineseConversionError(std::string("The Chinese conversion \"") +
                                      NameOf(conversion) + "\" failed: " + opencc_error());
    std::string result(converted);
    // The buffer belongs to OpenCC and must go back through its own free function, after the copy
    // is made.
    opencc_convert_utf8_free(converted);
    return result;
}

} // namespace

const char* const ChineseConverter::DefaultDataFolder = "/usr/share/opencc";

ChineseConverter::ChineseConverter(ChineseConversion conversion)
    : ChineseConverter(conversion, DefaultDataFolder)
{
}

ChineseConverter::ChineseConverter(ChineseConversion conversion, const std::string& dataFolder)
    : conversion_(conversion)
{
    const std::string file = dataFolder + "/" + NameOf(conversion) + ".json";
    opencc_t handle = opencc_open(file.c_str());
    if (handle == FailedOpen)
        throw EChineseConversionError(
            std::string("The Chinese conversion \"") + NameOf(conversion) +
            "\" cannot be opened from the data folder \"" + dataFolder + "\": " + opencc_error());
    // Stored only after the check, so handle_ is either open or null and the null tests elsewhere
    // are enough.
    handle_ = handle;
}

ChineseConverter::~ChineseConverter()
{
    if (handle_)
        opencc_close(handle_);
}

ChineseConverter::ChineseConverter(ChineseConverter&& other) noexcept
    : conversion_(other.conversion_), handle_(std::exchange(other.handle_, nullptr))
{
}

ChineseConverter& ChineseConverter::operator=(ChineseConverter&& other) noexcept
{
    // Without this test a self-assignment would close the handle and then keep it.
    if (this != &other) {
        if (handle_)
            opencc_close(handle_);
        conversion_ = other.conversion_;
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

std::string ChineseConverter::Convert(std::string_view utf8) const
{
    if (!handle_)
        throw EChineseConversionError(std::string("The Chinese conversion \"") +
                                      NameOf(conversion_) + "\" has been moved away");
    // OpenCC refuses malformed UTF-8 as a whole (one bad byte should not lose the whole text)
    // and ends its result at a NUL character, so pieces between NULs are converted one by one.
    const std::string text = ToValidUtf8(utf8);
    std::string result;
    result.reserve(text.size());
    for (std::size_t start = 0;;) {
        // With no NUL left, find gives npos and min turns it into the text's end. For "A", NUL,
        // "B" the ends are 1 and 3. A trailing NUL leaves an empty last piece, which is skipped.
        const std::size_t end = std::min(text.find('\0', start), text.size());
        if (end > start)
            result += ConvertPiece(handle_, conversion_, text.substr(start, end - start));
        if (end == text.size())
            break;
        result += '\0';
        start = end + 1;
    }
    return result;
}

const char* ChineseConverter::ConfigurationName() const
{
    return NameOf(conversion_);
}

} // namespace kv
