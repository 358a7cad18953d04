/*
 * Converts a value to a needle angle and limits how far the drawn angle follows in one update.
 */
#include "needle.h"

#include <cmath>

#include "needle_table.h"

namespace bench {

double needle_angle(const zanth::Needle& needle, double value) {
    const zanth::NonlinearityEntry* table = needle.table;
    // 3 o'clock is 90 degrees from straight up, so -90 gives 0.
    if (table == nullptr || needle.entry_count == 0) return std::isfinite(value) ? value + 90.0 : 90.0;
    const auto pixel = [](zanth::Point p) { return art::Point{double(p.x), double(p.y)}; };
    return art::table_angle(
        pixel(needle.header.position), needle.entry_count,
        [&](std::size_t i) { return art::TableEntry{table[i].value, pixel(table[i].point)}; }, value,
        art::BeyondTable::hold);
}

double turn_toward(std::optional<double> drawn, double target, zanth::s32 max_turn) {
    if (!drawn || max_turn <= 0) return target;
    // From 10 toward 50 with max_turn 15: 25, 40, then 50.
    const double step = static_cast<double>(max_turn);
    if (target > *drawn + step) return *drawn + step;
    if (target < *drawn - step) return *drawn - step;
    return target;
}

}  // namespace bench
