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
#include "check/check.h"
#include "cli/cli.h"
#include "host/message_text.h"
#include "inspect/inspect.h"
#include "cli/print.h"
#include "session/run.h"
#include "session/standard_output.h"
#include "zanth_version.h"
#if ZANTH_BENCH_RENDER
#include "cli/progress.h"
#include "render/pictures.h"
#include "serve/serve.h"
#include "window/window.h"
#endif

namespace {

using namespace bench;

#if ZANTH_BENCH_RENDER
constexpr bool draws_pictures = true;
#else
constexpr bool draws_pictures = false;
#endif

#if ZANTH_BENCH_RENDER
// "wrote sticker.png: 100 x 59 pixels, 4.2 KB" (an animation's frames too).
std::string written_line(const WrittenFile& file) {
    const double bytes = static_cast<double>(file.bytes);
    char size[32];
    if (bytes < 1024)
        std::snprintf(size, sizeof size, "%zu bytes", file.bytes);
    else if (bytes < 1024 * 1024)
        std::snprintf(size, sizeof size, "%.1f KB", bytes / 1024);
    else
        std::snprintf(size, sizeof size, "%.1f MB", bytes / (1024 * 1024));
    std::string line = "wrote " + (file.path == "-" ? std::string("standard output") : escaped(file.path)) + ": ";
    if (file.frames > 0) line += std::to_string(file.frames) + " frames, ";
    return line + std::to_string(file.width) + " x " + std::to_string(file.height) + " pixels, " + size;
}
#endif

int run_command(const Options& options) {
    if (options.command == Options::Command::help) {
        std::fputs(help_text(draws_pictures).c_str(), stdout);
        std::fputs("bench --version prints the release's version.\n", stdout);
        std::fputs("the aircraft's controls and placements a scenario sets by name (tokens are set as 0x..):\n", stdout);
        for (const FlightValue& v : flight_values()) std::printf("  %-18s  %s\n", v.name, v.unit);
        return 0;
    }
#if ZANTH_BENCH_RENDER
    if (options.command == Options::Command::window) return run_window(options);
    if (options.command == Options::Command::serve) return run_serve(options);
#endif
    Session session(options);
    if (options.command == Options::Command::inspect) {
        std::fputs(inspect(session.host().load(options.modules.front())).c_str(), stdout);
        return 0;
    }
#if ZANTH_BENCH_RENDER
    const bool writes = !options.png.empty() || !options.sheet.empty() || !options.animation.empty();
    // A picture on standard output leaves the lines to standard error.
    const bool to_standard_output = names_standard_output(options.png) || names_standard_output(options.sheet) ||
                                    names_standard_output(options.animation);
    std::FILE* const out = to_standard_output ? stderr : stdout;
    std::unique_ptr<AnimationRecorder> animation;
    std::unique_ptr<Progress> progress;
    Session::FrameHook hook;
    if (!options.animation.empty() || options.at) animation = std::make_unique<AnimationRecorder>(session);
    if (!options.animation.empty()) {
        if (!options.quiet) progress = std::make_unique<Progress>("animation " + escaped(options.animation), "frames");
        hook = [&, record = animation->hook()](double seconds) {
            record(seconds);
            if (progress) progress->update(animation->frames(), animation->frames_in_run());
        };
    } else if (animation) {
        hook = animation->hook();
    }
    session.run(hook);
    if (options.print || (!writes && !options.quiet)) std::fputs(frame_report(session).c_str(), out);
    std::fputs(problems_report(session).c_str(), out);
    std::vector<WrittenFile> written;
    std::vector<std::string> problems = draw_pictures(session, &written);
    if (animation) {
        if (progress) progress->finish();
        for (WrittenFile& file : animation->finish()) written.push_back(std::move(file));
        problems.insert(problems.begin(), animation->problems().begin(), animation->problems().end());
    }
    if (!options.quiet)
        for (const WrittenFile& file : written) std::fprintf(out, "%s\n", written_line(file).c_str());
    for (const std::string& problem : problems) std::fprintf(out, "problem: %s\n", problem.c_str());
#else
    session.run();
    if (!options.quiet) std::fputs(frame_report(session).c_str(), stdout);
    std::fputs(problems_report(session).c_str(), stdout);
#endif
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("bench %s\n", ZANTH_VERSION);
        return 0;
    }
    // `bench check` checks each module in a process of its own, with
    // options of its own.
    if (argc > 1 && std::string(argv[1]) == "check")
        return bench::check::check_command(std::vector<std::string>(argv + 2, argv + argc));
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
