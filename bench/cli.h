// The bench's command line, parsed into what a run needs. Every front end
// (the command line today; a panel layout, a window or a page later) hands
// the same Options to the same run.
//
// Parsing checks everything it can know before anything is loaded: numbers
// that do not read as numbers, counts out of range, module names that are
// none of the modules given, options given twice where the second would
// silently win, options that would have no effect. Each refusal is one line
// that names the argument.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host.h"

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
    enum class Command { run, inspect, window, help };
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
};

// `args` without the program name. `draws_pictures` is false in a build of
// the bench without the renderer: --png, --sheet and --night are then
// refused. Throws UsageError.
Options parse_command_line(const std::vector<std::string>& args, bool draws_pictures);

// What parsing leaves to the file system, checked before anything is
// loaded: --bitmaps is a directory, and no file the run writes (--png,
// --sheet, --animation) is another output's or a file it reads (a module,
// --panel, --scenario), however the two paths are spelt. Throws UsageError.
void check_paths(const Options& options);

// `bench --help`.
extern const char help_text[];

}  // namespace bench
