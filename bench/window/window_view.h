// How the window shows the panel: which panel point lies under which window
// pixel at the zoom and pan the user chose, and the frame image composed
// from the renderer's picture of the panel and the overlays (mouse
// rectangles, status line, help).
//
// The panel picture is always the renderer's, one picture pixel per panel
// pixel; the view only scales it. At a whole-number zoom, with the panel's
// corner on a whole window pixel, each panel pixel becomes an exact block
// of window pixels (crisp); at a fractional zoom it is filtered
// (bilinear: a full box filter costs more than the rest of a frame).
#pragma once

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "art/bmp.h"
#include "art/canvas.h"
#include "render/render.h"

namespace bench {

// The zoom steps of zoom in and zoom out; fitting the window may give any
// zoom between the first and the last.
inline constexpr double zoom_steps[] = {0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 2.5, 3, 4, 5, 6, 8};
inline constexpr double zoom_least = zoom_steps[0];
inline constexpr double zoom_most = zoom_steps[std::size(zoom_steps) - 1];

// Window pixels the status line takes below the panel.
inline constexpr int status_height = 40;

struct PanelPoint {
    int x = 0, y = 0;
};

class View {
public:
    View(int panel_width, int panel_height);

    // The window's drawable size; the panel gets what is above the status
    // line. While fitting, the zoom follows the size.
    void resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Zoom around a window point (the pointer) that keeps the panel point
    // under it, or around the middle of the panel's area. Limited to
    // zoom_least .. zoom_most; stops fitting.
    void zoom_to(double zoom, std::optional<PanelPoint> window_point = std::nullopt);
    void zoom_in(std::optional<PanelPoint> window_point = std::nullopt);
    void zoom_out(std::optional<PanelPoint> window_point = std::nullopt);
    // The largest zoom that shows the whole panel, kept while the window
    // is resized.
    void fit();
    bool fitting() const { return fitting_; }
    double zoom() const { return zoom_; }
    bool whole() const;

    // Moves the picture by window pixels, as far as the panel reaches.
    void pan(double dx, double dy);

    // Window position of the panel's top-left corner, in whole pixels.
    double origin_x() const;
    double origin_y() const;
    // The panel pixel under a window pixel, or nothing outside the panel.
    std::optional<PanelPoint> panel_point(int window_x, int window_y) const;

    int panel_width() const { return panel_width_; }
    int panel_height() const { return panel_height_; }
    // The window size that shows the panel whole at `zoom`, with the status line.
    static PanelPoint window_size(int panel_width, int panel_height, double zoom);

private:
    void keep_inside();
    double area_height() const;

    int panel_width_, panel_height_;
    int width_ = 0, height_ = 0;
    double zoom_ = 1.0;
    bool fitting_ = true;
    // The panel point shown in the middle of the panel's area.
    double centre_x_, centre_y_;
};

// A rectangle on the panel, in panel pixels.
struct PanelBox {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PanelBox&, const PanelBox&) = default;
};

// What the frame shows over the panel.
struct Overlays {
    std::vector<PanelBox> rectangles;       // outlined when not empty
    std::optional<PanelBox> under_pointer;  // outlined brighter
    std::vector<std::string> status;        // the status line's lines, left
    std::vector<std::string> status_right;  // and right
    std::vector<std::pair<std::string, std::string>> help;  // keys and what they do; empty: no help
    friend bool operator==(const Overlays&, const Overlays&) = default;
};

// A rectangle of the window, in its pixels.
struct WindowBox {
    int x = 0, y = 0, width = 0, height = 0;
};

// The window pixels that show a rectangle of the panel picture at the
// view's zoom, with what filtering reaches beyond it, within the panel's
// area of the window.
WindowBox window_box(const View& view, const FrameBox& panel_box);
// The status line's.
WindowBox status_box(const View& view);

// The window's frame image: the panel picture placed by the view over the
// window's backdrop, then the overlays. Keeps its surfaces between frames.
class FrameImage {
public:
    // The panel picture, as the renderer drew it; kept until the next one.
    void set_panel(const art::Image& picture);
    // The rectangles of the panel picture painted again (a painter's frame
    // and what it painted); a frame of another size is taken whole.
    void set_panel(const Frame& picture, const std::vector<FrameBox>& painted);
    // Composes the frame at the view's size: whole, or only the window
    // rectangles given (the pixels are those a whole composition gives).
    void compose(const View& view, const Overlays& overlays, const std::vector<WindowBox>* only = nullptr);
    // The composed pixels, 32-bit words 0xFFRRGGBB in rows of `stride()`
    // bytes.
    const unsigned char* pixels() const;
    int stride() const;
    int width() const;
    int height() const;
    // The composed frame as an image, for tests and screenshots.
    art::Image image() const;

private:
    struct SurfaceDeleter {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    std::unique_ptr<art::Canvas> canvas_;
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> panel_;
};

}  // namespace bench
