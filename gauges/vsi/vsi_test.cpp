// The vertical speed indicator and clock, driven through the bench as the
// simulator drives it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "contracts.h"
#include "support.h"

namespace {

using namespace test;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

constexpr u32 vertical_speed_token = 0x41;
constexpr u32 hours_token = 0x03;
constexpr u32 minutes_token = 0x04;
constexpr u32 seconds_token = 0x05;

// Drawing order of the chain; the lit copy of element i is i + 5.
enum Element : std::size_t {
    background,
    vertical_speed_needle,
    hour_hand,
    minute_hand,
    second_hand,
    lit_faces,
    element_count = 10,
};
constexpr std::size_t lit_copy(std::size_t i) { return i + 5; }

struct Point2 {
    s32 x, y;
};
struct Entry {
    double value;
    Point2 point;
};

// The three calibration tables, typed again.
const std::vector<Entry> table_v = {
    {-6000, {243, 147}}, {-5000, {237, 169}}, {-4000, {221, 203}}, {-2000, {120, 246}}, {-1000, {48, 207}},
    {-500, {25, 172}},   {0, {20, 132}},      {500, {27, 92}},     {1000, {49, 57}},    {2000, {120, 21}},
    {4000, {221, 60}},   {5000, {239, 93}},   {6000, {243, 116}},
};
const std::vector<Entry> table_h = {
    {0, {415, 17}},   {1, {472, 33}},   {2, {514, 74}},   {3, {531, 131}},  {4, {516, 189}},  {5, {475, 231}},
    {6, {415, 248}},  {7, {357, 230}},  {8, {316, 188}},  {9, {300, 131}},  {10, {316, 74}},  {11, {358, 33}},
    {12, {414, 18}},  {13, {472, 33}},  {14, {514, 74}},  {15, {531, 131}}, {16, {516, 189}}, {17, {475, 231}},
    {18, {415, 248}}, {19, {357, 230}}, {20, {316, 188}}, {21, {300, 131}}, {22, {316, 74}},  {23, {358, 33}},
    {24, {414, 18}},
};
const std::vector<Entry> table_m = {{0, {414, 18}}, {15, {531, 131}}, {30, {415, 248}}, {45, {300, 131}}, {60, {414, 18}}};

// Direction from a pivot to a background point, clockwise from straight up, 0 to 360.
double direction(Point2 from, Point2 to) {
    const double a = std::atan2(double(to.x - from.x), double(from.y - to.y)) * 180.0 / std::numbers::pi;
    return a < 0 ? a + 360.0 : a;
}

// How far apart two directions are, 0 to 180 degrees.
double apart(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// Two angles that point the same way.
::testing::AssertionResult same_direction(double a, double b, double within = 1e-9) {
    const double d = apart(a, b);
    if (d <= within) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " and " << b << " differ by " << d << " degrees";
}

struct Vsi : ::testing::Test {
    u32 light = 0;  // "Light", as the compass would register it
    Bench bench{{"zanth_vsi"}, {}, without_aircraft};
    Module& m = bench[0];
    Host& host = bench.host;

    void SetUp() override {
        host.register_named("Light", &light);
        host.start();
    }
    void TearDown() override { EXPECT_TRUE(host.problems().empty()) << host.problems().front(); }

    ElementHeader* at(std::size_t i) { return elements_of(m).at(i); }
    Needle* needle(std::size_t i) { return element_at<Needle>(m, i); }
    const bench::ElementState& state(std::size_t i) {
        const bench::ElementState* s = host.state(at(i));
        if (s == nullptr) throw std::runtime_error("element without host state");
        return *s;
    }
    // Everything a click could change: the values and hidden bits of every element.
    std::vector<std::pair<double, bool>> snapshot() {
        std::vector<std::pair<double, bool>> all;
        for (std::size_t i = 0; i < element_count; ++i) all.push_back({state(i).value, is_hidden(*at(i))});
        return all;
    }
};

// ---- Records ----------------------------------------------------------------

TEST_F(Vsi, ElementChainIsTheElementTable) {
    struct Row {
        const char* name;
        ElementType type;
        s32 bitmap;
        s32 x, y;
        s32 pivot_x, pivot_y, tip_x, tip_y;
        u32 flags;
        bool empty_failure_list;
        u32 token;
        bool callback;
        s32 max_turn;
        std::size_t entries;
    } rows[] = {
        {"background", ElementType::static_image, 0x1000, 0, 0, 0, 0, 0, 0, 0x1, false, 0, false, 0, 0},
        {"vertical speed needle", ElementType::needle, 0x5000, 138, 132, 26, 6, 130, 6, 0x3, false, 0x41, true, 8, 13},
        {"hour hand", ElementType::needle, 0x2000, 416, 132, -9, 5, 55, 5, 0x3, true, 0x03, false, 0, 25},
        {"minute hand", ElementType::needle, 0x3000, 416, 132, -9, 4, 90, 4, 0x3, true, 0x04, false, 0, 5},
        {"second hand", ElementType::needle, 0x4000, 416, 132, -9, 2, 99, 2, 0x2, true, 0x05, false, 0, 5},
        {"lit overlay", ElementType::static_image, 0x1003, 15, 16, 0, 0, 0, 0, 0x7, false, 0, false, 0, 0},
    };
    // The element table: the rows, then a lit copy of each needle, image
    // flag 0x4 set, no hidden bit before an update.
    const auto row_of = [&](std::size_t i) -> const Row& { return rows[i > lit_faces ? i - 5 : i]; };
    std::vector<ElementRow> table;
    for (std::size_t i = 0; i < element_count; ++i) {
        const Row& row = row_of(i);
        const bool copy = i > lit_faces;
        table.push_back({std::string(row.name) + (copy ? " (lit copy)" : ""), row.type, row.bitmap, {row.x, row.y},
                         copy ? row.flags | 0x4 : row.flags, row.empty_failure_list});
    }
    const auto needles = [&](std::size_t i, const ElementHeader& e) {
        const Row& row = row_of(i);
        if (row.type != ElementType::needle) return;
        const auto& n = reinterpret_cast<const Needle&>(e);
        EXPECT_EQ(e.pivot.x, row.pivot_x);
        EXPECT_EQ(e.pivot.y, row.pivot_y);
        EXPECT_EQ(n.tip.x, row.tip_x);
        EXPECT_EQ(n.tip.y, row.tip_y);
        EXPECT_EQ(n.source.token, row.token);
        EXPECT_EQ(n.callback != nullptr, row.callback);
        EXPECT_EQ(n.max_turn, row.max_turn);
        EXPECT_EQ(n.entry_count, row.entries);
    };
    const FailureRecord* empty = at(hour_hand)->failures;
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0].key, 0u) << "the terminator alone";
    EXPECT_EQ(empty[0].action, 0u);
    EXPECT_EQ(empty[0].spare, 0u);
    expect_element_table(m, {.rows = table, .failure_list = empty, .also = needles});
    // The needle and its lit copy share the one callback.
    EXPECT_EQ(needle(lit_copy(vertical_speed_needle))->callback, needle(vertical_speed_needle)->callback);
}

