// What a loaded gauge looks like, decided once: its element tree, as the
// updates so far left it, turned into a list of plain draw operations in
// background pixels. Every back end (Cairo for pictures and the window, the
// page's canvas) draws these and derives nothing of its own: no angle, no
// offset, no hidden or failure rule, no dimming decision.
//
// The tree is walked in drawing order (an element, then its children in
// list order). A hidden element, or one whose failure stops its drawing,
// gives no operation; its children still do. An element whose bitmap the
// module does not carry gives none either, and is reported once per id.
//
// No drawing library, no files, no threads: this builds for wasm32 too,
// where the page reads the operations straight out of linear memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "art/bmp.h"
#include "host/host.h"

namespace bench {

// ---- The night ambient ---------------------------------------------------------

// Each channel of artwork that is not bright is multiplied by its factor.
inline constexpr double night_red = 0.22, night_green = 0.24, night_blue = 0.32;

// Panel paint: what shows through wherever the gauge's own background is
// transparent (under the night ambient, dimmed like the rest).
inline constexpr art::Rgb behind_the_gauge{92, 96, 100};

// A colour under the night ambient, each channel rounded to the nearest.
art::Rgb dimmed(art::Rgb c);

// As seen: dimmed under the night ambient, else as it is.
inline art::Rgb as_seen(art::Rgb c, bool night) { return night ? dimmed(c) : c; }

// ---- Colours and fonts ---------------------------------------------------------

// 0x00BBGGRR, as string records give their colours.
art::Rgb from_colour_word(u32 colour);

// 0x00RRGGBB, as draw operations carry colours.
inline constexpr std::uint32_t rgb_word(art::Rgb c) {
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

// The face a string asks for: its family and whether the family's bold
// weight. A name ending in " Bold", or a weight of 700 or more, asks for
// bold: asked for as a family name, "Arial Bold" would find no such family.
struct FontRequest {
    std::string family;
    bool bold = false;
    friend bool operator==(const FontRequest&, const FontRequest&) = default;
};
FontRequest font_request(std::string_view font_name, u32 weight);

// ---- Geometry ------------------------------------------------------------------

// Offset of a strip along one axis: start = end, or a strip no longer than
// its window, does not move; otherwise linear in the value, limited to the
// travel. A value that is not a number reads as the start.
double strip_offset(double value, double start, double end, int strip_length, int window_length);

// Infinities and NaN read as 0: one bad value never stops the picture.
double finite_or_zero(double v);

// ---- Draw operations -----------------------------------------------------------

enum class DrawKind : std::uint32_t { bitmap = 1, text = 2 };

// Exact-black pixels (RGB 0, 0, 0) of the bitmap are not drawn; the others
// are opaque.
inline constexpr std::uint32_t draw_black_transparent = 1u << 0;
// Bitmap: drawn with its night-dimmed colours (dimmed() of every pixel, the
// window's too). Text ops never carry it: their colours come dimmed.
inline constexpr std::uint32_t draw_dimmed = 1u << 1;
// Bilinear filtering of the bitmap; without it, nearest pixel.
inline constexpr std::uint32_t draw_smooth = 1u << 2;
// Bitmap seen through a window: clip to `box`; draw the bitmap only where
// the window bitmap (`window`, placed with its top-left corner at the box's
// origin) is exact black; then draw the window bitmap there, exact black
// transparent, nearest, dimmed when the op is.
inline constexpr std::uint32_t draw_through_window = 1u << 3;
// Text: the family's bold weight.
inline constexpr std::uint32_t draw_bold = 1u << 4;

// One operation. The page reads these from wasm32 linear memory by offset:
// the layout below is fixed (static_asserts after the struct).
//
// bitmap op: the bitmap's pixels placed on the background by `matrix`.
//   Static images and icons: a translation to the element position, nearest.
//   Needles: a rotation about the pivot (pixel centres: pivot + 0.5 in the
//   bitmap onto position + 0.5 on the background), smooth, black
//   transparent. Moving images: a translation to position - offset, seen
//   through the window (box = the window at the element position). Sprites:
//   the texture scaled, turned and centred on the pivot, smooth, black
//   transparent, seen through the mask.
// text op: fill `box` with `background`, then draw the text in `ink`, in
//   `font`, sized so that a line (the face's ascent + descent) is the box's
//   height, centred horizontally by its advance and vertically by its line
//   height, clipped to the box.
struct DrawOp {
    DrawKind kind;
    std::uint32_t flags;
    std::int32_t bitmap;       // bitmap: the module's bitmap id; text: -1
    std::int32_t window;       // draw_through_window: the window or mask bitmap id; else -1
    std::uint32_t background;  // text: 0x00RRGGBB, already dimmed when the element is
    std::uint32_t ink;         // text: 0x00RRGGBB, already dimmed
    std::uint32_t text_offset, text_length;  // text: bytes of Scene::text (a NUL follows them)
    std::uint32_t font;        // text: index into Scene::fonts
    std::uint32_t reserved;    // 0
    // bitmap: bitmap pixels -> background pixels, as x' = xx x + xy y + x0,
    // y' = yx x + yy y + y0, in the order xx, yx, xy, yy, x0, y0; text: identity
    double matrix[6];
    // x, y, w, h: the text box; the clip box of draw_through_window; else 0
    double box[4];
};
static_assert(offsetof(DrawOp, matrix) == 40);
static_assert(offsetof(DrawOp, box) == 88);
static_assert(sizeof(DrawOp) == 120);

struct Scene {
    std::vector<DrawOp> ops;            // in drawing order
    std::string text;                   // every text op's bytes, each followed by a NUL
    std::vector<FontRequest> fonts;     // distinct requests, referenced by index
    std::vector<std::string> problems;  // "zanth_x: no bitmap 1a03", once per id
    void clear();                       // keeps capacity: a scene is reused frame after frame
};

// The module's scene as its elements stand now, under the night ambient or
// by day, in background pixels, replacing what `out` held.
void scene_of(Host& host, Module& module, bool night, Scene& out);

// ---- What changed ----------------------------------------------------------------

// A rectangle of the background, in whole pixels.
struct SceneBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const SceneBox&, const SceneBox&) = default;
};

// The smallest box holding both.
SceneBox joined(const SceneBox& a, const SceneBox& b);

// The background pixels an op may touch: its box where it is clipped to one
// (text, a window), else its bitmap's rectangle placed by its matrix, a
// pixel wider on every side for filtering. Empty for a bitmap the module
// does not carry.
SceneBox bounds_of(Module& module, const DrawOp& op);

// True when the two ops draw the same pixels: every field but where their
// text lies in their scenes, and the same text in the same face.
bool same_op(const Scene& a, const DrawOp& x, const Scene& b, const DrawOp& y);

// Where `now` may draw otherwise than `before`: the bounds of each op that
// differs, at its old place and at its new. Ops are matched in order; scenes
// with different numbers of ops differ over the whole background. Empty when
// the two draw the same.
SceneBox changed_box(Module& module, const Scene& before, const Scene& now);

}  // namespace bench
