// The window's views of the panel (bench window --view NAME): the view's
// gauges cut out of the panel picture onto the panel paint, in the view's
// box, and the window's own keys for a screen of a cockpit: fullscreen and
// a screenshot of what the window shows.
#pragma once

#include <SDL_events.h>

#include <optional>
#include <string>

#include "art/bmp.h"
#include "session/flight.h"
#include "session/views.h"

namespace bench {

// The view asked for by name, of the flight's panel. Throws UsageError for
// a name the layout has no view of.
PanelView window_view(Flight& flight, const std::string& name);

// The view's box of the panel picture: its gauges as drawn, the rest of the
// box the panel paint as seen.
art::Image view_picture(const art::Image& panel, const PanelView& view, art::Rgb paint);

// The keys a window has of its own, outside the flight's key table: Enter
// (fullscreen on and off) and Print Screen or Insert (a screenshot).
enum class ScreenKey { none, fullscreen, screenshot };
ScreenKey screen_key(const SDL_KeyboardEvent& event);

// The next free "bench-NAME-N.png" in the working folder, N from 1.
std::string screenshot_name(const std::string& name);

}  // namespace bench
