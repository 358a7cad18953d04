/*
 * Runs the bench's main window over one flight. run_window() builds a Window, whose loop takes SDL
 * events, advances the flight at a fixed rate, looks for rebuilt modules and shows what changed.
 * handle() first offers an event to the controls and view windows and carries out what they ask,
 * so their clicks work the same flight_. Positions go from SDL's points to window pixels in
 * output_point() and on to panel pixels in panel_point(). For drawing, panel_dirty_ makes the
 * painter start afresh, and frame_dirty_ makes the whole frame be composed and shown.
 */
#include "window/window.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

#include "art/canvas.h"
#include "host/message_text.h"
#include "render/render.h"
#include "window/window_flight.h"
#include "window/window_keys.h"
#include "window/window_reload.h"
#include "window/window_view.h"
#include "window/controls.h"
#include "window/views.h"

namespace bench {

namespace {

using zanth::s32;

// Takes SDL's error text as it stands, so it has to follow the failed call directly, before
// another SDL call replaces that text.
[[noreturn]] void sdl_failed(const std::string& what) { throw std::runtime_error(what + ": " + SDL_GetError()); }

void say(const std::string& line) {
    std::printf("window: %s\n", line.c_str());
    std::fflush(stdout);
}


// SDL for the life of the window: video only, and SDL's own handlers turn
// SIGTERM and SIGINT into a quit event.
struct Sdl {
    Sdl() {
        // Without a display SDL falls back to a driver that draws nowhere;
        // a window nobody can see is taken only when asked for by name.
        const auto set = [](const char* name) {
            // A variable set to nothing counts as not set.
            const char* value = SDL_getenv(name);
            return value != nullptr && *value != '\0';
        };
        const bool asked = set("SDL_VIDEODRIVER");
        if (!asked && !set("DISPLAY") && !set("WAYLAND_DISPLAY"))
            throw std::runtime_error("cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) sdl_failed("cannot open a window");
        // The variables above only say that a display was meant. If SDL still settled on a driver
        // that shows nowhere, this second test catches it, unless SDL_VIDEODRIVER was set.
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool nowhere = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
        if (nowhere && !asked) {
            // A constructor that throws does not run its own class's destructor, so SDL is shut
            // down by hand.
            SDL_Quit();
            throw std::runtime_error("cannot open a window: no display (SDL_VIDEODRIVER=" + std::string(driver) +
                                     " opens one that shows nowhere)");
        }
    }
    ~Sdl() { SDL_Quit(); }
    Sdl(const Sdl&) = delete;
    Sdl& operator=(const Sdl&) = delete;
};

// One deleter for three SDL types: the pointer's type picks the overload. unique_ptr skips it for
// null, so a failed create needs no special end.
struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    void operator()(SDL_Cursor* c) const { SDL_FreeCursor(c); }
};
template <class T>
using Owned = std::unique_ptr<T, WindowDeleter>;

// ---- Cursors: the rectangle's cursor code, as a pointer shape ------------------------

// A round badge with a plus or a minus, drawn with Cairo, for the
// rectangles that step a value up or down.
Owned<SDL_Cursor> badge_cursor(bool plus) {
    constexpr int size = 24;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_arc(cr, size / 2.0, size / 2.0, size / 2.0 - 2, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2.5);
    cairo_move_to(cr, 6.5, 12);
    cairo_line_to(cr, 17.5, 12);
    if (plus) {
        cairo_move_to(cr, 12, 6.5);
        cairo_line_to(cr, 12, 17.5);
    }
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // Wraps Cairo's pixels without copying them, so the Cairo surface has to live until the cursor
    // is made and the wrapper is freed; the lines below keep that order.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(surface), size, size, 32,
                                                            cairo_image_surface_get_stride(surface),
                                                            SDL_PIXELFORMAT_ARGB8888);
    // The hot spot is the badge's middle, 12,12, so the sign sits on the point clicked.
    Owned<SDL_Cursor> cursor(image ? SDL_CreateColorCursor(image, size / 2, size / 2) : nullptr);
    SDL_FreeSurface(image);
    cairo_surface_destroy(surface);
    return cursor;
}

class Cursors {
public:
    Cursors()
        : arrow_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW)),
          hand_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND)),
          increase_(badge_cursor(true)),
          decrease_(badge_cursor(false)) {}

    // Starts from the arrow and changes it for the codes known here; a badge that could not be
    // made leaves the arrow. This runs on each motion of the pointer, so SDL is called only when
    // the shape differs from the last. With no shape to give, the current one stays.
    void show(s32 code) {
        SDL_Cursor* cursor = arrow_.get();
        if (code == zanth::cursor_click) cursor = hand_.get();
        if (code == zanth::cursor_increase && increase_) cursor = increase_.get();
        if (code == zanth::cursor_decrease && decrease_) cursor = decrease_.get();
        if (cursor != nullptr && cursor != shown_) SDL_SetCursor(cursor);
        shown_ = cursor;
    }

