// How large a picture of the bench comes out, and how large it may be: one
// place for the renderer, which makes the pictures, and for the run, which
// refuses a picture that cannot be made before spending the frames on it.
#pragma once

#include <cmath>

namespace bench {

// The largest side the drawing library makes, and the largest side of a
// frame of an animated WebP.
inline constexpr int largest_picture_side = 32767;
inline constexpr int largest_animation_side = 16383;

// Pixels a side of a picture of `length` background pixels at `scale`.
inline double picture_side(int length, double scale) { return std::round(length * scale); }

}  // namespace bench
