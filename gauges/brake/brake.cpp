// Altitude alert and parking brake panel: the alert setting in a five-digit
// readout with its lamp and a knob that steps it by 100; the PARKING BRAKE
// PULL handle and its lamp.
// Reads 0x143 (parking brake), 0x4A (altitude), 0x14B (gear lever) and
// 0x148. Sends 0x100D8 or 0x10034 (value 0) from the handle. Binds
// "Alt.Alert", the setting the annunciator registers, shows it and is the
// only gauge that changes it; does not switch with "Light".
#include "brake.h"

#include <cmath>
#include <cstddef>

#include "gauge_frame.h"

namespace zanth {

namespace brake {

constinit ModuleVar parking_brake = {.token = token_parking_brake};
constinit ModuleVar altitude = {.token = token_altitude};
constinit ModuleVar gear_lever = {.token = token_gear_lever};
constinit ModuleVar condition_148 = {.token = token_condition_148};
// Bound to "Alt.Alert": the annunciator's storage, or NULL.
constinit ModuleVar alert_setting = {.token = 0};

namespace {

// Bound at install, in this order; H, L and M refreshed for the alert light.
constinit ModuleVar* const bound_at_install[] = {&parking_brake, &altitude, &gear_lever, &condition_148};
constinit ModuleVar* const refreshed_for_altitude_alert[] = {&altitude, &gear_lever, &condition_148};


// ---- Callbacks -------------------------------------------------------------

// "%5d" of the setting, or of 0 without "Alt.Alert". A setting that five
// characters cannot hold, which only a writer outside the panel could
// store, shows as dashes rather than as its first five digits.
f64 ZANTH_CALL alert_readout_text(f64) {
    const u32* setting = named_u32(alert_setting);
    const u32 shown = setting != nullptr ? *setting : 0;
    if (shown <= alert_readout_largest)
        format_integer(alert_readout.text, alert_readout.char_count, static_cast<s32>(shown), 5);
    else
        format_text(alert_readout.text, alert_readout.char_count, "-----");
    return as_f64(shown);
}

// The brake as the last update left it: released (exactly 0) sends one
// event, set (above 0) the other; a negative value sends nothing.
u32 ZANTH_CALL parking_brake_handle_click(u32, u32) {
    if (parking_brake.value == 0.0)
        host::send_key_event(event_handle_while_released, 0);
    else if (above(parking_brake.value, 0.0))
        host::send_key_event(event_handle_while_set, 0);
    return 0;
}

u32 ZANTH_CALL alert_setting_down(u32, u32) {
    if (u32* setting = named_u32(alert_setting)) step_down_by(*setting, setting_steps_down_above, setting_step);
    return 1;
}

u32 ZANTH_CALL alert_setting_up(u32, u32) {
    if (u32* setting = named_u32(alert_setting)) step_up_by(*setting, setting_steps_up_below, setting_step);
    return 1;
}

// ---- Routines --------------------------------------------------------------

// Released: the handle drawn large, lamp off. Set: the handle drawn small,
// lamp on.
void show_parking_brake() {
    host::refresh_module_variable(&parking_brake);
    const bool released = is(parking_brake, 0.0);
    set_hidden(parking_brake_light.header, released);
    set_hidden(handle_set.header, released);
    set_hidden(handle_released.header, !released);
}

// Lit while the altitude lies more than 300 and less than 700 above or
// below the setting, with the gear lever up and 0x148 at 0.
void show_altitude_alert() {
    refresh_in_order(refreshed_for_altitude_alert);
    const u32* setting = named_u32(alert_setting);
    bool shown = false;
    if (setting != nullptr && is(gear_lever, 0.0) && is(condition_148, 0.0)) {
        const f64 s = as_f64(*setting);
        shown = strictly_between(alert_band_from, altitude.value - s, alert_band_to) ||
                strictly_between(alert_band_from, s - altitude.value, alert_band_to);
    }
    set_hidden(altitude_alert_light.header, !shown);
}

void ZANTH_CALL brake_install(u32 resource) {
    host::install_element_list(root_element, resource);
    bind_in_order(bound_at_install);
    install_mouse_list(mouse_list);
}

void ZANTH_CALL brake_initialize() {
    host::initialize_element_list(root_element);
    host::bind_named_variable(&alert_setting, alert_setting_name);
}

void ZANTH_CALL brake_update() {
    host::update_element_list(root_element);
    show_parking_brake();
    show_altitude_alert();
}

void ZANTH_CALL brake_kill() {
    kill_mouse_list(mouse_list);
    host::kill_element_list(root_element);
}

// ---- Records ---------------------------------------------------------------

// A lamp or handle picture with one image and no source: the update shows
// or hides it.
constexpr Icon picture(s32 bitmap, Point at, u32 flags, ElementHeader** kids = nullptr) {
    return icon({.images = 1, .bitmap = bitmap, .at = at, .flags = flags}, kids);
}

}  // namespace

constinit StaticImage background =
    background_image(0x1, children<parking_brake_light, alert_readout, altitude_alert_light>);
constinit Icon parking_brake_light =
    picture(bitmap_parking_brake_light, parking_brake_light_at, 0x7, children<handle_released>);
constinit Icon handle_released = picture(bitmap_handle_released, handle_at, 0x3, children<handle_set>);
constinit Icon handle_set = picture(bitmap_handle_set, handle_at, 0x3);
constinit StringElement alert_readout = string_readout({
    .at = alert_readout_at,
    .box = alert_readout_box,
    .flags = 0x6,
    .token = 0,
    .callback = alert_readout_text,
    .char_count = alert_readout_chars,
    .text_colour = alert_readout_text_colour,
    .background_colour = alert_readout_background_colour,
    .font = "Arial Bold",
});
constinit Icon altitude_alert_light = picture(bitmap_altitude_alert_light, altitude_alert_light_at, 0x7);

constinit MouseRect mouse_list[] = {
    mouse_parent(),
    area({.box = handle_box, .function = parking_brake_handle_click}),
    area({.box = setting_down_box, .cursor = cursor_decrease, .flags = mouse_click_step,
          .function = alert_setting_down}),
    area({.box = setting_up_box, .cursor = cursor_increase, .flags = mouse_click_step, .function = alert_setting_up}),
    mouse_end_of_parent,
    mouse_end_of_list,
};

}  // namespace brake

using namespace brake;

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_park_brake", 300, {
    .install = brake_install,
    .initialize = brake_initialize,
    .update = brake_update,
    .kill = brake_kill,
});

}  // namespace zanth