TEST_F(Vsi, EveryNeedleHasItsOwnCopyOfItsTable) {
    struct Case {
        std::size_t element;
        const std::vector<Entry>* table;
    } cases[] = {{vertical_speed_needle, &table_v}, {hour_hand, &table_h}, {minute_hand, &table_m},
                 {second_hand, &table_m}};
    std::vector<const NonlinearityEntry*> tables;
    for (const Case& c : cases)
        for (std::size_t i : {c.element, lit_copy(c.element)}) {
            SCOPED_TRACE(i);
            const Needle* n = needle(i);
            ASSERT_EQ(n->entry_count, c.table->size());
            ASSERT_NE(n->table, nullptr);
            for (std::size_t k = 0; k < c.table->size(); ++k) {
                EXPECT_EQ(n->table[k].value, (*c.table)[k].value) << k;
                EXPECT_EQ(n->table[k].point.x, (*c.table)[k].point.x) << k;
                EXPECT_EQ(n->table[k].point.y, (*c.table)[k].point.y) << k;
            }
            tables.push_back(n->table);
        }
    std::sort(tables.begin(), tables.end());
    EXPECT_EQ(std::adjacent_find(tables.begin(), tables.end()), tables.end()) << "two needles share a table";
}

// ---- Vertical speed -------------------------------------------------------------

