/*
 * Answers registry reads from exported .reg files. A successful open loads the folder's files into
 * a new Store, one after another in name order, so later files can override or remove what earlier
 * ones set; value reads and listings use that snapshot until the next successful open or CloseKey.
 * RegFileReader works line by line, a key line deciding where the value lines after it go. Paths
 * and names are compared in lower case, while names as written are kept for listing.
 */
#include "platform/os/Registry.h"

#include "platform/os/Files.h"
#include "platform/os/StrUtils.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdlib>
#include <map>

namespace kv {

struct TRegistry::Store {
    // The kind tells which field counts: text for String and ExpandString, dword for Integer. For
    // Binary, MultiString and Int64 just the kind is kept, not the data.
    struct Value {
        std::string name; // as written
        ValueKind kind = ValueKind::None;
        std::string text;
        uint32_t dword = 0;
    };
    struct Key {
        std::vector<Value> values;
        std::vector<std::string> children; // names as written, in order of appearance
    };
    /// Keys by their folded full path ("hkey_local_machine\software\kvc").
    std::map<std::string, Key> keys;

    // Takes a full path starting with the root name, in any case. Null means that no file created
    // the key, which can also be so for a root.
    const Key* find(const std::string& path) const
    {
        const auto it = keys.find(AnsiLowerCase(path));
        return it == keys.end() ? nullptr : &it->second;
    }
};

namespace {

using Store = TRegistry::Store;
using ValueKind = TRegistry::ValueKind;

const char* const kHeader4 = "REGEDIT4";
const char* const kHeader5 = "Windows Registry Editor Version 5.00";

struct RootName {
    HKEY key;
    const char* name;
};
constexpr RootName kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},     {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},   {HKEY_USERS, "HKEY_USERS"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
};

// An unknown root gives an empty name, which makes resolve return an empty path and the open fail.
std::string rootName(HKEY key)
{
    for (const RootName& root : kRoots)
        if (root.key == key)
            return root.name;
    return {};
}

bool isRootName(const std::string& name)
{
    for (const RootName& root : kRoots)
        if (SameText(name, root.name))
            return true;
    return false;
}

// The parts of a key path, empty parts ("\\", leading or trailing "\") dropped.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Joins the first count parts, so a smaller count gives an ancestor: {"A", "B", "C"} with 2 is
// "A\B".
std::string joinPath(const std::vector<std::string>& parts, size_t count)
{
    std::string path;
    for (size_t i = 0; i < count; ++i)
        path += (i == 0 ? "" : "\\") + parts[i];
    return path;
}

// Reads one registry export file into the store.
class RegFileReader {
public:
    // Keeps a reference to the store, which must outlive the reader. Make a new reader for each
    // file, since the current key and the skipping state carry over from line to line.
    RegFileReader(Store& store, std::string fileName) : store_(store), fileName_(std::move(fileName)) {}

