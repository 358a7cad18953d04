// The window's parts in the test's own process: the view (which panel
// pixel lies under which window pixel, crisp at whole zooms), the keys and
// what they do to the run, and live reload of rebuilt modules.
#include <SDL_keyboard.h>

#include <filesystem>
#include <fstream>

#include "session/layout.h"
#include "panel_support.h"
#include "render/render.h"
#include "support.h"
#include "window/window_flight.h"
#include "window/window_keys.h"
#include "window/window.h"
#include "window/window_reload.h"
#include "window/window_view.h"
#include "window_support.h"
#include "x_display.h"

namespace {

using namespace test;
namespace fs = std::filesystem;

// ---- The view ----------------------------------------------------------------------

TEST(WindowView, MapsWindowPixelsToPanelPixelsAtEachZoom) {
    // wx and wy are window pixels and expected is in panel pixels; an empty expected means that no
    // panel pixel lies there.
    struct Case {
        const char* what;
        int window_w, window_h;
        double zoom;
        int wx, wy;
        std::optional<bench::PanelPoint> expected;
    };
    // A 100 x 50 panel; the status line takes 40 window pixels at the bottom.
    const Case cases[] = {
        {"zoom 1, panel in the middle of a larger window", 300, 140, 1, 100, 25, bench::PanelPoint{0, 0}},
        {"zoom 1, last panel pixel", 300, 140, 1, 199, 74, bench::PanelPoint{99, 49}},
        {"zoom 1, beside the panel", 300, 140, 1, 99, 25, std::nullopt},
        {"zoom 2, a panel pixel is a block of four", 300, 140, 2, 51, 1, bench::PanelPoint{0, 0}},
        {"zoom 2, the next block", 300, 140, 2, 52, 0, bench::PanelPoint{1, 0}},
        {"zoom 3 on a small window: the middle of the panel shows", 60, 70, 3, 30, 15, bench::PanelPoint{50, 25}},
        {"the status line is no part of the panel", 300, 140, 1, 150, 120, std::nullopt},
        {"zoom 0.5: two panel pixels in one window pixel", 300, 140, 0.5, 126, 38, bench::PanelPoint{3, 1}},
    };
    // The panel is centred in what the status line leaves. At zoom 1 in 300 x 140 its corner is
    // (300 - 100) / 2 = 100 and (100 - 50) / 2 = 25, as in the first case. At zoom 3 in 60 x 70
    // the 300 x 150 picture starts at -120,-60, so window pixel 30,15 lies 150,75 into it, which
    // is panel pixel 50,25. At zoom 0.5 the left edge is 125, and window pixel 126 covers panel
    // columns 2 and 3; the second of them is expected.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bench::View view(100, 50);
        view.resize(c.window_w, c.window_h);
        view.zoom_to(c.zoom);
        const std::optional<bench::PanelPoint> got = view.panel_point(c.wx, c.wy);
        // Has to stop the test on a mismatch, because the block below dereferences expected
        // whenever got holds a value.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->x, c.expected->x);
            EXPECT_EQ(got->y, c.expected->y);
        }
    }
}

TEST(WindowView, FitsTheWindowAndZoomsAroundThePointer) {
    bench::View view(400, 200);
    view.resize(200, 140);  // 100 pixels above the status line: fits at 0.5
    EXPECT_TRUE(view.fitting());
    EXPECT_DOUBLE_EQ(view.zoom(), 0.5);
    // Both directions give the same ratio, 800 / 400 and (440 - 40) / 200, so at this zoom the
    // panel fills the window and its origin is 0,0.
    view.resize(800, 440);
    EXPECT_DOUBLE_EQ(view.zoom(), 2.0) << "fitting follows the window";

    // The panel point under the pointer stays under it, once the panel is
    // larger than the window.
    view.zoom_to(2);
    // These are window pixels, whatever the type says. At zoom 2 the point under them is 150,75.
    // Zoom 2.5 keeps it there with an origin of 300 - 150 * 2.5 = -75 and 150 - 75 * 2.5 = -37.5.
    // The panel is 1000 x 500 by then, so neither value is held back at an edge.
    const bench::PanelPoint pointer{300, 150};
    const std::optional<bench::PanelPoint> before = view.panel_point(pointer.x, pointer.y);
    view.zoom_in(pointer);
    EXPECT_DOUBLE_EQ(view.zoom(), 2.5);
    EXPECT_FALSE(view.fitting());
    const std::optional<bench::PanelPoint> after = view.panel_point(pointer.x, pointer.y);
    ASSERT_TRUE(before && after);
    // One panel pixel of play, since rounding the origin by half a window pixel can tip the result
    // into the neighbouring panel pixel.
    EXPECT_NEAR(after->x, before->x, 1);
    EXPECT_NEAR(after->y, before->y, 1);

    // Panning stops where the panel's edge meets the window's.
    view.zoom_to(4);
    // The distance is far beyond the panel, so the limit alone decides where it stops. At zoom 4
    // the panel is 1600 x 800 in a space of 800 x 400, and the origin can run from -800,-400 to
    // 0,0.
    view.pan(1e6, 1e6);
    EXPECT_DOUBLE_EQ(view.origin_x(), 0);
    EXPECT_DOUBLE_EQ(view.origin_y(), 0);
    view.pan(-1e6, -1e6);
    EXPECT_DOUBLE_EQ(view.origin_x(), 800 - 400 * 4);
    EXPECT_DOUBLE_EQ(view.origin_y(), 400 - 200 * 4);
}

