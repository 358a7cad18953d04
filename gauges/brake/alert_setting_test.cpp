// The altitude alert setting from end to end: the annunciator registers
// "Alt.Alert" and lights its alert from it, the parking brake panel binds
// it, shows it, steps it and lights its own alert from it.
#include <string>
#include <vector>

#include "support.h"

namespace {

using namespace test;

constexpr u32 altitude = 0x4A;

// Drawing order in each gauge.
constexpr std::size_t annunciator_alert_light = 5;
constexpr std::size_t brake_readout = 4, brake_alert_light = 5;

constexpr std::pair<int, int> knob_left{200, 124}, knob_right{280, 124};

struct Panel {
    Bench bench{{"zanth_low_fuel", "zanth_brake"}, {}, without_aircraft};
    Host& host = bench.host;
    Module& annunciator = bench[0];
    Module& brake = bench[1];

    explicit Panel(const std::vector<std::string>& order) {
        host.set_order(order);
        // Tanks full, so that only the alert lights can change.
        for (u32 tank : {0x130u, 0x131u, 0x12Fu}) host.set(tank, 5000.0);
        host.start();
        host.frame();
    }
    ~Panel() { EXPECT_TRUE(host.problems().empty()) << host.problems().front(); }

    u32& setting() { return *static_cast<u32*>(host.named("Alt.Alert")->storage); }
    bool shown(Module& m, std::size_t element) { return !is_hidden(*elements_of(m).at(element)); }
    std::pair<bool, bool> alert_lights() {
        return {shown(annunciator, annunciator_alert_light), shown(brake, brake_alert_light)};
    }
    std::string readout() { return host.state(elements_of(brake).at(brake_readout))->text; }
    void click(std::pair<int, int> point) { host.click(brake, point.first, point.second); }
};

const std::vector<std::vector<std::string>> install_orders = {{"zanth_low_fuel", "zanth_brake"},
                                                              {"zanth_brake", "zanth_low_fuel"}};

std::string describe(const std::vector<std::string>& order) { return order[0] + " first"; }

constexpr std::pair<bool, bool> both_on{true, true}, both_off{false, false};

TEST(AlertSetting, BrakePanelBindsTheAnnunciatorsStorage) {
    for (const auto& order : install_orders) {
        SCOPED_TRACE(describe(order));
        Panel panel(order);
        const bench::NamedVariable* named = panel.host.named("Alt.Alert");
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->owner, "zanth_low_fuel");
        EXPECT_EQ(panel.setting(), 11000u);
        EXPECT_EQ(panel.readout(), "11000");
    }
}

// A step on the brake panel moves both alert bands at the next update.
TEST(AlertSetting, StepMovesBothAlertLightsAtTheNextUpdate) {
    struct Case {
        double altitude;
        std::pair<bool, bool> at_11000, at_11100;
    } cases[] = {
        {11750, both_off, both_on},   // 750 above, then 650
        {10350, both_on, both_off},   // 650 below, then 750
        {11400, both_on, both_off},   // 400 above, then 300: on the edge
        {10650, both_on, both_on},    // 350 below, then 450
    };
    for (const auto& order : install_orders) {
        SCOPED_TRACE(describe(order));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.altitude);
            Panel panel(order);
            panel.host.set(altitude, c.altitude);
            panel.host.frame();
            EXPECT_EQ(panel.alert_lights(), c.at_11000);

            panel.click(knob_right);
            EXPECT_EQ(panel.setting(), 11100u) << "written in place at the click";
            EXPECT_EQ(panel.alert_lights(), c.at_11000) << "the lights follow at the next update";
            EXPECT_EQ(panel.readout(), "11000");
            panel.host.frame();
            EXPECT_EQ(panel.alert_lights(), c.at_11100);
            EXPECT_EQ(panel.readout(), "11100");

            panel.click(knob_left);
            panel.host.frame();
            EXPECT_EQ(panel.alert_lights(), c.at_11000);
            EXPECT_EQ(panel.readout(), "11000");
        }
    }
}

// The two alert lights keep their own conditions: the annunciator's needs
// 0x149 at 0, the brake panel's 0x148.
TEST(AlertSetting, EachAlertLightKeepsItsOwnCondition) {
    struct Case {
        u32 token;
        std::pair<bool, bool> lights;
    } cases[] = {{0x149, {false, true}}, {0x148, {true, false}}, {0x14B, both_off}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        Panel panel(install_orders[0]);
        panel.host.set(altitude, 10500);
        panel.host.set(c.token, 1.0);
        panel.host.frame();
        EXPECT_EQ(panel.alert_lights(), c.lights);
    }
}

// The setting lives in the annunciator: killed and installed again, it
// publishes the same storage with the value the brake panel left in it.
TEST(AlertSetting, SurvivesTheAnnunciatorsKillAndInstall) {
    Panel panel(install_orders[0]);
    for (int i = 0; i < 5; ++i) panel.click(knob_right);
    EXPECT_EQ(panel.setting(), 11500u);
    void* storage = panel.host.named("Alt.Alert")->storage;
    panel.host.kill(panel.annunciator);
    panel.host.install(panel.annunciator);
    panel.host.initialize(panel.annunciator);
    EXPECT_EQ(panel.host.named("Alt.Alert")->storage, storage);
    panel.host.set(altitude, 12000);
    panel.host.frame();
    EXPECT_EQ(panel.readout(), "11500");
    EXPECT_EQ(panel.alert_lights(), both_on);
}

// A brake panel initialized before the annunciator installs binds nothing,
// and keeps to that: the binding is made once.
TEST(AlertSetting, BrakePanelInitializedBeforeTheAnnunciatorWorksWithout) {
    Bench bench{{"zanth_low_fuel", "zanth_brake"}, {}, without_aircraft};
    Host& host = bench.host;
    host.install(bench[1]);
    host.initialize(bench[1]);
    host.install(bench[0]);
    host.initialize(bench[0]);
    host.set(altitude, 10500);
    host.frame();
    EXPECT_EQ(host.state(elements_of(bench[1]).at(brake_readout))->text, "    0");
    EXPECT_TRUE(is_hidden(*elements_of(bench[1]).at(brake_alert_light)));
    EXPECT_FALSE(is_hidden(*elements_of(bench[0]).at(annunciator_alert_light)));
    EXPECT_EQ(host.click(bench[1], knob_right.first, knob_right.second).function_result, 1u);
    EXPECT_EQ(*static_cast<u32*>(host.named("Alt.Alert")->storage), 11000u);
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

}  // namespace
