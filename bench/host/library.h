// Loading a module's library and reading what it carries: its two exported
// records and its bitmaps. Native builds use shared libraries beside
// generated bitmap files; the Windows build loads the real .gau and its
// bitmap resources.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bench {

class Library {
public:
    // Throws std::runtime_error with the loader's message on failure. A
    // bare file name is a file in the current folder, as everywhere else on
    // the command line, not a name for the loader to search its paths for.
    explicit Library(const std::string& path);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    void* symbol(const char* name) const;
    // Whether the address lies in the library's own image: a routine's in
    // its code, a record's in its static data. Natively one image holds
    // both; in the page a routine's address is a function table index and
    // a record's a memory address, which only the kind tells apart.
    enum class Held { code, data };
    bool holds(const void* address, Held kind) const;
    // The bitmap resource with this id, as stored (a DIB without file
    // header), or nothing when the library carries no such resource.
    std::optional<std::vector<std::uint8_t>> bitmap_resource(std::uint32_t id) const;
    bool has_resources() const;
    // The ids of every bitmap resource, ascending; natively none.
    std::vector<std::uint32_t> bitmap_ids() const;
    void* handle() const { return handle_; }

private:
    void* handle_ = nullptr;
};

// A path the platform's loader takes: under Windows (and Wine) a Unix path
// from the build becomes a path on drive Z:.
std::string loader_path(const std::string& path);

// False for a module file that its own headers say is longer than it is:
// cut short, or still being written. Loading one is refused (Library's
// constructor says so); a watcher waits for it to be complete.
bool module_file_complete(const std::string& path);

std::string module_name_of(const std::string& path);
std::string directory_of(const std::string& path);

}  // namespace bench
