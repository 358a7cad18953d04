/*
 * Draws gauge element trees with Cairo into a frame of 32-bit words and turns the finished frame
 * into packed RGB pixels. A picture is sized first, from the background bitmap or the panel
 * layout; the frame's words then become the memory of a Cairo surface, and a Renderer walks the
 * tree and paints into it. Surfaces, masks and font faces made on the way stay in the module's
 * cache, so later pictures reuse them. The context is released and the surface flushed before the
 * words are read. Bitmaps that could not be found are collected in the frame's problem list. The
 * contact sheet lays finished pictures out in rows on the same kind of frame.
 */
#include "render.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <stdexcept>
#include <tuple>

#include "gauge_frame.h"
#include "needle.h"
#include "panel.h"

namespace bench {

using namespace zanth;

namespace {

// Radians in one degree: multiply an angle in degrees by it before handing it to Cairo.
constexpr double degrees = std::numbers::pi / 180.0;

// The deleters let std::unique_ptr give up Cairo and fontconfig objects on every way out, thrown
// exceptions included. For Cairo objects this drops one reference, so a surface that a pattern or
// context still refers to lives on until that lets go.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct PatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct FontFaceDeleter {
    void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
};
struct FcPatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;
using FontFacePtr = std::unique_ptr<cairo_font_face_t, FontFaceDeleter>;
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDeleter>;

// Rounds each channel after scaling: white (255, 255, 255) becomes (56, 61, 82). The factors are
// below 1, so the result fits a byte, and black stays black.
art::Rgb dimmed(art::Rgb c) {
    auto scale = [](std::uint8_t v, double f) { return static_cast<std::uint8_t>(std::lround(v * f)); };
    return {scale(c.r, night_red), scale(c.g, night_green), scale(c.b, night_blue)};
}

// Cairo takes channels from 0 to 1, so 255 must map to exactly 1.
void set_source(cairo_t* cr, art::Rgb c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

// 0x00BBGGRR, as string records give their colours.
art::Rgb from_colour_word(u32 colour) {
    // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is
    // ignored.
    return {static_cast<std::uint8_t>(colour & 0xFF), static_cast<std::uint8_t>((colour >> 8) & 0xFF),
            static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
}

// Cairo's 32-bit word with full alpha: (92, 96, 100) becomes 0xFF5C6064. Cairo expects colours
// premultiplied by alpha, which changes nothing at alpha 255.
std::uint32_t argb(art::Rgb c) {
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

// Opaque artwork (no pixel to see through) gets an opaque surface, which
// Cairo copies instead of blending.
SurfacePtr surface_of(const art::Image& image, bool black_transparent, bool dim) {
    // The pixels are searched only when black is to be transparent. A word of 0 is written below
    // under the same condition, so it can occur only in the ARGB32 format, where it means fully
    // transparent.
    const bool see_through = black_transparent && std::find(image.pixels.begin(), image.pixels.end(),
                                                            art::exact_black) != image.pixels.end();
    SurfacePtr surface(
        cairo_image_surface_create(see_through ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, image.width, image.height));
    // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards;
    // otherwise it may work from stale contents.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < image.height; ++y) {
        // The stride counts bytes, so the row is found on the byte pointer before the cast to
        // words.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < image.width; ++x) {
            const art::Rgb c = image.at(x, y);
            // The test looks at the colour before dimming. A near-black (1, 1, 1) dims to (0, 0,
            // 0) but stays opaque; testing after dimming would punch holes into night artwork.
            row[x] = (black_transparent && c == art::exact_black) ? 0u : argb(dim ? dimmed(c) : c);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// Opaque exactly where the image is exact black: where a window or mask
// lets its strip or texture show.
SurfacePtr black_mask_of(const art::Image& image) {
    // One alpha byte a pixel. Cairo pads such rows to a multiple of 4 bytes, so a width of 5 has a
    // stride of 8, and rows must be addressed by stride and not by width.
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_A8, image.width, image.height));
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            data[static_cast<std::ptrdiff_t>(y) * stride + x] = image.at(x, y) == art::exact_black ? 0xFF : 0x00;
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// A surface pattern placed with its top-left corner at (x, y).
PatternPtr placed(cairo_surface_t* surface, double x, double y, cairo_filter_t filter) {
    // The pattern keeps its own reference to the surface. Outside the surface it is transparent,
    // Cairo's default for surface patterns.
    PatternPtr pattern(cairo_pattern_create_for_surface(surface));
    cairo_matrix_t m;
    // A pattern matrix leads from drawing space to the surface, hence the minus signs: the point
    // (x, y) must land on the surface's (0, 0).
    cairo_matrix_init_translate(&m, -x, -y);
    cairo_pattern_set_matrix(pattern.get(), &m);
    cairo_pattern_set_filter(pattern.get(), filter);
    return pattern;
}

// Offset of a strip along one axis: start = end, or a strip no longer than
// its window, does not move; otherwise linear in the value, limited to the
// travel. A value that is not a number reads as the start.
double strip_offset(double value, double start, double end, int strip_length, int window_length) {
    // With range 0 to 100, a strip of 300 and a window of 100, the travel is 200: value 25 gives
    // 50, and value 150 is held at 200. A falling range works too: from 100 to 0, value 25 gives
    // 150. The early return keeps the division from meeting zero and the clamp from getting an
    // upper limit below its lower one.
    const double travel = strip_length - window_length;
    if (start == end || travel <= 0.0 || std::isnan(value)) return 0.0;
    return std::clamp((value - start) / (end - start) * travel, 0.0, travel);
}

// Keeps NaN and infinity out of transformation matrices. A matrix that cannot be inverted puts a
// Cairo context into an error state that lasts, and nothing after it would be drawn.
double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

// One row of xRGB pixels as packed RGB bytes.
void rgb_row(const std::uint32_t* in, unsigned char* out, int width) {
    // The casts keep the low 8 bits of each shifted word, so the unused top byte of the word never
    // reaches the output.
    for (int x = 0; x < width; ++x, out += 3) {
        const std::uint32_t p = in[x];
        out[0] = static_cast<unsigned char>(p >> 16);
        out[1] = static_cast<unsigned char>(p >> 8);
        out[2] = static_cast<unsigned char>(p);
    }
}

#if defined(__x86_64__)
// The same, four pixels to a shuffle; each 16-byte store runs 4 bytes past
// its 12, which the next store overwrites, so the loop stops 6 pixels short
// of the row's end and the rest goes one by one.
__attribute__((target("ssse3"))) void rgb_row_ssse3(const std::uint32_t* in, unsigned char* out, int width) {
    // On this little-endian processor a word lies in memory as blue, green, red, unused; picking
    // bytes 2, 1, 0 puts red first. An index of -1 writes a zero byte.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    // A store covers 16 bytes, which is more than 5 pixels of output, so 6 must remain for it to
    // stay inside the row. With a width of 10 the loop runs at 0 and 4, then leaves 2 pixels for
    // rgb_row; a row narrower than 6 goes there whole.
    for (; x + 6 <= width; x += 4, out += 12)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), order));
    rgb_row(in + x, out, width - x);
}
#endif

}  // namespace

