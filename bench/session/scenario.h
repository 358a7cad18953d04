// A scripted flight (panel/scenarios/*.toml): keyframes at times of the
// run, played on a panel at the bench's fixed update rate.
//
//   [scenario]
//   name = "Night departure"
//   end = 150                 # seconds; without it, the last keyframe's time
//
//   [[keyframe]]
//   time = 12.5               # seconds from the start, never before the keyframe above
//   set = { throttles = 0.3, 0x14B = 1 }
//                             # values that ramp: each moves linearly from one
//                             # keyframe that sets it to the next; at the last
//                             # one it is set once
//   step = { engine2 = 1 }    # values set once, at this keyframe's time, with
//                             # no ramp into them
//   speed = 8                 # simulated seconds per second of the run from
//                             # here on, 1 to 60 (1 until a keyframe says)
//   light = 1                 # "Light", written as --light writes it
//   night = true              # the night ambient from here on (false: day)
//   fail = [2]                # failure keys switched on ...
//   repair = [2]              # ... and off
//   click = [{ gauge = "zanth_overhead", at = [20, 25] }]
//                             # clicks at a gauge's background point, in order
//
// Values are the aircraft's by name (aircraft.h: its controls, which it
// flies, and placements, which put it somewhere at once), or tokens as
// 0x..: a token the scenario sets is the scenario's from its first keyframe
// to the end of the run, and the aircraft writes it no more.
//
// A keyframe acts once, at the first update at or after its time: values
// first, then the speed, failures, "Light" and the clicks, then that
// update's frame.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/file_error.h"
#include "host/host.h"

namespace bench {

class Aircraft;
class Panel;

// A token, or a flight value by name.
struct Quantity {
    u32 token = 0;
    std::string name;

    bool operator==(const Quantity&) const = default;
};

// The tokens a setting of `what` writes: its own token, or those the
// aircraft writes the flight value into.
std::vector<u32> tokens_written(const Quantity& what);

struct Setting {
    Quantity what;
    double value = 0.0;
    bool ramps = true;  // from `set`; `step` values do not ramp
};

struct ScenarioClick {
    std::string gauge;
    int x = 0, y = 0;
    std::string where;
};

struct Keyframe {
    double time = 0.0;
    std::vector<Setting> sets;
    std::optional<u32> light;
    std::optional<bool> night;
    std::optional<int> speed;
    std::vector<u32> fail;
    std::vector<u32> repair;
    std::vector<ScenarioClick> clicks;
    std::string where;
};

struct Scenario {
    std::string path;
    std::string name;
    double end = 0.0;
    std::vector<Keyframe> keyframes;  // in time order
};

// Throws FileError: a file that is not TOML, an unknown key, a value of the
// wrong type, no keyframe, a time before the keyframe above it, a name that
// is no flight value, a flight value outside its range, a token that is not
// 0x1 or above, a token or name that one keyframe sets twice (under two
// spellings, or in both `set` and `step`), a speed that is not a whole
// number from 1 to 60.
Scenario read_scenario(const std::string& path);

class ScenarioPlayer {
public:
    // Checks the clicks against the panel (a placed gauge, a point inside
    // its background); throws FileError naming the click's line.
    // `write_light` writes "Light".
    ScenarioPlayer(const Scenario& scenario, Host& host, Aircraft& aircraft, Panel& panel,
                   std::function<void(u32)> write_light);
    // Gives the tokens it set back to the aircraft, at real time again.
    ~ScenarioPlayer();
    ScenarioPlayer(const ScenarioPlayer&) = delete;
    ScenarioPlayer& operator=(const ScenarioPlayer&) = delete;

    // The scenario at time `t` (seconds, one call per update, rising): the
    // values as they stand then, then the keyframes due.
    void apply(double t);

    // Updates from time 0 to the end at `rate` updates a second, both ends
    // included.
    long updates(double rate) const;
    // The ambient the keyframes so far asked for; day until one does.
    bool night() const { return night_; }

private:
    struct Point {
        double time, value;
        bool ramps;  // the value moves linearly toward it from the point before
    };
    struct Track {
        Quantity what;
        std::vector<Point> points;
        std::size_t written = 0;  // points written so far
    };
    void write(const Quantity& what, double value);

    const Scenario& scenario_;
    Host& host_;
    Aircraft& aircraft_;
    Panel& panel_;
    std::function<void(u32)> write_light_;
    std::vector<Track> tracks_;
    std::size_t next_keyframe_ = 0;
    bool night_ = false;
    bool started_ = false;
};

}  // namespace bench
