#include "text.h"

#include <cairo-ft.h>

#include <string>

namespace art {

namespace {

void select(cairo_t* cr, const Font& font) {
    cairo_select_font_face(cr, family(font.face), CAIRO_FONT_SLANT_NORMAL,
                           is_bold(font.face) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font.size);
}

}  // namespace

const char* family(Face face) {
    return face == Face::narrow || face == Face::narrow_bold ? "Liberation Sans Narrow" : "Liberation Sans";
}

bool is_bold(Face face) { return face == Face::sans_bold || face == Face::narrow_bold; }

std::string resolved_face(Face face) {
    Canvas canvas(1, 1);
    cairo_t* cr = canvas.cr();
    select(cr, {face, 12});
    std::string name = "(no font)";
    cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
    if (cairo_scaled_font_get_type(scaled) != CAIRO_FONT_TYPE_FT) return name;
    if (FT_Face ft = cairo_ft_scaled_font_lock_face(scaled)) {
        name = std::string(ft->family_name ? ft->family_name : "?") + " " + (ft->style_name ? ft->style_name : "?");
        cairo_ft_scaled_font_unlock_face(scaled);
    }
    return name;
}

bool face_is_available(Face face) {
    return resolved_face(face) == std::string(family(face)) + (is_bold(face) ? " Bold" : " Regular");
}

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

void text_centred(Canvas& canvas, const Font& font, Rgb colour, Point centre, std::string_view text) {
    const TextExtents e = text_extents(canvas, font, text);
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    select(cr, font);
    set_colour(cr, colour);
    cairo_move_to(cr, centre.x - e.x_bearing - e.width / 2, centre.y - e.y_bearing - e.height / 2);
    const std::string s(text);
    cairo_show_text(cr, s.c_str());
    cairo_restore(cr);
}

void text_in_box(Canvas& canvas, const Font& font, Rgb colour, Rect box, std::string_view text) {
    text_centred(canvas, font, colour, box.centre(), text);
}

void text_lines_centred(Canvas& canvas, const Font& font, Rgb colour, Point centre, double line_pitch,
                        const std::vector<std::string_view>& lines) {
    const double first = centre.y - line_pitch * (static_cast<double>(lines.size()) - 1) / 2;
    // Lines are centred on a shared cap height, so that a line without
    // tall letters does not drift.
    const TextExtents cap = text_extents(canvas, font, "H");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextExtents e = text_extents(canvas, font, lines[i]);
        const double baseline = first + line_pitch * static_cast<double>(i) - cap.y_bearing - cap.height / 2;
        cairo_t* cr = canvas.cr();
        cairo_save(cr);
        select(cr, font);
        set_colour(cr, colour);
        cairo_move_to(cr, centre.x - e.x_bearing - e.width / 2, baseline);
        const std::string s(lines[i]);
        cairo_show_text(cr, s.c_str());
        cairo_restore(cr);
    }
}

void text_on_dial(Canvas& canvas, const Font& font, Rgb colour, Point dial_centre, double radius, double angle_deg,
                  std::string_view text) {
    text_centred(canvas, font, colour, on_dial(dial_centre, radius, angle_deg), text);
}

}  // namespace art
