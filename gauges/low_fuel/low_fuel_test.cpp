// The low-fuel and master caution annunciator, driven through the bench as
// the simulator drives it. Elements are named by their place in drawing
// order (0 the background).
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "contracts.h"
#include "support.h"

#if !defined(_WIN32)
#include "render/render.h"  // the renderer draws natively only
#endif

namespace {

using namespace test;

constexpr double inf = std::numeric_limits<double>::infinity();
// NaN makes every ordered comparison and every equality false, so the NaN rows below expect a dark
// light. A condition rewritten as the negation of its opposite would light it instead.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Drawing order.
enum : std::size_t {
    // These values index the vector from elements_of and the rows of the record table, so their
    // order must follow the drawing order exactly.
    background,
    low_fuel_light,
    master_caution_light,
    height_light,
    acknowledge_cap,
    altitude_alert_light,
    element_count,
};

// The tokens, as the annunciator's description names them.
constexpr u32 tank1 = 0x130, tank3 = 0x12F, tank2 = 0x131;
constexpr u32 height_condition = 0x67, altitude_msl = 0x49, ground_elevation = 0x02;
constexpr u32 gear_lever = 0x14B, caution_3c = 0x3C, caution_43 = 0x43, caution_44 = 0x44, caution_72 = 0x72;
constexpr u32 condition_149 = 0x149, altitude = 0x4A;

constexpr u32 click_event = 0x10000;
constexpr int cap_x = 260, cap_y = 150;  // inside the acknowledge cap's area

// A quiet aircraft: tanks full, on the ground, nothing to warn of, far from
// the alert setting.
void set_quiet(Host& host) {
    // Together the tanks hold 15000, far over the 1038 limit, so LOW FUEL stays dark until a test
    // lowers them.
    for (u32 tank : {tank1, tank2, tank3}) host.set(tank, 5000.0);
    // Zero is not neutral for all of these. It meets the 0x67 condition of the HEIGHT light and
    // the lever and 0x149 conditions of the altitude alert, so those two lights are kept dark by
    // height 0 and altitude 0 alone. A test then needs to move just one value to light them.
    for (u32 token : {height_condition, altitude_msl, ground_elevation, gear_lever, caution_3c, caution_43,
                      caution_44, caution_72, condition_149})
        host.set(token, 0.0);
    // This is 11000 below the initial setting of 11000, well outside the band from 300 to 700.
    host.set(altitude, 0.0);
}

// Gives each test an installed annunciator that has already had one update with quiet inputs, so
// all five lights start hidden. The bench must stay the first member, because m and host are
// references into it and members are initialised in declaration order.
struct Annunciator : ::testing::Test {
    Bench bench{{"zanth_low_fuel"}, {}, without_aircraft};
    Module& m = bench[0];
    Host& host = bench.host;

    // The inputs are set before the start so that the first update already sees a quiet aircraft.
    void SetUp() override {
        set_quiet(host);
        host.start();
        host.frame();
    }
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    void TearDown() override { EXPECT_TRUE(host.problems().empty()) << host.problems().front(); }

    ElementHeader* at(std::size_t i) { return elements_of(m).at(i); }
    // Reads the hidden bit in the element's record rather than any pixels, so it reports the state
    // left by the last update.
    bool shown(std::size_t i) { return !is_hidden(*at(i)); }
    // Looks the variable up afresh on each call and returns a reference into its storage, so tests
    // can both read and write the setting. It must not be called between kill and install, when
    // the lookup gives null.
    u32& alert_setting() { return *static_cast<u32*>(host.named("Alt.Alert")->storage); }
    // The click toggles the acknowledge state at once, but the two lights follow at the next
    // update, so callers need a frame before they check them.
    bench::ClickResult acknowledge() { return host.click(m, cap_x, cap_y); }
    // Height above the ground, in the unit of 0x49: ground elevation 0.
    void set_height(double metres) {
        host.set(altitude_msl, metres);
        host.set(ground_elevation, 0.0);
    }
    // Both states come back as one pair so that a single comparison also catches the cap and the
    // HEIGHT light being shown together, which matches none of the three constants below.
    std::pair<bool, bool> height_and_cap() { return {shown(height_light), shown(acknowledge_cap)}; }
};

constexpr std::pair<bool, bool> height_shown{true, false}, cap_shown{false, true}, neither{false, false};

// ---- Records ---------------------------------------------------------------------

TEST_F(Annunciator, RecordsAreTheElementTable) {
    // One row for each element in drawing order, so row i describes element i.
    struct Row {
        ElementType type;
        s32 bitmap;
        int x, y;
        u32 flags;
    } rows[] = {
        {ElementType::static_image, 0x1000, 0, 0, 0x1},
        {ElementType::icon, 0x1100, 11, 31, 0x7},
        {ElementType::icon, 0x1200, 223, 9, 0x7},
        {ElementType::icon, 0x1300, 238, 127, 0x7},
        {ElementType::icon, 0x1400, 236, 125, 0x2},
        {ElementType::icon, 0x1500, 129, 139, 0x7},
    };
    const std::vector<ElementHeader*> elements = elements_of(m);
    // Stops the test on a wrong count, since the loop below would otherwise read past the end of
    // rows.
    ASSERT_EQ(elements.size(), std::size(rows));

    // L: key 1, action 0, then the terminator; every light shares it.
    const FailureRecord* l = elements[low_fuel_light]->failures;
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l[0].key, 1u);
    EXPECT_EQ(l[0].action, 0u);
    EXPECT_EQ(l[0].spare, 0u);
    EXPECT_EQ(l[1].key, 0u);
    EXPECT_EQ(l[1].action, 0u);

