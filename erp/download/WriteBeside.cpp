/*
 * Replaces a file by way of a temporary one in the same folder, since rename cannot cross file
 * systems.
 */
#include "erp/download/WriteBeside.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::download {

namespace {

bool WriteAll(int fd, const std::string& bytes)
{
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        // write may take fewer bytes than offered: after 4 of 10, the next round starts at offset
        // 4.
        written += static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace

bool WriteFileBeside(const std::string& path, const std::string& bytes, mode_t mode, std::string& error)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot write beside " + path + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp creates the file with mode 0600, hence fchmod; fsync puts the bytes on disk before
    // the rename makes them visible.
    const bool written = WriteAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    // Saved because close may overwrite errno.
    const int writeErrno = errno;
    if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : writeErrno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace kv::download