private:
    Owned<SDL_Cursor> arrow_, hand_, increase_, decrease_;
    SDL_Cursor* shown_ = nullptr;
};

std::string cursor_word(s32 code) {
    switch (code) {
    case zanth::cursor_click: return "click";
    case zanth::cursor_increase: return "increase";
    case zanth::cursor_decrease: return "decrease";
    default: return "cursor " + std::to_string(code);
    }
}

// A child rectangle on the panel, clipped to its gauge's own area as the
// clicks are.
std::optional<PanelBox> on_panel(const PlacedGauge& g, const zanth::Box& b) {
    // For a gauge of 80 x 60 at 100,50, a rectangle of 20 x 20 at 70,-5 is cut to x 70 to 80 and y
    // 0 to 15, which gives 170,50 and 10 x 15 on the panel. One wholly outside the gauge gives
    // nothing.
    const int x0 = std::max(0, b.x), y0 = std::max(0, b.y);
    const int x1 = std::min(g.width, b.x + b.width), y1 = std::min(g.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return PanelBox{g.x + x0, g.y + y0, x1 - x0, y1 - y0};
}

// ---- The window -------------------------------------------------------------------

class Window {
public:
    // Members are built in the order they are declared: flight_ comes before panel_view_ and
    // view_, which take their sizes from it, and before SDL starts. Both parameters are kept by
    // reference and must outlive the window.
    Window(const Options& options, ModuleFiles& files)
        : options_(options),
          files_(files),
          flight_(from_copies(options, files)),
          panel_view_(options.views.empty() ? view_of(flight_.gauges(), {}, "")
                                       : window_view(flight_, options.views.front())),
          view_(shown_width(), shown_height()),
          night_(options.night) {
        for (const PlacedGauge& g : flight_.gauges())
            say(g.module->name + " at " + std::to_string(g.x) + "," + std::to_string(g.y) + ", " + std::to_string(g.width) +
                " x " + std::to_string(g.height));
        open();
        // The second view and after: a window each on this flight.
        for (std::size_t i = 1; i < options.views.size(); ++i)
            others_.push_back(std::make_unique<ViewWindow>(window_view(flight_, options.views[i]),
                                                           "bench window: " + flight_.title() + ", view " + options.views[i],
                                                           options.zoom));
        if (options.controls) controls_ = std::make_unique<ControlsWindow>();
        report_problems();
    }

    void run();

private:
    void open();
    void handle(const SDL_Event& event);
    void key(const SDL_KeyboardEvent& event);
    void pointer_moved(int x, int y);
    void click(int x, int y);
    void click_panel(PanelPoint at);
    // A rectangle under the point that steps a value (a knob's).
    bool steps_a_value(PanelPoint p);
    void resized();
    // Prints the text and keeps it for the status line until the next message; say() alone only
    // prints.
    void message(const std::string& text) {
        message_ = text;
        say(text);
    }
    void update_due(double elapsed);
    void present();
    void show(const std::vector<WindowBox>& boxes);
    void report_problems();
    Overlays overlays();
    std::vector<std::string> status_left();
    std::vector<std::string> status_right();
    // The box of the panel the window shows: the view's, or the whole panel.
    int shown_width() const { return options_.views.empty() ? flight_.width() : panel_view_.box.width; }
    int shown_height() const { return options_.views.empty() ? flight_.height() : panel_view_.box.height; }
    // The panel point under a window pixel, inside the view's box.
    std::optional<PanelPoint> panel_point(int x, int y) const {
        std::optional<PanelPoint> p = view_.panel_point(x, y);
        // view_ counts from the corner of the box it shows, the flight from the panel's corner.
        // Without --view the box starts at 0,0 and this adds nothing.
        if (p) p->x += panel_view_.box.x, p->y += panel_view_.box.y;
        return p;
    }
    void screen_key(ScreenKey key);
    // Window coordinates from SDL's, which count in screen points.
    PanelPoint output_point(int x, int y) const;

    const Options& options_;
    ModuleFiles& files_;
    Flight flight_;
    PanelView panel_view_;  // with --view; otherwise empty, and the whole panel shows
    std::vector<std::unique_ptr<ViewWindow>> others_;  // the second --view and after
    std::unique_ptr<ControlsWindow> controls_;        // --controls
    View view_;
    Painter painter_;
    FrameImage frame_;
    Overlays shown_;  // what the frame's overlays show
    Sdl sdl_;
    Owned<SDL_Window> window_;
    SDL_Surface* surface_ = nullptr;  // the window's, which SDL keeps
    std::unique_ptr<Cursors> cursors_;
    bool night_ = false;
    bool rectangles_ = false;
    bool help_ = false;
    bool quit_ = false;
    bool panel_dirty_ = true;  // the whole panel is painted again
    bool frame_dirty_ = true;  // the whole frame is composed and shown again
    // Empty until the first motion and after the pointer leaves the window; zooming, the status
    // line and the marked rectangle go by it.
    std::optional<PanelPoint> pointer_;  // in window pixels
    std::optional<PanelPoint> dragging_;
    std::optional<KnobDrag> turning_;  // a knob's rectangle being turned by dragging
    std::string message_;
    // How many of the host's problems have been told; report_problems() reads on from here.
    std::size_t problems_seen_ = 0;
};

void Window::open() {
    SDL_Rect usable{0, 0, 1280, 800};
    SDL_GetDisplayUsableBounds(0, &usable);

    // The zoom asked for, or the largest up to 1 that shows the whole panel.
    double zoom = options_.zoom.value_or(0.0);
    if (!options_.zoom) {
        const double fits = fitted_zoom(shown_width(), shown_height(), usable.w, usable.h - status_height);
        // A small panel opens at 1 and is not enlarged. One 1600 pixels wide on a screen 1280 wide
        // opens at 0.8, if its height needs no less. An empty one fits at 0 and is raised to
        // zoom_least.
        zoom = std::clamp(std::min(1.0, fits), zoom_least, 1.0);
    }
    const PanelPoint wanted = View::window_size(shown_width(), shown_height(), zoom);
    // A screen that reports less than 320 by 240 counts as that much, so it cannot squeeze the
    // window to nothing.
    const int w = std::min(wanted.x, std::max(320, usable.w)), h = std::min(wanted.y, std::max(240, usable.h));

    const std::string title =
        "bench window: " + flight_.title() + (options_.views.empty() ? "" : ", view " + options_.views.front());
    window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window_) sdl_failed("cannot open a window");
    // The window's surface as the display's own (shared memory on X), not
    // a texture of a renderer: what changed goes to the display as it is.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    cursors_ = std::make_unique<Cursors>();
    // Gets the surface for the first time: after the hint, which has to be set before SDL makes
    // it, and before the zoom and the line printed below, which use the size it gives the view.
    resized();
    if (options_.zoom) view_.zoom_to(*options_.zoom);
    say("panel " + std::to_string(flight_.width()) + " x " + std::to_string(flight_.height()) + ", zoom " +
        zoom_text(view_.zoom()) + ", window " + std::to_string(view_.width()) + " x " + std::to_string(view_.height()) +
        ", panel corner at " + corner_text(view_.origin_x(), view_.origin_y()));
}

