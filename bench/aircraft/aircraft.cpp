// The aircraft as a state and its tables: the figures of the model, the
// key events and what each does to the state, the names a scenario and the
// keys set, one step of simulated time, and the table that writes every
// token the gauges read from the state.
#include "aircraft/aircraft.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "host/host.h"

namespace bench {

namespace {

constexpr double step_seconds = 1.0 / 30;
constexpr double pi = std::numbers::pi;
constexpr double g_feet = 32.174;            // ft/s^2
constexpr double knots_to_feet = 1.6878099;  // ft/s per knot
constexpr double nautical_mile_feet = 6076.12;
constexpr double metres_per_foot = 0.3048;

double radians(double degrees) { return degrees * pi / 180.0; }
double degrees(double radians) { return radians * 180.0 / pi; }
double wrapped(double value, double wrap) {
    const double w = std::fmod(value, wrap);
    return w < 0.0 ? w + wrap : w;
}
// -180 to 180: the shorter way round.
double turn_between(double from, double to) { return wrapped(to - from + 180.0, 360.0) - 180.0; }
// Moves toward `target` by the first-order lag of time constant `tau`.
double lag(double now, double target, double tau, double dt) { return now + (target - now) * (1.0 - std::exp(-dt / tau)); }
double toward(double now, double target, double most) { return now + std::clamp(target - now, -most, most); }

// A table of rows {x, y}, read by straight lines between them and held at
// its ends.
struct Row {
    double x, y;
};
template <std::size_t N>
double read(const Row (&rows)[N], double x) {
    if (!(x > rows[0].x)) return rows[0].y;
    for (std::size_t i = 1; i < N; ++i)
        if (x <= rows[i].x) {
            const Row &a = rows[i - 1], &b = rows[i];
            return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        }
    return rows[N - 1].y;
}

// ---- The figures ------------------------------------------------------------------

// The world (feet, degrees): runway 09's threshold at the origin.
constexpr double runway_course = 92.0;
constexpr double runway_length = 10000.0;
constexpr double localiser_beyond_threshold = runway_length + 1000.0;
constexpr double localiser_full_scale = 2.5;   // degrees either side
constexpr double glide_slope_beyond_threshold = 1000.0;
constexpr double glide_slope_angle = 3.0;
constexpr double glide_slope_full_scale = 0.7;
constexpr double ils_range = 25 * nautical_mile_feet;
constexpr double ils_sector = 35.0;             // degrees either side of the course
constexpr double marker_fan = 40.0;             // degrees either side of the vertical
struct Marker {
    double along;  // feet along the course from the threshold
    double light;  // 0x162: 1 blue, 2 amber, 3 white
};
constexpr Marker markers[] = {{-4.5 * nautical_mile_feet, 1}, {-3500.0, 2}, {-1000.0, 3}};
// The NDB on the outer marker; the VOR 3 NM west and 5 NM north.
constexpr double vor_east = -3 * nautical_mile_feet, vor_north = 5 * nautical_mile_feet;

// The air.
constexpr double sea_level_pressure = 101325.0, sea_level_temperature = 288.15;  // Pa, K
constexpr double sea_level_density = 0.0023769;                                  // slug/ft^3
constexpr double sea_level_sound_knots = 661.4786;
constexpr double maximum_operating_speed = 350.0, maximum_operating_mach = 0.90;

// The airframe.
constexpr double wing_area = 1560.0;  // ft^2
constexpr double drag_clean = 0.018, drag_per_flap_degree = 0.0012, drag_gear = 0.018, drag_induced = 0.045;
constexpr double rolling_friction = 0.015, braking_friction = 0.35;
constexpr double most_lift_coefficient = 2.5;
constexpr double vertical_acceleration = 290.0;   // ft/min a second
constexpr double altitude_capture = 6.0;          // ft/min per foot to go
constexpr double glide_slope_gain = 6.0;          // ft/min per foot off the path
constexpr double flare_height = 50.0;
constexpr double most_turn_rate = 3.0, most_bank = 25.0;  // degrees a second, degrees
constexpr double localiser_gain = 1.0 / 100;             // degrees of intercept per foot off the centreline
constexpr double most_intercept = 30.0;
constexpr double gear_seconds = 8.0, valve_seconds = 3.0, flap_rate = 1.5;  // s, s, degrees/s
constexpr double flap_detents[] = {0, 2, 5, 15, 25, 30, 40};

// The engines.
constexpr double take_off_thrust = 15500.0;  // lbf, one engine at sea level, standing
constexpr double reverse_share = 0.4;
constexpr double idle_n2 = 60.0, n2_per_lever = 37.0, starter_n2 = 25.0, light_off_n2 = 20.0;
constexpr double tau_starter = 5.0, tau_start = 6.0, tau_up = 2.0, tau_down = 2.5, tau_run_down = 10.0, tau_n1 = 1.2;
constexpr double tau_egt = 2.0, tau_egt_cooling = 30.0, tau_fuel = 0.5;
constexpr Row n1_by_n2[] = {{0, 0}, {25, 6}, {60, 25}, {97, 96}};
constexpr Row egt_rise_by_corrected_n2[] = {{20, 300}, {35, 470}, {60, 400}, {80, 480}, {97, 690}, {110, 780}};
constexpr Row fuel_flow_by_corrected_n2[] = {{20, 400}, {60, 1000}, {80, 4000}, {97, 9000}, {110, 11000}};
constexpr Row epr_by_corrected_n1[] = {{0, 1.0}, {25, 1.02}, {60, 1.30}, {96, 1.95}, {110, 2.20}};
constexpr Row oil_psi_by_n2[] = {{0, 0}, {20, 15}, {45, 45}, {60, 52}, {100, 62}};

// The autothrottle, per second of thrust lever: by knots of speed error,
// and against knots a second of speed change.
constexpr double autothrottle_gain = 0.005, autothrottle_damping = 0.05, autothrottle_rate = 0.05;
constexpr double autothrottle_rate_taxiing = 0.02;

// ---- The standard atmosphere ----------------------------------------------------------

double temperature_at(double feet) {
    const double metres = feet * metres_per_foot;
    return metres <= 11000.0 ? sea_level_temperature - 0.0065 * metres : 216.65;
}

double pressure_at(double feet) {
    const double metres = feet * metres_per_foot;
    if (metres <= 11000.0) return sea_level_pressure * std::pow(1.0 - 0.0065 * metres / sea_level_temperature, 5.25588);
    return 22632.06 * std::exp(-0.000157688 * (metres - 11000.0));
}

double mach_at_indicated(double knots, double feet) {
    const double impact = sea_level_pressure * (std::pow(1.0 + 0.2 * std::pow(knots / sea_level_sound_knots, 2), 3.5) - 1.0);
    return std::sqrt(5.0 * (std::pow(impact / pressure_at(feet) + 1.0, 2.0 / 7.0) - 1.0));
}

double indicated_at_mach(double mach, double feet) {
    const double impact = pressure_at(feet) * (std::pow(1.0 + 0.2 * mach * mach, 3.5) - 1.0);
    return sea_level_sound_knots * std::sqrt(5.0 * (std::pow(impact / sea_level_pressure + 1.0, 2.0 / 7.0) - 1.0));
}

double sound_knots_at(double feet) { return sea_level_sound_knots * std::sqrt(temperature_at(feet) / sea_level_temperature); }

}  // namespace

// ---- The state ---------------------------------------------------------------------

struct EngineState {
    double lever = 0.0;       // thrust lever as set, -1 to 1
    bool start_switch = false;
    bool burning = false;
    double n1 = 0.0, n2 = 0.0;  // per cent
    double egt = 15.0;          // C
    double fuel_flow = 0.0;     // lb/h
    double oil_psi = 0.0;
    double thrust = 0.0;        // lbf, negative in reverse
    int tank = 0;               // the tank feeding it, 0 to 2
    bool fed = false;
};

struct AircraftState {
    // Where and how it flies.
    double east = 0.0, north = 0.0;  // feet from the threshold of runway 09
    double altitude = airport_elevation_feet;
    double heading = runway_course;
    double true_airspeed = 0.0;  // knots
    double vertical_speed = 0.0; // ft/min
    bool on_ground = true;
    double indicated_rate = 0.0;  // knots a second, for the autothrottle

