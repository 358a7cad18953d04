// The flight director control panel, driven through the bench as the
// simulator drives it. The test plays the component that registers the
// flight director's variables, with a guard word either side of each, or
// leaves them unregistered.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <string>

#include "contracts.h"
#include "support.h"

namespace {

using namespace test;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double pi = std::numbers::pi;

// Drawing order.
enum : std::size_t { background, lit_overlay, altitude_hold_switch, mode_selector, pitch_pointer, element_count };

// A point inside each mouse area.
struct At {
    int x, y;
};
constexpr At mode_down_at{60, 100}, mode_up_at{170, 100}, altitude_hold_at{276, 70}, pitch_down_at{380, 100},
    pitch_up_at{470, 100};

constexpr u32 guard = 0xA5A5A5A5u;
constexpr double guard_f64 = -12345.678;

// The knob's pivot and its table, as the panel gives them.
constexpr int pivot_x = 425, pivot_y = 102;
struct Mark {
    double value;
    int x, y;
};
constexpr Mark pitch_table[] = {{-10.0, 423, 171}, {-5.0, 373, 152}, {0.0, 352, 100},
                                {5.0, 370, 48},    {10.0, 423, 27},  {15.0, 474, 49}};

// Degrees clockwise from straight up, from the pivot to a background point.
double direction_to(double x, double y) {
    const double a = std::atan2(x - pivot_x, pivot_y - y) * 180.0 / pi;
    return a < 0 ? a + 360.0 : a;
}
double modulo_360(double a) { return std::fmod(std::fmod(a, 360.0) + 360.0, 360.0); }

// NaN equal to NaN, everything else exactly.
void expect_same(double actual, double expected, const char* what) {
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual;
    else
        EXPECT_EQ(actual, expected) << what;
}

// The three flight director variables: registered with the values given,
// or left unregistered (nullopt).
struct Outside {
    std::optional<u32> mode = 1;
    std::optional<u32> hold = 0;
    std::optional<double> pitch = 0.0;
};

struct Fd : ::testing::Test {
    u32 mode_words[3] = {guard, 0, guard};
    u32 hold_words[3] = {guard, 0, guard};
    double pitch_words[3] = {guard_f64, 0.0, guard_f64};
    u32 light = 0;
    std::unique_ptr<Bench> bench;

    u32& named_mode() { return mode_words[1]; }
    u32& named_hold() { return hold_words[1]; }
    double& named_pitch() { return pitch_words[1]; }

    // Loads the panel afresh (its own copies at 1, 0 and 0.0) and runs a frame.
    void start(const Outside& outside = {}) {
        bench.reset();
        bench::HostOptions options;
        options.outside = {.decision_height = true, .fd_mode_select = false, .fd_alt_hold = false,
                           .fd_pitch_command = false};
        bench = std::make_unique<Bench>(std::initializer_list<const char*>{"zanth_fd"}, options);
        if (outside.mode) named_mode() = *outside.mode, host().register_named("FD.Mode.Select", &named_mode());
        if (outside.hold) named_hold() = *outside.hold, host().register_named("FD.Alt.Hold", &named_hold());
        if (outside.pitch) named_pitch() = *outside.pitch, host().register_named("FD.Pitch.Command", &named_pitch());
        host().register_named("Light", &light);
        host().start();
        host().frame();
    }
    void TearDown() override {
        if (bench) {
            EXPECT_TRUE(host().problems().empty()) << host().problems().front();
        }
        EXPECT_EQ(mode_words[0], guard);
        EXPECT_EQ(mode_words[2], guard);
        EXPECT_EQ(hold_words[0], guard);
        EXPECT_EQ(hold_words[2], guard);
        EXPECT_EQ(pitch_words[0], guard_f64);
        EXPECT_EQ(pitch_words[2], guard_f64);
    }

    Host& host() { return bench->host; }
    Module& m() { return (*bench)[0]; }
    ElementHeader* at(std::size_t i) { return elements_of(m()).at(i); }
    const bench::ElementState& state(std::size_t i) { return *host().state(at(i)); }
    double shown(std::size_t i) { return state(i).value; }

