// What one frame of the window costs on the whole panel: an update, the
// renderer's picture of the panel, and the frame composed from it at a
// whole and at a fractional zoom. Not a test: run it by hand,
//   build/native/bench/window_benchmarks
#include <benchmark/benchmark.h>

#include "window/window_flight.h"
#include "window/window_reload.h"
#include "window/window_view.h"

namespace {

bench::Options panel_options() {
    bench::Options options;
    options.panel = ZANTH_SOURCE_DIR "/panel/trijet.toml";
    options.modules_dir = ZANTH_MODULE_DIR;
    return options;
}

struct Panel {
    bench::Options options = panel_options();
    bench::ModuleFiles files;
    bench::Flight flight{bench::from_copies(options, files)};
};

// An update and the panel's picture: what the window does 30 times a second.
void update_and_draw(benchmark::State& state) {
    Panel panel;
    for (auto _ : state) {
        panel.flight.step();
        benchmark::DoNotOptimize(bench::picture(panel.flight, state.range(0) != 0));
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The frame image from the picture, at a zoom (hundredths) in a window of
// 1600 x 1000: what the window does when the picture or the overlays change.
void compose(benchmark::State& state) {
    Panel panel;
    bench::FrameImage frame;
    frame.set_panel(bench::picture(panel.flight, false));
    bench::View view(panel.flight.width(), panel.flight.height());
    view.resize(1600, 1000);
    view.zoom_to(state.range(0) / 100.0);
    bench::Overlays overlays;
    overlays.status = {"zanth_overhead 38,25   help 0xA139   click: its function", "12.3 s   IAS 250 kt   ALT 10000 ft"};
    for (auto _ : state) {
        frame.set_panel(bench::picture(panel.flight, false));
        frame.compose(view, overlays);
        benchmark::DoNotOptimize(frame.pixels());
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(update_and_draw)->Name("window/update_and_picture/day")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(update_and_draw)->Name("window/update_and_picture/night")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(compose)->Name("window/picture_and_frame/zoom_0.66")->Arg(66)->Unit(benchmark::kMillisecond);
BENCHMARK(compose)->Name("window/picture_and_frame/zoom_1")->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(compose)->Name("window/picture_and_frame/zoom_2")->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
