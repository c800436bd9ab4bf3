#pragma once
// Ini files with the platform reader's rules: sections and keys compare case-insensitively, the
// first section and the first key of a name win, blanks around keys and values are dropped,
// a value in matching quotes loses them, lines starting with ";" are comments and nothing is
// escaped. The file is read once, when the object is made; a missing file reads as empty.
// Files are UTF-8 (a byte order mark is skipped); one that is not valid UTF-8 is read as GBK,
// the code page of Windows-made files of the client.
#include <string>
#include <vector>

namespace kv {

class TIniFile {
public:
    explicit TIniFile(std::string fileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    /// The key's value, or defaultValue when the section or key is missing.
    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& defaultValue) const;
    /// The value as a decimal integer (or "0x" hexadecimal); defaultValue when missing or not a number.
    int ReadInteger(const std::string& section, const std::string& ident, int defaultValue) const;
    /// True for a non-zero integer, false for 0; defaultValue when missing or not a number.
    bool ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const;

    /// The key names of the section, in file order.
    std::vector<std::string> ReadSection(const std::string& section) const;
    /// The section names, in file order, each once.
    std::vector<std::string> ReadSections() const;
    /// "name=value" for each key of the section, in file order.
    std::vector<std::string> ReadSectionValues(const std::string& section) const;

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& ident) const;

private:
    struct Section;
    const Section* find(const std::string& section) const;
    std::string fileName_;
    std::vector<Section> sections_;
};

} // namespace kv
