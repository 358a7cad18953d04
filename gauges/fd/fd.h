// Flight director control panel: the constants its records, artwork and
// tests share.
#pragma once

#include <iterator>

#include "elements.h"
#include "named_variables.h"

namespace zanth::fd {

// ---- Bitmaps ----------------------------------------------------------------

inline constexpr s32 bitmap_background = 0x1000;
inline constexpr s32 bitmap_lit_overlay = 0x1003;
inline constexpr s32 bitmap_mode_selector = 0x1100;         // image k: 0x1100 + 3k
inline constexpr s32 bitmap_altitude_hold_switch = 0x1200;  // image 1: 0x1203
inline constexpr s32 bitmap_pitch_pointer = 0x1300;

inline constexpr Size background_size = {520, 204};
inline constexpr Size lit_overlay_size = {470, 199};
inline constexpr Size mode_selector_size = {140, 140};
inline constexpr Size altitude_hold_switch_size = {59, 80};

// The lit legends lie over the background from here.
inline constexpr Point lit_overlay_at = {20, 2};

// ---- Mode selector ------------------------------------------------------------

inline constexpr Point mode_selector_at = {50, 34};

// The selector's positions, in mode index order: the legend beside each
// (one or two lines) and where the knob's index points for it, in degrees
// clockwise from 12 o'clock: GA at 9 o'clock, VOR LOC at 12, MAN GS at 2.
struct SelectorPosition {
    const char* legend[2];
    double index_deg;
};

inline constexpr SelectorPosition selector_positions[] = {
    {{"GA", nullptr}, -90.0},
    {{"OFF", nullptr}, -60.0},
    {{"HDG", nullptr}, -30.0},
    {{"VOR", "LOC"}, 0.0},
    {{"AUTO", "APP"}, 30.0},
    {{"MAN", "GS"}, 60.0},
};

inline constexpr u32 mode_count = std::size(selector_positions);
static_assert(mode_count == fd_mode_count);

inline constexpr u32 mode_ga = fd_mode_ga;
inline constexpr u32 mode_off = fd_mode_off;
inline constexpr u32 mode_highest = mode_count - 1;  // MAN GS

// ---- Altitude hold switch -------------------------------------------------------

inline constexpr Point altitude_hold_switch_at = {247, 32};
inline constexpr u32 altitude_hold_off = 0;  // image 0: lever down
inline constexpr u32 altitude_hold_on = 1;   // image 1: lever up

// ---- Pitch command knob ---------------------------------------------------------

// The pointer turns about the knob's centre; its bitmap's axis runs along
// its second row from the pivot to the tip.
inline constexpr Point pitch_knob_centre = {425, 102};
inline constexpr NeedleShape pitch_pointer_shape = {
    .bitmap = bitmap_pitch_pointer, .size = {88, 27}, .pivot = {43, 1}, .tip = {87, 1}};
static_assert(tip_on_last_column(pitch_pointer_shape));

inline constexpr s32 pitch_pointer_max_turn = 5;

// The knob's scale: 0 at the left, 45 degrees per 5 units, from straight
// down at -10 to the upper right at 15.
inline constexpr Graduation pitch_scale[] = {
    {-10.0, {423, 171}}, {-5.0, {373, 152}}, {0.0, {352, 100}},
    {5.0, {370, 48}},    {10.0, {423, 27}},  {15.0, {474, 49}},
};
inline constexpr u32 pitch_scale_entries = std::size(pitch_scale);
static_assert(pitch_scale_entries == 6);

inline constexpr f64 pitch_lowest = pitch_scale[0].value;
inline constexpr f64 pitch_highest = pitch_scale[pitch_scale_entries - 1].value;
inline constexpr f64 pitch_step = 1.0;

// ---- Mouse areas ------------------------------------------------------------------

// The selector knob split into a left (turn back) and a right (turn on)
// half, the switch, and the pitch knob split at its pivot column.
inline constexpr Box mode_down_box = {22, 17, 97, 156};
inline constexpr Box mode_up_box = {120, 17, 97, 156};
inline constexpr Box altitude_hold_box = {247, 31, 59, 80};
inline constexpr Box pitch_down_box = {329, 19, 95, 164};
inline constexpr Box pitch_up_box = {425, 19, 95, 164};

// ---- Named variables ------------------------------------------------------------

inline constexpr auto& mode_select_name = fd_mode_select_name;
inline constexpr auto& altitude_hold_name = fd_alt_hold_name;
inline constexpr auto& pitch_command_name = fd_pitch_command_name;

// ---- State --------------------------------------------------------------------------

// The gauge's own copies, which alone drive what the panel shows.
extern u32 mode_index;
extern u32 altitude_hold_flag;
extern f64 pitch_command;

// ---- Records, in drawing order ----------------------------------------------------

extern StaticImage background, lit_overlay;
extern Icon altitude_hold_switch, mode_selector;
extern Needle pitch_command_pointer;
extern MouseRect mouse_list[];

// Bound by name and used only through their pointers, and the panel
// lighting, bound to "Light".
extern ModuleVar named_mode_select, named_altitude_hold, named_pitch_command;
extern ModuleVar panel_lighting;

}  // namespace zanth::fd
