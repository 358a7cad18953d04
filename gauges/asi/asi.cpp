// Airspeed indicator: airspeed and maximum-speed pointers, a knots counter of
// three drums, a Mach counter of two drums behind a shutter, and a speed
// marker set by the flight phase or by the PUSH TO SET knob.
// Reads tokens 0x3D (airspeed), 0x3F (maximum speed), 0x40 (Mach), 0x41
// (vertical speed), 0x4A (altitude) and 0x14A (flap position); sends key
// event 0x10000 (value 0) when the knob is turned against a marker limit;
// binds "Light" and switches its normal and lit sets from it.
#include "asi.h"

#include "gauge_frame.h"

namespace zanth {

namespace asi {

// ---- Gauge state ------------------------------------------------------------

constinit u32 marker_mode = marker_automatic;
constinit u32 target_speed = 0;        // whole knots, set by the knob or the automatic logic
constinit u32 shown_marker_speed = 0;  // what the marker callback last returned

// ---- Module variables ---------------------------------------------------------

constinit ModuleVar mach = {.token = token_mach};
constinit ModuleVar flap_position = {.token = token_flap_position};
constinit ModuleVar altitude = {.token = token_altitude};
constinit ModuleVar vertical_speed = {.token = token_vertical_speed};
constinit ModuleVar panel_lighting = {.token = 0};

// ---- Element groups -------------------------------------------------------------

// What the lights switch; the shutter and the flag follow rules of their own.
constexpr auto& normal_set = group<knots_units_drum, knots_tens_drum, knots_hundreds_drum, speed_marker,
                                   mach_hundredths_drum, mach_tenths_drum, maximum_speed_pointer, airspeed_pointer>;
constexpr auto& lit_set = group<lit_face, knots_units_drum_lit, knots_tens_drum_lit, knots_hundreds_drum_lit,
                                speed_marker_lit, mach_hundredths_drum_lit, mach_tenths_drum_lit,
                                maximum_speed_pointer_lit, airspeed_pointer_lit>;

namespace {

// ---- Callbacks -------------------------------------------------------------

// The stepped drums show whole digits and stop at 0 and 9 (a reading past
// 9.9 shows 9, as does anything from 9 up); the continuous drums roll with
// the fraction and stop at 0 and 9.9.
f64 stepped_digit(f64 x) { return as_f64(truncate_u32(limit(x, 0.0, 9.0))); }
f64 rolling_digit(f64 x) { return limit(x, 0.0, 9.9); }

f64 ZANTH_CALL airspeed(ModuleVar* var) { return limit(var->value, scale_lowest, scale_highest); }

f64 ZANTH_CALL maximum_speed(ModuleVar* var) { return limit(var->value / 128.0, scale_lowest, scale_highest); }

f64 ZANTH_CALL knots_hundreds_digit(ModuleVar* var) { return stepped_digit(var->value / 100.0); }

// The fraction of the hundreds, in tens. Taken from the knots left over
// after the whole hundreds rather than from v / 100 minus its whole part,
// which rounds 120, 140, 230 ... knots just below their tens digit.
f64 ZANTH_CALL knots_tens_digit(ModuleVar* var) {
    const f64 v = var->value;
    f64 x = (v - 100.0 * as_f64(truncate_u32(v / 100.0))) / 10.0;
    // Below 45 knots the counter is parked at 0, 4, 5.5.
    if (below(v, 45.0)) x = 4.5;
    return stepped_digit(x);
}

f64 ZANTH_CALL knots_units_digit(ModuleVar* var) {
    const f64 v = var->value;
    f64 x = (v / 10.0 - as_f64(truncate_u32(v) / 10u)) * 10.0;
    if (at_most(v, 45.0)) x = 5.5;
    return rolling_digit(x);
}

// Token 0x40 is Mach x 20480, so 2048 counts are one tenth of Mach.
f64 ZANTH_CALL mach_tenths_digit(ModuleVar* var) { return stepped_digit(var->value / 2048.0); }

f64 ZANTH_CALL mach_hundredths_digit(ModuleVar* var) {
    const f64 v = var->value;
    return rolling_digit((v / 2048.0 - as_f64(truncate_u32(v) >> 11)) * 10.0);
}

// Above 10000 feet the marker comes down one knot per 1000 feet from 320.
// Above 320000 feet that would go below zero; the marker then stops at 0.
u32 high_altitude_target(f64 feet) { return truncate_u32(320.0 - feet / 1000.0); }

// The automatic marker speed for a flight phase; where no rule applies (a
// negative flap value, a vertical speed or flap value that is not a number)
// it stays as it is. A climb at an altitude that is not a number takes the
// high-altitude target, which the defined truncation makes 0.
u32 automatic_target(u32 target, f64 vs, f64 feet, f64 flaps) {
    if (at_least(vs, 300.0)) {  // climbing
        if (below(feet, 10000.0)) return 245;
        return high_altitude_target(feet);
    }
    if (strictly_between(-300.0, vs, 300.0)) {  // level
        if (above(flaps, 0.0)) return 230;
        if (flaps == 0.0 && at_most(feet, 10000.0)) return 240;
        if (flaps == 0.0 && above(feet, 10000.0)) return high_altitude_target(feet);
        return target;
    }
    if (at_most(vs, -300.0)) {  // descending
        if (at_least(feet, 10000.0)) return high_altitude_target(feet);
        if (below(feet, 10000.0) && flaps == 0.0) return 245;
        if (below(feet, 10000.0) && above(flaps, 0.0)) return 230;
        return target;
    }
    return target;
}

// Works on the gauge state and the variables the last update refreshed; the
// marker and its lit copy both call it and get the same speed.
f64 ZANTH_CALL speed_marker_speed(ModuleVar*) {
    if (marker_mode == marker_automatic)
        target_speed = automatic_target(target_speed, vertical_speed.value, altitude.value, flap_position.value);
    shown_marker_speed = target_speed;
    return as_f64(shown_marker_speed);
}

u32 ZANTH_CALL marker_decrease(u32, u32) {
    marker_mode = marker_manual;
    if (shown_marker_speed <= marker_lowest)
        host::send_key_event(event_marker_limit, 0);
    else
        target_speed -= 1;
    return 0;
}

u32 ZANTH_CALL marker_increase(u32, u32) {
    marker_mode = marker_manual;
    if (shown_marker_speed >= marker_highest)
        host::send_key_event(event_marker_limit, 0);
    else
        target_speed += 1;
    return 0;
}

u32 ZANTH_CALL marker_automatic_mode(u32, u32) {
    marker_mode = marker_automatic;
    return 0;
}

// ---- Routines --------------------------------------------------------------

void ZANTH_CALL asi_install(u32 resource) {
    host::install_element_list(root_element, resource);
    host::bind_module_variable(&mach);
    install_mouse_list(mouse_list);
}

void ZANTH_CALL asi_initialize() {
    host::initialize_element_list(root_element);
    host::bind_named_variable(&panel_lighting, light_name);
    host::bind_module_variable(&flap_position);
    host::bind_module_variable(&altitude);
    host::bind_module_variable(&vertical_speed);
}

void ZANTH_CALL asi_update() {
    host::update_element_list(root_element);
    host::refresh_module_variable(&flap_position);
    host::refresh_module_variable(&altitude);
    host::refresh_module_variable(&vertical_speed);
    host::refresh_module_variable(&mach);

    const bool lit = reader_shows_lit(panel_lighting);
    show_lit_set(lit, normal_set, lit_set);
    show_in_active_set(lit, marker_mode == marker_manual, manual_flag.header, manual_flag_lit.header);
    show_in_active_set(lit, below(mach.value / mach_scale, shutter_opens_at_mach), mach_shutter.header,
                       mach_shutter_lit.header);
}

void ZANTH_CALL asi_kill() {
    kill_mouse_list(mouse_list);
    host::kill_element_list(root_element);
}

// ---- Rows, as the element table gives them -----------------------------------

constinit const FailureRecord failures[] = {
    {.key = 6, .action = 3},
    {.key = 3, .action = 1},
    end_of_failures,
};

// A drum moves on y only; its window is its strip's bitmap + 3.
constexpr MovingImageRow drum_row(const Drum& d, ElementCallback digit) {
    return {.bitmap = d.strip,
            .at = d.position,
            .flags = 0x2,
            .failures = failures,
            .y = {.token = d.token, .callback = digit, .start = d.range_start, .end = d.range_end}};
}

// Every needle turns about the dial centre on the airspeed scale.
constexpr NeedleRow pointer_row(const NeedleShape& shape, u32 flags, u32 token, ElementCallback value,
                                s32 max_turn) {
    return {.shape = shape,
            .at = dial_centre,
            .flags = flags,
            .failures = failures,
            .token = token,
            .callback = value,
            .max_turn = max_turn,
            .table = airspeed_scale};
}

constexpr IconRow single_image_row(s32 bitmap, Point at) {
    return {.images = 1, .bitmap = bitmap, .at = at, .flags = 0x2};
}

constexpr MovingImageRow knots_units_row = drum_row(knots_units, knots_units_digit);
constexpr MovingImageRow knots_tens_row = drum_row(knots_tens, knots_tens_digit);
constexpr MovingImageRow knots_hundreds_row = drum_row(knots_hundreds, knots_hundreds_digit);
constexpr NeedleRow speed_marker_row =
    pointer_row(speed_marker_geometry, 0x3, 0, speed_marker_speed, speed_marker_max_turn);
constexpr MovingImageRow mach_hundredths_row = drum_row(mach_hundredths, mach_hundredths_digit);
constexpr MovingImageRow mach_tenths_row = drum_row(mach_tenths, mach_tenths_digit);
constexpr IconRow mach_shutter_row = single_image_row(bitmap_mach_shutter, mach_shutter_at);
constexpr IconRow manual_flag_row = single_image_row(bitmap_manual_flag, manual_flag_at);
constexpr NeedleRow maximum_speed_row =
    pointer_row(maximum_speed_geometry, 0x2, token_maximum_speed, maximum_speed, maximum_speed_max_turn);
constexpr NeedleRow airspeed_row = pointer_row(airspeed_geometry, 0x3, token_airspeed, airspeed, airspeed_max_turn);

}  // namespace

// ---- Records: one chain, in the order of the element table ---------------------

constinit StaticImage background = background_image(0x1, children<knots_units_drum>);
constinit MovingImage knots_units_drum = element<knots_units_row>(children<knots_tens_drum>);
constinit MovingImage knots_tens_drum = element<knots_tens_row>(children<knots_hundreds_drum>);
constinit MovingImage knots_hundreds_drum = element<knots_hundreds_row>(children<speed_marker>);
constinit Needle speed_marker = element<speed_marker_row>(children<mach_hundredths_drum>);
constinit MovingImage mach_hundredths_drum = element<mach_hundredths_row>(children<mach_tenths_drum>);
constinit MovingImage mach_tenths_drum = element<mach_tenths_row>(children<mach_shutter>);
constinit Icon mach_shutter = element<mach_shutter_row>(children<manual_flag>);
constinit Icon manual_flag = element<manual_flag_row>(children<maximum_speed_pointer>);
constinit Needle maximum_speed_pointer = element<maximum_speed_row>(children<airspeed_pointer>);
constinit Needle airspeed_pointer = element<airspeed_row>(children<lit_face>);

// The lit set: the lit face, then a lit copy of every element above, whose
// callback is the copied element's.
constinit StaticImage lit_face = lit_overlay_image(lit_face_at, children<knots_units_drum_lit>);
constinit MovingImage knots_units_drum_lit = lit_copy<knots_units_row>(children<knots_tens_drum_lit>);
constinit MovingImage knots_tens_drum_lit = lit_copy<knots_tens_row>(children<knots_hundreds_drum_lit>);
constinit MovingImage knots_hundreds_drum_lit = lit_copy<knots_hundreds_row>(children<speed_marker_lit>);
constinit Needle speed_marker_lit = lit_copy<speed_marker_row>(children<mach_hundredths_drum_lit>);
constinit MovingImage mach_hundredths_drum_lit = lit_copy<mach_hundredths_row>(children<mach_tenths_drum_lit>);
constinit MovingImage mach_tenths_drum_lit = lit_copy<mach_tenths_row>(children<mach_shutter_lit>);
constinit Icon mach_shutter_lit = lit_copy<mach_shutter_row>(children<manual_flag_lit>);
constinit Icon manual_flag_lit = lit_copy<manual_flag_row>(children<maximum_speed_pointer_lit>);
constinit Needle maximum_speed_pointer_lit = lit_copy<maximum_speed_row>(children<airspeed_pointer_lit>);
constinit Needle airspeed_pointer_lit = lit_copy<airspeed_row>();

// The marker knob: turn down, hand back to the automatic logic, turn up.
constinit MouseRect mouse_list[6] = {
    mouse_parent(),
    area({.box = knob_decrease_box, .cursor = cursor_decrease, .flags = mouse_click_step, .function = marker_decrease}),
    area({.box = knob_automatic_box, .function = marker_automatic_mode}),
    area({.box = knob_increase_box, .cursor = cursor_increase, .flags = mouse_click_step, .function = marker_increase}),
    mouse_end_of_parent,
    mouse_end_of_list,
};

}  // namespace asi

using namespace asi;

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_asi", 115, {
    .install = asi_install,
    .initialize = asi_initialize,
    .update = asi_update,
    .kill = asi_kill,
});

}  // namespace zanth