    for (std::size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(i);
        const Row& r = rows[i];
        ElementHeader* e = elements[i];
        EXPECT_EQ(e->type, r.type);
        EXPECT_EQ(e->bitmap_id, r.bitmap);
        EXPECT_EQ(e->position.x, r.x);
        EXPECT_EQ(e->position.y, r.y);
        EXPECT_EQ(e->pivot.x | e->pivot.y, 0);
        // The hidden bit is masked out because SetUp has already run an update, which hid the
        // lights. The remaining bits are the fixed ones.
        EXPECT_EQ(e->image_flags & ~hidden_bit, r.flags);
        EXPECT_EQ(e->owner, m.gauge);
        EXPECT_EQ(e->spare_flags | e->spare, 0u);
        if (i == background) {
            EXPECT_EQ(e->failures, nullptr);
            continue;
        }
        // Compares addresses, not contents: the lights must share one failure list, and equal
        // copies would fail here.
        EXPECT_EQ(e->failures, l);
        // The background is a static image and has left the loop by now, so the cast is applied
        // just to the rows listed as icons.
        auto* icon = reinterpret_cast<Icon*>(e);
        EXPECT_EQ(icon->image_count, 1u);
        EXPECT_EQ(icon->source.token, 0u);
        EXPECT_EQ(icon->callback, nullptr);
    }

    // The background carries four lights; the height light carries the cap.
    const std::vector<std::size_t> background_children = {low_fuel_light, master_caution_light, height_light,
                                                          altitude_alert_light};
    // The child lists end with a null pointer. Walking them depth first gives the drawing order:
    // the cap hangs under the HEIGHT light, so it comes fifth, before the altitude alert.
    ASSERT_NE(elements[background]->children, nullptr);
    for (std::size_t k = 0; k < background_children.size(); ++k)
        EXPECT_EQ(elements[background]->children[k], elements[background_children[k]]) << k;
    EXPECT_EQ(elements[background]->children[background_children.size()], nullptr);
    ASSERT_NE(elements[height_light]->children, nullptr);
    EXPECT_EQ(elements[height_light]->children[0], elements[acknowledge_cap]);
    EXPECT_EQ(elements[height_light]->children[1], nullptr);
    for (std::size_t i : {low_fuel_light, master_caution_light, acknowledge_cap, altitude_alert_light})
        EXPECT_EQ(elements[i]->children, nullptr) << i;
}

// ---- Low fuel ---------------------------------------------------------------------

TEST_F(Annunciator, LowFuelLightBelowATankSumOf1038) {
    // The light is on while the sum is strictly below 1038: 500 + 300 + 237 = 1037 lights it, and
    // one more unit makes 1038 and leaves it dark. In the rounding row, 1e16 - 1e16 + 1037.5 gives
    // 1037.5, which is lit. Adding 1037.5 to -1e16 first rounds to a multiple of 2, the total
    // becomes 1038, and the light would be dark.
    struct Case {
        double t1, t3, t2;
        bool shown;
    } cases[] = {
        {500, 300, 237, true},
        {500, 300, 238, false},
        {1037.9999999, 0, 0, true},
        {0, 0, 1038.0000001, false},
        {0, 0, 0, true},
        {-0.0, -0.0, -0.0, true},
        {5000, 5000, 5000, false},
        {-1e300, 0, 0, true},
        {1e300, 0, 0, false},
        {1e300, -1e300, 0, true},
        // The sum is taken tank 2, tank 3, then tank 1: in any other order
        // the 1037.5 is lost to rounding against 1e16.
        {1037.5, -1e16, 1e16, true},
        {-inf, 0, 0, true},
        {inf, 0, 0, false},
        {inf, -inf, 0, false},  // no quantity at all: a NaN sum
        {nan, 0, 0, false},
        {0, nan, 0, false},
        {0, 0, nan, false},
    };
    for (const Case& c : cases) {
        // std::to_string prints six decimals, so 1037.9999999 appears as 1038.000000 in a failure
        // message. Go by the table for the exact input.
        SCOPED_TRACE(std::to_string(c.t1) + " + " + std::to_string(c.t3) + " + " + std::to_string(c.t2));
        host.set(tank1, c.t1);
        host.set(tank3, c.t3);
        host.set(tank2, c.t2);
        host.frame();
        EXPECT_EQ(shown(low_fuel_light), c.shown);
        EXPECT_FALSE(shown(master_caution_light)) << "the other lights keep to their own rules";
    }
}

