// The altitude alert and parking brake panel, driven through the bench as
// the simulator drives it. The test plays the annunciator: it registers
// "Alt.Alert" itself, or leaves it unregistered. Elements are named by their
// place in drawing order (0 the background).
#include <algorithm>
#include <cmath>
#include <cstring>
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

// Infinity and NaN separate rules that agree on ordinary numbers. NaN fails every ordered
// comparison yet is unequal to zero, so the brake cases can tell a test for "not zero" from a test
// for "above zero".
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Drawing order.
enum : std::size_t {
    // The names index the list that elements_of returns, which is the tree walked depth first: the
    // lamp leads to the released handle and that to the set one before the background's next
    // child. Reordering the drawing tree means renumbering here.
    background,
    parking_brake_light,
    handle_released,
    handle_set,
    alert_readout,
    altitude_alert_light,
    element_count,
};

// Tokens of the four simulator variables the panel binds at install, in binding order; tests set
// them on the host and the panel sees a new value only at its next update.
constexpr u32 parking_brake = 0x143, altitude = 0x4A, gear_lever = 0x14B, condition_148 = 0x148;
// Key events the handle sends: the first when the brake reads exactly zero, the second when it
// reads above zero. A negative or NaN brake sends neither.
constexpr u32 event_while_released = 0x100D8, event_while_set = 0x10034;

// Points inside each mouse area.
constexpr std::pair<int, int> on_handle{100, 250}, on_knob_left{200, 124}, on_knob_right{280, 124};

// Fixture holding a started panel with one frame already run. Tests change a token or the setting,
// run a frame and then look at visibility, text or recorded calls; clicks take effect without a
// frame.
struct BrakePanel : ::testing::Test {
    std::unique_ptr<Bench> bench;
    // The panel works on this variable through its address, so a knob click changes it directly
    // and a test may assign it to play another component.
    u32 setting = 11000;  // "Alt.Alert", as the annunciator would hold it

    void SetUp() override { start(true); }
    // front() is evaluated only when the expectation fails, which is when the list has an entry,
    // so an empty list is never dereferenced.
    void TearDown() override { EXPECT_TRUE(host().problems().empty()) << host().problems().front(); }

    // Loads the panel afresh; "Alt.Alert" registered by the test unless told not to.
    void start(bool registered) {
        // Destroys the old bench before the new one is built; assignment alone would construct the
        // second while the first still existed. Anything the old host had recorded goes with it.
        bench.reset();
        bench = std::make_unique<Bench>(std::initializer_list<const char*>{"zanth_brake"},
                                        bench::HostOptions{}, without_aircraft);
        // Must come before the host starts, because the panel looks the name up in its initialize
        // routine.
        if (registered) host().register_named("Alt.Alert", &setting);
        // With lever and 0x148 at zero the alert depends on altitude alone, and altitude 0 is
        // 11000 from the setting, so every test begins with the brake released and the alert dark.
        for (u32 token : {parking_brake, altitude, gear_lever, condition_148}) host().set(token, 0.0);
        host().start();
        // Until the first update every element is visible, so without this frame the tests would
        // begin with both handles and both lamps showing.
        host().frame();
    }
    Host& host() { return bench->host; }
    Module& m() { return (*bench)[0]; }
    ElementHeader* at(std::size_t i) { return elements_of(m()).at(i); }
    bool shown(std::size_t i) { return !is_hidden(*at(i)); }
    // Gives the text as the last frame left it; after changing the setting a test must run a frame
    // before calling this.
    std::string readout() { return host().state(at(alert_readout))->text; }
    bench::ClickResult click(std::pair<int, int> point) { return host().click(m(), point.first, point.second); }
};

// ---- Records ---------------------------------------------------------------------

