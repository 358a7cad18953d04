// The aircraft the bench plays: every key event a gauge sends moves its
// state or is listed as left alone; every token any gauge reads is written
// from the state; the panel starts cold and dark; the engines start, run
// and run down; the fuel goes where the fuel panel sends it; gear, flaps
// and the flight follow their controls.
#include <cmath>

#include "aircraft/aircraft.h"
#include "panel_support.h"
#include "session/run.h"

namespace {

using namespace test;
using bench::Aircraft;

constexpr double update = 1.0 / 30;

// Simulated time in updates, each followed by a frame, as a panel run goes.
void fly(Bench& bench, double seconds) {
    for (long i = std::lround(seconds / update); i > 0; --i) {
        bench.aircraft->advance(update);
        bench.host.frame();
    }
}

// Element n of a module, counted from 1 in drawing order.
const ElementHeader& element(Host& host, const char* module, int n) {
    return *elements_of(*host.find(module)).at(static_cast<std::size_t>(n - 1));
}
bool shown(Host& host, const char* module, int n) { return !is_hidden(element(host, module, n)); }
double value(Host& host, const char* module, int n) { return host.state(&element(host, module, n))->value; }

// ---- Key events ----------------------------------------------------------------

struct EventCase {
    const char* what;
    u32 event;
    std::vector<std::pair<const char*, double>> before;  // flight values
    std::vector<std::pair<u32, double>> after;           // tokens
    std::vector<std::pair<const char*, double>> systems;
};

void PrintTo(const EventCase& c, std::ostream* out) { *out << c.what; }

// Each event sent twice: a toggle comes back, a setting stays.
const EventCase event_cases[] = {
    {"gear lever down", 0x1021F, {{"gear", 0}}, {{0x14B, 1}}, {}},
    {"gear lever up", 0x10220, {{"gear", 1}}, {{0x14B, 0}}, {}},
    {"parking brake set", 0x100D8, {{"parking_brake", 0}}, {{0x143, 1}, {0x145, 16383}}, {}},
    {"parking brake released", 0x10034, {{"parking_brake", 1}}, {{0x143, 0}, {0x145, 0}}, {}},
    {"landing lights toggle", 0x100D7, {}, {{0x0E, 0}}, {}},
    {"navigation lights, flash", 0x10018, {}, {{0x0B, 0}}, {}},
    {"navigation lights, steady", 0x10026, {}, {{0x0A, 0}}, {}},
    {"clock hours back over midnight", 0x10079, {{"clock", 0.5}}, {{0x03, 22.5}, {0x04, 30}}, {}},
    {"clock hours on over midnight", 0x1007A, {{"clock", 23.25}}, {{0x03, 1.25}}, {}},
    {"clock minutes back within the hour", 0x1007B, {{"clock", 0.75 / 60}}, {{0x04, 58.75}, {0x03, 58.75 / 60}}, {}},
    {"clock minutes on", 0x1007C, {{"clock", 10.0 / 60}}, {{0x04, 12}}, {}},
    {"clock stopped and started", 0x1007D, {}, {}, {{"clock.running", 1}}},
    {"free gyro slewed right", 0x10155, {{"heading", 359}}, {{0x54, 1}, {0x51, 359}}, {}},
    {"free gyro slewed left", 0x10156, {{"heading", 0.5}}, {{0x54, 358.5}}, {}},
    {"tank 1 pumps on", 0x101BF, {}, {}, {{"fuel.pumps.tank1", 1}}},
    {"tank 2 pumps off", 0x101C8, {}, {}, {{"fuel.pumps.tank2", 0}}},
    {"tank 3 pumps on", 0x101C9, {}, {}, {{"fuel.pumps.tank3", 1}}},
    {"engine valves closed", 0x101A3, {}, {}, {{"fuel.engine_valves", 0}}},
    {"crossfeed from tank 1", 0x10160, {}, {}, {{"fuel.crossfeed", 1}}},
    {"crossfeed from tank 3", 0x10161, {}, {}, {{"fuel.crossfeed", 3}}},
    {"crossfeed closed", 0x1015F, {}, {}, {{"fuel.crossfeed", 0}}},
    {"pitot heat on", 0x10218, {}, {}, {{"anti_ice.pitot_heat", 1}}},
    {"engine anti-ice off", 0x101EE, {}, {}, {{"anti_ice.engines", 0}}},
    {"yaw damper above 254 knots", 0x10215, {}, {}, {{"yaw_damper.high_speed", 1}}},
};

struct Events : ::testing::TestWithParam<EventCase> {};

TEST_P(Events, MoveTheStateTheirRowsSay) {
    const EventCase& c = GetParam();
    // Any module sends them: the brake panel's bench stands in for all.
    Bench bench{{"zanth_brake"}};
    Host& host = bench.host;
    for (auto [name, v] : c.before) ASSERT_TRUE(bench.aircraft->set(name, v)) << name;
    for (int i = 0; i < 2; ++i) host.send_key_event({c.event, 0, "test", false});
    bench.aircraft->advance(0);
    for (auto [token, v] : c.after) EXPECT_NEAR(host.get(token), v, 1e-9) << "token 0x" << std::hex << token;
    for (auto [name, v] : c.systems) EXPECT_EQ(bench.aircraft->value(name), v) << name;
    EXPECT_TRUE(bench.aircraft->left_alone().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Events, ::testing::ValuesIn(event_cases), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

// The lever and the brake show at once, as the simulator moves them; what
// travels follows with time.
TEST(AircraftEvents, TheLeverTheBrakeAndTheLightsShowAtOnce) {
    Bench bench{{"zanth_gear"}};
    Host& host = bench.host;
    host.start();
    host.set(0x3D, 123);  // a token no event shows is left as it was
    host.send_key_event({0x10220, 0, "test", false});
    EXPECT_EQ(host.get(0x14B), 0.0);
    host.send_key_event({0x100D7, 0, "test", false});
    EXPECT_EQ(host.get(0x0E), 1.0);
    EXPECT_EQ(host.get(0x3D), 123.0);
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

// ---- The table of tokens ----------------------------------------------------------

// Every token any gauge of the shipped panel reads has one row of the
// table, and the aircraft writes it.
TEST(AircraftTokens, EveryTokenAGaugeReadsHasOneRowAndIsWritten) {
    PanelBench bench;
    Host& host = bench.host;
    host.start();
    std::set<u32> rows;
    for (const bench::TokenAnswer& row : bench::token_table()) {
        EXPECT_TRUE(rows.insert(row.token).second) << "token 0x" << std::hex << row.token << " has two rows";
        EXPECT_FALSE(row.what.empty() || row.unit.empty() || row.from.empty()) << row.token;
    }
    // A value no row writes stays as it was; every row writes its token.
    for (u32 token : rows) host.set(token, -12345.0);
    bench.aircraft->advance(0);
    std::set<u32> read;
    for (Module* m : host.modules())
        for (u32 token : host.tokens_read(*m)) {
            read.insert(token);
            EXPECT_TRUE(rows.count(token)) << m->name << " reads token 0x" << std::hex << token << ", which no row answers";
        }
    for (u32 token : rows) {
        EXPECT_NE(host.get(token), -12345.0) << "token 0x" << std::hex << token << " not written";
        EXPECT_TRUE(read.count(token)) << "token 0x" << std::hex << token << " has a row and no gauge reads it";
    }
    EXPECT_GT(read.size(), 60u);
}

// A token held is the holder's until released.
TEST(AircraftTokens, AHeldTokenIsNotWrittenUntilReleased) {
    Bench bench{{"zanth_asi"}};
    Host& host = bench.host;
    Aircraft& aircraft = *bench.aircraft;
    aircraft.hold(0x3D);
    host.set(0x3D, 250);
    aircraft.set("altitude", 3000);
    aircraft.set("airspeed", 140);
    aircraft.advance(update);
    EXPECT_EQ(host.get(0x3D), 250.0);
    EXPECT_GT(host.get(0x40), 0.0) << "Mach still follows the aircraft's own airspeed";
    aircraft.release(0x3D);
    aircraft.advance(0);
    EXPECT_NEAR(host.get(0x3D), 140, 0.5);
}

// ---- Cold and dark -----------------------------------------------------------------

// The shipped panel with no scenario: on the ground at the airport, engines
// off, gear down and locked, parking brake set, pumps off, lights off.
TEST(AircraftColdAndDark, APanelStartedWithNoScenario) {
    bench::Options options;
    options.panel = source_file("panel/trijet.toml");
    options.modules_dir = module_dir();
    options.frames = 300;  // ten seconds: the needles at rest, nothing moving
    bench::Session session(options);
    session.run();
    Host& host = session.host();
    for (int readout = 33; readout <= 35; ++readout)
        EXPECT_EQ(host.state(&element(host, "zanth_engine", readout))->text, "1.00") << "EPR readout " << readout;
    for (int e = 0; e < 3; ++e) {
        EXPECT_EQ(value(host, "zanth_engine", 13 - e), 0.0) << "N1";
        EXPECT_EQ(value(host, "zanth_engine", 7 - e), 0.0) << "N2";
        EXPECT_EQ(value(host, "zanth_engine", 4 - e), 0.0) << "fuel flow";
        // The EGT needle at the outside air temperature, 15 C less 2 C a
        // thousand feet at 620 ft.
        EXPECT_NEAR(value(host, "zanth_engine", 10 - e) / 16383 * 800, 15 - 1.98 * 0.62, 0.1) << "EGT";
        EXPECT_TRUE(shown(host, "zanth_gear", 7 - e)) << "LOW OIL, engine " << e + 1;
        EXPECT_TRUE(shown(host, "zanth_ice", 16 + e)) << "the anti-ice panel's low-value marker";
    }
    EXPECT_NEAR(value(host, "zanth_gear", 16) * 256, 15 - 1.98 * 0.62, 0.1) << "TAT";
    // Gear down and locked: three greens and the tail light, no red, no
    // doors; the lever down; no warning, no master caution.
    for (int light = 8; light <= 11; ++light) EXPECT_TRUE(shown(host, "zanth_gear", light)) << light;
    for (int light = 12; light <= 15; ++light) EXPECT_FALSE(shown(host, "zanth_gear", light)) << light;
    EXPECT_EQ(value(host, "zanth_gear", 2), 1.0);
    EXPECT_FALSE(shown(host, "zanth_gear", 3));
    EXPECT_FALSE(shown(host, "zanth_low_fuel", 3));
    EXPECT_TRUE(shown(host, "zanth_brake", 2)) << "the parking brake lamp";
    EXPECT_EQ(value(host, "zanth_gear", 18), 0.0) << "flaps up";
    EXPECT_FALSE(shown(host, "zanth_gear", 4)) << "LE FLAPS";
    // Pumps off: every LOW PRESS light lit.
    for (int light = 6; light <= 20; light += 2) EXPECT_EQ(value(host, "zanth_fuel", light), 0.0) << light;
    Aircraft& aircraft = session.aircraft();
    for (const char* pump : {"fuel.pumps.tank1", "fuel.pumps.tank2", "fuel.pumps.tank3"}) EXPECT_EQ(aircraft.value(pump), 0.0);
    for (u32 light : {0x0Eu, 0x0Au, 0x0Bu}) EXPECT_EQ(host.get(light), 0.0);
    EXPECT_EQ(host.get(0x3C), 1.0) << "on the ground";
    EXPECT_EQ(host.get(0x4A), bench::airport_elevation_feet);
    EXPECT_EQ(host.get(0x3D), 0.0);
    EXPECT_EQ(host.get(0x41), 0.0);
    finish(host);
}

// ---- Engines -------------------------------------------------------------------------

// One engine started alone: the starter, light-off, idle; the others stay
// cold; then shut down, it runs down.
TEST(AircraftEngines, OneEngineStartsAloneRunsAtIdleAndRunsDown) {
    Bench bench{{"zanth_engine", "zanth_gear", "zanth_low_fuel"}};
    Host& host = bench.host;
    Aircraft& aircraft = *bench.aircraft;
    host.start();
    for (u32 pumps : {0x101BFu, 0x101C4u, 0x101C9u}) host.send_key_event({pumps, 0, "test", false});
    aircraft.set("engine2", 1);
    fly(bench, 5);
    EXPECT_EQ(aircraft.value("engine2.burning"), 0.0) << "the starter alone, below 20% N2";
    EXPECT_GT(*aircraft.value("engine2.n2"), 10.0);
    EXPECT_EQ(host.get(0xAD), 0.0) << "no fuel flow before light-off";
    fly(bench, 40);
    EXPECT_EQ(aircraft.value("engine2.burning"), 1.0);
    EXPECT_NEAR(*aircraft.value("engine2.n2"), 60.0, 0.5) << "idle";
    EXPECT_NEAR(*aircraft.value("engine2.n1"), 25.0, 0.5);
    EXPECT_NEAR(value(host, "zanth_engine", 15), 1.02, 0.005) << "EPR at idle";
    EXPECT_NEAR(value(host, "zanth_engine", 3) * 2, 1000, 30) << "fuel flow at idle, lb/h";
    EXPECT_NEAR(value(host, "zanth_engine", 9) / 16383 * 800, 414, 5) << "EGT at idle";
    EXPECT_FALSE(shown(host, "zanth_gear", 6)) << "engine 2's LOW OIL out";
    EXPECT_TRUE(shown(host, "zanth_gear", 7)) << "engine 1's still lit";
    EXPECT_TRUE(shown(host, "zanth_gear", 5)) << "engine 3's still lit";
    EXPECT_EQ(host.get(0x87), 0.0);
    EXPECT_EQ(host.get(0xCE), 0.0);
    EXPECT_FALSE(shown(host, "zanth_low_fuel", 3)) << "pumps on: no master caution";

    // The thrust lever alone: N2 leads, N1 follows.
    aircraft.set("throttle2", 1);
    fly(bench, 1);
    const double n2 = *aircraft.value("engine2.n2"), n1 = *aircraft.value("engine2.n1");
    EXPECT_GT((n2 - 60) / 37, (n1 - 25) / 71) << "N2 ahead of N1 on the way up";
    fly(bench, 15);
    EXPECT_NEAR(*aircraft.value("engine2.n1"), 96, 0.5);
    EXPECT_NEAR(value(host, "zanth_engine", 15), 1.95, 0.01) << "EPR at take-off thrust, standing at 620 ft";

    aircraft.set("engine2", 0);
    fly(bench, 1);
    EXPECT_EQ(host.get(0xAD), 0.0) << "fuel cut at once";
    fly(bench, 60);
    EXPECT_LT(*aircraft.value("engine2.n2"), 1.0);
    EXPECT_TRUE(shown(host, "zanth_gear", 6)) << "LOW OIL lit again";
}

// An engine whose fuel stops runs down, and the master caution says so;
// one running on suction feed (its pumps off) lights it too.
TEST(AircraftEngines, WithoutFuelAnEngineRunsDownAndTheMasterCautionLights) {
    struct Case {
        const char* what;
        std::vector<u32> events;  // after the start
        const char* placement;
        bool runs;
    } cases[] = {
        {"valves closed", {0x101A3}, nullptr, false},
        {"tank 1 dry", {}, "fuel1", false},
        {"pumps off", {0x101C3}, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench bench{{"zanth_low_fuel"}};
        Host& host = bench.host;
        Aircraft& aircraft = *bench.aircraft;
        host.start();
        host.send_key_event({0x101BF, 0, "test", false});
        aircraft.set("engine1", 1);
        fly(bench, 45);
        ASSERT_EQ(aircraft.value("engine1.burning"), 1.0);
        EXPECT_FALSE(shown(host, "zanth_low_fuel", 3));
        for (u32 event : c.events) host.send_key_event({event, 0, "test", false});
        if (c.placement) aircraft.set(c.placement, 0);
        fly(bench, 30);
        EXPECT_EQ(aircraft.value("engine1.burning"), c.runs ? 1.0 : 0.0);
        EXPECT_EQ(*aircraft.value("engine1.n2") > 50, c.runs);
        EXPECT_TRUE(shown(host, "zanth_low_fuel", 3)) << "master caution";
    }
}

// ---- Fuel ----------------------------------------------------------------------------

// Each engine burns from its own tank, or every engine from the tank the
// crossfeed takes, once its valve has travelled.
TEST(AircraftFuel, EachTankFeedsItsEngineOrTheCrossfeedTakesOne) {
    Bench bench{{"zanth_fuel"}};
    Host& host = bench.host;
    Aircraft& aircraft = *bench.aircraft;
    aircraft.set("engines", 1);
    aircraft.set("settle", 1);
    for (u32 pumps : {0x101BFu, 0x101C4u, 0x101C9u}) host.send_key_event({pumps, 0, "test", false});
    aircraft.advance(0);
    auto tanks = [&] { return std::array{host.get(0x130), host.get(0x131), host.get(0x12F)}; };
    auto burning = [&] { return host.get(0x8A) * 2 + host.get(0xAD) * 2 + host.get(0xD0) * 2; };  // lb/h
    const auto start = tanks();
    for (int i = 0; i < 600; ++i) aircraft.advance(update);
    const auto own = tanks();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(start[k] - own[k], burning() / 3 / 3600 * 20, 0.5) << "tank " << k + 1;

    host.send_key_event({0x10160, 0, "test", false});  // crossfeed from tank 1
    for (int i = 0; i < 90; ++i) aircraft.advance(update);  // the valve's 3 s
    const auto crossfed = tanks();
    for (int i = 0; i < 600; ++i) aircraft.advance(update);
    EXPECT_NEAR(crossfed[0] - tanks()[0], burning() / 3600 * 20, 1.0) << "tank 1 feeds all three";
    EXPECT_EQ(tanks()[1], crossfed[1]);
    EXPECT_EQ(tanks()[2], crossfed[2]);
}

// ---- Gear, flaps, flight --------------------------------------------------------------

TEST(AircraftGear, TravelsEightSecondsEachWayInTheAirAndNeverRetractsOnTheGround) {
    Bench bench{{"zanth_gear", "zanth_low_fuel"}};
    Host& host = bench.host;
    Aircraft& aircraft = *bench.aircraft;
    host.start();
    host.click(bench[0], 188, 166);  // gear up, on the ground
    fly(bench, 10);
    EXPECT_EQ(host.get(0x14B), 0.0);
    EXPECT_EQ(host.get(0x14D), 16383.0) << "weight on the wheels";
    EXPECT_TRUE(shown(host, "zanth_low_fuel", 3)) << "the master caution: lever up on the ground";

    aircraft.set("altitude", 3000);
    aircraft.set("airspeed", 200);
    aircraft.set("vertical_speed_target", 0);
    fly(bench, 4);
    EXPECT_NEAR(host.get(0x14D), 16383 / 2.0, 16383 / 240.0);
    fly(bench, 5);
    EXPECT_EQ(host.get(0x14D), 0.0);
    host.click(bench[0], 188, 365);  // gear down
    fly(bench, 2);
    EXPECT_NEAR(host.get(0x14D), 16383 / 4.0, 16383 / 240.0);
}

TEST(AircraftFlaps, TravelAtTheirRateAndTheLeFlapsLightFollows) {
    Bench bench{{"zanth_gear"}};
    Host& host = bench.host;
    Aircraft& aircraft = *bench.aircraft;
    host.start();
    aircraft.set("flaps", 15);
    fly(bench, 2);
    EXPECT_NEAR(*aircraft.value("flight.flaps"), 3.0, 1e-6);
    EXPECT_FALSE(shown(host, "zanth_gear", 4));
    fly(bench, 8);
    EXPECT_NEAR(host.get(0x14A), 10237, 1e-6) << "the 15 mark";
    EXPECT_TRUE(shown(host, "zanth_gear", 4)) << "LE FLAPS";
}

// A take-off: lift-off at 160 knots less 1.6 a flap degree, the climb
// levelled at the altitude target, a turn at its rate.
TEST(AircraftFlight, TakesOffClimbsLevelsAndTurns) {
    Bench bench{{"zanth_vsi"}};
    Aircraft& aircraft = *bench.aircraft;
    Host& host = bench.host;
    for (auto [name, v] : std::initializer_list<std::pair<const char*, double>>{
             {"engines", 1}, {"settle", 1}, {"flaps", 15}, {"parking_brake", 0}, {"vertical_speed_target", 2000},
             {"altitude_target", 3000}})
        ASSERT_TRUE(aircraft.set(name, v)) << name;
    aircraft.set("settle", 1);
    aircraft.set("throttles", 1);
    double lift_off = 0;
    for (int i = 0; i < 30 * 120 && lift_off == 0; ++i) {
        aircraft.advance(update);
        if (host.get(0x3C) == 0.0) lift_off = host.get(0x3D);
    }
    EXPECT_NEAR(lift_off, 160 - 1.6 * 15, 1.0);
    for (int i = 0; i < 30 * 150; ++i) aircraft.advance(update);
    EXPECT_NEAR(host.get(0x4A), 3000, 5);
    EXPECT_NEAR(host.get(0x41), 0, 15);
    // The vertical speed is the altitude's rate, update by update.
    aircraft.set("altitude_target", 5000);
    for (int i = 0; i < 300; ++i) {
        const double was = host.get(0x4A);
        aircraft.advance(update);
        EXPECT_NEAR((host.get(0x4A) - was) / update * 60, host.get(0x41) / 1.5, 1e-6);
    }
    // Turning from 092 to 182: the shorter way, no faster than 3 degrees a
    // second.
    aircraft.set("heading_target", 182);
    aircraft.advance(1.0);
    EXPECT_GT(host.get(0x51), 92.0);
    EXPECT_LE(host.get(0x51), 95.0 + 1e-9);
}

// Simulated time several times as fast: the steps are the same 1/30 s.
TEST(AircraftTime, ATimeScaleStepsMoreOftenAndTheClockRunsWithIt) {
    Bench bench{{"zanth_vsi"}};
    Aircraft& aircraft = *bench.aircraft;
    Host& host = bench.host;
    aircraft.set("clock", 23 + 59.5 / 60);
    aircraft.set_time_scale(4);
    for (int i = 0; i < 30 * 15; ++i) aircraft.advance(update);
    EXPECT_NEAR(host.get(0x03), 0.5 / 60, 1e-9) << "a minute on, over midnight";
    EXPECT_NEAR(host.get(0x04), 0.5, 1e-6);
    EXPECT_NEAR(host.get(0x01), 600, 1e-6) << "the tick count, 10 a simulated second";
    host.send_key_event({0x1007D, 0, "test", false});  // START/STOP
    const double stopped = host.get(0x05);
    for (int i = 0; i < 30; ++i) aircraft.advance(update);
    EXPECT_EQ(host.get(0x05), stopped);
}

// The standard atmosphere: Mach for an indicated airspeed, and the maximum
// operating speed's Mach limit above 25,000 ft.
TEST(AircraftAir, MachAndTheMaximumSpeedFollowTheStandardAtmosphere) {
    struct Case {
        double feet, knots, mach, maximum;
    } cases[] = {
        {620, 250, 250 / 661.4786 * 1.0093, 350},  // near sea level Mach is about IAS over 661.5
        {30000, 280, 0.742, 346},  // Mach 0.90 comes first from here up
        {35000, 280, 0.817, 310},
    };
    for (const Case& c : cases) {
        Bench bench{{"zanth_asi"}};
        Aircraft& aircraft = *bench.aircraft;
        aircraft.set("altitude", c.feet);
        aircraft.set("airspeed", c.knots);
        aircraft.advance(0);
        EXPECT_NEAR(bench.host.get(0x3D), c.knots, 1e-6) << c.feet;
        EXPECT_NEAR(bench.host.get(0x40) / 20480, c.mach, 0.005) << c.feet;
        EXPECT_NEAR(bench.host.get(0x3F) / 128, c.maximum, 3) << c.feet;
    }
}

}  // namespace
