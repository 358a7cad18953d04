#include "render/render.h"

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
#include <cwchar>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "session/flight.h"
#include "session/panel.h"
#include "session/picture_size.h"

namespace bench {

using namespace zanth;

namespace {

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

void set_source(cairo_t* cr, art::Rgb c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

// 0x00RRGGBB, as draw operations carry colours.
void set_source_word(cairo_t* cr, std::uint32_t rgb) {
    set_source(cr, {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                    static_cast<std::uint8_t>(rgb)});
}

std::uint32_t argb(art::Rgb c) {
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

// Opaque artwork (no pixel to see through) gets an opaque surface, which
// Cairo copies instead of blending.
SurfacePtr surface_of(const art::Image& image, bool black_transparent, bool dim) {
    const bool see_through = black_transparent && std::find(image.pixels.begin(), image.pixels.end(),
                                                            art::exact_black) != image.pixels.end();
    SurfacePtr surface(
        cairo_image_surface_create(see_through ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, image.width, image.height));
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < image.width; ++x) {
            const art::Rgb c = image.at(x, y);
            row[x] = (black_transparent && c == art::exact_black) ? 0u : argb(dim ? dimmed(c) : c);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// Opaque exactly where the image is exact black: where a window or mask
// lets its strip or texture show.
SurfacePtr black_mask_of(const art::Image& image) {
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
    PatternPtr pattern(cairo_pattern_create_for_surface(surface));
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, -x, -y);
    cairo_pattern_set_matrix(pattern.get(), &m);
    cairo_pattern_set_filter(pattern.get(), filter);
    return pattern;
}

// One row of xRGB pixels as packed RGB bytes.
void rgb_row(const std::uint32_t* in, unsigned char* out, int width) {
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
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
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
    static_assert(sizeof(art::Rgb) == 3, "pixels are packed RGB bytes");
    const int w = frame.width, h = frame.height;
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Converted into a buffer kept from one picture to the next, then
    // copied whole: a vector of pixels cannot be sized without writing every
    // pixel once more.
    thread_local std::vector<art::Rgb> converted;
    if (converted.size() < count) converted.resize(count);
    auto* out = reinterpret_cast<unsigned char*>(converted.data());
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    const auto row_of = ssse3 ? rgb_row_ssse3 : rgb_row;
#else
    const auto row_of = rgb_row;
#endif
    for (int y = 0; y < h; ++y)
        row_of(frame.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w),
               out + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3, w);
    art::Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(converted.data(), converted.data() + count);
    return image;
}

namespace {

// ---- Fonts ------------------------------------------------------------------

FcPatternPtr match_font(const FontRequest& request) {
    FcPatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(request.family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result;
    return FcPatternPtr(FcFontMatch(nullptr, pattern.get(), &result));
}

// ---- What the renderer keeps per module --------------------------------------

// Surfaces of the module's bitmaps as drawn (black transparent or not,
// dimmed for the night or not), the masks of its windows, the faces of its
// strings' fonts, and its scene, filled afresh for every render: made at
// their first render, kept until the module is unloaded.
// Font options that take glyph metrics as the face gives them, unrounded;
// made once for the process.
const cairo_font_options_t* unhinted_metrics() {
    static cairo_font_options_t* const options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        return o;
    }();
    return options;
}

// An op as last drawn at a place, kept as the pixels it left on a clear
// surface: drawn again the same, it is those pixels copied over.
struct DrawnOp {
    DrawOp op{};
    std::string text;
    FontRequest font;
    int x = 0, y = 0;    // the surface's corner in device pixels
    int tx = 0, ty = 0;  // the translation it was drawn under
    int width = 0, height = 0;
    SurfacePtr pixels;
};

struct RenderCache : ModuleCache {
    std::map<std::tuple<s32, bool, bool>, SurfacePtr> images;
    std::map<s32, SurfacePtr> masks;
    std::map<std::pair<std::string, bool>, FontFacePtr> faces;
    Scene scene;
    // By op index, for each place the module is drawn at (its translation).
    std::map<std::pair<int, int>, std::vector<DrawnOp>> drawn;
};

RenderCache& cache_of(Module& module) {
    if (auto* cache = dynamic_cast<RenderCache*>(module.render_cache.get())) return *cache;
    module.render_cache = std::make_unique<RenderCache>();
    return static_cast<RenderCache&>(*module.render_cache);
}

// The surface of a module's bitmap as drawn; nullptr for one the module does
// not carry (the scene found every bitmap it names; one gone since draws
// nothing).
cairo_surface_t* image_surface(Module& module, RenderCache& cache, s32 id, bool black_transparent, bool dim) {
    auto key = std::make_tuple(id, black_transparent, dim);
    auto found = cache.images.find(key);
    if (found != cache.images.end()) return found->second.get();
    const art::DecodedBitmap* bmp = module.bitmap(static_cast<u32>(id));
    if (bmp == nullptr) return nullptr;
    return cache.images.emplace(key, surface_of(bmp->image, black_transparent, dim)).first->second.get();
}

// ---- The Cairo back end -------------------------------------------------------

// Draws a module's scene into a context whose user space is the module's
// background pixels.
class SceneDrawer {
public:
    SceneDrawer(Module& module, RenderCache& cache, cairo_t* cr) : module_(module), cache_(cache), cr_(cr) {}

    void draw(const Scene& scene) {
        // Under a translation by whole pixels, the ops that cost more than a
        // copy (turned or filtered bitmaps, windows, text) come from what
        // they left the last time they were drawn the same.
        cairo_matrix_t ctm;
        cairo_get_matrix(cr_, &ctm);
        const bool whole_pixels = ctm.xx == 1 && ctm.yy == 1 && ctm.xy == 0 && ctm.yx == 0 &&
                                  ctm.x0 == std::floor(ctm.x0) && ctm.y0 == std::floor(ctm.y0) &&
                                  std::abs(ctm.x0) < 1e6 && std::abs(ctm.y0) < 1e6;
        std::vector<DrawnOp>* drawn = nullptr;
        if (whole_pixels) {
            drawn = &cache_.drawn[{static_cast<int>(ctm.x0), static_cast<int>(ctm.y0)}];
            drawn->resize(scene.ops.size());
        }
        for (std::size_t i = 0; i < scene.ops.size(); ++i) {
            const DrawOp& op = scene.ops[i];
            if (drawn != nullptr && costly(op)) draw_kept(scene, op, (*drawn)[i], static_cast<int>(ctm.x0), static_cast<int>(ctm.y0));
            else draw_op(scene, op);
        }
    }

private:
    void draw_op(const Scene& scene, const DrawOp& op) {
        if (op.kind == DrawKind::bitmap) draw_bitmap(op);
        else if (op.kind == DrawKind::text) draw_text(scene, op);
    }

    static bool costly(const DrawOp& op) {
        if (op.kind == DrawKind::text) return true;
        if (op.kind != DrawKind::bitmap) return false;
        const double* m = op.matrix;
        return (op.flags & (draw_smooth | draw_through_window)) != 0 ||
               !(m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1 && m[4] == std::floor(m[4]) && m[5] == std::floor(m[5]));
    }

    void draw_kept(const Scene& scene, const DrawOp& op, DrawnOp& kept, int tx, int ty) {
        // Where it may draw, in device pixels, within the clip.
        const SceneBox reach = bounds_of(module_, op);
        double cx0, cy0, cx1, cy1;
        cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
        const int x0 = std::max(reach.x + tx, static_cast<int>(std::ceil(cx0 + tx)));
        const int y0 = std::max(reach.y + ty, static_cast<int>(std::ceil(cy0 + ty)));
        const int x1 = std::min(reach.x + reach.width + tx, static_cast<int>(std::floor(cx1 + tx)));
        const int y1 = std::min(reach.y + reach.height + ty, static_cast<int>(std::floor(cy1 + ty)));
        if (x1 <= x0 || y1 <= y0) return;
        const std::string_view text = op.kind == DrawKind::text
                                          ? std::string_view(scene.text).substr(op.text_offset, op.text_length)
                                          : std::string_view();
        const bool same = kept.pixels && std::memcmp(&kept.op, &op, sizeof op) == 0 && kept.text == text &&
                          (op.kind != DrawKind::text || kept.font == scene.fonts[op.font]) && kept.x == x0 &&
                          kept.y == y0 && kept.width == x1 - x0 && kept.height == y1 - y0 && kept.tx == tx && kept.ty == ty;
        if (!same) {
            kept.pixels.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0));
            ContextPtr onto(cairo_create(kept.pixels.get()));
            // The same placement as on the frame: the translation, moved
            // by whole pixels to the surface's corner.
            cairo_translate(onto.get(), tx - x0, ty - y0);
            SceneDrawer(module_, cache_, onto.get()).draw_op(scene, op);
            onto.reset();
            cairo_surface_flush(kept.pixels.get());
            kept.op = op;
            kept.text = text;
            kept.font = op.kind == DrawKind::text ? scene.fonts[op.font] : FontRequest{};
            kept.x = x0;
            kept.y = y0;
            kept.width = x1 - x0;
            kept.height = y1 - y0;
            kept.tx = tx;
            kept.ty = ty;
        }
        cairo_set_source_surface(cr_, kept.pixels.get(), x0 - tx, y0 - ty);
        cairo_paint(cr_);
    }

    cairo_surface_t* image(s32 id, bool black_transparent, bool dim) {
        return image_surface(module_, cache_, id, black_transparent, dim);
    }

    cairo_surface_t* black_mask(s32 id) {
        auto found = cache_.masks.find(id);
        if (found != cache_.masks.end()) return found->second.get();
        const art::DecodedBitmap* bmp = module_.bitmap(static_cast<u32>(id));
        if (bmp == nullptr) return nullptr;
        return cache_.masks.emplace(id, black_mask_of(bmp->image)).first->second.get();
    }

    void paint_at(cairo_surface_t* surface, double x, double y) {
        PatternPtr pattern = placed(surface, x, y, CAIRO_FILTER_NEAREST);
        cairo_set_source(cr_, pattern.get());
        cairo_paint(cr_);
    }

    void draw_bitmap(const DrawOp& op) {
        const bool dim = (op.flags & draw_dimmed) != 0;
        cairo_surface_t* surface = image(op.bitmap, (op.flags & draw_black_transparent) != 0, dim);
        if (surface == nullptr) return;
        // The pattern takes background pixels to bitmap pixels.
        cairo_matrix_t m;
        cairo_matrix_init(&m, op.matrix[0], op.matrix[1], op.matrix[2], op.matrix[3], op.matrix[4], op.matrix[5]);
        if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return;
        PatternPtr source(cairo_pattern_create_for_surface(surface));
        cairo_pattern_set_matrix(source.get(), &m);
        cairo_pattern_set_filter(source.get(), op.flags & draw_smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
        if ((op.flags & draw_through_window) == 0) {
            cairo_set_source(cr_, source.get());
            cairo_paint(cr_);
            return;
        }
        // Seen where the window is exact black; the window's other pixels
        // drawn over it.
        cairo_surface_t* window = image(op.window, true, dim);
        cairo_surface_t* mask = black_mask(op.window);
        if (window == nullptr || mask == nullptr) return;
        const double x = op.box[0], y = op.box[1];
        cairo_save(cr_);
        cairo_rectangle(cr_, x, y, op.box[2], op.box[3]);
        cairo_clip(cr_);
        cairo_set_source(cr_, source.get());
        PatternPtr opening = placed(mask, x, y, CAIRO_FILTER_NEAREST);
        cairo_mask(cr_, opening.get());
        paint_at(window, x, y);
        cairo_restore(cr_);
    }

    void draw_text(const Scene& scene, const DrawOp& op) {
        const double x = op.box[0], y = op.box[1], w = op.box[2], h = op.box[3];
        cairo_save(cr_);
        cairo_rectangle(cr_, x, y, w, h);
        cairo_clip(cr_);
        set_source_word(cr_, op.background);
        cairo_paint(cr_);
        cairo_font_face_t* face = op.text_length == 0 ? nullptr : font_face(scene.fonts[op.font]);
        if (face != nullptr) {
            const char* text = scene.text.c_str() + op.text_offset;  // NUL-terminated in the scene
            cairo_set_font_face(cr_, face);
            // Sized so that a line (ascent and descent) fills the box height,
            // from the face's own metrics: hinted, those of a size of 1 would
            // round to whole pixels (ascent 1, descent 1), half the size.
            cairo_set_font_options(cr_, unhinted_metrics());
            cairo_set_font_size(cr_, 1.0);
            cairo_font_extents_t unit;
            cairo_font_extents(cr_, &unit);
            const double size = h / (unit.ascent + unit.descent);
            cairo_set_font_size(cr_, size);
            cairo_text_extents_t extents;
            cairo_text_extents(cr_, text, &extents);
            set_source_word(cr_, op.ink);
            cairo_move_to(cr_, x + (w - extents.x_advance) / 2,
                          y + (h - (unit.ascent + unit.descent) * size) / 2 + unit.ascent * size);
            cairo_show_text(cr_, text);
        }
        cairo_restore(cr_);
    }

    cairo_font_face_t* font_face(const FontRequest& request) {
        auto key = std::make_pair(request.family, request.bold);
        auto found = cache_.faces.find(key);
        if (found == cache_.faces.end()) {
            FcPatternPtr match = match_font(request);
            FontFacePtr face(match ? cairo_ft_font_face_create_for_pattern(match.get()) : nullptr);
            found = cache_.faces.emplace(std::move(key), std::move(face)).first;
        }
        return found->second.get();
    }

    Module& module_;
    RenderCache& cache_;
    cairo_t* cr_;
};

// The module's scene, drawn; its problems added to `problems`.
void draw_module(Host& host, Module& module, bool night, cairo_t* cr, std::vector<std::string>& problems) {
    RenderCache& cache = cache_of(module);
    scene_of(host, module, night, cache.scene);
    SceneDrawer(module, cache, cr).draw(cache.scene);
    problems.insert(problems.end(), cache.scene.problems.begin(), cache.scene.problems.end());
}

// The C library's wide-character fill is its 32-bit word fill, and far
// quicker than a loop of our own over millions of words.
void fill_words(std::uint32_t* words, std::size_t count, std::uint32_t word) {
    static_assert(sizeof(wchar_t) == sizeof(std::uint32_t), "a wide character is a word");
    std::wmemset(reinterpret_cast<wchar_t*>(words), static_cast<wchar_t>(word), count);
}

// A frame of width x height filled with `fill`, and a surface drawing into
// its words (an xRGB row is exactly width words: the drawing library's
// stride for 32-bit pixels). The fill is the word the library itself would
// paint, so that the frame needs no paint of its own. A picture that cannot
// be made is refused before anything is drawn.
SurfacePtr frame_surface(Frame& frame, const std::string& what, double width, double height,
                         std::optional<art::Rgb> fill) {
    if (!(width <= largest_picture_side && height <= largest_picture_side))
        throw std::runtime_error(what + " would be " + std::to_string(std::llround(width)) + "x" +
                                 std::to_string(std::llround(height)) + " pixels; the renderer makes at most " +
                                 std::to_string(largest_picture_side) + " a side");
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w);
    if (stride != w * 4) throw std::runtime_error(what + ": a row of " + std::to_string(w) + " pixels is not as many words");
    frame.width = w;
    frame.height = h;
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    frame.pixels.resize(count);
    if (fill) fill_words(frame.pixels.data(), count, argb(*fill));
    SurfacePtr surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(frame.pixels.data()),
                                                           CAIRO_FORMAT_RGB24, w, h, stride));
    if (const cairo_status_t status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error(what + " of " + std::to_string(w) + "x" + std::to_string(h) +
                                 " pixels cannot be made: " + cairo_status_to_string(status));
    return surface;
}

double scale_of(const RenderOptions& options) {
    return options.scale > 0.0 && std::isfinite(options.scale) ? options.scale : 1.0;
}

}  // namespace

