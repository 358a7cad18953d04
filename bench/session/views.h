// A view of the panel on a screen: some of the layout's gauges (a [[view]],
// a module alone, or a list of modules), shown in the smallest box of the
// panel that holds them, and that box fitted to the screen in both
// directions. Every front end that shows views (the window, the page, the
// server) takes them from here.
#pragma once

#include <string>
#include <vector>

#include "session/panel.h"

namespace bench {

struct ViewBox {
    int x = 0, y = 0, width = 0, height = 0;  // panel pixels
};

struct PanelView {
    std::string name;                        // as asked for: a view's name, or the list
    std::vector<PlacedGauge> gauges;  // copies of their places, in the panel's drawing order
    ViewBox box;                             // the smallest box holding them

    // The panel point lies on one of its gauges: a click elsewhere in the
    // box (on the paint, or on a gauge the view leaves out) goes nowhere.
    bool shows(int x, int y) const {
        for (const PlacedGauge& g : gauges)
            if (g.contains(x, y)) return true;
        return false;
    }
};

// The gauges of `modules` among the placed ones, and their box. Modules not
// placed are left out; none at all gives an empty view with an empty box.
PanelView view_of(const std::vector<PlacedGauge>& placed, const std::vector<std::string>& modules, std::string name);

// The largest zoom at which a box of `width` x `height` fits a screen of
// `screen_width` x `screen_height`, in both directions; 0 when either is empty.
double fitted_zoom(int width, int height, int screen_width, int screen_height);

}  // namespace bench
