// The anti-ice panel, driven through the bench as the simulator drives it.
// Icons are numbered as in the panel's element table (1 pitot heat switch A
// to 17 the marker of engine 3), which is also their drawing order after
// the background.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "contracts.h"
#include "support.h"
#if !defined(_WIN32)
#include "render/render.h"  // the renderer draws natively only
#endif

namespace {

using namespace test;

// The marker test uses infinity both as a value and as the direction for nextafter, which gives
// the first double above 6000.
constexpr double inf = std::numeric_limits<double>::infinity();
// Every comparison with it is false, so it is neither below the markers' threshold nor equal to an
// expected picture. The second property makes it a poison value for the icons' sources.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// ---- The panel as it is described ---------------------------------------------

enum Element : int {
    // Numbering starts at 1 because element 0 is the background. A number is therefore a direct
    // index into elements_of(), but one too high for the background's children and for pictures():
    // wing_light_left is 7, found at elements[7], children[6] and pictures()[6]. The order must
    // follow the children list in ice.cpp.
    pitot_switch_a = 1,
    pitot_switch_b,
    pitot_light_a,
    pitot_light_b,
    wing_switch_left,
    wing_switch_right,
    wing_light_left,
    wing_light_right,
    engine_switch_1,
    engine_switch_2,
    engine_switch_3,
    engine_light_1,
    engine_light_2,
    engine_light_3,
    marker_1,
    marker_2,
    marker_3,
    // An alias of the last icon, so 17. An icon added at the end has to take over this value, or
    // the loops and the table size stop short of it.
    icon_count = marker_3,
};

// What one icon's record must hold. The numbers are written out here and not taken from ice.h, so
// a change to a position or bitmap there fails until this table agrees.
struct ElementRow {
    s32 bitmap;
    u32 images;
    Point at;
    u32 flags;
};
// Row 0 is an empty filler for the background, so that an Element value indexes its own row.
const ElementRow element_table[icon_count + 1] = {
    {},
    {0x2000, 2, {327, 48}, 0x3},  {0x2000, 2, {403, 48}, 0x3},  {0x4000, 2, {267, 22}, 0x7},
    {0x4000, 2, {439, 21}, 0x7},  {0x2000, 2, {62, 23}, 0x3},   {0x2000, 2, {170, 23}, 0x3},
    {0x3000, 2, {21, 64}, 0x7},   {0x3000, 2, {190, 65}, 0x7},  {0x2000, 2, {30, 280}, 0x3},
    {0x2000, 2, {122, 238}, 0x3}, {0x2000, 2, {201, 279}, 0x3}, {0x3000, 2, {20, 234}, 0x7},
    {0x3000, 2, {111, 193}, 0x7}, {0x3000, 2, {190, 233}, 0x7}, {0x5003, 1, {269, 232}, 0x7},
    {0x5003, 1, {355, 232}, 0x7}, {0x5003, 1, {439, 232}, 0x7},
};

// The seven switches: the rectangle that toggles each, and the icons that
// show it.
enum Switch { pitot_a, pitot_b, wing_left, wing_right, engine_1, engine_2, engine_3, switch_count };
// lever and light are Element numbers, which count from 1; subtract 1 to use them as indexes into
// pictures().
struct SwitchRow {
    const char* name;
    Box box;
    Element lever, light;
};
// Rows follow the order of the panel's mouse list. Record 0 there is the parent, so switch s is
// hit as record s + 1: pitot heat A as 1, engine anti-ice 3 as 7.
const SwitchRow switches[switch_count] = {
    {"pitot heat A", {314, 40, 40, 51}, pitot_switch_a, pitot_light_a},
    {"pitot heat B", {390, 40, 40, 51}, pitot_switch_b, pitot_light_b},
    {"wing anti-ice left", {47, 15, 43, 50}, wing_switch_left, wing_light_left},
    {"wing anti-ice right", {156, 15, 43, 50}, wing_switch_right, wing_light_right},
    {"engine anti-ice 1", {11, 271, 49, 50}, engine_switch_1, engine_light_1},
    {"engine anti-ice 2", {100, 229, 49, 50}, engine_switch_2, engine_light_2},
    {"engine anti-ice 3", {182, 271, 49, 50}, engine_switch_3, engine_light_3},
};

// Indexed by engine number minus 1, in step with markers below: 0xB7 drives marker_2.
constexpr u32 engine_tokens[] = {0x94, 0xB7, 0xDA};
constexpr Element markers[] = {marker_1, marker_2, marker_3};

constexpr u32 pitot_on = 0x10218, pitot_off = 0x10219;
constexpr u32 engines_on = 0x101ED, engines_off = 0x101EE;

// Each test begins with a fresh panel that has already run one frame, so tests of anything earlier
// must build their own bench. Tests may call start() again to return all switches to off between
// cases.
struct AntiIce : ::testing::Test {
    std::unique_ptr<Bench> bench;