TEST(WindowView, WholeZoomsRepeatEachPanelPixelExactlyAndFractionsFilter) {
    // Red goes up by 60 with the column and green by 90 with the row, so no two panel pixels share
    // a colour and a shifted row or column cannot pass. The highest value of each is 180, which
    // still fits a byte.
    art::Image panel(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) panel.at(x, y) = {static_cast<std::uint8_t>(60 * x), static_cast<std::uint8_t>(90 * y), 200};
    bench::FrameImage frame;
    frame.set_panel(panel);
    for (const int zoom : {1, 2, 3}) {
        SCOPED_TRACE(zoom);
        bench::View view(4, 3);
        // The spare room is 10 by 7 pixels. The odd 7 would centre the panel at 3.5, yet the
        // blocks below can match exactly only if the drawing lands on a whole pixel.
        view.resize(4 * zoom + 10, 3 * zoom + bench::status_height + 7);
        view.zoom_to(zoom);
        frame.compose(view, {});
        const art::Image shown = frame.image();
        const int ox = static_cast<int>(view.origin_x()), oy = static_cast<int>(view.origin_y());
        for (int y = 0; y < 3 * zoom; ++y)
            for (int x = 0; x < 4 * zoom; ++x) ASSERT_EQ(shown.at(ox + x, oy + y), panel.at(x / zoom, y / zoom)) << x << "," << y;
    }
    // At 2.5 the 4 x 3 panel covers 10 x 7.5 window pixels. The loops below read 10 x 7 and leave
    // out the half row at the bottom, which the panel covers only in part.
    bench::View view(4, 3);
    view.resize(40, 30 + bench::status_height);
    view.zoom_to(2.5);
    frame.compose(view, {});
    const art::Image shown = frame.image();
    long blended = 0;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x) {
            const art::Rgb c = shown.at(static_cast<int>(view.origin_x()) + x, static_cast<int>(view.origin_y()) + y);
            // An unmixed panel pixel has a red of 0, 60, 120 or 180, so a remainder means that
            // neighbouring columns were blended.
            blended += c.r % 60 != 0 ? 1 : 0;
        }
    EXPECT_GT(blended, 0) << "a fractional zoom filters";
}

TEST(WindowView, OverlaysDrawOverThePanelAndTheStatusLineBelowIt) {
    art::Image panel(60, 40, {100, 100, 100});
    bench::FrameImage frame;
    frame.set_panel(panel);
    bench::View view(60, 40);
    // The window has no spare height, so at zoom 1 window rows are panel rows, and only x needs
    // the origin, (300 - 60) / 2 = 120. The rows from 40 down belong to the status line.
    view.resize(300, 40 + bench::status_height);
    view.zoom_to(1);
    frame.compose(view, {});
    // The same view without overlays is the reference: whatever differs from it later was drawn by
    // the overlays.
    const art::Image plain = frame.image();
    bench::Overlays overlays;
    overlays.rectangles = {{10, 10, 20, 10}};
    overlays.status = {"zanth_overhead 38,25   help 0xA139"};
    frame.compose(view, overlays);
    const art::Image marked = frame.image();
    const int ox = static_cast<int>(view.origin_x());
    EXPECT_NE(marked.at(ox + 10, 10), plain.at(ox + 10, 10)) << "the rectangle's outline";
    EXPECT_EQ(marked.at(ox + 20, 15), plain.at(ox + 20, 15)) << "inside the outline, the panel";
    // Counts changed pixels against a lower bound, since the exact number depends on the shapes of
    // the letters.
    long ink = 0;
    for (int y = 40; y < 40 + bench::status_height; ++y)
        for (int x = 0; x < 300; ++x) ink += marked.at(x, y) == plain.at(x, y) ? 0 : 1;
    EXPECT_GT(ink, 100) << "the status line's text";
}

// ---- Keys ------------------------------------------------------------------------------

