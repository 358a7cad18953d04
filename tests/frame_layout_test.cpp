// The records as the 32-bit host sees them: read at raw byte offsets from the
// loaded module, not through our own record types.
#include <cstring>

#include "fixtures/all_types/all_types.h"
#include "support.h"

namespace {

using namespace test;

// Copies the bytes out instead of casting the pointer, because some f64 fields sit at offsets such
// as 92 and 100 that are not multiples of eight.
template <class T>
T at(const void* base, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const char*>(base) + offset, sizeof value);
    return value;
}

// Reads a pointer as the 4-byte word the host sees and widens it, which gives a usable address
// only in a 32-bit build.
const void* pointer_at(const void* base, std::size_t offset) {
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(at<u32>(base, offset)));
}

// Skipping in SetUp keeps the test bodies from running at all, so they may follow raw pointers
// without checking the pointer size again.
struct RawLayout : ::testing::Test {
    void SetUp() override {
        if (sizeof(void*) != 4) GTEST_SKIP() << "the host's byte layout exists where pointers are 4 bytes";
    }
};

// Looks at the module as loaded and never starts the host, which is why the image handle at the
// end must still be null.
TEST_F(RawLayout, LinkageImportTableAndGaugeHeader) {
    Bench bench{{"zanth_sticker"}};
    Module& m = bench[0];
    const void* linkage = m.linkage;
    EXPECT_EQ(at<u32>(linkage, 0), 0x13u);
    EXPECT_NE(pointer_at(linkage, 4), nullptr);
    EXPECT_NE(pointer_at(linkage, 8), nullptr);
    for (std::size_t reserved : {12u, 16u, 20u}) EXPECT_EQ(at<u32>(linkage, reserved), 0u);
    // The gauge headers form a null-terminated pointer list from offset 24, so with one gauge the
    // next word, at 28, is null.
    const void* header = pointer_at(linkage, 24);
    EXPECT_EQ(pointer_at(linkage, 28), nullptr) << "one gauge, then the terminator";

    // The host filled entry 1 with its table before any routine ran.
    const void* imports = m.import_table;
    EXPECT_EQ(at<u32>(imports, 0), 0x0Fu);
    EXPECT_NE(pointer_at(imports, 4), nullptr);
    EXPECT_EQ(at<u32>(imports, 8), 0u);
    EXPECT_EQ(at<u32>(imports, 12), 0u);

    EXPECT_EQ(at<u32>(header, 0), 610u);
    EXPECT_STREQ(static_cast<const char*>(pointer_at(header, 4)), "zanth_sticker");
    // Seven consecutive routine pointers, at 12, 16 and so on up to 36.
    for (std::size_t routine = 12; routine <= 36; routine += 4) EXPECT_NE(pointer_at(header, routine), nullptr);
    EXPECT_EQ(at<u32>(header, 40), 0u);
    EXPECT_EQ(at<u32>(header, 44), 40u);
    // Ten words, from 48 to 84, have to be zero.
    for (std::size_t word = 48; word < 88; word += 4) EXPECT_EQ(at<u32>(header, word), 0u);

    // The root pointer points at a variable holding the background.
    const void* root_variable = pointer_at(header, 8);
    // Two steps are needed: the header gives the address of a variable, and that variable gives
    // the root element.
    const void* root = pointer_at(root_variable, 0);
    EXPECT_EQ(root, m.root());
    EXPECT_EQ(at<u32>(root, 0), 0u) << "static image";
    EXPECT_EQ(at<s32>(root, 4), 0x1000);
    EXPECT_EQ(at<s32>(root, 8), 0);
    EXPECT_EQ(at<s32>(root, 12), 0);
    EXPECT_EQ(pointer_at(root, 32), header) << "owning gauge";
    EXPECT_EQ(at<u32>(root, 48), 0x1u);
    EXPECT_EQ(pointer_at(root, 60), nullptr) << "image handle before install";
}

