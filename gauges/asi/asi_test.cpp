// The airspeed indicator, driven through the bench as the simulator drives it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>

#include "contracts.h"
#include "support.h"

namespace {

using namespace test;

// Feeds host variables and knob clicks to the zanth_asi gauge, runs updates, and compares the
// resulting needle values, drum positions, hidden bits and service calls with literal
// expectations. The Asi fixture starts a host with a registered light variable, and its value
// helpers read an element together with its lit copy, so both sets are checked whichever is
// visible. State carries over inside a test: the marker stays where the last rule or click left
// it, and a click shows at the next frame. The marker also lags the flight variables by one
// update. The AsiArt tests work without starting the host, on the module's bitmaps and the dial
// geometry.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

constexpr u32 airspeed_token = 0x3D;
// The raw value counts 1/128 knot: 57600 / 128 = 450, the top of the dial, and 7680 / 128 = 60,
// its bottom.
constexpr u32 maximum_speed_token = 0x3F;
constexpr u32 mach_token = 0x40;
constexpr u32 vertical_speed_token = 0x41;
constexpr u32 altitude_token = 0x4A;
constexpr u32 flap_token = 0x14A;
// Sent with parameter 0 when a turn of the knob is refused at either end of its range.
constexpr u32 limit_event = 0x10000;

// Drawing order of the chain; the lit copy of element i is i + 11.
enum Element : std::size_t {
    // Counted from 0 here, while the element table's numbers count from 1: knots_units is 1 here
    // and element 2 there.
    background,
    knots_units,
    knots_tens,
    knots_hundreds,
    speed_marker,
    mach_hundredths,
    mach_tenths,
    mach_shutter,
    manual_flag,
    maximum_speed,
    airspeed,
    // Doubles as the background's partner, since 0 + 11 = 11; the copies of elements 1 to 10 then
    // fill 12 to 21.
    lit_face,
    element_count = 22,
};
// Holds for indices 0 to 10. An index of 11 would give 22, which is element_count and so one past
// the last element.
constexpr std::size_t lit_copy(std::size_t i) { return i + 11; }

// Knob areas, by a point inside each.
constexpr int knob_y = 245;
// The three areas span x 0-19, 20-34 and 35-54, all with y 220-269, so these points keep clear of
// every edge; KnobAreaEdges tests the edges themselves.
constexpr int knob_down_x = 10, knob_push_x = 27, knob_up_x = 45;

// Equal to within rounding, NaN equal to NaN.
void expect_reads(double actual, double expected) {
    // NaN needs its own branch: it is unequal to itself, so a comparison by distance would fail
    // even when NaN is the right reading.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << actual;
    else
        EXPECT_NEAR(actual, expected, 1e-9);
}

// "1,12-18,20-22": element numbers as the element table counts them, from 1.
std::vector<bool> numbered(const std::string& ranges) {
    // The result has one entry per element in chain order, so it compares directly with
    // shown_elements.
    std::vector<bool> set(element_count, false);
    std::stringstream in(ranges);
    for (std::string part; std::getline(in, part, ',');) {
        // Without a dash, find gives npos and substr(0, npos) is the whole part, so "1" becomes
        // the range 1 to 1. "12-18" splits into 12 and 18.
        const std::size_t dash = part.find('-');
        const int first = std::stoi(part.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(part.substr(dash + 1));
        // Subtracting 1 turns table numbers into indices: 12-18 sets entries 11 to 17. at() makes
        // a mistyped number throw, both 23 and 0, whose -1 becomes a huge unsigned index.
        for (int n = first; n <= last; ++n) set.at(static_cast<std::size_t>(n - 1)) = true;
    }
    return set;
}

// Member order matters: light comes before bench, so it outlives the bench that holds its address,
// and m and host refer into bench, so they must follow it.
struct Asi : ::testing::Test {
    u32 light = 0;  // "Light", as the compass would register it
    Bench bench{{"zanth_asi"}};
    Module& m = bench[0];
    Host& host = bench.host;

    void SetUp() override {
        // Registered before the start so that the gauge can find it by name. AsiUnlit leaves this
        // step out and gets the lit set instead.
        host.register_named("Light", &light);
        host.start();
    }

    ElementHeader* at(std::size_t i) { return elements_of(m).at(i); }
    const bench::ElementState& state(std::size_t i) {
        const bench::ElementState* s = host.state(at(i));
        // Throws because a function that returns a reference cannot use the ASSERT macros, which
        // need a void return. The test then ends here instead of reading through a null pointer.
        if (s == nullptr) throw std::runtime_error("element without host state");
        return *s;
    }
    // Reads the hidden bit in the gauge's own element header, not the host's state, so it tells
    // what the gauge decided at its last update.
    bool shown(std::size_t i) { return !is_hidden(*at(i)); }
    std::vector<bool> shown_elements() {
        std::vector<bool> all;
        for (ElementHeader* e : elements_of(m)) all.push_back(!is_hidden(*e));
        return all;
    }

    // A value as the normal element shows it; its lit copy must show the same.
    double needle_value(std::size_t i) {
        // The NaN states are compared first and the values after, because two NaN readings would
        // fail an equality check. A disagreement fails the test even while one of the two elements
        // is hidden.
        EXPECT_EQ(std::isnan(state(i).value), std::isnan(state(lit_copy(i)).value));
        if (!std::isnan(state(i).value)) {
            EXPECT_EQ(state(i).value, state(lit_copy(i)).value);
        }
        return state(i).value;
    }
    // Reads y alone, since the drums have no horizontal source (see DrumsMoveOnlyVertically).
    double drum_value(std::size_t i) {
        EXPECT_EQ(std::isnan(state(i).y), std::isnan(state(lit_copy(i)).y));
        if (!std::isnan(state(i).y)) {
            EXPECT_EQ(state(i).y, state(lit_copy(i)).y);
        }
        return state(i).y;
    }

    // Reads the last value the host received and runs nothing, so a click shows here only after a
    // frame.
    double marker() { return needle_value(speed_marker); }
    // The marker works on what the previous update refreshed: two updates.
    double fly(double vertical_speed, double feet, double flaps) {
        // An update runs the elements first and refreshes these three variables afterwards. The
        // first frame therefore still moves the marker by the old values, and the second uses the
        // new ones. In manual mode the result is the hand-set speed, whatever is passed in.
        host.set(vertical_speed_token, vertical_speed);
        host.set(altitude_token, feet);
        host.set(flap_token, flaps);
        host.frames(2);
        return marker();
    }
    // The clicks run no frame themselves. Callers run one before they read the marker or the flag,
    // or leave it out on purpose to stack several turns.
    bench::ClickResult turn_down() { return host.click(m, knob_down_x, knob_y); }
    bench::ClickResult turn_up() { return host.click(m, knob_up_x, knob_y); }
    bench::ClickResult push() { return host.click(m, knob_push_x, knob_y); }
    // The flag as the active set shows it.
    bool manual_flag_shown() { return shown(manual_flag) || shown(lit_copy(manual_flag)); }
};

// ---- Records ----------------------------------------------------------------

TEST_F(Asi, HeaderAndElementChainAreTheElementTable) {
    EXPECT_EQ(m.linkage->module_id, 0x13u);
    // A null second entry ends the list, so the module carries a single gauge.
    EXPECT_EQ(m.linkage->gauges[1], nullptr);
    EXPECT_EQ(m.gauge->version, 610u);
    EXPECT_STREQ(m.gauge->name, "zanth_asi");
    EXPECT_EQ(m.gauge->size_value, 115u);

    // Then a lit copy of every element after the background: image flag
    // 0x4 set, no hidden bit before an update.
    std::vector<ElementRow> rows = {
        {"background", ElementType::static_image, 0x1000, {0, 0}, 0x1, false},
        {"knots units drum", ElementType::moving_image, 0x1600, {148, 156}, 0x2, true},
        {"knots tens drum", ElementType::moving_image, 0x1700, {122, 166}, 0x2, true},
        {"knots hundreds drum", ElementType::moving_image, 0x1800, {96, 166}, 0x2, true},
        {"speed marker", ElementType::needle, 0x1400, {137, 134}, 0x3, true},
        {"Mach hundredths drum", ElementType::moving_image, 0x1100, {138, 63}, 0x2, true},
        {"Mach tenths drum", ElementType::moving_image, 0x1200, {112, 73}, 0x2, true},
        {"Mach shutter", ElementType::icon, 0x1900, {112, 73}, 0x2, false},
        {"manual-mode flag", ElementType::icon, 0x2000, {101, 16}, 0x2, false},
        {"maximum-speed pointer", ElementType::needle, 0x1500, {137, 134}, 0x2, true},
        {"airspeed pointer", ElementType::needle, 0x1300, {137, 134}, 0x3, true},
        {"lit overlay", ElementType::static_image, 0x1003, {11, 8}, 0x7, false},
    };
    // Starts at 1 because the background's lit partner, the overlay, is already row 11. Ten copies
    // after twelve rows give the 22 elements.
    for (std::size_t i = 1; i < lit_face; ++i) {
        // Copied by value on purpose: push_back may move the vector's storage, which would leave a
        // reference to rows[i] dangling.
        ElementRow copy = rows[i];
        copy.name += " (lit copy)";
        // A drum's 0x2 becomes 0x6 and the airspeed pointer's 0x3 becomes 0x7.
        copy.flags |= 0x4;
        rows.push_back(copy);
    }
    ASSERT_EQ(rows.size(), std::size_t{element_count});
    // Taken from one element and then given as the expected list for the whole table, so the
    // elements must share this one list and not merely hold equal ones.
    const FailureRecord* f = at(knots_units)->failures;
    ASSERT_NE(f, nullptr);
    expect_element_table(m, {.rows = rows, .failure_list = f});
    // The single failure list: key 6 stops drawing, key 3 freezes.
    EXPECT_EQ(f[0].key, 6u);
    EXPECT_EQ(f[0].action, 3u);
    EXPECT_EQ(f[1].key, 3u);
    EXPECT_EQ(f[1].action, 1u);
    // A zero key ends the list.
    EXPECT_EQ(f[2].key, 0u);
    EXPECT_EQ(f[2].action, 0u);
}

// Both copies of an element must be fed alike, or the reading would jump when the lighting
// switches. Callbacks are compared by address, so one function has to serve both.
TEST_F(Asi, LitCopiesShareSourcesAndCallbacks) {
    for (std::size_t i : {knots_units, knots_tens, knots_hundreds, mach_hundredths, mach_tenths}) {
        SCOPED_TRACE(i);
        auto* normal = element_at<MovingImage>(m, i);
        auto* copy = element_at<MovingImage>(m, lit_copy(i));
        EXPECT_EQ(copy->y.source.token, normal->y.source.token);
        EXPECT_EQ(copy->y.callback, normal->y.callback);
        EXPECT_EQ(copy->y.range_start, normal->y.range_start);
        EXPECT_EQ(copy->y.range_end, normal->y.range_end);
    }
    // Only source, callback and pivot are compared here. The scale tables must hold equal values
    // but be separate arrays, which EachNeedleHasItsOwnCopyOfTheAirspeedScale checks.
    for (std::size_t i : {speed_marker, maximum_speed, airspeed}) {
        SCOPED_TRACE(i);
        auto* normal = element_at<Needle>(m, i);
        auto* copy = element_at<Needle>(m, lit_copy(i));
        EXPECT_EQ(copy->source.token, normal->source.token);
        EXPECT_EQ(copy->callback, normal->callback);
        EXPECT_EQ(copy->header.pivot.x, normal->header.pivot.x);
        EXPECT_EQ(copy->header.pivot.y, normal->header.pivot.y);
    }
}

TEST_F(Asi, DrumsMoveOnlyVertically) {
    struct Row {
        std::size_t element;
        u32 token;
        // The units and hundredths drums roll, so their range runs on to 10, a second 0 after the
        // 9. The other three step from digit to digit and end at 9.
        double start, end;
    } rows[] = {
        {knots_units, airspeed_token, 0.0, 10.0}, {knots_tens, airspeed_token, 0.0, 9.0},
        {knots_hundreds, airspeed_token, 0.0, 9.0}, {mach_hundredths, mach_token, 0.0, 10.0},
        {mach_tenths, mach_token, 0.0, 9.0},
    };
    for (const Row& row : rows)
        for (std::size_t i : {row.element, lit_copy(row.element)}) {
            SCOPED_TRACE(i);
            auto* drum = element_at<MovingImage>(m, i);
            // Token 0, no callback and an empty range together leave the x axis without any input.
            EXPECT_EQ(drum->x.source.token, 0u);
            EXPECT_EQ(drum->x.callback, nullptr);
            EXPECT_EQ(drum->x.range_start, 0.0);
            EXPECT_EQ(drum->x.range_end, 0.0);
            EXPECT_EQ(drum->y.source.token, row.token);
            EXPECT_NE(drum->y.callback, nullptr);
            EXPECT_EQ(drum->y.range_start, row.start);
            EXPECT_EQ(drum->y.range_end, row.end);
        }
    // The shutter and the flag have one image and no source, so hiding and showing is all that
    // changes them. The size_t conversions give the braced list a single element type, which the
    // loop needs to deduce it.
    for (std::size_t i : {std::size_t{mach_shutter}, std::size_t{manual_flag}, lit_copy(mach_shutter), lit_copy(manual_flag)}) {
        SCOPED_TRACE(i);
        auto* icon = element_at<Icon>(m, i);
        EXPECT_EQ(icon->image_count, 1u);
        EXPECT_EQ(icon->source.token, 0u);
        EXPECT_EQ(icon->callback, nullptr);
    }
}

TEST_F(Asi, EachNeedleHasItsOwnCopyOfTheAirspeedScale) {
    // One point on the dial for each speed. The steps are 20 knots up to 200 and 50 above, so the
    // scale is not linear over its whole length.
    struct Mark {
        double knots;
        s32 x, y;
    } table_s[] = {
        {60, 137, 9},   {80, 200, 28},  {100, 244, 73}, {120, 259, 134}, {140, 243, 193}, {160, 201, 239}, {180, 166, 254},
        {200, 129, 257}, {250, 43, 216}, {300, 16, 166}, {350, 14, 107},  {400, 39, 55},   {450, 84, 21},
    };
    struct Geometry {
        std::size_t element;
        u32 token;
        // The marker's pivot lies 100 pixels left of its bitmap, so the chevron rides near the rim
        // without an arm. Its token 0 means that the value comes from the callback alone. The
        // pointers' tips lie 116 - 6 = 110 pixels from their pivot.
        s32 pivot_x, pivot_y, tip_x, tip_y, max_turn;
    } needles[] = {
        {speed_marker, 0, -100, 10, 21, 10, 1},
        {maximum_speed, maximum_speed_token, 6, 6, 116, 6, 6},
        {airspeed, airspeed_token, 6, 6, 116, 6, 7},
    };
    std::vector<const NonlinearityEntry*> tables;
    for (const Geometry& g : needles)
        for (std::size_t i : {g.element, lit_copy(g.element)}) {
            SCOPED_TRACE(i);
            auto* needle = element_at<Needle>(m, i);
            EXPECT_EQ(needle->source.token, g.token);
            EXPECT_NE(needle->callback, nullptr);
            EXPECT_EQ(needle->header.pivot.x, g.pivot_x);
            EXPECT_EQ(needle->header.pivot.y, g.pivot_y);
            EXPECT_EQ(needle->tip.x, g.tip_x);
            EXPECT_EQ(needle->tip.y, g.tip_y);
            EXPECT_EQ(needle->max_turn, g.max_turn);
            // These two checks abort the test on failure, because the loop below would otherwise
            // read past a shorter table or through a null one.
            ASSERT_EQ(needle->entry_count, 13u);
            ASSERT_NE(needle->table, nullptr);
            for (std::size_t k = 0; k < 13; ++k) {
                EXPECT_EQ(needle->table[k].value, table_s[k].knots);
                EXPECT_EQ(needle->table[k].point.x, table_s[k].x);
                EXPECT_EQ(needle->table[k].point.y, table_s[k].y);
            }
            tables.push_back(needle->table);
        }
    // Sorting brings equal addresses side by side, so adjacent_find reaches the end only if all
    // six tables, three needles and their copies, are distinct.
    std::sort(tables.begin(), tables.end());
    EXPECT_EQ(std::adjacent_find(tables.begin(), tables.end()), tables.end()) << "two needles share a table";
}

TEST_F(Asi, KnobAreaEdges) {
    // The areas include their first pixel and exclude the one after their last: x 19 is still
    // record 1 and 20 is record 2, while y 219 and 270 both miss.
    struct Case {
        int x, y;
        int record;  // -1: no area
    } cases[] = {
        {0, 220, 1}, {19, 269, 1}, {20, 245, 2}, {34, 245, 2}, {35, 245, 3}, {54, 269, 3},
        {55, 245, -1}, {10, 219, -1}, {10, 270, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        bench::ClickResult r = host.click(m, c.x, c.y);
        EXPECT_EQ(r.record, c.record);
        // A miss calls no function, yet its result is 0 like that of a hit, so the result alone
        // cannot tell the two apart.
        EXPECT_EQ(r.called_function, c.record >= 0);
        EXPECT_EQ(r.function_result, 0u);
    }
}

// ---- Pointers and counters -----------------------------------------------------

TEST_F(Asi, PointersStayOnTheDial) {
    // Both pointers are held to 60..450. The maximum is scaled before it is limited: 44800 / 128 =
    // 350 shows as it is, while 7679 / 128 is just under 60 and shows 60. NaN passes through the
    // limits unchanged.
    struct Case {
        double airspeed, shows;
        double maximum_raw, maximum_shows;
    } cases[] = {
        {0, 60, 0, 60},
        {500, 450, 64000, 450},
        {60, 60, 7680, 60},
        {450, 450, 57600, 450},
        {123.4, 123.4, 44800, 350},
        {59.99, 60, 7679, 60},
        {-5, 60, -128, 60},
        {1e300, 450, 1e300, 450},
        {-1e300, 60, -1e300, 60},
        {inf, 450, inf, 450},
        {-inf, 60, -inf, 60},
        {nan, nan, nan, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.airspeed) + " / " + std::to_string(c.maximum_raw));
        host.set(airspeed_token, c.airspeed);
        host.set(maximum_speed_token, c.maximum_raw);
        // One frame is enough here, unlike for the marker: the pointers show the value set just
        // before it.
        host.frame();
        expect_reads(needle_value(airspeed), c.shows);
        expect_reads(needle_value(maximum_speed), c.maximum_shows);
    }
}

TEST_F(Asi, KnotsCounterReadsHundredsTensAndRollingUnits) {
    // Units are cut to a tenth, not rounded: 199.97 leaves 9.97 and shows 9.9, so the drum does
    // not run ahead to 0 while the tens still show 9. At 1000 the hundreds stop at 9 but tens and
    // units still read 0. With NaN the stepping drums fall to 0 and the units drum carries the
    // NaN.
    struct Case {
        double knots;
        double hundreds, tens, units;
    } cases[] = {
        {123.4, 1, 2, 3.4},
        {199.97, 1, 9, 9.9},
        {250, 2, 5, 0.0},
        {46, 0, 4, 6.0},
        // Parked at 45 knots and below.
        {45, 0, 4, 5.5},
        {30, 0, 4, 5.5},
        {0, 0, 4, 5.5},
        {-5, 0, 4, 5.5},
        {999, 9, 9, 9.0},
        {1000, 9, 0, 0.0},
        // Values no truncation can hold stop the drums at their ends.
        {1e300, 9, 9, 9.9},
        {inf, 9, 9, 9.9},
        {-1e300, 0, 4, 5.5},
        {-inf, 0, 4, 5.5},
        {nan, 0, 0, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knots);
        host.set(airspeed_token, c.knots);
        host.frame();
        expect_reads(drum_value(knots_hundreds), c.hundreds);
        expect_reads(drum_value(knots_tens), c.tens);
        expect_reads(drum_value(knots_units), c.units);
    }
}

// Starts at 46, the first whole speed above the parked range. For 120, 1.2 - 1 comes out a little
// under 0.2, so plain truncation of ten times that would give 1 where the tens drum must show 2.
TEST_F(Asi, KnotsCounterReadsEveryWholeSpeed) {
    // 120, 140, 230 ... are where v / 100 minus its whole part falls just
    // short of the tens digit.
    for (int knots = 46; knots <= 999; ++knots) {
        SCOPED_TRACE(knots);
        host.set(airspeed_token, knots);
        // Runs the update routine alone, which is all that moving the drums takes over these 954
        // speeds.
        host.update(m);
        // ASSERT ends the test at the first wrong speed, so one arithmetic slip does not report
        // hundreds of failures.
        ASSERT_EQ(drum_value(knots_hundreds), knots / 100);
        ASSERT_EQ(drum_value(knots_tens), knots / 10 % 10);
        ASSERT_NEAR(drum_value(knots_units), knots % 10, 1e-9);
    }
}

TEST_F(Asi, MachCounterAndShutter) {
    // The shutter shows strictly below Mach 0.4, so 8192 already hides it. Above Mach 1 the tenths
    // stop at 9 while the hundredths still follow the value: 1.2 reads 9 and 0.0. NaN hides the
    // shutter, as it does not compare below the limit.
    struct Case {
        double raw;
        double tenths, hundredths;
        bool shutter;
    } cases[] = {
        {15974.4, 7, 8.0, false},  // Mach 0.78
        {8192, 4, 0.0, false},     // Mach 0.4 opens the shutter
        {7987.2, 3, 9.0, true},    // Mach 0.39
        {24576, 9, 0.0, false},    // Mach 1.2
        {0, 0, 0.0, true},
        {-100, 0, 0.0, true},
        {1e300, 9, 9.9, false},
        {inf, 9, 9.9, false},
        {-inf, 0, 0.0, true},
        {nan, 0, nan, false},
    };
    // The drums must read the same under both lightings; what changes is which copy of the shutter
    // may show.
    for (u32 lights : {0u, 1u})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.raw) + (lights ? " lit" : ""));
            light = lights;
            host.set(mach_token, c.raw);
            host.frame();
            expect_reads(drum_value(mach_tenths), c.tenths);
            expect_reads(drum_value(mach_hundredths), c.hundredths);
            EXPECT_EQ(shown(mach_shutter), c.shutter && lights == 0);
            EXPECT_EQ(shown(lit_copy(mach_shutter)), c.shutter && lights == 1);
        }
}

