#include "module_reset.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fuzz {

namespace {

std::vector<char> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <class T>
T at(const std::vector<char>& file, std::uint64_t offset, const std::string& path) {
    if (offset > file.size() || sizeof(T) > file.size() - offset) throw std::runtime_error(path + ": truncated ELF file");
    T value;
    std::memcpy(&value, file.data() + offset, sizeof value);
    return value;
}

// The sanitizer keeps poisoned gaps between a module's variables; a copy of
// the whole section reads and writes them too, which is no fault here. The
// volatile access keeps the compiler from making the loop a library call
// that the sanitizer would check again.
__attribute__((no_sanitize("address"))) void copy_bytes(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
    volatile std::uint8_t* out = to;
    const volatile std::uint8_t* in = from;
    for (std::size_t i = 0; i < size; ++i) out[i] = in[i];
}

}  // namespace

ModuleImage::ModuleImage(const std::string& path) : path_(path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error("cannot load " + path + ": " + dlerror());
    link_map* map = nullptr;
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        throw std::runtime_error(path + ": no link map");

    const std::vector<char> file = read_all(path);
    const auto header = at<Elf64_Ehdr>(file, 0, path);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        throw std::runtime_error(path + ": not a 64-bit ELF file");
    const auto names = at<Elf64_Shdr>(file, header.e_shoff + std::uint64_t{header.e_shstrndx} * header.e_shentsize, path);
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        const auto section = at<Elf64_Shdr>(file, header.e_shoff + std::uint64_t{i} * header.e_shentsize, path);
        if (names.sh_offset + section.sh_name >= file.size()) throw std::runtime_error(path + ": bad section name");
        const std::string name(file.data() + names.sh_offset + section.sh_name);
        // The module's own variables; not the fuzzer's counters, which live
        // in sections of their own, nor what the loader keeps read-only.
        if (name != ".data" && name != ".bss") continue;
        if (section.sh_size == 0) continue;
        auto* start = reinterpret_cast<std::uint8_t*>(map->l_addr + section.sh_addr);
        Range range{start, std::vector<std::uint8_t>(section.sh_size)};
        copy_bytes(range.kept.data(), start, section.sh_size);
        ranges_.push_back(std::move(range));
    }
    if (ranges_.empty()) throw std::runtime_error(path + ": no .data or .bss section");
}

void ModuleImage::reset() const {
    for (const Range& range : ranges_) copy_bytes(range.at, range.kept.data(), range.kept.size());
}

}  // namespace fuzz
