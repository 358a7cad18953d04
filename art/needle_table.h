// A needle's calibration table turned into an angle: the one interpolation
// the bench turns needles by and the artwork lays its graduations along, so
// that a needle's tip lies on the mark drawn for its value. No drawing
// library, so the bench builds it for Windows too.
#pragma once

#include <cmath>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

#include "geometry.h"

namespace art {

// One entry of a calibration table: the needle's value, and the point its
// tip points at for that value.
struct TableEntry {
    double value = 0;
    Point point;
};

// What a value beyond the first or last entry gives.
enum class BeyondTable {
    hold,    // that entry's angle: the host stops the needle there
    extend,  // the nearest pair's rate, continued: marks past a needle's rest or stop
};

// The angle, degrees clockwise from straight up, of a needle pivoted at
// `pivot` for `value`; `entry(i)` gives entry i of the table's `count`.
// Each entry's angle is the direction from the pivot to its point; between
// entries i and i + 1 the needle turns clockwise by (angle(i + 1) -
// angle(i)) mod 360, linearly in the value. Angles are continuous along the
// table (each is the previous one plus that turn), so a needle that sweeps
// through straight up, or more than half a turn, keeps its direction of
// travel. The values may rise or fall along the table; a pair with equal
// values is passed over. A value that is not a number, or a table of one
// entry, gives the first entry's angle; no entries give 0.
//
// Only differences of points count: pixels or pixel centres, taken alike
// for the pivot and the points, give the same angles.
template <class EntryAt>
double table_angle(Point pivot, std::size_t count, const EntryAt& entry, double value, BeyondTable beyond) {
    if (count == 0) return 0.0;
    const TableEntry first = entry(0);
    double angle = direction_deg(pivot, first.point);
    if (count == 1 || std::isnan(value)) return angle;

    const bool rising = entry(count - 1).value >= first.value;
    const auto before = [rising](double a, double b) { return rising ? a <= b : a >= b; };
    if (value == first.value || (before(value, first.value) && beyond == BeyondTable::hold)) return angle;

    TableEntry from = first;
    double direction = angle;
    for (std::size_t i = 1; i < count; ++i) {
        const TableEntry to = entry(i);
        const double to_direction = direction_deg(pivot, to.point);
        const double turn = clockwise_turn(direction, to_direction);
        const bool last = i + 1 == count;
        if (to.value != from.value && (before(value, to.value) || (last && beyond == BeyondTable::extend)))
            return angle + turn * (value - from.value) / (to.value - from.value);
        angle += turn;
        from = to;
        direction = to_direction;
    }
    return angle;
}

// A row of the tables gauges write: a value, and the pixel its tip points
// at (or, for rows that several dials share, one pixel per dial).
template <class Row>
concept TableRow = requires(const Row& row) {
    double(row.value);
    row.point;
};

template <class Rows>
concept TableRows = requires(const Rows& rows) {
    std::data(rows);
    std::size(rows);
} && TableRow<std::remove_cvref_t<decltype(*std::data(std::declval<const Rows&>()))>>;

// The same for `rows` as a gauge writes them (an array, or a span of a
// record's table): each row's value, and the centre of its point's pixel;
// `dial` picks the point of rows that hold one point per dial. The pivot is
// in the same pixels' centres.
template <TableRows Rows>
double table_angle(Point pivot, const Rows& rows, double value, BeyondTable beyond, std::size_t dial = 0) {
    const auto* row = std::data(rows);
    const auto point_of = [dial](const auto& point) {
        if constexpr (requires { point[dial]; })
            return pixel_centre(point[dial].x, point[dial].y);
        else
            return pixel_centre(point.x, point.y);
    };
    return table_angle(
        pivot, std::size(rows), [&](std::size_t i) { return TableEntry{double(row[i].value), point_of(row[i].point)}; },
        value, beyond);
}

}  // namespace art
