// The fringe check on a finished bitmap: no pixel beside the see-through
// black may be darker than the artwork's own edge there, which is what an
// edge blended towards the black rather than towards what lies behind it
// looks like (a dotted dark rim on whatever panel shows through). The
// generator runs it on every bitmap it draws.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

namespace art {

struct FringeRules {
    // How much darker than the artwork's edge a pixel may be, in levels of
    // luminance (0 to 255): what rounding, quantizing and the artwork's own
    // shading leave. An edge blended half-way towards the black is darker
    // by half its own luminance; on dark artwork, a pixel at less than half
    // the edge's luminance and darker by half the tolerance is a fringe too.
    int tolerance = 40;
    // How many places a fault names before it only counts the rest.
    int places_named = 4;
};

// A pixel is beside the see-through black when one of its four neighbours
// is exact black. The artwork's own edge there is the pixel inward of it
// (across from that neighbour), or, where that is black too, its brightest
// non-black neighbour. A fringe is a pixel of the edge's colour darkened by
// more than the tolerance, unless its own colour goes on inward or round the
// edge on both sides (paint, not a blend, whose coverage would change from
// pixel to pixel round a curve), or what the backdrop has behind it is as
// dark (an edge blended over a dark face). One line for the bitmap when there is
// any, naming where; empty when there is none.
//
// Where the artwork alone is known at a partly covered pixel (`partly`, as
// Canvas::partly_covered gives it; exact black where it is not known), that
// colour is the edge: the pixel may be as dark as the darker of it and what
// lies behind, and no darker.
std::vector<std::string> fringe_faults(const Image& image, const Backdrop& backdrop = {},
                                       const FringeRules& rules = {}, const Image* partly = nullptr);

}  // namespace art
