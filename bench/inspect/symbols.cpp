/*
 * Collects a module's function names and data regions when a ModuleImage is built, and answers
 * address lookups from them later. One constructor walks the section headers of the mapped Windows
 * image; the other combines the loader's base address with the symbol table read from the file.
 * There, each function symbol passes through display_name, which demangles it and hands the result
 * to unqualified_name. A constructor that returns early leaves the lists empty, so later lookups
 * still give an answer.
 */
#include "inspect/symbols.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "art/bmp.h"  // art::read_file
#include "host/library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#endif

namespace bench {

// ---- Names ------------------------------------------------------------------

namespace {

constexpr const char anonymous_namespace[] = "(anonymous namespace)";

// `at` must not exceed the text's length, or compare throws; a prefix running past the end simply
// compares unequal.
bool starts_with_at(const std::string& text, std::size_t at, const char* prefix) {
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

}  // namespace

std::string unqualified_name(const std::string& demangled) {
    std::string text = demangled;
    // "f(int) [clone .constprop.0] [clone .cold]"
    for (std::size_t clone; (clone = text.rfind(" [clone ")) != std::string::npos;) text.erase(clone);

    // Walk the outermost level: a component starts after "::" or after the
    // space that ends a return type; the first bracket that opens there and
    // is not "(anonymous namespace)" is the parameter list. Template
    // arguments (<>), lambdas ({}) and their own brackets are skipped whole.
    std::vector<std::string> components;
    // For "double zanth::(anonymous namespace)::digit<3>(zanth::ModuleVar*)", start moves past
    // "double ", then past each "::", and ends at "digit"; end stops at the bracket after "<3>".
    std::size_t start = 0;
    int depth = 0;
    std::size_t end = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (depth == 0 && c == '(') {
            if (starts_with_at(text, i, anonymous_namespace)) {
                // Stops on the closing bracket, which the loop's ++i then passes. Walked normally,
                // the space inside would move start into the middle of the component.
                i += std::strlen(anonymous_namespace) - 1;
                continue;
            }
            end = i;
            break;
        }
        // Spaces and colons count only at depth 0, so "::" within template arguments splits
        // nothing. A closer without an opener, as in "operator->", leaves depth at 0 rather than
        // negative.
        if (c == '<' || c == '{' || c == '(' || c == '[') ++depth;
        else if ((c == '>' || c == '}' || c == ')' || c == ']') && depth > 0) --depth;
        else if (depth == 0 && c == ' ') start = i + 1;
        else if (depth == 0 && c == ':' && i + 1 < text.size() && text[i + 1] == ':') {
            components.push_back(text.substr(start, i - start));
            start = i + 2;
            ++i;
        }
    }
    std::string name = text.substr(start, end - start);
    // A lambda converted to a function pointer is called through its
    // static invoker; the lambda itself says more.
    if ((name == "_FUN" || name == "operator()") && !components.empty() &&
        components.back().rfind("{lambda", 0) == 0)
        return components.back();
    return name;
}

std::string display_name(const std::string& symbol) {
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status),
                                                     std::free);
    // A plain C name is not a mangled one and fails here, so it is returned unchanged.
    if (status != 0 || demangled == nullptr) return symbol;
    return unqualified_name(demangled.get());
}

// ---- The module's image -----------------------------------------------------

#if defined(_WIN32)

ModuleImage::ModuleImage(const Library& library, const std::string&) {
    auto* base = static_cast<const unsigned char*>(library.handle());
    if (base == nullptr) return;
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    // The image is already mapped, so regions use each section's VirtualAddress and VirtualSize,
    // not its offset and size in the file.
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section)
        if (section->Characteristics & IMAGE_SCN_MEM_WRITE)
            data_.push_back({base + section->VirtualAddress, section->Misc.VirtualSize});
}

#else

