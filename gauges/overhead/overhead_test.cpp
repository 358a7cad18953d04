// The overhead panel, driven through the bench as the simulator drives it.
// The test plays the compass: it registers "Light" itself, or leaves it
// unregistered.
#include <algorithm>
#include <cmath>
#include <memory>

#include "contracts.h"
#include "support.h"

namespace {

using namespace test;

// Drawing order.
enum : std::size_t {
    // The values index the list elements_of() returns, so they must stay in the order of the rows
    // table in the first test. The icons must also run without a gap from landing to beacon,
    // because pictures() and the children check walk that range.
    background,
    lit_overlay,
    landing,
    navigation_steady,
    navigation_flash,
    panel_light_knob,
    turnoff_left,
    turnoff_right,
    taxi,
    beacon,
    // Ten elements, so element_count - landing is 10 - 2 = 8, the number of icons. EveryClick also
    // uses this value for a click that flips no switch.
    element_count,
};

// Ids, positions and sizes are spelled out as literals in these tests, so an expectation does not
// move along when a constant in overhead.h is changed.
constexpr u32 switch_click = 0x10000;

// Fixture for the tests that drive the panel. The bench is null until start() runs, so a test must
// call start() before any other helper.
struct Overhead : ::testing::Test {
    std::unique_ptr<Bench> bench;
    // The host is given this variable's address, so a value the panel writes to "Light" can be
    // read here at once, without a frame.
    u32 light = 0;

