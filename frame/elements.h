// The record kit: child lists, calibration tables, and one builder per
// element type that fills in what every gauge sets alike (the owning gauge,
// the string's fixed font fields, zeroed host storage). A gauge writes each
// element as one row, in the order of its element table:
//
//   constinit StaticImage background = background_image(0x1, children<tank1_needle, pump_switch_1a>);
//   constinit Icon pump_switch_1a = icon({.images = 2, .bitmap = 0x3000, .at = {41, 39}, .flags = 0x3,
//                                         .callback = show_state<pump_1a>});
//
// Every needle, and every element that has a lit copy, is built from a
// constexpr row, so that the copy is made from the same row and each needle
// gets a calibration table of its own (the host keeps its angles there):
//
//   constexpr NeedleRow tat_needle_row = {.shape = long_needle, .at = {62, 59}, .flags = 0x3, ...};
//   constinit Needle tat_needle = element<tat_needle_row>(children<flaps_needle>);
//   constinit Needle tat_needle_lit = lit_copy<tat_needle_row>(children<flaps_needle_lit>);
//
// One row makes at most one element and one lit copy.
#pragma once

#include <cstddef>
#include <type_traits>

#include "gauge_records.h"
#include "routines.h"

namespace zanth {

// ---- Child lists ------------------------------------------------------------

// The child list of one element: the elements drawn over it, in list order,
// then NULL. Every element hangs from exactly one list, so no two parents
// ever name the same list.
template <auto&... elements>
constinit ElementHeader* children[sizeof...(elements) + 1] = {&elements.header..., nullptr};

// The record that ends a failure list.
inline constexpr FailureRecord end_of_failures = {.key = 0, .action = 0, .spare = 0};

// ---- Calibration tables -----------------------------------------------------

// One graduation of a dial: the needle's value there, and the background
// point its tip points at for that value.
struct Graduation {
    f64 value;
    Point point;
};

// The graduations of several dials that share their values (the three
// engines' dials, the two flap dials): one value, one point per dial.
template <std::size_t Dials>
struct GraduationRow {
    f64 value;
    Point point[Dials];
};

// A needle's graduations as data: where its table's rows come from.
struct Graduations {
    const Graduation* rows = nullptr;
    u32 count = 0;

    constexpr Graduations() = default;
    template <std::size_t N>
    constexpr Graduations(const Graduation (&list)[N]) : rows(list), count(N) {}

