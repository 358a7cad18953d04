// Reduction of drawn artwork to one 256-colour palette per bitmap.
#pragma once

#include <cstdint>
#include <vector>

#include "bmp.h"
#include "geometry.h"

namespace art {

// Palette entry 0 is exact black and belongs to exactly the pixels that are
// exact black (transparent wherever flags make black transparent); no other
// entry is exact black and no other pixel maps to entry 0, however dark.
// With at most 255 colours besides black the result is lossless; beyond that
// the colours are reduced by median cut, refined by a few rounds of
// re-centring, and every pixel takes its nearest entry. Deterministic.
//
// `lettering` are the boxes round the image's texts: their pixels (the
// letters, their anti-aliased edges, the ground round them) weigh
// lettering_weight times as much as others in choosing the palette, so
// that small letters keep their edges' ramp from letter to ground instead
// of giving way to the large areas of the rest of the image.
inline constexpr std::uint32_t lettering_weight = 16;
IndexedImage quantize(const Image& image, const std::vector<Rect>& lettering = {});

}  // namespace art