// Four pixels to a shuffle where the processor has one: the copy out of a
// frame is the largest single step of a picture.
art::Image image_of(const Frame& frame) {
    // The conversion writes the pixel vector as plain bytes, three a pixel, which would go wrong
    // if the struct had padding.
    static_assert(sizeof(art::Rgb) == 3, "pixels are packed RGB bytes");
    const int w = frame.width, h = frame.height;
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Converted into a buffer kept from one picture to the next, then
    // copied whole: a vector of pixels cannot be sized without writing every
    // pixel once more.
    thread_local std::vector<art::Rgb> converted;
    // The buffer grows but does not shrink, so it may hold more than this picture needs. Being
    // thread_local, it can be used by several threads drawing at once without a lock.
    if (converted.size() < count) converted.resize(count);
    auto* out = reinterpret_cast<unsigned char*>(converted.data());
#if defined(__x86_64__)
    // The processor is asked once, at the first call. The shuffle version is compiled for SSSE3 by
    // its own attribute, so it must not be called where this is false.
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    const auto row_of = ssse3 ? rgb_row_ssse3 : rgb_row;
#else
    const auto row_of = rgb_row;
#endif
    // Rows of the frame follow one another without padding, so the row offsets are y * w words in
    // and y * w * 3 bytes out.
    for (int y = 0; y < h; ++y)
        row_of(frame.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
               out + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3, w);
    art::Image image;
    image.width = w;
    image.height = h;
    // Copies count pixels and not the whole buffer, whose tail may still hold an earlier, larger
    // picture.
    image.pixels.assign(converted.data(), converted.data() + count);
    return image;
}

