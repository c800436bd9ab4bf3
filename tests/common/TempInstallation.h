#pragma once
// A throw-away client installation for tests: a temporary folder holding the registry store
// (KV_REGISTRY points at it while the object lives) and whatever folders and files a test
// makes below it. Environment variables set through it are restored when it goes.
#include "common/ScopedEnv.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kvtest {

class TempInstallation {
public:
    TempInstallation()
    {
        root_ = dir_.path().toStdString();
        std::filesystem::create_directories(root_ + "/registry");
        SetEnv("KV_REGISTRY", root_ + "/registry");
    }
    TempInstallation(const TempInstallation&) = delete;
    TempInstallation& operator=(const TempInstallation&) = delete;

    /// The temporary folder, without a trailing "/".
    const std::string& Root() const { return root_; }

    /// Sets an environment variable until the installation goes.
    void SetEnv(const std::string& name, const std::string& value) { Change(name, value); }
    void UnsetEnv(const std::string& name) { Change(name, std::nullopt); }

    /// Replaces the registry store with one key holding the given lines ("\"ClientPath\"=\"...\"").
    /// No key at all when keyName is empty.
    void WriteRegistry(const std::string& keyName, const std::string& valueLines)
    {
        std::string text = "Windows Registry Editor Version 5.00\n\n";
        if (!keyName.empty())
            text += "[" + keyName + "]\n" + valueLines + "\n";
        WriteFile(root_ + "/registry/installation.reg", text);
    }
    /// The installation key with the given string values (empty values left out).
    void WriteTessaroKey(const std::string& clientPath, const std::string& serverPath = {},
                         const std::string& profileType = {})
    {
        std::string lines;
        if (!clientPath.empty())
            lines += "\"ClientPath\"=\"" + clientPath + "\"\n";
        if (!serverPath.empty())
            lines += "\"ServerPath\"=\"" + serverPath + "\"\n";
        if (!profileType.empty())
            lines += "\"ProfileType\"=\"" + profileType + "\"\n";
        WriteRegistry("HKEY_LOCAL_MACHINE\\Software\\KVC\\Tessaro", lines);
    }

    /// Writes the bytes as the whole file, making its folder when missing.
    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << bytes;
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

private:
    // The first change of a variable keeps the value it had before, for the end.
    void Change(const std::string& name, const std::optional<std::string>& value)
    {
        if (saved_.count(name) == 0) {
            saved_.emplace(name, std::make_unique<ScopedEnv>(name.c_str(), value));
        } else if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

    QTemporaryDir dir_;
    std::string root_;
    std::map<std::string, std::unique_ptr<ScopedEnv>> saved_;
};

} // namespace kvtest
