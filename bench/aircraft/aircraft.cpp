// The aircraft as tables: what each key event does, what travels over
// simulated seconds, how the flight values reach their tokens. Events are
// listed by the panel that sends them; tokens by the role the gauges give
// them.
#include <algorithm>
#include <cmath>

#include "aircraft/aircraft.h"
#include "host/host.h"

namespace bench {

namespace {

// ---- Tokens -------------------------------------------------------------------

constexpr u32 tick_count = 0x01;       // counts up; the gear warning blinks by it
constexpr u32 ground_elevation = 0x02; // metres x 256
constexpr u32 clock_hours = 0x03, clock_minutes = 0x04, clock_seconds = 0x05;
constexpr u32 nav_lights_steady = 0x0A, nav_lights_flash = 0x0B, landing_lights = 0x0E;
constexpr u32 on_ground = 0x3C;
constexpr u32 airspeed = 0x3D;         // knots
constexpr u32 maximum_speed = 0x3F;    // 1/128 knot
constexpr u32 mach = 0x40;             // Mach x 20480
constexpr u32 vertical_speed = 0x41;   // feet a minute x 1.5
constexpr u32 altitude_metres = 0x49;
constexpr u32 altitude_feet = 0x4A;
constexpr u32 heading = 0x51;          // slaved heading, degrees
constexpr u32 compass_heading = 0x53;
constexpr u32 gyro_heading = 0x54;     // the free gyro's heading, degrees
constexpr u32 parking_brake = 0x143;
constexpr u32 flap_position = 0x14A;   // 0 at UP, 16384 at 40
constexpr u32 gear_lever = 0x14B;      // 0 up, 1 down
constexpr u32 gear_position = 0x14D;   // 0 retracted, 16383 down
constexpr u32 total_air_temperature = 0x15E;  // degrees Celsius / 256

// Engine n's tokens lie 0x23 above engine n - 1's.
constexpr u32 engine_stride = 0x23;
struct EngineTokens {
    u32 throttle = 0x80;  // lever, 16384 at take-off, negative in reverse
    u32 n1 = 0x87, n2 = 0x88, fuel_flow = 0x8A, epr = 0x8E, egt = 0x90, oil_pressure = 0x94;
};

// ---- Key events -----------------------------------------------------------------

enum class Does {
    set_token,      // the token becomes the amount
    toggle_token,   // 0 becomes 1, anything else 0
    step_token,     // the token moves by the amount, wrapped into 0 .. wrap
    set_system,     // the system value becomes the amount
    toggle_system,
};

}  // namespace

struct Aircraft::EventRow {
    u32 event;
    Does does;
    u32 token = 0;
    const char* system = nullptr;
    double amount = 0.0;
    double wrap = 0.0;
};

namespace {

using Row = Aircraft::EventRow;

// One row per effect; an event with two effects has two rows.
constexpr Row event_rows[] = {
    // Landing gear lever (gear panel): the lever moves at once, the gear follows.
    {.event = 0x10220, .does = Does::set_token, .token = gear_lever, .amount = 0},
    {.event = 0x1021F, .does = Does::set_token, .token = gear_lever, .amount = 1},
    // Parking brake handle (brake panel; the approach indicator's hidden switch sends the first too).
    {.event = 0x100D8, .does = Does::set_token, .token = parking_brake, .amount = 1},
    {.event = 0x10034, .does = Does::set_token, .token = parking_brake, .amount = 0},
    // Overhead panel: landing lights and the two navigation-light switches.
    {.event = 0x100D7, .does = Does::toggle_token, .token = landing_lights},
    {.event = 0x10018, .does = Does::toggle_token, .token = nav_lights_flash},
    {.event = 0x10026, .does = Does::toggle_token, .token = nav_lights_steady},
    // The clock's knobs and its START/STOP switch.
    {.event = 0x10079, .does = Does::step_token, .token = clock_hours, .amount = -1, .wrap = 24},
    {.event = 0x1007A, .does = Does::step_token, .token = clock_hours, .amount = 1, .wrap = 24},
    {.event = 0x1007B, .does = Does::step_token, .token = clock_minutes, .amount = -1, .wrap = 60},
    {.event = 0x1007C, .does = Does::step_token, .token = clock_minutes, .amount = 1, .wrap = 60},
    {.event = 0x1007D, .does = Does::toggle_system, .system = "clock.running"},
    // The radio magnetic indicator's upper-right knob slews the free gyro.
    {.event = 0x10155, .does = Does::step_token, .token = gyro_heading, .amount = 1, .wrap = 360},
    {.event = 0x10156, .does = Does::step_token, .token = gyro_heading, .amount = -1, .wrap = 360},
    // Fuel panel, every update: the boost pumps of each tank, the engine
    // fuel valves, the crossfeed (the tank that feeds the manifold, 0 for
    // none) and its valve.
    {.event = 0x101BF, .does = Does::set_system, .system = "fuel.pumps.tank1", .amount = 1},
    {.event = 0x101C3, .does = Does::set_system, .system = "fuel.pumps.tank1", .amount = 0},
    {.event = 0x101C4, .does = Does::set_system, .system = "fuel.pumps.tank2", .amount = 1},
    {.event = 0x101C8, .does = Does::set_system, .system = "fuel.pumps.tank2", .amount = 0},
    {.event = 0x101C9, .does = Does::set_system, .system = "fuel.pumps.tank3", .amount = 1},
    {.event = 0x101CD, .does = Does::set_system, .system = "fuel.pumps.tank3", .amount = 0},
    {.event = 0x101A4, .does = Does::set_system, .system = "fuel.engine_valves", .amount = 1},
    {.event = 0x101A3, .does = Does::set_system, .system = "fuel.engine_valves", .amount = 0},
    {.event = 0x10160, .does = Does::set_system, .system = "fuel.crossfeed", .amount = 1},
    {.event = 0x10160, .does = Does::set_system, .system = "fuel.crossfeed_valve", .amount = 1},
    {.event = 0x10161, .does = Does::set_system, .system = "fuel.crossfeed", .amount = 3},
    {.event = 0x10161, .does = Does::set_system, .system = "fuel.crossfeed_valve", .amount = 1},
    {.event = 0x1015F, .does = Does::set_system, .system = "fuel.crossfeed", .amount = 0},
    {.event = 0x1015F, .does = Does::set_system, .system = "fuel.crossfeed_valve", .amount = 0},
    // Anti-ice panel, every update: pitot heat A, and the engine anti-ice
    // on only with all three switches ON.
    {.event = 0x10218, .does = Does::set_system, .system = "anti_ice.pitot_heat", .amount = 1},
    {.event = 0x10219, .does = Does::set_system, .system = "anti_ice.pitot_heat", .amount = 0},
    {.event = 0x101ED, .does = Does::set_system, .system = "anti_ice.engines", .amount = 1},
    {.event = 0x101EE, .does = Does::set_system, .system = "anti_ice.engines", .amount = 0},
    // Marker and yaw-damper lights, every update: above 254 knots or not.
    {.event = 0x10215, .does = Does::set_system, .system = "yaw_damper.high_speed", .amount = 1},
    {.event = 0x10216, .does = Does::set_system, .system = "yaw_damper.high_speed", .amount = 0},
};

// ---- Travel over simulated seconds ------------------------------------------------

// A value that travels toward a commanded one at a fixed rate. Either side
// is a token or a system value.
struct Travel {
    u32 token = 0;              // the value that travels ...
    const char* system = nullptr;
    u32 command_token = 0;      // ... toward this one ...
    const char* command_system = nullptr;
    double full_scale = 1.0;    // ... times this,
    double seconds = 1.0;       // across the full scale in this time
};

constexpr Travel travels[] = {
    {.token = gear_position, .command_token = gear_lever, .full_scale = 16383, .seconds = 8},
    {.system = "fuel.engine_valves.position", .command_system = "fuel.engine_valves", .seconds = 3},
    {.system = "fuel.crossfeed_valve.position", .command_system = "fuel.crossfeed_valve", .seconds = 3},
};

constexpr double ticks_per_second = 10;  // the gear warning blinks once a second

// System values before any event sets them: the panel starts with its
// engine valves open (the fuel panel's own switches start OPEN) and the
// clock running.
const std::map<std::string, double> initial_systems = {
    {"clock.running", 1},
    {"fuel.engine_valves", 1},
    {"fuel.engine_valves.position", 1},
};

// ---- Flight values -----------------------------------------------------------------

// The ranges the engines take their values in: listed with the values, and
// held to when an engine is written.
struct Range {
    double lowest, highest;
};
constexpr Range engine_range = {0, 1};     // shut down to running
constexpr Range throttle_range = {-1, 1};  // full reverse to take-off

const std::vector<FlightValue> flight_value_list = {
    {"airspeed", "knots (0x3D; Mach 0x40 and the maximum speed 0x3F follow with the altitude)"},
    {"altitude", "feet (0x4A, and 0x49 in metres)"},
    {"ground_elevation", "feet (0x02)"},
    {"vertical_speed", "feet a minute (0x41)"},
    {"heading", "degrees (0x51, the compass 0x53; the free gyro 0x54 turns with it)"},
    {"on_ground", "1 on the ground, 0 in the air (0x3C)"},
    {"flaps", "degrees on the flap dial, 0 (UP) to 40 (0x14A)", 0, 40},
    {"tat", "degrees Celsius (0x15E)"},
    {"engine1", "0 shut down to 1 running, engine 1", engine_range.lowest, engine_range.highest},
    {"engine2", "0 shut down to 1 running, engine 2", engine_range.lowest, engine_range.highest},
    {"engine3", "0 shut down to 1 running, engine 3", engine_range.lowest, engine_range.highest},
    {"throttle1", "-1 full reverse, 0 idle, 1 take-off, engine 1", throttle_range.lowest, throttle_range.highest},
    {"throttle2", "-1 full reverse, 0 idle, 1 take-off, engine 2", throttle_range.lowest, throttle_range.highest},
    {"throttle3", "-1 full reverse, 0 idle, 1 take-off, engine 3", throttle_range.lowest, throttle_range.highest},
};

// The flap dial's marks: degrees, then the token.
constexpr double flap_marks[][2] = {{0, 0}, {2, 4095}, {5, 6143}, {15, 10237}, {25, 12285}, {30, 14333}, {40, 16384}};

// An engine's dials shut down, at idle and at take-off thrust, in the
// units the dials are marked in.
struct EngineDial {
    double shut_down, idle, take_off;
};
constexpr EngineDial n1_percent{0, 25, 96}, n2_percent{0, 60, 97}, egt_celsius{0, 420, 720},
    fuel_flow_pounds_an_hour{0, 1000, 9000}, epr{1.0, 1.02, 1.95}, oil_pressure{0, 14000, 16000};

// The standard atmosphere, for Mach from the indicated airspeed.
constexpr double sea_level_pressure = 101325.0, sea_level_temperature = 288.15;
constexpr double sea_level_sound_knots = 661.4786;
constexpr double maximum_operating_speed = 350.0, maximum_operating_mach = 0.90;

double pressure_at(double feet) {
    const double metres = feet * 0.3048;
    if (metres <= 11000.0) return sea_level_pressure * std::pow(1.0 - 0.0065 * metres / sea_level_temperature, 5.25588);
    return 22632.06 * std::exp(-0.000157688 * (metres - 11000.0));
}

double mach_of(double knots, double feet) {
    const double impact = sea_level_pressure *
                          (std::pow(1.0 + 0.2 * std::pow(knots / sea_level_sound_knots, 2), 3.5) - 1.0);
    return std::sqrt(5.0 * (std::pow(impact / pressure_at(feet) + 1.0, 2.0 / 7.0) - 1.0));
}

double knots_at_mach(double m, double feet) {
    const double impact = pressure_at(feet) * (std::pow(1.0 + 0.2 * m * m, 3.5) - 1.0);
    return sea_level_sound_knots * std::sqrt(5.0 * (std::pow(impact / sea_level_pressure + 1.0, 2.0 / 7.0) - 1.0));
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

double wrapped(double value, double wrap) {
    const double w = std::fmod(value, wrap);
    return w < 0.0 ? w + wrap : w;
}

double flap_token(double degrees) {
    if (!(degrees > flap_marks[0][0])) return flap_marks[0][1];
    for (std::size_t i = 1; i < std::size(flap_marks); ++i)
        if (degrees <= flap_marks[i][0]) {
            const double t = (degrees - flap_marks[i - 1][0]) / (flap_marks[i][0] - flap_marks[i - 1][0]);
            return lerp(flap_marks[i - 1][1], flap_marks[i][1], t);
        }
    return flap_marks[std::size(flap_marks) - 1][1];
}

}  // namespace

const std::vector<FlightValue>& flight_values() { return flight_value_list; }

std::vector<u32> tokens_of(std::string_view name) {
    if (name == "airspeed") return {airspeed, mach, maximum_speed};
    if (name == "altitude") return {altitude_feet, altitude_metres};
    if (name == "ground_elevation") return {ground_elevation};
    if (name == "vertical_speed") return {vertical_speed};
    if (name == "heading") return {heading, compass_heading, gyro_heading};
    if (name == "on_ground") return {on_ground};
    if (name == "flaps") return {flap_position};
    if (name == "tat") return {total_air_temperature};
    for (int engine = 1; engine <= 3; ++engine) {
        const std::string n = std::to_string(engine);
        if (name != "engine" + n && name != "throttle" + n) continue;
        const u32 offset = engine_stride * static_cast<u32>(engine - 1);
        const EngineTokens t;
        return {t.throttle + offset, t.n1 + offset,  t.n2 + offset,          t.fuel_flow + offset,
                t.epr + offset,      t.egt + offset, t.oil_pressure + offset};
    }
    return {};
}

// ---- The engine ------------------------------------------------------------------

Aircraft::Aircraft(Host& host) : host_(host), store_(host.store()), systems_(initial_systems) {
    for (const Row& row : event_rows) {
        if (&row != event_rows && row.event == (&row - 1)->event) continue;
        host_.answer(row.event, [this, first = &row](Host&, u32 value) {
            for (const Row* r = first; r != std::end(event_rows) && r->event == first->event; ++r) answer(*r, value);
        });
    }
    host_.on_unanswered([this](const KeyEvent& event) { heard_unanswered(event); });
}

bool Aircraft::gear_lever_down() const { return store_.get(gear_lever) >= 0.5; }

Aircraft::~Aircraft() {
    for (const Row& row : event_rows) host_.answer(row.event, {});
    host_.on_unanswered({});
}

void Aircraft::answer(const EventRow& row, u32) {
    switch (row.does) {
    case Does::set_token: store_.set(row.token, row.amount); break;
    case Does::toggle_token: store_.set(row.token, store_.get(row.token) == 0.0 ? 1.0 : 0.0); break;
    case Does::step_token: store_.set(row.token, wrapped(store_.get(row.token) + row.amount, row.wrap)); break;
    case Does::set_system: system_of(row) = row.amount; break;
    case Does::toggle_system: {
        double& system = system_of(row);
        system = system == 0.0 ? 1.0 : 0.0;
        break;
    }
    }
}

// A value of the map stays where it is for the aircraft's life (nothing is
// erased), so a row keeps the address it found first.
double& Aircraft::system_of(const EventRow& row) {
    if (row_systems_.empty()) row_systems_.assign(std::size(event_rows), nullptr);
    double*& slot = row_systems_[static_cast<std::size_t>(&row - event_rows)];
    if (slot == nullptr) slot = &systems_[row.system];
    return *slot;
}

void Aircraft::heard_unanswered(const KeyEvent& event) {
    auto same = [&](const LeftAlone& l) { return l.id == event.id && l.value == event.value; };
    auto found = std::find_if(left_alone_.begin(), left_alone_.end(), same);
    if (found == left_alone_.end()) found = left_alone_.insert(left_alone_.end(), {event.id, event.value, {}, 0});
    ++found->count;
    if (std::find(found->modules.begin(), found->modules.end(), event.module) == found->modules.end())
        found->modules.push_back(event.module);
}

void Aircraft::advance(double seconds) {
    if (seconds > 0.0) {
        for (const Travel& t : travels) {
            const double command =
                t.full_scale * (t.command_system ? systems_[t.command_system] : store_.get(t.command_token));
            const double now = t.system ? systems_[t.system] : store_.get(t.token);
            const double step = t.full_scale / t.seconds * seconds;
            const double moved = now < command ? std::min(now + step, command) : std::max(now - step, command);
            if (t.system)
                systems_[t.system] = moved;
            else
                store_.set(t.token, moved);
        }
        store_.set(tick_count, store_.get(tick_count) + ticks_per_second * seconds);
    }
    run_clock(systems_["clock.running"] != 0.0 ? seconds : 0.0);
    write_flight_values();
}

// The clock's tokens hold fractional hours, minutes and seconds, so that
// every hand moves smoothly; the time of day is read back from their whole
// hours and minutes and the seconds, which is where the knobs leave it.
void Aircraft::run_clock(double seconds) {
    if (seconds <= 0.0) return;
    const double day = 24 * 3600;
    const double now = std::trunc(store_.get(clock_hours)) * 3600 + std::trunc(store_.get(clock_minutes)) * 60 +
                       store_.get(clock_seconds);
    const double time = wrapped(now + seconds, day);
    store_.set(clock_hours, time / 3600);
    store_.set(clock_minutes, wrapped(time, 3600) / 60);
    store_.set(clock_seconds, wrapped(time, 60));
}

bool Aircraft::set(std::string_view name, double value) {
    const auto& values = flight_values();
    if (std::none_of(values.begin(), values.end(), [&](const FlightValue& v) { return name == v.name; }))
        return false;
    flight_[std::string(name)] = value;
    return true;
}

std::optional<double> Aircraft::value(std::string_view name) const {
    if (auto found = flight_.find(name); found != flight_.end()) return found->second;
    if (auto found = systems_.find(std::string(name)); found != systems_.end()) return found->second;
    return std::nullopt;
}

double Aircraft::given(std::string_view name, double otherwise) const {
    auto found = flight_.find(name);
    return found == flight_.end() ? otherwise : found->second;
}

void Aircraft::write_flight_values() {
    auto has = [&](std::string_view name) { return flight_.find(name) != flight_.end(); };
    const double feet = given("altitude", store_.get(altitude_feet));
    if (has("altitude")) {
        store_.set(altitude_feet, feet);
        store_.set(altitude_metres, feet * 0.3048);
    }
    if (has("airspeed")) {
        const double knots = given("airspeed", 0);
        store_.set(airspeed, knots);
        store_.set(mach, mach_of(std::max(knots, 0.0), feet) * 20480);
        store_.set(maximum_speed, std::min(maximum_operating_speed, knots_at_mach(maximum_operating_mach, feet)) * 128);
    }
    if (has("ground_elevation")) store_.set(ground_elevation, given("ground_elevation", 0) * 0.3048 * 256);
    if (has("vertical_speed")) store_.set(vertical_speed, given("vertical_speed", 0) * 1.5);
    if (has("heading")) {
        const double degrees = wrapped(given("heading", 0), 360);
        store_.set(heading, degrees);
        store_.set(compass_heading, degrees);
        // The free gyro turns with the aircraft and keeps where it was slewed.
        const double turned = last_heading_ ? degrees - *last_heading_ : degrees - store_.get(gyro_heading);
        store_.set(gyro_heading, wrapped(store_.get(gyro_heading) + turned, 360));
        last_heading_ = degrees;
    }
    if (has("on_ground")) store_.set(on_ground, given("on_ground", 0));
    if (has("flaps")) store_.set(flap_position, flap_token(given("flaps", 0)));
    if (has("tat")) store_.set(total_air_temperature, given("tat", 0) / 256);
    for (int engine = 1; engine <= 3; ++engine) {
        const std::string n = std::to_string(engine);
        if (has("engine" + n) || has("throttle" + n)) write_engine(engine);
    }
}

// An engine between shut down and running, and at idle up to take-off
// thrust by its throttle (reverse thrust spools it like forward thrust). It
// runs only while the engine fuel valves are open.
void Aircraft::write_engine(int engine) {
    const std::string n = std::to_string(engine);
    const double throttle = std::clamp(given("throttle" + n, 0), throttle_range.lowest, throttle_range.highest);
    const double running =
        std::clamp(given("engine" + n, 0), engine_range.lowest, engine_range.highest) * systems_["fuel.engine_valves.position"];
    const double thrust = std::abs(throttle);
    auto dial = [&](const EngineDial& d) { return lerp(d.shut_down, lerp(d.idle, d.take_off, thrust), running); };

    const u32 offset = engine_stride * static_cast<u32>(engine - 1);
    const EngineTokens t;
    store_.set(t.throttle + offset, throttle * 16384);
    // N1's needle squares its raw value over 17202.15, 17315 at 100 per cent.
    store_.set(t.n1 + offset, std::sqrt(dial(n1_percent) / 100 * 17315 * 17202.15));
    store_.set(t.n2 + offset, dial(n2_percent) / 100 * 17623);
    // EGT: raw v reads v / 2 + 4095 on a scale of 16383 for 800 degrees; 0 is off.
    const double egt = dial(egt_celsius);
    store_.set(t.egt + offset, running > 0.0 ? 2 * (egt / 800 * 16383 - 4095) : 0.0);
    // Fuel flow: the dial's 1, 6 and 10 marks (thousands of pounds an hour)
    // are raw 500, 3000 and 5000.
    store_.set(t.fuel_flow + offset, dial(fuel_flow_pounds_an_hour) / 2);
    store_.set(t.epr + offset, (dial(epr) - 1.05) / 0.00016085127443702055 + 10281.0);
    store_.set(t.oil_pressure + offset, dial(oil_pressure));
}

}  // namespace bench