namespace {

// ---- Fonts ------------------------------------------------------------------

struct FontRequest {
    std::string family;
    bool bold = false;
};

// Splits a name into what fontconfig treats as separate properties: "Arial Bold" at weight 400
// becomes family "Arial" with bold set, and "Arial" at 700 gives the same request.
FontRequest font_request(const char* font_name, u32 weight) {
    FontRequest request{font_name, weight >= 700};
    constexpr std::string_view bold_suffix = " Bold";
    // The name must be longer than the suffix, so a name that is just " Bold" is kept and the
    // family cannot end up empty.
    if (request.family.size() > bold_suffix.size() && request.family.ends_with(bold_suffix)) {
        request.family.resize(request.family.size() - bold_suffix.size());
        request.bold = true;
    }
    return request;
}

// Returns a pattern the caller owns, or null when fontconfig finds nothing; callers test for null
// and do not look at the FcResult.
FcPatternPtr match_font(const char* font_name, u32 weight) {
    const FontRequest request = font_request(font_name, weight);
    FcPatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions must come before FcFontMatch: the first applies the configuration's
    // aliases and rules, the second fills in properties still unset. The null argument means the
    // current configuration.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result;
    return FcPatternPtr(FcFontMatch(nullptr, pattern.get(), &result));
}

// The element's font name, NUL-padded in its record, as text.
std::string font_name_of(const StringElement& s) {
    // strnlen stops at the field's size, so a name that fills the whole field without a
    // terminating NUL is read correctly.
    return std::string(s.font_name, strnlen(s.font_name, sizeof s.font_name));
}

// ---- What the renderer keeps per module --------------------------------------

// Surfaces of the module's bitmaps as drawn (black transparent or not,
// dimmed for the night or not), the masks of its windows, and the faces of
// its strings' fonts: made at their first render, kept until the module is
// unloaded.
struct RenderCache : ModuleCache {
    // Keyed by bitmap id, black transparent and dimmed: one bitmap can have up to four surfaces,
    // and a day and a night picture do not disturb each other.
    std::map<std::tuple<s32, bool, bool>, SurfacePtr> images;
    // The id alone is enough here, since a mask depends on where the bitmap is exact black and not
    // on night or flags.
    std::map<s32, SurfacePtr> masks;
    // Keyed by the font name and weight as the record gives them. A null entry records that no
    // font matched, so the search is not repeated.
    std::map<std::pair<std::string, u32>, FontFacePtr> faces;
};

// Makes the cache at the first render and finds it again later. The dynamic_cast gives null both
// for an empty pointer and for another kind of ModuleCache, which is then replaced. The module
// owns the cache; the reference holds until render_cache is replaced.
RenderCache& cache_of(Module& module) {
    if (auto* cache = dynamic_cast<RenderCache*>(module.render_cache.get())) return *cache;
    module.render_cache = std::make_unique<RenderCache>();
    return static_cast<RenderCache&>(*module.render_cache);
}

// ---- The renderer -----------------------------------------------------------

class Renderer {
public:
    // Expects a context whose origin is the gauge's top-left corner and whose unit is one
    // background pixel; the callers set up both. Everything is held by reference, so the arguments
    // must outlive the Renderer.
    Renderer(Host& host, Module& module, const RenderOptions& options, cairo_t* cr, std::vector<std::string>& problems)
        : host_(host), module_(module), options_(options), cr_(cr), problems_(problems), cache_(cache_of(module)) {}