TEST_F(BrakePanel, RecordsAreTheElementTable) {
    // One expected record for each element, in drawing order. The string has no bitmap and is
    // marked with -1.
    struct Row {
        ElementType type;
        s32 bitmap;
        int x, y;
        u32 flags;
    } rows[] = {
        {ElementType::static_image, 0x1000, 0, 0, 0x1},
        {ElementType::icon, 0x2000, 208, 284, 0x7},
        {ElementType::icon, 0x3000, 5, 169, 0x3},
        {ElementType::icon, 0x4000, 5, 169, 0x3},
        {ElementType::string, -1, 111, 50, 0x6},
        {ElementType::icon, 0x5000, 60, 37, 0x7},
    };
    const std::vector<ElementHeader*> elements = elements_of(m());
    // Stops the test on a wrong count, since the loop below indexes rows by element number.
    ASSERT_EQ(elements.size(), std::size(rows));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(i);
        const Row& r = rows[i];
        ElementHeader* e = elements[i];
        EXPECT_EQ(e->type, r.type);
        EXPECT_EQ(e->bitmap_id, r.bitmap);
        EXPECT_EQ(e->position.x, r.x);
        EXPECT_EQ(e->position.y, r.y);
        // The bitwise or is zero only when both coordinates are zero, so one check covers the
        // pair.
        EXPECT_EQ(e->pivot.x | e->pivot.y, 0);
        // The frame run by the fixture has already hidden the lamps and the small handle, so the
        // hidden bit is masked out and only the fixed flags are compared.
        EXPECT_EQ(e->image_flags & ~hidden_bit, r.flags);
        EXPECT_EQ(e->owner, m().gauge);
        EXPECT_EQ(e->failures, nullptr) << "no element has a failure list";
        EXPECT_EQ(e->spare_flags | e->spare, 0u);
        // Only icons may pass this point, because the cast below reads fields that belong to the
        // icon record.
        if (r.type != ElementType::icon) continue;
        auto* icon = reinterpret_cast<Icon*>(e);
        EXPECT_EQ(icon->image_count, 1u);
        // With no token and no callback an icon has nothing of its own to select by; the panel's
        // update shows or hides it through the hidden bit.
        EXPECT_EQ(icon->source.token, 0u);
        EXPECT_EQ(icon->callback, nullptr);
    }

    // The background carries three elements; the lamp the released handle,
    // the released handle the set one.
    const std::size_t background_children[] = {parking_brake_light, alert_readout, altitude_alert_light};
    ASSERT_NE(elements[background]->children, nullptr);
    for (std::size_t k = 0; k < std::size(background_children); ++k)
        EXPECT_EQ(elements[background]->children[k], elements[background_children[k]]) << k;
    // Child lists end with a null pointer, so this also proves that the background has no fourth
    // child.
    EXPECT_EQ(elements[background]->children[std::size(background_children)], nullptr);
    for (auto [parent, child] : {std::pair{parking_brake_light, handle_released}, {handle_released, handle_set}}) {
        ASSERT_NE(elements[parent]->children, nullptr) << parent;
        EXPECT_EQ(elements[parent]->children[0], elements[child]);
        EXPECT_EQ(elements[parent]->children[1], nullptr);
    }
    for (std::size_t i : {handle_set, alert_readout, altitude_alert_light})
        EXPECT_EQ(elements[i]->children, nullptr) << i;

    const auto* s = reinterpret_cast<const StringElement*>(elements[alert_readout]);
    // No source is bound to a token, so the text must come from the callback checked next.
    for (const ModuleVar& source : s->sources) EXPECT_EQ(source.token, 0u);
    EXPECT_NE(s->callback, nullptr);
    EXPECT_EQ(s->box.width, 141);
    EXPECT_EQ(s->box.height, 46);
    EXPECT_EQ(s->text_colour, 0xFFFFFFu);
    EXPECT_EQ(s->background_colour, 0x000000u);
    EXPECT_EQ(s->highlight_colour, 0x5C5C5Cu);
    const char font[32] = "Arial Bold";
    // Compares all 32 bytes. The local array is zero-filled after the name, so stray bytes behind
    // the terminator would fail too.
    EXPECT_EQ(std::memcmp(s->font_name, font, sizeof font), 0) << "NUL-padded face name";
    EXPECT_EQ(s->font_weight, 400u);
    EXPECT_EQ(s->charset, 1u);
    EXPECT_EQ(s->format_flags, 0x25u);
    // Five characters plus a terminator make the six bytes that the overrun test guards.
    EXPECT_EQ(s->char_count, 5u);
}

// ---- Parking brake ---------------------------------------------------------------

