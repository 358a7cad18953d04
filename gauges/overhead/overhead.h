// Overhead panel: the constants its records, artwork and tests share.
#pragma once

#include "gauge_records.h"

namespace zanth::overhead {

inline constexpr s32 bitmap_background = 0x1000;
inline constexpr s32 bitmap_lit_overlay = 0x1003;
inline constexpr s32 bitmap_panel_light_knob = 0x2000;  // image 1: 0x2003
inline constexpr s32 bitmap_landing_switches = 0x3000;  // image 1: 0x3003
inline constexpr s32 bitmap_single_switch = 0x4000;     // image 1: 0x4003
inline constexpr s32 second_image = 3;                  // image 1 is bitmap id + 3

inline constexpr Size background_size = {426, 57};
inline constexpr Size lit_overlay_size = {426, 40};
inline constexpr Size knob_size = {70, 32};
inline constexpr Size landing_switches_size = {108, 30};
inline constexpr Size single_switch_first_size = {20, 26};
inline constexpr Size single_switch_second_size = {20, 25};

// Where each switch sits on the background.
inline constexpr Point landing_switches_at = {98, 18};
inline constexpr Point navigation_steady_at = {368, 22};
inline constexpr Point navigation_flash_at = {337, 22};
inline constexpr Point panel_light_knob_at = {3, 10};
inline constexpr Point turnoff_left_at = {250, 22};
inline constexpr Point turnoff_right_at = {272, 22};
inline constexpr Point taxi_at = {214, 22};
inline constexpr Point beacon_at = {405, 22};

// Mouse areas.
inline constexpr Box landing_switches_box = {98, 18, 108, 30};
inline constexpr Box navigation_flash_box = {337, 22, 20, 25};
inline constexpr Box navigation_steady_box = {368, 22, 20, 25};
inline constexpr Box panel_light_knob_box = {3, 10, 70, 30};
inline constexpr Box turnoff_left_box = {250, 22, 20, 25};
inline constexpr Box turnoff_right_box = {272, 22, 20, 25};
inline constexpr Box taxi_box = {214, 22, 20, 25};
inline constexpr Box beacon_box = {405, 22, 20, 25};
inline constexpr Box push_button_box = {302, 20, 24, 14};  // the OVR button of the background

// Simulator variables the three commanded switches show, and the events
// their areas send.
inline constexpr u32 token_landing_lights = 0x0E;
inline constexpr u32 token_navigation_flash = 0x0B;
inline constexpr u32 token_navigation_steady = 0x0A;
inline constexpr u32 event_landing_lights = 0x100D7;
inline constexpr u32 event_navigation_flash = 0x10018;
inline constexpr u32 event_navigation_steady = 0x10026;

inline constexpr u32 event_switch_click = 0x10000;
inline constexpr u32 event_push_button = 0x10173;
inline constexpr u32 push_button_value = 10;

inline constexpr u32 failure_key_overhead = 1;
inline constexpr u32 help_id = 0xA139;

// Gauge state words: 0 off (first position), 1 on (second position).
extern u32 panel_light_state;
extern u32 turnoff_left_state;
extern u32 turnoff_right_state;
extern u32 taxi_state;
extern u32 beacon_state;

extern ModuleVar light;
extern StaticImage lit_overlay;
extern Icon landing_switches, navigation_steady_switch, navigation_flash_switch, panel_light_knob,
    turnoff_left_switch, turnoff_right_switch, taxi_switch, beacon_switch;
extern MouseRect mouse_list[12];

}  // namespace zanth::overhead

namespace zanth::overhead {
// Each switch's area starts where its picture does.
constexpr bool starts_at(Box box, Point at) { return box.x == at.x && box.y == at.y; }
static_assert(starts_at(landing_switches_box, landing_switches_at));
static_assert(starts_at(navigation_flash_box, navigation_flash_at));
static_assert(starts_at(navigation_steady_box, navigation_steady_at));
static_assert(starts_at(panel_light_knob_box, panel_light_knob_at));
static_assert(starts_at(turnoff_left_box, turnoff_left_at));
static_assert(starts_at(turnoff_right_box, turnoff_right_at));
static_assert(starts_at(taxi_box, taxi_at));
static_assert(starts_at(beacon_box, beacon_at));
}  // namespace zanth::overhead
