#include "render/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "host/message_text.h"
#include "session/standard_output.h"

namespace bench {

namespace {

[[noreturn]] void cannot_write(const std::string& path, const std::string& why) {
    throw std::runtime_error("cannot write " + escaped(path) + ": " + why);
}

[[noreturn]] void cannot_write(const std::string& path, int error) { cannot_write(path, std::strerror(error)); }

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

// A device or a pipe takes the bytes as they come: it is opened, never
// created, truncated or replaced.
void write_into(const std::string& path, int fd, const std::uint8_t* bytes, std::size_t size) {
    if (!write_all(fd, bytes, size)) cannot_write(path, errno != 0 ? errno : EIO);
}

void write_into(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) cannot_write(path, errno);
    errno = 0;
    const bool written = write_all(fd, bytes, size);
    const int error = written ? 0 : errno != 0 ? errno : EIO;
    if (::close(fd) != 0 && written && errno != EINTR) cannot_write(path, errno);
    if (!written) cannot_write(path, error);
}

// `target` (the file a link leads to, or the path itself) replaced whole.
void replace_whole(const std::string& path, const std::string& target, const std::uint8_t* bytes, std::size_t size) {
    // mkstemp makes a name that no file has (O_EXCL), in the target's folder
    // so that the rename stays on one file system.
    std::vector<char> temporary(target.begin(), target.end());
    const char suffix[] = ".XXXXXX";
    temporary.insert(temporary.end(), suffix, suffix + sizeof suffix);
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) cannot_write(path, errno);
    // mkstemp opens the file for its owner alone; the picture gets the
    // permissions any new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    int error = 0;
    errno = 0;
    if (::fchmod(fd, 0666 & ~mask) != 0 || !write_all(fd, bytes, size)) error = errno != 0 ? errno : EIO;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.data(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.data());
        cannot_write(path, error);
    }
}

// Where a chain of links that leads nowhere ends: the file to create.
std::string end_of_links(const std::string& path) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status;
        if (::lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return at;
        std::vector<char> link(PATH_MAX + 1);
        const ssize_t length = ::readlink(at.c_str(), link.data(), PATH_MAX);
        if (length < 0) cannot_write(path, errno);
        const std::string next(link.data(), static_cast<std::size_t>(length));
        const std::size_t slash = at.find_last_of('/');
        at = next.front() == '/' || slash == std::string::npos ? next : at.substr(0, slash + 1) + next;
    }
    cannot_write(path, ELOOP);
}

const char* kind_of(mode_t mode) {
    if (S_ISBLK(mode)) return "is a block device";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is not a file";
}

}  // namespace

void write_whole_file(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
    if (names_standard_output(path)) {
        std::fflush(stdout);
        write_into(path == "-" ? "standard output" : path, STDOUT_FILENO, bytes, size);
        return;
    }
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) cannot_write(path, errno);
        // Nothing there yet, or a link to nothing yet: the file is made
        // where the links lead.
        replace_whole(path, end_of_links(path), bytes, size);
        return;
    }
    if (S_ISREG(status.st_mode)) {
        struct stat link;
        if (::lstat(path.c_str(), &link) == 0 && !S_ISLNK(link.st_mode)) return replace_whole(path, path, bytes, size);
        // Through the link: the file it leads to is replaced, the link kept.
        char* target = ::realpath(path.c_str(), nullptr);
        if (target == nullptr) cannot_write(path, errno);
        const std::string resolved = target;
        std::free(target);
        return replace_whole(path, resolved, bytes, size);
    }
    if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) return write_into(path, bytes, size);
    if (S_ISDIR(status.st_mode)) cannot_write(path, EISDIR);
    cannot_write(path, std::string(kind_of(status.st_mode)) +
                           "; expected a file, a character device, a pipe or - (standard output)");
}

}  // namespace bench
