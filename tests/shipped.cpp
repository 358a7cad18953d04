/*
 * Gathers the bitmaps a module carries, the bitmaps its list names and the bitmaps its element
 * tree uses, so that tests can hold any two of them against each other. bitmaps_used and
 * carried_bitmap_ids each reduce one side to ids, and bitmap_mismatches turns the differences into
 * readable lines. Under Windows the carried ids come from the loaded module's resources, elsewhere
 * from the generated list and the files beside it. check_shipped_module goes further on Windows,
 * reading headers, exports, imports, resources and version block straight from the mapped binary.
 * Helpers that gather data throw on bad input, while the checks report through gtest.
 */
#include "shipped.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <type_traits>
#include <stdexcept>

#include "bmp.h"
#include "host/library.h"
#include "support.h"
#include "zanth_version.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace test {

namespace {

// Pads to at least four digits, so 0x2A reads 0x002A. The longest result, eight digits after the
// prefix, takes 11 bytes with its terminator and fits the buffer.
std::string hex(u32 id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(id));
    return text;
}

std::string bitmap_dir(const std::string& module) { return std::string(ZANTH_BITMAP_DIR "/") + module; }

#if defined(_WIN32)

std::string lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for a negative char other
    // than EOF.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A module handle is the address at which the loader mapped the image, so offsets stored in the
// headers can be added to it directly. This holds for a module loaded as an image, not for the raw
// bytes of its file.
const IMAGE_NT_HEADERS32* nt_headers(HMODULE module) {
    auto* base = reinterpret_cast<const std::uint8_t*>(module);
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    return reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
}

std::set<std::string> exported_names(HMODULE module) {
    auto* base = reinterpret_cast<const std::uint8_t*>(module);
    const IMAGE_DATA_DIRECTORY& dir = nt_headers(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::set<std::string> names;
    // A zero address means there is no export directory. Without this return the image's own first
    // bytes would be read as one.
    if (dir.VirtualAddress == 0) return names;
    auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    auto* name_rvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) names.insert(reinterpret_cast<const char*>(base + name_rvas[i]));
    // A function exported without a name is missing from the set returned, so the counts are
    // compared too: three functions with two names fail here.
    EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames) << "exports by ordinal only";
    return names;
}

std::set<std::string> imported_dlls(HMODULE module) {
    auto* base = reinterpret_cast<const std::uint8_t*>(module);
    const auto& dirs = nt_headers(module)->OptionalHeader.DataDirectory;
    // Delay-loaded DLLs stand in a directory of their own that the loop below never walks, so
    // there must be none for the result to be complete.
    EXPECT_EQ(dirs[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].VirtualAddress, 0u) << "delay-loaded imports";
    std::set<std::string> names;
    const IMAGE_DATA_DIRECTORY& dir = dirs[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0) return names;
    // The import table stores no count; a descriptor whose Name is zero ends it. Names are lowered
    // because their case varies with the linker, and callers compare them with lower-case
    // literals.
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name != 0; ++d)
        names.insert(lower(reinterpret_cast<const char*>(base + d->Name)));
    return names;
}

BOOL CALLBACK collect_name(HMODULE, LPCSTR, LPSTR name, LONG_PTR out) {
    auto* ids = reinterpret_cast<std::vector<std::uintptr_t>*>(out);
    // The name is kept as a plain word, since for a numbered resource the pointer is the number
    // itself and must not be read as text.
    ids->push_back(reinterpret_cast<std::uintptr_t>(name));
    return TRUE;
}

// Spelled out with the narrow macro so that the type stays LPCSTR whether or not UNICODE is
// defined.
const LPCSTR rt_bitmap = MAKEINTRESOURCEA(2);
const LPCSTR rt_version = MAKEINTRESOURCEA(16);

// Resource names of one type, as words: small integers for numbered ones.
std::vector<std::uintptr_t> resource_names(HMODULE module, LPCSTR type) {
    std::vector<std::uintptr_t> names;
    // The return value is not looked at: a module with no resource of this type simply yields an
    // empty vector, which the callers' comparisons then show.
    EnumResourceNamesA(module, type, collect_name, reinterpret_cast<LONG_PTR>(&names));
    return names;
}

BOOL CALLBACK collect_language(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR out) {
    reinterpret_cast<std::vector<WORD>*>(out)->push_back(language);
    return TRUE;
}

