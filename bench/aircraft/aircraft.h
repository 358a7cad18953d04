// The aircraft the bench plays: what the simulator does with every key event
// a gauge sends, and how its values move while simulated time passes.
// Whoever runs a session makes it beside the host and hands it the host:
// it answers the host's key events and writes the host's store, on which
// the host only runs frames. The scenario player and the front ends' keys
// drive it.
//
// Three kinds of value:
//   - tokens, the simulator variables the gauges read (the host's store);
//   - flight values, set in plain units ("airspeed" in knots, "flaps" in
//     degrees, "engine2" and "throttle2") and written into the tokens that
//     carry them, each once it has been given: a run that never sets
//     "airspeed" keeps whatever token 0x3D holds;
//   - system values, the aircraft's own state that the per-update events set
//     ("fuel.pumps.tank1") or that moves over simulated seconds
//     ("fuel.engine_valves.position").
#pragma once

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/gauge_records.h"
#include "host/store.h"

namespace bench {

class Host;
struct KeyEvent;
using zanth::u32;

// A flight value the aircraft takes in plain units, and the range it takes
// them in where it has one (the aircraft holds a value beyond it at the
// nearer end; a scenario refuses one).
struct FlightValue {
    const char* name;
    const char* unit;
    double lowest = -HUGE_VAL;
    double highest = HUGE_VAL;
};

// The flight values, in the order the bench lists them.
const std::vector<FlightValue>& flight_values();

// The tokens the aircraft writes a flight value into (none for a name that
// is no flight value): once given, it writes them on every advance.
std::vector<u32> tokens_of(std::string_view flight_value);

// A key event that no row of the aircraft's table answers, with the modules
// that sent it (or whose mouse areas did) and how often, in first-seen order.
struct LeftAlone {
    u32 id = 0;
    u32 value = 0;
    std::vector<std::string> modules;
    long count = 0;
};

class Aircraft {
public:
    // Installs an answer in the host for every event of its table, and
    // listens for the others; takes them away again when it goes.
    explicit Aircraft(Host& host);
    ~Aircraft();
    Aircraft(const Aircraft&) = delete;
    Aircraft& operator=(const Aircraft&) = delete;

    // Simulated time passes: the gear and the valves travel toward where
    // they were sent, the clock runs, the tick count counts. Then every
    // flight value given so far is written into its tokens. advance(0)
    // writes the flight values alone.
    void advance(double seconds);

    // False for a name that is no flight value. The tokens follow at the
    // next advance.
    bool set(std::string_view name, double value);
    // A flight value given so far, or a system value.
    std::optional<double> value(std::string_view name) const;
    const std::map<std::string, double>& systems() const { return systems_; }

    const std::vector<LeftAlone>& left_alone() const { return left_alone_; }

    // Where the gear lever stands, as the gear panel's clicks and the keys
    // moved it.
    bool gear_lever_down() const;

    // One row of the table of key events (answers.cpp).
    struct EventRow;

private:
    void answer(const EventRow& row, u32 value);
    void heard_unanswered(const KeyEvent& event);
    void run_clock(double seconds);
    void write_flight_values();
    void write_engine(int engine);
    double given(std::string_view name, double otherwise) const;
    // The system value a row of the table sets, found once per row: the
    // events that gauges send every update answer without a name lookup.
    double& system_of(const EventRow& row);

    Host& host_;
    SimStore& store_;
    std::map<std::string, double, std::less<>> flight_;
    std::map<std::string, double> systems_;
    std::vector<double*> row_systems_;  // by row of the table; null until first used
    std::optional<double> last_heading_;
    std::vector<LeftAlone> left_alone_;
};

}  // namespace bench
