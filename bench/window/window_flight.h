// The window's picture of what it flies: the panel as the renderer that
// draws --png draws it (flight.h runs and places the gauges; this only
// draws them).
#pragma once

#include <vector>

#include "art/bmp.h"
#include "render/render.h"
#include "session/flight.h"

namespace bench {

// The panel picture brought up to date by `painter`: with --panel, the
// whole panel's; otherwise the gauges side by side on the paint the
// renderer shows behind a gauge. Returns the rectangles it painted again.
const std::vector<FrameBox>& paint_flight(Painter& painter, Flight& flight, bool night);

// The same picture drawn afresh.
art::Image picture(Flight& flight, bool night);

}  // namespace bench
