// Altitude alert and parking brake panel artwork: grey panel paint with the
// screwed alert plate at the top (the rectangular alert lamp unlit, the
// five-cell readout window, the setting knob between its - and + marks)
// and the round parking brake lamp unlit at the lower right; the two lamps
// lit; the PARKING BRAKE PULL handle drawn large with its stem (released)
// and small near the bottom edge (set), on exact black.
#include <cairo.h>

#include <algorithm>
#include <string_view>

#include "brake.h"
#include "generator.h"
#include "instruments.h"

namespace {

using namespace zanth::brake;

const art::Theme& day = art::theme(art::Lighting::day);

art::Rect rect_of(zanth::Point at, zanth::Size size) {
    return {double(at.x), double(at.y), double(size.width), double(size.height)};
}
art::Rect own_rect(zanth::Size size) { return {0, 0, double(size.width), double(size.height)}; }

// The alert plate: above the handle's area, round the lamp, readout and knob.
constexpr art::Rect alert_plate{6, 6, 288, 156};

const art::Rect alert_lamp = rect_of(altitude_alert_light_at, altitude_alert_light_size);
const art::Rect readout_window = rect_of(alert_readout_at, alert_readout_box);
const art::Point knob_centre = art::pixel_centre(setting_knob_centre.x, setting_knob_centre.y);
constexpr double knob_pointer_deg = -30;

const art::Rect brake_lamp = rect_of(parking_brake_light_at, parking_brake_light_size);
// The round lamp's bezel ring and glass, inside its 74 x 74 square.
constexpr double brake_lamp_radius = 36;

// ---- The rectangular alert lamp: one layout, unlit on the plate, lit alone --

void alert_lamp_glass(art::Canvas& canvas, art::Rect lamp, bool lit) {
    const art::LampShades shades = art::lamp_shades(art::LampColour::red, lit);
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    art::rounded_rect_path(cr, lamp, 4);
    cairo_pattern_t* glow = cairo_pattern_create_radial(lamp.centre().x, lamp.centre().y, 0, lamp.centre().x,
                                                        lamp.centre().y, lamp.h * 0.6);
    const art::Rgb centre = lit ? shades.glow : art::mix(shades.glass, art::white, 0.1);
    art::add_stop(glow, 0, centre);
    art::add_stop(glow, 1, shades.glass);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    // Horizontal ribs of the lens, the same lit or not.
    cairo_set_source_rgba(cr, 1, 1, 1, lit ? 0.18 : 0.08);
    cairo_set_line_width(cr, 1);
    for (double y = lamp.y + 6.5; y < lamp.bottom() - 4; y += 6) {
        cairo_move_to(cr, lamp.x + 4, y);
        cairo_line_to(cr, lamp.right() - 4, y);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

// ---- The PARKING BRAKE PULL handle at any size --------------------------------

// The handle's axis in its own bitmap, clear of the lamp to its right.
constexpr double handle_axis = 98;
constexpr art::Point escutcheon{handle_axis, 186};
constexpr double escutcheon_radius = 14;

void handle_plate(art::Canvas& canvas, art::Rect plate) {
    cairo_t* cr = canvas.cr();
    const double corner = plate.h * 0.14;
    cairo_save(cr);
    art::rounded_rect_path(cr, plate, corner);
    art::set_colour(cr, day.metal_dark);
    cairo_fill(cr);
    const art::Rect face = plate.inset(std::max(1.5, plate.h * 0.06));
    art::rounded_rect_path(cr, face, corner * 0.7);
    art::set_colour(cr, day.knob);
    cairo_fill(cr);
    cairo_restore(cr);
    const double pitch = face.h * 0.36;
    art::Font font{art::Face::narrow_bold, pitch * 0.95};
    const double width = art::text_extents(canvas, font, "PARKING BRAKE").width;
    if (width > face.w * 0.86) font.size *= face.w * 0.86 / width;
    art::text_lines_centred(canvas, font, day.placard, face.centre(), pitch, {"PARKING BRAKE", "PULL"});
}

void draw_escutcheon(art::Canvas& canvas) {
    art::fill_circle(canvas, escutcheon, escutcheon_radius, day.bezel_dark);
    art::fill_circle(canvas, escutcheon, escutcheon_radius - 2, day.metal_dark);
    art::fill_circle(canvas, escutcheon, 7, day.bezel_dark);
}

// Released: the plate large at the top, its stem down into the escutcheon.
void draw_handle_released(art::Canvas& canvas) {
    draw_escutcheon(canvas);
    const art::Rect plate{handle_axis - 90, 8, 180, 84};
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    const art::Rect stem{handle_axis - 8, plate.bottom() - 4, 16, escutcheon.y - plate.bottom() + 4};
    cairo_pattern_t* metal = cairo_pattern_create_linear(stem.x, 0, stem.right(), 0);
    for (auto [at, c] : {std::pair{0.0, day.metal_dark}, {0.35, day.metal_light}, {1.0, day.metal_dark}})
        art::add_stop(metal, at, c);
    cairo_rectangle(cr, stem.x, stem.y, stem.w, stem.h);
    cairo_set_source(cr, metal);
    cairo_fill(cr);
    cairo_pattern_destroy(metal);
    cairo_restore(cr);
    handle_plate(canvas, plate);
}

// Set: the same plate drawn small near the bottom edge, over the escutcheon.
void draw_handle_set(art::Canvas& canvas) {
    draw_escutcheon(canvas);
    constexpr double scale = 0.42;
    const art::Rect plate{handle_axis - 90 * scale, 199 - 84 * scale, 180 * scale, 84 * scale};
    handle_plate(canvas, plate);
}

// ---- Background ----------------------------------------------------------------

void draw_readout_window(art::Canvas& canvas) {
    art::rect_bezel(canvas, day, readout_window.inset(-3), 3, 2);
    art::readout_box(canvas, day, readout_window);
    const double cell = readout_window.w / alert_readout_chars;
    for (zanth::u32 k = 1; k < alert_readout_chars; ++k)
        art::fill_rect(canvas, {readout_window.x + cell * k - 0.5, readout_window.y + 3, 1, readout_window.h - 6},
                       day.readout_frame);
}

void draw_setting_knob(art::Canvas& canvas) {
    art::fill_circle(canvas, knob_centre, setting_knob_radius + 3, day.bezel_dark);
    art::fill_circle(canvas, knob_centre, setting_knob_radius + 2, day.bezel);
    art::rotary_knob(canvas, day, knob_centre, setting_knob_radius, knob_pointer_deg);
    // The halves the clicks act on.
    const double down_x = (setting_down_box.x + knob_centre.x - setting_knob_radius - 3) / 2;
    const double up_x = (knob_centre.x + setting_knob_radius + 3 + setting_up_box.x + setting_up_box.width) / 2;
    art::placard_text(canvas, day, {down_x, knob_centre.y}, 20, "\u2212");
    art::placard_text(canvas, day, {up_x, knob_centre.y}, 20, "+");
}

void draw_background(art::Canvas& canvas) {
    art::panel(canvas, day, canvas.bounds(), 1);

    art::fill_rect(canvas, alert_plate, day.dial_face);
    art::rect_bezel(canvas, day, alert_plate, 4, 4, 3.5);
    art::placard_text(canvas, day, {readout_window.centre().x, 29}, 12, "ALTITUDE ALERT");
    art::placard_text(canvas, day, {readout_window.x + 28, readout_window.bottom() + 10}, 9, "FEET", false);

    art::rect_bezel(canvas, day, alert_lamp.inset(-3), 3, 5);
    alert_lamp_glass(canvas, alert_lamp, false);
    draw_readout_window(canvas);
    draw_setting_knob(canvas);

    art::lamp(canvas, brake_lamp.centre(), brake_lamp_radius, art::LampColour::red, false);
}

// ---- Lamps -----------------------------------------------------------------------

// The lens alone: the bezel is the background's, dimmed with it at night.
void draw_parking_brake_light(art::Canvas& canvas) {
    art::lamp_lens(canvas, own_rect(parking_brake_light_size).centre(), brake_lamp_radius, art::LampColour::red, true);
}

void draw_altitude_alert_light(art::Canvas& canvas) {
    alert_lamp_glass(canvas, own_rect(altitude_alert_light_size), true);
}

}  // namespace

ZANTH_ART_MODULE("zanth_brake",
    {bitmap_background, background_size.width, background_size.height, 8, draw_background,
     "grey panel: the screwed alert plate with the unlit red rectangular lamp, the dark five-cell readout "
     "window and the round black knob; the unlit red round lamp at the lower right"},
    {bitmap_parking_brake_light, parking_brake_light_size.width, parking_brake_light_size.height, 8,
     draw_parking_brake_light, "the round lamp's lens lit, bright red, on black (its bezel is the background's)", {bitmap_background, parking_brake_light_at.x, parking_brake_light_at.y}},
    {bitmap_handle_released, handle_size.width, handle_size.height, 8, draw_handle_released,
     "the PARKING BRAKE PULL plate drawn large, its stem below it, on black", {bitmap_background, handle_at.x, handle_at.y, day.panel}},
    {bitmap_handle_set, handle_size.width, handle_size.height, 8, draw_handle_set,
     "the same plate drawn small near the bottom edge, on black", {bitmap_background, handle_at.x, handle_at.y, day.panel}},
    {bitmap_altitude_alert_light, altitude_alert_light_size.width, altitude_alert_light_size.height, 8,
     draw_altitude_alert_light, "the rectangular lamp lit, bright red", {bitmap_background, altitude_alert_light_at.x, altitude_alert_light_at.y}});