TEST_F(BrakePanel, ParkingBrakeImagesAndHandleEvents) {
    // Images and events follow different rules. The images count any value unequal to zero as set,
    // so 1e-300, -1.0 and NaN all show the lamp. The event needs zero or a value above it: -1.0
    // shows the small handle, yet a click sends nothing.
    struct Case {
        double brake;
        bool set;  // lamp and small handle shown, large handle hidden
        u32 event;  // 0: none
    } cases[] = {
        {0.0, false, event_while_released},
        {-0.0, false, event_while_released},
        {1.0, true, event_while_set},
        {0.5, true, event_while_set},
        {1e-300, true, event_while_set},
        {1e300, true, event_while_set},
        {inf, true, event_while_set},
        {-1.0, true, 0},
        {-1e-300, true, 0},
        {-inf, true, 0},
        {nan, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brake);
        host().set(parking_brake, c.brake);
        host().frame();
        EXPECT_EQ(shown(parking_brake_light), c.set);
        EXPECT_EQ(shown(handle_set), c.set);
        EXPECT_EQ(shown(handle_released), !c.set);
        EXPECT_FALSE(shown(altitude_alert_light)) << "the alert keeps to its own rule";

        // The second point is on the last row of the mouse area, y = 167 + 369 - 1 = 535, while
        // the panel bitmap is only 376 high.
        for (std::pair<int, int> point : {on_handle, std::pair{100, 535}}) {  // the area reaches below the panel
            SCOPED_TRACE(point.second);
            host().clear_key_events();
            // Remembers how many calls were recorded so far, so that only those made by this click
            // are compared.
            const std::size_t from = m().calls.size();
            const bench::ClickResult r = click(point);
            EXPECT_TRUE(r.called_function);
            // The handle returns 0 even when it sends an event, whereas the knob halves return 1.
            EXPECT_EQ(r.function_result, 0u);
            if (c.event == 0) {
                EXPECT_TRUE(calls_since(m(), from).empty());
            } else {
                EXPECT_EQ(calls_since(m(), from), std::vector<ServiceCall>{send_key_event(c.event, 0)});
            }
        }
    }
}

// The click reads the brake as the last update refreshed it; the images
// change only when the simulator has changed the brake.
TEST_F(BrakePanel, HandleTakesTheBrakeAsTheLastUpdateLeftIt) {
    // No frame follows, so the panel's own copy of the brake is still 0.0 and the first click
    // sends the released event although the simulator already holds 1.0.
    host().set(parking_brake, 1.0);
    host().clear_key_events();
    click(on_handle);
    EXPECT_EQ(host().key_events(), (std::vector<bench::KeyEvent>{{event_while_released, 0, "zanth_brake"}}));
    EXPECT_TRUE(shown(handle_released));
    host().frame();
    host().clear_key_events();
    click(on_handle);
    EXPECT_EQ(host().key_events(), (std::vector<bench::KeyEvent>{{event_while_set, 0, "zanth_brake"}}));
    EXPECT_TRUE(shown(handle_set));
}

// ---- Altitude alert ----------------------------------------------------------------

TEST_F(BrakePanel, AltitudeAlertBetween300And700FromTheSetting) {
    // The lamp lights when the distance from 11000 lies strictly between 300 and 700 on either
    // side: 10500 is 500 away and lights, 10700 and 11700 sit exactly on a limit and stay dark.
    // Lever and m must both equal zero; -0.0 does, while 1e-300, a negative value and NaN do not.
    struct Case {
        double altitude, lever, m;
        bool shown;
    } cases[] = {
        {10500, 0, 0, true},
        {11650, 0, 0, true},
        {10700, 0, 0, false},
        {10300, 0, 0, false},
        {11300, 0, 0, false},
        {11700, 0, 0, false},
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
        {10500, -0.0, -0.0, true},
        {10500, 1, 0, false},
        {11650, 1, 0, false},
        {10500, 0, 1, false},
        {11650, 0, -1, false},
        {10500, 1e-300, 0, false},
        {10500, 0, 1e-300, false},
        {10500, nan, 0, false},
        {10500, 0, nan, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.altitude) + ", L " + std::to_string(c.lever) + ", M " + std::to_string(c.m));
        host().set(altitude, c.altitude);
        host().set(gear_lever, c.lever);
        host().set(condition_148, c.m);
        host().frame();
        EXPECT_EQ(shown(altitude_alert_light), c.shown);
    }
}

TEST_F(BrakePanel, AlertLightFollowsTheSettingAtTheNextUpdate) {
    // 11750 is 750 from 11000 and so dark; once the setting is 11100 the distance is 650 and the
    // lamp lights, but only after a frame.
    host().set(altitude, 11750);
    host().frame();
    EXPECT_FALSE(shown(altitude_alert_light));
    setting = 11100;  // changed by another component
    EXPECT_FALSE(shown(altitude_alert_light));
    host().frame();
    EXPECT_TRUE(shown(altitude_alert_light));
    // Taken as unsigned: the largest word lies far above any altitude.
    setting = 0xFFFFFFFFu;
    // 4294967295 - 4294966795 = 500, inside the band when the setting is read as unsigned.
    host().set(altitude, 4294966795.0);
    host().frame();
    EXPECT_TRUE(shown(altitude_alert_light));
    // Guards against a signed reading: 0xFFFFFFFF taken as -1 would be 499 from -500 and light the
    // lamp.
    host().set(altitude, -500);
    host().frame();
    EXPECT_FALSE(shown(altitude_alert_light));
}