    // The panel loaded afresh, its state words at 0, started and one frame run.
    void start() {
        // The old bench must go before the new one is built. Assignment alone would construct the
        // second while the first still held the module, and the two would share one set of state
        // words.
        bench.reset();
        bench = std::make_unique<Bench>(std::initializer_list<const char*>{"zanth_ice"});
        host().start();
        host().frame();
    }
    void SetUp() override { start(); }
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list. The host asked is that of the bench in place when the test ends.
    void TearDown() override { EXPECT_TRUE(host().problems().empty()) << host().problems().front(); }

    Host& host() { return bench->host; }
    Module& m() { return (*bench)[0]; }
    // Returns the module's live record, not a copy: a test that writes through it changes what the
    // next update uses. The checked at() throws on a number outside the table.
    ElementHeader* at(int n) { return elements_of(m()).at(static_cast<std::size_t>(n)); }
    bool shown(int n) { return !is_hidden(*at(n)); }
    // The value the host keeps for the element, which moves at an update and not at a click.
    double picture(int n) { return host().state(at(n))->value; }
    // Clicks the middle of the switch's rectangle, rounded down: pitot heat A gives 314 + 20 = 334
    // and 40 + 25 = 65.
    bench::ClickResult click(Switch s) {
        const Box& b = switches[s].box;
        return host().click(m(), b.x + b.width / 2, b.y + b.height / 2);
    }
    // The picture of every switch and light, icons 1 to 14.
    std::vector<double> pictures() {
        // Entry n - 1 belongs to icon n. The markers are left out because they have no callback
        // and change by their hidden bit alone.
        std::vector<double> all;
        for (int n = pitot_switch_a; n <= engine_light_3; ++n) all.push_back(picture(n));
        return all;
    }
    // The events of one update.
    std::vector<bench::KeyEvent> events_of_an_update() {
        // Clearing first drops the events of earlier frames, so the result is what this single
        // update sent, in sending order.
        host().clear_key_events();
        host().update(m());
        return host().key_events();
    }
};

// ---- Records ----------------------------------------------------------------

TEST_F(AntiIce, RecordsAreTheElementTable) {
    const std::vector<ElementHeader*> elements = elements_of(m());
    ASSERT_EQ(elements.size(), std::size_t{icon_count} + 1);

    // The background carries all seventeen icons, in table order.
    ElementHeader* background = elements[0];
    // Stops the test here if there is no list, since the next lines index into it.
    ASSERT_NE(background->children, nullptr);
    for (int n = 1; n <= icon_count; ++n) EXPECT_EQ(background->children[n - 1], elements[n]) << n;
    // The child list ends with a null pointer, so the entry after the seventeenth icon must be
    // null.
    EXPECT_EQ(background->children[icon_count], nullptr);

    // Failure list A, shared: key 1 action 0, then the terminator.
    const FailureRecord* list = elements[1]->failures;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0].key, 1u);
    EXPECT_EQ(list[0].action, 0u);
    EXPECT_EQ(list[0].spare, 0u);
    EXPECT_EQ(list[1].key, 0u);
    EXPECT_EQ(list[1].action, 0u);

    for (int n = 1; n <= icon_count; ++n) {
        SCOPED_TRACE("icon " + std::to_string(n));
        const ElementRow& row = element_table[n];
        // The cast relies on the header standing at the start of Icon, so that a pointer to one is
        // a pointer to the other.
        const auto* icon = reinterpret_cast<const zanth::Icon*>(elements[n]);
        EXPECT_EQ(icon->header.type, ElementType::icon);
        EXPECT_EQ(icon->header.bitmap_id, row.bitmap);
        EXPECT_EQ(icon->image_count, row.images);
        EXPECT_EQ(icon->header.position.x, row.at.x);
        EXPECT_EQ(icon->header.position.y, row.at.y);
        // The hidden bit is masked out because the fixture has already run an update, which sets
        // or clears it on the markers according to their values.
        EXPECT_EQ(icon->header.image_flags & ~hidden_bit, row.flags);
        EXPECT_EQ(icon->header.owner, m().gauge);
        // Compares addresses, not contents: every icon must point at the same list as icon 1.
        EXPECT_EQ(icon->header.failures, list);
        EXPECT_EQ(icon->header.children, nullptr);
        // The icons name no variable of their own; switches and lights read a state word through
        // their callback, and the markers are driven by the update.
        EXPECT_EQ(icon->source.token, 0u);
        EXPECT_EQ(icon->callback != nullptr, n <= engine_light_3) << "the markers have no callback";
    }
}

