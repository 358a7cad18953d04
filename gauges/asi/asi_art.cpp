// Airspeed indicator artwork: the dial in its case with the scale laid at
// the points of the needles' scale table, the counter windows, the PUSH TO
// SET knob; the lit face from the same layout; the drum strips with their
// digits placed where each whole value stops in its window; the needles,
// shutter and flag.
#include <cairo.h>

#include <cmath>
#include <string>

#include "asi.h"
#include "generator.h"
#include "instruments.h"
#include "needle_table.h"

namespace {

using namespace zanth::asi;

const art::Theme& day = art::theme(art::Lighting::day);
const art::Theme& lit = art::theme(art::Lighting::lit);

art::Point at(zanth::Point p) { return art::pixel_centre(p.x, p.y); }

const art::Point centre = at(dial_centre);

// The face inside the bezel; the lit face covers exactly this circle.
constexpr double face_radius = 123;
constexpr double bezel_outer_radius = 133;

// The counter windows look the same on the face, on the lit face and in the
// window bitmaps (which the lit drums share), so their colours are fixed.
const art::Rgb window_face = day.dial_face;
constexpr art::Rgb window_frame = {104, 104, 106};
constexpr art::Rgb drum_surface = art::near_black;
constexpr art::Rgb knots_digit = {250, 206, 48};
constexpr art::Rgb mach_digit = {244, 244, 240};

constexpr art::Rgb marker_colour = {196, 106, 36};

// The pointers' shafts (the airspeed pointer's, the wider) and hubs.
constexpr double pointer_width = 5;
constexpr double pointer_hub_radius = 5.5;
constexpr art::Rgb flag_red = {224, 36, 28};

// ---- The scale ------------------------------------------------------------------

// Marks lie at the angle the needles show their value at, from the scale's
// points; the scale's marks run from its first value to its last.
constexpr auto hold = art::BeyondTable::hold;

bool is_graduation(int knots) {
    for (const Graduation& mark : airspeed_scale)
        if (mark.value == knots) return true;
    return false;
}

void draw_scale(art::Canvas& canvas, const art::Theme& theme) {
    const art::TickStyle major{98, 114, 2.4, theme.marking};
    const art::TickStyle medium{104, 114, 1.6, theme.marking};
    const art::TickStyle minor{108, 114, 1.2, theme.marking};
    // Every 5 knots up to 200, every 10 above, where the scale is tighter.
    for (int knots = 60; knots <= 450; knots += knots < 200 ? 5 : 10) {
        const art::TickStyle& style = is_graduation(knots) ? major : (knots < 200 && knots % 10 == 5 ? minor : medium);
        art::tick(canvas, centre, art::table_angle(centre, airspeed_scale, knots, hold), style);
    }
    // Both pointers rest on the scale's first mark, where the host holds
    // them; its numeral stands aside, towards the next, off their shafts.
    const double rest_angle = art::table_angle(centre, airspeed_scale, scale_lowest, hold);
    art::needle_at_rest(canvas, centre, rest_angle, airspeed_geometry.tip.x - airspeed_geometry.pivot.x,
                        pointer_width, pointer_hub_radius);
    const art::Font numerals{art::Face::narrow_bold, 15};
    constexpr double numeral_radius = 85;
    for (const Graduation& mark : airspeed_scale) {
        const std::string numeral = std::to_string(static_cast<int>(mark.value));
        double angle = art::table_angle(centre, airspeed_scale, mark.value, hold);
        if (mark.value == scale_lowest)
            angle = art::numeral_aside(canvas, numerals, numeral, numeral_radius, angle, pointer_width, +1);
        art::text_on_dial(canvas, numerals, theme.marking, centre, numeral_radius, angle, numeral);
    }
}

// ---- Counter windows ------------------------------------------------------------

const Drum* const drums[] = {&knots_units, &knots_tens, &knots_hundreds, &mach_hundredths, &mach_tenths};

art::Rect opening_rect(const Drum& d, art::Point origin) {
    return {origin.x + d.opening.x, origin.y + d.opening.y, double(d.opening.width), double(d.opening.height)};
}

// A window as the face shows it, with its top-left corner at `origin`: the
// face around a framed opening filled with `opening_fill`.
void window_layout(art::Canvas& canvas, const Drum& d, art::Point origin, art::Rgb opening_fill) {
    cairo_t* cr = canvas.cr();
    art::fill_rect(canvas, {origin.x, origin.y, double(d.window_size.width), double(d.window_size.height)},
                   window_face);
    const art::Rect opening = opening_rect(d, origin);
    cairo_save(cr);
    art::rounded_rect_path(cr, opening.inset(-1.5), 2.5);
    art::set_colour(cr, window_frame);
    cairo_fill(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, opening.x, opening.y, opening.w, opening.h);
    art::set_colour(cr, opening_fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

// ---- The face -------------------------------------------------------------------

// Everything inside the bezel, in background coordinates; the lit face is
// the same layout in the lit theme.
void face_layout(art::Canvas& canvas, const art::Theme& theme) {
    art::dial_face(canvas, theme, centre, face_radius);
    draw_scale(canvas, theme);
    for (const Drum* d : drums) window_layout(canvas, *d, at(d->position), drum_surface);

    // The Mach counter reads tenths and hundredths after a decimal point.
    const art::Rect tenths = opening_rect(mach_tenths, at(mach_tenths.position));
    art::fill_circle(canvas, {tenths.x - 4.5, tenths.bottom() - 2}, 1.6, theme.marking);
    // Left of the pointers at rest, which stand straight up over the window.
    art::placard_text(canvas, theme, {centre.x - 21, 117}, 10, "MACH");
    art::placard_text(canvas, theme, {centre.x, 150}, 10, "KNOTS");
}

void draw_case(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const art::Rect plate = canvas.bounds();
    cairo_save(cr);
    art::rounded_rect_path(cr, plate, 16);
    cairo_pattern_t* paint = cairo_pattern_create_linear(0, 0, plate.w, plate.h);
    art::add_stop(paint, 0, day.bezel_light);
    art::add_stop(paint, 0.45, day.bezel);
    art::add_stop(paint, 1, day.bezel_dark);
    cairo_set_source(cr, paint);
    cairo_fill(cr);
    cairo_pattern_destroy(paint);
    cairo_restore(cr);
    for (art::Point p : {art::Point{14, 14}, art::Point{plate.w - 14, 14}, art::Point{plate.w - 14, plate.h - 14}})
        art::screw(canvas, day, p, 6);
    art::round_bezel(canvas, day, centre, face_radius, bezel_outer_radius);
}

// The marker knob sits over its three mouse areas: turn left, push, turn right.
void draw_knob(art::Canvas& canvas) {
    const double x = knob_automatic_box.x + knob_automatic_box.width / 2.0;
    const art::Point knob{x, 251};
    art::rotary_knob(canvas, day, knob, 14, 0);
    art::placard_text(canvas, day, {x, 225}, 7.5, "PUSH");
    art::placard_text(canvas, day, {x, 233}, 7.5, "TO SET");
    // Turning arrows either side of the knob.
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    art::set_colour(cr, day.placard);
    for (double side : {-1.0, 1.0}) {
        const double tip = x + side * 22;
        cairo_move_to(cr, tip, 251);
        cairo_line_to(cr, tip - side * 4, 247.5);
        cairo_line_to(cr, tip - side * 4, 254.5);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

void draw_background(art::Canvas& canvas) {
    draw_case(canvas);
    face_layout(canvas, day);
    draw_knob(canvas);
}

void draw_lit_face(art::Canvas& canvas) {
    // The window bitmaps show the day face around their openings, and the lit
    // drums share them: the lit face keeps the day face's colour.
    art::Theme theme = lit;
    theme.dial_face = window_face;
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_translate(cr, -lit_face_at.x, -lit_face_at.y);
    cairo_arc(cr, centre.x, centre.y, face_radius, 0, 2 * M_PI);
    cairo_clip(cr);
    face_layout(canvas, theme);
    cairo_restore(cr);
}

// ---- Drums ----------------------------------------------------------------------

// Where digit value v stands on the strip: the strip moves by the fraction of
// its range times its travel, so v's digit sits on the opening's centre line
// when the drum reads v.
double digit_centre(const Drum& d, double v) {
    const double travel = d.strip_size.height - d.window_size.height;
    return d.opening.y + d.opening.height / 2.0 + (v - d.range_start) / (d.range_end - d.range_start) * travel;
}

void drum_layout(art::Canvas& canvas, const Drum& d, art::Rgb digit_colour) {
    art::fill_rect(canvas, canvas.bounds(), drum_surface);
    const bool rolls = d.range_end == 10.0;
    const art::Font font{art::Face::narrow_bold, 18};
    const double across = d.opening.x + d.opening.width / 2.0;
    for (const art::StripLabel& label : art::digit_labels(rolls))
        art::text_centred(canvas, font, digit_colour, {across, digit_centre(d, label.value)}, label.text);
}

void draw_knots_units(art::Canvas& c) { drum_layout(c, knots_units, knots_digit); }
void draw_knots_tens(art::Canvas& c) { drum_layout(c, knots_tens, knots_digit); }
void draw_knots_hundreds(art::Canvas& c) { drum_layout(c, knots_hundreds, knots_digit); }
void draw_mach_hundredths(art::Canvas& c) { drum_layout(c, mach_hundredths, mach_digit); }
void draw_mach_tenths(art::Canvas& c) { drum_layout(c, mach_tenths, mach_digit); }

void draw_window(art::Canvas& canvas, const Drum& d) { window_layout(canvas, d, {0, 0}, art::exact_black); }

void draw_knots_units_window(art::Canvas& c) { draw_window(c, knots_units); }
void draw_knots_tens_window(art::Canvas& c) { draw_window(c, knots_tens); }
void draw_knots_hundreds_window(art::Canvas& c) { draw_window(c, knots_hundreds); }
void draw_mach_hundredths_window(art::Canvas& c) { draw_window(c, mach_hundredths); }
void draw_mach_tenths_window(art::Canvas& c) { draw_window(c, mach_tenths); }

// ---- Needles, shutter, flag -------------------------------------------------------

art::Point pivot_of(const NeedleShape& p) { return at(p.pivot); }
double length_of(const NeedleShape& p) { return p.tip.x - p.pivot.x; }

void draw_airspeed_pointer(art::Canvas& canvas) {
    art::needle(canvas, pivot_of(airspeed_geometry),
                {.length = length_of(airspeed_geometry),
                 .width = pointer_width,
                 .colour = {206, 208, 210},
                 .tip_width = 2.5,
                 .hub_radius = pointer_hub_radius,
                 .tip_length = 24,
                 .tip_colour = {252, 214, 40}});
}

void draw_maximum_speed_pointer(art::Canvas& canvas) {
    art::needle(canvas, pivot_of(maximum_speed_geometry),
                {.length = length_of(maximum_speed_geometry),
                 .width = 4,
                 .colour = {244, 244, 240},
                 .tip_width = 2.5,
                 .hub_radius = pointer_hub_radius,
                 .stripe_pitch = 5,
                 .stripe_colour = {214, 30, 26}});
}

// The chevron's point is on the pivot line at radius 100, opening outward.
void draw_speed_marker(art::Canvas& canvas) {
    const double axis = speed_marker_geometry.pivot.y + 0.5;
    art::chevron(canvas, {0.5, axis}, 21, 10, 4, marker_colour);
}

void draw_mach_shutter(art::Canvas& canvas) {
    art::fill_rect(canvas, canvas.bounds(), art::near_black);
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_rectangle(cr, 0.75, 0.75, canvas.width() - 1.5, canvas.height() - 1.5);
    art::set_colour(cr, {128, 128, 130});
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A red M over a small triangle pointing at the 60 mark, on the face colour
// (the flag is drawn opaque).
void draw_manual_flag(art::Canvas& canvas) {
    art::fill_rect(canvas, canvas.bounds(), window_face);
    art::text_centred(canvas, {art::Face::narrow_bold, 18}, flag_red, {10.5, 10}, "M");
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_move_to(cr, 16.5, 23.5);
    cairo_line_to(cr, 6.5, 18.5);
    cairo_line_to(cr, 6.5, 28.5);
    cairo_close_path(cr);
    art::set_colour(cr, flag_red);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

ZANTH_ART_MODULE("zanth_asi",
    {bitmap_background, background_size.width, background_size.height, 8, draw_background,
     "dial face in its case: scale 60 to 450 knots on the points of the scale table, MACH and KNOTS windows, "
     "PUSH TO SET knob in the lower left corner"},
    {bitmap_lit_face, lit_face_size.width, lit_face_size.height, 8, draw_lit_face,
     "lit dial face: the face inside the bezel in backlight colours"},
    {bitmap_mach_hundredths, mach_hundredths.strip_size.width, mach_hundredths.strip_size.height, 8,
     draw_mach_hundredths, "white digits 0 to 9 and a second 0, one per tenth of the drum's travel"},
    {window_of(bitmap_mach_hundredths), mach_hundredths.window_size.width, mach_hundredths.window_size.height, 8,
     draw_mach_hundredths_window, "window of the Mach hundredths drum, opening in exact black"},
    {bitmap_mach_tenths, mach_tenths.strip_size.width, mach_tenths.strip_size.height, 8, draw_mach_tenths,
     "white digits 0 to 9, one per ninth of the drum's travel"},
    {window_of(bitmap_mach_tenths), mach_tenths.window_size.width, mach_tenths.window_size.height, 8,
     draw_mach_tenths_window, "window of the Mach tenths drum, opening in exact black"},
    {bitmap_airspeed_pointer, airspeed_geometry.size.width, airspeed_geometry.size.height, 8,
     draw_airspeed_pointer, "grey needle with a dark hub at the left and a yellow tip", {.colour = day.dial_face}},
    {bitmap_speed_marker, speed_marker_geometry.size.width, speed_marker_geometry.size.height, 8, draw_speed_marker,
     "orange-brown chevron pointing left", {.colour = day.dial_face}},
    {bitmap_maximum_speed_pointer, maximum_speed_geometry.size.width, maximum_speed_geometry.size.height, 8,
     draw_maximum_speed_pointer, "red-and-white striped needle with a dark hub at the left", {.colour = day.dial_face}},
    {bitmap_knots_units, knots_units.strip_size.width, knots_units.strip_size.height, 8, draw_knots_units,
     "yellow digits 0 to 9 and a second 0, one per tenth of the drum's travel"},
    {window_of(bitmap_knots_units), knots_units.window_size.width, knots_units.window_size.height, 8,
     draw_knots_units_window, "window of the knots units drum, opening in exact black"},
    {bitmap_knots_tens, knots_tens.strip_size.width, knots_tens.strip_size.height, 8, draw_knots_tens,
     "yellow digits 0 to 9, one per ninth of the drum's travel"},
    {window_of(bitmap_knots_tens), knots_tens.window_size.width, knots_tens.window_size.height, 8,
     draw_knots_tens_window, "window of the knots tens drum, opening in exact black"},
    {bitmap_knots_hundreds, knots_hundreds.strip_size.width, knots_hundreds.strip_size.height, 8,
     draw_knots_hundreds, "yellow digits 0 to 9, one per ninth of the drum's travel"},
    {window_of(bitmap_knots_hundreds), knots_hundreds.window_size.width, knots_hundreds.window_size.height, 8,
     draw_knots_hundreds_window, "window of the knots hundreds drum, opening in exact black"},
    {bitmap_mach_shutter, mach_shutter_size.width, mach_shutter_size.height, 8, draw_mach_shutter,
     "near-black box with a grey outline"},
    {bitmap_manual_flag, manual_flag_size.width, manual_flag_size.height, 8, draw_manual_flag,
     "red letter M above a small red triangle"});
