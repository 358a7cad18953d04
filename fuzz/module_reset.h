// A module as it was just loaded, again and again. A fuzz input describes a
// whole session from the module's load: its gauge state words and records
// must start as they were, or inputs would depend on the ones before them.
// Unloading and loading again cannot give that here, since the coverage
// counters of the fuzzer live in the module's image and must stay mapped; so
// the module stays loaded for the whole process and its static data (.data
// and .bss, read from its file's section headers) is copied back instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

class ModuleImage {
public:
    // Loads the library for the life of the process and keeps a copy of its
    // static data as loading left it. Throws std::runtime_error.
    explicit ModuleImage(const std::string& path);
    ModuleImage(const ModuleImage&) = delete;
    ModuleImage& operator=(const ModuleImage&) = delete;

    // Puts the static data back as it was loaded.
    void reset() const;

    const std::string& path() const { return path_; }

private:
    struct Range {
        std::uint8_t* at;
        std::vector<std::uint8_t> kept;
    };
    std::string path_;
    void* handle_ = nullptr;
    std::vector<Range> ranges_;
};

}  // namespace fuzz
