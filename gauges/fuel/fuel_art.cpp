// Fuel panel artwork: the grey panel with three sections (quantity dials,
// test buttons, placards) and the fuel lines from each tank to its engine
// valve and, through its crossfeed valve, to the common manifold along the
// bottom; the needle; and both images of every switch, knob and light.
//
// The dials' marks lie along the directions the needles take for their
// values, found from the needles' own calibration rows and pivots, so that
// each tip lies on the mark it reads. The crossfeed line runs upright
// through each knob: the bar upright lies along the line (open), across it
// closed. Exact black only around the moving parts, where their flags make
// it transparent; the background has none.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "fuel.h"
#include "generator.h"
#include "instruments.h"
#include "needle_table.h"

namespace {

using namespace zanth::fuel;
using art::Canvas;
using art::Theme;

const Theme& day = art::theme(art::Lighting::day);

art::Point centre_of(zanth::Point p) { return art::pixel_centre(p.x, p.y); }
art::Rect rect_of(zanth::Point at, zanth::Size size) {
    return {double(at.x), double(at.y), double(size.width), double(size.height)};
}
art::Rect rect_of(zanth::Box box) { return {double(box.x), double(box.y), double(box.width), double(box.height)}; }

// ---- Quantity dials ---------------------------------------------------------------

constexpr double face_radius = 50.0;
constexpr double bezel_width = 3.0;
constexpr double numeral_radius = 29.0;

// How far the needle's tip lies from its pivot.
constexpr double reach = quantity_needle.tip.x - quantity_needle.pivot.x;

// Marks lie where the host turns the needle for their fraction, from the
// needle's own calibration rows and pivot.
constexpr auto hold = art::BeyondTable::hold;

// Marks 0 to 4 at the table's rows, a half mark between each pair; the
// needle's tip reaches into every one.
void draw_dial(Canvas& canvas, Tank tank) {
    const art::Point c = centre_of(quantity_pivot[tank]);
    art::dial_face(canvas, day, c, face_radius, bezel_width);
    const art::TickStyle major{reach - 4, reach + 6, 2.4, day.marking};
    const art::TickStyle minor{reach - 1, reach + 4, 1.4, day.marking};
    // The needle rests on 0, where the host holds it with the tank empty.
    art::needle_at_rest(canvas, c, art::table_angle(c, quantity_calibration, 0.0, hold, tank), reach, 3.2, 5.0);
    const art::Font numerals{art::Face::sans_bold, 11};
    const std::size_t rows = std::size(quantity_calibration);
    for (std::size_t i = 0; i < rows; ++i) {
        const double angle = art::table_angle(c, quantity_calibration, quantity_calibration[i].value, hold, tank);
        art::tick(canvas, c, angle, major);
        // The 0 stands aside from the needle resting on its mark, towards 1.
        const std::string numeral = std::to_string(i);
        const double at = i == 0 ? art::numeral_aside(canvas, numerals, numeral, numeral_radius, angle, 3.2, +1) : angle;
        art::text_on_dial(canvas, numerals, day.marking, c, numeral_radius, at, numeral);
        if (i + 1 < rows) {
            const double half = (quantity_calibration[i].value + quantity_calibration[i + 1].value) / 2;
            art::tick(canvas, c, art::table_angle(c, quantity_calibration, half, hold, tank), minor);
        }
    }
    // The legend in the face's open quarter, between the 4 and 0 marks.
    const double full = art::table_angle(c, quantity_calibration, 1.0, hold, tank);
    const double empty = art::table_angle(c, quantity_calibration, 0.0, hold, tank);
    const double open_middle = full + art::clockwise_turn(full, empty) / 2;
    const art::Point legend = art::on_dial(c, 25, open_middle);
    art::text_lines_centred(canvas, {art::Face::narrow_bold, 7.5}, day.marking_secondary, {legend.x + 4, legend.y}, 9,
                            {"FUEL", "QTY"});
    // The thin needle has no hub of its own: a boss on the face under it.
    art::fill_circle(canvas, c, 5.0, day.bezel_light);
    art::fill_circle(canvas, c, 3.5, day.bezel);
}

// A round push button in its area, lettered on the cap.
void draw_test_button(Canvas& canvas, Tank tank) {
    const art::Point c = rect_of(quantity_test_area[tank]).centre();
    art::fill_circle(canvas, c, 19.5, day.bezel_dark);
    art::fill_circle(canvas, c, 18.0, day.metal_dark);
    art::fill_circle(canvas, c, 15.5, day.bezel);
    art::fill_circle(canvas, c, 14.0, art::mix(day.knob, art::white, 0.12));
    art::text_lines_centred(canvas, {art::Face::narrow_bold, 8}, day.marking, c, 9.5, {"QTY", "TEST"});
}

// ---- Fuel lines ------------------------------------------------------------------

constexpr double line_width = 3.0;
constexpr double tank_label_y = 322.0;
constexpr double tee_y = 352.0;       // where each crossfeed line leaves its tank's line
constexpr double manifold_y = 440.0;  // the common manifold along the bottom

double feed_x(Tank tank) { return rect_of(engine_valve_at[tank], engine_valve_switch_size).centre().x; }
art::Point knob_centre(Tank tank) { return rect_of(crossfeed_knob_at[tank], crossfeed_knob_size).centre(); }

void fuel_line(Canvas& canvas, std::initializer_list<art::Point> points) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    art::set_colour(cr, day.placard);
    cairo_set_line_width(cr, line_width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_new_path(cr);
    for (const art::Point& p : points) cairo_line_to(cr, p.x, p.y);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Each tank's line runs down from its placard to its engine valve; its
// crossfeed line leaves it at the tee, runs down through the knob and joins
// the manifold.
void draw_fuel_lines(Canvas& canvas) {
    for (Tank tank : {tank1, tank2, tank3}) {
        const double x = feed_x(tank);
        fuel_line(canvas, {{x, tank_label_y + 8}, {x, double(engine_valve_at[tank].y) + 4}});
        const art::Point knob = knob_centre(tank);
        fuel_line(canvas, {{x, tee_y}, {knob.x, tee_y}, {knob.x, manifold_y}});
        art::fill_circle(canvas, {x, tee_y}, 3.2, day.placard);
    }
    fuel_line(canvas, {{knob_centre(tank1).x, manifold_y}, {knob_centre(tank3).x, manifold_y}});
}

// ---- Placards ----------------------------------------------------------------------

void placard(Canvas& canvas, art::Point at, double size, std::string_view text, double room = 0) {
    art::Font font{art::Face::narrow_bold, size};
    if (room > 0) {
        const double width = art::text_extents(canvas, font, text).width;
        if (width > room) font.size *= room / width;
    }
    art::text_centred(canvas, font, day.placard, at, text);
}

// ON over each pump lever, OFF under it, the pump's name under its light.
void draw_pump_placards(Canvas& canvas) {
    for (int pump = 0; pump < pump_count; ++pump) {
        const PumpPlaces& places = pump_places[pump];
        const art::Rect lever = rect_of(places.lever, pump_switch_size);
        placard(canvas, {lever.centre().x, lever.y - 6}, 7, "ON");
        placard(canvas, {lever.centre().x, lever.bottom() + 6}, 7, "OFF");
        const art::Rect light = rect_of(places.light, light_size);
        placard(canvas, {light.centre().x, light.bottom() + 8}, 8, pump_names[pump]);
    }
    auto between = [](Pump left, Pump right) {
        return (rect_of(pump_places[left].lever, pump_switch_size).centre().x +
                rect_of(pump_places[right].lever, pump_switch_size).centre().x) / 2;
    };
    placard(canvas, {between(pump1a, pump1b), 11}, 8.5, "BOOST PUMPS");
    placard(canvas, {between(pump2a, pump2b), 11}, 8.5, "FWD BOOST PUMPS");
    placard(canvas, {between(pump3a, pump3b), 11}, 8.5, "BOOST PUMPS");
    // The lower pair of tank 2 stands either side of its dial.
    for (Pump pump : {pump2c, pump2d})
        placard(canvas, {rect_of(pump_places[pump].lever, pump_switch_size).centre().x, 163}, 7.5, "BOOST PUMP");
}

// The tank at the head of its line; OPEN and CLOSED beside each engine
// valve, its engine under it; the manifold's name along it.
void draw_line_placards(Canvas& canvas) {
    for (Tank tank : {tank1, tank2, tank3}) {
        const double x = feed_x(tank);
        const std::string number = std::to_string(tank + 1);
        art::fill_rect(canvas, {x - 22, tank_label_y - 7, 44, 14}, day.panel_edge_dark);
        placard(canvas, {x, tank_label_y}, 9, "TANK " + number);

        const art::Rect valve = rect_of(engine_valve_at[tank], engine_valve_switch_size);
        const double knob_right = rect_of(crossfeed_knob_at[tank], crossfeed_knob_size).right();
        const double room = valve.x - knob_right - 2;
        const double beside = (knob_right + valve.x) / 2;
        placard(canvas, {beside, valve.y + 5}, 6.5, "OPEN", room);
        placard(canvas, {beside, valve.bottom() - 5}, 6.5, "CLOSED", room);
        placard(canvas, {x, valve.bottom() + 9}, 7.5, "ENG " + number);
    }
    const double first_gap = (rect_of(valve_in_transit_light_at[tank1], light_size).right() +
                              crossfeed_knob_at[tank2].x) / 2;
    const double second_gap = (rect_of(valve_in_transit_light_at[tank2], light_size).right() +
                               crossfeed_knob_at[tank3].x) / 2;
    placard(canvas, {first_gap, manifold_y - 9}, 7.5, "CROSSFEED");
    placard(canvas, {second_gap, manifold_y - 9}, 7.5, "CROSSFEED");
}

// Engraved lines between the sections, above the row of valves.
void draw_section_dividers(Canvas& canvas) {
    const double tank1_right = centre_of(quantity_pivot[tank1]).x + face_radius + bezel_width;
    const double tank2_left = double(pump_places[pump2c].area.x);
    const double tank2_right = double(pump_places[pump2d].area.x + pump_places[pump2d].area.width);
    const double tank3_left = double(quantity_test_area[tank3].x);
    for (double x : {(tank1_right + tank2_left) / 2, (tank2_right + tank3_left) / 2}) {
        art::fill_rect(canvas, {std::round(x) - 1, 4, 1, tee_y - 14}, day.panel_edge_dark);
        art::fill_rect(canvas, {std::round(x), 4, 1, tee_y - 14}, day.panel_edge_light);
    }
}

void draw_background(Canvas& canvas) {
    art::panel(canvas, day, canvas.bounds(), 2);
    draw_section_dividers(canvas);
    draw_fuel_lines(canvas);
    for (Tank tank : {tank1, tank2, tank3}) {
        draw_dial(canvas, tank);
        draw_test_button(canvas, tank);
    }
    draw_pump_placards(canvas);
    draw_line_placards(canvas);
}

// ---- Needle, switches, knobs and lights ---------------------------------------------

// White, with a short counterweight behind the pivot.
void draw_quantity_needle(Canvas& canvas) {
    art::needle(canvas, centre_of(quantity_needle.pivot),
                {.length = reach, .width = 3.2, .colour = day.marking, .tip_width = 1.2, .tail_length = 13,
                 .tail_width = 4.0, .hub_radius = 2.6});
}

void draw_pump_switch(Canvas& canvas, art::LeverPosition position) {
    art::toggle_lever(canvas, day, canvas.bounds(), position);
}
void draw_pump_switch_off(Canvas& canvas) { draw_pump_switch(canvas, art::LeverPosition::down); }
void draw_pump_switch_on(Canvas& canvas) { draw_pump_switch(canvas, art::LeverPosition::up); }

void draw_low_pressure_light(Canvas& canvas, bool lit) {
    art::annunciator(canvas, canvas.bounds(), {"LOW", "PRESS"}, art::LampColour::red, lit);
}
void draw_low_pressure_lit(Canvas& canvas) { draw_low_pressure_light(canvas, true); }
void draw_low_pressure_dark(Canvas& canvas) { draw_low_pressure_light(canvas, false); }

void draw_valve_in_transit_light(Canvas& canvas, bool lit) {
    art::annunciator(canvas, canvas.bounds(), {"VALVE", "TRANSIT"}, art::LampColour::blue, lit);
}
void draw_valve_in_transit_dark(Canvas& canvas) { draw_valve_in_transit_light(canvas, false); }
void draw_valve_in_transit_lit(Canvas& canvas) { draw_valve_in_transit_light(canvas, true); }

// A round valve knob with a bar across its face, turned to `bar_deg`
// (0 upright, 90 across).
void draw_crossfeed_knob(Canvas& canvas, double bar_deg) {
    const art::Point c = canvas.bounds().centre();
    art::fill_circle(canvas, c, 26.5, day.metal_dark);
    art::fill_circle(canvas, c, 25.0, day.bezel);
    art::fill_circle(canvas, c, 21.0, day.bezel_dark);
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_rotate(cr, bar_deg * M_PI / 180.0);
    const art::Rect bar{-6.5, -24, 13, 48};
    art::rounded_rect_path(cr, bar, 5);
    cairo_pattern_t* shade = cairo_pattern_create_linear(bar.x, 0, bar.right(), 0);
    art::add_stop(shade, 0, day.metal_dark);
    cairo_pattern_add_color_stop_rgb(shade, 0.4, 0.30, 0.30, 0.32);
    art::add_stop(shade, 1, day.knob);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    // The white index along the bar, pointed at both ends.
    cairo_move_to(cr, 0, -21);
    cairo_line_to(cr, 2.2, -16);
    cairo_line_to(cr, 1.2, -16);
    cairo_line_to(cr, 1.2, 16);
    cairo_line_to(cr, 2.2, 16);
    cairo_line_to(cr, 0, 21);
    cairo_line_to(cr, -2.2, 16);
    cairo_line_to(cr, -1.2, 16);
    cairo_line_to(cr, -1.2, -16);
    cairo_line_to(cr, -2.2, -16);
    cairo_close_path(cr);
    art::set_colour(cr, day.marking);
    cairo_fill(cr);
    cairo_restore(cr);
}
void draw_crossfeed_knob_across(Canvas& canvas) { draw_crossfeed_knob(canvas, 90); }
void draw_crossfeed_knob_upright(Canvas& canvas) { draw_crossfeed_knob(canvas, 0); }

// CLOSED: the guard lifted and the lever down; OPEN: the guard down over
// the lever.
void draw_engine_valve_closed(Canvas& canvas) {
    art::guarded_switch(canvas, day, canvas.bounds(), art::LeverPosition::down, true);
}
void draw_engine_valve_open(Canvas& canvas) {
    art::guarded_switch(canvas, day, canvas.bounds(), art::LeverPosition::up, false);
}

}  // namespace

ZANTH_ART_MODULE("zanth_fuel",
    {bitmap_background, background_size.width, background_size.height, 8, draw_background,
     "panel face: three sections with quantity dials marked 0 to 4, test buttons, placards, and the fuel lines "
     "to the engine valves and the crossfeed manifold"},
    {bitmap_quantity_needle, quantity_needle.size.width, quantity_needle.size.height, 8, draw_quantity_needle,
     "white needle with a counterweight behind the pivot", {.colour = day.dial_face}},
    {bitmap_pump_switch, pump_switch_size.width, pump_switch_size.height, 8, draw_pump_switch_off,
     "toggle lever down (OFF)", {.colour = day.panel}},
    {bitmap_pump_switch + second_image, pump_switch_size.width, pump_switch_size.height, 8, draw_pump_switch_on,
     "toggle lever up (ON)", {.colour = day.panel}},
    {bitmap_low_pressure_light, light_size.width, light_size.height, 8, draw_low_pressure_lit,
     "low-pressure light, lit red", {.colour = day.panel}},
    {bitmap_low_pressure_light + second_image, light_size.width, light_size.height, 8, draw_low_pressure_dark,
     "low-pressure light, dark", {.colour = day.panel}},
    {bitmap_crossfeed_knob, crossfeed_knob_size.width, crossfeed_knob_size.height, 8, draw_crossfeed_knob_across,
     "crossfeed valve knob, bar across (closed)", {.colour = day.panel}},
    {bitmap_crossfeed_knob + second_image, crossfeed_knob_size.width, crossfeed_knob_size.height, 8,
     draw_crossfeed_knob_upright, "crossfeed valve knob, bar upright (open)", {.colour = day.panel}},
    {bitmap_valve_in_transit_light, light_size.width, light_size.height, 8, draw_valve_in_transit_dark,
     "valve-in-transit light, dark", {.colour = day.panel}},
    {bitmap_valve_in_transit_light + second_image, light_size.width, light_size.height, 8,
     draw_valve_in_transit_lit, "valve-in-transit light, lit blue", {.colour = day.panel}},
    {bitmap_engine_valve_switch, engine_valve_switch_size.width, engine_valve_switch_size.height, 8,
     draw_engine_valve_closed, "guarded engine fuel valve switch at CLOSED: guard lifted, lever down", {.colour = day.panel}},
    {bitmap_engine_valve_switch + second_image, engine_valve_switch_size.width, engine_valve_switch_size.height, 8,
     draw_engine_valve_open, "guarded engine fuel valve switch at OPEN: guard down", {.colour = day.panel}});
