// The radio magnetic indicator, driven through the bench as the simulator
// drives it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "contracts.h"
#include "support.h"

#if !defined(_WIN32)
#include "render/render.h"  // the renderer draws natively only
#include "text.h"
#endif

namespace {

using namespace test;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

constexpr u32 adf_token = 0x27;
constexpr u32 vor_bearing_token = 0x3B;
constexpr u32 vor_radial_token = 0x19;
constexpr u32 slaved_token = 0x51;
constexpr u32 free_gyro_token = 0x54;
constexpr u32 click_event = 0x10000;

// Drawing order.
enum Element : std::size_t {
    background,
    left_selector,
    right_selector,
    card,
    single_needle,
    double_needle,
    card_lit,
    single_needle_lit,
    double_needle_lit,
    heading_source_switch,
    element_count,
};

// A point inside each mouse area.
struct At {
    int x, y;
};
constexpr At right_selector_area{360, 230};
constexpr At left_selector_area{150, 230};
constexpr At mode_switch_area{85, 160};
constexpr At upper_knob_left{340, 30};
constexpr At upper_knob_right{370, 30};
constexpr At radio_button{140, 320};
constexpr At fuel_button{310, 320};

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

struct Rmi : ::testing::Test {
    u32 light = 0;  // "Light", as the compass would register it
    Bench bench{{"zanth_rmi"}, {}, without_aircraft};
    Module& m = bench[0];
    Host& host = bench.host;

    void SetUp() override {
        host.register_named("Light", &light);
        host.start();
    }
    void TearDown() override { EXPECT_TRUE(host.problems().empty()) << host.problems().front(); }

    ElementHeader* at(std::size_t i) { return elements_of(m).at(i); }
    const bench::ElementState& state(std::size_t i) {
        const bench::ElementState* s = host.state(at(i));
        if (s == nullptr) throw std::runtime_error("element without host state");
        return *s;
    }
    bench::ClickResult click(At a) { return host.click(m, a.x, a.y); }
    // The callbacks read what the previous update refreshed: two updates.
    void settle() { host.frames(2); }

