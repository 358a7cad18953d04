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
#include <utility>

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

// Three lines of legends in the 22 rows above the levers' tops: the group,
// the switch, and the lever's on end. One small size throughout, in the
// wide bold face, whose capitals stay distinct at five pixels high; each
// line on whole rows, two rows clear of the next.
constexpr art::Font legend_font{art::Face::sans_bold, 7};
constexpr double group_baseline = 6;
constexpr double switch_baseline = 13;
constexpr double position_baseline = 20;
constexpr double word_gap = 3;  // between the words of a two-word legend
// RUNWAY TURNOFF leans toward the open space over the OVR button, away
// from TAXI, so that the three words do not read as one legend.
constexpr double turnoff_lean = 5;
// FLASH and STEADY each lean a little off their levers, apart, so that the
// two names read as two.
constexpr double navigation_spread = 1.5;

double centre_x(zanth::Box box) { return box.x + box.width / 2.0; }
double middle_of(zanth::Box left, zanth::Box right) { return (left.x + right.x + right.width) / 2.0; }

double width_of(art::Canvas& canvas, std::string_view text) {
    return art::text_extents(canvas, legend_font, text).width;
}

// A legend whose ink is centred at x on its line's baseline, kept a pixel
// inside the overlay's ends.
void legend(art::Canvas& canvas, double x, double baseline, std::string_view text) {
    const art::TextExtents e = art::text_extents(canvas, legend_font, text);
    const double left = std::clamp(x - e.width / 2, 1.0, canvas.width() - 1.0 - e.width);
    art::text_at(canvas, legend_font, lit.placard, {left - e.x_bearing, baseline}, text);
}

// Two words as two legends, word_gap apart, the pair centred at x.
void two_word_legend(art::Canvas& canvas, double x, double baseline, std::string_view first,
                     std::string_view second) {
    const double a = width_of(canvas, first), b = width_of(canvas, second);
    const double left = x - (a + word_gap + b) / 2;
    legend(canvas, left + a / 2, baseline, first);
    legend(canvas, left + a + word_gap + b / 2, baseline, second);
}

// The panel-light knob turns clockwise from off to on; the arrow's ends lie
// at the pointer's two positions, clear under the PANEL legend.
constexpr double knob_arc_radius = 17;

void draw_lit_overlay(art::Canvas& canvas) {
    const art::Point knob{panel_light_knob_at.x + knob_centre.x, panel_light_knob_at.y + knob_centre.y};
    legend(canvas, knob.x, group_baseline, "PANEL");
    art::arc_arrow(canvas, knob, knob_arc_radius, knob_off_deg, knob_on_deg, 1.3, 5, lit.placard);

    // LANDING over OUTBOARD and INBOARD; each pair's ON between its levers.
    const double outboard = landing_switches_box.x + landing_switches_box.width / 4.0;
    const double inboard = landing_switches_box.x + landing_switches_box.width * 3 / 4.0;
    legend(canvas, centre_x(landing_switches_box), group_baseline, "LANDING");
    for (auto [x, name] : {std::pair{outboard, "OUTBOARD"}, {inboard, "INBOARD"}}) {
        legend(canvas, x, switch_baseline, name);
        legend(canvas, x, position_baseline, "ON");
    }

    legend(canvas, centre_x(taxi_box), group_baseline, "TAXI");
    legend(canvas, centre_x(taxi_box), position_baseline, "ON");

    two_word_legend(canvas, middle_of(turnoff_left_box, turnoff_right_box) + turnoff_lean, group_baseline, "RUNWAY",
                    "TURNOFF");
    for (auto [box, name] : {std::pair{turnoff_left_box, "L"}, {turnoff_right_box, "R"}}) {
        legend(canvas, centre_x(box), switch_baseline, name);
        legend(canvas, centre_x(box), position_baseline, "ON");
    }

    legend(canvas, middle_of(navigation_flash_box, navigation_steady_box), group_baseline, "NAVIGATION");
    legend(canvas, centre_x(navigation_flash_box) - navigation_spread, switch_baseline, "FLASH");
    legend(canvas, centre_x(navigation_flash_box), position_baseline, "RED");
    legend(canvas, centre_x(navigation_steady_box) + navigation_spread, switch_baseline, "STEADY");
    legend(canvas, centre_x(navigation_steady_box), position_baseline, "ON");

    // BEACON sits at the panel's right end; legend() keeps it inside.
    legend(canvas, centre_x(beacon_box), group_baseline, "BEACON");
    legend(canvas, centre_x(beacon_box), position_baseline, "ON");
}

}  // namespace

ZANTH_ART_MODULE("zanth_overhead",
    {bitmap_background, background_size.width, background_size.height, 8, draw_background,
     "black, except the blue OVR push button"},
    {bitmap_lit_overlay, lit_overlay_size.width, lit_overlay_size.height, 8, draw_lit_overlay,
     "lit legends in orange on black"},
    {bitmap_panel_light_knob, knob_size.width, knob_size.height, 8, draw_knob_off, "panel-light knob, off", {bitmap_background, panel_light_knob_at.x, panel_light_knob_at.y, day.panel}},
    {bitmap_panel_light_knob + second_image, knob_size.width, knob_size.height, 8, draw_knob_on,
     "panel-light knob, on", {bitmap_background, panel_light_knob_at.x, panel_light_knob_at.y, day.panel}},
    {bitmap_landing_switches, landing_switches_size.width, landing_switches_size.height, 8, draw_landing_first,
     "the four landing-light levers, first position (down, off)", {bitmap_background, landing_switches_at.x, landing_switches_at.y, day.panel}},
    {bitmap_landing_switches + second_image, landing_switches_size.width, landing_switches_size.height, 8,
     draw_landing_second, "the four landing-light levers, second position (up, on)", {bitmap_background, landing_switches_at.x, landing_switches_at.y, day.panel}},
    {bitmap_single_switch, single_switch_first_size.width, single_switch_first_size.height, 8, draw_single_first,
     "one toggle lever, first position (down, off)", {.colour = day.panel}},
    {bitmap_single_switch + second_image, single_switch_second_size.width, single_switch_second_size.height, 8,
     draw_single_second, "one toggle lever, second position (up, on)", {.colour = day.panel}});