TEST_F(Vsi, VerticalSpeedIsRawOverOneAndAHalfHeldAtSixThousand) {
    struct Case {
        double raw;
        double feet_per_minute;
    } cases[] = {
        {0, 0.0},          {1500, 1000.0},     {-3000, -2000.0},   {9000, 6000.0},        {12000, 6000.0},
        {-12000, -6000.0}, {-9000, -6000.0},   {750, 500.0},       {8999.85, 5999.9},     {9000.15, 6000.0},
        {-8999.85, -5999.9}, {-9000.15, -6000.0}, {1e300, 6000.0}, {-1e300, -6000.0},     {inf, 6000.0},
        {-inf, -6000.0},   {1e-300, 1e-300 / 1.5}, {nan, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        host.set(vertical_speed_token, c.raw);
        host.update(m);
        for (std::size_t i : {std::size_t{vertical_speed_needle}, lit_copy(vertical_speed_needle)}) {
            const double value = state(i).value;
            if (std::isnan(c.feet_per_minute)) {
                EXPECT_TRUE(std::isnan(value)) << value;
            } else {
                EXPECT_NEAR(value, c.feet_per_minute, 1e-9);
            }
            // The callback reads its variable and leaves it as the host refreshed it.
            const double source = needle(i)->source.value;
            EXPECT_TRUE(source == c.raw || (std::isnan(source) && std::isnan(c.raw))) << source;
        }
    }
    // Minus zero gives minus zero, not a value off the scale.
    host.set(vertical_speed_token, -0.0);
    host.update(m);
    EXPECT_EQ(state(vertical_speed_needle).value, 0.0);
}

TEST_F(Vsi, VerticalSpeedNeedleTurnsAtMostEightDegreesAnUpdate) {
    host.set(vertical_speed_token, 0);
    host.frame();
    const double level = *state(vertical_speed_needle).drawn_angle;
    EXPECT_TRUE(same_direction(level, direction({138, 132}, {20, 132})));
    // 4000 fpm is 139 degrees on: 18 updates of 8 degrees, then there.
    host.set(vertical_speed_token, 6000);
    const double target = direction({138, 132}, {221, 60}) + 360.0;
    double previous = level;
    for (int update = 1; update <= 18; ++update) {
        host.frame();
        const double drawn = *state(vertical_speed_needle).drawn_angle;
        EXPECT_NEAR(drawn - previous, std::min(8.0, target - previous), 1e-9) << update;
        EXPECT_EQ(*state(lit_copy(vertical_speed_needle)).drawn_angle, drawn);
        previous = drawn;
    }
    EXPECT_TRUE(same_direction(previous, target));
}

// ---- The clock ----------------------------------------------------------------------

TEST_F(Vsi, ClockHandsTakeTheirTokensStraightThroughTheirTables) {
    struct Case {
        double hours, minutes, seconds;
        Point2 hour_point, minute_point, second_point;  // where each hand points
    } cases[] = {
        {0, 0, 0, {415, 17}, {414, 18}, {414, 18}},
        {3, 15, 30, {531, 131}, {531, 131}, {415, 248}},
        {6, 30, 45, {415, 248}, {415, 248}, {300, 131}},
        {9, 45, 15, {300, 131}, {300, 131}, {531, 131}},
        {15, 60, 60, {531, 131}, {414, 18}, {414, 18}},
        {21, 0, 0, {300, 131}, {414, 18}, {414, 18}},
        {24, 0, 0, {414, 18}, {414, 18}, {414, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hours) + ":" + std::to_string(c.minutes) + ":" + std::to_string(c.seconds));
        host.set(hours_token, c.hours);
        host.set(minutes_token, c.minutes);
        host.set(seconds_token, c.seconds);
        host.frame();
        const struct {
            std::size_t element;
            double value;
            Point2 point;
        } hands[] = {{hour_hand, c.hours, c.hour_point},
                     {minute_hand, c.minutes, c.minute_point},
                     {second_hand, c.seconds, c.second_point}};
        for (const auto& hand : hands)
            for (std::size_t i : {hand.element, lit_copy(hand.element)}) {
                SCOPED_TRACE(i);
                EXPECT_EQ(state(i).value, hand.value) << "no callback: the token's value";
                // Maximum turn 0: each hand is at its mark in the same update.
                EXPECT_TRUE(same_direction(*state(i).drawn_angle, direction({416, 132}, hand.point)));
            }
    }
    // Half past four: the hour hand half way from 4 to 5, clockwise.
    host.set(hours_token, 4.5);
    host.frame();
    const double four = direction({416, 132}, {516, 189}), five = direction({416, 132}, {475, 231});
    EXPECT_TRUE(same_direction(*state(hour_hand).drawn_angle, (four + five) / 2, 1e-6));
}

// ---- Mouse areas --------------------------------------------------------------------

TEST_F(Vsi, KnobHalvesAndSwitchSendOnlyTheirOwnEventAndChangeNothing) {
    host.set(vertical_speed_token, 1500);
    host.set(hours_token, 10);
    host.set(minutes_token, 20);
    host.frame();
    struct Case {
        int x, y;
        int record;     // -1: no area
        u32 event = 0;  // sent with value 0
    } cases[] = {
        {281, 213, 1, 0x10079}, {319, 269, 1, 0x10079}, {321, 213, 2, 0x1007A}, {359, 269, 2, 0x1007A},
        {489, 213, 3, 0x1007B}, {518, 269, 3, 0x1007B}, {520, 213, 4, 0x1007C}, {549, 269, 4, 0x1007C},
        {482, 13, 5, 0x1007D},  {532, 60, 5, 0x1007D},  {280, 240, -1},         {360, 240, -1},
        {300, 212, -1},         {488, 240, -1},         {550, 240, -1},         {481, 30, -1},
        {533, 30, -1},          {500, 12, -1},          {500, 61, -1},          {138, 132, -1},
        // Each knob's halves leave one column between them.
        {320, 240, -1},         {519, 240, -1},
    };
    const auto before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        host.clear_key_events();
        const bench::ClickResult r = host.click(m, c.x, c.y);
        EXPECT_EQ(r.record, c.record);
        EXPECT_FALSE(r.called_function);
        if (c.record < 0) {
            EXPECT_TRUE(host.key_events().empty());
        } else {
            ASSERT_EQ(host.key_events().size(), 1u);
            EXPECT_EQ(host.key_events()[0], (bench::KeyEvent{.id = c.event, .value = 0, .module = "zanth_vsi", .by_click = true}));
        }
        host.frame();
        EXPECT_EQ(snapshot(), before);
    }
}