// ---- Master caution ---------------------------------------------------------------

TEST_F(Annunciator, MasterCautionConditions) {
    // The table pins four separate ways to light the plate: 0x43 equal to 1; 0x44 equal to 1; the
    // lever at 0 with 0x3C equal to 1; or 0x72 equal to 1 with the lever above 0 and 0x149 above
    // 13000. The matches with 1 are exact, so 0.9999999 and 2 both fail for 0x43. Minus zero
    // counts as lever 0.
    struct Case {
        const char* what;
        double lever, c3c, c43, c44, c72, c149;
        bool shown;
    } cases[] = {
        {"nothing", 0, 0, 0, 0, 0, 0, false},
        {"0x43", 0, 0, 1, 0, 0, 0, true},
        {"0x43 whatever else", 1, 1, 1, 0, 0, 13000, true},
        {"0x43 not quite 1", 0, 0, 0.9999999, 0, 0, 0, false},
        {"0x43 is 2", 0, 0, 2, 0, 0, 0, false},
        {"0x43 NaN", 0, 0, nan, 0, 0, 0, false},
        {"0x44", 1, 0, 0, 1, 0, 0, true},
        {"0x44 just above 1", 0, 0, 0, 1.0000001, 0, 0, false},
        {"lever up and 0x3C", 0, 1, 0, 0, 0, 0, true},
        {"lever -0 and 0x3C", -0.0, 1, 0, 0, 0, 0, true},
        {"lever down and 0x3C", 1, 1, 0, 0, 0, 0, false},
        {"lever half way and 0x3C", 0.5, 1, 0, 0, 0, 0, false},
        {"lever NaN and 0x3C", nan, 1, 0, 0, 0, 0, false},
        {"lever up, 0x3C not quite 1", 0, 0.9999999, 0, 0, 0, 0, false},
        {"0x72, lever down, 0x149 13001", 1, 0, 0, 0, 1, 13001, true},
        {"0x72, lever down, 0x149 13000", 1, 0, 0, 0, 1, 13000, false},
        {"0x72, lever down, 0x149 just above 13000", 1, 0, 0, 0, 1, 13000.000001, true},
        {"0x72, lever down, 0x149 inf", 1, 0, 0, 0, 1, inf, true},
        {"0x72, lever down, 0x149 NaN", 1, 0, 0, 0, 1, nan, false},
        {"0x72, lever just above 0", 1e-300, 0, 0, 0, 1, 13001, true},
        {"0x72, lever up", 0, 0, 0, 0, 1, 13001, false},
        {"0x72, lever below 0", -1, 0, 0, 0, 1, 13001, false},
        {"0x72, lever inf", inf, 0, 0, 0, 1, 1e300, true},
        {"0x72 not 1", 1, 0, 0, 0, 0.5, 13001, false},
        {"0x72 without 0x149", 1, 0, 0, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All six inputs are written for each case, so nothing carries over from the row before.
        host.set(gear_lever, c.lever);
        host.set(caution_3c, c.c3c);
        host.set(caution_43, c.c43);
        host.set(caution_44, c.c44);
        host.set(caution_72, c.c72);
        host.set(condition_149, c.c149);
        host.frame();
        EXPECT_EQ(shown(master_caution_light), c.shown);
        // The tanks still hold their quiet 5000 each, so a lit LOW FUEL here would mean that a
        // caution input had leaked into its rule.
        EXPECT_FALSE(shown(low_fuel_light));
    }
}

// ---- Height light and acknowledge --------------------------------------------------

TEST_F(Annunciator, HeightLightFrom122AboveTheGround) {
    // The light needs 0x67 equal to 0 and a height of at least 122, the limit included. Ground
    // elevation is counted in 256ths: 28 * 256 is 28, and 150 - 28 = 122 is lit. One more 256th
    // gives 121.99609375, which is dark.
    struct Case {
        double condition, msl, ground;  // height = msl - ground / 256
        bool shown;
    } cases[] = {
        {0, 150, 0, true},
        {0, 122, 0, true},
        {0, 121.99999, 0, false},
        {0, 150, 28 * 256.0, true},      // exactly 122 above the ground
        {0, 150, 28 * 256.0 + 1, false},  // a 256th short
        {0, 1e300, 0, true},
        {0, inf, 0, true},
        {0, 0, -inf, true},
        {0, inf, inf, false},  // NaN height
        {0, nan, 0, false},
        {0, 150, nan, false},
        {0, -1e300, 0, false},
        {-0.0, 150, 0, true},
        {1, 150, 0, false},
        {1e-300, 150, 0, false},
        {nan, 150, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.condition) + ", " + std::to_string(c.msl) + ", " + std::to_string(c.ground));
        host.set(height_condition, c.condition);
        host.set(altitude_msl, c.msl);
        host.set(ground_elevation, c.ground);
        host.frame();
        // Nothing has been clicked in this test, so the cap must stay hidden whatever the height.
        EXPECT_EQ(height_and_cap(), c.shown ? height_shown : neither);
    }
}