    void Read(const std::string& text)
    {
        std::vector<std::string> lines = splitLines(text);
        size_t i = 0;
        while (i < lines.size() && Trim(lines[i]).empty())
            ++i;
        if (i == lines.size())
            return; // an empty file adds nothing
        const std::string header = Trim(lines[i]);
        if (header != kHeader4 && header != kHeader5) {
            warn(i, "not a registry export (the first line must be \"" + std::string(kHeader4)
                        + "\" or \"" + kHeader5 + "\"); file skipped");
            return;
        }
        // Decides how readHexData decodes hex(2) text: version 5 exports hold it as UTF-16,
        // REGEDIT4 exports as single-byte or multi-byte text.
        unicode_ = header == kHeader5;
        for (++i; i < lines.size(); ++i) {
            // Remembers the first line of a continued value, so warnings point there and not at
            // its last line.
            const size_t lineNo = i;
            std::string line = Trim(lines[i]);
            // Binary data runs on over lines ending with "\".
            while (!line.empty() && line.back() == '\\' && isDataLine(line) && i + 1 < lines.size())
                line = line.substr(0, line.size() - 1) + Trim(lines[++i]);
            readLine(line, lineNo);
        }
    }

private:
    static std::vector<std::string> splitLines(const std::string& text)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            // Takes off the carriage return of files with CR LF line ends.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(std::move(line));
            start = end + 1;
        }
        return lines;
    }

    // The line must not be empty, since its first character is read. Restricting continuation to
    // hex data keeps a comment or key line that ends in "\" from swallowing the next line.
    static bool isDataLine(const std::string& line)
    {
        return line[0] != '[' && line[0] != ';' && line.find("=hex") != std::string::npos;
    }

    void warn(size_t lineIndex, const std::string& message) const
    {
        qWarning("%s:%zu: %s", fileName_.c_str(), lineIndex + 1, message.c_str());
    }

    void readLine(const std::string& line, size_t lineNo)
    {
        if (line.empty() || line[0] == ';')
            return;
        if (line[0] == '[') {
            readKeyLine(line, lineNo);
            return;
        }
        if (currentKey_ == nullptr) {
            // After a skipped or removed key its value lines are dropped silently; the warning is
            // for values that come before the first key line.
            if (!skippingKey_)
                warn(lineNo, "value outside a key; line skipped");
            return;
        }
        readValueLine(line, lineNo);
    }

    void readKeyLine(const std::string& line, size_t lineNo)
    {
        // Reset before the checks, so that each early return leaves the reader skipping values. It
        // also matters for removal: removeKey may erase the very key currentKey_ points to.
        currentKey_ = nullptr;
        skippingKey_ = true;
        if (line.back() != ']') {
            warn(lineNo, "key line without \"]\"; key skipped");
            return;
        }
        const bool remove = line.size() > 1 && line[1] == '-';
        // Cuts off the brackets and the "-" of a removal: "[-HKEY_USERS\A]" leaves "HKEY_USERS\A",
        // three characters shorter than the line.
        const std::vector<std::string> parts = splitPath(line.substr(remove ? 2 : 1, line.size() - (remove ? 3 : 2)));
        if (parts.empty() || !isRootName(parts[0])) {
            warn(lineNo, "key outside the known roots; key skipped");
            return;
        }
        if (remove) {
            removeKey(joinPath(parts, parts.size()));
            return;
        }
        // Creates the missing ancestors on the way down and enters each new key in its parent's
        // children. "[HKEY_USERS\A\B]" in an empty store makes three keys, with A listed under the
        // root and B under A.
        for (size_t depth = 1; depth <= parts.size(); ++depth) {
            const std::string folded = AnsiLowerCase(joinPath(parts, depth));
            // Must be worked out before the next line, because operator[] inserts the missing key.
            // Without it a key named in two files would be listed twice by its parent.
            const bool isNew = store_.keys.find(folded) == store_.keys.end();
            Store::Key& key = store_.keys[folded];
            if (isNew && depth > 1)
                store_.keys[AnsiLowerCase(joinPath(parts, depth - 1))].children.push_back(parts[depth - 1]);
            if (depth == parts.size())
                currentKey_ = &key;
        }
        skippingKey_ = false;
    }

    // Removes the key with its whole subtree, then its name from the parent's children, so that
    // GetKeyNames does not list a key that is gone.
    void removeKey(const std::string& path)
    {
        const std::string folded = AnsiLowerCase(path);
        for (auto it = store_.keys.begin(); it != store_.keys.end();) {
            // The added "\" limits the match to real subkeys: removing "a\b" takes "a\b\c" along
            // but leaves "a\bc".
            if (it->first == folded || StartsText(folded + "\\", it->first))
                it = store_.keys.erase(it);
            else
                ++it;
        }
        const std::vector<std::string> parts = splitPath(path);
        // A root has no parent list to clean up.
        if (parts.size() < 2)
            return;
        if (Store::Key* parent = findKey(joinPath(parts, parts.size() - 1))) {
            auto& children = parent->children;
            for (auto it = children.begin(); it != children.end(); ++it) {
                if (AnsiLowerCase(*it) == AnsiLowerCase(parts.back())) {
                    children.erase(it);
                    break;
                }
            }
        }
    }

    Store::Key* findKey(const std::string& path)
    {
        const auto it = store_.keys.find(AnsiLowerCase(path));
        return it == store_.keys.end() ? nullptr : &it->second;
    }

    // A quoted text with \" and \\ escapes from line[pos] (the opening quote); pos ends after
    // the closing quote.
    static bool readQuoted(const std::string& line, size_t& pos, std::string& text)
    {
        // On false, pos and text may already have changed, so callers give up on the line.
        if (pos >= line.size() || line[pos] != '"')
            return false;
        text.clear();
        for (++pos; pos < line.size(); ++pos) {
            const char c = line[pos];
            if (c == '"') {
                ++pos;
                return true;
            }
            // Whatever follows a "\" is taken literally, so an escaped quote does not end the
            // text: "C:\\a\"b" in the file reads as C:\a"b.
            if (c == '\\' && pos + 1 < line.size())
                text += line[++pos];
            else
                text += c;
        }
        return false;
    }

    // Handles name=data for the current key, which readLine has checked is not null. A line that
    // cannot be read leaves the key's earlier values as they were.
    void readValueLine(const std::string& line, size_t lineNo)
    {
        std::string name;
        size_t pos = 0;
        // "@" stands for the key's default value, stored under an empty name.
        if (line[0] == '@') {
            pos = 1;
        } else if (!readQuoted(line, pos, name)) {
            warn(lineNo, "value name not in quotes; line skipped");
            return;
        }
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        if (pos >= line.size() || line[pos] != '=') {
            warn(lineNo, "\"=\" missing after the value name; line skipped");
            return;
        }
        const std::string data = Trim(line.substr(pos + 1));
        Store::Value value;
        value.name = name;
        // A bare "-" deletes the value, for instance one set by an earlier file.
        if (data == "-") {
            eraseValue(name);
            return;
        }
        if (!readData(data, value)) {
            warn(lineNo, "value data not understood; line skipped");
            return;
        }
        // Erasing comes after the data has been read, so bad data does not cost the old value. It
        // keeps names unique within a key, and a value set again moves to the end of the list.
        eraseValue(name);
        currentKey_->values.push_back(std::move(value));
    }

    // Stops at the first match, which is enough because readValueLine keeps names unique
    // regardless of case.
    void eraseValue(const std::string& name)
    {
        auto& values = currentKey_->values;
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (AnsiLowerCase(it->name) == AnsiLowerCase(name)) {
                values.erase(it);
                return;
            }
        }
    }

    bool readData(const std::string& data, Store::Value& value) const
    {
        if (!data.empty() && data[0] == '"') {
            size_t pos = 0;
            // Text after the closing quote makes the whole value invalid.
            if (!readQuoted(data, pos, value.text) || pos != data.size())
                return false;
            value.kind = ValueKind::String;
            return true;
        }
        if (StartsText("dword:", data)) {
            const std::string digits = data.substr(6);
            // One to eight hexadecimal digits fit in 32 bits, so the conversion below cannot
            // overflow: "dword:0000000a" is 10.
            if (digits.empty() || digits.size() > 8
                || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return false;
            value.kind = ValueKind::Integer;
            value.dword = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
            return true;
        }
        return readHexData(data, value);
    }

    // hex:..., hex(N):... with N the value type in hexadecimal.
    bool readHexData(const std::string& data, Store::Value& value) const
    {
        if (!StartsText("hex", data))
            return false;
        const size_t colon = data.find(':');
        if (colon == std::string::npos)
            return false;
        // What stands between "hex" and the colon: "hex(2):41,00" gives "(2)", and plain "hex:"
        // gives nothing, which means binary.
        const std::string type = data.substr(3, colon - 3);
        std::string bytes;
        // The bytes are checked for all types, even those whose data is not kept.
        if (!readHexBytes(data.substr(colon + 1), bytes))
            return false;
        if (type.empty() || SameText(type, "(3)")) {
            value.kind = ValueKind::Binary;
        } else if (type == "(2)") {
            value.kind = ValueKind::ExpandString;
            // FF FE is the byte order mark of little-endian UTF-16, put in front because the bytes
            // in the export carry none.
            value.text = unicode_ ? DecodeFileText("\xFF\xFE" + bytes) : DecodeFileText(bytes);
            // Cuts the text at its terminating null; without one, find returns npos and the whole
            // text stays.
            value.text = value.text.substr(0, value.text.find('\0'));
        } else if (type == "(7)") {
            value.kind = ValueKind::MultiString;
        } else if (SameText(type, "(b)")) {
            value.kind = ValueKind::Int64;
        } else if (type == "(4)" && bytes.size() == 4) {
            value.kind = ValueKind::Integer;
            // The lowest byte comes first: 01,02,00,00 is 0x0201, or 513. Going through unsigned
            // char keeps bytes from 80 up from being sign-extended into the higher ones.
            value.dword = static_cast<uint32_t>(static_cast<unsigned char>(bytes[0]))
                          | static_cast<uint32_t>(static_cast<unsigned char>(bytes[1])) << 8
                          | static_cast<uint32_t>(static_cast<unsigned char>(bytes[2])) << 16
                          | static_cast<uint32_t>(static_cast<unsigned char>(bytes[3])) << 24;
        } else {
            // Other types, and a "(4)" without exactly four bytes, are reported as binary.
            value.kind = ValueKind::Binary;
        }
        return true;
    }

    // Each byte needs exactly two digits, with blanks around it allowed: "0a, 1b" is read, "0a,1"
    // is refused. An empty list succeeds with no bytes.
    static bool readHexBytes(const std::string& list, std::string& bytes)
    {
        std::vector<std::string> parts = splitOnComma(list);
        if (!parts.empty() && Trim(parts.back()).empty())
            parts.pop_back(); // a comma after the last byte
        for (const std::string& part : parts) {
            const std::string digits = Trim(part);
            if (digits.size() != 2 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return false;
            bytes += static_cast<char>(std::strtoul(digits.c_str(), nullptr, 16));
        }
        return true;
    }

    static std::vector<std::string> splitOnComma(const std::string& list)
    {
        std::vector<std::string> parts;
        if (Trim(list).empty())
            return parts;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(',', start);
            if (end == std::string::npos)
                end = list.size();
            parts.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        return parts;
    }

    Store& store_;
    std::string fileName_;
    bool unicode_ = false;
    // Null before the first key line and after a skipped or removed key. Adding keys does not
    // invalidate it, since std::map leaves its elements in place.
    Store::Key* currentKey_ = nullptr;
    bool skippingKey_ = false;
};

// Reads the files afresh at each call, so a changed file is seen at the next open. A folder that
// does not exist gives an empty store, not an error.
std::shared_ptr<const Store> loadStore()
{
    auto store = std::make_shared<Store>();
    const QDir folder(QString::fromStdString(RegistryFolder()));
    QStringList files = folder.entryList(QDir::Files | QDir::Readable, QDir::Name);
    // Settles which file wins: the order is by character code, so "B.reg" is read before "a.reg"
    // and the latter overrides it.
    files.sort(Qt::CaseSensitive);
    for (const QString& file : files) {
        if (!file.endsWith(".reg", Qt::CaseInsensitive))
            continue;
        const std::string path = folder.filePath(file).toStdString();
        std::string bytes;
        if (!ReadFileBytes(path, bytes)) {
            qWarning("%s: cannot be read; skipped", path.c_str());
            continue;
        }
        RegFileReader(*store, path).Read(DecodeFileText(bytes));
    }
    return store;
}

} // namespace