TEST(WindowKeys, ShiftPicksTheRowThatWantsItAndOtherwiseChangesNothing) {
    struct Case {
        SDL_Keycode key;
        Uint16 modifiers;
        bench::KeyAction action;
        double amount;
    };
    // S has two rows, +10 and -10, and Shift chooses between them. G has no row for Shift, so
    // Shift+G falls back to the plain one and still moves the gear. The left and the right Shift
    // count alike.
    const Case cases[] = {
        {SDLK_s, KMOD_NONE, bench::KeyAction::flight_value, +10},
        {SDLK_s, KMOD_LSHIFT, bench::KeyAction::flight_value, -10},
        {SDLK_t, KMOD_RSHIFT, bench::KeyAction::throttles, -0.05},
        {SDLK_g, KMOD_LSHIFT, bench::KeyAction::gear, 0},
        {SDLK_F12, KMOD_NONE, bench::KeyAction::failure, 12},
        {SDLK_EQUALS, KMOD_LSHIFT, bench::KeyAction::zoom_in, 0},  // "+" on most keyboards
    };
    for (const Case& c : cases) {
        const bench::KeyRow* row = bench::key_row(c.key, c.modifiers);
        ASSERT_NE(row, nullptr) << c.key;
        EXPECT_EQ(row->action, c.action) << c.key;
        EXPECT_EQ(row->amount, c.amount) << c.key;
    }
    EXPECT_EQ(bench::key_row(SDLK_k, KMOD_NONE), nullptr);
    // Every key is in the window's help; the page's leaves out the keys
    // only a window has, and no more.
    const auto has = [](const auto& help, const char* keys) {
        return std::any_of(help.begin(), help.end(), [&](const auto& line) { return line.first == keys; });
    };
    // Without an argument key_help gives the window's list. The page's list is checked from both
    // sides: the keys that drive the run must be in it, and the keys for the view, the outlines
    // and quitting must not.
    const auto window = bench::key_help(), page = bench::key_help(bench::KeysOf::page);
    for (const char* keys : {"G", "F1 ... F12", "Space", "P", "N", "R", "H", "Q", "1 ... 4"})
        EXPECT_TRUE(has(window, keys)) << keys;
    for (const char* keys : {"G", "F1 ... F12", "Space", "P", "N"}) EXPECT_TRUE(has(page, keys)) << keys;
    for (const char* keys : {"R", "H", "Q", "1 ... 4"}) EXPECT_FALSE(has(page, keys)) << keys;
}

// This lookup takes a name and a bool in place of SDL's key code and modifiers. It matches the
// whole name, case included: "s" has a row while "S" and "ss" have none, and holding Shift does
// not turn "S" into "s".
TEST(FlightKeys, NamesFindTheirRowsShiftPicksTheRowThatWantsItAndOtherNamesFindNone) {
    struct Case {
        const char* name;
        bool shift;
        std::optional<bench::KeyAction> action;  // none: no row
        double amount = 0;
    };
    const Case cases[] = {
        {"s", false, bench::KeyAction::flight_value, +10},
        {"s", true, bench::KeyAction::flight_value, -10},
        {"f", true, bench::KeyAction::flaps, -1},
        {"g", true, bench::KeyAction::gear, 0},  // no Shift row: the same either way
        {"Right", false, bench::KeyAction::flight_value, +5},
        {"Left", true, bench::KeyAction::flight_value, -5},
        {"F1", false, bench::KeyAction::failure, 1},
        {"F12", true, bench::KeyAction::failure, 12},
        {"Space", false, bench::KeyAction::pause},
        {".", false, bench::KeyAction::step},
        {"=", true, bench::KeyAction::zoom_in},
        {"+", false, bench::KeyAction::zoom_in},
        {"Keypad +", false, bench::KeyAction::zoom_in},
        {"Keypad -", false, bench::KeyAction::zoom_out},
        {"-", false, bench::KeyAction::zoom_out},
        {"0", false, bench::KeyAction::zoom_fit},
        {"4", false, bench::KeyAction::zoom_whole, 4},
        {"q", false, bench::KeyAction::quit},
        // Names no row has, or outside the vocabulary.
        {"k", false, std::nullopt},
        {"5", false, std::nullopt},
        {"F13", false, std::nullopt},
        {"Escape", false, std::nullopt},
        {"S", false, std::nullopt},       // character keys are named in lower case
        {"S", true, std::nullopt},
        {"space", false, std::nullopt},
        {" ", false, std::nullopt},       // the space bar is "Space"
        {"Keypad+", false, std::nullopt},
        {"ss", false, std::nullopt},
        {"", false, std::nullopt},
        {"", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.name + "\"" + (c.shift ? " with Shift" : ""));
        const bench::KeyRow* row = bench::key_row(c.name, c.shift);
        // A name without a row is done here; going on would dereference a null row and an empty
        // action.
        if (!c.action) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->action, *c.action);
        EXPECT_EQ(row->amount, c.amount);
    }
}