// ---- Routines -------------------------------------------------------------------

TEST_F(Vsi, RoutinesMakeExactlyTheirHostCalls) {
    ElementHeader* root = m.root();
    EXPECT_EQ(root, *m.gauge->root);
    EXPECT_EQ(calls_of(m, [&] { host.query(m); }), std::vector<ServiceCall>{query_elements(root)});
    // No variable is refreshed: "Light" is read through its pointer.
    EXPECT_EQ(calls_of(m, [&] { host.update(m); }), std::vector<ServiceCall>{update_elements(root)});
    EXPECT_EQ(calls_of(m, [&] { host.generate(m, 7); }), std::vector<ServiceCall>{generate_elements(root, 7)});
    EXPECT_EQ(calls_of(m, [&] { host.draw(m); }), std::vector<ServiceCall>{draw_elements(root)});
    // Expected first: after the kill there is no mouse list to name.
    const std::vector<ServiceCall> kill = {unregister_mouse(m), kill_elements(root)};
    EXPECT_EQ(calls_of(m, [&] { host.kill(m); }), kill);

    // No variable is bound at install; "Light" at initialize.
    const std::vector<ServiceCall> install = calls_of(m, [&] { host.install(m); });
    EXPECT_EQ(install, (std::vector<ServiceCall>{install_elements(root, m.resource_handle), install_mouse(m),
                                                 register_mouse(m)}));
    const std::vector<ServiceCall> initialize = calls_of(m, [&] { host.initialize(m); });
    ASSERT_EQ(initialize.size(), 2u);
    const auto* lighting = reinterpret_cast<const ModuleVar*>(initialize[1].args.at(0));
    EXPECT_EQ(lighting->token, 0u);
    EXPECT_EQ(lighting->pointer, &light);
    EXPECT_EQ(initialize, (std::vector<ServiceCall>{initialize_elements(root), bind_named(lighting, "Light")}));

    // Bound again after kill and install, the lighting switch still follows "Light".
    light = 1;
    host.frame();
    EXPECT_TRUE(is_hidden(*at(vertical_speed_needle)));
    EXPECT_FALSE(is_hidden(*at(lit_faces)));
}

