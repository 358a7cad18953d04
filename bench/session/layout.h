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
// The gauges are drawn in the order the file lists them.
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

struct Layout {
    std::string path;
    std::string name;
    int width = 0;
    int height = 0;
    art::Rgb paint;
    std::string size_where;  // "FILE:LINE:COLUMN" of the size, for messages
    std::vector<GaugePlace> gauges;  // in drawing order

    // The module names in load order.
    std::vector<std::string> load_order() const;
    const GaugePlace* find(const std::string& module) const;
};

// Throws FileError: a file that is not TOML, an unknown key, a value of the
// wrong type, a missing key, a module listed twice, a load number used
// twice.
Layout read_layout(const std::string& path);

}  // namespace bench
