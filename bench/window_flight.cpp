/*
 * Flies a set of modules for a window: it runs them from private copies, places their gauges on
 * one picture and moves the run on one fixed update at a time. Construction copies, runs, then
 * places, in that order, because the session loads the copies and the gauge sizes come from loaded
 * modules. After that update() leads to step(), which moves the aircraft, the scenario and the
 * host's frame. The rectangles in gauges_ are shared by picture() and click(), so what is drawn
 * and what is hit agree.
 */
#include "window_flight.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "layout.h"
#include "library.h"
#include "panel.h"
#include "render.h"

namespace bench {

// Sizes 800x400, 700x300 and 500x200 go to (16,16), (832,16) and, as 1548 + 500 passes 1600, to
// (16,432) on a new row. The sheet is then 1548 by 648.
Shelves shelve(const std::vector<std::pair<Module*, std::pair<int, int>>>& sized) {
    // As the contact sheet lays out its cells: a margin round each, rows
    // broken before one would pass the sheet's width.
    constexpr int margin = 16, row_width = 1600;
    Shelves shelves;
    int x = margin, y = margin, row_height = 0;
    for (const auto& [module, size] : sized) {
        const auto [w, h] = size;
        // The first test keeps a gauge wider than the whole row at the row's start, instead of
        // breaking an empty row before it.
        if (x > margin && x + w > row_width) {
            x = margin;
            y += row_height + margin;
            row_height = 0;
        }
        shelves.gauges.push_back({module, x, y, w, h});
        x += w + margin;
        row_height = std::max(row_height, h);
        shelves.width = std::max(shelves.width, x);
    }
    // Matters for an empty list alone, which gives a sheet of 32 by 32 rather than one of no
    // width.
    shelves.width = std::max(shelves.width, 2 * margin);
    shelves.height = y + row_height + margin;
    return shelves;
}

Flight::Flight(const Options& options, ModuleFiles& files) : run_options_(options), files_(files) {
    // Must come before the session is made, since it points run_options_ at the copies.
    copy_modules();
    // The run starts as a command-line run does, with no frames after the
    // first, no clicks and no scenario: the window makes those.
    run_options_.frames = 0;
    run_options_.clicks.clear();
    run_options_.scenario.clear();
    // The path is read from the caller's options, as the run's own copy of it has just been
    // cleared.
    if (!options.scenario.empty()) scenario_ = read_scenario(options.scenario);
    session_ = std::make_unique<Session>(run_options_);
    session_->run();
    // The scenario's clicks are checked against the panel now, not when it plays.
    if (scenario_) ScenarioPlayer(*scenario_, host(), *panel(), [](u32) {});
    place();
}

Flight::~Flight() = default;

// The run loads private copies: of the modules given, or of every module
// the layout lists, from its modules folder.
void Flight::copy_modules() {
    if (run_options_.panel.empty()) {
        for (std::string& path : run_options_.modules) path = files_.first_copy(module_name_of(path), path);
        return;
    }
    const Layout layout = read_layout(run_options_.panel);
    const std::string dir = run_options_.modules_dir.empty() ? built_modules_dir() : run_options_.modules_dir;
    for (const GaugePlace& place : layout.gauges) {
        const std::string path = dir + "/" + place.module + module_suffix();
        // Opening the file first lets the error name the place in the layout that asked for the
        // module.
        if (!std::ifstream(path))
            throw FileError(place.where + ": module \"" + place.module + "\": no file " + path +
                            "; expected a module built into " + dir);
        files_.first_copy(place.module, path);
    }
    run_options_.modules_dir = files_.copies_of(dir);
}

// Appends to gauges_ when there is a panel, so it counts on an empty list; the constructor calls
// it once.
void Flight::place() {
    if (Panel* p = panel()) {
        for (const PlacedGauge& g : p->gauges()) gauges_.push_back({g.module, g.x, g.y, g.width, g.height});
        width_ = p->layout().width;
        height_ = p->layout().height;
        title_ = "bench window: " + p->layout().name;
        return;
    }
    std::vector<std::pair<Module*, std::pair<int, int>>> sized;
    for (Module* m : host().modules()) {
        const art::DecodedBitmap* background = m->bitmap(static_cast<u32>(m->root()->bitmap_id));
        if (background == nullptr) throw std::runtime_error(m->name + ": no background bitmap to take its size from");
        sized.push_back({m, {background->width, background->height}});
    }
    Shelves shelves = shelve(sized);
    gauges_ = std::move(shelves.gauges);
    width_ = shelves.width;
    height_ = shelves.height;
    title_ = "bench window: " + std::to_string(gauges_.size()) + (gauges_.size() == 1 ? " module" : " modules");
}

// Searches from the back, because a later gauge is painted over an earlier one. The pointer leads
// into gauges_ and is null between gauges.
const WindowGauge* Flight::at(int x, int y) const {
    for (auto g = gauges_.rbegin(); g != gauges_.rend(); ++g)
        if (g->contains(x, y)) return &*g;
    return nullptr;
}

art::Image Flight::picture(bool night) {
    const RenderOptions look{.night = night, .scale = 1.0};
    if (Panel* p = panel()) return render_panel(host(), *p, look).image;
    // Side by side: each gauge's picture at its place, on the panel paint
    // that the renderer shows behind a gauge.
    const art::Rgb paint = night ? art::Rgb{static_cast<std::uint8_t>(std::lround(behind_the_gauge.r * night_red)),
                                            static_cast<std::uint8_t>(std::lround(behind_the_gauge.g * night_green)),
                                            static_cast<std::uint8_t>(std::lround(behind_the_gauge.b * night_blue))}
                                 : behind_the_gauge;
    art::Image panel(width_, height_, paint);
    for (const WindowGauge& g : gauges_) {
        const Picture picture = render(host(), *g.module, look);
        // The smaller of both sizes bounds the copy, so a picture that differs from the recorded
        // size is neither read past its edge nor spilled over its neighbours.
        for (int y = 0; y < std::min(g.height, picture.image.height); ++y)
            for (int x = 0; x < std::min(g.width, picture.image.width); ++x) panel.at(g.x + x, g.y + y) = picture.image.at(x, y);
    }
    return panel;
}

void Flight::update() {
    if (!paused_) step();
}

// Ignores the pause, which update() checks, so that a paused flight can be stepped. The frame
// comes last and so sees this update's aircraft and scenario values.
void Flight::step() {
    const double dt = 1.0 / update_rate;
    Aircraft* plane = aircraft();
    if (plane) plane->advance(dt);
    seconds_ += dt;
    if (player_) {
        player_->apply(scenario_seconds());
        // The scenario may just have set values; passing no time lets the aircraft take them up
        // without flying the same update twice.
        if (plane) plane->advance(0);
        // Counted after apply(), so with 90 updates the 90th is still applied before the player is
        // dropped.
        if (++scenario_updates_ >= player_->updates(update_rate)) player_.reset();
    }
    host().frame();
}

std::optional<ClickResult> Flight::click(int x, int y) {
    const WindowGauge* g = at(x, y);
    if (g == nullptr) return std::nullopt;
    // The host wants gauge coordinates: panel point (850,20) on a gauge at (832,16) becomes
    // (18,4).
    return host().click(*g->module, x - g->x, y - g->y);
}

// Works on the host's own set through a reference and returns the new state: true when the key is
// now on.
bool Flight::toggle_failure(u32 key) {
    std::set<u32>& on = host().failures();
    if (on.erase(key) != 0) return false;
    on.insert(key);
    return true;
}

void Flight::play() {
    if (!scenario_) return;
    // Replaces a player that is still running, so a second call starts again. Unlike the
    // constructor's trial player, this one passes the light on.
    player_ = std::make_unique<ScenarioPlayer>(*scenario_, host(), *panel(), [this](u32 v) { set_light(v); });
    scenario_updates_ = 0;
}

std::optional<bool> Flight::scenario_night() const {
    if (!player_) return std::nullopt;
    return player_->night();
}

// left_alone_seen_ keeps its place between calls, so an entry is reported once: with 1 seen of 3,
// this returns the last two. It relies on the aircraft's list only growing.
std::vector<LeftAlone> Flight::newly_left_alone() {
    std::vector<LeftAlone> news;
    if (const Aircraft* plane = aircraft())
        for (; left_alone_seen_ < plane->left_alone().size(); ++left_alone_seen_)
            news.push_back(plane->left_alone()[left_alone_seen_]);
    return news;
}

std::vector<std::string> Flight::reload_rebuilt() {
    std::vector<std::string> lines;
    for (const std::string& name : files_.settled()) {
        Module* m = host().find(name);
        if (m == nullptr) continue;
        // Caught per module, so one that fails gets its own line and the rest are still tried.
        try {
            const std::string copy = files_.next_copy(name);
            // Noted before the reload, so it already stands if reload_module() throws, but not if
            // making the copy does.
            files_.copied(name);
            const Reloaded reloaded = reload_module(host(), *m, copy);
            // As a run starts: one frame after initialize, so that the new
            // module shows its state even while the window is paused.
            host().frame();
            lines.push_back("reloaded " + name + (reloaded.whole_panel ? " (the whole panel started again)" : ""));
        } catch (const std::exception& error) {
            lines.push_back(name + " not reloaded, the old one runs on: " + error.what());
        }
    }
    return lines;
}

}  // namespace bench
