#pragma once
// The file information that clients compare their copies of server-side libraries with: for
// each file asked for by name, the copy in the server's package folders (the server
// configuration's WorkDLLPath folders in order, "S_PKG" below ServerPath by default) as one
// tagged item,
//
//     <File><Name>wkor52s.so</Name><Modify>20250301102233</Modify><Size>48120</Size>
//     <Path>/srv/erp/server/S_PKG/WKOR52S.so</Path><SHA256>9f86d0...</SHA256></File>
//
// (one line, no blanks between the tags). Modify is the file's last change in UTC as
// YYYYMMDDHHMMSS, Size its length in bytes, Path where it lies. SHA256, appended last so that
// readers of the other tags are not disturbed, is the checksum of the file's package: the zip
// beside it named after it in lower case ("wkor52s.so.zip"), from which clients update their
// copies; an item whose file has no package has no SHA256. Values are written as they are,
// not escaped: the text is read by looking for the tags. Names compare ignoring letter case, and
// a ".dll" name finds the ".so" file when there is no ".dll" one, as libraries are loaded. A
// file found in no folder gives no item.
#include <string>
#include <vector>

namespace kv::erp {

/// The items of the files found, in the order of the names. Raises EBadRequest for a name that
/// is not a bare file name (empty, ".", "..", or holding "/" or "\").
std::string FileInformation(const std::vector<std::string>& names);

} // namespace kv::erp