// Gives one entry for each language the resource exists in, so comparing with a vector of one
// language also catches a second copy in another.
std::vector<WORD> languages(HMODULE module, LPCSTR type, std::uintptr_t id) {
    std::vector<WORD> found;
    EnumResourceLanguagesA(module, type, reinterpret_cast<LPCSTR>(id), collect_language,
                           reinterpret_cast<LONG_PTR>(&found));
    return found;
}

// Looks the key up in the string table for language 0409 and code page 04B0, the pair
// check_shipped_module expects in the Translation entry. A key that is not there gives
// "<missing>", so the caller's comparison fails with a readable value.
std::string version_string(const std::vector<char>& block, const char* key) {
    char* value = nullptr;
    UINT length = 0;
    std::string path = std::string("\\StringFileInfo\\040904B0\\") + key;
    if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr)
        return "<missing>";
    // The value found points into the block, so it is copied out before returning.
    return std::string(value);
}
#endif

// A null result marks a type without a record: slider, or a number outside the enumeration.
// bitmaps_used relies on it to throw before it looks at the element any further.
const char* type_name(zanth::ElementType type) {
    switch (type) {
        case zanth::ElementType::static_image: return "static image";
        case zanth::ElementType::needle: return "needle";
        case zanth::ElementType::string: return "string";
        case zanth::ElementType::icon: return "icon";
        case zanth::ElementType::moving_image: return "moving image";
        case zanth::ElementType::sprite: return "sprite";
        case zanth::ElementType::slider: break;
    }
    return nullptr;
}

}  // namespace

std::vector<ExpectedBitmap> listed_bitmaps(const std::string& module) {
    std::string error;
    // The reader gives nothing on failure and explains itself in `error`; the module's name is put
    // in front so that the message tells whose list is at fault.
    auto bitmaps = art::read_bitmap_list(bench::loader_path(bitmap_dir(module)), error);
    if (!bitmaps) throw std::runtime_error(module + ": " + error);
    return *bitmaps;
}

// Walks the tree once and appends a row for each use, so a bitmap shared by two elements appears
// twice. Duplicates are left for bitmap_mismatches to fold.
std::vector<UsedBitmap> bitmaps_used(zanth::ElementHeader* root) {
    std::vector<UsedBitmap> used;
    std::size_t number = 0;
    bench::for_each_element(root, [&](zanth::ElementHeader* e) {
        // Counted for every element visited, before the switch, so that strings, which add no row,
        // still take a number and later elements keep theirs.
        const std::size_t element = number++;
        const u32 id = static_cast<u32>(e->bitmap_id);
        const auto use = [&](u32 bitmap, std::string role) { used.push_back({bitmap, element, std::move(role)}); };
        const char* type = type_name(e->type);
        if (type == nullptr)
            throw std::runtime_error("element " + std::to_string(element) + " has type " +
                                     std::to_string(static_cast<u32>(e->type)) + ", which has no record");
        switch (e->type) {
            case zanth::ElementType::icon: {
                const u32 count = reinterpret_cast<zanth::Icon*>(e)->image_count;
                // Checked before the loop, so a corrupt count cannot produce a long run of made-up
                // ids.
                if (count < 1 || count > 6)
                    throw std::runtime_error("element " + std::to_string(element) + " is an icon of " +
                                             std::to_string(count) + " images, not 1 to 6");
                // An icon of three images with id 0x10 uses 0x10, 0x13 and 0x16.
                for (u32 k = 0; k < count; ++k) use(id + 3 * k, "icon image " + std::to_string(k));
                break;
            }
            case zanth::ElementType::moving_image:
                use(id, "moving image strip");
                use(id + 3, "moving image window");
                break;
            case zanth::ElementType::sprite:
                use(id, "sprite texture");
                use(id + 3, "sprite mask");
                break;
            case zanth::ElementType::string:
                break;
            default:
                // Static images and needles arrive here; both use the one bitmap at their own id,
                // with the type's name as its role.
                use(id, type);
        }
    });
    return used;
}

