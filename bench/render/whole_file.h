// Writing a file whole or not at all: the bytes go to a temporary file of
// its own, created beside the target, which then takes the target's name.
// A write that fails leaves the target as it was and nothing else behind;
// no other path is ever touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

// Throws std::runtime_error "cannot write PATH: why".
void write_whole_file(const std::string& path, const std::uint8_t* bytes, std::size_t size);

}  // namespace bench
