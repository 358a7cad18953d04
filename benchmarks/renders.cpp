// One render of each module on its own and of the whole panel, day and
// night (the frame as drawn: what the animation and a window take); the copy
// of the panel's frame into a picture; PNG encoding of a module's picture and
// of the panel's, fast and small; and one frame of the panel's animation.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "render/animation.h"
#include "session/panel.h"
#include "render/render.h"
#include "loaded_panel.h"

namespace benchmarks {
namespace {

void render_module(benchmark::State& state, std::string path, bool night) {
    LoadedPanel loaded({std::move(path)}, night ? 1 : 0);
    bench::Host& host = loaded.host();
    bench::Module& m = *host.modules().front();
    for (auto _ : state) benchmark::DoNotOptimize(bench::render_frame(host, m, {.night = night}));
}

void render_panel(benchmark::State& state, bool night) {
    LoadedPanel loaded = LoadedPanel::panel(night ? 1 : 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::render_panel_frame(loaded.host(), *loaded.session->panel(), {.night = night}));
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void copy_panel(benchmark::State& state) {
    LoadedPanel loaded = LoadedPanel::panel(0);
    const bench::Frame frame = bench::render_panel_frame(loaded.host(), *loaded.session->panel());
    for (auto _ : state) benchmark::DoNotOptimize(bench::image_of(frame));
}

// The pictures the encoders take: one module's, and the panel's.
const art::Image& engine_picture() {
    static const art::Image picture = [] {
        LoadedPanel loaded({ZANTH_MODULE_DIR "/zanth_engine" ZANTH_MODULE_SUFFIX}, 0);
        return bench::render(loaded.host(), *loaded.host().modules().front()).image;
    }();
    return picture;
}

const art::Image& panel_picture() {
    static const art::Image day = [] {
        LoadedPanel loaded = LoadedPanel::panel(0);
        return bench::render_panel(loaded.host(), *loaded.session->panel()).image;
    }();
    return day;
}

void encode_png(benchmark::State& state, const art::Image& (*picture)(), art::PngEncoding encoding) {
    const art::Image& image = picture();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = art::encode_png(image, encoding).size();
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["pixels"] = static_cast<double>(image.width) * image.height;
}

// Frames of the panel, day and night by turns, added to a WebP animation
// as the recorder adds them.
bench::Frame panel_frame(bool night) {
    // One panel at a time: a module is loaded by one host only.
    LoadedPanel loaded = LoadedPanel::panel(night ? 1 : 0);
    return bench::render_panel_frame(loaded.host(), *loaded.session->panel(), {.night = night});
}

void animation_frame(benchmark::State& state) {
    const bench::Frame day = panel_frame(false);
    const bench::Frame night = panel_frame(true);
    const std::string path = (std::filesystem::temp_directory_path() / "zanth_benchmark.webp").string();
    const std::unique_ptr<bench::AnimationWriter> writer = bench::AnimationWriter::open(path, day.width, day.height, 10);
    int milliseconds = 0;
    bool lit = false;
    for (auto _ : state) {
        writer->add_xrgb((lit ? night : day).pixels.data(), milliseconds);
        milliseconds += 100;
        lit = !lit;
    }
}

const bool registered = [] {
    for (const bool night : {false, true}) {
        const std::string time = night ? "/night" : "/day";
        for (const std::string& path : built_modules())
            benchmark::RegisterBenchmark(("render/" + name_of(path) + time).c_str(), render_module, path, night)
                ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("render/panel" + time).c_str(), render_panel, night)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const auto& [name, encoding] : {std::pair{"fast", art::PngEncoding::fast}, std::pair{"small", art::PngEncoding::small}}) {
        benchmark::RegisterBenchmark((std::string("png/zanth_engine/") + name).c_str(), encode_png, &engine_picture, encoding)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("png/panel/") + name).c_str(), encode_png, &panel_picture, encoding)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("copy/panel", copy_panel)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("animation/panel", animation_frame)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
}  // namespace benchmarks

BENCHMARK_MAIN();
