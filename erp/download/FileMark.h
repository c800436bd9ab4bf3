#pragma once
// Whether a local file is older than the server's copy. A modification mark is the server
// file's last change in UTC as YYYYMMDDHHMMSS (what GetFileList answers). A missing local file
// must always be fetched; an existing one is replaced when the mark is later than the file's own
// last change. A mark that is empty or not of that form tells nothing newer: the file stays.
#include <string>

namespace kv::download {

/// Whether the local file must be replaced by the copy with the given mark.
bool MustReplace(const std::string& modifyMark, const std::string& localFile);

/// The local file's last change in UTC as YYYYMMDDHHMMSS; empty when it does not exist.
std::string FileMarkOf(const std::string& localFile);

} // namespace kv::download
