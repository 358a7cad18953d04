// The marker and yaw-damper lights, driven through the bench as the
// simulator drives them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "contracts.h"
#include "support.h"
#if !defined(_WIN32)
#include "render/render.h"  // the renderer draws natively only
#endif

namespace {

using namespace test;

// Used as an input for A and B, and as the direction in which nextafter steps up from 254.0.
constexpr double inf = std::numeric_limits<double>::infinity();
// Not a number fails every ordered or equal comparison, so the table below expects the pair dark
// whichever of A and B holds it.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Tokens and events are written out as literals instead of reusing the gauge's names, so a changed
// constant there fails here.
constexpr u32 token_marker = 0x162;
constexpr u32 token_a = 0x3D;
constexpr u32 token_b = 0x72;
constexpr u32 event_above_254 = 0x10215;
constexpr u32 event_otherwise = 0x10216;

using Events = std::vector<bench::KeyEvent>;
// Every event an update sends comes from the module itself.
Events events(std::initializer_list<bench::KeyEvent> list) {
    // The elements of an initializer_list are const, so they are copied before the module name is
    // filled in; callers give just the event and its value.
    Events all(list);
    for (bench::KeyEvent& e : all) e.module = "zanth_omi";
    return all;
}

// Drawing order: the background, the marker lamps, the yaw-damper-off lights.
enum : std::size_t { background, marker_lamps, yaw_damper_off, element_count };

// Each test gets its own bench with this one gauge, started but with no frame run, so the first
// update is the test's own.
struct Lights : ::testing::Test {
    Bench bench{{"zanth_omi"}};
    // A reference into bench, as is host below: members are initialised in declaration order, so
    // bench must stay declared first.
    Module& m = bench[0];
    Host& host = bench.host;

    void SetUp() override { host.start(); }
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    void TearDown() override { EXPECT_TRUE(host.problems().empty()) << host.problems().front(); }

    // The index follows the drawing-order enum above.
    ElementHeader* at(std::size_t i) { return elements_of(m).at(i); }
    // The pair has a single image, so whether it is lit can be read from the hidden bit alone.
    bool lights_shown() { return !is_hidden(*at(yaw_damper_off)); }
    // The events of one update, with A and B as given.
    std::vector<bench::KeyEvent> update_with(double a, double b) {
        host.set(token_a, a);
        host.set(token_b, b);
        // Key events pile up from frame to frame; without this the result would also hold those of
        // earlier calls in the same test.
        host.clear_key_events();
        host.frame();
        return host.key_events();
    }
};

// ---- Records ----------------------------------------------------------------

TEST_F(Lights, RecordsAreTheElementTable) {
    const std::vector<ElementHeader*> elements = elements_of(m);
    // Stops the test here if the count is wrong, because the lines below index the list.
    ASSERT_EQ(elements.size(), std::size_t{element_count});
    ASSERT_NE(elements[background]->children, nullptr);
    EXPECT_EQ(elements[background]->children[0], elements[marker_lamps]);
    EXPECT_EQ(elements[background]->children[1], elements[yaw_damper_off]);
    // The child list ends with a null pointer, so this also proves that there are no more than two
    // children.
    EXPECT_EQ(elements[background]->children[2], nullptr);
    EXPECT_EQ(elements[background]->failures, nullptr);

    // F: key 1, action 3, then the terminator; the gauge's only list.
    const FailureRecord* f = elements[marker_lamps]->failures;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f[0].key, 1u);
    EXPECT_EQ(f[0].action, 3u);
    EXPECT_EQ(f[0].spare, 0u);
    EXPECT_EQ(f[1].key, 0u);
    EXPECT_EQ(f[1].action, 0u);

