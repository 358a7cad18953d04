// Altitude alert and parking brake panel: the constants its records,
// artwork and tests share.
#pragma once

#include "gauge_records.h"
#include "named_variables.h"

namespace zanth::brake {

// ---- Bitmaps ------------------------------------------------------------------

inline constexpr s32 bitmap_background = 0x1000;
inline constexpr s32 bitmap_parking_brake_light = 0x2000;
inline constexpr s32 bitmap_handle_released = 0x3000;
inline constexpr s32 bitmap_handle_set = 0x4000;
inline constexpr s32 bitmap_altitude_alert_light = 0x5000;

inline constexpr Size background_size = {300, 376};
inline constexpr Size parking_brake_light_size = {74, 74};
inline constexpr Size handle_size = {212, 203};
inline constexpr Size altitude_alert_light_size = {42, 70};

// Where each element sits on the background.
inline constexpr Point parking_brake_light_at = {208, 284};
inline constexpr Point handle_at = {5, 169};  // both handle images
inline constexpr Point alert_readout_at = {111, 50};
inline constexpr Point altitude_alert_light_at = {60, 37};

// ---- The alert readout ----------------------------------------------------------

inline constexpr Size alert_readout_box = {141, 46};
inline constexpr u32 alert_readout_chars = 5;
inline constexpr u32 alert_readout_text_colour = 0xFFFFFF;
inline constexpr u32 alert_readout_background_colour = 0x000000;
// The largest setting the five characters hold.
inline constexpr u32 alert_readout_largest = 99999;

// ---- Mouse areas --------------------------------------------------------------

// The handle's area reaches below the background's bottom edge.
inline constexpr Box handle_box = {5, 167, 204, 369};
// The setting knob's left and right halves.
inline constexpr Box setting_down_box = {184, 88, 53, 72};
inline constexpr Box setting_up_box = {240, 88, 53, 72};

// The round knob the two halves lie across, for the artwork.
inline constexpr Point setting_knob_centre = {238, 124};
inline constexpr s32 setting_knob_radius = 27;

// ---- Simulator tokens and events ------------------------------------------------

inline constexpr u32 token_parking_brake = 0x143;  // B: 0 released, non-zero set
inline constexpr u32 token_altitude = 0x4A;        // H
inline constexpr u32 token_gear_lever = 0x14B;     // L: 0 lever up
inline constexpr u32 token_condition_148 = 0x148;  // M

// The handle's key event, chosen by the parking brake token.
inline constexpr u32 event_handle_while_released = 0x100D8;
inline constexpr u32 event_handle_while_set = 0x10034;

// ---- The alert setting ----------------------------------------------------------

inline constexpr auto& alert_setting_name = alt_alert_name;
inline constexpr u32 setting_step = 100;
inline constexpr u32 setting_steps_down_above = 100;
inline constexpr u32 setting_steps_up_below = 99900;
inline constexpr f64 alert_band_from = 300.0;  // away from the setting, both strict
inline constexpr f64 alert_band_to = 700.0;

// ---- Records ----------------------------------------------------------------------

extern StaticImage background;
extern Icon parking_brake_light, handle_released, handle_set, altitude_alert_light;
extern StringElement alert_readout;
extern MouseRect mouse_list[6];

// The module's own variables: B, H, L and M, bound at install and refreshed
// at update, and the alert setting, bound to "Alt.Alert".
extern ModuleVar parking_brake, altitude, gear_lever, condition_148;
extern ModuleVar alert_setting;

}  // namespace zanth::brake

namespace zanth::brake {
// The knob lies across both halves, inside the plate's areas.
static_assert(setting_down_box.x + setting_down_box.width < setting_up_box.x);
static_assert(setting_knob_centre.x > setting_down_box.x + setting_down_box.width &&
              setting_knob_centre.x < setting_up_box.x);
// Up steps stay within what the readout shows.
static_assert(setting_steps_up_below - 1 + setting_step <= alert_readout_largest);
// Down steps never wrap below 0.
static_assert(setting_steps_down_above >= setting_step);
}  // namespace zanth::brake
