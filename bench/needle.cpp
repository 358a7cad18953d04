#include "needle.h"

#include <cmath>

#include "geometry.h"

namespace bench {

namespace {

double direction_deg(zanth::Point pivot, zanth::Point target) {
    return art::direction_deg({double(pivot.x), double(pivot.y)}, {double(target.x), double(target.y)});
}

}  // namespace

double needle_angle(const zanth::Needle& needle, double value) {
    const zanth::NonlinearityEntry* table = needle.table;
    const zanth::u32 count = needle.entry_count;
    if (table == nullptr || count == 0) return std::isfinite(value) ? value + 90.0 : 90.0;

    const zanth::Point pivot = needle.header.position;
    double angle = direction_deg(pivot, table[0].point);
    if (count == 1 || std::isnan(value)) return angle;

    // Beyond either end the needle rests on that end's entry.
    const bool rising = table[count - 1].value >= table[0].value;
    const auto before = [&](double a, double b) { return rising ? a <= b : a >= b; };
    if (before(value, table[0].value)) return angle;

    for (zanth::u32 i = 0; i + 1 < count; ++i) {
        const zanth::NonlinearityEntry& from = table[i];
        const zanth::NonlinearityEntry& to = table[i + 1];
        const double turn = art::clockwise_turn(direction_deg(pivot, from.point), direction_deg(pivot, to.point));
        if (before(value, to.value) && to.value != from.value)
            return angle + turn * (value - from.value) / (to.value - from.value);
        angle += turn;
    }
    return angle;
}

double turn_toward(std::optional<double> drawn, double target, zanth::s32 max_turn) {
    if (!drawn || max_turn <= 0) return target;
    const double step = static_cast<double>(max_turn);
    if (target > *drawn + step) return *drawn + step;
    if (target < *drawn - step) return *drawn - step;
    return target;
}

}  // namespace bench