// ---- The automatic speed marker ---------------------------------------------------

TEST_F(Asi, AutomaticMarkerByFlightPhase) {
    // At 300 and above it is a climb, at -300 and below a descent, otherwise level flight. The
    // high-altitude target is 320 - feet / 1000 cut to whole knots: 15500 gives 304.5 and shows
    // 304. Exactly 10000 feet counts as high in a climb or descent (310) but as low in level
    // flight (240), where 10001 gives 309. Extended flaps give 230 in level flight at any altitude
    // and in a low descent; a climb ignores them, as does a high descent.
    struct Case {
        double vertical_speed, feet, flaps;
        double marker;
    } cases[] = {
        {500, 5000, 0, 245},      // climbing
        {500, 10000, 0, 310},
        {500, 25000, 0, 295},
        {300, 5000, 1, 245},      // 300 counts as climbing
        {0, 10000, 0, 240},       // level
        {0, 10001, 0, 309},
        {0, 5000, 1, 230},
        {0, 30000, 1, 230},
        {299.9, 15500, 1, 230},
        {-299.9, 15500, 0, 304},
        {-500, 5000, 0, 245},     // descending
        {-500, 5000, 8000, 230},
        {-500, 15500, 0, 304},
        {-500, 10000, 1, 310},
        {-300, 15500, 1, 304},    // -300 counts as descending
        {0, -inf, 0, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertical_speed) + " fpm-ish, " + std::to_string(c.feet) + " ft, flaps " +
                     std::to_string(c.flaps));
        EXPECT_EQ(fly(c.vertical_speed, c.feet, c.flaps), c.marker);
        EXPECT_FALSE(manual_flag_shown());
    }
}

