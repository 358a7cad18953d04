// Flight director control panel artwork: the grey panel with its legends
// (MODE SEL and the six positions, ALT HOLD with ON and OFF, PITCH CMD with
// its scale laid at the points of the pointer's table) and the black pitch
// knob; the lit overlay with the same legends and marks in lit colours on
// exact black; the selector knob at its six positions; the altitude hold
// lever down and up on its red rim; the yellow wedge pointer.
//
// The legends and marks are drawn by one layout for the day panel and for
// the overlay, so that the lit ones lie exactly over the day ones.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fd.h"
#include "generator.h"
#include "instruments.h"
#include "needle_table.h"

namespace {

using namespace zanth::fd;

const art::Theme& day = art::theme(art::Lighting::day);
const art::Theme& lit = art::theme(art::Lighting::lit);

art::Point at(zanth::Point p) { return art::pixel_centre(p.x, p.y); }

// The selector's centre on the background and in its own bitmaps.
constexpr art::Point selector_centre_in_image{mode_selector_size.width / 2.0, mode_selector_size.height / 2.0};
constexpr art::Point selector_centre{mode_selector_at.x + selector_centre_in_image.x,
                                     mode_selector_at.y + selector_centre_in_image.y};
constexpr double selector_skirt_radius = 47;
constexpr double selector_tick_inner = 51, selector_tick_outer = 57;
constexpr double selector_legend_radius = 61;  // the legends' nearest edge

const art::Point pitch_centre = at(pitch_knob_centre);
constexpr double pitch_knob_radius = 34;
constexpr double pitch_major_tick = 10, pitch_minor_tick = 5;
constexpr double pitch_label_gap = 4;  // from a major tick's outer end to its numeral's edge

constexpr art::Rgb pointer_yellow{250, 208, 36};
constexpr art::Rgb rim_red{196, 30, 26};

// ---- Where the pointer points on its own table ------------------------------------
// The angle of a value along the pointer's graduations, as the host turns
// it, and the radius of the graduation points there.

struct OnScale {
    double angle_deg;
    double radius;
};

OnScale on_scale(std::span<const zanth::Graduation> rows, art::Point pivot, double value) {
    std::size_t i = 0;
    while (i + 2 < rows.size() && value > rows[i + 1].value) ++i;
    const art::Point from = at(rows[i].point), to = at(rows[i + 1].point);
    const double t = (value - rows[i].value) / (rows[i + 1].value - rows[i].value);
    const double r_from = std::hypot(from.x - pivot.x, from.y - pivot.y);
    const double r_to = std::hypot(to.x - pivot.x, to.y - pivot.y);
    return {art::table_angle(pivot, rows, value, art::BeyondTable::extend), r_from + (r_to - r_from) * t};
}

OnScale pitch_at(double value) { return on_scale(pitch_scale, pitch_centre, value); }

// ---- Lettering a lit overlay redraws ----------------------------
// The same calls draw the legends and marks on the day panel and, through
// draw_over_matte, on the lit overlay laid over it: the two must match
// pixel for pixel where the lit legends lie on painted panel.
struct Ink {
    art::Canvas& canvas;
    art::Rgb lettering;
    art::Rgb marks;

