/*
 * Opens a module as a shared library and answers questions about it through one interface with
 * three bodies, chosen when compiling: Windows, WebAssembly and ELF systems. On the two native
 * platforms the constructor turns the path into one the loader takes, reads the file's own headers
 * to see that the file is whole and of this platform, and only then maps it. The handle it stores
 * is what the symbol, address and resource queries work on, and the destructor gives it back. A
 * failed load throws from the constructor, so an object that exists holds an open module. Path
 * helpers and a completeness test that loads nothing stand beside the class.
 */
#include "host/library.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

#include <sys/stat.h>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__wasm__)
#include <cstdint>
#include <cstring>
#else
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#endif

#include "host/message_text.h"

namespace bench {

std::string loader_path(const std::string& path) {
#if defined(_WIN32)
    // Only a path from the root is rewritten: /build/a.gau becomes Z:\build\a.gau, while a
    // relative path or one with a drive letter passes unchanged.
    if (!path.empty() && path[0] == '/') {
        std::string windows = "Z:" + path;
        for (char& c : windows)
            if (c == '/') c = '\\';
        return windows;
    }
#endif
    return path;
}

#if !defined(__wasm__)
namespace {

// The bytes [at, at + size) of a file, or fewer where it ends.
std::vector<std::uint8_t> bytes_of(std::FILE* file, std::uint64_t at, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    // fseek takes a long, so an offset that does not fit is treated like a failed seek and gives
    // no bytes, instead of wrapping to another place in the file.
    if (at > static_cast<std::uint64_t>(std::numeric_limits<long>::max()) ||
        std::fseek(file, static_cast<long>(at), SEEK_SET) != 0)
        return {};
    bytes.resize(std::fread(bytes.data(), 1, size, file));
    return bytes;
}

// Copies with memcpy because a header field may lie at an unaligned offset. A value that does not
// lie wholly inside the bytes reads as zero, so callers can walk a table that was read short
// without a bounds check of their own.
template <class T>
T read_as(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    T value{};
    if (at + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Where the headers say the file's contents end: for an ELF file its
// program and section headers and the segments and sections they place,
// for a PE file its section table and the sections' raw data. Headers that
// are not all there put the end past the file's.
#if !defined(_WIN32)
template <class Ehdr, class Phdr, class Shdr>
std::uint64_t elf_extent(std::FILE* file, const std::vector<std::uint8_t>& head, std::uint64_t size) {
    // A file shorter than the header leaves all fields zero, and the end then stays at the
    // header's own size: a 64-bit file of 40 bytes gets the extent 64 and so counts as cut short.
    const Ehdr header = read_as<Ehdr>(head, 0);
    std::uint64_t end = sizeof(Ehdr);
    const auto reach = [&](std::uint64_t at, std::uint64_t length) { end = std::max(end, at + length); };
    // With the table at 64 and 9 entries of 56 bytes, the end moves to 64 + 504 = 568.
    reach(header.e_phoff, std::uint64_t{header.e_phnum} * header.e_phentsize);
    if (header.e_shnum != 0) reach(header.e_shoff, std::uint64_t{header.e_shnum} * header.e_shentsize);
    // When the tables themselves run past the file, the answer is already known and their entries
    // could not all be read.
    if (end > size) return end;
    // The entries are read in steps of the structure's size, so a table with another entry size
    // counts only by the room it takes, not by what its entries place.
    if (header.e_phentsize == sizeof(Phdr)) {
        const std::vector<std::uint8_t> table = bytes_of(file, header.e_phoff, std::size_t{header.e_phnum} * sizeof(Phdr));
        for (std::size_t i = 0; i < header.e_phnum; ++i) {
            const Phdr segment = read_as<Phdr>(table, i * sizeof(Phdr));
            // The size in the file counts, not the size in memory: the zero-filled tail of a
            // segment takes no bytes in the file and would make a whole file look short.
            if (segment.p_type == PT_LOAD) reach(segment.p_offset, segment.p_filesz);
        }
    }
    if (header.e_shnum != 0 && header.e_shentsize == sizeof(Shdr)) {
        const std::vector<std::uint8_t> table = bytes_of(file, header.e_shoff, std::size_t{header.e_shnum} * sizeof(Shdr));
        for (std::size_t i = 0; i < header.e_shnum; ++i) {
            const Shdr section = read_as<Shdr>(table, i * sizeof(Shdr));
            // A section without bits, such as .bss, has a size but no contents in the file.
            if (section.sh_type != SHT_NOBITS) reach(section.sh_offset, section.sh_size);
        }
    }
    return end;
}
#endif

std::uint64_t pe_extent(std::FILE* file, const std::vector<std::uint8_t>& head) {
    // The DOS header keeps the offset of the PE header at 0x3C. The 24 bytes read there are the
    // 4-byte signature and the 20-byte file header.
    const std::uint32_t pe_at = read_as<std::uint32_t>(head, 0x3C);
    const std::vector<std::uint8_t> pe = bytes_of(file, pe_at, 24);
    if (pe.size() < 24) return pe_at + 24;
    const std::uint16_t sections = read_as<std::uint16_t>(pe, 6);
    const std::uint16_t optional_size = read_as<std::uint16_t>(pe, 20);
    // The section table follows the optional header, whose size varies. With the PE header at 128,
    // an optional header of 224 bytes and 5 sections, the table starts at 376 and ends at 376 + 5
    // * 40 = 576.
    const std::uint64_t table_at = std::uint64_t{pe_at} + 24 + optional_size;
    std::uint64_t end = table_at + std::uint64_t{sections} * 40;
    const std::vector<std::uint8_t> table = bytes_of(file, table_at, std::size_t{sections} * 40);
    for (std::size_t i = 0; i < sections; ++i) {
        const std::uint32_t raw_size = read_as<std::uint32_t>(table, i * 40 + 16);
        const std::uint32_t raw_at = read_as<std::uint32_t>(table, i * 40 + 20);
        // A section with no raw data takes no room in the file, so its offset is ignored. Entries
        // missing from a short table read as zero and are passed over too; the table's own end
        // already counts.
        if (raw_size != 0) end = std::max(end, std::uint64_t{raw_at} + raw_size);
    }
    return end;
}

enum class Kind { elf, pe, other };

// The extent stays 0 where no headers were walked, which can never exceed the size, so a file of
// an unknown kind passes the completeness test and is left to the loader.
struct FileFacts {
    Kind kind = Kind::other;
    std::uint64_t size = 0;
    std::uint64_t extent = 0;  // where its headers say it ends
};

// Nothing for what is not a regular file (a pipe would block the open):
// the loader says what is wrong with it.
std::optional<FileFacts> facts_of(const std::string& loader) {
    // The test comes before fopen because opening a pipe could wait for a writer.
    struct stat status;
    if (::stat(loader.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    std::FILE* file = std::fopen(loader.c_str(), "rb");
    if (file == nullptr) return std::nullopt;
    struct Close {
        std::FILE* file;
        ~Close() { std::fclose(file); }
    } close{file};
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    if (size < 0) return std::nullopt;
    FileFacts facts{.size = static_cast<std::uint64_t>(size)};
    // 64 bytes hold the whole 64-bit ELF header, and also the PE offset field, which fills bytes
    // 60 to 63.
    const std::vector<std::uint8_t> head = bytes_of(file, 0, 64);
    if (head.size() >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') facts.kind = Kind::elf;
    if (head.size() >= 2 && head[0] == 'M' && head[1] == 'Z') facts.kind = Kind::pe;
    if (facts.kind == Kind::pe) facts.extent = pe_extent(file, head);
#if !defined(_WIN32)
    // The fifth byte tells a 64-bit file from a 32-bit one, and with it the layout of the header
    // and of both tables.
    if (facts.kind == Kind::elf && head.size() >= 5)
        facts.extent = head[4] == ELFCLASS64 ? elf_extent<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(file, head, facts.size)
                                             : elf_extent<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(file, head, facts.size);
#endif
    return facts;
}

// What a module file is, and that it is whole, checked before the system
// loader maps it: a file cut short (a build still writing it, or stopped
// while writing it) would be mapped past its end, and the first touch of
// the missing part kills the process (SIGBUS) before anything is said.
// Throws std::runtime_error for a file cut short or of the other platform;
// a file that cannot be opened is left to the loader to explain.
void check_module_file(const std::string& path, const std::string& loader) {
    const std::optional<FileFacts> facts = facts_of(loader);
    if (!facts) return;
    // Messages show the path as the caller gave it, not the form made for the loader.
    const std::string cannot = "cannot load " + escaped(path) + ": ";
#if defined(_WIN32)
    if (facts->kind == Kind::elf)
        throw std::runtime_error(cannot + "a native module: inspect it with the native bench, build/native/bench/bench");
#else
    if (facts->kind == Kind::pe)
        throw std::runtime_error(cannot + "a Windows module: inspect it with the Windows bench, "
                                          "build/win32/bench/bench.exe under wine");
#endif
    // Only a file shorter than its extent is refused; bytes after the described end, such as
    // appended data, do no harm.
    if (facts->extent > facts->size)
        throw std::runtime_error(cannot + "cut short: " + std::to_string(facts->size) + " bytes of the " +
                                 std::to_string(facts->extent) + " its headers describe (a build still writing it, "
                                 "or one that stopped)");
}

}  // namespace

// True also when there are no facts, as for a missing file, so a true answer does not promise that
// loading will succeed. A bare name needs no folder prefix here, since opening a file, unlike
// loading a library, does not search paths.
bool module_file_complete(const std::string& path) {
    const std::optional<FileFacts> facts = facts_of(loader_path(path));
    return !facts || facts->extent <= facts->size;
}

namespace {

std::string in_current_folder_if_bare(const std::string& path) {
    if (path.find_first_of("/\\") != std::string::npos) return path;
#if defined(_WIN32)
    return ".\\" + path;
#else
    return "./" + path;
#endif
}
}  // namespace
#endif

// The folder is cut off first, so a dot in a folder's name is not taken for an extension. Only the
// last extension goes: out.d/gauge.v2.gau gives gauge.v2.
std::string module_name_of(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

std::string directory_of(const std::string& path) {
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

#if defined(_WIN32)

Library::Library(const std::string& path) {
    const std::string loader = loader_path(in_current_folder_if_bare(path));
    check_module_file(path, loader);
    handle_ = LoadLibraryA(loader.c_str());
    if (handle_ == nullptr) {
        // Read at once, before another system call can replace the error code.
        const DWORD error = GetLastError();
        char text[512] = {};
        // No arguments are passed for inserts, so they must be ignored and stay in the text as %1.
        // On failure the length is 0 and the text falls back to a plain word below.
        const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                            MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), text, sizeof text, nullptr);
        std::string words(text, length);
        // System messages end in a full stop and a line break; without them the error number can
        // follow on the same line.
        while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' ||
                                  words.back() == '.'))
            words.pop_back();
        // Some messages name the file as an insert, which is not filled in.
        for (std::size_t at; (at = words.find("%1")) != std::string::npos;) words.replace(at, 2, "the file");
        if (words.empty()) words = "error";
        throw std::runtime_error("cannot load " + escaped(path) + ": " + escaped(words) + " (error " +
                                 std::to_string(error) + ")");
    }
}

// Pointers obtained from symbol() point into the module and must not be used after this. The class
// cannot be copied, so one handle is not released twice.
Library::~Library() {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* Library::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

// The flags make the call take an address instead of a name and leave the reference count alone,
// so there is nothing to release here. The kind does not matter, since code and data share one
// image.
bool Library::holds(const void* address, Held) const {
    HMODULE owner = nullptr;
    return address != nullptr &&
           GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCSTR>(address), &owner) &&
           owner == static_cast<HMODULE>(handle_);
}

std::optional<std::vector<std::uint8_t>> Library::bitmap_resource(std::uint32_t id) const {
    auto module = static_cast<HMODULE>(handle_);
    HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    if (info == nullptr) return std::nullopt;
    HGLOBAL loaded = LoadResource(module, info);
    DWORD size = SizeofResource(module, info);
    // The pointer leads into the loaded module, so the bytes are copied out and the result stays
    // valid after the library is closed.
    auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
    if (data == nullptr) return std::nullopt;
    return std::vector<std::uint8_t>(data, data + size);
}

// Tells that this platform can carry resources, not that this module has any; bitmap_ids() may
// still be empty.
bool Library::has_resources() const { return true; }

namespace {
// Resources can be named by number or by string. A string name has no id to report and is skipped,
// and returning TRUE keeps the enumeration going. The last parameter carries the address of the
// caller's vector.
BOOL CALLBACK collect_bitmap_id(HMODULE, LPCSTR, LPSTR name, LONG_PTR out) {
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<std::uint32_t>*>(out)->push_back(
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(name)));
    return TRUE;
}
}  // namespace

std::vector<std::uint32_t> Library::bitmap_ids() const {
    std::vector<std::uint32_t> ids;
    EnumResourceNamesA(static_cast<HMODULE>(handle_), MAKEINTRESOURCEA(2) /* RT_BITMAP */, collect_bitmap_id,
                       reinterpret_cast<LONG_PTR>(&ids));
    // The enumeration order is not relied on; sorting keeps the promise of ascending ids.
    std::sort(ids.begin(), ids.end());
    return ids;
}

#elif defined(__wasm__)

// The page's loader (web/loader.js) plays the platform's: it places a side
// module in the host's memory and function table. A handle is the loader's
// number for the module; an address is a memory address or a table index.
extern "C" {
__attribute__((import_module("loader"), import_name("open"))) std::uint32_t loader_open(const char* path, std::size_t length);
// The return value is a length that may be larger than the buffer, so the caller limits it before
// using the text.
__attribute__((import_module("loader"), import_name("error"))) std::size_t loader_error(char* text, std::size_t size);
__attribute__((import_module("loader"), import_name("close"))) void loader_close(std::uint32_t handle);
__attribute__((import_module("loader"), import_name("symbol"))) std::uintptr_t loader_symbol(std::uint32_t handle, const char* name, std::size_t length);
__attribute__((import_module("loader"), import_name("holds"))) std::uint32_t loader_holds(std::uint32_t handle, std::uintptr_t address, std::uint32_t code);
}

namespace {
// Undoes the constructor's cast: the handle field holds the loader's number itself, not a pointer
// that could be followed.
std::uint32_t number_of(void* handle) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)); }
}  // namespace

