/*
 * Paints a flight as one panel or as separate gauges, and takes one-off pictures through that same
 * choice.
 */
#include "window/window_flight.h"

#include "scene/scene.h"

namespace bench {

const std::vector<FrameBox>& paint_flight(Painter& painter, Flight& flight, bool night) {
    const RenderOptions look{.night = night, .scale = 1.0};
    if (Panel* panel = flight.panel())
        return painter.paint(flight.host(), flight.gauges(), flight.width(), flight.height(), panel->layout().paint, look);
    return painter.paint_apart(flight.host(), flight.gauges(), flight.width(), flight.height(), behind_the_gauge, look);
}

art::Image picture(Flight& flight, bool night) {
    // A painter made for this call carries nothing over from earlier frames, so the returned
    // rectangles can be ignored.
    Painter painter;
    paint_flight(painter, flight, night);
    return image_of(painter.frame());
}

}  // namespace bench
