// What the benchmarks run: the modules the build made, loaded alone or as
// the whole panel of its layout, in one flight state (engines at climb power, climbing through
// 8000 feet at 250 knots), day or night.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/run.h"

namespace benchmarks {

// Every module in the build's module directory, by path, sorted by name.
std::vector<std::string> built_modules();

// "zanth_engine" for ".../zanth_engine.so".
std::string name_of(const std::string& path);

// The panel layout the whole-panel benchmarks load.
std::string panel_layout();

// A bench session that has loaded `paths` (or, with none, the whole panel of
// panel_layout()), started them with "Light" at `light` and run `frames`
// frames of the flight state.
struct LoadedPanel {
    LoadedPanel(std::vector<std::string> paths, unsigned light, int frames = 100);
    static LoadedPanel panel(unsigned light, int frames = 100) { return LoadedPanel({}, light, frames); }

    bench::Host& host() { return session->host(); }

    // Apart, so that the session's reference to the options survives a move.
    std::unique_ptr<bench::Options> options = std::make_unique<bench::Options>();
    std::unique_ptr<bench::Session> session;
};

}  // namespace benchmarks
