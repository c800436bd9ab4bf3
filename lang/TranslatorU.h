#pragma once
// TTranslator: the GB <-> BIG5 text conversion of the client installation's conversion library,
// made inside the program. Texts are UTF-8 throughout, so GB -> BIG5 is simplified -> traditional
// Chinese and BIG5 -> GB the way back (OpenCC, platform/text/ChineseConverter.h).
//
// The library stands for OpenCC's data folder, its two conversion entry points for the two
// conversions read from it: the folder is $KV_OPENCC_DATA when set, else OpenCC's folder of the
// system. A translator opens both conversions once, when it is made, and keeps them until it
// goes. The library's three other entry points are never called and have no counterpart here.
#include <memory>
#include <string>

namespace kv {

class ChineseConverter;

class TTranslator {
public:
    /// The name the load failure gives the library.
    static constexpr const char* LibraryName = "Kvlanguage.dll";

    /// Opens the conversions from DataFolder(). Raises Exception "Load Library Kvlanguage.dll
    /// Error!" when the folder does not exist, and "Get Library Procedure Address Error!" when
    /// either conversion cannot be read from it.
    TTranslator();
    ~TTranslator();
    TTranslator(const TTranslator&) = delete;
    TTranslator& operator=(const TTranslator&) = delete;

    /// The folder the conversions are read from.
    static std::string DataFolder();

    /// Simplified -> traditional (Taiwan standard).
    std::string GBtoBIG5(const std::string& text) const;
    /// Traditional -> simplified.
    std::string BIG5toGB(const std::string& text) const;

private:
    std::unique_ptr<ChineseConverter> toBig5_;
    std::unique_ptr<ChineseConverter> toGb_;
};

} // namespace kv
