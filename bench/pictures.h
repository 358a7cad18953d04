// The pictures a run asks for: --png (one module, day or night) and --sheet
// (every module, day and night, on one sheet).
#pragma once

#include <string>
#include <vector>

#include "run.h"

namespace bench {

// Draws and writes them after the run. Returns the problems the drawing met
// (bitmaps a gauge names and does not carry); throws std::runtime_error when
// a file cannot be written. The sheet's night half sets "Light" to 1 and
// runs one more frame.
std::vector<std::string> draw_pictures(Session& session);

}  // namespace bench