TEST_F(Asi, AutomaticMarkerStaysWhereNoRuleApplies) {
    // Puts the marker at a known 245 first, since the cases below expect it to keep its previous
    // value.
    ASSERT_EQ(fly(500, 5000, 0), 245);
    // Negative flaps count neither as up nor as extended, and a NaN makes every comparison it
    // takes part in false, so no branch sets a target.
    struct Case {
        double vertical_speed, feet, flaps;
    } cases[] = {
        {0, 5000, -1},      // level, negative flaps, at any altitude
        {0, 15000, -1},
        {-500, 5000, -1},   // descending below 10000 feet
        {nan, 5000, 0},
        {0, nan, 0},
        {-500, nan, 0},
        {0, 5000, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertical_speed) + ", " + std::to_string(c.feet) + ", " + std::to_string(c.flaps));
        EXPECT_EQ(fly(c.vertical_speed, c.feet, c.flaps), 245);
    }
    // At or above 10000 feet a descent does not look at the flaps, so -1 has no effect: 320 - 15 =
    // 305. The changed value also proves that the marker was not simply stuck.
    EXPECT_EQ(fly(-500, 15000, -1), 305) << "a descent above 10000 feet still sets it";
}

TEST_F(Asi, HighAltitudeTargetStopsAtTheBottomOfItsRange) {
    // 320 - H/1000 runs out of whole knots above 320000 feet: the marker then
    // reads 0 (parked at the 60 mark) instead of wrapping round to the top.
    struct Case {
        // 260000 feet gives 320 - 260 = 60. 319999 gives 0.001, which truncates to 0, and 320500
        // would give -0.5, which is held at 0, as are the far larger altitudes. The value itself
        // is 0, not 60: the automatic target is not limited to the knob's range.
        double vertical_speed, feet;
        double marker;
    } cases[] = {
        {500, 260000, 60}, {500, 319999, 0}, {500, 320500, 0}, {-500, 1e300, 0}, {0, inf, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feet);
        EXPECT_EQ(fly(c.vertical_speed, c.feet, 0), c.marker);
    }
}

