// The bench's renderer: a loaded gauge, as its elements stand after the
// updates run so far, drawn into an RGB picture the size of its background.
// What is drawn is the module's scene (scene.h), which decides everything
// (drawing order, hidden and failing elements, angles, offsets, black
// transparency, night dimming); this is its back end with Cairo.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "art/bmp.h"
#include "art/canvas.h"  // art::write_png
#include "host/host.h"
#include "scene/scene.h"

typedef struct _cairo cairo_t;

namespace bench {

class Panel;
struct PlacedGauge;

struct RenderOptions {
    bool night = false;  // the dim night ambient
    double scale = 1.0;  // picture pixels per background pixel
};

struct Picture {
    art::Image image;
    std::vector<std::string> problems;  // bitmaps the gauge names and does not carry
};

// Storage whose elements, made without a value, are left as they are: a
// frame's words are all written by its first fill, and millions of words
// written twice are a measurable share of a render.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// A render as the drawing library leaves it: one word a pixel, 0x00RRGGBB
// (in memory B, G, R, unused), row after row, for the back ends that take
// pixels so (the animation encoder). A Picture is its copy as RGB.
struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint32_t, UninitializedAllocator<std::uint32_t>> pixels;
    std::vector<std::string> problems;  // as a Picture's
};

// Throws std::runtime_error when the gauge's background bitmap is missing:
// without it the picture has no size.
Picture render(Host& host, Module& module, const RenderOptions& options = {});
Frame render_frame(Host& host, Module& module, const RenderOptions& options = {});

// The whole panel: its paint, and every gauge at its place in drawing
// order, each clipped to its background. Throws like render().
Picture render_panel(Host& host, Panel& panel, const RenderOptions& options = {});
Frame render_panel_frame(Host& host, Panel& panel, const RenderOptions& options = {});

// A frame's pixels as RGB.
art::Image image_of(const Frame& frame);

// ---- Drawing only what changed ---------------------------------------------------

// A rectangle of a frame, in its pixels.
struct FrameBox {
    int x = 0, y = 0, width = 0, height = 0;
};

// Gauges at their places on a picture, kept from one paint to the next.
// Each paint compares every gauge's scene with the one it drew last and
// paints again only the rectangles where they differ, each one whole: the
// paint, then every gauge reaching into it, in drawing order. The pixels are
// those of a picture drawn afresh. The paint goes only where no gauge's
// opaque background covers.
class Painter {
public:
    Painter();
    ~Painter();
    Painter(Painter&&) noexcept;
    Painter& operator=(Painter&&) noexcept;

    // Brings the frame up to date with the gauges as they stand (in
    // drawing order, the picture `width` x `height` background pixels,
    // `paint` behind the gauges before the night ambient dims it). Returns
    // the rectangles painted: the whole frame the first time and whenever
    // the gauges, the size or the options change; none when nothing did.
    // Throws like render(). On a panel the gauges are drawn as the panel's
    // picture draws them (render_panel); apart, each as its own picture
    // draws it (render), at its corner.
    const std::vector<FrameBox>& paint(Host& host, const std::vector<PlacedGauge>& gauges, int width, int height,
                                       art::Rgb paint, const RenderOptions& options = {});
    const std::vector<FrameBox>& paint_apart(Host& host, const std::vector<PlacedGauge>& gauges, int width, int height,
                                             art::Rgb paint, const RenderOptions& options = {});
    // The next paint draws everything.
    void forget();
    const Frame& frame() const { return frame_; }
    Frame take() { return std::move(frame_); }

private:
    const std::vector<FrameBox>& paint(Host& host, const std::vector<PlacedGauge>& gauges, int width, int height,
                                       art::Rgb paint, const RenderOptions& options, bool apart);
    FrameBox region_of(const PlacedGauge& g, double scale, bool apart) const;
    static void draw_placed(cairo_t* cr, const PlacedGauge& g, const Scene& scene);
    void draw_apart(const PlacedGauge& g, const Scene& scene, double scale, std::optional<FrameBox> only);
    struct Drawn;
    Frame frame_;
    std::unique_ptr<Drawn> drawn_;
    std::vector<FrameBox> painted_;
};

// The face a string element's font resolves to through fontconfig, as
// "<family> <style>", e.g. "Liberation Sans Bold". A name ending in " Bold",
// or a weight of 700 or more, asks for the family's bold weight: asked for
// as a family name, "Arial Bold" would fall back to an unrelated face.
std::string resolved_face(const char* font_name, u32 weight);

// The file of the face a request resolves to, as the renderer draws it;
// empty when none does.
std::string resolved_face_file(const FontRequest& request);

// Every module's day and night pictures, side by side under its label, in
// rows as wide as the sheet allows.
struct SheetEntry {
    std::string label;
    art::Image day;
    art::Image night;
};
art::Image contact_sheet(const std::vector<SheetEntry>& entries);

}  // namespace bench
