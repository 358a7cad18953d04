#include "window/views.h"

#include <filesystem>

#include "scene/scene.h"

namespace bench {

PanelView window_view(Flight& flight, const std::string& name) {
    Panel* panel = flight.panel();
    if (panel == nullptr) throw UsageError("--view shows a view of a --panel layout, and no --panel is given");
    return view_of(flight.gauges(), panel->layout().view(name), name);
}

art::Image view_picture(const art::Image& panel, const PanelView& view, art::Rgb paint) {
    const ViewBox& b = view.box;
    art::Image out(b.width, b.height, paint);
    for (const PlacedGauge& pg : view.gauges)
        for (int y = pg.y; y < pg.y + pg.height && y < panel.height; ++y)
            for (int x = pg.x; x < pg.x + pg.width && x < panel.width; ++x) out.at(x - b.x, y - b.y) = panel.at(x, y);
    return out;
}

ScreenKey screen_key(const SDL_KeyboardEvent& event) {
    if (event.repeat) return ScreenKey::none;
    switch (event.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return ScreenKey::fullscreen;
    case SDLK_PRINTSCREEN:
    case SDLK_INSERT: return ScreenKey::screenshot;
    default: return ScreenKey::none;
    }
}

std::string screenshot_name(const std::string& name) {
    for (int n = 1;; ++n) {
        std::string file = "bench-" + name + "-" + std::to_string(n) + ".png";
        std::error_code error;
        if (!std::filesystem::exists(file, error)) return file;
    }
}

}  // namespace bench
