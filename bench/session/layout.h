// A panel layout (panel/*.toml): the panel's size and paint, and for every
// gauge its module, its place and its load order. The gauges' sizes are
// their background bitmaps'; they are checked against the panel once the
// modules are loaded (panel.h).
//
//   [panel]
//   name = "..."
//   size = [width, height]     # panel pixels, one per background pixel
//   paint = "#rrggbb"          # what shows between and behind the gauges
//
//   [[gauge]]
//   module = "zanth_engine"    # a module of the modules folder, without extension
//   at = [x, y]                # the top-left corner of its background
//   load = 3                   # lifecycle order, ascending, each number once
//
//   [[view]]                   # any number; a screen that shows a few gauges
//   name = "captain"           # not a module's name: each module is a view already
//   gauges = ["zanth_asi", "zanth_vsi"]   # modules the layout places
//
// The gauges are drawn in the order the file lists them. Every module the
// layout places is also a view of that gauge alone, by its module name.
#pragma once

#include <string>
#include <vector>

#include "art/bmp.h"
#include "session/file_error.h"

namespace bench {

struct GaugePlace {
    std::string module;
    int x = 0;
    int y = 0;
    int load = 0;
    std::string where;  // "FILE:LINE:COLUMN" of the gauge's table, for messages
};

// A named set of the layout's gauges, shown on a screen of its own.
struct ViewOfPanel {
    std::string name;
    std::vector<std::string> gauges;  // module names, as the layout lists them
    std::string where;                // "FILE:LINE:COLUMN" of its table
};

struct Layout {
    std::string path;
    std::string name;
    int width = 0;
    int height = 0;
    art::Rgb paint;
    std::string size_where;  // "FILE:LINE:COLUMN" of the size, for messages
    std::vector<GaugePlace> gauges;  // in drawing order
    std::vector<ViewOfPanel> views;  // as the file lists them

    // The module names in load order.
    std::vector<std::string> load_order() const;
    const GaugePlace* find(const std::string& module) const;
    // The modules of a view by its name: a [[view]], or a module the layout
    // places, alone. Throws UsageError naming the views there are.
    std::vector<std::string> view(const std::string& name) const;
    // The modules of a comma-separated list ("zanth_asi,zanth_vsi"), each
    // one the layout places. Throws UsageError naming the first that is not.
    std::vector<std::string> gauge_list(const std::string& list) const;
};

// Throws FileError: a file that is not TOML, an unknown key, a value of the
// wrong type, a missing key, a module listed twice, a load number used
// twice, a view that names a gauge the layout does not place, a view
// named twice or after a module.
Layout read_layout(const std::string& path);

}  // namespace bench
