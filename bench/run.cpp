/*
 * Takes the host through one run in a fixed order, with every setting, failure and the light in
 * place before initialize, and records what came of the clicks.
 */
#include "run.h"

#include <stdexcept>

namespace bench {

Session::Session(const Options& options) : options_(options), host_(options.host) {}

void Session::set_light(u32 value) {
    if (const NamedVariable* light = host_.named("Light")) {
        *static_cast<u32*>(light->storage) = value;
        return;
    }
    // The value is stored before the name is registered, so whoever binds it reads the requested
    // light.
    bench_light_ = value;
    host_.register_named("Light", &bench_light_);
}

void Session::run() {
    for (const std::string& path : options_.modules) host_.load(path);
    host_.set_order(options_.order);
    for (const SetValue& set : options_.sets) host_.set(set.token, set.value);
    for (u32 key : options_.failures) host_.failures().insert(key);
    host_.install_all();
    // Between install and initialize: after the compass registered "Light"
    // and before the readers bind it.
    if (options_.light || !options_.sheet.empty()) set_light(options_.light.value_or(0));
    host_.initialize_all();
    host_.frame();
    for (const Click& click : options_.clicks) {
        // An unknown module ends the run here: earlier outcomes stay in clicks_, and the remaining
        // frames are not run.
        Module* module = host_.find(click.module);
        if (module == nullptr) throw std::runtime_error("--click: no module " + click.module + " loaded");
        clicks_.push_back({click, host_.click(*module, click.x, click.y)});
    }
    host_.frames(options_.frames);
}

}  // namespace bench
