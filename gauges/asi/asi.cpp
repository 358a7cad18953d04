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

// ---- Elements, in drawing order -----------------------------------------------

extern StaticImage background;
extern MovingImage knots_units_drum, knots_tens_drum, knots_hundreds_drum;
extern Needle speed_marker;
extern MovingImage mach_hundredths_drum, mach_tenths_drum;
extern Icon mach_shutter, manual_flag;
extern Needle maximum_speed_pointer, airspeed_pointer;
extern StaticImage lit_face;
extern MovingImage knots_units_drum_lit, knots_tens_drum_lit, knots_hundreds_drum_lit;
extern Needle speed_marker_lit;
extern MovingImage mach_hundredths_drum_lit, mach_tenths_drum_lit;
extern Icon mach_shutter_lit, manual_flag_lit;
extern Needle maximum_speed_pointer_lit, airspeed_pointer_lit;

// What the lights switch; the shutter and the flag follow rules of their own.
ElementHeader* const normal_set[] = {
    &knots_units_drum.header,
    &knots_tens_drum.header,
    &knots_hundreds_drum.header,
    &speed_marker.header,
    &mach_hundredths_drum.header,
    &mach_tenths_drum.header,
    &maximum_speed_pointer.header,
    &airspeed_pointer.header,
};
ElementHeader* const lit_set[] = {
    &lit_face.header,
    &knots_units_drum_lit.header,
    &knots_tens_drum_lit.header,
    &knots_hundreds_drum_lit.header,
    &speed_marker_lit.header,
    &mach_hundredths_drum_lit.header,
    &mach_tenths_drum_lit.header,
    &maximum_speed_pointer_lit.header,
    &airspeed_pointer_lit.header,
};

extern MouseRect mouse_list[6];

}  // namespace asi

using namespace asi;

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
    if (v < 45.0) x = 4.5;
    return stepped_digit(x);
}

f64 ZANTH_CALL knots_units_digit(ModuleVar* var) {
    const f64 v = var->value;
    f64 x = (v / 10.0 - as_f64(truncate_u32(v) / 10u)) * 10.0;
    if (v <= 45.0) x = 5.5;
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
    if (vs >= 300.0) {  // climbing
        if (feet < 10000.0) return 245;
        return high_altitude_target(feet);
    }
    if (vs > -300.0 && vs < 300.0) {  // level
        if (flaps > 0.0) return 230;
        if (flaps == 0.0 && feet <= 10000.0) return 240;
        if (flaps == 0.0 && feet > 10000.0) return high_altitude_target(feet);
        return target;
    }
    if (vs <= -300.0) {  // descending
        if (feet >= 10000.0) return high_altitude_target(feet);
        if (feet < 10000.0 && flaps == 0.0) return 245;
        if (feet < 10000.0 && flaps > 0.0) return 230;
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

// An element that only the active set shows, and only while `shown`.
void show_in_active_set(bool lit, bool shown, ElementHeader& normal, ElementHeader& lit_copy) {
    set_hidden(normal, !shown || lit);
    set_hidden(lit_copy, !shown || !lit);
}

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
    show_in_active_set(lit, mach.value / mach_scale < shutter_opens_at_mach, mach_shutter.header,
                       mach_shutter_lit.header);
}

void ZANTH_CALL asi_kill() {
    kill_mouse_list(mouse_list);
    host::kill_element_list(root_element);
}

// ---- Record shapes -----------------------------------------------------------

constinit const FailureRecord failures[] = {
    {.key = 6, .action = 3},
    {.key = 3, .action = 1},
    {.key = 0, .action = 0},
};

constexpr u32 lit_flag = flag_bright;

constexpr MovingAxis still_axis = {.source = {.token = 0}, .callback = nullptr, .range_start = 0.0, .range_end = 0.0};

constexpr MovingImage drum(const Drum& d, u32 flags, ElementCallback digit) {
    return {
        .header = {.type = ElementType::moving_image,
                   .bitmap_id = d.strip,
                   .position = d.position,
                   .owner = &gauge_header,
                   .failures = failures,
                   .image_flags = flags},
        .x = still_axis,
        .y = {.source = {.token = d.token}, .callback = digit, .range_start = d.range_start, .range_end = d.range_end},
    };
}

constexpr Needle pointer(const Pointer& p, u32 flags, u32 token, ElementCallback value) {
    return {
        .header = {.type = ElementType::needle,
                   .bitmap_id = p.bitmap,
                   .position = dial_centre,
                   .pivot = p.pivot,
                   .owner = &gauge_header,
                   .failures = failures,
                   .image_flags = flags},
        .source = {.token = token},
        .callback = value,
        .tip = p.tip,
        .table = nullptr,
        .entry_count = scale_entry_count,
        .max_turn = p.max_turn,
    };
}

constexpr Icon single_image(s32 bitmap, Point at, u32 flags) {
    return {
        .header = {.type = ElementType::icon, .bitmap_id = bitmap, .position = at, .owner = &gauge_header, .image_flags = flags},
        .source = {.token = 0},
        .callback = nullptr,
        .image_count = 1,
    };
}

// Table S, once for each needle: the host keeps its angles in the entries.
struct Scale {
    NonlinearityEntry entries[scale_entry_count];
};

constexpr Scale scale_copy() {
    Scale scale{};
    for (u32 i = 0; i < scale_entry_count; ++i) scale.entries[i] = {.point = scale_s[i].point, .value = scale_s[i].knots};
    return scale;
}

// ---- Element rows, as the element table gives them ----------------------------

constexpr MovingImage knots_units_row = drum(knots_units, 0x2, knots_units_digit);
constexpr MovingImage knots_tens_row = drum(knots_tens, 0x2, knots_tens_digit);
constexpr MovingImage knots_hundreds_row = drum(knots_hundreds, 0x2, knots_hundreds_digit);
constexpr Needle speed_marker_row = pointer(speed_marker_geometry, 0x3, 0, speed_marker_speed);
constexpr MovingImage mach_hundredths_row = drum(mach_hundredths, 0x2, mach_hundredths_digit);
constexpr MovingImage mach_tenths_row = drum(mach_tenths, 0x2, mach_tenths_digit);
constexpr Icon mach_shutter_row = single_image(bitmap_mach_shutter, mach_shutter_at, 0x2);
constexpr Icon manual_flag_row = single_image(bitmap_manual_flag, manual_flag_at, 0x2);
constexpr Needle maximum_speed_row = pointer(maximum_speed_geometry, 0x2, token_maximum_speed, maximum_speed);
constexpr Needle airspeed_row = pointer(airspeed_geometry, 0x3, token_airspeed, airspeed);

// A row placed in the chain; its lit copy adds the bright bit.
template <class Element>
constexpr Element in_chain(Element element, ElementHeader** next) {
    element.header.children = next;
    return element;
}

template <class Element>
constexpr Element lit_copy(Element element, ElementHeader** next) {
    element.header.image_flags |= lit_flag;
    element.header.children = next;
    return element;
}

constexpr Needle on_scale(Needle needle, NonlinearityEntry* scale) {
    needle.table = scale;
    return needle;
}

}  // namespace

