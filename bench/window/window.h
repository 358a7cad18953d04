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

#include "session/options.h"

namespace bench {

// Opens the window and runs it until it is closed (its close button, Q,
// SIGTERM or SIGINT). Returns the exit status; throws std::runtime_error
// when the modules cannot be loaded or no window can be opened.
int run_window(const Options& options);

}  // namespace bench
