// One run of the bench, as the options say: load the modules (given by path,
// or listed by a panel layout), install and initialize them, then either one
// frame, the clicks and the frames, or a scenario played to its end. Every
// front end (the command line, the window, the page) builds its Options and
// shares this path; the session makes the host and the aircraft beside it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "aircraft/aircraft.h"
#include "host/host.h"
#include "session/options.h"
#include "session/panel.h"
#include "session/scenario.h"

namespace bench {

// Updates a second of simulated time in a panel run.
inline constexpr int update_rate = 30;

struct ClickOutcome {
    Click click;
    ClickResult result;
};

class Session {
public:
    // Makes the host; nothing is loaded yet. The options must outlive the
    // session.
    explicit Session(const Options& options);
    ~Session();

    // Called after every frame of the run with its simulated time.
    using FrameHook = std::function<void(double seconds)>;

    // Loads the modules and runs them through the lifecycle up to the last
    // frame. Throws std::runtime_error when a module cannot be loaded,
    // FileError for a layout or scenario that cannot be used (a panel too
    // large to draw at --scale among them), and UsageError for a --scale at
    // which a picture asked for would be under one pixel a side.
    void run(const FrameHook& after_frame = {});

    // "Light" as the bench plays it: the compass's storage when a module
    // registered the name at install, otherwise storage of the bench's own,
    // registered before any module binds it (see run()).
    void set_light(u32 value);

    Host& host() { return host_; }
    // The aircraft that answers the key events and writes the store.
    Aircraft& aircraft() { return aircraft_; }
    const Options& options() const { return options_; }
    const std::vector<ClickOutcome>& clicks() const { return clicks_; }
    // The panel of a --panel run, else nullptr.
    Panel* panel() { return panel_.get(); }
    // The ambient to draw: the scenario's, or --night.
    bool night() const;
    // The scenario played, once the run has read it; else nullptr.
    const Scenario* scenario() const { return scenario_ ? &*scenario_ : nullptr; }
    // Simulated seconds since the first frame of a panel run.
    double seconds() const { return seconds_; }

private:
    void load();
    void check_pictures();
    void refuse_sets_overwritten_at_start() const;
    void frame(double seconds, const std::function<void()>& at_time, const FrameHook& after_frame);

    const Options& options_;
    // Outlives the host, whose modules may hold a pointer to it.
    u32 bench_light_ = 0;
    Host host_;
    Aircraft aircraft_{host_};
    std::unique_ptr<Panel> panel_;
    std::optional<Scenario> scenario_;
    std::unique_ptr<ScenarioPlayer> player_;
    std::vector<ClickOutcome> clicks_;
    double seconds_ = 0.0;
};

}  // namespace bench
