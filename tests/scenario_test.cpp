// Scenarios: a file that cannot be played is refused with one line naming
// the file, the line and what was expected; a played scenario moves its
// values linearly between keyframes, acts at its keyframes' times, and
// leaves the panel in the state its keyframes and the aircraft's table say.
#include "aircraft/aircraft.h"
#include "panel_support.h"
#include "session/run.h"
#include "session/layout.h"
#include "session/scenario.h"

#include <filesystem>

namespace {

using namespace test;
using bench::FileError;
using bench::read_scenario;

struct ScenarioCase {
    const char* what;
    const char* keyframes;  // after a valid [scenario] table
    const char* message;    // what follows the file name
};

void PrintTo(const ScenarioCase& c, std::ostream* out) { *out << c.what; }

struct ScenarioErrors : ::testing::TestWithParam<ScenarioCase> {};

TEST_P(ScenarioErrors, AreOneLineNamingTheFileTheLineAndWhatWasExpected) {
    const ScenarioCase& c = GetParam();
    TempFile file("scenario.toml", std::string("[scenario]\nname = \"t\"\n") + c.keyframes);
    expect_file_error([](const std::string& path) { read_scenario(path); }, file.path(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ScenarioErrors,
    ::testing::Values(
        ScenarioCase{"not TOML", "[[keyframe]\n", ":3:"},
        ScenarioCase{"no keyframes", "", "a scenario has no \"keyframe\""},
        ScenarioCase{"an unknown key", "[[keyframe]]\ntime = 0\nclik = 1\n",
                     ":5:1: unknown key \"clik\" in a [[keyframe]]; expected time, set, light, night, fail, repair, click"},
        ScenarioCase{"a keyframe without a time", "[[keyframe]]\nlight = 1\n", ":3:1: a [[keyframe]] has no \"time\""},
        ScenarioCase{"a time of the wrong type", "[[keyframe]]\ntime = \"noon\"\n", ":4:8: time is a number; found a string"},
        ScenarioCase{"a negative time", "[[keyframe]]\ntime = -1\n", ":4:8: time is in seconds, from 0 to 3600"},
        ScenarioCase{"times out of order", "[[keyframe]]\ntime = 10\n[[keyframe]]\ntime = 5\n",
                     ":6:8: time 5 comes before the time of the keyframe above it, 10"},
        ScenarioCase{"a name that is no flight value", "[[keyframe]]\ntime = 0\nset = { airspeeed = 1 }\n",
                     ":5:21: unknown value \"airspeeed\"; expected a token such as 0x3D, or a flight value: airspeed, altitude"},
        ScenarioCase{"a name with a line break", "[[keyframe]]\ntime = 0\nset = { \"air\\nspeed\" = 1 }\n",
                     ":5:24: unknown value \"air\\nspeed\"; expected a token"},
        ScenarioCase{"token 0", "[[keyframe]]\ntime = 0\nset = { 0x0 = 1 }\n",
                     ":5:15: token \"0x0\" is not a number from 0x1 to 0xffffffff"},
        ScenarioCase{"a token that is no number", "[[keyframe]]\ntime = 0\nset = { 0x3G = 1 }\n", "token \"0x3G\" is not a number"},
        ScenarioCase{"a value that is no number", "[[keyframe]]\ntime = 0\nset = { airspeed = \"fast\" }\n",
                     ":5:20: the value of \"airspeed\" is a number; found a string"},
        ScenarioCase{"a throttle beyond take-off", "[[keyframe]]\ntime = 0\nset = { throttle1 = 5 }\n",
                     ":5:21: throttle1 is from -1 to 1 (-1 full reverse, 0 idle, 1 take-off, engine 1); found 5"},
        ScenarioCase{"an engine beyond running", "[[keyframe]]\ntime = 0\nset = { engine1 = 7 }\n",
                     ":5:19: engine1 is from 0 to 1 (0 shut down to 1 running, engine 1); found 7"},
        ScenarioCase{"flaps beyond the dial", "[[keyframe]]\ntime = 0\nset = { flaps = 400 }\n",
                     ":5:17: flaps is from 0 to 40 (degrees on the flap dial, 0 (UP) to 40 (0x14A)); found 400"},
        ScenarioCase{"flaps below up", "[[keyframe]]\ntime = 0\nset = { flaps = -0.5 }\n", "flaps is from 0 to 40"},
        ScenarioCase{"a token under two spellings", "[[keyframe]]\ntime = 0\nset = { 0x3D = 100, 0x03D = 300 }\n",
                     ":5:16: \"0x3D\" and \"0x03D\" (at 5:29) both set token 0x3D in one keyframe; one of the two values "
                     "would be lost"},
        ScenarioCase{"a token and the flight value that writes it",
                     "[[keyframe]]\ntime = 0\nset = { airspeed = 100, 0x3D = 300 }\n",
                     ":5:20: \"airspeed\" and \"0x3D\" (at 5:32) both set token 0x3D in one keyframe"},
        ScenarioCase{"a token an engine writes", "[[keyframe]]\ntime = 0\nset = { engine2 = 1, 0xAA = 5 }\n",
                     ":5:19: \"engine2\" and \"0xAA\" (at 5:29) both set token 0xAA"},
        ScenarioCase{"a negative light", "[[keyframe]]\ntime = 0\nlight = -1\n", ":5:9: light is a whole number from 0"},
        ScenarioCase{"night that is no boolean", "[[keyframe]]\ntime = 0\nnight = 1\n",
                     ":5:9: night is true (the night ambient) or false; found an integer"},
        ScenarioCase{"failure key 0", "[[keyframe]]\ntime = 0\nfail = [0]\n", ":5:9: a failure key is a whole number from 1 up"},
        ScenarioCase{"a click without its gauge", "[[keyframe]]\ntime = 0\nclick = { at = [1, 2] }\n",
                     ":5:9: a click has no \"gauge\""},
        ScenarioCase{"a click at one number", "[[keyframe]]\ntime = 0\nclick = [{ gauge = \"zanth_fd\", at = 3 }]\n",
                     ":5:37: at is [x, y], two whole numbers; found an integer"},
        ScenarioCase{"an end before the last keyframe", "end = 1\n[[keyframe]]\ntime = 2\n",
                     ":3:7: end is in seconds, from the last keyframe's time, 2, to 3600"}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

// An empty list of keyframes is refused as a missing one is, with an end
// or without.
TEST(ScenarioFiles, AnEmptyListOfKeyframesIsRefused) {
    for (const char* end : {"", "end = 5\n"}) {
        SCOPED_TRACE(end);
        TempFile file("scenario.toml", std::string("keyframe = []\n[scenario]\nname = \"t\"\n") + end);
        expect_file_error([](const std::string& path) { read_scenario(path); }, file.path(),
                          ":1:12: keyframe is an empty array; a scenario has at least one [[keyframe]]");
    }
}

TEST(ScenarioOnThePanel, ClicksMustLandInsideAGaugeOfThePanel) {
    struct Case {
        const char* click;
        const char* message;
    } cases[] = {
        {"{ gauge = \"zanth_radar\", at = [1, 1] }", ":5:10: gauge \"zanth_radar\" is not on the panel"},
        {"{ gauge = \"zanth_compass\", at = [75, 0] }", ":5:10: (75, 0) lies outside zanth_compass's 75 x 30 background"},
        {"{ gauge = \"zanth_compass\", at = [0, -1] }", "lies outside zanth_compass's"},
    };
    PanelBench bench;
    for (const Case& c : cases) {
        TempFile file("scenario.toml", std::string("[scenario]\nname = \"t\"\n[[keyframe]]\ntime = 0\nclick = [") + c.click +
                                           "]\n");
        const bench::Scenario scenario = read_scenario(file.path());
        try {
            bench::ScenarioPlayer player(scenario, bench.host, *bench.aircraft, *bench.panel, [](u32) {});
            ADD_FAILURE() << c.click;
        } catch (const FileError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind(file.path() + ":", 0), 0u) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

// Values move linearly from one keyframe that sets them to the next, are
// untouched before their first and left to the aircraft after their last;
// failures, "Light", the ambient and clicks act once, at their time.
TEST(ScenarioPlayer, MovesValuesBetweenKeyframesAndActsAtTheirTimes) {
    TempFile file("scenario.toml", R"([scenario]
name = "t"
end = 4
[[keyframe]]
time = 1
set = { 0x3D = 100, altitude = 1000, 0x14D = 0 }
[[keyframe]]
time = 2
fail = [2, 6]
light = 1
night = true
click = [{ gauge = "zanth_gear", at = [188, 365] }]
[[keyframe]]
time = 3
set = { 0x3D = 200, altitude = 2000 }
repair = [2]
)");
    const bench::Scenario scenario = read_scenario(file.path());
    EXPECT_EQ(scenario.end, 4.0);
    PanelBench bench;
    Host& host = bench.host;
    host.start();
    host.set(0x3D, 7);
    const u32& light = *static_cast<const u32*>(host.named("Light")->storage);
    bench::ScenarioPlayer player(scenario, host, *bench.aircraft, *bench.panel, [&](u32 v) { *static_cast<u32*>(host.named("Light")->storage) = v; });
    EXPECT_EQ(player.updates(30), 121);

    struct Expected {
        double t;
        double airspeed, feet;
        bool failing2, failing6, lit, night;
        double lever;
    } rows[] = {
        {0.5, 7, 0, false, false, false, false, 0},
        {1.0, 100, 1000, false, false, false, false, 0},
        {1.5, 125, 1250, false, false, false, false, 0},
        {2.0, 150, 1500, true, true, true, true, 1},
        {2.5, 175, 1750, true, true, true, true, 1},
        {3.0, 200, 2000, false, true, true, true, 1},
        {4.0, 42, 2000, false, true, true, true, 1},
    };
    std::size_t row = 0;
    for (long k = 0; k < player.updates(30); ++k) {
        const double t = k / 30.0;
        // As a panel run goes: time passes, the scenario acts, the flight
        // values reach their tokens, the frame.
        bench.aircraft->advance(k == 0 ? 0.0 : 1.0 / 30);
        player.apply(t);
        bench.aircraft->advance(0);
        host.frame();
        if (row < std::size(rows) && std::abs(rows[row].t - t) < 1e-9) {
            const Expected& e = rows[row++];
            SCOPED_TRACE(t);
            EXPECT_NEAR(host.get(0x3D), e.airspeed, 1e-9);
            EXPECT_NEAR(host.get(0x4A), e.feet, 1e-9);
            EXPECT_NEAR(host.get(0x49), e.feet * 0.3048, 1e-9);
            EXPECT_EQ(host.failures().count(2) != 0, e.failing2);
            EXPECT_EQ(host.failures().count(6) != 0, e.failing6);
            EXPECT_EQ(light, e.lit ? 1u : 0u);
            EXPECT_EQ(player.night(), e.night);
            EXPECT_EQ(host.get(0x14B), e.lever);
        }
        // After its last keyframe a token is left alone.
        if (std::abs(t - 3.5) < 1e-9) host.set(0x3D, 42);
    }
    EXPECT_EQ(row, std::size(rows));
    // The gear, set to 0 at 1 s, is the aircraft's: it has travelled for
    // the 2 s since the lever went down.
    EXPECT_NEAR(host.get(0x14D), 16383 / 8.0 * 2, 1e-6);
    EXPECT_EQ(std::count_if(host.key_events().begin(), host.key_events().end(),
                            [](const bench::KeyEvent& e) { return e.id == 0x1021F; }),
              1)
        << "the click made once";
}

// ---- The shipped scenarios, played to their end ------------------------------------------

struct Played {
    bench::Options options;
    std::unique_ptr<bench::Session> session;

    explicit Played(const std::string& scenario) {
        options.panel = source_file("panel/trijet.toml");
        options.modules_dir = module_dir();
        options.scenario = source_file(scenario);
        session = std::make_unique<bench::Session>(options);
        session->run();
    }
    ~Played() {
        if (session) finish(session->host());
    }
    Host& host() { return session->host(); }
    ElementHeader& element(const char* module, int number) {
        return *elements_of(*host().find(module)).at(static_cast<std::size_t>(number - 1));
    }
    bool shown(const char* module, int number) { return !is_hidden(element(module, number)); }
    double value(const char* module, int number) { return host().state(&element(module, number))->value; }
    u32 named(const char* name) { return *static_cast<const u32*>(host().named(name)->storage); }
};

TEST(ShippedScenarios, TheNightDepartureEndsClimbingCleanWithThePanelLit) {
    Played run("panel/scenarios/night_departure.toml");
    Host& host = run.host();
    EXPECT_EQ(run.session->seconds(), 150.0);
    EXPECT_TRUE(run.session->night());
    // Tokens: gear up and retracted, flaps up, climbing at 245 knots, the
    // parking brake off, landing and navigation lights on.
    const std::pair<u32, double> tokens[] = {{0x14B, 0}, {0x14D, 0},    {0x14A, 0},  {0x3D, 245}, {0x4A, 3400},
                                             {0x3C, 0},  {0x41, 3900}, {0x143, 0}, {0x0E, 1},   {0x0A, 1},
                                             {0x0B, 1},  {0x53, 300}};
    for (auto [token, value] : tokens) EXPECT_NEAR(host.get(token), value, 1e-9) << "token 0x" << std::hex << token;
    // Switch states, as the icons show them: the panel-light knob, the
    // beacon, the radio altimeter's power, the eight boost pumps, pitot
    // heat A and B, the flight director at HDG.
    EXPECT_EQ(run.named("Light"), 1u);
    EXPECT_EQ(run.value("zanth_overhead", 6), 1.0);
    EXPECT_EQ(run.value("zanth_overhead", 10), 1.0);
    EXPECT_EQ(run.value("zanth_rad_alt", 11), 1.0);
    for (int pump = 5; pump <= 19; pump += 2) EXPECT_EQ(run.value("zanth_fuel", pump), 1.0) << "fuel element " << pump;
    EXPECT_EQ(run.value("zanth_ice", 2), 1.0);
    EXPECT_EQ(run.value("zanth_ice", 3), 1.0);
    EXPECT_EQ(run.value("zanth_fd", 4), 2.0);
    // Lights: every gear light and the low oil pressure lights dark, the
    // parking brake lamp out, the lit artwork shown.
    for (int light = 5; light <= 15; ++light) EXPECT_FALSE(run.shown("zanth_gear", light)) << "gear element " << light;
    EXPECT_FALSE(run.shown("zanth_brake", 2));
    EXPECT_TRUE(run.shown("zanth_overhead", 2));
    EXPECT_TRUE(run.shown("zanth_compass", 3));
    EXPECT_TRUE(run.shown("zanth_engine", 17));
    // The aircraft's systems, from the panels' per-update events.
    bench::Aircraft& aircraft = run.session->aircraft();
    for (const char* on : {"fuel.pumps.tank1", "fuel.pumps.tank2", "fuel.pumps.tank3", "anti_ice.pitot_heat",
                           "fuel.engine_valves.position"})
        EXPECT_EQ(aircraft.value(on), 1.0) << on;
    EXPECT_EQ(aircraft.value("anti_ice.engines"), 0.0);
    ASSERT_EQ(aircraft.left_alone().size(), 1u);
    EXPECT_EQ(aircraft.left_alone()[0].id, 0x10000u);
}

TEST(ShippedScenarios, TheApproachEndsOnTheRunwayWithGearDownAndReversersStowed) {
    Played run("panel/scenarios/approach.toml");
    Host& host = run.host();
    EXPECT_EQ(run.session->seconds(), 130.0);
    EXPECT_FALSE(run.session->night());
    const std::pair<u32, double> tokens[] = {{0x14B, 1}, {0x14D, 16383}, {0x14A, 14333}, {0x3C, 1},
                                             {0x3D, 60}, {0x80, 0},      {0xA3, 0},      {0xC6, 0}};
    for (auto [token, value] : tokens) EXPECT_NEAR(host.get(token), value, 1e-9) << "token 0x" << std::hex << token;
    // Green gear lights; the reversers stowed again.
    for (int green = 9; green <= 11; ++green) EXPECT_TRUE(run.shown("zanth_gear", green)) << "gear element " << green;
    for (int reverser = 36; reverser <= 38; ++reverser) EXPECT_FALSE(run.shown("zanth_engine", reverser));
    // The flight director was turned to AUTO APP, both copies; on the
    // ground the approach lights are out.
    EXPECT_EQ(run.value("zanth_fd", 4), 4.0);
    EXPECT_EQ(run.named("FD.Mode.Select"), 4u);
    for (int light = 3; light <= 10; ++light) EXPECT_FALSE(run.shown("zanth_api", light)) << "api element " << light;
    // On the runway the radio altitude is 0 and the decision height above it.
    EXPECT_EQ(host.state(&run.element("zanth_rad_alt", 2))->y, 0.0);
    EXPECT_EQ(host.state(&run.element("zanth_rad_alt", 3))->y, 100.0);
    EXPECT_EQ(run.named("Light"), 0u);
}

// The reversers light while the throttles are in reverse: halfway through
// the roll-out of the approach.
TEST(ShippedScenarios, TheApproachShowsTheReversersDuringTheRollOut) {
    bench::Options options;
    options.panel = source_file("panel/trijet.toml");
    options.modules_dir = module_dir();
    options.scenario = source_file("panel/scenarios/approach.toml");
    bench::Session session(options);
    std::vector<bool> reversers_at_126;
    session.run([&](double t) {
        if (std::abs(t - 126) > 1e-9) return;
        for (int e = 36; e <= 38; ++e)
            reversers_at_126.push_back(!is_hidden(*elements_of(*session.host().find("zanth_engine")).at(e - 1)));
    });
    EXPECT_EQ(reversers_at_126, (std::vector<bool>{true, true, true}));
    finish(session.host());
}

}  // namespace

namespace {

using namespace test;

// What the TOML library would not survive, or would take long to read, is
// refused before it sees the file: one line, status of a bad file.
TEST(TomlFiles, AKeyTooDeepOrAFileTooLargeIsRefusedBeforeTheLibraryReadsIt) {
    auto key_of = [](int parts) {
        std::string key = "a";
        for (int i = 1; i < parts; ++i) key += ".a";
        return key;
    };
    struct Case {
        std::string text;
        std::string message;  // after the file name; "" for read as TOML
    } cases[] = {
        // The library's parser recurses once per part: 40,000 overflowed its stack.
        {key_of(40000) + " = 1\n", ":1:2: not TOML the bench reads: a dotted key of more than 100 parts"},
        {"[scenario]\n" + key_of(101) + " = 1\n", ":2:2: not TOML the bench reads: a dotted key of more than 100 parts"},
        {"[" + key_of(101) + "]\n", ":1:3: not TOML the bench reads: a dotted key of more than 100 parts"},
        {"x = { " + key_of(101) + " = 1 }\n", ":1:8: not TOML the bench reads: a dotted key of more than 100 parts"},
        {key_of(100) + " = 1\n", ""},
        // Dots in strings, comments and numbers are no key's.
        {"a = \"" + key_of(500) + "\"\nb = '" + key_of(500) + "'\nc = \"\"\"\n" + key_of(500) +
             "\"\"\"\n# " + key_of(500) + "\nd = [1.5, 2.5]\n\"" + key_of(500) + "\" = 2\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        TempFile file("deep.toml", c.text);
        try {
            read_scenario(file.path());
            ADD_FAILURE() << "no scenario in these files";
        } catch (const FileError& error) {
            const std::string message = error.what();
            if (c.message.empty())
                EXPECT_EQ(message.find("dotted key"), std::string::npos) << "read as TOML: " << message;
            else
                EXPECT_EQ(message, file.path() + c.message);
        }
    }
}

TEST(TomlFiles, AFileLargerThanAnyLayoutIsRefusedUnreadAndAMissingOneNamedMissing) {
    // Sparse: 2 GiB that take no room on the disk.
    TempFile file("huge.toml", "");
    std::filesystem::resize_file(file.path(), std::uintmax_t{2} << 30);
    try {
        read_scenario(file.path());
        ADD_FAILURE() << "read";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), file.path() + ": is larger than 1 MiB; no layout or scenario comes near that");
    }
    try {
        bench::read_layout("/nowhere/nope.toml");
        ADD_FAILURE() << "read";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "/nowhere/nope.toml: cannot be read: there is no such file");
    }
}

}  // namespace