std::string RegistryFolder()
{
    const char* folder = std::getenv("KV_REGISTRY");
    // A variable that is set but empty counts as unset.
    return folder != nullptr && *folder != '\0' ? folder : "/etc/kv/registry";
}

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() = default;

// Builds the full path. With "HKEY_USERS\A" open, "B" gives "HKEY_USERS\A\B", while "\B" starts
// again at RootKey and gives "HKEY_USERS\B". An empty key means the open key itself, or the root
// if none is open.
std::string TRegistry::resolve(const std::string& key) const
{
    const bool fromRoot = openStore() == nullptr || (!key.empty() && key[0] == '\\');
    std::vector<std::string> parts = splitPath(fromRoot ? rootName(RootKey) : currentPath_);
    if (parts.empty())
        return {};
    for (std::string& part : splitPath(key))
        parts.push_back(std::move(part));
    return joinPath(parts, parts.size());
}

bool TRegistry::OpenKeyReadOnly(const std::string& key)
{
    const std::string path = resolve(key);
    if (path.empty())
        return false;
    // Loaded into a local first: when the key is missing, the key opened before stays open with
    // its old snapshot.
    auto store = loadStore();
    // A path of one part is a root, which opens even if no file mentions it; reads then find no
    // values.
    if (store->find(path) == nullptr && splitPath(path).size() > 1)
        return false;
    store_ = std::move(store);
    currentPath_ = path;
    openRoot_ = RootKey;
    return true;
}