    // Parents are painted before their children, so children lie on top. The child list is an
    // array of pointers ended by a null one. A skipped element does not end the walk, so its
    // children still get their turn.
    void draw_tree(ElementHeader* element) {
        if (element == nullptr) return;
        const bool hidden = (element->image_flags & hidden_bit) != 0;
        if (!hidden && !host_.failing(*element, failure_stop_drawing)) draw(*element);
        if (element->children == nullptr) return;
        for (ElementHeader** child = element->children; *child != nullptr; ++child) draw_tree(*child);
    }

private:
    // The type tag decides which record the header is cast to. This relies on the header standing
    // at the start of each record and on the tag being right. Types without a case draw nothing,
    // though draw_tree still visits their children.
    void draw(ElementHeader& e) {
        const ElementState* found = host_.state(&e);
        // An element the host keeps no state for is drawn with the default state. The object lives
        // as long as this call, which covers the reference to it.
        const ElementState fallback;
        const ElementState& st = found ? *found : fallback;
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

    bool dim(const ElementHeader& e) const { return options_.night && (e.image_flags & flag_bright) == 0; }

    // Looks a bitmap up and notes a missing one once per Renderer: insert reports true only for an
    // id not seen before. A moving image asks for its window twice, as image and as mask, yet
    // yields one problem. The id is written in hexadecimal.
    const art::DecodedBitmap* bitmap(s32 id) {
        const art::DecodedBitmap* bmp = module_.bitmap(static_cast<u32>(id));
        if (bmp == nullptr && missing_.insert(id).second) {
            char text[64];
            std::snprintf(text, sizeof text, "%s: no bitmap %x", module_.name.c_str(), static_cast<unsigned>(id));
            problems_.push_back(text);
        }
        return bmp;
    }

    // Returns a surface the cache owns; callers must not destroy it. Null means the bitmap is
    // missing. That result is not cached, so the next request looks the bitmap up again.
    cairo_surface_t* image(s32 id, bool black_transparent, bool dim) {
        auto key = std::make_tuple(id, black_transparent, dim);
        auto found = cache_.images.find(key);
        if (found != cache_.images.end()) return found->second.get();
        const art::DecodedBitmap* bmp = bitmap(id);
        if (bmp == nullptr) return nullptr;
        return cache_.images.emplace(key, surface_of(bmp->image, black_transparent, dim)).first->second.get();
    }

    // Works like image(), with the bitmap turned into an opening instead of a picture.
    cairo_surface_t* black_mask(s32 id) {
        auto found = cache_.masks.find(id);
        if (found != cache_.masks.end()) return found->second.get();
        const art::DecodedBitmap* bmp = bitmap(id);
        if (bmp == nullptr) return nullptr;
        return cache_.masks.emplace(id, black_mask_of(bmp->image)).first->second.get();
    }

    // Nearest filtering keeps hard pixel edges when the picture is scaled. The context's source is
    // replaced, so callers that need theirs must use it first.
    void paint_at(cairo_surface_t* surface, double x, double y) {
        PatternPtr pattern = placed(surface, x, y, CAIRO_FILTER_NEAREST);
        cairo_set_source(cr_, pattern.get());
        cairo_paint(cr_);
    }

    // A missing bitmap gives null and the element is left out; bitmap() has noted the problem by
    // then.
    void draw_static(ElementHeader& e) {
        if (cairo_surface_t* s = image(e.bitmap_id, e.image_flags & flag_black_transparent, dim(e)))
            paint_at(s, e.position.x, e.position.y);
    }

    void draw_icon(Icon& icon, const ElementState& st) {
        // Image k = the value truncated, limited to 0 .. count - 1.
        const s32 last = static_cast<s32>(std::min<u32>(icon.image_count, 0x7FFFFFFF)) - 1;
        // With 4 images, value 2.9 gives 2, 7 gives 3 and -1 gives 0. A count of 0 makes last -1,
        // and the outer max still brings k to 0. Limiting the count to 0x7FFFFFFF keeps the cast
        // to a signed number in range.
        const s32 k = std::max(0, std::min(truncate_s32(st.value), last));
        ElementHeader& e = icon.header;
        // An icon's images have ids three apart, so image 2 is bitmap_id + 6.
        if (cairo_surface_t* s = image(e.bitmap_id + 3 * k, e.image_flags & flag_black_transparent, dim(e)))
            paint_at(s, e.position.x, e.position.y);
    }

    void draw_needle(Needle& needle, const ElementState& st) {
        ElementHeader& e = needle.header;
        cairo_surface_t* s = image(e.bitmap_id, true, dim(e));
        if (s == nullptr) return;
        // An angle stored in the state takes precedence; otherwise it is worked out from the
        // value.
        const double angle = st.drawn_angle ? *st.drawn_angle : needle_angle(needle, st.value);
        // The bitmap's own direction from pivot to tip, turned onto the
        // needle's angle (clockwise from straight up, so 90 less from +x).
        const double own = std::atan2(double(needle.tip.y - e.pivot.y), double(needle.tip.x - e.pivot.x));
        cairo_save(cr_);
        // Transformations apply to the bitmap in reverse order of the calls: the pivot goes to the
        // origin, the bitmap turns about it, then the pivot goes to the element's position. The
        // halves aim at pixel centres, so the needle turns about the middle of its pivot pixel.
        cairo_translate(cr_, e.position.x + 0.5, e.position.y + 0.5);
        // A bitmap drawn pointing right has an own direction of 0: angle 90 gives no turn, and
        // angle 0 turns it by -90 degrees, straight up. One drawn pointing up has -90 as its own,
        // so angle 0 leaves it as it is.
        cairo_rotate(cr_, (finite_or_zero(angle) - 90.0) * degrees - own);
        cairo_translate(cr_, -(e.pivot.x + 0.5), -(e.pivot.y + 0.5));
        // Set after the transformations because Cairo fixes a source to the coordinate system in
        // force at that moment. Bilinear filtering smooths the turned edges.
        cairo_set_source_surface(cr_, s, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr_);
        cairo_restore(cr_);
    }

    // A strip or texture (already the context's source) seen through the
    // window or mask `id` at the element position: it shows where the
    // window is exact black, and the window's other pixels are drawn over it.
    void through_window(ElementHeader& e, cairo_surface_t* window, cairo_surface_t* mask) {
        const double x = e.position.x, y = e.position.y;
        // The order matters: cairo_mask uses the source the caller has set, and paint_at then
        // replaces it with the window. The window image has transparent black, so it leaves the
        // opening uncovered.
        PatternPtr opening = placed(mask, x, y, CAIRO_FILTER_NEAREST);
        cairo_mask(cr_, opening.get());
        paint_at(window, x, y);
    }

    void draw_moving(MovingImage& moving, const ElementState& st) {
        ElementHeader& e = moving.header;
        // The window's bitmap id is three above the strip's.
        const s32 window_id = e.bitmap_id + 3;
        cairo_surface_t* strip = image(e.bitmap_id, e.image_flags & flag_black_transparent, dim(e));
        cairo_surface_t* window = image(window_id, true, dim(e));
        cairo_surface_t* mask = black_mask(window_id);
        if (strip == nullptr || window == nullptr || mask == nullptr) return;
        const int sw = cairo_image_surface_get_width(strip), sh = cairo_image_surface_get_height(strip);
        const int ww = cairo_image_surface_get_width(window), wh = cairo_image_surface_get_height(window);
        const double ox = strip_offset(st.x, moving.x.range_start, moving.x.range_end, sw, ww);
        const double oy = strip_offset(st.y, moving.y.range_start, moving.y.range_end, sh, wh);
        cairo_save(cr_);
        // Clipping to the window's size limits the drawing to that rectangle; the matching restore
        // lifts the clip again.
        cairo_rectangle(cr_, e.position.x, e.position.y, ww, wh);
        cairo_clip(cr_);
        // The strip moves against the offset: at position 10 with offset 50 its left edge lies at
        // -40, so its column 50 appears at the window's left edge.
        PatternPtr source = placed(strip, e.position.x - ox, e.position.y - oy, CAIRO_FILTER_NEAREST);
        cairo_set_source(cr_, source.get());
        through_window(e, window, mask);
        cairo_restore(cr_);
    }

    void draw_sprite(Sprite& sprite, const ElementState& st) {
        ElementHeader& e = sprite.header;
        const s32 mask_id = e.bitmap_id + 3;
        cairo_surface_t* texture = image(e.bitmap_id, true, dim(e));
        cairo_surface_t* window = image(mask_id, true, dim(e));
        cairo_surface_t* mask = black_mask(mask_id);
        if (texture == nullptr || window == nullptr || mask == nullptr) return;
        const double tw = cairo_image_surface_get_width(texture), th = cairo_image_surface_get_height(texture);
        const double mw = cairo_image_surface_get_width(window), mh = cairo_image_surface_get_height(window);
        // The state's values are multiplied by the record's scales, and a product that is not
        // finite counts as no turn or no shift.
        const double turn = finite_or_zero(st.rotation * sprite.rotation.scale);
        const double dx = finite_or_zero(st.x * sprite.x.scale), dy = finite_or_zero(st.y * sprite.y.scale);

        // Texture space from background space: centred on the pivot (moved by
        // the x and y sources), turned counter-clockwise, scaled.
        cairo_matrix_t m;
        // Built from texture to background, and the last call applies first: the texture's centre
        // goes to the origin, then it is scaled, turned and moved to the pivot. With a 100x100
        // texture, scale 2, pivot (20, 20) and no turn or shift, texture point (50, 50) lands on
        // (20.5, 20.5). The pivot is a background coordinate here, while a needle's is a point in
        // its bitmap.
        cairo_matrix_init_translate(&m, e.pivot.x + 0.5 + dx, e.pivot.y + 0.5 + dy);
        // A positive angle turns clockwise in Cairo, where y grows downwards, hence the minus
        // sign.
        cairo_matrix_rotate(&m, -turn * degrees);
        cairo_matrix_scale(&m, sprite.texture_scale[0], sprite.texture_scale[1]);
        cairo_matrix_translate(&m, -tw / 2, -th / 2);
        // A pattern matrix leads from background to texture, so the one built above must be
        // inverted. Leaving here is before cairo_save, so no saved state is left behind.
        if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return;  // a texture scale of 0
        PatternPtr source(cairo_pattern_create_for_surface(texture));
        cairo_pattern_set_matrix(source.get(), &m);
        cairo_pattern_set_filter(source.get(), CAIRO_FILTER_BILINEAR);

        cairo_save(cr_);
        cairo_rectangle(cr_, e.position.x, e.position.y, mw, mh);
        cairo_clip(cr_);
        cairo_set_source(cr_, source.get());
        through_window(e, window, mask);
        cairo_restore(cr_);
    }

    void draw_string(StringElement& s, const ElementState& st) {
        ElementHeader& e = s.header;
        const double x = e.position.x, y = e.position.y, w = s.box.width, h = s.box.height;
        // A box without area has nothing to fill, and the font size below is derived from its
        // height.
        if (w <= 0 || h <= 0) return;
        const art::Rgb background = from_colour_word(s.background_colour);
        const art::Rgb ink = from_colour_word(s.text_colour);
        cairo_save(cr_);
        cairo_rectangle(cr_, x, y, w, h);
        cairo_clip(cr_);
        set_source(cr_, dim(e) ? dimmed(background) : background);
        cairo_paint(cr_);

        // Shows at most char_count bytes of the text. The background above is painted even for an
        // empty text, which then needs no font.
        const std::string text = st.text.substr(0, std::min<std::size_t>(st.text.size(), s.char_count));
        cairo_font_face_t* face = text.empty() ? nullptr : font_face(s);
        if (face != nullptr) {
            cairo_set_font_face(cr_, face);
            // Sized so that a line (ascent and descent) fills the box height.
            cairo_set_font_size(cr_, 1.0);
            // Measured at size 1, the extents are proportions of the font size. With ascent 0.9,
            // descent 0.2 and a box 22 high, the size becomes 20 and the baseline lies 18 below
            // the top.
            cairo_font_extents_t unit;
            cairo_font_extents(cr_, &unit);
            const double size = h / (unit.ascent + unit.descent);
            cairo_set_font_size(cr_, size);
            cairo_text_extents_t extents;
            // Measured after the final size is set, since the advance depends on it. Using the
            // advance and not the inked width makes spaces at the ends count when centring.
            cairo_text_extents(cr_, text.c_str(), &extents);
            set_source(cr_, dim(e) ? dimmed(ink) : ink);
            // An advance of 60 in a box 100 wide starts 20 from the left. A text wider than the
            // box starts left of it, and the clip cuts both ends.
            cairo_move_to(cr_, x + (w - extents.x_advance) / 2, y + (h - (unit.ascent + unit.descent) * size) / 2 +
                                                                    unit.ascent * size);
            cairo_show_text(cr_, text.c_str());
        }
        cairo_restore(cr_);
    }

    // Returns a face the cache owns, or null when no font matched; draw_string then shows the
    // background alone.
    cairo_font_face_t* font_face(const StringElement& s) {
        auto key = std::make_pair(font_name_of(s), s.font_weight);
        auto found = cache_.faces.find(key);
        if (found == cache_.faces.end()) {
            FcPatternPtr match = match_font(key.first.c_str(), key.second);
            FontFacePtr face(match ? cairo_ft_font_face_create_for_pattern(match.get()) : nullptr);
            // The key is moved into the map last, because the search above still reads the name
            // from it.
            found = cache_.faces.emplace(std::move(key), std::move(face)).first;
        }
        return found->second.get();
    }

    Host& host_;
    Module& module_;
    const RenderOptions& options_;
    cairo_t* cr_;
    std::vector<std::string>& problems_;
    RenderCache& cache_;
    // Ids already reported as missing, for the life of this Renderer.
    std::set<s32> missing_;
};

}  // namespace

namespace {

// The largest picture side the drawing library makes.
constexpr int largest_side = 32767;

// A frame of width x height and a surface drawing into its words (an xRGB
// row is exactly width words: the drawing library's stride for 32-bit
// pixels). A picture that cannot be made is refused before anything is
// drawn.
SurfacePtr frame_surface(Frame& frame, const std::string& what, double width, double height) {
    // Written as a negated test so that a NaN side is refused as well; comparing with > would let
    // it through to the casts below.
    if (!(width <= largest_side && height <= largest_side))
        throw std::runtime_error(what + " would be " + std::to_string(std::llround(width)) + "x" +
                                 std::to_string(std::llround(height)) + " pixels; the renderer makes at most " +
                                 std::to_string(largest_side) + " a side");
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w);
    if (stride != w * 4) throw std::runtime_error(what + ": a row of " + std::to_string(w) + " pixels is not as many words");
    frame.width = w;
    frame.height = h;
    // The surface draws straight into this vector and does not own it. It must not be resized
    // while the surface is in use, so it gets its full size here, before its address is taken.
    frame.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0u);
    SurfacePtr surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(frame.pixels.data()),
                                                           CAIRO_FORMAT_RGB24, w, h, stride));
    // Cairo reports failure through the status of the surface it returns and not through a null
    // pointer.
    if (const cairo_status_t status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(what + " of " + std::to_string(w) + "x" + std::to_string(h) +
                                 " pixels cannot be made: " + cairo_status_to_string(status));
    return surface;
}

}  // namespace

