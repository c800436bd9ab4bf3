#pragma once
// Replacing a file in one step: the bytes go to a new file beside the target, which is then
// renamed over it, so that readers see either the old file or the whole new one. A link
// standing at the target is replaced, not followed.
#include <string>
#include <sys/types.h>

namespace kv::download {

/// Writes the bytes as the file at path with the permission bits mode; false, with the reason
/// in error and nothing changed at path, when it could not.
bool WriteFileBeside(const std::string& path, const std::string& bytes, mode_t mode, std::string& error);

} // namespace kv::download
