/*
 * Converts shapes from the canvas's user space to device pixels and appends them to its record,
 * where the layout check reads them. The conversion uses the Cairo matrix in force at the call, so
 * a shape must be recorded under the same transformation it is drawn with. An open exemption is
 * just a name held in the record, which each text copies as it is recorded.
 */
#include "record.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace art {

namespace {

Point to_pixels(cairo_t* cr, Point p) {
    cairo_user_to_device(cr, &p.x, &p.y);
    return p;
}

Polygon to_pixels(cairo_t* cr, Polygon polygon) {
    for (Point& p : polygon) p = to_pixels(cr, p);
    return polygon;
}

// Convex pieces covering a stroked arc, each a few degrees long.
std::vector<Polygon> pieces_over(Point centre, double radius, double from_deg, double turn, double width) {
    // At least one piece, so that a turn of 0 does not divide by zero below; 90 degrees gives 23
    // pieces of about 3.9 degrees.
    const int count = std::max(1, static_cast<int>(std::ceil(turn / 4.0)));
    std::vector<Polygon> pieces;
    // Each piece spans its chord, widened so that the arc's bulge stays inside.
    const double step = turn / count;
    // How far the arc at the middle radius rises above its chord. Dividing by 360 rather than 180
    // both halves the step and turns it into radians: radius 100 and a step of 4 degrees give
    // about 0.06.
    const double bulge = radius * (1 - std::cos(step * std::numbers::pi / 360.0));
    for (int i = 0; i < count; ++i) {
        const double a = from_deg + step * i, b = a + step;
        const Point inner_a = on_dial(centre, radius - width / 2, a), inner_b = on_dial(centre, radius - width / 2, b);
        const Point outer_a = on_dial(centre, radius + width / 2 + bulge, a);
        const Point outer_b = on_dial(centre, radius + width / 2 + bulge, b);
        // The corners go round the outline, because distance() takes consecutive points as edges.
        pieces.push_back({inner_a, outer_a, outer_b, inner_b});
    }
    return pieces;
}

}  // namespace

Polygon stroke_piece(Point a, Point b, double width) {
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // No direction to widen in, and dividing by the length would fail, so the stroke shrinks to a
    // point.
    if (length == 0) return {a};
    // Half the width, at right angles to the stroke: (0, 0) to (10, 0) with width 2 gives (0, 1),
    // so the corners lie at y = 1 and y = -1.
    const double nx = -(b.y - a.y) / length * width / 2, ny = (b.x - a.x) / length * width / 2;
    return {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
}

std::vector<Polygon> arc_pieces(Point centre, double radius, double from_deg, double to_deg, double width) {
    return pieces_over(centre, radius, from_deg, clockwise_turn(from_deg, to_deg), width);
}

std::vector<Polygon> ring_pieces(Point centre, double inner_radius, double outer_radius) {
    return pieces_over(centre, (inner_radius + outer_radius) / 2, 0, 360, outer_radius - inner_radius);
}

void record_text(Canvas& canvas, std::string_view text, Rect ink) {
    if (ink.w <= 0 || ink.h <= 0) return;  // spaces leave no ink
    cairo_t* cr = canvas.cr();
    Drawn& drawn = canvas.drawn();
    drawn.texts.push_back({std::string(text),
                           to_pixels(cr, {{ink.x, ink.y}, {ink.right(), ink.y}, {ink.right(), ink.bottom()},
                                          {ink.x, ink.bottom()}}),
                           drawn.open_exemption});
}

void record_mark(Canvas& canvas, std::string_view kind, std::vector<Polygon> pieces) {
    for (Polygon& piece : pieces) piece = to_pixels(canvas.cr(), std::move(piece));
    canvas.drawn().marks.push_back({std::string(kind), std::move(pieces)});
}

void record_round_part(Canvas& canvas, std::string_view kind, Point centre, double radius) {
    // The box round the circle, in pixels; a rotation would not change it.
    const Point c = to_pixels(canvas.cr(), centre);
    // Sent through as a distance, the radius picks up the matrix's scale but not its shift: 10
    // under a scale of 2 gives r = 20. Only the x direction is measured, so the matrix must scale
    // both axes alike.
    double dx = radius, dy = 0;
    cairo_user_to_device_distance(canvas.cr(), &dx, &dy);
    const double r = std::hypot(dx, dy);
    canvas.drawn().parts.push_back({std::string(kind), {c.x - r, c.y - r, 2 * r, 2 * r}});
}

OverlapExemption::OverlapExemption(Canvas& canvas, std::string name) : drawn_(canvas.drawn()) {
    // Both checks come before any change, so a refused exemption leaves the record, and an
    // exemption already open, as they were.
    if (name.empty()) throw std::invalid_argument("an overlap exemption needs a name");
    if (!drawn_.open_exemption.empty())
        throw std::logic_error("exemption \"" + name + "\" opened inside \"" + drawn_.open_exemption + "\"");
    // Copied here before the next line moves the name away.
    drawn_.exemptions.push_back(name);
    drawn_.open_exemption = std::move(name);
}

OverlapExemption::~OverlapExemption() { drawn_.open_exemption.clear(); }

// Drawn through the kit on a clear layer, the layer is painted as it is into
// the plain version's own layer, which blends it over the matte.
void draw_over_matte(Canvas& canvas, Rgb matte, const std::function<void(Canvas&)>& draw) {
    Canvas layer(canvas.width(), canvas.height());
    cairo_t* cr = layer.cr();
    // Keeps the clearing operator from applying to what `draw` paints.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    // The layer has a record of its own, so without this its texts would lose the exemption open
    // on the canvas.
    layer.drawn().open_exemption = canvas.drawn().open_exemption;
    draw(layer);
    draw_over_matte(canvas, matte, [&](cairo_t* target) {
        cairo_surface_t* pixels = cairo_get_target(cr);
        cairo_surface_flush(pixels);
        cairo_set_source_surface(target, pixels, 0, 0);
        cairo_paint(target);
    });
    // Without this the layout check would not see what was drawn on the layer. Its shapes are
    // already in pixels, and the layer has the canvas's size.
    canvas.drawn().append(layer.drawn());
}

}  // namespace art