// Looks at the files as they are now, not at the open snapshot, and leaves the open key alone. A
// root exists without loading anything.
bool TRegistry::KeyExists(const std::string& key)
{
    const std::string path = resolve(key);
    if (path.empty())
        return false;
    return splitPath(path).size() == 1 || loadStore()->find(path) != nullptr;
}

void TRegistry::CloseKey()
{
    store_.reset();
    currentPath_.clear();
}

// The open key counts only while RootKey is the root it was opened under. Changing RootKey hides
// it, and setting it back brings it into force again, so go through this method and not straight
// to store_.
const TRegistry::Store* TRegistry::openStore() const
{
    return store_ != nullptr && openRoot_ == RootKey ? store_.get() : nullptr;
}

std::string TRegistry::CurrentPath() const
{
    if (openStore() == nullptr)
        return {};
    // Leaves out the root name: "HKEY_USERS\A\B" gives "A\B", and an open root gives an empty
    // text.
    const size_t slash = currentPath_.find('\\');
    return slash == std::string::npos ? std::string() : currentPath_.substr(slash + 1);
}

namespace {

// Null covers three cases alike: no open key, a path not in the store, and no such value. The
// pointer lives as long as the store, so callers copy what they need.
const Store::Value* findValue(const Store* store, const std::string& path, const std::string& name)
{
    if (store == nullptr)
        return nullptr;
    const Store::Key* key = store->find(path);
    if (key == nullptr)
        return nullptr;
    const std::string folded = AnsiLowerCase(name);
    for (const Store::Value& value : key->values)
        if (AnsiLowerCase(value.name) == folded)
            return &value;
    return nullptr;
}

} // namespace

