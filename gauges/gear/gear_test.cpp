// The landing gear and flaps panel, driven through the bench as the simulator
// drives it. Elements are named by their number in the panel's element table
// (1 the background, 22 the lit upper flaps needle), which is also the
// drawing order.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "contracts.h"
#include "support.h"

namespace {

using namespace test;

// Infinity is fed to the panel as an ordinary reading. It must satisfy an "above" comparison and
// be clamped where a needle has an upper limit, for example TAT to 0.195313.
constexpr double inf = std::numeric_limits<double>::infinity();
// NaN compares false with everything, itself included. The tables use it to show that a light
// whose condition is a comparison stays dark, and expected NaN results have to go through same()
// rather than ==.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// ---- The panel's tables, as the panel is described ----------------------------

enum Element : int {
    // Numbering starts at 1 and the enumerators below count on from it, so upper_flaps_needle_lit
    // comes out as 22. The order must match the rows of ElementsFormOneChainInTableOrder; an
    // enumerator inserted here shifts all the later ones, and at() would then return the wrong
    // elements.
    background = 1,
    gear_lever,
    warning_light,
    le_flaps_light,
    low_oil_engine3,
    low_oil_engine2,
    low_oil_engine1,
    tail_light,
    right_gear_green,
    nose_gear_green,
    left_gear_green,
    right_gear_red,
    nose_gear_red,
    left_gear_red,
    doors_light,
    tat_needle,
    lower_flaps_needle,
    upper_flaps_needle,
    lit_overlay,
    tat_needle_lit,
    lower_flaps_needle_lit,
    upper_flaps_needle_lit,
};

// These token values key the simulator variables the panel reads. Tests write them with host.set,
// and the new value is checked after the next host.frame. MakeExactlyTheirHostCallsInOrder repeats
// eleven of them as literals, because there the order of binding is under test.
constexpr u32 gear_token = 0x14D;
constexpr u32 flaps_token = 0x14A;
constexpr u32 airspeed_token = 0x3D;
constexpr u32 inhibit_token = 0x3C;
constexpr u32 vertical_speed_token = 0x41;
constexpr u32 p_token = 0x145;
constexpr u32 reverser_token = 0xA3;
constexpr u32 clock_token = 0x01;
constexpr u32 lever_token = 0x14B;
constexpr u32 tat_token = 0x15E;
// Index 0 is engine 1, both here and in low_oil_lights below. The second array is needed because
// the panel's element table holds these lamps in the order 3, 2, 1, so an element number cannot be
// computed by adding the engine index.
constexpr u32 oil_tokens[] = {0x94, 0xB7, 0xDA};  // engines 1, 2, 3
constexpr int low_oil_lights[] = {low_oil_engine1, low_oil_engine2, low_oil_engine3};

constexpr u32 gear_up_event = 0x10220;
constexpr u32 gear_down_event = 0x1021F;

// One row of a needle's nonlinearity table: at this value the needle points from its pivot towards
// this point. Points are pixels on the panel background, not offsets from the pivot.
struct Calibration {
    double value;
    Point point;
};

// Rows ascend by value, and the first and last are also the limits at which the TAT callback holds
// the needle. Row k stands at dial mark -70 + 20k, so row 0 is -70 and row 6 is 50. The tests
// compare these decimals exactly, so they must not be replaced by computed fractions.
const std::vector<Calibration> tat_rows = {
    {-0.273438, {26, 95}}, {-0.195313, {11, 59}}, {-0.117188, {26, 23}}, {-0.039062, {62, 9}},
    {0.039063, {97, 24}},  {0.117188, {112, 59}}, {0.195313, {97, 94}},
};

// Both flaps dials share the value column but keep separate points. The lower point is not the
// upper one moved by a fixed amount: row 1 differs by 120 pixels in y and row 2 by 118, so neither
// column can be derived from the other.
struct FlapsRow {
    double value;
    Point upper, lower;
};

// The last row is at 16384, yet the flaps callback holds the needles at 16383, so they stop just
// short of that row's point. Rows 1 and 4 carry no dial mark and serve only to bend the scale
// between marks.
const std::vector<FlapsRow> flaps_rows = {
    {0.0, {12, 179}, {11, 298}},       {2048.0, {18, 151}, {18, 271}},   {4095.0, {42, 133}, {42, 251}},
    {6143.0, {108, 158}, {108, 279}},  {8190.0, {112, 174}, {112, 293}}, {10237.0, {110, 187}, {110, 307}},
    {12285.0, {101, 208}, {101, 327}}, {14333.0, {88, 220}, {88, 339}},  {16384.0, {62, 228}, {62, 347}},
};
// The rows that stand at a dial mark (UP, 2, 5, 15, 25, 30, 40).
constexpr int flaps_mark_rows[] = {0, 2, 3, 5, 6, 7, 8};

// Equal, the sign of zero included; NaN matches NaN.
bool same(double a, double b) {
    // Plain == fails twice here: NaN is unequal to itself, and 0.0 equals -0.0. The first half
    // accepts a pair of NaNs, and the second adds the sign bit, so same(0.0, -0.0) is false.
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// A configuration in which no light but the green ones and the tail is lit
// and no warning holds: gear down, flaps up, 200 knots, level, oil pressure
// normal.
void set_quiet(Host& host) {
    // 16383 is the lowest tested gear position at which the three greens and the tail light are
    // lit and the doors and reds are dark. At 16382.99 the doors and reds still show.
    host.set(gear_token, 16383);
    host.set(flaps_token, 0);
    // 200 knots sits clear of the airspeed limits in the warning cases: above 160 and 135, below
    // 230 and 270. A test can therefore change gear or flaps alone without tripping a speed
    // condition by accident.
    host.set(airspeed_token, 200);
    host.set(inhibit_token, 0);
    host.set(vertical_speed_token, 0);
    host.set(p_token, 0);
    host.set(reverser_token, 0);
    // Count 0 lies in the lit half of the blink, so a warning that held by mistake would show at
    // once instead of being hidden by the dark half.
    host.set(clock_token, 0);
    // 20000 is well above 11000, the pressure below which a low oil light comes on.
    for (u32 token : oil_tokens) host.set(token, 20000);
}

// Fixture with a single gear module whose simulator variables change only when a test sets them:
// after a click the lever token stays put. Member order matters. The module and host references
// point into the bench and must follow it, and the light variable comes first so that it outlives
// the bench that was given its address.
struct GearPanel : ::testing::Test {
    // Stands in for the host's named variable "Light", and the panel reads it through a pointer.
    // It stays 0 in the fixture's own tests, which therefore run with day lighting.
    u32 light = 0;
    Bench bench{{"zanth_gear"}, {}, without_aircraft};
    Module& m = bench[0];
    Host& host = bench.host;

    // The name must be registered before start, because the panel binds "Light" while it
    // initializes. The quiet values also go in first, so the first update already sees a
    // configuration without a warning.
    void SetUp() override {
        host.register_named("Light", &light);
        set_quiet(host);
        host.start();
    }
    // Runs after each fixture test, so a misuse the host recorded fails the test even when its own
    // checks passed. front() is evaluated only when the expectation fails, that is when the list
    // has an entry, so an empty list is no problem.
    void TearDown() override { EXPECT_TRUE(host.problems().empty()) << host.problems().front(); }

    // Element numbers start at 1 and the list at 0, hence the subtraction. Number 0 would wrap to
    // a huge index, which the bounds-checked at() rejects.
    ElementHeader* at(int number) { return elements_of(m).at(static_cast<std::size_t>(number - 1)); }
    // The cast is not checked. It is valid only for the six needle numbers, because an icon or
    // static image has a different layout behind the same header.
    Needle* needle(int number) { return reinterpret_cast<Needle*>(at(number)); }
    bool shown(int number) { return !is_hidden(*at(number)); }
    // Returns the value the host holds for the element after its callback has run. This differs
    // from source.value, which keeps the raw reading: with raw flaps at 16384, this gives 16383.
    double value(int number) { return host.state(at(number))->value; }
};

// ---- Records ----------------------------------------------------------------

TEST(GearRecords, ElementsFormOneChainInTableOrder) {
    // Expected contents of one element. Fields that do not apply to a type are 0: static images
    // have no token or image count, needles no image count, and an icon with token 0 has no source
    // variable.
    struct Row {
        ElementType type;
        s32 bitmap;
        Point position;
        u32 flags;
        bool failure_list;
        u32 token;
        u32 images;  // icons
    } rows[] = {
        {ElementType::static_image, 0x1000, {0, 0}, 0x0, false, 0, 0},
        {ElementType::icon, 0x2400, {182, 126}, 0x3, true, 0x14B, 2},
        {ElementType::icon, 0x1800, {127, 106}, 0x7, true, 0, 1},
        {ElementType::icon, 0x2000, {125, 373}, 0x6, true, 0, 1},
        {ElementType::icon, 0x2100, {82, 374}, 0x7, true, 0, 1},
        {ElementType::icon, 0x2100, {43, 374}, 0x7, true, 0, 1},
        {ElementType::icon, 0x2100, {4, 374}, 0x7, true, 0, 1},
        {ElementType::icon, 0x1900, {196, 4}, 0x6, true, 0, 1},
        {ElementType::icon, 0x1700, {174, 75}, 0x6, true, 0, 1},
        {ElementType::icon, 0x1600, {153, 28}, 0x6, true, 0, 1},
        {ElementType::icon, 0x1500, {129, 75}, 0x6, true, 0, 1},
        {ElementType::icon, 0x1400, {174, 51}, 0x6, true, 0, 1},
        {ElementType::icon, 0x1300, {153, 4}, 0x6, true, 0, 1},
        {ElementType::icon, 0x1200, {129, 51}, 0x6, true, 0, 1},
        {ElementType::icon, 0x1100, {129, 4}, 0x6, true, 0, 1},
        {ElementType::needle, 0x2300, {62, 59}, 0x3, false, 0x15E, 0},
        {ElementType::needle, 0x2200, {61, 297}, 0x3, false, 0x14A, 0},
        {ElementType::needle, 0x2200, {61, 178}, 0x3, false, 0x14A, 0},
        {ElementType::static_image, 0x1003, {11, 7}, 0x7, false, 0, 0},
        {ElementType::needle, 0x2300, {62, 59}, 0x7, false, 0x15E, 0},
        {ElementType::needle, 0x2200, {61, 297}, 0x7, false, 0x14A, 0},
        {ElementType::needle, 0x2200, {61, 178}, 0x7, false, 0x14A, 0},
    };
    // Loaded, not yet updated: the authored flags, nothing hidden.
    Bench fresh{{"zanth_gear"}};
    // The shared table check covers the fields common to all element types. Token, image count and
    // callback depend on the type, so they go through the callback below, which uses the index to
    // find its row again.
    std::vector<ElementRow> table;
    for (const Row& row : rows) table.push_back({"", row.type, row.bitmap, row.position, row.flags, row.failure_list});
    const auto sources = [&](std::size_t i, const ElementHeader& e) {
        const Row& row = rows[i];
        if (row.type == ElementType::icon) {
            const auto& icon = reinterpret_cast<const Icon&>(e);
            EXPECT_EQ(icon.image_count, row.images);
            EXPECT_EQ(icon.source.token, row.token);
            EXPECT_EQ(icon.callback, nullptr) << "the source value (or nothing) decides the image";
        }
        if (row.type == ElementType::needle) {
            EXPECT_EQ(reinterpret_cast<const Needle&>(e).source.token, row.token);
        }
    };
    // Index 1 is element 2, the gear lever. Its failure list pointer becomes the expected one for
    // the rows marked true, so elements with equal but separate lists would not match.
    const FailureRecord* w = elements_of(fresh[0]).at(1)->failures;
    expect_element_table(fresh[0], {.rows = table, .failure_list = w, .also = sources});
}

// The list holds a single real entry, key 2 with action 0, followed by a record whose key and
// action are zero. The null check is an ASSERT because the lines after it dereference the pointer.
TEST_F(GearPanel, OneFailureListKeyTwoActionZero) {
    const FailureRecord* w = at(gear_lever)->failures;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w[0].key, 2u);
    EXPECT_EQ(w[0].action, 0u);
    EXPECT_EQ(w[0].spare, 0u);
    EXPECT_EQ(w[1].key, 0u);
    EXPECT_EQ(w[1].action, 0u);
}

// Tip and pivot are given in the needle bitmap's own pixels. Their distance is the reach the
// artwork test relies on: 53 - 10 = 43 for TAT and 40 - 10 = 30 for flaps.
TEST_F(GearPanel, NeedleGeometryAndOwnTables) {
    struct Row {
        int number;
        Point pivot, tip;
        s32 max_turn;
        int table;  // 0 TAT, 1 upper flaps dial, 2 lower flaps dial
    } rows[] = {
        {tat_needle, {10, 10}, {53, 10}, 1, 0},         {lower_flaps_needle, {10, 10}, {40, 10}, 2, 2},
        {upper_flaps_needle, {10, 10}, {40, 10}, 1, 1}, {tat_needle_lit, {10, 10}, {53, 10}, 1, 0},
        {lower_flaps_needle_lit, {10, 10}, {40, 10}, 2, 2}, {upper_flaps_needle_lit, {10, 10}, {40, 10}, 1, 1},
    };
    // Collects table addresses, not contents. insert reports false for an address already present,
    // so two needles sharing one table would fail even though day and lit needles hold equal rows.
    std::set<const NonlinearityEntry*> tables;
    for (const Row& row : rows) {
        SCOPED_TRACE("element " + std::to_string(row.number));
        const Needle* n = needle(row.number);
        EXPECT_EQ(n->header.pivot.x, row.pivot.x);
        EXPECT_EQ(n->header.pivot.y, row.pivot.y);
        EXPECT_EQ(n->tip.x, row.tip.x);
        EXPECT_EQ(n->tip.y, row.tip.y);
        EXPECT_EQ(n->max_turn, row.max_turn);
        ASSERT_NE(n->table, nullptr);
        EXPECT_TRUE(tables.insert(n->table).second) << "every needle has a table of its own";
        if (row.table == 0) {
            // The count is asserted before the loop so that a shorter table stops the test instead
            // of being read past its end.
            ASSERT_EQ(n->entry_count, 7u);
            for (std::size_t i = 0; i < tat_rows.size(); ++i) {
                EXPECT_EQ(n->table[i].value, tat_rows[i].value) << "the printed decimal, row " << i;
                EXPECT_EQ(n->table[i].point.x, tat_rows[i].point.x);
                EXPECT_EQ(n->table[i].point.y, tat_rows[i].point.y);
            }
        } else {
            ASSERT_EQ(n->entry_count, 9u);
            for (std::size_t i = 0; i < flaps_rows.size(); ++i) {
                const Point p = row.table == 1 ? flaps_rows[i].upper : flaps_rows[i].lower;
                EXPECT_EQ(n->table[i].value, flaps_rows[i].value);
                EXPECT_EQ(n->table[i].point.x, p.x);
                EXPECT_EQ(n->table[i].point.y, p.y);
            }
        }
    }
    // -0.039062 but 0.039063: the cut decimals, not -5/128 and 5/128.
    EXPECT_NE(needle(tat_needle)->table[3].value, -5.0 / 128);
    EXPECT_NE(needle(tat_needle)->table[4].value, 5.0 / 128);

    // One callback for both TAT needles, another for all four flap needles.
    const ElementCallback tat = needle(tat_needle)->callback;
    const ElementCallback flaps = needle(lower_flaps_needle)->callback;
    ASSERT_NE(tat, nullptr);
    ASSERT_NE(flaps, nullptr);
    // The two callbacks must differ because the limits do: TAT is held between -0.273438 and
    // 0.195313, flaps between 0 and 16383.
    EXPECT_NE(tat, flaps);
    EXPECT_EQ(needle(tat_needle_lit)->callback, tat);
    for (int n : {upper_flaps_needle, lower_flaps_needle_lit, upper_flaps_needle_lit})
        EXPECT_EQ(needle(n)->callback, flaps);
}

// ---- Needle callbacks ----------------------------------------------------------

TEST_F(GearPanel, NeedlesHeldOnTheirDials) {
    // The first and last values of tat_rows. nextafter gives the neighbouring double, so the cases
    // around each limit prove it exact: one step outside is pulled back to the limit, one step
    // inside passes unchanged.
    const double tat_high = 0.195313, tat_low = -0.273438;
    // A raw reading and the value its needles must show. The zeros carry meaning: flaps at -1e-300
    // are below the limit and become +0, while -0.0 is not below it and must keep its sign. NaN is
    // passed on, so neither limit may replace it.
    struct Case {
        u32 token;
        double raw;
        double shows;
    } cases[] = {
        {tat_token, 0.2, tat_high},
        {tat_token, tat_high, tat_high},
        {tat_token, std::nextafter(tat_high, inf), tat_high},
        {tat_token, std::nextafter(tat_high, 0.0), std::nextafter(tat_high, 0.0)},
        {tat_token, -0.3, tat_low},
        {tat_token, tat_low, tat_low},
        {tat_token, std::nextafter(tat_low, -inf), tat_low},
        {tat_token, std::nextafter(tat_low, 0.0), std::nextafter(tat_low, 0.0)},
        {tat_token, 0.0, 0.0},
        {tat_token, -0.0, -0.0},
        {tat_token, 0.1, 0.1},
        {tat_token, inf, tat_high},
        {tat_token, -inf, tat_low},
        {tat_token, 1e300, tat_high},
        {tat_token, -1e300, tat_low},
        {tat_token, nan, nan},

        {flaps_token, 16384, 16383},
        {flaps_token, 16383, 16383},
        {flaps_token, std::nextafter(16383.0, inf), 16383},
        {flaps_token, 16382.5, 16382.5},
        {flaps_token, -1, 0},
        {flaps_token, -1e-300, 0},
        {flaps_token, 0.0, 0.0},
        {flaps_token, -0.0, -0.0},
        {flaps_token, 10237, 10237},
        {flaps_token, inf, 16383},
        {flaps_token, -inf, 0},
        {flaps_token, 1e300, 16383},
        {flaps_token, -1e300, 0},
        {flaps_token, nan, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.token == tat_token ? "TAT " : "flaps ") + std::to_string(c.raw));
        host.set(c.token, c.raw);
        host.frame();
        // All needles fed by the token are checked, day and lit alike, although half of them are
        // hidden at any time. The callback must therefore hold the value whether or not the needle
        // is visible.
        const std::vector<int> needles = c.token == tat_token ? std::vector<int>{tat_needle, tat_needle_lit}
                                                              : std::vector<int>{lower_flaps_needle, upper_flaps_needle,
                                                                                 lower_flaps_needle_lit,
                                                                                 upper_flaps_needle_lit};
        for (int n : needles) {
            SCOPED_TRACE("element " + std::to_string(n));
            EXPECT_TRUE(same(value(n), c.shows)) << value(n);
            EXPECT_TRUE(same(needle(n)->source.value, c.raw)) << "the callback leaves its variable alone";
        }
    }
}

