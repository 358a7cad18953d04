/*
 * Maps between panel pixels and window pixels, and draws the frame with cairo. View stores the
 * zoom and the panel point at the middle of the area above the status line; the panel's corner is
 * derived from these, and every change of them ends in keep_inside(). FrameImage keeps two
 * surfaces: set_panel() writes the renderer's pixels into one, and compose() draws that one
 * through the view onto the other, followed by the outlines, status line and help. window_box()
 * and status_box() give the window rectangles for composing only a part.
 */
#include "window/window_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "art/text.h"

namespace bench {

// ---- View -----------------------------------------------------------------------

View::View(int panel_width, int panel_height)
    : panel_width_(std::max(1, panel_width)),
      panel_height_(std::max(1, panel_height)),
      centre_x_(panel_width_ / 2.0),
      centre_y_(panel_height_ / 2.0) {}

// At least 1, so that a window no taller than the status line still gives a usable zoom and no
// division by zero.
double View::area_height() const { return std::max(1, height_ - status_height); }

void View::resize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    if (fitting_) fit();
    keep_inside();
}

void View::fit() {
    fitting_ = true;
    // The tighter direction decides. An 800 by 600 panel in a 1000 by 640 window has an area 600
    // high, so the ratios are 1.25 and 1, and the zoom is 1. After the clamp, a very large panel
    // may still not fit whole.
    const double zoom = std::min(width_ / double(panel_width_), area_height() / panel_height_);
    zoom_ = std::clamp(zoom, zoom_least, zoom_most);
    keep_inside();
}

bool View::whole() const { return zoom_ == std::floor(zoom_); }

void View::zoom_to(double zoom, std::optional<PanelPoint> window_point) {
    fitting_ = false;
    const double to = std::clamp(zoom, zoom_least, zoom_most);
    // The panel point under the anchor stays under it.
    const double ax = window_point ? window_point->x + 0.5 : width_ / 2.0;
    const double ay = window_point ? window_point->y + 0.5 : area_height() / 2.0;
    // Must be worked out before zoom_ changes, since the origin depends on it. The anchor is the
    // middle of its window pixel, hence the 0.5 added above.
    const double px = (ax - origin_x()) / zoom_, py = (ay - origin_y()) / zoom_;
    zoom_ = to;
    // Solves for the centre that puts px back under the anchor. With an 800 wide window and panel
    // at zoom 1, window pixel 200 gives ax = px = 200.5; at zoom 2 the centre becomes 200.5 +
    // 199.5 / 2 = 300.25.
    centre_x_ = px + (width_ / 2.0 - ax) / zoom_;
    centre_y_ = py + (area_height() / 2.0 - ay) / zoom_;
    // Near the panel's edge this may shift the picture, and the anchored point with it.
    keep_inside();
}

// Goes to the next larger step, also from a fitted zoom between steps: 1.1 goes to 1.25. The small
// tolerance keeps a zoom that is a step but for rounding from choosing that same step again. At
// the largest step the zoom stays, but fitting still ends.
void View::zoom_in(std::optional<PanelPoint> window_point) {
    for (double step : zoom_steps)
        if (step > zoom_ + 1e-9) return zoom_to(step, window_point);
    zoom_to(zoom_most, window_point);
}

// The same search from the large end: 1.1 goes to 1.
void View::zoom_out(std::optional<PanelPoint> window_point) {
    for (auto step = std::rbegin(zoom_steps); step != std::rend(zoom_steps); ++step)
        if (*step < zoom_ - 1e-9) return zoom_to(*step, window_point);
    zoom_to(zoom_least, window_point);
}

void View::pan(double dx, double dy) {
    // The picture follows the movement, so the centre goes the other way. 30 window pixels at zoom
    // 2 are 15 panel pixels.
    centre_x_ -= dx / zoom_;
    centre_y_ -= dy / zoom_;
    keep_inside();
}

