// Fuel panel: the constants its records, artwork and tests share. Per-tank
// rows list tanks 1 (left), 2 (centre) and 3 (right) in that order; per-pump
// rows list pumps 1A, 1B, 2A, 2B, 2C, 2D, 3A and 3B.
#pragma once

#include "elements.h"

namespace zanth::fuel {

enum Tank : int { tank1, tank2, tank3 };
inline constexpr int tank_count = 3;

enum Pump : int { pump1a, pump1b, pump2a, pump2b, pump2c, pump2d, pump3a, pump3b };
inline constexpr int pump_count = 8;

// ---- Bitmaps ------------------------------------------------------------------

inline constexpr s32 bitmap_background = 0x1000;
inline constexpr s32 bitmap_quantity_needle = 0x2000;
inline constexpr s32 bitmap_pump_switch = 0x3000;          // image 0 lever down (OFF), image 1 up (ON)
inline constexpr s32 bitmap_low_pressure_light = 0x4000;   // image 0 lit, image 1 dark
inline constexpr s32 bitmap_crossfeed_knob = 0x5000;       // image 0 bar across, image 1 upright
inline constexpr s32 bitmap_valve_in_transit_light = 0x6000;  // image 0 dark, image 1 lit
inline constexpr s32 bitmap_engine_valve_switch = 0x7000;  // image 0 CLOSED, image 1 OPEN
inline constexpr s32 second_image = 3;                     // image 1 is bitmap id + 3

inline constexpr Size background_size = {600, 450};
inline constexpr Size pump_switch_size = {10, 28};
inline constexpr Size light_size = {31, 25};  // both kinds of light
inline constexpr Size crossfeed_knob_size = {55, 55};
inline constexpr Size engine_valve_switch_size = {29, 24};

// ---- Quantity needles -------------------------------------------------------------

inline constexpr NeedleShape quantity_needle = {bitmap_quantity_needle, {58, 6}, {15, 2}, {57, 2}};
static_assert(tip_on_last_column(quantity_needle));
inline constexpr s32 quantity_needle_max_turn = 1;

// Where each needle pivots on the background.
inline constexpr Point quantity_pivot[tank_count] = {{110, 245}, {301, 202}, {535, 244}};

// The quantity fraction at each dial mark, 0 (lower left) to 4 (right), and
// the background point the needle's tip points at on the dials of tanks 1,
// 2 and 3.
inline constexpr GraduationRow<tank_count> quantity_calibration[] = {
    {0.0, {{88, 283}, {279, 241}, {513, 283}}},
    {0.25, {{65, 245}, {256, 202}, {490, 244}}},
    {0.5, {{88, 207}, {279, 163}, {513, 205}}},
    {0.75, {{132, 206}, {323, 163}, {557, 205}}},
    {1.0, {{154, 245}, {345, 202}, {579, 243}}},
};

// The reading while a tank's quantity test button is in.
inline constexpr f64 quantity_test_reading = 1.0;

// ---- Module variables -------------------------------------------------------------

// Each tank's quantity fraction: dividend / divisor. Bound and refreshed in
// this order: the three divisors, then the three dividends.
struct QuantityTokens {
    u32 dividend, divisor;
};
inline constexpr QuantityTokens quantity_tokens[tank_count] = {
    {.dividend = 0x130, .divisor = 0x124},
    {.dividend = 0x131, .divisor = 0x122},
    {.dividend = 0x12F, .divisor = 0x12A},
};

// ---- Switches and lights: where each sits on the background, and its area ------

struct PumpPlaces {
    Point lever;  // the pump switch icon
    Point light;  // its low-pressure light
    Box area;     // the switch's mouse area
};
inline constexpr PumpPlaces pump_places[pump_count] = {
    /* 1A */ {.lever = {41, 39}, .light = {26, 100}, .area = {19, 24, 51, 59}},
    /* 1B */ {.lever = {120, 39}, .light = {117, 100}, .area = {98, 24, 51, 59}},
    /* 2A */ {.lever = {256, 38}, .light = {192, 41}, .area = {235, 23, 51, 59}},
    /* 2B */ {.lever = {333, 38}, .light = {375, 41}, .area = {311, 23, 51, 59}},
    /* 2C */ {.lever = {204, 188}, .light = {194, 273}, .area = {184, 171, 51, 59}},
    /* 2D */ {.lever = {385, 188}, .light = {372, 273}, .area = {363, 171, 51, 59}},
    /* 3A */ {.lever = {466, 38}, .light = {450, 100}, .area = {445, 23, 51, 59}},
    /* 3B */ {.lever = {545, 37}, .light = {543, 100}, .area = {523, 23, 51, 59}},
};
inline constexpr const char* pump_names[pump_count] = {"1A", "1B", "2A", "2B", "2C", "2D", "3A", "3B"};

// The quantity test buttons are painted on the background; only their
// areas are records.
inline constexpr Box quantity_test_area[tank_count] = {{14, 181, 43, 43}, {279, 268, 43, 43}, {440, 181, 43, 43}};

inline constexpr Point crossfeed_knob_at[tank_count] = {{6, 370}, {210, 369}, {431, 369}};
inline constexpr Box crossfeed_knob_area[tank_count] = {{8, 369, 55, 55}, {211, 370, 55, 55}, {431, 369, 55, 55}};

inline constexpr Point engine_valve_at[tank_count] = {{84, 386}, {288, 385}, {508, 385}};
inline constexpr Point valve_in_transit_light_at[tank_count] = {{129, 384}, {333, 383}, {554, 383}};
inline constexpr Box engine_valve_area[tank_count] = {{75, 375, 45, 45}, {280, 375, 45, 45}, {500, 375, 45, 45}};

inline constexpr u32 failure_key_quantity = 1;

// ---- Key events, one per group on every update, each with value 0 -----------------

struct PumpGroupEvents {
    u32 any_on, all_off;
};
inline constexpr PumpGroupEvents pump_events[tank_count] = {
    {.any_on = 0x101BF, .all_off = 0x101C3},
    {.any_on = 0x101C4, .all_off = 0x101C8},
    {.any_on = 0x101C9, .all_off = 0x101CD},
};
inline constexpr u32 event_engine_valves_all_closed = 0x101A3;
inline constexpr u32 event_engine_valves_any_open = 0x101A4;
inline constexpr u32 event_crossfeed_knob1_only = 0x10160;  // knob 1 at 1, knob 3 at 0
inline constexpr u32 event_crossfeed_knob3_only = 0x10161;  // knob 1 at 0, knob 3 at 1
inline constexpr u32 event_crossfeed_otherwise = 0x1015F;

// ---- Gauge state words: each 0 or 1, toggled by a click ---------------------------

extern u32 quantity_test_tank1_state, quantity_test_tank2_state, quantity_test_tank3_state;
extern u32 pump_1a_state, pump_1b_state, pump_2a_state, pump_2b_state, pump_2c_state, pump_2d_state,
    pump_3a_state, pump_3b_state;
extern u32 crossfeed_knob1_state, crossfeed_knob2_state, crossfeed_knob3_state;
extern u32 engine_valve1_state, engine_valve2_state, engine_valve3_state;

// ---- Records, in drawing order ------------------------------------------------------

extern StaticImage background;
extern Needle quantity_needle_tank1, quantity_needle_tank2, quantity_needle_tank3;
extern Icon pump_switch_1a, low_pressure_light_1a, pump_switch_1b, low_pressure_light_1b;
extern Icon pump_switch_2a, low_pressure_light_2a, pump_switch_2b, low_pressure_light_2b;
extern Icon pump_switch_2c, low_pressure_light_2c, pump_switch_2d, low_pressure_light_2d;
extern Icon pump_switch_3a, low_pressure_light_3a, pump_switch_3b, low_pressure_light_3b;
extern Icon crossfeed_knob1, crossfeed_knob2, crossfeed_knob3;
extern Icon engine_valve_switch1, valve_in_transit_light1, engine_valve_switch2, valve_in_transit_light2;
extern Icon engine_valve_switch3, valve_in_transit_light3;

extern ModuleVar tank1_divisor, tank2_divisor, tank3_divisor;
extern ModuleVar tank1_dividend, tank2_dividend, tank3_dividend;

extern MouseRect mouse_list[21];

}  // namespace zanth::fuel
