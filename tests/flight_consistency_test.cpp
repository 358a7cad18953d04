// The shipped whole flight, checked at every update from the gauges' own
// elements, as a pilot would cross-check the panel: the vertical speed
// needle against the altitude's rate, Mach against the airspeed and the
// altitude, the total air temperature against the static one and Mach,
// each tank against the fuel flows it feeds, the radio altitude against
// the height above the runway, the marker lights in order over their
// beacons, and every needle against how fast its source can change. The
// standard atmosphere is typed again here, not taken from the aircraft.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "aircraft/aircraft.h"
#include "panel_support.h"
#include "session/run.h"
#include "session/scenario.h"

namespace {

using namespace test;

// ---- The standard atmosphere -----------------------------------------------------------

double kelvin_at(double feet) {
    const double metres = feet * 0.3048;
    return metres <= 11000 ? 288.15 - 0.0065 * metres : 216.65;
}
double pascal_at(double feet) {
    const double metres = feet * 0.3048;
    if (metres <= 11000) return 101325 * std::pow(kelvin_at(feet) / 288.15, 5.25588);
    return 22632.06 * std::exp(-0.000157688 * (metres - 11000));
}
// Mach for a calibrated airspeed at a pressure altitude (subsonic).
double mach_of(double knots, double feet) {
    const double impact = 101325 * (std::pow(1 + 0.2 * std::pow(knots / 661.4786, 2), 3.5) - 1);
    return std::sqrt(5 * (std::pow(impact / pascal_at(feet) + 1, 2.0 / 7) - 1));
}

// ---- What the panel shows at one update -------------------------------------------------

constexpr double elevation = 620;        // Calder Field, feet
constexpr double capacity[3] = {12000, 18000, 12000};  // pounds, the tanks

struct Shown {
    double minutes = 0;      // the clock's minute hand, with its fraction
    double vertical_speed = 0;   // ft/min
    double knots = 0;        // the knots drums
    double mach = 0;         // the Mach drums
    double marker_speed = 0; // the airspeed indicator's speed marker, knots
    double tat = 0;          // C
    bool radio_on = false;
    double radio_altitude = 0;   // feet
    double flaps = 0;        // the flap needle's value
    double ff[3]{}, n1[3]{}, n2[3]{}, egt[3]{}, epr[3]{};  // lb/h, %, %, C, ratio
    double tanks[3]{};       // pounds
    int tank_feeding[3]{};   // which tank each engine draws on, by the fuel panel's switches (-1: none)
    double marker = 0;       // 0 none, 1 outer, 2 middle, 3 inner
    double adf = 0;          // the double needle's bearing from the nose (ADF selected)
    bool alert_annunciator = false, alert_brake = false;
    bool gear_lever_down = false;
};

struct Panel {
    Host& host;
    Module& engine;
    Module& asi;
    Module& vsi;
    Module& gear;
    Module& fuel;
    Module& rad_alt;
    Module& omi;
    Module& rmi;
    Module& low_fuel;
    Module& brake;

    explicit Panel(Host& h)
        : host(h), engine(*h.find("zanth_engine")), asi(*h.find("zanth_asi")), vsi(*h.find("zanth_vsi")),
          gear(*h.find("zanth_gear")), fuel(*h.find("zanth_fuel")), rad_alt(*h.find("zanth_rad_alt")),
          omi(*h.find("zanth_omi")), rmi(*h.find("zanth_rmi")), low_fuel(*h.find("zanth_low_fuel")),
          brake(*h.find("zanth_brake")) {}

    // Element n in drawing order, counted from 1 as the gauges' tables count.
    const bench::ElementState& at(Module& m, int n) { return *host.state(elements_of(m).at(static_cast<std::size_t>(n - 1))); }
    bool shown(Module& m, int n) { return !is_hidden(*elements_of(m).at(static_cast<std::size_t>(n - 1))); }