ModuleImage::ModuleImage(const Library& library, const std::string& path) {
    link_map* map = nullptr;
    if (library.handle() == nullptr || dlinfo(library.handle(), RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        return;
    // The difference between the addresses written in the file and those in memory; added to a
    // symbol's value it gives the running address.
    const std::uintptr_t base = map->l_addr;
    const std::optional<std::vector<std::uint8_t>> file = art::read_file(path);
    if (!file) return;
    const std::vector<std::uint8_t>& bytes = *file;
    // Testing the offset first keeps the subtraction from wrapping, and no sum is formed that
    // could overflow. With 100 bytes, offset 90 and length 20 fail because 20 > 10.
    const auto fits = [&](std::uint64_t offset, std::uint64_t length) {
        return offset <= bytes.size() && length <= bytes.size() - offset;
    };
    // Copied out of the file's bytes: nothing in it need be aligned.
    const auto read = [&](auto& into, std::uint64_t offset) {
        std::memcpy(&into, bytes.data() + offset, sizeof into);
    };

    ElfW(Ehdr) header;
    if (!fits(0, sizeof header)) return;
    read(header, 0);
    constexpr unsigned char own_class = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    // The ElfW types have this process's word size, so a file of the other class would be misread.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != own_class) return;
    // Section headers are read below at steps of sizeof(ElfW(Shdr)), which is right only if the
    // file uses the same entry size.
    if (header.e_shentsize != sizeof(ElfW(Shdr)) ||
        !fits(header.e_shoff, std::uint64_t(header.e_shnum) * sizeof(ElfW(Shdr))))
        return;
    std::vector<ElfW(Shdr)> sections(header.e_shnum);
    for (std::size_t i = 0; i < sections.size(); ++i) read(sections[i], header.e_shoff + i * sizeof(ElfW(Shdr)));

    for (const ElfW(Shdr)& table : sections) {
        // SHT_SYMTAB is the full table, with local and hidden symbols; the dynamic one lacks
        // those. Its sh_link is the index of the section holding its names.
        if (table.sh_type != SHT_SYMTAB || table.sh_link >= sections.size()) continue;
        const ElfW(Shdr)& strings = sections[table.sh_link];
        if (!fits(table.sh_offset, table.sh_size) || !fits(strings.sh_offset, strings.sh_size)) continue;
        const char* names = reinterpret_cast<const char*>(bytes.data() + strings.sh_offset);
        // A partial entry at the end of the table is left out.
        for (std::uint64_t at = 0; at + sizeof(ElfW(Sym)) <= table.sh_size; at += sizeof(ElfW(Sym))) {
            ElfW(Sym) symbol;
            read(symbol, table.sh_offset + at);
            // Undefined symbols and reserved indices (absolute, common) have no place in a section
            // of this module, so base + value would mean nothing for them.
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_shndx >= SHN_LORESERVE || symbol.st_value == 0) continue;
            const unsigned type = ELF64_ST_TYPE(symbol.st_info);
            if (type == STT_FUNC) {
                if (symbol.st_name >= strings.sh_size) continue;
                const char* name = names + symbol.st_name;
                // Bounded by the rest of the string table, so a name without a terminator cannot
                // run past it.
                const std::size_t length = strnlen(name, strings.sh_size - symbol.st_name);
                functions_.push_back({base + symbol.st_value, symbol.st_size, display_name(std::string(name, length))});
            } else if (type == STT_OBJECT && symbol.st_size > 0) {
                // Points into the loaded module, not into the file's bytes, which are freed on
                // return; the region is readable only while the library stays loaded.
                data_.push_back({reinterpret_cast<const unsigned char*>(base + symbol.st_value), symbol.st_size});
            }
        }
    }
    // function_name stops at the first symbol beyond its address and so relies on this order.
    std::sort(functions_.begin(), functions_.end(), [](const Symbol& a, const Symbol& b) {
        return a.address != b.address ? a.address < b.address : a.name < b.name;
    });
    std::sort(data_.begin(), data_.end(), [](const DataRegion& a, const DataRegion& b) { return a.start < b.start; });
}

#endif

std::string ModuleImage::function_name(const void* address) const {
    if (address == nullptr) return "none";
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::vector<std::string> names;
    for (const Symbol& s : functions_) {
        if (s.address > at) break;
        // A symbol at 0x1000 of size 0x20 covers 0x1000 to 0x101f; one without a size covers just
        // its own address. The break above keeps the subtraction from wrapping.
        const bool covers = s.size == 0 ? s.address == at : at - s.address < s.size;
        if (covers && std::find(names.begin(), names.end(), s.name) == names.end()) names.push_back(s.name);
    }
    if (names.empty()) return "set";
    // Sorted by name, so the joined text does not depend on where the symbols start.
    std::sort(names.begin(), names.end());
    std::string joined = names.front();
    for (std::size_t i = 1; i < names.size(); ++i) joined += " = " + names[i];
    return joined;
}

}  // namespace bench
