// Anti-ice panel: the constants its records, artwork and tests share.
#pragma once

#include "gauge_records.h"

namespace zanth::ice {

inline constexpr s32 bitmap_background = 0x1000;
inline constexpr s32 bitmap_lever = 0x2000;           // image 0 up (OFF), image 1 (0x2003) down (ON)
inline constexpr s32 bitmap_anti_ice_light = 0x3000;  // image 0 black, image 1 (0x3003) lit
inline constexpr s32 bitmap_pitot_light = 0x4000;     // image 0 black, image 1 (0x4003) lit
inline constexpr s32 bitmap_marker = 0x5003;          // the markers' one image
inline constexpr s32 second_image = 3;                // image 1 is bitmap id + 3

inline constexpr Size background_size = {500, 348};
inline constexpr Size lever_size = {15, 35};
inline constexpr Size light_size = {36, 36};
inline constexpr Size marker_size = {36, 36};

// Engines 1, 2 and 3, in that order in every per-engine table below.
inline constexpr int engine_count = 3;

// Where each element sits on the background.
inline constexpr Point pitot_heat_switch_a_at = {327, 48};
inline constexpr Point pitot_heat_switch_b_at = {403, 48};
inline constexpr Point pitot_heat_light_a_at = {267, 22};
inline constexpr Point pitot_heat_light_b_at = {439, 21};
inline constexpr Point wing_switch_left_at = {62, 23};
inline constexpr Point wing_switch_right_at = {170, 23};
inline constexpr Point wing_light_left_at = {21, 64};
inline constexpr Point wing_light_right_at = {190, 65};
inline constexpr Point engine_switch_at[engine_count] = {{30, 280}, {122, 238}, {201, 279}};
inline constexpr Point engine_light_at[engine_count] = {{20, 234}, {111, 193}, {190, 233}};
inline constexpr Point marker_at[engine_count] = {{269, 232}, {355, 232}, {439, 232}};

// Mouse areas, one per switch.
inline constexpr Box pitot_heat_a_box = {314, 40, 40, 51};
inline constexpr Box pitot_heat_b_box = {390, 40, 40, 51};
inline constexpr Box wing_left_box = {47, 15, 43, 50};
inline constexpr Box wing_right_box = {156, 15, 43, 50};
inline constexpr Box engine_box[engine_count] = {{11, 271, 49, 50}, {100, 229, 49, 50}, {182, 271, 49, 50}};

// The per-engine values behind the markers, and the value below which a
// marker shows.
inline constexpr u32 engine_value_token[engine_count] = {0x94, 0xB7, 0xDA};
inline constexpr f64 marker_below = 6000.0;

// Sent on every update, value 0: pitot heat first, then engine anti-ice.
inline constexpr u32 event_pitot_heat_on = 0x10218;
inline constexpr u32 event_pitot_heat_off = 0x10219;
inline constexpr u32 event_engine_anti_ice_on = 0x101ED;
inline constexpr u32 event_engine_anti_ice_off = 0x101EE;

inline constexpr u32 failure_key_panel = 1;

// Where the pitot-static section ends and the black below it begins: the
// markers sit in the black.
inline constexpr s32 pitot_section_left = 248;
inline constexpr s32 pitot_section_bottom = 224;

// Gauge state words: 0 OFF, 1 ON.
extern u32 pitot_heat_a;
extern u32 pitot_heat_b;
extern u32 wing_anti_ice_left;
extern u32 wing_anti_ice_right;
extern u32 engine_anti_ice_engine1;
extern u32 engine_anti_ice_engine2;
extern u32 engine_anti_ice_engine3;

extern Icon pitot_heat_switch_a, pitot_heat_switch_b, pitot_heat_light_a, pitot_heat_light_b;
extern Icon wing_anti_ice_switch_left, wing_anti_ice_switch_right, wing_anti_ice_light_left,
    wing_anti_ice_light_right;
extern Icon engine_anti_ice_switch_engine1, engine_anti_ice_switch_engine2, engine_anti_ice_switch_engine3;
extern Icon engine_anti_ice_light_engine1, engine_anti_ice_light_engine2, engine_anti_ice_light_engine3;
extern Icon low_value_marker_engine1, low_value_marker_engine2, low_value_marker_engine3;

extern ModuleVar engine_value_engine1, engine_value_engine2, engine_value_engine3;
extern MouseRect mouse_list[10];

// Each switch's area holds its lever.
constexpr bool holds(Box box, Point at, Size size) {
    return box.x <= at.x && at.x + size.width <= box.x + box.width && box.y <= at.y &&
           at.y + size.height <= box.y + box.height;
}
static_assert(holds(pitot_heat_a_box, pitot_heat_switch_a_at, lever_size));
static_assert(holds(pitot_heat_b_box, pitot_heat_switch_b_at, lever_size));
static_assert(holds(wing_left_box, wing_switch_left_at, lever_size));
static_assert(holds(wing_right_box, wing_switch_right_at, lever_size));
static_assert(holds(engine_box[0], engine_switch_at[0], lever_size));
static_assert(holds(engine_box[1], engine_switch_at[1], lever_size));
static_assert(holds(engine_box[2], engine_switch_at[2], lever_size));

}  // namespace zanth::ice
