// Radio magnetic indicator: the constants its records, artwork and tests
// share.
#pragma once

#include "elements.h"

namespace zanth::rmi {

using zanth::NeedleShape;

// ---- Bitmaps ------------------------------------------------------------------

inline constexpr s32 bitmap_background = 0x1000;
inline constexpr s32 bitmap_card = 0x2100;
inline constexpr s32 bitmap_card_mask = bitmap_card + 3;
inline constexpr s32 bitmap_double_needle = 0x2200;
inline constexpr s32 bitmap_single_needle = 0x2300;
inline constexpr s32 bitmap_left_selector = 0x2400;
inline constexpr s32 bitmap_right_selector = 0x2500;
inline constexpr s32 bitmap_heading_source_switch = 0x2600;

inline constexpr Size background_size = {385, 348};
inline constexpr Size card_size = {256, 256};
inline constexpr Size card_mask_size = {237, 236};
inline constexpr Size left_selector_size = {47, 49};
inline constexpr Size right_selector_size = {49, 50};
inline constexpr Size heading_source_switch_size = {37, 37};

// ---- The dial -------------------------------------------------------------------

// The dial's centre: both needles' pivot and the card's centre of rotation.
inline constexpr Point dial_centre = {249, 138};

// The card: its texture is centred on the dial's centre, scaled by 1.08 and
// seen through its mask, which lies square round the dial opening.
inline constexpr Point card_mask_at = {133, 19};
inline constexpr f32 card_texture_scale = 1.08f;
inline constexpr Point card_offset = {165, 55};

// Both needles reach from the dial's centre to the card's marks, and as far
// back on the other side.
inline constexpr NeedleShape double_needle_shape = {
    .bitmap = bitmap_double_needle, .size = {187, 32}, .pivot = {91, 15}, .tip = {186, 15}};
inline constexpr NeedleShape single_needle_shape = {
    .bitmap = bitmap_single_needle, .size = {187, 31}, .pivot = {93, 15}, .tip = {186, 15}};
static_assert(tip_on_last_column(double_needle_shape) && tip_on_last_column(single_needle_shape));

// A needle angle is degrees clockwise from 3 o'clock: a bearing of 0 (the
// nose) is -90, straight up.
inline constexpr f64 straight_up = 90.0;

// ---- Knobs and switch -------------------------------------------------------------

inline constexpr Point left_selector_at = {124, 213};
inline constexpr Point right_selector_at = {316, 214};
inline constexpr Point heading_source_switch_at = {70, 143};

// ---- Simulator values -----------------------------------------------------------

inline constexpr u32 token_adf_bearing = 0x27;          // degrees from the nose
inline constexpr u32 token_vor_bearing = 0x3B;          // degrees, like the ADF's
inline constexpr u32 token_vor_radial = 0x19;           // 1/182 degree
inline constexpr u32 token_slaved_heading = 0x51;       // degrees
inline constexpr u32 token_free_gyro_heading = 0x54;    // degrees

inline constexpr f64 radial_units_per_degree = 182.0;
// The radial is the bearing from the station; the needle points to it.
inline constexpr f64 radial_to_bearing = 180.0;

// ---- Gauge state ------------------------------------------------------------------

// The selectors: 0 ADF, 1 VOR. The heading source: 0 SLAVED HDG, 1 FREE GYRO.
inline constexpr u32 source_adf = 0;
inline constexpr u32 source_vor = 1;
inline constexpr u32 heading_slaved = 0;
inline constexpr u32 heading_free_gyro = 1;

// ---- Mouse areas ------------------------------------------------------------------

inline constexpr Box right_selector_box = {332, 204, 60, 60};
inline constexpr Box left_selector_box = {123, 204, 60, 60};
inline constexpr Box mode_switch_box = {57, 119, 57, 81};
inline constexpr Box upper_knob_left_box = {327, 15, 31, 45};
inline constexpr Box upper_knob_right_box = {359, 15, 31, 45};
inline constexpr Box radio_button_box = {89, 295, 110, 53};
inline constexpr Box fuel_button_box = {257, 295, 110, 53};

inline constexpr u32 event_upper_knob_left = 0x10156;
inline constexpr u32 event_upper_knob_right = 0x10155;
inline constexpr u32 event_radio = 0x10174;
inline constexpr u32 event_radio_value = 20;
inline constexpr u32 event_fuel = 0x10175;
inline constexpr u32 event_fuel_value = 30;

// ---- Records, in drawing order ----------------------------------------------------

extern StaticImage background;
extern Icon left_selector_knob, right_selector_knob;
extern Sprite card;
extern Needle single_needle, double_needle;
extern Sprite card_lit;
extern Needle single_needle_lit, double_needle_lit;
extern Icon heading_source_switch;

extern MouseRect mouse_list[10];

// The module's own variables, and the panel lighting, bound to "Light".
extern ModuleVar adf_bearing, slaved_heading, vor_radial, vor_bearing, free_gyro_heading;
extern ModuleVar panel_lighting;

}  // namespace zanth::rmi
