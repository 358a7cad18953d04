// The panel layout: the shipped one places every gauge at the size of its
// background, and a layout that cannot be used is refused with one line
// naming the file, the line and what was expected. With all sixteen gauges
// loaded, the panel-light knob lights the whole panel and darkens it again.
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "aircraft/aircraft.h"
#include "session/layout.h"
#include "panel_support.h"

namespace {

using namespace test;
using bench::FileError;
using bench::Layout;
using bench::read_layout;

// Background sizes, as each gauge's description gives them.
const std::map<std::string, std::pair<int, int>> background_sizes = {
    {"zanth_engine", {360, 603}}, {"zanth_fuel", {600, 450}},    {"zanth_low_fuel", {300, 188}},
    {"zanth_ice", {500, 348}},    {"zanth_asi", {272, 270}},     {"zanth_vsi", {555, 270}},
    {"zanth_rad_alt", {114, 414}}, {"zanth_rmi", {385, 348}},    {"zanth_gear", {209, 422}},
    {"zanth_brake", {300, 376}},  {"zanth_api", {350, 167}},     {"zanth_fd", {520, 204}},
    {"zanth_compass", {75, 30}},  {"zanth_omi", {75, 136}},      {"zanth_overhead", {426, 57}},
    {"zanth_sticker", {100, 59}},
};

TEST(ShippedLayout, PlacesAllSixteenGaugesAtTheirBackgroundSizesInsideThePanel) {
    PanelBench bench;
    const Layout& layout = bench.panel->layout();
    EXPECT_EQ(layout.gauges.size(), background_sizes.size());
    for (bench::PlacedGauge& g : bench.panel->gauges()) {
        SCOPED_TRACE(g.place->module);
        ASSERT_EQ(background_sizes.count(g.place->module), 1u);
        EXPECT_EQ(std::pair(g.width, g.height), background_sizes.at(g.place->module));
        EXPECT_EQ(std::pair(g.x, g.y), std::pair(g.place->x, g.place->y));
    }
    // The owners of "Light" and "Alt.Alert" load before their readers.
    const std::vector<std::string> order = layout.load_order();
    auto before = [&](const char* a, const char* b) {
        return std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b);
    };
    for (const char* reader : {"zanth_overhead", "zanth_engine", "zanth_asi", "zanth_vsi", "zanth_fd"})
        EXPECT_TRUE(before("zanth_compass", reader)) << reader;
    EXPECT_TRUE(before("zanth_low_fuel", "zanth_brake"));

    bench.host.start();
    bench.host.frame();
}

TEST(ShippedLayout, APanelPointReachesTheGaugeUnderItInItsOwnPixels) {
    PanelBench bench;
    bench::PlacedGauge& gear = *bench.panel->find("zanth_gear");
    bench.host.start();
    bench.host.frame();
    // The gear-down area's middle, on the panel.
    const auto point = bench.panel->at(gear.x + 188, gear.y + 365);
    ASSERT_TRUE(point);
    EXPECT_EQ(point->gauge, &gear);
    EXPECT_EQ(std::pair(point->x, point->y), std::pair(188, 365));
    EXPECT_FALSE(bench.panel->at(gear.x + gear.width, gear.y)) << "past the gear panel's right edge lies paint";
    EXPECT_FALSE(bench.panel->at(-1, 0));

    bench.host.set(0x14B, 0);
    ASSERT_TRUE(bench.panel->click(gear.x + 188, gear.y + 365));
    EXPECT_EQ(bench.host.get(0x14B), 1.0) << "the aircraft moves the lever at once";
}

struct LayoutCase {
    const char* what;
    const char* text;
    const char* message;  // what follows the file name
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.what; }

struct LayoutErrors : ::testing::TestWithParam<LayoutCase> {};

constexpr const char* panel_head = "[panel]\nname = \"t\"\nsize = [800, 600]\npaint = \"#102030\"\n";