// Builds its own bench because the variables have to be set before the start, which the Asi
// fixture has already done by the time a test body runs.
TEST(AsiStart, MarkerStartsAutomaticAndReadsThePreviousUpdate) {
    Bench bench{{"zanth_asi"}};
    Host& host = bench.host;
    host.set(vertical_speed_token, 500);
    host.set(altitude_token, 5000);
    host.start();
    const ElementHeader* marker = elements_of(bench[0]).at(speed_marker);
    // The first update runs the marker on variables nothing has refreshed yet:
    // level flight at 0 feet with flaps up.
    host.frame();
    // 240 is the level target below 10000 feet with flaps up, although a climb was set. The update
    // refreshes the variables only after the marker has run.
    EXPECT_EQ(host.state(marker)->value, 240);
    host.frame();
    // The second update sees the climb at 5000 feet, whose target is 245.
    EXPECT_EQ(host.state(marker)->value, 245);
    EXPECT_TRUE(is_hidden(*elements_of(bench[0]).at(manual_flag)));
}

// ---- The knob -----------------------------------------------------------------

TEST_F(Asi, TurningDownStopsAt60) {
    // 320 - 259 = 61, a single turn above the lower stop.
    ASSERT_EQ(fly(500, 259000, 0), 61);
    std::vector<ServiceCall> calls = calls_of(m, [&] { turn_down(); });
    EXPECT_TRUE(calls.empty());
    host.frame();
    EXPECT_EQ(marker(), 60);

    // Emptied so that the exact comparison below sees nothing but the event from the next click.
    host.clear_key_events();
    calls = calls_of(m, [&] { turn_down(); });
    EXPECT_EQ(calls, std::vector<ServiceCall>{send_key_event(limit_event, 0)});
    EXPECT_EQ(host.key_events(), (std::vector<bench::KeyEvent>{{limit_event, 0, "zanth_asi", false}}));
    host.frame();
    EXPECT_EQ(marker(), 60);
    // The refused turn leaves the marker in manual mode.
    EXPECT_TRUE(manual_flag_shown());
}

