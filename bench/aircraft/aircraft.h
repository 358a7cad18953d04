// The aircraft the bench plays: one small model of a three-engine jet
// transport, from whose state every token the gauges read is written, so
// that the gauges agree with each other. Whoever runs a session makes it
// beside the host and hands it the host: it answers the host's key events
// and writes the host's store, on which the host only runs frames. The
// scenario player and the front ends' keys move its controls.
//
// The world. A flat earth, x east and y north in feet, no wind, no magnetic
// variation (every heading is true and magnetic at once). One airport,
// Calder Field, elevation 620 ft, one runway 09/27: the threshold of 09 at
// the origin, course 092 degrees, 10,000 ft long. For runway 09 an ILS: the
// localiser 1,000 ft beyond the far end (full scale 2.5 degrees either
// side), the glide slope 1,000 ft past the threshold (3.0 degrees, full
// scale 0.7 degrees), valid within 25 NM and 35 degrees of the course; the
// outer marker 4.5 NM before the threshold with the NDB "CF" on it, the
// middle marker 3,500 ft and the inner 1,000 ft before it, each lit while
// the aircraft is inside its fan (40 degrees either side of the vertical
// along the course, 2,000 ft either side across it). The VOR "CDR" stands
// 3 NM west and 5 NM north of the threshold. Bearings and radials are
// written from this geometry; the flight director's mode arms the approach
// channels (VOR LOC the V/L channel, AUTO APP and MAN GS both).
//
// The air. The standard atmosphere: 15 C and 1013.25 hPa at sea level,
// -6.5 C per 1,000 m up to 11,000 m, -56.5 C above. The indicated airspeed
// is the calibrated one (no instrument error); Mach is the true airspeed
// over the speed of sound; the total air temperature is the static one
// times 1 + 0.2 M^2. The maximum operating speed is 350 kt or Mach 0.90,
// whichever is lower.
//
// The flight, stepped 30 times a simulated second (a time scale steps it
// several times per update of the run):
//   mass        120,000 lb with no fuel, plus the fuel in the tanks;
//   thrust      per engine 15,500 lbf x (N1 / 96%)^3 x density ratio^0.75
//               x (1 - 0.3 M); in reverse (on the ground only) -0.4 of it;
//   drag        q S (0.018 + 0.0012 per flap degree + 0.018 gear down
//               + 0.045 CL^2), S = 1,560 ft^2; on the ground no induced
//               drag, a rolling friction of 0.015 W and wheel brakes up to
//               0.35 W; the parking brake holds the aircraft still;
//   speed       d(TAS)/dt = (thrust - drag) / m - g (vertical speed / TAS);
//   vertical    the vertical speed moves toward the commanded one at most
//               290 ft/min a second; the altitude is its integral, exactly,
//               so the vertical speed is the altitude's rate. Commanded: the
//               vertical-speed target, flown until the altitude target is
//               met (captured at 6 ft/min per foot to go), or the glide
//               slope when coupled, with a flare below 50 ft;
//   lift-off    at 160 kt less 1.6 kt per flap degree with a climb
//               commanded; touch-down when the altitude meets the runway;
//   heading     toward the heading target (or the localiser when coupled)
//               at 3 degrees a second or a 25-degree bank, whichever is
//               slower; on the ground only while rolling;
//   autothrottle with a speed target the three thrust levers move together,
//               at most 0.05 a second (0.02 on the ground), to hold that
//               indicated airspeed; a thrust lever set by hand disengages
//               it, and at touch-down it retards the levers and lets go.
// The flight director's mode ("FD.Mode.Select") couples the approach: VOR
// LOC follows the localiser, AUTO APP the localiser and the glide slope,
// MAN GS the glide slope; each once its needle is within full scale.
//
// Each engine (1 to 3) has a thrust lever (-1 full reverse, 0 idle, 1
// take-off) and a start switch. Switched on, the starter turns N2 toward
// 25% (5 s time constant); at 20% fuel lights if the engine is fed, and it
// runs up to idle (6 s). Running, N2 follows 60% + 37% x lever (2 s up,
// 2.5 s down) and N1 follows N2 (1.2 s) by the rows N2 0/25/60/97% to N1
// 0/6/25/96%. An engine switched off or unfed stops burning and runs down
// (10 s). From the spools and the air at the inlet (total temperature and
// pressure, theta and delta): EGT is the total air temperature plus
// 300..690 C by corrected N2 while burning (2 s), cooling to it when not
// (30 s); fuel flow is 400..9,000 lb/h by corrected N2 times delta
// sqrt(theta) (0.5 s), cut at once when the engine stops burning; EPR is
// 1.00..2.20 by corrected N1; oil pressure 0..62 psi by N2.
//
// Fuel: tanks 1, 2 and 3 hold up to 12,000, 18,000 and 12,000 lb. Each
// engine is fed from its own tank, or from the tank the crossfeed takes
// (the fuel panel's crossfeed events), while the engine fuel valves stand
// open and that tank is not dry; the fuel flow is taken from that tank. An
// engine runs on suction feed when the tank's boost pumps are off (the
// master caution's 0x44). The valves travel 3 s.
//
// Gear: the lever moves at once, the gear travels 8 s each way, never
// while weight is on the wheels. Flaps: the lever's degrees (0 to 40), the
// flaps travel 1.5 degrees a second. Lights, the parking brake, the yaw
// damper and the clock are as their switches, events and knobs set them.
//
// Cold and dark (the state at construction): parked at the 09 threshold,
// heading 092, parking brake set, gear lever down and gear locked, flaps
// up, every engine off (EPR 1.00, N1 and N2 0, EGT at the outside air
// temperature, no oil pressure), pumps off, lights off, tanks at 8,000,
// 12,000 and 8,000 lb, the clock at 12:00:00 and running.
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "frame/gauge_records.h"
#include "host/store.h"

