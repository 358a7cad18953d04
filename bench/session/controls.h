// The on-screen controls of the page and the served screens: the levers a
// pilot moves by touch, each set to a value rather than stepped by a key.
//
//   throttles   all three throttles, -1 (full reverse) .. 1 (full)
//   throttle1   one engine's throttle, likewise (throttle2, throttle3)
//   flaps       the flap lever: the detent nearest the value (flap_detents)
//   gear        the gear lever: 0 up, 1 down, moved by its own events as
//               the gear panel's lever moves it
#pragma once

#include <string>
#include <string_view>

#include "session/flight.h"

namespace bench {

// Sets the control and says what it did, as a key's row says it. Throws
// UsageError for a name that is no control or a value outside its range.
std::string set_control(Flight& flight, std::string_view name, double value);

}  // namespace bench
