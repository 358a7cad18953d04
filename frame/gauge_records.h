// The binary records a gauge module shares with the panel host.
//
// The host is a 32-bit Windows program: every pointer field is 32 bits wide,
// records are packed to 4-byte boundaries (a double may start at any multiple
// of 4) and integers are little-endian. The static_asserts at the end of this
// file pin every size and named offset whenever pointers are 4 bytes; the
// native build uses the same types with 8-byte pointers, so its records are
// larger and only the bench reads them.
//
// Field comments say who writes a field:
//   [authored]  fixed in the module's data;
//   [host]      zero in the module, written by the host after loading;
//   [gauge]     written by the gauge's own code at run time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "call.h"

namespace zanth {

using u32 = std::uint32_t;
using s32 = std::int32_t;
using f32 = float;
using f64 = double;

struct Point {
    s32 x;
    s32 y;
};

struct Size {
    s32 width;
    s32 height;
};

// Bit 30 of an element's image flags: set, the host does not draw the element
// (its children are still drawn). Never set in authored data.
inline constexpr u32 hidden_bit = 0x40000000u;

// Authored image flag bits, passed to the host unchanged.
inline constexpr u32 flag_black_transparent = 0x1u;  // bit 0
inline constexpr u32 flag_redraw = 0x2u;             // bit 1
inline constexpr u32 flag_bright = 0x4u;             // bit 2: lit artwork

enum class ElementType : u32 {
    static_image = 0,
    needle = 1,
    string = 2,
    slider = 3,  // reserved; no record defined
    icon = 4,
    moving_image = 5,
    sprite = 6,
};

struct GaugeHeader;
struct ElementHeader;
struct ModuleVar;
struct MouseRect;
struct FailureRecord;

// Shapes of the functions the host calls.
using GaugeRoutine = void(ZANTH_CALL*)();
using GaugeRoutineArg = void(ZANTH_CALL*)(u32 arg);  // install, generate
using ModuleRoutine = void(ZANTH_CALL*)();
using ElementCallback = f64(ZANTH_CALL*)(ModuleVar* var);
using StringCallback = f64(ZANTH_CALL*)(f64 value);
using MouseFunction = u32(ZANTH_CALL*)(u32 arg1, u32 arg2);

// The host's records are packed to 4 bytes (a double may sit at offset 12).
// With 8-byte pointers there is no host layout to match, and packing would
// leave pointers misaligned, so the native build keeps natural alignment.
#if UINTPTR_MAX == 0xFFFFFFFFu
#pragma pack(push, 4)
#endif

// Exported as `Linkage`: the host finds the module's only gauge through it.
struct LinkageRecord {
    u32 module_id;                 // [authored] 0x13
    ModuleRoutine module_init;     // [authored]
    ModuleRoutine module_deinit;   // [authored]
    u32 reserved[3];               // [authored] 0
    GaugeHeader* gauges[2];        // [authored] the gauge header, then NULL
};

struct ImportEntry {
    u32 import_id;                 // [authored] 0x0F, 0 in the terminator
    void* table;                   // [host] the service table
};

// Exported as `ImportTable`: entry 1 receives the host's service table.
struct ImportTableRecord {
    ImportEntry entries[2];
};

struct GaugeHeader {
    u32 version;                   // [authored] 610
    const char* name;              // [authored] gauge name
    ElementHeader** root;          // [authored] the root pointer variable
    GaugeRoutine query;            // [authored]
    GaugeRoutineArg install;       // [authored] argument: resource handle
    GaugeRoutine initialize;       // [authored]
    GaugeRoutine update;           // [authored]
    GaugeRoutineArg generate;      // [authored] argument: phase
    GaugeRoutine draw;             // [authored]
    GaugeRoutine kill;             // [authored]
    u32 spare;                     // [authored] 0
    u32 size_value;                // [authored] nominal width
    u32 host_words[10];            // [host]
};

// A link between the gauge and one simulator value.
struct ModuleVar {
    u32 token;                     // [authored] simulator variable id; 0 = none
    void* pointer;                 // [host] storage of a variable bound by name, or NULL
    u32 type;                      // [host]
    f64 value;                     // [host] refreshed value; a callback may overwrite it
    f64 previous;                  // [host]
};

struct ElementHeader {
    ElementType type;              // [authored]
    s32 bitmap_id;                 // [authored] -1 for strings
    Point position;                // [authored] on the background; a needle's pivot point
    Point drawn_position;          // [host]
    Point pivot;                   // [authored] needle: inside its bitmap; sprite: on the background
    GaugeHeader* owner;            // [authored] the gauge header
    void* host_link;               // [host]
    ElementHeader** children;      // [authored] NULL-terminated child list, or NULL
    const FailureRecord* failures;      // [authored] failure list, or NULL
    u32 image_flags;               // [authored] bits 0-2; bit 30 [gauge]
    u32 spare_flags;               // [authored] 0
    u32 spare;                     // [authored] 0
};

struct StaticImage {
    ElementHeader header;
    void* image_handle;            // [host] host's bitmap record; its size lies 4 bytes in
    u32 host_words[4];             // [host]
};

// One graduation of a needle's calibration table.
struct NonlinearityEntry {
    Point point;                   // [authored] background pixel the tip points at
    f64 value;                     // [authored] dial value of the mark
    f64 host_angle;                // [host]
};

struct Needle {
    ElementHeader header;
    ModuleVar source;              // [authored token]
    ElementCallback callback;      // [authored] or NULL: the source value is used
    u32 host_words_a[3];           // [host]
    Point tip;                     // [authored] (bitmap width - 1, pivot y)
    NonlinearityEntry* table;      // [authored] or NULL
    u32 entry_count;               // [authored] 0 without a table
    s32 max_turn;                  // [authored] degrees per update; 0 = at once
    u32 host_words_b[25];          // [host]
};

struct StringElement {
    ElementHeader header;
    ModuleVar sources[3];          // [authored tokens] only the first is given one
    u32 host_words_a[9];           // [host]
    StringCallback callback;       // [authored]
    char* text;                    // [host] buffer of at least char_count + 1 bytes
    u32 host_word_b;               // [host]
    Size box;                      // [authored] text box in background pixels
    u32 host_words_c[2];           // [host]
    u32 text_colour;               // [authored] 0x00BBGGRR
    u32 background_colour;         // [authored] 0x00BBGGRR
    u32 highlight_colour;          // [authored] 0x5C5C5C
    u32 host_words_d[7];           // [host]
    char font_name[32];            // [authored] NUL-padded face name
    u32 font_weight;               // [authored] 400
    u32 charset;                   // [authored] 1
    u32 format_flags;              // [authored] 0x25: centred, single line
    u32 char_count;                // [authored] characters shown
    u32 host_words_e[4];           // [host]
};

struct Icon {
    ElementHeader header;
    ModuleVar source;              // [authored token]
    ElementCallback callback;      // [authored] or NULL: the source value is the index
    u32 host_words_a[5];           // [host]
    u32 image_count;               // [authored] image k is bitmap id + 3k
    u32 host_words_b[5];           // [host]
};

// The bitmap id of image k of an icon whose image 0 is `bitmap`.
constexpr s32 icon_image(s32 bitmap, int k) { return bitmap + 3 * k; }

// One axis of a moving image: the strip's position along x or y.
struct MovingAxis {
    ModuleVar source;              // [authored token]
    ElementCallback callback;      // [authored] or NULL
    f64 range_start;               // [authored] value at one end of the travel
    f64 range_end;                 // [authored] value at the other end
};

struct MovingImage {
    ElementHeader header;
    MovingAxis x;
    u32 spare;                     // [authored] 0
    MovingAxis y;
    u32 host_words[22];            // [host]
};

// One source of a sprite: a value and its scale.
struct SpriteSource {
    ModuleVar source;              // [authored token]
    ElementCallback callback;      // [authored] or NULL
    f64 scale;                     // [authored]
};

struct Sprite {
    ElementHeader header;
    SpriteSource x;
    SpriteSource y;
    SpriteSource rotation;
    f32 texture_scale[2];          // [authored]
    Point offset;                  // [authored] carried unchanged
    u32 host_words[31];            // [host]
};

struct FailureRecord {
    u32 key;                       // [authored] host failure number; 0 ends the list
    u32 action;                    // [authored]
    u32 spare;                     // [authored] 0
};

enum class MouseKind : u32 {
    end_of_list = 0,
    parent = 1,
    child = 2,
    end_of_parent = 3,
};

struct Box {
    s32 x;
    s32 y;
    s32 width;
    s32 height;
};

struct MouseRect {
    MouseKind kind;                // [authored]
    Box box;                       // [authored] child: active area; others (0, 0, 0, 0)
    s32 cursor;                    // [authored] -1 outside children; 5 click, 1 increase, 2 decrease
    u32 help_id;                   // [authored] parent only, 0 = none
    u32 flags;                     // [authored] children: 0x20000000 or 0x20200000
    u32 event_id;                  // [authored] sent on a click when there is no function
    MouseFunction function;        // [authored] called on a click, or NULL
    u32 spare;                     // [authored] 0
};

#if UINTPTR_MAX == 0xFFFFFFFFu
#pragma pack(pop)
#endif

inline constexpr u32 linkage_module_id = 0x13;
inline constexpr u32 import_id_services = 0x0F;
inline constexpr u32 gauge_version = 610;
inline constexpr u32 named_var_type = 0x13;
inline constexpr u32 mouse_click = 0x20000000u;
inline constexpr u32 mouse_click_step = 0x20200000u;
inline constexpr s32 cursor_none = -1;
inline constexpr s32 cursor_click = 5;
inline constexpr s32 cursor_increase = 1;
inline constexpr s32 cursor_decrease = 2;

// The layout of the 32-bit host, to the byte.
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(LinkageRecord) == 32);
static_assert(offsetof(LinkageRecord, module_init) == 4);
static_assert(offsetof(LinkageRecord, module_deinit) == 8);
static_assert(offsetof(LinkageRecord, gauges) == 24);
static_assert(sizeof(ImportTableRecord) == 16);
static_assert(sizeof(ImportEntry) == 8);