    // Loads the panel afresh, its state words at 0; "Light" is registered by
    // the test unless told not to.
    void start(bool registered = true, bool answer_events = false) {
        // The old bench is destroyed before the next one is built. Assignment alone would
        // construct the new bench while the old one was still alive, and EveryClick calls start()
        // once per case.
        bench.reset();
        light = 0;
        // The list type is written out because make_unique cannot deduce one from bare braces.
        bench = std::make_unique<Bench>(std::initializer_list<const char*>{"zanth_overhead"}, bench::HostOptions{},
                                        answer_events ? Flying::with_aircraft : without_aircraft);
        // This comes before host().start() so that the name exists when the panel's initialize
        // routine binds it.
        if (registered) host().register_named("Light", &light);
        host().start();
        // One update brings the pictures and the overlay's visibility in line with the starting
        // state, so tests can read them straight after start().
        host().frame();
    }
    Host& host() { return bench->host; }
    Module& m() { return (*bench)[0]; }
    ElementHeader* at(std::size_t i) { return elements_of(m()).at(i); }
    bool shown(std::size_t i) { return !is_hidden(*at(i)); }
    // Reads the value the host holds for the element, not the panel's state word. After a click it
    // therefore keeps the old value until the next frame.
    double picture(std::size_t i) { return host().state(at(i))->value; }
    // The pictures of the icons alone, so element i is found at index i - landing: taxi, element
    // 8, is entry 6.
    std::vector<double> pictures() {
        std::vector<double> all;
        for (std::size_t i = landing; i < element_count; ++i) all.push_back(picture(i));
        return all;
    }
};

TEST_F(Overhead, RecordsAreTheOnesThePanelDescribes) {
    start();
    EXPECT_EQ(m().gauge->version, 610u);
    EXPECT_STREQ(m().gauge->name, "zanth_overhead");
    EXPECT_EQ(m().gauge->size_value, 426u);

    // An icon gets its picture in one of two ways: from a simulator variable, with a token and no
    // callback, or from the panel through a callback, with token 0.
    struct Row {
        ElementType type;
        s32 bitmap;
        int x, y;
        u32 flags;
        u32 token;
        bool callback;
    } rows[] = {
        {ElementType::static_image, 0x1000, 0, 0, 0x1, 0, false},
        {ElementType::static_image, 0x1003, 0, 0, 0x7, 0, false},
        {ElementType::icon, 0x3000, 98, 18, 0x3, 0x0E, false},
        {ElementType::icon, 0x4000, 368, 22, 0x3, 0x0A, false},
        {ElementType::icon, 0x4000, 337, 22, 0x3, 0x0B, false},
        {ElementType::icon, 0x2000, 3, 10, 0x3, 0, true},
        {ElementType::icon, 0x4000, 250, 22, 0x3, 0, true},
        {ElementType::icon, 0x4000, 272, 22, 0x3, 0, true},
        {ElementType::icon, 0x4000, 214, 22, 0x3, 0, true},
        {ElementType::icon, 0x4000, 405, 22, 0x3, 0, true},
    };
    auto elements = elements_of(m());
    // Fatal on a mismatch, because the loop below indexes rows by element number and would run
    // past its end if there were more elements than rows.
    ASSERT_EQ(elements.size(), std::size(rows));
    // The first switch's failure list serves as the reference; the loop compares every icon's
    // pointer with it, so equal contents in a separate list would not pass.
    const FailureRecord* f = reinterpret_cast<Icon*>(elements[landing])->header.failures;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f[0].key, 1u);
    EXPECT_EQ(f[0].action, 0u);
    EXPECT_EQ(f[1].key, 0u);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(i);
        const Row& r = rows[i];
        ElementHeader* e = elements[i];
        EXPECT_EQ(e->type, r.type);
        EXPECT_EQ(e->bitmap_id, r.bitmap);
        EXPECT_EQ(e->position.x, r.x);
        EXPECT_EQ(e->position.y, r.y);
        // The hidden bit changes at run time and is masked out. The overlay, for one, is hidden at
        // this point because start() leaves light at 0.
        EXPECT_EQ(e->image_flags & ~hidden_bit, r.flags);
        EXPECT_EQ(e->owner, m().gauge);
        // Leaving the loop body here also keeps the Icon cast below away from records that are
        // static images.
        if (r.type != ElementType::icon) {
            EXPECT_EQ(e->failures, nullptr);
            continue;
        }
        auto* icon = reinterpret_cast<Icon*>(e);
        EXPECT_EQ(icon->image_count, 2u);
        EXPECT_EQ(icon->source.token, r.token);
        EXPECT_EQ(icon->callback != nullptr, r.callback);
        EXPECT_EQ(e->failures, f) << "one failure list for every switch";
        EXPECT_EQ(e->children, nullptr);
    }
    // The overlay is the background's only child; the switches are its children.
    ASSERT_NE(elements[background]->children, nullptr);
    EXPECT_EQ(elements[background]->children[0], elements[lit_overlay]);
    EXPECT_EQ(elements[background]->children[1], nullptr);
    ASSERT_NE(elements[lit_overlay]->children, nullptr);
    // Child lists end with a null pointer. Elements 2 to 9 must fill entries 0 to 7 in drawing
    // order, and entry 8 must be the null.
    for (std::size_t i = landing; i < element_count; ++i)
        EXPECT_EQ(elements[lit_overlay]->children[i - landing], elements[i]);
    EXPECT_EQ(elements[lit_overlay]->children[element_count - landing], nullptr);
}