Frame render_frame(Host& host, Module& module, const RenderOptions& options) {
    ElementHeader* root = module.root();
    const art::DecodedBitmap* background = root ? module.bitmap(static_cast<u32>(root->bitmap_id)) : nullptr;
    if (background == nullptr) throw std::runtime_error(module.name + ": no background bitmap to take the size of");
    // A scale that is zero, negative, infinite or NaN falls back to 1.
    const double scale = options.scale > 0.0 && std::isfinite(options.scale) ? options.scale : 1.0;
    // Rounded to whole pixels and at least 1: a background 101 wide at scale 0.5 gives 50.5 and so
    // 51.
    const double width = std::max(1.0, std::round(background->width * scale));
    const double height = std::max(1.0, std::round(background->height * scale));

    Frame frame;
    SurfacePtr surface = frame_surface(frame, "the picture of " + module.name, width, height);
    ContextPtr cr(cairo_create(surface.get()));
    set_source(cr.get(), options.night ? dimmed(behind_the_gauge) : behind_the_gauge);
    cairo_paint(cr.get());
    // From here on the elements can be placed in background pixels whatever the picture's scale.
    // The paint above covers the surface regardless of scale.
    cairo_scale(cr.get(), scale, scale);

    Renderer(host, module, options, cr.get(), frame.problems).draw_tree(root);
    // Releasing the context and flushing the surface ensures that all drawing has reached
    // frame.pixels before the frame is handed out.
    cr.reset();
    cairo_surface_flush(surface.get());
    return frame;
}

