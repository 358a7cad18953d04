// Vertical speed indicator and clock: the vertical speed needle on its uneven
// scale, and a 12-hour clock with hour, minute and second hands, normal or lit.
// Reads tokens 0x41 (vertical speed, 1.5 per foot a minute), 0x03, 0x04 and
// 0x05 (clock hours, minutes, seconds); its areas send 0x10079 to 0x1007C
// (the HOURS and MIN knobs) and 0x1007D (START/STOP); binds "Light" and shows
// its lit set only while it holds exactly 1.
#include "vsi.h"

#include "gauge_frame.h"

namespace zanth {

namespace vsi {

// Bound to "Light": the compass's storage, or NULL.
constinit ModuleVar panel_lighting = {.token = 0};

// ---- Element groups -------------------------------------------------------------

constexpr auto& normal_set = group<vertical_speed_needle, hour_hand, minute_hand, second_hand>;
constexpr auto& lit_set = group<lit_faces, vertical_speed_needle_lit, hour_hand_lit, minute_hand_lit, second_hand_lit>;

namespace {

// ---- Callbacks -------------------------------------------------------------

// Feet per minute on the dial, held at its ends; the needle and its lit copy.
f64 ZANTH_CALL vertical_speed(ModuleVar* var) {
    return limit(var->value / raw_per_foot_per_minute, -dial_limit, dial_limit);
}

// ---- Routines --------------------------------------------------------------

void ZANTH_CALL vsi_install(u32 resource) {
    host::install_element_list(root_element, resource);
    install_mouse_list(mouse_list);
}

void ZANTH_CALL vsi_initialize() {
    host::initialize_element_list(root_element);
    host::bind_named_variable(&panel_lighting, light_name);
}

void ZANTH_CALL vsi_update() {
    host::update_element_list(root_element);
    show_lit_set(exact_one_shows_lit(panel_lighting), normal_set, lit_set);
}

void ZANTH_CALL vsi_kill() {
    kill_mouse_list(mouse_list);
    host::kill_element_list(root_element);
}

// ---- Rows, as the element table gives them -----------------------------------

// The clock hands' failure list holds nothing but its terminator.
constinit const FailureRecord no_failures[] = {end_of_failures};

constexpr NeedleRow vertical_speed_row = {
    .shape = vertical_speed_needle_shape,
    .at = vsi_centre,
    .flags = 0x3,
    .failures = nullptr,
    .token = token_vertical_speed,
    .callback = vertical_speed,
    .max_turn = vertical_speed_max_turn,
    .table = vertical_speed_scale,
};

// The hands read their tokens straight through their tables.
constexpr NeedleRow clock_hand_row(const NeedleShape& shape, u32 flags, u32 token, Graduations table) {
    return {.shape = shape,
            .at = clock_centre,
            .flags = flags,
            .failures = no_failures,
            .token = token,
            .callback = nullptr,
            .max_turn = clock_hand_max_turn,
            .table = table};
}

constexpr NeedleRow hour_hand_row = clock_hand_row(hour_hand_shape, 0x3, token_clock_hours, hour_scale);
constexpr NeedleRow minute_hand_row = clock_hand_row(minute_hand_shape, 0x3, token_clock_minutes, minute_scale);
constexpr NeedleRow second_hand_row = clock_hand_row(second_hand_shape, 0x2, token_clock_seconds, minute_scale);

}  // namespace

// ---- Records: one chain, in the order of the element table ---------------------

constinit StaticImage background = background_image(0x1, children<vertical_speed_needle>);
constinit Needle vertical_speed_needle = element<vertical_speed_row>(children<hour_hand>);
constinit Needle hour_hand = element<hour_hand_row>(children<minute_hand>);
constinit Needle minute_hand = element<minute_hand_row>(children<second_hand>);
constinit Needle second_hand = element<second_hand_row>(children<lit_faces>);

// The lit set: both faces lit, then a lit copy of every needle above.
constinit StaticImage lit_faces = lit_overlay_image(lit_faces_at, children<vertical_speed_needle_lit>);
constinit Needle vertical_speed_needle_lit = lit_copy<vertical_speed_row>(children<hour_hand_lit>);
constinit Needle hour_hand_lit = lit_copy<hour_hand_row>(children<minute_hand_lit>);
constinit Needle minute_hand_lit = lit_copy<minute_hand_row>(children<second_hand_lit>);
constinit Needle second_hand_lit = lit_copy<second_hand_row>();

// The knobs and the switch only send their events, through the host.
constinit MouseRect mouse_list[8] = {
    mouse_parent(help_id),
    area({.box = hours_back_box, .cursor = cursor_decrease, .flags = mouse_click_step, .event_id = event_hours_back}),
    area({.box = hours_forward_box, .cursor = cursor_increase, .flags = mouse_click_step,
          .event_id = event_hours_forward}),
    area({.box = minutes_back_box, .cursor = cursor_decrease, .flags = mouse_click_step,
          .event_id = event_minutes_back}),
    area({.box = minutes_forward_box, .cursor = cursor_increase, .flags = mouse_click_step,
          .event_id = event_minutes_forward}),
    area({.box = start_stop_box, .event_id = event_start_stop}),
    mouse_end_of_parent,
    mouse_end_of_list,
};

}  // namespace vsi

using namespace vsi;

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_vsi_clock", 200, {
    .install = vsi_install,
    .initialize = vsi_initialize,
    .update = vsi_update,
    .kill = vsi_kill,
});

}  // namespace zanth
