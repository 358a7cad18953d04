#include "session/standard_output.h"

#include <sys/stat.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace bench {

bool names_standard_output(const std::string& path) {
    if (path == "-") return true;
#if defined(_WIN32)
    // No file identities to compare there (st_ino is 0), and the Windows
    // bench writes no file.
    return false;
#else
    struct stat named, output;
    return ::stat(path.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 &&
           named.st_dev == output.st_dev && named.st_ino == output.st_ino;
#endif
}

}  // namespace bench
