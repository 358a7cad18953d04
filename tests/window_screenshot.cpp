// The README's picture of the bench window: the whole panel at half size on
// an X server of its own, at night, the panel lights just switched on with
// the knob, every rectangle outlined (R), the pointer on the gear lever.
//
//   cmake --build build/native --target window_screenshot
//   build/native/tests/window_screenshot docs/window.png
#include <cstdio>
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

    const test::WindowLayout layout = test::read_window_layout(bench);
    const std::optional<test::XScreen::Place> window = screen.find_window("bench window");
    if (!window) throw std::runtime_error("no window on the screen");
    const auto on_screen = [&](const std::string& module, Point p) {
        const test::WindowLayout::Gauge& g = layout.gauges.at(module);
        return Point{window->x + layout.corner_x + static_cast<int>((g.x + p.x) * zoom),
                     window->y + layout.corner_y + static_cast<int>((g.y + p.y) * zoom)};
    };

    const Point k = on_screen("zanth_overhead", knob);
    screen.click(k.x, k.y);
    const std::optional<std::string> clicked = bench.wait_for("window: click ");
    if (!clicked || clicked->find("zanth_overhead") == std::string::npos || clicked->find(": rectangle ") == std::string::npos)
        throw std::runtime_error("the click missed the knob: " + clicked.value_or("no click taken"));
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