    constexpr const Graduation* data() const { return rows; }
    constexpr std::size_t size() const { return count; }
};

// One dial's graduations out of rows shared by several dials.
template <std::size_t N>
struct DialGraduations {
    Graduation rows[N];
    constexpr operator Graduations() const { return Graduations(rows); }
};

template <auto& rows, std::size_t dial>
inline constexpr DialGraduations<std::extent_v<std::remove_reference_t<decltype(rows)>>> graduations_of_dial = [] {
    DialGraduations<std::extent_v<std::remove_reference_t<decltype(rows)>>> column{};
    for (std::size_t i = 0; i < std::extent_v<std::remove_reference_t<decltype(rows)>>; ++i)
        column.rows[i] = {.value = rows[i].value, .point = rows[i].point[dial]};
    return column;
}();

// A needle's own nonlinearity table: its entries and their count.
template <std::size_t N>
struct CalibrationTable {
    NonlinearityEntry entries[N];
};

template <std::size_t N>
constexpr CalibrationTable<N> calibration_table(Graduations graduations) {
    CalibrationTable<N> table{};
    for (std::size_t i = 0; i < N; ++i)
        table.entries[i] = {.point = graduations.rows[i].point, .value = graduations.rows[i].value, .host_angle = 0.0};
    return table;
}

// ---- Rows -----------------------------------------------------------------
// Each row holds an element's authored fields, in the order of the element
// tables: bitmap, position, image flags, failure list, source, callback,
// then what the type adds.

struct StaticImageRow {
    s32 bitmap;
    Point at;
    u32 flags;
    const FailureRecord* failures = nullptr;
};

// A needle bitmap and the two points inside it: the pivot it turns about,
// and the tip that is turned toward the table's point (the bitmap's last
// column, on the pivot's row). The size is the bitmap's, for the artwork.
struct NeedleShape {
    s32 bitmap;
    Size size;
    Point pivot;
    Point tip;
};

constexpr bool tip_on_last_column(const NeedleShape& shape) {
    return shape.tip.x == shape.size.width - 1 && shape.tip.y == shape.pivot.y;
}

struct NeedleRow {
    NeedleShape shape;
    Point at;  // where the pivot sits on the background
    u32 flags;
    const FailureRecord* failures = nullptr;
    u32 token = 0;
    ElementCallback callback = nullptr;  // NULL: the source value is the needle's value
    s32 max_turn = 0;                    // degrees per update; 0 turns at once
    Graduations table = {};              // none: the value is the angle
};

struct IconRow {
    u32 images = 1;  // image k is bitmap + 3k
    s32 bitmap;
    Point at;
    u32 flags;
    const FailureRecord* failures = nullptr;
    u32 token = 0;
    ElementCallback callback = nullptr;  // NULL: the source value is the image index
};

struct StringRow {
    Point at;
    Size box;
    u32 flags;
    const FailureRecord* failures = nullptr;
    u32 token = 0;  // of the first source; the other two have none
    StringCallback callback;
    u32 char_count;
    u32 text_colour;        // 0x00BBGGRR
    u32 background_colour;  // 0x00BBGGRR
    const char* font;       // "Arial" or "Arial Bold"
};

// One axis of a moving image; an axis that does not move has start = end = 0.
struct AxisRow {
    u32 token = 0;
    ElementCallback callback = nullptr;
    f64 start = 0.0;
    f64 end = 0.0;
};

struct MovingImageRow {
    s32 bitmap;  // the strip; its window is bitmap + 3
    Point at;    // where the window sits
    u32 flags;
    const FailureRecord* failures = nullptr;
    AxisRow x = {};
    AxisRow y = {};
};

struct SpriteSourceRow {
    u32 token = 0;
    ElementCallback callback = nullptr;
    f64 scale = 0.0;
};

struct SpriteRow {
    s32 bitmap;   // the texture; its mask is bitmap + 3
    Point at;     // where the mask sits
    Point pivot;  // the centre of rotation, on the background
    u32 flags;
    const FailureRecord* failures = nullptr;
    SpriteSourceRow x = {};
    SpriteSourceRow y = {};
    SpriteSourceRow rotation = {};
    f32 texture_scale[2] = {1.0f, 1.0f};
    Point offset = {0, 0};
};

// A lit copy whose callbacks are its own rather than the copied element's.
constexpr NeedleRow with_callback(NeedleRow row, ElementCallback callback) {
    row.callback = callback;
    return row;
}
constexpr IconRow with_callback(IconRow row, ElementCallback callback) {
    row.callback = callback;
    return row;
}
constexpr MovingImageRow with_callbacks(MovingImageRow row, ElementCallback x, ElementCallback y) {
    row.x.callback = x;
    row.y.callback = y;
    return row;
}
constexpr SpriteRow with_rotation_callback(SpriteRow row, ElementCallback rotation) {
    row.rotation.callback = rotation;
    return row;
}

// ---- Builders -------------------------------------------------------------

namespace kit {

constexpr ElementHeader header(ElementType type, s32 bitmap, Point at, Point pivot, u32 flags,
                               const FailureRecord* failures, ElementHeader** kids) {
    return {.type = type,
            .bitmap_id = bitmap,
            .position = at,
            .drawn_position = {0, 0},
            .pivot = pivot,
            .owner = &gauge_header,
            .host_link = nullptr,
            .children = kids,
            .failures = failures,
            .image_flags = flags,
            .spare_flags = 0,
            .spare = 0};
}

constexpr ModuleVar source(u32 token) { return {.token = token}; }

constexpr StaticImage record(const StaticImageRow& row, ElementHeader** kids, u32 bright) {
    return {.header = header(ElementType::static_image, row.bitmap, row.at, {0, 0}, row.flags | bright, row.failures,
                             kids)};
}

constexpr Needle record(const NeedleRow& row, NonlinearityEntry* table, u32 entry_count, ElementHeader** kids,
                        u32 bright) {
    return {.header = header(ElementType::needle, row.shape.bitmap, row.at, row.shape.pivot, row.flags | bright,
                             row.failures, kids),
            .source = source(row.token),
            .callback = row.callback,
            .tip = row.shape.tip,
            .table = table,
            .entry_count = entry_count,
            .max_turn = row.max_turn};
}

constexpr Icon record(const IconRow& row, ElementHeader** kids, u32 bright) {
    return {.header = header(ElementType::icon, row.bitmap, row.at, {0, 0}, row.flags | bright, row.failures, kids),
            .source = source(row.token),
            .callback = row.callback,
            .image_count = row.images};
}

constexpr StringElement record(const StringRow& row, ElementHeader** kids, u32 bright) {
    StringElement string = {
        .header = header(ElementType::string, -1, row.at, {0, 0}, row.flags | bright, row.failures, kids),
        .sources = {source(row.token), source(0), source(0)},
        .callback = row.callback,
        .box = row.box,
        .text_colour = row.text_colour,
        .background_colour = row.background_colour,
        .highlight_colour = 0x5C5C5C,
        .font_name = {},
        .font_weight = 400,
        .charset = 1,      // the Windows default character set
        .format_flags = 0x25,  // centred, vertically centred, one line
        .char_count = row.char_count,
    };
    // NUL-padded; the last byte always stays NUL.
    for (std::size_t i = 0; i + 1 < sizeof string.font_name && row.font[i] != '\0'; ++i)
        string.font_name[i] = row.font[i];
    return string;
}

constexpr MovingAxis axis(const AxisRow& row) {
    return {.source = source(row.token), .callback = row.callback, .range_start = row.start, .range_end = row.end};
}

constexpr MovingImage record(const MovingImageRow& row, ElementHeader** kids, u32 bright) {
    return {.header = header(ElementType::moving_image, row.bitmap, row.at, {0, 0}, row.flags | bright, row.failures,
                             kids),
            .x = axis(row.x),
            .spare = 0,
            .y = axis(row.y)};
}

constexpr SpriteSource sprite_source(const SpriteSourceRow& row) {
    return {.source = source(row.token), .callback = row.callback, .scale = row.scale};
}

constexpr Sprite record(const SpriteRow& row, ElementHeader** kids, u32 bright) {
    return {.header = header(ElementType::sprite, row.bitmap, row.at, row.pivot, row.flags | bright, row.failures,
                             kids),
            .x = sprite_source(row.x),
            .y = sprite_source(row.y),
            .rotation = sprite_source(row.rotation),
            .texture_scale = {row.texture_scale[0], row.texture_scale[1]},
            .offset = row.offset};
}

// The table of the copy'th element made from a needle row.
template <const NeedleRow& row, int copy>
constinit CalibrationTable<row.table.count> own_table = calibration_table<row.table.count>(row.table);

template <const auto& row, int copy>
constexpr auto build(ElementHeader** kids, u32 bright) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(row)>, NeedleRow>) {
        if constexpr (row.table.count == 0)
            return record(row, nullptr, 0, kids, bright);
        else
            return record(row, own_table<row, copy>.entries, row.table.count, kids, bright);
    } else {
        return record(row, kids, bright);
    }
}

}  // namespace kit

