// Vertical speed indicator and clock: the constants its records, artwork and
// tests share.
#pragma once

#include "elements.h"

namespace zanth::vsi {

using zanth::Graduation;
using zanth::NeedleShape;

// ---- Bitmaps ------------------------------------------------------------------

inline constexpr s32 bitmap_background = 0x1000;
inline constexpr s32 bitmap_lit_faces = 0x1003;
inline constexpr s32 bitmap_hour_hand = 0x2000;
inline constexpr s32 bitmap_minute_hand = 0x3000;
inline constexpr s32 bitmap_second_hand = 0x4000;
inline constexpr s32 bitmap_vertical_speed_needle = 0x5000;

inline constexpr Size background_size = {555, 270};

// The lit faces of both dials, in one image over the background.
inline constexpr Point lit_faces_at = {15, 16};
inline constexpr Size lit_faces_size = {523, 237};

// ---- The two instruments ------------------------------------------------------

inline constexpr Point vsi_centre = {138, 132};
inline constexpr Point clock_centre = {416, 132};

// The vertical speed needle: a tail of 26 pixels behind its pivot, the hub
// on the pivot.
inline constexpr NeedleShape vertical_speed_needle_shape = {
    .bitmap = bitmap_vertical_speed_needle, .size = {131, 13}, .pivot = {26, 6}, .tip = {130, 6}};

// The clock hands start 9 pixels out from their pivot: the hub is part of
// the background.
inline constexpr NeedleShape hour_hand_shape = {
    .bitmap = bitmap_hour_hand, .size = {56, 11}, .pivot = {-9, 5}, .tip = {55, 5}};
inline constexpr NeedleShape minute_hand_shape = {
    .bitmap = bitmap_minute_hand, .size = {91, 9}, .pivot = {-9, 4}, .tip = {90, 4}};
inline constexpr NeedleShape second_hand_shape = {
    .bitmap = bitmap_second_hand, .size = {100, 5}, .pivot = {-9, 2}, .tip = {99, 2}};
static_assert(tip_on_last_column(vertical_speed_needle_shape) && tip_on_last_column(hour_hand_shape) &&
              tip_on_last_column(minute_hand_shape) && tip_on_last_column(second_hand_shape));

// How far each tip reaches from its pivot: where the artwork puts its marks.
inline constexpr int reach(const NeedleShape& shape) { return shape.tip.x - shape.pivot.x; }

// Degrees the vertical speed needle turns at most in one update; the clock
// hands jump at once.
inline constexpr s32 vertical_speed_max_turn = 8;
inline constexpr s32 clock_hand_max_turn = 0;

// ---- Calibration --------------------------------------------------------------

// Feet per minute: zero at 9 o'clock, climb clockwise over the top to 6000
// near 3 o'clock, descent counter-clockwise under the bottom to 6000 just
// below it.
inline constexpr Graduation vertical_speed_scale[] = {
    {-6000, {243, 147}}, {-5000, {237, 169}}, {-4000, {221, 203}}, {-2000, {120, 246}}, {-1000, {48, 207}},
    {-500, {25, 172}},   {0, {20, 132}},      {500, {27, 92}},     {1000, {49, 57}},    {2000, {120, 21}},
    {4000, {221, 60}},   {5000, {239, 93}},   {6000, {243, 116}},
};

// Hours 0 to 24: each whole hour at its numeral, two turns of the dial.
inline constexpr Graduation hour_scale[] = {
    {0, {415, 17}},   {1, {472, 33}},   {2, {514, 74}},   {3, {531, 131}},  {4, {516, 189}},
    {5, {475, 231}},  {6, {415, 248}},  {7, {357, 230}},  {8, {316, 188}},  {9, {300, 131}},
    {10, {316, 74}},  {11, {358, 33}},  {12, {414, 18}},  {13, {472, 33}},  {14, {514, 74}},
    {15, {531, 131}}, {16, {516, 189}}, {17, {475, 231}}, {18, {415, 248}}, {19, {357, 230}},
    {20, {316, 188}}, {21, {300, 131}}, {22, {316, 74}},  {23, {358, 33}},  {24, {414, 18}},
};
static_assert(sizeof(hour_scale) / sizeof(hour_scale[0]) == 25);

// Minutes and seconds 0 to 60: one turn.
inline constexpr Graduation minute_scale[] = {
    {0, {414, 18}}, {15, {531, 131}}, {30, {415, 248}}, {45, {300, 131}}, {60, {414, 18}},
};

// ---- Simulator values -----------------------------------------------------------

inline constexpr u32 token_vertical_speed = 0x41;
inline constexpr u32 token_clock_hours = 0x03;
inline constexpr u32 token_clock_minutes = 0x04;
inline constexpr u32 token_clock_seconds = 0x05;

// Token 0x41 counts 1.5 per foot a minute; the dial ends at 6000 either way.
inline constexpr f64 raw_per_foot_per_minute = 1.5;
inline constexpr f64 dial_limit = 6000.0;

// ---- Mouse areas ------------------------------------------------------------------

inline constexpr u32 help_id = 0xA40C;

inline constexpr Box hours_back_box = {281, 213, 39, 57};
inline constexpr Box hours_forward_box = {321, 213, 39, 57};
inline constexpr Box minutes_back_box = {489, 213, 30, 57};
inline constexpr Box minutes_forward_box = {520, 213, 30, 57};
inline constexpr Box start_stop_box = {482, 13, 51, 48};

inline constexpr u32 event_hours_back = 0x10079;
inline constexpr u32 event_hours_forward = 0x1007A;
inline constexpr u32 event_minutes_back = 0x1007B;
inline constexpr u32 event_minutes_forward = 0x1007C;
inline constexpr u32 event_start_stop = 0x1007D;

// ---- Records, in drawing order ----------------------------------------------------

extern StaticImage background;
extern Needle vertical_speed_needle, hour_hand, minute_hand, second_hand;
extern StaticImage lit_faces;
extern Needle vertical_speed_needle_lit, hour_hand_lit, minute_hand_lit, second_hand_lit;

extern MouseRect mouse_list[8];

// Bound to "Light": the compass's storage, or NULL.
extern ModuleVar panel_lighting;

}  // namespace zanth::vsi