static_assert(sizeof(GaugeHeader) == 88);
static_assert(offsetof(GaugeHeader, name) == 4);
static_assert(offsetof(GaugeHeader, root) == 8);
static_assert(offsetof(GaugeHeader, query) == 12);
static_assert(offsetof(GaugeHeader, install) == 16);
static_assert(offsetof(GaugeHeader, initialize) == 20);
static_assert(offsetof(GaugeHeader, update) == 24);
static_assert(offsetof(GaugeHeader, generate) == 28);
static_assert(offsetof(GaugeHeader, draw) == 32);
static_assert(offsetof(GaugeHeader, kill) == 36);
static_assert(offsetof(GaugeHeader, spare) == 40);
static_assert(offsetof(GaugeHeader, size_value) == 44);
static_assert(offsetof(GaugeHeader, host_words) == 48);

static_assert(sizeof(ModuleVar) == 28);
static_assert(offsetof(ModuleVar, pointer) == 4);
static_assert(offsetof(ModuleVar, type) == 8);
static_assert(offsetof(ModuleVar, value) == 12);
static_assert(offsetof(ModuleVar, previous) == 20);

static_assert(sizeof(ElementHeader) == 60);
static_assert(offsetof(ElementHeader, bitmap_id) == 4);
static_assert(offsetof(ElementHeader, position) == 8);
static_assert(offsetof(ElementHeader, drawn_position) == 16);
static_assert(offsetof(ElementHeader, pivot) == 24);
static_assert(offsetof(ElementHeader, owner) == 32);
static_assert(offsetof(ElementHeader, host_link) == 36);
static_assert(offsetof(ElementHeader, children) == 40);
static_assert(offsetof(ElementHeader, failures) == 44);
static_assert(offsetof(ElementHeader, image_flags) == 48);
static_assert(offsetof(ElementHeader, spare_flags) == 52);
static_assert(offsetof(ElementHeader, spare) == 56);