TEST_F(Asi, TurningUpStopsAt450) {
    ASSERT_EQ(fly(500, 10000, 0), 310);
    // Going from 310 to 450 takes 140 turns. The bound of 200 ends the loop if the knob stops
    // working, and the ASSERT after it then reports where the marker got to.
    for (int turns = 0; turns < 200 && marker() < 450; ++turns) {
        ASSERT_TRUE(calls_of(m, [&] { turn_up(); }).empty()) << "at " << marker();
        // Needed on every turn: the limit is tested against the shown speed, and marker() reads
        // that same value, so without a frame neither would move on.
        host.frame();
    }
    ASSERT_EQ(marker(), 450);
    host.clear_key_events();
    EXPECT_EQ(calls_of(m, [&] { turn_up(); }), std::vector<ServiceCall>{send_key_event(limit_event, 0)});
    host.frame();
    EXPECT_EQ(marker(), 450);
    EXPECT_EQ(host.key_events().size(), 1u);
}

TEST_F(Asi, LimitsAreTestedAgainstTheShownSpeed) {
    // The shown speed follows the knob only at the marker's next update, so
    // two turns in between both count from 61.
    ASSERT_EQ(fly(500, 259000, 0), 61);
    turn_down();
    turn_down();
    EXPECT_TRUE(host.key_events().empty());
    host.frame();
    EXPECT_EQ(marker(), 59);
    // 59 is already past the limit, so this turn is refused and leaves the speed alone. The next
    // turn up gives 60, which shows that it counted from 59 and not from 58.
    turn_down();
    EXPECT_EQ(host.key_events(), (std::vector<bench::KeyEvent>{{limit_event, 0, "zanth_asi", false}}));
    turn_up();
    host.frame();
    EXPECT_EQ(marker(), 60);
}

TEST_F(Asi, TurningSwitchesToManualAndPushingReturnsToAutomatic) {
    ASSERT_EQ(fly(500, 5000, 0), 245);
    EXPECT_FALSE(manual_flag_shown());

    // Manual starts from where the automatic logic left the marker.
    turn_down();
    host.frame();
    EXPECT_EQ(marker(), 244);
    EXPECT_TRUE(manual_flag_shown());

    // The flight phase no longer moves it.
    EXPECT_EQ(fly(0, 5000, 1), 244);
    EXPECT_EQ(fly(-500, 15500, 0), 244);

    push();
    // One frame is enough after the push: the flight variables were refreshed during the last fly,
    // so the first update already has the descent at 15500 feet and its target of 304.
    host.frame();
    EXPECT_EQ(marker(), 304) << "back to the automatic target";
    EXPECT_FALSE(manual_flag_shown());
    EXPECT_EQ(fly(0, 5000, 1), 230);

    turn_up();
    host.frame();
    // Counts from the automatic 230, not from the 244 of the earlier manual spell.
    EXPECT_EQ(marker(), 231);
    EXPECT_TRUE(manual_flag_shown());
}

TEST_F(Asi, KnobStateSurvivesKillAndInstall) {
    ASSERT_EQ(fly(500, 5000, 0), 245);
    turn_up();
    host.frame();
    host.kill(m);
    host.install(m);
    host.initialize(m);
    // 246 is the hand-set speed, 245 + 1. Had the mode been lost, this level flight with flaps
    // extended would give 230.
    EXPECT_EQ(fly(0, 5000, 1), 246);
    EXPECT_TRUE(manual_flag_shown());
}

// ---- Lighting -----------------------------------------------------------------

