// A needle's table worked out once (NeedleGeometry) gives, bit for bit, the
// angle that the table gives when read afresh (needle_angle): for tables of
// every shape, and for every needle of every module.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "host/needle.h"
#include "support.h"

namespace {

using namespace test;
using bench::NeedleGeometry;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every table value, the points between and around them, far beyond both
// ends, and the values that are not numbers.
std::vector<double> probes(const Needle& needle) {
    std::vector<double> values = {nan, -nan, inf, -inf, 0.0, -0.0, 1e300, -1e300};
    for (u32 i = 0; i < needle.entry_count; ++i) {
        const double v = needle.table[i].value;
        for (double d : {-1.0, -0.5, -1e-9, 0.0, 1e-9, 0.25, 0.5, 1.0}) values.push_back(v + d * (1.0 + std::fabs(v)));
        if (i + 1 < needle.entry_count)
            for (int k = 1; k < 16; ++k) values.push_back(v + (needle.table[i + 1].value - v) * k / 16.0);
    }
    for (double angle = -720; angle <= 720; angle += 7.5) values.push_back(angle);
    return values;
}

void expect_same_angles(const Needle& needle, const std::string& what) {
    const NeedleGeometry geometry(needle);
    for (double value : probes(needle)) {
        const double fresh = bench::needle_angle(needle, value), once = geometry.angle(value);
        EXPECT_TRUE(same_bits(fresh, once)) << what << ": value " << value << " reads " << fresh << " afresh, "
                                            << once << " worked out once";
    }
}

Needle needle_over(NonlinearityEntry* table, u32 count, Point pivot = {100, 100}) {
    Needle n{};
    n.header.type = ElementType::needle;
    n.header.position = pivot;
    n.table = table;
    n.entry_count = count;
    return n;
}

TEST(NeedleGeometry, AgreesWithTheTableReadAfreshForEveryShapeOfTable) {
    // Clockwise from 9 o'clock through straight up (the angle passes 360).
    NonlinearityEntry rising[] = {{{20, 100}, 0}, {{100, 20}, 50}, {{180, 100}, 100}, {{100, 180}, 150}, {{21, 101}, 200}};
    // Values falling along the table.
    NonlinearityEntry falling[] = {{{100, 20}, 10}, {{180, 100}, 0}, {{100, 180}, -10}};
    // A pair of equal values, passed over.
    NonlinearityEntry flat[] = {{{100, 20}, 0}, {{180, 100}, 5}, {{170, 140}, 5}, {{100, 180}, 10}};
    // Values that step back: read as the table stands, in order.
    NonlinearityEntry stepping_back[] = {{{100, 20}, 0}, {{180, 100}, 10}, {{100, 180}, 5}, {{20, 100}, 20}};
    // Two entries, and one.
    NonlinearityEntry two[] = {{{150, 100}, -1}, {{100, 150}, 1}};
    NonlinearityEntry one[] = {{{150, 100}, 3}};
    const struct {
        const char* what;
        Needle needle;
    } cases[] = {
        {"rising through straight up", needle_over(rising, 5)},
        {"falling", needle_over(falling, 3)},
        {"equal values", needle_over(flat, 4)},
        {"values stepping back", needle_over(stepping_back, 4)},
        {"two entries", needle_over(two, 2)},
        {"one entry", needle_over(one, 1)},
        {"no table", needle_over(nullptr, 0)},
        {"pivot on an entry's point", needle_over(rising, 5, {100, 20})},
    };
    for (const auto& c : cases) expect_same_angles(c.needle, c.what);
}

TEST(NeedleGeometry, AgreesWithTheTableReadAfreshForEveryNeedleOfEveryModule) {
    int needles = 0;
    for (const std::string& path : every_module_path()) {
        Host host;
        Module& m = host.load(path);
        bench::for_each_element(m.root(), [&](ElementHeader* e) {
            if (e->type != ElementType::needle) return;
            ++needles;
            expect_same_angles(*reinterpret_cast<Needle*>(e), m.name + " needle at (" + std::to_string(e->position.x) +
                                                                   ", " + std::to_string(e->position.y) + ")");
        });
    }
    EXPECT_GT(needles, 0);
}

TEST(NeedleGeometry, TheHostTurnsNeedlesByTheirTables) {
    // One frame at a value: the drawn angle is the table's, first update
    // going straight there.
    Bench bench{{"zanth_engine"}};
    bench.host.set(0x87, 12000);  // engine 1 N1
    bench.host.start();
    bench.host.frame();
    int checked = 0;
    for (ElementHeader* e : elements_of(bench[0])) {
        if (e->type != ElementType::needle || (e->image_flags & hidden_bit) != 0) continue;
        const auto& needle = *reinterpret_cast<Needle*>(e);
        const bench::ElementState* st = bench.host.state(e);
        ASSERT_TRUE(st != nullptr && st->drawn_angle);
        EXPECT_TRUE(same_bits(*st->drawn_angle, bench::needle_angle(needle, st->value)));
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
