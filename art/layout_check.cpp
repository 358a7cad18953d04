/*
 * Measures the recorded outlines of one bitmap's texts, marks and parts against each other and the
 * bitmap's edges, and words a line for each breach of the rules. Pairs of texts, and texts with
 * marks, are compared as bounding boxes first; only those whose boxes come close pay for the exact
 * distance between convex polygons. layout_faults and exemptions_used share one search for texts
 * near marks, so an exemption counts as used by the same measure that would otherwise have made a
 * fault.
 */
#include "layout_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

namespace art {

namespace {

// Rounding in the geometry must not turn a whole pixel's gap into a fault.
constexpr double tolerance = 1e-9;

struct Box {
    double x0, y0, x1, y1;
};

// Starts inside out so that the first point sets all four sides. An empty polygon keeps that
// inside-out box, which apart() finds apart from any other and which has ample room at each edge,
// so it yields no fault.
Box box_of(const Polygon& p) {
    Box b{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
          std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (Point q : p) {
        b.x0 = std::min(b.x0, q.x);
        b.y0 = std::min(b.y0, q.y);
        b.x1 = std::max(b.x1, q.x);
        b.y1 = std::max(b.y1, q.y);
    }
    return b;
}

// Needs at least one piece, since front() of an empty vector is undefined; texts_near_marks checks
// for that before calling.
Box box_of(const std::vector<Polygon>& pieces) {
    Box b = box_of(pieces.front());
    for (const Polygon& p : pieces) {
        const Box q = box_of(p);
        b = {std::min(b.x0, q.x0), std::min(b.y0, q.y0), std::max(b.x1, q.x1), std::max(b.y1, q.y1)};
    }
    return b;
}

// Whether two boxes, each grown by `gap`, are apart: then the shapes in them are.
bool apart(const Box& a, const Box& b, double gap) {
    // The gap counts once between the boxes, and exactly the gap is not yet apart: with a.x1 = 10,
    // gap = 1 and b.x0 = 11, the test 11 < 11 fails and the pair goes on to the exact measure.
    return a.x1 + gap < b.x0 || b.x1 + gap < a.x0 || a.y1 + gap < b.y0 || b.y1 + gap < a.y0;
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v == 0 ? 0.0 : v);  // no "-0.0"
    return text;
}

std::string where(const Box& b) {
    return "(" + number(b.x0) + ", " + number(b.y0) + ")-(" + number(b.x1) + ", " + number(b.y1) + ")";
}

std::string text_at(const DrawnText& t) { return "text \"" + t.text + "\" at " + where(box_of(t.ink)); }

// "overlaps <what>", or "is 0.62 px from <what> (at least 1.0 px)".
std::string closeness(double d, double gap, const std::string& what) {
    if (d <= 0) return "overlaps " + what;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", d);
    return "is " + std::string(text) + " px from " + what + " (at least " + number(gap) + " px)";
}

// The projections of a polygon on the axis (nx, ny).
std::pair<double, double> projection(const Polygon& p, double nx, double ny) {
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (Point q : p) {
        const double v = q.x * nx + q.y * ny;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return {lo, hi};
}

// Whether an edge normal of `a` separates the two.
bool separated_by_edges_of(const Polygon& a, const Polygon& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Point p = a[i], q = a[(i + 1) % a.size()];
        // The edge turned by a right angle, not scaled to unit length. For the edge (0, 0) to (4,
        // 0) the axis is (0, -4): a shape spanning y 0 to 2 projects to -8..0, one spanning y 3 to
        // 5 to -20..-12, and -12 < -8 shows the gap.
        const double nx = q.y - p.y, ny = p.x - q.x;
        // A repeated point gives a zero axis, on which everything projects to 0 and nothing could
        // be told apart.
        if (nx == 0 && ny == 0) continue;
        const auto [a_lo, a_hi] = projection(a, nx, ny);
        const auto [b_lo, b_hi] = projection(b, nx, ny);
        // Strict, so shapes that merely touch are not separated and end up at distance 0.
        if (a_hi < b_lo || b_hi < a_lo) return true;
    }
    return false;
}

double point_segment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // The foot of the perpendicular as a fraction of the segment, held to its ends; a segment of
    // no length would divide by zero and is measured from a. With a = (0, 0), b = (10, 0) and p =
    // (13, 4), 1.3 is held to 1 and the result is hypot(3, 4) = 5.
    const double t = length2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// One-sided, corners of a against edges of b, and only meaningful once the shapes are known not to
// overlap: a corner deep inside b still has a positive distance to b's edges.
double vertex_edge_distance(const Polygon& a, const Polygon& b) {
    double best = std::numeric_limits<double>::max();
    for (Point p : a)
        for (std::size_t i = 0; i < b.size(); ++i) best = std::min(best, point_segment(p, b[i], b[(i + 1) % b.size()]));
    return best;
}

double mark_distance(const Polygon& ink, const DrawnMark& mark) {
    double best = std::numeric_limits<double>::max();
    for (const Polygon& piece : mark.pieces) best = std::min(best, distance(ink, piece));
    return best;
}

// Calls `found(text, mark, distance)` for every text too close to a mark.
template <typename Found>
void texts_near_marks(const Drawn& drawn, double gap, Found found) {
    std::vector<Box> mark_boxes;
    // A mark without pieces gets an entry too, so that index i means the same in both lists; the
    // loop below tests for empty pieces before it looks at that box.
    for (const DrawnMark& m : drawn.marks) mark_boxes.push_back(m.pieces.empty() ? Box{} : box_of(m.pieces));
    for (const DrawnText& t : drawn.texts) {
        const Box tb = box_of(t.ink);
        for (std::size_t i = 0; i < drawn.marks.size(); ++i) {
            if (drawn.marks[i].pieces.empty() || apart(tb, mark_boxes[i], gap)) continue;
            const double d = mark_distance(t.ink, drawn.marks[i]);
            if (d < gap - tolerance) found(t, drawn.marks[i], mark_boxes[i], d);
        }
    }
}

}  // namespace

double distance(const Polygon& a, const Polygon& b) {
    if (a.empty() || b.empty()) return std::numeric_limits<double>::max();
    if (!separated_by_edges_of(a, b) && !separated_by_edges_of(b, a)) return 0;
    // The shortest line between two separate convex polygons has a corner of one of them at an
    // end, but it may be either one, hence both directions.
    return std::min(vertex_edge_distance(a, b), vertex_edge_distance(b, a));
}

std::vector<std::string> layout_faults(const Drawn& drawn, int width, int height, const LayoutRules& rules) {
    std::vector<std::string> faults;

    for (const DrawnText& t : drawn.texts) {
        const Box b = box_of(t.ink);
        // Room is measured inwards from each edge: at width 100, ink ending at x = 99.5 leaves 0.5
        // on the right, short of a margin of 1, while ink ending at 100.5 leaves -0.5 and is
        // reported as cut.
        const std::pair<const char*, double> edges[] = {
            {"left", b.x0}, {"top", b.y0}, {"right", width - b.x1}, {"bottom", height - b.y1}};
        for (const auto& [edge, room] : edges) {
            if (room >= rules.edge_margin - tolerance) continue;
            faults.push_back(text_at(t) + (room < 0 ? " is cut by the " + std::string(edge) + " edge"
                                                    : " " + closeness(room, rules.edge_margin,
                                                                      "the " + std::string(edge) + " edge")));
        }
    }

    for (std::size_t i = 0; i < drawn.texts.size(); ++i) {
        const Box bi = box_of(drawn.texts[i].ink);
        for (std::size_t j = i + 1; j < drawn.texts.size(); ++j) {
            // One numeral in the pair is enough for the wider gap, and max() keeps a small
            // numeral_gap from loosening the rule for texts.
            const double gap =
                drawn.texts[i].numeral || drawn.texts[j].numeral ? std::max(rules.text_gap, rules.numeral_gap) : rules.text_gap;
            if (apart(bi, box_of(drawn.texts[j].ink), gap)) continue;
            const double d = distance(drawn.texts[i].ink, drawn.texts[j].ink);
            if (d < gap - tolerance)
                faults.push_back(text_at(drawn.texts[i]) + " " + closeness(d, gap, text_at(drawn.texts[j])));
        }
    }

    texts_near_marks(drawn, rules.mark_gap, [&](const DrawnText& t, const DrawnMark& m, const Box& mb, double d) {
        // An exemption silences this rule only; the loops above hold the text to the edges and to
        // other texts regardless.
        if (t.exemption.empty())
            faults.push_back(text_at(t) + " " + closeness(d, rules.mark_gap, "the " + m.kind + " at " + where(mb)));
    });

    for (const DrawnPart& p : drawn.parts)
        if (p.bounds.x < -tolerance || p.bounds.y < -tolerance || p.bounds.right() > width + tolerance ||
            p.bounds.bottom() > height + tolerance)
            faults.push_back(p.kind + " at " + where({p.bounds.x, p.bounds.y, p.bounds.right(), p.bounds.bottom()}) +
                             " is cut by the bitmap's edge (" + std::to_string(width) + " x " +
                             std::to_string(height) + ")");

    const std::vector<std::string> used = exemptions_used(drawn, rules);
    // The set reports a name once even if it was opened several times.
    for (const std::string& name : std::set<std::string>(drawn.exemptions.begin(), drawn.exemptions.end()))
        if (std::find(used.begin(), used.end(), name) == used.end())
            faults.push_back("exemption \"" + name + "\" exempts no text from a mark");
    return faults;
}

std::vector<std::string> exemptions_used(const Drawn& drawn, const LayoutRules& rules) {
    std::set<std::string> used;
    texts_near_marks(drawn, rules.mark_gap, [&](const DrawnText& t, const DrawnMark&, const Box&, double) {
        if (!t.exemption.empty()) used.insert(t.exemption);
    });
    std::vector<std::string> in_order;
    for (const std::string& name : drawn.exemptions)
        if (used.count(name) && std::find(in_order.begin(), in_order.end(), name) == in_order.end())
            in_order.push_back(name);
    return in_order;
}

}  // namespace art
