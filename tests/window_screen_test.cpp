// The bench's window on a real X server (Xvfb, started by each test): real
// pointer and key events through the server, screenshots of what the window
// shows, compared pixel for pixel with what the renderer draws of the same
// run made in the test's own host. At zoom 1 the window shows the
// renderer's picture unchanged.
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "aircraft/aircraft.h"
#include "render/render.h"
#include "session/run.h"
#include "panel_support.h"
#include "support.h"
#include "window_support.h"
#include "x_display.h"

namespace {

using namespace test;
using namespace std::chrono_literals;

// The arguments that give the bench these modules: built ones by name,
// others by path.
std::vector<std::string> modules_given(const std::vector<std::string>& modules) {
    std::vector<std::string> args;
    for (const std::string& m : modules) args.push_back(m.find('/') == std::string::npos ? module_path(m) : m);
    return args;
}

const std::vector<std::string> whole_panel = {"--panel", source_file("panel/trijet.toml"), "--modules", ZANTH_MODULE_DIR};

// The bench window at zoom 1 on a server of its own, large enough for the
// whole panel; the gauges' places read from what it prints.
class ScreenRun {
public:
    explicit ScreenRun(const std::vector<std::string>& given)
        : server_(1600, 1700), screen_(server_.display()), bench_(arguments(given), environment()),
          layout_(read_window_layout(bench_)) {
        std::optional<XScreen::Place> place = screen_.find_window("bench window");
        if (!place) throw std::runtime_error("no window on the screen");
        window_ = *place;
    }

    XScreen& screen() { return screen_; }
    BenchProcess& bench() { return bench_; }
    const XScreen::Place& window() const { return window_; }