TEST_P(LayoutErrors, AreOneLineNamingTheFileTheLineAndWhatWasExpected) {
    const LayoutCase& c = GetParam();
    TempFile file("layout.toml", c.text);
    expect_file_error([](const std::string& path) { read_layout(path); }, file.path(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LayoutErrors,
    ::testing::Values(
        LayoutCase{"not TOML", "[panel\nname = 1\n", ":1:"},
        LayoutCase{"an unknown key", "[panel]\nname = \"t\"\nsize = [1, 1]\npaint = \"#000000\"\ncolour = 3\n",
                   ":5:1: unknown key \"colour\" in [panel]; expected name, size, paint"},
        LayoutCase{"a key with a control character",
                   "[panel]\nname = \"t\"\nsize = [1, 1]\npaint = \"#000000\"\n\"x\\ny\" = 3\n",
                   ":5:1: unknown key \"x\\ny\" in [panel]"},
        LayoutCase{"a top-level table of another name", "[panels]\n", ":1:2: unknown key \"panels\" in a panel layout"},
        LayoutCase{"no [panel]", "[[gauge]]\nmodule = \"zanth_fd\"\nat = [0, 0]\nload = 1\n", "a panel layout has no \"panel\""},
        LayoutCase{"size of the wrong type", "[panel]\nname = \"t\"\nsize = \"big\"\npaint = \"#000000\"\n",
                   ":3:8: size is [x, y], two whole numbers; found a string"},
        LayoutCase{"a size of three numbers", "[panel]\nname = \"t\"\nsize = [1, 2, 3]\npaint = \"#000000\"\n",
                   ":3:8: size is [x, y], two whole numbers; found 3 values"},
        LayoutCase{"a zero width", "[panel]\nname = \"t\"\nsize = [0, 600]\npaint = \"#000000\"\n",
                   ":3:8: size is [width, height], both above 0"},
        LayoutCase{"a paint that is no colour", "[panel]\nname = \"t\"\nsize = [1, 1]\npaint = \"grey\"\n",
                   ":4:9: paint is a colour \"#rrggbb\"; found \"grey\""},
        LayoutCase{"no gauges", "[panel]\nname = \"t\"\nsize = [1, 1]\npaint = \"#000000\"\n", "has no \"gauge\""},
        LayoutCase{"an empty list of gauges", "gauge = []\n[panel]\nname = \"t\"\nsize = [1, 1]\npaint = \"#000000\"\n",
                   ":1:9: gauge is an empty array; a panel layout places at least one [[gauge]]"},
        LayoutCase{"a gauge without a place",
                   "[panel]\nname = \"t\"\nsize = [1, 1]\npaint = \"#000000\"\n[[gauge]]\nmodule = \"zanth_fd\"\nload = 1\n",
                   ":5:1: a [[gauge]] has no \"at\""},
        LayoutCase{"a load number of the wrong type",
                   "[panel]\nname = \"t\"\nsize = [1, 1]\npaint = \"#000000\"\n[[gauge]]\nmodule = \"zanth_fd\"\nat = [0, 0]\n"
                   "load = 1.5\n",
                   ":8:8: load is a whole number; found a float"},
        LayoutCase{"a module given as a path",
                   "[panel]\nname = \"t\"\nsize = [1, 1]\npaint = \"#000000\"\n[[gauge]]\nmodule = \"modules/zanth_fd.so\"\n"
                   "at = [0, 0]\nload = 1\n",
                   ":6:10: module is a module's file name without directory or extension"},
        LayoutCase{"a module name that ends in NUL",
                   "[panel]\nname = \"t\"\nsize = [1, 1]\npaint = \"#000000\"\n[[gauge]]\nmodule = \"zanth_fd\\u0000\"\n"
                   "at = [0, 0]\nload = 1\n",
                   ":6:10: module is a module's file name without directory or extension, such as \"zanth_engine\"; found "
                   "\"zanth_fd\\x00\""},
        LayoutCase{"a module name with a line break",
                   "[panel]\nname = \"t\"\nsize = [1, 1]\npaint = \"#000000\"\n[[gauge]]\nmodule = \"zanth\\nfd\"\n"
                   "at = [0, 0]\nload = 1\n",
                   "found \"zanth\\nfd\""},
        LayoutCase{"a module placed twice",
                   "[panel]\nname = \"t\"\nsize = [1, 1]\npaint = \"#000000\"\n[[gauge]]\nmodule = \"zanth_fd\"\nat = [0, 0]\n"
                   "load = 1\n[[gauge]]\nmodule = \"zanth_fd\"\nat = [0, 0]\nload = 2\n",
                   ":10:10: module \"zanth_fd\" is placed already at "},
        LayoutCase{"a load number used twice",
                   "[panel]\nname = \"t\"\nsize = [1, 1]\npaint = \"#000000\"\n[[gauge]]\nmodule = \"zanth_fd\"\nat = [0, 0]\n"
                   "load = 1\n[[gauge]]\nmodule = \"zanth_api\"\nat = [0, 0]\nload = 1\n",
                   ":12:8: load 1 is taken already by zanth_fd"}),
    [](const auto& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

// Checks that need the modules: a missing file, a gauge past the panel's
// edge or over another, each named by the layout's line.
TEST(LayoutOnModules, MissingModulesAndPlacesThatDoNotFitAreRefusedByLine) {
    struct Case {
        const char* what;
        std::string gauges;
        const char* message;
    } cases[] = {
        {"a module that was never built", "[[gauge]]\nmodule = \"zanth_radar\"\nat = [0, 0]\nload = 1\n",
         ":5:1: module \"zanth_radar\": no file "},
        {"past the right edge", "[[gauge]]\nmodule = \"zanth_fd\"\nat = [281, 0]\nload = 1\n",
         ":5:1: zanth_fd at (281, 0) to (801, 204) reaches past the panel's 800 x 600"},
        {"above the top", "[[gauge]]\nmodule = \"zanth_fd\"\nat = [0, -1]\nload = 1\n", "reaches past the panel"},
        {"over another gauge",
         "[[gauge]]\nmodule = \"zanth_fd\"\nat = [0, 0]\nload = 1\n[[gauge]]\nmodule = \"zanth_api\"\nat = [400, 100]\n"
         "load = 2\n",
         ":9:1: zanth_api at (400, 100) to (750, 267) overlaps zanth_fd at (0, 0) to (520, 204)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFile file("layout.toml", std::string(panel_head) + c.gauges);
        Host host;
        try {
            bench::Panel panel(host, read_layout(file.path()), module_dir(), ZANTH_MODULE_SUFFIX);
            ADD_FAILURE() << "loaded";
        } catch (const FileError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind(file.path() + ":", 0), 0u) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        finish(host);
    }
    // Touching edges is no overlap, and the panel's far edge is still inside.
    TempFile file("layout.toml", std::string(panel_head) +
                                     "[[gauge]]\nmodule = \"zanth_fd\"\nat = [0, 0]\nload = 1\n"
                                     "[[gauge]]\nmodule = \"zanth_api\"\nat = [450, 204]\nload = 2\n"
                                     "[[gauge]]\nmodule = \"zanth_compass\"\nat = [520, 0]\nload = 3\n");
    PanelBench fits(file.path());
    EXPECT_EQ(fits.panel->gauges().size(), 3u);
}

// ---- The panel lighting, whole panel ----------------------------------------------

// One element of the normal set and one of the lit set of every gauge that
// switches, by drawing order (1 = the background): the lit overlay where
// there is one, else a lit copy.
struct Switching {
    const char* module;
    int normal;  // 0: the gauge has no normal-set element of its own
    int lit;
};

constexpr Switching switching[] = {
    {"zanth_engine", 2, 17},  // fuel flow needle of engine 3; the lit overlay
    {"zanth_asi", 2, 12},     // knots units drum; the lit overlay
    {"zanth_gear", 16, 19},   // TAT needle; the lit overlay
    {"zanth_rad_alt", 2, 6},  // radio altitude tape and its lit copy
    {"zanth_rmi", 4, 7},      // compass card and its lit copy
    {"zanth_vsi", 2, 6},      // vertical speed needle; the lit overlay
    {"zanth_fd", 0, 2},       // the lit overlay alone
    {"zanth_overhead", 0, 2}, // the lit overlay (the legends) alone
    {"zanth_compass", 2, 3},  // the normal card and the lit card
};

TEST(WholePanelLighting, OneClickOnTheKnobLightsEveryReaderAndTheCompassASecondDarkensThem) {
    PanelBench bench;
    Host& host = bench.host;
    host.start();
    host.frame();
    auto shows_lit = [&](const Switching& s) {
        const std::vector<ElementHeader*> elements = elements_of(bench[s.module]);
        const bool lit = !is_hidden(*elements.at(s.lit - 1));
        if (s.normal != 0) {
            EXPECT_NE(lit, !is_hidden(*elements.at(s.normal - 1))) << s.module << ": one set at a time";
        }
        return lit;
    };
    for (const Switching& s : switching) EXPECT_FALSE(shows_lit(s)) << s.module;

    bench::PlacedGauge& overhead = *bench.panel->find("zanth_overhead");
    const int knob_x = overhead.x + 30, knob_y = overhead.y + 25;
    for (bool lit : {true, false}) {
        ASSERT_TRUE(bench.panel->click(knob_x, knob_y));
        EXPECT_EQ(*static_cast<const u32*>(host.named("Light")->storage), lit ? 1u : 0u);
        for (const Switching& s : switching) EXPECT_EQ(shows_lit(s), !lit) << s.module << ": before the update";
        host.frame();
        for (const Switching& s : switching) EXPECT_EQ(shows_lit(s), lit) << s.module;
    }
}

}  // namespace

namespace {

using namespace test;

// What the renderer draws an element from: hidden or not, and its value,
// axes, text and needle angle.
using Look = std::tuple<bool, double, double, double, double, std::string, double>;

std::map<const ElementHeader*, Look> looks(Host& host, bench::Panel& panel) {
    std::map<const ElementHeader*, Look> all;
    for (bench::PlacedGauge& g : panel.gauges())
        for (ElementHeader* e : elements_of(*g.module)) {
            const bench::ElementState* st = host.state(e);
            // A value that is not a number looks the same from one frame to the next.
            auto same = [](double v) { return std::isnan(v) ? -HUGE_VAL : v; };
            all[e] = {is_hidden(*e),   same(st->value), same(st->x), same(st->y), same(st->rotation), st->text,
                      same(st->drawn_angle.value_or(0))};
        }
    return all;
}

// Every clickable rectangle of the panel, clicked at its middle, changes
// what some gauge shows within two updates, or sends an event that the
// bench's output lists as left alone. Two sweeps: a lever clicked toward
// where it already stands (gear up on a panel that starts with the lever
// up) moves on the second.
TEST(WholePanelClicks, EveryRectangleChangesWhatThePanelShowsOrIsListedAsLeftAlone) {
    PanelBench bench;
    Host& host = bench.host;
    host.start();
    // Frames until every needle has come to rest after the last click (the
    // slowest turns a degree an update).
    auto settle = [&] {
        for (int i = 0; i < 400; ++i) {
            const auto before = looks(host, *bench.panel);
            host.frame();
            if (looks(host, *bench.panel) == before) return true;
        }
        return false;
    };

    struct Area {
        std::string module;
        int record;
        bool seen = false;
    };
    std::vector<Area> areas;
    for (bench::PlacedGauge& g : bench.panel->gauges())
        if (const MouseRect* list = mouse_list(host, *g.module))
            for (int i = 0; list[i].kind != MouseKind::end_of_list; ++i)
                if (list[i].kind == MouseKind::child) areas.push_back({g.place->module, i});
    EXPECT_GT(areas.size(), 60u);

    for (int sweep = 0; sweep < 2; ++sweep) {
        for (Area& area : areas) {
            ASSERT_TRUE(settle());
            bench::PlacedGauge& g = *bench.panel->find(area.module);
            const Box& box = mouse_list(host, *g.module)[area.record].box;
            const auto before = looks(host, *bench.panel);
            const std::size_t events_before = host.key_events().size();
            // The middle of the box, on the panel, clipped to the gauge.
            const int x = std::min(box.x + box.width / 2, g.width - 1), y = std::min(box.y + box.height / 2, g.height - 1);
            const std::optional<bench::ClickResult> result = bench.panel->click(g.x + x, g.y + y);
            ASSERT_TRUE(result && result->record == area.record) << area.module << " record " << area.record;
            std::vector<u32> sent;
            for (std::size_t i = events_before; i < host.key_events().size(); ++i) sent.push_back(host.key_events()[i].id);
            // Two updates: a gauge that refreshes its own variables after its
            // element list (the radio magnetic indicator) shows them one later.
            host.frame();
            host.frame();
            bool left_alone = false;
            for (const bench::LeftAlone& l : bench.aircraft->left_alone())
                left_alone = left_alone || (l.id != 0x10000 && std::count(sent.begin(), sent.end(), l.id) != 0);
            area.seen = area.seen || left_alone || looks(host, *bench.panel) != before;
        }
    }
    // The clock's START/STOP shows only as time passes: AircraftTime tests it.
    for (const Area& area : areas) {
        if (!(area.module == "zanth_vsi" && area.record == 5)) {
            EXPECT_TRUE(area.seen) << area.module << " record " << area.record;
        }
    }
}

}  // namespace