Frame render_frame(Host& host, Module& module, const RenderOptions& options) {
    ElementHeader* root = module.root();
    const art::DecodedBitmap* background = root ? module.bitmap(static_cast<u32>(root->bitmap_id)) : nullptr;
    if (background == nullptr) throw std::runtime_error(module.name + ": no background bitmap to take the size of");
    const double scale = scale_of(options);
    const double width = std::max(1.0, picture_side(background->width, scale));
    const double height = std::max(1.0, picture_side(background->height, scale));

    Frame frame;
    SurfacePtr surface =
        frame_surface(frame, "the picture of " + module.name, width, height, as_seen(behind_the_gauge, options.night));
    ContextPtr cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), scale, scale);
    draw_module(host, module, options.night, cr.get(), frame.problems);
    cr.reset();
    cairo_surface_flush(surface.get());
    return frame;
}

Picture render(Host& host, Module& module, const RenderOptions& options) {
    Frame frame = render_frame(host, module, options);
    return {image_of(frame), std::move(frame.problems)};
}

Frame render_panel_frame(Host& host, Panel& panel, const RenderOptions& options) {
    Painter painter;
    painter.paint(host, panel.gauges(), panel.layout().width, panel.layout().height, panel.layout().paint, options);
    return painter.take();
}

Picture render_panel(Host& host, Panel& panel, const RenderOptions& options) {
    Frame frame = render_panel_frame(host, panel, options);
    return {image_of(frame), std::move(frame.problems)};
}

