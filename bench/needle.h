// Where a needle points: its angle for a value, through its calibration
// table or straight from the value, and the drawn angle's step toward it in
// one update. Pure arithmetic, shared by the host (which advances the drawn
// angle once per update) and the renderer.
//
// Angles are degrees clockwise from straight up. Along a table they are
// continuous: each entry's angle is the previous one's plus the clockwise
// turn between their points, so a needle that sweeps through straight up, or
// more than half a turn, keeps its direction of travel.
#pragma once

#include <optional>

#include "gauge_records.h"

namespace bench {

// The needle's angle for `value`. With a table: between entries i and i + 1
// the needle turns clockwise by (angle(i + 1) - angle(i)) mod 360, linearly
// in the value; beyond the first or last value it stays at that entry; the
// values may rise or fall along the table. Without one: the value is the
// angle clockwise from 3 o'clock (-90 is straight up). A value that is not
// a number reads as the first entry, or as 0 without a table; an infinite
// value without a table also reads as 0.
double needle_angle(const zanth::Needle& needle, double value);

// The drawn angle after one update: it moves at most `max_turn` degrees
// toward `target` (0 or less: at once). Before the first update there is no
// drawn angle and the needle goes straight to its target.
double turn_toward(std::optional<double> drawn, double target, zanth::s32 max_turn);

}  // namespace bench