// A panel smaller than its area sits in the middle; a larger one shows no
// backdrop beside it.
void View::keep_inside() {
    auto limit = [](double& centre, double shown, int size) {
        // `shown` is how many panel pixels fit in the window. With 400 shown of 1000 the centre
        // stays within 200 to 800. The first case also keeps clamp() from getting a lower bound
        // above its upper one.
        centre = shown >= size ? size / 2.0 : std::clamp(centre, shown / 2.0, size - shown / 2.0);
    };
    limit(centre_x_, width_ / zoom_, panel_width_);
    limit(centre_y_, area_height() / zoom_, panel_height_);
}

// On whole window pixels: at a whole zoom each panel pixel is then a block
// of window pixels, at half zoom each window pixel the mean of four.
double View::origin_x() const { return std::round(width_ / 2.0 - centre_x_ * zoom_); }

double View::origin_y() const { return std::round(area_height() / 2.0 - centre_y_ * zoom_); }

std::optional<PanelPoint> View::panel_point(int window_x, int window_y) const {
    if (window_x < 0 || window_y < 0 || window_x >= width_ || window_y >= area_height()) return std::nullopt;
    // floor() and not a plain cast, which would round towards zero: with the origin at 10 and zoom
    // 2, window pixel 9 gives -0.25, which has to become -1, outside the panel, and not 0.
    const double px = std::floor((window_x + 0.5 - origin_x()) / zoom_);
    const double py = std::floor((window_y + 0.5 - origin_y()) / zoom_);
    if (px < 0 || py < 0 || px >= panel_width_ || py >= panel_height_) return std::nullopt;
    return PanelPoint{static_cast<int>(px), static_cast<int>(py)};
}

PanelPoint View::window_size(int panel_width, int panel_height, double zoom) {
    // The point carries a size here, x the width and y the height. Rounding up keeps the last
    // partial pixel: 101 at zoom 0.5 needs 51.
    return {static_cast<int>(std::ceil(panel_width * zoom)), static_cast<int>(std::ceil(panel_height * zoom)) + status_height};
}

// ---- The frame image -------------------------------------------------------------