// The window's own surface, drawn into and shown rectangle by rectangle:
// only what changed goes to the display.
void Window::resized() {
    // SDL replaces this surface when the window changes size, so the pointer held before is not to
    // be used again.
    surface_ = SDL_GetWindowSurface(window_.get());
    if (surface_ == nullptr) sdl_failed("cannot draw in the window");
    view_.resize(surface_->w, surface_->h);
    frame_dirty_ = true;
}

PanelPoint Window::output_point(int x, int y) const {
    int points_w = 1, points_h = 1;
    SDL_GetWindowSize(window_.get(), &points_w, &points_h);
    // With one pixel to a point this leaves x and y as they are; on a denser screen it scales them
    // up to the surface's pixels.
    return {static_cast<int>(std::floor(x * double(view_.width()) / std::max(1, points_w))),
            static_cast<int>(std::floor(y * double(view_.height()) / std::max(1, points_h)))};
}

// Between updates the window sleeps until the next is due, or an event
// comes; while paused, until it looks for rebuilt modules again.
void Window::run() {
    const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    const double dt = 1.0 / update_rate, look_every = 0.25;
    Uint64 last = SDL_GetPerformanceCounter();
    // Both in seconds: flight time not yet turned into updates, and time since the last look for
    // rebuilt modules.
    double behind = 0.0, since_look = 0.0;
    say("ready");
    while (!quit_) {
        SDL_Event event;
        while (!quit_ && SDL_PollEvent(&event)) handle(event);
        if (quit_) break;
        const Uint64 now = SDL_GetPerformanceCounter();
        const double elapsed = (now - last) / ticks;
        last = now;
        behind += elapsed;
        update_due(behind);
        // update_due() has run or dropped the whole steps, so only the part of a step is carried
        // on: if a step were 50 ms, 130 ms would run two updates and keep 30 ms. Losing that rest
        // would make the flight run slow.
        behind = std::fmod(behind, dt);
        // Rebuilt modules are looked for four times a second.
        since_look += elapsed;
        if (since_look >= look_every) {
            since_look = 0.0;
            for (const std::string& line : reload_rebuilt(flight_, files_)) {
                message(line);
                panel_dirty_ = true;
            }
        }
        report_problems();
        present();
        const double spent = (SDL_GetPerformanceCounter() - now) / ticks;
        // Sleeps until the next update or the next look for rebuilt modules, whichever is sooner.
        // Both sums held at `now`, so the time this round has used since is taken off; with
        // nothing left there is no sleep.
        const double wait = std::min(flight_.paused() ? look_every : dt - behind, look_every - since_look) - spent;
        // Rounded up to whole milliseconds, as rounding down would wake too early and spin through
        // rounds with no update due. An event that ends the wait has already left SDL's queue, so
        // it is handled here or lost.
        if (wait > 0 && SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(wait * 1000)))) handle(event);
    }
}

