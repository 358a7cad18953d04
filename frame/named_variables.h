// The named variables through which gauges meet, by their exact names, and
// what their values mean. Each has one owner that registers its storage;
// the others bind to it by name.
#pragma once

#include "gauge_records.h"

namespace zanth {

inline constexpr const char light_name[] = "Light";                    // u32, 0 off, 1 on: the standby compass
inline constexpr const char alt_alert_name[] = "Alt.Alert";            // u32 feet: the low-fuel annunciator
inline constexpr const char decision_height_name[] = "Decision.Height";  // u32 feet: outside the panel
inline constexpr const char fd_mode_select_name[] = "FD.Mode.Select";  // u32, below: outside the panel
inline constexpr const char fd_alt_hold_name[] = "FD.Alt.Hold";        // u32, 0 or 1: outside the panel
inline constexpr const char fd_pitch_command_name[] = "FD.Pitch.Command";  // f64, -10 to 15: outside the panel

// "FD.Mode.Select": the flight director's mode, as its selector sets it.
inline constexpr u32 fd_mode_ga = 0;
inline constexpr u32 fd_mode_off = 1;
inline constexpr u32 fd_mode_hdg = 2;
inline constexpr u32 fd_mode_vor_loc = 3;
inline constexpr u32 fd_mode_auto_app = 4;
inline constexpr u32 fd_mode_man_gs = 5;
inline constexpr u32 fd_mode_count = 6;

}  // namespace zanth
