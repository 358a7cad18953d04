// Radio altimeter: the radio altitude tape behind its window with a fixed
// index, the decision-height pointer beside it, the OFF flag, the power
// switch, and the decision-height readout with its SET / TEST knob and RESET.
// Reads tokens 0x49 (altitude, metres) and 0x02 (ground elevation, metres x
// 256); sends no key event. Binds "Decision.Height" (read and written through
// its storage; a word of its own when nobody registered it) and "Light" (its
// normal and lit sets); registers no named variable.
#include "rad_alt.h"

#include "gauge_frame.h"

namespace zanth {

namespace rad_alt {

// ---- Gauge state ------------------------------------------------------------

constinit u32 power_switch = power_off;

// The decision height while nobody registered "Decision.Height"; with the
// variable registered the gauge keeps no copy.
constinit u32 own_decision_height = decision_height_reset;

// ---- Module variables ---------------------------------------------------------

constinit ModuleVar ground_elevation = {.token = token_ground_elevation};
constinit ModuleVar decision_height = {.token = 0};
constinit ModuleVar panel_lighting = {.token = 0};

// ---- Element groups -------------------------------------------------------------

// What the lights switch; the OFF flag follows the power switch as well.
constexpr auto& normal_set = group<radio_altitude_tape, decision_height_pointer, altitude_index>;
constexpr auto& lit_set = group<radio_altitude_tape_lit, decision_height_pointer_lit, altitude_index_lit>;

namespace {

// ---- Callbacks -------------------------------------------------------------

bool powered() { return power_switch == power_on; }

// The decision height in whole feet: the registered storage, or the gauge's
// own word when nobody registered the name.
u32& decision_height_feet() {
    if (u32* storage = named_u32(decision_height)) return *storage;
    return own_decision_height;
}

// Height above the ground below, in feet, from the altitude in metres and
// the ground elevation as last refreshed.
f64 radio_altitude_feet(f64 altitude) {
    return subtract(altitude, ground_elevation.value / ground_elevation_scale) * feet_per_metre;
}

// The altitude is limited to the tape's range before the ground elevation
// is taken off; switched off, the tape stands at 5 feet.
f64 ZANTH_CALL radio_altitude(ModuleVar* altitude) {
    f64 a = limit(altitude->value, tape_lowest, tape_highest);
    if (powered()) a = radio_altitude_feet(a);
    if (below(a, tape_lowest)) return tape_lowest;
    if (above(a, tape_highest)) return tape_highest;
    if (!powered()) return tape_power_off;
    return a;
}

// The decision height less the radio altitude: 0 at the decision height,
// positive below it; the altitude is not limited here.
f64 ZANTH_CALL decision_height_pointer_value(ModuleVar* altitude) {
    if (!powered()) return 0.0;
    const f64 below = as_f64(decision_height_feet()) - radio_altitude_feet(altitude->value);
    return limit(below, -pointer_stop, pointer_stop);
}

// "%4d" of the decision height taken as signed, in the readout's four
// characters.
f64 ZANTH_CALL decision_height_text(f64) {
    const u32 feet = decision_height_feet();
    format_integer(decision_height_readout.text, decision_height_readout.char_count, static_cast<s32>(feet), 4);
    return as_f64(feet);
}

u32 ZANTH_CALL decision_height_down(u32, u32) {
    step_down(decision_height_feet(), decision_height_lowest);
    return 1;
}

u32 ZANTH_CALL decision_height_up(u32, u32) {
    step_up(decision_height_feet(), decision_height_highest);
    return 1;
}

u32 ZANTH_CALL decision_height_reset_click(u32, u32) {
    decision_height_feet() = decision_height_reset;
    return 0;
}

// ---- Routines --------------------------------------------------------------

void ZANTH_CALL rad_alt_install(u32 resource) {
    host::install_element_list(root_element, resource);
    host::bind_module_variable(&ground_elevation);
    install_mouse_list(mouse_list);
}

void ZANTH_CALL rad_alt_initialize() {
    host::initialize_element_list(root_element);
    host::bind_named_variable(&decision_height, decision_height_name);
    host::bind_named_variable(&panel_lighting, light_name);
}

void ZANTH_CALL rad_alt_update() {
    host::update_element_list(root_element);
    host::refresh_module_variable(&ground_elevation);
    const bool lit = reader_shows_lit(panel_lighting);
    show_lit_set(lit, normal_set, lit_set);
    show_in_active_set(lit, power_switch == power_off, off_flag.header, off_flag_lit.header);
}

void ZANTH_CALL rad_alt_kill() {
    kill_mouse_list(mouse_list);
    host::kill_element_list(root_element);
}

// ---- Rows, as the element table gives them -----------------------------------

constinit const FailureRecord tape_failures[] = {
    {.key = failure_key_tape, .action = 1},
    end_of_failures,
};

// Both strips move on y only, from the altitude token.
constexpr MovingImageRow tape_row = {
    .bitmap = bitmap_tape,
    .at = tape_at,
    .flags = 0x3,
    .failures = tape_failures,
    .y = {.token = token_altitude, .callback = radio_altitude, .start = tape_range_start, .end = tape_range_end},
};
constexpr MovingImageRow pointer_row = {
    .bitmap = bitmap_pointer,
    .at = pointer_at,
    .flags = 0x3,
    .y = {.token = token_altitude,
          .callback = decision_height_pointer_value,
          .start = pointer_range_start,
          .end = pointer_range_end},
};
constexpr IconRow altitude_index_row = {.images = 1, .bitmap = bitmap_altitude_index, .at = altitude_index_at, .flags = 0x3};
constexpr IconRow off_flag_row = {.images = 1, .bitmap = bitmap_off_flag, .at = off_flag_at, .flags = 0x3};

}  // namespace

// ---- Records: one chain, in the order of the element table ---------------------

constinit StaticImage background = background_image(0x1, children<radio_altitude_tape>);
constinit MovingImage radio_altitude_tape = element<tape_row>(children<decision_height_pointer>);
constinit MovingImage decision_height_pointer = element<pointer_row>(children<altitude_index>);
constinit Icon altitude_index = element<altitude_index_row>(children<off_flag>);
constinit Icon off_flag = element<off_flag_row>(children<radio_altitude_tape_lit>);

// The lit set: a copy of each element above, with the copied element's callbacks.
constinit MovingImage radio_altitude_tape_lit = lit_copy<tape_row>(children<decision_height_pointer_lit>);
constinit MovingImage decision_height_pointer_lit = lit_copy<pointer_row>(children<altitude_index_lit>);
constinit Icon altitude_index_lit = lit_copy<altitude_index_row>(children<off_flag_lit>);
constinit Icon off_flag_lit = lit_copy<off_flag_row>(children<decision_height_readout>);

// Drawn the same whatever the lighting.
constinit StringElement decision_height_readout = string_readout(
    {.at = readout_at,
     .box = readout_box,
     .flags = 0x6,
     .callback = decision_height_text,
     .char_count = readout_characters,
     .text_colour = 0xF7F7F7,
     .background_colour = 0x080808,
     .font = "Arial"},
    children<power_switch_lever>);
constinit Icon power_switch_lever = icon(
    {.images = 2, .bitmap = bitmap_power_switch, .at = power_switch_at, .flags = 0x3, .callback = show_state<power_switch>});

// The knob's halves step the decision height; RESET sets it; the switch
// turns the set on and off.
constinit MouseRect mouse_list[7] = {
    mouse_parent(),
    area({.box = knob_down_box, .cursor = cursor_decrease, .flags = mouse_click_step, .function = decision_height_down}),
    area({.box = reset_box, .function = decision_height_reset_click}),
    area({.box = knob_up_box, .cursor = cursor_increase, .flags = mouse_click_step, .function = decision_height_up}),
    area({.box = power_switch_box, .function = toggle_on_click<power_switch>}),
    mouse_end_of_parent,
    mouse_end_of_list,
};

}  // namespace rad_alt

using namespace rad_alt;

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_rad_alt", 50, {
    .install = rad_alt_install,
    .initialize = rad_alt_initialize,
    .update = rad_alt_update,
    .kill = rad_alt_kill,
});

}  // namespace zanth