// ---- Records ---------------------------------------------------------------

namespace asi {

constinit Scale speed_marker_scale = scale_copy();
constinit Scale maximum_speed_scale = scale_copy();
constinit Scale airspeed_scale = scale_copy();
constinit Scale speed_marker_lit_scale = scale_copy();
constinit Scale maximum_speed_lit_scale = scale_copy();
constinit Scale airspeed_lit_scale = scale_copy();

// The elements form one chain: each one's only child is the next one, so the
// chain is the drawing order.
constinit ElementHeader* after_background[] = {&knots_units_drum.header, nullptr};
constinit ElementHeader* after_knots_units[] = {&knots_tens_drum.header, nullptr};
constinit ElementHeader* after_knots_tens[] = {&knots_hundreds_drum.header, nullptr};
constinit ElementHeader* after_knots_hundreds[] = {&speed_marker.header, nullptr};
constinit ElementHeader* after_speed_marker[] = {&mach_hundredths_drum.header, nullptr};
constinit ElementHeader* after_mach_hundredths[] = {&mach_tenths_drum.header, nullptr};
constinit ElementHeader* after_mach_tenths[] = {&mach_shutter.header, nullptr};
constinit ElementHeader* after_mach_shutter[] = {&manual_flag.header, nullptr};
constinit ElementHeader* after_manual_flag[] = {&maximum_speed_pointer.header, nullptr};
constinit ElementHeader* after_maximum_speed[] = {&airspeed_pointer.header, nullptr};
constinit ElementHeader* after_airspeed[] = {&lit_face.header, nullptr};
constinit ElementHeader* after_lit_face[] = {&knots_units_drum_lit.header, nullptr};
constinit ElementHeader* after_knots_units_lit[] = {&knots_tens_drum_lit.header, nullptr};
constinit ElementHeader* after_knots_tens_lit[] = {&knots_hundreds_drum_lit.header, nullptr};
constinit ElementHeader* after_knots_hundreds_lit[] = {&speed_marker_lit.header, nullptr};
constinit ElementHeader* after_speed_marker_lit[] = {&mach_hundredths_drum_lit.header, nullptr};
constinit ElementHeader* after_mach_hundredths_lit[] = {&mach_tenths_drum_lit.header, nullptr};
constinit ElementHeader* after_mach_tenths_lit[] = {&mach_shutter_lit.header, nullptr};
constinit ElementHeader* after_mach_shutter_lit[] = {&manual_flag_lit.header, nullptr};
constinit ElementHeader* after_manual_flag_lit[] = {&maximum_speed_pointer_lit.header, nullptr};
constinit ElementHeader* after_maximum_speed_lit[] = {&airspeed_pointer_lit.header, nullptr};

constinit StaticImage background = {
    .header = {.type = ElementType::static_image,
               .bitmap_id = bitmap_background,
               .position = {0, 0},
               .owner = &gauge_header,
               .children = after_background,
               .failures = nullptr,
               .image_flags = 0x1},
};
constinit MovingImage knots_units_drum = in_chain(knots_units_row, after_knots_units);
constinit MovingImage knots_tens_drum = in_chain(knots_tens_row, after_knots_tens);
constinit MovingImage knots_hundreds_drum = in_chain(knots_hundreds_row, after_knots_hundreds);
constinit Needle speed_marker = in_chain(on_scale(speed_marker_row, speed_marker_scale.entries), after_speed_marker);
constinit MovingImage mach_hundredths_drum = in_chain(mach_hundredths_row, after_mach_hundredths);
constinit MovingImage mach_tenths_drum = in_chain(mach_tenths_row, after_mach_tenths);
constinit Icon mach_shutter = in_chain(mach_shutter_row, after_mach_shutter);
constinit Icon manual_flag = in_chain(manual_flag_row, after_manual_flag);
constinit Needle maximum_speed_pointer =
    in_chain(on_scale(maximum_speed_row, maximum_speed_scale.entries), after_maximum_speed);
constinit Needle airspeed_pointer = in_chain(on_scale(airspeed_row, airspeed_scale.entries), after_airspeed);
constinit StaticImage lit_face = {
    .header = {.type = ElementType::static_image,
               .bitmap_id = bitmap_lit_face,
               .position = lit_face_at,
               .owner = &gauge_header,
               .children = after_lit_face,
               .failures = nullptr,
               .image_flags = 0x7},
};
constinit MovingImage knots_units_drum_lit = lit_copy(knots_units_row, after_knots_units_lit);
constinit MovingImage knots_tens_drum_lit = lit_copy(knots_tens_row, after_knots_tens_lit);
constinit MovingImage knots_hundreds_drum_lit = lit_copy(knots_hundreds_row, after_knots_hundreds_lit);
constinit Needle speed_marker_lit =
    lit_copy(on_scale(speed_marker_row, speed_marker_lit_scale.entries), after_speed_marker_lit);
constinit MovingImage mach_hundredths_drum_lit = lit_copy(mach_hundredths_row, after_mach_hundredths_lit);
constinit MovingImage mach_tenths_drum_lit = lit_copy(mach_tenths_row, after_mach_tenths_lit);
constinit Icon mach_shutter_lit = lit_copy(mach_shutter_row, after_mach_shutter_lit);
constinit Icon manual_flag_lit = lit_copy(manual_flag_row, after_manual_flag_lit);
constinit Needle maximum_speed_pointer_lit =
    lit_copy(on_scale(maximum_speed_row, maximum_speed_lit_scale.entries), after_maximum_speed_lit);
constinit Needle airspeed_pointer_lit = lit_copy(on_scale(airspeed_row, airspeed_lit_scale.entries), nullptr);

constinit MouseRect mouse_list[6] = {
    mouse_parent(),
    {.kind = MouseKind::child,
     .box = knob_decrease_box,
     .cursor = cursor_decrease,
     .flags = mouse_click_step,
     .function = marker_decrease},
    {.kind = MouseKind::child,
     .box = knob_automatic_box,
     .cursor = cursor_click,
     .flags = mouse_click,
     .function = marker_automatic_mode},
    {.kind = MouseKind::child,
     .box = knob_increase_box,
     .cursor = cursor_increase,
     .flags = mouse_click_step,
     .function = marker_increase},
    mouse_end_of_parent,
    mouse_end_of_list,
};

}  // namespace asi

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_asi", 115, {
    .install = asi_install,
    .initialize = asi_initialize,
    .update = asi_update,
    .kill = asi_kill,
});

}  // namespace zanth