TEST(WindowKeys, SdlKeysAreNamedInTheVocabularyAndReachEveryRow) {
    struct Case {
        SDL_Keycode key;
        const char* name;
    };
    // A key outside the vocabulary gets the empty name, and the empty name has no row, as the test
    // above checks. Having a name is not the same as having a row: Escape is named here and yet
    // does nothing there.
    const Case cases[] = {
        {SDLK_t, "t"},           {SDLK_PERIOD, "."},      {SDLK_EQUALS, "="},     {SDLK_PLUS, "+"},
        {SDLK_MINUS, "-"},       {SDLK_0, "0"},           {SDLK_SLASH, "/"},      {SDLK_SPACE, "Space"},
        {SDLK_RIGHT, "Right"},   {SDLK_DOWN, "Down"},     {SDLK_F1, "F1"},        {SDLK_F12, "F12"},
        {SDLK_KP_PLUS, "Keypad +"}, {SDLK_KP_MINUS, "Keypad -"}, {SDLK_KP_ENTER, "Keypad Enter"},
        {SDLK_ESCAPE, "Escape"}, {SDLK_RETURN, "Enter"},  {SDLK_PAGEUP, "Page Up"},
        {SDLK_LSHIFT, ""},       {SDLK_F13, ""},          {SDLK_UNKNOWN, ""},     {SDLK_CAPSLOCK, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(bench::key_name(c.key), c.name) << c.key;

    // SDL's own name of each row's key leads back to the row: no row names
    // a key the window cannot press.
    for (const bench::KeyRow& row : bench::key_rows()) {
        const std::string name(row.key);
        SCOPED_TRACE(name + (row.shift ? " with Shift" : ""));
        const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
        ASSERT_NE(key, SDLK_UNKNOWN);
        // Compares addresses, not contents, which is why the loop takes its rows by reference. A
        // key with a plain and a Shift row must lead back to each of them separately; another row
        // with the same action would not do.
        EXPECT_EQ(bench::key_row(key, row.shift ? KMOD_LSHIFT : KMOD_NONE), &row);
    }
}

// A flight over module files in a folder of its own. The constructor takes the paths from the
// folder, so folder has to be the first of these members. A reload test notes a picture or a
// linkage, replaces a file through folder.rebuild(), calls reload(), steps the flight and compares
// again.
struct FlightRun {
    explicit FlightRun(const std::vector<std::string>& names) : folder(names) {
        for (const std::string& name : names) options.modules.push_back(folder.path(name));
        // The flight runs copies of the folder's files, so a test can replace those files while
        // the modules are loaded. The same files object has to go to each later look in reload().
        flight = std::make_unique<bench::Flight>(bench::from_copies(options, files));
    }
    ~FlightRun() {
        // Ends the flight while its options, its module files and the folder still exist.
        flight.reset();
    }
    // The name must be one of those the run was made with, since the result of find is
    // dereferenced at once.
    bench::Module& module(const char* name) { return *flight->host().find(name); }
    art::Image picture(const char* name) { return bench::render(flight->host(), module(name)).image; }
    // Two looks: a file is taken once it has stayed the same between them.
    std::vector<std::string> reload() {
        // The lines of both looks are joined, so a report shows whichever look makes it, and a
        // module reloaded twice would show as two lines.
        std::vector<std::string> lines = bench::reload_rebuilt(*flight, files);
        const std::vector<std::string> more = bench::reload_rebuilt(*flight, files);
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    }

    ModulesFolder folder;
    bench::Options options;
    bench::ModuleFiles files;
    std::unique_ptr<bench::Flight> flight;
};

TEST(WindowKeys, DriveTheAircraftWithinTheLimitsOfEachValue) {
    FlightRun run({"zanth_asi"});
    bench::Flight& flight = *run.flight;
    struct Press {
        SDL_Keycode key;
        Uint16 modifiers;
        const char* said;
    };
    // The presses build on one another, so their order matters. The heading starts at 0: 0 - 5
    // wraps to 355, and 355 + 5 = 360 reads as 0 again. The flaps move along their settings 0, 2
    // and 5 and stay at 0 when pressed down once more. The throttles go to 5, 0 and then -5
    // percent, the -0.05 checked below.
    const Press presses[] = {
        {SDLK_s, KMOD_NONE, "airspeed 10"},
        {SDLK_s, KMOD_NONE, "airspeed 20"},
        {SDLK_s, KMOD_LSHIFT, "airspeed 10"},
        {SDLK_a, KMOD_LSHIFT, "altitude -500"},
        {SDLK_a, KMOD_LSHIFT, "altitude -1000"},
        {SDLK_a, KMOD_LSHIFT, "altitude -1000"},  // the lowest
        {SDLK_v, KMOD_NONE, "vertical_speed 500"},
        {SDLK_LEFT, KMOD_NONE, "heading 355"},    // round through north
        {SDLK_RIGHT, KMOD_NONE, "heading 0"},
        {SDLK_t, KMOD_NONE, "throttles +5 %"},
        {SDLK_t, KMOD_LSHIFT, "throttles +0 %"},
        {SDLK_t, KMOD_LSHIFT, "throttles -5 %"},  // into reverse
        {SDLK_e, KMOD_NONE, "engines running"},
        {SDLK_f, KMOD_NONE, "flaps 2"},
        {SDLK_f, KMOD_NONE, "flaps 5"},
        {SDLK_f, KMOD_LSHIFT, "flaps 2"},
        {SDLK_f, KMOD_LSHIFT, "flaps 0"},
        {SDLK_f, KMOD_LSHIFT, "flaps 0"},
    };
    for (const Press& p : presses) EXPECT_EQ(bench::apply_key(flight, *bench::key_row(p.key, p.modifiers)), p.said);
    bench::Aircraft& aircraft = flight.aircraft();
    for (const char* throttle : {"throttle1", "throttle2", "throttle3"})
        EXPECT_NEAR(*aircraft.value(throttle), -0.05, 1e-12) << throttle;
    for (const char* engine : {"engine1", "engine2", "engine3"}) EXPECT_EQ(aircraft.value(engine), 1.0) << engine;
    // The keys change the aircraft; this step carries its values into the host's tokens. The last
    // airspeed and altitude said were 10 and -1000, and those are what the tokens must hold.
    flight.step();
    EXPECT_EQ(flight.host().get(0x3D), 10.0) << "the airspeed token follows at the next update";
    EXPECT_EQ(flight.host().get(0x4A), -1000.0);
    finish(flight.host());
}

TEST(WindowKeys, FailuresPauseStepAndTheGearLeverActOnTheRun) {
    FlightRun run({"zanth_gear"});
    bench::Flight& flight = *run.flight;
    // Returns the words the key produces. The key must have a row, since the lookup's result is
    // dereferenced.
    auto press = [&](SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
        return bench::apply_key(flight, *bench::key_row(key, modifiers));
    };
    EXPECT_EQ(press(SDLK_F2), "failure key 2 on");
    // Failures are a set of key numbers, and each press toggles its own number: the first F2 puts
    // 2 in, the second takes it out.
    EXPECT_EQ(flight.failures(), std::set<u32>{2});
    EXPECT_EQ(press(SDLK_F2), "failure key 2 off");
    EXPECT_TRUE(flight.failures().empty());

    EXPECT_EQ(press(SDLK_g), "gear lever down");
    // No step comes between the key and this check: the gear lever reaches the host's token at
    // once, unlike the aircraft's values in the test before.
    EXPECT_EQ(flight.host().get(0x14B), 1.0);
    EXPECT_EQ(press(SDLK_g), "gear lever up");
    EXPECT_EQ(flight.host().get(0x14B), 0.0);

    EXPECT_EQ(press(SDLK_SPACE), "paused");
    const double at = flight.seconds();
    flight.update();
    EXPECT_EQ(flight.seconds(), at) << "paused: no update";
    EXPECT_EQ(press(SDLK_PERIOD), "one update");
    // The step key gets through the pause and moves the clock by exactly one update, where
    // update() just left it standing. It does not end the pause: the next Space still answers
    // "running".
    EXPECT_DOUBLE_EQ(flight.seconds(), at + 1.0 / bench::update_rate);
    EXPECT_EQ(press(SDLK_SPACE), "running");
    EXPECT_EQ(press(SDLK_p), "no scenario: give one with --scenario FILE");
}

// ---- The flight without the window ----------------------------------------------------

TEST(Flight, ShelvesGaugesInRowsNoWiderThanTheSheet) {
    bench::Module* m[3] = {};  // placement reads only the sizes
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> sizes;
        std::vector<std::pair<int, int>> corners;
        int width, height;
    };
    // The margins and gaps are 16. In the second case the next gauge starts at 16 + 100 + 16 =
    // 132, and the sheet is 132 + 200 + 16 = 348 wide and 16 + 80 + 16 = 112 high. In the third, a
    // gauge of 700 at x 1032 would end at 1732, past 1600, so it opens a row at y 16 + 50 + 16 =
    // 82; the wider first row sets the width, 1032. In the last, the gauge of 1700 is first in its
    // row and stays there, and the sheet grows to 1732.
    const Case cases[] = {
        {"nothing: the margins alone", {}, {}, 32, 32},
        {"side by side in one row", {{100, 50}, {200, 80}}, {{16, 16}, {132, 16}}, 348, 112},
        {"a row broken before the gauge that would pass 1600",
         {{1000, 50}, {700, 60}, {100, 10}},
         {{16, 16}, {16, 82}, {732, 82}},
         1032,
         158},
        {"a gauge wider than the sheet still has a row of its own", {{1700, 20}, {10, 10}}, {{16, 16}, {16, 52}}, 1732, 78},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<bench::Module*, std::pair<int, int>>> sized;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) sized.push_back({m[i], c.sizes[i]});
        const bench::Shelves shelves = bench::shelve(sized);
        // A wrong count has to stop the test here, because the loop indexes the gauges by the
        // number of expected corners.
        ASSERT_EQ(shelves.gauges.size(), c.corners.size());
        for (std::size_t i = 0; i < c.corners.size(); ++i) {
            EXPECT_EQ(std::make_pair(shelves.gauges[i].x, shelves.gauges[i].y), c.corners[i]) << i;
            EXPECT_EQ(std::make_pair(shelves.gauges[i].width, shelves.gauges[i].height), c.sizes[i]) << i;
        }
        EXPECT_EQ(shelves.width, c.width);
        EXPECT_EQ(shelves.height, c.height);
    }
}