TEST_F(Overhead, EveryClick) {
    // Answers off: the commanded switches' pictures follow the simulator,
    // which does not act here.
    // A key event the host sends for an area's event id, or the panel sends.
    auto area = [](u32 id) { return bench::KeyEvent{id, 0, "zanth_overhead", true}; };
    auto sent = [](u32 id, u32 value = 0) { return bench::KeyEvent{id, value, "zanth_overhead", false}; };
    // The points probe the edges of the areas, whose right and bottom limits are exclusive. The
    // landing area spans x from 98 to 98 + 108 = 206, so 205 hits and 206 misses. The knob area is
    // 30 high from y 10, so 39 hits and 40 misses, although the knob picture is 32 high.
    struct Case {
        const char* what;
        int x, y;
        std::vector<bench::KeyEvent> events;
        std::size_t flips;  // the switch whose picture flips, or element_count for none
        u32 light_after;
    } cases[] = {
        {"panel-light knob", 10, 20, {}, panel_light_knob, 1},
        {"knob, top left corner", 3, 10, {}, panel_light_knob, 1},
        {"knob, bottom right corner", 72, 39, {}, panel_light_knob, 1},
        {"landing lights", 150, 30, {area(0x100D7)}, element_count, 0},
        {"landing lights, corners", 98, 18, {area(0x100D7)}, element_count, 0},
        {"landing lights, far corner", 205, 47, {area(0x100D7)}, element_count, 0},
        {"navigation flash", 340, 30, {area(0x10018)}, element_count, 0},
        {"navigation steady", 387, 46, {area(0x10026)}, element_count, 0},
        {"runway turnoff left", 255, 30, {sent(switch_click)}, turnoff_left, 0},
        {"runway turnoff right", 272, 22, {sent(switch_click)}, turnoff_right, 0},
        {"taxi", 220, 40, {sent(switch_click)}, taxi, 0},
        {"beacon", 424, 46, {sent(switch_click)}, beacon, 0},
        {"OVR push button", 310, 25, {sent(0x10173, 10)}, element_count, 0},
        {"between knob and landing lights", 73, 20, {}, element_count, 0},
        {"below the knob", 40, 40, {}, element_count, 0},
        {"right of the landing lights", 206, 30, {}, element_count, 0},
        {"between turnoff right and OVR", 295, 25, {}, element_count, 0},
        {"below OVR", 310, 34, {}, element_count, 0},
        {"below a switch", 220, 47, {}, element_count, 0},
        {"top left corner of the gauge", 0, 0, {}, element_count, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh panel for each case, so a switch flipped by one click cannot show up in the next
        // case's pictures.
        start();
        const std::vector<double> before = pictures();
        bench::ClickResult r = host().click(m(), c.x, c.y);
        // A click counts as a hit if it flips a switch or causes an event. Both halves are needed:
        // the knob flips without an event, and the OVR button sends one without flipping anything.
        EXPECT_EQ(r.record >= 0, c.flips != element_count || !c.events.empty());
        EXPECT_EQ(r.function_result, 0u);
        EXPECT_EQ(host().key_events(), c.events);
        EXPECT_EQ(light, c.light_after);
        EXPECT_EQ(pictures(), before) << "pictures follow their state only at the next update";
        host().frame();
        std::vector<double> expected = before;
        // Every switch starts at 0.0, so a single flip always ends at 1.0. The commanded switches
        // stay as they were, since nothing answers their events here.
        if (c.flips != element_count) expected[c.flips - landing] = 1.0;
        EXPECT_EQ(pictures(), expected);
    }
}

TEST_F(Overhead, SwitchesFlipBackOnTheSecondClick) {
    start();
    // No frame runs between the two clicks, so the picture is still the old one when the second
    // arrives. The pair cancels out only if each click toggles the state word itself; a toggle
    // worked out from the picture would end at 1.
    for (auto [x, y] : {std::pair{10, 20}, {255, 30}, {280, 30}, {220, 30}, {410, 30}}) {
        host().click(m(), x, y);
        host().click(m(), x, y);
    }
    host().frame();
    EXPECT_EQ(pictures(), std::vector<double>(element_count - landing, 0.0));
    EXPECT_EQ(light, 0u);
}

TEST_F(Overhead, CommandedSwitchesFollowTheSimulator) {
    struct Case {
        u32 token;
        std::size_t element;
    } cases[] = {{0x0E, landing}, {0x0B, navigation_flash}, {0x0A, navigation_steady}};
    // One start serves all three cases, because each case sets its variable back to 0 before the
    // next begins.
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        host().set(c.token, 1.0);
        host().frame();
        EXPECT_EQ(picture(c.element), 1.0);
        host().set(c.token, 0.0);
        host().frame();
        EXPECT_EQ(picture(c.element), 0.0);
    }
}

TEST_F(Overhead, BenchAnswersTheCommandedSwitchesLikeTheSimulator) {
    struct Case {
        int x, y;
        u32 token;
        std::size_t element;
    } cases[] = {{150, 30, 0x0E, landing}, {340, 30, 0x0B, navigation_flash}, {370, 30, 0x0A, navigation_steady}};
    // The second argument makes the bench fly with an aircraft, so the key events sent by the
    // areas change the simulator variables.
    start(true, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        // The same click must first set and then clear the variable, so the event acts as a
        // toggle. The variable changes with the click, the picture only after the frame.
        for (double expected : {1.0, 0.0}) {
            host().click(m(), c.x, c.y);
            EXPECT_EQ(host().get(c.token), expected);
            host().frame();
            EXPECT_EQ(picture(c.element), expected);
        }
    }
}

