/*
 * Shows one view of the panel in a window of its own and turns that window's events into requests.
 * ViewWindow::handle() changes only its own window, picture and drag state; clicks, knob turns and
 * flight keys go back to the caller in Asked. present() lets the painter update the view's gauges,
 * composes the frame when something changed and shows it. The free functions for the view, the
 * screen keys, fullscreen and screenshot names stand apart from the class so that other windows
 * can use them.
 */
#include "window/views.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "art/canvas.h"
#include "scene/scene.h"
#include "window/sdl_window.h"

namespace bench {

PanelView window_view(Flight& flight, const std::string& name) {
    Panel* panel = flight.panel();
    // Stops a flight without a panel here; paint_view() later uses flight.panel() without a test.
    if (panel == nullptr) throw UsageError("--view shows a view of a --panel layout, and no --panel is given");
    return view_of(flight.gauges(), panel->layout().view(name), name);
}

const std::vector<FrameBox>& paint_view(Painter& painter, Flight& flight, const PanelView& view, bool night) {
    std::vector<PlacedGauge> in_box = view.gauges;
    // Works on a copy, because the view itself stays in panel coordinates for shows(). A gauge at
    // 300,200 in a box at 250,180 is painted at 50,20.
    for (PlacedGauge& g : in_box) g.x -= view.box.x, g.y -= view.box.y;
    return painter.paint(flight.host(), in_box, view.box.width, view.box.height, flight.panel()->layout().paint,
                         {.night = night, .scale = 1.0});
}

ScreenKey screen_key(const SDL_KeyboardEvent& event) {
    // A held Enter would otherwise flip fullscreen on and off as the key repeats.
    if (event.repeat) return ScreenKey::none;
    switch (event.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return ScreenKey::fullscreen;
    case SDLK_PRINTSCREEN:
    case SDLK_INSERT: return ScreenKey::screenshot;
    default: return ScreenKey::none;
    }
}

std::string toggle_fullscreen(SDL_Window* window) {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return std::string("fullscreen: ") + SDL_GetError();
    return full ? "fullscreen off" : "fullscreen";
}

std::string screenshot_name(const std::string& name) {
    for (int n = 1;; ++n) {
        std::string file = "bench-" + name + "-" + std::to_string(n) + ".png";
        std::error_code error;
        // With an error_code the lookup does not throw, and one that fails counts as a free name:
        // the loop ends and writing the file shows the trouble.
        if (!std::filesystem::exists(file, error)) return file;
    }
}

int KnobDrag::moved(int window_x, int window_y) {
    double travel = std::hypot(window_x - x_, window_y - y_);
    int clicks = 0;
    while (travel >= knob_drag_step) {
        ++clicks;
        travel -= knob_drag_step;
    }
    // A move of 30 pixels gives two clicks and drops the 6 left over, since counting starts again
    // at the pointer. A shorter move than one step leaves the start where it is, so a slow drag
    // still adds up.
    if (clicks > 0) x_ = window_x, y_ = window_y;
    return clicks;
}

struct ViewWindow::Sdl : SdlWindow {
    void make_texture(int w, int h) {
        if (texture) SDL_DestroyTexture(texture);
        // Overwrites the pointer just destroyed even on failure, so the destructor finds null and
        // not the old texture.
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (texture == nullptr) throw std::runtime_error(std::string("cannot make the window's picture: ") + SDL_GetError());
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    }
};

// shown_ is declared before view_, so view_ can take its size from it once the parameter has been
// moved away.
ViewWindow::ViewWindow(PanelView view, const std::string& title, std::optional<double> zoom)
    : shown_(std::move(view)), view_(shown_.box.width, shown_.box.height), sdl_(std::make_unique<Sdl>()) {
    SDL_Rect usable{0, 0, 1280, 800};
    SDL_GetDisplayUsableBounds(0, &usable);
    const double z = zoom.value_or(std::clamp(std::min(1.0, fitted_zoom(shown_.box.width, shown_.box.height, usable.w,
                                                                         usable.h - status_height)),
                                              zoom_least, 1.0));
    const PanelPoint wanted = View::window_size(shown_.box.width, shown_.box.height, z);
    sdl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::min(wanted.x, usable.w),
                                    std::min(wanted.y, usable.h), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (sdl_->window == nullptr) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    sdl_->renderer = SDL_CreateRenderer(sdl_->window, -1, 0);
    if (sdl_->renderer == nullptr) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_->renderer, &w, &h);
    // The renderer counts in pixels, which can be more than the window's points. view_ needs that
    // size first, as the texture is made to match it.
    view_.resize(w, h);
    sdl_->make_texture(view_.width(), view_.height());
    if (zoom) view_.zoom_to(*zoom);
}

