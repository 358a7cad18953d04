// What the window flies: the bench's run of the modules (the same start as
// a command-line run: install, initialize, one frame), the gauges placed on
// one picture, the aircraft that the keyboard drives and a scenario it can
// play, advanced one update at a time at the bench's fixed rate, and
// modules reloaded as they are rebuilt. Nothing here knows of windows,
// keys or the display; the window (window.h) only calls it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bmp.h"
#include "cli.h"
#include "host.h"
#include "run.h"
#include "window_reload.h"

namespace bench {

// Updates a second of simulated time.
inline constexpr int window_update_rate = 30;

// A gauge at its place on the panel picture.
struct WindowGauge {
    Module* module = nullptr;
    int x = 0, y = 0;           // top-left corner on the panel
    int width = 0, height = 0;  // its background's size

    bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// The aircraft model as the keyboard drives it: flight values in plain
// units, by name ("airspeed" in knots, "throttle1" from -1 to 1, ...).
class Controls {
public:
    virtual ~Controls() = default;
    virtual std::optional<double> value(std::string_view name) const = 0;
    virtual bool set(std::string_view name, double value) = 0;
    // Simulated time passes; advance(0) writes the values given alone.
    virtual void advance(double seconds) = 0;
};

// A scenario being played: its keyframes applied at rising times from 0.
class ScenarioRun {
public:
    virtual ~ScenarioRun() = default;
    virtual void apply(double seconds) = 0;
    virtual double end() const = 0;
    // The ambient its keyframes asked for so far.
    virtual bool night() const = 0;
};

// Gauges side by side, in rows no wider than the contact sheet's, for the
// modules given on the command line. The sizes are the gauges' own.
struct Shelves {
    std::vector<WindowGauge> gauges;
    int width = 0, height = 0;
};
Shelves shelve(const std::vector<std::pair<Module*, std::pair<int, int>>>& sized);

class Flight {
public:
    // Copies the modules of `options` (given by path, or listed by the
    // panel layout) into `files`, runs them from the copies as a
    // command-line run starts them, and places them. Throws
    // std::runtime_error (FileError for a layout) when that fails.
    Flight(const Options& options, ModuleFiles& files);
    ~Flight();

    Host& host() { return session_->host(); }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& title() const { return title_; }
    const std::vector<WindowGauge>& gauges() const { return gauges_; }
    // The gauge under a panel point, the one drawn last where gauges overlap.
    const WindowGauge* at(int x, int y) const;

    // The panel picture, by the renderer that draws --png.
    art::Image picture(bool night);

    // One update of the fixed rate: the scenario's values due, simulated
    // time (unless paused), then the frame. `step` runs one while paused.
    void update();
    void step();
    void pause(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    double seconds() const { return seconds_; }

    // The aircraft, or nullptr in a bench without one.
    Controls* controls() { return controls_.get(); }
    // A click at a panel point, as --click makes it.
    std::optional<ClickResult> click(int x, int y);
    // "Light" as --light writes it.
    void set_light(u32 value) { session_->set_light(value); }
    // Failure keys on and off.
    bool toggle_failure(u32 key);
    const std::set<u32>& failures() { return host().failures(); }

    // The scenario of --scenario: play from its start, or stop.
    bool has_scenario() const { return static_cast<bool>(make_scenario_); }
    void play();
    void stop() { scenario_.reset(); }
    bool playing() const { return static_cast<bool>(scenario_); }
    // The ambient a playing scenario asks for.
    std::optional<bool> scenario_night() const;

    // Reloads every module whose file was rebuilt and has settled; one line
    // per module, what happened.
    std::vector<std::string> reload_rebuilt();

private:
    void place();

    const Options& options_;
    Options run_options_;
    ModuleFiles& files_;
    std::unique_ptr<Session> session_;
    std::vector<WindowGauge> gauges_;
    int width_ = 0, height_ = 0;
    art::Rgb paint_{92, 96, 100};
    std::string title_;
    std::unique_ptr<Controls> controls_;
    std::function<std::unique_ptr<ScenarioRun>()> make_scenario_;
    std::unique_ptr<ScenarioRun> scenario_;
    double scenario_start_ = 0.0;
    double seconds_ = 0.0;
    bool paused_ = false;
};

}  // namespace bench