// Plants NaN in the source value of the five icons that have callbacks. NaN compares unequal to
// everything, itself included, so if a callback passed its source through, the comparison with
// zeros would fail.
TEST_F(Overhead, StateCallbacksIgnoreTheirSource) {
    start();
    for (std::size_t i : {panel_light_knob, turnoff_left, turnoff_right, taxi, beacon})
        reinterpret_cast<Icon*>(at(i))->source.value = std::nan("");
    host().frame();
    EXPECT_EQ(pictures(), std::vector<double>(element_count - landing, 0.0));
}

TEST_F(Overhead, KnobWritesLightAndTheLegendsFollowAtTheNextUpdate) {
    start();
    EXPECT_FALSE(shown(lit_overlay));
    for (u32 expected : {1u, 0u, 1u}) {
        SCOPED_TRACE(expected);
        // Marks the end of the call log, so that calls_since() returns only what the click adds.
        std::size_t from = m().calls.size();
        host().click(m(), 10, 20);
        EXPECT_TRUE(calls_since(m(), from).empty()) << "no key event, no host call";
        EXPECT_EQ(light, expected);
        host().frame();
        EXPECT_EQ(picture(panel_light_knob), double(expected));
        EXPECT_EQ(shown(lit_overlay), expected == 1);
    }
}

// With nothing registered, the knob's own state word still toggles and its picture follows, while
// the legends stay shown in both positions.
TEST_F(Overhead, KnobWithoutLightChangesOnlyItsPicture) {
    start(false);
    for (double expected : {1.0, 0.0}) {
        std::size_t from = m().calls.size();
        host().click(m(), 10, 20);
        EXPECT_TRUE(calls_since(m(), from).empty());
        host().frame();
        EXPECT_EQ(picture(panel_light_knob), expected);
        EXPECT_TRUE(shown(lit_overlay)) << "a NULL binding counts as lit";
    }
    EXPECT_TRUE(host().key_events().empty());
}

TEST_F(Overhead, StateWordsSurviveKillAndInstall) {
    start();
    for (auto [x, y] : {std::pair{10, 20}, {255, 30}, {220, 30}, {410, 30}}) host().click(m(), x, y);
    // Kill, install and initialize run in this order without reloading the module, so its state
    // words are expected to keep their values. Initialize binds "Light" again.
    host().kill(m());
    host().install(m());
    host().initialize(m());
    host().frame();
    std::vector<double> expected(element_count - landing, 0.0);
    // The right turnoff was not clicked, so its entry stays 0.0 and shows that the switches are
    // kept separately.
    for (std::size_t i : {panel_light_knob, turnoff_left, taxi, beacon}) expected[i - landing] = 1.0;
    EXPECT_EQ(pictures(), expected);
    EXPECT_EQ(light, 1u);
    EXPECT_TRUE(shown(lit_overlay));
    // Still one switch: the next click turns everything off.
    host().click(m(), 10, 20);
    EXPECT_EQ(light, 0u);
}