    // Token 0 in the second row: the pair reads no value of its own and is switched by the update
    // through its hidden bit.
    struct Row {
        s32 bitmap;
        u32 images;
        Point at;
        u32 token;
    } rows[] = {{0x3000, 4, {4, 9}, 0x162}, {0x4000, 1, {40, 52}, 0}};
    // Relies on the two icons being neighbours in the enum: marker_lamps + 1 is yaw_damper_off.
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Treats the header's address as that of the whole Icon, which holds only while the header
        // is the record's first member.
        const auto* icon = reinterpret_cast<const Icon*>(elements[marker_lamps + i]);
        EXPECT_EQ(icon->header.type, ElementType::icon);
        EXPECT_EQ(icon->header.bitmap_id, rows[i].bitmap);
        EXPECT_EQ(icon->image_count, rows[i].images);
        EXPECT_EQ(icon->header.position.x, rows[i].at.x);
        EXPECT_EQ(icon->header.position.y, rows[i].at.y);
        // The hidden bit lives in the same field and changes with the update, so it is masked out
        // before the fixed flags are compared.
        EXPECT_EQ(icon->header.image_flags & ~hidden_bit, 0x7u);
        EXPECT_EQ(icon->header.owner, m.gauge);
        // Compares addresses, not contents: both icons must point at the same list, and an equal
        // copy would fail.
        EXPECT_EQ(icon->header.failures, f);
        EXPECT_EQ(icon->header.children, nullptr);
        EXPECT_EQ(icon->source.token, rows[i].token);
        EXPECT_EQ(icon->callback, nullptr);
    }
}

TEST_F(Lights, BitmapsAreTheOnesTheRecordsName) {
    // The four lamp images lie 3 apart, so image 3 is 0x3000 + 9 = 0x3009.
    const std::vector<ExpectedBitmap> expected = {
        {0x1000, 75, 136, 8}, {0x3000, 27, 93, 8}, {0x3003, 27, 93, 8},
        {0x3006, 27, 93, 8},  {0x3009, 27, 93, 8}, {0x4000, 33, 69, 8},
    };
    std::vector<ExpectedBitmap> listed = listed_bitmaps("zanth_omi");
    // The vectors are compared element by element, so the listing is put in id order first and the
    // module may list its bitmaps in any order.
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    EXPECT_EQ(listed, expected);
}

// ---- Update --------------------------------------------------------------------

TEST_F(Lights, YawDamperOffLightsAndTheEventFromAAndB) {
    // The two limits differ in kind: 250.0 itself lights the pair, while 254.0 itself still sends
    // the second event. The nextafter rows step to the neighbouring double, so a tolerance in
    // either comparison would fail. B must equal zero exactly: -0.0 counts as zero and 1e-300 does
    // not.
    struct Case {
        double a, b;
        bool lights;
        u32 event;
    } cases[] = {
        {249.9, 0.0, false, event_otherwise},
        {250.0, 0.0, true, event_otherwise},
        {std::nextafter(250.0, 0.0), 0.0, false, event_otherwise},
        {254.0, 0.0, true, event_otherwise},
        {254.1, 0.0, true, event_above_254},
        {std::nextafter(254.0, inf), 0.0, true, event_above_254},
        {300.0, 1.0, false, event_above_254},
        {300.0, -0.0, true, event_above_254},
        {300.0, 1e-300, false, event_above_254},
        {300.0, -1.0, false, event_above_254},
        {300.0, nan, false, event_above_254},
        {300.0, inf, false, event_above_254},
        {nan, 0.0, false, event_otherwise},
        {-nan, 0.0, false, event_otherwise},
        {inf, 0.0, true, event_above_254},
        {-inf, 0.0, false, event_otherwise},
        {1e300, 0.0, true, event_above_254},
        {-1e300, 0.0, false, event_otherwise},
        {0.0, 0.0, false, event_otherwise},
        {-0.0, -0.0, false, event_otherwise},
    };
    // The cases run in sequence on one bench, so the pair must also go dark and light again as the
    // rows change.
    for (const Case& c : cases) {
        SCOPED_TRACE("A " + std::to_string(c.a) + ", B " + std::to_string(c.b));
        // Comparing the whole list checks the count as well as the event: a missing or second
        // event fails.
        EXPECT_EQ(update_with(c.a, c.b), events({{c.event, 0}})) << "exactly one event";
        EXPECT_EQ(lights_shown(), c.lights);
    }
}

