/*
 * Paints the pieces of a gauge's artwork with Cairo, each call laying its shapes over what the
 * canvas already holds, so the order of calls decides what covers what. Larger pieces are built
 * from smaller ones: a guarded switch draws a toggle lever, a lamp draws its lens, strip marks go
 * through the plain line mark. Pieces that lettering or the bitmap's edge has to respect are also
 * handed to the recorder as polygons or circles, computed from the same numbers as the paint. Dial
 * angles become points through on_dial, and only Cairo's own arcs need them converted. Painters
 * that change Cairo's state do so inside a Scope, so colours, caps, clips and fill rules do not
 * leak into the next piece.
 */
#include "instruments.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "record.h"

namespace art {

namespace {

constexpr double pi = std::numbers::pi;

// Cairo measures angles from +x, clockwise on screen.
double cairo_angle(double angle_deg) { return (angle_deg - 90.0) * pi / 180.0; }

// Lit from the top left, as the whole panel is.
cairo_pattern_t* diagonal_gradient(Rect area, Rgb light, Rgb dark) {
    // The gradient runs from corner to corner of the area. The caller owns the returned pattern
    // and must pass it to fill_with or destroy it.
    cairo_pattern_t* pattern = cairo_pattern_create_linear(area.x, area.y, area.right(), area.bottom());
    add_stop(pattern, 0, light);
    add_stop(pattern, 1, dark);
    return pattern;
}

// Consumes both the current path and the caller's reference to the pattern. Cairo keeps its own
// reference while the pattern is the source, so destroying it here is fine, but the caller must
// not use it again and needs a new one for each fill.
void fill_with(cairo_t* cr, cairo_pattern_t* pattern) {
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

// Starting a new sub-path stops cairo_arc from joining the circle to the current point with a
// straight line. That lets two circles share one path, as ring() needs.
void circle_path(cairo_t* cr, Point centre, double radius) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, centre.x, centre.y, radius, 0, 2 * pi);
}

// Leaves its colour and line width set, so callers hold a Scope. The line cap is whatever the
// caller chose beforehand.
void line(cairo_t* cr, Point a, Point b, double width, Rgb colour) {
    set_colour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_stroke(cr);
}

// Saves the drawing state on entry and restores it on exit.
class Scope {
public:
    // Scopes nest like Cairo's own stack of states, and copying is deleted because a second
    // restore would have no matching save. The current path is not part of the saved state, so a
    // painter has to use up its path with a fill, stroke or clip before it returns.
    explicit Scope(Canvas& canvas) : cr_(canvas.cr()) { cairo_save(cr_); }
    ~Scope() { cairo_restore(cr_); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    cairo_t* cr() const { return cr_; }

private:
    cairo_t* cr_;
};

// The bezel ring itself, lit from the top left.
void ring(Canvas& canvas, const Theme& theme, Point centre, double inner_radius, double outer_radius) {
    Scope scope(canvas);
    cairo_t* cr = scope.cr();
    // Both circles run the same way round, so under the default winding rule the hole would be
    // filled too. Even-odd leaves the inside untouched.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    circle_path(cr, centre, outer_radius);
    circle_path(cr, centre, inner_radius);
    const Rect box{centre.x - outer_radius, centre.y - outer_radius, 2 * outer_radius, 2 * outer_radius};
    cairo_pattern_t* face = cairo_pattern_create_linear(box.x, box.y, box.right(), box.bottom());
    add_stop(face, 0, theme.bezel_light);
    add_stop(face, 0.5, theme.bezel);
    add_stop(face, 1, theme.bezel_dark);
    fill_with(cr, face);
    // The inner lip catches the light from the other side.
    cairo_set_line_width(cr, std::max(1.0, (outer_radius - inner_radius) * 0.15));
    // The lip is at least one pixel wide and centred half a pixel outside the inner radius. With
    // radii 100 and 120 it is 3 wide and covers 99 to 102, so it hides the seam between face and
    // ring.
    circle_path(cr, centre, inner_radius + 0.5);
    cairo_pattern_t* lip = cairo_pattern_create_linear(box.x, box.y, box.right(), box.bottom());
    add_stop(lip, 0, theme.bezel_dark);
    add_stop(lip, 1, theme.bezel_light);
    cairo_set_source(cr, lip);
    cairo_stroke(cr);
    cairo_pattern_destroy(lip);
}

// The point along a strip for a value, and across it.
Point strip_point(const Travel& travel, Axis axis, double value, double across) {
    // The coordinate along the strip comes from Travel: with a window of 40, a strip of 440 and a
    // range of 0 to 10, value 3 gives 20 + 0.3 * 400 = 140. That is y on a vertical strip and x on
    // a horizontal one. The range must not be empty, as its length is a divisor.
    const double along = travel.centre_of(value);
    return axis == Axis::vertical ? Point{across, along} : Point{along, across};
}

}  // namespace

// ---- Faces, bezels, panels ------------------------------------------------------

void dial_face(Canvas& canvas, const Theme& theme, Point centre, double radius, double bezel_width) {
    // The face goes down first because the ring's inner lip overlaps its edge. The ring starts
    // exactly at the face's radius, so the two leave no gap.
    fill_circle(canvas, centre, radius, theme.dial_face);
    record_round_part(canvas, "dial face", centre, radius);
    if (bezel_width > 0) round_bezel(canvas, theme, centre, radius, radius + bezel_width);
}

void round_bezel(Canvas& canvas, const Theme& theme, Point centre, double inner_radius, double outer_radius, int screws,
                 double screw_radius) {
    ring(canvas, theme, centre, inner_radius, outer_radius);
    record_round_part(canvas, "bezel ring", centre, outer_radius);
    // The ring is recorded twice for different purposes: above as a whole disc the bitmap's edge
    // must not cut, here as the band alone, so that lettering may still stand on the face inside
    // it.
    record_mark(canvas, "bezel ring", ring_pieces(centre, inner_radius, outer_radius));
    // Without a given radius a screw takes 0.3 of the ring's width: radii 100 and 120 give 6,
    // centred at radius 110. Four screws land at 45, 135, 225 and 315 degrees; with none the loop
    // does not run, so nothing is divided by zero.
    const double r = screw_radius > 0 ? screw_radius : (outer_radius - inner_radius) * 0.3;
    for (int i = 0; i < screws; ++i)
        screw(canvas, theme, on_dial(centre, (inner_radius + outer_radius) / 2, 45.0 + 360.0 * i / screws), r);
}

void rect_bezel(Canvas& canvas, const Theme& theme, Rect outer, double width, double corner_radius,
                double screw_radius) {
    {
        // This scope closes before the screws are drawn, so the even-odd rule applies to the frame
        // alone.
        Scope scope(canvas);
        cairo_t* cr = scope.cr();
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        rounded_rect_path(cr, outer, corner_radius);
        // Taking the width off the corner radius keeps the frame equally thick round its corners:
        // radius 10 and width 4 give 6 inside. A frame wider than the radius gets square inner
        // corners instead of a negative radius.
        rounded_rect_path(cr, outer.inset(width), std::max(0.0, corner_radius - width));
        cairo_pattern_t* frame = cairo_pattern_create_linear(outer.x, outer.y, outer.right(), outer.bottom());
        add_stop(frame, 0, theme.bezel_light);
        add_stop(frame, 0.5, theme.bezel);
        add_stop(frame, 1, theme.bezel_dark);
        fill_with(cr, frame);
    }
    if (screw_radius <= 0) return;
    // Screws sit in the middle of the frame unless that would bring them within a pixel of the
    // outer edge. Width 12 with radius 3 gives 6; width 6 with radius 5 also gives 6, where the
    // middle would have been 3.
    const double inset = std::max(width / 2, screw_radius + 1);
    for (Point p :
         {Point{outer.x + inset, outer.y + inset}, Point{outer.right() - inset, outer.y + inset},
          Point{outer.x + inset, outer.bottom() - inset}, Point{outer.right() - inset, outer.bottom() - inset}})
        screw(canvas, theme, p, screw_radius);
}

void screw(Canvas& canvas, const Theme& theme, Point centre, double radius, double slot_angle_deg) {
    Scope scope(canvas);
    cairo_t* cr = scope.cr();
    circle_path(cr, centre, radius);
    set_colour(cr, theme.bezel_dark);
    cairo_fill(cr);
    // The head is smaller than the dark disc beneath it, and what stays uncovered reads as a
    // shadowed rim. The gradient's bright spot is shifted up and left to match the panel's
    // lighting.
    circle_path(cr, centre, radius * 0.82);
    cairo_pattern_t* head =
        cairo_pattern_create_radial(centre.x - radius * 0.35, centre.y - radius * 0.35, 0, centre.x, centre.y, radius);
    add_stop(head, 0, mix(theme.screw, white, 0.35));
    add_stop(head, 1, mix(theme.screw, theme.bezel_dark, 0.45));
    fill_with(cr, head);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // The two ends lie half a turn apart, so the slot passes through the centre, and at 0.7 of the
    // radius they stay within the head. The minimum width keeps the slot visible on tiny screws:
    // radius 2 would give only 0.56.
    line(cr, on_dial(centre, radius * 0.7, slot_angle_deg), on_dial(centre, radius * 0.7, slot_angle_deg + 180),
         std::max(0.8, radius * 0.28), theme.screw_slot);
}

void panel(Canvas& canvas, const Theme& theme, Rect area, double edge) {
    fill_rect(canvas, area, theme.panel);
    if (edge <= 0) return;
    fill_rect(canvas, {area.x, area.y, area.w, edge}, theme.panel_edge_light);
    fill_rect(canvas, {area.x, area.y, edge, area.h}, theme.panel_edge_light);
    // The dark edges are painted after the light ones, so they win the top right and bottom left
    // corners where the strips overlap.
    fill_rect(canvas, {area.x, area.bottom() - edge, area.w, edge}, theme.panel_edge_dark);
    fill_rect(canvas, {area.right() - edge, area.y, edge, area.h}, theme.panel_edge_dark);
}

void readout_box(Canvas& canvas, const Theme& theme, Rect box) {
    fill_rect(canvas, box, theme.readout_box);
    Scope scope(canvas);
    cairo_t* cr = scope.cr();
    // Half a pixel inward puts the one-pixel stroke on whole pixels when the box has whole
    // coordinates: a box from 10 to 30 is stroked from 10.5 to 29.5, which fills pixels 10 and 29
    // without blur.
    cairo_rectangle(cr, box.x + 0.5, box.y + 0.5, box.w - 1, box.h - 1);
    set_colour(cr, theme.readout_frame);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// ---- Graduations --------------------------------------------------------------

void tick(Canvas& canvas, Point centre, double angle_deg, const TickStyle& style) {
    const Point inner = on_dial(centre, style.inner_radius, angle_deg);
    const Point outer = on_dial(centre, style.outer_radius, angle_deg);
    Scope scope(canvas);
    // Butt ends make the tick stop exactly at its two radii; other caps would lengthen it by half
    // its width at each end.
    cairo_set_line_cap(scope.cr(), CAIRO_LINE_CAP_BUTT);
    line(scope.cr(), inner, outer, style.width, style.colour);
    record_mark(canvas, "tick", {stroke_piece(inner, outer, style.width)});
}

void ticks(Canvas& canvas, Point centre, double from_deg, double to_deg, int count, const TickStyle& style) {
    // A single tick is handled apart because the spacing divides by count - 1; zero or fewer draws
    // nothing. Four ticks from 0 to 270 fall at 0, 90, 180 and 270. The angles are not wrapped, so
    // a span across the top has to be given as 300 to 420, not 300 to 60, and a full circle from 0
    // to 360 lays its last tick on its first.
    if (count == 1) tick(canvas, centre, from_deg, style);
    for (int i = 0; count > 1 && i < count; ++i)
        tick(canvas, centre, from_deg + (to_deg - from_deg) * i / (count - 1), style);
}

void tick_toward(Canvas& canvas, Point pivot, Point target, const TickStyle& style) {
    // Only the target's direction counts. The tick's distance from the pivot comes from the
    // style's radii, so targets at uneven distances still give an even row.
    tick(canvas, pivot, direction_deg(pivot, target), style);
}

void range_arc(Canvas& canvas, Point centre, double radius, double from_deg, double to_deg, double width, Rgb colour) {
    Scope scope(canvas);
    cairo_t* cr = scope.cr();
    cairo_new_sub_path(cr);
    // cairo_arc runs toward increasing angles, which is clockwise on screen, and adds full turns
    // when the end is smaller than the start. The stroke lies half its width to either side of the
    // radius.
    cairo_arc(cr, centre.x, centre.y, radius, cairo_angle(from_deg), cairo_angle(to_deg));
    set_colour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
    record_mark(canvas, "range arc", arc_pieces(centre, radius, from_deg, to_deg, width));
}

void mark_line(Canvas& canvas, Point a, Point b, double width, Rgb colour, std::string_view kind) {
    Scope scope(canvas);
    cairo_set_line_cap(scope.cr(), CAIRO_LINE_CAP_BUTT);
    line(scope.cr(), a, b, width, colour);
    record_mark(canvas, kind, {stroke_piece(a, b, width)});
}

void arc_arrow(Canvas& canvas, Point centre, double radius, double from_deg, double to_deg, double width,
               double head, Rgb colour) {
    Scope scope(canvas);
    cairo_t* cr = scope.cr();
    set_colour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // The shaft stops where the head begins; the head's point lies on the arc.
    const double head_deg = head / radius * 180.0 / pi;
    // The head's length is turned into an angle along the arc: a head of 10 at radius 50 takes 0.2
    // radians, about 11.5 degrees, so an arrow to 90 has its shaft end near 78.5. The sweep must
    // be larger than the head's angle, or cairo_arc would carry the shaft on round the circle.
    const double shaft_to = to_deg - head_deg;
    cairo_new_path(cr);
    cairo_arc(cr, centre.x, centre.y, radius, cairo_angle(from_deg), cairo_angle(shaft_to));
    cairo_stroke(cr);
    const Point tip = on_dial(centre, radius, to_deg);
    // The head's base spans 0.9 of its length, half on each side of the arc: from radius 45.5 to
    // 54.5 for a head of 10 at radius 50.
    const Point outer = on_dial(centre, radius + head * 0.45, shaft_to);
    const Point inner = on_dial(centre, radius - head * 0.45, shaft_to);
    cairo_move_to(cr, tip.x, tip.y);
    cairo_line_to(cr, outer.x, outer.y);
    cairo_line_to(cr, inner.x, inner.y);
    cairo_close_path(cr);
    cairo_fill(cr);
    std::vector<Polygon> pieces = arc_pieces(centre, radius, from_deg, shaft_to, width);
    // The head is recorded as a triangle of its own, since it is wider than the shaft's pieces.
    pieces.push_back({tip, outer, inner});
    record_mark(canvas, "arrow", std::move(pieces));
}

// ---- Needles and pointers -----------------------------------------------------

void needle(Canvas& canvas, Point pivot, const NeedleStyle& style) {
    Scope scope(canvas);
    cairo_t* cr = scope.cr();
    const double half = style.width / 2;
    const double tail_half = (style.tail_width > 0 ? style.tail_width : style.width) / 2;
    // The point is as long as the shaft is wide, but at least 2 pixels. With length 80 and width 4
    // the shaft tapers from 4 at the pivot to 2 at x + 76, then closes to a point at x + 80. The
    // length must exceed the point's for this outline to hold.
    const double point_start = style.length - std::max(style.width, 2.0);  // where the point begins
    const double tip = pivot.x + style.length;
    const double tip_half = (style.tip_width > 0 ? style.tip_width : style.width / 2) / 2;

    cairo_move_to(cr, pivot.x - style.tail_length, pivot.y - tail_half);
    cairo_line_to(cr, pivot.x, pivot.y - half);
    cairo_line_to(cr, pivot.x + point_start, pivot.y - tip_half);
    cairo_line_to(cr, tip, pivot.y);
    cairo_line_to(cr, pivot.x + point_start, pivot.y + tip_half);
    cairo_line_to(cr, pivot.x, pivot.y + half);
    cairo_line_to(cr, pivot.x - style.tail_length, pivot.y + tail_half);
    cairo_close_path(cr);
    set_colour(cr, style.colour);
    // The path is kept after the fill so that it can become the clip. Stripes and tip colour can
    // then be drawn oversized and still end exactly at the needle's outline.
    cairo_fill_preserve(cr);
    cairo_clip(cr);

    if (style.stripe_pitch > 0) {
        set_colour(cr, style.stripe_colour);
        const double h = std::max(half, tail_half) + 1;
        // Each stripe is a parallelogram leaning 45 degrees, rising 2h while it shifts 2h to the
        // right. A pitch of 5 gives stripes 5 wide with gaps of 5. Starting h before the tail
        // makes the first stripe cross the needle's axis right at the tail's end, and h is one
        // pixel more than the needle's larger half-width, so the slanted ends fall outside the
        // clip.
        for (double x = pivot.x - style.tail_length - h; x < tip + h; x += 2 * style.stripe_pitch) {
            cairo_move_to(cr, x, pivot.y + h);
            cairo_line_to(cr, x + style.stripe_pitch, pivot.y + h);
            cairo_line_to(cr, x + style.stripe_pitch + 2 * h, pivot.y - h);
            cairo_line_to(cr, x + 2 * h, pivot.y - h);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
    }
    if (style.tip_length > 0) {
        set_colour(cr, style.tip_colour);
        // One pixel too large above, below and past the point; the clip trims it to the needle's
        // shape.
        cairo_rectangle(cr, tip - style.tip_length, pivot.y - half - 1, style.tip_length + 1, style.width + 2);
        cairo_fill(cr);
    }
    // The hub is usually wider than the shaft, so it must be drawn without the needle's clip.
    // Resetting also drops a clip set by the caller, which the Scope brings back on return.
    cairo_reset_clip(cr);

    if (style.hub_radius > 0) {
        circle_path(cr, pivot, style.hub_radius);
        cairo_pattern_t* hub = cairo_pattern_create_radial(
            pivot.x - style.hub_radius * 0.3, pivot.y - style.hub_radius * 0.3, 0, pivot.x, pivot.y, style.hub_radius);
        add_stop(hub, 0, mix(style.hub_colour, white, 0.25));
        add_stop(hub, 1, style.hub_colour);
        fill_with(cr, hub);
    }
}

void needle_at_rest(Canvas& canvas, Point pivot, double angle_deg, double reach, double width, double hub_radius) {
    std::vector<Polygon> pieces = {stroke_piece(pivot, on_dial(pivot, reach, angle_deg), width)};
    if (hub_radius > 0) {
        Polygon hub;  // a polygon round the circle
        // Dividing by the cosine of half a step puts the 16 corners slightly outside the circle,
        // so the sides touch it instead of cutting it: a hub of 10 has corners at about 10.2.
        for (int k = 0; k < 16; ++k) hub.push_back(on_dial(pivot, hub_radius / std::cos(pi / 16), k * 22.5));
        pieces.push_back(hub);
    }
    record_mark(canvas, "needle at rest", std::move(pieces));
}

void chevron(Canvas& canvas, Point apex, double depth, double half_height, double thickness, Rgb colour) {
    Scope scope(canvas);
    cairo_t* cr = scope.cr();
    cairo_move_to(cr, apex.x, apex.y);
    cairo_line_to(cr, apex.x + depth, apex.y - half_height);
    cairo_line_to(cr, apex.x + depth, apex.y - half_height + thickness);
    // The inner apex is placed so that each arm's inner edge runs parallel to its outer one. With
    // depth 12, half height 6 and thickness 2 it lies 4 in, and both edges fall 1 for every 2
    // across. Thickness is thus measured vertically, and half_height must not be zero.
    cairo_line_to(cr, apex.x + thickness * depth / half_height, apex.y);
    cairo_line_to(cr, apex.x + depth, apex.y + half_height - thickness);
    cairo_line_to(cr, apex.x + depth, apex.y + half_height);
    cairo_close_path(cr);
    set_colour(cr, colour);
    cairo_fill(cr);
    const Point inner_apex{apex.x + thickness * depth / half_height, apex.y};
    // The outline is concave, so it is recorded as its two arms, each a convex quadrilateral
    // meeting the other along the line between the apexes.
    record_mark(canvas, "chevron",
                {{apex, {apex.x + depth, apex.y - half_height}, {apex.x + depth, apex.y - half_height + thickness},
                  inner_apex},
                 {apex, inner_apex, {apex.x + depth, apex.y + half_height - thickness},
                  {apex.x + depth, apex.y + half_height}}});
}

// ---- Switches, knobs, buttons --------------------------------------------------

void toggle_lever(Canvas& canvas, const Theme& theme, Rect box, LeverPosition position) {
    Scope scope(canvas);
    cairo_t* cr = scope.cr();
    const Point nut = box.centre();
    // The one measure that scales nut, bat and ball. A box of 40 by 60 gives 40, limited by width;
    // one of 60 by 40 gives 32, limited by height.
    const double unit = std::min(box.w, box.h * 0.8);
    const double nut_radius = unit * 0.4;
    const double direction = position == LeverPosition::up ? -1 : 1;
    const double reach = box.h / 2 - unit * 0.24;  // nut centre to the ball's centre
    // Taking 0.24 of the unit off half the height, with a ball of 0.23, keeps the ball just inside
    // the box. For 40 by 60 its centre lies 20.4 from the nut and its far edge 29.6, out of 30.
    const Point ball{nut.x, nut.y + direction * reach};
    const double ball_radius = unit * 0.23;
    const double base_half = unit * 0.15;

    // Nut: a dark ring around a bright collar.
    circle_path(cr, nut, nut_radius);
    set_colour(cr, theme.metal_dark);
    cairo_fill(cr);
    circle_path(cr, nut, nut_radius * 0.78);
    fill_with(cr, diagonal_gradient({nut.x - nut_radius, nut.y - nut_radius, 2 * nut_radius, 2 * nut_radius},
                                    theme.metal_light, theme.metal_dark));
    circle_path(cr, nut, nut_radius * 0.42);
    set_colour(cr, theme.metal_dark);
    cairo_fill(cr);

    // The bat: a shaft widening to a ball, shaded as a cylinder. Shaft and
    // ball are filled one after the other: as one path, their overlap
    // would cancel out when the shaft runs counter-clockwise.
    auto shade = [&] {
        // The gradient changes only across x and is placed by the nut, not by the shape being
        // filled, so the shading continues from shaft to ball. A new pattern is made on each call
        // because fill_with gives it up.
        cairo_pattern_t* pattern = cairo_pattern_create_linear(nut.x - ball_radius, 0, nut.x + ball_radius, 0);
        add_stop(pattern, 0, theme.metal_dark);
        add_stop(pattern, 0.35, theme.metal_light);
        add_stop(pattern, 1, theme.metal);
        fill_with(cr, pattern);
    };
    cairo_move_to(cr, nut.x - base_half, nut.y);
    cairo_line_to(cr, ball.x - ball_radius * 0.9, ball.y);
    cairo_line_to(cr, ball.x + ball_radius * 0.9, ball.y);
    cairo_line_to(cr, nut.x + base_half, nut.y);
    cairo_close_path(cr);
    shade();
    circle_path(cr, ball, ball_radius);
    shade();
    // Painted last to cover the foot of the shaft, so the bat seems to come out of the nut.
    circle_path(cr, nut, base_half * 1.3);
    set_colour(cr, theme.metal);
    cairo_fill(cr);
}

void guarded_switch(Canvas& canvas, const Theme& theme, Rect box, LeverPosition position, bool guard_open,
                    Rgb guard_colour) {
    const Rgb light = mix(guard_colour, white, 0.35), dark = mix(guard_colour, exact_black, 0.5);
    const Rect hinge{box.x + box.w * 0.08, box.y, box.w * 0.84, std::max(2.0, box.h * 0.08)};
    if (guard_open) {
        // The lever is fitted into the lower 82 percent of the box, leaving the top 18 percent to
        // the raised guard.
        toggle_lever(canvas, theme, {box.x, box.y + box.h * 0.18, box.w, box.h * 0.82}, position);
        // Standing up from its hinge, the guard shows its edge.
        Scope scope(canvas);
        cairo_t* cr = scope.cr();
        rounded_rect_path(cr, {box.x + box.w * 0.1, box.y, box.w * 0.8, box.h * 0.18}, 1.5);
        fill_with(cr, diagonal_gradient(box, light, dark));
    } else {
        Scope scope(canvas);
        cairo_t* cr = scope.cr();
        // The closed cover is drawn in place of the lever, so position makes no difference to the
        // picture here. The cover starts halfway down the hinge, which is painted afterwards and
        // hides its top edge.
        const Rect cover{box.x + box.w * 0.1, box.y + hinge.h * 0.5, box.w * 0.8, box.h - hinge.h * 0.5 - 1};
        rounded_rect_path(cr, cover, box.w * 0.15);
        fill_with(cr, diagonal_gradient(cover, light, dark));
        // A ridge down the middle of the cover, over the lever.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        line(cr, {cover.centre().x, cover.y + cover.h * 0.2}, {cover.centre().x, cover.bottom() - cover.h * 0.15},
             std::max(1.0, box.w * 0.12), light);
    }
    Scope scope(canvas);
    cairo_t* cr = scope.cr();
    cairo_rectangle(cr, hinge.x, hinge.y, hinge.w, hinge.h);
    set_colour(cr, theme.metal_dark);
    cairo_fill(cr);
}

void rotary_knob(Canvas& canvas, const Theme& theme, Point centre, double radius, double pointer_deg) {
    Scope scope(canvas);
    cairo_t* cr = scope.cr();
    circle_path(cr, centre, radius);
    set_colour(cr, theme.bezel_dark);
    cairo_fill(cr);
    // Knurled rim.
    const int grooves = std::max(12, static_cast<int>(radius * 2));
    // Two grooves per pixel of radius keep the knurling about equally dense on knobs of different
    // sizes, with 12 as the least: radius 20 gives 40 grooves, 9 degrees apart.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    for (int i = 0; i < grooves; ++i) {
        const double a = 360.0 * i / grooves;
        line(cr, on_dial(centre, radius * 0.8, a), on_dial(centre, radius * 0.98, a), std::max(0.7, radius * 0.08),
             mix(theme.knob, theme.metal, 0.35));
    }
    // The cap ends just inside the grooves, which start at 0.8 of the radius, so the rim stays
    // visible around it. The pointer is drawn after the cap because it runs across it and onto the
    // rim.
    circle_path(cr, centre, radius * 0.78);
    cairo_pattern_t* cap = cairo_pattern_create_radial(centre.x - radius * 0.3, centre.y - radius * 0.3, 0, centre.x,
                                                       centre.y, radius * 0.78);
    add_stop(cap, 0, mix(theme.knob, white, 0.22));
    add_stop(cap, 1, theme.knob);
    fill_with(cr, cap);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    line(cr, on_dial(centre, radius * 0.15, pointer_deg), on_dial(centre, radius * 0.9, pointer_deg),
         std::max(1.2, radius * 0.14), theme.marking);
}

void push_button(Canvas& canvas, Rect box, std::string_view legend, Rgb cap, Rgb legend_colour) {
    {
        Scope scope(canvas);
        cairo_t* cr = scope.cr();
        const double corner = std::min(box.w, box.h) * 0.18;
        rounded_rect_path(cr, box, corner);
        set_colour(cr, mix(cap, exact_black, 0.55));
        cairo_fill(cr);
        // A rim of two pixels at least: paint, not a blend, where it meets
        // whatever lies round the button.
        const Rect face = box.inset(std::max(2.0, std::min(box.w, box.h) * 0.1));
        // The face's corners are rounded less than the outer ones, as it is the smaller shape: a
        // button of 30 by 20 has an outer corner of 3.6 and an inner one of about 2.5.
        rounded_rect_path(cr, face, corner * 0.7);
        fill_with(cr, diagonal_gradient(face, mix(cap, white, 0.3), mix(cap, exact_black, 0.2)));
    }
    Font font{Face::narrow_bold, box.h * 0.62};
    const TextExtents e = text_extents(canvas, font, legend);
    // The legend is only ever shrunk, taking its width to be proportional to its size. If it
    // measures 50 in a box 50 wide, the size is multiplied by 40 / 50.
    if (e.width > box.w * 0.8) font.size *= box.w * 0.8 / e.width;
    text_in_box(canvas, font, legend_colour, box, legend);
}

// ---- Lamps and annunciators ---------------------------------------------------

void lamp(Canvas& canvas, Point centre, double radius, LampColour colour, bool lit) {
    {
        Scope scope(canvas);
        cairo_t* cr = scope.cr();
        circle_path(cr, centre, radius);
        // This disc is filled whole; the lens drawn next covers its middle and leaves the outer 22
        // percent as the bezel.
        fill_with(cr, diagonal_gradient({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius},
                                        Rgb{110, 112, 116}, Rgb{30, 30, 32}));
    }
    lamp_lens(canvas, centre, radius, colour, lit);
}

void lamp_lens(Canvas& canvas, Point centre, double radius, LampColour colour, bool lit) {
    const LampShades shades = lamp_shades(colour, lit);
    Scope scope(canvas);
    cairo_t* cr = scope.cr();
    // The lens works out its own share of the lamp's radius, so callers pass the same radius here
    // as to lamp() and a lens drawn alone lands exactly on the one in the bezel.
    const double glass = radius * 0.78;
    circle_path(cr, centre, glass);
    cairo_pattern_t* light = cairo_pattern_create_radial(centre.x, centre.y, 0, centre.x, centre.y, glass);
    add_stop(light, 0, lit ? shades.glow : mix(shades.glass, white, 0.12));
    add_stop(light, 1, shades.glass);
    fill_with(cr, light);
    // A highlight on the glass, the same lit or not.
    circle_path(cr, {centre.x - glass * 0.35, centre.y - glass * 0.38}, glass * 0.2);
    // The highlight's place and size do not depend on lit, but its opacity does.
    cairo_set_source_rgba(cr, 1, 1, 1, lit ? 0.55 : 0.3);
    cairo_fill(cr);
}

void annunciator(Canvas& canvas, Rect box, const std::vector<std::string_view>& legend, LampColour colour, bool lit,
                 double font_size) {
    const LampShades unlit = lamp_shades(colour, false), on = lamp_shades(colour, true);
    {
        Scope scope(canvas);
        cairo_t* cr = scope.cr();
        rounded_rect_path(cr, box, std::min(box.w, box.h) * 0.08);
        // A lit plate moves only 22 percent of the way to the lit glass colour; most of the change
        // is left to the legend, which takes its lit colour below.
        set_colour(cr, lit ? mix(unlit.glass, on.glass, 0.22) : unlit.glass);
        cairo_fill(cr);
    }
    if (legend.empty()) return;
    const double lines = static_cast<double>(legend.size());
    // The lines share 82 percent of the height, which leaves a margin above and below: two lines
    // in a box 50 high are 20.5 apart. The empty legend has returned already, so lines is not
    // zero.
    const double pitch = box.h * 0.82 / lines;
    Font font{Face::narrow_bold, font_size};
    if (font.size <= 0) {
        const double cap_ratio = text_extents(canvas, {Face::narrow_bold, 100}, "H").height / 100;
        // Sizes the font so that its capitals fill 62 percent of the pitch. If an H at size 100
        // measures 70, the ratio is 0.7 and a pitch of 20.5 gives a size of about 18.2.
        font.size = pitch * 0.62 / cap_ratio;
        for (std::string_view text : legend) {
            // Each line is measured at the size left by the lines before it, so the size can only
            // fall and ends up fitting the widest line. All lines then share it.
            const double w = text_extents(canvas, font, text).width;
            if (w > box.w * 0.86) font.size *= box.w * 0.86 / w;
        }
    }
    text_lines_centred(canvas, font, lit ? on.legend : unlit.legend, box.centre(), pitch, legend);
}

void placard_text(Canvas& canvas, const Theme& theme, Point centre, double size, std::string_view text, bool bold) {
    text_centred(canvas, {bold ? Face::narrow_bold : Face::narrow, size}, theme.placard, centre, text);
}

// ---- Drums, tapes, windows ----------------------------------------------------

std::vector<StripLabel> digit_labels(bool repeat_zero) {
    std::vector<StripLabel> labels;
    for (int d = 0; d <= 9; ++d) labels.push_back({double(d), std::to_string(d)});
    // With a second zero after the 9, a drum can roll on from 9 to 0 in the same direction, and
    // value 10 shows the same digit as value 0.
    if (repeat_zero) labels.push_back({10.0, "0"});
    return labels;
}

void drum_strip(Canvas& canvas, const Travel& travel, const Font& font, Rgb colour,
                const std::vector<StripLabel>& labels) {
    // Labels are centred on half the canvas width, so the canvas has to be the strip itself and
    // not a larger sheet holding it.
    for (const StripLabel& label : labels)
        strip_label(canvas, travel, Axis::vertical, label.value, canvas.width() / 2.0, font, colour, label.text);
}

void strip_mark(Canvas& canvas, const Travel& travel, Axis axis, double value, double from, double to, double width,
                Rgb colour) {
    // Both ends share one value and differ only in their place across the strip, so the mark is
    // perpendicular to the travel. Going through mark_line also records it.
    mark_line(canvas, strip_point(travel, axis, value, from), strip_point(travel, axis, value, to), width, colour,
              "strip mark");
}

void strip_label(Canvas& canvas, const Travel& travel, Axis axis, double value, double across, const Font& font,
                 Rgb colour, std::string_view text) {
    text_centred(canvas, font, colour, strip_point(travel, axis, value, across), text);
}

void window_mask(Canvas& canvas, Rect opening, Rgb frame, double corner_radius) {
    Scope scope(canvas);
    cairo_t* cr = scope.cr();
    // The source operator replaces whatever the canvas held, alpha included, instead of blending
    // over it. The normal operator is put back before the opening is filled.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    set_colour(cr, frame);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // Hard, as the strip behind is not known here: no blend into the black.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // With antialiasing off each pixel becomes either frame or exact black, so a rounded opening
    // gets stepped corners but no in-between shades that would count as neither.
    rounded_rect_path(cr, opening, corner_radius);
    set_colour(cr, exact_black);
    cairo_fill(cr);
}

}  // namespace art