    // The pilot's controls.
    double heading_target = runway_course;
    double vertical_speed_target = 0.0;
    std::optional<double> altitude_target;
    double speed_target = 0.0;  // 0: autothrottle off
    double flap_lever = 0.0, flaps = 0.0;  // degrees
    double gear_lever = 1.0, gear = 1.0;   // 0 up to 1 down
    bool parking_brake = true;
    double wheel_brakes = 0.0;
    bool yaw_damper = false;
    std::array<EngineState, 3> engines{};

    // Fuel.
    std::array<double, 3> tanks = {8000, 12000, 8000};  // lb
    std::array<bool, 3> pumps = {false, false, false};
    double valves = 1.0, valves_position = 1.0;  // the fuel panel starts its valves OPEN
    int crossfeed_from = 0;                       // 0: none, else the tank 1 or 3
    double crossfeed = 0.0, crossfeed_position = 0.0;

    // Switches kept as their events set them.
    bool landing_lights = false, nav_flash = false, nav_steady = false;
    bool pitot_heat = false, engine_anti_ice = false, yaw_damper_high_speed = false;
    bool clock_running = true;
    double clock = 12 * 3600.0;  // seconds of the day
    double ticks = 0.0;
    double gyro_offset = 0.0;     // the free gyro's slew from the heading

    // Derived once per step and on every write, from the above.
    struct Air {
        double static_k = 288.15, pressure = sea_level_pressure, density = sea_level_density;
        double mach = 0.0, indicated = 0.0, total_k = 288.15, total_pressure = sea_level_pressure;
        double maximum_indicated = maximum_operating_speed;
    } air;
    struct Radio {
        double adf_relative = 0.0, vor_relative = 0.0, vor_radial = 0.0;
        double localiser = 0.0, glide_slope = 0.0;  // per cent of full scale, right and above positive
        bool valid = false;
        double marker = 0.0;
        double along = 0.0, across = 0.0;  // feet, from the threshold along the course and to its right
        bool localiser_armed = false, glide_slope_armed = false;
        bool localiser_coupled = false, glide_slope_coupled = false;
    } radio;
    u32 fd_mode = 1;

