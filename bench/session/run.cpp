#include "session/run.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "aircraft/aircraft.h"
#include "host/message_text.h"
#include "session/picture_size.h"

namespace bench {

Session::Session(const Options& options) : options_(options), host_(options.host) {}

Session::~Session() = default;

void Session::set_light(u32 value) {
    if (const NamedVariable* light = host_.named("Light")) {
        *static_cast<u32*>(light->storage) = value;
        return;
    }
    bench_light_ = value;
    host_.register_named("Light", &bench_light_);
}

bool Session::night() const { return options_.night || (player_ && player_->night()); }

void Session::load() {
    if (options_.panel.empty()) {
        for (const std::string& path : options_.modules) host_.load(path);
        host_.set_order(options_.order);
        return;
    }
    const std::string dir = options_.modules_dir.empty() ? built_modules_dir() : options_.modules_dir;
    panel_ = std::make_unique<Panel>(host_, read_layout(options_.panel), dir, module_suffix());
    for (const Click& click : options_.clicks)
        if (panel_->find(click.module) == nullptr)
            throw std::runtime_error("--click: no module " + escaped(click.module) + " on the panel " + escaped(options_.panel));
    if (!options_.gauge.empty() && panel_->find(options_.gauge) == nullptr)
        throw std::runtime_error("--gauge: no module " + escaped(options_.gauge) + " on the panel " + escaped(options_.panel));
    if (!options_.scenario.empty()) {
        scenario_ = read_scenario(options_.scenario);
        refuse_sets_overwritten_at_start();
        player_ = std::make_unique<ScenarioPlayer>(*scenario_, host_, aircraft_, *panel_, [this](u32 v) { set_light(v); });
    }
}

// A --set gives a token its value until the scenario sets it; one that the
// scenario sets at 0 s, before the first frame, would never be seen.
void Session::refuse_sets_overwritten_at_start() const {
    for (const Keyframe& k : scenario_->keyframes) {
        if (k.time > 0.0) break;
        for (const Setting& s : k.sets) {
            const std::vector<u32> tokens = tokens_written(s.what);
            for (const SetValue& set : options_.sets) {
                if (std::find(tokens.begin(), tokens.end(), set.token) == tokens.end()) continue;
                throw UsageError("--set: token " + hex_text(set.token) + " is set at 0 s by the scenario's keyframe at " +
                                 k.where + (s.what.name.empty() ? "" : " (" + s.what.name + ")") +
                                 ", before the first frame; --set would have no effect");
            }
        }
    }
}

// In a panel run, simulated time passes up to the frame's time; then what
// happens at that time (a scenario's keyframes), the tokens written from
// the aircraft as that left it, and the frame.
void Session::frame(double seconds, const std::function<void()>& at_time, const FrameHook& after_frame) {
    Aircraft* aircraft = panel_ ? &aircraft_ : nullptr;
    if (aircraft) aircraft->advance(seconds - seconds_);
    seconds_ = seconds;
    if (at_time) {
        at_time();
        if (aircraft) aircraft->advance(0);
    }
    host_.frame();
    if (after_frame) after_frame(seconds_);
}

namespace {

std::string size_text(double width, double height) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f x %.0f", width, height);
    return text;
}

}  // namespace

// Every picture the options ask for can be made at --scale: at least one
// pixel a side, and no larger than the renderer (or, for the animation,
// WebP) makes. Checked once the sizes are known and before the frames run.
void Session::check_pictures() {
    const double scale = options_.scale;
    auto too_small = [&](const std::string& what, int width, int height) {
        const double w = picture_side(width, scale), h = picture_side(height, scale);
        if (!(w >= 1 && h >= 1))
            throw UsageError("--scale " + number_text(scale) + " draws " + what + " (" + size_text(width, height) +
                             ") at " + size_text(w, h) + " pixels; a picture is at least 1 pixel a side");
    };
    auto module_picture = [&](Module& m) {
        const ElementHeader* root = m.root();
        const art::DecodedBitmap* background = root ? m.bitmap(static_cast<u32>(root->bitmap_id)) : nullptr;
        if (background != nullptr) too_small(m.name, background->width, background->height);
    };
    auto panel_picture = [&](int largest) {
        const Layout& layout = panel_->layout();
        too_small("the panel", layout.width, layout.height);
        const double w = picture_side(layout.width, scale), h = picture_side(layout.height, scale);
        if (!(w <= largest && h <= largest))
            throw FileError(layout.size_where + ": size [" + std::to_string(layout.width) + ", " +
                            std::to_string(layout.height) + "] at --scale " + number_text(scale) + " makes a picture of " +
                            size_text(w, h) + " pixels; " +
                            (largest == largest_animation_side ? "an animation frame" : "a picture") + " is at most " +
                            std::to_string(largest) + " a side");
    };
    if (!options_.png.empty()) {
        if (panel_ && options_.gauge.empty()) {
            panel_picture(largest_picture_side);
        } else {
            Module* m = options_.gauge.empty() ? (host_.modules().empty() ? nullptr : host_.modules().front())
                                               : host_.find(options_.gauge);
            if (m != nullptr) module_picture(*m);
        }
    }
    if (!options_.sheet.empty())
        for (Module* m : host_.modules()) module_picture(*m);
    if (!options_.animation.empty() && panel_) panel_picture(largest_animation_side);
}

void Session::run(const FrameHook& after_frame) {
    load();
    check_pictures();
    // A --set token is the command line's: in a panel run the aircraft
    // writes it no more.
    for (const SetValue& set : options_.sets) {
        if (panel_) aircraft_.hold(set.token);
        host_.set(set.token, set.value);
    }
    for (u32 key : options_.failures) host_.failures().insert(key);
    host_.install_all();
    // Between install and initialize: after the compass registered "Light"
    // and before the readers bind it.
    if (options_.light || !options_.sheet.empty()) set_light(options_.light.value_or(0));
    host_.initialize_all();
    if (player_) {
        const long updates = player_->updates(update_rate);
        for (long k = 0; k < updates; ++k) {
            const double t = static_cast<double>(k) / update_rate;
            frame(t, [&] { player_->apply(t); }, after_frame);
        }
        return;
    }
    long k = 0;
    frame(0.0, {}, after_frame);
    for (const Click& click : options_.clicks) {
        Module* module = host_.find(click.module);
        if (module == nullptr) throw std::runtime_error("--click: no module " + escaped(click.module) + " loaded");
        clicks_.push_back({click, host_.click(*module, click.x, click.y)});
    }
    for (int i = 0; i < options_.frames; ++i) frame(static_cast<double>(++k) / update_rate, {}, after_frame);
}

}  // namespace bench
