// bench window --view on a real X server: each view in a window of its own,
// fitted to it, all on one aircraft: a click in one window shows in the
// others; a screenshot key writes a PNG of what the window shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "panel_support.h"
#include "x_display.h"

namespace {

using namespace test;
using namespace std::chrono_literals;

// A PNG file's width and height, from its header.
std::pair<int, int> png_size(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    auto word = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    return {word(16), word(20)};
}

TEST(WindowViews, EachViewInAWindowOfItsOwnOnOneAircraftAndAScreenshotOfWhatOneShows) {
    XServer server(1700, 1100);
    XScreen screen(server.display());
    const char* lsan = std::getenv("LSAN_OPTIONS");
    BenchProcess bench({ZANTH_BENCH_EXE, "window", "--scale", "1", "--night", "--panel", source_file("panel/trijet.toml"),
                        "--modules", ZANTH_MODULE_DIR, "--view", "captain", "--view", "overhead"},
                       {"DISPLAY=" + server.display(), "SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0",
                        "LSAN_OPTIONS=" + std::string(lsan ? lsan : "") + ":print_suppressions=0"});
    ASSERT_TRUE(bench.wait_for("window: ready")) << bench.errors();
    const std::optional<XScreen::Place> captain = screen.find_window("bench window: Trijet flight deck, captain's side, view captain");
    const std::optional<XScreen::Place> overhead = screen.find_window("bench window: Trijet flight deck, captain's side, view overhead");
    ASSERT_TRUE(captain && overhead);
    // Each window the size of its view at zoom 1, with the status line:
    // the captain's instruments 819 x 642, the overhead strip and compass
    // 426 x 111.
    EXPECT_EQ(captain->width, 819);
    EXPECT_EQ(captain->height, 642 + 40);
    EXPECT_EQ(overhead->width, 426);
    EXPECT_EQ(overhead->height, 111 + 40);
    std::this_thread::sleep_for(500ms);
    const art::Image before = screen.screenshot(captain->x, captain->y, 819, 642);

    // The panel-light knob in the overhead window: the captain's
    // instruments, readers of "Light", light up in theirs.
    screen.click(overhead->x + 38, overhead->y + 25);
    ASSERT_TRUE(bench.wait_for("window: click zanth_overhead 38,25")) << [&] { std::string all; for (auto& l : bench.lines()) all += l + "\n"; return all; }();
    long changed = 0;
    for (int i = 0; i < 50 && changed < 1000; ++i) {
        std::this_thread::sleep_for(100ms);
        changed = differing_pixels(before, screen.screenshot(captain->x, captain->y, 819, 642));
    }
    EXPECT_GE(changed, 1000) << "the captain's window did not follow the click in the overhead window";

    // A screenshot of each window.
    const struct {
        const XScreen::Place& window;
        const char* file;
        std::pair<int, int> size;
    } shots[] = {
        {*captain, "bench-captain-1.png", {819, 642 + 40}},
        {*overhead, "bench-overhead-1.png", {426, 111 + 40}},
    };
    for (const auto& s : shots) {
        std::filesystem::remove(s.file);
        // On the view's paint: a click that goes to no gauge, and gives the
        // window the keyboard.
        screen.click(s.window.x + 10, s.window.y + (&s.window == &*captain ? 290 : 100));
        std::this_thread::sleep_for(300ms);  // the window takes the keyboard as it handles the click
        screen.key("Insert");
        const std::optional<std::string> said = bench.wait_for("window: screenshot ");
        ASSERT_TRUE(said);
        EXPECT_EQ(*said, std::string("window: screenshot ") + s.file);
        EXPECT_EQ(png_size(s.file), s.size) << s.file;
        std::filesystem::remove(s.file);
    }
    for (const std::string& line : bench.lines()) EXPECT_EQ(line.find("window: click zanth_low_fuel"), std::string::npos) << line;
    // Enter: the overhead window (which took the keyboard last) asks for
    // fullscreen, which a window manager gives it (the test's X server has
    // none), and back.
    screen.key("Return");
    EXPECT_TRUE(bench.wait_for("window: overhead: fullscreen"));
    screen.key("Return");
    EXPECT_TRUE(bench.wait_for("window: overhead: fullscreen off"));
    screen.key("q");
    EXPECT_EQ(bench.wait_exit(), 0) << bench.errors();
}

}  // namespace

