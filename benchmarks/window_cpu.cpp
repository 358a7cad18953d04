// The window's processor use over ten seconds on an X server of its own:
// idle (the whole panel, no scenario, no input: only the clock's hands and
// the gear panel's blinking warning change) and while the approach plays
// (P, as a user starts it). Clock ticks of the window's process from
// /proc, as a share of one core.
//
//   build/native/benchmarks/window_cpu [SECONDS]      (tools/benchmarks runs it)
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "x_display.h"

namespace {

using namespace std::chrono_literals;

// User and system clock ticks of a process so far.
long ticks_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command's closing parenthesis: state is the 3rd,
    // utime the 14th and stime the 15th of the whole line.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

void measure(const char* what, bool play, int seconds) {
    test::XServer server(1920, 1700);
    test::XScreen screen(server.display());
    std::vector<std::string> args = {ZANTH_BENCH_EXE, "window", "--panel", ZANTH_SOURCE_DIR "/panel/trijet.toml", "--modules",
                                     ZANTH_MODULE_DIR};
    if (play) {
        args.push_back("--scenario");
        args.push_back(ZANTH_SOURCE_DIR "/panel/scenarios/approach.toml");
    }
    test::BenchProcess window(args, {"DISPLAY=" + server.display()});
    if (!window.wait_for("window: ready")) throw std::runtime_error("the window did not start: " + window.errors());
    if (!screen.find_window("bench window")) throw std::runtime_error("no window on the screen");
    if (play) {
        screen.key("p");
        if (!window.wait_for("window: ")) throw std::runtime_error("the window did not answer P");
    }
    std::this_thread::sleep_for(1s);
    const long from = ticks_of(window.pid());
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const long ticks = ticks_of(window.pid()) - from;
    std::printf("window, %s: %.1f %% of one core (%ld ticks in %d s)\n", what,
                100.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds, ticks, seconds);
    std::fflush(stdout);
    window.signal(SIGTERM);
    window.wait_exit();
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    if (seconds < 1) {
        std::fprintf(stderr, "usage: window_cpu [SECONDS, 1 or more]\n");
        return 2;
    }
    try {
        measure("idle (no scenario, no input)", false, seconds);
        measure("while the approach plays", true, seconds);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window_cpu: %s\n", e.what());
        return 1;
    }
}