TEST_F(AntiIce, BitmapsAreTheOnesTheRecordsName) {
    // Kept in ascending order of id, because the listed bitmaps are sorted that way before the two
    // are compared. Second images have the id of the first plus 3, as 0x2000 and 0x2003.
    const std::vector<ExpectedBitmap> expected = {
        {0x1000, 500, 348, 8}, {0x2000, 15, 35, 8}, {0x2003, 15, 35, 8}, {0x3000, 36, 36, 8},
        {0x3003, 36, 36, 8},   {0x4000, 36, 36, 8}, {0x4003, 36, 36, 8}, {0x5003, 36, 36, 8},
    };
    std::vector<ExpectedBitmap> listed = listed_bitmaps("zanth_ice");
    auto by_id = [](const ExpectedBitmap& a, const ExpectedBitmap& b) { return a.id < b.id; };
    std::sort(listed.begin(), listed.end(), by_id);
    EXPECT_EQ(listed, expected) << "no bitmap 0x5000: the markers have one image, 0x5003";
}

// ---- Switches ----------------------------------------------------------------

TEST_F(AntiIce, EachRectangleTogglesItsStateAndOnlyItsIcons) {
    // The panel is loaded anew for each switch, so an icon wired to the wrong state word cannot be
    // hidden by a switch left on earlier.
    for (int s = 0; s < switch_count; ++s) {
        SCOPED_TRACE(switches[s].name);
        start();
        // Marks the end of the call log before the click, so that only calls made by the click
        // itself are examined.
        const std::size_t from = m().calls.size();
        const bench::ClickResult r = click(Switch(s));
        EXPECT_EQ(r.record, s + 1);
        EXPECT_TRUE(r.called_function);
        EXPECT_EQ(r.function_result, 0u);
        EXPECT_TRUE(calls_since(m(), from).empty()) << "a click only toggles: no event, no host call";
        EXPECT_EQ(pictures(), std::vector<double>(14, 0.0)) << "icons follow their state at the next update";

        host().frame();
        std::vector<double> expected(14, 0.0);
        // For pitot heat A the lever is icon 1 and the light icon 3, so entries 0 and 2 become 1
        // and the other twelve must stay 0.
        expected[switches[s].lever - 1] = 1.0;
        expected[switches[s].light - 1] = 1.0;
        EXPECT_EQ(pictures(), expected) << "lever down and light lit";

        click(Switch(s));
        host().frame();
        EXPECT_EQ(pictures(), std::vector<double>(14, 0.0)) << "the second click turns it off";
    }
}

