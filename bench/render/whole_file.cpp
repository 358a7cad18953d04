#include "render/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "host/message_text.h"

namespace bench {

namespace {

[[noreturn]] void cannot_write(const std::string& path, int error) {
    throw std::runtime_error("cannot write " + escaped(path) + ": " + std::strerror(error));
}

bool write_all(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

void write_whole_file(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
    // mkstemp makes a name that no file has (O_EXCL), in the target's folder
    // so that the rename stays on one file system.
    std::vector<char> temporary(path.begin(), path.end());
    const char suffix[] = ".XXXXXX";
    temporary.insert(temporary.end(), suffix, suffix + sizeof suffix);
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) cannot_write(path, errno);
    // mkstemp opens the file for its owner alone; the picture gets the
    // permissions any new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    int error = 0;
    if (::fchmod(fd, 0666 & ~mask) != 0 || !write_all(fd, bytes, size)) error = errno != 0 ? errno : EIO;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.data(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.data());
        cannot_write(path, error);
    }
}

}  // namespace bench