// ---- The setting knob ------------------------------------------------------------------

TEST_F(BrakePanel, SettingStepsBy100WithinItsLimits) {
    enum Knob { down, up };
    // The limits are tested before the step. Down acts only above 100, so 101 gives 1 but 100
    // stays; up acts only below 99900, so 99899 gives 99999 but 99900 stays. Values are not
    // rounded to hundreds.
    struct Case {
        u32 from;
        Knob knob;
        std::vector<u32> after;  // after each click
    } cases[] = {
        {300, down, {200, 100, 100}},
        {150, down, {50, 50}},
        {101, down, {1, 1}},
        {100, down, {100}},
        {0, down, {0}},
        {11000, down, {10900, 10800}},
        {99800, up, {99900, 99900}},
        {99850, up, {99950, 99950}},
        {99899, up, {99999, 99999}},
        {0, up, {100, 200}},
        {11000, up, {11100}},
        // Set from outside beyond the steps' reach: up leaves it, down
        // brings it back without wrapping.
        {0xFFFFFFFFu, up, {0xFFFFFFFFu}},
        {0xFFFFFFFFu, down, {0xFFFFFF9Bu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.knob == down ? " down" : " up"));
        setting = c.from;
        // Clicks build on one another within a case, so a repeated last value shows that the limit
        // holds. No frame is needed, as the click writes through the pointer.
        for (u32 expected : c.after) {
            const std::size_t from = m().calls.size();
            const bench::ClickResult r = click(c.knob == down ? on_knob_left : on_knob_right);
            EXPECT_TRUE(r.called_function);
            // The result is 1 even when a limit leaves the setting unchanged.
            EXPECT_EQ(r.function_result, 1u);
            EXPECT_TRUE(calls_since(m(), from).empty()) << "no key event, no host call";
            EXPECT_EQ(setting, expected);
        }
    }
    EXPECT_TRUE(host().key_events().empty());
}

// Takes the first and last pixel of each area and the neighbours just outside. The knob halves
// span x 184 to 236 and 240 to 292, so 237 to 239 between them belongs to neither, and the readout
// and both lamps take no clicks.
TEST_F(BrakePanel, MouseAreaEdges) {
    struct Case {
        int x, y;
        int record;  // 1 handle, 2 down, 3 up, -1 none
    } cases[] = {
        {5, 167, 1},    {208, 167, 1},  {5, 535, 1},   {208, 535, 1},  {4, 200, -1},   {209, 200, -1},
        {100, 166, -1}, {100, 536, -1}, {184, 88, 2},  {236, 159, 2},  {183, 100, -1}, {237, 124, -1},
        {239, 124, -1}, {240, 88, 3},   {292, 159, 3}, {293, 124, -1}, {200, 87, -1},  {280, 160, -1},
        {111, 50, -1},  {60, 37, -1},   {245, 321, -1},
    };
    const u32 before = setting;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Hits on the knob halves step the setting, so it is put back to give each point the same
        // start.
        setting = before;
        EXPECT_EQ(click({c.x, c.y}).record, c.record);
    }
}

// ---- The readout -------------------------------------------------------------------

