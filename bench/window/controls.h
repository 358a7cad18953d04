// bench window --controls: a window of on-screen levers beside the panel,
// for a touch screen: the throttles together and one by one, the gear
// lever and the flap lever, each a button that does what its key does
// (flight_keys.h) or sets the lever (controls.h). Taps are clicks.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "session/flight.h"

namespace bench {

class ControlsWindow {
public:
    // Throws std::runtime_error when no window can be opened.
    ControlsWindow();
    ~ControlsWindow();
    ControlsWindow(const ControlsWindow&) = delete;
    ControlsWindow& operator=(const ControlsWindow&) = delete;

    Uint32 id() const;
    // A press on one of its buttons: what it did to the flight, or "" for
    // a press between buttons or another event. `close` when it is closed.
    std::string handle(const SDL_Event& event, Flight& flight, bool& close);
    void present();

private:
    struct Sdl;
    std::unique_ptr<Sdl> sdl_;
};

}  // namespace bench
