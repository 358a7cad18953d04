// Writing an output file, by what the target is:
// - a new or regular file is written whole or not at all: the bytes go to a
//   temporary file of its own, created beside the target, which then takes
//   the target's name. A write that fails leaves the target as it was and
//   nothing else behind;
// - a symbolic link is written through (the same rules for what it leads
//   to), the link itself kept;
// - a character device, a pipe, or standard output ("-", or a path of the
//   file it is open on: session/standard_output.h) is written into
//   directly, never replaced;
// - a folder or anything else (a block device, a socket) is refused.
// No other path is ever touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

// Throws std::runtime_error "cannot write PATH: why".
void write_whole_file(const std::string& path, const std::uint8_t* bytes, std::size_t size);


}  // namespace bench