TEST(Flight, RunsTheModulesFromWhereTheOptionsSayAndPlacesThem) {
    {
        // With module paths and no panel the gauges are shelved in the order given, and the title
        // is just their count.
        bench::Options options;
        options.modules = {module_path("zanth_asi"), module_path("zanth_gear")};
        bench::Flight flight(options);
        ASSERT_EQ(flight.gauges().size(), 2u);
        EXPECT_EQ(flight.title(), "2 modules");
        for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(flight.gauges()[i].module->path, options.modules[i]) << "no copy";
        const bench::PlacedGauge& gear = flight.gauges()[1];
        EXPECT_EQ(flight.at(gear.x, gear.y), &gear);
        // The last pixel inside is x + width - 1, y + height - 1. One pixel left of x is already
        // margin, where at() finds no gauge and a click has no result.
        EXPECT_EQ(flight.at(gear.x + gear.width - 1, gear.y + gear.height - 1), &gear);
        EXPECT_EQ(flight.at(gear.x - 1, gear.y), nullptr) << "the margin between gauges";
        EXPECT_EQ(flight.click(gear.x - 1, gear.y), std::nullopt);
        finish(flight.host());
    }
    {
        bench::Options options;
        options.panel = source_file("panel/trijet.toml");
        options.modules_dir = ZANTH_MODULE_DIR;
        // Reads the layout a second time, apart from the flight, to have something to compare
        // with. With a panel, the title, the size and each gauge's place come from the layout
        // instead of from shelving, the gauges keep its order, and the modules are found by name
        // in modules_dir.
        const bench::Layout layout = bench::read_layout(options.panel);
        bench::Flight flight(options);
        EXPECT_EQ(flight.title(), layout.name);
        EXPECT_EQ(flight.width(), layout.width);
        EXPECT_EQ(flight.height(), layout.height);
        ASSERT_EQ(flight.gauges().size(), layout.gauges.size());
        for (std::size_t i = 0; i < layout.gauges.size(); ++i) {
            const bench::PlacedGauge& g = flight.gauges()[i];
            EXPECT_EQ(g.module->name, layout.gauges[i].module);
            EXPECT_EQ(std::make_pair(g.x, g.y), std::make_pair(layout.gauges[i].x, layout.gauges[i].y)) << g.module->name;
            EXPECT_EQ(fs::path(g.module->path).parent_path(), fs::path(ZANTH_MODULE_DIR)) << g.module->name;
        }
        EXPECT_FALSE(flight.has_scenario());
    }
}

