// Overhead panel artwork: the black strip with its blue OVR button, the
// switch levers and the panel-light knob in both positions, and the lit
// legends overlay in orange on exact black.
//
// Black is exact black, transparent, everywhere but on the parts: the strip
// shows the panel behind it, and the overlay's legends fall around the
// switches and the button without covering them.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "generator.h"
#include "instruments.h"
#include "overhead.h"

namespace {

using namespace zanth::overhead;
using art::LeverPosition;

const art::Theme& day = art::theme(art::Lighting::day);
const art::Theme& lit = art::theme(art::Lighting::lit);

constexpr art::Rgb ovr_blue{36, 92, 200};

// A lever in each switch picture: the nut at the same place in both images,
// so that the lever pivots rather than jumps. The first position (off) is
// down, the second (on) up toward its ON legend.
constexpr art::Rect lever_box{3, 0, 14, 25};
constexpr LeverPosition first_position = LeverPosition::down;
constexpr LeverPosition second_position = LeverPosition::up;

// The four landing-light levers: two outboard, two inboard, one per 27 pixels.
constexpr double landing_slot = landing_switches_size.width / 4.0;
art::Rect landing_lever(int lever) {
    return {lever * landing_slot + (landing_slot - lever_box.w) / 2, (landing_switches_size.height - lever_box.h) / 2,
            lever_box.w, lever_box.h};
}

// The panel-light knob: its centre in the knob picture, and its pointer at
// the two ends of the overlay's arc arrow.
constexpr art::Point knob_centre{knob_size.width / 2.0, knob_size.height / 2.0};
constexpr double knob_radius = 11.5;
constexpr double knob_off_deg = -55;
constexpr double knob_on_deg = 55;
constexpr double knob_arc_radius = 17.5;

art::Rect box_of(zanth::Box b) { return {double(b.x), double(b.y), double(b.width), double(b.height)}; }

// ---- Background -----------------------------------------------------------

void draw_background(art::Canvas& canvas) {
    art::push_button(canvas, box_of(push_button_box), "OVR", ovr_blue, art::white);
}

// ---- Switches -------------------------------------------------------------

void draw_single(art::Canvas& canvas, LeverPosition position) { art::toggle_lever(canvas, day, lever_box, position); }
void draw_single_first(art::Canvas& canvas) { draw_single(canvas, first_position); }
void draw_single_second(art::Canvas& canvas) { draw_single(canvas, second_position); }

void draw_landing(art::Canvas& canvas, LeverPosition position) {
    for (int lever = 0; lever < 4; ++lever) art::toggle_lever(canvas, day, landing_lever(lever), position);
}
void draw_landing_first(art::Canvas& canvas) { draw_landing(canvas, first_position); }
void draw_landing_second(art::Canvas& canvas) { draw_landing(canvas, second_position); }

void draw_knob(art::Canvas& canvas, double pointer_deg) {
    art::fill_circle(canvas, knob_centre, knob_radius + 2.5, day.metal_dark);
    art::fill_circle(canvas, knob_centre, knob_radius + 1.5, day.bezel);
    art::rotary_knob(canvas, day, knob_centre, knob_radius, pointer_deg);
}
void draw_knob_off(art::Canvas& canvas) { draw_knob(canvas, knob_off_deg); }
void draw_knob_on(art::Canvas& canvas) { draw_knob(canvas, knob_on_deg); }

// ---- Lit legends ----------------------------------------------------------

// Three lines of legends above the switches: the group, the switch, and the
// lever's on end.
constexpr double group_line = 3.5;
constexpr double switch_line = 10.0;
constexpr double position_line = 16.0;
constexpr double legend_size = 7.5;
constexpr double group_size = 8.0;

double centre_x(zanth::Box box) { return box.x + box.width / 2.0; }

// A legend centred at x on its line, narrowed if it would be wider than
// `room` pixels, and kept inside the overlay.
void legend(art::Canvas& canvas, double x, double line, std::string_view text, double room,
            double size = legend_size) {
    art::Font font{art::Face::narrow_bold, size};
    double width = art::text_extents(canvas, font, text).width;
    if (width > room) {
        font.size *= room / width;
        width = room;
    }
    x = std::clamp(x, 1 + width / 2, canvas.width() - 1 - width / 2);
    art::text_centred(canvas, font, lit.placard, {x, line}, text);
}

// Group titles a little larger than the switches' names.
void group_legend(art::Canvas& canvas, double x, std::string_view text, double room) {
    legend(canvas, x, group_line, text, room, group_size);
}

void switch_legend(art::Canvas& canvas, zanth::Box box, std::string_view name, std::string_view on = "ON") {
    if (!name.empty()) legend(canvas, centre_x(box), switch_line, name, box.width + 4.0);
    legend(canvas, centre_x(box), position_line, on, box.width);
}

void arc_arrow(art::Canvas& canvas, art::Point centre, double radius, double from_deg, double to_deg) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    art::set_colour(cr, lit.placard);
    cairo_set_line_width(cr, 1.3);
    const double to_cairo = M_PI / 180.0;
    cairo_new_path(cr);  // text leaves a current point that the arc would join
    cairo_arc(cr, centre.x, centre.y, radius, (from_deg - 90) * to_cairo, (to_deg - 90) * to_cairo);
    cairo_stroke(cr);
    // The head points clockwise along the arc: brighter that way.
    const art::Point tip = art::on_dial(centre, radius, to_deg + 6);
    const art::Point outer = art::on_dial(centre, radius + 3, to_deg - 4);
    const art::Point inner = art::on_dial(centre, radius - 3, to_deg - 4);
    cairo_move_to(cr, tip.x, tip.y);
    cairo_line_to(cr, outer.x, outer.y);
    cairo_line_to(cr, inner.x, inner.y);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

void draw_lit_overlay(art::Canvas& canvas) {
    // PANEL with its arc arrow over the knob.
    const art::Point knob{panel_light_knob_at.x + knob_centre.x, panel_light_knob_at.y + knob_centre.y};
    group_legend(canvas, knob.x, "PANEL", knob_size.width);
    arc_arrow(canvas, knob, knob_arc_radius, knob_off_deg, knob_on_deg);

    // LANDING over OUTBOARD and INBOARD, each pair with its ON.
    const zanth::Box outboard = {landing_switches_box.x, landing_switches_box.y, landing_switches_box.width / 2,
                                 landing_switches_box.height};
    const zanth::Box inboard = {outboard.x + outboard.width, outboard.y, outboard.width, outboard.height};
    group_legend(canvas, centre_x(landing_switches_box), "LANDING", landing_switches_box.width);
    switch_legend(canvas, outboard, "OUTBOARD");
    switch_legend(canvas, inboard, "INBOARD");

    group_legend(canvas, centre_x(taxi_box), "TAXI", taxi_box.width + 8.0);
    switch_legend(canvas, taxi_box, "");

    // RUNWAY TURNOFF may reach over the gaps toward TAXI and the OVR button.
    group_legend(canvas, (turnoff_left_box.x + turnoff_right_box.x + turnoff_right_box.width) / 2.0,
                 "RUNWAY TURNOFF", push_button_box.x - (taxi_box.x + taxi_box.width) - 8.0);
    switch_legend(canvas, turnoff_left_box, "L");
    switch_legend(canvas, turnoff_right_box, "R");

    group_legend(canvas, (navigation_flash_box.x + navigation_steady_box.x + navigation_steady_box.width) / 2.0,
                 "NAVIGATION", navigation_steady_box.x + navigation_steady_box.width - navigation_flash_box.x + 6.0);
    switch_legend(canvas, navigation_flash_box, "FLASH", "RED");
    switch_legend(canvas, navigation_steady_box, "STEADY");

    // BEACON sits at the panel's right edge; legend() keeps it inside.
    group_legend(canvas, centre_x(beacon_box), "BEACON", beacon_box.width + 10.0);
    switch_legend(canvas, beacon_box, "");
}

}  // namespace

ZANTH_ART_MODULE("zanth_overhead",
    {bitmap_background, background_size.width, background_size.height, 8, draw_background,
     "black, except the blue OVR push button"},
    {bitmap_lit_overlay, lit_overlay_size.width, lit_overlay_size.height, 8, draw_lit_overlay,
     "lit legends in orange on black"},
    {bitmap_panel_light_knob, knob_size.width, knob_size.height, 8, draw_knob_off, "panel-light knob, off"},
    {bitmap_panel_light_knob + second_image, knob_size.width, knob_size.height, 8, draw_knob_on,
     "panel-light knob, on"},
    {bitmap_landing_switches, landing_switches_size.width, landing_switches_size.height, 8, draw_landing_first,
     "the four landing-light levers, first position (down, off)"},
    {bitmap_landing_switches + second_image, landing_switches_size.width, landing_switches_size.height, 8,
     draw_landing_second, "the four landing-light levers, second position (up, on)"},
    {bitmap_single_switch, single_switch_first_size.width, single_switch_first_size.height, 8, draw_single_first,
     "one toggle lever, first position (down, off)"},
    {bitmap_single_switch + second_image, single_switch_second_size.width, single_switch_second_size.height, 8,
     draw_single_second, "one toggle lever, second position (up, on)"});
