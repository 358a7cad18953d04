#include "support.h"

#include "library.h"

#include <algorithm>
#include <cctype>
#include <set>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace bench {
void PrintTo(const KeyEvent& event, std::ostream* out) {
    *out << "{id 0x" << std::hex << event.id << std::dec << ", value " << event.value << ", from " << event.module
         << (event.by_click ? ", by a mouse area" : "") << "}";
}
}  // namespace bench

namespace test {

std::string module_path(const std::string& name) { return std::string(ZANTH_MODULE_DIR "/") + name + ZANTH_MODULE_SUFFIX; }

std::string fixture_path(const std::string& name) {
    return std::string(ZANTH_TEST_MODULE_DIR "/") + name + ZANTH_MODULE_SUFFIX;
}

Bench::Bench(std::initializer_list<const char*> names, bench::HostOptions options) : host(std::move(options)) {
    for (const std::string name : names) {
        bool fixture = name.rfind("zanth_fixture", 0) == 0;
        loaded.push_back(&host.load(fixture ? fixture_path(name) : module_path(name)));
    }
}

Bench::~Bench() { finish(host, expected_problems); }

void finish(Host& host, const std::vector<std::string>& expected) {
    host.kill_all();
    host.unload_all();
    const std::vector<std::string>& problems = host.problems();
    const auto contains = [](const std::string& problem, const std::string& fragment) {
        return problem.find(fragment) != std::string::npos;
    };
    for (const std::string& problem : problems)
        if (std::none_of(expected.begin(), expected.end(), [&](const std::string& f) { return contains(problem, f); }))
            ADD_FAILURE() << "the host reported a problem the test did not expect: " << problem;
    for (const std::string& fragment : expected)
        if (std::none_of(problems.begin(), problems.end(), [&](const std::string& p) { return contains(p, fragment); }))
            ADD_FAILURE() << "the host reported no problem containing \"" << fragment << "\"";
}

std::vector<ServiceCall> calls_since(const Module& m, std::size_t from) {
    return std::vector<ServiceCall>(m.calls.begin() + static_cast<std::ptrdiff_t>(from), m.calls.end());
}

namespace {
ServiceCall make(unsigned slot, std::vector<std::uintptr_t> args, std::string name = {}) {
    return ServiceCall{slot, std::move(args), std::move(name)};
}
const bench::MouseRegistration& registration(const Module& m) {
    const bench::MouseRegistration* r = Host::active()->mouse(m);
    if (r == nullptr) throw std::runtime_error(m.name + " has no registered mouse list");
    return *r;
}
}  // namespace

ServiceCall query_elements(ElementHeader* root) { return make(service::query_elements, {word(root)}); }
ServiceCall install_elements(ElementHeader* root, u32 resource) {
    return make(service::install_elements, {word(root), resource});
}
ServiceCall initialize_elements(ElementHeader* root) { return make(service::initialize_elements, {word(root)}); }
ServiceCall update_elements(ElementHeader* root) { return make(service::update_elements, {word(root)}); }
ServiceCall generate_elements(ElementHeader* root, u32 phase) {
    return make(service::generate_elements, {word(root), phase});
}
ServiceCall draw_elements(ElementHeader* root) { return make(service::draw_elements, {word(root)}); }
ServiceCall kill_elements(ElementHeader* root) { return make(service::kill_elements, {word(root)}); }

ServiceCall install_mouse(const Module& m) {
    // The mouse area is the background's size, 4 bytes into the host's image record.
    auto* background = reinterpret_cast<StaticImage*>(m.root());
    auto* size = static_cast<char*>(background->image_handle) + 4;
    return make(service::install_mouse, {word(registration(m).list), word(m.gauge), word(size)});
}
ServiceCall register_mouse(const Module& m) {
    return make(service::register_mouse, {word(registration(m).list), word(m.gauge)});
}
ServiceCall unregister_mouse(const Module& m) {
    return make(service::unregister_mouse, {word(registration(m).list), word(m.gauge)});
}
ServiceCall send_key_event(u32 id, u32 value) { return make(service::send_key_event, {id, value}); }
ServiceCall register_named(const void* storage, const char* name) {
    return make(service::register_named, {word(storage), named_var_type}, name);
}
ServiceCall bind_module_var(const ModuleVar* var) { return make(service::bind_module_var, {word(var)}); }
ServiceCall bind_named(const ModuleVar* var, const char* name) {
    return make(service::bind_named, {word(var)}, name);
}
ServiceCall refresh_module_var(const ModuleVar* var) { return make(service::refresh_module_var, {word(var)}); }
ServiceCall unregister_named(const char* name) { return make(service::unregister_named, {}, name); }

MouseRect* mouse_list(const Host& host, const Module& m) {
    const bench::MouseRegistration* r = host.mouse(m);
    return r ? r->list : nullptr;
}

std::vector<ElementHeader*> elements_of(const Module& m) {
    std::vector<ElementHeader*> all;
    bench::for_each_element(m.root(), [&](ElementHeader* e) { all.push_back(e); });
    return all;
}

// ---- Shipped binary checks --------------------------------------------------

#if defined(_WIN32)
namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

const IMAGE_NT_HEADERS32* nt_headers(HMODULE module) {
    auto* base = reinterpret_cast<const std::uint8_t*>(module);
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    return reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
}

std::set<std::string> exported_names(HMODULE module) {
    auto* base = reinterpret_cast<const std::uint8_t*>(module);
    const IMAGE_DATA_DIRECTORY& dir = nt_headers(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::set<std::string> names;
    if (dir.VirtualAddress == 0) return names;
    auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    auto* name_rvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) names.insert(reinterpret_cast<const char*>(base + name_rvas[i]));
    EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames) << "exports by ordinal only";
    return names;
}

