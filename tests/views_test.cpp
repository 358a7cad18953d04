// Views of the panel: a layout names them and refuses one that names a
// gauge it lacks; a view is the smallest box that holds its gauges, fitted
// to a screen in both directions; the window's picture of a view is those
// gauges on the panel paint; and the served protocol reads exactly its own
// messages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "panel_support.h"
#include "serve/protocol.h"
#include "session/layout.h"
#include "session/controls.h"
#include "session/options.h"
#include "session/views.h"
#include "render/render.h"
#include "scene/scene.h"
#include "window/views.h"
#include "window/window_flight.h"

namespace {

using namespace test;
using bench::read_layout;

constexpr const char* two_gauges =
    "[panel]\nname = \"t\"\nsize = [1000, 1000]\npaint = \"#000000\"\n"
    "[[gauge]]\nmodule = \"zanth_fd\"\nat = [0, 0]\nload = 1\n"
    "[[gauge]]\nmodule = \"zanth_api\"\nat = [0, 300]\nload = 2\n";

struct ViewCase {
    const char* what;
    const char* views;    // appended to two_gauges
    const char* message;  // after "FILE:"
};
void PrintTo(const ViewCase& c, std::ostream* out) { *out << c.what; }

struct ViewErrors : ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewErrors, AreOneLineNamingTheLineAndWhatIsWrong) {
    const ViewCase& c = GetParam();
    TempFile file("layout.toml", std::string(two_gauges) + c.views);
    expect_file_error([](const std::string& path) { read_layout(path); }, file.path(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ViewErrors,
    ::testing::Values(
        ViewCase{"a gauge the layout lacks", "[[view]]\nname = \"v\"\ngauges = [\"zanth_fd\", \"zanth_asi\"]\n",
                 ":15:23: view \"v\" names \"zanth_asi\", a gauge the layout does not place"},
        ViewCase{"a gauge listed twice", "[[view]]\nname = \"v\"\ngauges = [\"zanth_fd\", \"zanth_fd\"]\n",
                 ":15:23: view \"v\" lists \"zanth_fd\" twice"},
        ViewCase{"no gauges", "[[view]]\nname = \"v\"\ngauges = []\n", ":15:10: gauges is empty"},
        ViewCase{"no name", "[[view]]\ngauges = [\"zanth_fd\"]\n", "a [[view]] has no \"name\""},
        ViewCase{"a module's name", "[[view]]\nname = \"zanth_api\"\ngauges = [\"zanth_fd\"]\n",
                 ":14:8: view \"zanth_api\" has a module's name"},
        ViewCase{"a name used twice",
                 "[[view]]\nname = \"v\"\ngauges = [\"zanth_fd\"]\n[[view]]\nname = \"v\"\ngauges = [\"zanth_api\"]\n",
                 ":17:8: view \"v\" is named already at "},
        ViewCase{"a name with a space", "[[view]]\nname = \"a b\"\ngauges = [\"zanth_fd\"]\n",
                 "a view's name is letters, digits, _ and -"},
        ViewCase{"an unknown key", "[[view]]\nname = \"v\"\ngauges = [\"zanth_fd\"]\nat = [0, 0]\n",
                 "unknown key \"at\" in a [[view]]"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must
        // differ within the suite, so the descriptions must stay distinct once the rest is
        // dropped: "a module's name" becomes amodulesname.
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

TEST(Views, ByNameByModuleAndByListAndAOneLineRefusalOtherwise) {
    const bench::Layout layout = read_layout(source_file("panel/trijet.toml"));
    EXPECT_EQ(layout.view("captain"),
              (std::vector<std::string>{"zanth_asi", "zanth_rmi", "zanth_rad_alt", "zanth_vsi", "zanth_omi"}));
    // A module's name serves as a view of that one gauge, so a view carrying such a name would be
    // ambiguous.
    EXPECT_EQ(layout.view("zanth_gear"), std::vector<std::string>{"zanth_gear"});
    // The order asked for is kept, although the captain view lists the same two the other way
    // round.
    EXPECT_EQ(layout.gauge_list("zanth_vsi,zanth_asi"), (std::vector<std::string>{"zanth_vsi", "zanth_asi"}));
    // In the third case the trailing comma leaves an empty last name, which is refused and not
    // skipped.
    const struct {
        std::function<void()> ask;
        const char* message;
    } refused[] = {
        {[&] { layout.view("copilot"); }, "no view \"copilot\" in "},
        {[&] { layout.gauge_list("zanth_asi,zanth_nope"); }, "places no module \"zanth_nope\""},
        {[&] { layout.gauge_list("zanth_asi,"); }, "places no module \"\""},
        {[&] { layout.gauge_list("zanth_asi,zanth_asi"); }, "\"zanth_asi\" listed twice"},
    };
    for (const auto& r : refused) {
        try {
            r.ask();
            ADD_FAILURE() << r.message;
        } catch (const bench::UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(r.message), std::string::npos) << error.what();
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
        }
    }
}

TEST(Views, AViewIsTheSmallestBoxOfItsGaugesFittedToTheScreenInBothDirections) {
    PanelBench bench;
    const bench::Layout& layout = bench.panel->layout();
    // The captain's instruments: the airspeed indicator's corner to the far
    // edge of the radio altimeter and the foot of the vertical speed
    // indicator (the layout's places and the backgrounds' sizes).
    const bench::PanelView captain = bench::view_of(bench.panel->gauges(), layout.view("captain"), "captain");
    EXPECT_EQ(captain.gauges.size(), 5u);
    EXPECT_EQ(captain.box.x, 24);
    EXPECT_EQ(captain.box.y, 379);
    // The right edge is 729 + 114 = 843; less the left edge, 24, that is 819. The height works the
    // same way: 751 + 270 - 379 = 642.
    EXPECT_EQ(captain.box.width, 729 + 114 - 24);
    EXPECT_EQ(captain.box.height, 751 + 270 - 379);
    const bench::PanelView alone = bench::view_of(bench.panel->gauges(), layout.view("zanth_compass"), "zanth_compass");
    EXPECT_EQ(alone.box.x, 711);
    EXPECT_EQ(alone.box.width, 75);
    EXPECT_EQ(alone.box.height, 30);

    // The box fits whichever direction is the tighter one; nothing fits an
    // empty screen.
    const struct {
        // The zoom is the smaller of the two ratios: 1280 / 1000 = 1.28 against 900 / 500 = 1.8
        // gives 1.28, and 900 / 1519 = 0.59 against 1280 / 1496 = 0.86 gives 0.59. The larger
        // would push the other direction off the screen.
        int w, h, screen_w, screen_h;
        double zoom;
    } fits[] = {
        {1000, 500, 1280, 900, 1.28},   // the width binds
        {1496, 1519, 1280, 900, 900.0 / 1519},  // the whole panel at 1280 x 900: the height binds
        {75, 30, 800, 1280, 800.0 / 75},  // a phone upright: one gauge fills the width
        {100, 100, 0, 900, 0.0},
    };
    for (const auto& f : fits) EXPECT_DOUBLE_EQ(bench::fitted_zoom(f.w, f.h, f.screen_w, f.screen_h), f.zoom) << f.w << "x" << f.h;
}

TEST(Views, TheWindowsPictureOfAViewIsItsGaugesAsThePanelDrawsThemOnThePanelPaint) {
    bench::Options options;
    options.panel = source_file("panel/trijet.toml");
    options.modules_dir = ZANTH_MODULE_DIR;
    // Nothing advances the flight below, so the view and the whole panel are pictures of the same
    // moment and can be compared exactly.
    bench::Flight flight(options);
    // The captain's box holds a corner of nothing but paint between the
    // airspeed indicator and the vertical speed indicator.
    const bench::PanelView view = bench::window_view(flight, "captain");
    for (const bool night : {false, true}) {
        // A fresh painter has drawn nothing yet, so its first paint must report boxes; the same
        // painter asked again at the end of the round must report none.
        bench::Painter painter;
        const std::vector<bench::FrameBox>& painted = bench::paint_view(painter, flight, view, night);
        ASSERT_FALSE(painted.empty());
        const art::Image shown = bench::image_of(painter.frame());
        const art::Image panel = bench::picture(flight, night);
        ASSERT_EQ(shown.width, view.box.width);
        ASSERT_EQ(shown.height, view.box.height);
        long differ = 0, paint = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                // The view's picture starts at its box's corner: for the captain, pixel (0, 0) is
                // (24, 379) on the panel.
                const int px = x + view.box.x, py = y + view.box.y;
                // Pixels of the view's gauges must equal the panel's. The others are compared with
                // the paint and not with the panel, where a gauge outside the view might lie.
                if (view.shows(px, py))
                    differ += shown.at(x, y) != panel.at(px, py);
                else
                    paint += shown.at(x, y) == bench::as_seen(flight.panel()->layout().paint, night);
            }
        // One wrong gauge pixel fails the round. The paint count below is a floor, not the exact
        // bare area.
        EXPECT_EQ(differ, 0) << (night ? "night" : "day");
        EXPECT_GT(paint, 10000) << "the box between the view's gauges is the panel paint";
        // Nothing changed: nothing painted again.
        EXPECT_TRUE(bench::paint_view(painter, flight, view, night).empty());
    }
}

TEST(ServedProtocol, ReadsItsOwnMessagesAndNothingElse) {
    using bench::served::Request;
    using bench::served::read_request;
    const struct {
        const char* message;
        bool read;
        // The defaults are what an accepted message must leave in the fields it does not carry.
        // For refused messages they are not looked at.
        Request::Kind kind = Request::Kind::panel;
        std::string name;
        int x = 0, y = 0;
        bool shift = false;
    } cases[] = {
        {"panel", true, Request::Kind::panel},
        {"show captain", true, Request::Kind::show, "captain"},
        {"gauges zanth_asi,zanth_vsi", true, Request::Kind::gauges, "zanth_asi,zanth_vsi"},
        {"click 573 404", true, Request::Kind::click, "", 573, 404},
        {"click -3 0", true, Request::Kind::click, "", -3, 0},
        {"key Keypad + 1", true, Request::Kind::key, "Keypad +", 0, 0, true},
        {"key s 0", true, Request::Kind::key, "s"},
        {"", false},
        {"show", false},
        {"show a b", false},
        {"click 1", false},
        {"click 1 2 3", false},
        {"click 1.5 2", false},
        {"click 99999999999 2", false},
        {"key s", false},
        {"key s 2", false},
        {"key  1", false},
        {"Panel", false},
        {"panel ", false},
        {"show cap\ttain", false},
        {"show caf\xc3\xa9", false},
    };
    // A key message ends in its shift flag, 0 or 1, and what stands before it is the name, so "key
    // Keypad + 1" gives "Keypad +" with shift. "key s" lacks the flag and "key  1" the name;
    // 99999999999 does not fit a 32-bit int.
    for (const auto& c : cases) {
        const std::optional<Request> r = read_request(c.message);
        // ASSERT ends the test on a mismatch, so the checks below read r only for a message that
        // was meant to be accepted.
        ASSERT_EQ(r.has_value(), c.read) << '"' << c.message << '"';
        if (!r) continue;
        EXPECT_EQ(r->kind, c.kind) << c.message;
        EXPECT_EQ(r->name, c.name) << c.message;
        EXPECT_EQ(r->x, c.x) << c.message;
        EXPECT_EQ(r->y, c.y) << c.message;
        EXPECT_EQ(r->shift, c.shift) << c.message;
    }
    // "show " adds five characters to a name already of the longest length, so the message is too
    // long whatever the constant is.
    EXPECT_FALSE(read_request("show " + std::string(bench::served::longest_message, 'a')));
    EXPECT_EQ(bench::served::json_string("a\"b\\c\n\xff"), "\"a\\\"b\\\\c\\u000a\\u00ff\"");
}

}  // namespace

namespace {

TEST(OnScreenControls, SetTheThrottlesTogetherAndAloneTheFlapsToADetentAndTheGearLever) {
    bench::Options options;
    options.panel = source_file("panel/trijet.toml");
    options.modules_dir = ZANTH_MODULE_DIR;
    bench::Flight flight(options);
    bench::Aircraft& aircraft = flight.aircraft();
    EXPECT_EQ(bench::set_control(flight, "throttles", 0.5), "throttles +50 %");
    for (const char* t : {"throttle1", "throttle2", "throttle3"}) EXPECT_EQ(aircraft.value(t), 0.5) << t;
    EXPECT_EQ(bench::set_control(flight, "throttle2", -0.25), "throttle2 -25 %");
    // Setting one throttle leaves the others where the common setting put them.
    EXPECT_EQ(aircraft.value("throttle1"), 0.5);
    EXPECT_EQ(aircraft.value("throttle2"), -0.25);
    EXPECT_EQ(bench::set_control(flight, "flaps", 13), "flaps 15");  // the nearest detent
    EXPECT_EQ(aircraft.value("flaps"), 15);
    // On the ground, the lever down; each setting moves it once.
    for (const bool down : {false, false, true, true, false}) {
        // Asking for the position the lever already has must leave it there: a request that merely
        // toggled would show up in the second and fourth rounds.
        EXPECT_EQ(bench::set_control(flight, "gear", down ? 1 : 0), down ? "gear lever down" : "gear lever up");
        EXPECT_EQ(aircraft.gear_lever_down(), down);
    }
    // NaN compares false with both bounds, so a plain test for below or above the range would let
    // it through; it is refused like the values outside.
    const struct {
        const char* name;
        double value;
        const char* message;
    } refused[] = {
        {"throttle4", 0, "no control \"throttle4\""},
        {"throttles", 1.5, "throttles 1.5 is outside -1 .. 1"},
        {"flaps", -1, "flaps -1 is outside 0 .. 40"},
        {"gear", std::nan(""), "gear nan is outside 0 .. 1"},
    };
    for (const auto& r : refused) {
        try {
            bench::set_control(flight, r.name, r.value);
            ADD_FAILURE() << r.name;
        } catch (const bench::UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(r.message), std::string::npos) << error.what();
        }
    }
}

}  // namespace
