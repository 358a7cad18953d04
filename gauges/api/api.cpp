// Approach progress indicator: two columns of approach lights, V/L over
// G.S., amber when the mode asks for the channel and green when it is
// inside its window. The left column follows the flight director's mode, the
// right one the simulator's flags; a black patch covers the panel below the
// left column in GA. Beside them lies a hidden switch.
// Reads tokens 0x69, 0x70 (right column modes), 0x28, 0x29 (V/L and G.S.
// window values), 0x31 (green lights enabled) and 0x3C (all lights off);
// sends 0x100D8 or 0x10000 (value 0) on every update, as the hidden switch
// stands. Binds "FD.Mode.Select"; does not switch with "Light".
#include "api.h"

#include <iterator>

#include "gauge_frame.h"

namespace zanth {

namespace api {

constinit u32 hidden_switch_state = 0;

// Bound in install, refreshed in update, in this order.
constinit ModuleVar right_vl_mode = {.token = token_right_vl_mode};
constinit ModuleVar right_vl_gs_mode = {.token = token_right_vl_gs_mode};
constinit ModuleVar vl_window_value = {.token = token_vl_window};
constinit ModuleVar green_enable = {.token = token_green_enable};
constinit ModuleVar gs_window_value = {.token = token_gs_window};
constinit ModuleVar lights_off = {.token = token_lights_off};

// Bound to "FD.Mode.Select": a u32 mode, or NULL.
constinit ModuleVar fd_mode = {.token = 0};

namespace {

// ---- The columns' rules -------------------------------------------------------

// Which window a green light needs open; never for a light the case leaves dark.
enum class Green { never, in_vl_window, in_gs_window, in_wide_gs_window };

// What a column shows in one case of its rules.
struct ColumnLights {
    bool amber_vl;
    bool amber_gs;
    Green green_vl;
    Green green_gs;
};

// The cases the two columns' rules choose from.
constexpr ColumnLights column_dark = {
    .amber_vl = false, .amber_gs = false, .green_vl = Green::never, .green_gs = Green::never};
constexpr ColumnLights vl_mode = {
    .amber_vl = true, .amber_gs = false, .green_vl = Green::in_vl_window, .green_gs = Green::never};
constexpr ColumnLights vl_gs_mode = {
    .amber_vl = true, .amber_gs = true, .green_vl = Green::in_vl_window, .green_gs = Green::in_gs_window};
constexpr ColumnLights manual_gs_mode = {
    .amber_vl = false, .amber_gs = true, .green_vl = Green::never, .green_gs = Green::in_wide_gs_window};

// The left column by flight director mode; GA shows the patch instead.
constexpr ColumnLights left_column_by_mode[] = {
    column_dark,     // GA
    column_dark,     // OFF
    column_dark,     // HDG
    vl_mode,         // VOR LOC
    vl_gs_mode,      // AUTO APP
    manual_gs_mode,  // MAN GS
};
static_assert(std::size(left_column_by_mode) == mode_count);
static_assert(mode_vor_loc == 3 && mode_auto_app == 4 && mode_man_gs == 5);

struct Column {
    Icon* amber_vl;
    Icon* amber_gs;
    Icon* green_vl;
    Icon* green_gs;
};

constexpr Column left_column = {&left_amber_vl, &left_amber_gs, &left_green_vl, &left_green_gs};
constexpr Column right_column = {&right_amber_vl, &right_amber_gs, &right_green_vl, &right_green_gs};

// Exact comparisons of the refreshed values; a window value that is not a
// number lies outside its window.
bool is_one(const ModuleVar& flag) { return flag.value == 1.0; }

bool inside(f64 value, f64 half_width) { return strictly_between(-half_width, value, half_width); }

bool window_open(Green green) {
    const bool enabled = green_enable.value != 0.0;
    switch (green) {
    case Green::in_vl_window: return enabled && inside(vl_window_value.value, vl_window_half_width);
    case Green::in_gs_window: return enabled && inside(gs_window_value.value, gs_window_half_width);
    case Green::in_wide_gs_window: return enabled && inside(gs_window_value.value, wide_gs_window_half_width);
    case Green::never: return false;
    }
    return false;
}

void show(const Column& column, const ColumnLights& lights) {
    set_hidden(column.amber_vl->header, !lights.amber_vl);
    set_hidden(column.amber_gs->header, !lights.amber_gs);
    set_hidden(column.green_vl->header, !window_open(lights.green_vl));
    set_hidden(column.green_gs->header, !window_open(lights.green_gs));
}

// A is tested first: with both flags at 1 the column shows V/L only.
const ColumnLights& right_column_lights() {
    if (is_one(lights_off)) return column_dark;
    if (is_one(right_vl_mode)) return vl_mode;
    if (is_one(right_vl_gs_mode)) return vl_gs_mode;
    return column_dark;
}

const ColumnLights& left_column_lights(u32 mode) {
    if (is_one(lights_off) || mode >= mode_count) return column_dark;
    return left_column_by_mode[mode];
}

// ---- Update steps ----------------------------------------------------------------

// The two black images swap, and the switch's event goes out.
void hidden_switch() {
    set_hidden(hidden_switch_clear.header, hidden_switch_state != 0);
    set_hidden(hidden_switch_set.header, hidden_switch_state == 0);
    host::send_key_event(hidden_switch_state == 1 ? event_hidden_switch_set : event_hidden_switch_clear, 0);
}

void refresh_variables() {
    host::refresh_module_variable(&right_vl_mode);
    host::refresh_module_variable(&right_vl_gs_mode);
    host::refresh_module_variable(&vl_window_value);
    host::refresh_module_variable(&green_enable);
    host::refresh_module_variable(&gs_window_value);
    host::refresh_module_variable(&lights_off);
}

// Without "FD.Mode.Select" the left column and the patch stay dark.
void left_column_and_patch() {
    const u32* mode = named_u32(fd_mode);
    set_hidden(blank_patch.header, mode == nullptr || *mode != mode_ga);
    show(left_column, mode == nullptr ? column_dark : left_column_lights(*mode));
}

// ---- Routines ---------------------------------------------------------------------

void ZANTH_CALL api_install(u32 resource) {
    host::install_element_list(root_element, resource);
    host::bind_module_variable(&right_vl_mode);
    host::bind_module_variable(&right_vl_gs_mode);
    host::bind_module_variable(&vl_window_value);
    host::bind_module_variable(&green_enable);
    host::bind_module_variable(&gs_window_value);
    host::bind_module_variable(&lights_off);
    install_mouse_list(mouse_list);
}

void ZANTH_CALL api_initialize() {
    host::initialize_element_list(root_element);
    host::bind_named_variable(&fd_mode, mode_select_name);
}

void ZANTH_CALL api_update() {
    host::update_element_list(root_element);
    hidden_switch();
    refresh_variables();
    show(right_column, right_column_lights());
    left_column_and_patch();
}

void ZANTH_CALL api_kill() {
    kill_mouse_list(mouse_list);
    host::kill_element_list(root_element);
}

// ---- Records ---------------------------------------------------------------------

// Every light and the patch: one opaque image, switched by the hidden bit.
constexpr Icon lamp(s32 bitmap, Point at, ElementHeader** kids) {
    return icon({.images = 1, .bitmap = bitmap, .at = at, .flags = 0x6}, kids);
}

constexpr Icon black_switch_image(s32 bitmap, ElementHeader** kids = nullptr) {
    return icon({.images = 1, .bitmap = bitmap, .at = hidden_switch_at, .flags = 0x3}, kids);
}

}  // namespace

// One chain, in the order of the element table: each green light after the
// amber one it covers.
constinit StaticImage background = background_image(0x1, children<blank_patch>);
constinit Icon blank_patch = lamp(bitmap_blank_patch, blank_patch_at, children<left_amber_vl>);
constinit Icon left_amber_vl = lamp(bitmap_amber_vl, {left_column_x, vl_row_y}, children<left_amber_gs>);
constinit Icon left_amber_gs = lamp(bitmap_amber_gs, {left_column_x, gs_row_y}, children<right_amber_gs>);
constinit Icon right_amber_gs = lamp(bitmap_amber_gs, {right_column_x, gs_row_y}, children<right_amber_vl>);
constinit Icon right_amber_vl = lamp(bitmap_amber_vl, {right_column_x, vl_row_y}, children<right_green_vl>);
constinit Icon right_green_vl = lamp(bitmap_green_vl, {right_column_x, vl_row_y}, children<left_green_vl>);
constinit Icon left_green_vl = lamp(bitmap_green_vl, {left_column_x, vl_row_y}, children<right_green_gs>);
constinit Icon right_green_gs = lamp(bitmap_green_gs, {right_column_x, gs_row_y}, children<left_green_gs>);
constinit Icon left_green_gs = lamp(bitmap_green_gs, {left_column_x, gs_row_y}, children<hidden_switch_set>);
constinit Icon hidden_switch_set = black_switch_image(bitmap_hidden_switch_set, children<hidden_switch_clear>);
constinit Icon hidden_switch_clear = black_switch_image(bitmap_hidden_switch_clear);

constinit MouseRect mouse_list[] = {
    mouse_parent(),
    area({.box = hidden_switch_box, .function = toggle_on_click<hidden_switch_state>}),
    mouse_end_of_parent,
    mouse_end_of_list,
};

}  // namespace api

using namespace api;

constinit ElementHeader* root_element = &background.header;

constinit GaugeHeader gauge_header = make_gauge_header("zanth_approach_progress_ind", 157, {
    .install = api_install,
    .initialize = api_initialize,
    .update = api_update,
    .kill = api_kill,
});

}  // namespace zanth
