// Every module carries exactly the bitmaps its records use: the ids are
// derived from the element tree and compared with what the module carries
// (natively, what its generator wrote; under Windows, the .gau's resources).
// The modules are found when the suite runs, so a new gauge is covered by
// being built.
#include <algorithm>
#include <tuple>

#include "host/library.h"
#include "support.h"

namespace {

using namespace test;

// ---- Deriving the ids from records ----------------------------------------

// A small tree of every element type; only what the derivation reads is set.
ElementHeader header(ElementType type, s32 bitmap, ElementHeader** children = nullptr) {
    // Fields not named here are zero, and an element given no list has a null `children`.
    return {.type = type, .bitmap_id = bitmap, .children = children};
}

StaticImage plain_child = {.header = header(ElementType::static_image, 0x1900)};
Needle needle = {.header = header(ElementType::needle, 0x1100)};
Icon three_images = {.header = header(ElementType::icon, 0x1200), .image_count = 3};
Icon one_image = {.header = header(ElementType::icon, 0x1300), .image_count = 1};
MovingImage strip = {.header = header(ElementType::moving_image, 0x1400)};
Sprite card = {.header = header(ElementType::sprite, 0x1500)};
StringElement readout = {.header = header(ElementType::string, -1)};
// A list of children ends with a null pointer; without it a walk would run past the array.
ElementHeader* needle_children[] = {&plain_child.header, nullptr};
Needle needle_with_child = {.header = header(ElementType::needle, 0x1100, needle_children)};
// The order here is the drawing order and gives the elements their numbers: the root is 0, these
// are 1 to 7, and the child of the last needle is 8.
ElementHeader* root_children[] = {&needle.header, &three_images.header, &one_image.header, &strip.header,
                                  &card.header,   &readout.header,      &needle_with_child.header, nullptr};
StaticImage root = {.header = header(ElementType::static_image, 0x1000, root_children)};

TEST(ModuleBitmaps, UsedByEachTypeOfElementInDrawingOrder) {
    using Row = std::tuple<u32, std::size_t, std::string>;
    // The images of an icon have ids 3 apart: 0x1200 with three images gives 0x1200, 0x1203 and
    // 0x1206. A moving image and a sprite each use a second bitmap at their id plus 3. An id used
    // by two elements is listed for both, as 0x1100 is for elements 1 and 7.
    const std::vector<Row> expected = {
        {0x1000, 0, "static image"},
        {0x1100, 1, "needle"},
        {0x1200, 2, "icon image 0"},
        {0x1203, 2, "icon image 1"},
        {0x1206, 2, "icon image 2"},
        {0x1300, 3, "icon image 0"},
        {0x1400, 4, "moving image strip"},
        {0x1403, 4, "moving image window"},
        {0x1500, 5, "sprite texture"},
        {0x1503, 5, "sprite mask"},
        // 6: the string uses none
        {0x1100, 7, "needle"},
        {0x1900, 8, "static image"},
    };
    std::vector<Row> used;
    for (const UsedBitmap& u : bitmaps_used(&root.header)) used.emplace_back(u.id, u.element, u.role);
    EXPECT_EQ(used, expected);
}

TEST(ModuleBitmaps, ElementsWithoutABitmapRuleAreRefused) {
    struct Case {
        const char* what;
        ElementHeader* element;
    };
    // The type in the header decides how an element is read, so a StaticImage can stand for types
    // that have no rule.
    static StaticImage slider = {.header = header(ElementType::slider, 0x1000)};
    static StaticImage unknown = {.header = header(static_cast<ElementType>(9), 0x1000)};
    static Icon no_images = {.header = header(ElementType::icon, 0x1000), .image_count = 0};
    // Together with the icon of no images this tests both sides of the permitted count: 0 is too
    // few and 7 too many.
    static Icon seven_images = {.header = header(ElementType::icon, 0x1000), .image_count = 7};
    const Case cases[] = {
        {"a slider", &slider.header},
        {"an unknown type", &unknown.header},
        {"an icon of no images", &no_images.header},
        {"an icon of seven images", &seven_images.header},
    };
    for (const Case& c : cases) EXPECT_THROW(bitmaps_used(c.element), std::runtime_error) << c.what;
}

TEST(ModuleBitmaps, MismatchesNameTheModuleAndTheId) {
    // 0x1100 is used twice on purpose. When it is not carried, the last case below expects one
    // message, naming the first element that uses it, and not one for each use.
    const std::vector<UsedBitmap> used = {
        {0x1000, 0, "static image"}, {0x1100, 1, "needle"}, {0x1100, 2, "needle"}, {0x1203, 3, "moving image window"}};
    struct Case {
        const char* what;
        std::set<u32> carried;
        std::vector<std::string> mismatches;
    };
    // Bitmaps that are not carried are reported before those that no element uses.
    const Case cases[] = {
        {"the same", {0x1000, 0x1100, 0x1203}, {}},
        {"one missing", {0x1000, 0x1100}, {"zanth_x: bitmap 0x1203 (element 3, moving image window) is not carried"}},
        {"one extra",
         {0x1000, 0x1100, 0x1203, 0x1900},
         {"zanth_x: bitmap 0x1900 is carried but no element uses it"}},
        {"both",
         {0x1000, 0x1203, 0x2000},
         {"zanth_x: bitmap 0x1100 (element 1, needle) is not carried",
          "zanth_x: bitmap 0x2000 is carried but no element uses it"}},
    };
    for (const Case& c : cases) EXPECT_EQ(bitmap_mismatches("zanth_x", used, c.carried), c.mismatches) << c.what;
}

// ---- Every module ---------------------------------------------------------

std::string name_of(const std::string& path) { return bench::module_name_of(path); }

TEST(ModuleBitmaps, FindsTheModulesAndTheFixtures) {
    std::vector<std::string> names;
    for (const std::string& path : every_module_path()) names.push_back(name_of(path));
    for (const char* fixture : {"zanth_fixture_all_types", "zanth_fixture_lit"})
        EXPECT_NE(std::find(names.begin(), names.end(), fixture), names.end()) << fixture;
    // rfind with position 0 tests whether the name starts with the prefix. At least one module
    // must not be a fixture, or the suite below could pass without having looked at a real gauge.
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& n) {
        return n.rfind("zanth_fixture", 0) != 0;
    })) << "no module in " ZANTH_MODULE_DIR;
}

class EveryModule : public ::testing::TestWithParam<std::string> {};

// Each module gets a host of its own, so nothing loaded for one can affect another. `m` is a
// reference to what the host loaded, so the host has to stay alive while it is used. ADD_FAILURE
// does not stop the test, so one run reports all the mismatches of a module.
TEST_P(EveryModule, CarriesExactlyTheBitmapsItsRecordsUse) {
    Host host;
    Module& m = host.load(GetParam());
    for (const std::string& mismatch : bitmap_mismatches(m.name, bitmaps_used(m.root()), carried_bitmap_ids(m)))
        ADD_FAILURE() << mismatch;
}

// The paths are collected while the program registers its tests, so a module has to be built
// before the suite starts. Each test is named after its module; the names must differ and hold
// only letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Modules, EveryModule, ::testing::ValuesIn(every_module_path()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return name_of(info.param); });

}  // namespace
