// A 32-bit Windows module file read from its bytes, on any platform: its
// machine and kind, time stamps, sections, exports, imports and the ids of
// its resources. The checker's file checks and the suite's module-makeup
// test read modules through it.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bench::check {

struct PeSection {
    std::string name;
    std::uint32_t raw_size = 0;
    std::uint32_t flags = 0;
};

struct PeFile {
    std::size_t file_size = 0;
    std::uint16_t machine = 0;       // 0x14c: i386
    bool pe32 = false;               // the 32-bit optional header
    bool dll = false;
    std::uint32_t time_stamp = 0;    // the file header's
    std::uint32_t export_time_stamp = 0;
    std::uint32_t resource_time_stamp = 0;     // the resource tree's root's
    std::vector<std::uint32_t> resource_stamps;  // every resource directory's, from the root
    std::uint32_t checksum = 0;                // the optional header's
    std::uint32_t true_checksum = 0;           // computed from the bytes
    bool debug_directory = false;
    std::vector<PeSection> sections;
    std::vector<std::string> exports;          // by name, as exported
    std::set<std::string> imports;             // "msvcrt.dll!memcpy", the DLL's name in lower case
    std::set<std::string> imported_dlls;       // lower case
    std::set<std::uint32_t> bitmap_ids;
    bool version_block = false;
    std::optional<std::uint32_t> version_os;   // the version block's operating system code

    std::size_t raw_size_of(const std::string& name) const;
};

// Throws std::runtime_error, one line with the path and what is wrong, for
// a file that cannot be read or is no PE file.
PeFile read_pe_file(const std::string& path);
PeFile read_pe_bytes(const std::vector<std::uint8_t>& bytes, const std::string& path);

// Absolute build paths in the file's text ("/home/x/src/a.cpp", "C:\\b\\a.c").
std::vector<std::string> build_paths_in(const std::vector<std::uint8_t>& bytes);

std::vector<std::uint8_t> read_file_bytes(const std::string& path);

}  // namespace bench::check
