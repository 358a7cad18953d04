// Landing gear and flaps panel: a total air temperature dial and two flap
// dials, every needle twice (by day and lit); the gear indicator lights, the
// blinking configuration warning light, the LE flaps light, a low oil
// pressure light per engine and the gear lever.
// Reads TAT 0x15E, flaps 0x14A, the lever 0x14B, gear 0x14D, airspeed 0x3D,
// the warning inhibit 0x3C, vertical speed 0x41, 0x145, engine 2's reverser
// source 0xA3, the clock 0x01 and oil pressure 0x94, 0xB7 and 0xDA.
// Sends 0x10220 (gear up) and 0x1021F (gear down), value 0, from the ends of
// the lever slot. Binds "Light", registers no named variable.
#include "gear.h"

#include <cmath>

#include "gauge_frame.h"

namespace zanth {

namespace gear {

namespace {

// ---- Callbacks -------------------------------------------------------------

// Held between the -70 and 50 marks, the first and last table values.
f64 ZANTH_CALL tat_needle_value(ModuleVar* var) { return limit(var->value, tat_lowest, tat_highest); }

f64 ZANTH_CALL flaps_needle_value(ModuleVar* var) { return limit(var->value, flaps_lowest, flaps_highest); }

// The lever's ends only ask the simulator: the lever picture follows token
// 0x14B once the simulator has moved it.
u32 ZANTH_CALL gear_up(u32, u32) {
    host::send_key_event(event_gear_up, 0);
    return 0;
}

u32 ZANTH_CALL gear_down(u32, u32) {
    host::send_key_event(event_gear_down, 0);
    return 0;
}

// ---- The lights' rules -----------------------------------------------------

// Each gear indicator light and the gear positions it shows at; past 16383
// the gear reads as down.
struct GearLight {
    Icon& light;
    bool (*shown_at)(f64 gear);
};

bool in_transit(f64 g) { return strictly_between(0.0, g, gear_down_position); }
bool red_in_transit(f64 g) { return strictly_between(gear_red_above, g, gear_down_position); }

constexpr GearLight gear_lights[] = {
    {doors_light, in_transit},
    {left_gear_red_light, red_in_transit},
    {nose_gear_red_light, red_in_transit},
    {right_gear_red_light, red_in_transit},
    {nose_gear_green_light, [](f64 g) { return above(g, nose_green_above); }},
    {left_gear_green_light, [](f64 g) { return above(g, left_green_above); }},
    {tail_light, [](f64 g) { return above(g, tail_above); }},
    {right_gear_green_light, [](f64 g) { return at_least(g, gear_down_position); }},
};

// What the warning conditions look at, as this update refreshed it; the
// values are the simulator's, unscaled.
struct Configuration {
    f64 gear, flaps, airspeed, inhibit, vertical_speed, p, reverser;
};

using Condition = bool (*)(const Configuration&);

// The flap marks the conditions name.
constexpr f64 flaps_15_mark = flaps_calibration[5].value;
constexpr f64 flaps_25_mark = flaps_calibration[6].value;

// Conditions 1 to 5 hold only while the inhibit flag is exactly 0.
constexpr Condition warning_conditions[] = {
    /* 1 */ [](const Configuration& c) { return c.inhibit == 0.0 && above(c.gear, 0.0) && at_least(c.airspeed, 270.0); },
    /* 2 */ [](const Configuration& c) { return c.inhibit == 0.0 && above(c.flaps, 0.0) && at_least(c.airspeed, 230.0); },
    /* 3 */
    [](const Configuration& c) {
        return c.inhibit == 0.0 && below(c.flaps, flaps_15_mark) && at_most(c.airspeed, 160.0) &&
               below(c.vertical_speed, -200.0);
    },
    /* 4 */ [](const Configuration& c) { return c.inhibit == 0.0 && below(c.airspeed, 135.0) && c.gear == 0.0; },
    /* 5 */ [](const Configuration& c) { return c.inhibit == 0.0 && above(c.flaps, 10240.0) && c.gear == 0.0; },
    /* 6 */ [](const Configuration& c) { return above(c.flaps, flaps_25_mark) && above(c.reverser, 13107.0); },
    /* 7 */ [](const Configuration& c) { return above(c.p, 4900.0) && above(c.reverser, 3276.0); },
};

bool warning_exists(const Configuration& now) {
    for (Condition condition : warning_conditions)
        if (condition(now)) return true;
    return false;
}

// Lit for the first half of every period of the clock. The phase comes from
// rounding down, not from a truncation to an integer, so that it holds below
// zero and beyond any integer's range. A clock that is not finite has no phase: the
// warning then shows steadily rather than not at all.
bool blink_lit(f64 clock) {
    if (!std::isfinite(clock)) return true;
    const f64 q = clock / blink_period;
    return below(q - round_down(q), blink_lit_fraction);
}

struct OilLight {
    ModuleVar& pressure;
    Icon& light;
};

constexpr OilLight oil_lights[] = {
    {oil_pressure_engine1, low_oil_light_engine1},
    {oil_pressure_engine2, low_oil_light_engine2},
    {oil_pressure_engine3, low_oil_light_engine3},
};

// ---- Routines --------------------------------------------------------------

// Shown by day: the three needles. By night: the lit overlay and the three
// lit needles. The lights and the lever look the same in both.
constexpr auto& normal_set = group<tat_needle, lower_flaps_needle, upper_flaps_needle>;
constexpr auto& lit_set = group<lit_overlay, tat_needle_lit, lower_flaps_needle_lit, upper_flaps_needle_lit>;

void show_gear_lights() {
    host::refresh_module_variable(&gear_position);
    for (const GearLight& row : gear_lights) set_hidden(row.light.header, !row.shown_at(gear_position.value));
}

void show_warning() {
    host::refresh_module_variable(&flap_position);
    host::refresh_module_variable(&airspeed);
    host::refresh_module_variable(&warning_inhibit);
    host::refresh_module_variable(&vertical_speed);
    host::refresh_module_variable(&warning_p);
    host::refresh_module_variable(&engine2_reverser);
    host::refresh_module_variable(&blink_clock);
    const Configuration now = {.gear = gear_position.value,
                               .flaps = flap_position.value,
                               .airspeed = airspeed.value,
                               .inhibit = warning_inhibit.value,
                               .vertical_speed = vertical_speed.value,
                               .p = warning_p.value,
                               .reverser = engine2_reverser.value};
    set_hidden(warning_light.header, !(warning_exists(now) && blink_lit(blink_clock.value)));
}

void show_low_oil_lights() {
    for (const OilLight& row : oil_lights) {
        host::refresh_module_variable(&row.pressure);
        set_hidden(row.light.header, !below(row.pressure.value, low_oil_below));
    }
}

// Uses the flap position the warning refreshed.
void show_le_flaps_light() { set_hidden(le_flaps_light.header, !above(flap_position.value, le_flaps_above)); }

void ZANTH_CALL gear_install(u32 resource) {
    host::install_element_list(root_element, resource);
    install_mouse_list(mouse_list);
    host::bind_module_variable(&gear_position);
    host::bind_module_variable(&flap_position);
    host::bind_module_variable(&airspeed);
    host::bind_module_variable(&warning_inhibit);
    host::bind_module_variable(&vertical_speed);
    host::bind_module_variable(&warning_p);
    host::bind_module_variable(&engine2_reverser);
    host::bind_module_variable(&blink_clock);
    host::bind_module_variable(&oil_pressure_engine1);
    host::bind_module_variable(&oil_pressure_engine2);
    host::bind_module_variable(&oil_pressure_engine3);
}

void ZANTH_CALL gear_initialize() {
    host::initialize_element_list(root_element);
    host::bind_named_variable(&panel_lighting, light_name);
}

void ZANTH_CALL gear_update() {
    host::update_element_list(root_element);
    show_gear_lights();
    show_warning();
    show_low_oil_lights();
    show_le_flaps_light();
    show_lit_set(reader_shows_lit(panel_lighting), normal_set, lit_set);
}

void ZANTH_CALL gear_kill() {
    kill_mouse_list(mouse_list);
    host::kill_element_list(root_element);
}

// ---- Rows, as the element table gives them -----------------------------------

// W, the gauge's only failure list: every light and the lever.
constinit const FailureRecord failures[] = {
    {.key = 2, .action = 0},
    end_of_failures,
};

// A light shows its one image whenever it is not hidden.
constexpr IconRow light_row(const Light& light, u32 flags) {
    return {.images = 1, .bitmap = light.bitmap, .at = position_of(light), .flags = flags, .failures = failures};
}

// Image 0 the lever up, image 1 down: the simulator's lever value is the index.
constexpr IconRow gear_lever_row = {.images = 2,
                                    .bitmap = bitmap_lever_up,
                                    .at = lever_position,
                                    .flags = 0x3,
                                    .failures = failures,
                                    .token = token_lever};

constexpr NeedleRow tat_row = {.shape = tat_needle_shape,
                               .at = tat_position,
                               .flags = 0x3,
                               .token = token_tat,
                               .callback = tat_needle_value,
                               .max_turn = tat_max_turn,
                               .table = tat_calibration};

constexpr NeedleRow flaps_row(Point at, s32 max_turn, Graduations table) {
    return {.shape = flaps_needle_shape,
            .at = at,
            .flags = 0x3,
            .token = token_flap_position,
            .callback = flaps_needle_value,
            .max_turn = max_turn,
            .table = table};
}

// The two flap needles differ only in place and speed: the lower one follows
// a change twice as fast.
constexpr NeedleRow lower_flaps_row =
    flaps_row(lower_flaps_position, lower_flaps_max_turn, graduations_of_dial<flaps_calibration, lower_dial>);
constexpr NeedleRow upper_flaps_row =
    flaps_row(upper_flaps_position, upper_flaps_max_turn, graduations_of_dial<flaps_calibration, upper_dial>);

}  // namespace

// ---- The element tree: one chain, in the order of the element table ---------

constinit StaticImage background = background_image(0x0, children<gear_lever>);
constinit Icon gear_lever = icon(gear_lever_row, children<warning_light>);
constinit Icon warning_light = icon(light_row(warning_lamp, 0x7), children<le_flaps_light>);
constinit Icon le_flaps_light = icon(light_row(le_flaps_legend, 0x6), children<low_oil_light_engine3>);
constinit Icon low_oil_light_engine3 = icon(light_row(low_oil_lamp[2], 0x7), children<low_oil_light_engine2>);
constinit Icon low_oil_light_engine2 = icon(light_row(low_oil_lamp[1], 0x7), children<low_oil_light_engine1>);
constinit Icon low_oil_light_engine1 = icon(light_row(low_oil_lamp[0], 0x7), children<tail_light>);
constinit Icon tail_light = icon(light_row(tail_legend, 0x6), children<right_gear_green_light>);
constinit Icon right_gear_green_light = icon(light_row(right_gear_green_legend, 0x6), children<nose_gear_green_light>);
constinit Icon nose_gear_green_light = icon(light_row(nose_gear_green_legend, 0x6), children<left_gear_green_light>);
constinit Icon left_gear_green_light = icon(light_row(left_gear_green_legend, 0x6), children<right_gear_red_light>);
constinit Icon right_gear_red_light = icon(light_row(right_gear_red_legend, 0x6), children<nose_gear_red_light>);
constinit Icon nose_gear_red_light = icon(light_row(nose_gear_red_legend, 0x6), children<left_gear_red_light>);
constinit Icon left_gear_red_light = icon(light_row(left_gear_red_legend, 0x6), children<doors_light>);
constinit Icon doors_light = icon(light_row(doors_legend, 0x6), children<tat_needle>);

// The normal set.
constinit Needle tat_needle = element<tat_row>(children<lower_flaps_needle>);
constinit Needle lower_flaps_needle = element<lower_flaps_row>(children<upper_flaps_needle>);
constinit Needle upper_flaps_needle = element<upper_flaps_row>(children<lit_overlay>);

// The lit set: the lit dial faces, then a lit copy of every needle above, in
// the same order and with the same callbacks.
constinit StaticImage lit_overlay = lit_overlay_image(lit_overlay_position, children<tat_needle_lit>);
constinit Needle tat_needle_lit = lit_copy<tat_row>(children<lower_flaps_needle_lit>);
constinit Needle lower_flaps_needle_lit = lit_copy<lower_flaps_row>(children<upper_flaps_needle_lit>);
constinit Needle upper_flaps_needle_lit = lit_copy<upper_flaps_row>();

// The two ends of the lever slot; nothing covers the warning light, whose
// PUSH TO RESET is only its legend.
constinit MouseRect mouse_list[5] = {
    mouse_parent(),
    area({.box = gear_up_box, .function = gear_up}),
    area({.box = gear_down_box, .function = gear_down}),
    mouse_end_of_parent,
    mouse_end_of_list,
};

// ---- Module variables --------------------------------------------------------

constinit ModuleVar gear_position = {.token = token_gear_position};
constinit ModuleVar flap_position = {.token = token_flap_position};
constinit ModuleVar airspeed = {.token = token_airspeed};
constinit ModuleVar warning_inhibit = {.token = token_warning_inhibit};
constinit ModuleVar vertical_speed = {.token = token_vertical_speed};
constinit ModuleVar warning_p = {.token = token_warning_p};
constinit ModuleVar engine2_reverser = {.token = token_engine2_reverser};
constinit ModuleVar blink_clock = {.token = token_blink_clock};
constinit ModuleVar oil_pressure_engine1 = {.token = token_oil_pressure[0]};
constinit ModuleVar oil_pressure_engine2 = {.token = token_oil_pressure[1]};
constinit ModuleVar oil_pressure_engine3 = {.token = token_oil_pressure[2]};
constinit ModuleVar panel_lighting = {.token = 0};

}  // namespace gear

using namespace gear;

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_gear", 108, {
    .install = gear_install,
    .initialize = gear_initialize,
    .update = gear_update,
    .kill = gear_kill,
});

}  // namespace zanth