// The updates due at the fixed rate; a window that fell behind by more
// than a few drops them rather than racing to catch up.
void Window::update_due(double behind) {
    const double dt = 1.0 / update_rate;
    int due = static_cast<int>(behind / dt);
    // Four and a half steps behind runs four updates; five and a half runs one, and the other four
    // are gone for good.
    if (due > 4) due = 1;
    for (int i = 0; i < due; ++i) {
        if (flight_.paused()) break;
        // Read before the update, so the end is told once, by the update that reaches it.
        const bool playing = flight_.playing();
        flight_.update();
        if (playing && !flight_.playing()) message("scenario ended");
    }
    // Whenever the scenario gives a value it wins: night or day switched by key lasts only until
    // the next call.
    if (auto night = flight_.scenario_night(); night && *night != night_) night_ = *night;
}

void Window::report_problems() {
    const std::vector<std::string>& problems = flight_.host().problems();
    for (; problems_seen_ < problems.size(); ++problems_seen_) message("problem: " + problems[problems_seen_]);
    // Printed only: message() would push the last problem or click off the status line.
    for (const LeftAlone& event : flight_.newly_left_alone()) {
        std::string from;
        for (const std::string& m : event.modules) from += (from.empty() ? "" : ", ") + m;
        say("left alone by the aircraft: event " + hex_text(event.id) + " value " + std::to_string(event.value) + " from " + from);
    }
    // The logs the command line prints are not kept for a window that runs
    // for hours.
    flight_.host().clear_key_events();
    for (Module* m : flight_.host().modules()) m->calls.clear();
}

