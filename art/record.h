// Keeping the record of what the kit draws (drawn.h). The kit's text, mark
// and face functions call these; artwork that draws a mark of its own with
// Cairo records it here too, so that the layout check sees it. Shapes are
// given in the canvas's current user space and kept in its pixels.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "canvas.h"
#include "drawn.h"

namespace art {

// A stroke from a to b of `width`, with butt ends, as a convex piece.
Polygon stroke_piece(Point a, Point b, double width);

// A stroked arc, clockwise from from_deg to to_deg (degrees clockwise from
// straight up) round `centre`, as pieces no longer than a few degrees.
std::vector<Polygon> arc_pieces(Point centre, double radius, double from_deg, double to_deg, double width);
// A whole ring from inner_radius to outer_radius, the same way.
std::vector<Polygon> ring_pieces(Point centre, double inner_radius, double outer_radius);

void record_text(Canvas& canvas, std::string_view text, Rect ink);
void record_mark(Canvas& canvas, std::string_view kind, std::vector<Polygon> pieces);
// A round part of `radius` about `centre` that must lie whole in the bitmap.
void record_round_part(Canvas& canvas, std::string_view kind, Point centre, double radius);

// An intentional overlap, named: texts drawn while it is open may lie over
// the kit's marks (a numeral set on purpose over a band). The check lists
// it, and fails an exemption that exempts nothing. Not nested.
class OverlapExemption {
public:
    OverlapExemption(Canvas& canvas, std::string name);
    ~OverlapExemption();
    OverlapExemption(const OverlapExemption&) = delete;
    OverlapExemption& operator=(const OverlapExemption&) = delete;

private:
    Drawn& drawn_;
};

}  // namespace art