    // A needle's angle as both copies show it, or the card's rotation.
    double needle_angle(std::size_t normal, std::size_t lit) {
        EXPECT_TRUE(same(state(normal).value, state(lit).value)) << "the lit copy shows the same";
        return state(normal).value;
    }
    double single() { return needle_angle(single_needle, single_needle_lit); }
    double double_bars() { return needle_angle(double_needle, double_needle_lit); }
    double card_rotation() {
        EXPECT_TRUE(same(state(card).rotation, state(card_lit).rotation)) << "the lit card turns the same";
        return state(card).rotation;
    }
    // The images the selectors and the switch show: left, right, heading source.
    std::vector<double> pictures() {
        return {state(left_selector).value, state(right_selector).value, state(heading_source_switch).value};
    }
};

// ---- Records ----------------------------------------------------------------

TEST_F(Rmi, ElementTreeIsTheElementTable) {
    struct Row {
        const char* name;
        ElementType type;
        s32 bitmap;
        s32 x, y;
        s32 pivot_x, pivot_y;
        u32 flags;
        bool card_failures;
    } rows[] = {
        {"background", ElementType::static_image, 0x1000, 0, 0, 0, 0, 0x1, false},
        {"left selector", ElementType::icon, 0x2400, 124, 213, 0, 0, 0x3, false},
        {"right selector", ElementType::icon, 0x2500, 316, 214, 0, 0, 0x3, false},
        {"compass card", ElementType::sprite, 0x2100, 133, 19, 249, 138, 0x0, true},
        {"single needle", ElementType::needle, 0x2300, 249, 138, 93, 15, 0x3, false},
        {"double needle", ElementType::needle, 0x2200, 249, 138, 91, 15, 0x3, false},
        {"compass card, lit copy", ElementType::sprite, 0x2100, 133, 19, 249, 138, 0x4, true},
        {"single needle, lit copy", ElementType::needle, 0x2300, 249, 138, 93, 15, 0x7, false},
        {"double needle, lit copy", ElementType::needle, 0x2200, 249, 138, 91, 15, 0x7, false},
        {"heading-source switch", ElementType::icon, 0x2600, 70, 143, 0, 0, 0x3, false},
    };
    const std::vector<ElementHeader*> tree = elements_of(m);
    ASSERT_EQ(tree.size(), std::size_t{element_count});
    const FailureRecord* c = at(card)->failures;
    ASSERT_NE(c, nullptr);
    for (std::size_t i = 0; i < tree.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        ElementHeader* e = tree[i];
        EXPECT_EQ(e->type, rows[i].type);
        EXPECT_EQ(e->bitmap_id, rows[i].bitmap);
        EXPECT_EQ(e->position.x, rows[i].x);
        EXPECT_EQ(e->position.y, rows[i].y);
        EXPECT_EQ(e->pivot.x, rows[i].pivot_x);
        EXPECT_EQ(e->pivot.y, rows[i].pivot_y);
        EXPECT_EQ(e->image_flags, rows[i].flags) << "no hidden bit before an update";
        EXPECT_EQ(e->failures, rows[i].card_failures ? c : nullptr);
        EXPECT_EQ(e->owner, m.gauge);
    }
    // The background holds the left selector and the switch; from the left
    // selector on, a chain through the lit double needle.
    auto children = [](ElementHeader* e) {
        std::vector<ElementHeader*> list;
        for (ElementHeader** child = e->children; child != nullptr && *child != nullptr; ++child)
            list.push_back(*child);
        return list;
    };
    EXPECT_EQ(children(tree[background]), (std::vector<ElementHeader*>{tree[left_selector], tree[heading_source_switch]}));
    for (std::size_t i = left_selector; i < double_needle_lit; ++i)
        EXPECT_EQ(children(tree[i]), std::vector<ElementHeader*>{tree[i + 1]}) << i;
    EXPECT_EQ(tree[double_needle_lit]->children, nullptr);
    EXPECT_EQ(tree[heading_source_switch]->children, nullptr);

    // C: keys 11 and 4 freeze the card, then the terminator.
    EXPECT_EQ(c[0].key, 11u);
    EXPECT_EQ(c[0].action, 1u);
    EXPECT_EQ(c[1].key, 4u);
    EXPECT_EQ(c[1].action, 1u);
    EXPECT_EQ(c[2].key, 0u);
    EXPECT_EQ(c[2].action, 0u);
}

TEST_F(Rmi, CardIsASpriteTurnedByItsRotationSourceAlone) {
    for (std::size_t i : {card, card_lit}) {
        SCOPED_TRACE(i);
        auto* s = element_at<Sprite>(m, i);
        for (const SpriteSource* fixed : {&s->x, &s->y}) {
            EXPECT_EQ(fixed->source.token, 0u);
            EXPECT_EQ(fixed->callback, nullptr);
            EXPECT_EQ(fixed->scale, 0.0);
        }
        EXPECT_EQ(s->rotation.source.token, 0u);
        EXPECT_NE(s->rotation.callback, nullptr);
        EXPECT_EQ(s->rotation.scale, 1.0);
        EXPECT_EQ(s->texture_scale[0], 1.08f);
        EXPECT_EQ(s->texture_scale[1], 1.08f);
        EXPECT_EQ(s->offset.x, 165);
        EXPECT_EQ(s->offset.y, 55);
    }
    EXPECT_EQ(element_at<Sprite>(m, card_lit)->rotation.callback, element_at<Sprite>(m, card)->rotation.callback);
}

TEST_F(Rmi, NeedlesHaveNoTableAndTurnAtOnce) {
    for (std::size_t i : {single_needle, double_needle, single_needle_lit, double_needle_lit}) {
        SCOPED_TRACE(i);
        auto* n = element_at<Needle>(m, i);
        EXPECT_EQ(n->tip.x, 186);
        EXPECT_EQ(n->tip.y, 15);
        EXPECT_EQ(n->table, nullptr);
        EXPECT_EQ(n->entry_count, 0u);
        EXPECT_EQ(n->max_turn, 0);
        EXPECT_EQ(n->source.token, 0u);
        EXPECT_NE(n->callback, nullptr);
    }
    EXPECT_EQ(element_at<Needle>(m, single_needle_lit)->callback, element_at<Needle>(m, single_needle)->callback);
    EXPECT_EQ(element_at<Needle>(m, double_needle_lit)->callback, element_at<Needle>(m, double_needle)->callback);
    for (std::size_t i : {left_selector, right_selector, heading_source_switch}) {
        auto* icon = element_at<Icon>(m, i);
        EXPECT_EQ(icon->image_count, 2u);
        EXPECT_EQ(icon->source.token, 0u);
        EXPECT_NE(icon->callback, nullptr);
    }
}

// ---- Needles and card ----------------------------------------------------------

TEST_F(Rmi, AtLoadSingleNeedleOnVorDoubleOnAdfCardOnSlavedHeading) {
    host.set(adf_token, 30);
    host.set(vor_bearing_token, 200);
    host.set(vor_radial_token, 0);  // bearing 180 to the station
    host.set(slaved_token, 100);
    host.set(free_gyro_token, 250);
    settle();
    EXPECT_EQ(pictures(), (std::vector<double>{1, 0, 0}));
    EXPECT_EQ(single(), 180.0 - 100.0 - 90.0);
    EXPECT_EQ(double_bars(), 30.0 - 90.0);
    EXPECT_EQ(card_rotation(), 100.0);
}

TEST_F(Rmi, SingleNeedleOnVorIsTheBearingToTheStationFromTheHeading) {
    const double raw_degree = 182.0;
    struct Case {
        double radial;   // token 0x19
        double heading;  // token 0x51
        double angle;
    } cases[] = {
        {0, 0, 90.0},                  // b = 180
        {16380, 270, -90.0},           // b = 270: straight up
        {0, 200, 250.0},               // -20 + 360
        {32760, 10, 260.0},            // b = 360
        {0, 180, -90.0},               // equal: straight up
        {65520, 0, 450.0},             // b = 540, not reduced
        {0, 360, 90.0},                // -180 + 360
        {90 * raw_degree, 0, 180.0},   // b = 270
        {-0.0, -0.0, 90.0},
        {0, 180.000001, 360.0 - 0.000001 - 90.0},
        {nan, 0, nan},
        {0, nan, nan},
        {inf, 0, inf},
        {0, inf, -inf},
        {-inf, 0, -inf},
        {1e300, 0, 1e300 / 182.0 + 180.0 - 90.0},
        {0, 1e300, 180.0 - 1e300 + 360.0 - 90.0},
    };
    host.set(free_gyro_token, 77);  // the single needle always takes the slaved heading
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.radial) + " at heading " + std::to_string(c.heading));
        host.set(vor_radial_token, c.radial);
        host.set(slaved_token, c.heading);
        settle();
        if (std::isnan(c.angle) || std::isinf(c.angle)) {
            EXPECT_TRUE(same(single(), c.angle)) << single();
        } else {
            EXPECT_NEAR(single(), c.angle, 1e-9 * std::max(1.0, std::fabs(c.angle)));
        }
    }
    // On FREE GYRO too, the VOR bearing is taken from the slaved heading.
    click(mode_switch_area);
    host.set(vor_radial_token, 0);
    host.set(slaved_token, 200);
    settle();
    EXPECT_EQ(single(), 250.0);
}

