// Reduction of drawn artwork to one 256-colour palette per bitmap.
#pragma once

#include "bmp.h"

namespace art {

// Palette entry 0 is exact black and belongs to exactly the pixels that are
// exact black (transparent wherever flags make black transparent); no other
// entry is exact black and no other pixel maps to entry 0, however dark.
// With at most 255 colours besides black the result is lossless; beyond that
// the colours are reduced by median cut, refined by a few rounds of
// re-centring, and every pixel takes its nearest entry. Deterministic.
IndexedImage quantize(const Image& image);

}  // namespace art
