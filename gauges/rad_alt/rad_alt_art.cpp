// Radio altimeter artwork: the tall panel with its placard, power switch,
// RESET button, tape window, readout window and SET / TEST knob; the tape
// with its scale laid where the tape's range and travel put each height
// under the index; the index, the OFF flag, the decision-height pointer, and
// the two windows.
//
// The windows are open over their whole area (exact black): the lit strips
// share them, and a framed window drawn bright at night would stand out
// from the dimmed panel around it. The window's look is on the background.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "generator.h"
#include "instruments.h"
#include "rad_alt.h"

namespace {

using namespace zanth::rad_alt;
using art::LeverPosition;

const art::Theme& day = art::theme(art::Lighting::day);

art::Rect rect_of(zanth::Point at, zanth::Size size) {
    return {double(at.x), double(at.y), double(size.width), double(size.height)};
}
art::Rect rect_of(zanth::Box b) { return {double(b.x), double(b.y), double(b.width), double(b.height)}; }

// ---- Colours ----------------------------------------------------------------------

constexpr art::Rgb sky_blue{44, 104, 186};
constexpr art::Rgb field_yellow{232, 190, 36};
constexpr art::Rgb field_green{40, 168, 72};
constexpr art::Rgb index_orange_red{255, 78, 30};
constexpr art::Rgb pointer_orange{255, 146, 24};
constexpr art::Rgb flag_red{206, 30, 24};
constexpr art::Rgb flag_edge{120, 14, 10};
constexpr art::Rgb button_cap{58, 60, 64};

// ---- The panel ----------------------------------------------------------------------

// The frame around both windows: the pointer's on the left, the tape's on
// the right, one dark face behind them.
const art::Rect window_face{double(pointer_at.x), double(pointer_at.y),
                            double(tape_at.x + tape_window_size.width - pointer_at.x),
                            double(tape_at.y + tape_window_size.height - pointer_at.y)};
constexpr double window_bezel = 3;

// The knob sits across its two mouse areas, centred where they meet.
const art::Point knob_centre{double(knob_up_box.x), knob_up_box.y + knob_up_box.height / 2.0};
constexpr double knob_radius = 16;

void draw_placard(art::Canvas& canvas) {
    art::placard_text(canvas, day, {57, 16}, 10, "CAPT");
    art::placard_text(canvas, day, {57, 31}, 13, "RADIO ALT");
    // The power switch's marks: ON toward the lever's up position.
    const art::Rect lever = rect_of(power_switch_at, power_switch_size);
    art::placard_text(canvas, day, {lever.centre().x, lever.y - 7}, 9, "ON");
    art::placard_text(canvas, day, {lever.centre().x, lever.bottom() + 7}, 9, "OFF");
    // PWR beside it, inside the switch's area.
    art::placard_text(canvas, day, {72, lever.centre().y}, 9, "PWR", false);
    art::mark_line(canvas, {lever.right() + 4, lever.centre().y + 0.5}, {62, lever.centre().y + 0.5}, 1, day.placard,
                   "leader line");
}

void draw_windows(art::Canvas& canvas) {
    art::rect_bezel(canvas, day, window_face.inset(-window_bezel), window_bezel, 3);
    art::fill_rect(canvas, window_face, day.dial_face);
}

// The readout window's frame; the host fills the box itself.
void draw_readout_frame(art::Canvas& canvas) {
    const art::Rect box = rect_of(readout_at, readout_box);
    art::readout_box(canvas, day, box.inset(-1));
    art::placard_text(canvas, day, {box.centre().x, box.bottom() + 11}, 8.5, "SET / TEST");
    art::placard_text(canvas, day, {box.centre().x, box.bottom() + 20}, 7, "DH FT", false);
}

void draw_knob(art::Canvas& canvas) {
    art::fill_circle(canvas, knob_centre, knob_radius + 2, day.bezel_dark);
    art::rotary_knob(canvas, day, knob_centre, knob_radius, 0);
    // Which way each half turns the decision height.
    art::placard_text(canvas, day, {knob_centre.x - knob_radius - 1, knob_down_box.y + 3}, 11, "-");
    art::placard_text(canvas, day, {knob_centre.x + knob_radius + 1, knob_up_box.y + 3}, 11, "+");
}

void draw_background(art::Canvas& canvas) {
    art::panel(canvas, day, canvas.bounds(), 1);
    for (art::Point p : {art::Point{7, 7}, art::Point{107, 7}, art::Point{7, 132}, art::Point{107, 132}})
        art::screw(canvas, day, p, 3.5);
    draw_placard(canvas);
    art::push_button(canvas, rect_of(reset_box).inset(1), "RESET", button_cap, art::white);
    draw_windows(canvas);
    draw_readout_frame(canvas);
    draw_knob(canvas);
}

// ---- The tape ---------------------------------------------------------------------------

constexpr double tick_every = 10;
constexpr double label_every = 100;

// The numerals stand centred on this strip column; the index line leaves a
// gap of numeral_room around it, so that the height under the index stays
// legible.
constexpr double numeral_column = 32;
constexpr double numeral_room = 30;
const art::Font numerals{art::Face::narrow_bold, 13};

void strip_band(art::Canvas& canvas, double from_row, double to_row, double x, double w, art::Rgb colour) {
    art::fill_rect(canvas, {x, std::min(from_row, to_row), w, std::abs(to_row - from_row)}, colour);
}

void draw_hatching(art::Canvas& canvas) {
    const double w = canvas.width();
    // Below 0, yellow and black hatching to the strip's end, clear of the
    // 0 numeral.
    const double zero = tape_row_of(tape_lowest) + 7;
    const art::Rect hatch{0, zero, w, canvas.height() - zero};
    art::fill_rect(canvas, hatch, field_yellow);
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_rectangle(cr, hatch.x, hatch.y, hatch.w, hatch.h);
    cairo_clip(cr);
    art::set_colour(cr, art::near_black);
    constexpr double pitch = 12;
    for (double x = -hatch.h; x < w + hatch.h; x += pitch) {
        cairo_move_to(cr, x, hatch.y);
        cairo_line_to(cr, x + pitch / 2, hatch.y);
        cairo_line_to(cr, x + pitch / 2 + hatch.h, hatch.bottom());
        cairo_line_to(cr, x + hatch.h, hatch.bottom());
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

// Heights rise up the tape. Ticks along the left edge, next to the pointer;
// numerals every 100 feet; the colour fields along the right edge.
void draw_tape(art::Canvas& canvas) {
    const double w = canvas.width();
    art::fill_rect(canvas, canvas.bounds(), day.dial_face);
    strip_band(canvas, 0, tape_row_of(tape_highest), 0, w, sky_blue);
    draw_hatching(canvas);

    constexpr double field_x = 55, field_w = 7;
    strip_band(canvas, tape_row_of(0), tape_row_of(yellow_field_top), field_x, field_w, field_yellow);
    strip_band(canvas, tape_row_of(yellow_field_top), tape_row_of(green_field_top), field_x, field_w, field_green);

    for (double feet = tape_lowest; feet <= tape_highest; feet += tick_every) {
        const bool major = std::fmod(feet, label_every) == 0;
        const bool medium = std::fmod(feet, label_every / 2) == 0;
        const double row = tape_row_of(feet);
        art::mark_line(canvas, {0, row}, {major ? 14.0 : medium ? 10.0 : 6.0, row}, major ? 2 : 1, day.marking, "tick");
    }

    for (double feet = tape_lowest; feet <= tape_highest; feet += label_every)
        art::text_centred(canvas, numerals, day.marking, {numeral_column, tape_row_of(feet)}, std::to_string(int(feet)));

}

// Open over the whole window.
void draw_open_window(art::Canvas&) {}

// ---- Index, flag, pointer, switch ---------------------------------------------------------

// A line across the tape at index_line_in_bitmap, open where the numerals
// stand, ending in a wedge beyond the window's right edge that points back
// at it.
void draw_altitude_index(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const double y = index_line_in_bitmap;
    const double numerals_x = numeral_column + tape_at.x - altitude_index_at.x;
    const double gap_from = numerals_x - numeral_room / 2, gap_to = numerals_x + numeral_room / 2;
    const double wedge_point = 42, wedge_base = canvas.width();
    cairo_save(cr);
    art::set_colour(cr, index_orange_red);
    cairo_rectangle(cr, 0, y - 1, gap_from, 2);
    cairo_rectangle(cr, gap_to, y - 1, wedge_point + 2 - gap_to, 2);
    cairo_fill(cr);
    cairo_move_to(cr, wedge_point, y);
    cairo_line_to(cr, wedge_base, y - 6);
    cairo_line_to(cr, wedge_base, y + 6);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

void draw_off_flag(art::Canvas& canvas) {
    art::fill_rect(canvas, canvas.bounds(), flag_edge);
    art::fill_rect(canvas, canvas.bounds().inset(2), flag_red);
    art::text_centred(canvas, {art::Face::narrow_bold, 20}, art::white,
                      {canvas.width() / 2.0, canvas.height() / 2.0}, "OFF");
}

// The triangle's point, toward the tape, on pointer_triangle_row.
void draw_pointer(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_move_to(cr, canvas.width(), pointer_triangle_row);
    cairo_line_to(cr, 1, pointer_triangle_row - 6);
    cairo_line_to(cr, 1, pointer_triangle_row + 6);
    cairo_close_path(cr);
    art::set_colour(cr, pointer_orange);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The lever on the panel's own paint, so that no edge shows against the
// plain panel it sits on.
void draw_power_switch(art::Canvas& canvas, LeverPosition position) {
    art::fill_rect(canvas, canvas.bounds(), day.panel);
    art::toggle_lever(canvas, day, canvas.bounds(), position);
}
void draw_power_switch_off(art::Canvas& canvas) { draw_power_switch(canvas, LeverPosition::down); }
void draw_power_switch_on(art::Canvas& canvas) { draw_power_switch(canvas, LeverPosition::up); }

}  // namespace

ZANTH_ART_MODULE("zanth_rad_alt",
    {bitmap_background, background_size.width, background_size.height, 8, draw_background,
     "grey panel: CAPT RADIO ALT placard, ON / OFF marks by the power switch, RESET button, the dark tape "
     "window in its frame, the readout window with SET / TEST under it, the SET / TEST knob"},
    {bitmap_tape, tape_size.width, tape_size.height, 8, draw_tape,
     "radio altitude tape: blue band above 2500, ticks every 10 feet and numerals every 100 from 2500 down to 0, "
     "each where the index shows it, yellow (0 to 100) and green (100 to 500) fields, yellow-black hatching "
     "below 0"},
    {window_of(bitmap_tape), tape_window_size.width, tape_window_size.height, 8, draw_open_window,
     "window of the tape: open (exact black) over its whole area"},
    {bitmap_altitude_index, altitude_index_size.width, altitude_index_size.height, 8, draw_altitude_index,
     "orange-red index line across the tape, ending in a wedge right of the window"},
    {bitmap_power_switch, power_switch_size.width, power_switch_size.height, 8, draw_power_switch_off,
     "toggle lever down (OFF) on panel paint"},
    {second_image_of(bitmap_power_switch), power_switch_size.width, power_switch_size.height, 8,
     draw_power_switch_on, "toggle lever up (ON) on panel paint"},
    {bitmap_off_flag, off_flag_size.width, off_flag_size.height, 8, draw_off_flag, "red flag with the word OFF"},
    {bitmap_pointer, pointer_size.width, pointer_size.height, 8, draw_pointer,
     "black (transparent) strip with an orange triangle pointing right at row 251, near its middle"},
    {window_of(bitmap_pointer), pointer_window_size.width, pointer_window_size.height, 8, draw_open_window,
     "window of the pointer: open (exact black) over its whole area"});
