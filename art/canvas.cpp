/*
 * Draws artwork with cairo and hands it out as plain RGB images or PNG files. A canvas filled with
 * exact black is see-through: its surface starts clear, and image() decides whether a partly
 * covered pixel is blended over the backdrop, made solid or dropped. The fill helpers draw through
 * the canvas's cairo context, while draw_over_matte writes finished opaque pixels straight into
 * the surface. The PNG part feeds an image's rows to libpng and collects the bytes in memory
 * before a file is opened.
 */
#include "canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <numbers>
#include <stdexcept>

namespace art {

namespace {

// Opaque artwork that must not read as the see-through colour.
constexpr std::uint32_t near_black_level = 8;

// Recovers the full-strength channel, rounded to nearest: c 64 at alpha 128 gives (16320 + 64) /
// 128 = 128. Alpha must not be 0, as it is the divisor.
std::uint8_t unpremultiply(std::uint32_t c, std::uint32_t alpha) {
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + alpha / 2) / alpha));
}

// A premultiplied channel of coverage `alpha` laid over an opaque one.
std::uint8_t over(std::uint32_t premultiplied, std::uint32_t alpha, std::uint8_t back) {
    // For example, 64 at alpha 128 over 200 gives 64 + (200 * 127 + 127) / 255 = 164.
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, premultiplied + (back * (255 - alpha) + 127) / 255));
}

}  // namespace

std::optional<Rgb> Backdrop::at(int px, int py) const {
    if (image) {
        // The backdrop's x and y shift canvas coordinates into its image. A black image pixel
        // counts as a hole and falls through to the plain colour, as does a point outside the
        // image.
        const int bx = px + x, by = py + y;
        if (bx >= 0 && by >= 0 && bx < image->width && by < image->height && image->at(bx, by) != exact_black)
            return image->at(bx, by);
    }
    return colour;
}

Canvas::Canvas(int width, int height, Rgb fill) : width_(width), height_(height), see_through_(fill == exact_black) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("canvas without pixels");
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    // cairo_create on a failed surface returns a context in an error state, so one check covers
    // both calls. The destructor does not run when a constructor throws, hence the clean-up by
    // hand.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
        throw std::runtime_error("cannot create a drawing surface");
    }
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_t* options = cairo_font_options_create();
    // Grey antialiasing gives one coverage per pixel, which image() can read from the alpha byte.
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);

    if (!see_through_) {  // a new surface is clear already
        cairo_save(cr_);
        cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
        set_colour(cr_, fill);
        cairo_paint(cr_);
        cairo_restore(cr_);
    }
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

Image Canvas::image() const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    Image out(width_, height_);
    for (int y = 0; y < height_; ++y) {
        // ARGB32 pixels are native-endian 32-bit words with premultiplied colour, so shifts find
        // the channels on any host. Rows are stepped by cairo's stride, in bytes.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t argb = row[x];
            const std::uint32_t a = argb >> 24;
            if (a == 0) continue;  // cleared: exact black
            const std::uint32_t r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
            if (see_through_ && a < 255) {
                if (const std::optional<Rgb> behind = backdrop_.at(x, y)) {
                    const Rgb c = {over(r, a, behind->r), over(g, a, behind->g), over(b, a, behind->b)};
                    // A blended pixel that came out black would turn into a hole, so it is raised
                    // to 8, 8, 8.
                    out.at(x, y) = c == exact_black ? Rgb{near_black_level, near_black_level, near_black_level} : c;
                    continue;
                }
                // With nothing behind it, a pixel at alpha 127 stays exact black, and one at 128
                // goes on to be made solid in its own colour.
                if (a < 128) continue;  // hard: less than half covered is see-through
            }
            out.at(x, y) = {unpremultiply(r, a), unpremultiply(g, a), unpremultiply(b, a)};
        }
    }
    return out;
}

Image Canvas::partly_covered() const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    Image out(width_, height_);
    // A filled canvas gives an all-black result. Otherwise only pixels with alpha 1 to 254 get a
    // colour, their own at full strength.
    if (!see_through_) return out;
    for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t argb = row[x], a = argb >> 24;
            if (a == 0 || a == 255) continue;
            out.at(x, y) = {unpremultiply(argb >> 16 & 0xFF, a), unpremultiply(argb >> 8 & 0xFF, a),
                            unpremultiply(argb & 0xFF, a)};
        }
    }
    return out;
}