Picture render(Host& host, Module& module, const RenderOptions& options) {
    Frame frame = render_frame(host, module, options);
    return {image_of(frame), std::move(frame.problems)};
}

Frame render_panel_frame(Host& host, Panel& panel, const RenderOptions& options) {
    const double scale = options.scale > 0.0 && std::isfinite(options.scale) ? options.scale : 1.0;
    const double width = std::max(1.0, std::round(panel.layout().width * scale));
    const double height = std::max(1.0, std::round(panel.layout().height * scale));
    Frame frame;
    SurfacePtr surface = frame_surface(frame, "the picture of the panel", width, height);
    ContextPtr cr(cairo_create(surface.get()));
    const art::Rgb paint = panel.layout().paint;
    set_source(cr.get(), options.night ? dimmed(paint) : paint);
    cairo_paint(cr.get());
    cairo_scale(cr.get(), scale, scale);

    // Each gauge gets its own origin and clip, and the restore removes both. Without it the
    // offsets would add up and the clips would shrink to their common area. Later gauges cover
    // earlier ones where they overlap.
    for (PlacedGauge& g : panel.gauges()) {
        cairo_save(cr.get());
        cairo_translate(cr.get(), g.x, g.y);
        cairo_rectangle(cr.get(), 0, 0, g.width, g.height);
        cairo_clip(cr.get());
        // Each gauge has a Renderer of its own, so missing bitmaps are tracked per gauge, while
        // the problems go into one list for the panel.
        Renderer(host, *g.module, options, cr.get(), frame.problems).draw_tree(g.module->root());
        cairo_restore(cr.get());
    }
    cr.reset();
    cairo_surface_flush(surface.get());
    return frame;
}

