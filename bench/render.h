// The bench's renderer: a loaded gauge, as its elements stand after the
// updates run so far, drawn into an RGB picture the size of its background.
//
// The tree is drawn in drawing order (an element, then its children in list
// order). A hidden element, or one whose failure stops its drawing, is
// skipped; its children are not. Black (RGB 0, 0, 0) is transparent in
// static images, icons and moving images whose flags have bit 0, and always
// in needles, sprites, windows and masks. Under the night ambient, elements
// without bit 2 (bright, lit artwork) are dimmed and take a blue cast.
#pragma once

#include <string>
#include <vector>

#include "bmp.h"
#include "canvas.h"  // art::write_png
#include "host.h"

namespace bench {
class Panel;
}

namespace bench {

struct RenderOptions {
    bool night = false;  // the dim night ambient
    double scale = 1.0;  // picture pixels per background pixel
};

// Panel paint: what shows through wherever the gauge's own background is
// transparent (under the night ambient, dimmed like the rest).
inline constexpr art::Rgb behind_the_gauge{92, 96, 100};

// How the night ambient dims artwork that is not bright: each channel is
// multiplied by its factor.
inline constexpr double night_red = 0.22, night_green = 0.24, night_blue = 0.32;

struct Picture {
    art::Image image;
    std::vector<std::string> problems;  // bitmaps the gauge names and does not carry
};

// Throws std::runtime_error when the gauge's background bitmap is missing:
// without it the picture has no size.
Picture render(Host& host, Module& module, const RenderOptions& options = {});

// The whole panel: its paint, and every gauge at its place in drawing
// order, each clipped to its background. Throws like render().
Picture render_panel(Host& host, Panel& panel, const RenderOptions& options = {});

// The face a string element's font resolves to through fontconfig, as
// "<family> <style>", e.g. "Liberation Sans Bold". A name ending in " Bold",
// or a weight of 700 or more, asks for the family's bold weight: asked for
// as a family name, "Arial Bold" would fall back to an unrelated face.
std::string resolved_face(const char* font_name, u32 weight);

// Every module's day and night pictures, side by side under its label, in
// rows as wide as the sheet allows.
struct SheetEntry {
    std::string label;
    art::Image day;
    art::Image night;
};
art::Image contact_sheet(const std::vector<SheetEntry>& entries);


}  // namespace bench