ViewWindow::~ViewWindow() = default;

Uint32 ViewWindow::id() const { return SDL_GetWindowID(sdl_->window); }

ViewWindow::Asked ViewWindow::handle(const SDL_Event& event) {
    Asked asked;
    // Window coordinates from SDL's, which count in screen points.
    auto output = [&](int x, int y) {
        int pw = 1, ph = 1;
        SDL_GetWindowSize(sdl_->window, &pw, &ph);
        // At 800 points across 1600 pixels, x 101 becomes 202. The max keeps a window of no size
        // from dividing by zero.
        return PanelPoint{static_cast<int>(std::floor(x * double(view_.width()) / std::max(1, pw))),
                          static_cast<int>(std::floor(y * double(view_.height()) / std::max(1, ph)))};
    };
    // Gives a point counted from the view's box, or nothing; the press below adds the box's corner
    // to get panel coordinates.
    auto at = [&](int x, int y) {
        const PanelPoint o = output(x, y);
        return view_.panel_point(o.x, o.y);
    };
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) asked.close = true;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(sdl_->renderer, &w, &h);
            view_.resize(w, h);
            sdl_->make_texture(view_.width(), view_.height());
        }
        dirty_ = true;
        break;
    case SDL_MOUSEBUTTONDOWN:
        // A screen without a window manager gives the keyboard to the
        // window last clicked.
        SDL_RaiseWindow(sdl_->window);
        SDL_SetWindowInputFocus(sdl_->window);
        // Kept for turn_from(), which the caller uses after this returns to start a drag where the
        // press was.
        pressed_ = output(event.button.x, event.button.y);
        if (event.button.button == SDL_BUTTON_LEFT)
            if (std::optional<PanelPoint> p = at(event.button.x, event.button.y))
                if (shown_.shows(p->x + shown_.box.x, p->y + shown_.box.y))
                    asked.click = PanelPoint{p->x + shown_.box.x, p->y + shown_.box.y};
        break;
    case SDL_MOUSEMOTION:
        if (turning_) {
            const PanelPoint o = output(event.motion.x, event.motion.y);
            asked.turns = turning_->moved(o.x, o.y);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) turning_.reset();
        break;
    case SDL_KEYDOWN:
        switch (screen_key(event.key)) {
        case ScreenKey::fullscreen: {
            asked.said = shown_.name + ": " + toggle_fullscreen(sdl_->window);
            view_.fit();
            break;
        }
        case ScreenKey::screenshot: {
            const std::string file = screenshot_name(shown_.name);
            // Writes the frame as present() last composed it, status lines included.
            asked.said = art::write_png(frame_.image(), file) ? "screenshot " + file : "screenshot: cannot write " + file;
            break;
        }
        case ScreenKey::none: asked.key = event.key; break;
        }
        dirty_ = true;
        break;
    default: break;
    }
    return asked;
}

void ViewWindow::present(Flight& flight, bool night, const std::vector<std::string>& status) {
    const std::vector<FrameBox>& painted = paint_view(painter_, flight, shown_, night);
    if (!painted.empty()) {
        frame_.set_panel(painter_.frame(), painted);
        dirty_ = true;
    }
    if (status != status_) dirty_ = true;
    if (dirty_) {
        status_ = status;
        Overlays o;
        o.status = status;
        frame_.compose(view_, o);
        SDL_UpdateTexture(sdl_->texture, nullptr, frame_.pixels(), frame_.stride());
        dirty_ = false;
    }
    // Drawn on each call, changed or not, since SDL does not promise to keep the back buffer after
    // a present.
    SDL_RenderClear(sdl_->renderer);
    SDL_RenderCopy(sdl_->renderer, sdl_->texture, nullptr, nullptr);
    SDL_RenderPresent(sdl_->renderer);
}

}  // namespace bench