    // Clicks an area `times` times: each click calls its function, which
    // returns 1 and makes no host call.
    void click(At where, int times = 1) {
        for (int i = 0; i < times; ++i) {
            std::vector<ServiceCall> calls;
            bench::ClickResult r;
            calls = calls_of(m(), [&] { r = host().click(m(), where.x, where.y); });
            ASSERT_TRUE(r.called_function);
            EXPECT_EQ(r.function_result, 1u);
            EXPECT_TRUE(calls.empty()) << "a click makes no host call";
        }
        EXPECT_TRUE(host().key_events().empty());
    }
};

// ---- Records ------------------------------------------------------------------

TEST_F(Fd, RecordsAreTheElementTable) {
    start();
    // No element has a failure list.
    const std::vector<ElementRow> rows = {
        {"background", ElementType::static_image, 0x1000, {0, 0}, 0x1},
        {"lit overlay", ElementType::static_image, 0x1003, {20, 2}, 0x7},
        {"altitude hold switch", ElementType::icon, 0x1200, {247, 32}, 0x3},
        {"mode selector", ElementType::icon, 0x1100, {50, 34}, 0x3},
        {"pitch command needle", ElementType::needle, 0x1300, {425, 102}, 0x3},
    };
    const u32 images[] = {0, 0, 2, 6, 0};  // icons
    const auto spares_and_icons = [&](std::size_t i, const ElementHeader& e) {
        EXPECT_EQ(e.spare_flags | e.spare, 0u);
        if (rows[i].type == ElementType::icon) {
            const auto& icon = reinterpret_cast<const Icon&>(e);
            EXPECT_EQ(icon.image_count, images[i]);
            EXPECT_EQ(icon.source.token, 0u);
            EXPECT_NE(icon.callback, nullptr);
        }
    };
    expect_element_table(m(), {.rows = rows, .ignore_hidden_bit = true, .also = spares_and_icons});

    auto* needle = element_at<Needle>(m(), pitch_pointer);
    EXPECT_EQ(needle->source.token, 0u);
    EXPECT_NE(needle->callback, nullptr);
    EXPECT_EQ(needle->header.pivot.x, 43);
    EXPECT_EQ(needle->header.pivot.y, 1);
    EXPECT_EQ(needle->tip.x, 87);
    EXPECT_EQ(needle->tip.y, 1);
    EXPECT_EQ(needle->max_turn, 5);
    ASSERT_EQ(needle->entry_count, std::size(pitch_table));
    ASSERT_NE(needle->table, nullptr);
    for (std::size_t k = 0; k < std::size(pitch_table); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(needle->table[k].value, pitch_table[k].value);
        EXPECT_EQ(needle->table[k].point.x, pitch_table[k].x);
        EXPECT_EQ(needle->table[k].point.y, pitch_table[k].y);
        EXPECT_EQ(needle->table[k].host_angle, 0.0);
    }
}

// ---- What the panel shows ---------------------------------------------------------

TEST_F(Fd, AfterLoadingOffOffAndTheZeroMark) {
    start({.mode = 4, .hold = 1, .pitch = 12.0});
    EXPECT_EQ(shown(mode_selector), 1.0) << "OFF, whatever the named variable holds";
    EXPECT_EQ(shown(altitude_hold_switch), 0.0);
    EXPECT_EQ(shown(pitch_pointer), 0.0);
    ASSERT_TRUE(state(pitch_pointer).drawn_angle);
    EXPECT_NEAR(modulo_360(*state(pitch_pointer).drawn_angle), direction_to(352, 100), 1e-9);
}

// The named variables are never read for display: the two copies may differ.
TEST_F(Fd, DisplayFollowsOnlyTheGaugesOwnCopies) {
    start();
    click(mode_up_at, 2);
    click(pitch_up_at, 3);
    named_mode() = 0;
    named_hold() = 1;
    named_pitch() = -7.0;
    host().frame();
    EXPECT_EQ(shown(mode_selector), 3.0);
    EXPECT_EQ(shown(altitude_hold_switch), 0.0);
    EXPECT_EQ(shown(pitch_pointer), 3.0);
}

TEST_F(Fd, PointerStandsOnEachMarkOfItsScale) {
    start();
    click(pitch_down_at, 10);
    for (const Mark& mark : pitch_table) {
        SCOPED_TRACE(mark.value);
        host().frames(30);  // 5 degrees an update
        EXPECT_EQ(shown(pitch_pointer), mark.value);
        EXPECT_NEAR(modulo_360(*state(pitch_pointer).drawn_angle), direction_to(mark.x, mark.y), 1e-9);
        click(pitch_up_at, 5);
    }
}

TEST_F(Fd, PointerTurnsAtMostFiveDegreesAnUpdate) {
    start();
    const double from = *state(pitch_pointer).drawn_angle;
    // One unit is a fifth of the turn from the 0 mark to the 5 mark, about 9 degrees.
    const double one_unit = modulo_360(direction_to(370, 48) - direction_to(352, 100)) / 5;
    click(pitch_up_at);
    host().frame();
    EXPECT_NEAR(*state(pitch_pointer).drawn_angle - from, 5.0, 1e-9);
    host().frame();
    EXPECT_NEAR(*state(pitch_pointer).drawn_angle - from, one_unit, 1e-9);
}

// ---- Steps and toggles --------------------------------------------------------------

// Each copy steps by its own test, the named variable first.
TEST_F(Fd, ModeSelectorSteps) {
    struct Case {
        const char* what;
        std::optional<u32> named;
        int up, down;  // clicks on the right half, then on the left
        std::optional<u32> named_after;
        double shown_after;
    } cases[] = {
        {"five turns on from OFF reach MAN GS", 1, 5, 0, 5, 5},
        {"a sixth changes nothing", 1, 6, 0, 5, 5},
        {"never wraps from MAN GS to GA", 1, 9, 0, 5, 5},
        {"two turns back from OFF reach GA", 1, 0, 2, 0, 0},
        {"never wraps from GA to MAN GS", 1, 0, 4, 0, 0},
        {"there and back", 1, 5, 5, 0, 0},
        {"each copy by itself", 3, 0, 1, 2, 0},
        {"named at GA, own at OFF, turned on", 0, 1, 0, 1, 2},
        {"named above the range can only come down", 7, 1, 0, 7, 2},
        {"named above the range, one step back", 7, 0, 1, 6, 0},
        {"named at the top of u32", 0xFFFFFFFFu, 0, 1, 0xFFFFFFFEu, 0},
        {"named not registered", std::nullopt, 2, 0, std::nullopt, 3},
        {"named not registered, turned back", std::nullopt, 0, 1, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start({.mode = c.named});
        click(mode_up_at, c.up);
        click(mode_down_at, c.down);
        if (c.named_after) {
            EXPECT_EQ(named_mode(), *c.named_after);
        }
        EXPECT_EQ(host().named("FD.Mode.Select") != nullptr, c.named.has_value());
        host().frame();
        EXPECT_EQ(shown(mode_selector), c.shown_after);
    }
}

TEST_F(Fd, AltitudeHoldToggles) {
    struct Case {
        const char* what;
        std::optional<u32> named;
        int toggles;
        std::optional<u32> named_after;
        double shown_after;
    } cases[] = {
        {"off to on", 0, 1, 1, 1},
        {"and back", 0, 2, 0, 0},
        {"named on while own off: each flips", 1, 1, 0, 1},
        {"named outside 0 and 1 becomes 0", 7, 1, 0, 1},
        {"named at the top of u32 becomes 0", 0xFFFFFFFFu, 1, 0, 1},
        {"named not registered", std::nullopt, 3, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start({.hold = c.named});
        click(altitude_hold_at, c.toggles);
        if (c.named_after) {
            EXPECT_EQ(named_hold(), *c.named_after);
        }
        host().frame();
        EXPECT_EQ(shown(altitude_hold_switch), c.shown_after);
    }
}

TEST_F(Fd, PitchSteps) {
    struct Case {
        const char* what;
        std::optional<double> named;
        int up, down;  // clicks on the right half, then on the left
        double named_after;  // when registered
        double shown_after;
    } cases[] = {
        {"fifteen steps up reach 15", 0.0, 15, 0, 15.0, 15.0},
        {"further steps leave it there", 0.0, 20, 0, 15.0, 15.0},
        {"ten steps down reach -10, further leave it", 0.0, 0, 13, -10.0, -10.0},
        {"14.5 up stops at 15", 14.5, 1, 0, 15.0, 1.0},
        {"-9.5 down stops at -10", -9.5, 0, 1, -10.0, -1.0},
        {"just below 15 up stops at 15", 14.9999999, 1, 0, 15.0, 1.0},
        {"just above -10 down stops at -10", -9.9999999, 0, 1, -10.0, -1.0},
        {"at 15 up changes nothing", 15.0, 1, 0, 15.0, 1.0},
        {"at -10 down changes nothing", -10.0, 0, 1, -10.0, -1.0},
        {"just above 15 up changes nothing", std::nextafter(15.0, inf), 1, 0, std::nextafter(15.0, inf), 1.0},
        {"just below -10 down changes nothing", std::nextafter(-10.0, -inf), 0, 1, std::nextafter(-10.0, -inf),
         -1.0},
        {"above the range comes back by the left half", 15.5, 0, 1, 14.5, -1.0},
        {"below the range comes back by the right half", -10.5, 1, 0, -9.5, 1.0},
        {"each copy by itself", 7.0, 0, 2, 5.0, -2.0},
        {"-0 up", -0.0, 1, 0, 1.0, 1.0},
        {"-0 down", -0.0, 0, 1, -1.0, -1.0},
        // Values no step can bring back: NaN fails every test, and a step
        // of 1 does not move an infinity or 1e300.
        {"NaN up", nan, 1, 0, nan, 1.0},
        {"NaN down", nan, 0, 1, nan, -1.0},
        {"+inf down", inf, 0, 1, inf, -1.0},
        {"-inf up", -inf, 1, 0, -inf, 1.0},
        {"1e300 down", 1e300, 0, 1, 1e300, -1.0},
        {"-1e300 up", -1e300, 1, 0, -1e300, 1.0},
        {"named not registered", std::nullopt, 3, 1, 0.0, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start({.pitch = c.named});
        click(pitch_up_at, c.up);
        click(pitch_down_at, c.down);
        if (c.named) expect_same(named_pitch(), c.named_after, "FD.Pitch.Command");
        host().frame();
        EXPECT_EQ(shown(pitch_pointer), c.shown_after);
    }
}

// The panel's own copies never leave their ranges, however long the knobs
// are turned.
TEST_F(Fd, OwnCopiesStayInTheirRanges) {
    start();
    for (int round = 0; round < 3; ++round) {
        click(pitch_up_at, 40);
        click(mode_up_at, 10);
        host().frame();
        EXPECT_EQ(shown(pitch_pointer), 15.0);
        EXPECT_EQ(shown(mode_selector), 5.0);
        click(pitch_down_at, 40);
        click(mode_down_at, 10);
        host().frame();
        EXPECT_EQ(shown(pitch_pointer), -10.0);
        EXPECT_EQ(shown(mode_selector), 0.0);
    }
}

TEST_F(Fd, ClickAreaEdges) {
    struct Case {
        int x, y;
        int record;  // 1 mode down, 2 mode up, 3 altitude hold, 4 pitch down, 5 pitch up; -1 none
    } cases[] = {
        {22, 17, 1},   {118, 172, 1}, {21, 100, -1},  {60, 16, -1},   {60, 173, -1},
        {119, 100, -1},  // between the selector's halves
        {120, 17, 2},  {216, 172, 2}, {217, 100, -1},
        {247, 31, 3},  {305, 110, 3}, {246, 50, -1},  {306, 50, -1},  {276, 30, -1}, {276, 111, -1},
        {329, 19, 4},  {423, 182, 4}, {328, 100, -1}, {380, 18, -1},  {380, 183, -1},
        {424, 100, -1},  // the column between the pitch knob's halves
        {425, 19, 5},  {519, 182, 5}, {470, 183, -1},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const bench::ClickResult r = host().click(m(), c.x, c.y);
        EXPECT_EQ(r.record, c.record);
        EXPECT_EQ(r.called_function, c.record >= 0);
        EXPECT_EQ(r.function_result, c.record >= 0 ? 1u : 0u);
    }
    EXPECT_TRUE(host().key_events().empty());
}

TEST_F(Fd, CallbacksIgnoreTheirSource) {
    start();
    click(mode_up_at);
    click(altitude_hold_at);
    click(pitch_up_at, 2);
    for (std::size_t i : {altitude_hold_switch, mode_selector})
        reinterpret_cast<Icon*>(at(i))->source.value = nan;
    element_at<Needle>(m(), pitch_pointer)->source.value = inf;
    host().frame();
    EXPECT_EQ(shown(mode_selector), 2.0);
    EXPECT_EQ(shown(altitude_hold_switch), 1.0);
    EXPECT_EQ(shown(pitch_pointer), 2.0);
}

TEST_F(Fd, StateSurvivesKillAndInstall) {
    start();
    click(mode_up_at, 3);
    click(altitude_hold_at);
    click(pitch_down_at, 4);
    host().kill(m());
    host().install(m());
    host().initialize(m());
    host().frame();
    EXPECT_EQ(shown(mode_selector), 4.0);
    EXPECT_EQ(shown(altitude_hold_switch), 1.0);
    EXPECT_EQ(shown(pitch_pointer), -4.0);
    EXPECT_EQ(named_mode(), 4u);
    EXPECT_EQ(named_hold(), 1u);
    EXPECT_EQ(named_pitch(), -4.0);
    // The bindings are made again and the next click reaches both copies.
    click(mode_up_at);
    EXPECT_EQ(named_mode(), 5u);
    host().frame();
    EXPECT_EQ(shown(mode_selector), 5.0);
}

// ---- Routines -----------------------------------------------------------------------

TEST_F(Fd, RoutinesMakeExactlyTheirHostCalls) {
    start();
    ElementHeader* root = m().root();
    EXPECT_EQ(root, *m().gauge->root);
    auto var = [](const ServiceCall& c) { return reinterpret_cast<const ModuleVar*>(c.args.at(0)); };

    const std::vector<ServiceCall> kill = {unregister_mouse(m()), kill_elements(root)};
    EXPECT_EQ(calls_of(m(), [&] { host().kill(m()); }), kill);
    const std::vector<ServiceCall> install = calls_of(m(), [&] { host().install(m()); });
    EXPECT_EQ(install, (std::vector<ServiceCall>{install_elements(root, m().resource_handle), install_mouse(m()),
                                                 register_mouse(m())}))
        << "no simulator variable is bound";

    const std::vector<ServiceCall> initialize = calls_of(m(), [&] { host().initialize(m()); });
    ASSERT_EQ(initialize.size(), 5u);
    const ModuleVar* mode = var(initialize[1]);
    const ModuleVar* hold = var(initialize[2]);
    const ModuleVar* pitch = var(initialize[3]);
    const ModuleVar* lighting = var(initialize[4]);
    EXPECT_EQ(initialize, (std::vector<ServiceCall>{initialize_elements(root), bind_named(mode, "FD.Mode.Select"),
                                                    bind_named(hold, "FD.Alt.Hold"),
                                                    bind_named(pitch, "FD.Pitch.Command"),
                                                    bind_named(lighting, "Light")}));
    for (const ModuleVar* v : {mode, hold, pitch, lighting}) EXPECT_EQ(v->token, 0u);
    EXPECT_EQ(mode->pointer, &named_mode());
    EXPECT_EQ(hold->pointer, &named_hold());
    EXPECT_EQ(pitch->pointer, &named_pitch());
    EXPECT_EQ(lighting->pointer, &light);
    std::set<const ModuleVar*> distinct = {mode, hold, pitch, lighting};
    EXPECT_EQ(distinct.size(), 4u) << "one module variable per binding";

    // The variables are used through their pointers only, never refreshed.
    EXPECT_EQ(calls_of(m(), [&] { host().update(m()); }), std::vector<ServiceCall>{update_elements(root)});
    EXPECT_EQ(calls_of(m(), [&] { host().query(m()); }), std::vector<ServiceCall>{query_elements(root)});
    EXPECT_EQ(calls_of(m(), [&] { host().generate(m(), 4); }), std::vector<ServiceCall>{generate_elements(root, 4)});
    EXPECT_EQ(calls_of(m(), [&] { host().draw(m()); }), std::vector<ServiceCall>{draw_elements(root)});
    EXPECT_EQ(calls_of(m(), [&] { host().kill(m()); }), kill) << "the same gauge header and list as at install";
}

// ---- The shipped module and its artwork ---------------------------------------------

TEST(FdBinary, ShippedModule) {
    check_shipped_module("zanth_fd");
}

// The bitmaps as the gauge's description lists them: ids, sizes, depths.
TEST(FdBinary, CarriesTheDescribedBitmaps) {
    expect_bitmaps("zanth_fd", {{0x1000, 520, 204, 8}, {0x1003, 470, 199, 8}, {0x1100, 140, 140, 8}, {0x1103, 140, 140, 8}, {0x1106, 140, 140, 8}, {0x1109, 140, 140, 8}, {0x110C, 140, 140, 8}, {0x110F, 140, 140, 8}, {0x1200, 59, 80, 8}, {0x1203, 59, 80, 8}, {0x1300, 88, 27, 8}});
}

struct FdArt : ::testing::Test {
    Bench bench{{"zanth_fd"}};
    const art::DecodedBitmap& bitmap(u32 id) {
        const art::DecodedBitmap* b = bench[0].bitmap(id);
        if (b == nullptr) throw std::runtime_error("missing bitmap " + std::to_string(id));
        return *b;
    }
    static bool black(art::Rgb c) { return c == art::Rgb{0, 0, 0}; }
    // The day legends' and marks' white and the lit ones' orange.
    static bool white_ink(art::Rgb c) { return std::min({c.r, c.g, c.b}) >= 180; }
    static bool lit_ink(art::Rgb c) { return c.r >= 200 && c.r > c.g && c.g > c.b; }
};

// Each long mark ends at its table point, pointing at the pivot, in the day
// panel and in the lit overlay.
TEST_F(FdArt, ScaleMarksLieAtTheTablesPoints) {
    const art::DecodedBitmap& day = bitmap(0x1000);
    const art::DecodedBitmap& lit = bitmap(0x1003);
    for (const Mark& mark : pitch_table) {
        SCOPED_TRACE(mark.value);
        const double a = direction_to(mark.x, mark.y) * pi / 180.0;
        for (double inward : {2.0, 5.0, 8.0}) {
            const int x = static_cast<int>(std::floor(mark.x + 0.5 - inward * std::sin(a)));
            const int y = static_cast<int>(std::floor(mark.y + 0.5 + inward * std::cos(a)));
            EXPECT_TRUE(white_ink(day.image.at(x, y))) << inward << " px in, at " << x << "," << y;
            EXPECT_TRUE(lit_ink(lit.image.at(x - 20, y - 2))) << inward << " px in, at " << x << "," << y;
        }
        // Nothing beyond the point on the mark's line but its numeral's gap.
        const int x = static_cast<int>(std::floor(mark.x + 0.5 + 2.5 * std::sin(a)));
        const int y = static_cast<int>(std::floor(mark.y + 0.5 - 2.5 * std::cos(a)));
        EXPECT_FALSE(white_ink(day.image.at(x, y))) << "the mark runs past its point";
    }
}

// The pointer lies on its axis row from the pivot to the tip, nothing
// behind the pivot, so that it reads from its pointed end.
TEST_F(FdArt, PointerRunsFromPivotToTipOnItsAxisRow) {
    const art::DecodedBitmap& pointer = bitmap(0x1300);
    int first = pointer.width, last = -1;
    double weight = 0, moment = 0;
    for (int y = 0; y < pointer.height; ++y)
        for (int x = 0; x < pointer.width; ++x) {
            const art::Rgb c = pointer.image.at(x, y);
            if (black(c)) continue;
            first = std::min(first, x), last = std::max(last, x);
            EXPECT_LE(y, 2) << "ink off the axis at " << x << "," << y;
            // Yellow, but at the edge, which is blended over the panel round
            // the knob (grey, a little blue).
            if (c.r > 120) EXPECT_GT(c.r, c.b) << "yellow at " << x << "," << y;
            const double w = c.r + c.g + c.b;
            weight += w, moment += w * (y + 0.5);
        }
    EXPECT_EQ(last, 87) << "reaches the tip column";
    EXPECT_GE(first, 42) << "nothing behind the pivot";
    ASSERT_GT(weight, 0);
    EXPECT_NEAR(moment / weight, 1.5, 0.25) << "centred on the pivot row";
    EXPECT_GT(pointer.image.at(80, 1).r, 200) << "ink on the axis near the tip";
}

// The white index of each selector image: its direction from the knob's
// centre, GA at 9 o'clock, VOR LOC at 12, MAN GS about 2, clockwise in
// order; and the background's position mark lies where it points.
TEST_F(FdArt, SelectorIndexPointsAtEachPosition) {
    const art::DecodedBitmap& panel = bitmap(0x1000);
    const double cx = 70, cy = 70;  // the knob's centre in its image; (120, 104) on the panel
    std::vector<double> angles;
    for (u32 k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const art::DecodedBitmap& knob = bitmap(0x1100 + 3 * k);
        // The index is a white line out from the centre: its pixels' mean
        // lies on its direction.
        double sx = 0, sy = 0, far = 0;
        for (int y = 0; y < knob.height; ++y)
            for (int x = 0; x < knob.width; ++x) {
                const art::Rgb c = knob.image.at(x, y);
                if (std::min({c.r, c.g, c.b}) < 230) continue;
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                sx += dx, sy += dy, far = std::max(far, std::hypot(dx, dy));
            }
        ASSERT_GT(far, 35) << "a white index out toward the rim";
        const double angle = modulo_360(std::atan2(sx, -sy) * 180.0 / pi);
        angles.push_back(angle);
        // The position's mark on the panel, just beyond the knob's skirt.
        const double a = angle * pi / 180.0;
        const int x = static_cast<int>(std::floor(120 + 54 * std::sin(a)));
        const int y = static_cast<int>(std::floor(104 - 54 * std::cos(a)));
        EXPECT_TRUE(white_ink(panel.image.at(x, y))) << "no mark at " << x << "," << y;
    }
    EXPECT_NEAR(angles[0], 270, 1) << "GA";
    EXPECT_NEAR(modulo_360(angles[3] + 180) - 180, 0, 1) << "VOR LOC";
    EXPECT_NEAR(angles[5], 60, 10) << "MAN GS";
    for (std::size_t k = 1; k < angles.size(); ++k) {
        const double step = modulo_360(angles[k] - angles[k - 1]);
        EXPECT_GT(step, 15) << k;
        EXPECT_LT(step, 45) << k;
    }
}

TEST_F(FdArt, SwitchLeverDownThenUpOnARedRim) {
    struct Image {
        u32 id;
        bool lever_up;
    } images[] = {{0x1200, false}, {0x1203, true}};
    for (const Image& image : images) {
        SCOPED_TRACE(image.id);
        const art::DecodedBitmap& b = bitmap(image.id);
        int red = 0;
        double metal_weight = 0, metal_moment = 0;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                const art::Rgb c = b.image.at(x, y);
                if (c.r > 150 && c.g < 60 && c.b < 60) ++red;
                if (std::min({c.r, c.g, c.b}) > 150 && std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 20)
                    metal_weight += 1, metal_moment += y + 0.5;
            }
        EXPECT_GT(red, 200) << "the red rim";
        ASSERT_GT(metal_weight, 0);
        const double middle = b.height / 2.0;
        if (image.lever_up) {
            EXPECT_LT(metal_moment / metal_weight, middle - 5);
        } else {
            EXPECT_GT(metal_moment / metal_weight, middle + 5);
        }
        // Seen through around the switch.
        EXPECT_TRUE(black(b.image.at(0, 0)) && black(b.image.at(b.width - 1, b.height - 1)));
    }
}

// The overlay carries the day legends and marks and nothing else: each of
// its cores lies on day ink, each day core has lit ink over it, none lies
// under a control drawn above the overlay, and it is exact black elsewhere.
TEST_F(FdArt, LitOverlayLiesOverTheDayLegends) {
    const art::DecodedBitmap& day = bitmap(0x1000);
    const art::DecodedBitmap& lit = bitmap(0x1003);
    constexpr int ox = 20, oy = 2;
    int cores = 0;
    for (int y = 0; y < lit.height; ++y)
        for (int x = 0; x < lit.width; ++x) {
            if (!lit_ink(lit.image.at(x, y))) continue;
            ++cores;
            EXPECT_GE(std::min({day.image.at(x + ox, y + oy).r, day.image.at(x + ox, y + oy).g}), 150)
                << "lit ink without day ink under it at " << x + ox << "," << y + oy;
        }
    EXPECT_GT(cores, 500) << "the overlay carries the legends";
    for (int y = 0; y < day.height; ++y)
        for (int x = 0; x < day.width; ++x) {
            if (!white_ink(day.image.at(x, y))) continue;
            ASSERT_TRUE(x >= ox && x < ox + lit.width && y >= oy && y < oy + lit.height)
                << "day legend outside the overlay at " << x << "," << y;
            EXPECT_FALSE(black(lit.image.at(x - ox, y - oy))) << "unlit day ink at " << x << "," << y;
        }

    struct Control {
        u32 first_image;
        int images, x, y;
    } controls[] = {{0x1200, 2, 247, 32}, {0x1100, 6, 50, 34}};
    for (const Control& control : controls)
        for (int k = 0; k < control.images; ++k) {
            const art::DecodedBitmap& b = bitmap(control.first_image + 3 * static_cast<u32>(k));
            for (int y = 0; y < b.height; ++y)
                for (int x = 0; x < b.width; ++x) {
                    if (black(b.image.at(x, y))) continue;
                    const int lx = control.x + x - ox, ly = control.y + y - oy;
                    EXPECT_TRUE(black(lit.image.at(lx, ly))) << "legend under a control at " << lx + ox << "," << ly + oy;
                }
        }
}

// ---- What every gauge shares ------------------------------------------------------

TEST(FdContracts, GaugeHeader) {
    Bench bench{{"zanth_fd"}};
    expect_gauge_header(bench[0], {.name = "zanth_flight_director", .size_value = 136, .background_flags = 0x1});
    EXPECT_TRUE(bench.host.problems().empty());
}

TEST(FdContracts, MouseListReturnsOneFromEveryArea) {
    expect_mouse_list("zanth_fd", 0,
                      {{.box = {22, 17, 97, 156}, .cursor = 2, .flags = 0x20000000, .returns = 1},
                       {.box = {120, 17, 97, 156}, .cursor = 1, .flags = 0x20000000, .returns = 1},
                       {.box = {247, 31, 59, 80}, .cursor = 5, .flags = 0x20000000, .returns = 1},
                       {.box = {329, 19, 95, 164}, .cursor = 2, .flags = 0x20200000, .returns = 1},
                       {.box = {425, 19, 95, 164}, .cursor = 1, .flags = 0x20200000, .returns = 1}});
}

// The lit overlay alone switches: shown unless "Light" is registered and 0.
TEST(FdContracts, Lighting) {
    expect_lighting({.module = "zanth_fd", .rule = LightRule::reader, .normal_set = {}, .lit_set = {2}});
}

}  // namespace
