/*
 * Checks how a table of values and dial points becomes a needle angle, in degrees clockwise from
 * straight up. Each case asks table_angle for the same value twice, once held at the table's ends
 * and once extended past them. The last test compares angles taken from pixel centres with those
 * taken from plain pixel coordinates.
 */
#include "needle_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace art {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Directions from the pivot (0, 0), 10 pixels out.
constexpr Point up{0, -10}, right{10, 0}, down{0, 10}, left{-10, 0};
// Thirty degrees right of straight up and sixty left of it, so the short way between them crosses
// the point where angles start again from 0.
const Point upper_left = on_dial({0, 0}, 10, 300), upper_right = on_dial({0, 0}, 10, 30);

// Fixes the pivot at (0, 0) and hands the vector over as a count and a lookup, the form
// table_angle takes.
double angle(const std::vector<TableEntry>& table, double value, BeyondTable beyond) {
    return table_angle({0, 0}, table.size(), [&](std::size_t i) { return table[i]; }, value, beyond);
}

TEST(NeedleTable, AngleForEachValueHeldOrExtendedBeyondTheEnds) {
    const std::vector<TableEntry> rising = {{1.0, up}, {2.0, right}};
    const std::vector<TableEntry> falling = {{10.0, up}, {0.0, right}};
    const std::vector<TableEntry> three = {{0.0, up}, {10.0, right}, {20.0, {10, 10}}};
    // Through straight up: 300 degrees to 30, a turn of 90.
    const std::vector<TableEntry> through_north = {{0.0, upper_left}, {90.0, upper_right}};
    // Half a turn and more, the long way round: 0, 180, 270.
    const std::vector<TableEntry> long_way = {{0.0, up}, {1.0, down}, {2.0, left}};
    // A pair with equal values is passed over.
    const std::vector<TableEntry> repeated = {{0.0, up}, {0.0, right}, {10.0, down}};
    struct Case {
        const char* what;
        const std::vector<TableEntry>& table;
        double value;
        double held, extended;
    };
    // Between entries the angle is proportional: 1.5 in the rising table is half of 90. Beyond
    // them the nearest pair's rate goes on: the falling table turns 9 degrees per unit, so 12
    // gives -18 and -2 gives 108. Angles run on past 360, so the table through straight up ends at
    // 390, not 30. Not-a-number gives the first entry's angle in both modes.
    const Case cases[] = {
        {"rising, first entry", rising, 1.0, 0, 0},
        {"rising, between", rising, 1.5, 45, 45},
        {"rising, last entry", rising, 2.0, 90, 90},
        {"rising, below", rising, 0.5, 0, -45},
        {"rising, above", rising, 3.0, 90, 180},
        {"falling, between", falling, 2.5, 67.5, 67.5},
        {"falling, above the first value", falling, 12.0, 0, -18},
        {"falling, below the last value", falling, -2.0, 90, 108},
        {"three, second pair", three, 15.0, 112.5, 112.5},
        {"three, below: the first pair's rate", three, -10.0, 0, -90},
        {"three, above: the last pair's rate", three, 30.0, 135, 180},
        {"through straight up", through_north, 45.0, 345, 345},
        {"through straight up, last entry", through_north, 90.0, 390, 390},
        {"the long way, half a turn", long_way, 1.0, 180, 180},
        {"the long way, beyond", long_way, 2.5, 270, 315},
        {"equal values, passed over", repeated, 5.0, 135, 135},
        {"equal values, at them", repeated, 0.0, 0, 0},
        {"not a number", rising, nan, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(angle(c.table, c.value, BeyondTable::hold), c.held, 1e-9) << c.what;
        EXPECT_NEAR(angle(c.table, c.value, BeyondTable::extend), c.extended, 1e-9) << c.what;
    }
}

TEST(NeedleTable, ShortTables) {
    for (BeyondTable beyond : {BeyondTable::hold, BeyondTable::extend}) {
        // An empty table gives 0. A single entry gives its own direction for every value, in both
        // modes, as there is no second point to take a rate from.
        EXPECT_EQ(angle({}, 5.0, beyond), 0.0);
        EXPECT_NEAR(angle({{3.0, right}}, 5.0, beyond), 90.0, 1e-9);
        EXPECT_NEAR(angle({{3.0, left}}, -5.0, beyond), 270.0, 1e-9);
    }
}

// The artwork measures from pixel centres, the bench from pixels: the
// angles must agree to the bit, or marks and needles part.
TEST(NeedleTable, PixelCentresGiveTheSameAnglesAsPixels) {
    const int pivot[2] = {66, 208};
    const int points[][2] = {{66, 158}, {18, 193}, {23, 573}, {251, 524}, {137, 9}, {84, 21}};
    const auto centre = [](const int p[2]) { return pixel_centre(p[0], p[1]); };
    const auto pixel = [](const int p[2]) { return Point{double(p[0]), double(p[1])}; };
    for (std::size_t i = 0; i + 1 < std::size(points); ++i) {
        // The table's values are 0 and 1, so the first and last of these lie beyond its ends and
        // test the extended angles too.
        for (double value : {-0.5, 0.25, 0.75, 1.5}) {
            // Takes the conversion as a parameter, so the two results differ in nothing else.
            const auto by = [&](auto point) {
                return table_angle(
                    point(pivot), 2,
                    [&](std::size_t k) { return TableEntry{double(k), point(points[i + k])}; }, value,
                    BeyondTable::extend);
            };
            // Exact equality is meant. A half added to both pivot and point cancels without
            // rounding: 18.5 - 66.5 is -48, just as 18 - 66 is.
            EXPECT_EQ(by(centre), by(pixel)) << "points " << i << " and " << i + 1 << ", value " << value;
        }
    }
}

}  // namespace
}  // namespace art
