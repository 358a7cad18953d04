// Anti-ice panel artwork: two plates of panel paint, the wing and engine
// anti-ice plate on the left and the pitot-static plate at the upper right,
// with every light painted unlit where its icon sits, the amber TEMP lights
// and the placards; exact black below the pitot plate, where the markers
// are. The levers (up OFF, down ON), the lights' images (black, then lit)
// and the amber marker, each on exact black, which the icons' flags make
// transparent.
#include <string_view>
#include <vector>

#include "generator.h"
#include "ice.h"
#include "instruments.h"

namespace {

using namespace zanth::ice;
using art::LampColour;
using art::LeverPosition;

const art::Theme& day = art::theme(art::Lighting::day);

// Every light fills its 36 x 36 image: the painted unlit light and the lit
// image lie on the same circle, so that the lit one covers the other.
constexpr art::Point light_centre{light_size.width / 2.0, light_size.height / 2.0};
constexpr double light_radius = 17.0;

// The amber TEMP lights, painted under the two ON lights.
constexpr double temp_light_drop = 58.0;

constexpr double label_size = 8.0;
constexpr double title_size = 11.0;

art::Point centre_of(zanth::Point at, zanth::Size size) { return {at.x + size.width / 2.0, at.y + size.height / 2.0}; }
art::Point light_centre_at(zanth::Point at) { return {at.x + light_centre.x, at.y + light_centre.y}; }

// ---- Lights -----------------------------------------------------------------

// A light with a legend on its glass (the pitot ON lights, the TEMP lights).
// Lit, it is the lens and legend alone: the bezel round it is the
// background's, dimmed with it at night.
void lettered_lamp(art::Canvas& canvas, art::Point centre, LampColour colour, bool lit, std::string_view legend) {
    if (lit)
        art::lamp_lens(canvas, centre, light_radius, colour, lit);
    else
        art::lamp(canvas, centre, light_radius, colour, lit);
    if (legend.empty()) return;
    const art::LampShades shades = art::lamp_shades(colour, lit);
    const art::Rgb ink = lit ? art::mix(shades.glass, art::Rgb{8, 8, 8}, 0.55) : shades.legend;
    art::Font font{art::Face::narrow_bold, legend.size() > 2 ? 9.0 : 11.0};
    art::text_centred(canvas, font, ink, centre, legend);
}

void draw_black(art::Canvas&) {}

void draw_anti_ice_light_lit(art::Canvas& canvas) { lettered_lamp(canvas, light_centre, LampColour::green, true, ""); }
void draw_pitot_light_lit(art::Canvas& canvas) { lettered_lamp(canvas, light_centre, LampColour::green, true, "ON"); }

// The marker: a lit amber plate, the same for every engine.
void draw_marker(art::Canvas& canvas) {
    art::annunciator(canvas, canvas.bounds().inset(1), {"LOW", "OIL"}, LampColour::amber, true);
}

// ---- Levers -----------------------------------------------------------------

constexpr art::Rect lever_box{0, 0, lever_size.width, lever_size.height};

void draw_lever_up(art::Canvas& canvas) { art::toggle_lever(canvas, day, lever_box, LeverPosition::up); }
void draw_lever_down(art::Canvas& canvas) { art::toggle_lever(canvas, day, lever_box, LeverPosition::down); }

// ---- Background -------------------------------------------------------------

void label(art::Canvas& canvas, art::Point centre, std::string_view text, double size = label_size) {
    art::placard_text(canvas, day, centre, size, text);
}

// OFF beside the lever's upper end, ON beside its lower end, and the
// switch's name under it.
void switch_placard(art::Canvas& canvas, zanth::Point at, std::string_view name) {
    const double side = at.x + lever_size.width + 7.5;
    label(canvas, {side, at.y + 6.0}, "OFF", 6.5);
    label(canvas, {side, at.y + lever_size.height - 6.0}, "ON", 6.5);
    label(canvas, {at.x + lever_size.width / 2.0, at.y + lever_size.height + 7.0}, name);
}

// An engraved line across a plate.
void divider(art::Canvas& canvas, double x, double y, double w) {
    art::fill_rect(canvas, {x, y, w, 1}, day.panel_edge_dark);
    art::fill_rect(canvas, {x, y + 1, w, 1}, day.panel_edge_light);
}

void plate_screws(art::Canvas& canvas, art::Rect plate) {
    constexpr double inset = 7.5, radius = 3.0;
    for (art::Point p : {art::Point{plate.x + inset, plate.y + inset}, art::Point{plate.right() - inset, plate.y + inset},
                         art::Point{plate.x + inset, plate.bottom() - inset},
                         art::Point{plate.right() - inset, plate.bottom() - inset}})
        art::screw(canvas, day, p, radius);
}

constexpr art::Rect anti_ice_plate{0, 0, double(pitot_section_left), double(background_size.height)};
constexpr art::Rect pitot_plate{double(pitot_section_left), 0, double(background_size.width - pitot_section_left),
                                double(pitot_section_bottom)};

void draw_anti_ice_plate(art::Canvas& canvas) {
    art::panel(canvas, day, anti_ice_plate, 2);
    plate_screws(canvas, anti_ice_plate);

    // Wing anti-ice: the title between the two levers.
    const double wing_middle = (centre_of(wing_switch_left_at, lever_size).x +
                                centre_of(wing_switch_right_at, lever_size).x) / 2.0;
    art::text_lines_centred(canvas, {art::Face::narrow_bold, title_size}, day.placard, {wing_middle, 40.0}, 13.0,
                            {"WING", "ANTI-ICE"});
    switch_placard(canvas, wing_switch_left_at, "LEFT");
    switch_placard(canvas, wing_switch_right_at, "RIGHT");
    art::lamp(canvas, light_centre_at(wing_light_left_at), light_radius, LampColour::green, false);
    art::lamp(canvas, light_centre_at(wing_light_right_at), light_radius, LampColour::green, false);

    divider(canvas, anti_ice_plate.x + 14, 128, anti_ice_plate.w - 28);

    // Engine anti-ice: the title over engine 2's light, the engines laid
    // out as they sit on the aircraft.
    art::text_lines_centred(canvas, {art::Face::narrow_bold, title_size}, day.placard,
                            {light_centre_at(engine_light_at[1]).x, 160.0}, 13.0, {"ENGINE", "ANTI-ICE"});
    const std::string_view engine_names[engine_count] = {"ENG 1", "ENG 2", "ENG 3"};
    for (int engine = 0; engine < engine_count; ++engine) {
        switch_placard(canvas, engine_switch_at[engine], engine_names[engine]);
        art::lamp(canvas, light_centre_at(engine_light_at[engine]), light_radius, LampColour::green, false);
    }
}

void draw_pitot_plate(art::Canvas& canvas) {
    art::panel(canvas, day, pitot_plate, 2);
    plate_screws(canvas, pitot_plate);

    const double middle = (centre_of(pitot_heat_switch_a_at, lever_size).x +
                           centre_of(pitot_heat_switch_b_at, lever_size).x) / 2.0;
    art::text_lines_centred(canvas, {art::Face::narrow_bold, title_size}, day.placard, {middle, 17.0}, 13.0,
                            {"PITOT STATIC", "HEAT"});
    switch_placard(canvas, pitot_heat_switch_a_at, "A");
    switch_placard(canvas, pitot_heat_switch_b_at, "B");

    // Each system's ON light, and its TEMP light under it, never lit.
    for (zanth::Point at : {pitot_heat_light_a_at, pitot_heat_light_b_at}) {
        const art::Point on = light_centre_at(at);
        lettered_lamp(canvas, on, LampColour::green, false, "ON");
        lettered_lamp(canvas, {on.x, on.y + temp_light_drop}, LampColour::amber, false, "TEMP");
    }

    // Each engine's number over the black where its marker shows.
    const std::string_view engine_names[engine_count] = {"ENG 1", "ENG 2", "ENG 3"};
    for (int engine = 0; engine < engine_count; ++engine)
        label(canvas, {centre_of(marker_at[engine], marker_size).x, pitot_plate.bottom() - 12.0},
              engine_names[engine]);
}

void draw_background(art::Canvas& canvas) {
    draw_anti_ice_plate(canvas);
    draw_pitot_plate(canvas);
}

}  // namespace