    Shown read() {
        Shown s;
        s.minutes = at(vsi, 4).value;
        s.vertical_speed = at(vsi, 2).value;
        s.knots = std::trunc(at(asi, 4).y) * 100 + std::trunc(at(asi, 3).y) * 10 + at(asi, 2).y;
        s.mach = (std::trunc(at(asi, 7).y) + at(asi, 6).y / 10) / 10;
        s.marker_speed = at(asi, 5).value;
        s.tat = at(gear, 16).value * 256;
        s.radio_on = at(rad_alt, 11).value == 1.0;
        s.radio_altitude = at(rad_alt, 2).y;
        s.flaps = at(gear, 18).value;
        for (int e = 0; e < 3; ++e) {
            // Engine 1's column is the last of each dial's three.
            s.ff[e] = at(engine, 4 - e).value * 2;
            s.n2[e] = at(engine, 7 - e).value * 100;
            s.egt[e] = at(engine, 10 - e).value / 16383 * 800;
            s.n1[e] = at(engine, 13 - e).value / 17315 * 100;
            s.epr[e] = at(engine, 16 - e).value;
            s.tanks[e] = at(fuel, 2 + e).value * capacity[e];
        }
        // The crossfeed knobs: 1 upright with 3 across takes tank 1 for
        // every engine, the other way round tank 3; the engine valves shut
        // when all three switches are.
        const bool knob1 = at(fuel, 21).value == 1.0, knob3 = at(fuel, 23).value == 1.0;
        const bool valves = at(fuel, 24).value == 1.0 || at(fuel, 26).value == 1.0 || at(fuel, 28).value == 1.0;
        for (int e = 0; e < 3; ++e) {
            s.tank_feeding[e] = !valves ? -1 : knob1 && !knob3 ? 0 : !knob1 && knob3 ? 2 : e;
        }
        s.marker = at(omi, 2).value;
        s.adf = at(rmi, 6).value + 90;
        s.alert_annunciator = shown(low_fuel, 6);
        s.alert_brake = shown(brake, 6);
        s.gear_lever_down = at(gear, 2).value == 1.0;
        return s;
    }
};

// How fast each needle's source can change, in its own units a simulated
// second (the aircraft's spool time constants, its vertical acceleration,
// its flap travel), and the needle's reading of it.
struct Rate {
    const char* needle;
    double most;
    double (*of)(const Shown&, int engine);
    bool per_engine = false;
    double jump = 1e-6;  // a step allowed at once
    double from = -HUGE_VAL;  // checked only where both readings lie above this
    bool stops = false;       // may fall to 0 at once
};
const Rate rates[] = {
    {"N1 (%)", 60, [](const Shown& s, int e) { return s.n1[e]; }, true},
    {"N2 (%)", 20, [](const Shown& s, int e) { return s.n2[e]; }, true},
    {"EGT (C)", 200, [](const Shown& s, int e) { return s.egt[e]; }, true},
    {"EPR", 0.8, [](const Shown& s, int e) { return s.epr[e]; }, true},
    // Shutting an engine down cuts its fuel at once.
    {"fuel flow (lb/h)", 6000, [](const Shown& s, int e) { return s.ff[e]; }, true, 1e-6, -HUGE_VAL, true},
    {"tank quantity (lb)", 10, [](const Shown& s, int e) { return s.tanks[e]; }, true},
    // Half a g at most (reversers and full brakes); below 46 knots the drums
    // stand parked at 45.5.
    {"airspeed (kt)", 10, [](const Shown& s, int) { return s.knots; }, false, 1e-6, 46},
    // The touch-down stops the vertical speed at once.
    {"vertical speed (ft/min)", 300, [](const Shown& s, int) { return s.vertical_speed; }, false, 250},
    {"total air temperature (C)", 3, [](const Shown& s, int) { return s.tat; }},
    {"flaps (dial units)", 1.5 * 2048, [](const Shown& s, int) { return s.flaps; }},
};

struct Check {
    std::string what;
    int failures = 0;
    std::string first;
    void fail(double t, const std::string& text) {
        if (failures++ == 0) first = "at " + std::to_string(t) + " s: " + text;
    }
};

std::string text(const char* format, double a, double b = 0, double c = 0) {
    char out[200];
    std::snprintf(out, sizeof out, format, a, b, c);
    return out;
}

// The shipped scenarios, and whether each flies the approach through the
// three markers.
struct Flown {
    const char* scenario;
    bool markers;
};
void PrintTo(const Flown& f, std::ostream* out) { *out << f.scenario; }

struct ShippedFlights : ::testing::TestWithParam<Flown> {};

TEST_P(ShippedFlights, EveryGaugeAgreesWithTheOthersAtEveryUpdate) {
    bench::Options options;
    options.panel = source_file("panel/trijet.toml");
    options.modules_dir = module_dir();
    options.scenario = source_file(GetParam().scenario);
    bench::Session session(options);

    std::optional<Panel> panel;
    std::optional<Shown> before;
    // The vertical speed needle's integral, from the first radio altitude
    // read (a scenario may start in the air).
    std::optional<double> known_altitude;
    double tanks[3]{};            // the fuel flow needles' integral, from the first tanks shown
    double tanks_at_start[3]{};
    std::vector<int> markers_seen;
    struct Passage {
        int marker;
        double radio_altitude;
        double adf_first, adf_last;
    };
    std::vector<Passage> passages;
    Check vsi_rate{"the vertical speed needle against the radio altitude's rate"};
    Check heights{"the radio altitude against the vertical speed's integral above the runway"};
    Check alert{"the altitude alert lights against the vertical speed's integral"};
    Check marker_speed{"the speed marker's altitude band against the vertical speed's integral"};
    Check mach{"Mach against the airspeed and altitude"};
    Check tat{"the total air temperature against the static one and Mach"};
    Check fuel{"each tank against the fuel flows it feeds"};
    Check needles{"every needle against how fast its source can change"};

    session.run([&](double t) {
        if (!panel) panel.emplace(session.host());
        const Shown now = panel->read();
        // The first update, before the fuel panel's variables were read.
        if (!before) {
            before = now;
            return;
        }
        if (tanks_at_start[0] == 0) {
            for (int e = 0; e < 3; ++e) tanks[e] = tanks_at_start[e] = now.tanks[e];
            before = now;
            return;
        }
        const Shown& was = *before;
        // Simulated time from the clock's minute hand.
        double dt = std::fmod((now.minutes - was.minutes) * 60 + 3600, 3600);
        if (known_altitude) *known_altitude += (now.vertical_speed + was.vertical_speed) / 2 * dt / 60;
        else if (now.radio_on && was.radio_on && now.radio_altitude < 2400) known_altitude = elevation + now.radio_altitude;
        if (!known_altitude) {
            before = now;
            return;
        }
        const double altitude = *known_altitude;
        const double height = altitude - elevation;

        // The radio altimeter: its rate is the vertical speed, its reading
        // the height above the runway.
        if (now.radio_on && was.radio_on && now.radio_altitude > 1 && now.radio_altitude < 2400 &&
            was.radio_altitude > 1 && was.radio_altitude < 2400) {
            const double rose = now.radio_altitude - was.radio_altitude;
            if (std::abs(rose - now.vertical_speed * dt / 60) > 0.1 + 0.01 * std::abs(rose))
                vsi_rate.fail(t, text("the tape rose %.2f ft, the needle says %.2f ft", rose, now.vertical_speed * dt / 60));
            if (std::abs(now.radio_altitude - height) > 5)
                heights.fail(t, text("the tape reads %.1f ft, the needle's integral %.1f ft", now.radio_altitude, height));
        }
        if (now.radio_on && height < -1) heights.fail(t, text("below the runway: %.1f ft", height));

        // The altitude alert lights, at 11,000 ft, lit 300 to 700 ft away
        // with the gear lever up; 10 ft either side of an edge is left out.
        const double away = std::abs(altitude - 11000);
        if (!now.gear_lever_down && std::abs(away - 300) > 10 && std::abs(away - 700) > 10) {
            const bool lit = away > 300 && away < 700;
            if (now.alert_annunciator != lit || now.alert_brake != lit)
                alert.fail(t, text("%.0f ft from the setting, the lights", away) + (now.alert_brake ? " lit" : " dark"));
        }

        // The speed marker in a climb or descent above 10,000 ft: 320 less
        // the altitude in thousands.
        if (std::abs(now.vertical_speed) > 400 && altitude > 10100 && std::abs(std::fmod(altitude, 1000)) > 30 &&
            std::abs(std::fmod(altitude, 1000)) < 970) {
            const double expected = std::trunc(320 - altitude / 1000);
            if (now.marker_speed != expected)
                marker_speed.fail(t, text("the marker at %.0f, at %.0f ft it would be %.0f", now.marker_speed, altitude, expected));
        }

        // Mach and the total air temperature.
        if (now.knots > 60) {
            const double expected = mach_of(now.knots, altitude);
            if (std::abs(now.mach - expected) > 0.003)
                mach.fail(t, text("Mach %.4f at %.1f kt and %.0f ft", now.mach, now.knots, altitude) +
                                 text(", expected %.4f", expected));
        }
        const double expected_tat = kelvin_at(altitude) * (1 + 0.2 * now.mach * now.mach) - 273.15;
        if (expected_tat > -69 && expected_tat < 49 && std::abs(now.tat - expected_tat) > 0.3)
            tat.fail(t, text("TAT %.2f C at Mach %.3f and %.0f ft", now.tat, now.mach, altitude) + text(", expected %.2f", expected_tat));

        // Each tank falls by what the engines it feeds burn. The quantity
        // needles read the fuel panel's variables as its last update left
        // them, one update behind the flow needles.
        for (int k = 0; k < 3; ++k) {
            const double burnt = tanks_at_start[k] - tanks[k];
            if (std::abs(now.tanks[k] - tanks[k]) > 10 + 0.005 * burnt)
                fuel.fail(t, text("tank %.0f shows %.1f lb, its engines' flows leave %.1f lb", k + 1, now.tanks[k], tanks[k]));
        }
        for (int e = 0; e < 3; ++e)
            if (was.tank_feeding[e] >= 0) tanks[was.tank_feeding[e]] -= (now.ff[e] + was.ff[e]) / 2 * dt / 3600;

        // The markers, each once, in order, over its beacon.
        const int marker = static_cast<int>(now.marker);
        if (marker != 0) {
            if (passages.empty() || passages.back().marker != marker || static_cast<int>(was.marker) != marker)
                passages.push_back({marker, now.radio_altitude, now.adf, now.adf});
            passages.back().adf_last = now.adf;
        }

        // Needles.
        for (const Rate& r : rates)
            for (int e = 0; e < (r.per_engine ? 3 : 1); ++e) {
                if (!(r.of(now, e) > r.from && r.of(was, e) > r.from)) continue;
                if (r.stops && r.of(now, e) == 0) continue;
                const double moved = std::abs(r.of(now, e) - r.of(was, e));
                if (moved > r.most * dt + r.jump)
                    needles.fail(t, r.needle + (r.per_engine ? text(", engine %.0f,", e + 1) : std::string()) +
                                        text(" moved %.3f in %.3f s", moved, dt));
            }

        before = now;
    });

    for (const Check* c : {&vsi_rate, &heights, &alert, &marker_speed, &mach, &tat, &fuel, &needles})
        EXPECT_EQ(c->failures, 0) << c->what << ": " << c->failures << " updates, the first " << c->first;

    // The markers: outer, middle, inner, each once; the ADF needle turns
    // from ahead to behind over the outer marker, whose NDB it points at;
    // the radio altitudes over them are the glide path's there.
    if (!GetParam().markers) {
        EXPECT_TRUE(passages.empty());
        finish(session.host());
        return;
    }
    ASSERT_EQ(passages.size(), 3u);
    // The 3-degree path from its antenna 1000 ft past the threshold, over
    // beacons 4.5 NM, 3500 ft and 1000 ft before it.
    const double slope = std::tan(3 * std::numbers::pi / 180);
    const double path_height[] = {(4.5 * 6076.12 + 1000) * slope, 4500 * slope, 2000 * slope};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(passages[i].marker, i + 1);
        EXPECT_NEAR(passages[i].radio_altitude, path_height[i], 0.1 * path_height[i] + 30) << "marker " << i + 1;
    }
    auto from_nose = [](double b) { return std::abs(std::remainder(b, 360)); };
    EXPECT_LT(from_nose(passages[0].adf_first), 90) << "the NDB ahead as the outer marker lights";
    EXPECT_GT(from_nose(passages[0].adf_last), 90) << "and behind as it goes out";
    finish(session.host());
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ShippedFlights,
                         ::testing::Values(Flown{"panel/scenarios/flight.toml", true},
                                           Flown{"panel/scenarios/approach.toml", true},
                                           Flown{"panel/scenarios/night_departure.toml", false}),
                         [](const auto& info) {
                             std::string name = info.param.scenario;
                             name = name.substr(name.rfind('/') + 1);
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