std::set<std::string> imported_dlls(HMODULE module) {
    auto* base = reinterpret_cast<const std::uint8_t*>(module);
    const auto& dirs = nt_headers(module)->OptionalHeader.DataDirectory;
    EXPECT_EQ(dirs[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].VirtualAddress, 0u) << "delay-loaded imports";
    std::set<std::string> names;
    const IMAGE_DATA_DIRECTORY& dir = dirs[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0) return names;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name != 0; ++d)
        names.insert(lower(reinterpret_cast<const char*>(base + d->Name)));
    return names;
}

BOOL CALLBACK collect_name(HMODULE, LPCSTR, LPSTR name, LONG_PTR out) {
    auto* ids = reinterpret_cast<std::vector<std::uintptr_t>*>(out);
    ids->push_back(reinterpret_cast<std::uintptr_t>(name));
    return TRUE;
}

BOOL CALLBACK collect_language(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR out) {
    reinterpret_cast<std::vector<WORD>*>(out)->push_back(language);
    return TRUE;
}

std::vector<WORD> languages(HMODULE module, LPCSTR type, std::uintptr_t id) {
    std::vector<WORD> found;
    EnumResourceLanguagesA(module, type, reinterpret_cast<LPCSTR>(id), collect_language,
                           reinterpret_cast<LONG_PTR>(&found));
    return found;
}

std::string version_string(const std::vector<char>& block, const char* key) {
    char* value = nullptr;
    UINT length = 0;
    std::string path = std::string("\\StringFileInfo\\040904B0\\") + key;
    if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr)
        return "<missing>";
    return std::string(value);
}

}  // namespace

void check_shipped_module(const std::string& name, std::initializer_list<ExpectedBitmap> bitmaps) {
    std::string path = bench::loader_path(module_path(name));
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr) << "cannot load " << path;

    EXPECT_EQ(nt_headers(module)->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_TRUE(nt_headers(module)->FileHeader.Characteristics & IMAGE_FILE_DLL);
    EXPECT_EQ(exported_names(module), (std::set<std::string>{"ImportTable", "Linkage"}));
    for (const std::string& dll : imported_dlls(module))
        EXPECT_TRUE(dll == "kernel32.dll" || dll == "msvcrt.dll" || dll == "user32.dll") << name << " imports " << dll;

    std::vector<std::uintptr_t> ids;
    EnumResourceNamesA(module, MAKEINTRESOURCEA(2) /* RT_BITMAP */, collect_name, reinterpret_cast<LONG_PTR>(&ids));
    std::vector<std::uintptr_t> expected_ids;
    for (const ExpectedBitmap& b : bitmaps) expected_ids.push_back(b.id);
    std::sort(ids.begin(), ids.end());
    std::sort(expected_ids.begin(), expected_ids.end());
    EXPECT_EQ(ids, expected_ids) << name << ": bitmap resources";

    for (const ExpectedBitmap& b : bitmaps) {
        SCOPED_TRACE(name + " bitmap " + std::to_string(b.id));
        EXPECT_EQ(languages(module, MAKEINTRESOURCEA(2), b.id), std::vector<WORD>{0x0409});
        HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(b.id), MAKEINTRESOURCEA(2));
        ASSERT_NE(info, nullptr);
        auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, info)));
        ASSERT_NE(header, nullptr);
        ASSERT_GE(SizeofResource(module, info), sizeof(BITMAPINFOHEADER));
        EXPECT_EQ(header->biWidth, b.width);
        EXPECT_EQ(header->biHeight < 0 ? -header->biHeight : header->biHeight, b.height);
        EXPECT_EQ(header->biBitCount, b.depth);
        EXPECT_EQ(header->biCompression, static_cast<DWORD>(BI_RGB));
    }

    // The version block.
    std::vector<std::uintptr_t> version_ids;
    EnumResourceNamesA(module, MAKEINTRESOURCEA(16) /* RT_VERSION */, collect_name,
                       reinterpret_cast<LONG_PTR>(&version_ids));
    ASSERT_EQ(version_ids.size(), 1u) << name << ": version resources";
    EXPECT_EQ(languages(module, MAKEINTRESOURCEA(16), version_ids[0]), std::vector<WORD>{0x0409});
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileOS, 0x10004u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04B0);
    EXPECT_EQ(version_string(block, "FileDescription"), "Panel Gauge");
    EXPECT_EQ(version_string(block, "FileVersion"), "1.0.0");
    EXPECT_EQ(version_string(block, "ProductVersion"), "1.0.0");

    FreeLibrary(module);
}

#else

void check_shipped_module(const std::string&, std::initializer_list<ExpectedBitmap>) {
    GTEST_SKIP() << "binary checks run against the .gau files in the Windows build";
}

#endif

}  // namespace test
