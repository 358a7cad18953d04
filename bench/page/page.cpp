// The page's entry points: the bench run behind the browser page, called by
// web/page.js. The page takes the same path as every front end: the layout
// and scenario files, the run and its aircraft, the drawing semantics
// (scene.h); it only shows what they decide and passes clicks and keys on.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "session/options.h"
#include "session/flight.h"
#include "session/controls.h"
#include "session/flight_keys.h"
#include "host/host.h"
#include "session/panel.h"
#include "scene/scene.h"

#define PAGE_EXPORT(name) extern "C" __attribute__((export_name(#name)))

extern "C" {
// The page's answer to a throw: a JavaScript error with the message, which
// ends the call into the host.
__attribute__((import_module("page"), import_name("thrown"), noreturn)) void page_thrown(const char* what);

// Exceptions are not caught in this build. Every exception the bench
// throws derives from std::exception by single inheritance, so the object
// thrown starts with its std::exception.
void* __cxa_allocate_exception(std::size_t size) noexcept { return std::malloc(size); }
[[noreturn]] void __cxa_throw(void* thrown, std::type_info*, void (*)(void*)) {
    page_thrown(static_cast<std::exception*>(thrown)->what());
}
}

namespace bench {
namespace {

// What the page reads of a placed gauge, by offset.
struct PageGauge {
    std::int32_t x, y, width, height;
    const char* module;
};

// A scene as the page reads it, by offset.
struct PageScene {
    const DrawOp* ops;
    std::uint32_t count;
    const char* text;
    std::uint32_t font_count;
    const char* const* font_families;  // font_count names
    const std::uint8_t* font_bold;     // font_count flags
};

// A bitmap as the page draws it: RGBA, row after row.
struct PagePixels {
    std::int32_t width, height;
    const std::uint8_t* rgba;
};

// The page reads these by offset (web/bench.js): their wasm32 layout.
#if defined(__wasm32__)
static_assert(sizeof(PageGauge) == 20 && offsetof(PageGauge, module) == 16);
static_assert(sizeof(PageScene) == 24 && offsetof(PageScene, font_bold) == 20);
static_assert(sizeof(PagePixels) == 12 && offsetof(PagePixels, rgba) == 8);
static_assert(sizeof(SceneBox) == 16 && offsetof(SceneBox, height) == 12);
#endif

// How page_pixels() turns a bitmap into RGBA.
constexpr std::uint32_t pixels_black_transparent = 1;  // exact black is transparent
constexpr std::uint32_t pixels_dimmed = 2;             // the night ambient's colours
constexpr std::uint32_t pixels_window_opening = 4;     // opaque white exactly where the bitmap is exact black

struct Page {
    Options options;
    std::unique_ptr<Flight> flight;
    std::vector<PageGauge> gauges;
    Scene scene;
    PageScene scene_view{};
    std::vector<const char*> families;
    std::vector<std::uint8_t> bold;
    std::vector<std::uint8_t> rgba;
    PagePixels pixels{};
    std::string said;
    // The scene of each gauge as the page last drew it, and under which
    // ambient; what changed since.
    std::vector<Scene> drawn;
    std::vector<bool> drawn_yet;
    int drawn_night = -1;
    Scene now;
    SceneBox changed;
};

Page& page() {
    static Page* the_page = new Page;
    return *the_page;
}

Flight& flight() {
    Page& p = page();
    if (!p.flight) throw std::runtime_error("the page has not started a panel");
    return *p.flight;
}

Module& module_at(std::uint32_t gauge) {
    Page& p = page();
    if (gauge >= p.gauges.size()) throw std::runtime_error("no gauge " + std::to_string(gauge) + " on the panel");
    return *flight().gauges()[gauge].module;
}

}  // namespace
}  // namespace bench

using namespace bench;

// Runs the layout's modules as the window does, with the scenario when one
// is given (an empty name: none) and the failure keys listed ("1,6"; empty:
// none) switched on from the start.
PAGE_EXPORT(page_start) void page_start(const char* layout, const char* scenario, const char* failures) {
    Page& p = page();
    p.flight.reset();
    p.gauges.clear();
    p.options = {};
    p.options.panel = layout;
    p.options.scenario = scenario;
    p.options.modules_dir = "modules";
    // Keys as the command line's --failure takes them: whole numbers from 1
    // to 2^32 - 1, in decimal, no sign.
    const std::string list = failures;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find(',', at), list.size());
        const std::string key = list.substr(at, end - at);
        std::uint64_t value = 0;
        bool number = !key.empty() && key.size() <= 10;
        for (char c : key) {
            number = number && c >= '0' && c <= '9';
            if (number) value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (!number || value == 0 || value > 0xFFFFFFFFu)
            throw std::runtime_error("failure keys \"" + list + "\": \"" + key +
                                     "\" is not a failure key (a whole number from 1 to 4294967295)");
        p.options.failures.push_back(static_cast<u32>(value));
        at = end + 1;
        if (end + 1 == list.size()) throw std::runtime_error("failure keys \"" + list + "\": a comma ends the list");
    }
    p.drawn.clear();
    p.flight = std::make_unique<Flight>(p.options);
    for (const PlacedGauge& g : p.flight->gauges())
        p.gauges.push_back({g.x, g.y, g.width, g.height, g.module->name.c_str()});
}

