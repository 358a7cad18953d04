// The aircraft the bench plays: every key event a gauge sends either does
// what its row says or is listed as left alone; the gear and the valves
// travel over simulated seconds; flight values reach the gauges as the
// marks they mean.
#include <cmath>

#include "aircraft/aircraft.h"
#include "support.h"

namespace {

using namespace test;
using bench::Aircraft;

struct EventCase {
    const char* what;
    u32 event;
    std::vector<std::pair<u32, double>> before;   // tokens
    std::vector<std::pair<u32, double>> after;    // tokens
    std::vector<std::pair<const char*, double>> systems;
};

void PrintTo(const EventCase& c, std::ostream* out) { *out << c.what; }

// Each event sent twice: a toggle comes back, a setting stays.
const EventCase event_cases[] = {
    {"gear lever down", 0x1021F, {{0x14B, 0}}, {{0x14B, 1}}, {}},
    {"gear lever up", 0x10220, {{0x14B, 1}}, {{0x14B, 0}}, {}},
    {"parking brake set", 0x100D8, {{0x143, 0}}, {{0x143, 1}}, {}},
    {"parking brake released", 0x10034, {{0x143, 1}}, {{0x143, 0}}, {}},
    {"landing lights toggle", 0x100D7, {{0x0E, 0}}, {{0x0E, 0}}, {}},
    {"navigation lights, flash", 0x10018, {{0x0B, 1}}, {{0x0B, 1}}, {}},
    {"navigation lights, steady", 0x10026, {{0x0A, 0}}, {{0x0A, 0}}, {}},
    {"clock hours back over midnight", 0x10079, {{0x03, 0.5}}, {{0x03, 22.5}}, {}},
    {"clock hours on over midnight", 0x1007A, {{0x03, 23.25}}, {{0x03, 1.25}}, {}},
    {"clock minutes back", 0x1007B, {{0x04, 0.75}}, {{0x04, 58.75}}, {}},
    {"clock minutes on", 0x1007C, {{0x04, 10}}, {{0x04, 12}}, {}},
    {"clock stopped and started", 0x1007D, {}, {}, {{"clock.running", 1}}},
    {"free gyro slewed right", 0x10155, {{0x54, 359}}, {{0x54, 1}}, {}},
    {"free gyro slewed left", 0x10156, {{0x54, 0.5}}, {{0x54, 358.5}}, {}},
    {"tank 1 pumps on", 0x101BF, {}, {}, {{"fuel.pumps.tank1", 1}}},
    {"tank 2 pumps off", 0x101C8, {}, {}, {{"fuel.pumps.tank2", 0}}},
    {"tank 3 pumps on", 0x101C9, {}, {}, {{"fuel.pumps.tank3", 1}}},
    {"engine valves closed", 0x101A3, {}, {}, {{"fuel.engine_valves", 0}}},
    {"crossfeed from tank 3", 0x10161, {}, {}, {{"fuel.crossfeed", 3}, {"fuel.crossfeed_valve", 1}}},
    {"crossfeed closed", 0x1015F, {}, {}, {{"fuel.crossfeed", 0}, {"fuel.crossfeed_valve", 0}}},
    {"pitot heat on", 0x10218, {}, {}, {{"anti_ice.pitot_heat", 1}}},
    {"engine anti-ice off", 0x101EE, {}, {}, {{"anti_ice.engines", 0}}},
    {"yaw damper above 254 knots", 0x10215, {}, {}, {{"yaw_damper.high_speed", 1}}},
};

struct Events : ::testing::TestWithParam<EventCase> {};

TEST_P(Events, DoWhatTheirRowsSay) {
    const EventCase& c = GetParam();
    // Any module sends them: the brake panel's bench stands in for all.
    Bench bench{{"zanth_brake"}};
    Host& host = bench.host;
    for (auto [token, value] : c.before) host.set(token, value);
    for (int i = 0; i < 2; ++i) host.send_key_event({c.event, 0, "test", false});
    for (auto [token, value] : c.after) EXPECT_DOUBLE_EQ(host.get(token), value) << "token 0x" << std::hex << token;
    for (auto [name, value] : c.systems) EXPECT_EQ(bench.aircraft->value(name), value) << name;
    EXPECT_TRUE(bench.aircraft->left_alone().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Events, ::testing::ValuesIn(event_cases), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

}  // namespace

namespace {

using namespace test;

constexpr double update = 1.0 / 30;

// Simulated time in updates, each followed by a frame, as a panel run goes.
void fly(Bench& bench, double seconds) {
    Host& host = bench.host;
    for (long i = std::lround(seconds / update); i > 0; --i) {
        bench.aircraft->advance(update);
        host.frame();
    }
}

TEST(AircraftTravel, TheGearTakesEightSecondsEachWayAndTheValvesThree) {
    Bench bench{{"zanth_gear"}};
    Host& host = bench.host;
    host.start();
    host.set(0x14B, 0);
    host.click(bench[0], 188, 365);  // gear down
    EXPECT_EQ(host.get(0x14B), 1.0);
    EXPECT_EQ(host.get(0x14D), 0.0) << "the gear starts moving with time";
    fly(bench, 4);
    EXPECT_NEAR(host.get(0x14D), 16383 / 2.0, 1e-6);
    fly(bench, 5);
    EXPECT_EQ(host.get(0x14D), 16383.0) << "and stops down";
    host.click(bench[0], 188, 166);  // gear up
    fly(bench, 2);
    EXPECT_NEAR(host.get(0x14D), 16383 * 0.75, 1e-6);

    Aircraft& aircraft = *bench.aircraft;
    host.send_key_event({0x101A3, 0, "test", false});  // engine valves closed
    fly(bench, 1.5);
    EXPECT_NEAR(*aircraft.value("fuel.engine_valves.position"), 0.5, 1e-9);
    fly(bench, 3);
    EXPECT_EQ(aircraft.value("fuel.engine_valves.position"), 0.0);
}

TEST(AircraftTime, TheClockRunsOverMidnightUnlessStoppedAndTheGearWarningBlinksOnceASecond) {
    Bench bench{{"zanth_gear"}};
    Host& host = bench.host;
    host.start();
    // 23:59:30, the hours and minutes with their fractions.
    host.set(0x03, 23 + 59.5 / 60);
    host.set(0x04, 59.5);
    host.set(0x05, 30);
    // In the air, slow, gear up: warning condition 4.
    host.set(0x3C, 0);
    host.set(0x3D, 120);
    // Half of each second, give or take the update on the edge.
    const ElementHeader& warning = *elements_of(bench[0]).at(2);
    for (int second = 0; second < 45; ++second) {
        int shown = 0;
        for (int i = 0; i < 30; ++i) {
            bench.aircraft->advance(update);
            host.frame();
            shown += is_hidden(warning) ? 0 : 1;
        }
        if (second < 3) {
            EXPECT_NEAR(shown, 15, 1) << "second " << second;
        }
    }
    EXPECT_NEAR(host.get(0x03), 15.0 / 3600, 1e-9);
    EXPECT_NEAR(host.get(0x04), 0.25, 1e-6);
    EXPECT_NEAR(host.get(0x05), 15, 1e-6);

    host.send_key_event({0x1007D, 0, "test", false});  // START/STOP
    const double stopped = host.get(0x05);
    fly(bench, 10);
    EXPECT_EQ(host.get(0x05), stopped);
}

// Flight values in plain units come out on the dials at the marks they mean.
TEST(AircraftFlightValues, ReachTheGaugesAsTheMarksTheyMean) {
    Bench bench{{"zanth_engine", "zanth_gear", "zanth_vsi", "zanth_compass", "zanth_asi"}};
    Host& host = bench.host;
    Aircraft& aircraft = *bench.aircraft;
    host.start();
    host.set(0x87, 123);  // engine 1 is never given: its tokens stay as set
    for (auto [name, value] : std::initializer_list<std::pair<const char*, double>>{
             {"engine2", 1}, {"throttle2", 0}, {"engine3", 1}, {"throttle3", -0.5}, {"flaps", 10},
             {"vertical_speed", 1000}, {"heading", 90}, {"airspeed", 250}, {"altitude", 0}})
        ASSERT_TRUE(aircraft.set(name, value)) << name;
    EXPECT_FALSE(aircraft.set("airspeeed", 1));
    bench.aircraft->advance(0);
    for (int i = 0; i < 200; ++i) host.frame();  // needles arrive at their maximum turn

    auto value = [&](const char* module, int element) { return host.state(elements_of(*host.find(module)).at(element - 1))->value; };
    // Engine 2 at idle: N1 25 per cent of the 100 mark, N2 60 per cent,
    // EPR 1.02, fuel flow at the 1 mark, EGT 420 of 800 degrees.
    EXPECT_NEAR(value("zanth_engine", 12), 0.25 * 17315, 1e-6);
    EXPECT_NEAR(value("zanth_engine", 6), 0.60, 1e-9);
    EXPECT_NEAR(value("zanth_engine", 15), 1.02, 1e-9);
    EXPECT_NEAR(value("zanth_engine", 3), 500, 1e-9);
    EXPECT_NEAR(value("zanth_engine", 9), 420.0 / 800 * 16383, 1e-6);
    EXPECT_EQ(host.get(0x87), 123.0);
    // Engine 3 in reverse: its reverser light, not engine 2's.
    EXPECT_FALSE(is_hidden(*elements_of(*host.find("zanth_engine")).at(35)));
    EXPECT_TRUE(is_hidden(*elements_of(*host.find("zanth_engine")).at(36)));
    // Flaps 10 lies halfway between the 5 and 15 marks of the flap dial.
    EXPECT_NEAR(value("zanth_gear", 18), (6143 + 10237) / 2.0, 1e-9);
    EXPECT_NEAR(value("zanth_vsi", 2), 1000, 1e-9);
    EXPECT_EQ(host.state(elements_of(*host.find("zanth_compass")).at(1))->y, 1.0);
    EXPECT_NEAR(host.state(elements_of(*host.find("zanth_compass")).at(1))->x, 270, 1e-9) << "E in the window";
    // At sea level the indicated airspeed is the true one: Mach 250 / 661.5.
    EXPECT_NEAR(host.get(0x40) / 20480, 250 / 661.4786, 1e-3);
    EXPECT_DOUBLE_EQ(host.get(0x3F) / 128, 350.0);
    EXPECT_NEAR(value("zanth_asi", 10), 350.0, 1e-9) << "the maximum-speed pointer";

    // High up: 280 knots indicated is Mach 0.74 at 30000 feet in the
    // standard atmosphere, and at 35000 feet Mach 0.90 comes at 310 knots,
    // below the 350 knots that hold lower down.
    aircraft.set("altitude", 30000);
    aircraft.set("airspeed", 280);
    aircraft.advance(0);
    EXPECT_NEAR(host.get(0x40) / 20480, 0.742, 0.005);
    EXPECT_NEAR(host.get(0x49), 30000 * 0.3048, 1e-9);
    aircraft.set("altitude", 35000);
    aircraft.advance(0);
    EXPECT_NEAR(host.get(0x3F) / 128, 310.0, 3.0);

    // The free gyro, slewed by its knob, turns with the aircraft.
    for (int i = 0; i < 10; ++i) host.send_key_event({0x10155, 0, "test", false});
    aircraft.set("heading", 110);
    aircraft.advance(0);
    EXPECT_NEAR(host.get(0x54), 120, 1e-9);
    EXPECT_EQ(host.get(0x51), 110.0);
}

TEST(AircraftLeftAlone, EachEventOnceWithItsModulesAndCount) {
    Bench bench{{"zanth_sticker", "zanth_overhead", "zanth_compass"}};
    Host& host = bench.host;
    host.start();
    host.frame();
    for (int i = 0; i < 3; ++i) host.click(bench[0], 50, 30);  // the sticker: 0x10000
    host.click(bench[1], 224, 34);                             // taxi light: 0x10000
    host.click(bench[1], 310, 25);                             // OVR: 0x10173 with 10
    host.click(bench[1], 150, 30);                             // landing lights: answered
    const std::vector<bench::LeftAlone>& left = bench.aircraft->left_alone();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].id, 0x10000u);
    EXPECT_EQ(left[0].count, 4);
    EXPECT_EQ(left[0].modules, (std::vector<std::string>{"zanth_sticker", "zanth_overhead"}));
    EXPECT_EQ(left[1].id, 0x10173u);
    EXPECT_EQ(left[1].value, 10u);
    EXPECT_EQ(left[1].count, 1);
    EXPECT_EQ(host.get(0x0E), 1.0);
}

}  // namespace
