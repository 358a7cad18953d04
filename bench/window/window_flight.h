// The window's picture of what it flies: the panel as the renderer that
// draws --png draws it (flight.h runs and places the gauges; this only
// draws them).
#pragma once

#include "art/bmp.h"
#include "session/flight.h"

namespace bench {

// The panel picture: with --panel, the whole panel's; otherwise each
// gauge's picture at its place on the panel paint.
art::Image picture(Flight& flight, bool night);

}  // namespace bench
