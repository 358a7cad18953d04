/*
 * Loads a layout's modules into a host and turns panel points into clicks on the gauges. Building
 * a Panel takes two passes: the first loads in load order, the second takes each size from the
 * background bitmap and checks the placement in drawing order. Point lookups then search the
 * placed gauges from the last drawn to the first.
 */
#include "session/panel.h"

#include <fstream>

#include "host/message_text.h"
#include "host/library.h"

#ifndef ZANTH_BENCH_MODULE_DIR
// Used when the build does not define the folder; being relative, it depends on the working
// directory.
#define ZANTH_BENCH_MODULE_DIR "modules"
#endif

namespace bench {

std::string built_modules_dir() { return ZANTH_BENCH_MODULE_DIR; }

std::string module_suffix() {
#if defined(_WIN32)
    return ".gau";
#elif defined(__wasm__)
    return ".wasm";
#else
    return ".so";
#endif
}

namespace {

std::string box_of(const PlacedGauge& g) {
    std::string box = "(";
    box += std::to_string(g.x) + ", " + std::to_string(g.y) + ") to (";
    // The second corner is exclusive: a 100 x 50 gauge at 10, 20 reads "(10, 20) to (110, 70)".
    box += std::to_string(g.x + g.width) + ", " + std::to_string(g.y + g.height) + ")";
    return box;
}

}  // namespace

Panel::Panel(Host& host, Layout layout, const std::string& modules_dir, const std::string& suffix)
    : host_(host), layout_(std::move(layout)) {
    for (const std::string& name : layout_.load_order()) {
        // find cannot return null here, as the names come from the same layout.
        const GaugePlace& place = *layout_.find(name);
        const std::string path = modules_dir + "/" + name + suffix;
        // Opening the file first gives a missing module its own message, apart from one that fails
        // to load.
        if (!std::ifstream(loader_path(path)))
            throw FileError(place.where + ": module \"" + name + "\": no file " + escaped(path) +
                            "; expected a module built into " + escaped(modules_dir));
        try {
            host_.load(path);
        } catch (const std::exception& error) {
            throw FileError(place.where + ": module \"" + name + "\" does not load: " + error.what());
        }
    }
    host_.set_order(layout_.load_order());

    // PlacedGauge keeps pointers into layout_.gauges, so that vector must not change afterwards.
    for (const GaugePlace& place : layout_.gauges) {
        Module* m = host_.find(place.module);
        const art::DecodedBitmap* background = m->bitmap(static_cast<u32>(m->root()->bitmap_id));
        if (background == nullptr)
            throw FileError(place.where + ": module \"" + place.module + "\" has no background bitmap to take its size from");
        PlacedGauge g{m, &place, place.x, place.y, background->width, background->height};
        if (g.x < 0 || g.y < 0 || g.x + g.width > layout_.width || g.y + g.height > layout_.height)
            throw FileError(place.where + ": " + place.module + " at " + box_of(g) + " reaches past the panel's " +
                            std::to_string(layout_.width) + " x " + std::to_string(layout_.height));
        for (const PlacedGauge& other : gauges_) {
            // Touching edges count as apart: a gauge at x 0 with width 100 may have a neighbour at
            // x 100.
            const bool apart = g.x >= other.x + other.width || other.x >= g.x + g.width ||
                               g.y >= other.y + other.height || other.y >= g.y + g.height;
            if (!apart)
                throw FileError(place.where + ": " + place.module + " at " + box_of(g) + " overlaps " +
                                other.place->module + " at " + box_of(other) + " (" + other.place->where + ")");
        }
        gauges_.push_back(g);
    }
}

PlacedGauge* Panel::find(const std::string& module) {
    for (PlacedGauge& g : gauges_)
        if (g.place->module == module) return &g;
    return nullptr;
}

std::optional<GaugePoint> gauge_at(const std::vector<PlacedGauge>& gauges, int x, int y) {
    for (auto g = gauges.rbegin(); g != gauges.rend(); ++g)
        if (g->contains(x, y)) return GaugePoint{&*g, x - g->x, y - g->y};
    // The returned gauge pointer refers into the vector passed in and lasts only while that vector
    // is unchanged.
    return std::nullopt;
}

std::optional<ClickResult> click_at(Host& host, const std::vector<PlacedGauge>& gauges, int x, int y) {
    std::optional<GaugePoint> point = gauge_at(gauges, x, y);
    if (!point) return std::nullopt;
    // Needs a non-null module in the gauge that was hit.
    return host.click(*point->gauge->module, point->x, point->y);
}

}  // namespace bench