// Draws on a clear layer of the canvas's size, lays each touched pixel over `matte` and stores it
// opaque, so image() keeps soft edges that its half-coverage rule would drop. Antialiasing and
// font options are copied from the canvas, but the transform and clip are not. Touched pixels
// replace what the canvas held there.
void draw_over_matte(Canvas& canvas, Rgb matte, const std::function<void(cairo_t*)>& draw) {
    const int w = canvas.width(), h = canvas.height();
    cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(layer);
    cairo_set_antialias(cr, cairo_get_antialias(canvas.cr()));
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(canvas.cr(), options);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(layer);

    cairo_surface_t* target = cairo_get_target(canvas.cr());
    // The pixels are changed without cairo's knowledge: pending drawing is flushed before, and
    // mark_dirty afterwards tells cairo to drop what it has cached.
    cairo_surface_flush(target);
    const unsigned char* from = cairo_image_surface_get_data(layer);
    unsigned char* to = cairo_image_surface_get_data(target);
    const int from_stride = cairo_image_surface_get_stride(layer);
    const int to_stride = cairo_image_surface_get_stride(target);
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(from + static_cast<std::ptrdiff_t>(y) * from_stride);
        auto* dst = reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(y) * to_stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t argb = src[x];
            const std::uint32_t a = argb >> 24;
            if (a == 0) continue;
            std::uint32_t r = over(argb >> 16 & 0xFF, a, matte.r), g = over(argb >> 8 & 0xFF, a, matte.g),
                          b = over(argb & 0xFF, a, matte.b);
            if (r == 0 && g == 0 && b == 0) r = g = b = near_black_level;
            dst[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    cairo_surface_mark_dirty(target);
    cairo_surface_destroy(layer);
}

void set_colour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

void add_stop(cairo_pattern_t* pattern, double offset, Rgb c) {
    cairo_pattern_add_color_stop_rgb(pattern, offset, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

void fill_rect(Canvas& canvas, Rect r, Rgb c) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    set_colour(cr, c);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_fill(cr);
    cairo_restore(cr);
}

void fill_circle(Canvas& canvas, Point centre, double radius, Rgb c) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    set_colour(cr, c);
    cairo_new_sub_path(cr);
    cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_restore(cr);
}

void rounded_rect_path(cairo_t* cr, Rect r, double radius) {
    // At most half the shorter side, so neighbouring corners cannot overlap: radius 15 on a 100 by
    // 20 rectangle becomes 10. Width and height must not be negative, since std::clamp needs its
    // bounds in order.
    radius = std::clamp(radius, 0.0, std::min(r.w, r.h) / 2);
    const double pi = std::numbers::pi;
    cairo_new_sub_path(cr);
    // The path starts at the top right corner, and cairo adds the straight sides between arcs. It
    // is left on the context for the caller to use.
    cairo_arc(cr, r.right() - radius, r.y + radius, radius, -pi / 2, 0);
    cairo_arc(cr, r.right() - radius, r.bottom() - radius, radius, 0, pi / 2);
    cairo_arc(cr, r.x + radius, r.bottom() - radius, radius, pi / 2, pi);
    cairo_arc(cr, r.x + radius, r.y + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

Rgb mix(Rgb a, Rgb b, double t) {
    auto channel = [t](std::uint8_t x, std::uint8_t y) {
        // Rounds halves away from zero: 10 to 20 at t 0.25 is 12.5, so 13. A t outside 0 to 1
        // extrapolates and is clamped to a byte.
        return static_cast<std::uint8_t>(std::clamp(std::lround(x + (y - x) * t), 0L, 255L));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

namespace {

void png_warned(png_structp, png_const_charp) {}

void png_append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Writes the picture through `png`. On a failure libpng jumps back to the
// setjmp here, over its own C frames only, and this returns false.
bool encode_into(png_structp png, png_infop info, const Image& image, PngEncoding encoding) {
    if (setjmp(png_jmpbuf(png))) return false;
    if (encoding == PngEncoding::fast) {
        // One cheap filter and zlib's quickest level: several times faster
        // than the defaults, for a file a third or so larger.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_compression_level(png, 1);
    } else {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
        png_set_compression_level(png, 9);
        png_set_compression_mem_level(png, 9);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(image.pixels.data());
    const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * row_bytes));
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const Image& image, PngEncoding encoding) {
    static_assert(sizeof(Rgb) == 3, "rows go to libpng as packed RGB bytes");
    std::vector<std::uint8_t> out;
    if (image.width <= 0 || image.height <= 0) return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, png_warned);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info != nullptr) {
        png_set_write_fn(png, &out, png_append, nullptr);
        // A failure may leave part of a file in `out`; clearing it makes an empty vector the sign
        // of failure, which write_png tests.
        if (!encode_into(png, info, image, encoding)) out.clear();
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

bool write_png(const Image& image, const std::string& path, PngEncoding encoding) {
    const std::vector<std::uint8_t> bytes = encode_png(image, encoding);
    // Encoding comes before the open, so a failed encode leaves an existing file as it was.
    if (bytes.empty()) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that it runs even after a short write.
    return std::fclose(file) == 0 && written;
}

}  // namespace art