TEST_F(Annunciator, AcknowledgeShowsTheCapUntilTheNextClick) {
    set_height(150);
    host.frame();
    ASSERT_EQ(height_and_cap(), height_shown);

    // The steps run in sequence and build on each other, so they can't be reordered. A click flips
    // one state. While acknowledged, the cap shows even at height 0 or with 0x67 set; while not
    // acknowledged, the HEIGHT light follows its own conditions. That is why the second click
    // leaves neither shown until the conditions return.
    struct Step {
        const char* what;
        bool click;
        double height, condition;
        std::pair<bool, bool> after;
    } steps[] = {
        {"first click", true, 150, 0, cap_shown},
        {"cap stays below 122", false, 0, 0, cap_shown},
        {"cap stays with 0x67 set", false, 150, 1, cap_shown},
        {"second click, conditions gone", true, 0, 1, neither},
        {"conditions back", false, 150, 0, height_shown},
        {"third click", true, 150, 0, cap_shown},
        {"fourth click", true, 150, 0, height_shown},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The inputs change before the click, but no update has run yet, so the pair saved as
        // before is still the result of the previous step.
        set_height(s.height);
        host.set(height_condition, s.condition);
        if (s.click) {
            const std::pair<bool, bool> before = height_and_cap();
            host.clear_key_events();
            // Remembers how many host calls were already recorded, so that the comparison below
            // covers this click alone and proves that it makes exactly one call.
            const std::size_t from = m.calls.size();
            const bench::ClickResult r = acknowledge();
            EXPECT_TRUE(r.called_function);
            EXPECT_EQ(r.function_result, 0u);
            EXPECT_EQ(calls_since(m, from), std::vector<ServiceCall>{send_key_event(click_event, 0)});
            EXPECT_EQ(host.key_events(), (std::vector<bench::KeyEvent>{{click_event, 0, "zanth_low_fuel"}}));
            EXPECT_EQ(height_and_cap(), before) << "the lights change at the next update";
        }
        host.frame();
        EXPECT_EQ(height_and_cap(), s.after);
    }
}

// The click sends its event before it toggles: an update run while the
// event is being sent still shows the light as before the click.
TEST_F(Annunciator, AcknowledgeSendsItsEventBeforeToggling) {
    set_height(150);
    host.frame();
    std::vector<std::pair<bool, bool>> seen_during_event;
    // The handler runs an update in the middle of the click and records what it shows. The first
    // click must still see the HEIGHT light and the second the cap left by the first. Toggling
    // before sending would give the two in the opposite order.
    host.answer(click_event, [&](Host& h, u32) {
        h.update(m);
        seen_during_event.push_back(height_and_cap());
    });
    // No frame is needed between the clicks, since the handler itself runs the updates.
    acknowledge();
    acknowledge();
    EXPECT_EQ(seen_during_event, (std::vector<std::pair<bool, bool>>{height_shown, cap_shown}));
}

TEST_F(Annunciator, AcknowledgeAreaEdges) {
    // The area starts at 236, 125 and is 58 wide and high, so the last pixel taken is 293, 182,
    // while 294 and 183 are outside. The last two points are the corners of the LOW FUEL and
    // MASTER CAUTION lights, which take no click.
    struct Case {
        int x, y;
        bool taken;
    } cases[] = {
        {236, 125, true}, {293, 182, true}, {235, 150, false}, {294, 150, false},
        {260, 124, false}, {260, 183, false}, {11, 31, false}, {223, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        host.clear_key_events();
        const bench::ClickResult r = host.click(m, c.x, c.y);
        EXPECT_EQ(r.record >= 0, c.taken);
        EXPECT_EQ(host.key_events().size(), c.taken ? 1u : 0u);
        // A second click undoes the toggle, so each case starts unacknowledged and the final check
        // can expect both lights hidden at height 0.
        if (c.taken) acknowledge();  // back to unacknowledged
    }
    host.frame();
    EXPECT_EQ(height_and_cap(), neither);
}

// ---- Altitude alert -----------------------------------------------------------------

TEST_F(Annunciator, AltitudeAlertBetween300And700FromTheSetting) {
    // The altitudes in the table are chosen around this setting, so the test stops if it starts
    // elsewhere.
    ASSERT_EQ(alert_setting(), 11000u);
    // The distance from the setting must be strictly between 300 and 700, on either side, with the
    // lever and 0x149 both equal to 0. At 11500 the distance is 500 and the light is on; at 11300
    // and 11700 it is exactly 300 and 700, and the light is off.
    struct Case {
        double altitude, lever, c149;
        bool shown;
    } cases[] = {
        {11500, 0, 0, true},
        {10500, 0, 0, true},
        {11300, 0, 0, false},
        {10700, 0, 0, false},
        {11700, 0, 0, false},
        {10300, 0, 0, false},
        {11000, 0, 0, false},
        {11300.00001, 0, 0, true},
        {11699.99999, 0, 0, true},
        {10699.99999, 0, 0, true},
        {10300.00001, 0, 0, true},
        {1e300, 0, 0, false},
        {-1e300, 0, 0, false},
        {inf, 0, 0, false},
        {-inf, 0, 0, false},
        {nan, 0, 0, false},
        {11500, -0.0, -0.0, true},
        {11500, 1, 0, false},
        {10500, 1, 0, false},
        {11500, 0, 1, false},
        {11500, 0, -1, false},
        {11500, 0, 1e-300, false},
        {11500, nan, 0, false},
        {11500, 0, nan, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.altitude) + ", lever " + std::to_string(c.lever) + ", 0x149 " +
                     std::to_string(c.c149));
        host.set(altitude, c.altitude);
        host.set(gear_lever, c.lever);
        host.set(condition_149, c.c149);
        host.frame();
        EXPECT_EQ(shown(altitude_alert_light), c.shown);
    }
}