TEST(Flight, RefusesAScenarioWithoutAPanelBeforeLoadingAnything) {
    bench::Options options;
    options.modules = {module_path("zanth_asi")};
    options.scenario = source_file("panel/scenarios/night_departure.toml");
    // Caught by hand because the whole message is compared, including the scenario's path. Getting
    // past the constructor is itself a failure.
    try {
        bench::Flight flight(options);
        ADD_FAILURE() << "no refusal";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "scenario " + options.scenario + ": a scenario plays on a panel, and no panel layout is given");
    }
}

// ---- Scenarios -------------------------------------------------------------------------

TEST(WindowScenario, PlaysFromItsStartToItsEndAsAScenarioRunDoes) {
    bench::Options options;
    options.panel = source_file("panel/trijet.toml");
    options.modules_dir = ZANTH_MODULE_DIR;
    options.scenario = source_file("panel/scenarios/night_departure.toml");
    bench::Options batch = options;
    // The reference: a session without a window plays the same scenario to its end, and the flight
    // has to leave the same values behind.
    bench::Session run(batch);
    run.run();

    bench::ModuleFiles files;
    bench::Flight flight(bench::from_copies(options, files));
    ASSERT_TRUE(flight.has_scenario());
    for (int i = 0; i < 10; ++i) flight.update();  // the window was open a while before P
    EXPECT_EQ(bench::apply_key(flight, *bench::key_row(SDLK_p, KMOD_NONE)), "scenario playing from its start");
    long updates = 0;
    // The cap turns a scenario that never ends into a wrong count below instead of a test that
    // hangs.
    while (flight.playing() && updates < 100000) {
        flight.update();
        ++updates;
    }
    // Seconds times rate is a floating-point number and may fall just beside a whole one, hence
    // the rounding. The flight takes one update more than that: a run 180 updates long would count
    // 181, the last being the one after which playing() is false.
    EXPECT_EQ(updates, std::lround(run.seconds() * bench::update_rate) + 1);
    EXPECT_EQ(flight.scenario_night(), std::nullopt) << "stopped";
    // What the scenario leaves, but for the clock, which ran before it.
    for (const u32 token : {0x3D, 0x4A, 0x41, 0x51, 0x14A, 0x14B, 0x14D, 0x87, 0xAA, 0xCD, 0x0E})
        EXPECT_EQ(flight.host().get(token), run.host().get(token)) << std::hex << token;
    // "Light" is a named variable and not a token, so it is compared through its storage, an
    // untyped pointer to a u32.
    EXPECT_EQ(*static_cast<const u32*>(flight.host().named("Light")->storage),
              *static_cast<const u32*>(run.host().named("Light")->storage));
}