bool TRegistry::ValueExists(const std::string& name) const
{
    return findValue(openStore(), currentPath_, name) != nullptr;
}

TRegistry::ValueKind TRegistry::GetDataType(const std::string& name) const
{
    const Store::Value* value = findValue(openStore(), currentPath_, name);
    return value == nullptr ? ValueKind::None : value->kind;
}

bool TRegistry::TryReadString(const std::string& name, std::string& result) const
{
    const Store::Value* value = findValue(openStore(), currentPath_, name);
    // On false, result keeps what the caller put there.
    if (value == nullptr || (value->kind != ValueKind::String && value->kind != ValueKind::ExpandString))
        return false;
    result = value->text;
    return true;
}

std::string TRegistry::ReadString(const std::string& name) const
{
    const Store::Value* value = findValue(openStore(), currentPath_, name);
    // A missing value reads as empty text here, whereas ReadInteger raises an exception for it. A
    // value of another type raises one in both.
    if (value == nullptr)
        return {};
    if (value->kind != ValueKind::String && value->kind != ValueKind::ExpandString)
        throw ERegistryException("Invalid data type for '" + name + "'");
    // Expandable strings come back as stored, with names such as %PATH% not replaced.
    return value->text;
}

bool TRegistry::TryReadInteger(const std::string& name, int& result) const
{
    const Store::Value* value = findValue(openStore(), currentPath_, name);
    if (value == nullptr || value->kind != ValueKind::Integer)
        return false;
    // The 32 bits are kept as they are, so ffffffff reads as -1.
    result = static_cast<int>(value->dword);
    return true;
}

int TRegistry::ReadInteger(const std::string& name) const
{
    const Store::Value* value = findValue(openStore(), currentPath_, name);
    if (value == nullptr)
        throw ERegistryException("Failed to get data for '" + name + "'");
    if (value->kind != ValueKind::Integer)
        throw ERegistryException("Invalid data type for '" + name + "'");
    return static_cast<int>(value->dword);
}

std::vector<std::string> TRegistry::GetValueNames() const
{
    std::vector<std::string> names;
    // The names are listed as written, in stored order; the default value shows up as an empty
    // name.
    if (const Store::Key* key = openStore() != nullptr ? openStore()->find(currentPath_) : nullptr)
        for (const Store::Value& value : key->values)
            names.push_back(value.name);
    return names;
}

std::vector<std::string> TRegistry::GetKeyNames() const
{
    // Gives the direct subkeys, without their paths, in the order and spelling in which the files
    // first named them.
    if (const Store::Key* key = openStore() != nullptr ? openStore()->find(currentPath_) : nullptr)
        return key->children;
    return {};
}

} // namespace kv