namespace {

constexpr art::Rgb backdrop{24, 26, 28};
constexpr art::Rgb status_paper{16, 17, 19}, status_ink{214, 218, 222}, status_dim{150, 156, 162};
constexpr art::Rgb rectangle_ink{64, 200, 255}, pointer_ink{255, 214, 64};
constexpr art::Rgb help_paper{10, 12, 14}, help_ink{230, 232, 234}, help_keys{255, 214, 64};
constexpr double status_font = 13, help_font = 14, help_pitch = 20, help_padding = 18;

void select_font(cairo_t* cr, double size, bool bold) {
    cairo_select_font_face(cr, art::family(art::Face::sans), CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Measures in the font selected at the time, so select_font() must come first. The advance, unlike
// the ink's width, counts trailing spaces.
double advance_of(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

void text_at(cairo_t* cr, double x, double baseline, const std::string& text, art::Rgb ink) {
    art::set_colour(cr, ink);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
}

void outline(cairo_t* cr, const View& view, const PanelBox& box, art::Rgb ink, double line) {
    const double z = view.zoom();
    const double x = view.origin_x() + box.x * z, y = view.origin_y() + box.y * z;
    cairo_rectangle(cr, std::round(x) + line / 2, std::round(y) + line / 2, std::max(1.0, std::round(box.width * z) - line),
                    std::max(1.0, std::round(box.height * z) - line));
    art::set_colour(cr, ink);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
}

void draw_status(cairo_t* cr, const View& view, const Overlays& overlays) {
    const double top = view.height() - status_height;
    cairo_rectangle(cr, 0, top, view.width(), status_height);
    art::set_colour(cr, status_paper);
    cairo_fill(cr);
    select_font(cr, status_font, false);
    // Two lines fit, with baselines 16 and 33 pixels below the top of the 40 pixel strip; further
    // entries are not drawn.
    for (std::size_t i = 0; i < 2; ++i) {
        const double baseline = top + 16 + 17 * static_cast<double>(i);
        if (i < overlays.status.size()) text_at(cr, 8, baseline, overlays.status[i], i == 0 ? status_ink : status_dim);
        if (i < overlays.status_right.size()) {
            const std::string& right = overlays.status_right[i];
            text_at(cr, view.width() - 8 - advance_of(cr, right), baseline, right, i == 0 ? status_ink : status_dim);
        }
    }
}

void draw_help(cairo_t* cr, const View& view, const Overlays& overlays) {
    // Each column is measured in the weight it is drawn in below, bold for the keys and normal for
    // the text, since their advances differ.
    select_font(cr, help_font, true);
    double keys_width = 0;
    for (const auto& row : overlays.help) keys_width = std::max(keys_width, advance_of(cr, row.first));
    select_font(cr, help_font, false);
    double what_width = 0;
    for (const auto& row : overlays.help) what_width = std::max(what_width, advance_of(cr, row.second));
    // Three paddings: left of the keys, between the columns and right of the text.
    const double w = help_padding * 3 + keys_width + what_width;
    const double h = help_padding * 2 + help_pitch * static_cast<double>(overlays.help.size());
    const double x = std::round((view.width() - w) / 2);
    // Never above the window's top, so that in a low window the first rows stay visible and the
    // last ones are cut.
    const double y = std::round(std::max(0.0, (view.height() - status_height - h) / 2));
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source_rgba(cr, help_paper.r / 255.0, help_paper.g / 255.0, help_paper.b / 255.0, 0.9);
    // Keeps the rectangle as the current path for the border's stroke.
    cairo_fill_preserve(cr);
    art::set_colour(cr, status_dim);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    for (std::size_t i = 0; i < overlays.help.size(); ++i) {
        const double baseline = y + help_padding + help_pitch * static_cast<double>(i) + help_font;
        select_font(cr, help_font, true);
        text_at(cr, x + help_padding, baseline, overlays.help[i].first, help_keys);
        select_font(cr, help_font, false);
        text_at(cr, x + help_padding * 2 + keys_width, baseline, overlays.help[i].second, help_ink);
    }
}

}  // namespace

void FrameImage::set_panel(const art::Image& picture) {
    if (!panel_ || cairo_image_surface_get_width(panel_.get()) != picture.width ||
        cairo_image_surface_get_height(panel_.get()) != picture.height)
        panel_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height));
    // Cairo has to finish its own drawing before the pixels are written directly, and must be told
    // afterwards, through mark_dirty, that they changed.
    cairo_surface_flush(panel_.get());
    unsigned char* data = cairo_image_surface_get_data(panel_.get());
    const int stride = cairo_image_surface_get_stride(panel_.get());
    for (int y = 0; y < picture.height; ++y) {
        // The stride is in bytes and may be more than four times the width, so each row is found
        // from it.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        const art::Rgb* from = &picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width)];
        for (int x = 0; x < picture.width; ++x)
            row[x] = 0xFF000000u | (std::uint32_t{from[x].r} << 16) | (std::uint32_t{from[x].g} << 8) | from[x].b;
    }
    cairo_surface_mark_dirty(panel_.get());
}

void FrameImage::set_panel(const Frame& picture, const std::vector<FrameBox>& painted) {
    if (!panel_ || cairo_image_surface_get_width(panel_.get()) != picture.width ||
        cairo_image_surface_get_height(panel_.get()) != picture.height) {
        panel_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height));
        // A new surface holds nothing of earlier frames, so the whole picture is copied, whatever
        // was painted. The sizes now agree, and the inner call goes on to the copying.
        return set_panel(picture, {{0, 0, picture.width, picture.height}});
    }
    // The boxes are copied as given, without clipping, so each must lie inside the picture.
    cairo_surface_flush(panel_.get());
    unsigned char* data = cairo_image_surface_get_data(panel_.get());
    const int stride = cairo_image_surface_get_stride(panel_.get());
    // Both are 32-bit xRGB words; the unused byte is ignored.
    for (const FrameBox& box : painted)
        for (int y = box.y; y < box.y + box.height; ++y)
            std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(box.x) * 4,
                        picture.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                            static_cast<std::size_t>(box.x),
                        static_cast<std::size_t>(box.width) * 4);
    cairo_surface_mark_dirty(panel_.get());
}