// Whole call lists are compared, so an extra, missing or reordered host call fails just as a wrong
// argument does.
TEST_F(Overhead, RoutinesMakeExactlyTheirHostCalls) {
    start();
    ElementHeader* root = m().root();
    // The panel's variable record is recovered from the logged bind call, whose first argument is
    // its address. The loop keeps the last such call if there are several.
    const ModuleVar* bound = nullptr;
    for (const ServiceCall& c : m().calls)
        if (c.slot == service::bind_named) bound = reinterpret_cast<const ModuleVar*>(c.args.at(0));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->token, 0u);
    // The host has filled in the record with the address of the test's own variable, which is how
    // the knob's writes reach light without a host call.
    EXPECT_EQ(bound->pointer, &light);

    EXPECT_EQ(calls_of(m(), [&] { host().query(m()); }), std::vector<ServiceCall>{query_elements(root)});
    // The elements are initialized before the name is bound.
    std::vector<ServiceCall> initialize_expected = {initialize_elements(root), bind_named(bound, "Light")};
    EXPECT_EQ(calls_of(m(), [&] { host().initialize(m()); }), initialize_expected);
    EXPECT_EQ(calls_of(m(), [&] { host().update(m()); }), std::vector<ServiceCall>{update_elements(root)});
    EXPECT_EQ(calls_of(m(), [&] { host().generate(m(), 2); }), std::vector<ServiceCall>{generate_elements(root, 2)});
    EXPECT_EQ(calls_of(m(), [&] { host().draw(m()); }), std::vector<ServiceCall>{draw_elements(root)});

    // Kill withdraws the mouse list before the elements go; the install below puts the elements in
    // place first and the mouse list after them.
    std::vector<ServiceCall> kill_expected = {unregister_mouse(m()), kill_elements(root)};
    EXPECT_EQ(calls_of(m(), [&] { host().kill(m()); }), kill_expected);

    std::size_t from = m().calls.size();
    host().install(m());
    std::vector<ServiceCall> install_expected = {install_elements(root, m().resource_handle), install_mouse(m()),
                                                 register_mouse(m())};
    EXPECT_EQ(calls_since(m(), from), install_expected);

    // The switch clicks: 0x10000 first, nothing else.
    from = m().calls.size();
    host().click(m(), 220, 30);
    EXPECT_EQ(calls_since(m(), from), std::vector<ServiceCall>{send_key_event(switch_click, 0)});
    from = m().calls.size();
    host().click(m(), 310, 25);
    EXPECT_EQ(calls_since(m(), from), std::vector<ServiceCall>{send_key_event(0x10173, 10)});
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(host().problems().empty()) << host().problems().front();
}

// ---- The shipped module and its artwork -------------------------------------

TEST(OverheadBinary, ShippedModule) {
    check_shipped_module("zanth_overhead");
}

// The bitmaps as the gauge's description lists them: ids, sizes, depths.
TEST(OverheadBinary, CarriesTheDescribedBitmaps) {
    expect_bitmaps("zanth_overhead", {{0x1000, 426, 57, 8}, {0x1003, 426, 40, 8}, {0x2000, 70, 32, 8}, {0x2003, 70, 32, 8}, {0x3000, 108, 30, 8}, {0x3003, 108, 30, 8}, {0x4000, 20, 26, 8}, {0x4003, 20, 25, 8}});
}

// Compared exactly, with no tolerance: a pixel one step away from black already counts as ink.
const art::Rgb black{0, 0, 0};

TEST(OverheadArtwork, BackgroundIsBlackExceptTheOvrButton) {
    Bench bench{{"zanth_overhead"}};
    const art::DecodedBitmap* strip = bench[0].bitmap(0x1000);
    ASSERT_NE(strip, nullptr);
    int button = 0;
    for (int y = 0; y < strip->height; ++y)
        for (int x = 0; x < strip->width; ++x) {
            // The button's mouse area as half-open ranges: 302 + 24 = 326 and 20 + 14 = 34.
            const bool inside = x >= 302 && x < 326 && y >= 20 && y < 34;
            if (inside) {
                button += strip->image.at(x, y) != black;
            } else {
                EXPECT_EQ(strip->image.at(x, y), black) << x << "," << y;
            }
        }
    // The area has 24 * 14 = 336 pixels, so more than 252 of them must be painted. The rest leaves
    // room for black pixels such as rounded corners.
    EXPECT_GT(button, 24 * 14 * 3 / 4) << "the button fills its mouse area";
    // The sample lies 4 pixels in from the button's left edge at half its height, not at
    // mid-width, which is 314. A pixel with equal red and blue, such as white lettering, would
    // fail the strict comparison.
    const art::Rgb centre = strip->image.at(306, 27);
    EXPECT_GT(centre.b, centre.r) << "a blue button";
}

