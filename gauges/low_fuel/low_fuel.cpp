// Low-fuel and master caution annunciator: a black panel with the LOW FUEL,
// MASTER CAUTION, altitude alert and HEIGHT lights; a click on the HEIGHT
// light's cap acknowledges it.
// Reads tank quantities 0x130, 0x131 and 0x12F; 0x67, 0x49 and 0x02 (height
// above the ground) for the height light; 0x14B (gear lever), 0x3C, 0x43,
// 0x44, 0x72 and 0x149 for master caution; 0x4A (altitude) for the alert.
// Sends key event 0x10000 (value 0) on each click. Registers "Alt.Alert",
// the altitude alert setting, and reads it; does not switch with "Light".
#include "low_fuel.h"

#include <cmath>
#include <cstddef>

#include "gauge_frame.h"

namespace zanth {

namespace low_fuel {

constinit u32 acknowledge_state = 0;
constinit u32 alert_setting = alert_setting_at_load;

namespace {

// ---- Module variables --------------------------------------------------------

constinit ModuleVar tank1_quantity = {.token = token_tank1_quantity};
constinit ModuleVar tank3_quantity = {.token = token_tank3_quantity};
constinit ModuleVar tank2_quantity = {.token = token_tank2_quantity};
constinit ModuleVar height_condition = {.token = token_height_condition};
constinit ModuleVar altitude_msl = {.token = token_altitude_msl};
constinit ModuleVar ground_elevation = {.token = token_ground_elevation};
constinit ModuleVar gear_lever = {.token = token_gear_lever};
constinit ModuleVar caution_3c = {.token = token_caution_3c};
constinit ModuleVar caution_43 = {.token = token_caution_43};
constinit ModuleVar caution_44 = {.token = token_caution_44};
constinit ModuleVar yaw_damper_test = {.token = token_yaw_damper_test};
constinit ModuleVar condition_149 = {.token = token_condition_149};
constinit ModuleVar altitude = {.token = token_altitude};

// Bound in initialize, in this order.
constinit ModuleVar* const bound_at_initialize[] = {
    &tank1_quantity, &tank3_quantity, &tank2_quantity, &height_condition, &altitude_msl,
    &ground_elevation, &gear_lever, &caution_3c, &caution_43, &caution_44,
    &yaw_damper_test, &condition_149, &altitude,
};

// Refreshed by each light's rule, in this order.
constinit ModuleVar* const refreshed_for_low_fuel[] = {&tank1_quantity, &tank3_quantity, &tank2_quantity};
constinit ModuleVar* const refreshed_for_master_caution[] = {
    &height_condition, &altitude_msl, &ground_elevation, &gear_lever, &caution_3c,
    &caution_43, &caution_44, &condition_149, &yaw_damper_test,
};
constinit ModuleVar* const refreshed_for_altitude_alert[] = {&altitude};


// ---- The lights --------------------------------------------------------------

bool low_fuel_shown() {
    return below(add(add(tank2_quantity.value, tank3_quantity.value), tank1_quantity.value), low_fuel_below);
}

bool master_caution_shown() {
    return (is(gear_lever, 0.0) && is(caution_3c, 1.0)) || is(caution_43, 1.0) || is(caution_44, 1.0) ||
           (is(yaw_damper_test, 1.0) && above(gear_lever.value, 0.0) &&
            above(condition_149.value, caution_condition_149_above));
}

// The height light until the pilot acknowledges it; then the cap, whatever
// the height, until the next click.
void show_height_light_or_cap() {
    const f64 height = subtract(altitude_msl.value, ground_elevation.value / ground_elevation_scale);
    const bool warning = is(height_condition, 0.0) && at_least(height, height_light_from);
    const bool light_shown = warning && acknowledge_state == 0;
    const bool cap_shown = !light_shown && acknowledge_state == 1;
    set_hidden(height_light.header, !light_shown);
    set_hidden(acknowledge_cap.header, !cap_shown);
}

// Lit while the altitude lies more than 300 and less than 700 away from the
// setting, above or below it, with the gear lever up.
bool altitude_alert_shown() {
    const f64 away = altitude.value - as_f64(alert_setting);
    return is(gear_lever, 0.0) && is(condition_149, 0.0) &&
           (strictly_between(alert_band_from, away, alert_band_to) ||
            strictly_between(alert_band_from, -away, alert_band_to));
}

// ---- Routines ----------------------------------------------------------------

void ZANTH_CALL low_fuel_install(u32 resource) {
    host::install_element_list(root_element, resource);
    host::register_named_variable(&alert_setting, alert_setting_name);
    install_mouse_list(mouse_list);
}

void ZANTH_CALL low_fuel_initialize() {
    host::initialize_element_list(root_element);
    bind_in_order(bound_at_initialize);
}

void ZANTH_CALL low_fuel_update() {
    host::update_element_list(root_element);
    refresh_in_order(refreshed_for_low_fuel);
    set_hidden(low_fuel_light.header, !low_fuel_shown());
    refresh_in_order(refreshed_for_master_caution);
    set_hidden(master_caution_light.header, !master_caution_shown());
    show_height_light_or_cap();
    refresh_in_order(refreshed_for_altitude_alert);
    set_hidden(altitude_alert_light.header, !altitude_alert_shown());
}

void ZANTH_CALL low_fuel_kill() {
    kill_mouse_list(mouse_list);
    host::unregister_named_variable(alert_setting_name);
    host::kill_element_list(root_element);
}

// ---- Records -----------------------------------------------------------------

// L: the gauge's only failure list, shared by every light.
constinit const FailureRecord failures[] = {
    {.key = failure_key_lights, .action = 0},
    end_of_failures,
};

// A light with one image and no source: the update shows or hides it.
constexpr Icon light(s32 bitmap, Point at, u32 flags, ElementHeader** kids = nullptr) {
    return icon({.images = 1, .bitmap = bitmap, .at = at, .flags = flags, .failures = failures}, kids);
}

}  // namespace

constinit StaticImage background =
    background_image(0x1, children<low_fuel_light, master_caution_light, height_light, altitude_alert_light>);
constinit Icon low_fuel_light = light(bitmap_low_fuel_light, low_fuel_light_at, 0x7);
constinit Icon master_caution_light = light(bitmap_master_caution_light, master_caution_light_at, 0x7);
constinit Icon height_light = light(bitmap_height_light, height_light_at, 0x7, children<acknowledge_cap>);
constinit Icon acknowledge_cap = light(bitmap_acknowledge_cap, acknowledge_cap_at, 0x2);
constinit Icon altitude_alert_light = light(bitmap_altitude_alert_light, altitude_alert_light_at, 0x7);

constinit MouseRect mouse_list[] = {
    mouse_parent(),
    area({.box = acknowledge_box, .function = toggle_after_click_event<acknowledge_state>}),
    mouse_end_of_parent,
    mouse_end_of_list,
};

}  // namespace low_fuel

using namespace low_fuel;

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_low_fuel", 136, {
    .install = low_fuel_install,
    .initialize = low_fuel_initialize,
    .update = low_fuel_update,
    .kill = low_fuel_kill,
});

}  // namespace zanth
