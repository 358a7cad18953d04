// Airspeed indicator: the constants its records, artwork and tests share.
#pragma once

#include "elements.h"

namespace zanth::asi {

using zanth::Graduation;
using zanth::NeedleShape;

// ---- Bitmaps ----------------------------------------------------------------

inline constexpr s32 bitmap_background = 0x1000;
inline constexpr s32 bitmap_lit_face = 0x1003;
inline constexpr s32 bitmap_mach_hundredths = 0x1100;
inline constexpr s32 bitmap_mach_tenths = 0x1200;
inline constexpr s32 bitmap_airspeed_pointer = 0x1300;
inline constexpr s32 bitmap_speed_marker = 0x1400;
inline constexpr s32 bitmap_maximum_speed_pointer = 0x1500;
inline constexpr s32 bitmap_knots_units = 0x1600;
inline constexpr s32 bitmap_knots_tens = 0x1700;
inline constexpr s32 bitmap_knots_hundreds = 0x1800;
inline constexpr s32 bitmap_mach_shutter = 0x1900;
inline constexpr s32 bitmap_manual_flag = 0x2000;

// A drum's window bitmap follows its strip.
inline constexpr s32 window_of(s32 strip) { return strip + 3; }

inline constexpr Size background_size = {272, 270};

// The lit dial face covers the area inside the bezel.
inline constexpr Point lit_face_at = {11, 8};
inline constexpr Size lit_face_size = {250, 251};

// ---- Dial and pointers ------------------------------------------------------

// All three needles turn about the dial centre.
inline constexpr Point dial_centre = {137, 134};

// The airspeed scale: where the needles point for each graduation, in knots.
// Every needle of the dial reads it.
inline constexpr Graduation airspeed_scale[] = {
    {60, {137, 9}},    {80, {200, 28}},   {100, {244, 73}}, {120, {259, 134}}, {140, {243, 193}},
    {160, {201, 239}}, {180, {166, 254}}, {200, {129, 257}}, {250, {43, 216}},  {300, {16, 166}},
    {350, {14, 107}},  {400, {39, 55}},   {450, {84, 21}},
};
inline constexpr u32 scale_entry_count = sizeof(airspeed_scale) / sizeof(airspeed_scale[0]);
static_assert(scale_entry_count == 13);

inline constexpr f64 scale_lowest = airspeed_scale[0].value;
inline constexpr f64 scale_highest = airspeed_scale[scale_entry_count - 1].value;

// The needles' bitmaps and the points inside them. The speed marker's pivot
// lies 100 pixels left of its bitmap, so the chevron rides on the rim between
// radius 100 and 121.
inline constexpr NeedleShape speed_marker_geometry = {
    .bitmap = bitmap_speed_marker, .size = {22, 22}, .pivot = {-100, 10}, .tip = {21, 10}};
inline constexpr NeedleShape maximum_speed_geometry = {
    .bitmap = bitmap_maximum_speed_pointer, .size = {117, 13}, .pivot = {6, 6}, .tip = {116, 6}};
inline constexpr NeedleShape airspeed_geometry = {
    .bitmap = bitmap_airspeed_pointer, .size = {117, 13}, .pivot = {6, 6}, .tip = {116, 6}};

// Degrees each needle turns at most in one update.
inline constexpr s32 speed_marker_max_turn = 1;
inline constexpr s32 maximum_speed_max_turn = 6;
inline constexpr s32 airspeed_max_turn = 7;

// ---- Counters ---------------------------------------------------------------

inline constexpr u32 token_airspeed = 0x3D;
inline constexpr u32 token_maximum_speed = 0x3F;
inline constexpr u32 token_mach = 0x40;
inline constexpr u32 token_vertical_speed = 0x41;
inline constexpr u32 token_altitude = 0x4A;
inline constexpr u32 token_flap_position = 0x14A;

// A counter drum: a strip of digits moving vertically behind its window.
struct Drum {
    s32 strip;  // the window is window_of(strip)
    Size strip_size;
    Size window_size;
    Point position;  // where the window sits on the background
    u32 token;
    f64 range_start;
    f64 range_end;
    // Where the digits show through the window, in window pixels. The
    // openings of one counter share a centre line, and the Mach openings lie
    // under the shutter.
    Box opening;
};

inline constexpr Drum knots_units = {.strip = bitmap_knots_units,
                                     .strip_size = {25, 338},
                                     .window_size = {24, 46},
                                     .position = {148, 156},
                                     .token = token_airspeed,
                                     .range_start = 0.0,
                                     .range_end = 10.0,
                                     .opening = {2, 12, 20, 24}};
inline constexpr Drum knots_tens = {.strip = bitmap_knots_tens,
                                    .strip_size = {25, 320},
                                    .window_size = {25, 28},
                                    .position = {122, 166},
                                    .token = token_airspeed,
                                    .range_start = 0.0,
                                    .range_end = 9.0,
                                    .opening = {2, 4, 21, 20}};
inline constexpr Drum knots_hundreds = {.strip = bitmap_knots_hundreds,
                                        .strip_size = {25, 320},
                                        .window_size = {25, 28},
                                        .position = {96, 166},
                                        .token = token_airspeed,
                                        .range_start = 0.0,
                                        .range_end = 9.0,
                                        .opening = {2, 4, 21, 20}};
inline constexpr Drum mach_hundredths = {.strip = bitmap_mach_hundredths,
                                         .strip_size = {25, 338},
                                         .window_size = {24, 46},
                                         .position = {138, 63},
                                         .token = token_mach,
                                         .range_start = 0.0,
                                         .range_end = 10.0,
                                         .opening = {2, 12, 20, 24}};
inline constexpr Drum mach_tenths = {.strip = bitmap_mach_tenths,
                                     .strip_size = {25, 320},
                                     .window_size = {25, 28},
                                     .position = {112, 73},
                                     .token = token_mach,
                                     .range_start = 0.0,
                                     .range_end = 9.0,
                                     .opening = {2, 4, 21, 20}};

// The centre line of an opening, on the background.
inline constexpr s32 opening_centre_y2(const Drum& d) { return 2 * (d.position.y + d.opening.y) + d.opening.height; }
static_assert(opening_centre_y2(knots_units) == opening_centre_y2(knots_tens));
static_assert(opening_centre_y2(knots_tens) == opening_centre_y2(knots_hundreds));
static_assert(opening_centre_y2(mach_hundredths) == opening_centre_y2(mach_tenths));

// ---- Shutter, flag, knob ----------------------------------------------------

inline constexpr Point mach_shutter_at = {112, 73};
inline constexpr Size mach_shutter_size = {50, 36};

inline constexpr bool under_shutter(const Drum& d) {
    return d.position.x + d.opening.x >= mach_shutter_at.x &&
           d.position.y + d.opening.y >= mach_shutter_at.y &&
           d.position.x + d.opening.x + d.opening.width <= mach_shutter_at.x + mach_shutter_size.width &&
           d.position.y + d.opening.y + d.opening.height <= mach_shutter_at.y + mach_shutter_size.height;
}
static_assert(under_shutter(mach_tenths) && under_shutter(mach_hundredths));

// The shutter closes the Mach window below this Mach number.
inline constexpr f64 mach_scale = 20480.0;
inline constexpr f64 shutter_opens_at_mach = 0.4;

inline constexpr Point manual_flag_at = {101, 16};
inline constexpr Size manual_flag_size = {21, 30};

// The marker knob: left part turns the marker down, middle hands it back to
// the automatic logic, right part turns it up.
inline constexpr Box knob_decrease_box = {0, 220, 20, 50};
inline constexpr Box knob_automatic_box = {20, 220, 15, 50};
inline constexpr Box knob_increase_box = {35, 220, 20, 50};

// ---- Gauge state ------------------------------------------------------------

inline constexpr u32 marker_manual = 0;
inline constexpr u32 marker_automatic = 1;

inline constexpr u32 event_marker_limit = 0x10000;
inline constexpr u32 marker_lowest = 60;
inline constexpr u32 marker_highest = 450;

// ---- Records, in drawing order ----------------------------------------------------

extern StaticImage background;
extern MovingImage knots_units_drum, knots_tens_drum, knots_hundreds_drum;
extern Needle speed_marker;
extern MovingImage mach_hundredths_drum, mach_tenths_drum;
extern Icon mach_shutter, manual_flag;
extern Needle maximum_speed_pointer, airspeed_pointer;
extern StaticImage lit_face;
extern MovingImage knots_units_drum_lit, knots_tens_drum_lit, knots_hundreds_drum_lit;
extern Needle speed_marker_lit;
extern MovingImage mach_hundredths_drum_lit, mach_tenths_drum_lit;
extern Icon mach_shutter_lit, manual_flag_lit;
extern Needle maximum_speed_pointer_lit, airspeed_pointer_lit;

extern MouseRect mouse_list[6];

// The module's own variables, and the panel lighting, bound to "Light".
extern ModuleVar mach, flap_position, altitude, vertical_speed;
extern ModuleVar panel_lighting;

}  // namespace zanth::asi
