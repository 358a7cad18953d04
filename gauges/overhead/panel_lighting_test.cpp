// The pilot turns on the panel lights: the overhead panel's knob writes
// "Light", which the standby compass owns, and at the next update the
// overhead legends and the compass's lit card show. Both modules loaded
// together, in the orders a host may run them.
#include "support.h"

namespace {

using namespace test;

enum class Order {
    compass_first,              // installs, then initializes, compass first
    overhead_first,             // the same, overhead first: the compass still installs before any initialize
    overhead_before_compass,    // overhead installed and initialized before the compass is installed
};

struct Case {
    const char* what;
    Order order;
    bool bound;  // the overhead panel found the compass's "Light"
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

struct PanelLighting : ::testing::TestWithParam<Case> {};

TEST_P(PanelLighting, OneClickOnTheKnobLightsThePanelAndASecondDarkensIt) {
    const Case& c = GetParam();
    const bool compass_loaded_first = c.order == Order::compass_first;
    // Parentheses: with braces the two names would make one string.
    Bench bench = compass_loaded_first ? Bench({"zanth_compass", "zanth_overhead"})
                                       : Bench({"zanth_overhead", "zanth_compass"});
    Host& host = bench.host;
    Module& compass = *host.find("zanth_compass");
    Module& overhead = *host.find("zanth_overhead");
    if (c.order == Order::overhead_before_compass) {
        host.install(overhead);
        host.initialize(overhead);
        host.install(compass);
        host.initialize(compass);
    } else {
        host.start();
    }
    host.set(0x53, 90.0);
    host.frame();

    u32& light = *static_cast<u32*>(host.named("Light")->storage);
    auto knob = [&] { return host.state(elements_of(overhead).at(5))->value; };
    auto legends = [&] { return !is_hidden(*elements_of(overhead).at(1)); };
    auto compass_cards = [&] {
        auto cards = elements_of(compass);
        return std::pair{!is_hidden(*cards.at(1)), !is_hidden(*cards.at(2))};
    };
    const std::pair normal_card{true, false}, lit_card{false, true};

    ASSERT_EQ(light, 0u);
    EXPECT_EQ(knob(), 0.0);
    EXPECT_EQ(legends(), !c.bound) << "an unbound panel shows its legends";
    EXPECT_EQ(compass_cards(), normal_card);

    // First click: "Light" at once when bound; everything else at the next update.
    host.click(overhead, 10, 20);
    EXPECT_TRUE(host.key_events().empty());
    EXPECT_EQ(light, c.bound ? 1u : 0u);
    host.frame();
    EXPECT_EQ(knob(), 1.0);
    EXPECT_TRUE(legends());
    EXPECT_EQ(compass_cards(), c.bound ? lit_card : normal_card);
    EXPECT_EQ(host.state(elements_of(compass).at(2))->x, 270.0) << "the lit card shows the heading too";

    // Second click: all back.
    host.click(overhead, 10, 20);
    EXPECT_EQ(light, 0u);
    host.frame();
    EXPECT_EQ(knob(), 0.0);
    EXPECT_EQ(legends(), !c.bound);
    EXPECT_EQ(compass_cards(), normal_card);
    EXPECT_TRUE(host.key_events().empty());

    // Kills first, then unloads: nobody is left pointing into the compass.
    host.kill_all();
    host.unload_all();
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

INSTANTIATE_TEST_SUITE_P(Orders, PanelLighting,
                         ::testing::Values(Case{"compass first", Order::compass_first, true},
                                           Case{"overhead first", Order::overhead_first, true},
                                           Case{"overhead before compass", Order::overhead_before_compass, false}),
                         [](const auto& info) {
                             switch (info.param.order) {
                             case Order::compass_first: return "CompassFirst";
                             case Order::overhead_first: return "OverheadFirst";
                             default: return "OverheadInitializedBeforeCompassInstalled";
                             }
                         });

}  // namespace

namespace {

using namespace test;

// Kill only unregisters the name: the overhead panel keeps its pointer into
// the compass's storage, and the bench says so if the compass would go first.
TEST(PanelLightingLifetime, KillLeavesTheBoundPointerAndUnloadingTheOwnerFirstIsReported) {
    Bench bench{{"zanth_compass", "zanth_overhead"}};
    bench.expect_problem("zanth_compass unloaded while zanth_overhead still holds a pointer into it");
    Host& host = bench.host;
    host.start();
    Module& compass = bench[0];
    Module& overhead = bench[1];
    const void* storage = host.named("Light")->storage;

    host.kill(compass);
    EXPECT_EQ(host.named("Light"), nullptr);
    host.click(overhead, 30, 25);
    EXPECT_EQ(*static_cast<const u32*>(storage), 1u) << "the knob still writes through its pointer";
    EXPECT_TRUE(host.problems().empty());

    host.unload(compass);
    ASSERT_EQ(host.problems().size(), 1u);
    EXPECT_NE(host.problems()[0].find("zanth_overhead still holds a pointer"), std::string::npos)
        << host.problems()[0];
}

}  // namespace

namespace {

using namespace test;

// The lit overlay (bitmap 0x1003) of a module, or nullptr.
ElementHeader* lit_overlay_of(const Module& m) {
    for (ElementHeader* e : elements_of(m))
        if (e->type == ElementType::static_image && e->bitmap_id == 0x1003) return e;
    return nullptr;
}

// The whole panel follows the knob: every reader loaded beside the compass
// and the overhead panel shows its lit overlay after one click and hides it
// after the second.
TEST(PanelLightingReaders, EveryLoadedReaderFollowsTheKnob) {
    Bench bench{{"zanth_compass", "zanth_overhead", "zanth_engine", "zanth_asi"}};
    Host& host = bench.host;
    host.start();
    host.frame();
    Module& overhead = *host.find("zanth_overhead");
    const std::vector<Module*> readers = {&overhead, host.find("zanth_engine"), host.find("zanth_asi")};
    auto lit = [&](Module* m) {
        ElementHeader* overlay = lit_overlay_of(*m);
        EXPECT_NE(overlay, nullptr) << m->name;
        return overlay != nullptr && !is_hidden(*overlay);
    };
    for (Module* m : readers) EXPECT_FALSE(lit(m)) << m->name;

    host.click(overhead, 30, 25);
    host.frame();
    for (Module* m : readers) EXPECT_TRUE(lit(m)) << m->name << " after the first click";

    host.click(overhead, 30, 25);
    host.frame();
    for (Module* m : readers) EXPECT_FALSE(lit(m)) << m->name << " after the second click";
    EXPECT_TRUE(host.problems().empty());
}

}  // namespace
