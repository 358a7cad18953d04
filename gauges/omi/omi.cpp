// Marker and yaw-damper lights: a column of three marker-beacon lamps (white
// top, amber middle, blue bottom) and the red UPPER and LOWER YD OFF pair.
// Reads token 0x162 (the marker) for the lamps, 0x3D (A, airspeed) and 0x72
// (B) for the pair and the event. Sends 0x10215 (A above 254) or 0x10216
// (otherwise), value 0, on every update. Registers and binds no named
// variable; does not switch with "Light"; has no mouse areas.
#include "omi.h"

#include <cmath>

#include "gauge_frame.h"

namespace zanth {

namespace omi {

// Bound at install, refreshed by every update.
constinit ModuleVar airspeed = {.token = token_airspeed};
constinit ModuleVar yaw_damper = {.token = token_yaw_damper};

namespace {

// ---- Routines --------------------------------------------------------------

// On from 250 knots while B is 0.0; below 250, with B anything else, and
// with either value not a number, off.
bool yaw_damper_off_lit() {
    return at_least(airspeed.value, lights_from_airspeed) && is(yaw_damper, lights_with_yaw_damper);
}

// Exactly one of the two events in every update; not a number sends the
// second.
u32 airspeed_event() { return above(airspeed.value, event_above_airspeed) ? event_above : event_at_or_below; }

void ZANTH_CALL omi_install(u32 resource) {
    host::install_element_list(root_element, resource);
    host::bind_module_variable(&airspeed);
    host::bind_module_variable(&yaw_damper);
}

void ZANTH_CALL omi_initialize() { host::initialize_element_list(root_element); }

void ZANTH_CALL omi_update() {
    host::update_element_list(root_element);
    host::refresh_module_variable(&airspeed);
    host::refresh_module_variable(&yaw_damper);
    set_hidden(yaw_damper_off_lights.header, !yaw_damper_off_lit());
    host::send_key_event(airspeed_event(), 0);
}

void ZANTH_CALL omi_kill() { host::kill_element_list(root_element); }

// ---- Records ---------------------------------------------------------------

// The gauge's only failure list, shared by the lamps and the pair.
constinit const FailureRecord failures[] = {
    {.key = failure_key_lights, .action = failure_action_lights},
    end_of_failures,
};

}  // namespace

constinit StaticImage background = background_image(0x1, children<marker_lamps, yaw_damper_off_lights>);

// The simulator's marker value is the image index.
constinit Icon marker_lamps = icon({.images = marker_images, .bitmap = bitmap_marker_lamps, .at = marker_lamps_at,
                                    .flags = 0x7, .failures = failures, .token = token_marker});

// Switched by the hidden bit alone.
constinit Icon yaw_damper_off_lights = icon({.images = 1, .bitmap = bitmap_yaw_damper_off, .at = yaw_damper_off_at,
                                             .flags = 0x7, .failures = failures});

}  // namespace omi

using namespace omi;

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_omi", 53, {
    .install = omi_install,
    .initialize = omi_initialize,
    .update = omi_update,
    .kill = omi_kill,
});

}  // namespace zanth