TEST_F(AntiIce, RectangleEdges) {
    // x <= px < x + width, y <= py < y + height, for the first and the last
    // rectangle; the space between rectangles takes no click.
    struct Case {
        // Points on both sides of each edge. The first rectangle spans 314 + 40 = 354, so x 353
        // hits and 354 misses; the last spans 271 + 50 = 321, so y 320 hits and 321 misses.
        int x, y;
        int record;  // -1: none
    } cases[] = {
        {314, 40, 1}, {353, 90, 1}, {354, 60, -1}, {313, 60, -1}, {334, 91, -1}, {334, 39, -1},
        {182, 271, 7}, {230, 320, 7}, {231, 300, -1}, {200, 321, -1}, {120, 100, -1}, {400, 300, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        start();
        EXPECT_EQ(host().click(m(), c.x, c.y).record, c.record);
        host().frame();
        std::vector<double> expected(14, 0.0);
        // A miss leaves the expected pictures all at 0, which shows that the click toggled
        // nothing.
        if (c.record > 0) {
            expected[switches[c.record - 1].lever - 1] = 1.0;
            expected[switches[c.record - 1].light - 1] = 1.0;
        }
        EXPECT_EQ(pictures(), expected);
    }
}

TEST_F(AntiIce, StateCallbacksIgnoreTheirSource) {
    click(pitot_a);
    // A callback that used its source in its result would return NaN, which equals nothing and
    // would fail the comparison below.
    for (int n = pitot_switch_a; n <= engine_light_3; ++n)
        reinterpret_cast<zanth::Icon*>(at(n))->source.value = nan;
    host().frame();
    std::vector<double> expected(14, 0.0);
    expected[pitot_switch_a - 1] = expected[pitot_light_a - 1] = 1.0;
    EXPECT_EQ(pictures(), expected);
}

TEST_F(AntiIce, StateWordsSurviveKillAndInstall) {
    // All three engines are among these, so that the engine event after the reinstall must be the
    // "on" one; a single lost state word would turn it to "off".
    for (Switch s : {pitot_a, wing_right, engine_1, engine_2, engine_3}) click(s);
    // The module stays loaded through these calls, unlike in start(), so its state words keep
    // their values. Kill and install must leave them alone, and the first update then brings the
    // new icons into line.
    host().kill(m());
    host().install(m());
    host().initialize(m());
    host().frame();
    std::vector<double> expected(14, 0.0);
    for (Switch s : {pitot_a, wing_right, engine_1, engine_2, engine_3})
        expected[switches[s].lever - 1] = expected[switches[s].light - 1] = 1.0;
    EXPECT_EQ(pictures(), expected);
    EXPECT_EQ(events_of_an_update(), (std::vector<bench::KeyEvent>{{pitot_on, 0, "zanth_ice"}, {engines_on, 0, "zanth_ice"}}));
}

// ---- Key events ----------------------------------------------------------------

TEST_F(AntiIce, TwoEventsEveryUpdateChosenByTheSwitches) {
    // Pitot heat B and the wings must not influence either event. The three engine pairs each
    // leave out a different engine, so dropping one term from the "all on" condition would make
    // one of these cases send "on".
    struct Case {
        const char* what;
        std::vector<Switch> on;
        u32 pitot, engines;
    } cases[] = {
        {"all off", {}, pitot_off, engines_off},
        {"pitot heat A", {pitot_a}, pitot_on, engines_off},
        {"pitot heat B alone", {pitot_b}, pitot_off, engines_off},
        {"both pitot heats", {pitot_a, pitot_b}, pitot_on, engines_off},
        {"both wings", {wing_left, wing_right}, pitot_off, engines_off},
        {"engines 1 and 2", {engine_1, engine_2}, pitot_off, engines_off},
        {"engines 2 and 3", {engine_2, engine_3}, pitot_off, engines_off},
        {"engines 1 and 3", {engine_1, engine_3}, pitot_off, engines_off},
        {"all three engines", {engine_1, engine_2, engine_3}, pitot_off, engines_on},
        {"three engines and pitot B", {engine_1, engine_2, engine_3, pitot_b}, pitot_off, engines_on},
        {"everything", {pitot_a, pitot_b, wing_left, wing_right, engine_1, engine_2, engine_3}, pitot_on, engines_on},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        for (Switch s : c.on) click(s);
        const std::vector<bench::KeyEvent> expected = {{c.pitot, 0, "zanth_ice"}, {c.engines, 0, "zanth_ice"}};
        EXPECT_EQ(events_of_an_update(), expected) << "pitot heat first";
        // The events are repeated on every update and not sent on change, so a second update with
        // no click must give the same pair.
        EXPECT_EQ(events_of_an_update(), expected) << "and again, whether or not anything changed";
    }
}

TEST_F(AntiIce, ThirdEngineOnChangesTheEventFromTheNextUpdate) {
    click(engine_1);
    click(engine_2);
    EXPECT_EQ(events_of_an_update(), (std::vector<bench::KeyEvent>{{pitot_off, 0, "zanth_ice"}, {engines_off, 0, "zanth_ice"}}));
    host().clear_key_events();
    click(engine_3);
    // The click sets the state word but sends nothing; the event follows with the next update.
    EXPECT_TRUE(host().key_events().empty());
    EXPECT_EQ(events_of_an_update(), (std::vector<bench::KeyEvent>{{pitot_off, 0, "zanth_ice"}, {engines_on, 0, "zanth_ice"}}));
    click(engine_1);
    EXPECT_EQ(events_of_an_update(), (std::vector<bench::KeyEvent>{{pitot_off, 0, "zanth_ice"}, {engines_off, 0, "zanth_ice"}}));
}

// ---- Markers ---------------------------------------------------------------------

TEST_F(AntiIce, MarkerShowsBelow6000) {
    // The two nextafter rows pin the comparison to a strict "below" at the smallest possible step.
    // The NaN rows fix its direction: the marker hides on "not below", whereas showing it on "not
    // at least 6000" would make it appear for NaN.
    struct Case {
        double value;
        bool shown;
    } cases[] = {
        {5999.0, true},
        {6000.0, false},
        {std::nextafter(6000.0, 0.0), true},
        {std::nextafter(6000.0, inf), false},
        {0.0, true},
        {-0.0, true},
        {-1e300, true},
        {1e300, false},
        {-inf, true},
        {inf, false},
        {nan, false},
        {-nan, false},
    };
    for (int engine = 0; engine < 3; ++engine)
        for (const Case& c : cases) {
            SCOPED_TRACE("engine " + std::to_string(engine + 1) + ", value " + std::to_string(c.value));
            // The other two engines are held at 20000, which hides their markers, so a marker
            // reading the wrong engine's token is caught.
            for (int other = 0; other < 3; ++other) host().set(engine_tokens[other], other == engine ? c.value : 20000);
            host().frame();
            for (int other = 0; other < 3; ++other)
                EXPECT_EQ(shown(markers[other]), other == engine && c.shown) << "marker " << other + 1;
        }
}

TEST_F(AntiIce, MarkersAreVisibleUntilTheFirstUpdate) {
    bench.reset();  // one host at a time: a module loaded twice is one module
    bench = std::make_unique<Bench>(std::initializer_list<const char*>{"zanth_ice"});
    // Set before the start, so that the first update already finds values that hide the markers.
    // Their being visible before it comes from the records, whose flags lack the hidden bit.
    for (u32 token : engine_tokens) host().set(token, 20000);
    host().start();
    for (Element marker : markers) EXPECT_TRUE(shown(marker));
    host().frame();
    for (Element marker : markers) EXPECT_FALSE(shown(marker));
}

// ---- Routines ------------------------------------------------------------------

TEST(AntiIceRoutines, MakeExactlyTheirHostCallsInOrder) {
    // Built without the fixture, because the fixture would already have installed and updated the
    // panel and this test follows the routines from the first install.
    Bench bench{{"zanth_ice"}};
    Module& m = bench[0];
    Host& host = bench.host;
    ElementHeader* root = m.root();
    // The gauge header holds the address of the root_element variable, not of the element, hence
    // the extra dereference.
    EXPECT_EQ(root, *reinterpret_cast<ElementHeader**>(m.gauge->root));

    // Install: the element list, the three engines' variables in turn, then
    // the mouse list.
    const std::vector<ServiceCall> install = calls_of(m, [&] { host.install(m); });
    // One element list, three variables and two mouse calls. The test stops here on another count,
    // because the lines below index these six.
    ASSERT_EQ(install.size(), 6u);
    EXPECT_EQ(install[0], install_elements(root, m.resource_handle));
    // The addresses bound at install are kept so that the update can be checked to refresh these
    // very variables, in the same order.
    const ModuleVar* engines[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(install[1 + i].slot, service::bind_module_var);
        engines[i] = reinterpret_cast<const ModuleVar*>(install[1 + i].args.at(0));
        EXPECT_EQ(engines[i]->token, engine_tokens[i]);
    }
    EXPECT_EQ(install[4], install_mouse(m));
    EXPECT_EQ(install[5], register_mouse(m));

    EXPECT_EQ(calls_of(m, [&] { host.initialize(m); }), std::vector<ServiceCall>{initialize_elements(root)});

    // Update: its own steps first (the two events, then each engine's
    // variable refreshed before its marker), the element list last.
    const std::vector<ServiceCall> update_expected = {
        send_key_event(pitot_off, 0),      send_key_event(engines_off, 0), refresh_module_var(engines[0]),
        refresh_module_var(engines[1]),    refresh_module_var(engines[2]), update_elements(root),
    };
    EXPECT_EQ(calls_of(m, [&] { host.update(m); }), update_expected);
    // A second update must make the same calls: nothing is skipped because values or switches are
    // unchanged.
    EXPECT_EQ(calls_of(m, [&] { host.update(m); }), update_expected);

    // The panel supplies no routine of its own for query, generate or draw; each must come down to
    // one call on the element list.
    EXPECT_EQ(calls_of(m, [&] { host.query(m); }), std::vector<ServiceCall>{query_elements(root)});
    EXPECT_EQ(calls_of(m, [&] { host.generate(m, 3); }), std::vector<ServiceCall>{generate_elements(root, 3)});
    EXPECT_EQ(calls_of(m, [&] { host.draw(m); }), std::vector<ServiceCall>{draw_elements(root)});

    // Kill: the mouse list under the same gauge header, then the element list.
    const std::vector<ServiceCall> kill_expected = {unregister_mouse(m), kill_elements(root)};
    EXPECT_EQ(calls_of(m, [&] { host.kill(m); }), kill_expected);
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

// The markers' hidden bits are set before the element list is updated: an
// element callback run by that update already sees this update's markers.
ElementHeader* watched_marker = nullptr;
// These are globals because an element callback is a plain function pointer and receives nothing
// that could lead back to the test.
bool marker_hidden_when_called = false;
zanth::ElementCallback lever_callback = nullptr;

// Notes the marker's hidden bit at the moment of the call, then passes on to the lever's real
// callback so that the picture still follows its switch.
double ZANTH_CALL watching_lever_callback(ModuleVar* var) {
    marker_hidden_when_called = is_hidden(*watched_marker);
    return lever_callback(var);
}

TEST_F(AntiIce, OwnStepsAreDoneWhenTheElementListIsUpdated) {
    host().set(0xB7, 0.0);
    host().frame();
    // The marker must start out shown, or finding it hidden later would prove nothing about this
    // update.
    ASSERT_TRUE(shown(marker_2));
    host().set(0xB7, 20000.0);
    auto* lever = reinterpret_cast<zanth::Icon*>(at(pitot_switch_a));
    lever_callback = lever->callback;
    watched_marker = at(marker_2);
    lever->callback = watching_lever_callback;
    host().update(m());
    // Put back before the check, so the module's record does not keep pointing at the test's
    // function.
    lever->callback = lever_callback;
    // The flag starts as false, so this also fails if the watching callback was never run.
    EXPECT_TRUE(marker_hidden_when_called);
}

// ---- The shipped module and its artwork -------------------------------------

TEST(AntiIceBinary, ShippedModule) { check_shipped_module("zanth_ice"); }

bool is_black(const art::Rgb& p) { return p == art::exact_black; }
// Green must lead both other channels by more than 10, so greys and near-neutral panel paint do
// not count.
bool greenish(const art::Rgb& p) { return p.g > p.r + 10 && p.g > p.b + 10; }

// The bench is never started here: the tests look at the bitmaps and not at a running panel.
struct AntiIceArt : ::testing::Test {
    Bench bench{{"zanth_ice"}};
    const art::DecodedBitmap& bitmap(u32 id) {
        const art::DecodedBitmap* b = bench[0].bitmap(id);
        // Throwing ends the test with the missing id in the message, where returning would
        // dereference a null pointer.
        if (b == nullptr) throw std::runtime_error("no bitmap " + std::to_string(id));
        return *b;
    }
};

TEST_F(AntiIceArt, LightsAreBlackThenLitGreenOverTheirPaintedLight) {
    const art::DecodedBitmap& background = bitmap(0x1000);
    for (u32 id : {0x3000u, 0x4000u}) {
        SCOPED_TRACE(id);
        for (const art::Rgb& p : bitmap(id).image.pixels) ASSERT_TRUE(is_black(p)) << "image 0 is solid black";
        const art::Image& lit = bitmap(id + 3).image;
        const art::Rgb centre = lit.at(18, 18);
        EXPECT_TRUE(greenish(centre));
        EXPECT_GT(centre.g, 180) << "lit";
    }
    for (int n : {pitot_light_a, pitot_light_b, wing_light_left, wing_light_right, engine_light_1, engine_light_2,
                  engine_light_3}) {
        SCOPED_TRACE("light, icon " + std::to_string(n));
        const ElementRow& row = element_table[n];
        const art::Rgb unlit = background.image.at(row.at.x + 18, row.at.y + 18);
        EXPECT_TRUE(greenish(unlit)) << "the unlit green light is painted under the icon";
        EXPECT_LT(unlit.g, 120) << "and is not lit";
        // The lit image is the lens alone: wherever it lets the background
        // through, the background shows the panel paint or the light's
        // bezel (dimmed with it at night), and no part of the painted lens
        // peeks out round the lit one. The bezel shows: the lit image
        // leaves the edge of its square see-through.
        const art::Image& lit = bitmap(static_cast<u32>(row.bitmap) + 3).image;
        // Counts see-through pixels within 16 of the centre, measured from pixel centres. The
        // corners of the square lie outside that circle, at about 24.7 for pixel 0,0, so they
        // cannot make up the count; it has to come from the ring round the lens.
        int bezel_shown = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 36; ++x) {
                if (!is_black(lit.at(x, y))) continue;
                const art::Rgb under = background.image.at(row.at.x + x, row.at.y + y);
                EXPECT_FALSE(greenish(under)) << "painted lens at " << x << "," << y;
                if (std::hypot(x + 0.5 - 18, y + 0.5 - 18) < 16) ++bezel_shown;
            }
        EXPECT_GT(bezel_shown, 100) << "the bezel is the background's";
    }
}

TEST_F(AntiIceArt, LeverIsUpWhenOffAndDownWhenOn) {
    // The mean row of the lever's pixels: above the middle for image 0 (OFF),
    // below it for image 1 (ON); the nut at the middle in both.
    auto mean_row = [](const art::Image& image) {
        // An image without a single visible pixel gives 0 / 0, a NaN that fails both comparisons
        // below, so an empty lever cannot pass.
        double sum = 0, count = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (!is_black(image.at(x, y))) sum += y, ++count;
        return sum / count;
    };
    const art::Image& off = bitmap(0x2000).image;
    const art::Image& on = bitmap(0x2003).image;
    // The margin of 2 rows asks for a mean above row 15.5 when off and below row 19.5 when on, so
    // a lever drawn centred fails both.
    EXPECT_LT(mean_row(off), 17.5 - 2);
    EXPECT_GT(mean_row(on), 17.5 + 2);
    EXPECT_FALSE(is_black(off.at(7, 17)));
    EXPECT_FALSE(is_black(on.at(7, 17)));
}

// Described as solid black and drawn with the transparency bit, the marker
// would never show: it is an amber marker on exact black.
TEST_F(AntiIceArt, MarkerIsAVisibleAmberMarker) {
    const art::Image& marker = bitmap(0x5003).image;
    int amber = 0;
    for (const art::Rgb& p : marker.pixels)
        if (!is_black(p)) {
            EXPECT_TRUE(p.r >= p.g && p.g >= p.b) << "amber";
            // Adds 1 for each pixel with red above 80. At least 973 of the 1296 pixels must
            // qualify, three quarters being 972.
            amber += p.r > 80;
        }
    EXPECT_GT(amber, 36 * 36 * 3 / 4) << "the marker fills its image";
    EXPECT_GT(marker.at(18, 18).r, 60);
}

TEST_F(AntiIceArt, ExactBlackOnlyBelowThePitotSectionUnderTheMarkers) {
    // The black of the background is one rectangle, the corner below the
    // pitot section: it holds the three markers, and no switch, light or
    // mouse area reaches into it.
    const art::Image& face = bitmap(0x1000).image;
    // The box starts inside out, so the first black pixel sets all four sides; with no black at
    // all, right stays -1 and the check after the loop stops the test.
    int left = face.width, top = face.height, right = -1, bottom = -1;
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x)
            if (is_black(face.at(x, y))) {
                left = std::min(left, x), top = std::min(top, y);
                right = std::max(right, x), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no black at all";
    EXPECT_EQ(right, face.width - 1);
    EXPECT_EQ(bottom, face.height - 1);
    // The box encloses every black pixel, and this loop demands that everything inside it is
    // black. Together they prove that the black is one filled rectangle.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) ASSERT_TRUE(is_black(face.at(x, y))) << x << "," << y;
    // right and bottom are the last black pixels, not one past them, so a size w ends at x + w -
    // 1. Marker 3 covers x 439 to 474 and y 232 to 267.
    auto overlaps = [&](int x, int y, int w, int h) {
        return x <= right && x + w - 1 >= left && y <= bottom && y + h - 1 >= top;
    };
    auto holds = [&](int x, int y, int w, int h) {
        return x >= left && x + w - 1 <= right && y >= top && y + h - 1 <= bottom;
    };
    for (int n = 1; n <= icon_count; ++n) {
        SCOPED_TRACE("icon " + std::to_string(n));
        const ElementRow& row = element_table[n];
        const int w = row.bitmap == 0x2000 ? 15 : 36, h = row.bitmap == 0x2000 ? 35 : 36;
        if (row.bitmap == 0x5003)
            EXPECT_TRUE(holds(row.at.x, row.at.y, w, h));
        else
            EXPECT_FALSE(overlaps(row.at.x, row.at.y, w, h));
    }
    // The click areas are wider than the levers, so they are checked on their own. Engine 3's
    // reaches furthest right in the lower part, to 182 + 49 - 1 = 230.
    for (const SwitchRow& s : switches)
        EXPECT_FALSE(overlaps(s.box.x, s.box.y, s.box.width, s.box.height)) << s.name;
}

#if !defined(_WIN32)
// In the bench's picture: an OFF switch shows its painted unlit light, an ON
// switch its lit light; a marker shows amber only while its engine is low.
TEST(AntiIcePicture, LightsAndMarkersAsThePilotSeesThem) {
    Bench bench{{"zanth_ice"}};
    Host& host = bench.host;
    Module& m = bench[0];
    host.set(0x94, 20000);
    // Only engine 2 is below 6000, so the middle marker alone should be drawn.
    host.set(0xB7, 100);
    host.set(0xDA, 20000);
    host.start();
    host.click(m, 334, 65);   // pitot heat A
    host.click(m, 120, 250);  // engine 2
    host.frame();
    const art::Image picture = bench::render(host, m).image;
    // Each centre is the icon's position plus 18, half a light: 267, 22 gives 285, 40. The two lit
    // ones belong to the two switches clicked above.
    struct Light {
        Point centre;
        bool lit;
    } lights[] = {{{285, 40}, true},  {{457, 39}, false}, {{39, 82}, false}, {{208, 83}, false},
                  {{38, 252}, false}, {{129, 211}, true}, {{208, 251}, false}};
    for (const Light& l : lights) {
        SCOPED_TRACE(std::to_string(l.centre.x) + "," + std::to_string(l.centre.y));
        const art::Rgb p = picture.at(l.centre.x, l.centre.y);
        EXPECT_TRUE(greenish(p));
        // Both states are green, since the unlit light is painted on the background; brightness
        // tells them apart, with 160 as the dividing line.
        EXPECT_EQ(p.g > 160, l.lit);
    }
    const Point marker_centres[] = {{287, 250}, {373, 250}, {457, 250}};
    for (int engine = 0; engine < 3; ++engine) {
        const art::Rgb p = picture.at(marker_centres[engine].x, marker_centres[engine].y);
        // With its marker hidden, the spot shows the background's exact black, which is
        // transparent, so the picture must hold what lies behind the gauge.
        EXPECT_EQ(p == bench::behind_the_gauge, engine != 1) << "engine " << engine + 1;
        if (engine == 1) {
            EXPECT_GT(p.r, p.b + 40) << "amber";
        }
    }
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}
#endif

// ---- What every gauge shares ------------------------------------------------------

TEST(AntiIceContracts, GaugeHeader) {
    Bench bench{{"zanth_ice"}};
    // These repeat the name and size given to make_gauge_header and the flags given to
    // background_image, so a change there has to be made here as well.
    expect_gauge_header(bench[0], {.name = "zanth_ice", .size_value = 300, .background_flags = 0x1});
}

TEST(AntiIceContracts, MouseList) {
    // The boxes stand in mouse list order, without the parent record or the two end records that
    // surround them in the panel.
    expect_mouse_list("zanth_ice", 0,
                      {{.box = {314, 40, 40, 51}},
                       {.box = {390, 40, 40, 51}},
                       {.box = {47, 15, 43, 50}},
                       {.box = {156, 15, 43, 50}},
                       {.box = {11, 271, 49, 50}},
                       {.box = {100, 229, 49, 50}},
                       {.box = {182, 271, 49, 50}}});
}

// The panel has no lit artwork: nothing changes with "Light".
TEST(AntiIceContracts, Lighting) {
    expect_lighting({.module = "zanth_ice", .rule = LightRule::reader, .normal_set = {}, .lit_set = {}});
}

}  // namespace
