/*
 * Picks the placed gauges of the listed modules, grows one box round them, and works out the zoom
 * at which such a box fits a screen.
 */
#include "session/views.h"

#include <algorithm>

namespace bench {

PanelView view_of(const std::vector<PlacedGauge>& placed, const std::vector<std::string>& modules, std::string name) {
    PanelView view{.name = std::move(name)};
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const PlacedGauge& g : placed) {
        if (std::find(modules.begin(), modules.end(), g.module->name) == modules.end()) continue;
        // The first gauge sets the box; starting from the zeros would stretch it to the panel's
        // corner at 0,0.
        if (view.gauges.empty()) x0 = g.x, y0 = g.y, x1 = g.x + g.width, y1 = g.y + g.height;
        x0 = std::min(x0, g.x), y0 = std::min(y0, g.y);
        x1 = std::max(x1, g.x + g.width), y1 = std::max(y1, g.y + g.height);
        view.gauges.push_back(g);
    }
    view.box = {x0, y0, x1 - x0, y1 - y0};
    return view;
}

double fitted_zoom(int width, int height, int screen_width, int screen_height) {
    if (width <= 0 || height <= 0 || screen_width <= 0 || screen_height <= 0) return 0.0;
    return std::min(static_cast<double>(screen_width) / width, static_cast<double>(screen_height) / height);
}

}  // namespace bench