// Paints again what changed on the panel, composes the window's
// rectangles that show it and the status line if its text changed, and
// shows those; the whole frame after a resize, a zoom or a pan, a new
// overlay or an expose. Nothing at all when nothing changed.
void Window::present() {
    if (panel_dirty_) {
        painter_.forget();
        panel_dirty_ = false;
    }
    std::vector<WindowBox> boxes;
    const std::vector<FrameBox>& painted = options_.views.empty() ? paint_flight(painter_, flight_, night_)
                                                                  : paint_view(painter_, flight_, panel_view_, night_);
    // Done ahead of the early return below, since these windows may have something to show when
    // this one has not.
    for (auto& other : others_) other->present(flight_, night_, {"view " + other->view().name, message_});
    if (controls_) controls_->present();
    if (!painted.empty()) {
        frame_.set_panel(painter_.frame(), painted);
        for (const FrameBox& box : painted) boxes.push_back(window_box(view_, box));
    }
    Overlays now = overlays();
    // These overlays lie over the panel anywhere, so a change in one takes the whole frame. New
    // status text needs only the box at the status line, added below.
    const bool whole = frame_dirty_ || now.rectangles != shown_.rectangles || now.under_pointer != shown_.under_pointer ||
                       now.help != shown_.help;
    if (!whole && (now.status != shown_.status || now.status_right != shown_.status_right))
        boxes.push_back(status_box(view_));
    // A painted part that lies outside the window comes out with no width or height; if nothing
    // else is left, nothing is composed.
    std::erase_if(boxes, [](const WindowBox& b) { return b.width <= 0 || b.height <= 0; });
    if (!whole && boxes.empty()) return;
    frame_.compose(view_, now, whole ? nullptr : &boxes);
    shown_ = std::move(now);
    // Cleared before show(), which sets it again through resized() when the surface has changed.
    // In the other order that request for a whole frame would be lost.
    frame_dirty_ = false;
    if (whole) boxes = {{0, 0, view_.width(), view_.height()}};
    show(boxes);
}

void Window::show(const std::vector<WindowBox>& boxes) {
    // The pointers are compared first: after a resize the old surface may be gone, and the test
    // stops before reading its size. Both sizes have to match the view, because the frame was
    // composed for it.
    if (surface_ != SDL_GetWindowSurface(window_.get()) || surface_->w != view_.width() || surface_->h != view_.height()) {
        // Resized since: the whole frame at the new size, next time round.
        resized();
        return;
    }
    // The frame's words are xRGB as the surface's usually are: the blit
    // is then a copy, row by row.
    Owned<SDL_Surface> frame(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(frame_.pixels()), frame_.width(),
                                                                frame_.height(), 32, frame_.stride(), SDL_PIXELFORMAT_RGB888));
    if (!frame) sdl_failed("cannot show the window's picture");
    SDL_SetSurfaceBlendMode(frame.get(), SDL_BLENDMODE_NONE);
    std::vector<SDL_Rect> rects;
    for (const WindowBox& box : boxes) {
        SDL_Rect rect{box.x, box.y, box.width, box.height};
        // SDL writes the clipped rectangle back into the destination it is given, so the blit gets
        // a copy.
        SDL_Rect to = rect;
        if (SDL_BlitSurface(frame.get(), &rect, surface_, &to) != 0) sdl_failed("cannot show the window's picture");
        rects.push_back(rect);
    }
    if (SDL_UpdateWindowSurfaceRects(window_.get(), rects.data(), static_cast<int>(rects.size())) != 0)
        sdl_failed("cannot show the window's picture");
}

