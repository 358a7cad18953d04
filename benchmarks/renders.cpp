// One render of each module on its own and of the whole panel (every module
// drawn), day and night; and the PNG encoding of a module's picture and of
// the contact sheet of every module.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "render.h"
#include "scene.h"

namespace benchmarks {
namespace {

void render(benchmark::State& state, std::vector<std::string> paths, bool night) {
    Scene scene(std::move(paths), night ? 1 : 0);
    bench::Host& host = scene.host();
    const std::vector<bench::Module*> modules = host.modules();
    for (auto _ : state)
        for (bench::Module* m : modules) benchmark::DoNotOptimize(bench::render(host, *m, {.night = night}));
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The pictures the encoding benchmarks write: one module's, and the sheet.
art::Image module_picture(const std::string& path) {
    Scene scene({path}, 0);
    return bench::render(scene.host(), *scene.host().modules().front()).image;
}

art::Image sheet_picture(const std::vector<std::string>& paths) {
    Scene day(paths, 0), night(paths, 1);
    std::vector<bench::SheetEntry> entries;
    for (std::size_t i = 0; i < paths.size(); ++i)
        entries.push_back({name_of(paths[i]), bench::render(day.host(), *day.host().modules()[i]).image,
                           bench::render(night.host(), *night.host().modules()[i], {.night = true}).image});
    return bench::contact_sheet(entries);
}

void encode(benchmark::State& state, const art::Image& image) {
    const std::string path = (std::filesystem::temp_directory_path() / "zanth_benchmark.png").string();
    for (auto _ : state)
        if (!art::write_png(image, path)) state.SkipWithError("cannot write the picture");
    state.counters["pixels"] = static_cast<double>(image.width) * image.height;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

const bool registered = [] {
    const std::vector<std::string> modules = built_modules();
    for (const bool night : {false, true}) {
        const std::string time = night ? "/night" : "/day";
        for (const std::string& path : modules)
            benchmark::RegisterBenchmark(("render/" + name_of(path) + time).c_str(), render,
                                         std::vector<std::string>{path}, night)
                ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("render/panel" + time).c_str(), render, modules, night)
            ->Unit(benchmark::kMicrosecond);
    }
    static const art::Image engine = module_picture(ZANTH_MODULE_DIR "/zanth_engine" ZANTH_MODULE_SUFFIX);
    static const art::Image sheet = sheet_picture(modules);
    benchmark::RegisterBenchmark("png/zanth_engine", encode, engine)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("png/sheet", encode, sheet)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
}  // namespace benchmarks

BENCHMARK_MAIN();