    static art::Font font(double size) { return {art::Face::narrow_bold, size}; }
    // Text whose ink is centred on `centre`.
    void text(art::Point centre, double size, std::string_view text) const {
        art::text_centred(canvas, font(size), lettering, centre, text);
    }
    void line(art::Point a, art::Point b, double width) const { art::mark_line(canvas, a, b, width, marks, "tick"); }
};

// A legend set out from a dial centre: its nearest edge at `radius` in the
// direction `angle_deg`, its lines stacked `pitch` apart.
void legend_beyond(const Ink& ink, art::Point centre, double radius, double angle_deg, double size,
                   const char* const (&lines)[2], double pitch) {
    std::vector<std::string_view> stack{lines[0]};
    if (lines[1] != nullptr) stack.push_back(lines[1]);
    double width = 0;
    for (std::string_view line : stack) width = std::max(width, art::text_extents(ink.canvas, Ink::font(size), line).width);
    const double cap = art::text_extents(ink.canvas, Ink::font(size), "H").height;
    const double height = cap + (static_cast<double>(stack.size()) - 1) * pitch;
    const double a = angle_deg * std::numbers::pi / 180.0;
    const double reach = std::abs(std::sin(a)) * width / 2 + std::abs(std::cos(a)) * height / 2;
    art::text_lines_centred(ink.canvas, Ink::font(size), ink.lettering, art::on_dial(centre, radius + reach, angle_deg),
                            pitch, stack);
}

void mode_selector_legends(const Ink& ink) {
    for (const SelectorPosition& position : selector_positions) {
        ink.line(art::on_dial(selector_centre, selector_tick_inner, position.index_deg),
                 art::on_dial(selector_centre, selector_tick_outer, position.index_deg), 2.0);
        legend_beyond(ink, selector_centre, selector_legend_radius, position.index_deg, 9.5, position.legend, 10.5);
    }
    ink.text({selector_centre.x, 189}, 12, "MODE SEL");
}

void altitude_hold_legends(const Ink& ink) {
    const double x = altitude_hold_switch_at.x + altitude_hold_switch_size.width / 2.0;
    ink.text({x, 12}, 12, "ALT HOLD");
    ink.text({x, 26}, 9.5, "ON");
    ink.text({x, altitude_hold_switch_at.y + altitude_hold_switch_size.height + 9.0}, 9.5, "OFF");
}

// Long marks at the table's graduations, ending at their points, with
// their numerals beyond; short marks at every step between.
void pitch_scale_marks(const Ink& ink) {
    for (double value = pitch_lowest; value <= pitch_highest; value += pitch_step) {
        const OnScale s = pitch_at(value);
        const bool major = std::fmod(value, 5.0) == 0.0;
        const double length = major ? pitch_major_tick : pitch_minor_tick;
        ink.line(art::on_dial(pitch_centre, s.radius - length, s.angle_deg),
                 art::on_dial(pitch_centre, s.radius, s.angle_deg), major ? 2.2 : 1.3);
    }
    for (const zanth::Graduation& mark : pitch_scale) {
        const OnScale s = pitch_at(mark.value);
        const std::string numeral = std::to_string(static_cast<int>(mark.value));
        const char* const lines[2] = {numeral.c_str(), nullptr};
        legend_beyond(ink, pitch_centre, s.radius + pitch_label_gap, s.angle_deg, 10.5, lines, 0);
    }
    // The legend sits in the open quarter below right of the knob.
    ink.text({473, 158}, 11, "PITCH");
    ink.text({473, 171}, 11, "CMD");
}

void legends(const Ink& ink) {
    mode_selector_legends(ink);
    altitude_hold_legends(ink);
    pitch_scale_marks(ink);
}

// ---- Background ------------------------------------------------------------------

// A black knob with a knurled rim and a domed cap, lit from the top left.
void knurled_knob(art::Canvas& canvas, art::Point centre, double radius) {
    cairo_t* cr = canvas.cr();
    art::fill_circle(canvas, centre, radius, day.bezel_dark);
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    art::set_colour(cr, art::mix(day.knob, day.metal, 0.35));
    cairo_set_line_width(cr, 2.0);
    for (int groove = 0; groove < 60; ++groove) {
        const art::Point a = art::on_dial(centre, radius * 0.82, groove * 6.0);
        const art::Point b = art::on_dial(centre, radius * 0.98, groove * 6.0);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
    }
    cairo_stroke(cr);
    cairo_arc(cr, centre.x, centre.y, radius * 0.8, 0, 2 * M_PI);
    cairo_pattern_t* cap = cairo_pattern_create_radial(centre.x - radius * 0.27, centre.y - radius * 0.27, 0,
                                                       centre.x, centre.y, radius * 0.8);
    const art::Rgb highlight = art::mix(day.knob, art::white, 0.2);
    art::add_stop(cap, 0, highlight);
    art::add_stop(cap, 1, day.knob);
    cairo_set_source(cr, cap);
    cairo_fill(cr);
    cairo_pattern_destroy(cap);
    cairo_restore(cr);
}

void draw_pitch_knob(art::Canvas& canvas) {
    art::fill_circle(canvas, pitch_centre, pitch_knob_radius + 3, day.metal_dark);
    knurled_knob(canvas, pitch_centre, pitch_knob_radius);
}

void draw_background(art::Canvas& canvas) {
    art::panel(canvas, day, canvas.bounds(), 2);
    const double inset = 9;
    for (art::Point p : {art::Point{inset, inset}, art::Point{background_size.width - inset, inset},
                         art::Point{inset, background_size.height - inset},
                         art::Point{background_size.width - inset, background_size.height - inset}})
        art::screw(canvas, day, p, 4.5);
    // The selector's shaft shows round its knob's skirt.
    art::fill_circle(canvas, selector_centre, selector_skirt_radius + 2.5, day.panel_edge_dark);
    draw_pitch_knob(canvas);
    legends({.canvas = canvas, .lettering = day.placard, .marks = day.marking});
}

// The same legends and marks in lit colours; their edges blend over the
// panel paint as it looks in the dark, not over black.
void draw_lit_overlay(art::Canvas& canvas) {
    art::draw_over_matte(canvas, lit.panel, [](art::Canvas& layer) {
        cairo_translate(layer.cr(), -lit_overlay_at.x, -lit_overlay_at.y);
        legends({.canvas = layer, .lettering = lit.placard, .marks = lit.marking});
    });
}

// ---- Mode selector -----------------------------------------------------------------

// A knurled skirt and a bar handle across it, the white index on the bar's
// pointing end.
void draw_selector(art::Canvas& canvas, double index_deg) {
    cairo_t* cr = canvas.cr();
    const art::Point c = selector_centre_in_image;
    knurled_knob(canvas, c, selector_skirt_radius);
    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_rotate(cr, index_deg * M_PI / 180.0);
    // In these coordinates the index points up (-y).
    const art::Rect bar{-10, -43, 20, 86};
    art::rounded_rect_path(cr, bar, 9);
    cairo_pattern_t* shade = cairo_pattern_create_linear(bar.x, 0, bar.right(), 0);
    const art::Rgb light = art::mix(day.knob, art::white, 0.28);
    art::add_stop(shade, 0, light);
    art::add_stop(shade, 0.45, day.knob);
    art::add_stop(shade, 1, day.bezel_dark);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    // The index: a white line to the bar's end, pointed.
    art::set_colour(cr, art::white);
    cairo_move_to(cr, -2.0, -6);
    cairo_line_to(cr, -2.0, -34);
    cairo_line_to(cr, 0, -40);
    cairo_line_to(cr, 2.0, -34);
    cairo_line_to(cr, 2.0, -6);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

template <std::size_t position>
void draw_selector_at(art::Canvas& canvas) {
    draw_selector(canvas, selector_positions[position].index_deg);
}

// ---- Altitude hold switch ------------------------------------------------------------

void draw_altitude_hold(art::Canvas& canvas, art::LeverPosition position) {
    const art::Point nut{altitude_hold_switch_size.width / 2.0, altitude_hold_switch_size.height / 2.0};
    art::fill_circle(canvas, nut, 19, rim_red);
    art::fill_circle(canvas, nut, 15, art::mix(rim_red, art::near_black, 0.55));
    art::toggle_lever(canvas, day, {nut.x - 15, 4, 30, altitude_hold_switch_size.height - 8.0}, position);
}
void draw_altitude_hold_off(art::Canvas& canvas) { draw_altitude_hold(canvas, art::LeverPosition::down); }
void draw_altitude_hold_on(art::Canvas& canvas) { draw_altitude_hold(canvas, art::LeverPosition::up); }

// ---- Pitch command pointer -------------------------------------------------------------

// A slim wedge along the bitmap's axis row, narrowing from the pivot to a
// point at the tip. Nothing lies behind the pivot, so that the pointer
// cannot be read from its wrong end.
void draw_pitch_pointer(art::Canvas& canvas) {
    const zanth::NeedleShape& shape = pitch_pointer_shape;
    art::needle(canvas, at(shape.pivot),
                {.length = double(shape.tip.x - shape.pivot.x), .width = 3, .colour = pointer_yellow, .tip_width = 1.0});
}

}  // namespace

ZANTH_ART_MODULE("zanth_fd",
    {bitmap_background, background_size.width, background_size.height, 8, draw_background,
     "grey panel: MODE SEL and its six positions, ALT HOLD with ON and OFF, PITCH CMD with its scale, the pitch knob"},
    {bitmap_lit_overlay, lit_overlay_size.width, lit_overlay_size.height, 8, draw_lit_overlay,
     "the same legends and scale marks lit, on black", {.colour = lit.panel}},
    {zanth::icon_image(bitmap_mode_selector, 0), mode_selector_size.width, mode_selector_size.height, 8,
     draw_selector_at<0>, "selector knob, index at GA (9 o'clock)", {bitmap_background, mode_selector_at.x, mode_selector_at.y}},
    {zanth::icon_image(bitmap_mode_selector, 1), mode_selector_size.width, mode_selector_size.height, 8,
     draw_selector_at<1>, "selector knob, index at OFF", {bitmap_background, mode_selector_at.x, mode_selector_at.y}},
    {zanth::icon_image(bitmap_mode_selector, 2), mode_selector_size.width, mode_selector_size.height, 8,
     draw_selector_at<2>, "selector knob, index at HDG", {bitmap_background, mode_selector_at.x, mode_selector_at.y}},
    {zanth::icon_image(bitmap_mode_selector, 3), mode_selector_size.width, mode_selector_size.height, 8,
     draw_selector_at<3>, "selector knob, index at VOR LOC (12 o'clock)", {bitmap_background, mode_selector_at.x, mode_selector_at.y}},
    {zanth::icon_image(bitmap_mode_selector, 4), mode_selector_size.width, mode_selector_size.height, 8,
     draw_selector_at<4>, "selector knob, index at AUTO APP", {bitmap_background, mode_selector_at.x, mode_selector_at.y}},
    {zanth::icon_image(bitmap_mode_selector, 5), mode_selector_size.width, mode_selector_size.height, 8,
     draw_selector_at<5>, "selector knob, index at MAN GS (2 o'clock)", {bitmap_background, mode_selector_at.x, mode_selector_at.y}},
    {bitmap_altitude_hold_switch, altitude_hold_switch_size.width, altitude_hold_switch_size.height, 8,
     draw_altitude_hold_off, "toggle lever down (OFF) on a red rim", {bitmap_background, altitude_hold_switch_at.x, altitude_hold_switch_at.y}},
    {zanth::icon_image(bitmap_altitude_hold_switch, 1), altitude_hold_switch_size.width, altitude_hold_switch_size.height, 8,
     draw_altitude_hold_on, "toggle lever up (ON) on a red rim", {bitmap_background, altitude_hold_switch_at.x, altitude_hold_switch_at.y}},
    {bitmap_pitch_pointer, pitch_pointer_shape.size.width, pitch_pointer_shape.size.height, 8, draw_pitch_pointer,
     "yellow wedge-shaped pointer along its second row, pivot at column 43",
     {.colour = day.panel}});  // what shows round it is the panel beyond the knob