TEST_F(Annunciator, AlertBandFollowsTheSettingAtTheNextUpdate) {
    // With the setting at 11000, altitude 11750 is 750 away and dark; at 11100 it is 650 away and
    // lit. The largest word is 4294967295, so 4294966795 is 500 below it and lit. Read as signed
    // it would be -1, altitude -500 would be 499 away, and the last row would light.
    struct Case {
        u32 setting;
        double altitude;
        bool shown;
    } cases[] = {
        {11000, 11750, false}, {11100, 11750, true},   // the band moves up with the setting
        {11000, 10350, true},  {11100, 10350, false},  // and its lower half with it
        {100, 500, true},      {100, 0, false},        // 100 below: inside 300
        {99900, 99300, true},  {99900, 100500, true},
        {0, 400, true},        {0, -400, true},
        // Taken as unsigned: the largest word is far above any altitude.
        {0xFFFFFFFFu, 4294966795.0, true}, {0xFFFFFFFFu, -500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.setting) + ", " + std::to_string(c.altitude));
        host.set(altitude, c.altitude);
        // Writes straight into the published storage, as another holder of the variable's address
        // could, without telling the annunciator.
        alert_setting() = c.setting;
        EXPECT_EQ(alert_setting(), c.setting);
        host.frame();
        EXPECT_EQ(shown(altitude_alert_light), c.shown);
        EXPECT_EQ(alert_setting(), c.setting) << "the annunciator never writes the setting";
    }
}

// ---- "Alt.Alert" --------------------------------------------------------------------

TEST_F(Annunciator, OwnsAltAlertFromInstallToKillAndKeepsItsValue) {
    const bench::NamedVariable* named = host.named("Alt.Alert");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->type, 0x13u);
    EXPECT_EQ(named->owner, "zanth_low_fuel");
    // Kept to show later that a reinstall publishes the same address, so that the value can
    // outlast the registration.
    void* storage = named->storage;
    EXPECT_EQ(alert_setting(), 11000u) << "the setting starts at 11000";

    // Nothing the annunciator does writes the setting.
    host.set(altitude, 11500);
    acknowledge();
    host.frames(3);
    EXPECT_EQ(alert_setting(), 11000u);

    alert_setting() = 12300;
    host.kill(m);
    EXPECT_EQ(host.named("Alt.Alert"), nullptr);
    host.install(m);
    // Checked before initialize, which pins the publishing to install.
    ASSERT_NE(host.named("Alt.Alert"), nullptr) << "published again at install";
    EXPECT_EQ(host.named("Alt.Alert")->storage, storage);
    host.initialize(m);
    EXPECT_EQ(alert_setting(), 12300u) << "the value survives kill and install";
    // 12800 is 500 above the kept 12300 and lights the alert. Against the starting 11000 it would
    // be 1800 away and dark, so this also shows that the rule uses the kept value.
    host.set(altitude, 12800);
    host.frame();
    EXPECT_TRUE(shown(altitude_alert_light));
}

TEST_F(Annunciator, AcknowledgeStateSurvivesKillAndInstall) {
    set_height(150);
    // No frame runs between the click and the kill, so what must survive is the toggled state
    // itself, not a light already changed by an update. Had it been reset, the HEIGHT light would
    // show instead of the cap.
    acknowledge();
    host.kill(m);
    host.install(m);
    host.initialize(m);
    host.frame();
    EXPECT_EQ(height_and_cap(), cap_shown);
    acknowledge();
    host.frame();
    EXPECT_EQ(height_and_cap(), height_shown);
}

// ---- Routines -----------------------------------------------------------------------