TEST_F(RawLayout, ElementsChildListAndMouseRecords) {
    Bench bench{{"zanth_sticker"}};
    Module& m = bench[0];
    const void* root = m.root();
    // The child list is an array of pointers ended by null: two decals, then the null at offset 8.
    const void* children = pointer_at(root, 40);
    const void* decals[] = {pointer_at(children, 0), pointer_at(children, 4)};
    EXPECT_EQ(pointer_at(children, 8), nullptr);
    // In child list order, so swapping the two decals in the gauge fails here.
    const s32 bitmaps[] = {0x1100, 0x1103};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(at<u32>(decals[i], 0), 4u) << "icon";
        EXPECT_EQ(at<s32>(decals[i], 4), bitmaps[i]);
        EXPECT_EQ(at<u32>(decals[i], 48), 0x3u);
        // Offset 40 is where the root keeps its child list; the decals are leaves and hold null
        // there.
        EXPECT_EQ(pointer_at(decals[i], 40), nullptr);
        EXPECT_EQ(pointer_at(decals[i], 44), nullptr);
        EXPECT_EQ(at<u32>(decals[i], 60), 0u) << "source token";
        EXPECT_EQ(pointer_at(decals[i], 88), nullptr) << "callback";
        EXPECT_EQ(at<u32>(decals[i], 112), 1u) << "image count";
    }

    // The checks above need only a loaded module. The image handle and the mouse list are looked
    // at after the start.
    bench.host.start();
    EXPECT_NE(pointer_at(root, 60), nullptr) << "image handle after install";
    const void* list = mouse_list(bench.host, m);
    // An assertion, not an expectation, since the raw reads that follow would go through a null
    // pointer.
    ASSERT_NE(list, nullptr);
    // Mouse records are 44 bytes each, so the four records begin at 0, 44, 88 and 132, and the
    // last one has a zero kind.
    const void* child = static_cast<const char*>(list) + 44;
    EXPECT_EQ(at<u32>(list, 0), 1u);
    EXPECT_EQ(at<s32>(list, 20), -1);
    EXPECT_EQ(at<u32>(child, 0), 2u);
    // The click box takes four words, x, y, width and height: here (1, 1), 97 by 56.
    EXPECT_EQ(at<s32>(child, 4), 1);
    EXPECT_EQ(at<s32>(child, 8), 1);
    EXPECT_EQ(at<s32>(child, 12), 97);
    EXPECT_EQ(at<s32>(child, 16), 56);
    EXPECT_EQ(at<s32>(child, 20), 5);
    EXPECT_EQ(at<u32>(child, 28), 0x20000000u);
    EXPECT_EQ(at<u32>(child, 32), 0u);
    EXPECT_NE(pointer_at(child, 36), nullptr);
    EXPECT_EQ(at<u32>(static_cast<const char*>(list) + 88, 0), 3u);
    EXPECT_EQ(at<u32>(static_cast<const char*>(list) + 132, 0), 0u);
}

