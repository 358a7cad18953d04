// The drawing surface of one bitmap; the geometry it is laid out in is
// geometry.h's.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bmp.h"
#include "drawn.h"
#include "geometry.h"

namespace art {

// What lies behind a see-through bitmap where the host draws it: another
// of the module's bitmaps (its background), with this one's top-left corner
// at `at` on it, and where that is see-through too or there is none, a
// colour if one is known (a needle's dial face); else the simulator's own
// panel, which nobody knows.
struct Backdrop {
    const Image* image = nullptr;
    int x = 0, y = 0;
    std::optional<Rgb> colour;

    // The colour behind pixel (x, y) of the bitmap, if known.
    std::optional<Rgb> at(int px, int py) const;
};

// An anti-aliased surface of exactly width x height pixels, filled with
// `fill` (exact black, the transparent colour, unless told otherwise).
//
// A canvas filled with exact black is see-through: what is drawn on it keeps
// its coverage, and image() resolves each partly covered pixel against the
// backdrop, so that no edge is blended towards the see-through black: over
// the colour behind it where that is known, and drawn hard (whole where at
// least half covered, else see-through) where it is not.
//
// Black discipline: exact black (0, 0, 0) is transparent wherever the image
// flags make black transparent, so paint it only where the artwork must be
// see-through (around needles, a window's opening, a background that is
// called black). Anything meant to look black but stay opaque is near_black
// (8, 8, 8) or the theme's dial face; never shade those down to 0.
class Canvas {
public:
    Canvas(int width, int height, Rgb fill = exact_black);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    Rect bounds() const { return {0, 0, double(width_), double(height_)}; }
    // For custom drawing; the vocabulary leaves it as it found it.
    cairo_t* cr() const { return cr_; }

    // What lies behind the bitmap (none unless set), for image().
    void set_backdrop(const Backdrop& backdrop) { backdrop_ = backdrop; }
    const Backdrop& backdrop() const { return backdrop_; }

    // What the kit has drawn here (drawn.h), for the layout check.
    Drawn& drawn() { return drawn_; }
    const Drawn& drawn() const { return drawn_; }

    // The pixels. On a see-through canvas, a partly covered pixel is
    // resolved as above. On an opaque one, a pixel left with partial alpha
    // (drawn with a clearing operator) keeps the colour its coverage
    // carries. A fully cleared pixel is exact black.
    Image image() const;
    // The colour of the artwork alone at each partly covered pixel of a
    // see-through canvas (what image() resolved against the backdrop), exact
    // black at every other pixel: for the fringe check.
    Image partly_covered() const;

private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
    bool see_through_;
    Backdrop backdrop_;
    Drawn drawn_;
};

// Artwork for a colour-keyed bitmap that will be seen against a known
// colour (a decal on the panel paint): `draw` paints on a clear layer, and
// every pixel it touches is laid on the canvas opaque, its anti-aliased edge
// blended over `matte` rather than over black, so that no dark fringe shows
// round it. Pixels it leaves untouched keep the canvas' own colour, exact
// black where the bitmap is see-through. Never yields exact black itself.
void draw_over_matte(Canvas& canvas, Rgb matte, const std::function<void(cairo_t*)>& draw);
// The same through the kit: `draw` gets a clear canvas of the same size, and
// what the kit records on it joins the canvas's record.
void draw_over_matte(Canvas& canvas, Rgb matte, const std::function<void(Canvas&)>& draw);

void set_colour(cairo_t* cr, Rgb c);
// A gradient's colour stop at `offset` (0 to 1 along the gradient).
void add_stop(cairo_pattern_t* pattern, double offset, Rgb c);
void fill_rect(Canvas& canvas, Rect r, Rgb c);
void fill_circle(Canvas& canvas, Point centre, double radius, Rgb c);
void rounded_rect_path(cairo_t* cr, Rect r, double radius);

// Mixes two colours: t = 0 gives a, 1 gives b.
Rgb mix(Rgb a, Rgb b, double t);

// How a PNG is compressed: fast for previews and animation frames, small
// (the slowest, smallest) for pictures kept in the repository.
enum class PngEncoding { fast, small };

// An Image as a PNG file (8-bit RGB), or its bytes. write_png returns
// false when the file cannot be written.
bool write_png(const Image& image, const std::string& path, PngEncoding encoding = PngEncoding::fast);
std::vector<std::uint8_t> encode_png(const Image& image, PngEncoding encoding = PngEncoding::fast);

}  // namespace art
