// Flight director control panel: the mode selector (GA, OFF, HDG, VOR LOC,
// AUTO APP, MAN GS), the altitude hold switch and the pitch command knob.
// Reads no simulator token and sends no key event. Binds "FD.Mode.Select",
// "FD.Alt.Hold" and "FD.Pitch.Command", which its clicks step alongside its
// own copies, and "Light", which shows or hides its lit legends.
#include "fd.h"

#include <cstring>

#include "gauge_frame.h"

namespace zanth {

namespace fd {

constinit u32 mode_index = mode_off;
constinit u32 altitude_hold_flag = altitude_hold_off;
constinit f64 pitch_command = 0.0;

// Bound by name; used only through their pointers, never refreshed.
constinit ModuleVar named_mode_select = {.token = 0};
constinit ModuleVar named_altitude_hold = {.token = 0};
constinit ModuleVar named_pitch_command = {.token = 0};
constinit ModuleVar panel_lighting = {.token = 0};

namespace {

// The lit set is the overlay alone; nothing swaps with it.
constexpr auto& lit_set = group<lit_overlay>;

// ---- Steps --------------------------------------------------------------------

// Each copy is stepped by its own test; a step never leaves the range from
// inside it, and a value outside it only moves back toward it.
void mode_step_down(u32& mode) { step_down(mode, mode_ga); }
void mode_step_up(u32& mode) { step_up(mode, mode_highest); }

void pitch_step_down(f64& pitch) {
    if (above(pitch, pitch_lowest)) pitch = limit_below(pitch - pitch_step, pitch_lowest);
}
void pitch_step_up(f64& pitch) {
    if (below(pitch, pitch_highest)) pitch = limit_above(pitch + pitch_step, pitch_highest);
}

// "FD.Pitch.Command" belongs to whoever registered it, with no promise of
// a double's alignment: it is read and written bytewise.
void step_named_pitch(void (*step)(f64&)) {
    void* storage = named_pitch_command.pointer;
    if (storage == nullptr) return;
    f64 pitch;
    std::memcpy(&pitch, storage, sizeof pitch);
    step(pitch);
    std::memcpy(storage, &pitch, sizeof pitch);
}

// ---- Callbacks -----------------------------------------------------------------

f64 ZANTH_CALL pitch_pointer_value(ModuleVar*) { return pitch_command; }

// The named variable first, then the gauge's own copy; each returns 1.
u32 ZANTH_CALL mode_down(u32, u32) {
    if (u32* named = named_u32(named_mode_select)) mode_step_down(*named);
    mode_step_down(mode_index);
    return 1;
}

u32 ZANTH_CALL mode_up(u32, u32) {
    if (u32* named = named_u32(named_mode_select)) mode_step_up(*named);
    mode_step_up(mode_index);
    return 1;
}

u32 ZANTH_CALL altitude_hold_toggle(u32, u32) {
    if (u32* named = named_u32(named_altitude_hold)) toggle(*named);
    toggle(altitude_hold_flag);
    return 1;
}

u32 ZANTH_CALL pitch_down(u32, u32) {
    step_named_pitch(pitch_step_down);
    pitch_step_down(pitch_command);
    return 1;
}

u32 ZANTH_CALL pitch_up(u32, u32) {
    step_named_pitch(pitch_step_up);
    pitch_step_up(pitch_command);
    return 1;
}

// ---- Routines --------------------------------------------------------------------

void ZANTH_CALL fd_install(u32 resource) {
    host::install_element_list(root_element, resource);
    install_mouse_list(mouse_list);
}

void ZANTH_CALL fd_initialize() {
    host::initialize_element_list(root_element);
    host::bind_named_variable(&named_mode_select, mode_select_name);
    host::bind_named_variable(&named_altitude_hold, altitude_hold_name);
    host::bind_named_variable(&named_pitch_command, pitch_command_name);
    host::bind_named_variable(&panel_lighting, light_name);
}

void ZANTH_CALL fd_update() {
    host::update_element_list(root_element);
    set_hidden(lit_set, !reader_shows_lit(panel_lighting));
}

void ZANTH_CALL fd_kill() {
    kill_mouse_list(mouse_list);
    host::kill_element_list(root_element);
}

// ---- Rows -------------------------------------------------------------------------

constexpr NeedleRow pitch_command_pointer_row = {
    .shape = pitch_pointer_shape,
    .at = pitch_knob_centre,
    .flags = 0x3,
    .callback = pitch_pointer_value,
    .max_turn = pitch_pointer_max_turn,
    .table = pitch_scale,
};

}  // namespace

// ---- Records: one chain, in the order of the element table -----------------------

constinit StaticImage background = background_image(0x1, children<lit_overlay>);
constinit StaticImage lit_overlay = lit_overlay_image(lit_overlay_at, children<altitude_hold_switch>);
constinit Icon altitude_hold_switch = icon({.images = 2,
                                            .bitmap = bitmap_altitude_hold_switch,
                                            .at = altitude_hold_switch_at,
                                            .flags = 0x3,
                                            .callback = show_state<altitude_hold_flag>},
                                           children<mode_selector>);
constinit Icon mode_selector = icon({.images = mode_count,
                                     .bitmap = bitmap_mode_selector,
                                     .at = mode_selector_at,
                                     .flags = 0x3,
                                     .callback = show_state<mode_index>},
                                    children<pitch_command_pointer>);
constinit Needle pitch_command_pointer = element<pitch_command_pointer_row>();

constinit MouseRect mouse_list[] = {
    mouse_parent(),
    area({.box = mode_down_box, .cursor = cursor_decrease, .function = mode_down}),
    area({.box = mode_up_box, .cursor = cursor_increase, .function = mode_up}),
    area({.box = altitude_hold_box, .function = altitude_hold_toggle}),
    area({.box = pitch_down_box, .cursor = cursor_decrease, .flags = mouse_click_step, .function = pitch_down}),
    area({.box = pitch_up_box, .cursor = cursor_increase, .flags = mouse_click_step, .function = pitch_up}),
    mouse_end_of_parent,
    mouse_end_of_list,
};

}  // namespace fd

using namespace fd;

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_flight_director", 136, {
    .install = fd_install,
    .initialize = fd_initialize,
    .update = fd_update,
    .kill = fd_kill,
});

}  // namespace zanth
