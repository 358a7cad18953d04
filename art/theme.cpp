/*
 * Holds the fixed colours for the day and lit looks and hands them out by lighting or lamp state.
 * Both themes and the lamp table are compile-time constants, so a lookup only selects and never
 * builds or changes anything. Lamp shades depend on the lamp's own state, not on the theme.
 */
#include "theme.h"

namespace art {

namespace {

// Day: white markings on matte black faces, mid-grey panel paint.
constexpr Theme day_theme{
    .lighting = Lighting::day,
    .dial_face = {20, 20, 21},
    .marking = {240, 240, 236},
    .marking_secondary = {186, 186, 182},
    .panel = {88, 92, 96},
    .panel_edge_light = {124, 128, 132},
    .panel_edge_dark = {52, 55, 58},
    .placard = {236, 236, 230},
    .bezel = {40, 41, 43},
    .bezel_light = {92, 94, 98},
    .bezel_dark = {16, 16, 17},
    .screw = {128, 130, 134},
    .screw_slot = {36, 36, 38},
    .metal = {176, 178, 182},
    .metal_light = {236, 238, 240},
    .metal_dark = {84, 86, 90},
    .knob = {30, 30, 32},
    .readout_box = near_black,
    .readout_frame = {92, 92, 92},
};

// Lit: the same faces and paint in the dark, markings in warm backlight.
constexpr Theme lit_theme{
    .lighting = Lighting::lit,
    .dial_face = {14, 13, 12},
    .marking = {255, 170, 64},
    .marking_secondary = {214, 134, 46},
    .panel = {44, 44, 46},
    .panel_edge_light = {64, 62, 60},
    .panel_edge_dark = {26, 26, 27},
    .placard = {255, 156, 52},
    .bezel = {24, 24, 25},
    .bezel_light = {54, 50, 46},
    .bezel_dark = {10, 10, 10},
    .screw = {70, 68, 66},
    .screw_slot = {20, 20, 20},
    .metal = {96, 92, 88},
    .metal_light = {150, 130, 106},
    .metal_dark = {44, 43, 42},
    .knob = {20, 20, 21},
    .readout_box = near_black,
    .readout_frame = {70, 58, 44},
};

// The table's braces fill these in order, so the lit shades come first in a row.
struct LampPair {
    LampShades lit, unlit;
};

// Rows are found by the enumerator's numeric value, so their order must follow LampColour; the
// colour names beside them are not checked. A new colour needs a row at its own position.
constexpr LampPair lamps[] = {
    /* red */ {{{200, 24, 16}, {255, 120, 96}, {255, 72, 56}}, {{52, 18, 16}, {70, 26, 22}, {96, 40, 36}}},
    /* amber */ {{{220, 140, 0}, {255, 224, 120}, {255, 176, 40}}, {{56, 40, 14}, {74, 54, 20}, {104, 80, 40}}},
    /* green */ {{{24, 180, 64}, {150, 255, 170}, {80, 240, 110}}, {{16, 44, 24}, {22, 60, 32}, {44, 88, 54}}},
    /* blue */ {{{40, 110, 240}, {170, 210, 255}, {96, 160, 255}}, {{16, 26, 56}, {22, 34, 74}, {44, 58, 104}}},
    /* white */ {{{236, 236, 226}, {255, 255, 255}, {250, 250, 244}}, {{58, 58, 56}, {76, 76, 74}, {110, 110, 106}}},
};

}  // namespace

// The reference is to a constant that lives as long as the program, so callers may keep it.
const Theme& theme(Lighting lighting) { return lighting == Lighting::lit ? lit_theme : day_theme; }

LampShades lamp_shades(LampColour colour, bool lit) {
    const LampPair& pair = lamps[static_cast<int>(colour)];
    return lit ? pair.lit : pair.unlit;
}

}  // namespace art