Library::Library(const std::string& path) {
    const std::uint32_t handle = loader_open(path.data(), path.size());
    // Zero means failure, which fits the null handle that the destructor takes for nothing to
    // close.
    if (handle == 0) {
        char text[256];
        const std::size_t length = loader_error(text, sizeof text);
        throw std::runtime_error("cannot load " + escaped(path) + ": " + escaped(std::string(text, std::min(length, sizeof text))));
    }
    handle_ = reinterpret_cast<void*>(static_cast<std::uintptr_t>(handle));
}

Library::~Library() {
    if (handle_ != nullptr) loader_close(number_of(handle_));
}

void* Library::symbol(const char* name) const {
    return reinterpret_cast<void*>(loader_symbol(number_of(handle_), name, std::strlen(name)));
}

// The kind is passed on here because the same number can be both a table index and a memory
// address.
bool Library::holds(const void* address, Held kind) const {
    return address != nullptr &&
           loader_holds(number_of(handle_), reinterpret_cast<std::uintptr_t>(address), kind == Held::code ? 1 : 0) != 0;
}

std::optional<std::vector<std::uint8_t>> Library::bitmap_resource(std::uint32_t) const { return std::nullopt; }

bool Library::has_resources() const { return false; }

std::vector<std::uint32_t> Library::bitmap_ids() const { return {}; }

