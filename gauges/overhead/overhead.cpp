// Overhead panel: a strip of the overhead lights panel with eight switches
// and the OVR push button; its panel-light knob is the only writer of "Light".
// Reads tokens 0x0E (landing lights), 0x0B (navigation flash) and 0x0A
// (navigation steady) for those switches' pictures; its areas send 0x100D7,
// 0x10018 and 0x10026, its click functions 0x10000 and 0x10173 (value 10).
// Binds "Light": writes it from the knob, shows its lit legends from it.
#include "overhead.h"

#include "gauge_frame.h"

namespace zanth {

namespace overhead {

constinit u32 panel_light_state = 0;
constinit u32 turnoff_left_state = 0;
constinit u32 turnoff_right_state = 0;
constinit u32 taxi_state = 0;
constinit u32 beacon_state = 0;

// Bound to "Light": the compass's storage, or NULL.
constinit ModuleVar light = {.token = 0};

namespace {

// Only the legends switch; the switches are drawn in both lighting states.
constexpr auto& lit_set = group<lit_overlay>;

// ---- Callbacks -------------------------------------------------------------

f64 ZANTH_CALL panel_light_picture(ModuleVar*) { return as_f64(panel_light_state); }
f64 ZANTH_CALL turnoff_left_picture(ModuleVar*) { return as_f64(turnoff_left_state); }
f64 ZANTH_CALL turnoff_right_picture(ModuleVar*) { return as_f64(turnoff_right_state); }
f64 ZANTH_CALL taxi_picture(ModuleVar*) { return as_f64(taxi_state); }
f64 ZANTH_CALL beacon_picture(ModuleVar*) { return as_f64(beacon_state); }

// The only code that writes "Light"; no key event.
u32 ZANTH_CALL panel_light_click(u32, u32) {
    toggle(panel_light_state);
    if (u32* storage = named_u32(light)) *storage = panel_light_state;
    return 0;
}

// The four switches that only flip their own picture.
void flip_switch(u32& state) {
    host::send_key_event(event_switch_click, 0);
    toggle(state);
}

u32 ZANTH_CALL turnoff_left_click(u32, u32) {
    flip_switch(turnoff_left_state);
    return 0;
}

u32 ZANTH_CALL turnoff_right_click(u32, u32) {
    flip_switch(turnoff_right_state);
    return 0;
}

u32 ZANTH_CALL taxi_click(u32, u32) {
    flip_switch(taxi_state);
    return 0;
}

u32 ZANTH_CALL beacon_click(u32, u32) {
    flip_switch(beacon_state);
    return 0;
}

u32 ZANTH_CALL push_button_click(u32, u32) {
    host::send_key_event(event_push_button, push_button_value);
    return 0;
}

void ZANTH_CALL overhead_install(u32 resource) {
    host::install_element_list(root_element, resource);
    install_mouse_list(mouse_list);
}

void ZANTH_CALL overhead_initialize() {
    host::initialize_element_list(root_element);
    host::bind_named_variable(&light, light_name);
}

void ZANTH_CALL overhead_update() {
    host::update_element_list(root_element);
    set_hidden(lit_set, !reader_shows_lit(light));
}

void ZANTH_CALL overhead_kill() {
    kill_mouse_list(mouse_list);
    host::kill_element_list(root_element);
}

// ---- Records ---------------------------------------------------------------

constinit const FailureRecord failures[] = {
    {.key = failure_key_overhead, .action = 0},
    end_of_failures,
};

// A two-image switch: image 0 the first position, image 1 the second.
constexpr Icon switch_icon(s32 bitmap, Point at, u32 token, ElementCallback callback) {
    return icon({.images = 2, .bitmap = bitmap, .at = at, .flags = 0x3, .failures = failures, .token = token,
                 .callback = callback});
}

}  // namespace

constinit StaticImage background = background_image(0x1, children<lit_overlay>);

// The legends overlay carries every switch, so hiding it by day leaves them.
constinit StaticImage lit_overlay =
    lit_overlay_image({0, 0}, children<landing_switches, navigation_steady_switch, navigation_flash_switch,
                                       panel_light_knob, turnoff_left_switch, turnoff_right_switch, taxi_switch,
                                       beacon_switch>);

constinit Icon landing_switches =
    switch_icon(bitmap_landing_switches, landing_switches_at, token_landing_lights, nullptr);
constinit Icon navigation_steady_switch =
    switch_icon(bitmap_single_switch, navigation_steady_at, token_navigation_steady, nullptr);
constinit Icon navigation_flash_switch =
    switch_icon(bitmap_single_switch, navigation_flash_at, token_navigation_flash, nullptr);
constinit Icon panel_light_knob = switch_icon(bitmap_panel_light_knob, panel_light_knob_at, 0, panel_light_picture);
constinit Icon turnoff_left_switch = switch_icon(bitmap_single_switch, turnoff_left_at, 0, turnoff_left_picture);
constinit Icon turnoff_right_switch = switch_icon(bitmap_single_switch, turnoff_right_at, 0, turnoff_right_picture);
constinit Icon taxi_switch = switch_icon(bitmap_single_switch, taxi_at, 0, taxi_picture);
constinit Icon beacon_switch = switch_icon(bitmap_single_switch, beacon_at, 0, beacon_picture);

constinit MouseRect mouse_list[] = {
    mouse_parent(help_id),
    area({.box = landing_switches_box, .event_id = event_landing_lights}),
    area({.box = navigation_flash_box, .event_id = event_navigation_flash}),
    area({.box = navigation_steady_box, .event_id = event_navigation_steady}),
    area({.box = panel_light_knob_box, .function = panel_light_click}),
    area({.box = turnoff_left_box, .function = turnoff_left_click}),
    area({.box = turnoff_right_box, .function = turnoff_right_click}),
    area({.box = taxi_box, .function = taxi_click}),
    area({.box = beacon_box, .function = beacon_click}),
    area({.box = push_button_box, .function = push_button_click}),
    mouse_end_of_parent,
    mouse_end_of_list,
};

}  // namespace overhead

using namespace overhead;

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_overhead", 426, {
    .install = overhead_install,
    .initialize = overhead_initialize,
    .update = overhead_update,
    .kill = overhead_kill,
});

}  // namespace zanth
