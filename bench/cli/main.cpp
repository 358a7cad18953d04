// bench: load gauge modules, run them through frames with simulator values
// set and clicks made, print what they show and send, and draw them; or
// print a module's records. `bench --help` prints the options.
//
// Parsing (cli.h), the run (run.h), the printout (print.h), the inspector
// (inspect.h), the pictures (pictures.h) and the window (window.h) each live
// in their own place;
// this file only joins them and turns failures into one line and an exit
// status: 2 for a wrong command line, 1 for a module or file that fails. The
// line stays one whatever a message carries: control characters print as
// their escapes.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "aircraft/aircraft.h"
#include "cli/cli.h"
#include "host/message_text.h"
#include "inspect/inspect.h"
#include "cli/print.h"
#include "session/run.h"
#if ZANTH_BENCH_RENDER
#include "render/pictures.h"
#include "window/window.h"
#endif

namespace {

using namespace bench;

#if ZANTH_BENCH_RENDER
constexpr bool draws_pictures = true;
#else
constexpr bool draws_pictures = false;
#endif

int run_command(const Options& options) {
    if (options.command == Options::Command::help) {
        std::fputs(help_text, stdout);
        std::fputs("flight values a scenario sets by name (tokens are set as 0x..):\n", stdout);
        for (const FlightValue& v : flight_values()) std::printf("  %-18s  %s\n", v.name, v.unit);
        return 0;
    }
#if ZANTH_BENCH_RENDER
    if (options.command == Options::Command::window) return run_window(options);
#endif
    Session session(options);
    if (options.command == Options::Command::inspect) {
        std::fputs(inspect(session.host().load(options.modules.front())).c_str(), stdout);
        return 0;
    }
#if ZANTH_BENCH_RENDER
    std::unique_ptr<AnimationRecorder> animation;
    if (!options.animation.empty() || options.at) animation = std::make_unique<AnimationRecorder>(session);
    session.run(animation ? animation->hook() : Session::FrameHook());
#else
    session.run();
#endif
    std::fputs(frame_report(session).c_str(), stdout);
#if ZANTH_BENCH_RENDER
    std::vector<std::string> problems = draw_pictures(session);
    if (animation) {
        animation->finish();
        if (!options.animation.empty())
            std::printf("animation %s: %ld frames\n", options.animation.c_str(), animation->frames());
        problems.insert(problems.begin(), animation->problems().begin(), animation->problems().end());
    }
    for (const std::string& problem : problems) std::printf("problem: %s\n", problem.c_str());
#endif
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = parse_command_line(std::vector<std::string>(argv + 1, argv + argc), draws_pictures);
        if (options.command != Options::Command::help) check_paths(options);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "bench: %s (bench --help lists the options)\n", escaped(error.what()).c_str());
        return 2;
    }
    try {
        return run_command(options);
    } catch (const UsageError& error) {
        // What the command line asks for and the modules or the layout
        // cannot give (a --scale too small for their pictures).
        std::fflush(stdout);
        std::fprintf(stderr, "bench: %s (bench --help lists the options)\n", escaped(error.what()).c_str());
        return 2;
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "bench: %s\n", escaped(error.what()).c_str());
        return 1;
    }
}