TEST_F(BrakePanel, ReadoutShowsTheSettingInFiveCharacters) {
    // The number is right-aligned in five places with leading blanks. From 100000 up the text is
    // five dashes, and 0x80000000 must not turn into a negative number.
    struct Case {
        u32 setting;
        const char* text;
    } cases[] = {
        {11000, "11000"}, {900, "  900"}, {100, "  100"}, {0, "    0"}, {5, "    5"}, {99900, "99900"},
        {99999, "99999"},
        // More than five characters hold: dashes, never the first five digits.
        {100000, "-----"}, {123456, "-----"}, {0x7FFFFFFFu, "-----"}, {0x80000000u, "-----"}, {0xFFFFFFFFu, "-----"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        setting = c.setting;
        host().frame();
        EXPECT_EQ(readout(), c.text);
        // The returned value stays the true setting even when the text is dashes; a double holds
        // every 32-bit integer exactly.
        EXPECT_EQ(host().state(at(alert_readout))->value, double(c.setting)) << "returns the setting";
    }
}

// The host hands the callback its first source's value; with no token that
// is never the setting, and whatever it holds is not read.
TEST_F(BrakePanel, ReadoutIgnoresTheValueItIsGiven) {
    auto* s = reinterpret_cast<StringElement*>(at(alert_readout));
    for (double given : {nan, inf, -inf, -0.0, 1e300, -1e300, 99999.0, 100000.0}) {
        SCOPED_TRACE(given);
        // Written straight into the record, which the frame leaves alone as the source has no
        // token. Had the callback read it, 99999.0 would show as digits and 100000.0 as dashes
        // instead of 11000.
        s->sources[0].value = given;
        host().frame();
        EXPECT_EQ(readout(), "11000");
        EXPECT_EQ(host().state(at(alert_readout))->value, 11000.0);
    }
}

TEST_F(BrakePanel, ReadoutFollowsEveryStep) {
    // Going down gives 200, then 100, and the third click is stopped at the limit; the step up
    // afterwards shows that the stopped click left no debt.
    setting = 300;
    for (const char* expected : {"  200", "  100", "  100"}) {
        click(on_knob_left);
        host().frame();
        EXPECT_EQ(readout(), expected);
    }
    click(on_knob_right);
    host().frame();
    EXPECT_EQ(readout(), "  200");
}

TEST_F(BrakePanel, ReadoutNeverWritesPastItsCharactersAndTerminator) {
    // The host's buffer is exactly six bytes; guard bytes after them must
    // survive every setting.
    auto* s = reinterpret_cast<StringElement*>(at(alert_readout));
    // Kept so that the record can be handed back its own buffer before this test's local one goes
    // out of scope.
    char* host_buffer = s->text;
    // Far larger than the six bytes allowed, so a write past the end lands among the guard bytes
    // and is seen instead of damaging other memory.
    char buffer[32];
    s->text = buffer;
    for (u32 value : {0u, 1u, 99999u, 100000u, 999999u, 2147483647u, 2147483648u, 4294967295u}) {
        SCOPED_TRACE(value);
        std::memset(buffer, '#', sizeof buffer);
        setting = value;
        host().update(m());
        // Indices 0 to 4 hold the characters and 5 the terminator, so the guard bytes begin at 6.
        EXPECT_EQ(std::strlen(buffer), 5u);
        for (std::size_t i = 6; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << "byte " << i << " written";
    }
    s->text = host_buffer;
}

// ---- Without "Alt.Alert" ---------------------------------------------------------------

TEST_F(BrakePanel, WithoutAltAlertReadsZeroStepsNothingAndStaysDark) {
    // Replaces the bench that SetUp made with one in which the name was never registered.
    start(false);
    EXPECT_EQ(readout(), "    0");
    EXPECT_EQ(host().state(at(alert_readout))->value, 0.0);
    // The missing setting reads as 0, and -600, -500 and 500 would lie inside the band around 0,
    // just as 10500 and 11500 lie inside the band around 11000. Staying dark therefore shows that
    // the alert needs the variable itself, not merely a distance.
    for (double a : {-600.0, -500.0, 0.0, 500.0, 10500.0, 11500.0}) {
        host().set(altitude, a);
        host().frame();
        EXPECT_FALSE(shown(altitude_alert_light)) << a;
    }
    for (std::pair<int, int> knob : {on_knob_left, on_knob_right}) {
        const std::size_t from = m().calls.size();
        const bench::ClickResult r = click(knob);
        // The click is still answered with 1 although there is nothing to step.
        EXPECT_EQ(r.function_result, 1u);
        EXPECT_TRUE(calls_since(m(), from).empty());
    }
    EXPECT_EQ(setting, 11000u) << "nothing written anywhere";
    host().frame();
    EXPECT_EQ(readout(), "    0");

    // The parking brake works as usual.
    host().set(parking_brake, 1.0);
    host().frame();
    EXPECT_TRUE(shown(parking_brake_light));
    host().clear_key_events();
    click(on_handle);
    EXPECT_EQ(host().key_events(), (std::vector<bench::KeyEvent>{{event_while_set, 0, "zanth_brake"}}));
}

// ---- Routines ---------------------------------------------------------------------------

TEST(BrakeRoutines, MakeExactlyTheirHostCallsInOrder) {
    // Each routine is called singly instead of through start and frame, so its host calls can be
    // compared in exact order.
    Bench bench{{"zanth_brake"}};
    Module& m = bench[0];
    Host& host = bench.host;
    u32 setting = 11000;
    // Registered ahead of initialize so that the lookup there finds an address.
    host.register_named("Alt.Alert", &setting);
    ElementHeader* root = m.root();
    EXPECT_EQ(root, *reinterpret_cast<ElementHeader**>(m.gauge->root));

    // Install: the element list, B, H, L and M, then the mouse list.
    const std::vector<ServiceCall> install = calls_of(m, [&] { host.install(m); });
    // One call for the elements, four variable bindings and two for the mouse list; the fixed
    // indices below rely on this count.
    ASSERT_EQ(install.size(), 7u);
    EXPECT_EQ(install[0], install_elements(root, m.resource_handle));
    const ModuleVar* var[4];
    const u32 tokens[] = {0x143, 0x4A, 0x14B, 0x148};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(install[1 + i].slot, service::bind_module_var);
        // The first argument is the address of the panel's variable. It is kept because the
        // refreshes during update must name these same four, in this order.
        var[i] = reinterpret_cast<const ModuleVar*>(install[1 + i].args.at(0));
        EXPECT_EQ(var[i]->token, tokens[i]);
    }
    EXPECT_EQ(install[5], install_mouse(m));
    EXPECT_EQ(install[6], register_mouse(m));

    // Initialize: the element list, then "Alt.Alert" into a variable of its own.
    const std::vector<ServiceCall> initialize = calls_of(m, [&] { host.initialize(m); });
    ASSERT_EQ(initialize.size(), 2u);
    EXPECT_EQ(initialize[0], initialize_elements(root));
    ASSERT_EQ(initialize[1].slot, service::bind_named);
    EXPECT_EQ(initialize[1].name, "Alt.Alert");
    const auto* bound = reinterpret_cast<const ModuleVar*>(initialize[1].args.at(0));
    EXPECT_EQ(bound->token, 0u);
    // The binding stores the registered address itself, which is why the panel sees a changed
    // setting without a refresh call.
    EXPECT_EQ(bound->pointer, &setting);
    for (const ModuleVar* v : var) EXPECT_NE(bound, v);

    // Update: the element list, B for the parking brake, then H, L and M;
    // the setting is read through its pointer, never refreshed.
    const std::vector<ServiceCall> update_expected = {update_elements(root), refresh_module_var(var[0]),
                                                      refresh_module_var(var[1]), refresh_module_var(var[2]),
                                                      refresh_module_var(var[3])};
    EXPECT_EQ(calls_of(m, [&] { host.update(m); }), update_expected);
    // A second update must make the same calls, which rules out work done only the first time.
    EXPECT_EQ(calls_of(m, [&] { host.update(m); }), update_expected);

    EXPECT_EQ(calls_of(m, [&] { host.query(m); }), std::vector<ServiceCall>{query_elements(root)});
    // The 5 is an arbitrary argument that must reach the element call unchanged.
    EXPECT_EQ(calls_of(m, [&] { host.generate(m, 5); }), std::vector<ServiceCall>{generate_elements(root, 5)});
    EXPECT_EQ(calls_of(m, [&] { host.draw(m); }), std::vector<ServiceCall>{draw_elements(root)});

    // Kill: the mouse list, then the elements; "Alt.Alert" is not its own.
    const std::vector<ServiceCall> kill_expected = {unregister_mouse(m), kill_elements(root)};
    EXPECT_EQ(calls_of(m, [&] { host.kill(m); }), kill_expected);
    EXPECT_NE(host.named("Alt.Alert"), nullptr);
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

// Visibility is decided only in update, so a started panel shows both handles and both lamps. No
// token is set and no name registered here, and one frame still gives the released picture.
TEST(BrakeRoutines, EverythingVisibleUntilTheFirstUpdate) {
    Bench bench{{"zanth_brake"}};
    bench.host.start();
    for (ElementHeader* e : elements_of(bench[0])) EXPECT_FALSE(is_hidden(*e));
    bench.host.frame();
    const std::vector<ElementHeader*> elements = elements_of(bench[0]);
    EXPECT_FALSE(is_hidden(*elements[handle_released]));
    for (std::size_t i : {parking_brake_light, handle_set, altitude_alert_light})
        EXPECT_TRUE(is_hidden(*elements[i])) << i;
    EXPECT_TRUE(bench.host.problems().empty()) << bench.host.problems().front();
}

// ---- The shipped module and its artwork ------------------------------------------------

TEST(BrakeBinary, ShippedModule) {
    check_shipped_module("zanth_brake");
}

// The bitmaps as the gauge's description lists them: ids, sizes, depths.
TEST(BrakeBinary, CarriesTheDescribedBitmaps) {
    // The two handles have the same size because both are drawn at (5, 169), one in place of the
    // other.
    expect_bitmaps("zanth_brake", {{0x1000, 300, 376, 8}, {0x2000, 74, 74, 8}, {0x3000, 212, 203, 8}, {0x4000, 212, 203, 8}, {0x5000, 42, 70, 8}});
}

// Marks the transparent pixels of the lamp and handle bitmaps, so artwork meant to be seen has to
// avoid this exact value.
const art::Rgb black{0, 0, 0};

// Red must exceed 180, and green and blue must each stay below half of it plus 40: with red at 200
// the others must be under 140. This keeps orange-white glare and dim unlit glass from counting.
bool bright_red(art::Rgb c) { return c.r > 180 && c.g < c.r / 2 + 40 && c.b < c.r / 2 + 40; }
// Uses the strongest channel, so a dark but saturated colour is judged by its brightest part.
int brightness(art::Rgb c) { return std::max({c.r, c.g, c.b}); }

struct BrakeArt : ::testing::Test {
    Bench bench{{"zanth_brake"}};
    const art::DecodedBitmap& bitmap(u32 id) {
        const art::DecodedBitmap* b = bench[0].bitmap(id);
        // Turns a missing bitmap into a test failure that names the id, in place of a null
        // dereference.
        if (b == nullptr) throw std::runtime_error("no bitmap " + std::to_string(id));
        return *b;
    }
};

// The background's flags make exact black transparent: the panel, plate,
// window and knob are opaque everywhere.
TEST_F(BrakeArt, BackgroundIsOpaqueWithItsLampsUnlit) {
    // The window covers x 111 to 251 and y 50 to 95; the loops stay 3 pixels inside it, clear of
    // its frame.
    const art::DecodedBitmap& panel = bitmap(0x1000);
    for (const art::Rgb& c : panel.image.pixels) ASSERT_NE(c, black);
    // The readout window is dark, the lamps are red and dim.
    for (int y = 53; y < 93; ++y)
        for (int x = 114; x < 249; ++x) EXPECT_LT(brightness(panel.image.at(x, y)), 100) << x << "," << y;
    // The centres of the two lamps: 60 + 42 / 2 = 81 and 37 + 70 / 2 = 72 for the alert, 208 + 37
    // = 245 and 284 + 37 = 321 for the brake.
    for (auto [x, y] : {std::pair{81, 72}, {245, 321}}) {
        const art::Rgb c = panel.image.at(x, y);
        EXPECT_GT(c.r, c.g + 20) << "red at " << x << "," << y;
        EXPECT_LT(c.r, 140) << "unlit at " << x << "," << y;
    }
}

TEST_F(BrakeArt, LitLampsAreBrightRedInsideTheUnlitOnes) {
    struct Lamp {
        u32 id;
        int x, y;  // where it sits on the background
    } lamps[] = {{0x2000, 208, 284}, {0x5000, 60, 37}};
    const art::DecodedBitmap& panel = bitmap(0x1000);
    for (const Lamp& l : lamps) {
        SCOPED_TRACE(l.id);
        const art::DecodedBitmap& lamp = bitmap(l.id);
        int red = 0;
        for (int y = 0; y < lamp.height; ++y)
            for (int x = 0; x < lamp.width; ++x) {
                const art::Rgb c = lamp.image.at(x, y);
                // The bool adds 1 for each pixel that passes.
                red += bright_red(c);
                // Where the lit lamp is see-through, the unlit one is not red
                // glass: the lit lamp covers all of it.
                if (c == black) {
                    // Adding the lamp's position turns a pixel of its bitmap into the background
                    // pixel beneath it.
                    const art::Rgb under = panel.image.at(l.x + x, l.y + y);
                    EXPECT_FALSE(under.r > under.g + 30) << "unlit glass shows at " << x << "," << y;
                }
            }
        // A quarter of the bitmap is 1369 pixels for the round lamp and 735 for the rectangular
        // one, leaving room for the black corners and paler highlights.
        EXPECT_GT(red, lamp.width * lamp.height / 4);
        EXPECT_TRUE(bright_red(lamp.image.at(lamp.width / 2, lamp.height / 2)));
    }
}

// Large with its stem when released, small near the bottom edge when set;
// neither reaches over the parking brake lamp, drawn under them.
TEST_F(BrakeArt, HandleLargeWhenReleasedAndSmallWhenSet) {
    // Bounds of the pixels that are not black. They start inverted so that the first such pixel
    // sets all four; a wholly black bitmap keeps bottom at -1 and fails the checks on it.
    struct Ink {
        int top = 1 << 20, bottom = -1, left = 1 << 20, right = -1;
    };
    auto ink_of = [&](u32 id) {
        const art::DecodedBitmap& handle = bitmap(id);
        Ink ink;
        for (int y = 0; y < handle.height; ++y)
            for (int x = 0; x < handle.width; ++x)
                if (handle.image.at(x, y) != black) {
                    ink = {std::min(ink.top, y), std::max(ink.bottom, y), std::min(ink.left, x),
                           std::max(ink.right, x)};
                    // The lamp lies at background (208, 284) .. (281, 357).
                    const int bx = 5 + x, by = 169 + y;
                    EXPECT_FALSE(bx >= 208 && by >= 284 && by < 358) << "over the lamp at " << x << "," << y;
                }
        return ink;
    };
    const Ink released = ink_of(0x3000), set = ink_of(0x4000);
    // The large plate is drawn from y = 8 and is 180 wide, and the escutcheon under the stem
    // reaches about y = 200.
    EXPECT_LT(released.top, 20) << "the large plate at the top";
    EXPECT_GT(released.bottom, 180) << "its stem down to the bottom";
    EXPECT_GT(released.right - released.left, 150);
    // At scale 0.42 the plate is about 76 wide and starts near y = 164, above the top of the
    // escutcheon at 172, so the plate sets this bound.
    EXPECT_GT(set.top, 140) << "the small plate near the bottom edge";
    EXPECT_GT(set.bottom, 190);
    EXPECT_LT(set.right - set.left, 90);
}

#if !defined(_WIN32)
// Checks the finished picture, where the hidden bits, transparency and drawing order act together.
TEST(BrakePicture, LampsGlowOnlyWhenLit) {
    Bench bench{{"zanth_brake"}};
    Host& host = bench.host;
    u32 setting = 11000;
    host.register_named("Alt.Alert", &setting);
    host.start();
    // Renders the panel anew on each call, so it counts the state left by the latest frame.
    auto reds = [&](int x0, int y0, int w, int h) {
        const art::Image picture = bench::render(host, bench[0]).image;
        int count = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) count += bright_red(picture.at(x, y));
        return count;
    };
    host.set(0x143, 0.0);
    host.set(0x4A, 0.0);
    host.frame();
    EXPECT_EQ(reds(208, 284, 74, 74), 0) << "parking brake lamp dark";
    EXPECT_EQ(reds(60, 37, 42, 70), 0) << "alert lamp dark";
    host.set(0x143, 1.0);
    // 500 below the setting, inside the alert band; the earlier altitude of 0 was 11000 away and
    // outside it.
    host.set(0x4A, 10500.0);
    host.frame();
    EXPECT_GT(reds(208, 284, 74, 74), 74 * 74 / 4) << "parking brake lamp lit";
    EXPECT_GT(reds(60, 37, 42, 70), 42 * 70 / 2) << "alert lamp lit";
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}
#endif

// ---- What every gauge shares -------------------------------------------------------------

TEST(BrakeContracts, GaugeHeader) {
    Bench bench{{"zanth_brake"}};
    // The size value equals the width of the background bitmap, and the flags equal those of its
    // element record.
    expect_gauge_header(bench[0], {.name = "zanth_park_brake", .size_value = 300, .background_flags = 0x1});
}

TEST(BrakeContracts, MouseList) {
    // The order matters: clicks report these areas as records 1, 2 and 3. The handle's entry names
    // no return value, in keeping with the 0 its click gives.
    expect_mouse_list("zanth_brake", 0,
                      {{.box = {5, 167, 204, 369}},
                       {.box = {184, 88, 53, 72}, .cursor = cursor_decrease, .flags = 0x20200000, .returns = 1},
                       {.box = {240, 88, 53, 72}, .cursor = cursor_increase, .flags = 0x20200000, .returns = 1}});
}

// The panel does not switch with the panel lighting.
TEST(BrakeContracts, Lighting) {
    // The brake is set first so that the lit lamp and the small handle are on show while the
    // lighting rule is checked.
    expect_lighting({.module = "zanth_brake",
                     .rule = LightRule::reader,
                     .normal_set = {},
                     .lit_set = {},
                     .setup = [](Host& host) { host.set(0x143, 1.0); }});
}

}  // namespace