#else

Library::Library(const std::string& path) {
    const std::string loader = in_current_folder_if_bare(path);
    check_module_file(path, loader);
    // RTLD_NOW resolves all functions at once, so an undefined one fails here with a message and
    // not later at its first call. RTLD_LOCAL keeps the module's names from serving libraries
    // loaded later, so modules that export the same names do not get mixed up.
    handle_ = dlopen(loader.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        // The loader's message starts with the path, which ours has said.
        std::string why = dlerror();
        // Searching backwards from position 0 tests for a prefix only. For ./a.so, the message
        // "./a.so: undefined symbol: f" loses its first 8 characters and becomes "undefined
        // symbol: f".
        if (why.rfind(loader + ": ", 0) == 0) why.erase(0, loader.size() + 2);
        throw std::runtime_error("cannot load " + escaped(path) + ": " + escaped(why));
    }
}

Library::~Library() {
    if (handle_ != nullptr) dlclose(handle_);
}

void* Library::symbol(const char* name) const { return dlsym(handle_, name); }

// The dynamic linker keeps one link_map for each loaded object, so comparing the pointers tells
// whether the handle and the address belong to the same one. An address outside every loaded
// object makes dladdr1 return 0 and the answer false.
bool Library::holds(const void* address, Held) const {
    link_map* own = nullptr;
    link_map* owner = nullptr;
    Dl_info info;
    return address != nullptr && dlinfo(handle_, RTLD_DI_LINKMAP, &own) == 0 &&
           dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) != 0 && owner == own;
}

std::optional<std::vector<std::uint8_t>> Library::bitmap_resource(std::uint32_t) const {
    return std::nullopt;
}

// Lets a caller tell a platform without resources from a module that merely has no bitmaps, since
// the bitmap queries come back empty in both cases.
bool Library::has_resources() const { return false; }

std::vector<std::uint32_t> Library::bitmap_ids() const { return {}; }

#endif

}  // namespace bench
