// Where a needle points: its angle for a value, through its calibration
// table or straight from the value, and the drawn angle's step toward it in
// one update. Pure arithmetic, shared by the host (which advances the drawn
// angle once per update) and the renderer. The table is read by the same
// interpolation the artwork lays its graduations along (needle_table.h).
//
// Angles are degrees clockwise from straight up, continuous along a table.
#pragma once

#include <optional>
#include <vector>

#include "frame/gauge_records.h"

namespace bench {

// The needle's angle for `value`. With a table: art::table_angle from the
// needle's position, holding a value beyond the first or last entry at that
// entry. Without one: the value is the angle clockwise from 3 o'clock (-90
// is straight up). A value that is not a number reads as the first entry,
// or as 0 without a table; an infinite value without a table also reads as 0.
double needle_angle(const zanth::Needle& needle, double value);

// A needle's table as angles, worked out once: each entry's direction from
// the pivot, continuous along the table, so that a value's angle is a walk
// along the values with no trigonometry. angle() gives exactly what
// needle_angle() gives for the needle it was made from, bit for bit; the
// table's points, values and the needle's position are read once, here.
class NeedleGeometry {
public:
    explicit NeedleGeometry(const zanth::Needle& needle);
    double angle(double value) const;

private:
    struct Segment {
        double from_value, to_value;
        double start_angle;  // the angle at from_value
        double turn;         // clockwise, to the angle at to_value
    };
    bool has_table_ = false;
    bool rising_ = true;
    bool monotone_ = true;  // values never step back: a segment is found by halving
    double first_value_ = 0.0;
    double first_angle_ = 0.0;
    double last_angle_ = 0.0;
    std::vector<Segment> segments_;
};

// The drawn angle after one update: it moves at most `max_turn` degrees
// toward `target` (0 or less: at once). Before the first update there is no
// drawn angle and the needle goes straight to its target.
double turn_toward(std::optional<double> drawn, double target, zanth::s32 max_turn);

}  // namespace bench
