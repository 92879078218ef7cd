/*
 * Moves text between strings and kernel files through raw descriptors, retrying calls that a
 * signal interrupts and reporting other failures as nothing or false.
 */
#include "kernel_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace ozm::platform {

std::optional<std::string> ReadWholeFile(const std::string& path) {
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        // A short read is not the end of the file, only a read of 0 bytes is.
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

bool WriteWholeFile(const std::string& path, std::string_view text) {
    int fd;
    do fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    ssize_t n;
    do n = ::write(fd, text.data(), text.size());
    while (n < 0 && errno == EINTR);
    ::close(fd);
    // A partial write counts as failure and is not continued, since a second write would reach a
    // control file as a separate request.
    return n == static_cast<ssize_t>(text.size());
}

}  // namespace ozm::platform
