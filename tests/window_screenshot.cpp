// The README's picture of the bench window: the whole panel at half size on
// an X server of its own, at night, the panel lights just switched on with
// the knob, every rectangle outlined (R), the pointer on the gear lever.
//
//   cmake --build build/native --target window_screenshot
//   build/native/tests/window_screenshot docs/window.png
#include <cstdio>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>

#include "canvas.h"
#include "x_display.h"

namespace {

using namespace std::chrono_literals;

struct Point {
    int x = 0, y = 0;
};

constexpr double zoom = 0.5;
// The panel-light knob of the overhead panel and the gear lever, in their
// gauges' backgrounds.
constexpr Point knob = {3 + 70 / 2, 10 + 30 / 2};
constexpr Point gear_lever = {196, 140};

int take(const std::string& path) {
    test::XServer server(1600, 1700);
    test::XScreen screen(server.display());
    test::BenchProcess bench({ZANTH_BENCH_EXE, "window", "--scale", "0.5", "--night", "--panel",
                              ZANTH_SOURCE_DIR "/panel/trijet.toml", "--modules", ZANTH_MODULE_DIR},
                             {"DISPLAY=" + server.display(), "SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"});

    const std::regex gauge_line(R"(window: (\S+) at (\d+),(\d+), \d+ x \d+)");
    const std::regex panel_line(R"(window: panel .* panel corner at (-?[\d.]+),(-?[\d.]+))");
    std::map<std::string, Point> gauges;
    double corner_x = 0, corner_y = 0;
    for (;;) {
        std::optional<std::string> line = bench.wait_for("window: ");
        if (!line) throw std::runtime_error("the window did not start: " + bench.errors());
        std::smatch m;
        if (std::regex_match(*line, m, gauge_line)) gauges[m[1]] = {std::stoi(m[2]), std::stoi(m[3])};
        if (std::regex_match(*line, m, panel_line)) corner_x = std::stod(m[1]), corner_y = std::stod(m[2]);
        if (*line == "window: ready") break;
    }
    const std::optional<test::XScreen::Place> window = screen.find_window("bench window");
    if (!window) throw std::runtime_error("no window on the screen");
    const auto on_screen = [&](const std::string& module, Point p) {
        const Point g = gauges.at(module);
        return Point{window->x + static_cast<int>(corner_x + (g.x + p.x) * zoom),
                     window->y + static_cast<int>(corner_y + (g.y + p.y) * zoom)};
    };

    const Point k = on_screen("zanth_overhead", knob);
    screen.click(k.x, k.y);
    if (!bench.wait_for("window: click zanth_overhead")) throw std::runtime_error("the knob's click was not taken");
    screen.key("r");
    const Point lever = on_screen("zanth_gear", gear_lever);
    screen.move(lever.x, lever.y);
    std::this_thread::sleep_for(1500ms);  // the status line follows the pointer; the lights come on
    if (!art::write_png(screen.screenshot(window->x, window->y, window->width, window->height), path,
                        art::PngEncoding::small))
        throw std::runtime_error("cannot write " + path);
    std::printf("%s: %d x %d\n", path.c_str(), window->width, window->height);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_screenshot FILE.png\n");
        return 2;
    }
    try {
        return take(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window_screenshot: %s\n", e.what());
        return 1;
    }
}
