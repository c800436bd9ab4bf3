// The ini file reader on any file content. Every section and key it lists must be found again
// by name, hold what the listing says, and read as the same number each time it is asked.
#include "fuzz/FuzzSupport.h"

#include "platform/os/IniFile.h"
#include "platform/os/StrUtils.h"

using namespace kv;

namespace {

// line is the entry that ReadSectionValues gives at the same index as key, so the two listings
// must run in the same order: key "Port" with value "80" needs the line "Port=80".
void CheckKey(const TIniFile& ini, const std::string& section, const std::string& key, const std::string& line)
{
    if (key.empty() || key != Trim(key) || key.find('\n') != std::string::npos)
        kvfuzz::Fail("key " + kvfuzz::Escaped(key) + " is empty, untrimmed or holds a line break");
    if (!ini.ValueExists(section, key))
        kvfuzz::Fail("listed key " + kvfuzz::Escaped(key) + " does not exist");
    const std::string value = ini.ReadString(section, key, "");
    if (value.find('\n') != std::string::npos)
        kvfuzz::Fail("value " + kvfuzz::Escaped(value) + " holds a line break");
    if (line != key + "=" + value)
        kvfuzz::Fail("section value line " + kvfuzz::Escaped(line) + " is not key=value of " + kvfuzz::Escaped(key));
    // Two different defaults reveal whether the value is a number: "7" reads as 7 both times,
    // while text that falls back to the default reads as 1 and then 2. ReadBool is compared only
    // in the first case.
    const int first = ini.ReadInteger(section, key, 1);
    const bool isNumber = first == ini.ReadInteger(section, key, 2);
    if (isNumber && ini.ReadBool(section, key, false) != (first != 0))
        kvfuzz::Fail("ReadBool disagrees with ReadInteger for " + kvfuzz::Escaped(value));
}

void CheckSection(const TIniFile& ini, const std::string& section)
{
    if (!ini.SectionExists(section))
        kvfuzz::Fail("listed section " + kvfuzz::Escaped(section) + " does not exist");
    const std::vector<std::string> keys = ini.ReadSection(section);
    const std::vector<std::string> lines = ini.ReadSectionValues(section);
    // The sizes must agree before the loop, which uses one index for both lists.
    if (keys.size() != lines.size())
        kvfuzz::Fail("section " + kvfuzz::Escaped(section) + " lists its keys and values differently");
    for (std::size_t i = 0; i < keys.size(); ++i)
        CheckKey(ini, section, keys[i], lines[i]);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::QuietQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each input overwrites the same file, so the reader must be constructed after the write.
    const std::string path = kvfuzz::TemporaryFolder() + "input.ini";
    kvfuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    const TIniFile ini(path);
    const std::vector<std::string> sections = ini.ReadSections();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // Comparing with the earlier sections only covers each pair once. SameText decides what
        // counts as a duplicate, not a comparison of bytes.
        for (std::size_t j = 0; j < i; ++j)
            if (SameText(sections[i], sections[j]))
                kvfuzz::Fail("section " + kvfuzz::Escaped(sections[i]) + " is listed twice");
        CheckSection(ini, sections[i]);
    }
    return 0;
}