    // A gauge's background point on the screen.
    std::pair<int, int> point(const std::string& module, int x, int y) const {
        const WindowLayout::Gauge& g = layout_.gauges.at(module);
        return {window_.x + layout_.corner_x + g.x + x, window_.y + layout_.corner_y + g.y + y};
    }
    art::Image shot(const std::string& module) {
        const WindowLayout::Gauge& g = layout_.gauges.at(module);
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
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        art::write_png(whole(), test + "-screen.png");
        for (const auto& [module, picture] : expected)
            if (differing_pixels(shot(module), picture) != 0) {
                art::write_png(shot(module), test + "-" + module + "-shown.png");
                art::write_png(picture, test + "-" + module + "-expected.png");
            }
        return ::testing::AssertionFailure() << off << " the screen and the pictures that differ are in "
                                             << std::filesystem::absolute(test + "-*.png");
    }

private:
    static std::vector<std::string> arguments(const std::vector<std::string>& given) {
        std::vector<std::string> args = {ZANTH_BENCH_EXE, "window", "--scale", "1"};
        args.insert(args.end(), given.begin(), given.end());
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
    WindowLayout layout_;
    XScreen::Place window_;
};

// The same run in the test's own host, drawn by the renderer: the modules
// (or the panel) started as a run starts them, then `act`, then frames
// enough for every needle to come to rest.
std::map<std::string, art::Image> drawn(const std::vector<std::string>& modules,
                                        const std::function<void(bench::Session&)>& act = {}, bool night = false) {
    bench::Options options;
    if (modules == whole_panel) {
        options.panel = whole_panel[1];
        options.modules_dir = whole_panel[3];
    } else {
        options.modules = modules_given(modules);
    }
    options.frames = 0;
    bench::Session session(options);
    session.run();
    if (act) act(session);
    session.host().frames(60);
    std::map<std::string, art::Image> pictures;
    if (bench::Panel* panel = session.panel()) {
        // A gauge on the panel shows the panel's paint where it is see-through.
        const art::Image whole = bench::render_panel(session.host(), *panel, {.night = night}).image;
        for (const bench::PlacedGauge& g : panel->gauges()) pictures[g.module->name] = crop(whole, g.x, g.y, g.width, g.height);
    } else {
        for (bench::Module* m : session.host().modules())
            pictures[m->name] = bench::render(session.host(), *m, {.night = night}).image;
    }
    return pictures;
}

// The panel-light knob of the overhead panel, the middle of its rectangle.
constexpr int knob_x = 3 + 70 / 2, knob_y = 10 + 30 / 2;

const std::vector<std::string> lighting = {"zanth_overhead", "zanth_compass", "zanth_engine"};

// Only the gauges that switch with the lighting, and of those the ones
// whose pictures stay still while simulated time passes (the clock's hands
// move; the gear panel's warning blinks). Under the night ambient, where
// lit copies look lit and not only the lit overlays.
std::map<std::string, art::Image> lit_gauges(std::map<std::string, art::Image> pictures) {
    const std::set<std::string> compared = {"zanth_engine", "zanth_asi",  "zanth_rad_alt", "zanth_rmi",
                                            "zanth_fd",     "zanth_overhead", "zanth_compass"};
    std::erase_if(pictures, [&](const auto& entry) { return compared.count(entry.first) == 0; });
    return pictures;
}

TEST(WindowOnScreen, OnTheWholePanelAClickOnThePanelLightKnobShowsTheLitArtwork) {
    std::vector<std::string> at_night = whole_panel;
    at_night.push_back("--night");
    ScreenRun run(at_night);
    const auto dark = lit_gauges(drawn(whole_panel, {}, true));
    const auto lit = lit_gauges(drawn(
        whole_panel, [](bench::Session& session) { bench::Host& host = session.host(); host.click(*host.find("zanth_overhead"), knob_x, knob_y); }, true));
    ASSERT_EQ(lit.size(), 7u);
    for (const auto& [module, picture] : lit)
        ASSERT_NE(differing_pixels(dark.at(module), picture), 0) << module << ": the lit artwork looks like the unlit";
    EXPECT_TRUE(run.shows(dark));

    const auto [x, y] = run.point("zanth_overhead", knob_x, knob_y);
    run.screen().click(x, y);
    const std::optional<std::string> clicked = run.bench().wait_for("window: click ");
    ASSERT_TRUE(clicked);
    EXPECT_EQ(*clicked, "window: click zanth_overhead " + std::to_string(knob_x) + "," + std::to_string(knob_y) +
                            ": rectangle 5, the gauge works the control");
    EXPECT_TRUE(run.shows(lit));
}

TEST(WindowOnScreen, AKeyChangesTheAirspeedAndItsNeedleFollows) {
    const std::vector<std::string> modules = {"zanth_asi"};
    ScreenRun run(modules_given(modules));
    const auto at_rest = drawn(modules);
    const auto at_200 = drawn(modules, [](bench::Session& session) {
        session.aircraft().set("airspeed", 200);
        session.aircraft().advance(0);
    });
    ASSERT_NE(differing_pixels(at_rest.at("zanth_asi"), at_200.at("zanth_asi")), 0);
    EXPECT_TRUE(run.shows(at_rest));
    run.screen().move(run.window().x + 5, run.window().y + 5);
    for (int i = 0; i < 20; ++i) run.screen().key("s");
    EXPECT_TRUE(run.bench().wait_for("window: airspeed 200"));
    EXPECT_TRUE(run.shows(at_200));
}

TEST(WindowOnScreen, ARebuiltModuleShowsInTheOpenWindowAndTheRestKeepsItsState) {
    const std::vector<std::string> modules = {"zanth_compass", "zanth_overhead", "zanth_engine", "zanth_sticker"};
    ModulesFolder folder(modules);
    std::vector<std::string> paths;
    for (const std::string& m : modules) paths.push_back(folder.path(m));
    ScreenRun run(modules_given(paths));
    const auto start = drawn(modules);
    const auto clicked = drawn(modules, [](bench::Session& session) {
        bench::Host& host = session.host();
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

// Without a display: with the X driver asked for, and with no driver asked
// for at all, where SDL would fall back to one that shows nowhere.
TEST(WindowOnScreen, WithoutADisplayItSaysSoInOneLine) {
    for (const char* driver : {"SDL_VIDEODRIVER=x11", "SDL_VIDEODRIVER="}) {
        BenchProcess bench({ZANTH_BENCH_EXE, "window", module_path("zanth_sticker")},
                           {"DISPLAY=", "WAYLAND_DISPLAY=", driver});
        EXPECT_EQ(bench.wait_exit(), std::optional<int>(1)) << driver;
        const std::string errors = bench.errors();
        EXPECT_EQ(errors.rfind("bench: cannot open a window: ", 0), 0u) << driver << ": " << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << driver << ": " << errors;
    }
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
        ScreenRun run(modules_given(lighting));
        close(run);
        EXPECT_TRUE(run.bench().wait_for("window: closed"));
        EXPECT_EQ(run.bench().wait_exit(), std::optional<int>(0));
        EXPECT_EQ(run.bench().errors(), "");
    }
}

}  // namespace
