/*
 * Measures and draws text with Cairo, placing it by the box of its ink. The centring functions
 * turn a wanted centre into a baseline origin using text_extents(), and the dial functions first
 * turn a radius and angle into such a centre. All drawing ends in show(), which selects the font,
 * snaps the origin, draws or adds a path, and records the ink. Measuring and drawing share
 * select(), so the measured box belongs to the same hinted glyphs that are drawn. A separate pair
 * of functions asks FreeType which font a face really resolves to.
 */
#include "text.h"

#include <cairo-ft.h>

#include <cmath>
#include <numbers>
#include <string>

#include "record.h"

namespace art {

namespace {

// Grey anti-aliasing, outlines hinted to the pixel grid and advances in
// whole pixels: small lettering with crisp stems and regular spacing.
void select(cairo_t* cr, const Font& font) {
    // The narrow faces differ by family name, while bold and italic are asked for through weight
    // and slant. These settings stay on the context, so a caller that must not disturb it saves
    // and restores around this call.
    cairo_select_font_face(cr, family(font.face),
                           font.face == Face::sans_bold_italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           is_bold(font.face) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font.size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    // The context keeps its own copy of the options, so they can be released straight away.
    cairo_font_options_destroy(options);
}

// The user-space point nearest `p` whose device position is a whole pixel;
// halves go up and left.
Point on_pixel_grid(cairo_t* cr, Point p) {
    cairo_user_to_device(cr, &p.x, &p.y);
    // Subtracting a half before ceil sends 2.4 and 2.5 to 2 and 2.6 to 3, and also -2.5 to -3,
    // whereas std::round would move halves away from zero. Rounding is done in device space, so it
    // still finds whole pixels under a scaled or shifted context.
    p = {std::ceil(p.x - 0.5), std::ceil(p.y - 0.5)};
    cairo_device_to_user(cr, &p.x, &p.y);
    return p;
}

// Draws (or, with `fill` false, adds as a path) `text` from its baseline
// origin, and records its ink.
void show(Canvas& canvas, const Font& font, const Rgb* colour, Point origin, std::string_view text) {
    // A null `colour` selects path mode. The copy into a std::string is needed because a
    // string_view need not end in a zero, which Cairo's C functions rely on.
    cairo_t* cr = canvas.cr();
    const std::string s(text);
    const TextExtents e = text_extents(canvas, font, text);
    // Path mode does not save, so the chosen font stays set on the caller's context.
    if (colour) cairo_save(cr);
    select(cr, font);
    origin = on_pixel_grid(cr, origin);
    cairo_move_to(cr, origin.x, origin.y);
    if (colour) {
        set_colour(cr, *colour);
        cairo_show_text(cr, s.c_str());
        // Cairo's save and restore do not cover the current path, so it has to be cleared
        // explicitly.
        cairo_new_path(cr);  // no current point left for the next path to join
        cairo_restore(cr);
    } else {
        cairo_text_path(cr, s.c_str());
    }
    // The box uses the snapped origin, so it describes where the ink really went. y_bearing is
    // negative for ink above the baseline, which makes this the top edge.
    record_text(canvas, text, {origin.x + e.x_bearing, origin.y + e.y_bearing, e.width, e.height});
}

// The baseline origin that puts the ink's centre on `centre`.
Point origin_for_centre(const TextExtents& e, Point centre) {
    // With x_bearing 1, width 10 and a centre at 50, the origin is 50 - 1 - 5 = 44 and the ink
    // runs from 45 to 55. With y_bearing -8, height 8 and a centre at 20, the baseline is 24 and
    // the ink runs from 16 to 24.
    return {centre.x - e.x_bearing - e.width / 2, centre.y - e.y_bearing - e.height / 2};
}

}  // namespace

const char* family(Face face) {
    return face == Face::narrow || face == Face::narrow_bold ? "Liberation Sans Narrow" : "Liberation Sans";
}

bool is_bold(Face face) { return face == Face::sans_bold || face == Face::sans_bold_italic || face == Face::narrow_bold; }

std::string style_name(Face face) {
    // Tested first because is_bold() is also true for this face and would give plain "Bold".
    if (face == Face::sans_bold_italic) return "Bold Italic";
    return is_bold(face) ? "Bold" : "Regular";
}

std::string resolved_face(Face face) {
    Canvas canvas(1, 1);
    cairo_t* cr = canvas.cr();
    select(cr, {face, 12});
    std::string name = "(no font)";
    cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
    // Only a FreeType font can be asked for its names; with another backend, or if locking fails
    // below, the result stays "(no font)", which matches no face. The scaled font belongs to the
    // context and is not released here.
    if (cairo_scaled_font_get_type(scaled) != CAIRO_FONT_TYPE_FT) return name;
    if (FT_Face ft = cairo_ft_scaled_font_lock_face(scaled)) {
        // The names belong to the FreeType face, so they are copied into the string before the
        // unlock.
        name = std::string(ft->family_name ? ft->family_name : "?") + " " + (ft->style_name ? ft->style_name : "?");
        cairo_ft_scaled_font_unlock_face(scaled);
    }
    return name;
}

bool face_is_available(Face face) { return resolved_face(face) == std::string(family(face)) + " " + style_name(face); }

TextExtents text_extents(Canvas& canvas, const Font& font, std::string_view text) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    select(cr, font);
    const std::string s(text);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_restore(cr);
    return {e.x_bearing, e.y_bearing, e.width, e.height, e.x_advance};
}

void text_at(Canvas& canvas, const Font& font, Rgb colour, Point origin, std::string_view text) {
    show(canvas, font, &colour, origin, text);
}

void text_path(Canvas& canvas, const Font& font, Point origin, std::string_view text) {
    show(canvas, font, nullptr, origin, text);
}

void text_centred(Canvas& canvas, const Font& font, Rgb colour, Point centre, std::string_view text) {
    show(canvas, font, &colour, origin_for_centre(text_extents(canvas, font, text), centre), text);
}

void text_in_box(Canvas& canvas, const Font& font, Rgb colour, Rect box, std::string_view text) {
    text_centred(canvas, font, colour, box.centre(), text);
}

void text_lines_centred(Canvas& canvas, const Font& font, Rgb colour, Point centre, double line_pitch,
                        const std::vector<std::string_view>& lines) {
    // Three lines with pitch 12 around 50 have centres at 38, 50 and 62. The size becomes a double
    // before 1 is subtracted, so an empty list does not wrap round; it draws nothing.
    const double first = centre.y - line_pitch * (static_cast<double>(lines.size()) - 1) / 2;
    // Lines are centred on a shared cap height, so that a line without
    // tall letters does not drift.
    const TextExtents cap = text_extents(canvas, font, "H");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextExtents e = text_extents(canvas, font, lines[i]);
        // For a line centred at 38 and an H with y_bearing -8 and height 8, the baseline is 38 + 8
        // - 4 = 42. Horizontally each line is still centred by its own ink.
        const double baseline = first + line_pitch * static_cast<double>(i) - cap.y_bearing - cap.height / 2;
        show(canvas, font, &colour, {centre.x - e.x_bearing - e.width / 2, baseline}, lines[i]);
    }
}