TEST(AnnunciatorRoutines, MakeExactlyTheirHostCallsInOrder) {
    // The host is not started here, so that install, initialize and the other routines can be run
    // one at a time and their calls recorded separately.
    Bench bench{{"zanth_low_fuel"}};
    Module& m = bench[0];
    Host& host = bench.host;
    ElementHeader* root = m.root();
    EXPECT_EQ(root, *reinterpret_cast<ElementHeader**>(m.gauge->root));

    // Install: the element list, "Alt.Alert", the mouse list; nothing bound.
    const std::vector<ServiceCall> install = calls_of(m, [&] { host.install(m); });
    // The storage address is known only after install has run, so the expected list is built from
    // it afterwards.
    const bench::NamedVariable* named = host.named("Alt.Alert");
    ASSERT_NE(named, nullptr);
    const std::vector<ServiceCall> install_expected = {install_elements(root, m.resource_handle),
                                                       register_named(named->storage, "Alt.Alert"),
                                                       install_mouse(m), register_mouse(m)};
    EXPECT_EQ(install, install_expected);

    // Initialize: the element list, then the thirteen variables in order.
    const std::vector<ServiceCall> initialize = calls_of(m, [&] { host.initialize(m); });
    const u32 bind_order[] = {0x130, 0x12F, 0x131, 0x67, 0x49, 0x02, 0x14B, 0x3C, 0x43, 0x44, 0x72, 0x149, 0x4A};
    // One call for the element list and one for each of the thirteen variables. The test stops on
    // any other count, because the loop below indexes the calls.
    ASSERT_EQ(initialize.size(), 1 + std::size(bind_order));
    EXPECT_EQ(initialize[0], initialize_elements(root));
    // Maps each token to the variable record seen being bound, so that the update check can
    // require refreshes of those same records.
    std::map<u32, const ModuleVar*> var;
    for (std::size_t i = 0; i < std::size(bind_order); ++i) {
        SCOPED_TRACE(bind_order[i]);
        // The first argument may be read as a variable record only if this really is a bind call,
        // so a mismatch ends the test before the cast.
        ASSERT_EQ(initialize[1 + i].slot, service::bind_module_var);
        const auto* v = reinterpret_cast<const ModuleVar*>(initialize[1 + i].args.at(0));
        EXPECT_EQ(v->token, bind_order[i]);
        EXPECT_EQ(var.count(v->token), 0u) << "one variable per token";
        var[v->token] = v;
    }
    ASSERT_EQ(var.size(), std::size(bind_order));

    // Update: the element list first; the tanks for low fuel; nine variables
    // for master caution (0x149 before 0x72); the altitude for the alert.
    std::vector<ServiceCall> update_expected = {update_elements(root)};
    // All thirteen are refreshed even though each of them is still unset, so no rule may skip a
    // read because an earlier condition has already decided it. The order differs from the binding
    // order at 0x149 and 0x72.
    for (u32 token : {0x130u, 0x12Fu, 0x131u, 0x67u, 0x49u, 0x02u, 0x14Bu, 0x3Cu, 0x43u, 0x44u, 0x149u, 0x72u, 0x4Au})
        update_expected.push_back(refresh_module_var(var.at(token)));
    EXPECT_EQ(calls_of(m, [&] { host.update(m); }), update_expected);
    // A second update must repeat the same calls, so nothing is bound or looked up just once on
    // the first pass.
    EXPECT_EQ(calls_of(m, [&] { host.update(m); }), update_expected);

    EXPECT_EQ(calls_of(m, [&] { host.query(m); }), std::vector<ServiceCall>{query_elements(root)});
    EXPECT_EQ(calls_of(m, [&] { host.generate(m, 3); }), std::vector<ServiceCall>{generate_elements(root, 3)});
    EXPECT_EQ(calls_of(m, [&] { host.draw(m); }), std::vector<ServiceCall>{draw_elements(root)});

    // Kill: the mouse list under the same header, "Alt.Alert", the elements.
    const std::vector<ServiceCall> kill_expected = {unregister_mouse(m), unregister_named("Alt.Alert"),
                                                    kill_elements(root)};
    EXPECT_EQ(calls_of(m, [&] { host.kill(m); }), kill_expected);
    EXPECT_EQ(host.mouse(m), nullptr);
    EXPECT_EQ(host.named("Alt.Alert"), nullptr);
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

TEST(AnnunciatorRoutines, EveryLightVisibleUntilTheFirstUpdate) {
    Bench bench{{"zanth_low_fuel"}};
    bench.host.start();
    // Install and initialize leave the hidden bit clear, so hiding is the work of the first
    // update.
    for (ElementHeader* e : elements_of(bench[0])) EXPECT_FALSE(is_hidden(*e));
    bench.host.frame();
    // Every token at 0: an empty tank sum lights LOW FUEL; nothing else holds.
    const std::vector<ElementHeader*> elements = elements_of(bench[0]);
    EXPECT_FALSE(is_hidden(*elements[low_fuel_light]));
    for (std::size_t i : {master_caution_light, height_light, acknowledge_cap, altitude_alert_light})
        EXPECT_TRUE(is_hidden(*elements[i])) << i;
    EXPECT_TRUE(bench.host.problems().empty()) << bench.host.problems().front();
}

// ---- The shipped module and its artwork ---------------------------------------------

TEST(AnnunciatorBinary, ShippedModule) {
    check_shipped_module("zanth_low_fuel");
}

// The bitmaps as the gauge's description lists them: ids, sizes, depths.
TEST(AnnunciatorBinary, CarriesTheDescribedBitmaps) {
    expect_bitmaps("zanth_low_fuel", {{0x1000, 300, 188, 8}, {0x1100, 84, 49, 8}, {0x1200, 55, 55, 8}, {0x1300, 55, 55, 8}, {0x1400, 58, 58, 8}, {0x1500, 78, 44, 8}});
}

const art::Rgb black{0, 0, 0};

// Red is the strongest and blue the weakest channel, with red more than 40 above blue. Greys fail
// the second part.
bool warm(art::Rgb c) { return c.r >= c.g && c.g >= c.b && c.r > c.b + 40; }

// The host is never started for these tests, because the bitmaps are read from the module itself.
struct AnnunciatorArt : ::testing::Test {
    Bench bench{{"zanth_low_fuel"}};
    const art::DecodedBitmap& bitmap(u32 id) {
        const art::DecodedBitmap* b = bench[0].bitmap(id);
        // Throwing ends the test with the missing id named, where a null dereference would bring
        // down the whole run.
        if (b == nullptr) throw std::runtime_error("no bitmap " + std::to_string(id));
        return *b;
    }
};

// The panel is opaque: its flags make exact black transparent, and a black
// panel that let the paint behind it through would not be black.
TEST_F(AnnunciatorArt, BackgroundIsAnOpaqueDarkPanelWithTheUnlitMasterCaution) {
    const art::DecodedBitmap& panel = bitmap(0x1000);
    int olive = 0;
    for (int y = 0; y < panel.height; ++y)
        for (int x = 0; x < panel.width; ++x) {
            const art::Rgb c = panel.image.at(x, y);
            // An ASSERT, so that one black pixel ends the test instead of reporting thousands.
            ASSERT_NE(c, black) << x << "," << y;
            // The light's rectangle, half open: 223 + 55 = 278 and 9 + 55 = 64.
            const bool in_master_caution = x >= 223 && x < 278 && y >= 9 && y < 64;
            if (!in_master_caution) {
                EXPECT_LT(std::max({c.r, c.g, c.b}), 160) << "a dark panel at " << x << "," << y;
                continue;
            }
            // Dark olive: green and red alike, blue well below, all dim.
            if (std::abs(c.r - c.g) < 12 && c.b + 15 < c.g && c.g < 120) ++olive;
        }
    // The limit is 2268 of 3025 pixels. The unlit letters pass the olive test as well as the
    // plate, so mainly the frame and the rounded corners are left out of the count.
    EXPECT_GT(olive, 55 * 55 * 3 / 4) << "the unlit MASTER CAUTION plate fills its light";
}

TEST_F(AnnunciatorArt, AcknowledgeCapIsSolidBlack) {
    // The cap's flags are 0x2, without the 0x1 that the other elements carry, so its black covers
    // what lies beneath. At 58 by 58 it reaches past the 55 by 55 HEIGHT light on all four sides.
    const art::DecodedBitmap& cap = bitmap(0x1400);
    for (const art::Rgb& c : cap.image.pixels) ASSERT_EQ(c, black);
}

// Drawn with the transparency bit, each of these lights shows only its lit
// legend: exact black round it, warm letters that are never exact black.
TEST_F(AnnunciatorArt, LitLegendsOnExactBlack) {
    // MASTER CAUTION, 0x1200, is left out because its plate is opaque and has its own test.
    for (u32 id : {0x1100u, 0x1300u, 0x1500u}) {
        SCOPED_TRACE(id);
        const art::DecodedBitmap& light = bitmap(id);
        int ink = 0, bright = 0;
        for (int y = 0; y < light.height; ++y)
            for (int x = 0; x < light.width; ++x) {
                const art::Rgb c = light.image.at(x, y);
                // The lit frame is inset by 2.5 and drawn 1.2 wide, so it starts 1.9 pixels in and
                // the outermost row of pixels stays exact black.
                const bool edge = x == 0 || y == 0 || x == light.width - 1 || y == light.height - 1;
                if (edge) {
                    EXPECT_EQ(c, black) << "the light's edge is see-through at " << x << "," << y;
                }
                if (c == black) continue;
                ++ink;
                // Smoothed letter edges fade towards black and can lose the gap of 40 between red
                // and blue, so pixels below 60 are accepted too.
                EXPECT_TRUE(warm(c) || std::max({c.r, c.g, c.b}) < 60) << "amber at " << x << "," << y;
                bright += c.r > 200;
            }
        EXPECT_GT(ink, light.width * light.height / 12) << "the legend is there";
        EXPECT_GT(bright, 40) << "and lit";
        // No palette entry but the first is exact black: no opaque black.
        const auto& palette = light.indexed.palette;
        // The pixel loop can't tell which palette entry a black pixel came from, so the indices
        // are checked here. Entries that no pixel uses are ignored and may be black.
        for (std::size_t i = 1; i < palette.size(); ++i)
            if (std::count(light.indexed.indices.begin(), light.indexed.indices.end(), i) > 0) {
                EXPECT_NE(palette[i], black) << "palette entry " << i;
            }
    }
}

TEST_F(AnnunciatorArt, MasterCautionLitIsDarkLettersOnPaleYellow) {
    const art::DecodedBitmap& light = bitmap(0x1200);
    int pale_yellow = 0, dark = 0;
    // A margin of 3 clears the plate's one-pixel inset and its rounded corners of radius 4, where
    // black may show. It leaves the 49 by 49 pixels used in the limit below.
    for (int y = 3; y < light.height - 3; ++y)
        for (int x = 3; x < light.width - 3; ++x) {
            const art::Rgb c = light.image.at(x, y);
            ASSERT_NE(c, black) << "the plate is opaque at " << x << "," << y;
            // The plate colour 250, 238, 150 passes this and the letter colour 44, 36, 12 passes
            // the next test. Smoothed pixels between the two may count for neither.
            if (c.r > 220 && c.g > 210 && c.b < c.g - 50) ++pale_yellow;
            if (std::max({c.r, c.g, c.b}) < 90) ++dark;
        }
    EXPECT_GT(pale_yellow, 49 * 49 / 2);
    EXPECT_GT(dark, 100) << "dark letters";
}

#if !defined(_WIN32)
// In the bench's picture, a shown light glows in its place and a hidden one
// leaves its window dark.
TEST(AnnunciatorPicture, ShownLightsGlowAndHiddenOnesLeaveTheWindowDark) {
    // Positions and sizes repeat the element records and the bitmap list. The cap has no row, so
    // these indices do not match the drawing-order enum: lights[2] is the HEIGHT light.
    struct Light {
        const char* what;
        int x, y, w, h;
    } lights[] = {
        {"low fuel", 11, 31, 84, 49},
        {"master caution", 223, 9, 55, 55},
        {"height", 238, 127, 55, 55},
        {"altitude alert", 129, 139, 78, 44},
    };
    Bench bench{{"zanth_low_fuel"}};
    Host& host = bench.host;
    // Renders the current state anew on each call, so a frame must have run since the inputs were
    // changed. Blue is left out because red and green dominate in both amber and pale yellow.
    auto brightest = [&](const Light& l) {
        const art::Image picture = bench::render(host, bench[0]).image;
        int most = 0;
        for (int y = l.y; y < l.y + l.h; ++y)
            for (int x = l.x; x < l.x + l.w; ++x) {
                const art::Rgb c = picture.at(x, y);
                most = std::max({most, int(c.r), int(c.g)});
            }
        return most;
    };
    // Every light on: tanks empty, 0x43, 150 above the ground, 500 above the setting.
    set_quiet(host);
    for (u32 tank : {tank1, tank2, tank3}) host.set(tank, 0.0);
    host.set(caution_43, 1.0);
    host.set(altitude_msl, 150.0);
    host.set(altitude, 11500.0);
    host.start();
    host.frame();
    for (const Light& l : lights) EXPECT_GT(brightest(l), 200) << l.what << " shown";
    // Every light off.
    set_quiet(host);
    // The lights keep their earlier state until this update, so rendering without it would still
    // show them lit.
    host.frame();
    EXPECT_LT(brightest(lights[0]), 60) << "low fuel hidden";
    EXPECT_LT(brightest(lights[2]), 60) << "height hidden";
    EXPECT_LT(brightest(lights[3]), 60) << "altitude alert hidden";
    // The limit is higher than for the others because the unlit plate stays visible: its letters
    // reach 102, above 60 but well below a lit plate.
    EXPECT_LT(brightest(lights[1]), 130) << "master caution unlit";
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}
#endif

// ---- What every gauge shares ---------------------------------------------------------

TEST(AnnunciatorContracts, GaugeHeader) {
    Bench bench{{"zanth_low_fuel"}};
    expect_gauge_header(bench[0], {.name = "zanth_low_fuel", .size_value = 136, .background_flags = 0x1});
}

// The clickable box has the position and size of the acknowledge cap, not those of the slightly
// smaller HEIGHT light.
TEST(AnnunciatorContracts, MouseList) { expect_mouse_list("zanth_low_fuel", 0, {{.box = {236, 125, 58, 58}}}); }

// The annunciator does not switch with the panel lighting: no element
// changes whatever "Light" holds.
TEST(AnnunciatorContracts, Lighting) {
    expect_lighting({.module = "zanth_low_fuel",
                     .rule = LightRule::reader,
                     .normal_set = {},
                     .lit_set = {},
                     .setup = [](Host& host) {
                         // 0x43 lights MASTER CAUTION and a height of 150 lights HEIGHT, so the
                         // check covers lit legends as well as the panel.
                         host.set(0x43, 1.0);
                         host.set(0x49, 150.0);
                     }});
}

}  // namespace
