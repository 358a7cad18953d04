// The window's views of the panel (bench window --view NAME): the view's
// gauges cut out of the panel picture onto the panel paint, in the view's
// box, and the window's own keys for a screen of a cockpit: fullscreen and
// a screenshot of what the window shows.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>

#include "art/bmp.h"
#include "render/render.h"
#include "session/flight.h"
#include "session/views.h"
#include "window/window_view.h"

namespace bench {

// The view asked for by name, of the flight's panel. Throws UsageError for
// a name the layout has no view of.
PanelView window_view(Flight& flight, const std::string& name);

// The view's picture brought up to date by `painter`: the view's box of the
// panel, its gauges as the panel's picture draws them, the rest the panel
// paint. Returns the rectangles it painted again (render.h).
const std::vector<FrameBox>& paint_view(Painter& painter, Flight& flight, const PanelView& view, bool night);

// The keys a window has of its own, outside the flight's key table: Enter
// (fullscreen on and off) and Print Screen or Insert (a screenshot).
enum class ScreenKey { none, fullscreen, screenshot };
ScreenKey screen_key(const SDL_KeyboardEvent& event);

// Fullscreen on and off (the window manager's to honour), and what it did.
std::string toggle_fullscreen(SDL_Window* window);

// The next free "bench-NAME-N.png" in the working folder, N from 1.
std::string screenshot_name(const std::string& name);

// A knob turned by dragging: a press on a rectangle that steps a value
// (the increase and decrease cursors) and a drag from there make one more
// click on that rectangle for every `knob_drag_step` window pixels the
// pointer travels (the page's web/controls.js steps alike).
inline constexpr double knob_drag_step = 12;
class KnobDrag {
public:
    KnobDrag(PanelPoint at, int window_x, int window_y) : at_(at), x_(window_x), y_(window_y) {}
    // The pointer now at a window point: how many clicks are due.
    int moved(int window_x, int window_y);
    PanelPoint at() const { return at_; }

private:
    PanelPoint at_;  // the panel point pressed, clicked again at each step
    int x_, y_;      // where the travel is counted from
};

// Another window on the same flight, for the second --view and after: it
// shows its view fitted to it and passes its clicks and the flight's keys
// to the main window, which flies for all of them.
class ViewWindow {
public:
    // Opens the window, `zoom` as --scale gives it or, without, the largest
    // up to 1 that shows the whole view. Throws std::runtime_error when no
    // window can be opened.
    ViewWindow(PanelView view, const std::string& title, std::optional<double> zoom);
    ~ViewWindow();
    ViewWindow(const ViewWindow&) = delete;
    ViewWindow& operator=(const ViewWindow&) = delete;

    const PanelView& view() const { return shown_; }
    Uint32 id() const;

    // What an event on this window asks of the main one.
    struct Asked {
        std::optional<PanelPoint> click;              // a left click at this panel point
        std::optional<SDL_KeyboardEvent> key;         // a key for the flight
        std::string said;                             // what the window did itself
        bool close = false;
        int turns = 0;                                // clicks due at turning() of a knob being dragged
    };
    Asked handle(const SDL_Event& event);
    // The click just asked for was on a rectangle that steps a value: it
    // turns on while the pointer drags.
    void turn_from(PanelPoint at) { turning_.emplace(at, pressed_.x, pressed_.y); }
    PanelPoint turning() const { return turning_ ? turning_->at() : PanelPoint{}; }
    // Paints what changed of its view and shows it.
    void present(Flight& flight, bool night, const std::vector<std::string>& status);

private:
    struct Sdl;
    PanelView shown_;
    View view_;
    Painter painter_;
    FrameImage frame_;
    std::unique_ptr<Sdl> sdl_;
    bool dirty_ = true;
    std::vector<std::string> status_;  // as last shown
    PanelPoint pressed_;  // window pixels of the last press
    std::optional<KnobDrag> turning_;
};

}  // namespace bench