// Both needles on ADF, and the double needle on VOR: the bearing less 90.
TEST_F(Rmi, AdfAndVorBearingsTurnTheNeedlesStraight) {
    click(left_selector_area);  // the single needle to ADF
    struct Case {
        double adf, vor, adf_angle, vor_angle;
    } cases[] = {
        {0, 0, -90, -90}, {90, 180, 0, 90}, {359.5, 360, 269.5, 270}, {-0.0, 720, -90, 630},
        {-45, 1e300, -135, 1e300}, {inf, -inf, inf, -inf}, {nan, nan, nan, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.adf) + " " + std::to_string(c.vor));
        host.set(adf_token, c.adf);
        host.set(vor_bearing_token, c.vor);
        settle();
        EXPECT_TRUE(same(single(), c.adf_angle)) << single();
        EXPECT_TRUE(same(double_bars(), c.adf_angle)) << double_bars();
        click(right_selector_area);  // the double needle to VOR
        settle();
        EXPECT_TRUE(same(double_bars(), c.vor_angle)) << double_bars();
        EXPECT_TRUE(same(single(), c.adf_angle)) << "the single needle keeps its own source";
        click(right_selector_area);  // and back to ADF
    }
}

TEST_F(Rmi, CardTakesTheHeadingTheSwitchChoosesUnwrapped) {
    struct Case {
        double slaved, free_gyro;
    } cases[] = {{0, 90}, {359.9, 0.1}, {360, 720}, {-10, 370}, {-0.0, 1e300}, {inf, -inf}, {nan, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slaved) + " " + std::to_string(c.free_gyro));
        host.set(slaved_token, c.slaved);
        host.set(free_gyro_token, c.free_gyro);
        settle();
        EXPECT_TRUE(same(card_rotation(), c.slaved)) << "SLAVED HDG";
        click(mode_switch_area);
        settle();
        EXPECT_TRUE(same(card_rotation(), c.free_gyro)) << "FREE GYRO";
        click(mode_switch_area);
    }
}

