#include "window_flight.h"

#include <algorithm>
#include <stdexcept>

#include "library.h"
#include "render.h"

namespace bench {

Shelves shelve(const std::vector<std::pair<Module*, std::pair<int, int>>>& sized) {
    // As the contact sheet lays out its cells: a margin round each, rows
    // broken before one would pass the sheet's width.
    constexpr int margin = 16, row_width = 1600;
    Shelves shelves;
    int x = margin, y = margin, row_height = 0;
    for (const auto& [module, size] : sized) {
        const auto [w, h] = size;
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
    shelves.width = std::max(shelves.width, 2 * margin);
    shelves.height = y + row_height + margin;
    return shelves;
}

Flight::Flight(const Options& options, ModuleFiles& files) : options_(options), run_options_(options), files_(files) {
    // The run starts as a command-line run does, with no frames after the
    // first and no clicks: the window makes those.
    run_options_.frames = 0;
    run_options_.clicks.clear();
    run_options_.modules.clear();
    for (const std::string& path : options.modules)
        run_options_.modules.push_back(files_.first_copy(module_name_of(path), path));
    session_ = std::make_unique<Session>(run_options_);
    session_->run();
    place();
    title_ = "bench window: " + std::to_string(gauges_.size()) + (gauges_.size() == 1 ? " module" : " modules");
}

Flight::~Flight() = default;

void Flight::place() {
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
}

const WindowGauge* Flight::at(int x, int y) const {
    for (auto g = gauges_.rbegin(); g != gauges_.rend(); ++g)
        if (g->contains(x, y)) return &*g;
    return nullptr;
}

art::Image Flight::picture(bool night) {
    const RenderOptions look{.night = night, .scale = 1.0};
    art::Image panel(width_, height_, night ? art::Rgb{20, 23, 32} : paint_);
    for (const WindowGauge& g : gauges_) {
        const Picture picture = render(host(), *g.module, look);
        for (int y = 0; y < std::min(g.height, picture.image.height); ++y)
            for (int x = 0; x < std::min(g.width, picture.image.width); ++x) panel.at(g.x + x, g.y + y) = picture.image.at(x, y);
    }
    return panel;
}

void Flight::update() {
    if (paused_) return;
    step();
}

void Flight::step() {
    const double dt = 1.0 / window_update_rate;
    if (scenario_) {
        const double t = seconds_ - scenario_start_;
        scenario_->apply(t);
        if (t >= scenario_->end()) scenario_.reset();
    }
    if (controls_) controls_->advance(dt);
    host().frame();
    seconds_ += dt;
}

std::optional<ClickResult> Flight::click(int x, int y) {
    const WindowGauge* g = at(x, y);
    if (g == nullptr) return std::nullopt;
    return host().click(*g->module, x - g->x, y - g->y);
}

bool Flight::toggle_failure(u32 key) {
    std::set<u32>& on = host().failures();
    if (on.erase(key) != 0) return false;
    on.insert(key);
    return true;
}

void Flight::play() {
    if (!make_scenario_) return;
    scenario_ = make_scenario_();
    scenario_start_ = seconds_;
}

std::optional<bool> Flight::scenario_night() const {
    if (!scenario_) return std::nullopt;
    return scenario_->night();
}

std::vector<std::string> Flight::reload_rebuilt() {
    std::vector<std::string> lines;
    for (const std::string& name : files_.settled()) {
        Module* m = host().find(name);
        if (m == nullptr) continue;
        try {
            const std::string copy = files_.next_copy(name);
            files_.copied(name);
            const Reloaded reloaded = reload_module(host(), *m, copy);
            lines.push_back("reloaded " + name + (reloaded.whole_panel ? " (the whole panel started again)" : ""));
        } catch (const std::exception& error) {
            lines.push_back(name + " not reloaded, the old one runs on: " + error.what());
        }
    }
    return lines;
}

}  // namespace bench
