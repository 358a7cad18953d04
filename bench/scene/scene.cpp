/*
 * Turns a module's element tree into an ordered list of draw operations, and finds which part of
 * the background two such lists draw differently. scene_of empties the scene and lets a
 * SceneBuilder walk the tree from its root; the drawing functions combine an element's record with
 * the host's state for it and append operations, text bytes and font requests to that one scene.
 * Image placements are built as affine maps from simple steps and end up in the operation's
 * matrix. changed_box then compares two finished scenes in order; both must come from the module
 * it is given, whose bitmaps supply the sizes.
 */
#include "scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "frame/gauge_frame.h"
#include "host/message_text.h"
#include "host/needle.h"

namespace bench {

using namespace zanth;

art::Rgb dimmed(art::Rgb c) {
    // The factors are below 1, so the rounded result fits a byte: a red of 255 gives 255 x 0.22 =
    // 56.1, stored as 56.
    auto scale = [](std::uint8_t v, double f) { return static_cast<std::uint8_t>(std::lround(v * f)); };
    return {scale(c.r, night_red), scale(c.g, night_green), scale(c.b, night_blue)};
}

art::Rgb from_colour_word(u32 colour) {
    // Red sits in the low byte: 0x00112233 gives r = 0x33, g = 0x22, b = 0x11. The top byte is
    // ignored.
    return {static_cast<std::uint8_t>(colour & 0xFF), static_cast<std::uint8_t>((colour >> 8) & 0xFF),
            static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
}

FontRequest font_request(std::string_view font_name, u32 weight) {
    constexpr std::string_view bold_suffix = " Bold";
    // The name must be longer than the suffix, so the family left over is never empty: "Arial
    // Bold" gives "Arial" in bold whatever the weight. The match is case-sensitive.
    if (font_name.size() > bold_suffix.size() && font_name.ends_with(bold_suffix))
        return {std::string(font_name.substr(0, font_name.size() - bold_suffix.size())), true};
    return {std::string(font_name), weight >= 700};
}

double strip_offset(double value, double start, double end, int strip_length, int window_length) {
    const double travel = strip_length - window_length;
    if (start == end || travel <= 0.0 || std::isnan(value)) return 0.0;
    // A strip of 300 behind a window of 100 has a travel of 200, so value 25 on a range of 0 to
    // 100 gives 50. A range that runs downwards works too: on 100 to 0, value 75 gives -25 / -100
    // x 200 = 50.
    return std::clamp((value - start) / (end - start) * travel, 0.0, travel);
}

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

void Scene::clear() {
    ops.clear();
    text.clear();
    fonts.clear();
    problems.clear();
}

namespace {

constexpr double degrees = std::numbers::pi / 180.0;

// An affine map in the operations' order: x' = xx x + xy y + x0,
// y' = yx x + yy y + y0.
struct Affine {
    // The order of the fields matters: the braced initializers below fill them by position, column
    // by column, and DrawOp::matrix uses the same order.
    double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;

    static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    // With y growing downwards, a positive angle turns clockwise on the screen.
    static Affine rotation(double radians) {
        const double s = std::sin(radians), c = std::cos(radians);
        return {c, s, -s, c, 0, 0};
    }
    static Affine scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

    // `first`, then `then`. Composed outermost first, as the drawing
    // library composes a pattern's placement, so that both round alike.
    friend Affine after(const Affine& then, const Affine& first) {
        // after(translation(10, 0), scaling(2, 2)) scales first, so x = 3 goes to 3 x 2 + 10 = 16;
        // swapping the arguments would give 26.
        return {first.xx * then.xx + first.yx * then.xy, first.xx * then.yx + first.yx * then.yy,
                first.xy * then.xx + first.yy * then.xy, first.xy * then.yx + first.yy * then.yy,
                first.x0 * then.xx + first.y0 * then.xy + then.x0, first.x0 * then.yx + first.y0 * then.yy + then.y0};
    }

    // Invertible as an image placement: a determinant that is finite and
    // not 0.
    bool invertible() const {
        const double det = xx * yy - yx * xy;
        return std::isfinite(det) && det != 0.0;
    }
};

// Bitmap `id` + `step`, as the module's ids run (icon image k, a window):
// in unsigned arithmetic, which wraps where a signed sum would overflow.
s32 bitmap_after(s32 id, u32 step) { return static_cast<s32>(static_cast<u32>(id) + step); }

// Serves one walk of one module. It holds references to the host, the module and the scene, which
// must outlive it, and its list of missed bitmaps starts empty with each new builder.
class SceneBuilder {
public:
    SceneBuilder(Host& host, Module& module, bool night, Scene& out)
        : host_(host), module_(module), night_(night), out_(out) {}

    void tree(ElementHeader* element) {
        if (element == nullptr) return;
        const bool hidden = (element->image_flags & hidden_bit) != 0;
        if (!hidden && !host_.failing(*element, failure_stop_drawing)) draw(*element);
        if (element->children == nullptr) return;
        // The child list is an array of pointers ended by a null one. It is walked even when the
        // element itself was not drawn.
        for (ElementHeader** child = element->children; *child != nullptr; ++child) tree(*child);
    }

private:
    void draw(ElementHeader& e) {
        // Stands in for an element the host keeps no state for, which is then drawn with default
        // values.
        static const ElementState fallback;
        const ElementState* found = host_.state(&e);
        const ElementState& st = found ? *found : fallback;
        // The casts below need the type field to tell the truth: the header must be the start of a
        // record of that very type. A type not listed draws nothing itself, but tree() still
        // visits its children.
        switch (e.type) {
        case ElementType::static_image: draw_static(e); break;
        case ElementType::needle: draw_needle(reinterpret_cast<Needle&>(e), st); break;
        case ElementType::string: draw_string(reinterpret_cast<StringElement&>(e), st); break;
        case ElementType::icon: draw_icon(reinterpret_cast<Icon&>(e), st); break;
        case ElementType::moving_image: draw_moving(reinterpret_cast<MovingImage&>(e), st); break;
        case ElementType::sprite: draw_sprite(reinterpret_cast<Sprite&>(e), st); break;
        default: break;
        }
    }

    bool dim(const ElementHeader& e) const { return night_ && (e.image_flags & flag_bright) == 0; }

    // The flags every bitmap op of the element carries.
    std::uint32_t bitmap_flags(const ElementHeader& e, bool black_transparent) const {
        return (black_transparent ? draw_black_transparent : 0u) | (dim(e) ? draw_dimmed : 0u);
    }

    // The module's bitmap, or nullptr, reported the first time it is missed.
    const art::DecodedBitmap* bitmap(s32 id) {
        const art::DecodedBitmap* bmp = module_.bitmap(static_cast<u32>(id));
        if (bmp == nullptr && std::find(missing_.begin(), missing_.end(), id) == missing_.end()) {
            missing_.push_back(id);
            out_.problems.push_back(module_.name + ": no bitmap " + hex_text(id, Hex::bitmap));
        }
        return bmp;
    }

    DrawOp& add(DrawKind kind, std::uint32_t flags) {
        DrawOp& op = out_.ops.emplace_back();
        // Assigning a whole DrawOp zeroes the fields not named here, including the box and the
        // reserved word; same_op compares the box bytes of bitmap operations too. The returned
        // reference lasts until the next operation is added, since the vector may move.
        op = DrawOp{.kind = kind, .flags = flags, .bitmap = -1, .window = -1, .matrix = {1, 0, 0, 1, 0, 0}};
        return op;
    }

    void add_bitmap(s32 id, std::uint32_t flags, const Affine& m) {
        DrawOp& op = add(DrawKind::bitmap, flags);
        op.bitmap = id;
        const double matrix[6] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
        std::copy(std::begin(matrix), std::end(matrix), op.matrix);
    }

    void add_through_window(s32 id, s32 window, std::uint32_t flags, const Affine& m, const ElementHeader& e,
                            const art::DecodedBitmap& window_bitmap) {
        add_bitmap(id, flags | draw_through_window, m);
        DrawOp& op = out_.ops.back();
        op.window = window;
        // The clip box takes its corner from the element and its size from the window bitmap, so
        // it stays put while the matrix moves the image behind it.
        op.box[0] = e.position.x;
        op.box[1] = e.position.y;
        op.box[2] = window_bitmap.image.width;
        op.box[3] = window_bitmap.image.height;
    }

    void draw_static(ElementHeader& e) {
        if (bitmap(e.bitmap_id) == nullptr) return;
        add_bitmap(e.bitmap_id, bitmap_flags(e, e.image_flags & flag_black_transparent),
                   Affine::translation(e.position.x, e.position.y));
    }

    void draw_icon(Icon& icon, const ElementState& st) {
        // Image k = the value truncated, limited to 0 .. count - 1.
        const s32 last = static_cast<s32>(std::min<u32>(icon.image_count, 0x7FFFFFFF)) - 1;
        // With 5 images, a value of 7.9 truncates to 7 and is held at 4. With a count of 0, last
        // is -1 and the outer max still picks image 0.
        const s32 k = std::max(0, std::min(truncate_s32(st.value), last));
        ElementHeader& e = icon.header;
        // Consecutive images lie three ids apart: from a first id of 100, image 2 is bitmap 106.
        const s32 id = bitmap_after(e.bitmap_id, 3u * static_cast<u32>(k));
        if (bitmap(id) == nullptr) return;
        add_bitmap(id, bitmap_flags(e, e.image_flags & flag_black_transparent),
                   Affine::translation(e.position.x, e.position.y));
    }

    void draw_needle(Needle& needle, const ElementState& st) {
        ElementHeader& e = needle.header;
        if (bitmap(e.bitmap_id) == nullptr) return;
        // An angle the state already holds wins over the one worked out from the value.
        const double angle = st.drawn_angle ? *st.drawn_angle : needle_angle(needle, st.value);
        // The bitmap's own direction from pivot to tip, turned onto the
        // needle's angle (clockwise from straight up, so 90 less from +x).
        const double own = std::atan2(double(needle.tip.y - e.pivot.y), double(needle.tip.x - e.pivot.x));
        // Read from the inside out: pivot to the origin, turn, then origin to the element's
        // position. For a pivot of (5, 20) and a tip of (5, 0), own is -90 degrees; needle angle 0
        // then needs a turn of -90 + 90 = 0, and angle 90 a clockwise quarter turn to point right.
        const Affine m = after(after(Affine::translation(e.position.x + 0.5, e.position.y + 0.5),
                                     Affine::rotation((finite_or_zero(angle) - 90.0) * degrees - own)),
                               Affine::translation(-(e.pivot.x + 0.5), -(e.pivot.y + 0.5)));
        add_bitmap(e.bitmap_id, bitmap_flags(e, true) | draw_smooth, m);
    }

    void draw_moving(MovingImage& moving, const ElementState& st) {
        ElementHeader& e = moving.header;
        const s32 window_id = bitmap_after(e.bitmap_id, 3);
        const art::DecodedBitmap* strip = bitmap(e.bitmap_id);
        const art::DecodedBitmap* window = bitmap(window_id);
        // Both lookups come before this test, so if both bitmaps are missing, both are reported.
        if (strip == nullptr || window == nullptr) return;
        const double ox = strip_offset(st.x, moving.x.range_start, moving.x.range_end, strip->image.width,
                                       window->image.width);
        const double oy = strip_offset(st.y, moving.y.range_start, moving.y.range_end, strip->image.height,
                                       window->image.height);
        // The offset is subtracted, so the strip slides left or up as it grows: at position 40
        // with an offset of 50, the strip starts at -10 while the window stays at 40.
        add_through_window(e.bitmap_id, window_id, bitmap_flags(e, e.image_flags & flag_black_transparent),
                           Affine::translation(e.position.x - ox, e.position.y - oy), e, *window);
    }

    void draw_sprite(Sprite& sprite, const ElementState& st) {
        ElementHeader& e = sprite.header;
        const s32 mask_id = bitmap_after(e.bitmap_id, 3);
        const art::DecodedBitmap* texture = bitmap(e.bitmap_id);
        const art::DecodedBitmap* mask = bitmap(mask_id);
        if (texture == nullptr || mask == nullptr) return;
        const double tw = texture->image.width, th = texture->image.height;
        // The check follows the multiplication, so it also catches a product that overflows or a
        // scale that is not finite.
        const double turn = finite_or_zero(st.rotation * sprite.rotation.scale);
        const double dx = finite_or_zero(st.x * sprite.x.scale), dy = finite_or_zero(st.y * sprite.y.scale);
        // Background from texture: the texture centred on its middle, scaled,
        // turned counter-clockwise, moved onto the pivot (shifted by the x
        // and y sources).
        const Affine m =
            after(after(after(Affine::translation(e.pivot.x + 0.5 + dx, e.pivot.y + 0.5 + dy),
                              Affine::rotation(-turn * degrees)),
                        Affine::scaling(sprite.texture_scale[0], sprite.texture_scale[1])),
                  Affine::translation(-tw / 2, -th / 2));
        // A scale that is infinite or NaN is dropped here as well.
        if (!m.invertible()) return;  // a texture scale of 0
        add_through_window(e.bitmap_id, mask_id, bitmap_flags(e, true) | draw_smooth, m, e, *mask);
    }

    void draw_string(StringElement& s, const ElementState& st) {
        ElementHeader& e = s.header;
        if (s.box.width <= 0 || s.box.height <= 0) return;
        // The name may fill its whole array with no NUL at the end, so the search stops at the
        // array's size.
        const std::string_view name(s.font_name, strnlen(s.font_name, sizeof s.font_name));
        // Text longer than the element's char_count is cut, not refused.
        const std::string_view text(st.text.data(), std::min<std::size_t>(st.text.size(), s.char_count));
        const art::Rgb background = from_colour_word(s.background_colour);
        const art::Rgb ink = from_colour_word(s.text_colour);
        const std::uint32_t font = font_index(name, s.font_weight);

        DrawOp& op = add(DrawKind::text, out_.fonts[font].bold ? draw_bold : 0u);
        op.background = rgb_word(dim(e) ? dimmed(background) : background);
        op.ink = rgb_word(dim(e) ? dimmed(ink) : ink);
        // Must be taken before the append below. If the first text is "12", it has offset 0 and
        // length 2; its NUL takes byte 2, so the next text starts at 3.
        op.text_offset = static_cast<std::uint32_t>(out_.text.size());
        op.text_length = static_cast<std::uint32_t>(text.size());
        op.font = font;
        op.box[0] = e.position.x;
        op.box[1] = e.position.y;
        op.box[2] = s.box.width;
        op.box[3] = s.box.height;
        out_.text.append(text);
        out_.text.push_back('\0');
    }

    std::uint32_t font_index(std::string_view name, u32 weight) {
        FontRequest request = font_request(name, weight);
        // Equal requests share an entry. Entries are only appended during a walk, so indices
        // already stored in operations stay right.
        const auto found = std::find(out_.fonts.begin(), out_.fonts.end(), request);
        if (found != out_.fonts.end()) return static_cast<std::uint32_t>(found - out_.fonts.begin());
        out_.fonts.push_back(std::move(request));
        return static_cast<std::uint32_t>(out_.fonts.size() - 1);
    }

    Host& host_;
    Module& module_;
    bool night_;
    Scene& out_;
    std::vector<s32> missing_;
};

}  // namespace

void scene_of(Host& host, Module& module, bool night, Scene& out) {
    out.clear();
    // The builder is a temporary, so a bitmap still missing is reported again in the next scene,
    // whose problems were just cleared. A null root leaves the scene empty.
    SceneBuilder(host, module, night, out).tree(module.root());
}

SceneBox joined(const SceneBox& a, const SceneBox& b) {
    // An empty box adds nothing; without these two tests its corner at (0, 0) would stretch the
    // result to the background's origin.
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

// The whole pixels covering [x0, x1) x [y0, y1), `grow` more on every side,
// held within the reach of an int.
SceneBox covering(double x0, double y0, double x1, double y1, int grow) {
    // Corners held within 2^28 either way keep the subtraction for width and height inside an int.
    constexpr double reach = 1 << 28;
    // Written as a negation so that a NaN edge, which fails every comparison, gives an empty box
    // too.
    if (!(x0 <= x1 && y0 <= y1)) return {};
    const auto low = [&](double v) { return static_cast<int>(std::clamp(std::floor(v), -reach, reach)) - grow; };
    const auto high = [&](double v) { return static_cast<int>(std::clamp(std::ceil(v), -reach, reach)) + grow; };
    // From 10.2 to 20.5 with grow 1, the low edge is 10 - 1 = 9 and the high edge 21 + 1 = 22, a
    // width of 13.
    return {low(x0), low(y0), high(x1) - low(x0), high(y1) - low(y0)};
}

SceneBox whole_background(Module& module) {
    ElementHeader* root = module.root();
    const art::DecodedBitmap* background = root ? module.bitmap(static_cast<u32>(root->bitmap_id)) : nullptr;
    return background ? SceneBox{0, 0, background->width, background->height} : SceneBox{};
}

}  // namespace

SceneBox bounds_of(Module& module, const DrawOp& op) {
    if (op.kind == DrawKind::text || (op.flags & draw_through_window) != 0)
        return covering(op.box[0], op.box[1], op.box[0] + op.box[2], op.box[1] + op.box[3], 0);
    const art::DecodedBitmap* bmp = module.bitmap(static_cast<u32>(op.bitmap));
    if (bmp == nullptr) return {};
    const double w = bmp->image.width, h = bmp->image.height;
    const double* m = op.matrix;
    // If every corner comes out NaN, std::min and std::max keep these infinities, and the
    // finiteness test after the loop still catches it.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // All four corners are needed: after a turn, whichever of them lies furthest out sets an edge.
    for (const auto& [cx, cy] : {std::pair{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}}) {
        const double x = m[0] * cx + m[2] * cy + m[4], y = m[1] * cx + m[3] * cy + m[5];
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    // A placement that is not finite cannot be bounded: all of it may change.
    if (!std::isfinite(x0 + y0 + x1 + y1)) return whole_background(module);
    return covering(x0, y0, x1, y1, 1);
}

bool same_op(const Scene& a, const DrawOp& x, const Scene& b, const DrawOp& y) {
    if (x.kind != y.kind || x.flags != y.flags || x.bitmap != y.bitmap || x.window != y.window ||
        x.background != y.background || x.ink != y.ink)
        return false;
    // Bit for bit: a matrix entry that turned from 0 into -0 may draw alike,
    // but one that turned into a NaN must not read as unchanged.
    if (std::memcmp(x.matrix, y.matrix, sizeof x.matrix) != 0 || std::memcmp(x.box, y.box, sizeof x.box) != 0)
        return false;
    if (x.kind != DrawKind::text) return true;
    // Offsets and font indices belong to their own scene, so what they refer to is compared. When
    // an earlier text goes from "9" to "10", later offsets shift by one, yet those operations
    // still count as the same.
    return std::string_view(a.text).substr(x.text_offset, x.text_length) ==
               std::string_view(b.text).substr(y.text_offset, y.text_length) &&
           a.fonts[x.font] == b.fonts[y.font];
}

SceneBox changed_box(Module& module, const Scene& before, const Scene& now) {
    if (before.ops.size() != now.ops.size()) return whole_background(module);
    SceneBox changed;
    for (std::size_t i = 0; i < now.ops.size(); ++i)
        if (!same_op(before, before.ops[i], now, now.ops[i]))
            changed = joined(changed, joined(bounds_of(module, before.ops[i]), bounds_of(module, now.ops[i])));
    // The result is one box around all differences, so it can take in unchanged pixels: changes at
    // x 0 to 10 and x 90 to 100 give a box 100 wide.
    return changed;
}

}  // namespace bench
