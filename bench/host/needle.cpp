/*
 * Gives the needle angle for a value by two routes and limits how far the drawn angle moves in one
 * update. needle_angle() hands the table to art::table_angle on each call; NeedleGeometry works
 * out the directions once in its constructor, so that angle() is left with a search and one
 * interpolation. The two must agree bit for bit, so a change to the arithmetic on one route is
 * needed on the other too.
 */
#include "host/needle.h"

#include <algorithm>
#include <cmath>

#include "art/needle_table.h"

namespace bench {

double needle_angle(const zanth::Needle& needle, double value) {
    const zanth::NonlinearityEntry* table = needle.table;
    if (table == nullptr || needle.entry_count == 0) return std::isfinite(value) ? value + 90.0 : 90.0;
    const auto pixel = [](zanth::Point p) { return art::Point{double(p.x), double(p.y)}; };
    return art::table_angle(
        pixel(needle.header.position), needle.entry_count,
        [&](std::size_t i) { return art::TableEntry{table[i].value, pixel(table[i].point)}; }, value,
        art::BeyondTable::hold);
}

// The same steps as art::table_angle with BeyondTable::hold, split into
// what depends on the table (here) and what depends on the value (angle()).
NeedleGeometry::NeedleGeometry(const zanth::Needle& needle) {
    const zanth::NonlinearityEntry* table = needle.table;
    if (table == nullptr || needle.entry_count == 0) return;
    has_table_ = true;
    const auto pixel = [](zanth::Point p) { return art::Point{double(p.x), double(p.y)}; };
    const art::Point pivot = pixel(needle.header.position);
    const std::size_t count = needle.entry_count;
    first_value_ = table[0].value;
    first_angle_ = art::direction_deg(pivot, pixel(table[0].point));
    rising_ = table[count - 1].value >= first_value_;
    double angle = first_angle_;
    double direction = first_angle_;
    for (std::size_t i = 1; i < count; ++i) {
        const double to_direction = art::direction_deg(pivot, pixel(table[i].point));
        const double turn = art::clockwise_turn(direction, to_direction);
        segments_.push_back({table[i - 1].value, table[i].value, angle, turn});
        // Turns are summed instead of storing the direction itself, which keeps angles continuous
        // past straight up: 350 and a turn of 20 give 370, not 10.
        angle += turn;
        direction = to_direction;
    }
    last_angle_ = angle;
    monotone_ = true;
    for (std::size_t i = 1; i < count; ++i)
        if (rising_ ? table[i].value < table[i - 1].value : table[i].value > table[i - 1].value) monotone_ = false;
}

double NeedleGeometry::angle(double value) const {
    if (!has_table_) return std::isfinite(value) ? value + 90.0 : 90.0;
    // A single entry makes no segment. NaN is caught here because it fails each comparison below
    // and would end at last_angle_.
    if (segments_.empty() || std::isnan(value)) return first_angle_;
    const auto before = [this](double a, double b) { return rising_ ? a <= b : a >= b; };
    if (value == first_value_ || before(value, first_value_)) return first_angle_;
    const auto at = [value](const Segment& s) {
        // From 10 to 20 with start 90 and turn 40, the value 15 gives 90 + 40 * 5 / 10 = 110.
        return s.start_angle + s.turn * (value - s.from_value) / (s.to_value - s.from_value);
    };
    if (monotone_) {
        // The first segment whose end is not before the value: past the
        // first value, never one of equal ends (the one before it would
        // have been found).
        const auto found = std::partition_point(segments_.begin(), segments_.end(),
                                                [&](const Segment& s) { return !before(value, s.to_value); });
        return found == segments_.end() ? last_angle_ : at(*found);
    }
    // Where values step back, the first segment in table order that reaches the value wins; equal
    // ends are passed over, as they would divide by zero.
    for (const Segment& s : segments_)
        if (s.to_value != s.from_value && before(value, s.to_value)) return at(s);
    return last_angle_;
}

double turn_toward(std::optional<double> drawn, double target, zanth::s32 max_turn) {
    if (!drawn || max_turn <= 0) return target;
    const double step = static_cast<double>(max_turn);
    // Plain difference, no wrap at 360: drawn 350, target 10 and step 5 give 345.
    if (target > *drawn + step) return *drawn + step;
    if (target < *drawn - step) return *drawn - step;
    return target;
}

}  // namespace bench
