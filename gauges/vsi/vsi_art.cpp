// Vertical speed indicator and clock artwork: both dials in one case with the
// clock's HOURS and MIN knobs and its START/STOP button, the lit faces of both
// dials from the same layout, and the four hands.
//
// Every mark lies along the direction the host turns the needle to for its
// value: the scale and the clock's marks ask the host's needle rule, through
// the normal needles' own records, where each value points.
#include <cairo.h>

#include <string>

#include "generator.h"
#include "instruments.h"
#include "needle_table.h"
#include "vsi.h"

namespace {

using namespace zanth::vsi;

const art::Theme& day = art::theme(art::Lighting::day);
const art::Theme& lit = art::theme(art::Lighting::lit);

art::Point at(zanth::Point p) { return art::pixel_centre(p.x, p.y); }

const art::Point vsi = at(vsi_centre);
const art::Point clock = at(clock_centre);

// Both faces, and the bezels round them; the lit faces cover exactly the faces.
constexpr double face_radius = 115;
constexpr double bezel_radius = 124;

// Every mark lies where the host turns a needle for its value: along the
// rows the needle's table is made from, about its pivot.
constexpr auto hold = art::BeyondTable::hold;

// ---- Vertical speed dial ---------------------------------------------------------

struct ScaleMark {
    double feet_per_minute;
    const char* numeral;  // nullptr: a plain mark
};

// The numbered marks, each side of zero.
constexpr ScaleMark numbered_marks[] = {
    {0, "0"}, {500, ".5"}, {1000, "1"}, {2000, "2"}, {4000, "4"}, {6000, "6"},
};

void vertical_speed_face(art::Canvas& canvas, const art::Theme& theme) {
    art::dial_face(canvas, theme, vsi, face_radius);
    // The needle's tip, 104 pixels out, lies on every mark.
    const double tip = reach(vertical_speed_needle_shape);
    const art::TickStyle major{tip - 16, tip + 7, 2.6, theme.marking};
    const art::TickStyle medium{tip - 9, tip + 7, 1.8, theme.marking};
    const art::TickStyle minor{tip - 5, tip + 7, 1.5, theme.marking};
    for (double side : {-1.0, 1.0}) {
        for (int fpm = 100; fpm < 1000; fpm += 100)
            if (fpm != 500) art::tick(canvas, vsi, art::table_angle(vsi, vertical_speed_scale, side * fpm, hold), minor);
        for (int fpm : {1500, 3000, 5000}) art::tick(canvas, vsi, art::table_angle(vsi, vertical_speed_scale, side * fpm, hold), medium);
    }
    // The needle rests on 0, where the host turns it with no vertical speed.
    art::needle_at_rest(canvas, vsi, art::table_angle(vsi, vertical_speed_scale, 0.0, hold), tip, 4.5, 7);
    const art::Font numerals{art::Face::narrow_bold, 17};
    for (const ScaleMark& mark : numbered_marks)
        for (double side : {-1.0, 1.0}) {
            if (mark.feet_per_minute == 0 && side < 0) continue;
            const double angle = art::table_angle(vsi, vertical_speed_scale, side * mark.feet_per_minute, hold);
            art::tick(canvas, vsi, angle, major);
            // The 0 stands above the needle resting on its mark.
            const double at = mark.feet_per_minute == 0
                                  ? art::numeral_aside(canvas, numerals, mark.numeral, tip - 30, angle, 4.5, +1, 1)
                                  : angle;
            art::text_on_dial(canvas, numerals, theme.marking, vsi, tip - 30, at, mark.numeral);
        }
    art::placard_text(canvas, theme, {vsi.x + 4, vsi.y - 34}, 10, "VERTICAL SPEED");
    art::text_centred(canvas, {art::Face::sans_bold, 11}, theme.marking, {vsi.x + 48, vsi.y}, "IVSI");
    art::placard_text(canvas, theme, {vsi.x + 4, vsi.y + 36}, 9, "x1000 FT PER MIN");
    art::placard_text(canvas, theme, {vsi.x - 30, vsi.y - 70}, 9, "UP", false);
    art::placard_text(canvas, theme, {vsi.x - 30, vsi.y + 72}, 9, "DN", false);
}

// ---- Clock dial -------------------------------------------------------------------

void clock_face(art::Canvas& canvas, const art::Theme& theme) {
    art::dial_face(canvas, theme, clock, face_radius);
    // A mark a minute under the second hand's tip; the five-minute marks
    // reach in to the minute hand's.
    const double second_tip = reach(second_hand_shape);
    const double minute_tip = reach(minute_hand_shape);
    const art::TickStyle minute_mark{second_tip - 5, second_tip + 4, 1.5, theme.marking};
    const art::TickStyle five_minute_mark{minute_tip - 4, second_tip + 4, 2.6, theme.marking};
    for (int minute = 0; minute < 60; ++minute)
        art::tick(canvas, clock, art::table_angle(clock, minute_scale, minute, hold), minute % 5 == 0 ? five_minute_mark : minute_mark);
    // Each numeral on the line the hour hand takes at that hour.
    const art::Font numerals{art::Face::narrow_bold, 19};
    for (int hour = 1; hour <= 12; ++hour)
        art::text_on_dial(canvas, numerals, theme.marking, clock, minute_tip - 19, art::table_angle(clock, hour_scale, hour, hold),
                          std::to_string(hour));
    // The hub the hands start from.
    art::fill_circle(canvas, clock, -hour_hand_shape.pivot.x, theme.metal_dark);
    art::fill_circle(canvas, clock, -hour_hand_shape.pivot.x - 2.5, theme.metal);
    art::fill_circle(canvas, clock, 2, theme.metal_dark);
}

// ---- Case and knobs ----------------------------------------------------------------

// The centre of a knob made of two mouse areas side by side.
art::Point knob_centre(zanth::Box left, zanth::Box right) {
    return {(left.x + right.x + right.width) / 2.0, left.y + left.height / 2.0 + 0.5};
}

const art::Point hours_knob = knob_centre(hours_back_box, hours_forward_box);
const art::Point minutes_knob = knob_centre(minutes_back_box, minutes_forward_box);
constexpr double knob_radius = 15;

// The START/STOP button sits in the case's corner, clear of the bezel.
const art::Point start_stop_button{start_stop_box.x + 40.5, start_stop_box.y + 17.5};
constexpr double button_radius = 8.5;

void draw_case(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const art::Rect plate = canvas.bounds();
    art::fill_rect(canvas, plate, day.bezel);
    art::fill_rect(canvas, {0, 0, plate.w, 1.5}, day.bezel_light);
    art::fill_rect(canvas, {0, 0, 1.5, plate.h}, day.bezel_light);
    art::fill_rect(canvas, {0, plate.h - 1.5, plate.w, 1.5}, day.bezel_dark);
    art::fill_rect(canvas, {plate.w - 1.5, 0, 1.5, plate.h}, day.bezel_dark);
    // A seam between the two instruments.
    cairo_save(cr);
    art::set_colour(cr, day.bezel_dark);
    cairo_rectangle(cr, (vsi.x + clock.x) / 2 - 0.75, 6, 1.5, plate.h - 12);
    cairo_fill(cr);
    cairo_restore(cr);
    for (art::Point p : {art::Point{12, 12}, art::Point{12, plate.h - 12}, art::Point{plate.w - 12, plate.h - 12},
                         art::Point{(vsi.x + clock.x) / 2 - 12, 12}, art::Point{(vsi.x + clock.x) / 2 + 12, 12}})
        art::screw(canvas, day, p, 5);
    art::round_bezel(canvas, day, vsi, face_radius, bezel_radius);
    art::round_bezel(canvas, day, clock, face_radius, bezel_radius);
}

void draw_knobs(art::Canvas& canvas) {
    art::fill_circle(canvas, hours_knob, knob_radius + 2, day.bezel_dark);
    art::rotary_knob(canvas, day, hours_knob, knob_radius, 0);
    art::placard_text(canvas, day, {hours_knob.x, 264}, 8, "HOURS");
    art::fill_circle(canvas, minutes_knob, knob_radius + 2, day.bezel_dark);
    art::rotary_knob(canvas, day, minutes_knob, knob_radius, 0);
    art::placard_text(canvas, day, {minutes_knob.x, 264}, 8, "MIN");

    // START above the button, STOP below it.
    art::fill_circle(canvas, start_stop_button, button_radius + 2.5, day.metal_dark);
    art::fill_circle(canvas, start_stop_button, button_radius + 1.5, day.metal);
    art::fill_circle(canvas, start_stop_button, button_radius, day.knob);
    art::fill_circle(canvas, {start_stop_button.x - 2, start_stop_button.y - 2}, button_radius * 0.45,
                     art::mix(day.knob, art::white, 0.2));
    art::placard_text(canvas, day, {start_stop_button.x, start_stop_button.y - 19}, 7.5, "START");
    art::placard_text(canvas, day, {start_stop_button.x + 4, start_stop_button.y + 20}, 7.5, "STOP");
}

void draw_background(art::Canvas& canvas) {
    draw_case(canvas);
    vertical_speed_face(canvas, day);
    clock_face(canvas, day);
    draw_knobs(canvas);
}

// Both faces in the lit theme, and exact black round them.
void draw_lit_faces(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_translate(cr, -lit_faces_at.x, -lit_faces_at.y);
    for (art::Point centre : {vsi, clock}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, centre.x, centre.y, face_radius, 0, 2 * M_PI);
    }
    cairo_clip(cr);
    vertical_speed_face(canvas, lit);
    clock_face(canvas, lit);
    cairo_restore(cr);
}