// The element a row describes.
template <const auto& row>
constexpr auto element(ElementHeader** kids = nullptr) {
    return kit::build<row, 0>(kids, 0);
}

// Its lit copy: the same record with image flag bit 2 added, a table of its
// own, and a child list of its own.
template <const auto& row>
constexpr auto lit_copy(ElementHeader** kids = nullptr) {
    return kit::build<row, 1>(kids, flag_bright);
}

// Elements without a lit copy, written in place.
constexpr StaticImage static_image(const StaticImageRow& row, ElementHeader** kids = nullptr) {
    return kit::record(row, kids, 0);
}
constexpr Icon icon(const IconRow& row, ElementHeader** kids = nullptr) { return kit::record(row, kids, 0); }
constexpr StringElement string_readout(const StringRow& row, ElementHeader** kids = nullptr) {
    return kit::record(row, kids, 0);
}
constexpr MovingImage moving_image(const MovingImageRow& row, ElementHeader** kids = nullptr) {
    return kit::record(row, kids, 0);
}
constexpr Sprite sprite(const SpriteRow& row, ElementHeader** kids = nullptr) { return kit::record(row, kids, 0); }

// The root of every gauge: the background, bitmap 0x1000 at (0, 0).
constexpr StaticImage background_image(u32 flags, ElementHeader** kids) {
    return static_image({.bitmap = 0x1000, .at = {0, 0}, .flags = flags}, kids);
}

// The lit overlay: bitmap 0x1003, image flags 7, over the background.
constexpr StaticImage lit_overlay_image(Point at, ElementHeader** kids) {
    return static_image({.bitmap = 0x1003, .at = at, .flags = 0x7}, kids);
}

}  // namespace zanth
