// `bench window`: the panel in a window of its own, to work by hand.
//
// The modules run at the bench's fixed update rate; each update's panel is
// drawn by the renderer that writes --png, and the window shows that
// picture, zoomed, at the display's rate. The mouse is the host's mouse (a
// click goes where --click sends it), the keyboard drives the aircraft
// (flight_keys.h), and a module rebuilt in its folder is reloaded in the
// running window (window_reload.h).
//
// What the window does is also written to standard output, one line each:
// where each gauge lies on the panel, clicks, keys, reloads, problems the
// host noticed, and "window: closed" once every module has been killed
// and unloaded.
#pragma once

#include <string>

#include "frame/gauge_records.h"
#include "session/options.h"

namespace bench {

// What a click on the rectangle does, in words, for the status line and
// the click's line: "sends event 0x10034", "the gauge steps it up".
std::string click_action(const zanth::MouseRect& rect);

// The zoom as the window says it: whole zooms as they are ("2"), others to
// two places ("0.68").
std::string zoom_text(double zoom);
// Where the panel's corner lies in the window, in whole window pixels
// ("12,0": never "-0", never a fraction).
std::string corner_text(double x, double y);

// Opens the window and runs it until it is closed (its close button, Q,
// SIGTERM or SIGINT). Returns the exit status; throws std::runtime_error
// when the modules cannot be loaded or no window can be opened.
int run_window(const Options& options);

}  // namespace bench
