// Marker and yaw-damper lights artwork: the grey housing with the lamp
// column's three unlit caps and the dark two-segment annunciator window; the
// lamp column in its four images (none lit, then one lamp lit) and the lit
// UPPER and LOWER YD OFF pair, both on exact black, which the icons' flags
// make transparent.
#include <string_view>
#include <vector>

#include "generator.h"
#include "instruments.h"
#include "omi.h"

namespace {

using namespace zanth::omi;
using art::LampColour;

const art::Theme& day = art::theme(art::Lighting::day);

// The lamps down the column, top to bottom, and the marker value that lights
// each: white (inner) at the top, amber (middle), blue (outer) at the bottom.
struct ColumnLamp {
    LampColour colour;
    zanth::u32 lit_by;
};
constexpr ColumnLamp column[] = {
    {LampColour::white, marker_inner},
    {LampColour::amber, marker_middle},
    {LampColour::blue, marker_outer},
};
constexpr double lamp_pitch = marker_lamps_size.height / 3.0;
constexpr double lamp_radius = 12.5;

// The centre of the column's lamp `index` (0 the top), in the column's image.
art::Point lamp_centre(int index) { return {marker_lamps_size.width / 2.0, lamp_pitch * (index + 0.5)}; }

// The two segments of the annunciator window, in the window's image: upper
// and lower, one pixel apart.
constexpr art::Rect upper_segment{0, 0, yaw_damper_off_size.width, (yaw_damper_off_size.height - 1) / 2.0};
constexpr art::Rect lower_segment{0, upper_segment.h + 1, yaw_damper_off_size.width, upper_segment.h};

art::Rect moved(art::Rect r, zanth::Point by) { return {r.x + by.x, r.y + by.y, r.w, r.h}; }

// ---- Lamps ------------------------------------------------------------------

void draw_column(art::Canvas& canvas, zanth::u32 marker) {
    for (int i = 0; i < 3; ++i) art::lamp(canvas, lamp_centre(i), lamp_radius, column[i].colour, column[i].lit_by == marker);
}

void draw_none_lit(art::Canvas& canvas) { draw_column(canvas, marker_none); }
void draw_outer_lit(art::Canvas& canvas) { draw_column(canvas, marker_outer); }
void draw_middle_lit(art::Canvas& canvas) { draw_column(canvas, marker_middle); }
void draw_inner_lit(art::Canvas& canvas) { draw_column(canvas, marker_inner); }

// ---- Annunciators -----------------------------------------------------------

const std::vector<std::string_view> upper_legend = {"UPPER", "YD OFF"};
const std::vector<std::string_view> lower_legend = {"LOWER", "YD OFF"};

void draw_yaw_damper_off_lit(art::Canvas& canvas) {
    art::annunciator(canvas, upper_segment.inset(1), upper_legend, LampColour::red, true);
    art::annunciator(canvas, lower_segment.inset(1), lower_legend, LampColour::red, true);
}

// ---- Background -------------------------------------------------------------

void draw_background(art::Canvas& canvas) {
    art::panel(canvas, day, canvas.bounds(), 1.5);

    // The lamp column's caps, unlit, where the column's images cover them.
    for (int i = 0; i < 3; ++i) {
        const art::Point c = lamp_centre(i);
        const art::Point at{marker_lamps_at.x + c.x, marker_lamps_at.y + c.y};
        art::fill_circle(canvas, at, lamp_radius + 1, day.bezel_dark);
        art::lamp(canvas, at, lamp_radius, column[i].colour, false);
    }

    // The window: a near-black frame holding the two dark segments.
    const art::Rect window = moved({0, 0, double(yaw_damper_off_size.width), double(yaw_damper_off_size.height)},
                                   yaw_damper_off_at);
    art::fill_rect(canvas, window.inset(-1.5), art::near_black);
    art::annunciator(canvas, moved(upper_segment.inset(1), yaw_damper_off_at), {}, LampColour::red, false);
    art::annunciator(canvas, moved(lower_segment.inset(1), yaw_damper_off_at), {}, LampColour::red, false);

    // Its placard above it.
    const double middle = window.centre().x;
    art::text_lines_centred(canvas, {art::Face::narrow_bold, 8.0}, day.placard, {middle, 30.0}, 10.0,
                            {"YAW", "DAMPER"});
    art::screw(canvas, day, {middle, 10.0}, 3.0);
    art::screw(canvas, day, {middle, background_size.height - 7.5}, 3.0);
}

}  // namespace

ZANTH_ART_MODULE("zanth_omi",
    {bitmap_background, background_size.width, background_size.height, 8, draw_background,
     "grey housing: three unlit lamp caps on the left, a dark two-segment annunciator window on the right"},
    {bitmap_marker_lamps, marker_lamps_size.width, marker_lamps_size.height, 8, draw_none_lit,
     "lamp column, no lamp lit"},
    {zanth::icon_image(bitmap_marker_lamps, 1), marker_lamps_size.width, marker_lamps_size.height, 8, draw_outer_lit,
     "lamp column, blue (bottom) lamp lit"},
    {zanth::icon_image(bitmap_marker_lamps, 2), marker_lamps_size.width, marker_lamps_size.height, 8, draw_middle_lit,
     "lamp column, amber (middle) lamp lit"},
    {zanth::icon_image(bitmap_marker_lamps, 3), marker_lamps_size.width, marker_lamps_size.height, 8, draw_inner_lit,
     "lamp column, white (top) lamp lit"},
    {bitmap_yaw_damper_off, yaw_damper_off_size.width, yaw_damper_off_size.height, 8, draw_yaw_damper_off_lit,
     "both annunciators lit, red lettering UPPER YD OFF over LOWER YD OFF"});