TEST(OverheadArtwork, LegendsAreNotHiddenUnderTheSwitches) {
    // Every legend pixel must stay visible: where a switch picture (either
    // image) is drawn over the overlay, the legend must have no ink.
    Bench bench{{"zanth_overhead"}};
    Module& m = bench[0];
    const art::DecodedBitmap* overlay = m.bitmap(0x1003);
    ASSERT_NE(overlay, nullptr);
    struct Switch {
        u32 bitmap;
        int x, y;
    } switches[] = {{0x3000, 98, 18},  {0x4000, 368, 22}, {0x4000, 337, 22}, {0x2000, 3, 10},
                    {0x4000, 250, 22}, {0x4000, 272, 22}, {0x4000, 214, 22}, {0x4000, 405, 22}};
    // One flag per overlay pixel, stored row by row at y * width + x, and set where either image
    // of any switch has ink.
    std::vector<bool> covered(static_cast<std::size_t>(overlay->width * overlay->height), false);
    for (const Switch& s : switches)
        for (u32 image : {s.bitmap, s.bitmap + 3}) {
            const art::DecodedBitmap* picture = m.bitmap(image);
            ASSERT_NE(picture, nullptr);
            for (int y = 0; y < picture->height; ++y)
                for (int x = 0; x < picture->width; ++x) {
                    const int ox = s.x + x, oy = s.y + y;
                    // The switches reach below the overlay, which is 40 rows high: the landing
                    // levers end at 18 + 30 = 48. Without the bounds test those rows would index
                    // past the end of covered.
                    if (picture->image.at(x, y) != black && ox < overlay->width && oy < overlay->height)
                        covered[static_cast<std::size_t>(oy * overlay->width + ox)] = true;
                }
        }
    int ink = 0;
    for (int y = 0; y < overlay->height; ++y)
        for (int x = 0; x < overlay->width; ++x) {
            const art::Rgb c = overlay->image.at(x, y);
            if (c == black) continue;
            ++ink;
            EXPECT_FALSE(covered[static_cast<std::size_t>(y * overlay->width + x)]) << x << "," << y;
            // Blending orange with black scales the channels together and keeps their order, so
            // the softened edges of letters pass as well.
            EXPECT_TRUE(c.r >= c.g && c.g >= c.b) << "orange lettering at " << x << "," << y;
        }
    // The loop checks only pixels that are not black, so an empty overlay would pass it. This
    // lower limit rules that out.
    EXPECT_GT(ink, 500) << "the overlay carries the legends";
    // Nor under the OVR button of the background.
    for (int y = 20; y < 34; ++y)
        for (int x = 302; x < 326; ++x) EXPECT_EQ(overlay->image.at(x, y), black) << x << "," << y;
}

TEST(OverheadArtwork, EverySwitchHasTwoDifferentPositions) {
    Bench bench{{"zanth_overhead"}};
    for (u32 id : {0x2000u, 0x3000u, 0x4000u}) {
        SCOPED_TRACE(id);
        const art::DecodedBitmap* first = bench[0].bitmap(id);
        const art::DecodedBitmap* second = bench[0].bitmap(id + 3);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        int differ = 0;
        // The two images of the single switch are 26 and 25 rows high. Only the rows both have are
        // compared, so the second image is not read past its last row.
        for (int y = 0; y < std::min(first->height, second->height); ++y)
            for (int x = 0; x < first->width; ++x) differ += first->image.at(x, y) != second->image.at(x, y);
        EXPECT_GT(differ, 20);
    }
}

// ---- What every gauge shares ------------------------------------------------------

TEST(OverheadContracts, GaugeHeader) {
    Bench bench{{"zanth_overhead"}};
    expect_gauge_header(bench[0], {.name = "zanth_overhead", .size_value = 426, .background_flags = 0x1});
}

TEST(OverheadContracts, MouseList) {
    // The areas are listed in the order of the panel's mouse list. The last six name no event id:
    // the panel handles those clicks itself, and EveryClick shows what each of them does.
    expect_mouse_list("zanth_overhead", 0xA139,
                      {{.box = {98, 18, 108, 30}, .event_id = 0x100D7},
                       {.box = {337, 22, 20, 25}, .event_id = 0x10018},
                       {.box = {368, 22, 20, 25}, .event_id = 0x10026},
                       {.box = {3, 10, 70, 30}},
                       {.box = {250, 22, 20, 25}},
                       {.box = {272, 22, 20, 25}},
                       {.box = {214, 22, 20, 25}},
                       {.box = {405, 22, 20, 25}},
                       {.box = {302, 20, 24, 14}}});
}

// Only the legends overlay switches; the switches it carries show by day too.
TEST(OverheadContracts, Lighting) {
    expect_lighting({.module = "zanth_overhead", .rule = LightRule::reader, .normal_set = {}, .lit_set = {2}});
}

}  // namespace
