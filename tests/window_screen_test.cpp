// The bench's window on a real X server (Xvfb, started by each test): real
// pointer and key events through the server, screenshots of what the window
// shows, compared pixel for pixel with what the renderer draws of the same
// run made in the test's own host. At zoom 1 the window shows the
// renderer's picture unchanged.
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>

#include "render.h"
#include "run.h"
#include "support.h"
#include "window_support.h"
#include "x_display.h"

namespace {

using namespace test;
using namespace std::chrono_literals;

// Where the window put a gauge on the screen.
struct OnScreen {
    int x = 0, y = 0, width = 0, height = 0;
};

// The bench window on a server of its own, at zoom 1, with the modules
// given (built modules by name, or paths); the gauges' places read from
// what it prints.
class ScreenRun {
public:
    explicit ScreenRun(const std::vector<std::string>& modules, std::vector<std::string> extra = {})
        : screen_(server_.display()), bench_(arguments(modules, std::move(extra)), environment()) {
        const std::regex gauge_line(R"(window: (\S+) at (\d+),(\d+), (\d+) x (\d+))");
        const std::regex panel_line(R"(window: panel .* panel corner at (-?\d+),(-?\d+))");
        for (;;) {
            std::optional<std::string> line = bench_.wait_for("window: ");
            if (!line) throw std::runtime_error("the window did not start: " + bench_.errors());
            std::smatch m;
            if (std::regex_match(*line, m, gauge_line))
                gauges_[m[1]] = {std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
            if (std::regex_match(*line, m, panel_line)) corner_ = {std::stoi(m[1]), std::stoi(m[2])};
            if (*line == "window: ready") break;
        }
        std::optional<XScreen::Place> place = screen_.find_window("bench window");
        if (!place) throw std::runtime_error("no window on the screen");
        window_ = *place;
    }

    XScreen& screen() { return screen_; }
    BenchProcess& bench() { return bench_; }
    const XScreen::Place& window() const { return window_; }

    // A gauge's background point on the screen.
    std::pair<int, int> point(const std::string& module, int x, int y) const {
        const OnScreen& g = gauges_.at(module);
        return {window_.x + corner_.first + g.x + x, window_.y + corner_.second + g.y + y};
    }
    art::Image shot(const std::string& module) {
        const OnScreen& g = gauges_.at(module);
        const auto [x, y] = point(module, 0, 0);
        return screen_.screenshot(x, y, g.width, g.height);
    }
    art::Image whole() { return screen_.screenshot(window_.x, window_.y, window_.width, window_.height); }

    // Waits for every gauge named to show its picture; on failure, keeps the
    // screen as a PNG named after the test and says how far off each was.
    ::testing::AssertionResult shows(const std::map<std::string, art::Image>& expected, std::chrono::milliseconds patience = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        std::string off;
        do {
            off.clear();
            for (const auto& [module, picture] : expected) {
                const long d = differing_pixels(shot(module), picture);
                if (d != 0) off += " " + module + ": " + std::to_string(d) + " pixels differ;";
            }
            if (off.empty()) return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < deadline);
        const std::string kept = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-screen.png";
        art::write_png(whole(), kept);
        return ::testing::AssertionFailure() << off << " the screen is in " << std::filesystem::absolute(kept);
    }

private:
    static std::vector<std::string> arguments(const std::vector<std::string>& modules, std::vector<std::string> extra) {
        std::vector<std::string> args = {ZANTH_BENCH_EXE, "window", "--scale", "1"};
        for (const std::string& m : modules) args.push_back(m.find('/') == std::string::npos ? module_path(m) : m);
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    std::vector<std::string> environment() const {
        // The software renderer drawing straight to the window: the same
        // pixels on every machine, no graphics driver of the machine's in
        // the way.
        // Under the sanitizers, suppressed leaks are not listed on standard
        // error, which the tests expect empty.
        const char* lsan = std::getenv("LSAN_OPTIONS");
        return {"DISPLAY=" + server_.display(), "SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0",
                "LSAN_OPTIONS=" + std::string(lsan ? lsan : "") + ":print_suppressions=0"};
    }

    XServer server_;
    XScreen screen_;
    BenchProcess bench_;
    std::map<std::string, OnScreen> gauges_;
    std::pair<int, int> corner_;
    XScreen::Place window_;
};

// The same run in the test's own host, drawn by the renderer: the modules
// started as a run starts them, then `act`, then frames enough for every
// needle to come to rest.
std::map<std::string, art::Image> drawn(const std::vector<std::string>& modules,
                                        const std::function<void(bench::Host&)>& act = {}) {
    bench::Options options;
    for (const std::string& m : modules) options.modules.push_back(module_path(m));
    options.frames = 0;
    bench::Session session(options);
    session.run();
    if (act) act(session.host());
    session.host().frames(60);
    std::map<std::string, art::Image> pictures;
    for (bench::Module* m : session.host().modules()) pictures[m->name] = bench::render(session.host(), *m).image;
    return pictures;
}

// The panel-light knob of the overhead panel, the middle of its rectangle.
constexpr int knob_x = 3 + 70 / 2, knob_y = 10 + 30 / 2;

const std::vector<std::string> lighting = {"zanth_overhead", "zanth_compass", "zanth_engine"};

TEST(WindowOnScreen, ClickOnThePanelLightKnobShowsTheLitArtwork) {
    ScreenRun run(lighting);
    const auto day = drawn(lighting);
    const auto lit = drawn(lighting, [](bench::Host& host) { host.click(*host.find("zanth_overhead"), knob_x, knob_y); });
    ASSERT_NE(differing_pixels(day.at("zanth_engine"), lit.at("zanth_engine")), 0) << "the lit artwork looks like the day's";
    EXPECT_TRUE(run.shows(day));

    const auto [x, y] = run.point("zanth_overhead", knob_x, knob_y);
    run.screen().click(x, y);
    const std::optional<std::string> clicked = run.bench().wait_for("window: click ");
    ASSERT_TRUE(clicked);
    EXPECT_EQ(*clicked, "window: click zanth_overhead " + std::to_string(knob_x) + "," + std::to_string(knob_y) +
                            ": rectangle 5, its function");
    EXPECT_TRUE(run.shows(lit));
    art::write_png(run.whole(), "window-lit.png");
}

TEST(WindowOnScreen, TheGearKeyMovesTheLeverThroughTheSimulatorsAnswer) {
    const std::vector<std::string> modules = {"zanth_gear"};
    ScreenRun run(modules);
    const auto up = drawn(modules);
    const auto down = drawn(modules, [](bench::Host& host) { host.send_key_event(0x1021F, 0, "test"); });
    EXPECT_TRUE(run.shows(up));
    run.screen().move(run.window().x + 5, run.window().y + 5);
    run.screen().key("g");
    EXPECT_TRUE(run.bench().wait_for("window: gear lever down"));
    EXPECT_TRUE(run.shows(down));
}

TEST(WindowOnScreen, ARebuiltModuleShowsInTheOpenWindowAndTheRestKeepsItsState) {
    const std::vector<std::string> modules = {"zanth_compass", "zanth_overhead", "zanth_engine", "zanth_sticker"};
    ModulesFolder folder(modules);
    std::vector<std::string> paths;
    for (const std::string& m : modules) paths.push_back(folder.path(m));
    ScreenRun run(paths);
    const auto start = drawn(modules);
    const auto clicked = drawn(modules, [](bench::Host& host) {
        host.click(*host.find("zanth_overhead"), knob_x, knob_y);
        host.click(*host.find("zanth_sticker"), 50, 30);
    });
    for (const auto& [module, x, y] : {std::tuple{"zanth_overhead", knob_x, knob_y}, std::tuple{"zanth_sticker", 50, 30}}) {
        const auto [sx, sy] = run.point(module, x, y);
        run.screen().click(sx, sy);
        ASSERT_TRUE(run.bench().wait_for(std::string("window: click ") + module));
    }
    ASSERT_TRUE(run.shows(clicked));

    folder.rebuild("zanth_sticker");
    EXPECT_EQ(run.bench().wait_for("window: reloaded"), "window: reloaded zanth_sticker");
    std::map<std::string, art::Image> expected = clicked;
    expected["zanth_sticker"] = start.at("zanth_sticker");
    EXPECT_TRUE(run.shows(expected)) << "the sticker starts afresh, the lights stay on";

    folder.rebuild("zanth_compass");
    EXPECT_EQ(run.bench().wait_for("window: reloaded"), "window: reloaded zanth_compass (the whole panel started again)");
    EXPECT_TRUE(run.shows(expected));
    run.bench().signal(SIGTERM);
    EXPECT_EQ(run.bench().wait_exit(), std::optional<int>(0));
    EXPECT_EQ(run.bench().errors(), "");
}

// However it is closed, the window kills and unloads every module and ends
// with status 0 and nothing on standard error (under the sanitizers: no
// leak, no error).
TEST(WindowOnScreen, ClosesCleanlyOnItsCloseButtonOnQAndOnSigterm) {
    const std::vector<std::pair<const char*, std::function<void(ScreenRun&)>>> ways = {
        {"close button", [](ScreenRun& run) { run.screen().close(run.window()); }},
        {"Q", [](ScreenRun& run) {
             run.screen().move(run.window().x + 5, run.window().y + 5);
             run.screen().key("q");
         }},
        {"SIGTERM", [](ScreenRun& run) { run.bench().signal(SIGTERM); }},
    };
    for (const auto& [way, close] : ways) {
        SCOPED_TRACE(way);
        ScreenRun run(lighting);
        close(run);
        EXPECT_TRUE(run.bench().wait_for("window: closed"));
        EXPECT_EQ(run.bench().wait_exit(), std::optional<int>(0));
        EXPECT_EQ(run.bench().errors(), "");
    }
}

}  // namespace
