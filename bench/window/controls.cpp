/*
 * Shows a window of fixed size with a grid of buttons that work the flight. A constant table gives
 * each button its cell and either a key or a control with a value. The constructor draws the table
 * once with Cairo into a texture, and present() only copies that texture. handle() finds the
 * button under a left press by the same grid sums as the drawing, then changes the flight through
 * set_control() or apply_key().
 */
#include "window/controls.h"

#include <cairo.h>

#include <cmath>
#include <iterator>
#include <stdexcept>

#include "session/controls.h"
#include "session/flight_keys.h"
#include "window/sdl_window.h"

namespace bench {

namespace {

// One button: a key of the flight's keyboard, or a lever set to a value.
struct Button {
    const char* label;
    int row, column;
    // Each row of the table sets either this or `control`, not both: handle() tests `control`
    // first and otherwise hands this to key_row().
    const char* key = nullptr;  // the key's name, pressed with `shift`
    bool shift = false;
    const char* control = nullptr;  // or the control set to `value`
    double value = 0;
};

// clang-format off
constexpr Button buttons[] = {
    {.label = "1 2 3 +", .row = 0, .column = 0, .key = "t"},
    {.label = "1 2 3 -", .row = 1, .column = 0, .key = "t", .shift = true},
    {.label = "1 +",     .row = 0, .column = 1, .key = "j"},
    {.label = "1 -",     .row = 1, .column = 1, .key = "j", .shift = true},
    {.label = "2 +",     .row = 0, .column = 2, .key = "k"},
    {.label = "2 -",     .row = 1, .column = 2, .key = "k", .shift = true},
    {.label = "3 +",     .row = 0, .column = 3, .key = "l"},
    {.label = "3 -",     .row = 1, .column = 3, .key = "l", .shift = true},
    {.label = "gear up", .row = 0, .column = 4, .control = "gear", .value = 0},
    {.label = "gear dn", .row = 1, .column = 4, .control = "gear", .value = 1},
    {.label = "flaps +", .row = 0, .column = 5, .key = "f"},
    {.label = "flaps -", .row = 1, .column = 5, .key = "f", .shift = true},
};
// clang-format on

constexpr int button_width = 96, button_height = 64, gap = 8;
// These have to cover the cells used in the table, since the window's size follows from them: 8 +
// 6 * 104 = 632 by 8 + 2 * 72 = 152 pixels.
constexpr int columns = 6, rows = 2;
constexpr int window_width = gap + columns * (button_width + gap), window_height = gap + rows * (button_height + gap);

// The gaps belong to no button: column 0 covers x 8 to 103 and column 1 starts at 112, so a press
// at x 105 gives null.
const Button* button_at(int x, int y) {
    for (const Button& b : buttons) {
        const int bx = gap + b.column * (button_width + gap), by = gap + b.row * (button_height + gap);
        if (x >= bx && x < bx + button_width && y >= by && y < by + button_height) return &b;
    }
    return nullptr;
}

}  // namespace

struct ControlsWindow::Sdl : SdlWindow {};

ControlsWindow::ControlsWindow() : sdl_(std::make_unique<Sdl>()) {
    sdl_->window = SDL_CreateWindow("bench window: controls", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, window_width,
                                    window_height, 0);
    // A throw from here on still destroys sdl_, a finished member, and with it the window if there
    // is one.
    if (sdl_->window == nullptr) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    sdl_->renderer = SDL_CreateRenderer(sdl_->window, -1, 0);
    if (sdl_->renderer == nullptr) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
    // The buttons, drawn once.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, window_width, window_height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.13, 0.14, 0.15);
    cairo_paint(cr);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 17);
    for (const Button& b : buttons) {
        const double x = gap + b.column * (button_width + gap), y = gap + b.row * (button_height + gap);
        cairo_rectangle(cr, x, y, button_width, button_height);
        cairo_set_source_rgb(cr, 0.19, 0.2, 0.21);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.4, 0.42, 0.44);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_text_extents_t e;
        cairo_text_extents(cr, b.label, &e);
        cairo_set_source_rgb(cr, 0.89, 0.89, 0.9);
        // Centres the ink of the label: the bearings are the offset from the pen to the ink's top
        // left corner, so they are taken off the start.
        cairo_move_to(cr, x + (button_width - e.width) / 2 - e.x_bearing, y + (button_height - e.height) / 2 - e.y_bearing);
        cairo_show_text(cr, b.label);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    sdl_->texture = SDL_CreateTexture(sdl_->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, window_width, window_height);
    if (sdl_->texture)
        SDL_UpdateTexture(sdl_->texture, nullptr, cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface));
    // Freed ahead of the test below, so that the throw does not leak it; SDL_UpdateTexture has
    // copied the pixels by now.
    cairo_surface_destroy(surface);
    if (sdl_->texture == nullptr) throw std::runtime_error(std::string("cannot make the window's picture: ") + SDL_GetError());
}

// Defined here because unique_ptr can only delete Sdl where the type is complete.
ControlsWindow::~ControlsWindow() = default;

Uint32 ControlsWindow::id() const { return SDL_GetWindowID(sdl_->window); }

std::string ControlsWindow::handle(const SDL_Event& event, Flight& flight, bool& close) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) close = true;
    if (event.type != SDL_MOUSEBUTTONDOWN || event.button.button != SDL_BUTTON_LEFT) return {};
    SDL_SetWindowInputFocus(sdl_->window);
    // The window is opened without the high-DPI flag, so a press is taken in the grid's own units.
    const Button* b = button_at(event.button.x, event.button.y);
    if (b == nullptr) return {};
    if (b->control != nullptr) return set_control(flight, b->control, b->value);
    const KeyRow* row = key_row(b->key, b->shift);
    return row != nullptr ? apply_key(flight, *row) : std::string();
}

void ControlsWindow::present() {
    SDL_RenderClear(sdl_->renderer);
    SDL_RenderCopy(sdl_->renderer, sdl_->texture, nullptr, nullptr);
    SDL_RenderPresent(sdl_->renderer);
}

}  // namespace bench