// ---- Hands ------------------------------------------------------------------------

art::Point pivot_of(const NeedleShape& shape) { return at(shape.pivot); }

constexpr art::Rgb hand_white{244, 244, 240};
constexpr art::Rgb second_hand_pale{232, 222, 176};

void draw_vertical_speed_needle(art::Canvas& canvas) {
    const art::Point pivot = pivot_of(vertical_speed_needle_shape);
    art::needle(canvas, pivot,
                {.length = double(reach(vertical_speed_needle_shape)),
                 .width = 4.5,
                 .colour = hand_white,
                 .tip_width = 2.5,
                 .tail_length = pivot.x,
                 .tail_width = 5.5});
    // The double hub: a dark boss with a second, smaller one on it.
    art::fill_circle(canvas, pivot, 6.2, {44, 44, 46});
    art::fill_circle(canvas, pivot, 4.6, {70, 70, 72});
    art::fill_circle(canvas, pivot, 3.0, {30, 30, 32});
}

void draw_hour_hand(art::Canvas& canvas) {
    const art::Point pivot = pivot_of(hour_hand_shape);
    const double tip = pivot.x + reach(hour_hand_shape);
    const double head_base = tip - 17;
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_move_to(cr, 0, pivot.y - 2.2);
    cairo_line_to(cr, head_base + 2, pivot.y - 2.2);
    cairo_line_to(cr, head_base, pivot.y - 5.2);
    cairo_line_to(cr, tip, pivot.y);
    cairo_line_to(cr, head_base, pivot.y + 5.2);
    cairo_line_to(cr, head_base + 2, pivot.y + 2.2);
    cairo_line_to(cr, 0, pivot.y + 2.2);
    cairo_close_path(cr);
    art::set_colour(cr, hand_white);
    cairo_fill(cr);
    cairo_restore(cr);
}

