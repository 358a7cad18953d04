// What a shipped module is made of, read from its file and from the objects
// it links: its size less its resources within its budget, nothing of the C
// runtime's start-up, no import that its own code does not call, and no
// time stamp (file header, resource directories) that would make two builds
// of one commit differ, with a checksum true to its bytes. The Windows build
// only: the objects and the .gau are the cross toolchain's.
//
// Budgets (the README lists them with the sizes measured):
// - the placard sticker: at most 5,120 bytes less its resources;
// - every module: at most 4 KiB above its own code and tables, that is the
//   code and initialised data of the objects built from our sources (the
//   gauge's and the frame's), before the file's section alignment.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "check/pe_file.h"
#include "host/library.h"
#include "support.h"

namespace {

using namespace test;

constexpr std::size_t sticker_budget = 5120;
constexpr std::size_t above_own_budget = 4096;

using Bytes = std::vector<std::uint8_t>;

Bytes read_bytes(const std::string& path) {
    std::ifstream in(bench::loader_path(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

template <class T>
T at(const Bytes& bytes, std::size_t offset, const std::string& what) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) throw std::runtime_error(what + ": cut short");
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

std::string text_at(const Bytes& bytes, std::size_t offset) {
    std::string text;
    while (offset < bytes.size() && bytes[offset] != 0) text += static_cast<char>(bytes[offset++]);
    return text;
}

// A linked module: its file size, sections and imported functions
// ("msvcrt.dll!memcpy"), and the header fields that a build could fill
// from the clock, read as `bench check` reads it.
using ModuleFile = bench::check::PeFile;

ModuleFile read_module(const std::string& path) { return bench::check::read_pe_file(path); }

// A compiled object: what it puts in the module, and the functions it calls
// that it does not define.
struct ObjectFile {
    std::size_t code_and_tables = 0;     // code and initialised data
    std::vector<std::string> sections;   // every section's name
    std::set<std::string> calls;         // undefined external names, undecorated: "memcpy"
};

// "_memcpy", "__imp__memcpy" and "_Sleep@4" all call "memcpy" / "Sleep".
std::string undecorated(std::string name) {
    if (name.rfind("__imp_", 0) == 0) name.erase(0, 6);
    if (!name.empty() && name[0] == '_') name.erase(0, 1);
    if (const auto at_sign = name.rfind('@'); at_sign != std::string::npos && at_sign > 0) name.erase(at_sign);
    return name;
}

ObjectFile read_object(const std::string& path) {
    const Bytes bytes = read_bytes(path);
    const auto header = at<IMAGE_FILE_HEADER>(bytes, 0, path);
    if (header.Machine != IMAGE_FILE_MACHINE_I386) throw std::runtime_error(path + ": not an i386 object");
    const std::size_t strings = header.PointerToSymbolTable + std::size_t{header.NumberOfSymbols} * IMAGE_SIZEOF_SYMBOL;
    const auto name_of = [&](const BYTE* short_name) {
        char name[9] = {};
        std::memcpy(name, short_name, 8);
        if (name[0] == '/') return text_at(bytes, strings + std::strtoul(name + 1, nullptr, 10));
        return std::string(name);
    };
    ObjectFile object;
    const std::size_t table = sizeof(IMAGE_FILE_HEADER) + header.SizeOfOptionalHeader;
    for (unsigned i = 0; i < header.NumberOfSections; ++i) {
        const auto s = at<IMAGE_SECTION_HEADER>(bytes, table + i * sizeof(IMAGE_SECTION_HEADER), path);
        object.sections.push_back(name_of(s.Name));
        const bool contents = (s.Characteristics & (IMAGE_SCN_CNT_CODE | IMAGE_SCN_CNT_INITIALIZED_DATA)) != 0;
        const bool linked = (s.Characteristics & (IMAGE_SCN_LNK_REMOVE | IMAGE_SCN_LNK_INFO | IMAGE_SCN_MEM_DISCARDABLE)) == 0;
        if (contents && linked) object.code_and_tables += s.SizeOfRawData;
    }
    for (std::size_t i = 0; i < header.NumberOfSymbols; ++i) {
        const std::size_t offset = header.PointerToSymbolTable + i * IMAGE_SIZEOF_SYMBOL;
        const auto symbol = at<IMAGE_SYMBOL>(bytes, offset, path);
        if (symbol.SectionNumber == IMAGE_SYM_UNDEFINED && symbol.StorageClass == IMAGE_SYM_CLASS_EXTERNAL &&
            symbol.Value == 0) {
            const std::string name = symbol.N.Name.Short != 0 ? name_of(symbol.N.ShortName)
                                                              : text_at(bytes, strings + symbol.N.Name.Long);
            object.calls.insert(undecorated(name));
        }
        i += symbol.NumberOfAuxSymbols;
    }
    return object;
}

std::vector<ObjectFile> objects_of(const std::string& module) {
    const std::string list = ZANTH_MODULE_OBJECT_LISTS "/" + module + ".txt";
    std::ifstream in(bench::loader_path(list));
    if (!in) throw std::runtime_error("cannot read " + list);
    std::vector<ObjectFile> objects;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) objects.push_back(read_object(line));
    if (objects.empty()) throw std::runtime_error(list + " lists no object");
    return objects;
}

// Sections of the C runtime's start-up: its initialiser tables and thread
// storage, or constructors that only it would run.
bool start_up_section(const std::string& name) {
    for (const char* prefix : {".CRT", ".tls", ".ctors", ".dtors", ".init_array", ".fini_array"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

std::vector<std::string> start_up_sections(const ModuleFile& file) {
    std::vector<std::string> found;
    for (const bench::check::PeSection& s : file.sections)
        if (start_up_section(s.name)) found.push_back(s.name);
    return found;
}

std::vector<std::string> shipped_modules() {
    std::vector<std::string> names;
    for (const std::string& path : every_module_path())
        if (path.rfind(ZANTH_MODULE_DIR "/", 0) == 0) names.push_back(bench::module_name_of(path));
    return names;
}

class ShippedModule : public ::testing::TestWithParam<std::string> {
protected:
    std::string name() const { return GetParam(); }
    ModuleFile file() const { return read_module(module_path(name())); }
};

TEST_P(ShippedModule, SizeLessResourcesWithinItsBudget) {
    const ModuleFile module = file();
    std::size_t own = 0;
    for (const ObjectFile& o : objects_of(name())) own += o.code_and_tables;
    const std::size_t size = module.file_size - module.raw_size_of(".rsrc");
    // The sticker has a budget of its own besides; the line gives the one in force.
    const std::size_t budget = name() == "zanth_sticker" ? std::min(sticker_budget, own + above_own_budget)
                                                         : own + above_own_budget;
    std::printf("%s: %zu bytes less resources; own code and tables %zu; budget %zu\n", name().c_str(), size, own,
                budget);
    EXPECT_LE(size, own + above_own_budget) << name() << ": more than 4 KiB above its own code and tables";
    if (name() == "zanth_sticker") {
        EXPECT_LE(size, sticker_budget);
    }
}

TEST_P(ShippedModule, CarriesNothingOfTheRuntimesStartUp) {
    EXPECT_EQ(start_up_sections(file()), std::vector<std::string>{});
    for (const ObjectFile& o : objects_of(name()))
        for (const std::string& section : o.sections)
            EXPECT_FALSE(start_up_section(section)) << name() << " has " << section
                                                     << ": a constructor that no start-up code runs";
}

TEST_P(ShippedModule, ImportsOnlyWhatItsOwnCodeCalls) {
    std::set<std::string> calls;
    for (const ObjectFile& o : objects_of(name())) calls.insert(o.calls.begin(), o.calls.end());
    for (const std::string& import : file().imports)
        EXPECT_TRUE(calls.count(import.substr(import.find('!') + 1)) != 0)
            << name() << " imports " << import << ", which none of its objects calls";
}

// Nothing from the clock: the file header's and every resource directory's
// time stamps are 0, so that two builds of one commit give the same bytes;
// the checksum, which the stamps would change, is the file's own.
TEST_P(ShippedModule, CarriesNoTimeStampAndATrueChecksum) {
    const ModuleFile module = file();
    EXPECT_EQ(module.time_stamp, 0u) << name() << ": file header time stamp";
    EXPECT_EQ(module.checksum, module.true_checksum) << name() << ": checksum";
    ASSERT_FALSE(module.resource_stamps.empty()) << name() << ": no resources";
    EXPECT_EQ(module.resource_stamps, std::vector<std::uint32_t>(module.resource_stamps.size(), 0u))
        << name() << ": resource directory time stamps";
}

INSTANTIATE_TEST_SUITE_P(Modules, ShippedModule, ::testing::ValuesIn(shipped_modules()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The checks see what a module linked the usual way carries: the fixture
// without bitmaps links the C runtime's start-up, and its imports.
TEST(ModuleMakeup, ShowsTheRuntimesStartUpInAModuleLinkedWithIt) {
    const ModuleFile usual = read_module(fixture_path("zanth_fixture_bare"));
    EXPECT_FALSE(start_up_sections(usual).empty());
    EXPECT_GE(usual.imports.size(), 10u);
    EXPECT_TRUE(usual.imports.count("msvcrt.dll!_initterm") != 0);
    // Linked the usual way, it carries the clock's time stamp; its checksum
    // reads as the linker computed it.
    EXPECT_NE(usual.time_stamp, 0u);
    EXPECT_EQ(usual.checksum, usual.true_checksum);
}

TEST(ModuleMakeup, FindsEveryShippedModule) {
    EXPECT_FALSE(shipped_modules().empty());
    const auto names = shipped_modules();
    EXPECT_NE(std::find(names.begin(), names.end(), "zanth_sticker"), names.end());
}

TEST(ModuleMakeup, ReadsCallsUndecorated) {
    const struct {
        const char* symbol;
        const char* call;
    } cases[] = {{"_memcpy", "memcpy"}, {"__imp__memcpy", "memcpy"}, {"_Sleep@4", "Sleep"}, {"___udivdi3", "__udivdi3"}};
    for (const auto& c : cases) EXPECT_EQ(undecorated(c.symbol), c.call) << c.symbol;
}

}  // namespace