Picture render_panel(Host& host, Panel& panel, const RenderOptions& options) {
    Frame frame = render_panel_frame(host, panel, options);
    return {image_of(frame), std::move(frame.problems)};
}

std::string resolved_face(const char* font_name, u32 weight) {
    FcPatternPtr match = match_font(font_name, weight);
    // No match gives an empty string.
    if (!match) return {};
    FcChar8* family = nullptr;
    FcChar8* style = nullptr;
    std::string face;
    // The strings belong to the pattern, so they are copied into face before the pattern is
    // released on return. A match without a style gives the family alone.
    if (FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch) face = reinterpret_cast<char*>(family);
    if (FcPatternGetString(match.get(), FC_STYLE, 0, &style) == FcResultMatch)
        face += std::string(" ") + reinterpret_cast<char*>(style);
    return face;
}

// ---- Contact sheet ----------------------------------------------------------

art::Image contact_sheet(const std::vector<SheetEntry>& entries) {
    constexpr double margin = 16, gap = 8, label_height = 24, max_row_width = 1600;
    constexpr art::Rgb paper{34, 36, 38}, lettering{226, 228, 230};

    // Shelves: each entry's cell is its label over its day and night pictures.
    struct Cell {
        // Points into the caller's list, which outlives the cells, so no pictures are copied.
        const SheetEntry* entry;
        double x, y, w, h;
    };
    // Measuring and drawing share this text and the font below; if they differed, labels could
    // outgrow their cells.
    auto label_of = [](const SheetEntry& entry) { return entry.label + "   day | night"; };
    auto use_label_font = [](cairo_t* cr) {
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 14);
    };
    // Text can be measured only with a context, and the sheet's size is not known until the labels
    // are measured, so a 1x1 surface stands in.
    SurfacePtr scratch(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
    ContextPtr measure(cairo_create(scratch.get()));
    use_label_font(measure.get());

    std::vector<Cell> cells;
    double x = margin, y = margin, row_height = 0, sheet_width = 0;
    for (const SheetEntry& entry : entries) {
        cairo_text_extents_t label;
        cairo_text_extents(measure.get(), label_of(entry).c_str(), &label);
        // Two pictures 200 wide need 200 + 8 + 200 = 408; a longer label widens the cell instead.
        const double w = std::max(entry.day.width + gap + entry.night.width, std::ceil(label.x_advance));
        const double h = label_height + std::max(entry.day.height, entry.night.height);
        // Cells 500 wide start at 16, 532 and 1048; a fourth at 1564 would pass 1600 and opens a
        // new row. The test on x lets a cell wider than the limit stay first in its row, where
        // wrapping would only leave an empty row.
        if (x > margin && x + w > max_row_width) {
            x = margin;
            y += row_height + margin;
            row_height = 0;
        }
        cells.push_back({&entry, x, y, w, h});
        x += w + margin;
        row_height = std::max(row_height, h);
        // x already includes the margin after the cell, so the sheet gets its right margin from
        // here.
        sheet_width = std::max(sheet_width, x);
    }
    // With no entries the sheet is an empty 32x32: two margins each way.
    const double width = std::floor(std::max(sheet_width, 2 * margin));
    const double height = std::floor(y + row_height + margin);

    Frame frame;
    SurfacePtr surface = frame_surface(frame, "the contact sheet", width, height);
    ContextPtr owner(cairo_create(surface.get()));
    cairo_t* cr = owner.get();
    set_source(cr, paper);
    cairo_paint(cr);
    use_label_font(cr);
    for (const Cell& cell : cells) {
        set_source(cr, lettering);
        // The y given to Cairo is the text's baseline, 16 down within the label's 24.
        cairo_move_to(cr, cell.x, cell.y + 16);
        cairo_show_text(cr, label_of(*cell.entry).c_str());
        double px = cell.x;
        for (const art::Image* picture : {&cell.entry->day, &cell.entry->night}) {
            if (picture->width > 0 && picture->height > 0) {
                // Drawn as finished pictures: black stays opaque, and the night picture is not
                // dimmed a second time.
                SurfacePtr s = surface_of(*picture, false, false);
                cairo_set_source_surface(cr, s.get(), px, cell.y + label_height);
                cairo_paint(cr);
            }
            // Moves on even past an empty picture, so the night picture keeps its place beside a
            // missing day one.
            px += picture->width + gap;
        }
    }
    // cr points to the context released here and must not be used afterwards. The flush then
    // completes the words that image_of reads.
    owner.reset();
    cairo_surface_flush(surface.get());
    return image_of(frame);
}

}  // namespace bench
