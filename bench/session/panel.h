// A panel on the bench: the layout's modules loaded into one host, in its
// load order, each at its place, its size its background bitmap's; and the
// gauges placed on one picture, whether by a layout or side by side, as
// every front end draws and clicks them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "session/layout.h"

namespace bench {

// A gauge at its place on the panel picture.
struct PlacedGauge {
    Module* module = nullptr;
    const GaugePlace* place = nullptr;  // its line of the layout; null for gauges side by side
    int x = 0, y = 0;           // top-left corner on the panel
    int width = 0, height = 0;  // the background bitmap's size

    bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// A point on the panel, in a gauge's background pixels.
struct GaugePoint {
    const PlacedGauge* gauge = nullptr;
    int x = 0, y = 0;
};

// The gauge under a panel point, the one drawn last where gauges overlap,
// and the point in its background's pixels.
std::optional<GaugePoint> gauge_at(const std::vector<PlacedGauge>& gauges, int x, int y);
// A click as the host takes it, at a panel point; nothing when no gauge
// lies under it.
std::optional<ClickResult> click_at(Host& host, const std::vector<PlacedGauge>& gauges, int x, int y);

class Panel {
public:
    // Loads every module of the layout from `modules_dir` (<name><suffix>)
    // into the host, in load order, and sets the host's lifecycle order.
    // Throws FileError naming the layout's line: a module file that is not
    // there or does not load, a gauge without a background bitmap, a gauge
    // that reaches past the panel or overlaps another.
    Panel(Host& host, Layout layout, const std::string& modules_dir, const std::string& suffix);

    const Layout& layout() const { return layout_; }
    // In drawing order.
    std::vector<PlacedGauge>& gauges() { return gauges_; }
    PlacedGauge* find(const std::string& module);
    std::optional<GaugePoint> at(int x, int y) const { return gauge_at(gauges_, x, y); }
    std::optional<ClickResult> click(int x, int y) { return click_at(host_, gauges_, x, y); }

private:
    Host& host_;
    Layout layout_;
    std::vector<PlacedGauge> gauges_;
};

// The modules folder of the build the bench belongs to, and the file
// suffix of its modules.
std::string built_modules_dir();
std::string module_suffix();

}  // namespace bench
