// bench: load gauge modules, run them through frames with simulator values
// set and clicks made, print what they show and send, and draw them; or
// print a module's records. `bench --help` prints the options.
//
// Parsing (cli.h), the run (run.h), the printout (print.h), the inspector
// (inspect.h), the pictures (pictures.h) and the window (window.h) each live
// in their own place;
// this file only joins them and turns failures into one line and an exit
// status: 2 for a wrong command line, 1 for a module or file that fails.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli.h"
#include "inspect.h"
#include "print.h"
#include "run.h"
#if ZANTH_BENCH_RENDER
#include "pictures.h"
#include "window.h"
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
    session.run();
    std::fputs(frame_report(session).c_str(), stdout);
#if ZANTH_BENCH_RENDER
    for (const std::string& problem : draw_pictures(session)) std::printf("problem: %s\n", problem.c_str());
#endif
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = parse_command_line(std::vector<std::string>(argv + 1, argv + argc), draws_pictures);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "bench: %s (bench --help lists the options)\n", error.what());
        return 2;
    }
    try {
        return run_command(options);
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "bench: %s\n", error.what());
        return 1;
    }
}