// ---- The shipped module and its artwork ---------------------------------------------

TEST(VsiBinary, ShippedModule) {
    check_shipped_module("zanth_vsi");
}

// The bitmaps as the gauge's description lists them: ids, sizes, depths.
TEST(VsiBinary, CarriesTheDescribedBitmaps) {
    expect_bitmaps("zanth_vsi", {{0x1000, 555, 270, 8}, {0x1003, 523, 237, 8}, {0x2000, 56, 11, 8}, {0x3000, 91, 9, 8}, {0x4000, 100, 5, 8}, {0x5000, 131, 13, 8}});
}

struct VsiArt : ::testing::Test {
    Bench bench{{"zanth_vsi"}};
    Module& m = bench[0];
    Host& host = bench.host;

    void SetUp() override { host.start(); }

    ElementHeader* at(std::size_t i) { return elements_of(m).at(i); }
    const art::DecodedBitmap& bitmap(u32 id) {
        return bitmap_of(m, id);
    }
    static bool black(art::Rgb c) { return c == art::Rgb{0, 0, 0}; }
    // White markings by day, warm ones lit: well above the black face, whatever the hue.
    static bool marking(art::Rgb c) { return c.r > 110 && c.g > 70; }

    // The angle the host draws a needle at after one update with this token value.
    double drawn_angle(std::size_t element, u32 token, double value) {
        host.set(token, value);
        host.frame();
        return *host.state(elements_of(m).at(element))->drawn_angle;
    }
    // Marking under the point `radius` out from `centre` along `angle`, on
    // the day face and on the lit face, within half a pixel of it.
    ::testing::AssertionResult marked(Point2 centre, double radius, double angle) {
        const double a = angle * std::numbers::pi / 180.0;
        const double x = centre.x + 0.5 + radius * std::sin(a), y = centre.y + 0.5 - radius * std::cos(a);
        for (const auto& [id, offset] : {std::pair{0x1000u, Point2{0, 0}}, std::pair{0x1003u, Point2{15, 16}}}) {
            const art::DecodedBitmap& face = bitmap(id);
            bool found = false;
            for (double dx : {-0.5, 0.0, 0.5})
                for (double dy : {-0.5, 0.0, 0.5})
                    found = found || marking(face.image.at(static_cast<int>(std::floor(x + dx)) - offset.x,
                                                           static_cast<int>(std::floor(y + dy)) - offset.y));
            if (!found)
                return ::testing::AssertionFailure() << "no mark at (" << x << ", " << y << ") in bitmap " << std::hex
                                                     << id;
        }
        return ::testing::AssertionSuccess();
    }
};