// ---- Drawing only what changed ---------------------------------------------------

struct Painter::Drawn {
    // What the frame shows: the gauges, the picture and the look it was
    // painted for, and every gauge's scene as painted.
    std::vector<std::tuple<Module*, int, int, int, int>> places;
    bool apart = false;
    int width = 0, height = 0;
    art::Rgb paint;
    bool night = false;
    double scale = 1.0;
    const std::uint32_t* pixels = nullptr;  // the frame's words it was painted into
    std::vector<Scene> scenes;
    std::vector<Scene> now;  // this paint's, swapped in when painted
};

Painter::Painter() = default;
Painter::~Painter() = default;
Painter::Painter(Painter&&) noexcept = default;
Painter& Painter::operator=(Painter&&) noexcept = default;

void Painter::forget() { drawn_.reset(); }

namespace {

bool overlap(const FrameBox& a, const FrameBox& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

FrameBox joined(const FrameBox& a, const FrameBox& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Boxes that overlap made one, until none do: each pixel is painted once.
void merge(std::vector<FrameBox>& boxes) {
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < boxes.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                if (overlap(boxes[i], boxes[j])) {
                    boxes[i] = joined(boxes[i], boxes[j]);
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
    }
}

// The frame pixels a rectangle of background pixels reaches at `scale`, a
// pixel more round for the edges' coverage, within the frame.
FrameBox frame_box(double x, double y, double w, double h, double scale, const Frame& frame) {
    const int x0 = std::max(0, static_cast<int>(std::floor(x * scale)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(y * scale)) - 1);
    const int x1 = std::min(frame.width, static_cast<int>(std::ceil((x + w) * scale)) + 1);
    const int y1 = std::min(frame.height, static_cast<int>(std::ceil((y + h) * scale)) + 1);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The part of a box of a gauge's background inside it, as its clip keeps
// what it draws.
SceneBox within(const SceneBox& b, const PlacedGauge& g) {
    const int x0 = std::max(0, b.x), y0 = std::max(0, b.y);
    const int x1 = std::min(g.width, b.x + b.width), y1 = std::min(g.height, b.y + b.height);
    if (b.empty() || x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool meets(const SceneBox& a, const SceneBox& b) {
    return !a.empty() && !b.empty() && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

bool holds(const SceneBox& outer, const SceneBox& inner) {
    return inner.empty() || (inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
                             inner.y + inner.height <= outer.y + outer.height);
}

// An op whose pixels depend on how much of it is drawn: the drawing
// library places a filtered or fractionally placed bitmap, and text, from
// the middle of the part it draws, so that drawn in part it may round one
// pixel otherwise. Only bitmaps at whole-pixel places, nearest, do not.
bool rounds_by_part(const DrawOp& op) {
    if (op.kind != DrawKind::bitmap || (op.flags & (draw_smooth | draw_through_window)) != 0) return true;
    const double* m = op.matrix;
    return !(m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 1 && m[4] == std::floor(m[4]) && m[5] == std::floor(m[5]));
}

// `box` grown until every op that rounds by the part drawn lies in it
// whole (within the gauge) or not at all.
SceneBox settled(Module& module, const Scene& scene, SceneBox box, const PlacedGauge& g) {
    for (bool grown = true; grown;) {
        grown = false;
        for (const DrawOp& op : scene.ops) {
            if (!rounds_by_part(op)) continue;
            const SceneBox reach = within(bounds_of(module, op), g);
            if (meets(reach, box) && !holds(box, reach)) {
                box = joined(box, reach);
                grown = true;
            }
        }
    }
    return box;
}

// The frame pixels of a box of a gauge's background, at one picture pixel
// a background pixel.
FrameBox frame_box(const SceneBox& b, const PlacedGauge& g, bool) { return {g.x + b.x, g.y + b.y, b.width, b.height}; }

// The frame pixels a gauge's opaque background covers whole: its first op
// an opaque bitmap at the gauge's corner as large as the gauge, nearest.
std::optional<FrameBox> covered_by(Module& module, const Scene& scene, const PlacedGauge& g, double scale) {
    if (scene.ops.empty()) return std::nullopt;
    const DrawOp& op = scene.ops.front();
    const double identity[6] = {1, 0, 0, 1, 0, 0};
    if (op.kind != DrawKind::bitmap || (op.flags & (draw_through_window | draw_smooth)) != 0 ||
        std::memcmp(op.matrix, identity, sizeof identity) != 0)
        return std::nullopt;
    cairo_surface_t* surface = image_surface(module, cache_of(module), op.bitmap,
                                             (op.flags & draw_black_transparent) != 0, (op.flags & draw_dimmed) != 0);
    if (surface == nullptr || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_RGB24 ||
        cairo_image_surface_get_width(surface) < g.width || cairo_image_surface_get_height(surface) < g.height)
        return std::nullopt;
    const int x0 = static_cast<int>(std::ceil(g.x * scale)), y0 = static_cast<int>(std::ceil(g.y * scale));
    const int x1 = static_cast<int>(std::floor((g.x + g.width) * scale));
    const int y1 = static_cast<int>(std::floor((g.y + g.height) * scale));
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return FrameBox{x0, y0, x1 - x0, y1 - y0};
}

// Fills `box` of the frame with `word` but where a covered box lies.
void fill_around(Frame& frame, const FrameBox& box, std::uint32_t word, std::vector<FrameBox> covered) {
    std::vector<std::pair<int, int>> spans;
    for (int y = box.y; y < box.y + box.height; ++y) {
        spans.clear();
        for (const FrameBox& c : covered)
            if (y >= c.y && y < c.y + c.height) spans.push_back({c.x, c.x + c.width});
        std::sort(spans.begin(), spans.end());
        std::uint32_t* row = frame.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width);
        int x = box.x;
        const int end = box.x + box.width;
        for (const auto& [from, to] : spans) {
            if (from > x) fill_words(row + x, static_cast<std::size_t>(std::min(from, end) - x), word);
            x = std::max(x, to);
            if (x >= end) break;
        }
        if (x < end) fill_words(row + x, static_cast<std::size_t>(end - x), word);
    }
}

}  // namespace

const std::vector<FrameBox>& Painter::paint(Host& host, const std::vector<PlacedGauge>& gauges, int width, int height,
                                            art::Rgb paint, const RenderOptions& options) {
    return this->paint(host, gauges, width, height, paint, options, false);
}

const std::vector<FrameBox>& Painter::paint_apart(Host& host, const std::vector<PlacedGauge>& gauges, int width,
                                                  int height, art::Rgb paint, const RenderOptions& options) {
    return this->paint(host, gauges, width, height, paint, options, true);
}

const std::vector<FrameBox>& Painter::paint(Host& host, const std::vector<PlacedGauge>& gauges, int width, int height,
                                            art::Rgb paint, const RenderOptions& options, bool apart) {
    const double scale = scale_of(options);
    const art::Rgb fill = as_seen(paint, options.night);
    std::vector<std::tuple<Module*, int, int, int, int>> places;
    for (const PlacedGauge& g : gauges) places.emplace_back(g.module, g.x, g.y, g.width, g.height);
    const bool whole = !drawn_ || drawn_->places != places || drawn_->apart != apart || drawn_->width != width ||
                       drawn_->height != height || !(drawn_->paint == fill) || drawn_->night != options.night ||
                       drawn_->scale != scale || drawn_->pixels != frame_.pixels.data() || frame_.pixels.empty();
    if (!drawn_) drawn_ = std::make_unique<Drawn>();
    Drawn& d = *drawn_;
    d.now.resize(gauges.size());
    d.scenes.resize(gauges.size());
    for (std::size_t i = 0; i < gauges.size(); ++i) scene_of(host, *gauges[i].module, options.night, d.now[i]);

    painted_.clear();
    // The gauges drawn again and the frame pixels of each drawn again.
    std::vector<std::pair<std::size_t, FrameBox>> redrawn;
    SurfacePtr surface;
    if (whole) {
        const double w = std::max(1.0, picture_side(width, scale)), h = std::max(1.0, picture_side(height, scale));
        surface = frame_surface(frame_, "the picture of the panel", w, h, std::nullopt);
        painted_.push_back({0, 0, frame_.width, frame_.height});
    } else {
        for (std::size_t i = 0; i < gauges.size(); ++i) {
            const PlacedGauge& g = gauges[i];
            const SceneBox changed = within(changed_box(*g.module, d.scenes[i], d.now[i]), g);
            if (changed.empty()) continue;
            // At one picture pixel a background pixel, only the changed
            // part, grown to hold whole what would round otherwise drawn
            // in part; at other scales, the whole gauge.
            const FrameBox box =
                scale == 1.0 ? frame_box(settled(*g.module, d.now[i], changed, g), g, apart) : region_of(g, scale, apart);
            if (box.width <= 0 || box.height <= 0) continue;
            painted_.push_back(box);
            redrawn.emplace_back(i, box);
        }
        merge(painted_);
        if (!painted_.empty())
            surface.reset(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(frame_.pixels.data()),
                                                              CAIRO_FORMAT_RGB24, frame_.width, frame_.height,
                                                              frame_.width * 4));
    }
    d.scenes.swap(d.now);
    d.places = std::move(places);
    d.apart = apart;
    d.width = width;
    d.height = height;
    d.paint = fill;
    d.night = options.night;
    d.scale = scale;
    d.pixels = frame_.pixels.data();
    frame_.problems.clear();
    for (const Scene& scene : d.scenes) frame_.problems.insert(frame_.problems.end(), scene.problems.begin(), scene.problems.end());
    if (painted_.empty()) return painted_;

    std::vector<FrameBox> covered;
    for (std::size_t i = 0; i < gauges.size(); ++i)
        if (std::optional<FrameBox> c = covered_by(*gauges[i].module, d.scenes[i], gauges[i], scale)) covered.push_back(*c);
    if (whole) {
        fill_around(frame_, painted_.front(), argb(fill), covered);
    } else {
        for (const auto& [i, box] : redrawn) fill_around(frame_, box, argb(fill), covered);
    }
    cairo_surface_mark_dirty(surface.get());

    if (apart) {
        if (whole)
            for (std::size_t i = 0; i < gauges.size(); ++i) draw_apart(gauges[i], d.scenes[i], scale, std::nullopt);
        for (const auto& [i, box] : redrawn) draw_apart(gauges[i], d.scenes[i], scale, box);
        cairo_surface_flush(surface.get());
        return painted_;
    }
    ContextPtr owner(cairo_create(surface.get()));
    cairo_t* cr = owner.get();
    cairo_scale(cr, scale, scale);
    if (whole) {
        for (std::size_t i = 0; i < gauges.size(); ++i) draw_placed(cr, gauges[i], d.scenes[i]);
    } else {
        for (const auto& [i, region] : redrawn) {
            // At a scale where the gauge's edges fall inside frame pixels,
            // those pixels are shared with what lies beside it: painted
            // again, with every gauge that reaches into them.
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_rectangle(cr, region.x, region.y, region.width, region.height);
            cairo_clip(cr);
            cairo_scale(cr, scale, scale);
            for (std::size_t j = 0; j < gauges.size(); ++j)
                if (j == i || overlap(region, region_of(gauges[j], scale, false))) draw_placed(cr, gauges[j], d.scenes[j]);
            cairo_restore(cr);
        }
    }
    owner.reset();
    cairo_surface_flush(surface.get());
    return painted_;
}

// The frame pixels a gauge's drawing reaches: apart, its own picture's;
// on a panel, the pixels its rectangle touches at the scale.
FrameBox Painter::region_of(const PlacedGauge& g, double scale, bool apart) const {
    if (!apart) {
        const int x0 = std::max(0, static_cast<int>(std::floor(g.x * scale)));
        const int y0 = std::max(0, static_cast<int>(std::floor(g.y * scale)));
        const int x1 = std::min(frame_.width, static_cast<int>(std::ceil((g.x + g.width) * scale)));
        const int y1 = std::min(frame_.height, static_cast<int>(std::ceil((g.y + g.height) * scale)));
        return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    const int x0 = std::clamp(static_cast<int>(std::lround(g.x * scale)), 0, frame_.width);
    const int y0 = std::clamp(static_cast<int>(std::lround(g.y * scale)), 0, frame_.height);
    const int w = std::min(frame_.width - x0, static_cast<int>(std::max(1.0, picture_side(g.width, scale))));
    const int h = std::min(frame_.height - y0, static_cast<int>(std::max(1.0, picture_side(g.height, scale))));
    return {x0, y0, std::max(0, w), std::max(0, h)};
}

// A gauge at its place on the panel, clipped to its rectangle, as the
// panel's picture draws it.
void Painter::draw_placed(cairo_t* cr, const PlacedGauge& g, const Scene& scene) {
    cairo_save(cr);
    cairo_translate(cr, g.x, g.y);
    cairo_rectangle(cr, 0, 0, g.width, g.height);
    cairo_clip(cr);
    SceneDrawer(*g.module, cache_of(*g.module), cr).draw(scene);
    cairo_restore(cr);
}

// A gauge on a surface of its own over its part of the frame, with its
// corner as the origin, as its own picture is drawn: the panel's
// translation would round the needles' placements otherwise.
void Painter::draw_apart(const PlacedGauge& g, const Scene& scene, double scale, std::optional<FrameBox> only) {
    const FrameBox place = region_of(g, scale, true);
    if (place.width <= 0 || place.height <= 0) return;
    SurfacePtr surface(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(frame_.pixels.data() + static_cast<std::size_t>(place.y) * frame_.width + place.x),
        CAIRO_FORMAT_RGB24, place.width, place.height, frame_.width * 4));
    ContextPtr cr(cairo_create(surface.get()));
    if (only) {
        cairo_rectangle(cr.get(), only->x - place.x, only->y - place.y, only->width, only->height);
        cairo_clip(cr.get());
    }
    cairo_scale(cr.get(), scale, scale);
    SceneDrawer(*g.module, cache_of(*g.module), cr.get()).draw(scene);
    cr.reset();
    cairo_surface_flush(surface.get());
}

std::string resolved_face_file(const FontRequest& request) {
    FcPatternPtr match = match_font(request);
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) return {};
    return reinterpret_cast<char*>(file);
}

std::string resolved_face(const char* font_name, u32 weight) {
    FcPatternPtr match = match_font(font_request(font_name, weight));
    if (!match) return {};
    FcChar8* family = nullptr;
    FcChar8* style = nullptr;
    std::string face;
    if (FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch) face = reinterpret_cast<char*>(family);
    if (FcPatternGetString(match.get(), FC_STYLE, 0, &style) == FcResultMatch)
        face += std::string(" ") + reinterpret_cast<char*>(style);
    return face;
}

// ---- Contact sheet ----------------------------------------------------------

art::Image contact_sheet(const std::vector<SheetEntry>& entries) {
    constexpr int gap = 8, label_height = 24;
    constexpr art::Rgb paper{34, 36, 38}, lettering{226, 228, 230};

    // On shelves: each entry's cell is its label over its day and night pictures.
    struct Cell {
        const SheetEntry* entry;
        double x, y;
    };
    auto label_of = [](const SheetEntry& entry) { return entry.label + "   day | night"; };
    auto use_label_font = [](cairo_t* cr) {
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 14);
    };
    SurfacePtr scratch(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
    ContextPtr measure(cairo_create(scratch.get()));
    use_label_font(measure.get());

    std::vector<std::pair<Module*, std::pair<int, int>>> sized;
    for (const SheetEntry& entry : entries) {
        cairo_text_extents_t label;
        cairo_text_extents(measure.get(), label_of(entry).c_str(), &label);
        const int w = std::max(entry.day.width + gap + entry.night.width, static_cast<int>(std::ceil(label.x_advance)));
        sized.push_back({nullptr, {w, label_height + std::max(entry.day.height, entry.night.height)}});
    }
    const Shelves shelves = shelve(sized);
    std::vector<Cell> cells;
    for (std::size_t i = 0; i < entries.size(); ++i)
        cells.push_back({&entries[i], double(shelves.gauges[i].x), double(shelves.gauges[i].y)});
    const double width = shelves.width, height = shelves.height;

    Frame frame;
    SurfacePtr surface = frame_surface(frame, "the contact sheet", width, height, paper);
    ContextPtr owner(cairo_create(surface.get()));
    cairo_t* cr = owner.get();
    use_label_font(cr);
    for (const Cell& cell : cells) {
        set_source(cr, lettering);
        cairo_move_to(cr, cell.x, cell.y + 16);
        cairo_show_text(cr, label_of(*cell.entry).c_str());
        double px = cell.x;
        for (const art::Image* picture : {&cell.entry->day, &cell.entry->night}) {
            if (picture->width > 0 && picture->height > 0) {
                SurfacePtr s = surface_of(*picture, false, false);
                cairo_set_source_surface(cr, s.get(), px, cell.y + label_height);
                cairo_paint(cr);
            }
            px += picture->width + gap;
        }
    }
    owner.reset();
    cairo_surface_flush(surface.get());
    return image_of(frame);
}

}  // namespace bench