static_assert(sizeof(StaticImage) == 80);
static_assert(offsetof(StaticImage, image_handle) == 60);
static_assert(offsetof(StaticImage, host_words) == 64);

static_assert(sizeof(Needle) == 224);
static_assert(offsetof(Needle, source) == 60);
static_assert(offsetof(Needle, source) + offsetof(ModuleVar, value) == 72);
static_assert(offsetof(Needle, callback) == 88);
static_assert(offsetof(Needle, host_words_a) == 92);
static_assert(offsetof(Needle, tip) == 104);
static_assert(offsetof(Needle, table) == 112);
static_assert(offsetof(Needle, entry_count) == 116);
static_assert(offsetof(Needle, max_turn) == 120);
static_assert(offsetof(Needle, host_words_b) == 124);

static_assert(sizeof(NonlinearityEntry) == 24);
static_assert(offsetof(NonlinearityEntry, value) == 8);
static_assert(offsetof(NonlinearityEntry, host_angle) == 16);

static_assert(sizeof(StringElement) == 312);
static_assert(offsetof(StringElement, sources) == 60);
static_assert(offsetof(StringElement, host_words_a) == 144);
static_assert(offsetof(StringElement, callback) == 180);
static_assert(offsetof(StringElement, text) == 184);
static_assert(offsetof(StringElement, host_word_b) == 188);
static_assert(offsetof(StringElement, box) == 192);
static_assert(offsetof(StringElement, host_words_c) == 200);
static_assert(offsetof(StringElement, text_colour) == 208);
static_assert(offsetof(StringElement, background_colour) == 212);
static_assert(offsetof(StringElement, highlight_colour) == 216);
static_assert(offsetof(StringElement, host_words_d) == 220);
static_assert(offsetof(StringElement, font_name) == 248);
static_assert(offsetof(StringElement, font_weight) == 280);
static_assert(offsetof(StringElement, charset) == 284);
static_assert(offsetof(StringElement, format_flags) == 288);
static_assert(offsetof(StringElement, char_count) == 292);
static_assert(offsetof(StringElement, host_words_e) == 296);