// ---- Live reload -----------------------------------------------------------------------

constexpr int knob_x = 38, knob_y = 25;  // the overhead panel's panel-light knob
// A spot on the sticker where a click changes its picture. The reload tests need that change to
// tell a module that kept its state from one that started afresh.
constexpr int sticker_x = 50, sticker_y = 30;

TEST(WindowReload, ARebuiltModuleStartsAfreshAndTheRestOfThePanelKeepsItsState) {
    FlightRun run({"zanth_compass", "zanth_overhead", "zanth_engine", "zanth_sticker"});
    bench::Flight& flight = *run.flight;
    // Taken before any click, as this is the picture the sticker must return to once it is
    // reloaded.
    const art::Image sticker_at_start = run.picture("zanth_sticker");
    const art::Image engine_by_day = run.picture("zanth_engine");
    flight.host().click(run.module("zanth_sticker"), sticker_x, sticker_y);
    flight.host().click(run.module("zanth_overhead"), knob_x, knob_y);
    flight.step();
    const art::Image engine_lit = run.picture("zanth_engine");
    // Both clicks must have left a mark. Otherwise the sticker would match its first picture
    // without a reload, and an engine that lost the light would still match engine_lit.
    ASSERT_NE(differing_pixels(run.picture("zanth_sticker"), sticker_at_start), 0);
    ASSERT_NE(differing_pixels(engine_lit, engine_by_day), 0);
    // Reloading one module keeps its Module object and gives it a new linkage, so the address must
    // stay the same and the linkage must not. The old linkage is only compared, never read
    // through.
    bench::Module* sticker = &run.module("zanth_sticker");
    const void* old_linkage = sticker->linkage;

    EXPECT_TRUE(run.reload().empty()) << "nothing rebuilt yet";
    // Puts the same built module in place again. The bytes do not change, so the reload has to
    // notice that the file was replaced, and the new picture can be compared with the first one
    // pixel for pixel.
    run.folder.rebuild("zanth_sticker");
    EXPECT_EQ(run.reload(), std::vector<std::string>{"reloaded zanth_sticker"});
    flight.step();
    EXPECT_EQ(&run.module("zanth_sticker"), sticker) << "in its place";
    EXPECT_NE(sticker->linkage, old_linkage) << "a new module";
    EXPECT_EQ(differing_pixels(run.picture("zanth_sticker"), sticker_at_start), 0) << "its own state starts afresh";
    EXPECT_EQ(differing_pixels(run.picture("zanth_engine"), engine_lit), 0) << "the others keep theirs";
    EXPECT_TRUE(run.reload().empty()) << "reloaded once";
    finish(flight.host());
}

TEST(WindowReload, ReloadingTheOwnerOfANamedVariableStartsTheWholePanelAgainAndEveryReaderFindsTheNewStorage) {
    // zanth_compass owns the named variable "Light", the knob on zanth_overhead writes it and
    // zanth_engine draws by it. A new owner brings new storage, so the modules that use the old
    // address have to be linked again, which is why one rebuilt file starts the whole panel again.
    FlightRun run({"zanth_compass", "zanth_overhead", "zanth_engine"});
    bench::Flight& flight = *run.flight;
    const art::Image engine_by_day = run.picture("zanth_engine");
    flight.host().click(run.module("zanth_overhead"), knob_x, knob_y);
    flight.step();
    const art::Image engine_lit = run.picture("zanth_engine");
    const void* old_light = flight.host().named("Light")->storage;

    run.folder.rebuild("zanth_compass");
    EXPECT_EQ(run.reload(), std::vector<std::string>{"reloaded zanth_compass (the whole panel started again)"});
    flight.step();
    // Stops the test if the variable is gone, since the lines below read through the result.
    ASSERT_NE(flight.host().named("Light"), nullptr);
    EXPECT_NE(flight.host().named("Light")->storage, old_light);
    // The click set the value to 1 in the old storage. Finding 1 in the new one shows that the
    // value was carried over.
    EXPECT_EQ(*static_cast<const u32*>(flight.host().named("Light")->storage), 1u) << "the lights stay on";
    EXPECT_EQ(differing_pixels(run.picture("zanth_engine"), engine_lit), 0);

    // The knob writes the new storage and the readers read it.
    flight.host().click(run.module("zanth_overhead"), knob_x, knob_y);
    flight.step();
    // The second click takes the light from 1 back to 0, and the engine must look as it did by
    // day. If the knob still wrote to the old storage this check would fail; if the engine still
    // read from there, the next one would.
    EXPECT_EQ(*static_cast<const u32*>(flight.host().named("Light")->storage), 0u);
    EXPECT_EQ(differing_pixels(run.picture("zanth_engine"), engine_by_day), 0);
    finish(flight.host());
}