WindowBox window_box(const View& view, const FrameBox& b) {
    // Bilinear filtering at a fractional zoom reaches a panel pixel further.
    const double z = view.zoom(), reach = std::ceil(z) + 1;
    // Rounded outwards on both sides. At zoom 2 with the origin at 0, a box from 10 to 15 has a
    // reach of 3 and covers window pixels 17 to 33.
    const int x0 = std::max(0, static_cast<int>(std::floor(view.origin_x() + b.x * z - reach)));
    const int y0 = std::max(0, static_cast<int>(std::floor(view.origin_y() + b.y * z - reach)));
    const int x1 = std::min(view.width(), static_cast<int>(std::ceil(view.origin_x() + (b.x + b.width) * z + reach)));
    const int y1 = std::min(view.height() - status_height,
                            static_cast<int>(std::ceil(view.origin_y() + (b.y + b.height) * z + reach)));
    // A box scrolled out of sight gives a width or height of 0, not a negative one.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

WindowBox status_box(const View& view) {
    // In a window lower than the status line, the box is the whole window.
    const int top = std::max(0, view.height() - status_height);
    return {0, top, view.width(), view.height() - top};
}

void FrameImage::compose(const View& view, const Overlays& overlays, const std::vector<WindowBox>* only) {
    if (!canvas_ || canvas_->width() != view.width() || canvas_->height() != view.height()) {
        canvas_ = std::make_unique<art::Canvas>(view.width(), view.height(), backdrop);
        // A new canvas has no earlier frame to keep, so a partial composition becomes a whole one.
        only = nullptr;
    }
    cairo_t* cr = canvas_->cr();
    cairo_save(cr);
    if (only != nullptr) {
        // The drawing below is the same for a part as for the whole; only the clip differs. An
        // empty list clips everything away, and nothing changes.
        for (const WindowBox& box : *only) cairo_rectangle(cr, box.x, box.y, box.width, box.height);
        cairo_clip(cr);
    }
    cairo_save(cr);
    art::set_colour(cr, backdrop);
    cairo_paint(cr);
    // A second clip keeps the picture and the outlines off the status line. The matching restore
    // lifts it again before the status line and the help are drawn.
    cairo_rectangle(cr, 0, 0, view.width(), view.height() - status_height);
    cairo_clip(cr);
    if (panel_) {
        cairo_save(cr);
        cairo_translate(cr, view.origin_x(), view.origin_y());
        cairo_scale(cr, view.zoom(), view.zoom());
        // Set after the translate and scale, because cairo ties a source to the transformation in
        // force when it is set. The filter belongs to this source, so it has to follow.
        cairo_set_source_surface(cr, panel_.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), view.whole() ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
        cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(panel_.get()), cairo_image_surface_get_height(panel_.get()));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // Drawn after the scaling is undone, so the lines keep their width in window pixels at every
    // zoom.
    for (const PanelBox& box : overlays.rectangles) outline(cr, view, box, rectangle_ink, 1);
    if (overlays.under_pointer) outline(cr, view, *overlays.under_pointer, pointer_ink, 2);
    cairo_restore(cr);
    draw_status(cr, view, overlays);
    if (!overlays.help.empty()) draw_help(cr, view, overlays);
    // Drops the clip to the given boxes; the canvas is kept, and the clip would otherwise limit
    // the next frame too.
    cairo_restore(cr);
    cairo_surface_flush(cairo_get_target(cr));
}

// This and stride() need a compose() before them, as they use the canvas unchecked; width(),
// height() and image() also work without one. The pointer is good only until compose() makes a
// canvas of another size.
const unsigned char* FrameImage::pixels() const { return cairo_image_surface_get_data(cairo_get_target(canvas_->cr())); }
int FrameImage::stride() const { return cairo_image_surface_get_stride(cairo_get_target(canvas_->cr())); }
int FrameImage::width() const { return canvas_ ? canvas_->width() : 0; }
int FrameImage::height() const { return canvas_ ? canvas_->height() : 0; }
art::Image FrameImage::image() const { return canvas_ ? canvas_->image() : art::Image(); }

}  // namespace bench
