#include "window/window_flight.h"

#include <algorithm>
#include <cmath>

#include "render/render.h"

namespace bench {

art::Image picture(Flight& flight, bool night) {
    const RenderOptions look{.night = night, .scale = 1.0};
    if (Panel* p = flight.panel()) return render_panel(flight.host(), *p, look).image;
    // Side by side: each gauge's picture at its place, on the panel paint
    // that the renderer shows behind a gauge.
    const art::Rgb paint = night ? art::Rgb{static_cast<std::uint8_t>(std::lround(behind_the_gauge.r * night_red)),
                                            static_cast<std::uint8_t>(std::lround(behind_the_gauge.g * night_green)),
                                            static_cast<std::uint8_t>(std::lround(behind_the_gauge.b * night_blue))}
                                 : behind_the_gauge;
    art::Image panel(flight.width(), flight.height(), paint);
    for (const PlacedGauge& g : flight.gauges()) {
        const Picture picture = render(flight.host(), *g.module, look);
        for (int y = 0; y < std::min(g.height, picture.image.height); ++y)
            for (int x = 0; x < std::min(g.width, picture.image.width); ++x) panel.at(g.x + x, g.y + y) = picture.image.at(x, y);
    }
    return panel;
}

}  // namespace bench