TEST_F(Lights, OneEventInEveryUpdateWhetherOrNotAnythingChanged) {
    host.set(token_a, 300);
    // A is set once and then left alone, so an update that sent its event only on a change would
    // give one event here, not three.
    host.frames(3);
    EXPECT_EQ(host.key_events(), (std::vector<bench::KeyEvent>(3, {event_above_254, 0, "zanth_omi"})));
}

TEST_F(Lights, MarkerLampsShowTheSimulatorsMarker) {
    // Ending on 0.0 checks that the column goes back to its unlit image after a lamp has been lit.
    for (double marker : {1.0, 2.0, 3.0, 0.0}) {
        SCOPED_TRACE(marker);
        host.set(token_marker, marker);
        host.frame();
        EXPECT_EQ(host.state(at(marker_lamps))->value, marker) << "the image index, unchanged";
        // Marker 0 is shown by image 0, not by hiding the column.
        EXPECT_FALSE(is_hidden(*at(marker_lamps)));
    }
}

TEST(LightsStart, EverythingIsVisibleUntilTheFirstUpdate) {
    Bench bench{{"zanth_omi"}};
    bench.host.start();
    // The hidden bit is set by the update, not by install or initialize, so after start alone the
    // pair is still visible.
    for (ElementHeader* e : elements_of(bench[0])) EXPECT_FALSE(is_hidden(*e));
    bench.host.frame();
    EXPECT_TRUE(is_hidden(*elements_of(bench[0]).at(yaw_damper_off))) << "A at 0 hides the lights";
}

// ---- Routines ------------------------------------------------------------------