TEST_F(GearPanel, LowerFlapsNeedleFollowsTwiceAsFast) {
    // The first update puts every needle on its value; from then on each
    // turns at most its own maximum per update.
    host.set(flaps_token, 0);
    // Flaps and TAT both start at the low end of their tables, so the later jump to the high end
    // is far larger than one update's turn and the limit on turning is what gets measured.
    host.set(tat_token, -0.273438);
    host.frame();
    // Reads the angle the host last drew. There is nothing to dereference before the first frame,
    // so this is called only after host.frame().
    auto drawn = [&](int n) { return *host.state(at(n))->drawn_angle; };
    const double flaps_up = drawn(upper_flaps_needle), tat_low = drawn(tat_needle);
    host.set(flaps_token, 16383);
    host.set(tat_token, 0.195313);
    host.frame();
    EXPECT_NEAR(drawn(upper_flaps_needle) - flaps_up, 1.0, 1e-9);
    EXPECT_NEAR(drawn(upper_flaps_needle_lit) - flaps_up, 1.0, 1e-9);
    EXPECT_NEAR(drawn(lower_flaps_needle) - drawn(lower_flaps_needle_lit), 0.0, 1e-9);
    EXPECT_NEAR(drawn(tat_needle) - tat_low, 1.0, 1e-9);
    // Nine more updates make ten since the jump, so an upper needle limited to one degree per
    // update has turned exactly ten.
    host.frames(9);
    EXPECT_NEAR(drawn(upper_flaps_needle) - flaps_up, 10.0, 1e-9);
    // After ten updates the lower needle has turned 20 degrees and the upper 10. The two dials
    // start at slightly different angles, since their first points lie 50 and 49 pixels left of
    // the pivot, so the bound is 9 rather than exactly 10.
    EXPECT_GT(drawn(lower_flaps_needle) - drawn(upper_flaps_needle), 9.0) << "the lower dial is ten degrees further";
}

