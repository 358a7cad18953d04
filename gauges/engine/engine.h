// Engine instrument cluster: the constants its records, artwork and tests
// share. Per-engine rows list engines 1, 2 and 3 in that order.
#pragma once

#include <cstddef>

#include "elements.h"

namespace zanth::engine {

enum Engine : int { engine1 = 0, engine2 = 1, engine3 = 2 };
inline constexpr int engine_count = 3;

// ---- Bitmaps ------------------------------------------------------------------

inline constexpr s32 bitmap_background = 0x1000;
inline constexpr s32 bitmap_lit_overlay = 0x1003;
inline constexpr s32 bitmap_dial_needle = 0x2000;  // N1, EGT, N2 and fuel flow
inline constexpr s32 bitmap_epr_needle = 0x3000;
inline constexpr s32 bitmap_reverser_legend = 0x4000;

inline constexpr Size background_size = {360, 603};
inline constexpr Size lit_overlay_size = {332, 556};
inline constexpr Size reverser_legend_size = {64, 27};

inline constexpr Point lit_overlay_position = {13, 43};

// ---- Needles --------------------------------------------------------------------

using zanth::NeedleShape;

inline constexpr NeedleShape dial_needle = {bitmap_dial_needle, {52, 27}, {13, 13}, {51, 13}};
inline constexpr NeedleShape epr_needle = {bitmap_epr_needle, {50, 6}, {3, 3}, {49, 3}};

inline constexpr s32 needle_max_turn = 1;

// Where each needle pivots on the background.
inline constexpr Point epr_position[] = {{65, 95}, {180, 95}, {294, 95}};
inline constexpr Point n1_position[] = {{66, 208}, {180, 207}, {293, 208}};
inline constexpr Point egt_position[] = {{66, 322}, {180, 322}, {293, 321}};
inline constexpr Point n2_position[] = {{66, 435}, {180, 435}, {294, 435}};
inline constexpr Point fuel_flow_position[] = {{65, 548}, {179, 549}, {293, 548}};

// ---- Calibration ----------------------------------------------------------------

// One graduation of a dial: its value, then the background point the needle
// tip points at for that value on the dial of engines 1, 2 and 3.
using CalibrationRow = GraduationRow<engine_count>;

inline constexpr CalibrationRow epr_calibration[] = {
    {1.0, {{107, 120}, {221, 120}, {335, 120}}},
    {2.4, {{39, 52}, {152, 52}, {268, 52}}},
};

inline constexpr CalibrationRow n1_calibration[] = {
    {0.0, {{66, 158}, {180, 158}, {293, 158}}},
    {17315.0, {{18, 193}, {133, 193}, {247, 193}}},
};

inline constexpr CalibrationRow egt_calibration[] = {
    {0.0, {{108, 346}, {222, 345}, {336, 346}}},
    {16383.0, {{65, 271}, {179, 272}, {293, 271}}},
};

inline constexpr CalibrationRow n2_calibration[] = {
    {0.0, {{65, 386}, {179, 385}, {293, 385}}},
    {1.0, {{18, 420}, {132, 420}, {246, 420}}},
};

inline constexpr CalibrationRow fuel_flow_calibration[] = {
    {0.0, {{50, 501}, {164, 501}, {278, 501}}},
    {500.0, {{65, 498}, {179, 498}, {293, 498}}},
    {3000.0, {{23, 573}, {137, 573}, {251, 573}}},
    {5000.0, {{22, 524}, {136, 524}, {250, 524}}},
};

// ---- Callback constants ---------------------------------------------------------

// The raw EPR value that reads 1.05, and the ratio per raw unit.
inline constexpr f64 epr_raw_at_1_05 = 10281.0;
inline constexpr f64 epr_per_raw_unit = 0.00016085127443702055;
inline constexpr f64 epr_lowest = 1.0;
inline constexpr f64 epr_highest = 2.4;

inline constexpr f64 n1_divisor = 17202.15;  // applied to the square of the raw value
inline constexpr f64 n1_highest = 17315.0;

inline constexpr f64 egt_offset = 4095.0;  // the 2 mark: any running engine reads at least this

inline constexpr f64 n2_divisor = 17623.0;

inline constexpr f64 fuel_flow_highest = 5000.0;

// ---- Readouts and lights --------------------------------------------------------

inline constexpr Point epr_readout_position[] = {{46, 53}, {160, 53}, {275, 53}};
inline constexpr Size epr_readout_box = {37, 16};
inline constexpr u32 epr_readout_chars = 4;
inline constexpr u32 readout_text_colour = 0xE3E3E3;
inline constexpr u32 readout_background_colour = 0x080808;
inline constexpr u32 readout_highlight_colour = 0x5C5C5C;

inline constexpr Point reverser_light_position[] = {{35, 10}, {150, 10}, {264, 10}};

// ---- Simulator tokens -------------------------------------------------------------

// Each engine's tokens lie 0x23 above the previous engine's.
struct EngineTokens {
    u32 epr, n1, egt, n2, fuel_flow, reverser;
};

inline constexpr EngineTokens tokens[] = {
    {.epr = 0x8E, .n1 = 0x87, .egt = 0x90, .n2 = 0x88, .fuel_flow = 0x8A, .reverser = 0x80},
    {.epr = 0xB1, .n1 = 0xAA, .egt = 0xB3, .n2 = 0xAB, .fuel_flow = 0xAD, .reverser = 0xA3},
    {.epr = 0xD4, .n1 = 0xCD, .egt = 0xD6, .n2 = 0xCE, .fuel_flow = 0xD0, .reverser = 0xC6},
};

// ---- Records, in drawing order ----------------------------------------------------

extern StaticImage background;
extern Needle fuel_flow_needle_engine3, fuel_flow_needle_engine2, fuel_flow_needle_engine1;
extern Needle n2_needle_engine3, n2_needle_engine2, n2_needle_engine1;
extern Needle egt_needle_engine3, egt_needle_engine2, egt_needle_engine1;
extern Needle n1_needle_engine3, n1_needle_engine2, n1_needle_engine1;
extern Needle epr_needle_engine3, epr_needle_engine2, epr_needle_engine1;
extern StaticImage lit_overlay;
extern Needle fuel_flow_needle_engine3_lit, fuel_flow_needle_engine2_lit, fuel_flow_needle_engine1_lit;
extern Needle n2_needle_engine3_lit, n2_needle_engine2_lit, n2_needle_engine1_lit;
extern Needle egt_needle_engine3_lit, egt_needle_engine2_lit, egt_needle_engine1_lit;
extern Needle n1_needle_engine3_lit, n1_needle_engine2_lit, n1_needle_engine1_lit;
extern Needle epr_needle_engine3_lit, epr_needle_engine2_lit, epr_needle_engine1_lit;
extern StringElement epr_readout_engine3, epr_readout_engine2, epr_readout_engine1;
extern Icon reverser_light_engine3, reverser_light_engine2, reverser_light_engine1;

// The module's own variables: the reverser sources, bound at install and
// refreshed at update, and the panel lighting, bound to "Light".
extern ModuleVar reverser_source_engine1, reverser_source_engine2, reverser_source_engine3;
extern ModuleVar panel_lighting;

}  // namespace zanth::engine
