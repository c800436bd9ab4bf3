// The registry store on any registry export. The input is one file, or two cut at the first NUL
// byte (read in order, the second one's values replacing the first's). Every key the store
// lists must open, name its path and list each sub-key and value once; every value must read
// as the kind it reports.
#include "fuzz/FuzzSupport.h"

#include "platform/os/Registry.h"
#include "platform/os/StrUtils.h"

#include <cstdlib>
#include <filesystem>

using namespace kv;

namespace {

// Keys checked per input at most: each open reads the whole store again.
constexpr int MaxKeysChecked = 200;
// Bounds the recursion of CheckKey: a key at depth 32 is still checked itself, but its sub-keys
// are not opened.
constexpr int MaxDepth = 32;

constexpr HKEY Roots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS,
                          HKEY_CURRENT_CONFIG};

std::string RegistryFolderForInputs()
{
    return kvfuzz::TemporaryFolder() + "registry/";
}

// Compares each name with those before it, ignoring case as registry names do, so "Run" and "RUN"
// count as the same name.
void CheckUnique(const std::vector<std::string>& names, const std::string& what, const std::string& path)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (AnsiLowerCase(names[i]) == AnsiLowerCase(names[j]))
                kvfuzz::Fail(what + " " + kvfuzz::Escaped(names[i]) + " listed twice in " + kvfuzz::Escaped(path));
}

// Takes the kind from GetDataType as the reference and holds the four readers to it: the Try
// readers by their result, the Read ones by whether they raise.
void CheckValue(const TRegistry& registry, const std::string& name)
{
    const std::string where = kvfuzz::Escaped(name) + " in " + kvfuzz::Escaped(registry.CurrentPath());
    if (!registry.ValueExists(name))
        kvfuzz::Fail("listed value " + where + " does not exist");
    const TRegistry::ValueKind kind = registry.GetDataType(name);
    const bool isString = kind == TRegistry::ValueKind::String || kind == TRegistry::ValueKind::ExpandString;
    const bool isInteger = kind == TRegistry::ValueKind::Integer;
    if (kind == TRegistry::ValueKind::None)
        kvfuzz::Fail("listed value " + where + " has no kind");
    std::string text;
    int number = 0;
    // Each Try reader must succeed for its own kind and fail for the others, so a value that is
    // neither string nor integer has to be refused by both.
    if (registry.TryReadString(name, text) != isString || registry.TryReadInteger(name, number) != isInteger)
        kvfuzz::Fail("value " + where + " does not read as the kind it reports");
    try {
        if (registry.ReadString(name) != text)
            kvfuzz::Fail("ReadString and TryReadString differ for " + where);
        if (!isString)
            kvfuzz::Fail("ReadString read value " + where + " of another kind");
    } catch (const ERegistryException&) {
        if (isString)
            kvfuzz::Fail("ReadString refused the string value " + where);
    }
    try {
        // For another kind the call is expected to raise; returning at all is then a failure, even
        // if the number happens to match.
        if (registry.ReadInteger(name) != number || !isInteger)
            kvfuzz::Fail("ReadInteger read value " + where + " wrongly");
    } catch (const ERegistryException&) {
        if (isInteger)
            kvfuzz::Fail("ReadInteger refused the integer value " + where);
    }
}

// Checks one key and then its sub-keys, depth first. The path has no leading backslash and is
// empty for a root; keysLeft is shared by the whole walk.
void CheckKey(HKEY root, const std::string& path, int depth, int& keysLeft)
{
    TRegistry registry;
    registry.RootKey = root;
    // The leading backslash makes the path count from RootKey, which therefore has to be set
    // first. CurrentPath must give the path back without it.
    if (!registry.OpenKeyReadOnly("\\" + path))
        kvfuzz::Fail("listed key " + kvfuzz::Escaped(path) + " does not open");
    if (registry.CurrentPath() != path)
        kvfuzz::Fail("key " + kvfuzz::Escaped(path) + " opened as " + kvfuzz::Escaped(registry.CurrentPath()));
    const std::vector<std::string> values = registry.GetValueNames();
    CheckUnique(values, "value", path);
    for (const std::string& name : values)
        CheckValue(registry, name);
    const std::vector<std::string> children = registry.GetKeyNames();
    CheckUnique(children, "sub-key", path);
    for (const std::string& child : children) {
        // A backslash inside a name would be taken as a further level when the child's path is put
        // together below.
        if (child.empty() || child.find('\\') != std::string::npos)
            kvfuzz::Fail("sub-key name " + kvfuzz::Escaped(child) + " of " + kvfuzz::Escaped(path) + " is no name");
        if (!registry.KeyExists(child))
            kvfuzz::Fail("sub-key " + kvfuzz::Escaped(child) + " of " + kvfuzz::Escaped(path) + " does not exist");
    }
    // A separate loop, so that every child's name is checked even when the depth or the key budget
    // stops the descent.
    for (const std::string& child : children) {
        // Once the budget is used up it stays at or below zero, so the callers' loops end as well.
        // The roots themselves are still opened.
        if (depth >= MaxDepth || --keysLeft <= 0)
            return;
        CheckKey(root, path.empty() ? child : path + "\\" + child, depth + 1, keysLeft);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::QuietQtMessages();
    std::filesystem::create_directories(RegistryFolderForInputs());
    // setenv copies the text, so the temporary string may go away afterwards.
    setenv("KV_REGISTRY", RegistryFolderForInputs().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\0');
    // Without a NUL byte cut is npos, and substr then takes the whole input.
    kvfuzz::WriteFile(RegistryFolderForInputs() + "a.reg", input.substr(0, cut));
    const std::string second = RegistryFolderForInputs() + "b.reg";
    // A second file left by an earlier input would otherwise be merged into this one's store.
    if (cut == std::string_view::npos)
        std::filesystem::remove(second);
    else
        kvfuzz::WriteFile(second, input.substr(cut + 1));

    int keysLeft = MaxKeysChecked;
    for (const HKEY root : Roots)
        CheckKey(root, "", 0, keysLeft);
    return 0;
}
