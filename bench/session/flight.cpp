/*
 * Wraps a session and steps it one fixed update at a time for a front end. The constructor runs
 * the modules' start and places the gauges; after that, update or step moves the aircraft, then
 * the playing scenario, then the host's frame. A scenario is playing exactly while player_ is set.
 */
#include "session/flight.h"

#include <algorithm>
#include <stdexcept>

#include "session/panel.h"

namespace bench {

// Boxes of 800x300, 700x200 and 400x100 land at (16,16), (832,16) and, since 1548 + 400 passes
// 1600, (16,332); the picture is 1548 by 448. An empty list gives 32 by 32.
Shelves shelve(const std::vector<std::pair<Module*, std::pair<int, int>>>& sized) {
    constexpr int margin = 16, row_width = 1600;
    Shelves shelves;
    int x = margin, y = margin, row_height = 0;
    for (const auto& [module, size] : sized) {
        const auto [w, h] = size;
        // A box wider than the row still gets placed, because a row that is empty is never broken.
        if (x > margin && x + w > row_width) {
            x = margin;
            y += row_height + margin;
            row_height = 0;
        }
        shelves.gauges.push_back({.module = module, .x = x, .y = y, .width = w, .height = h});
        x += w + margin;
        row_height = std::max(row_height, h);
        shelves.width = std::max(shelves.width, x);
    }
    shelves.width = std::max(shelves.width, 2 * margin);
    shelves.height = y + row_height + margin;
    return shelves;
}

Flight::Flight(const Options& options) : run_options_(options) {
    if (!options.scenario.empty() && options.panel.empty())
        throw std::runtime_error("scenario " + options.scenario + ": a scenario plays on a panel, and no panel layout is given");
    // The run starts as a command-line run does, with no frames after the
    // first, no clicks and no scenario: the front end makes those.
    run_options_.frames = 0;
    run_options_.clicks.clear();
    run_options_.scenario.clear();
    if (!options.scenario.empty()) scenario_ = read_scenario(options.scenario);
    session_ = std::make_unique<Session>(run_options_);
    // Has to come before place(), which reads the loaded modules and their bitmaps.
    session_->run();
    // The scenario's clicks are checked against the panel now, not when it plays.
    if (scenario_) ScenarioPlayer(*scenario_, host(), aircraft(), *panel(), [](u32) {});
    place();
}

Flight::~Flight() = default;

void Flight::place() {
    if (Panel* p = panel()) {
        gauges_ = p->gauges();
        width_ = p->layout().width;
        height_ = p->layout().height;
        title_ = p->layout().name;
        return;
    }
    std::vector<std::pair<Module*, std::pair<int, int>>> sized;
    for (Module* m : host().modules()) {
        // Without a layout, a gauge's size is that of its root's background bitmap.
        const art::DecodedBitmap* background = m->bitmap(static_cast<u32>(m->root()->bitmap_id));
        if (background == nullptr) throw std::runtime_error(m->name + ": no background bitmap to take its size from");
        sized.push_back({m, {background->width, background->height}});
    }
    Shelves shelves = shelve(sized);
    gauges_ = std::move(shelves.gauges);
    width_ = shelves.width;
    height_ = shelves.height;
    title_ = std::to_string(gauges_.size()) + (gauges_.size() == 1 ? " module" : " modules");
}

const PlacedGauge* Flight::at(int x, int y) const {
    const std::optional<GaugePoint> point = gauge_at(gauges_, x, y);
    return point ? point->gauge : nullptr;
}

void Flight::update() {
    if (!paused_) step();
}

void Flight::step() {
    const double dt = 1.0 / update_rate;
    Aircraft& plane = aircraft();
    plane.advance(dt);
    seconds_ += dt;
    if (player_) {
        // The time is read before the count goes up, so the first update plays at 0 seconds.
        player_->apply(scenario_seconds());
        // Lets the aircraft take in what the scenario just set without passing more time.
        plane.advance(0);
        if (++scenario_updates_ >= player_->updates(update_rate)) player_.reset();
    }
    host().frame();
}

std::optional<ClickResult> Flight::click(int x, int y) {
    return click_at(host(), gauges_, x, y);
}

bool Flight::toggle_failure(u32 key) {
    std::set<u32>& on = host().failures();
    // erase returns how many keys it removed; 0 means the failure was off and is now to be put on.
    if (on.erase(key) != 0) return false;
    on.insert(key);
    return true;
}

void Flight::play() {
    if (!scenario_) return;
    // Replaces a player already running, so playing again starts over. The panel is there because
    // the constructor refuses a scenario without one.
    player_ = std::make_unique<ScenarioPlayer>(*scenario_, host(), aircraft(), *panel(), [this](u32 v) { set_light(v); });
    scenario_updates_ = 0;
}

std::optional<bool> Flight::scenario_night() const {
    if (!player_) return std::nullopt;
    return player_->night();
}

std::vector<LeftAlone> Flight::newly_left_alone() {
    std::vector<LeftAlone> news;
    const Aircraft& plane = aircraft();
    // The index is kept between calls, so each entry is reported once.
    for (; left_alone_seen_ < plane.left_alone().size(); ++left_alone_seen_)
        news.push_back(plane.left_alone()[left_alone_seen_]);
    return news;
}

}  // namespace bench