void draw_minute_hand(art::Canvas& canvas) {
    art::needle(canvas, pivot_of(minute_hand_shape),
                {.length = double(reach(minute_hand_shape)), .width = 5, .colour = hand_white, .tip_width = 3});
}

void draw_second_hand(art::Canvas& canvas) {
    art::needle(canvas, pivot_of(second_hand_shape),
                {.length = double(reach(second_hand_shape)), .width = 1.8, .colour = second_hand_pale,
                 .tip_width = 1.4});
}

}  // namespace

ZANTH_ART_MODULE("zanth_vsi",
    {bitmap_background, background_size.width, background_size.height, 8, draw_background,
     "both instruments in one case: the vertical speed dial (IVSI, VERTICAL SPEED, x1000 FT PER MIN) with its "
     "marks where the needle points for each value, the 12-hour clock with its hub, the START/STOP button in its "
     "upper right corner and the HOURS and MIN knobs at its lower corners"},
    {bitmap_lit_faces, lit_faces_size.width, lit_faces_size.height, 8, draw_lit_faces,
     "both faces in backlight colours, exact black round them"},
    {bitmap_hour_hand, hour_hand_shape.size.width, hour_hand_shape.size.height, 8, draw_hour_hand,
     "short white hand with an arrow-shaped point", {.colour = day.dial_face}},
    {bitmap_minute_hand, minute_hand_shape.size.width, minute_hand_shape.size.height, 8, draw_minute_hand,
     "long white hand", {.colour = day.dial_face}},
    {bitmap_second_hand, second_hand_shape.size.width, second_hand_shape.size.height, 8, draw_second_hand,
     "thin pale hand", {.colour = day.dial_face}},
    {bitmap_vertical_speed_needle, vertical_speed_needle_shape.size.width, vertical_speed_needle_shape.size.height,
     8, draw_vertical_speed_needle, "white needle with a dark double hub at its left end", {.colour = day.dial_face}});