ZANTH_ART_MODULE("zanth_ice",
    {bitmap_background, background_size.width, background_size.height, 8, draw_background,
     "panel face: wing and engine anti-ice plate (left), pitot static plate (upper right) with unlit green lights, "
     "amber TEMP lights and placards; black below the pitot plate"},
    {bitmap_lever, lever_size.width, lever_size.height, 8, draw_lever_up, "toggle lever up (OFF)",
     {bitmap_background, wing_switch_left_at.x, wing_switch_left_at.y, day.panel}},
    {bitmap_lever + second_image, lever_size.width, lever_size.height, 8, draw_lever_down,
     "toggle lever down (ON)", {bitmap_background, wing_switch_left_at.x, wing_switch_left_at.y, day.panel}},
    {bitmap_anti_ice_light, light_size.width, light_size.height, 8, draw_black,
     "solid black: the unlit light painted on the background shows through", {.colour = day.panel}},
    {bitmap_anti_ice_light + second_image, light_size.width, light_size.height, 8, draw_anti_ice_light_lit,
     "lit green lens, on black: the bezel round it is the background's",
     {bitmap_background, wing_light_left_at.x, wing_light_left_at.y, day.panel}},
    {bitmap_pitot_light, light_size.width, light_size.height, 8, draw_black,
     "solid black: the unlit ON light painted on the background shows through", {.colour = day.panel}},
    {bitmap_pitot_light + second_image, light_size.width, light_size.height, 8, draw_pitot_light_lit,
     "lit green lens lettered ON, on black: the bezel round it is the background's",
     {bitmap_background, pitot_heat_light_a_at.x, pitot_heat_light_a_at.y, day.panel}},
    {bitmap_marker, marker_size.width, marker_size.height, 8, draw_marker,
     "lit amber LOW OIL marker on black"});