// ---- Clicks ------------------------------------------------------------------------

TEST_F(Rmi, EachToggleSendsTheClickEventThenFlipsItsStateAndPicture) {
    host.set(adf_token, 10);
    host.set(vor_bearing_token, 20);
    host.set(vor_radial_token, 0);
    host.set(slaved_token, 30);
    host.set(free_gyro_token, 40);
    settle();
    struct Case {
        At area;
        std::size_t picture;  // index in pictures()
        std::size_t icon;
    } cases[] = {{left_selector_area, 0, left_selector}, {right_selector_area, 1, right_selector},
                 {mode_switch_area, 2, heading_source_switch}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        const std::vector<double> before = pictures();
        // The state word as the icon's callback reads it when the event arrives.
        Icon* icon = element_at<Icon>(m, c.icon);
        double at_event = -1;
        host.answer(click_event, [&](Host&, u32) { at_event = icon->callback(&icon->source); });
        for (int click_count = 1; click_count <= 2; ++click_count) {
            host.clear_key_events();
            const std::size_t from = m.calls.size();
            const double state_before = icon->callback(&icon->source);
            const bench::ClickResult r = click(c.area);
            EXPECT_TRUE(r.called_function);
            EXPECT_EQ(r.function_result, 0u);
            // The event goes out inside the click, before the state changes.
            EXPECT_EQ(calls_since(m, from), std::vector<ServiceCall>{send_key_event(click_event, 0)});
            EXPECT_EQ(at_event, state_before);
            EXPECT_EQ(host.key_events(), (std::vector<bench::KeyEvent>{{.id = click_event, .value = 0, .module = "zanth_rmi"}}));
            settle();
            std::vector<double> expected = before;
            if (click_count == 1) expected[c.picture] = 1.0 - before[c.picture];
            EXPECT_EQ(pictures(), expected) << "click " << click_count;
        }
    }
    // Each toggle drives only its own element: the needles and the card on
    // their first sources again.
    EXPECT_EQ(single(), 180.0 - 30.0 - 90.0);
    EXPECT_EQ(double_bars(), 10.0 - 90.0);
    EXPECT_EQ(card_rotation(), 30.0);
}

TEST_F(Rmi, ButtonsAndUpperKnobSendTheirEventsAndChangeNothing) {
    host.set(adf_token, 10);
    host.set(slaved_token, 30);
    settle();
    struct Case {
        At area;
        bool function;
        u32 event, value;
    } cases[] = {
        {radio_button, true, 0x10174, 20},
        {fuel_button, true, 0x10175, 30},
        {upper_knob_left, false, 0x10156, 0},
        {upper_knob_right, false, 0x10155, 0},
    };
    auto everything = [&] {
        std::vector<double> all = pictures();
        all.insert(all.end(), {single(), double_bars(), card_rotation()});
        return all;
    };
    const std::vector<double> before = everything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        host.clear_key_events();
        const bench::ClickResult r = click(c.area);
        EXPECT_EQ(r.called_function, c.function);
        EXPECT_EQ(r.function_result, 0u);
        EXPECT_EQ(host.key_events(), (std::vector<bench::KeyEvent>{{.id = c.event, .value = c.value, .module = "zanth_rmi", .by_click = !c.function}}));
        settle();
        EXPECT_EQ(everything(), before);
    }
}

