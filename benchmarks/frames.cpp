// One frame (update, generate and draw of every module) of each module on
// its own and of the whole panel, as the bench host runs it.
#include <benchmark/benchmark.h>

#include "scene.h"

namespace benchmarks {
namespace {

void frame(benchmark::State& state, std::vector<std::string> paths) {
    Scene scene(std::move(paths), 0);
    bench::Host& host = scene.host();
    for (auto _ : state) host.frame();
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

const bool registered = [] {
    const std::vector<std::string> modules = built_modules();
    for (const std::string& path : modules)
        benchmark::RegisterBenchmark(("frame/" + name_of(path)).c_str(), frame, std::vector<std::string>{path})
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("frame/panel", frame, modules)->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
}  // namespace benchmarks

BENCHMARK_MAIN();
