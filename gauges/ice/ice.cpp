// Anti-ice panel: wing anti-ice (left, right), engine anti-ice (engines 1 to
// 3) and pitot-static heat (A, B) switches with their green lights, and an
// amber low-value marker per engine below the pitot section.
// Reads tokens 0x94, 0xB7 and 0xDA (engines 1 to 3) for the markers. Sends,
// on every update, 0x10218 or 0x10219 (pitot heat A on or off), then 0x101ED
// or 0x101EE (engine anti-ice all on, or not), value 0. Registers and binds
// no named variable; does not switch with "Light".
#include "ice.h"

#include <cmath>

#include "gauge_frame.h"

namespace zanth {

namespace ice {

constinit u32 pitot_heat_a = 0;
constinit u32 pitot_heat_b = 0;
constinit u32 wing_anti_ice_left = 0;
constinit u32 wing_anti_ice_right = 0;
constinit u32 engine_anti_ice_engine1 = 0;
constinit u32 engine_anti_ice_engine2 = 0;
constinit u32 engine_anti_ice_engine3 = 0;

// Bound at install, refreshed by the update for the markers.
constinit ModuleVar engine_value_engine1 = {.token = engine_value_token[0]};
constinit ModuleVar engine_value_engine2 = {.token = engine_value_token[1]};
constinit ModuleVar engine_value_engine3 = {.token = engine_value_token[2]};

namespace {

// ---- Routines --------------------------------------------------------------

void send_pitot_heat_event() {
    host::send_key_event(pitot_heat_a == 1 ? event_pitot_heat_on : event_pitot_heat_off, 0);
}

void send_engine_anti_ice_event() {
    const bool all_on = engine_anti_ice_engine1 == 1 && engine_anti_ice_engine2 == 1 && engine_anti_ice_engine3 == 1;
    host::send_key_event(all_on ? event_engine_anti_ice_on : event_engine_anti_ice_off, 0);
}

// A value below the threshold shows the engine's marker; the threshold
// itself, anything above it and a value that is not a number hide it.
void show_marker(ModuleVar& value, Icon& marker) {
    host::refresh_module_variable(&value);
    set_hidden(marker.header, !below(value.value, marker_below));
}

void ZANTH_CALL ice_install(u32 resource) {
    host::install_element_list(root_element, resource);
    host::bind_module_variable(&engine_value_engine1);
    host::bind_module_variable(&engine_value_engine2);
    host::bind_module_variable(&engine_value_engine3);
    install_mouse_list(mouse_list);
}

void ZANTH_CALL ice_initialize() { host::initialize_element_list(root_element); }

// The panel's own steps come first; the element list is updated last.
void ZANTH_CALL ice_update() {
    send_pitot_heat_event();
    send_engine_anti_ice_event();
    show_marker(engine_value_engine1, low_value_marker_engine1);
    show_marker(engine_value_engine2, low_value_marker_engine2);
    show_marker(engine_value_engine3, low_value_marker_engine3);
    host::update_element_list(root_element);
}

void ZANTH_CALL ice_kill() {
    kill_mouse_list(mouse_list);
    host::kill_element_list(root_element);
}

// ---- Records ---------------------------------------------------------------

// The panel's only failure list, shared by all seventeen icons.
constinit const FailureRecord failures[] = {
    {.key = failure_key_panel, .action = 0},
    end_of_failures,
};

// A toggle lever: image 0 up (OFF), image 1 down (ON).
constexpr Icon switch_icon(Point at, ElementCallback state) {
    return icon({.images = 2, .bitmap = bitmap_lever, .at = at, .flags = 0x3, .failures = failures,
                 .callback = state});
}

// A green light: image 0 black, so the unlit light painted on the
// background shows through; image 1 lit.
constexpr Icon light_icon(s32 bitmap, Point at, ElementCallback state) {
    return icon({.images = 2, .bitmap = bitmap, .at = at, .flags = 0x7, .failures = failures, .callback = state});
}

// Switched by the hidden bit alone.
constexpr Icon marker_icon(Point at) {
    return icon({.images = 1, .bitmap = bitmap_marker, .at = at, .flags = 0x7, .failures = failures});
}

}  // namespace

constinit StaticImage background = background_image(
    0x1, children<pitot_heat_switch_a, pitot_heat_switch_b, pitot_heat_light_a, pitot_heat_light_b,
                  wing_anti_ice_switch_left, wing_anti_ice_switch_right, wing_anti_ice_light_left,
                  wing_anti_ice_light_right, engine_anti_ice_switch_engine1, engine_anti_ice_switch_engine2,
                  engine_anti_ice_switch_engine3, engine_anti_ice_light_engine1, engine_anti_ice_light_engine2,
                  engine_anti_ice_light_engine3, low_value_marker_engine1, low_value_marker_engine2,
                  low_value_marker_engine3>);

constinit Icon pitot_heat_switch_a = switch_icon(pitot_heat_switch_a_at, show_state<pitot_heat_a>);
constinit Icon pitot_heat_switch_b = switch_icon(pitot_heat_switch_b_at, show_state<pitot_heat_b>);
constinit Icon pitot_heat_light_a = light_icon(bitmap_pitot_light, pitot_heat_light_a_at, show_state<pitot_heat_a>);
constinit Icon pitot_heat_light_b = light_icon(bitmap_pitot_light, pitot_heat_light_b_at, show_state<pitot_heat_b>);
constinit Icon wing_anti_ice_switch_left = switch_icon(wing_switch_left_at, show_state<wing_anti_ice_left>);
constinit Icon wing_anti_ice_switch_right = switch_icon(wing_switch_right_at, show_state<wing_anti_ice_right>);
constinit Icon wing_anti_ice_light_left =
    light_icon(bitmap_anti_ice_light, wing_light_left_at, show_state<wing_anti_ice_left>);
constinit Icon wing_anti_ice_light_right =
    light_icon(bitmap_anti_ice_light, wing_light_right_at, show_state<wing_anti_ice_right>);
constinit Icon engine_anti_ice_switch_engine1 =
    switch_icon(engine_switch_at[0], show_state<engine_anti_ice_engine1>);
constinit Icon engine_anti_ice_switch_engine2 =
    switch_icon(engine_switch_at[1], show_state<engine_anti_ice_engine2>);
constinit Icon engine_anti_ice_switch_engine3 =
    switch_icon(engine_switch_at[2], show_state<engine_anti_ice_engine3>);
constinit Icon engine_anti_ice_light_engine1 =
    light_icon(bitmap_anti_ice_light, engine_light_at[0], show_state<engine_anti_ice_engine1>);
constinit Icon engine_anti_ice_light_engine2 =
    light_icon(bitmap_anti_ice_light, engine_light_at[1], show_state<engine_anti_ice_engine2>);
constinit Icon engine_anti_ice_light_engine3 =
    light_icon(bitmap_anti_ice_light, engine_light_at[2], show_state<engine_anti_ice_engine3>);
constinit Icon low_value_marker_engine1 = marker_icon(marker_at[0]);
constinit Icon low_value_marker_engine2 = marker_icon(marker_at[1]);
constinit Icon low_value_marker_engine3 = marker_icon(marker_at[2]);

constinit MouseRect mouse_list[] = {
    mouse_parent(),
    area({.box = pitot_heat_a_box, .function = toggle_on_click<pitot_heat_a>}),
    area({.box = pitot_heat_b_box, .function = toggle_on_click<pitot_heat_b>}),
    area({.box = wing_left_box, .function = toggle_on_click<wing_anti_ice_left>}),
    area({.box = wing_right_box, .function = toggle_on_click<wing_anti_ice_right>}),
    area({.box = engine_box[0], .function = toggle_on_click<engine_anti_ice_engine1>}),
    area({.box = engine_box[1], .function = toggle_on_click<engine_anti_ice_engine2>}),
    area({.box = engine_box[2], .function = toggle_on_click<engine_anti_ice_engine3>}),
    mouse_end_of_parent,
    mouse_end_of_list,
};

}  // namespace ice

using namespace ice;

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_ice", 300, {
    .install = ice_install,
    .initialize = ice_initialize,
    .update = ice_update,
    .kill = ice_kill,
});

}  // namespace zanth