TEST(LightsRoutines, MakeExactlyTheirHostCallsInOrder) {
    // The host is not started here: the test calls each routine by hand so that the calls of each
    // can be recorded separately.
    Bench bench{{"zanth_omi"}};
    Module& m = bench[0];
    Host& host = bench.host;
    ElementHeader* root = m.root();
    // The header holds the address of the root pointer, not of the root element, hence the extra
    // dereference.
    EXPECT_EQ(root, *reinterpret_cast<ElementHeader**>(m.gauge->root));

    // Install: the element list, then A and B; no mouse list.
    const std::vector<ServiceCall> install = calls_of(m, [&] { host.install(m); });
    ASSERT_EQ(install.size(), 3u);
    EXPECT_EQ(install[0], install_elements(root, m.resource_handle));
    ASSERT_EQ(install[1].slot, service::bind_module_var);
    ASSERT_EQ(install[2].slot, service::bind_module_var);
    // The bound records are kept by address, so the update below must refresh these same two
    // records and not merely ones with equal tokens.
    const auto* a = reinterpret_cast<const ModuleVar*>(install[1].args.at(0));
    const auto* b = reinterpret_cast<const ModuleVar*>(install[2].args.at(0));
    EXPECT_EQ(a->token, token_a);
    EXPECT_EQ(b->token, token_b);
    EXPECT_EQ(host.mouse(m), nullptr);

    EXPECT_EQ(calls_of(m, [&] { host.initialize(m); }), std::vector<ServiceCall>{initialize_elements(root)});

    // Update: the element list, A, then B, then the one event.
    host.set(token_a, 254.5);
    const std::vector<ServiceCall> update_expected = {update_elements(root), refresh_module_var(a),
                                                      refresh_module_var(b), send_key_event(event_above_254, 0)};
    EXPECT_EQ(calls_of(m, [&] { host.update(m); }), update_expected);
    // A second update with nothing changed must make the same four calls.
    EXPECT_EQ(calls_of(m, [&] { host.update(m); }), update_expected);

    // The gauge supplies no query, generate or draw routine of its own, yet each must still make
    // its one element-list call.
    EXPECT_EQ(calls_of(m, [&] { host.query(m); }), std::vector<ServiceCall>{query_elements(root)});
    EXPECT_EQ(calls_of(m, [&] { host.generate(m, 5); }), std::vector<ServiceCall>{generate_elements(root, 5)});
    EXPECT_EQ(calls_of(m, [&] { host.draw(m); }), std::vector<ServiceCall>{draw_elements(root)});
    EXPECT_EQ(calls_of(m, [&] { host.kill(m); }), std::vector<ServiceCall>{kill_elements(root)});
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

// The update tests the values this update refreshed, not the last one's.
TEST_F(Lights, ReadsTheValuesOfItsOwnUpdate) {
    // Going 300, 100, 300 exposes an update that tests before it refreshes: at 100 it would still
    // see 300, keep the pair lit and send the first event.
    update_with(300, 0);
    ASSERT_TRUE(lights_shown());
    EXPECT_EQ(update_with(100, 0), events({{event_otherwise, 0}}));
    EXPECT_FALSE(lights_shown());
    EXPECT_EQ(update_with(300, 0), events({{event_above_254, 0}}));
    EXPECT_TRUE(lights_shown());
}

TEST_F(Lights, WorksAgainAfterKillAndInstall) {
    // Install binds A and B again and must come before initialize, the order a first start needs
    // too.
    host.kill(m);
    host.install(m);
    host.initialize(m);
    EXPECT_EQ(update_with(260, 0), events({{event_above_254, 0}}));
    EXPECT_TRUE(lights_shown());
}

// ---- The shipped module and its artwork -------------------------------------

TEST(LightsBinary, ShippedModule) { check_shipped_module("zanth_omi"); }

bool is_black(const art::Rgb& p) { return p == art::exact_black; }
// The strongest channel, so a dark but saturated colour still counts as dark.
int brightness(const art::Rgb& p) { return std::max({p.r, p.g, p.b}); }

// The column's lamps, top to bottom, in the column's image: each in its
// third of the 93 rows.
const Point lamp_centres[] = {{13, 15}, {13, 46}, {13, 77}};
// In the order of lamp_centres, so a Lamp also serves as the index of its centre.
enum Lamp { white_lamp, amber_lamp, blue_lamp };

// The channel gaps keep the colours apart: pure white (255, 255, 255) passes the white test, but
// fails amber because 255 + 60 is not below 255, and fails blue for the same reason against red.
bool lit_as(Lamp lamp, const art::Rgb& p) {
    switch (lamp) {
    case white_lamp: return std::min({p.r, p.g, p.b}) > 200;
    case amber_lamp: return p.r > 200 && p.r >= p.g && p.g > 120 && p.b + 60 < p.g;
    case blue_lamp: return p.b > 200 && p.b > p.r + 60;
    }
    // Every enumerator returns above, so this is reached only by a value outside the enum.
    return false;
}

TEST(LightsArtwork, EachMarkerImageLightsOnlyItsLamp) {
    // The bitmaps are read straight from the module, so the host need not be started.
    Bench bench{{"zanth_omi"}};
    // Image k for marker k: 0 none, 1 blue, 2 amber, 3 white.
    const int lit_lamp[] = {-1, blue_lamp, amber_lamp, white_lamp};
    for (u32 k = 0; k < 4; ++k) {
        SCOPED_TRACE("image " + std::to_string(k));
        const art::DecodedBitmap* column = bench[0].bitmap(0x3000 + 3 * k);
        ASSERT_NE(column, nullptr);
        EXPECT_TRUE(is_black(column->image.at(0, 0))) << "transparent round the lamps";
        for (int lamp = 0; lamp < 3; ++lamp) {
            const art::Rgb p = column->image.at(lamp_centres[lamp].x, lamp_centres[lamp].y);
            // An unlit cap must not be exact black either, or it would turn transparent and leave
            // a hole in the column.
            EXPECT_FALSE(is_black(p)) << "lamp " << lamp;
            // Compares two truth values, so it fails both when the due lamp is dark and when
            // another one is lit.
            EXPECT_EQ(lit_as(Lamp(lamp), p), lamp == lit_lamp[k]) << "lamp " << lamp;
            if (lamp != lit_lamp[k]) {
                EXPECT_LT(brightness(p), 120) << "unlit lamp " << lamp;
            }
        }
    }
}

TEST(LightsArtwork, AnnunciatorsLitRedOverTheDarkWindow) {
    Bench bench{{"zanth_omi"}};
    const art::DecodedBitmap* lit = bench[0].bitmap(0x4000);
    const art::DecodedBitmap* housing = bench[0].bitmap(0x1000);
    ASSERT_NE(lit, nullptr);
    ASSERT_NE(housing, nullptr);
    // Red lettering in both halves, upper and lower.
    for (int half = 0; half < 2; ++half) {
        SCOPED_TRACE(half == 0 ? "upper" : "lower");
        int red = 0, other = 0;
        // Covers rows 0 to 33 for the upper half and 35 to 68 for the lower; row 34 is the gap
        // between the segments.
        for (int y = half * 35; y < half * 35 + 34; ++y)
            for (int x = 0; x < 33; ++x) {
                const art::Rgb p = lit->image.at(x, y);
                if (is_black(p)) continue;
                if (p.r > 200 && p.g < 120 && p.b < 120) ++red;
                // Counts pixels where green or blue exceeds red. Dim red pixels at the edges of
                // letters fall in neither count.
                if (p.r < p.g || p.r < p.b) ++other;
            }
        EXPECT_GT(red, 40) << "red lettering";
        EXPECT_EQ(other, 0) << "red, nothing else";
    }
    // The window under it is dark, and no exact black anywhere on the housing:
    // it is drawn opaque, whatever its flags.
    for (int y = 52; y < 52 + 69; ++y)
        for (int x = 40; x < 40 + 33; ++x) EXPECT_LT(brightness(housing->image.at(x, y)), 90) << x << "," << y;
    // ASSERT ends the test at the first black pixel instead of reporting each one.
    for (const art::Rgb& p : housing->image.pixels) ASSERT_FALSE(is_black(p));
}

#if !defined(_WIN32)
// In the bench's picture: marker 2 lights only the amber lamp; A at 260 and
// B at 0 light the pair in red.
TEST(LightsPicture, OnlyTheReportedLampAndThePairWhenDue) {
    struct Case {
        double marker;
        int lit;  // the lamp, top to bottom, or -1
    } cases[] = {{0, -1}, {1, blue_lamp}, {2, amber_lamp}, {3, white_lamp}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        // A new bench for each marker, so no lamp can stay lit from the case before.
        Bench bench{{"zanth_omi"}};
        Host& host = bench.host;
        host.set(token_marker, c.marker);
        host.set(token_a, 260);
        host.set(token_b, 0);
        host.start();
        host.frame();
        const art::Image picture = bench::render(host, bench[0]).image;
        // Lamp centres are relative to the column, so its position (4, 9) is added: the amber lamp
        // at (13, 46) is sampled at (17, 55) in the picture.
        for (int lamp = 0; lamp < 3; ++lamp)
            EXPECT_EQ(lit_as(Lamp(lamp), picture.at(4 + lamp_centres[lamp].x, 9 + lamp_centres[lamp].y)),
                      lamp == c.lit)
                << "lamp " << lamp;
        // Each comparison adds 0 or 1, giving the number of strongly red pixels in the pair's box;
        // green and blue are not looked at here.
        int red = 0;
        for (int y = 52; y < 52 + 69; ++y)
            for (int x = 40; x < 40 + 33; ++x) red += picture.at(x, y).r > 200;
        EXPECT_GT(red, 80) << "the pair is lit";
        // This test has no fixture, so it must check for host problems itself.
        EXPECT_TRUE(host.problems().empty()) << host.problems().front();
    }
}
#endif

// ---- What every gauge shares ------------------------------------------------------

TEST(LightsContracts, GaugeHeader) {
    Bench bench{{"zanth_omi"}};
    expect_gauge_header(bench[0], {.name = "zanth_omi", .size_value = 53, .background_flags = 0x1});
}

// No lit artwork: nothing changes with "Light".
TEST(LightsContracts, Lighting) {
    // Both sets are empty because no element is shown or hidden by the lighting state.
    expect_lighting({.module = "zanth_omi",
                     .rule = LightRule::reader,
                     .normal_set = {},
                     .lit_set = {},
                     .setup = [](Host& host) {
                         // A above both limits and marker 2 give the check a gauge with a lamp
                         // lit, not one at rest.
                         host.set(0x3D, 300);
                         host.set(0x162, 2);
                     }});
}

}  // namespace
