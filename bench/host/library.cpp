#include "host/library.h"

#include <algorithm>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__wasm__)
#include <cstdint>
#include <cstring>
#else
#include <dlfcn.h>
#include <link.h>
#endif

#include "host/message_text.h"

namespace bench {

std::string loader_path(const std::string& path) {
#if defined(_WIN32)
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
    handle_ = LoadLibraryA(loader_path(in_current_folder_if_bare(path)).c_str());
    if (handle_ == nullptr)
        throw std::runtime_error("cannot load " + escaped(path) + ": error " + std::to_string(GetLastError()));
}

Library::~Library() {
    if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* Library::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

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
    auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
    if (data == nullptr) return std::nullopt;
    return std::vector<std::uint8_t>(data, data + size);
}

bool Library::has_resources() const { return true; }

namespace {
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
    std::sort(ids.begin(), ids.end());
    return ids;
}

#elif defined(__wasm__)

// The page's loader (web/loader.js) plays the platform's: it places a side
// module in the host's memory and function table. A handle is the loader's
// number for the module; an address is a memory address or a table index.
extern "C" {
__attribute__((import_module("loader"), import_name("open"))) std::uint32_t loader_open(const char* path, std::size_t length);
__attribute__((import_module("loader"), import_name("error"))) std::size_t loader_error(char* text, std::size_t size);
__attribute__((import_module("loader"), import_name("close"))) void loader_close(std::uint32_t handle);
__attribute__((import_module("loader"), import_name("symbol"))) std::uintptr_t loader_symbol(std::uint32_t handle, const char* name, std::size_t length);
__attribute__((import_module("loader"), import_name("holds"))) std::uint32_t loader_holds(std::uint32_t handle, std::uintptr_t address, std::uint32_t code);
}

namespace {
std::uint32_t number_of(void* handle) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)); }
}  // namespace

Library::Library(const std::string& path) {
    const std::uint32_t handle = loader_open(path.data(), path.size());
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

bool Library::holds(const void* address, Held kind) const {
    return address != nullptr &&
           loader_holds(number_of(handle_), reinterpret_cast<std::uintptr_t>(address), kind == Held::code ? 1 : 0) != 0;
}

std::optional<std::vector<std::uint8_t>> Library::bitmap_resource(std::uint32_t) const { return std::nullopt; }

bool Library::has_resources() const { return false; }

std::vector<std::uint32_t> Library::bitmap_ids() const { return {}; }

#else

Library::Library(const std::string& path) {
    handle_ = dlopen(in_current_folder_if_bare(path).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error("cannot load " + escaped(path) + ": " + escaped(dlerror()));
}

Library::~Library() {
    if (handle_ != nullptr) dlclose(handle_);
}

void* Library::symbol(const char* name) const { return dlsym(handle_, name); }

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

bool Library::has_resources() const { return false; }

std::vector<std::uint32_t> Library::bitmap_ids() const { return {}; }

#endif

}  // namespace bench
