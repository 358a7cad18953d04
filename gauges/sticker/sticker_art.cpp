// Placard sticker artwork: an empty black background and two decals, both
// on exact black, which the icons' flags make transparent. The decals' edges
// are blended over the panel paint they are stuck on, not over black.
#include <cairo.h>

#include <cmath>

#include "generator.h"
#include "sticker.h"
#include "text.h"
#include "theme.h"

namespace {

using namespace zanth::sticker;

// Nothing: the background shows only what lies behind the placard.
void draw_background(art::Canvas&) {}

// Decal A: a red roundel with a white swept wing over a red-and-white name.
void paint_decal_a(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double cx = 22.0, cy = 29.5;

    art::set_colour(cr, {196, 24, 32});
    cairo_arc(cr, cx, cy, 18.0, 0, 2 * M_PI);
    cairo_fill(cr);
    art::set_colour(cr, {244, 244, 240});
    cairo_set_line_width(cr, 2.0);
    cairo_arc(cr, cx, cy, 15.5, 0, 2 * M_PI);
    cairo_stroke(cr);

    // A swept wing with three engines' worth of tail: the trijet emblem.
    cairo_move_to(cr, cx - 12, cy + 3);
    cairo_line_to(cr, cx + 10, cy - 8);
    cairo_line_to(cr, cx + 13, cy - 6);
    cairo_line_to(cr, cx - 4, cy + 6);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_rectangle(cr, cx - 9, cy + 7, 18, 2.2);
    cairo_fill(cr);

    const art::Rgb red{214, 36, 44};
    art::text_at(canvas, {art::Face::narrow_bold, 20}, {244, 244, 240}, {44, 30}, "ZANTH");
    art::text_at(canvas, {art::Face::narrow_bold, 11}, red, {45, 44}, "TRIJET");
    art::set_colour(cr, red);
    cairo_rectangle(cr, 44, 48, 56, 2);
    cairo_fill(cr);
}

// Decal B: a name in flame colours, yellow at the top running to red.
void paint_decal_b(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    cairo_pattern_t* flame = cairo_pattern_create_linear(0, 12, 0, 48);
    cairo_pattern_add_color_stop_rgb(flame, 0.0, 1.0, 0.93, 0.25);
    cairo_pattern_add_color_stop_rgb(flame, 0.5, 1.0, 0.55, 0.08);
    cairo_pattern_add_color_stop_rgb(flame, 1.0, 0.80, 0.08, 0.05);

    const art::Font name{art::Face::sans_bold_italic, 27};
    const art::TextExtents ext = art::text_extents(canvas, name, "BLAZE");
    // Centred on the placard, not on the wider bitmap: what lies past the
    // background's right edge is not shown.
    const double placard = background_size.width;
    art::text_path(canvas, name, {(placard - ext.width) / 2 - ext.x_bearing, 38.0}, "BLAZE");
    cairo_set_source(cr, flame);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.55, 0.05, 0.03);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);

    // Flame tongues under the name.
    for (int i = 0; i < 5; ++i) {
        double x = 8.0 + i * 18.0;
        cairo_move_to(cr, x, 52);
        cairo_curve_to(cr, x + 4, 46, x + 2, 44, x + 8, 41);
        cairo_curve_to(cr, x + 7, 46, x + 12, 47, x + 12, 52);
        cairo_close_path(cr);
    }
    cairo_set_source(cr, flame);
    cairo_fill(cr);
    cairo_pattern_destroy(flame);
}

const art::Rgb panel_paint = art::theme(art::Lighting::day).panel;

void draw_decal_a(art::Canvas& canvas) { art::draw_over_matte(canvas, panel_paint, paint_decal_a); }
void draw_decal_b(art::Canvas& canvas) { art::draw_over_matte(canvas, panel_paint, paint_decal_b); }

}  // namespace

ZANTH_ART_MODULE("zanth_sticker",
    {bitmap_background, background_size.width, background_size.height, 8, draw_background,
     "nothing: solid black"},
    {bitmap_decal_a, decal_a_size.width, decal_a_size.height, 8, draw_decal_a,
     "decal A: red and white lettering with an emblem", {.colour = panel_paint}},
    {bitmap_decal_b, decal_b_size.width, decal_b_size.height, 8, draw_decal_b,
     "decal B: flame-coloured lettering", {.colour = panel_paint}});
