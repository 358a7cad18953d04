// One frame (update, generate and draw of every module) of each module on
// its own and of the whole panel, as the bench host runs it.
#include <benchmark/benchmark.h>

#include "loaded_panel.h"

namespace benchmarks {
namespace {

void frame(benchmark::State& state, std::vector<std::string> paths) {
    LoadedPanel loaded(std::move(paths), 0);
    bench::Host& host = loaded.host();
    for (auto _ : state) host.frame();
    state.counters["modules"] = static_cast<double>(host.modules().size());
}

const bool registered = [] {
    for (const std::string& path : built_modules())
        benchmark::RegisterBenchmark(("frame/" + name_of(path)).c_str(), frame, std::vector<std::string>{path})
            ->Unit(benchmark::kMicrosecond);
    // No paths: the panel's layout.
    benchmark::RegisterBenchmark("frame/panel", frame, std::vector<std::string>{})->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
}  // namespace benchmarks

BENCHMARK_MAIN();
