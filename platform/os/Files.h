#pragma once
// Files, folders and path texts. Paths use "/"; texts written with "\" (the original's paths)
// are turned into paths with NativePath.
#include <string>
#include <string_view>

namespace kv {

inline constexpr char PathDelim = '/';

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
/// Creates the folder with every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
/// Removes a file; false when it could not be removed.
bool DeleteFile(const std::string& path);

/// The folder part including the last "/" ("/a/b.txt" -> "/a/"), empty without one.
std::string ExtractFilePath(std::string_view path);
/// The folder part without the last "/" ("/a/b.txt" -> "/a", "/b" -> "/").
std::string ExtractFileDir(std::string_view path);
/// The part after the last "/".
std::string ExtractFileName(std::string_view path);
/// The extension of the file name with its dot (".txt"), empty without one.
std::string ExtractFileExt(std::string_view path);
/// The path with its extension replaced (extension given with its dot, or empty to remove it).
std::string ChangeFileExt(std::string_view path, std::string_view extension);
std::string IncludeTrailingPathDelimiter(std::string_view path);
/// The path without a trailing "/" (the root "/" stays).
std::string ExcludeTrailingPathDelimiter(std::string_view path);
/// Whether the path names its place on its own: it starts with "/", or, written the original's
/// way, with a drive ("C:") or a network share ("\\server"). A single leading "\" is relative
/// (it meant the root of the current drive).
bool IsAbsolutePath(std::string_view path);
/// The absolute path against the current folder, with "." and ".." steps and doubled "/"
/// removed; symbolic links are not followed.
std::string ExpandFileName(std::string_view path);
/// The path with every "\" turned into "/".
std::string NativePath(std::string_view text);

/// The text of a file made on this system or the original's: a UTF-8 or UTF-16 byte order mark
/// chooses that encoding (the mark dropped); other bytes are UTF-8 when valid, else decoded from
/// fallbackCodePage (an iconv name; its undecodable bytes become U+FFFD).
std::string DecodeFileText(std::string_view bytes, const char* fallbackCodePage = "GBK");
/// The file's bytes; false when it cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes);
/// The file's text decoded with DecodeFileText; raises EInOutError when it cannot be read.
std::string ReadTextFile(const std::string& path);
/// Writes the UTF-8 text as the whole file; false on failure.
bool WriteTextFile(const std::string& path, std::string_view text);
/// Appends the UTF-8 text to the file, creating it when missing; false on failure.
bool AppendTextFile(const std::string& path, std::string_view text);

} // namespace kv
