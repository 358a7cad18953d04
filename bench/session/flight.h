// What a front end flies (the window, the page): the bench's run of the
// modules (the same start as a command-line run: install, initialize, one
// frame), the gauges placed on one picture, the aircraft that the keyboard
// drives and a scenario it can play, advanced one update at a time at the
// bench's fixed rate. Nothing here knows of files beyond what the run
// reads, of windows, keys, the display or a drawing library: a front end
// only calls it, and draws the gauges where gauges() puts them.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "aircraft/aircraft.h"
#include "host/host.h"
#include "session/options.h"
#include "session/panel.h"
#include "session/run.h"
#include "session/scenario.h"

namespace bench {

// Boxes side by side, a margin round each, in rows broken before one would
// pass 1600 pixels: the gauges given by path (sizes their own), and the
// contact sheet's cells (no module).
struct Shelves {
    std::vector<PlacedGauge> gauges;
    int width = 0, height = 0;
};
Shelves shelve(const std::vector<std::pair<Module*, std::pair<int, int>>>& sized);

class Flight {
public:
    // Runs the modules of `options` from where it says (given by path, or
    // listed by the panel layout in its modules folder) as a command-line
    // run starts them, and places them: at their places on the layout, or
    // side by side. The options' clicks, frames and scenario are not run:
    // the front end makes the updates and plays the scenario. Throws
    // std::runtime_error (FileError for a layout or a scenario) when that
    // fails.
    explicit Flight(const Options& options);
    ~Flight();
    Flight(const Flight&) = delete;
    Flight& operator=(const Flight&) = delete;

    Host& host() { return session_->host(); }
    // The panel of a --panel run, else nullptr.
    Panel* panel() { return session_->panel(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // What is flown: the layout's name, or "N modules".
    const std::string& title() const { return title_; }
    const std::vector<PlacedGauge>& gauges() const { return gauges_; }
    // The gauge under a panel point, the one drawn last where gauges overlap.
    const PlacedGauge* at(int x, int y) const;

    // One update at the bench's update rate, as a panel run makes it:
    // simulated time passes, then what a playing scenario does at that
    // time, then the frame. Nothing while paused; `step` makes one anyway.
    void update();
    void step();
    void pause(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    double seconds() const { return seconds_; }

    // The aircraft the keys drive.
    Aircraft& aircraft() { return session_->aircraft(); }
    // A click at a panel point, as --click makes it; nothing outside every
    // gauge.
    std::optional<ClickResult> click(int x, int y);
    // "Light" as --light writes it.
    void set_light(u32 value) { session_->set_light(value); }
    // Failure keys on and off; true when the key is now on.
    bool toggle_failure(u32 key);
    const std::set<u32>& failures() { return host().failures(); }

    // The scenario of --scenario: play from its start, or stop.
    bool has_scenario() const { return scenario_.has_value(); }
    void play();
    void stop() { player_.reset(); }
    bool playing() const { return static_cast<bool>(player_); }
    // Seconds into the scenario being played.
    double scenario_seconds() const { return static_cast<double>(scenario_updates_) / update_rate; }
    double scenario_end() const { return scenario_ ? scenario_->end : 0.0; }
    // The ambient a playing scenario asks for.
    std::optional<bool> scenario_night() const;

    // Key events the aircraft left alone since the last call, each the
    // first time it was heard.
    std::vector<LeftAlone> newly_left_alone();

private:
    void place();

    Options run_options_;  // the session keeps a reference to these
    std::unique_ptr<Session> session_;
    std::vector<PlacedGauge> gauges_;
    int width_ = 0, height_ = 0;
    std::string title_;
    std::optional<Scenario> scenario_;
    std::unique_ptr<ScenarioPlayer> player_;
    long scenario_updates_ = 0;  // made since it started to play
    double seconds_ = 0.0;
    bool paused_ = false;
    std::size_t left_alone_seen_ = 0;
};

}  // namespace bench