TEST(WindowReload, AFileThatDoesNotLoadIsReportedAndTheOldModuleRunsOn) {
    FlightRun run({"zanth_overhead", "zanth_sticker"});
    bench::Flight& flight = *run.flight;
    flight.host().click(run.module("zanth_sticker"), sticker_x, sticker_y);
    flight.step();
    const art::Image sticker = run.picture("zanth_sticker");
    // An unchanged linkage later shows that the module was not loaded again, and the clicked
    // picture that it kept its state.
    const void* linkage = run.module("zanth_sticker").linkage;

    run.folder.rebuild("zanth_sticker", "not a module");
    const std::vector<std::string> lines = run.reload();
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 finds the text only at the very start, so this asks
    // whether the line begins with it. What follows the colon is the loader's own message, which
    // differs between systems.
    EXPECT_EQ(lines[0].rfind("zanth_sticker not reloaded, the old one runs on: cannot load " +
                                 run.folder.path("zanth_sticker") + ": ", 0),
              0u)
        << "names the user's file, not the window's copy: " << lines[0];
    flight.step();
    EXPECT_EQ(run.module("zanth_sticker").linkage, linkage);
    EXPECT_EQ(differing_pixels(run.picture("zanth_sticker"), sticker), 0);
    EXPECT_TRUE(run.reload().empty()) << "tried once until the file changes again";

    // A good file after the bad one is taken as usual: the failed attempt leaves nothing behind
    // that blocks the next.
    run.folder.rebuild("zanth_sticker");
    EXPECT_EQ(run.reload(), std::vector<std::string>{"reloaded zanth_sticker"});
    finish(flight.host());
}

// A build that renames a file cut short into the folder (or stops while
// writing it): the window waits for the whole file, and the old module runs
// on. Loading the half file killed the window (SIGBUS in the loader).
TEST(WindowReload, AFileCutShortWaitsUntilItIsWhole) {
    FlightRun run({"zanth_overhead", "zanth_sticker"});
    bench::Flight& flight = *run.flight;
    const void* linkage = run.module("zanth_sticker").linkage;
    // Binary mode and stream buffer iterators bring in every byte as it is; formatted reading
    // would skip whitespace. The content must not be empty, because rebuild() takes empty content
    // as a request for the real module.
    std::ifstream in(module_path("zanth_sticker"), std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    run.folder.rebuild("zanth_sticker", whole.substr(0, whole.size() / 2));
    // The two looks inside reload() already find the file unchanged between them, so staying the
    // same is not enough to get it loaded. Unlike the text file in the test before, a module cut
    // in half is not reported either.
    EXPECT_TRUE(run.reload().empty()) << "waits, saying nothing";
    EXPECT_TRUE(run.reload().empty());
    flight.step();
    EXPECT_EQ(run.module("zanth_sticker").linkage, linkage);

    // The whole file brings the plain reload line, with no word about the half that came before
    // it.
    run.folder.rebuild("zanth_sticker");
    EXPECT_EQ(run.reload(), std::vector<std::string>{"reloaded zanth_sticker"});
    finish(flight.host());
}

// What the window says of its view and of a click: whole pixels and two
// places, no "-0"; what a click does, not "its function".
TEST(WindowWords, ZoomCornerAndWhatAClickDoes) {
    // At most two decimals, with trailing zeros and a bare point dropped: 0.684661 becomes 0.68,
    // 0.5 stays 0.5 and 2 has no point at all.
    EXPECT_EQ(bench::zoom_text(1), "1");
    EXPECT_EQ(bench::zoom_text(2), "2");
    EXPECT_EQ(bench::zoom_text(0.684661), "0.68");
    EXPECT_EQ(bench::zoom_text(0.5), "0.5");
    // Each coordinate is rounded to a whole pixel, halves away from zero, so -7.5 gives -8 and
    // 12.6 gives 13. -0.3 rounds to a negative zero, which must still read as 0.
    EXPECT_EQ(bench::corner_text(0, -0.0), "0,0");
    EXPECT_EQ(bench::corner_text(-0.3, 12.6), "0,13");
    EXPECT_EQ(bench::corner_text(-7.5, 3), "-8,3");
    // A rectangle with just an event id is described by that id in hexadecimal. For one with a
    // function the cursor picks the words: increase is a step up, decrease a step down, and the
    // click cursor says only that the gauge works the control.
    struct Case {
        MouseRect rect;
        const char* says;
    } cases[] = {
        {{.kind = MouseKind::child, .cursor = cursor_click, .event_id = 0x10034}, "sends event 0x10034"},
        {{.kind = MouseKind::child, .cursor = cursor_increase, .function = [](u32, u32) -> u32 { return 0; }},
         "the gauge steps it up"},
        {{.kind = MouseKind::child, .cursor = cursor_decrease, .function = [](u32, u32) -> u32 { return 0; }},
         "the gauge steps it down"},
        {{.kind = MouseKind::child, .cursor = cursor_click, .function = [](u32, u32) -> u32 { return 0; }},
         "the gauge works the control"},
    };
    for (const Case& c : cases) EXPECT_EQ(bench::click_action(c.rect), c.says);
}

}  // namespace