// Every element type, at the offsets the 32-bit host reads, with values the
// bench wrote through the same offsets.
TEST_F(RawLayout, NeedleStringMovingImageAndSprite) {
    using namespace all_types;
    Bench bench{{"zanth_fixture_all_types"}};
    Host& host = bench.host;
    // Three different values, so a field read at another token's offset cannot match by chance.
    host.set(token_wrap, 15.0);
    host.set(token_reversed_y, 12.5);
    host.set(token_sprite_rotation, 33.0);
    host.start();
    // The frame comes after the start so that the host has refreshed the source values checked
    // below.
    host.frame();
    auto elements = elements_of(bench[0]);
    // The indices follow the order of elements in the fixture, so an element inserted there shifts
    // them. at() throws if the list is too short.
    const void* needle = elements.at(1);
    const void* reversed = elements.at(6);
    const void* sprite = elements.at(7);
    const void* icon = elements.at(8);
    const void* string = elements.at(19);

    EXPECT_EQ(at<u32>(needle, 0), 1u);
    EXPECT_EQ(at<s32>(needle, 4), bitmap_needle);
    EXPECT_EQ(at<s32>(needle, 8), wrap_pivot.x);
    EXPECT_EQ(at<s32>(needle, 24), needle_pivot.x);
    EXPECT_EQ(at<s32>(needle, 28), needle_pivot.y);
    EXPECT_EQ(at<u32>(needle, 60), token_wrap);
    EXPECT_EQ(at<f64>(needle, 72), 15.0) << "the source variable's value, refreshed by the host";
    EXPECT_EQ(at<s32>(needle, 104), needle_tip_point.x);
    EXPECT_EQ(at<s32>(needle, 108), needle_tip_point.y);
    // The table lies outside the element, which holds its address at 112 and its row count at 116.
    const void* table = pointer_at(needle, 112);
    EXPECT_EQ(at<u32>(needle, 116), 4u);
    EXPECT_EQ(at<s32>(needle, 120), 0);
    for (int i = 0; i < 4; ++i) {
        // A row is 24 bytes, with x at 0, y at 4 and the value at 8, so row 2 begins at byte 48.
        const char* entry = static_cast<const char*>(table) + 24 * i;
        // The stored points are absolute: the pivot plus the offset given in the fixture's row.
        EXPECT_EQ(at<s32>(entry, 0), wrap_pivot.x + wrap_rows[i].offset.x);
        EXPECT_EQ(at<s32>(entry, 4), wrap_pivot.y + wrap_rows[i].offset.y);
        EXPECT_EQ(at<f64>(entry, 8), wrap_rows[i].value);
    }

    EXPECT_EQ(at<u32>(reversed, 0), 5u);
    EXPECT_EQ(at<f64>(reversed, 92), 5.0);
    EXPECT_EQ(at<f64>(reversed, 100), 5.0);
    EXPECT_EQ(at<u32>(reversed, 112), token_reversed_y);
    EXPECT_EQ(at<f64>(reversed, 124), 12.5);
    // The y range runs backwards, from 20 down to 0, and must be stored in that order, not sorted.
    EXPECT_EQ(at<f64>(reversed, 144), 20.0) << "y range start";
    EXPECT_EQ(at<f64>(reversed, 152), 0.0);

    EXPECT_EQ(at<u32>(sprite, 0), 6u);
    EXPECT_EQ(at<s32>(sprite, 24), sprite_pivot.x);
    // The rotation has its own token at 140 and that token's value at 152, twelve bytes on, the
    // same spacing as 60 and 72 in the needle.
    EXPECT_EQ(at<u32>(sprite, 140), token_sprite_rotation);
    EXPECT_EQ(at<f64>(sprite, 152), 33.0);
    EXPECT_EQ(at<f64>(sprite, 172), 1.0);
    EXPECT_EQ(at<f32>(sprite, 180), sprite_texture_scale);
    EXPECT_EQ(at<s32>(sprite, 188), 165);
    EXPECT_EQ(at<s32>(sprite, 192), 55);

    EXPECT_EQ(at<u32>(icon, 112), 3u) << "image count";

    EXPECT_EQ(at<u32>(string, 0), 2u);
    EXPECT_EQ(at<s32>(string, 4), -1);
    const char* text = static_cast<const char*>(pointer_at(string, 184));
    // Has to hold before the text is relied on; the pointer is filled at install, so it depends on
    // the start above.
    ASSERT_NE(text, nullptr) << "the text buffer the host gave at install";
    EXPECT_EQ(at<s32>(string, 192), string_box.width);
    EXPECT_EQ(at<s32>(string, 196), string_box.height);
    EXPECT_EQ(at<u32>(string, 212), string_paper);
    EXPECT_EQ(at<u32>(string, 216), 0x5C5C5Cu);
    // The font name is stored inside the record itself, not behind a pointer, so it is compared in
    // place at offset 248.
    EXPECT_STREQ(static_cast<const char*>(string) + 248, "Arial Bold");
    EXPECT_EQ(at<u32>(string, 288), 0x25u);
    EXPECT_EQ(at<u32>(string, 292), 4u);
}

}  // namespace