void Window::handle(const SDL_Event& event) {
    // An event of another view's window: its clicks and keys act here.
    const Uint32 id = event.type == SDL_WINDOWEVENT ? event.window.windowID
                      : event.type == SDL_KEYDOWN ? event.key.windowID
                      : event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ? event.button.windowID
                      : event.type == SDL_MOUSEMOTION ? event.motion.windowID
                                                      : 0;
    // An event of a kind not listed above has id 0, which matches none of the extra windows and
    // goes on to the switch below.
    if (controls_ && id != 0 && id == controls_->id()) {
        bool close = false;
        if (const std::string said = controls_->handle(event, flight_, close); !said.empty()) {
            message(said);
            panel_dirty_ = true;
        }
        if (close) quit_ = true;
        if (event.type == SDL_KEYDOWN) key(event.key);  // the flight's keys work there too
        return;
    }
    for (auto& other : others_)
        if (id != 0 && id == other->id()) {
            const ViewWindow::Asked asked = other->handle(event);
            if (asked.close) quit_ = true;
            if (asked.click) {
                click_panel(*asked.click);
                // The press has made its own click by now; this only arms the drag, whose later
                // motions come back as `turns` and click the same point again.
                if (steps_a_value(*asked.click)) other->turn_from(*asked.click);
            }
            for (int n = asked.turns; n > 0; --n) click_panel(other->turning());
            if (asked.key) key(*asked.key);
            if (!asked.said.empty()) message(asked.said);
            return;
        }
    switch (event.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) frame_dirty_ = true;
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) pointer_.reset();
        break;
    case SDL_KEYDOWN: key(event.key); break;
    case SDL_MOUSEMOTION: {
        const PanelPoint at = output_point(event.motion.x, event.motion.y);
        if (dragging_) {
            view_.pan(at.x - dragging_->x, at.y - dragging_->y);
            dragging_ = at;
        }
        // A fast drag can owe several clicks in one motion. They fall on the point first pressed,
        // wherever the pointer is by now.
        if (turning_)
            for (int n = turning_->moved(at.x, at.y); n > 0; --n) click_panel(turning_->at());
        pointer_moved(at.x, at.y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN: {
        if (!others_.empty()) SDL_SetWindowInputFocus(window_.get());  // the keyboard to the window last clicked
        const PanelPoint at = output_point(event.button.x, event.button.y);
        if (event.button.button == SDL_BUTTON_LEFT) click(at.x, at.y);
        if (event.button.button == SDL_BUTTON_RIGHT || event.button.button == SDL_BUTTON_MIDDLE) dragging_ = at;
        break;
    }
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT) dragging_.reset();
        if (event.button.button == SDL_BUTTON_LEFT) turning_.reset();
        break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.y > 0) view_.zoom_in(pointer_);
        if (event.wheel.y < 0) view_.zoom_out(pointer_);
        frame_dirty_ = true;
        break;
    default: break;
    }
}

void Window::pointer_moved(int x, int y) {
    pointer_ = PanelPoint{x, y};
    // Stays so unless the point is on the panel, on a gauge and in one of its rectangles. The last
    // test wants the point counted from the gauge's corner, hence the subtraction.
    s32 cursor = zanth::cursor_none;
    if (std::optional<PanelPoint> p = panel_point(x, y))
        if (const PlacedGauge* g = flight_.at(p->x, p->y))
            if (const MouseRect* r = flight_.host().mouse_rect_at(*g->module, p->x - g->x, p->y - g->y)) cursor = r->cursor;
    cursors_->show(cursor);
}

void Window::click(int x, int y) {
    // Only on a gauge of the view shown.
    std::optional<PanelPoint> p = panel_point(x, y);
    if (!p || !(options_.views.empty() || panel_view_.shows(p->x, p->y))) return;
    click_panel(*p);
    // A rectangle that steps a value turns on while the pointer drags.
    if (steps_a_value(*p)) turning_.emplace(*p, x, y);
}

bool Window::steps_a_value(PanelPoint p) {
    if (const PlacedGauge* g = flight_.at(p.x, p.y))
        if (const MouseRect* r = flight_.host().mouse_rect_at(*g->module, p.x - g->x, p.y - g->y))
            return r->cursor == zanth::cursor_increase || r->cursor == zanth::cursor_decrease;
    return false;
}