namespace {

// A press on a knob's rectangle and a drag: one click for the press and
// one more for each step of travel, all on the rectangle pressed; a press
// elsewhere drags nothing.
TEST(WindowViews, ADragFromAKnobsRectangleTurnsItAStepAtATime) {
    XServer server(1000, 800);
    XScreen screen(server.display());
    const char* lsan = std::getenv("LSAN_OPTIONS");
    BenchProcess bench({ZANTH_BENCH_EXE, "window", "--scale", "1", "--panel", source_file("panel/trijet.toml"), "--modules",
                        ZANTH_MODULE_DIR, "--view", "zanth_brake"},
                       {"DISPLAY=" + server.display(), "SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0",
                        "LSAN_OPTIONS=" + std::string(lsan ? lsan : "") + ":print_suppressions=0"});
    ASSERT_TRUE(bench.wait_for("window: ready")) << bench.errors();
    const std::optional<XScreen::Place> window = screen.find_window("bench window: ");
    ASSERT_TRUE(window);
    // The altitude alert's increase rectangle (240, 88, 53 x 72): pressed
    // in its middle, dragged five steps and a half to the right and out of it.
    const int x = window->x + 266, y = window->y + 124;
    std::vector<std::pair<int, int>> path;
    for (int k = 0; k <= 22; ++k) path.emplace_back(x + k * 3, y);  // 66 pixels: 5 steps of 12
    screen.drag(path);
    // A press on the brake panel's plate, where no rectangle steps: no turn.
    screen.drag({{window->x + 20, window->y + 360}, {window->x + 80, window->y + 360}});
    std::this_thread::sleep_for(500ms);
    screen.key("q");
    ASSERT_EQ(bench.wait_exit(), 0);
    int clicks = 0;
    for (const std::string& line : bench.lines())
        if (line.rfind("window: click zanth_brake 266,124", 0) == 0) ++clicks;
    EXPECT_EQ(clicks, 1 + 5);
}

}  // namespace

namespace {

// The window of on-screen levers: each button does what its key does, or
// sets its lever; taps reach it as clicks.
TEST(WindowViews, TheControlsWindowsButtonsMoveTheThrottlesTheGearAndTheFlaps) {
    XServer server(1700, 1100);
    XScreen screen(server.display());
    const char* lsan = std::getenv("LSAN_OPTIONS");
    BenchProcess bench({ZANTH_BENCH_EXE, "window", "--scale", "1", "--panel", source_file("panel/trijet.toml"), "--modules",
                        ZANTH_MODULE_DIR, "--view", "engines", "--controls"},
                       {"DISPLAY=" + server.display(), "SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0",
                        "LSAN_OPTIONS=" + std::string(lsan ? lsan : "") + ":print_suppressions=0"});
    ASSERT_TRUE(bench.wait_for("window: ready")) << bench.errors();
    const std::optional<XScreen::Place> controls = screen.find_window("bench window: controls");
    ASSERT_TRUE(controls);
    // Buttons of 96 x 64 in columns 104 apart from 8, two rows.
    auto press = [&](int column, int row) { screen.click(controls->x + 8 + column * 104 + 48, controls->y + 8 + row * 72 + 32); };
    const struct {
        int column, row;
        const char* said;
    } presses[] = {
        {0, 0, "window: throttles +5 %"},
        {1, 0, "window: throttle1 0.1"},
        {2, 1, "window: throttle2 0"},
        {4, 0, "window: gear lever up"},
        {4, 1, "window: gear lever down"},
        {5, 0, "window: flaps 2"},
    };
    for (const auto& p : presses) {
        press(p.column, p.row);
        const std::optional<std::string> said = bench.wait_for("window: ", 5s);
        ASSERT_TRUE(said) << p.said;
        EXPECT_EQ(*said, p.said);
    }
    // The buttons drawn: lighter than the window's backdrop.
    const art::Image shown = screen.screenshot(controls->x, controls->y, controls->width, controls->height);
    EXPECT_GT(shown.at(8 + 10, 8 + 10).r, shown.at(3, 3).r);
    if (const char* keep = std::getenv("ZANTH_KEEP_SCREENSHOTS")) art::write_png(shown, keep);
    screen.key("q");
    EXPECT_EQ(bench.wait_exit(), 0);
}

}  // namespace
