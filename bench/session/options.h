// What a run is asked to do, whoever asked: the command line parses it, the
// window and the page fill it, and every front end hands the same Options
// to the same session (run.h). A wrong value is a UsageError: one line that
// names the argument.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host.h"

namespace bench {


// A wrong command line: what() is the one-line message.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SetValue {
    u32 token = 0;
    double value = 0.0;

    bool operator==(const SetValue&) const = default;
};

struct Click {
    std::string text;    // as given, "NAME:X,Y"
    std::string module;  // a module name, e.g. "zanth_sticker"
    int x = 0;
    int y = 0;

    bool operator==(const Click&) const = default;
};

struct Options {
    enum class Command { run, inspect, window, serve, help };
    Command command = Command::run;
    std::vector<std::string> modules;  // paths, in load order
    HostOptions host;                  // --without, --bitmaps
    std::vector<SetValue> sets;
    std::vector<Click> clicks;         // after the first frame, in order
    std::vector<std::string> order;    // lifecycle order by module name
    std::optional<u32> light;
    std::vector<u32> failures;
    int frames = 1;                    // after the clicks
    std::string png;
    std::string gauge;                 // the module --png draws; empty: the first
    bool night = false;
    double scale = 1.0;
    std::string sheet;
    bool small_pictures = false;       // --small: PNG files as small as they go
    // bench window: the zoom it opens at (--scale); none: the largest up to
    // 1 that shows the whole panel on the display.
    std::optional<double> zoom;
    // The whole panel: a layout whose modules come from modules_dir
    // (empty: the built modules folder), a scenario played on it, and the
    // animation of the run at `fps` frames a second.
    std::string panel;
    std::string modules_dir;
    std::string scenario;
    std::string animation;
    int fps = 10;
    int quality = 80;              // --quality: lossy coding of --animation, 0 to 100
    bool lossless = false;         // --lossless
    std::optional<double> from;    // --from, --to: the part of the scenario --animation records, in seconds
    std::optional<double> to;
    std::optional<double> at;      // --at: the scenario's time --png draws
    // bench window --view: the views shown, a window each (session/views.h).
    std::vector<std::string> views;
    bool controls = false;  // bench window --controls: a window of on-screen levers
    // bench serve --listen: the address and port served; empty: 127.0.0.1:8080.
    std::string listen;
    // What the command line prints: the element printout with --print, or
    // when the run writes no file; with --quiet, nothing but problems.
    bool print = false;
    bool quiet = false;
};

}  // namespace bench
