// The layout check on what the kit drew in one bitmap (drawn.h). The
// generator runs it on every bitmap it draws and fails on any fault, so
// that lettering stays whole, separate and readable at every scale:
//   - every text lies wholly inside the bitmap, edge_margin from its edges;
//   - no two texts come closer than text_gap, and no numeral set round a
//     dial closer than numeral_gap to another text (a crowded scale);
//   - no text comes closer than mark_gap to a mark the kit drew, a needle
//     at rest among them, unless it was drawn under a named exemption
//     (record.h);
//   - no round part (dial face, bezel ring) is cut by the bitmap's edge;
//   - every exemption exempts at least one such overlap.
#pragma once

#include <string>
#include <vector>

#include "drawn.h"

namespace art {

struct LayoutRules {
    double edge_margin = 1.0;
    double text_gap = 1.0;
    double numeral_gap = 2.5;
    double mark_gap = 1.0;
};

// One line per fault, naming the text or part and where it lies in the
// bitmap's pixels; empty when the layout is sound.
std::vector<std::string> layout_faults(const Drawn& drawn, int width, int height, const LayoutRules& rules = {});

// The exemptions that exempted something, each once, in the order opened.
std::vector<std::string> exemptions_used(const Drawn& drawn, const LayoutRules& rules = {});

// The distance between two convex polygons; 0 where they touch or overlap.
double distance(const Polygon& a, const Polygon& b);

}  // namespace art
