// One render of each module on its own and of the whole panel, day and
// night (the frame as drawn: what the animation and a window take), with
// the floors beside it measured in the same run (Cairo painting the same
// bitmaps at their places with no rotation, window or text; a plain copy of
// the frame); a frame of steady flight (one needle moving: the update and
// what changed painted) and an idle one (nothing changed); the copy of the
// panel's frame into a picture; PNG encoding of a module's picture and of
// the panel's, fast and small; and one frame of the panel's animation.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "render/animation.h"
#include "session/panel.h"
#include "render/render.h"
#include "scene/scene.h"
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

// Every bitmap the panel's scenes draw, painted at its place (its
// translation, unturned; a windowed one at its window), nearest, opaque or
// see-through as the renderer makes it: what a renderer that only copied
// bitmaps would take.
void blit_floor(benchmark::State& state, bool night) {
    LoadedPanel loaded = LoadedPanel::panel(night ? 1 : 0);
    bench::Panel& panel = *loaded.session->panel();
    struct Blit {
        std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> surface;
        double x, y;
    };
    std::vector<Blit> blits;
    for (const bench::PlacedGauge& g : panel.gauges()) {
        bench::Scene scene;
        bench::scene_of(loaded.host(), *g.module, night, scene);
        for (const bench::DrawOp& op : scene.ops) {
            const art::DecodedBitmap* bmp = op.kind == bench::DrawKind::bitmap ? g.module->bitmap(op.bitmap) : nullptr;
            if (bmp == nullptr) continue;
            const art::Image& image = bmp->image;
            const bool see_through = (op.flags & bench::draw_black_transparent) != 0;
            cairo_surface_t* surface = cairo_image_surface_create(see_through ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                                  image.width, image.height);
            auto* words = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
            const int stride = cairo_image_surface_get_stride(surface) / 4;
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    const art::Rgb c = bench::as_seen(image.at(x, y), (op.flags & bench::draw_dimmed) != 0);
                    words[y * stride + x] = see_through && image.at(x, y) == art::exact_black
                                                ? 0u
                                                : 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
                }
            cairo_surface_mark_dirty(surface);
            const bool windowed = (op.flags & bench::draw_through_window) != 0;
            blits.push_back({{surface, cairo_surface_destroy},
                             g.x + (windowed ? op.box[0] : op.matrix[4]),
                             g.y + (windowed ? op.box[1] : op.matrix[5])});
        }
    }
    const int w = panel.layout().width, h = panel.layout().height;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    cairo_surface_t* frame =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_RGB24, w, h, w * 4);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(frame);
        for (const Blit& b : blits) {
            cairo_set_source_surface(cr, b.surface.get(), std::round(b.x), std::round(b.y));
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(frame);
        benchmark::DoNotOptimize(pixels.data());
    }
    cairo_surface_destroy(frame);
    state.counters["bitmaps"] = static_cast<double>(blits.size());
}

// A plain copy of the panel frame's words.
void copy_floor(benchmark::State& state) {
    LoadedPanel loaded = LoadedPanel::panel(0);
    const bench::Frame frame = bench::render_panel_frame(loaded.host(), *loaded.session->panel());
    std::vector<std::uint32_t> to(frame.pixels.size());
    for (auto _ : state) {
        std::memcpy(to.data(), frame.pixels.data(), to.size() * 4);
        benchmark::DoNotOptimize(to.data());
    }
    state.counters["MB"] = static_cast<double>(to.size() * 4) / 1e6;
}

// The whole panel by day and the painter that paints what changed in it.
struct PaintedPanel {
    LoadedPanel loaded = LoadedPanel::panel(0);
    bench::Panel& panel = *loaded.session->panel();
    bench::Painter painter;

    auto paint() {
        return painter.paint(loaded.host(), panel.gauges(), panel.layout().width, panel.layout().height,
                             panel.layout().paint);
    }
};

// Steady flight: the airspeed a little up and down, so that one needle
// moves; each frame is the host's update and what changed painted. Idle:
// a paint where nothing changed (every gauge's scene made and compared).
void steady_frame(benchmark::State& state) {
    PaintedPanel painted_panel;
    LoadedPanel& loaded = painted_panel.loaded;
    const auto paint = [&] { return painted_panel.paint(); };
    paint();
    double airspeed = 250;
    std::size_t painted = 0;
    for (auto _ : state) {
        airspeed = airspeed == 250 ? 251 : 250;
        loaded.host().set(0x3D, airspeed);
        loaded.host().frame();
        for (const bench::FrameBox& b : paint()) painted += static_cast<std::size_t>(b.width) * b.height;
    }
    state.counters["pixels painted"] = static_cast<double>(painted) / std::max<double>(1, state.iterations());
}

void idle_frame(benchmark::State& state) {
    PaintedPanel painted_panel;
    LoadedPanel& loaded = painted_panel.loaded;
    const auto paint = [&] { return painted_panel.paint(); };
    paint();
    std::size_t painted = 0;
    for (auto _ : state) painted += paint().size();
    state.counters["boxes painted"] = static_cast<double>(painted);
}

// The whole panel painted again into the frame it was painted into before,
// as a window or an animation does after a change of ambient: no new frame
// to allocate.
void repaint_panel(benchmark::State& state, bool night) {
    LoadedPanel loaded = LoadedPanel::panel(night ? 1 : 0);
    bench::Panel& panel = *loaded.session->panel();
    bench::Painter painter;
    for (auto _ : state) {
        painter.forget();
        benchmark::DoNotOptimize(painter.paint(loaded.host(), panel.gauges(), panel.layout().width, panel.layout().height,
                                               panel.layout().paint, {.night = night}));
    }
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
        benchmark::RegisterBenchmark(("render/panel_again" + time).c_str(), repaint_panel, night)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const auto& [name, encoding] : {std::pair{"fast", art::PngEncoding::fast}, std::pair{"small", art::PngEncoding::small}}) {
        benchmark::RegisterBenchmark((std::string("png/zanth_engine/") + name).c_str(), encode_png, &engine_picture, encoding)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("png/panel/") + name).c_str(), encode_png, &panel_picture, encoding)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("floor/blit_the_bitmaps/day", blit_floor, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("floor/blit_the_bitmaps/night", blit_floor, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("floor/copy_the_frame", copy_floor)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("frame/steady_flight", steady_frame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("frame/idle", idle_frame)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("copy/panel", copy_panel)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("animation/panel", animation_frame)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
}  // namespace benchmarks

BENCHMARK_MAIN();