void Window::click_panel(PanelPoint at) {
    const std::optional<PanelPoint> p = at;
    const PlacedGauge* g = flight_.at(p->x, p->y);
    if (g == nullptr) return;
    const std::string where = g->module->name + " " + std::to_string(p->x - g->x) + "," + std::to_string(p->y - g->y);
    // Taken without a test, since the return above has ruled out a point with no gauge.
    const ClickResult result = *flight_.click(p->x, p->y);
    // A negative record means the click hit no rectangle. The others count from 0 and are told
    // from 1, so record 0 reads "rectangle 1".
    if (result.record < 0)
        message("click " + where + ": no rectangle");
    else
        message("click " + where + ": rectangle " + std::to_string(result.record + 1) + ", " +
                click_action(flight_.host().mouse(*g->module)->list[result.record]));
}

void Window::key(const SDL_KeyboardEvent& event) {
    // The window's own keys come before the flight's table. The bench:: is needed because the
    // member of the same name hides the free function.
    if (const ScreenKey own = bench::screen_key(event); own != ScreenKey::none) return screen_key(own);
    const KeyRow* row = key_row(event.keysym.sym, event.keysym.mod);
    if (row == nullptr) return;
    // Only these actions follow a held key; a toggle such as help or night would flip with each
    // repeat.
    const bool repeats = row->action == KeyAction::flight_value || row->action == KeyAction::throttles ||
                         row->action == KeyAction::zoom_in || row->action == KeyAction::zoom_out;
    if (event.repeat && !repeats) return;
    // Set before the switch because most branches return from inside it.
    frame_dirty_ = true;
    switch (row->action) {
    case KeyAction::quit: quit_ = true; return;
    case KeyAction::help: help_ = !help_; return;
    case KeyAction::rectangles: rectangles_ = !rectangles_; return;
    case KeyAction::zoom_in: view_.zoom_in(pointer_); return;
    case KeyAction::zoom_out: view_.zoom_out(pointer_); return;
    case KeyAction::zoom_fit: view_.fit(); return;
    case KeyAction::zoom_whole: view_.zoom_to(row->amount, pointer_); return;
    case KeyAction::night:
        night_ = !night_;
        panel_dirty_ = true;
        message(night_ ? "night" : "day");
        return;
    default: break;
    }
    message(apply_key(flight_, *row));
}

void Window::screen_key(ScreenKey key) {
    if (key == ScreenKey::fullscreen) {
        message(toggle_fullscreen(window_.get()));
        view_.fit();
        return;
    }
    // What the window shows, as it shows it, overlays and status line too.
    frame_.compose(view_, overlays());
    const std::string file = screenshot_name(options_.views.empty() ? "panel" : options_.views.front());
    message(art::write_png(frame_.image(), file) ? "screenshot " + file : "screenshot: cannot write " + file);
}

Overlays Window::overlays() {
    Overlays o;
    const Host& host = flight_.host();
    if (rectangles_) {
        for (const PlacedGauge& g : flight_.gauges()) {
            const MouseRegistration* mouse = host.mouse(*g.module);
            if (mouse == nullptr) continue;
            // The list carries no length: the walk ends at its end_of_list record. Only child
            // rectangles are drawn, moved from panel coordinates to those of the box shown.
            for (const MouseRect* r = mouse->list; r->kind != zanth::MouseKind::end_of_list; ++r)
                if (r->kind == zanth::MouseKind::child)
                    if (std::optional<PanelBox> box = on_panel(g, r->box))
                        o.rectangles.push_back({box->x - panel_view_.box.x, box->y - panel_view_.box.y, box->width, box->height});
        }
        if (pointer_)
            if (std::optional<PanelPoint> p = panel_point(pointer_->x, pointer_->y))
                if (const PlacedGauge* g = flight_.at(p->x, p->y))
                    if (const MouseRect* r = host.mouse_rect_at(*g->module, p->x - g->x, p->y - g->y))
                        if (std::optional<PanelBox> box = on_panel(*g, r->box))
                            o.under_pointer = PanelBox{box->x - panel_view_.box.x, box->y - panel_view_.box.y, box->width, box->height};
    }
    o.status = status_left();
    o.status_right = status_right();
    if (help_) o.help = key_help();
    return o;
}