PAGE_EXPORT(page_update_rate) int page_update_rate() { return update_rate; }
// One update at the update rate (nothing while paused), or one anyway.
PAGE_EXPORT(page_update) void page_update() { flight().update(); }
PAGE_EXPORT(page_step) void page_step() { flight().step(); }
PAGE_EXPORT(page_pause) void page_pause(int paused) { flight().pause(paused != 0); }
PAGE_EXPORT(page_paused) int page_paused() { return flight().paused(); }
PAGE_EXPORT(page_seconds) double page_seconds() { return flight().seconds(); }

PAGE_EXPORT(page_width) int page_width() { return flight().width(); }
PAGE_EXPORT(page_height) int page_height() { return flight().height(); }
PAGE_EXPORT(page_gauge_count) std::uint32_t page_gauge_count() { return static_cast<std::uint32_t>(page().gauges.size()); }
PAGE_EXPORT(page_gauges) const PageGauge* page_gauges() { return page().gauges.data(); }

// The paint between and behind the gauges, 0x00RRGGBB, as seen.
PAGE_EXPORT(page_paint) std::uint32_t page_paint(int night) {
    Flight& f = flight();
    const art::Rgb paint = f.panel() ? f.panel()->layout().paint : behind_the_gauge;
    return rgb_word(as_seen(paint, night != 0));
}

// The gauge's draw operations as its elements stand now.
PAGE_EXPORT(page_scene) const PageScene* page_scene(std::uint32_t gauge, int night) {
    Page& p = page();
    scene_of(flight().host(), module_at(gauge), night != 0, p.scene);
    p.families.clear();
    p.bold.clear();
    for (const FontRequest& font : p.scene.fonts) {
        p.families.push_back(font.family.c_str());
        p.bold.push_back(font.bold ? 1 : 0);
    }
    p.scene_view = {p.scene.ops.data(), static_cast<std::uint32_t>(p.scene.ops.size()), p.scene.text.data(),
                    static_cast<std::uint32_t>(p.families.size()), p.families.data(), p.bold.data()};
    return &p.scene_view;
}

// The part of the gauge, in its background pixels, where its scene now
// differs from the one this call saw last (x, y, width, height; width 0:
// nothing changed), the whole gauge the first time and under another
// ambient. Called for every gauge before each drawing, so that what it
// compares with is what the page drew.
PAGE_EXPORT(page_changed) const SceneBox* page_changed(std::uint32_t gauge, int night) {
    Page& p = page();
    Module& m = module_at(gauge);
    if (p.drawn.size() != p.gauges.size() || p.drawn_night != night) {
        p.drawn.assign(p.gauges.size(), Scene{});
        p.drawn_yet.assign(p.gauges.size(), false);
        p.drawn_night = night;
    }
    scene_of(flight().host(), m, night != 0, p.now);
    const PageGauge& g = p.gauges[gauge];
    p.changed = p.drawn_yet[gauge] ? changed_box(m, p.drawn[gauge], p.now) : SceneBox{0, 0, g.width, g.height};
    p.drawn_yet[gauge] = true;
    std::swap(p.drawn[gauge], p.now);
    return &p.changed;
}

// A bitmap of the gauge's module as RGBA (how: the pixels_* flags), valid
// until the next call; nullptr when the module carries no such bitmap.
PAGE_EXPORT(page_pixels) const PagePixels* page_pixels(std::uint32_t gauge, std::int32_t id, std::uint32_t how) {
    Page& p = page();
    const art::DecodedBitmap* bitmap = module_at(gauge).bitmap(static_cast<u32>(id));
    if (bitmap == nullptr) return nullptr;
    const art::Image& image = bitmap->image;
    p.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    std::uint8_t* out = p.rgba.data();
    for (const art::Rgb& c : image.pixels) {
        const bool black = c == art::exact_black;
        if (how & pixels_window_opening) {
            const std::uint8_t v = black ? 255 : 0;
            *out++ = 255, *out++ = 255, *out++ = 255, *out++ = v;
            continue;
        }
        const art::Rgb seen = as_seen(c, (how & pixels_dimmed) != 0);
        *out++ = seen.r, *out++ = seen.g, *out++ = seen.b;
        *out++ = (black && (how & pixels_black_transparent)) ? 0 : 255;
    }
    p.pixels = {image.width, image.height, p.rgba.data()};
    return &p.pixels;
}

// A click at a panel point, as the host takes it: the index of the mouse
// record that took it (0 for the first), or -1.
PAGE_EXPORT(page_click) int page_click(int x, int y) {
    const std::optional<ClickResult> result = flight().click(x, y);
    return result ? result->record : -1;
}