// The tip of the vertical speed needle, 104 pixels out, lies on the scale's
// mark at every value of its table and at the marks between.
TEST_F(VsiArt, VerticalSpeedTipOnItsMarkAtEveryGraduation) {
    std::vector<double> values;
    for (const Entry& e : table_v) values.push_back(e.value);
    for (double v : {100, 200, 300, 400, 600, 700, 800, 900, 1500, 3000}) values.insert(values.end(), {v, -v});
    for (double fpm : values) {
        SCOPED_TRACE(fpm);
        // At 8 degrees an update the needle crosses the whole dial in 43.
        host.set(vertical_speed_token, fpm * 1.5);
        host.frames(45);
        EXPECT_TRUE(marked({138, 132}, 104, *host.state(at(vertical_speed_needle))->drawn_angle));
        // Between marks, on the face: no mark halfway to the next hundred.
        if (std::fabs(fpm) < 1000 && std::fabs(fpm) > 0) {
            host.set(vertical_speed_token, (fpm + 50) * 1.5);
            host.frames(3);
            EXPECT_FALSE(marked({138, 132}, 104, *host.state(at(vertical_speed_needle))->drawn_angle))
                << "a mark between the hundreds";
        }
    }
}

// A mark every minute under the second hand's tip, and each hour's numeral
// on the line the hour hand takes at that hour.
TEST_F(VsiArt, ClockMarksUnderTheHandsTips) {
    for (int minute = 0; minute < 60; ++minute) {
        SCOPED_TRACE(minute);
        EXPECT_TRUE(marked({416, 132}, 108, drawn_angle(second_hand, seconds_token, minute)));
        EXPECT_TRUE(marked({416, 132}, 99, drawn_angle(minute_hand, minutes_token, minute)) || minute % 5 != 0)
            << "the five-minute marks reach in to the minute hand's tip";
    }
    const art::DecodedBitmap& face = bitmap(0x1000);
    for (int hour = 1; hour <= 12; ++hour) {
        SCOPED_TRACE(hour);
        const double angle = drawn_angle(hour_hand, hours_token, hour);
        // The numeral's ink: marking inside the ring of marks, within 13
        // degrees of the hand's line; its centre lies on that line.
        double weight = 0, sx = 0, sy = 0;
        for (int y = 132 - 95; y <= 132 + 95; ++y)
            for (int x = 416 - 95; x <= 416 + 95; ++x) {
                const double dx = x + 0.5 - 416.5, dy = y + 0.5 - 132.5;
                const double r = std::hypot(dx, dy);
                if (r < 60 || r > 93 || !(apart(direction({0, 0}, {x - 416, y - 132}), angle) <= 13)) continue;
                if (!marking(face.image.at(x, y))) continue;
                weight += 1, sx += dx, sy += dy;
            }
        ASSERT_GT(weight, 10) << "no numeral";
        EXPECT_TRUE(same_direction(std::atan2(sx, -sy) * 180.0 / std::numbers::pi, angle, 2.0))
            << "the numeral lies on the hand's line";
        EXPECT_NEAR(std::hypot(sx, sy) / weight, 80, 4);
        // Both turns of the dial: hour 12 + h points where h does.
        EXPECT_TRUE(same_direction(drawn_angle(hour_hand, hours_token, hour + 12), angle, 1.5));
    }
}

