/*
 * Converts UTF-8 text between simplified and traditional Chinese through two OpenCC converters,
 * both opened by the constructor from one data folder. Construction fails unless both open, so the
 * conversion methods use their pointers without a check.
 */
#include "lang/TranslatorU.h"

#include "platform/text/ChineseConverter.h"

#include <cstdlib>
#include <filesystem>

namespace kv {

namespace {

std::unique_ptr<ChineseConverter> OpenConversion(ChineseConversion conversion, const std::string& folder)
{
    try {
        return std::make_unique<ChineseConverter>(conversion, folder);
    } catch (const EChineseConversionError&) {
        throw Exception("Get Library Procedure Address Error!");
    }
}

} // namespace

TTranslator::TTranslator()
{
    const std::string folder = DataFolder();
    // With the error_code overload a path that cannot be examined counts as no folder, instead of
    // raising filesystem_error.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        throw Exception(std::string("Load Library ") + LibraryName + " Error!");
    toBig5_ = OpenConversion(ChineseConversion::SimplifiedToTraditional, folder);
    toGb_ = OpenConversion(ChineseConversion::TraditionalToSimplified, folder);
}

TTranslator::~TTranslator() = default;

std::string TTranslator::DataFolder()
{
    // A variable that is set but empty counts as unset.
    const char* configured = std::getenv("KV_OPENCC_DATA");
    return configured && *configured ? configured : ChineseConverter::DefaultDataFolder;
}

std::string TTranslator::GBtoBIG5(const std::string& text) const { return toBig5_->Convert(text); }

std::string TTranslator::BIG5toGB(const std::string& text) const { return toGb_->Convert(text); }

} // namespace kv
