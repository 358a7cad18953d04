// Landing gear and flaps panel: the constants its records, artwork and tests
// share. Per-engine rows list engines 1, 2 and 3 in that order.
#pragma once

#include "elements.h"

namespace zanth::gear {

// ---- Bitmaps ------------------------------------------------------------------

inline constexpr s32 bitmap_background = 0x1000;
inline constexpr s32 bitmap_lit_overlay = 0x1003;
inline constexpr s32 bitmap_doors_legend = 0x1100;
inline constexpr s32 bitmap_left_gear_red = 0x1200;
inline constexpr s32 bitmap_nose_gear_red = 0x1300;
inline constexpr s32 bitmap_right_gear_red = 0x1400;
inline constexpr s32 bitmap_left_gear_green = 0x1500;
inline constexpr s32 bitmap_nose_gear_green = 0x1600;
inline constexpr s32 bitmap_right_gear_green = 0x1700;
inline constexpr s32 bitmap_warning_light = 0x1800;
inline constexpr s32 bitmap_tail_legend = 0x1900;
inline constexpr s32 bitmap_le_flaps_legend = 0x2000;
inline constexpr s32 bitmap_low_oil_lamp = 0x2100;
inline constexpr s32 bitmap_flaps_needle = 0x2200;
inline constexpr s32 bitmap_tat_needle = 0x2300;
inline constexpr s32 bitmap_lever_up = 0x2400;
inline constexpr s32 bitmap_lever_down = bitmap_lever_up + 3;  // the lever icon's image 1

inline constexpr Size background_size = {209, 422};
inline constexpr Size lit_overlay_size = {163, 352};
inline constexpr Size lever_size = {26, 298};

inline constexpr Point lit_overlay_position = {11, 7};

// ---- Lights ---------------------------------------------------------------------

// A light: its legend bitmap and the box it covers on the background.
struct Light {
    s32 bitmap;
    Box box;
};

inline constexpr Light doors_legend = {bitmap_doors_legend, {129, 4, 20, 44}};
inline constexpr Light left_gear_red_legend = {bitmap_left_gear_red, {129, 51, 42, 21}};
inline constexpr Light nose_gear_red_legend = {bitmap_nose_gear_red, {153, 4, 40, 21}};
inline constexpr Light right_gear_red_legend = {bitmap_right_gear_red, {174, 51, 35, 21}};
inline constexpr Light left_gear_green_legend = {bitmap_left_gear_green, {129, 75, 42, 20}};
inline constexpr Light nose_gear_green_legend = {bitmap_nose_gear_green, {153, 28, 39, 20}};
inline constexpr Light right_gear_green_legend = {bitmap_right_gear_green, {174, 75, 35, 20}};
inline constexpr Light tail_legend = {bitmap_tail_legend, {196, 4, 13, 44}};
inline constexpr Light warning_lamp = {bitmap_warning_light, {127, 106, 45, 68}};
inline constexpr Light le_flaps_legend = {bitmap_le_flaps_legend, {125, 373, 42, 44}};
inline constexpr Light low_oil_lamp[] = {
    {bitmap_low_oil_lamp, {4, 374, 36, 32}},
    {bitmap_low_oil_lamp, {43, 374, 36, 32}},
    {bitmap_low_oil_lamp, {82, 374, 36, 32}},
};

inline constexpr Point position_of(const Light& light) { return {light.box.x, light.box.y}; }

// ---- Gear lever -----------------------------------------------------------------

inline constexpr Point lever_position = {182, 126};

// The click areas at the two ends of the lever slot.
inline constexpr Box gear_up_box = {169, 136, 39, 61};
inline constexpr Box gear_down_box = {169, 335, 39, 61};

// Where the lever's knob sits on the background in each image: in the middle
// of the end's click area, so the knob is what the pilot clicks.
inline constexpr Point knob_up_centre = {gear_up_box.x + 26, gear_up_box.y + gear_up_box.height / 2};
inline constexpr Point knob_down_centre = {gear_down_box.x + 26, gear_down_box.y + gear_down_box.height / 2};
static_assert(knob_up_centre.x >= lever_position.x && knob_up_centre.x < lever_position.x + lever_size.width);

// OFF lies half-way between the two ends of the slot.
inline constexpr s32 lever_off_y = (knob_up_centre.y + knob_down_centre.y) / 2;

inline constexpr u32 event_gear_up = 0x10220;
inline constexpr u32 event_gear_down = 0x1021F;

// ---- Needles --------------------------------------------------------------------

using zanth::Graduation;
using zanth::GraduationRow;
using zanth::NeedleShape;

inline constexpr NeedleShape flaps_needle_shape = {bitmap_flaps_needle, {41, 21}, {10, 10}, {40, 10}};
inline constexpr NeedleShape tat_needle_shape = {bitmap_tat_needle, {54, 21}, {10, 10}, {53, 10}};
static_assert(tip_on_last_column(flaps_needle_shape) && tip_on_last_column(tat_needle_shape));

inline constexpr Point tat_position = {62, 59};
inline constexpr Point lower_flaps_position = {61, 297};
inline constexpr Point upper_flaps_position = {61, 178};

inline constexpr s32 tat_max_turn = 1;
inline constexpr s32 lower_flaps_max_turn = 2;
inline constexpr s32 upper_flaps_max_turn = 1;

// ---- Calibration ----------------------------------------------------------------

// Entry k stands at the dial mark -70 + 20k degrees Celsius; its value is the
// mark / 256, cut to six decimals.
inline constexpr Graduation tat_calibration[] = {
    {-0.273438, {26, 95}}, {-0.195313, {11, 59}}, {-0.117188, {26, 23}}, {-0.039062, {62, 9}},
    {0.039063, {97, 24}},  {0.117188, {112, 59}}, {0.195313, {97, 94}},
};
inline constexpr int tat_lowest_mark = -70;
inline constexpr int tat_mark_step = 20;
inline constexpr f64 tat_scale = 256.0;  // degrees Celsius per needle unit

inline constexpr f64 tat_lowest = tat_calibration[0].value;
inline constexpr f64 tat_highest = tat_calibration[6].value;

// The flap dials share their values: one point on each dial.
enum FlapDial : int { upper_dial = 0, lower_dial = 1 };

inline constexpr GraduationRow<2> flaps_calibration[] = {
    {0.0, {{12, 179}, {11, 298}}},      // UP
    {2048.0, {{18, 151}, {18, 271}}},   // on the arc between UP and 2
    {4095.0, {{42, 133}, {42, 251}}},   // 2
    {6143.0, {{108, 158}, {108, 279}}},  // 5
    {8190.0, {{112, 174}, {112, 293}}},  // on the arc between 5 and 15
    {10237.0, {{110, 187}, {110, 307}}},  // 15
    {12285.0, {{101, 208}, {101, 327}}},  // 25
    {14333.0, {{88, 220}, {88, 339}}},    // 30
    {16384.0, {{62, 228}, {62, 347}}},    // 40
};

// The dial marks among the flap rows; the other rows only shape the arc.
struct FlapMark {
    int row;
    const char* legend;
};
inline constexpr FlapMark flap_marks[] = {{0, "UP"}, {2, "2"}, {3, "5"}, {5, "15"}, {6, "25"}, {7, "30"}, {8, "40"}};

// The needle stops one unit short of the 40 mark's value.
inline constexpr f64 flaps_lowest = 0.0;
inline constexpr f64 flaps_highest = 16383.0;

// ---- Simulator tokens -------------------------------------------------------------

inline constexpr u32 token_lever = 0x14B;  // 0 up, 1 down: the lever's image
inline constexpr u32 token_tat = 0x15E;
inline constexpr u32 token_gear_position = 0x14D;
inline constexpr u32 token_flap_position = 0x14A;
inline constexpr u32 token_airspeed = 0x3D;
inline constexpr u32 token_warning_inhibit = 0x3C;
inline constexpr u32 token_vertical_speed = 0x41;
inline constexpr u32 token_warning_p = 0x145;
inline constexpr u32 token_engine2_reverser = 0xA3;
inline constexpr u32 token_blink_clock = 0x01;
// Each engine's oil token lies 0x23 above the previous engine's.
inline constexpr u32 token_oil_pressure[] = {0x94, 0xB7, 0xDA};

// ---- Light thresholds ---------------------------------------------------------------

inline constexpr f64 gear_down_position = 16383.0;  // 0 is retracted
inline constexpr f64 gear_red_above = 8200.0;
inline constexpr f64 nose_green_above = 10000.0;
inline constexpr f64 left_green_above = 13000.0;
inline constexpr f64 tail_above = 15000.0;

inline constexpr f64 low_oil_below = 11000.0;
inline constexpr f64 le_flaps_above = 8190.0;

// The warning light blinks with a period of 10 counts of the clock, lit for
// the first half.
inline constexpr f64 blink_period = 10.0;
inline constexpr f64 blink_lit_fraction = 0.5;

// ---- Records, in drawing order ----------------------------------------------------

extern StaticImage background;
extern Icon gear_lever, warning_light, le_flaps_light;
extern Icon low_oil_light_engine3, low_oil_light_engine2, low_oil_light_engine1;
extern Icon tail_light, right_gear_green_light, nose_gear_green_light, left_gear_green_light;
extern Icon right_gear_red_light, nose_gear_red_light, left_gear_red_light, doors_light;
extern Needle tat_needle, lower_flaps_needle, upper_flaps_needle;
extern StaticImage lit_overlay;
extern Needle tat_needle_lit, lower_flaps_needle_lit, upper_flaps_needle_lit;

extern MouseRect mouse_list[5];

// The module's own variables, in the order install binds them, and the panel
// lighting, bound to "Light".
extern ModuleVar gear_position, flap_position, airspeed, warning_inhibit, vertical_speed, warning_p,
    engine2_reverser, blink_clock;
extern ModuleVar oil_pressure_engine1, oil_pressure_engine2, oil_pressure_engine3;
extern ModuleVar panel_lighting;

}  // namespace zanth::gear