// Line 1: the gauge under the pointer, its help id and the rectangle there;
// line 2: the run and the aircraft.
std::vector<std::string> Window::status_left() {
    std::string pointer;
    if (pointer_)
        if (std::optional<PanelPoint> p = panel_point(pointer_->x, pointer_->y)) {
            pointer = "panel " + std::to_string(p->x) + "," + std::to_string(p->y);
            if (const PlacedGauge* g = flight_.at(p->x, p->y)) {
                const int gx = p->x - g->x, gy = p->y - g->y;
                // Replaces the panel position by one counted from the gauge: 410,230 on a gauge
                // placed at 400,200 reads 10,30.
                pointer = g->module->name + " " + std::to_string(gx) + "," + std::to_string(gy);
                if (const u32 help = flight_.host().help_id(*g->module)) pointer += "   help " + hex_text(help);
                if (const MouseRect* r = flight_.host().mouse_rect_at(*g->module, gx, gy))
                    pointer += "   " + cursor_word(r->cursor) + ": " + click_action(*r);
            }
        }

    std::string run = formatted("%.1f s", flight_.seconds()) + (flight_.paused() ? "  PAUSED" : "");
    if (flight_.playing())
        run += "  scenario " + formatted("%.1f", flight_.scenario_seconds()) + " of " + formatted("%.0f s", flight_.scenario_end());
    {
        const Aircraft* c = &flight_.aircraft();
        // A value the aircraft does not have is left out of the line. `scale` turns a fraction
        // into a percentage: 0.85 times 100 reads "+85 %".
        auto shown = [&](const char* name, const char* label, const char* format, double scale = 1) {
            if (std::optional<double> v = c->value(name)) run += std::string("   ") + label + " " + formatted(format, *v * scale);
        };
        shown("airspeed", "IAS", "%.0f kt");
        shown("altitude", "ALT", "%.0f ft");
        shown("vertical_speed", "V/S", "%+.0f ft/min");
        shown("heading", "HDG", "%03.0f");
        shown("throttle1", "THR", "%+.0f %%", 100);
        shown("flaps", "FLAPS", "%g");
        if (std::optional<double> e = c->value("engine1")) run += *e > 0.5 ? "   engines running" : "   engines off";
    }
    run += flight_.aircraft().gear_lever_down() ? "   gear lever down" : "   gear lever up";
    return {pointer, run};
}

std::vector<std::string> Window::status_right() {
    std::string state = night_ ? "night" : "day";
    state += "   zoom " + zoom_text(view_.zoom()) + (view_.fitting() ? " (fit)" : "");
    if (!flight_.failures().empty()) {
        state += "   failures";
        for (u32 key : flight_.failures()) state += " " + std::to_string(key);
    }
    state += "   H: keys";
    // The message has the upper line to itself, so a long one does not push the state aside.
    return {message_, state};
}

}  // namespace

std::string click_action(const zanth::MouseRect& rect) {
    // Without a function the rectangle names its event. With one, what the function does cannot be
    // read from here, so the wording goes by the cursor.
    if (rect.function == nullptr) return "sends event " + hex_text(rect.event_id);
    switch (rect.cursor) {
    case zanth::cursor_increase: return "the gauge steps it up";
    case zanth::cursor_decrease: return "the gauge steps it down";
    default: return "the gauge works the control";
    }
}

std::string zoom_text(double zoom) {
    // Whole zooms are printed without decimals; others get two, less the zeros at the end: 0.5
    // gives "0.5" and 0.75 stays "0.75".
    if (zoom == std::floor(zoom)) return formatted("%.0f", zoom);
    std::string text = formatted("%.2f", zoom);
    while (text.back() == '0') text.pop_back();
    return text;
}

std::string corner_text(double x, double y) {
    // + 0 turns a rounded -0 into 0.
    return formatted("%.0f", std::round(x) + 0.0) + "," + formatted("%.0f", std::round(y) + 0.0);
}

int run_window(const Options& options) {
    ModuleFiles files;
    {
        // The window refers to `files`, which is why that stands outside the block. The block's
        // end closes the window and SDL before the last line is printed.
        Window window(options, files);
        window.run();
    }
    say("closed");
    return 0;
}

}  // namespace bench