static_assert(sizeof(Icon) == 136);
static_assert(offsetof(Icon, source) == 60);
static_assert(offsetof(Icon, callback) == 88);
static_assert(offsetof(Icon, host_words_a) == 92);
static_assert(offsetof(Icon, image_count) == 112);
static_assert(offsetof(Icon, host_words_b) == 116);

static_assert(sizeof(MovingImage) == 248);
static_assert(offsetof(MovingImage, x) == 60);
static_assert(offsetof(MovingImage, x) + offsetof(MovingAxis, callback) == 88);
static_assert(offsetof(MovingImage, x) + offsetof(MovingAxis, range_start) == 92);
static_assert(offsetof(MovingImage, x) + offsetof(MovingAxis, range_end) == 100);
static_assert(offsetof(MovingImage, spare) == 108);
static_assert(offsetof(MovingImage, y) == 112);
static_assert(offsetof(MovingImage, y) + offsetof(MovingAxis, callback) == 140);
static_assert(offsetof(MovingImage, y) + offsetof(MovingAxis, range_start) == 144);
static_assert(offsetof(MovingImage, y) + offsetof(MovingAxis, range_end) == 152);
static_assert(offsetof(MovingImage, host_words) == 160);

static_assert(sizeof(Sprite) == 320);
static_assert(offsetof(Sprite, x) == 60);
static_assert(offsetof(Sprite, x) + offsetof(SpriteSource, callback) == 88);
static_assert(offsetof(Sprite, x) + offsetof(SpriteSource, scale) == 92);
static_assert(offsetof(Sprite, y) == 100);
static_assert(offsetof(Sprite, y) + offsetof(SpriteSource, callback) == 128);
static_assert(offsetof(Sprite, y) + offsetof(SpriteSource, scale) == 132);
static_assert(offsetof(Sprite, rotation) == 140);
static_assert(offsetof(Sprite, rotation) + offsetof(SpriteSource, callback) == 168);
static_assert(offsetof(Sprite, rotation) + offsetof(SpriteSource, scale) == 172);
static_assert(offsetof(Sprite, texture_scale) == 180);
static_assert(offsetof(Sprite, offset) == 188);
static_assert(offsetof(Sprite, host_words) == 196);

static_assert(sizeof(FailureRecord) == 12);
static_assert(offsetof(FailureRecord, action) == 4);

static_assert(sizeof(MouseRect) == 44);
static_assert(offsetof(MouseRect, box) == 4);
static_assert(offsetof(MouseRect, cursor) == 20);
static_assert(offsetof(MouseRect, help_id) == 24);
static_assert(offsetof(MouseRect, flags) == 28);
static_assert(offsetof(MouseRect, event_id) == 32);
static_assert(offsetof(MouseRect, function) == 36);
static_assert(offsetof(MouseRect, spare) == 40);
#endif

}  // namespace zanth
