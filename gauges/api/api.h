// Approach progress indicator: the constants its records, artwork and tests
// share.
#pragma once

#include "gauge_records.h"
#include "named_variables.h"

namespace zanth::api {

// ---- Bitmaps ----------------------------------------------------------------

inline constexpr s32 bitmap_background = 0x1000;
inline constexpr s32 bitmap_hidden_switch_set = 0x1100;
inline constexpr s32 bitmap_hidden_switch_clear = 0x1200;
inline constexpr s32 bitmap_amber_vl = 0x1300;
inline constexpr s32 bitmap_green_vl = 0x1400;
inline constexpr s32 bitmap_amber_gs = 0x1500;
inline constexpr s32 bitmap_green_gs = 0x1600;
inline constexpr s32 bitmap_blank_patch = 0x1700;

inline constexpr Size background_size = {350, 167};
inline constexpr Size hidden_switch_size = {155, 151};
inline constexpr Size lamp_size = {60, 25};

// ---- Where the lights sit ------------------------------------------------------

// Two columns, each a V/L light over a G.S. light; the green version of a
// light sits on the amber one.
inline constexpr s32 left_column_x = 35;
inline constexpr s32 right_column_x = 97;
inline constexpr s32 vl_row_y = 29;
inline constexpr s32 gs_row_y = 56;

inline constexpr Point blank_patch_at = {35, 137};
inline constexpr Point hidden_switch_at = {214, 38};
inline constexpr Box hidden_switch_box = {227, 28, 124, 139};

// ---- Simulator values ------------------------------------------------------------

inline constexpr u32 token_right_vl_mode = 0x69;     // exactly 1: the right column in V/L mode
inline constexpr u32 token_right_vl_gs_mode = 0x70;  // exactly 1: the right column in V/L and G.S. mode
inline constexpr u32 token_vl_window = 0x28;         // the green V/L lights need it inside the V/L window
inline constexpr u32 token_green_enable = 0x31;      // the green lights need it non-zero
inline constexpr u32 token_gs_window = 0x29;         // the green G.S. lights need it inside the G.S. window
inline constexpr u32 token_lights_off = 0x3C;        // exactly 1: both columns dark

// The windows are open strictly inside their bounds.
inline constexpr f64 vl_window_half_width = 25.0;
inline constexpr f64 gs_window_half_width = 25.0;
inline constexpr f64 wide_gs_window_half_width = 30.0;  // MAN GS

// ---- Flight director mode ------------------------------------------------------------

inline constexpr auto& mode_select_name = fd_mode_select_name;

// "FD.Mode.Select", as the flight director's selector sets it.
inline constexpr u32 mode_ga = fd_mode_ga;
inline constexpr u32 mode_off = fd_mode_off;
inline constexpr u32 mode_hdg = fd_mode_hdg;
inline constexpr u32 mode_vor_loc = fd_mode_vor_loc;
inline constexpr u32 mode_auto_app = fd_mode_auto_app;
inline constexpr u32 mode_man_gs = fd_mode_man_gs;
inline constexpr u32 mode_count = fd_mode_count;

// ---- Hidden switch -------------------------------------------------------------------

// Sent with value 0 on every update: the first while the switch is set,
// the second while it is clear.
inline constexpr u32 event_hidden_switch_set = 0x100D8;
inline constexpr u32 event_hidden_switch_clear = 0x10000;

extern u32 hidden_switch_state;

// ---- Records, in drawing order ----------------------------------------------------

extern StaticImage background;
extern Icon blank_patch, left_amber_vl, left_amber_gs, right_amber_gs, right_amber_vl, right_green_vl, left_green_vl,
    right_green_gs, left_green_gs, hidden_switch_set, hidden_switch_clear;
extern MouseRect mouse_list[];

// The module's own variables, bound in install and refreshed in update in
// this order, and "FD.Mode.Select", bound by name.
extern ModuleVar right_vl_mode, right_vl_gs_mode, vl_window_value, green_enable, gs_window_value, lights_off;
extern ModuleVar fd_mode;

}  // namespace zanth::api
