// Low-fuel and master caution annunciator: the constants its records,
// artwork and tests share.
#pragma once

#include "gauge_records.h"
#include "named_variables.h"

namespace zanth::low_fuel {

// ---- Bitmaps ------------------------------------------------------------------

inline constexpr s32 bitmap_background = 0x1000;
inline constexpr s32 bitmap_low_fuel_light = 0x1100;
inline constexpr s32 bitmap_master_caution_light = 0x1200;
inline constexpr s32 bitmap_height_light = 0x1300;
inline constexpr s32 bitmap_acknowledge_cap = 0x1400;
inline constexpr s32 bitmap_altitude_alert_light = 0x1500;

inline constexpr Size background_size = {300, 188};
inline constexpr Size low_fuel_light_size = {84, 49};
inline constexpr Size master_caution_light_size = {55, 55};
inline constexpr Size height_light_size = {55, 55};
inline constexpr Size acknowledge_cap_size = {58, 58};
inline constexpr Size altitude_alert_light_size = {78, 44};

// Where each light sits on the background.
inline constexpr Point low_fuel_light_at = {11, 31};
inline constexpr Point master_caution_light_at = {223, 9};
inline constexpr Point height_light_at = {238, 127};
inline constexpr Point acknowledge_cap_at = {236, 125};
inline constexpr Point altitude_alert_light_at = {129, 139};

// The acknowledge cap's area, the one mouse area.
inline constexpr Box acknowledge_box = {236, 125, 58, 58};

inline constexpr u32 failure_key_lights = 1;

// ---- Simulator tokens ---------------------------------------------------------

inline constexpr u32 token_tank1_quantity = 0x130;
inline constexpr u32 token_tank2_quantity = 0x131;
inline constexpr u32 token_tank3_quantity = 0x12F;
inline constexpr u32 token_height_condition = 0x67;
inline constexpr u32 token_altitude_msl = 0x49;       // metres
inline constexpr u32 token_ground_elevation = 0x02;   // metres x 256
inline constexpr u32 token_gear_lever = 0x14B;        // 0 lever up
inline constexpr u32 token_caution_3c = 0x3C;
inline constexpr u32 token_caution_43 = 0x43;
inline constexpr u32 token_caution_44 = 0x44;
inline constexpr u32 token_yaw_damper_test = 0x72;
inline constexpr u32 token_condition_149 = 0x149;
inline constexpr u32 token_altitude = 0x4A;           // the unit of the alert setting

// ---- The lights' rules --------------------------------------------------------

inline constexpr f64 low_fuel_below = 1038.0;         // sum of the three tanks
inline constexpr f64 caution_condition_149_above = 13000.0;
inline constexpr f64 ground_elevation_scale = 256.0;
inline constexpr f64 height_light_from = 122.0;       // metres above the ground
inline constexpr f64 alert_band_from = 300.0;         // away from the setting, both strict
inline constexpr f64 alert_band_to = 700.0;

// ---- "Alt.Alert" --------------------------------------------------------------

inline constexpr auto& alert_setting_name = alt_alert_name;
inline constexpr u32 alert_setting_at_load = 11000;

// ---- State and records --------------------------------------------------------

// 0 or 1; each click on the acknowledge cap toggles it.
extern u32 acknowledge_state;
// The storage of "Alt.Alert": written only by the parking brake panel.
extern u32 alert_setting;

extern StaticImage background;
extern Icon low_fuel_light, master_caution_light, height_light, acknowledge_cap, altitude_alert_light;
extern MouseRect mouse_list[4];

}  // namespace zanth::low_fuel

namespace zanth::low_fuel {
// The cap lies over the height light, 58 x 58 around 55 x 55, and its area
// is the cap.
static_assert(acknowledge_box.x == acknowledge_cap_at.x && acknowledge_box.y == acknowledge_cap_at.y);
static_assert(acknowledge_box.width == acknowledge_cap_size.width &&
              acknowledge_box.height == acknowledge_cap_size.height);
static_assert(acknowledge_cap_at.x < height_light_at.x && acknowledge_cap_at.y < height_light_at.y);
static_assert(height_light_at.x + height_light_size.width <= acknowledge_cap_at.x + acknowledge_cap_size.width);
static_assert(height_light_at.y + height_light_size.height <= acknowledge_cap_at.y + acknowledge_cap_size.height);
}  // namespace zanth::low_fuel
