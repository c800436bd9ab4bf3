/*
 * Parses the whole file in the constructor into ordered sections of ordered entries; every read
 * after that works on this copy in memory. The readers share two linear, case-insensitive
 * searches: find picks the section, then Section::find picks the entry. ReadBool goes through
 * ReadInteger, which goes through ReadString, so a change to lookup or quoting reaches all three.
 */
#include "platform/os/IniFile.h"

#include "platform/os/Files.h"
#include "platform/os/StrUtils.h"

#include <cstdlib>

namespace kv {

struct TIniFile::Section {
    struct Entry {
        std::string key;
        std::string value;
    };
    std::string name;
    std::vector<Entry> entries;

    // Repeated keys stay in entries, and searching from the front makes the first one win.
    const Entry* find(const std::string& key) const
    {
        for (const Entry& entry : entries)
            if (SameText(entry.key, key))
                return &entry;
        return nullptr;
    }
};

namespace {

// A value in matching single or double quotes loses them, as the platform's reader does.
std::string unquote(std::string value)
{
    // The size check keeps a lone quote character from counting as both the opening and the
    // closing one. At most one pair is removed.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

} // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName))
{
    std::string bytes;
    if (!ReadFileBytes(fileName_, bytes))
        return;
    const std::string text = DecodeFileText(bytes);
    // Points into sections_, whose elements may move when it grows, so each section header sets it
    // anew. While it is null, key lines are dropped: before the first header and under a repeated
    // one.
    Section* current = nullptr;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // Without a "]" the rest of the line is the name.
            const size_t close = line.find(']');
            const std::string name = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            // A later section of a name already seen is not read: the first one wins.
            current = find(name) == nullptr ? &sections_.emplace_back(Section{name, {}}) : nullptr;
            continue;
        }
        const size_t eq = line.find('=');
        if (current == nullptr || eq == std::string::npos)
            continue;
        const std::string key = TrimRight(line.substr(0, eq));
        if (key.empty())
            continue;
        // Blanks are trimmed before the quotes go, so blanks inside quotes survive: k = " a=b "
        // stores key k with the value " a=b ", split at the first "=".
        current->entries.push_back({key, unquote(Trim(line.substr(eq + 1)))});
    }
}

// Defined here because destroying sections_ needs the complete Section type.
TIniFile::~TIniFile() = default;

const TIniFile::Section* TIniFile::find(const std::string& section) const
{
    for (const Section& candidate : sections_)
        if (SameText(candidate.name, section))
            return &candidate;
    return nullptr;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& defaultValue) const
{
    const Section* found = find(section);
    const Section::Entry* entry = found != nullptr ? found->find(ident) : nullptr;
    return entry != nullptr ? entry->value : defaultValue;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& ident, int defaultValue) const
{
    const std::string text = ReadString(section, ident, "");
    if (StartsText("0x", text) && text.size() > 2) {
        char* end = nullptr;
        // strtoull would itself skip blanks and take a sign, hence the extra check on the text.
        // "0xFFFFFFFF" is in range and becomes -1, while "0x100000000" gives defaultValue.
        const unsigned long long value = std::strtoull(text.c_str() + 2, &end, 16);
        if (*end == '\0' && text.find_first_of("+- ", 2) == std::string::npos && value <= 0xFFFFFFFFull)
            return static_cast<int>(static_cast<uint32_t>(value));
        return defaultValue;
    }
    return StrToIntDef(text, defaultValue);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const
{
    std::vector<std::string> keys;
    if (const Section* found = find(section))
        for (const Section::Entry& entry : found->entries)
            keys.push_back(entry.key);
    return keys;
}

std::vector<std::string> TIniFile::ReadSections() const
{
    std::vector<std::string> names;
    for (const Section& section : sections_)
        names.push_back(section.name);
    return names;
}

std::vector<std::string> TIniFile::ReadSectionValues(const std::string& section) const
{
    std::vector<std::string> lines;
    // The value is looked up by key again, so a repeated key shows what ReadString returns: a=1
    // followed by A=2 lists "a=1" and "A=1".
    if (const Section* found = find(section))
        for (const Section::Entry& entry : found->entries)
            lines.push_back(entry.key + "=" + found->find(entry.key)->value);
    return lines;
}

bool TIniFile::SectionExists(const std::string& section) const
{
    return find(section) != nullptr;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& ident) const
{
    const Section* found = find(section);
    return found != nullptr && found->find(ident) != nullptr;
}

} // namespace kv
