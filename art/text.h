// Lettering: numerals, legends and placards, through Cairo's toy font API.
// Text is placed by its ink: "centred at a point" means the centre of the
// drawn glyphs' bounding box sits on the point. Glyphs are hinted to the
// pixel grid, their origin on a whole pixel, so that small lettering keeps
// sharp stems and even spacing; a centred text may sit up to half a pixel
// from its point. Every text drawn here is recorded for the layout check.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "canvas.h"

namespace art {

enum class Face {
    sans,  // Liberation Sans
    sans_bold,
    sans_bold_italic,  // decals
    narrow,  // Liberation Sans Narrow: placards and legends
    narrow_bold,
};

inline constexpr Face all_faces[] = {Face::sans, Face::sans_bold, Face::sans_bold_italic, Face::narrow,
                                     Face::narrow_bold};

struct Font {
    Face face = Face::sans;
    double size = 12;  // em size in pixels
};

// The family name a face is asked for by, and its style ("Bold Italic").
const char* family(Face face);
bool is_bold(Face face);
std::string style_name(Face face);

// "Family Style" of the font that drawing with `face` really uses. The font
// library falls back to another face without a word when one is missing, so
// the generator checks this before it draws.
std::string resolved_face(Face face);
// Whether resolved_face() is the face asked for.
bool face_is_available(Face face);

struct TextExtents {
    double x_bearing, y_bearing;  // from the origin to the ink's top-left
    double width, height;         // of the ink
    double x_advance;
};

TextExtents text_extents(Canvas& canvas, const Font& font, std::string_view text);

// Text from its baseline's left end at `origin` (snapped to the pixel grid).
void text_at(Canvas& canvas, const Font& font, Rgb colour, Point origin, std::string_view text);
// The same text's outline as the current path, for a fill or stroke of the
// caller's own (a gradient, an outline); recorded like drawn text.
void text_path(Canvas& canvas, const Font& font, Point origin, std::string_view text);

void text_centred(Canvas& canvas, const Font& font, Rgb colour, Point centre, std::string_view text);
void text_in_box(Canvas& canvas, const Font& font, Rgb colour, Rect box, std::string_view text);

// Lines stacked with `line_pitch` pixels between their centres, the stack
// centred at `centre`.
void text_lines_centred(Canvas& canvas, const Font& font, Rgb colour, Point centre, double line_pitch,
                        const std::vector<std::string_view>& lines);

// Upright text centred on the dial point at `radius` and `angle_deg`.
void text_on_dial(Canvas& canvas, const Font& font, Rgb colour, Point dial_centre, double radius, double angle_deg,
                  std::string_view text);

// Upright text on the dial's radial line at `angle_deg`, as far out as it
// goes with its ink still inside `radius` along that line: a numeral that
// keeps the same distance from its tick, whatever its width and angle.
// The angle at which a numeral of `text`, centred `radius` from a dial's
// centre, stands clear of a needle `needle_width` wide lying at angle_deg:
// turned clockwise (side +1) or counter-clockwise (side -1) by as much as
// its half-diagonal, half the needle's width and `clearance` need.
double numeral_aside(Canvas& canvas, const Font& font, std::string_view text, double radius, double angle_deg,
                     double needle_width, int side, double clearance = 2);

void text_inside_radius(Canvas& canvas, const Font& font, Rgb colour, Point dial_centre, double radius,
                        double angle_deg, std::string_view text);
// The same outside a ring: the ink's nearest point along the line at `radius`.
void text_outside_radius(Canvas& canvas, const Font& font, Rgb colour, Point dial_centre, double radius,
                         double angle_deg, std::string_view text);

}  // namespace art
