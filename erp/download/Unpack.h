#pragma once
// Unpacking a package into a folder. Every entry is checked before anything is written: a
// package holding an entry that would land outside the folder (a name with a ".." part, an
// absolute name, one with a drive) or a link is refused as a whole. Each file is then written
// beside its target and renamed over it.
#include <functional>
#include <string>

namespace kv::download {

/// Whether an entry of that name is to be unpacked.
using TEntryFilter = std::function<bool(const std::string& name)>;

/// Unpacks the entries the filter accepts (all without one) into the target folder ("" is the
/// current folder); count receives the number of files written. False with the reason in error.
bool UnpackZip(const std::string& zipFile, const std::string& targetFolder, const TEntryFilter& wanted,
               int& count, std::string& error);

} // namespace kv::download
