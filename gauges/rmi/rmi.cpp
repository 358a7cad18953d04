// Radio magnetic indicator: a compass card turned by the heading, the single
// and the double bearing needle over it, their source selectors (ADF or VOR)
// and the heading-source switch (SLAVED HDG or FREE GYRO); card and needles
// normal or lit.
// Reads tokens 0x27 (ADF bearing), 0x3B (VOR bearing), 0x19 (VOR radial),
// 0x51 (slaved heading) and 0x54 (free gyro heading); its toggles send 0x10000
// (value 0), RADIO 0x10174 (value 20) and FUEL 0x10175 (value 30), the
// upper-right knob's areas 0x10156 and 0x10155; binds "Light" and shows its
// lit set unless it is registered and 0.
#include "rmi.h"

#include "gauge_frame.h"

namespace zanth {

namespace rmi {

// ---- Gauge state ------------------------------------------------------------

constinit u32 right_selector = source_adf;     // the double needle's source
constinit u32 left_selector = source_vor;      // the single needle's source
constinit u32 heading_source = heading_slaved;  // what turns the card

// ---- Module variables ---------------------------------------------------------

constinit ModuleVar adf_bearing = {.token = token_adf_bearing};
constinit ModuleVar slaved_heading = {.token = token_slaved_heading};
constinit ModuleVar vor_radial = {.token = token_vor_radial};
constinit ModuleVar vor_bearing = {.token = token_vor_bearing};
constinit ModuleVar free_gyro_heading = {.token = token_free_gyro_heading};
constinit ModuleVar panel_lighting = {.token = 0};

// ---- Element groups -------------------------------------------------------------

// The selectors and the switch look the same in both lighting states.
constexpr auto& normal_set = group<card, single_needle, double_needle>;
constexpr auto& lit_set = group<card_lit, single_needle_lit, double_needle_lit>;

namespace {

// ---- Callbacks -------------------------------------------------------------
// Every source variable has token 0: the callbacks read the values the last
// update refreshed.

f64 ZANTH_CALL card_heading(ModuleVar*) {
    return heading_source == heading_free_gyro ? free_gyro_heading.value : slaved_heading.value;
}

f64 ZANTH_CALL double_needle_angle(ModuleVar*) {
    const f64 bearing = right_selector == source_vor ? vor_bearing.value : adf_bearing.value;
    return bearing - straight_up;
}

// On VOR, the bearing to the station (its radial turned round) relative to
// the heading, brought above zero by one turn when it falls below.
f64 vor_relative_bearing() {
    const f64 to_station = vor_radial.value / radial_units_per_degree + radial_to_bearing;
    f64 relative = subtract(to_station, slaved_heading.value);
    if (below(relative, 0.0)) relative = relative + 360.0;
    return relative;
}

// A selector word that is neither 0 nor 1 counts as ADF, as it does for the
// double needle.
f64 ZANTH_CALL single_needle_angle(ModuleVar*) {
    const f64 bearing = left_selector == source_vor ? vor_relative_bearing() : adf_bearing.value;
    return bearing - straight_up;
}

u32 ZANTH_CALL radio_button(u32, u32) {
    host::send_key_event(event_radio, event_radio_value);
    return 0;
}

u32 ZANTH_CALL fuel_button(u32, u32) {
    host::send_key_event(event_fuel, event_fuel_value);
    return 0;
}

// ---- Routines --------------------------------------------------------------

void ZANTH_CALL rmi_install(u32 resource) {
    host::install_element_list(root_element, resource);
    host::bind_module_variable(&adf_bearing);
    host::bind_module_variable(&slaved_heading);
    host::bind_module_variable(&vor_radial);
    host::bind_module_variable(&vor_bearing);
    host::bind_module_variable(&free_gyro_heading);
    install_mouse_list(mouse_list);
}

void ZANTH_CALL rmi_initialize() {
    host::initialize_element_list(root_element);
    host::bind_named_variable(&panel_lighting, light_name);
}

void ZANTH_CALL rmi_update() {
    host::update_element_list(root_element);
    host::refresh_module_variable(&slaved_heading);
    host::refresh_module_variable(&adf_bearing);
    host::refresh_module_variable(&vor_radial);
    host::refresh_module_variable(&vor_bearing);
    host::refresh_module_variable(&free_gyro_heading);
    show_lit_set(reader_shows_lit(panel_lighting), normal_set, lit_set);
}

void ZANTH_CALL rmi_kill() {
    kill_mouse_list(mouse_list);
    host::kill_element_list(root_element);
}

// ---- Rows, as the element table gives them -----------------------------------

// The card freezes on failure keys 11 and 4.
constinit const FailureRecord card_failures[] = {
    {.key = 11, .action = 1},
    {.key = 4, .action = 1},
    end_of_failures,
};

// Turned by its rotation source alone; x and y stay where they are.
constexpr SpriteRow card_row = {
    .bitmap = bitmap_card,
    .at = card_mask_at,
    .pivot = dial_centre,
    .flags = 0x0,
    .failures = card_failures,
    .x = {.token = 0, .callback = nullptr, .scale = 0.0},
    .y = {.token = 0, .callback = nullptr, .scale = 0.0},
    .rotation = {.token = 0, .callback = card_heading, .scale = 1.0},
    .texture_scale = {card_texture_scale, card_texture_scale},
    .offset = card_offset,
};

// No table: the callback's value is the needle's angle.
constexpr NeedleRow bearing_needle_row(const NeedleShape& shape, ElementCallback angle) {
    return {.shape = shape,
            .at = dial_centre,
            .flags = 0x3,
            .failures = nullptr,
            .token = 0,
            .callback = angle,
            .max_turn = 0,
            .table = {}};
}

constexpr NeedleRow single_needle_row = bearing_needle_row(single_needle_shape, single_needle_angle);
constexpr NeedleRow double_needle_row = bearing_needle_row(double_needle_shape, double_needle_angle);

// A two-image icon: image 0 for state 0, image 1 for state 1.
constexpr IconRow two_position_row(s32 bitmap, Point at, ElementCallback state) {
    return {.images = 2, .bitmap = bitmap, .at = at, .flags = 0x3, .failures = nullptr, .token = 0,
            .callback = state};
}

}  // namespace

// ---- Records: the background's two children, the first heading a chain --------

constinit StaticImage background = background_image(0x1, children<left_selector_knob, heading_source_switch>);
constinit Icon left_selector_knob = icon(
    two_position_row(bitmap_left_selector, left_selector_at, show_state<left_selector>), children<right_selector_knob>);
constinit Icon right_selector_knob = icon(
    two_position_row(bitmap_right_selector, right_selector_at, show_state<right_selector>), children<card>);
constinit Sprite card = element<card_row>(children<single_needle>);
constinit Needle single_needle = element<single_needle_row>(children<double_needle>);
constinit Needle double_needle = element<double_needle_row>(children<card_lit>);
constinit Sprite card_lit = lit_copy<card_row>(children<single_needle_lit>);
constinit Needle single_needle_lit = lit_copy<single_needle_row>(children<double_needle_lit>);
constinit Needle double_needle_lit = lit_copy<double_needle_row>();
constinit Icon heading_source_switch =
    icon(two_position_row(bitmap_heading_source_switch, heading_source_switch_at, show_state<heading_source>));

constinit MouseRect mouse_list[10] = {
    mouse_parent(),
    area({.box = right_selector_box, .function = toggle_after_click_event<right_selector>}),
    area({.box = left_selector_box, .function = toggle_after_click_event<left_selector>}),
    area({.box = mode_switch_box, .function = toggle_after_click_event<heading_source>}),
    area({.box = upper_knob_left_box, .cursor = cursor_decrease, .flags = mouse_click_step,
          .event_id = event_upper_knob_left}),
    area({.box = upper_knob_right_box, .cursor = cursor_increase, .flags = mouse_click_step,
          .event_id = event_upper_knob_right}),
    area({.box = radio_button_box, .function = radio_button}),
    area({.box = fuel_button_box, .function = fuel_button}),
    mouse_end_of_parent,
    mouse_end_of_list,
};

}  // namespace rmi

using namespace rmi;

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_rmi", 144, {
    .install = rmi_install,
    .initialize = rmi_initialize,
    .update = rmi_update,
    .kill = rmi_kill,
});

}  // namespace zanth
