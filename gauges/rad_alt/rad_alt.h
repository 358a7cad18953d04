// Radio altimeter: the constants its records, artwork and tests share.
#pragma once

#include "elements.h"
#include "named_variables.h"

namespace zanth::rad_alt {

// ---- Bitmaps ----------------------------------------------------------------

inline constexpr s32 bitmap_background = 0x1000;
inline constexpr s32 bitmap_tape = 0x1100;
inline constexpr s32 bitmap_altitude_index = 0x1200;
inline constexpr s32 bitmap_power_switch = 0x1300;  // image 1: 0x1303
inline constexpr s32 bitmap_off_flag = 0x1400;
inline constexpr s32 bitmap_pointer = 0x1500;

// A moving image's window, and an icon's second image, follow its bitmap.
inline constexpr s32 window_of(s32 strip) { return strip + 3; }
inline constexpr s32 second_image_of(s32 icon) { return icon + 3; }

inline constexpr Size background_size = {114, 414};
inline constexpr Size tape_size = {62, 2704};
inline constexpr Size tape_window_size = {62, 198};
inline constexpr Size altitude_index_size = {58, 14};
inline constexpr Size power_switch_size = {17, 28};
inline constexpr Size off_flag_size = {52, 46};
inline constexpr Size pointer_size = {12, 505};
inline constexpr Size pointer_window_size = {12, 199};

// ---- Where the elements sit -------------------------------------------------

inline constexpr Point tape_at = {32, 165};
inline constexpr Point pointer_at = {16, 164};
inline constexpr Point altitude_index_at = {44, 255};
inline constexpr Point off_flag_at = {42, 229};
inline constexpr Point readout_at = {12, 368};
inline constexpr Size readout_box = {53, 21};
inline constexpr Point power_switch_at = {19, 72};

// ---- Simulator values -------------------------------------------------------

inline constexpr u32 token_altitude = 0x49;          // metres above sea level
inline constexpr u32 token_ground_elevation = 0x02;  // metres x 256

inline constexpr f64 ground_elevation_scale = 256.0;
inline constexpr f64 feet_per_metre = 3.28084;

// ---- The tape and the pointer ------------------------------------------------

// The tape's y range runs from its top (2500 feet) down to 0.
inline constexpr f64 tape_range_start = 2500.0;
inline constexpr f64 tape_range_end = 0.0;
inline constexpr f64 tape_lowest = 0.0;
inline constexpr f64 tape_highest = 2500.0;
// Where the tape stands while the set is switched off.
inline constexpr f64 tape_power_off = 5.0;

inline constexpr f64 pointer_range_start = -150.0;
inline constexpr f64 pointer_range_end = 150.0;
// The pointer stops this many feet either side of the index.
inline constexpr f64 pointer_stop = 100.0;

// The index's line runs across its bitmap at this height (pixel edges), so
// the tape reads at y = 262 on the background.
inline constexpr f64 index_line_in_bitmap = 7.0;
inline constexpr f64 index_line_y = altitude_index_at.y + index_line_in_bitmap;

// A strip's travel: how far it moves between its range's start and end.
inline constexpr f64 tape_travel = tape_size.height - tape_window_size.height;           // 2506
inline constexpr f64 pointer_travel = pointer_size.height - pointer_window_size.height;  // 306

// The strip row (pixel edges) that stands under the index line when the
// element's value is `value`: the strip moves by the value's fraction of its
// range times its travel, behind a window that starts `window_y` on the
// background.
inline constexpr f64 strip_row_under_index(f64 window_y, f64 value, f64 start, f64 end, f64 travel) {
    return index_line_y - window_y + (value - start) / (end - start) * travel;
}

// Where the tape's mark for `feet` lies on the strip: 2500 at row 97, 0 at
// row 2603, about one pixel a foot.
inline constexpr f64 tape_row_of(f64 feet) {
    return strip_row_under_index(tape_at.y, feet, tape_range_start, tape_range_end, tape_travel);
}

// The pointer's triangle: its point lies on the strip row that the index
// shows when the pointer reads 0, the decision height reached.
inline constexpr f64 pointer_triangle_row =
    strip_row_under_index(pointer_at.y, 0.0, pointer_range_start, pointer_range_end, pointer_travel);
static_assert(pointer_triangle_row == 251.0);
static_assert(pointer_triangle_row - pointer_size.height / 2.0 >= -2.0 &&
                  pointer_triangle_row - pointer_size.height / 2.0 <= 2.0,
              "the triangle stands in the strip's middle");
static_assert(tape_row_of(tape_range_start) == 97.0);

// The tape's colour fields near the bottom, in feet.
inline constexpr f64 yellow_field_top = 100.0;
inline constexpr f64 green_field_top = 500.0;

// ---- Decision height ----------------------------------------------------------

inline constexpr u32 decision_height_lowest = 0;
inline constexpr u32 decision_height_highest = 2500;
inline constexpr u32 decision_height_reset = 200;
inline constexpr u32 readout_characters = 4;

// ---- Power switch -------------------------------------------------------------

inline constexpr u32 power_off = 0;
inline constexpr u32 power_on = 1;

// ---- Mouse areas ----------------------------------------------------------------

inline constexpr Box knob_down_box = {64, 372, 24, 42};   // left half of the SET / TEST knob
inline constexpr Box reset_box = {23, 126, 70, 28};       // RESET button
inline constexpr Box knob_up_box = {88, 372, 24, 42};     // right half of the knob
inline constexpr Box power_switch_box = {0, 47, 46, 74};  // ON/OFF switch

inline constexpr u32 failure_key_tape = 1;

// ---- Records, in drawing order ----------------------------------------------------

extern StaticImage background;
extern MovingImage radio_altitude_tape, decision_height_pointer;
extern Icon altitude_index, off_flag;
extern MovingImage radio_altitude_tape_lit, decision_height_pointer_lit;
extern Icon altitude_index_lit, off_flag_lit;
extern StringElement decision_height_readout;
extern Icon power_switch_lever;

extern MouseRect mouse_list[7];

// The module's own variables: the ground elevation, "Decision.Height" bound
// by name, and the panel lighting, bound to "Light".
extern ModuleVar ground_elevation, decision_height;
extern ModuleVar panel_lighting;

}  // namespace zanth::rad_alt
