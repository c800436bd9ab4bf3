#pragma once
// The registry: a read-only store of keys and values loaded from the registry editor's text
// exports (*.reg) in the folder $KV_REGISTRY (default /etc/kv/registry). Every file of the folder
// is read in name order, as if imported one after the other; a later file's value of the same name
// replaces an earlier one. Key paths and value names compare case-insensitively.
//
// The store is read afresh each time a key is opened: it is small, and configuration readers are
// created, used and freed at once, so every use sees the current files, as on the original.
#include "platform/os/Exception.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

using HKEY = uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

/// A value read with the wrong kind ("Invalid data type for 'Port'").
class ERegistryException : public Exception {
public:
    using Exception::Exception;
    std::string ClassName() const override { return "ERegistryException"; }
};

/// The folder the store is read from: $KV_REGISTRY, or /etc/kv/registry when it is not set.
std::string RegistryFolder();

class TRegistry {
public:
    enum class ValueKind { None, String, ExpandString, MultiString, Integer, Binary, Int64 };

    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    /// The root that key paths start from; HKEY_CURRENT_USER by default. Changing it closes the
    /// current key, as on the platform.
    HKEY RootKey = HKEY_CURRENT_USER;

    /// Makes the key the current key when it exists (reloading the store). A path starting with
    /// "\" starts at RootKey; any other path is relative to the current key when one is open.
    bool OpenKeyReadOnly(const std::string& key);
    /// Whether the key exists (path rules of OpenKeyReadOnly); the current key stays.
    bool KeyExists(const std::string& key);
    /// Forgets the current key.
    void CloseKey();
    /// The current key's path below RootKey ("Software\KVC\Tessaro"), empty when none is open.
    std::string CurrentPath() const;

    /// Whether the current key has the value; "" names the default value (@).
    bool ValueExists(const std::string& name) const;
    ValueKind GetDataType(const std::string& name) const;
    /// A string value (plain or expandable); "" when the value or the current key is missing.
    /// Raises ERegistryException when the value is of another kind.
    std::string ReadString(const std::string& name) const;
    /// A string value, or false when there is no string value of that name.
    bool TryReadString(const std::string& name, std::string& result) const;
    /// A dword value; raises ERegistryException when it is missing or of another kind.
    int ReadInteger(const std::string& name) const;
    bool TryReadInteger(const std::string& name, int& result) const;

    /// The current key's value names ("" for the default value) and sub-key names, as written.
    std::vector<std::string> GetValueNames() const;
    std::vector<std::string> GetKeyNames() const;

    /// The loaded keys and values (defined where they are read).
    struct Store;

private:
    std::string resolve(const std::string& key) const;
    /// The open key's store, or null when no key is open or RootKey changed since.
    const Store* openStore() const;
    std::shared_ptr<const Store> store_;
    std::string currentPath_; // root name + "\" + path, as stored
    HKEY openRoot_ = 0;
};

} // namespace kv
