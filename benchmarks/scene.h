// What the benchmarks run: the modules the build made, loaded alone or all
// together, in one flight state (engines at climb power, climbing through
// 8000 feet at 250 knots), day or night.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "run.h"

namespace benchmarks {

// Every module in the build's module directory, by path, sorted by name.
std::vector<std::string> built_modules();

// "zanth_engine" for ".../zanth_engine.so".
std::string name_of(const std::string& path);

// A bench session that has loaded `paths`, started them with "Light" at
// `light` and run `frames` frames of the flight state.
struct Scene {
    Scene(std::vector<std::string> paths, unsigned light, int frames = 100);

    bench::Host& host() { return session->host(); }

    bench::Options options;
    std::unique_ptr<bench::Session> session;
};

}  // namespace benchmarks