void text_on_dial(Canvas& canvas, const Font& font, Rgb colour, Point dial_centre, double radius, double angle_deg,
                  std::string_view text) {
    // Remembering the count lets the loop flag just the records this call adds, leaving earlier
    // texts alone.
    const std::size_t before = canvas.drawn().texts.size();
    text_centred(canvas, font, colour, on_dial(dial_centre, radius, angle_deg), text);
    for (std::size_t i = before; i < canvas.drawn().texts.size(); ++i) canvas.drawn().texts[i].numeral = true;
}

namespace {

// How far the ink reaches from its centre along the radial line at `angle_deg`.
double radial_reach(Canvas& canvas, const Font& font, double angle_deg, std::string_view text) {
    const TextExtents e = text_extents(canvas, font, text);
    const double a = angle_deg * std::numbers::pi / 180.0;
    // This is the reach of the ink box's farthest corner, projected on the line. A 20 by 10 box
    // reaches 5 at angle 0, 10 at angle 90 and about 10.6 at 45.
    return std::abs(std::sin(a)) * e.width / 2 + std::abs(std::cos(a)) * e.height / 2;
}

}  // namespace

double numeral_aside(Canvas& canvas, const Font& font, std::string_view text, double radius, double angle_deg,
                     double needle_width, int side, double clearance) {
    const TextExtents e = text_extents(canvas, font, text);
    // Half the diagonal covers the ink whichever way the needle passes it. For 8 by 6 ink, a
    // needle 4 wide and clearance 2, the need is 5 + 2 + 2 = 9; at radius 18 the asin of 0.5 turns
    // the numeral by 30 degrees. The min keeps asin defined when the radius is too small, capping
    // the turn at 90.
    const double need = std::hypot(e.width, e.height) / 2 + needle_width / 2 + clearance;
    return angle_deg + side * std::asin(std::min(1.0, need / radius)) * 180.0 / std::numbers::pi;
}

void text_inside_radius(Canvas& canvas, const Font& font, Rgb colour, Point dial_centre, double radius,
                        double angle_deg, std::string_view text) {
    // A 20 by 10 numeral at angle 90 with radius 60 gets its centre at 50, so its outer edge
    // touches 60; text_outside_radius() would put the centre at 70.
    text_on_dial(canvas, font, colour, dial_centre, radius - radial_reach(canvas, font, angle_deg, text), angle_deg,
                 text);
}

void text_outside_radius(Canvas& canvas, const Font& font, Rgb colour, Point dial_centre, double radius,
                         double angle_deg, std::string_view text) {
    text_on_dial(canvas, font, colour, dial_centre, radius + radial_reach(canvas, font, angle_deg, text), angle_deg,
                 text);
}

}  // namespace art
