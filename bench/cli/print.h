// What the command line prints after a run: each click, every element of
// every module as the last frame left it, the key events sent (the
// printout), and the problems the host noticed.
#pragma once

#include <string>

#include "session/run.h"

namespace bench {

// One line per click, element and key event. An element line holds
// its number in drawing order (1 = root), type, bitmap, position, whether it
// is hidden, and its value (needle, icon), axes (moving image, sprite) or
// text (string); a needle's also its drawn angle, degrees clockwise from
// straight up, from 0 up to 360.
std::string frame_report(Session& session);
// One line per problem the host noticed: printed whatever else is.
std::string problems_report(Session& session);

}  // namespace bench