TEST_F(VsiArt, BlackOnlyWhereSeenThrough) {
    // The background is opaque everywhere; the lit faces are exact black
    // round the two faces and nowhere on them.
    const art::DecodedBitmap& background = bitmap(0x1000);
    EXPECT_EQ(std::count_if(background.image.pixels.begin(), background.image.pixels.end(), black), 0);
    const art::DecodedBitmap& faces = bitmap(0x1003);
    for (int y = 0; y < faces.height; ++y)
        for (int x = 0; x < faces.width; ++x) {
            const double vsi = std::hypot(x + 15 + 0.5 - 138.5, y + 16 + 0.5 - 132.5);
            const double clock = std::hypot(x + 15 + 0.5 - 416.5, y + 16 + 0.5 - 132.5);
            if (std::min(vsi, clock) < 113) {
                ASSERT_FALSE(black(faces.image.at(x, y))) << x << "," << y << ": a hole in a lit face";
            } else if (std::min(vsi, clock) > 117) {
                ASSERT_TRUE(black(faces.image.at(x, y))) << x << "," << y << ": lit paint outside the faces";
            }
        }
}

// Each needle's ink is centred on its pivot row and reaches its tip column;
// round it, exact black.
TEST_F(VsiArt, NeedlesLieOnTheirPivotLine) {
    for (std::size_t i : {vertical_speed_needle, hour_hand, minute_hand, second_hand}) {
        auto* n = element_at<Needle>(m, i);
        SCOPED_TRACE(n->header.bitmap_id);
        const art::DecodedBitmap& b = bitmap(static_cast<u32>(n->header.bitmap_id));
        double weight = 0, moment = 0;
        int last_column = -1, last_on_axis = -1;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                const art::Rgb c = b.image.at(x, y);
                if (black(c)) continue;
                const double w = c.r + c.g + c.b;
                weight += w;
                moment += w * (y + 0.5);
                last_column = std::max(last_column, x);
                if (y == n->tip.y) last_on_axis = std::max(last_on_axis, x);
            }
        ASSERT_GT(weight, 0);
        EXPECT_NEAR(moment / weight, n->header.pivot.y + 0.5, 0.25);
        EXPECT_EQ(last_column, n->tip.x);
        EXPECT_EQ(last_on_axis, n->tip.x);
        EXPECT_TRUE(black(b.image.at(b.width - 1, 0)) && black(b.image.at(b.width - 1, b.height - 1)))
            << "black round the point";
    }
}

// ---- What every gauge shares ------------------------------------------------------

TEST(VsiContracts, GaugeHeader) {
    Bench bench{{"zanth_vsi"}};
    expect_gauge_header(bench[0], {.name = "zanth_vsi_clock", .size_value = 200, .background_flags = 0x1});
}

TEST(VsiContracts, MouseListIsTheKnobHalvesAndTheSwitch) {
    expect_mouse_list("zanth_vsi", 0xA40C,
                      {{.box = {281, 213, 39, 57}, .cursor = 2, .flags = 0x20200000, .event_id = 0x10079},
                       {.box = {321, 213, 39, 57}, .cursor = 1, .flags = 0x20200000, .event_id = 0x1007A},
                       {.box = {489, 213, 30, 57}, .cursor = 2, .flags = 0x20200000, .event_id = 0x1007B},
                       {.box = {520, 213, 30, 57}, .cursor = 1, .flags = 0x20200000, .event_id = 0x1007C},
                       {.box = {482, 13, 51, 48}, .cursor = 5, .flags = 0x20000000, .event_id = 0x1007D}});
}

// The lit set only while "Light" is exactly 1; with "Light" missing or any
// other value, the normal set.
TEST(VsiContracts, Lighting) {
    expect_lighting({.module = "zanth_vsi",
                     .rule = LightRule::exactly_one,
                     .normal_set = {2, 3, 4, 5},
                     .lit_set = {6, 7, 8, 9, 10}});
}

}  // namespace