TEST_F(Asi, LightingSwitchWithFlagAndShutter) {
    // Any nonzero light selects the lit set, hence the rows with 2 and 0xFFFFFFFF. Element 1, the
    // background, shows in both sets. Raw 6144 is Mach 0.3, with the shutter (8 or 19) shown;
    // 10240 is Mach 0.5, without it. The flag is 9 or 20.
    struct Case {
        u32 light;
        bool manual;
        double mach_raw;
        const char* shown;  // element numbers, as the element table counts
    } cases[] = {
        {0, false, 6144, "1-8,10-11"},
        {0, false, 10240, "1-7,10-11"},
        {0, true, 6144, "1-11"},
        {0, true, 10240, "1-7,9-11"},
        {1, false, 6144, "1,12-19,21-22"},
        {1, false, 10240, "1,12-18,21-22"},
        {1, true, 6144, "1,12-22"},
        {1, true, 10240, "1,12-18,20-22"},
        {2, true, 6144, "1,12-22"},
        {0xFFFFFFFF, false, 10240, "1,12-18,21-22"},
        {0, false, 8192, "1-7,10-11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.light) + (c.manual ? " manual " : " automatic ") + std::to_string(c.mach_raw));
        light = c.light;
        host.set(mach_token, c.mach_raw);
        // A turn or a push sets the mode whatever the previous case left, so the rows do not
        // depend on their order. The few turns up here stay far below the 450 limit, where a turn
        // would be refused.
        if (c.manual)
            turn_up();
        else
            push();
        host.frame();
        EXPECT_EQ(shown_elements(), numbered(c.shown));
    }
}

// Avoids the Asi fixture, whose SetUp registers "Light". The expected sets equal those of the rows
// with light 1, so a variable that cannot be found counts as switched on.
TEST(AsiUnlit, MissingLightShowsTheLitSet) {
    Bench bench{{"zanth_asi"}};
    Host& host = bench.host;
    Module& m = bench[0];
    host.start();
    auto shown = [&] {
        std::vector<bool> all;
        for (ElementHeader* e : elements_of(m)) all.push_back(!is_hidden(*e));
        return all;
    };
    host.set(mach_token, 6144);
    host.click(m, knob_up_x, knob_y);
    host.frame();
    EXPECT_EQ(shown(), numbered("1,12-22"));
    host.set(mach_token, 10240);
    host.click(m, knob_push_x, knob_y);
    host.frame();
    EXPECT_EQ(shown(), numbered("1,12-18,21-22"));
}

// ---- Routines -------------------------------------------------------------------

TEST_F(Asi, RoutinesMakeExactlyTheirHostCalls) {
    ElementHeader* root = m.root();
    EXPECT_EQ(root, *reinterpret_cast<ElementHeader**>(m.gauge->root));
    // Recovers the variable's address from the first argument of a recorded call. The test learns
    // the gauge's variables this way and can then require the later refreshes to name the very
    // same objects.
    auto var = [](const ServiceCall& c) { return reinterpret_cast<const ModuleVar*>(c.args.at(0)); };

    // Expected first: after the kill there is no mouse list to name.
    const std::vector<ServiceCall> kill = {unregister_mouse(m), kill_elements(root)};
    EXPECT_EQ(calls_of(m, [&] { host.kill(m); }), kill);

    std::vector<ServiceCall> install = calls_of(m, [&] { host.install(m); });
    // Checked before indexing, since a missing call would make the next line read past the end.
    ASSERT_EQ(install.size(), 4u);
    const ModuleVar* mach = var(install[1]);
    EXPECT_EQ(mach->token, mach_token);
    EXPECT_EQ(install, (std::vector<ServiceCall>{install_elements(root, m.resource_handle), bind_module_var(mach),
                                                 install_mouse(m), register_mouse(m)}));

    std::vector<ServiceCall> initialize = calls_of(m, [&] { host.initialize(m); });
    ASSERT_EQ(initialize.size(), 5u);
    const ModuleVar* lighting = var(initialize[1]);
    const ModuleVar* flaps = var(initialize[2]);
    const ModuleVar* altitude = var(initialize[3]);
    const ModuleVar* vertical_speed = var(initialize[4]);
    EXPECT_EQ(lighting->token, 0u);
    // Binding by name leaves the address of the registered variable in the record, so a change to
    // light is visible without any refresh.
    EXPECT_EQ(lighting->pointer, &light);
    EXPECT_EQ(flaps->token, flap_token);
    EXPECT_EQ(altitude->token, altitude_token);
    EXPECT_EQ(vertical_speed->token, vertical_speed_token);
    EXPECT_EQ(initialize,
              (std::vector<ServiceCall>{initialize_elements(root), bind_named(lighting, "Light"), bind_module_var(flaps),
                                        bind_module_var(altitude), bind_module_var(vertical_speed)}));

    // "Light" is read through its pointer, never refreshed.
    EXPECT_EQ(calls_of(m, [&] { host.update(m); }),
              (std::vector<ServiceCall>{update_elements(root), refresh_module_var(flaps), refresh_module_var(altitude),
                                        refresh_module_var(vertical_speed), refresh_module_var(mach)}));
    EXPECT_EQ(calls_of(m, [&] { host.query(m); }), std::vector<ServiceCall>{query_elements(root)});
    EXPECT_EQ(calls_of(m, [&] { host.generate(m, 3); }), std::vector<ServiceCall>{generate_elements(root, 3)});
    EXPECT_EQ(calls_of(m, [&] { host.draw(m); }), std::vector<ServiceCall>{draw_elements(root)});
    EXPECT_EQ(calls_of(m, [&] { host.kill(m); }), kill);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

// ---- The shipped module and its artwork ---------------------------------------------

TEST(AsiBinary, ShippedModule) {
    check_shipped_module("zanth_asi");
}

// The bitmaps as the gauge's description lists them: ids, sizes, depths.
TEST(AsiBinary, CarriesTheDescribedBitmaps) {
    // A drum's window has the drum's id plus 3, as in 0x1600 and 0x1603. For every drum, strip
    // height minus window height is 292: 338 - 46 for the rolling ones and 320 - 28 for the
    // stepping ones.
    expect_bitmaps("zanth_asi", {{0x1000, 272, 270, 8}, {0x1003, 250, 251, 8}, {0x1100, 25, 338, 8}, {0x1103, 24, 46, 8}, {0x1200, 25, 320, 8}, {0x1203, 25, 28, 8}, {0x1300, 117, 13, 8}, {0x1400, 22, 22, 8}, {0x1500, 117, 13, 8}, {0x1600, 25, 338, 8}, {0x1603, 24, 46, 8}, {0x1700, 25, 320, 8}, {0x1703, 25, 28, 8}, {0x1800, 25, 320, 8}, {0x1803, 25, 28, 8}, {0x1900, 50, 36, 8}, {0x2000, 21, 30, 8}});
}

// Loads the module but does not start the host: ids, positions and ranges come from the element
// records as they stand, and pixels from the decoded bitmaps.
struct AsiArt : ::testing::Test {
    Bench bench{{"zanth_asi"}};
    Module& m = bench[0];

    const art::DecodedBitmap& bitmap(u32 id) {
        return bitmap_of(m, id);
    }
    static bool black(art::Rgb c) { return c == art::Rgb{0, 0, 0}; }
    // Means an average above 100 per channel, so near-black artwork does not count as ink.
    static bool ink(art::Rgb c) { return c.r + c.g + c.b > 3 * 100; }
};

// An inclusive range of pixels. It starts out reversed, so the first add sets both ends and a span
// without any add reports empty. The centre counts whole pixels: 10 to 12 cover 10.0 to 13.0,
// which gives 11.5.
struct Span {
    int first = 1 << 30, last = -1;
    void add(int v) { first = std::min(first, v), last = std::max(last, v); }
    bool empty() const { return last < first; }
    double centre() const { return (first + last + 1) / 2.0; }
};

// At each whole value, the digit that the drum stops on sits whole and
// centred in the window's opening, and every value shows a different one.
TEST_F(AsiArt, DigitsStopCentredInTheirWindows) {
    for (std::size_t i : {knots_units, knots_tens, knots_hundreds, mach_hundredths, mach_tenths}) {
        auto* drum = element_at<MovingImage>(m, i);
        SCOPED_TRACE(drum->header.bitmap_id);
        const art::DecodedBitmap& strip = bitmap(static_cast<u32>(drum->header.bitmap_id));
        const art::DecodedBitmap& window = bitmap(static_cast<u32>(drum->header.bitmap_id + 3));
        // The opening is the bounding box of the window's exactly black pixels.
        Span rows, columns;
        for (int y = 0; y < window.height; ++y)
            for (int x = 0; x < window.width; ++x)
                if (black(window.image.at(x, y))) rows.add(y), columns.add(x);
        ASSERT_FALSE(rows.empty()) << "the window has an opening";

        const double start = drum->y.range_start, end = drum->y.range_end;
        // The strip moves by this much between the two ends of the range, so at the last value its
        // bottom row lies in the window's bottom row and the reads below stay inside the strip.
        const int travel = strip.height - window.height;
        std::vector<std::vector<art::Rgb>> seen;
        for (int value = static_cast<int>(start); value <= static_cast<int>(end); ++value) {
            SCOPED_TRACE(value);
            // With 292 pixels of travel, value 3 gives 3 / 10 * 292 = 87.6, so 88, on a rolling
            // drum and 3 / 9 * 292 = 97.3, so 97, on a stepping one.
            const int offset = static_cast<int>(std::lround((value - start) / (end - start) * travel));
            Span ink_rows, ink_columns;
            std::vector<art::Rgb> pixels;
            for (int y = rows.first; y <= rows.last; ++y)
                for (int x = columns.first; x <= columns.last; ++x) {
                    const art::Rgb c = strip.image.at(x, y + offset);
                    pixels.push_back(c);
                    if (ink(c)) ink_rows.add(y), ink_columns.add(x);
                }
            ASSERT_FALSE(ink_rows.empty()) << "no digit in the window";
            // Strict on purpose: a digit that touches the first or last row of the opening may
            // continue behind the frame, so one row free of ink is required at each end.
            EXPECT_GT(ink_rows.first, rows.first) << "digit cut at the top";
            EXPECT_LT(ink_rows.last, rows.last) << "digit cut at the bottom";
            EXPECT_NEAR(ink_rows.centre(), rows.centre(), 1.0);
            EXPECT_NEAR(ink_columns.centre(), columns.centre(), 1.5);
            // Every range starts at 0, so the index in seen equals the drum's value.
            seen.push_back(pixels);
        }
        // The rolling drums end on a second 0; every other value is its own digit.
        const bool rolls = end == 10.0;
        if (rolls) {
            EXPECT_EQ(seen.front(), seen.back()) << "0 at both ends";
        }
        for (std::size_t a = 0; a < seen.size(); ++a)
            for (std::size_t b = a + 1; b < seen.size(); ++b) {
                // Skips the one pair that has to match, the 0 at each end of a rolling drum.
                if (rolls && a == 0 && b == seen.size() - 1) continue;
                EXPECT_NE(seen[a], seen[b]) << a << " and " << b;
            }
    }
}

TEST_F(AsiArt, ShutterCoversBothMachOpenings) {
    auto* shutter = element_at<Icon>(m, mach_shutter);
    const art::DecodedBitmap& cover = bitmap(0x1900);
    for (std::size_t i : {mach_hundredths, mach_tenths}) {
        auto* drum = element_at<MovingImage>(m, i);
        const art::DecodedBitmap& window = bitmap(static_cast<u32>(drum->header.bitmap_id + 3));
        for (int y = 0; y < window.height; ++y)
            for (int x = 0; x < window.width; ++x) {
                // A window pixel that is not the face around it: opening or frame.
                if (window.image.at(x, y) == window.image.at(0, 0)) continue;
                // Converts to dial coordinates, in which the shutter covers x 112-161 and y
                // 73-108.
                const int bx = drum->header.position.x + x, by = drum->header.position.y + y;
                EXPECT_TRUE(bx >= shutter->header.position.x && bx < shutter->header.position.x + cover.width &&
                            by >= shutter->header.position.y && by < shutter->header.position.y + cover.height)
                    << "window " << std::hex << drum->header.bitmap_id + 3 << std::dec << " pixel " << x << "," << y;
            }
    }
}

TEST_F(AsiArt, OpaqueArtworkHasNoExactBlack) {
    // Drawn with flags 2, black would not be transparent: it is near-black instead.
    for (u32 id : {0x1100u, 0x1200u, 0x1600u, 0x1700u, 0x1800u, 0x1900u, 0x2000u}) {
        SCOPED_TRACE(id);
        const art::DecodedBitmap& b = bitmap(id);
        EXPECT_EQ(std::count_if(b.image.pixels.begin(), b.image.pixels.end(), black), 0);
    }
}

// Each needle's ink is centred on its pivot row; the pointers reach their
// tips, and the marker's chevron points inward from its bitmap's left edge
// (radius 100) and opens out to its tip column.
TEST_F(AsiArt, NeedlesLieOnTheirPivotLine) {
    for (std::size_t i : {speed_marker, maximum_speed, airspeed}) {
        auto* needle = element_at<Needle>(m, i);
        SCOPED_TRACE(needle->header.bitmap_id);
        const art::DecodedBitmap& b = bitmap(static_cast<u32>(needle->header.bitmap_id));
        // These give the brightness-weighted mean row. Rows count at their centres, so ink spread
        // evenly about row 6 averages 6.5, which is why 0.5 is added to the pivot below. Black
        // pixels weigh nothing.
        double weight = 0, moment = 0;
        Span on_axis, columns;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                const art::Rgb c = b.image.at(x, y);
                const double w = c.r + c.g + c.b;
                weight += w;
                moment += w * (y + 0.5);
                if (black(c)) continue;
                columns.add(x);
                if (y == needle->tip.y) on_axis.add(x);
            }
        // Guards the division below against a bitmap that is entirely black.
        ASSERT_GT(weight, 0);
        EXPECT_NEAR(moment / weight, needle->header.pivot.y + 0.5, 0.25);
        EXPECT_EQ(columns.last, needle->tip.x);
        // The chevron's point lies on the axis at column 0 and its arms leave the axis towards the
        // tip column, so the axis row is checked at its inner end. The pointers must reach their
        // tip on the axis itself.
        if (i == speed_marker) {
            EXPECT_EQ(on_axis.first, 0);
        } else {
            EXPECT_EQ(on_axis.last, needle->tip.x);
        }
    }
}

// Every graduation lies under the airspeed pointer's tip (110 pixels from the
// pivot) where the pointer stands for its value: every 5 knots from 60 to
// 200, every 10 from 200 to 450, on the day face and the lit face. Between
// two rows of the scale the pointer turns linearly in the value.
TEST_F(AsiArt, EveryMarkLiesUnderThePointersTip) {
    const Point pivot{137, 134};
    const struct {
        double knots;
        Point point;
    } scale[] = {
        {60, {137, 9}},    {80, {200, 28}},   {100, {244, 73}}, {120, {259, 134}}, {140, {243, 193}},
        {160, {201, 239}}, {180, {166, 254}}, {200, {129, 257}}, {250, {43, 216}},  {300, {16, 166}},
        {350, {14, 107}},  {400, {39, 55}},   {450, {84, 21}},
    };
    // Adds up the turns from mark to mark, starting at the direction of 60 knots, and interpolates
    // inside the segment that holds the value: 70 knots lies halfway through the turn from 60 to
    // 80. Values above 450 would get the last mark's angle.
    const auto angle_for = [&](double knots) {
        double angle = direction_deg(pivot, scale[0].point);
        for (std::size_t i = 1; i < std::size(scale); ++i) {
            const double from = direction_deg(pivot, scale[i - 1].point);
            // Adding 360 before fmod keeps each turn between 0 and 360 where the direction wraps
            // round, so the sum keeps growing clockwise.
            double turn = std::fmod(direction_deg(pivot, scale[i].point) - from + 360.0, 360.0);
            if (knots <= scale[i].knots)
                return angle + turn * (knots - scale[i - 1].knots) / (scale[i].knots - scale[i - 1].knots);
            angle += turn;
        }
        return angle;
    };
    const art::DecodedBitmap& day = bitmap(0x1000);
    const art::DecodedBitmap& lit = bitmap(0x1003);
    const Point lit_at{11, 8};
    // The step is chosen from the current value: 195 still advances by 5 to reach 200, and from
    // there on by 10. That makes 54 marks.
    for (int knots = 60; knots <= 450; knots += knots < 200 ? 5 : 10) {
        SCOPED_TRACE(std::to_string(knots) + " kt");
        const double a = angle_for(knots) * std::numbers::pi / 180;
        // Samples on both sides of the tip radius, so a mark has to extend across it.
        for (double reach : {109.5, 110.0, 111.5}) {
            // Measures from the centre of the pivot pixel, with y growing downwards. At 60 knots
            // the angle is 0, so reach 110 gives (137.5, 24.5): pixel (137, 24) by day and (126,
            // 16) on the lit face, which sits at (11, 8).
            const double x = pivot.x + 0.5 + reach * std::sin(a), y = pivot.y + 0.5 - reach * std::cos(a);
            const art::Rgb by_day = day.image.at(int(std::floor(x)), int(std::floor(y)));
            const art::Rgb when_lit = lit.image.at(int(std::floor(x)) - lit_at.x, int(std::floor(y)) - lit_at.y);
            EXPECT_TRUE(ink(by_day)) << "no mark by day at reach " << reach;
            EXPECT_GT(when_lit.r, 100) << "no mark when lit at reach " << reach;
        }
    }
}

// ---- What every gauge shares ------------------------------------------------------

TEST(AsiContracts, GaugeHeader) {
    Bench bench{{"zanth_asi"}};
    expect_gauge_header(bench[0], {.name = "zanth_asi", .size_value = 115, .background_flags = 0x1});
}

TEST(AsiContracts, MouseListIsTheKnob) {
    // Each box gives x, y, width and height. The boxes adjoin without a gap, 0 + 20 = 20 and 20 +
    // 15 = 35, and KnobAreaEdges sees them as records 1 to 3 in this order.
    expect_mouse_list("zanth_asi", 0,
                      {{.box = {0, 220, 20, 50}, .cursor = 2, .flags = 0x20200000},
                       {.box = {20, 220, 15, 50}, .cursor = 5, .flags = 0x20000000},
                       {.box = {35, 220, 20, 50}, .cursor = 1, .flags = 0x20200000}});
}

// The drums and needles switch with the lighting; the shutter (8, 19) shows
// in the active set below Mach 0.4 and the M flag (9, 20) while the marker
// is set by hand.
TEST(AsiContracts, Lighting) {
    // Numbers count from 1. Element 1 is in neither set, because the background stays visible
    // under both lightings.
    expect_lighting({.module = "zanth_asi",
                     .rule = LightRule::reader,
                     .normal_set = {2, 3, 4, 5, 6, 7, 10, 11},
                     .lit_set = {12, 13, 14, 15, 16, 17, 18, 21, 22},
                     .decided_by_state = {{8, 19}, {9, 20}},
                     .shows_pairs =
                         [](Host& host) {
                             host.set(0x40, 6144);  // Mach 0.3
                             // The point lies in the third area, x 35-54. Any turn brings up the M
                             // flag, so the lambda works whatever speed the marker shows.
                             host.click(*host.find("zanth_asi"), 40, 230);  // turn the marker up: set by hand
                         },
                     .hides_pairs =
                         [](Host& host) {
                             // Both pairs have to go together: Mach 0.5 hides the shutter, and the
                             // push, in the area x 20-34, hides the flag.
                             host.set(0x40, 10240);  // Mach 0.5
                             host.click(*host.find("zanth_asi"), 25, 230);  // push: automatic again
                         }});
}

}  // namespace
