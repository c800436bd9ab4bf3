/*
 * Checks, creates, deletes, reads and writes files through POSIX calls and standard streams, and
 * takes path texts apart. The path functions work on the text alone, apart from ExpandFileName,
 * which may ask for the current folder. Reading a text has two stages: ReadFileBytes fetches the
 * raw bytes, then DecodeFileText picks an encoding and yields UTF-8. Both write functions share
 * one helper and differ only in the open mode. Failures to read or write come back as false,
 * except that ReadTextFile throws EInOutError.
 */
#include "platform/os/Files.h"

#include "platform/os/Exception.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kv {
namespace {

bool isDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

size_t lastDelimiter(std::string_view path)
{
    return path.rfind(PathDelim);
}

// Decodes bytes from an iconv code page to UTF-8, undecodable bytes as U+FFFD.
std::string decode(std::string_view bytes, const char* codePage)
{
    iconv_t cd = iconv_open("UTF-8", codePage);
    // Without a converter for the code page the bytes go back unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(bytes);
    std::string out;
    std::vector<char> buffer(bytes.size() * 4 + 16);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        // iconv advances in and inLeft past what it converted. A full buffer (E2BIG) is not an
        // error here: the output so far is appended and the next round goes on with the buffer
        // emptied.
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), static_cast<size_t>(outPtr - buffer.data()));
        // Any other error leaves in at the offending input. Stepping over one byte makes sure the
        // loop ends, and as the text before it is already appended, the replacement lands in the
        // right place.
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            out += "\xEF\xBF\xBD";
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

bool isValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length;
        unsigned minimum;
        unsigned code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, minimum = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, minimum = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, minimum = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The minimum refuses overlong forms, the rest refuses surrogates and values past the last
        // code point. E4 BD A0 gives 0x4F60, which is above 0x800 and passes; C0 80 gives 0, which
        // is below 0x80 and fails.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool writeFile(const std::string& path, std::string_view text, std::ios::openmode mode)
{
    std::ofstream out(path, std::ios::binary | mode);
    if (!out)
        return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the stream's buffer, so a write error such as a full disk may show only now;
    // the state has to be read after it.
    out.close();
    return !out.fail();
}

} // namespace

bool FileExists(const std::string& path)
{
    struct stat info {};
    // stat follows symbolic links, so a link counts as its target and a dangling one as missing.
    // Whatever is not a folder passes, devices and pipes included.
    return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ForceDirectories(const std::string& path)
{
    const std::string folder = ExcludeTrailingPathDelimiter(path);
    if (folder.empty())
        return false;
    if (DirectoryExists(folder))
        return true;
    const std::string parent = ExtractFileDir(folder);
    // Parents are made first, from the outermost inwards. The recursion ends at an existing
    // folder, at the empty parent of a relative path ("a"), or at the root, which is its own
    // parent.
    if (!parent.empty() && parent != folder && !ForceDirectories(parent))
        return false;
    // Someone else may create the folder between the check above and this call; EEXIST then still
    // counts as success, provided that it is a folder.
    return mkdir(folder.c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExists(folder));
}

bool DeleteFile(const std::string& path)
{
    return FileExists(path) && unlink(path.c_str()) == 0;
}

std::string ExtractFilePath(std::string_view path)
{
    const size_t at = lastDelimiter(path);
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string ExtractFileDir(std::string_view path)
{
    const size_t at = lastDelimiter(path);
    if (at == std::string_view::npos)
        return {};
    return std::string(path.substr(0, at == 0 ? 1 : at));
}

std::string ExtractFileName(std::string_view path)
{
    const size_t at = lastDelimiter(path);
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string ExtractFileExt(std::string_view path)
{
    // Searching for both characters keeps a dot in a folder name from counting: in "/a.b/c" the
    // last match is the "/", so there is no extension. A name such as ".profile" is all extension.
    const size_t at = path.find_last_of("./");
    if (at == std::string_view::npos || path[at] != '.')
        return {};
    return std::string(path.substr(at));
}

std::string ChangeFileExt(std::string_view path, std::string_view extension)
{
    const size_t at = path.find_last_of("./");
    const size_t stem = at != std::string_view::npos && path[at] == '.' ? at : path.size();
    return std::string(path.substr(0, stem)).append(extension);
}

std::string IncludeTrailingPathDelimiter(std::string_view path)
{
    std::string result(path);
    // An empty path becomes "/", the root, so callers that mean the current folder must not pass
    // an empty text.
    if (result.empty() || result.back() != PathDelim)
        result += PathDelim;
    return result;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path)
{
    std::string result(path);
    if (result.size() > 1 && result.back() == PathDelim)
        result.pop_back();
    return result;
}

bool IsAbsolutePath(std::string_view path)
{
    if (path.empty())
        return false;
    if (path[0] == '/')
        return true;
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\')
        return true;
    return path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':';
}

std::string ExpandFileName(std::string_view path)
{
    std::string full(path);
    if (full.empty() || full[0] != '/') {
        std::vector<char> cwd(4096);
        if (getcwd(cwd.data(), cwd.size()) == nullptr)
            return std::string(path);
        full = IncludeTrailingPathDelimiter(cwd.data()) + full;
    }
    std::vector<std::string> steps;
    size_t start = 0;
    // In the folder "/x", "../b/./c/" becomes "/x/../b/./c/": x is pushed and popped again, b and
    // c remain, and the result is "/b/c/" with its trailing "/" kept. A ".." with nothing left to
    // pop is dropped, so the path cannot climb above the root.
    while (start <= full.size()) {
        size_t end = full.find(PathDelim, start);
        if (end == std::string::npos)
            end = full.size();
        const std::string step = full.substr(start, end - start);
        if (step == "..") {
            if (!steps.empty())
                steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& step : steps)
        result += PathDelim + step;
    const bool trailing = full.back() == PathDelim && !result.empty();
    return result.empty() ? std::string(1, PathDelim) : (trailing ? result + PathDelim : result);
}

std::string NativePath(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c == '\\')
            c = PathDelim;
    return result;
}

std::string DecodeFileText(std::string_view bytes, const char* fallbackCodePage)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(bytes.substr(3));
    if (bytes.substr(0, 2) == "\xFF\xFE")
        return decode(bytes.substr(2), "UTF-16LE");
    if (bytes.substr(0, 2) == "\xFE\xFF")
        return decode(bytes.substr(2), "UTF-16BE");
    // This test must come before the fallback, since many valid UTF-8 texts would also decode in
    // another code page, only to the wrong characters.
    if (isValidUtf8(bytes))
        return std::string(bytes);
    return decode(bytes, fallbackCodePage);
}

bool ReadFileBytes(const std::string& path, std::string& bytes)
{
    if (!FileExists(path))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    // The caller's string is replaced only here, so it keeps its content when an earlier step
    // returns false.
    bytes = std::move(content);
    return true;
}

std::string ReadTextFile(const std::string& path)
{
    std::string bytes;
    // Successful calls need not reset errno, so a value left by earlier work could otherwise be
    // reported as the cause.
    errno = 0;
    if (!ReadFileBytes(path, bytes)) {
        const int code = errno != 0 ? errno : EIO; // a folder, say, leaves no error number
        throw EInOutError("Cannot read file " + path + ": " + std::strerror(code), code);
    }
    return DecodeFileText(bytes);
}

bool WriteTextFile(const std::string& path, std::string_view text)
{
    return writeFile(path, text, std::ios::trunc);
}

bool AppendTextFile(const std::string& path, std::string_view text)
{
    return writeFile(path, text, std::ios::app);
}

} // namespace kv
