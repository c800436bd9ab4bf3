#pragma once
// Handing files and addresses to the desktop.
#include <string>

namespace kv {

/// Opens the file or URL with the desktop's opener (xdg-open), started on its own with the target
/// as one argument (no shell reads it). The only operation is "open" (or empty, meaning open);
/// any other gives false. True when the opener started.
bool ShellExecute(const std::string& operation, const std::string& target);

} // namespace kv
