#pragma once
// Keeps the process's format settings for one test: whatever the test puts in force, the earlier
// settings are back when the object goes.
#include "platform/os/FormatSettings.h"

class ScopedFormatSettings {
public:
    ScopedFormatSettings() : saved_(kv::FormatSettings()) {}
    /// Puts the settings in force at once.
    explicit ScopedFormatSettings(const kv::TFormatSettings& settings) : ScopedFormatSettings()
    {
        kv::SetFormatSettings(settings);
    }
    ~ScopedFormatSettings() { kv::SetFormatSettings(saved_); }
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    kv::TFormatSettings saved_;
};