std::set<u32> carried_bitmap_ids(const bench::Module& m) {
    std::set<u32> ids;
#if defined(_WIN32)
    for (std::uintptr_t name : resource_names(static_cast<HMODULE>(m.library->handle()), rt_bitmap)) {
        // The ids can only be compared as numbers, so a bitmap whose name is a string is an error
        // rather than something to skip.
        if (!IS_INTRESOURCE(name))
            throw std::runtime_error(m.name + " carries a bitmap named \"" + reinterpret_cast<const char*>(name) +
                                     "\" instead of numbered");
        ids.insert(static_cast<u32>(name));
    }
#else
    for (const ExpectedBitmap& b : listed_bitmaps(m.name)) {
        const std::string file = bitmap_dir(m.name) + "/" + art::bitmap_file_name(b.id);
        // Only the file's presence is tested, not its contents; being listed is not enough to
        // count as carried.
        if (!std::filesystem::exists(file))
            throw std::runtime_error(m.name + ": bitmap " + hex(b.id) + " is listed, but " + file + " is missing");
        ids.insert(b.id);
    }
#endif
    return ids;
}

std::vector<std::string> bitmap_mismatches(const std::string& module, const std::vector<UsedBitmap>& used,
                                           const std::set<u32>& carried) {
    std::vector<std::string> mismatches;
    std::set<u32> used_ids;
    for (const UsedBitmap& u : used) {
        // Each id is reported once, under the first element that uses it: if elements 2 and 5 both
        // use a bitmap that is not carried, the one line names element 2.
        if (!used_ids.insert(u.id).second) continue;
        if (!carried.count(u.id))
            mismatches.push_back(module + ": bitmap " + hex(u.id) + " (element " + std::to_string(u.element) + ", " +
                                 u.role + ") is not carried");
    }
    // Runs after the loop above because it needs used_ids complete; otherwise bitmaps used later
    // in the tree would be reported as unused.
    for (u32 id : carried)
        if (!used_ids.count(id)) mismatches.push_back(module + ": bitmap " + hex(id) + " is carried but no element uses it");
    return mismatches;
}

void expect_bitmaps(const std::string& module, std::initializer_list<ExpectedBitmap> described) {
    SCOPED_TRACE(module);
    Bench bench{{module.c_str()}};
    Module& m = bench[0];
    std::set<u32> described_ids;
    for (const ExpectedBitmap& b : described) described_ids.insert(b.id);
    // The sets are compared first because the loop below visits only described bitmaps and would
    // never notice an extra one.
    EXPECT_EQ(carried_bitmap_ids(m), described_ids);
    for (const ExpectedBitmap& b : described) {
        SCOPED_TRACE("bitmap " + hex(b.id));
        const art::DecodedBitmap* bitmap = m.bitmap(b.id);
        // A fatal failure leaves the function here, before the null pointer is read, so the
        // bitmaps described after this one go unchecked.
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->width, b.width);
        EXPECT_EQ(bitmap->height, b.height);
        EXPECT_EQ(bitmap->depth, b.depth);
    }
}

// The fixtures made to be refused by the loader, to carry no bitmap, or to
// show `bench check` one fault each (a cycle, a crash, a hang among them).
bool unfit_on_purpose(const std::string& name) {
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    return name.rfind("zanth_fixture_broken_", 0) == 0 || name == "zanth_fixture_bare" ||
           name.rfind("zanth_fixture_check_", 0) == 0;
}