// The index of the gauge under a panel point (the one drawn last where
// gauges overlap), or -1.
PAGE_EXPORT(page_gauge_at) int page_gauge_at(int x, int y) {
    Flight& f = flight();
    const PlacedGauge* g = f.at(x, y);
    return g ? static_cast<int>(g - f.gauges().data()) : -1;
}

// The cursor code of the mouse rectangle under a panel point
// (zanth::cursor_click, _increase, _decrease), or cursor_none.
PAGE_EXPORT(page_cursor) std::int32_t page_cursor(int x, int y) {
    Flight& f = flight();
    const PlacedGauge* g = f.at(x, y);
    const zanth::MouseRect* rect = g ? f.host().mouse_rect_at(*g->module, x - g->x, y - g->y) : nullptr;
    return rect ? rect->cursor : zanth::cursor_none;
}

// A key by its name (flight_keys.h), with or without Shift: what it did,
// or an empty text for a key that does nothing to the flight.
PAGE_EXPORT(page_key) const char* page_key(const char* name, int shift) {
    Page& p = page();
    const KeyRow* row = key_row(name, shift != 0);
    p.said = row ? apply_key(flight(), *row) : std::string();
    return p.said.c_str();
}

// The key table's help, a line per row group: keys, a tab, what they do.
PAGE_EXPORT(page_key_help) const char* page_key_help() {
    Page& p = page();
    p.said.clear();
    for (const auto& [keys, what] : key_help(KeysOf::page)) p.said += keys + "\t" + what + "\n";
    return p.said.c_str();
}

PAGE_EXPORT(page_set_light) void page_set_light(std::uint32_t value) { flight().set_light(value); }
PAGE_EXPORT(page_toggle_failure) int page_toggle_failure(std::uint32_t key) { return flight().toggle_failure(key); }

// A named variable's storage read as an unsigned 32-bit word ("Light",
// "Alt.Alert"), NaN when nobody registered it. A registration carries no
// type the page could go by, so a double ("FD.Pitch.Command") is not for
// this.
PAGE_EXPORT(page_named) double page_named(const char* name) {
    const NamedVariable* v = flight().host().named(name);
    if (v == nullptr || v->storage == nullptr) return std::nan("");
    return *static_cast<const std::uint32_t*>(v->storage);
}

// How many of the gauge's bright (lit) elements there are, or show now
// (hidden bit clear).
namespace {
std::uint32_t bright_elements(std::uint32_t gauge, bool shown_only) {
    std::uint32_t count = 0;
    for_each_element(module_at(gauge).root(), [&](ElementHeader* e) {
        const bool bright = (e->image_flags & zanth::flag_bright) != 0;
        if (bright && !(shown_only && (e->image_flags & zanth::hidden_bit) != 0)) ++count;
    });
    return count;
}
}  // namespace

PAGE_EXPORT(page_bright_count) std::uint32_t page_bright_count(std::uint32_t gauge) { return bright_elements(gauge, false); }
PAGE_EXPORT(page_bright_shown) std::uint32_t page_bright_shown(std::uint32_t gauge) { return bright_elements(gauge, true); }

PAGE_EXPORT(page_has_scenario) int page_has_scenario() { return flight().has_scenario(); }
PAGE_EXPORT(page_play) void page_play() { flight().play(); }
PAGE_EXPORT(page_stop) void page_stop() { flight().stop(); }
PAGE_EXPORT(page_playing) int page_playing() { return flight().playing(); }
PAGE_EXPORT(page_scenario_seconds) double page_scenario_seconds() { return flight().scenario_seconds(); }
PAGE_EXPORT(page_scenario_end) double page_scenario_end() { return flight().scenario_end(); }
// The ambient a playing scenario asks for: 1 night, 0 day, -1 none.
PAGE_EXPORT(page_scenario_night) int page_scenario_night() {
    const std::optional<bool> night = flight().scenario_night();
    return night ? (*night ? 1 : 0) : -1;
}

// The modules a view shows, comma-separated: a view of the layout by its
// name (a [[view]], or a module alone), or a list of modules when `list`.
// Throws a one-line error for a view or a module the layout lacks.
PAGE_EXPORT(page_view_gauges) const char* page_view_gauges(const char* name, int list) {
    Page& p = page();
    Panel* panel = flight().panel();
    if (panel == nullptr) throw std::runtime_error("views are a panel layout's, and the page runs none");
    const std::vector<std::string> modules = list ? panel->layout().gauge_list(name) : panel->layout().view(name);
    p.said.clear();
    for (const std::string& m : modules) p.said += (p.said.empty() ? "" : ",") + m;
    return p.said.c_str();
}

// An on-screen control set to a value (session/controls.h): what it did.
PAGE_EXPORT(page_control) const char* page_control(const char* name, double value) {
    Page& p = page();
    p.said = set_control(flight(), name, value);
    return p.said.c_str();
}