    double height() const { return altitude - airport_elevation_feet; }
    double total_fuel() const { return tanks[0] + tanks[1] + tanks[2]; }
    double effective_lever(const EngineState& e) const { return on_ground ? e.lever : std::max(e.lever, 0.0); }
};

namespace {

using State = AircraftState;

void derive_air(State& s) {
    auto& a = s.air;
    a.static_k = temperature_at(s.altitude);
    a.pressure = pressure_at(s.altitude);
    a.density = sea_level_density * (a.pressure / sea_level_pressure) * (sea_level_temperature / a.static_k);
    a.mach = s.true_airspeed / sound_knots_at(s.altitude);
    a.indicated = indicated_at_mach(a.mach, s.altitude);
    a.total_k = a.static_k * (1.0 + 0.2 * a.mach * a.mach);
    a.total_pressure = a.pressure * std::pow(1.0 + 0.2 * a.mach * a.mach, 3.5);
    a.maximum_indicated = std::min(maximum_operating_speed, indicated_at_mach(maximum_operating_mach, s.altitude));
}

double bearing(double from_east, double from_north, double to_east, double to_north) {
    return wrapped(degrees(std::atan2(to_east - from_east, to_north - from_north)), 360.0);
}

void derive_radio(State& s) {
    auto& r = s.radio;
    const double c = radians(runway_course);
    r.along = s.east * std::sin(c) + s.north * std::cos(c);
    r.across = s.east * std::cos(c) - s.north * std::sin(c);
    const double ndb_east = markers[0].along * std::sin(c), ndb_north = markers[0].along * std::cos(c);
    r.adf_relative = wrapped(bearing(s.east, s.north, ndb_east, ndb_north) - s.heading, 360.0);
    const double to_vor = bearing(s.east, s.north, vor_east, vor_north);
    r.vor_relative = wrapped(to_vor - s.heading, 360.0);
    r.vor_radial = wrapped(to_vor + 180.0, 360.0);

    const double to_localiser = localiser_beyond_threshold - r.along;
    const double localiser_angle = degrees(std::atan2(r.across, to_localiser));
    r.localiser = localiser_angle / localiser_full_scale * 100.0;
    const double to_glide_slope = glide_slope_beyond_threshold - r.along;
    const double glide_angle = degrees(std::atan2(s.height(), to_glide_slope));
    r.glide_slope = (glide_angle - glide_slope_angle) / glide_slope_full_scale * 100.0;
    r.valid = to_localiser > 0.0 && std::hypot(to_localiser, r.across) < ils_range && std::abs(localiser_angle) < ils_sector;

    r.marker = 0.0;
    const double fan = std::tan(radians(marker_fan));
    for (const Marker& m : markers)
        if (std::abs(r.along - m.along) < s.height() * fan && std::abs(r.across) < 2000.0) r.marker = m.light;

    // The flight director's mode arms the channels.
    r.localiser_armed = s.fd_mode == 3 || s.fd_mode == 4;
    r.glide_slope_armed = s.fd_mode == 4 || s.fd_mode == 5;
    if (!r.localiser_armed || !r.valid || s.on_ground) r.localiser_coupled = false;
    else if (std::abs(r.localiser) < 100.0) r.localiser_coupled = true;
    const bool glide_slope_usable = r.glide_slope_armed && r.valid && !s.on_ground && (s.fd_mode != 4 || r.localiser_coupled);
    if (!glide_slope_usable) r.glide_slope_coupled = false;
    else if (std::abs(r.glide_slope) < 100.0 && to_glide_slope > 0.0) r.glide_slope_coupled = true;
}

void derive(State& s) {
    derive_air(s);
    derive_radio(s);
}

// Everything that travels goes where its control sends it; running
// engines (start switch on and fed) are at their levers' thrust.
void settle(State& s) {
    s.gear = s.gear_lever;
    s.flaps = s.flap_lever;
    s.valves_position = s.valves;
    s.crossfeed_position = s.crossfeed;
    derive_air(s);
    const double theta = s.air.total_k / sea_level_temperature;
    for (EngineState& e : s.engines) {
        e.burning = e.start_switch && s.valves_position > 0.5;
        e.n2 = e.burning ? idle_n2 + n2_per_lever * std::abs(s.effective_lever(e)) : 0.0;
        e.n1 = read(n1_by_n2, e.n2);
        e.egt = s.air.total_k - 273.15 + (e.burning ? read(egt_rise_by_corrected_n2, e.n2 / std::sqrt(theta)) : 0.0);
    }
}

// ---- One step --------------------------------------------------------------------------

void step_systems(State& s, double dt) {
    s.valves_position = toward(s.valves_position, s.valves, dt / valve_seconds);
    s.crossfeed_position = toward(s.crossfeed_position, s.crossfeed, dt / valve_seconds);
    if (!s.on_ground || s.gear_lever > s.gear) s.gear = toward(s.gear, s.gear_lever, dt / gear_seconds);
    s.flaps = toward(s.flaps, s.flap_lever, flap_rate * dt);
    s.ticks += 10.0 * dt;
    if (s.clock_running) s.clock = wrapped(s.clock + dt, 24 * 3600.0);
}

void step_engines(State& s, double dt) {
    const double theta = s.air.total_k / sea_level_temperature;
    const double delta = s.air.total_pressure / sea_level_pressure;
    const double sigma = s.air.density / sea_level_density;
    for (std::size_t n = 0; n < s.engines.size(); ++n) {
        EngineState& e = s.engines[n];
        e.tank = s.crossfeed_position > 0.5 && s.crossfeed_from > 0 ? s.crossfeed_from - 1 : static_cast<int>(n);
        e.fed = e.start_switch && s.valves_position > 0.5 && s.tanks[static_cast<std::size_t>(e.tank)] > 0.0;
        if (!e.fed) e.burning = false;
        else if (e.n2 >= light_off_n2) e.burning = true;

        const double lever = std::abs(s.effective_lever(e));
        if (e.burning) {
            const double target = idle_n2 + n2_per_lever * lever;
            e.n2 = lag(e.n2, target, e.n2 < idle_n2 - 2 ? tau_start : target > e.n2 ? tau_up : tau_down, dt);
        } else {
            e.n2 = lag(e.n2, e.start_switch ? starter_n2 : 0.0, e.start_switch ? tau_starter : tau_run_down, dt);
        }
        e.n1 = lag(e.n1, read(n1_by_n2, e.n2), tau_n1, dt);
        const double corrected_n2 = e.n2 / std::sqrt(theta);
        const double inlet_c = s.air.total_k - 273.15;
        e.egt = e.burning ? lag(e.egt, inlet_c + read(egt_rise_by_corrected_n2, corrected_n2), tau_egt, dt)
                          : lag(e.egt, inlet_c, tau_egt_cooling, dt);
        const double metered = read(fuel_flow_by_corrected_n2, corrected_n2) * delta * std::sqrt(theta);
        e.fuel_flow = e.burning ? lag(e.fuel_flow, metered, tau_fuel, dt) : 0.0;
        double& tank = s.tanks[static_cast<std::size_t>(e.tank)];
        tank = std::max(0.0, tank - e.fuel_flow / 3600.0 * dt);
        e.oil_psi = read(oil_psi_by_n2, e.n2);
        e.thrust = take_off_thrust * std::pow(e.n1 / 96.0, 3) * std::pow(sigma, 0.75) * (1.0 - 0.3 * s.air.mach);
        if (s.effective_lever(e) < 0.0) e.thrust *= -reverse_share;
    }
}

void step_autothrottle(State& s, double dt) {
    if (!(s.speed_target > 0.0)) return;
    const double error = s.speed_target - s.air.indicated;
    const double move = std::clamp(autothrottle_gain * error - autothrottle_damping * s.indicated_rate, -autothrottle_rate,
                                   s.on_ground ? autothrottle_rate_taxiing : autothrottle_rate);
    for (EngineState& e : s.engines) e.lever = std::clamp(e.lever + move * dt, 0.0, 1.0);
}

double commanded_vertical_speed(const State& s) {
    const auto& r = s.radio;
    if (r.glide_slope_coupled) {
        const double ground_speed = s.true_airspeed * knots_to_feet * 60.0;
        const double path_height = (glide_slope_beyond_threshold - r.along) * std::tan(radians(glide_slope_angle));
        double command = -ground_speed * std::tan(radians(glide_slope_angle)) + glide_slope_gain * (path_height - s.height());
        if (s.height() < flare_height) command = std::max(command, -(100.0 + 8.0 * s.height()));
        return command;
    }
    if (s.altitude_target) {
        const double to_go = *s.altitude_target - s.altitude;
        if (s.vertical_speed_target * to_go >= 0.0) {
            const double most = std::abs(s.vertical_speed_target);
            return std::clamp(altitude_capture * to_go, -most, most);
        }
    }
    return s.vertical_speed_target;
}

void step_flight(State& s, double dt) {
    const double mass = zero_fuel_mass_pounds + s.total_fuel();  // lb, and lbf of weight
    const double slugs = mass / g_feet;
    double speed = s.true_airspeed * knots_to_feet;  // ft/s
    const double q = 0.5 * s.air.density * speed * speed;
    const double parasite = drag_clean + drag_per_flap_degree * s.flaps + drag_gear * s.gear;
    double thrust = 0.0;
    for (const EngineState& e : s.engines) thrust += e.thrust;

    double along;  // ft/s^2
    if (s.on_ground) {
        const double friction = speed > 0.0 ? (rolling_friction + braking_friction * s.wheel_brakes) * mass : 0.0;
        along = (thrust - q * wing_area * parasite - friction) / slugs;
    } else {
        const double lift = q > 1.0 ? std::min(mass / (q * wing_area), most_lift_coefficient) : most_lift_coefficient;
        const double drag = q * wing_area * (parasite + drag_induced * lift * lift);
        along = (thrust - drag) / slugs - g_feet * (s.vertical_speed / 60.0) / std::max(speed, 50.0);
    }
    const double indicated_before = s.air.indicated;
    speed = s.on_ground && s.parking_brake ? 0.0 : std::max(0.0, speed + along * dt);
    s.true_airspeed = speed / knots_to_feet;

    // Pitch.
    const double command = commanded_vertical_speed(s);
    if (s.on_ground) {
        const double lift_off = 160.0 - 1.6 * s.flaps;
        if (command > 0.0 && s.air.indicated >= lift_off) s.on_ground = false;
    }
    if (!s.on_ground) {
        s.vertical_speed = toward(s.vertical_speed, command, vertical_acceleration * dt);
        s.altitude += s.vertical_speed / 60.0 * dt;
        if (s.altitude <= airport_elevation_feet && s.vertical_speed <= 0.0) {
            // Touch-down: the autothrottle retards the levers and lets go.
            s.altitude = airport_elevation_feet;
            s.vertical_speed = 0.0;
            s.on_ground = true;
            if (s.speed_target > 0.0) {
                s.speed_target = 0.0;
                for (EngineState& e : s.engines) e.lever = 0.0;
            }
        }
    }

    // Heading.
    const auto& r = s.radio;
    const double target = r.localiser_coupled
                              ? runway_course + std::clamp(-localiser_gain * r.across, -most_intercept, most_intercept)
                              : s.heading_target;
    // Coupled, the heading target follows, so that the aircraft keeps the
    // runway's heading once the coupling lets go.
    if (r.localiser_coupled) s.heading_target = wrapped(target, 360.0);
    double rate = most_turn_rate;
    if (s.on_ground) rate = speed > 3.0 ? most_turn_rate : 0.0;
    else rate = std::min(rate, degrees(g_feet * std::tan(radians(most_bank)) / std::max(speed, 1.0)));
    s.heading = wrapped(s.heading + std::clamp(turn_between(s.heading, target), -rate * dt, rate * dt), 360.0);

    s.east += speed * std::sin(radians(s.heading)) * dt;
    s.north += speed * std::cos(radians(s.heading)) * dt;
    derive_air(s);
    s.indicated_rate = (s.air.indicated - indicated_before) / dt;
}

// ---- The names a scenario and the keys set --------------------------------------------

struct Name {
    FlightValue value;
    void (*set)(State&, double);
    double (*get)(const State&);  // not a number: no reading
};

template <int N>
Name throttle_name(const char* name, const char* unit) {
    return {{name, unit, -1, 1}, [](State& s, double v) { s.engines[N].lever = v; s.speed_target = 0.0; },
            [](const State& s) { return s.engines[N].lever; }};
}

template <int N>
Name start_switch_name(const char* name, const char* unit) {
    return {{name, unit, 0, 1}, [](State& s, double v) { s.engines[N].start_switch = v >= 0.5; },
            [](const State& s) { return s.engines[N].start_switch ? 1.0 : 0.0; }};
}

const std::vector<Name>& names() {
    static const std::vector<Name> list = [] {
        std::vector<Name> n = {
            // Placements: the aircraft is put there at once.
            {{"airspeed", "knots indicated, placed at once"},
             [](State& s, double v) {
                 s.true_airspeed = mach_at_indicated(std::max(v, 0.0), s.altitude) * sound_knots_at(s.altitude);
             },
             [](const State& s) { return s.air.indicated; }},
            {{"altitude", "feet, placed at once (at or below 620, on the runway)"},
             [](State& s, double v) {
                 s.altitude = std::max(v, airport_elevation_feet);
                 s.on_ground = !(v > airport_elevation_feet);
                 if (s.on_ground) s.vertical_speed = 0.0;
             },
             [](const State& s) { return s.altitude; }},
            {{"heading", "degrees, placed at once (the heading target with it)", 0, 360},
             [](State& s, double v) { s.heading = s.heading_target = wrapped(v, 360.0); },
             [](const State& s) { return s.heading; }},
            {{"vertical_speed", "feet a minute, placed at once (the vertical-speed target with it)", -6000, 6000},
             [](State& s, double v) { s.vertical_speed_target = v; if (!s.on_ground) s.vertical_speed = v; },
             [](const State& s) { return s.vertical_speed; }},
            {{"east", "nautical miles east of runway 09's threshold, placed at once"},
             [](State& s, double v) { s.east = v * nautical_mile_feet; }, [](const State& s) { return s.east / nautical_mile_feet; }},
            {{"north", "nautical miles north of runway 09's threshold, placed at once"},
             [](State& s, double v) { s.north = v * nautical_mile_feet; }, [](const State& s) { return s.north / nautical_mile_feet; }},
            {{"fuel1", "pounds in tank 1, placed at once", 0, tank_capacity_pounds[0]},
             [](State& s, double v) { s.tanks[0] = v; }, [](const State& s) { return s.tanks[0]; }},
            {{"fuel2", "pounds in tank 2, placed at once", 0, tank_capacity_pounds[1]},
             [](State& s, double v) { s.tanks[1] = v; }, [](const State& s) { return s.tanks[1]; }},
            {{"fuel3", "pounds in tank 3, placed at once", 0, tank_capacity_pounds[2]},
             [](State& s, double v) { s.tanks[2] = v; }, [](const State& s) { return s.tanks[2]; }},
            {{"clock", "hours of the day on the clock, 0 to 24 (14.25 is 14:15)", 0, 24},
             [](State& s, double v) { s.clock = wrapped(v * 3600.0, 24 * 3600.0); }, [](const State& s) { return s.clock / 3600.0; }},
            {{"settle", "1: everything that travels is put where its control sends it (gear, flaps, valves, the "
                        "engines' spools and temperatures) at once", 0, 1},
             [](State& s, double v) { if (v >= 0.5) settle(s); }, [](const State&) { return std::nan(""); }},
            // Controls: the aircraft flies them.
            {{"heading_target", "degrees the aircraft turns to", 0, 360},
             [](State& s, double v) { s.heading_target = wrapped(v, 360.0); }, [](const State& s) { return s.heading_target; }},
            {{"vertical_speed_target", "feet a minute the aircraft climbs (+) or descends at, up to the altitude target",
              -6000, 6000},
             [](State& s, double v) { s.vertical_speed_target = v; }, [](const State& s) { return s.vertical_speed_target; }},
            {{"altitude_target", "feet the aircraft levels off at", -1000, 45000},
             [](State& s, double v) { s.altitude_target = v; },
             [](const State& s) { return s.altitude_target.value_or(std::nan("")); }},
            {{"speed_target", "knots indicated the autothrottle holds; 0 disengages it", 0, 450},
             [](State& s, double v) { s.speed_target = v; }, [](const State& s) { return s.speed_target; }},
            throttle_name<0>("throttle1", "-1 full reverse, 0 idle, 1 take-off, engine 1"),
            throttle_name<1>("throttle2", "-1 full reverse, 0 idle, 1 take-off, engine 2"),
            throttle_name<2>("throttle3", "-1 full reverse, 0 idle, 1 take-off, engine 3"),
            {{"throttles", "-1 full reverse, 0 idle, 1 take-off, the three thrust levers together", -1, 1},
             [](State& s, double v) { for (EngineState& e : s.engines) e.lever = v; s.speed_target = 0.0; },
             [](const State& s) { return s.engines[0].lever; }},
            start_switch_name<0>("engine1", "start switch, engine 1: 1 on (start, then run), 0 off"),
            start_switch_name<1>("engine2", "start switch, engine 2: 1 on (start, then run), 0 off"),
            start_switch_name<2>("engine3", "start switch, engine 3: 1 on (start, then run), 0 off"),
            {{"engines", "start switches of the three engines together: 1 on, 0 off", 0, 1},
             [](State& s, double v) { for (EngineState& e : s.engines) e.start_switch = v >= 0.5; },
             [](const State& s) { return s.engines[0].start_switch ? 1.0 : 0.0; }},
            {{"flaps", "flap lever, degrees: 0 (UP) to 40; the flaps follow", 0, 40},
             [](State& s, double v) { s.flap_lever = v; }, [](const State& s) { return s.flap_lever; }},
            {{"gear", "gear lever: 1 down, 0 up; the gear follows", 0, 1},
             [](State& s, double v) { s.gear_lever = v >= 0.5 ? 1.0 : 0.0; }, [](const State& s) { return s.gear_lever; }},
            {{"parking_brake", "1 set, 0 released", 0, 1},
             [](State& s, double v) { s.parking_brake = v >= 0.5; }, [](const State& s) { return s.parking_brake ? 1.0 : 0.0; }},
            {{"wheel_brakes", "0 off to 1 full braking", 0, 1},
             [](State& s, double v) { s.wheel_brakes = v; }, [](const State& s) { return s.wheel_brakes; }},
            {{"yaw_damper", "1 engaged, 0 off", 0, 1},
             [](State& s, double v) { s.yaw_damper = v >= 0.5; }, [](const State& s) { return s.yaw_damper ? 1.0 : 0.0; }},
        };
        return n;
    }();
    return list;
}

const Name* name_of(std::string_view name) {
    for (const Name& n : names())
        if (name == n.value.name) return &n;
    return nullptr;
}

// ---- The tokens -----------------------------------------------------------------------

// One row per token, or one for the three engines (their tokens 0x23 apart).
struct TokenRow {
    u32 token;
    const char* what;
    const char* unit;
    const char* from;
    double (*write)(const State&, const EngineState&);
    bool per_engine = false;
};
constexpr u32 engine_stride = 0x23;

// EGT: the dial reads raw / 2 + 4095 on a scale of 16383 for 800 C, and a
// raw 0 as its 0 mark; a temperature that would give exactly 0 is written
// one step above it.
double egt_raw(double celsius) {
    const double raw = 2.0 * (celsius / 800.0 * 16383.0 - 4095.0);
    return raw == 0.0 ? 1e-9 : raw;
}

// The flap dial's marks: degrees, then the token.
constexpr Row flap_marks[] = {{0, 0}, {2, 4095}, {5, 6143}, {15, 10237}, {25, 12285}, {30, 14333}, {40, 16384}};

// clang-format off
const TokenRow token_rows[] = {
    {0x01, "tick count", "10 a second", "time", [](const State& s, const EngineState&) { return s.ticks; }},
    {0x02, "ground elevation", "metres x 256", "the airport's elevation (a flat earth)",
     [](const State&, const EngineState&) { return airport_elevation_feet * metres_per_foot * 256.0; }},
    {0x03, "clock hours", "hours, with their fraction, 0 to 24", "clock",
     [](const State& s, const EngineState&) { return s.clock / 3600.0; }},
    {0x04, "clock minutes", "minutes, with their fraction, 0 to 60", "clock",
     [](const State& s, const EngineState&) { return wrapped(s.clock, 3600.0) / 60.0; }},
    {0x05, "clock seconds", "seconds, 0 to 60", "clock", [](const State& s, const EngineState&) { return wrapped(s.clock, 60.0); }},
    {0x0A, "navigation lights, steady", "0 off, 1 on", "its switch's event",
     [](const State& s, const EngineState&) { return s.nav_steady ? 1.0 : 0.0; }},
    {0x0B, "navigation lights, flashing", "0 off, 1 on", "its switch's event",
     [](const State& s, const EngineState&) { return s.nav_flash ? 1.0 : 0.0; }},
    {0x0E, "landing lights", "0 off, 1 on", "its switch's event",
     [](const State& s, const EngineState&) { return s.landing_lights ? 1.0 : 0.0; }},
    {0x19, "VOR radial", "degrees x 182, 0 to 360", "position, the VOR",
     [](const State& s, const EngineState&) { return s.radio.vor_radial * 182.0; }},
    {0x27, "ADF bearing", "degrees from the nose, 0 to 360", "position, heading, the NDB",
     [](const State& s, const EngineState&) { return s.radio.adf_relative; }},
    {0x28, "localiser deviation", "per cent of full scale (2.5 degrees), right positive", "position, the localiser",
     [](const State& s, const EngineState&) { return std::clamp(s.radio.localiser, -200.0, 200.0); }},
    {0x29, "glide slope deviation", "per cent of full scale (0.7 degrees), above positive", "position, altitude, the glide slope",
     [](const State& s, const EngineState&) { return std::clamp(s.radio.glide_slope, -200.0, 200.0); }},
    {0x31, "ILS signal valid", "0 or 1", "position (25 NM, 35 degrees of the course)",
     [](const State& s, const EngineState&) { return s.radio.valid ? 1.0 : 0.0; }},
    {0x3B, "VOR bearing", "degrees from the nose, 0 to 360", "position, heading, the VOR",
     [](const State& s, const EngineState&) { return s.radio.vor_relative; }},
    {0x3C, "on the ground", "1 with weight on the wheels, else 0", "flight",
     [](const State& s, const EngineState&) { return s.on_ground ? 1.0 : 0.0; }},
    {0x3D, "indicated airspeed", "knots", "true airspeed, altitude",
     [](const State& s, const EngineState&) { return s.air.indicated; }},
    {0x3F, "maximum operating speed", "knots x 128", "altitude (350 kt or Mach 0.90)",
     [](const State& s, const EngineState&) { return s.air.maximum_indicated * 128.0; }},
    {0x40, "Mach", "Mach x 20480", "true airspeed, altitude",
     [](const State& s, const EngineState&) { return s.air.mach * 20480.0; }},
    {0x41, "vertical speed", "feet a minute x 1.5", "flight (the altitude's rate)",
     [](const State& s, const EngineState&) { return s.vertical_speed * 1.5; }},
    {0x43, "fuel starvation (master caution)", "1 while an engine switched on gets no fuel (valves shut, tank dry)",
     "engines, fuel", [](const State& s, const EngineState&) {
         for (const EngineState& e : s.engines) if (e.start_switch && !e.fed) return 1.0;
         return 0.0; }},
    {0x44, "fuel low pressure (master caution)", "1 while a burning engine's tank has its boost pumps off",
     "engines, pumps", [](const State& s, const EngineState&) {
         for (const EngineState& e : s.engines) if (e.burning && !s.pumps[static_cast<std::size_t>(e.tank)]) return 1.0;
         return 0.0; }},
    {0x49, "altitude", "metres", "flight", [](const State& s, const EngineState&) { return s.altitude * metres_per_foot; }},
    {0x4A, "altitude", "feet", "flight", [](const State& s, const EngineState&) { return s.altitude; }},
    {0x51, "heading, slaved", "degrees, 0 to 360", "heading", [](const State& s, const EngineState&) { return s.heading; }},
    {0x53, "heading, standby compass", "degrees, 0 to 360", "heading", [](const State& s, const EngineState&) { return s.heading; }},
    {0x54, "heading, free gyro", "degrees, 0 to 360", "heading and the gyro's slew",
     [](const State& s, const EngineState&) { return wrapped(s.heading + s.gyro_offset, 360.0); }},
    {0x67, "height light inhibit", "held at 1", "no system of the aircraft: 0 would light HEIGHT in every phase above "
     "400 ft", [](const State&, const EngineState&) { return 1.0; }},
    {0x69, "approach channel V/L armed", "0 or 1", "the flight director at VOR LOC",
     [](const State& s, const EngineState&) { return s.fd_mode == 3 ? 1.0 : 0.0; }},
    {0x70, "approach channels V/L and G.S. armed", "0 or 1", "the flight director at AUTO APP or MAN GS",
     [](const State& s, const EngineState&) { return s.radio.glide_slope_armed ? 1.0 : 0.0; }},
    {0x72, "yaw damper engaged", "0 or 1", "yaw damper", [](const State& s, const EngineState&) { return s.yaw_damper ? 1.0 : 0.0; }},
    {0x122, "tank 2 capacity", "pounds", "the airframe", [](const State&, const EngineState&) { return tank_capacity_pounds[1]; }},
    {0x124, "tank 1 capacity", "pounds", "the airframe", [](const State&, const EngineState&) { return tank_capacity_pounds[0]; }},
    {0x12A, "tank 3 capacity", "pounds", "the airframe", [](const State&, const EngineState&) { return tank_capacity_pounds[2]; }},
    {0x12F, "tank 3 quantity", "pounds", "fuel", [](const State& s, const EngineState&) { return s.tanks[2]; }},
    {0x130, "tank 1 quantity", "pounds", "fuel", [](const State& s, const EngineState&) { return s.tanks[0]; }},
    {0x131, "tank 2 quantity", "pounds", "fuel", [](const State& s, const EngineState&) { return s.tanks[1]; }},
    {0x143, "parking brake", "0 released, 1 set", "parking brake", [](const State& s, const EngineState&) { return s.parking_brake ? 1.0 : 0.0; }},
    {0x145, "brake pressure (gear warning 7: thrust with the brake set)", "0 released, 16383 parking brake set",
     "parking brake", [](const State& s, const EngineState&) { return s.parking_brake ? 16383.0 : 0.0; }},
    {0x148, "altitude alert inhibit, brake panel", "held at 0", "none: the alert works in every phase, as the "
     "annunciator's does", [](const State&, const EngineState&) { return 0.0; }},
    {0x149, "altitude alert inhibit, annunciator", "held at 0", "none: keeps both alert lights in step and the master "
     "caution's fourth condition off", [](const State&, const EngineState&) { return 0.0; }},
    {0x14A, "flap position", "0 at UP to 16384 at 40 by the dial's marks", "flaps",
     [](const State& s, const EngineState&) { return read(flap_marks, s.flaps); }},
    {0x14B, "gear lever", "0 up, 1 down", "gear lever", [](const State& s, const EngineState&) { return s.gear_lever; }},
    {0x14D, "gear position", "0 retracted to 16383 down and locked", "gear",
     [](const State& s, const EngineState&) { return s.gear * 16383.0; }},
    {0x15E, "total air temperature", "degrees C / 256", "altitude, Mach",
     [](const State& s, const EngineState&) { return (s.air.total_k - 273.15) / 256.0; }},
    {0x162, "marker passed", "0 none, 1 outer (blue), 2 middle (amber), 3 inner (white)", "position, altitude",
     [](const State& s, const EngineState&) { return s.radio.marker; }},
    // Engine 1's tokens; engines 2 and 3 lie 0x23 and 0x46 above.
    {0x80, "thrust lever", "16384 at take-off, negative in reverse", "engine: lever",
     [](const State& s, const EngineState& e) { return s.effective_lever(e) * 16384.0; }, true},
    {0x87, "N1", "raw r with r^2 / 17202.15 = 17315 at 100%", "engine: N1",
     [](const State&, const EngineState& e) { return std::sqrt(e.n1 / 100.0 * 17315.0 * 17202.15); }, true},
    {0x88, "N2", "17623 at 100%", "engine: N2", [](const State&, const EngineState& e) { return e.n2 / 100.0 * 17623.0; }, true},
    {0x8A, "fuel flow", "pounds an hour / 2", "engine: N2, inlet air", [](const State&, const EngineState& e) { return e.fuel_flow / 2.0; }, true},
    {0x8E, "EPR", "raw 10281 at 1.05, 0.00016085127 a unit", "engine: N1, inlet temperature",
     [](const State& s, const EngineState& e) {
         const double epr = read(epr_by_corrected_n1, e.n1 / std::sqrt(s.air.total_k / sea_level_temperature));
         return (epr - 1.05) / 0.00016085127443702055 + 10281.0; }, true},
    {0x90, "EGT", "raw r read as r / 2 + 4095 of 16383 for 800 C", "engine: N2, inlet temperature",
     [](const State&, const EngineState& e) { return egt_raw(e.egt); }, true},
    {0x94, "oil pressure", "psi x 256 (the LOW OIL light below 11000, 43 psi)", "engine: N2",
     [](const State&, const EngineState& e) { return e.oil_psi * 256.0; }, true},
};
// clang-format on

// ---- The key events -------------------------------------------------------------------

}  // namespace

struct Aircraft::EventRow {
    u32 event;
    const char* what;
    void (*does)(State&);
    // The tokens that show it, written at once as the simulator does; the
    // others follow at the next advance.
    std::array<u32, 3> shows{};
};

namespace {

using EventRow = Aircraft::EventRow;

void step_clock(State& s, int hours, int minutes) {
    const double h = std::floor(s.clock / 3600.0), m = std::floor(wrapped(s.clock, 3600.0) / 60.0), sec = wrapped(s.clock, 60.0);
    s.clock = wrapped(h + hours, 24.0) * 3600.0 + wrapped(m + minutes, 60.0) * 60.0 + sec;
}

// clang-format off
constexpr EventRow event_rows[] = {
    // Landing gear lever (gear panel).
    {0x10220, "gear lever up", [](State& s) { s.gear_lever = 0.0; }, {0x14B}},
    {0x1021F, "gear lever down", [](State& s) { s.gear_lever = 1.0; }, {0x14B}},
    // Parking brake handle (brake panel; the approach indicator's hidden switch sends the first too).
    {0x100D8, "parking brake set", [](State& s) { s.parking_brake = true; }, {0x143, 0x145}},
    {0x10034, "parking brake released", [](State& s) { s.parking_brake = false; }, {0x143, 0x145}},
    // Overhead panel.
    {0x100D7, "landing lights on, off", [](State& s) { s.landing_lights = !s.landing_lights; }, {0x0E}},
    {0x10018, "navigation lights flashing on, off", [](State& s) { s.nav_flash = !s.nav_flash; }, {0x0B}},
    {0x10026, "navigation lights steady on, off", [](State& s) { s.nav_steady = !s.nav_steady; }, {0x0A}},
    // The clock's knobs and its START/STOP switch.
    {0x10079, "clock hours back", [](State& s) { step_clock(s, -1, 0); }, {0x03, 0x04, 0x05}},
    {0x1007A, "clock hours on", [](State& s) { step_clock(s, 1, 0); }, {0x03, 0x04, 0x05}},
    {0x1007B, "clock minutes back", [](State& s) { step_clock(s, 0, -1); }, {0x03, 0x04, 0x05}},
    {0x1007C, "clock minutes on", [](State& s) { step_clock(s, 0, 1); }, {0x03, 0x04, 0x05}},
    {0x1007D, "clock stopped, started", [](State& s) { s.clock_running = !s.clock_running; }},
    // The radio magnetic indicator's upper-right knob slews the free gyro.
    {0x10155, "free gyro slewed right", [](State& s) { s.gyro_offset = wrapped(s.gyro_offset + 1.0, 360.0); }, {0x54}},
    {0x10156, "free gyro slewed left", [](State& s) { s.gyro_offset = wrapped(s.gyro_offset - 1.0, 360.0); }, {0x54}},
    // Fuel panel, every update: the boost pumps of each tank, the engine
    // fuel valves, the crossfeed (the tank that feeds every engine).
    {0x101BF, "tank 1 pumps on", [](State& s) { s.pumps[0] = true; }},
    {0x101C3, "tank 1 pumps off", [](State& s) { s.pumps[0] = false; }},
    {0x101C4, "tank 2 pumps on", [](State& s) { s.pumps[1] = true; }},
    {0x101C8, "tank 2 pumps off", [](State& s) { s.pumps[1] = false; }},
    {0x101C9, "tank 3 pumps on", [](State& s) { s.pumps[2] = true; }},
    {0x101CD, "tank 3 pumps off", [](State& s) { s.pumps[2] = false; }},
    {0x101A4, "engine fuel valves open", [](State& s) { s.valves = 1.0; }},
    {0x101A3, "engine fuel valves closed", [](State& s) { s.valves = 0.0; }},
    {0x10160, "crossfeed from tank 1", [](State& s) { s.crossfeed_from = 1; s.crossfeed = 1.0; }},
    {0x10161, "crossfeed from tank 3", [](State& s) { s.crossfeed_from = 3; s.crossfeed = 1.0; }},
    {0x1015F, "crossfeed closed", [](State& s) { s.crossfeed = 0.0; }},
    // Anti-ice panel, every update: kept, with no further effect.
    {0x10218, "pitot heat on", [](State& s) { s.pitot_heat = true; }},
    {0x10219, "pitot heat off", [](State& s) { s.pitot_heat = false; }},
    {0x101ED, "engine anti-ice on", [](State& s) { s.engine_anti_ice = true; }},
    {0x101EE, "engine anti-ice off", [](State& s) { s.engine_anti_ice = false; }},
    // Marker and yaw-damper lights, every update: above 254 knots or not; kept.
    {0x10215, "yaw damper, high-speed gain", [](State& s) { s.yaw_damper_high_speed = true; }},
    {0x10216, "yaw damper, low-speed gain", [](State& s) { s.yaw_damper_high_speed = false; }},
};
// clang-format on

std::vector<TokenAnswer> make_token_table() {
    std::vector<TokenAnswer> table;
    for (const TokenRow& row : token_rows)
        for (u32 engine = 0; engine < (row.per_engine ? 3u : 1u); ++engine)
            table.push_back({row.token + engine * engine_stride,
                             row.per_engine ? std::string(row.what) + ", engine " + std::to_string(engine + 1) : row.what,
                             row.unit, row.from});
    return table;
}

}  // namespace

const std::vector<FlightValue>& flight_values() {
    static const std::vector<FlightValue> list = [] {
        std::vector<FlightValue> v;
        for (const Name& n : names()) v.push_back(n.value);
        return v;
    }();
    return list;
}

std::vector<u32> tokens_of(std::string_view) { return {}; }

const std::vector<TokenAnswer>& token_table() {
    static const std::vector<TokenAnswer> table = make_token_table();
    return table;
}

// ---- The aircraft --------------------------------------------------------------------

Aircraft::Aircraft(Host& host) : host_(host), store_(host.store()), state_(std::make_unique<AircraftState>()) {
    derive(*state_);
    settle(*state_);
    for (const EventRow& row : event_rows)
        host_.answer(row.event, [this, &row](Host&, u32) {
            row.does(*state_);
            for (u32 token : row.shows)
                if (token != 0) write_token(token);
        });
    host_.on_unanswered([this](const KeyEvent& event) { heard_unanswered(event); });
    note_systems();
}

bool Aircraft::gear_lever_down() const { return state_->gear_lever >= 0.5; }

Aircraft::~Aircraft() {
    for (const EventRow& row : event_rows) host_.answer(row.event, {});
    host_.on_unanswered({});
}

void Aircraft::heard_unanswered(const KeyEvent& event) {
    auto same = [&](const LeftAlone& l) { return l.id == event.id && l.value == event.value; };
    auto found = std::find_if(left_alone_.begin(), left_alone_.end(), same);
    if (found == left_alone_.end()) found = left_alone_.insert(left_alone_.end(), {event.id, event.value, {}, 0});
    ++found->count;
    if (std::find(found->modules.begin(), found->modules.end(), event.module) == found->modules.end())
        found->modules.push_back(event.module);
}

void Aircraft::set_time_scale(int scale) { time_scale_ = std::clamp(scale, 1, 600); }

void Aircraft::advance(double seconds) {
    if (seconds > 0.0) {
        pending_ += seconds * time_scale_;
        // Whole steps; what is left over waits for the next advance.
        while (pending_ > step_seconds * (1.0 - 1e-6)) {
            step(step_seconds);
            pending_ -= step_seconds;
        }
        if (pending_ < 0.0) pending_ = 0.0;
    }
    derive(*state_);
    write_tokens();
    note_systems();
}

void Aircraft::step(double dt) {
    State& s = *state_;
    if (const NamedVariable* mode = host_.named("FD.Mode.Select"); mode && mode->storage)
        s.fd_mode = *static_cast<const u32*>(mode->storage);
    else
        s.fd_mode = 1;
    derive(s);
    step_systems(s, dt);
    step_engines(s, dt);
    step_autothrottle(s, dt);
    step_flight(s, dt);
    derive_radio(s);
}

void Aircraft::write_token(u32 token) {
    if (held_.count(token)) return;
    for (const TokenRow& row : token_rows)
        if (row.token == token && !row.per_engine) store_.set(token, row.write(*state_, state_->engines[0]));
}

void Aircraft::write_tokens() {
    const State& s = *state_;
    for (const TokenRow& row : token_rows)
        for (u32 engine = 0; engine < (row.per_engine ? 3u : 1u); ++engine) {
            const u32 token = row.token + engine * engine_stride;
            if (!held_.count(token)) store_.set(token, row.write(s, s.engines[engine]));
        }
}

void Aircraft::note_systems() {
    const State& s = *state_;
    auto flag = [](bool b) { return b ? 1.0 : 0.0; };
    systems_ = {
        {"fuel.pumps.tank1", flag(s.pumps[0])},
        {"fuel.pumps.tank2", flag(s.pumps[1])},
        {"fuel.pumps.tank3", flag(s.pumps[2])},
        {"fuel.engine_valves", s.valves},
        {"fuel.engine_valves.position", s.valves_position},
        {"fuel.crossfeed", s.crossfeed > 0.5 ? s.crossfeed_from : 0.0},
        {"fuel.crossfeed_valve.position", s.crossfeed_position},
        {"anti_ice.pitot_heat", flag(s.pitot_heat)},
        {"anti_ice.engines", flag(s.engine_anti_ice)},
        {"yaw_damper.high_speed", flag(s.yaw_damper_high_speed)},
        {"clock.running", flag(s.clock_running)},
        {"flight.on_ground", flag(s.on_ground)},
        {"flight.true_airspeed", s.true_airspeed},
        {"flight.mach", s.air.mach},
        {"flight.flaps", s.flaps},
        {"flight.gear", s.gear},
        {"approach.localiser_coupled", flag(s.radio.localiser_coupled)},
        {"approach.glide_slope_coupled", flag(s.radio.glide_slope_coupled)},
    };
    for (std::size_t n = 0; n < s.engines.size(); ++n) {
        const std::string e = "engine" + std::to_string(n + 1) + ".";
        systems_[e + "n1"] = s.engines[n].n1;
        systems_[e + "n2"] = s.engines[n].n2;
        systems_[e + "egt"] = s.engines[n].egt;
        systems_[e + "fuel_flow"] = s.engines[n].fuel_flow;
        systems_[e + "burning"] = flag(s.engines[n].burning);
    }
}

bool Aircraft::set(std::string_view name, double value) {
    const Name* n = name_of(name);
    if (n == nullptr) return false;
    n->set(*state_, std::clamp(value, n->value.lowest, n->value.highest));
    derive(*state_);
    return true;
}

std::optional<double> Aircraft::value(std::string_view name) const {
    if (const Name* n = name_of(name)) {
        // A name with no reading (settle, an altitude target never given).
        const double v = n->get(*state_);
        return std::isnan(v) ? std::nullopt : std::optional<double>(v);
    }
    if (auto found = systems_.find(std::string(name)); found != systems_.end()) return found->second;
    return std::nullopt;
}

}  // namespace bench