namespace bench {

class Host;
struct KeyEvent;
using zanth::u32;

// A value the aircraft takes by name (a scenario's `set`, the keys), its
// unit and meaning, and the range it takes it in (the aircraft holds a
// value beyond it at the nearer end; a scenario refuses one). Two kinds:
// controls, which the aircraft flies, and placements, which put the
// aircraft somewhere at once (a scenario that starts in the air).
struct FlightValue {
    const char* name;
    const char* unit;
    double lowest = -HUGE_VAL;
    double highest = HUGE_VAL;
};

// The names, in the order the bench lists them.
const std::vector<FlightValue>& flight_values();

// The tokens that setting a name writes directly: none, since every name
// moves the state and the tokens follow from it. Kept for the callers that
// look for two settings of one token.
std::vector<u32> tokens_of(std::string_view flight_value);

// One row of the table of tokens: every token any gauge reads is written
// from the state on every advance by one such row.
struct TokenAnswer {
    u32 token;
    std::string what;
    std::string unit;  // the unit and scaling the gauge expects
    std::string from;  // the state it comes from
};
// Every row, the per-engine ones once for each engine.
const std::vector<TokenAnswer>& token_table();

// The airport's and the model's figures that readers of the panel need.
inline constexpr double airport_elevation_feet = 620.0;
inline constexpr double tank_capacity_pounds[3] = {12000, 18000, 12000};
inline constexpr double zero_fuel_mass_pounds = 120000.0;

// A key event that no row of the aircraft's table answers, with the modules
// that sent it (or whose mouse areas did) and how often, in first-seen order.
struct LeftAlone {
    u32 id = 0;
    u32 value = 0;
    std::vector<std::string> modules;
    long count = 0;
};

struct AircraftState;

class Aircraft {
public:
    // Installs an answer in the host for every event of its table, and
    // listens for the others; takes them away again when it goes. The store
    // is not written until the first advance.
    explicit Aircraft(Host& host);
    ~Aircraft();
    Aircraft(const Aircraft&) = delete;
    Aircraft& operator=(const Aircraft&) = delete;

    // Simulated time passes, in steps of 1/30 s, `time_scale` of them for
    // each 1/30 s given; then every token of the table is written from the
    // state. advance(0) writes the tokens alone.
    void advance(double seconds);
    void set_time_scale(int scale);
    int time_scale() const { return time_scale_; }

    // False for a name that is no flight value. The tokens follow at the
    // next advance.
    bool set(std::string_view name, double value);
    // A flight value (the control as set, or the placement's reading now),
    // or a system value.
    std::optional<double> value(std::string_view name) const;
    // The aircraft's systems by name, as the last advance left them.
    const std::map<std::string, double>& systems() const { return systems_; }

    // A token the aircraft writes no more until released: someone else (a
    // scenario, --set) gives it its value.
    void hold(u32 token) { held_.insert(token); }
    void release(u32 token) { held_.erase(token); }

    const std::vector<LeftAlone>& left_alone() const { return left_alone_; }

    // Where the gear lever stands, as the gear panel's clicks and the keys
    // moved it.
    bool gear_lever_down() const;

    // One row of the table of key events.
    struct EventRow;

private:
    void heard_unanswered(const KeyEvent& event);
    void step(double seconds);
    void write_tokens();
    void write_token(u32 token);
    void note_systems();

    Host& host_;
    SimStore& store_;
    std::unique_ptr<AircraftState> state_;
    std::map<std::string, double> systems_;
    std::set<u32> held_;
    std::vector<LeftAlone> left_alone_;
    int time_scale_ = 1;
    double pending_ = 0.0;  // simulated seconds not yet stepped
};

}  // namespace bench