std::vector<std::string> every_module_path() {
    std::vector<std::string> paths;
    for (const std::string dir : {ZANTH_MODULE_DIR, ZANTH_TEST_MODULE_DIR}) {
        std::error_code error;
        // With the error code passed in, a directory that cannot be opened gives an end iterator
        // instead of throwing, and the loop body does not run.
        for (const auto& entry : std::filesystem::directory_iterator(bench::loader_path(dir), error))
            if (entry.path().extension() == ZANTH_MODULE_SUFFIX && !unfit_on_purpose(entry.path().stem().string()))
                paths.push_back(dir + "/" + entry.path().filename().string());
    }
    // Directory order is unspecified, so the paths are sorted to give the same order on every run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

#if defined(_WIN32)

// Fatal checks return from the function at once and guard what is read after them; the others
// record a failure and go on, so that one run shows as many differences as it can.
void check_shipped_module(const std::string& name) {
    std::vector<ExpectedBitmap> bitmaps;
    try {
        bitmaps = listed_bitmaps(name);
    } catch (const std::exception& e) {
        FAIL() << e.what();
    }
    std::string path = bench::loader_path(module_path(name));
    // Owning the handle this way unloads the module on every exit, including the early returns of
    // the fatal checks below. The raw handle, and pointers into the image, are good only while
    // this lives.
    const std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)> loaded(LoadLibraryA(path.c_str()),
                                                                                        &FreeLibrary);
    ASSERT_NE(loaded, nullptr) << "cannot load " << path;
    HMODULE module = loaded.get();

    EXPECT_EQ(nt_headers(module)->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_TRUE(nt_headers(module)->FileHeader.Characteristics & IMAGE_FILE_DLL);
    EXPECT_EQ(exported_names(module), (std::set<std::string>{"ImportTable", "Linkage"}));
    for (const std::string& dll : imported_dlls(module))
        EXPECT_TRUE(dll == "kernel32.dll" || dll == "msvcrt.dll" || dll == "user32.dll") << name << " imports " << dll;

    std::vector<std::uintptr_t> ids = resource_names(module, rt_bitmap);
    std::vector<std::uintptr_t> expected_ids;
    for (const ExpectedBitmap& b : bitmaps) expected_ids.push_back(b.id);
    // Both sides are sorted since neither order matters, and kept as vectors rather than sets so
    // that an id listed twice still shows.
    std::sort(ids.begin(), ids.end());
    std::sort(expected_ids.begin(), expected_ids.end());
    EXPECT_EQ(ids, expected_ids) << name << ": bitmap resources";

    for (const ExpectedBitmap& b : bitmaps) {
        SCOPED_TRACE(name + " bitmap " + hex(b.id));
        EXPECT_EQ(languages(module, rt_bitmap, b.id), std::vector<WORD>{0x0409});
        HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(b.id), rt_bitmap);
        auto* data = info ? static_cast<const std::uint8_t*>(LockResource(LoadResource(module, info))) : nullptr;
        const DWORD size = info ? SizeofResource(module, info) : 0;
        // The size is checked before the header is read, and a bitmap that fails is passed over so
        // that the rest are still compared.
        if (data == nullptr || size < sizeof(BITMAPINFOHEADER)) {
            ADD_FAILURE() << "no bitmap resource";
            continue;
        }
        auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(data);
        EXPECT_EQ(header->biWidth, b.width);
        // A bitmap stored top-down has a negative height, so -64 counts as 64 here.
        EXPECT_EQ(header->biHeight < 0 ? -header->biHeight : header->biHeight, b.height);
        EXPECT_EQ(header->biBitCount, b.depth);
        EXPECT_EQ(header->biCompression, static_cast<DWORD>(BI_RGB));
        // The file as the generator wrote it, less its 14-byte file header:
        // a resource compile that missed a redrawn bitmap shows here.
        const std::string file = bitmap_dir(name) + "/" + art::bitmap_file_name(b.id);
        const auto written = art::read_file(bench::loader_path(file));
        ASSERT_TRUE(written && written->size() > 14) << "cannot read " << file;
        // The form of std::equal with four iterators compares lengths as well, so a resource of
        // 1000 bytes matches only a file of 1014. A shortened or padded resource fails too.
        EXPECT_TRUE(std::equal(data, data + size, written->begin() + 14, written->end()))
            << "the resource is not " << file;
    }

    // The version block.
    std::vector<std::uintptr_t> version_ids = resource_names(module, rt_version);
    // Fatal because version_ids[0] is read next.
    ASSERT_EQ(version_ids.size(), 1u) << name << ": version resources";
    EXPECT_EQ(languages(module, rt_version, version_ids[0]), std::vector<WORD>{0x0409});
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    // The pointers that VerQueryValueA hands out below lead into this block, so it must outlive
    // their use.
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // The major number is in the high word and the minor in the low, so 0x00010000 with a zero low
    // part is version 1.0.0.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileOS, 0x10004u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    // Four bytes are exactly one pair of 16-bit words, language then code page. Checking this
    // first keeps the two reads below within the value and rules out a second translation.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04B0);
    EXPECT_EQ(version_string(block, "FileDescription"), "Panel Gauge");
    EXPECT_EQ(version_string(block, "FileVersion"), "1.0.0");
    EXPECT_EQ(version_string(block, "ProductVersion"), "1.0.0");
    // The release it comes from, which the fixed versions above cannot say.
    EXPECT_EQ(version_string(block, "ProductName"), ZANTH_PRODUCT_NAME);
}

#else

void check_shipped_module(const std::string&) {
    GTEST_SKIP() << "binary checks run against the .gau files in the Windows build";
}

#endif

}  // namespace test