TEST_F(Rmi, AreaEdges) {
    struct Case {
        int x, y;
        int record;  // -1: no area
    } cases[] = {
        {332, 204, 1}, {384, 263, 1}, {331, 230, -1}, {340, 264, -1}, {123, 204, 2}, {182, 263, 2},
        {122, 230, -1}, {150, 203, -1}, {57, 119, 3}, {113, 199, 3}, {56, 160, -1}, {114, 160, -1},
        {85, 200, -1}, {327, 15, 4}, {357, 59, 4}, {358, 30, -1}, {359, 15, 5}, {384, 59, 5},
        {340, 14, -1}, {370, 60, -1}, {89, 295, 6}, {198, 347, 6}, {88, 320, -1}, {199, 320, -1},
        {140, 294, -1}, {257, 295, 7}, {366, 347, 7}, {256, 320, -1}, {367, 320, -1}, {249, 138, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        host.clear_key_events();
        EXPECT_EQ(host.click(m, c.x, c.y).record, c.record);
        if (c.record < 0) {
            EXPECT_TRUE(host.key_events().empty());
        }
    }
}

// ---- Lifecycle ---------------------------------------------------------------------

TEST_F(Rmi, StateWordsSurviveKillAndInstall) {
    click(left_selector_area);
    click(mode_switch_area);
    host.set(adf_token, 45);
    host.set(free_gyro_token, 123);
    host.kill(m);
    host.install(m);
    host.initialize(m);
    settle();
    EXPECT_EQ(pictures(), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(single(), 45.0 - 90.0);
    EXPECT_EQ(card_rotation(), 123.0);
}

TEST_F(Rmi, RoutinesMakeExactlyTheirHostCalls) {
    ElementHeader* root = m.root();
    EXPECT_EQ(root, *m.gauge->root);
    auto var = [](const ServiceCall& c) { return reinterpret_cast<const ModuleVar*>(c.args.at(0)); };
    // Expected first: after the kill there is no mouse list to name.
    const std::vector<ServiceCall> kill = {unregister_mouse(m), kill_elements(root)};
    EXPECT_EQ(calls_of(m, [&] { host.kill(m); }), kill);

    // Bound in one order at install...
    const std::vector<ServiceCall> install = calls_of(m, [&] { host.install(m); });
    ASSERT_EQ(install.size(), 8u);
    const ModuleVar* adf = var(install[1]);
    const ModuleVar* slaved = var(install[2]);
    const ModuleVar* radial = var(install[3]);
    const ModuleVar* vor = var(install[4]);
    const ModuleVar* free_gyro = var(install[5]);
    EXPECT_EQ(adf->token, adf_token);
    EXPECT_EQ(slaved->token, slaved_token);
    EXPECT_EQ(radial->token, vor_radial_token);
    EXPECT_EQ(vor->token, vor_bearing_token);
    EXPECT_EQ(free_gyro->token, free_gyro_token);
    EXPECT_EQ(install, (std::vector<ServiceCall>{install_elements(root, m.resource_handle), bind_module_var(adf),
                                                 bind_module_var(slaved), bind_module_var(radial),
                                                 bind_module_var(vor), bind_module_var(free_gyro), install_mouse(m),
                                                 register_mouse(m)}));

    const std::vector<ServiceCall> initialize = calls_of(m, [&] { host.initialize(m); });
    ASSERT_EQ(initialize.size(), 2u);
    const ModuleVar* lighting = var(initialize[1]);
    EXPECT_EQ(lighting->token, 0u);
    EXPECT_EQ(lighting->pointer, &light);
    EXPECT_EQ(initialize, (std::vector<ServiceCall>{initialize_elements(root), bind_named(lighting, "Light")}));

    // ... and refreshed in another at update; "Light" is read through its pointer.
    EXPECT_EQ(calls_of(m, [&] { host.update(m); }),
              (std::vector<ServiceCall>{update_elements(root), refresh_module_var(slaved), refresh_module_var(adf),
                                        refresh_module_var(radial), refresh_module_var(vor),
                                        refresh_module_var(free_gyro)}));
    EXPECT_EQ(calls_of(m, [&] { host.query(m); }), std::vector<ServiceCall>{query_elements(root)});
    EXPECT_EQ(calls_of(m, [&] { host.generate(m, 2); }), std::vector<ServiceCall>{generate_elements(root, 2)});
    EXPECT_EQ(calls_of(m, [&] { host.draw(m); }), std::vector<ServiceCall>{draw_elements(root)});
}

// ---- The shipped module and its artwork ---------------------------------------------

TEST(RmiBinary, ShippedModule) {
    check_shipped_module("zanth_rmi");
}

// The bitmaps as the gauge's description lists them: ids, sizes, depths.
TEST(RmiBinary, CarriesTheDescribedBitmaps) {
    expect_bitmaps("zanth_rmi", {{0x1000, 385, 348, 8}, {0x2100, 256, 256, 8}, {0x2103, 237, 236, 8}, {0x2200, 187, 32, 8}, {0x2300, 187, 31, 8}, {0x2400, 47, 49, 8}, {0x2403, 47, 49, 8}, {0x2500, 49, 50, 8}, {0x2503, 49, 50, 8}, {0x2600, 37, 37, 8}, {0x2603, 37, 37, 8}});
}

struct RmiArt : ::testing::Test {
    Bench bench{{"zanth_rmi"}};
    Module& m = bench[0];

    const art::DecodedBitmap& bitmap(u32 id) {
        return bitmap_of(m, id);
    }
    static bool black(art::Rgb c) { return c == art::Rgb{0, 0, 0}; }
    static bool white(art::Rgb c) { return c.r > 160 && c.g > 160 && c.b > 160; }
};

// Angle of a point from a centre, clockwise from straight up, 0 to 360.
double bearing_of(double dx, double dy) {
    const double a = std::atan2(dx, -dy) * 180.0 / std::numbers::pi;
    return a < 0 ? a + 360.0 : a;
}

double angular_distance(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// The card: a disc round its hub at the texture's centre, small enough to
// clear its mask's edges once scaled; each figure centred on its heading.
TEST_F(RmiArt, CardFiguresAtTheirHeadingsRoundTheHub) {
    const art::DecodedBitmap& texture = bitmap(0x2100);
    const double hub = 128.0;  // the texture's centre, about which the host turns it
    double widest = 0;
    int left = 256, right = -1, top = 256, bottom = -1;
    for (int y = 0; y < texture.height; ++y)
        for (int x = 0; x < texture.width; ++x) {
            if (black(texture.image.at(x, y))) continue;
            widest = std::max(widest, std::hypot(x + 0.5 - hub, y + 0.5 - hub));
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    EXPECT_NEAR((left + right + 1) / 2.0, hub, 0.5);
    EXPECT_NEAR((top + bottom + 1) / 2.0, hub, 0.5);
    // On the background the card's edge stays inside the mask (133, 19, 237 x 236)
    // round the pivot (249, 138).
    const double nearest_mask_edge = std::min({249.5 - 133, 133 + 237 - 249.5, 138.5 - 19, 19 + 236 - 138.5});
    EXPECT_LT(widest * 1.08, nearest_mask_edge);

    // Figures: the white ink between the hub and the graduations, sorted by
    // heading into the 30-degree sector round each figure.
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(30 * k);
        double weight = 0, sx = 0, sy = 0;
        for (int y = 0; y < texture.height; ++y)
            for (int x = 0; x < texture.width; ++x) {
                const double dx = x + 0.5 - hub, dy = y + 0.5 - hub;
                const double r = std::hypot(dx, dy);
                if (r < 60 || r > 92 || angular_distance(bearing_of(dx, dy), 30.0 * k) > 15) continue;
                if (white(texture.image.at(x, y))) weight += 1, sx += dx, sy += dy;
            }
        ASSERT_GT(weight, 15) << "no figure";
        EXPECT_LT(angular_distance(bearing_of(sx, sy), 30.0 * k), 1.5);
    }
    // The mask is plain black: the card shows through all of it.
    const art::DecodedBitmap& mask = bitmap(0x2103);
    EXPECT_EQ(std::count_if(mask.image.pixels.begin(), mask.image.pixels.end(), black),
              static_cast<long>(mask.image.pixels.size()));
}

#if !defined(_WIN32)
// Which figure stands at which heading: each 30-degree sector of the card,
// turned upright, is likest the figure drawn alone that belongs there (N,
// 3, 6, E, 12, 15, S, 21, 24, W, 30, 33; the cardinals 20 pixels high, the
// others 16, in the narrow bold face), of all twelve.
TEST_F(RmiArt, EachHeadingCarriesItsOwnFigure) {
    const art::DecodedBitmap& texture = bitmap(0x2100);
    const char* const figures[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
    const art::Rgb grey{70, 72, 76}, white{244, 244, 240};
    constexpr int half_width = 18, half_height = 14;
    // How white each pixel of a grid round a figure's centre is, 0 to 1;
    // `at(u, v)` is the pixel at (u, v) in the figure's upright frame.
    const auto grid = [&](const auto& at) {
        std::vector<double> g;
        for (int v = -half_height; v < half_height; ++v)
            for (int u = -half_width; u < half_width; ++u) {
                const art::Rgb p = at(u + 0.5, v + 0.5);
                g.push_back(std::clamp((p.g - grey.g) / double(white.g - grey.g), 0.0, 1.0));
            }
        return g;
    };
    std::vector<std::vector<double>> alone;
    for (int k = 0; k < 12; ++k) {
        art::Canvas canvas(2 * half_width, 2 * half_height, grey);
        art::text_centred(canvas, {art::Face::narrow_bold, k % 3 == 0 ? 20.0 : 16.0}, white,
                          {double(half_width), double(half_height)}, figures[k]);
        const art::Image image = canvas.image();
        alone.push_back(grid([&](double u, double v) {
            return image.at(int(std::floor(u + half_width)), int(std::floor(v + half_height)));
        }));
    }
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(std::string(figures[k]) + " at " + std::to_string(30 * k));
        // The figure's centre lies 80 pixels out from the hub at its heading,
        // its frame turned with it.
        const double a = 30.0 * k * std::numbers::pi / 180;
        const double cx = 128 + 80 * std::sin(a), cy = 128 - 80 * std::cos(a);
        const std::vector<double> sector = grid([&](double u, double v) {
            const double x = cx + u * std::cos(a) - v * std::sin(a), y = cy + u * std::sin(a) + v * std::cos(a);
            return texture.image.at(int(std::floor(x)), int(std::floor(y)));
        });
        int likest = -1;
        double best = std::numeric_limits<double>::max();
        for (int j = 0; j < 12; ++j) {
            double d = 0;
            for (std::size_t i = 0; i < sector.size(); ++i) d += (sector[i] - alone[j][i]) * (sector[i] - alone[j][i]);
            if (d < best) best = d, likest = j;
        }
        EXPECT_EQ(likest, k) << "the sector looks like " << figures[likest];
    }
}
#endif

TEST_F(RmiArt, BlackOnlyWhereSeenThrough) {
    // The background is opaque; so is the switch, whose picture is the mode
    // plate round its lever, the same paint as the background under it.
    const art::DecodedBitmap& background = bitmap(0x1000);
    EXPECT_EQ(std::count_if(background.image.pixels.begin(), background.image.pixels.end(), black), 0);
    for (u32 id : {0x2600u, 0x2603u}) {
        SCOPED_TRACE(id);
        const art::DecodedBitmap& lever = bitmap(id);
        EXPECT_EQ(std::count_if(lever.image.pixels.begin(), lever.image.pixels.end(), black), 0);
        for (int i = 0; i < 37; ++i)
            for (auto [x, y] : {std::pair{i, 0}, std::pair{i, 36}, std::pair{0, i}, std::pair{36, i}})
                ASSERT_EQ(lever.image.at(x, y), background.image.at(70 + x, 143 + y)) << x << "," << y;
    }
    // The selector knobs are round: exact black in their corners, none at their centres.
    for (u32 id : {0x2400u, 0x2403u, 0x2500u, 0x2503u}) {
        SCOPED_TRACE(id);
        const art::DecodedBitmap& knob = bitmap(id);
        EXPECT_TRUE(black(knob.image.at(0, 0)) && black(knob.image.at(knob.width - 1, knob.height - 1)));
        EXPECT_FALSE(black(knob.image.at(knob.width / 2, knob.height / 2 + 6)));
    }
}

// Each knob's arrow points towards its label: right or left to ADF, up to VOR.
TEST_F(RmiArt, SelectorArrowsPointAtTheirSources) {
    struct Case {
        u32 id;
        double pointing;  // degrees clockwise from up
    } cases[] = {{0x2400, 90}, {0x2403, 0}, {0x2500, 270}, {0x2503, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const art::DecodedBitmap& knob = bitmap(c.id);
        // The arrow is the only saturated colour on the knob.
        double weight = 0, sx = 0, sy = 0;
        for (int y = 0; y < knob.height; ++y)
            for (int x = 0; x < knob.width; ++x) {
                const art::Rgb p = knob.image.at(x, y);
                if (std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) < 80) continue;
                weight += 1, sx += x + 0.5 - knob.width / 2.0, sy += y + 0.5 - knob.height / 2.0;
            }
        ASSERT_GT(weight, 20);
        // The head carries more ink than the tail: the centre of the ink
        // lies on the arrow's side.
        EXPECT_LT(angular_distance(bearing_of(sx, sy), c.pointing), 5.0);
    }
}

// Each needle's ink is centred on its pivot row and its point is its tip.
TEST_F(RmiArt, NeedlesLieOnTheirPivotLine) {
    for (u32 id : {0x2200u, 0x2300u}) {
        SCOPED_TRACE(id);
        const art::DecodedBitmap& b = bitmap(id);
        double weight = 0, moment = 0;
        int last_column = -1, last_on_axis = -1;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                const art::Rgb c = b.image.at(x, y);
                if (black(c)) continue;
                const double w = c.r + c.g + c.b;
                weight += w, moment += w * (y + 0.5);
                last_column = std::max(last_column, x);
                if (y == 15) last_on_axis = std::max(last_on_axis, x);
            }
        ASSERT_GT(weight, 0);
        EXPECT_NEAR(moment / weight, 15.5, 0.25);
        EXPECT_EQ(last_column, 186);
        EXPECT_EQ(last_on_axis, 186);
    }
}

#if !defined(_WIN32)
// In the bench's picture, the figure of the heading stands under the lubber
// mark, and the card turns the right way: at 90 the N stands at 9 o'clock.
TEST(RmiPicture, HeadingUnderTheLubberMark) {
    Bench bench{{"zanth_rmi"}, {}, without_aircraft};
    Host& host = bench.host;
    Module& m = bench[0];
    host.start();
    host.click(m, left_selector_area.x, left_selector_area.y);  // both needles on ADF ...
    host.set(adf_token, 45);                                     // ... between two figures
    const art::Point pivot{249.5, 138.5};
    const double figure_radius = 80 * 1.08;
    // White ink within 12 pixels of the point `figure_radius` out along
    // `angle` (clear of the graduations): how much, and how far the middle of
    // its extent lies from the point.
    auto ink_at = [&](const art::Image& picture, double angle) {
        const art::Point p = art::on_dial(pivot, figure_radius, angle);
        int weight = 0;
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        for (int y = int(p.y) - 12; y <= int(p.y) + 12; ++y)
            for (int x = int(p.x) - 12; x <= int(p.x) + 12; ++x) {
                const art::Rgb c = picture.at(x, y);
                if (std::hypot(x + 0.5 - p.x, y + 0.5 - p.y) > 12 || c.r < 170 || c.g < 170 || c.b < 170) continue;
                ++weight;
                left = std::min(left, x + 0.0), right = std::max(right, x + 1.0);
                top = std::min(top, y + 0.0), bottom = std::max(bottom, y + 1.0);
            }
        return std::tuple{weight, (left + right) / 2 - p.x, (top + bottom) / 2 - p.y};
    };
    for (double heading : {0.0, 30.0, 90.0, 180.0, 270.0, 330.0, 360.0}) {
        SCOPED_TRACE(heading);
        host.set(slaved_token, heading);
        host.frames(2);
        const art::Image picture = bench::render(host, m).image;
        const auto [weight, dx, dy] = ink_at(picture, 0);
        ASSERT_GT(weight, 15) << "no figure under the lubber mark";
        EXPECT_NEAR(dx, 0, 1.0) << "the figure is centred under the mark";
        // N turns to where the heading says: at heading h it stands at -h.
        const auto [north, ndx, ndy] = ink_at(picture, -heading);
        EXPECT_GT(north, 15);
        EXPECT_LT(std::hypot(ndx, ndy), 2.0);
    }
    // Half way between two figures, none stands under the mark.
    host.set(slaved_token, 15);
    host.frames(2);
    EXPECT_LT(std::get<0>(ink_at(bench::render(host, m).image, 0)), 15);
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}
#endif

// ---- What every gauge shares ------------------------------------------------------

TEST(RmiContracts, GaugeHeader) {
    Bench bench{{"zanth_rmi"}};
    expect_gauge_header(bench[0], {.name = "zanth_rmi", .size_value = 144, .background_flags = 0x1});
}

TEST(RmiContracts, MouseList) {
    expect_mouse_list("zanth_rmi", 0,
                      {{.box = {332, 204, 60, 60}},
                       {.box = {123, 204, 60, 60}},
                       {.box = {57, 119, 57, 81}},
                       {.box = {327, 15, 31, 45}, .cursor = 2, .flags = 0x20200000, .event_id = 0x10156},
                       {.box = {359, 15, 31, 45}, .cursor = 1, .flags = 0x20200000, .event_id = 0x10155},
                       {.box = {89, 295, 110, 53}},
                       {.box = {257, 295, 110, 53}}});
}

// The card and the needles switch; the selectors (2, 3) and the switch (10)
// stay as they are.
TEST(RmiContracts, Lighting) {
    expect_lighting({.module = "zanth_rmi", .rule = LightRule::reader, .normal_set = {4, 5, 6}, .lit_set = {7, 8, 9}});
}

}  // namespace