// ---- Gear indicator lights --------------------------------------------------------

TEST_F(GearPanel, GearLightsFollowTheGearPosition) {
    // The lights in the order doors, left red, nose red, right red, nose
    // green, left green, tail, right green.
    const int lights[] = {doors_light,     left_gear_red,   nose_gear_red, right_gear_red,
                          nose_gear_green, left_gear_green, tail_light,    right_gear_green};
    // The pattern letters follow the lights array. At 10000.5 the string "xxxxx..." means doors,
    // three reds and nose green. Values come in pairs around each threshold and show that 8200,
    // 10000, 13000 and 15000 must be exceeded, while 16383 itself already counts as down.
    struct Case {
        double gear;
        const char* shown;  // one letter per light: x lit, . dark
    } cases[] = {
        {0, "........"},        {-0.0, "........"},       {0.5, "x......."},       {8200, "x......."},
        {8200.5, "xxxx...."},   {10000, "xxxx...."},      {10000.5, "xxxxx..."},   {13000, "xxxxx..."},
        {13000.5, "xxxxxx.."},  {15000, "xxxxxx.."},      {15000.5, "xxxxxxx."},   {16382, "xxxxxxx."},
        {16382.99, "xxxxxxx."}, {16383, "....xxxx"},      {16384, "....xxxx"},     {1e300, "....xxxx"},
        {inf, "....xxxx"},      {-1, "........"},         {-inf, "........"},      {nan, "........"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("gear " + std::to_string(c.gear));
        host.set(gear_token, c.gear);
        host.frame();
        std::string shown_now;
        // Builds one string for the whole panel, so a failure prints the complete light pattern
        // next to the expected one rather than a single lamp.
        for (int light : lights) shown_now += shown(light) ? 'x' : '.';
        EXPECT_EQ(shown_now, c.shown);
    }
}

// ---- The configuration warning ----------------------------------------------------

struct Config {
    // The defaults form a configuration with no warning, so a case names only the readings it
    // changes. Member order is part of the interface: designated initializers must follow it, and
    // the all-NaN case fills the seven members by position.
    double inhibit = 0, gear = 16383, flaps = 0, airspeed = 200, vertical_speed = 0, p = 0, reverser = 0;
};

// Writes all seven readings each time, including those left at their defaults, so nothing from the
// previous case carries over. The clock, the oil pressures and the lever are not touched.
void set_config(Host& host, const Config& c) {
    host.set(inhibit_token, c.inhibit);
    host.set(gear_token, c.gear);
    host.set(flaps_token, c.flaps);
    host.set(airspeed_token, c.airspeed);
    host.set(vertical_speed_token, c.vertical_speed);
    host.set(p_token, c.p);
    host.set(reverser_token, c.reverser);
}

TEST_F(GearPanel, EveryWarningConditionAtItsBoundaries) {
    // Cases are arranged so that a negative result is not spoiled by a neighbouring condition.
    // Flaps up at 260 knots stays below the 270 limit for gear, and the cases for conditions 6 and
    // 7 set inhibit to 1, which silences conditions 1 to 5 and leaves those two alone.
    struct Case {
        const char* what;
        Config config;
        bool warning;
    } cases[] = {
        {"quiet", {}, false},
        // 1: gear not up at 270 knots or more.
        {"1: gear 1 at 270 knots", {.gear = 1, .airspeed = 270}, true},
        {"1: gear 1 at 269.9 knots", {.gear = 1, .airspeed = 269.9}, false},
        {"1: gear down at 270 knots", {.airspeed = 270}, true},
        {"1: gear up at 270 knots", {.gear = 0, .flaps = 0, .airspeed = 270}, false},
        {"1: inhibited", {.inhibit = 1, .airspeed = 300}, false},
        {"1: inhibit -0 counts as 0", {.inhibit = -0.0, .airspeed = 300}, true},
        {"1: inhibit 0.5 is not 0", {.inhibit = 0.5, .airspeed = 300}, false},
        // 2: flaps out at 230 knots or more.
        {"2: flaps 0.5 at 230 knots", {.flaps = 0.5, .airspeed = 230}, true},
        {"2: flaps 0.5 at 229.9 knots", {.flaps = 0.5, .airspeed = 229.9}, false},
        {"2: flaps up at 260 knots", {.flaps = 0, .airspeed = 260}, false},
        {"2: inhibited", {.inhibit = 1, .flaps = 4095, .airspeed = 250}, false},
        // 3: flaps short of 15, slow and descending.
        {"3: at the limits", {.flaps = 10236.9, .airspeed = 160, .vertical_speed = -200.1}, true},
        {"3: descending at exactly -200", {.flaps = 0, .airspeed = 160, .vertical_speed = -200}, false},
        {"3: 160.1 knots", {.flaps = 0, .airspeed = 160.1, .vertical_speed = -1000}, false},
        {"3: flaps at 15", {.flaps = 10237, .airspeed = 150, .vertical_speed = -1000}, false},
        {"3: inhibited", {.inhibit = 1, .airspeed = 150, .vertical_speed = -1000}, false},
        // 4: gear up below 135 knots, whatever the flaps.
        {"4: 134.9 knots", {.gear = 0, .airspeed = 134.9}, true},
        {"4: 100 knots, flaps 40", {.gear = 0, .flaps = 16384, .airspeed = 100}, true},
        {"4: 135 knots", {.gear = 0, .airspeed = 135}, false},
        {"4: gear 0.5", {.gear = 0.5, .airspeed = 100}, false},
        {"4: inhibited", {.inhibit = 1, .gear = 0, .airspeed = 100}, false},
        // 5: gear up with flaps past 10240.
        {"5: flaps 10240.1", {.gear = 0, .flaps = 10240.1}, true},
        {"5: flaps 10240", {.gear = 0, .flaps = 10240}, false},
        {"5: gear down, flaps 12000", {.gear = 16383, .flaps = 12000, .airspeed = 200}, false},
        {"5: inhibited", {.inhibit = 1, .gear = 0, .flaps = 14333}, false},
        // 6: flaps past 25 with engine 2 above 13107, inhibited or not.
        {"6: just past both", {.inhibit = 1, .flaps = 12286, .reverser = 13108}, true},
        {"6: flaps at 25", {.inhibit = 1, .flaps = 12285, .reverser = 16383}, false},
        {"6: engine 2 at 13107", {.inhibit = 1, .flaps = 16384, .reverser = 13107}, false},
        // 7: P above 4900 with engine 2 above 3276, inhibited or not.
        {"7: just past both", {.inhibit = 1, .p = 4901, .reverser = 3277}, true},
        {"7: P at 4900", {.inhibit = 1, .p = 4900, .reverser = 16383}, false},
        {"7: engine 2 at 3276", {.inhibit = 1, .p = 16383, .reverser = 3276}, false},
        // Values that are not numbers meet no condition.
        {"every value not a number", {nan, nan, nan, nan, nan, nan, nan}, false},
        {"airspeed infinite", {.airspeed = inf}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_config(host, c.config);
        // Needed in each pass, because the previous one left the clock at 5, where the light is
        // dark even with a warning.
        host.set(clock_token, 0);  // the first half of a blink
        host.frame();
        EXPECT_EQ(shown(warning_light), c.warning);
        host.set(clock_token, 5);  // the second half
        host.frame();
        EXPECT_FALSE(shown(warning_light));
    }
}

TEST_F(GearPanel, WarningBlinksFiveCountsOnFiveOff) {
    // Condition 7 holds with these two readings whatever the speed, gear and flaps, so from here
    // on the light depends on the clock alone.
    set_config(host, {.p = 4901, .reverser = 3277});
    // Over three full periods either side of zero, and at the edges of each half.
    for (double count = -30; count <= 30; count += 0.25) {
        // fmod keeps the sign of its first argument, so negative counts are moved up by one
        // period. Count -5.25 gives -5.25, then 4.75, which is lit; -0.25 gives 9.75, which is
        // dark. Steps of 0.25 are exact in binary, so the edges at 0 and 5 are hit precisely.
        double in_period = std::fmod(count, 10.0);
        if (in_period < 0) in_period += 10.0;
        host.set(clock_token, count);
        host.frame();
        EXPECT_EQ(shown(warning_light), in_period < 5.0) << "count " << count;
    }
    // Counts just beside the edges and far from zero. -5.01 falls at 4.99 within its period and is
    // lit, while -5.0 falls at 5 and is dark. 30000000005 exceeds 32 bits, so a phase taken from a
    // narrowed integer would come out wrong.
    struct Case {
        double count;
        bool shown;
    } cases[] = {
        {4.99, true},
        {9.99, false},
        {14.99, true},
        {-0.0, true},
        {-0.01, false},
        {-5.0, false},
        {-5.01, true},
        // Beyond every integer's range the phase still comes from the count.
        {1e12, true},
        {1e12 + 5, false},
        {30000000000.0, true},
        {30000000005.0, false},
        {-30000000005.0, false},
        {-30000000006.0, true},
        {1e300, true},
        {-1e300, true},
        // A clock that is not a finite number: the warning shows steadily.
        {inf, true},
        {-inf, true},
        {nan, true},
    };
    for (const Case& c : cases) {
        host.set(clock_token, c.count);
        host.frame();
        EXPECT_EQ(shown(warning_light), c.shown) << "count " << c.count;
    }
}

TEST_F(GearPanel, NoWarningNoLightWhateverTheClock) {
    // The list includes the infinities and NaN, for which a held warning shows steadily. Under the
    // quiet configuration they must still leave the light dark, so the clock alone cannot switch
    // it on.
    for (double count : {0.0, 4.0, -7.0, 1e300, inf, -inf, nan}) {
        host.set(clock_token, count);
        host.frame();
        EXPECT_FALSE(shown(warning_light)) << "count " << count;
    }
}

// ---- Oil and LE flaps lights ------------------------------------------------------

TEST_F(GearPanel, LowOilPressureLightsFollowTheirOwnEngines) {
    // The first three cases light a different single engine each, so a lamp wired to another
    // engine's token would be caught. Exactly 11000 is dark and 10999.9 is lit, and NaN counts as
    // not low.
    struct Case {
        double pressure[3];  // engines 1, 2, 3
        bool shown[3];
    } cases[] = {
        {{10999.9, 11000, 20000}, {true, false, false}},
        {{11000, 10999.9, 11000.1}, {false, true, false}},
        {{20000, 20000, 0}, {false, false, true}},
        {{-0.0, -inf, -1e300}, {true, true, true}},
        {{inf, nan, 1e300}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pressure[0]) + ", " + std::to_string(c.pressure[1]) + ", " +
                     std::to_string(c.pressure[2]));
        // All three pressures are set before the one frame, and the lamps are then read through
        // the parallel array, so engine index 0 is checked against element 7, not element 5.
        for (int engine = 0; engine < 3; ++engine) host.set(oil_tokens[engine], c.pressure[engine]);
        host.frame();
        for (int engine = 0; engine < 3; ++engine)
            EXPECT_EQ(shown(low_oil_lights[engine]), c.shown[engine]) << "engine " << engine + 1;
    }
}

TEST_F(GearPanel, LeFlapsLightAbove8190) {
    // 8190 itself leaves the light dark. That value is row 4 of flaps_rows, between the marks for
    // 5 and 15.
    struct Case {
        double flaps;
        bool shown;
    } cases[] = {{8190, false}, {8190.01, true}, {0, false}, {16384, true},
                 {inf, true},   {-inf, false},   {nan, false}};
    for (const Case& c : cases) {
        host.set(flaps_token, c.flaps);
        host.frame();
        EXPECT_EQ(shown(le_flaps_light), c.shown) << "flaps " << c.flaps;
    }
}

// ---- Gear lever ------------------------------------------------------------------

TEST_F(GearPanel, LeverShowsTheSimulatorsLever) {
    // The sequence goes down, up and down again, so the lever is seen to move in both directions
    // and not merely to take its first value. An image that hid itself at value 0 would fail the
    // second check.
    for (double lever : {1.0, 0.0, 1.0}) {
        host.set(lever_token, lever);
        host.frame();
        EXPECT_EQ(value(gear_lever), lever);
        EXPECT_TRUE(shown(gear_lever));
    }
}

TEST_F(GearPanel, ClicksOnTheSlotsEndsAskTheSimulator) {
    // Coordinates are panel pixels. Each click area is 39 wide and 61 high, so its last pixels are
    // 169 + 39 - 1 = 207 and, for gear up, 136 + 61 - 1 = 196. The corner cases hit those pixels,
    // and the misses lie one pixel beyond.
    struct Case {
        const char* what;
        int x, y;
        std::vector<bench::KeyEvent> events;
    } cases[] = {
        {"gear up, top left corner", 169, 136, {{gear_up_event, 0, "zanth_gear"}}},
        {"gear up, bottom right corner", 207, 196, {{gear_up_event, 0, "zanth_gear"}}},
        {"gear up, on the knob", 195, 166, {{gear_up_event, 0, "zanth_gear"}}},
        {"gear down, top left corner", 169, 335, {{gear_down_event, 0, "zanth_gear"}}},
        {"gear down, bottom right corner", 207, 395, {{gear_down_event, 0, "zanth_gear"}}},
        {"left of gear up", 168, 150, {}},
        {"right of gear up", 208, 150, {}},
        {"above gear up", 190, 135, {}},
        {"below gear up", 190, 197, {}},
        {"at OFF", 195, 266, {}},
        {"below gear down", 190, 396, {}},
        {"on the warning light", 150, 140, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the lever back to 1 before each click, so the check after the click compares
        // against a known position.
        host.set(lever_token, 1);
        host.frame();
        host.clear_key_events();
        // Remembers the length of the module's call log. Only calls made after this point are
        // compared, which leaves out those from the frame above.
        const std::size_t from = m.calls.size();
        const bench::ClickResult r = host.click(m, c.x, c.y);
        EXPECT_EQ(host.key_events(), c.events);
        std::vector<ServiceCall> calls;
        // The expected host calls are derived from the expected events: one send per event, and an
        // empty list for a click that misses both areas.
        for (const bench::KeyEvent& e : c.events) calls.push_back(send_key_event(e.id, e.value));
        EXPECT_EQ(calls_since(m, from), calls) << "the event and no other host call";
        EXPECT_EQ(r.function_result, 0u);
        host.frame();
        EXPECT_EQ(value(gear_lever), 1.0) << "the lever waits for the simulator";
    }
}

TEST(GearLever, FollowsTheSimulatorOnceItHasActed) {
    // With the bench answering like the simulator, a click on either end
    // moves token 0x14B, and the lever follows at the next update.
    Bench bench{{"zanth_gear"}};
    Host& host = bench.host;
    host.start();
    host.frame();
    // Row 360 lies in the lower area, 335 to 395, and row 160 in the upper, 136 to 196. The
    // repeated 160 clicks an end where the lever already stands: the token must stay 0.
    for (auto [y, lever] : {std::pair{360, 1.0}, {160, 0.0}, {160, 0.0}, {360, 1.0}}) {
        host.click(bench[0], 190, y);
        EXPECT_EQ(host.get(lever_token), lever);
        host.frame();
        EXPECT_EQ(host.state(elements_of(bench[0]).at(1))->value, lever);
    }
    // The log is not cleared inside the loop, so the repeated click must have sent its event as
    // well, even though the lever did not move.
    EXPECT_EQ(host.key_events().size(), 4u);
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

// ---- Routines ------------------------------------------------------------------------

TEST(GearRoutines, MakeExactlyTheirHostCallsInOrder) {
    Bench bench{{"zanth_gear"}};
    Module& m = bench[0];
    Host& host = bench.host;
    // Taken once and compared through all the routines, which ties install, update, draw and kill
    // to the same element list.
    ElementHeader* root = m.root();

    // Install: the element list, the mouse list, then G, F, S, A, V, P, R,
    // C and the three oil tokens.
    std::vector<ServiceCall> install = calls_of(m, [&] { host.install(m); });
    const u32 bound_tokens[] = {0x14D, 0x14A, 0x3D, 0x3C, 0x41, 0x145, 0xA3, 0x01, 0x94, 0xB7, 0xDA};
    // Three list calls plus eleven variables make fourteen. The size is asserted first because the
    // lines below index the result.
    ASSERT_EQ(install.size(), 3 + std::size(bound_tokens));
    EXPECT_EQ(install[0], install_elements(root, m.resource_handle));
    EXPECT_EQ(install[1], install_mouse(m));
    EXPECT_EQ(install[2], register_mouse(m));
    std::vector<const ModuleVar*> bound;
    for (std::size_t i = 0; i < std::size(bound_tokens); ++i) {
        const ServiceCall& call = install[3 + i];
        ASSERT_EQ(call.slot, service::bind_module_var) << i;
        // The call's argument is the address of the variable being bound. Keeping it lets the
        // update check below demand that the very same variables are refreshed, in the same order
        // as they were bound.
        bound.push_back(reinterpret_cast<const ModuleVar*>(call.args.at(0)));
        EXPECT_EQ(bound.back()->token, bound_tokens[i]) << i;
    }
    EXPECT_EQ(std::set<const ModuleVar*>(bound.begin(), bound.end()).size(), bound.size());

    // Initialize: the element list, then "Light" into a variable of its own.
    std::vector<ServiceCall> initialize = calls_of(m, [&] { host.initialize(m); });
    ASSERT_EQ(initialize.size(), 2u);
    EXPECT_EQ(initialize[0], initialize_elements(root));
    ASSERT_EQ(initialize[1].slot, service::bind_named);
    const auto* lighting = reinterpret_cast<const ModuleVar*>(initialize[1].args.at(0));
    EXPECT_EQ(initialize[1], bind_named(lighting, "Light"));
    EXPECT_EQ(lighting->token, 0u);
    // The lighting variable must not be one of the eleven token variables, or binding the name
    // would overwrite a simulator reading.
    EXPECT_EQ(std::count(bound.begin(), bound.end(), lighting), 0);

    // Update: the element list, then G for the gear lights, F, S, A, V, P,
    // R and C for the warning, each oil token in turn; "Light" is read
    // through its pointer, never refreshed.
    std::vector<ServiceCall> update_expected = {update_elements(root)};
    for (const ModuleVar* var : bound) update_expected.push_back(refresh_module_var(var));
    // Checked twice in a row, so an update that did extra work the first time, or skipped
    // refreshes afterwards, would be caught.
    EXPECT_EQ(calls_of(m, [&] { host.update(m); }), update_expected);
    EXPECT_EQ(calls_of(m, [&] { host.update(m); }), update_expected);

    EXPECT_EQ(calls_of(m, [&] { host.query(m); }), std::vector<ServiceCall>{query_elements(root)});
    EXPECT_EQ(calls_of(m, [&] { host.generate(m, 3); }), std::vector<ServiceCall>{generate_elements(root, 3)});
    EXPECT_EQ(calls_of(m, [&] { host.draw(m); }), std::vector<ServiceCall>{draw_elements(root)});

    // Kill: the mouse list, then the element list; no named variable of its own.
    const std::vector<ServiceCall> kill_expected = {unregister_mouse(m), kill_elements(root)};
    EXPECT_EQ(calls_of(m, [&] { host.kill(m); }), kill_expected);
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

TEST(GearRoutines, ReinstalledPanelWorksAgain) {
    u32 light = 0;
    Bench bench{{"zanth_gear"}, {}, without_aircraft};
    Module& m = bench[0];
    Host& host = bench.host;
    host.register_named("Light", &light);
    set_quiet(host);
    host.start();
    host.frame();
    // Kill, install and initialize in this order put the panel through a full second life on the
    // same module. State left over from the first, such as variables not bound again, would show
    // in the readings set next.
    host.kill(m);
    host.install(m);
    host.initialize(m);
    // Just past 8200, so the doors and the reds light, while the nose green still needs more than
    // 10000. The checks below thus separate a live reading from lights that are simply all on.
    host.set(gear_token, 8200.5);
    host.set(oil_tokens[1], 0);
    host.set(flaps_token, 9000);
    // Written directly to the registered variable, with no host call. The overlay appearing and
    // the day TAT needle disappearing prove that the second initialize bound the name again.
    light = 1;
    host.frame();
    // Fetched after the reinstall and the frame, so the flags read below are those of the panel's
    // current element list.
    const std::vector<ElementHeader*> e = elements_of(m);
    auto shown = [&](int n) { return !is_hidden(*e.at(static_cast<std::size_t>(n - 1))); };
    EXPECT_TRUE(shown(doors_light));
    EXPECT_TRUE(shown(nose_gear_red));
    EXPECT_FALSE(shown(nose_gear_green));
    EXPECT_TRUE(shown(low_oil_engine2));
    EXPECT_FALSE(shown(low_oil_engine1));
    EXPECT_TRUE(shown(le_flaps_light));
    EXPECT_TRUE(shown(lit_overlay));
    EXPECT_FALSE(shown(tat_needle));
    host.clear_key_events();
    host.click(m, 190, 160);
    EXPECT_EQ(host.key_events(), (std::vector<bench::KeyEvent>{{gear_up_event, 0, "zanth_gear"}}));
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

// ---- What every gauge shares ------------------------------------------------------

TEST(GearContracts, GaugeHeader) {
    Bench bench{{"zanth_gear"}};
    expect_gauge_header(bench[0], {.name = "zanth_gear", .size_value = 108, .background_flags = 0x0});
}

TEST(GearContracts, MouseList) {
    // The two areas share their left edge and size and differ only in the top row, 136 and 335.
    // Rows 197 to 334 between them respond to nothing, and the OFF position at row 266 lies there.
    expect_mouse_list("zanth_gear", 0, {{.box = {169, 136, 39, 61}}, {.box = {169, 335, 39, 61}}});
}

// The three needles by day; the overlay and the three lit needles by night;
// the lights (every one of them lit here) and the lever the same in both.
TEST(GearContracts, Lighting) {
    expect_lighting({.module = "zanth_gear",
                     .rule = LightRule::reader,
                     .normal_set = {tat_needle, lower_flaps_needle, upper_flaps_needle},
                     .lit_set = {lit_overlay, tat_needle_lit, lower_flaps_needle_lit, upper_flaps_needle_lit},
                     .setup = [](Host& host) {
                         // Above 10000 the doors, the reds and the nose green are lit together, so
                         // day and night are compared with red and green lamps showing.
                         host.set(gear_token, 10000.5);
                         // P and the next reading meet condition 7 of the warning, which needs no
                         // particular speed, gear or flaps, so the other values chosen here cannot
                         // cancel it.
                         host.set(p_token, 4901);
                         host.set(reverser_token, 3277);
                         // Above 8190, so the LE flaps light is on as well.
                         host.set(flaps_token, 9000);
                         host.set(lever_token, 1);
                     }});
}

TEST(GearBinary, ShippedModule) {
    check_shipped_module("zanth_gear");
}

// The bitmaps as the gauge's description lists them: ids, sizes, depths.
TEST(GearBinary, CarriesTheDescribedBitmaps) {
    // Seventeen bitmaps serve twenty-two elements because some are shared: 0x2100 by the three oil
    // lamps, 0x2200 by the four flaps needles and 0x2300 by both TAT needles. 0x2403 is the
    // lever's second image and belongs to no element of its own.
    expect_bitmaps("zanth_gear", {{0x1000, 209, 422, 8}, {0x1003, 163, 352, 8}, {0x1100, 20, 44, 24}, {0x1200, 42, 21, 24}, {0x1300, 40, 21, 24}, {0x1400, 35, 21, 24}, {0x1500, 42, 20, 24}, {0x1600, 39, 20, 24}, {0x1700, 35, 20, 24}, {0x1800, 45, 68, 24}, {0x1900, 13, 44, 24}, {0x2000, 42, 44, 8}, {0x2100, 36, 32, 8}, {0x2200, 41, 21, 8}, {0x2300, 54, 21, 8}, {0x2400, 26, 298, 8}, {0x2403, 26, 298, 8}});
}

// ---- Artwork --------------------------------------------------------------------

// The direction, clockwise from straight up, from a pivot to a point, both
// taken at pixel centres as the artwork lays its marks.
art::Rgb brightest_near(const art::Image& image, double x, double y) {
    // Searches the three by three block around the pixel that contains the point, which allows for
    // a mark drawn one pixel off. The result starts black and a tie keeps the first pixel found.
    // The point must lie at least one pixel inside the image, because neighbours are read without
    // a bounds check here.
    art::Rgb best{};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const art::Rgb& p = image.at(int(std::floor(x)) + dx, int(std::floor(y)) + dy);
            if (std::max({p.r, p.g, p.b}) > std::max({best.r, best.g, best.b})) best = p;
        }
    return best;
}

// Uses the strongest channel rather than a sum, so a pure red lamp at 255 counts as bright as
// white.
int brightness(const art::Rgb& p) { return std::max({p.r, p.g, p.b}); }

TEST(GearArtwork, EveryMarkLiesUnderItsNeedlesTip) {
    Bench bench{{"zanth_gear"}};
    const art::DecodedBitmap* day = bench[0].bitmap(0x1000);
    const art::DecodedBitmap* lit = bench[0].bitmap(0x1003);
    ASSERT_NE(day, nullptr);
    ASSERT_NE(lit, nullptr);
    struct Mark {
        // A dial mark to look for. The point supplies only the direction, since the mark is sought
        // at the needle tip's reach along it and not at the point itself.
        std::string what;
        Point pivot, point;
        double reach;  // pivot to tip
    };
    std::vector<Mark> marks;
    for (std::size_t k = 0; k < tat_rows.size(); ++k)
        marks.push_back({"TAT " + std::to_string(-70 + 20 * int(k)), {62, 59}, tat_rows[k].point, 43});
    for (int row : flaps_mark_rows) {
        marks.push_back({"upper flaps row " + std::to_string(row), {61, 178}, flaps_rows[row].upper, 30});
        marks.push_back({"lower flaps row " + std::to_string(row), {61, 297}, flaps_rows[row].lower, 30});
    }
    for (const Mark& mark : marks) {
        SCOPED_TRACE(mark.what);
        const double a = direction_deg(mark.pivot, mark.point) * std::numbers::pi / 180;
        // Angles run clockwise from straight up and y grows downwards, hence sine for x and minus
        // cosine for y. TAT row 3, directly above its pivot, has angle 0: x is 62.5 and y is 59.5
        // - 43 = 16.5, so the pixel sought is (62, 16).
        const double x = mark.pivot.x + 0.5 + mark.reach * std::sin(a);
        const double y = mark.pivot.y + 0.5 - mark.reach * std::cos(a);
        const art::Rgb white = brightest_near(day->image, x, y);
        // Testing the weakest channel demands white: a bright coloured pixel would fail.
        EXPECT_GT(std::min({white.r, white.g, white.b}), 180) << "a white mark by day";
        // The overlay lies at (11, 7) on the panel, so its own coordinates are the panel's less
        // that offset; pixel (62, 16) becomes (51, 9).
        const art::Rgb warm = brightest_near(lit->image, x - 11, y - 7);
        EXPECT_GT(warm.r, 180) << "a warm mark when lit";
        EXPECT_LT(warm.b, warm.r / 2) << "a warm mark when lit";
    }
    // TAT's minor marks, half-way between two rows (-60 to 40 in twenties):
    // the needle turns linearly between rows, so half the turn from the
    // lower. Sampled on the tick's own pixels about the tip's reach, 43
    // pixels out.
    const Point tat_pivot{62, 59};
    for (std::size_t k = 0; k + 1 < tat_rows.size(); ++k) {
        SCOPED_TRACE("TAT minor mark " + std::to_string(-60 + 20 * int(k)));
        const double from = direction_deg(tat_pivot, tat_rows[k].point);
        // Adding 360 before fmod keeps the turn positive across the top of the dial. From row 2 at
        // 315 degrees to row 3 at 0 the sum is 45, and half of it puts the minor mark at 337.5.
        const double turn = std::fmod(direction_deg(tat_pivot, tat_rows[k + 1].point) - from + 360.0, 360.0);
        const double a = (from + turn / 2) * std::numbers::pi / 180;
        // Samples half a pixel either side of the tip's reach of 43. These read the exact pixel
        // without searching its neighbours, so the brightness asked for is 100 instead of 180.
        for (double reach : {42.5, 43.5}) {
            const double x = tat_pivot.x + 0.5 + reach * std::sin(a), y = tat_pivot.y + 0.5 - reach * std::cos(a);
            const art::Rgb on = day->image.at(int(std::floor(x)), int(std::floor(y)));
            EXPECT_GT(std::min({on.r, on.g, on.b}), 100) << "a white mark by day at reach " << reach;
            const art::Rgb warm = lit->image.at(int(std::floor(x)) - 11, int(std::floor(y)) - 7);
            EXPECT_GT(warm.r, 100) << "a warm mark when lit at reach " << reach;
        }
    }
}

// Describes a lamp for the artwork checks. Position and flags repeat the element table and the box
// size repeats the bitmap list, so a change in either place has to be made here too.
struct LightArt {
    u32 bitmap;
    Box box;  // where it lies on the background
    // Bit 0 is the part used here: set, as in 7, exact black is seen through; clear, as in 6, the
    // image is drawn opaque.
    u32 flags;
    enum Colour { red, green, amber } colour;
};

// Elements 3 to 15 in another order, one entry per lamp and not per bitmap: 0x2100 appears three
// times because each oil lamp lies over a different part of the background.
const LightArt lights_art[] = {
    {0x1100, {129, 4, 20, 44}, 0x6, LightArt::red},     {0x1200, {129, 51, 42, 21}, 0x6, LightArt::red},
    {0x1300, {153, 4, 40, 21}, 0x6, LightArt::red},     {0x1400, {174, 51, 35, 21}, 0x6, LightArt::red},
    {0x1500, {129, 75, 42, 20}, 0x6, LightArt::green},  {0x1600, {153, 28, 39, 20}, 0x6, LightArt::green},
    {0x1700, {174, 75, 35, 20}, 0x6, LightArt::green},  {0x1800, {127, 106, 45, 68}, 0x7, LightArt::red},
    {0x1900, {196, 4, 13, 44}, 0x6, LightArt::red},     {0x2000, {125, 373, 42, 44}, 0x6, LightArt::amber},
    {0x2100, {4, 374, 36, 32}, 0x7, LightArt::red},     {0x2100, {43, 374, 36, 32}, 0x7, LightArt::red},
    {0x2100, {82, 374, 36, 32}, 0x7, LightArt::red},
};

// How strongly a pixel shows a lamp colour: red or green over the other two
// channels; amber, red and green together over blue, red leading.
int colour_score(const art::Rgb& p, LightArt::Colour colour) {
    // White and grey score 0 for red and green, since no channel leads, and a pixel of the wrong
    // colour scores below 0. For amber, (255, 160, 0) gives 160 and pure red gives 0, as its green
    // is missing.
    switch (colour) {
    case LightArt::red: return p.r - std::max(p.g, p.b);
    case LightArt::green: return p.g - std::max(p.r, p.b);
    case LightArt::amber: return p.r >= p.g ? std::min(p.r, p.g) - p.b : 0;
    }
    return 0;
}

TEST(GearArtwork, EachLightIsLitInItsColourAndUnlitBelow) {
    Bench bench{{"zanth_gear"}};
    const art::DecodedBitmap* day = bench[0].bitmap(0x1000);
    ASSERT_NE(day, nullptr);
    for (const LightArt& light : lights_art) {
        SCOPED_TRACE(light.bitmap);
        const art::DecodedBitmap* image = bench[0].bitmap(light.bitmap);
        ASSERT_NE(image, nullptr);
        // All three start black, which has score 0, so a lamp with no pixel of its colour keeps
        // black as its best and fails the threshold of 120 below.
        art::Rgb lit_best{}, unlit_best{}, lit_best_colour{};
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                const art::Rgb p = image->image.at(x, y);
                if (brightness(p) > brightness(lit_best)) lit_best = p;
                if (colour_score(p, light.colour) > colour_score(lit_best_colour, light.colour)) lit_best_colour = p;
                // The background pixel directly beneath the lamp pixel. The brightest of these is
                // kept separately, so the whole area under the lamp is judged, not just the part
                // under its bright pixels.
                const art::Rgb below = day->image.at(light.box.x + x, light.box.y + y);
                if (brightness(below) > brightness(unlit_best)) unlit_best = below;
            }
        EXPECT_GT(colour_score(lit_best_colour, light.colour), 120) << "lit in its colour";
        // If the lit image peaks at 240, no background pixel under it may reach 120. The lamp's
        // own contrast sets the limit, so dim and bright lamps are judged alike.
        EXPECT_LT(brightness(unlit_best), brightness(lit_best) / 2) << "the background holds the light unlit";
    }
}

TEST(GearArtwork, ExactBlackOnlyWhereItIsSeenThrough) {
    Bench bench{{"zanth_gear"}};
    Module& m = bench[0];
    // Drawn opaque: the background (flags 0) and the legends with flags 6.
    std::vector<u32> opaque = {0x1000};
    // Picks the lamps whose bit 0 is clear. With the background that makes ten bitmaps.
    for (const LightArt& light : lights_art)
        if ((light.flags & 1) == 0) opaque.push_back(light.bitmap);
    for (u32 id : opaque) {
        SCOPED_TRACE(id);
        const art::DecodedBitmap* image = m.bitmap(id);
        ASSERT_NE(image, nullptr);
        // ASSERT stops at the first black pixel; a bad bitmap would otherwise report a failure for
        // each of its thousands of pixels.
        for (const art::Rgb& p : image->image.pixels) ASSERT_NE(p, art::exact_black);
    }
    // The lamps with flags 7 are seen through at their corners only.
    for (u32 id : {0x1800u, 0x2100u}) {
        const art::DecodedBitmap* image = m.bitmap(id);
        ASSERT_NE(image, nullptr);
        // A corner and the centre stand for the whole shape: the corner must let the background
        // through and the lamp's body must cover it. For 0x1800, 45 by 68, the centre is pixel
        // (22, 34).
        EXPECT_EQ(image->image.at(0, 0), art::exact_black) << id;
        EXPECT_NE(image->image.at(image->width / 2, image->height / 2), art::exact_black) << id;
    }
}

TEST(GearArtwork, LitOverlayLeavesEveryLightUncovered) {
    // The overlay is drawn after the lights: wherever it lies over one, it
    // must be seen through, or the light would never show at night.
    Bench bench{{"zanth_gear"}};
    const art::DecodedBitmap* overlay = bench[0].bitmap(0x1003);
    ASSERT_NE(overlay, nullptr);
    // The overlay's position in the element table. It has to follow any change there, since the
    // comparisons below are made in panel pixels.
    const Point origin = {11, 7};
    for (const LightArt& light : lights_art)
        for (int y = light.box.y; y < light.box.y + light.box.height; ++y)
            for (int x = light.box.x; x < light.box.x + light.box.width; ++x) {
                const int ox = x - origin.x, oy = y - origin.y;
                // Lamp pixels outside the overlay cannot be covered by it. The overlay spans x 11
                // to 173 and y 7 to 358, so the tail light at x 196 and the oil lights at y 374
                // fall away entirely, and the doors light at y 4 loses its first three rows.
                if (ox < 0 || oy < 0 || ox >= overlay->width || oy >= overlay->height) continue;
                ASSERT_EQ(overlay->image.at(ox, oy), art::exact_black) << light.bitmap << " at " << x << "," << y;
            }
    // Opaque on the three dial faces.
    for (Point pivot : {Point{62, 59}, Point{61, 178}, Point{61, 297}})
        for (auto [dx, dy] : {std::pair{-20, 0}, {20, 0}, {0, -20}, {0, 20}})
            EXPECT_NE(overlay->image.at(pivot.x + dx - origin.x, pivot.y + dy - origin.y), art::exact_black);
}

TEST(GearArtwork, LeverKnobSitsInTheClickAreaOfItsEnd) {
    Bench bench{{"zanth_gear"}};
    const art::DecodedBitmap* up = bench[0].bitmap(0x2400);
    const art::DecodedBitmap* down = bench[0].bitmap(0x2403);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    // Adding this offset turns a row of the lever strip into a row of the panel, where the click
    // areas are defined. The strip is 298 rows high and covers panel rows 126 to 423.
    const Point lever = {182, 126};
    // Rows of the strip with any lever pixel, on the background.
    auto rows_drawn = [&](const art::DecodedBitmap* image) {
        // Start values that any drawn pixel replaces. An entirely black strip would return them
        // unchanged and pass the range checks below, which is why the two centre pixels are tested
        // as well.
        int first = 1 << 30, last = -1;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                if (image->image.at(x, y) != art::exact_black) {
                    first = std::min(first, y + lever.y);
                    last = std::max(last, y + lever.y);
                }
        return std::pair{first, last};
    };
    const auto [up_first, up_last] = rows_drawn(up);
    const auto [down_first, down_last] = rows_drawn(down);
    // The knob inside its end's area, the stem reaching no further than OFF.
    EXPECT_GE(up_first, 136);
    EXPECT_LT(up_last, 266);
    EXPECT_GT(down_first, 266);
    // 396 is one row past the lower click area, which ends at 395. Together with the check above,
    // the whole drawing for gear down stays between OFF and the end of that area.
    EXPECT_LT(down_last, 396);
    // The centre of the upper area in strip pixels: 195 - 182 = 13 across and 166 - 126 = 40 down.
    // For the lower end it is 365 - 126 = 239 down.
    EXPECT_NE(up->image.at(195 - lever.x, 166 - lever.y), art::exact_black) << "the knob at the up end's centre";
    EXPECT_NE(down->image.at(195 - lever.x, 365 - lever.y), art::exact_black) << "the knob at the down end's centre";
}

}  // namespace
