// Landing gear and flaps panel artwork: the panel with its TAT and flap
// dials, the unlit lights and the lever slot by day; the same dials and the
// LANDING GEAR legend lit; the lit legends and lamps; the needles; the lever
// up and down.
//
// Every graduation is laid along the direction its needle takes for the
// mark's value, found from the needle's own calibration rows and pivot, so
// that each needle's tip lies on the mark it reads. Each light is drawn on
// the background unlit in the very box its lit image covers.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "gear.h"
#include "generator.h"
#include "instruments.h"
#include "needle_table.h"

namespace {

using namespace zanth::gear;
using art::Canvas;
using art::LampColour;
using art::Theme;

const Theme& day = art::theme(art::Lighting::day);
const Theme& lit = art::theme(art::Lighting::lit);

art::Point centre_of(zanth::Point p) { return art::pixel_centre(p.x, p.y); }
art::Rect rect_of(zanth::Box b) { return {double(b.x), double(b.y), double(b.width), double(b.height)}; }

// How far a needle's tip lies from its pivot.
double reach(const NeedleShape& shape) { return shape.tip.x - shape.pivot.x; }

// Marks lie where the host turns a needle for their value, from its own rows.
constexpr auto hold = art::BeyondTable::hold;

// ---- Dials --------------------------------------------------------------------

constexpr double tat_face_radius = 47.0;
constexpr double tat_bezel_radius = 51.5;  // the overlay's left edge touches it
constexpr double flaps_face_radius = 46.0;
constexpr double flaps_bezel_radius = 50.5;

// TAT: a numbered major mark at every table row (-70 to 50 in twenties), a
// minor mark half-way between each two.
void draw_tat_dial(Canvas& canvas, const Theme& theme) {
    const art::Point c = centre_of(tat_position);
    const zanth::Graduations rows(tat_calibration);
    const double tip = reach(tat_needle_shape);
    art::dial_face(canvas, theme, c, tat_face_radius, tat_bezel_radius - tat_face_radius);
    const art::TickStyle major{tip - 5, tat_face_radius - 1, 2.0, theme.marking};
    const art::TickStyle minor{tip - 2, tat_face_radius - 1, 1.2, theme.marking};
    const art::Font numeral{art::Face::sans_bold, 8};
    // The needle rests on the first row, where the host holds it.
    art::needle_at_rest(canvas, c, art::table_angle(c, rows, rows.rows[0].value, hold), tip, 3.4, 7);
    for (std::uint32_t k = 0; k < rows.count; ++k) {
        const int mark = tat_lowest_mark + tat_mark_step * static_cast<int>(k);
        const double angle = art::table_angle(c, rows, rows.rows[k].value, hold);
        art::tick(canvas, c, angle, major);
        // The first stands aside from the needle resting on its mark.
        const std::string text = std::to_string(mark);
        const double at = k == 0 ? art::numeral_aside(canvas, numeral, text, tip - 14, angle, 3.4, -1, 1) : angle;
        art::text_on_dial(canvas, numeral, theme.marking, c, tip - 14, at, text);
        if (k + 1 < rows.count)
            art::tick(canvas, c, art::table_angle(c, rows, (mark + tat_mark_step / 2) / tat_scale, hold), minor);
    }
    art::text_centred(canvas, {art::Face::narrow_bold, 9}, theme.marking, {c.x, c.y + 18}, "TAT");
    art::text_centred(canvas, {art::Face::narrow, 7}, theme.marking_secondary, {c.x, c.y + 29}, "\xC2\xB0" "C");
}

// FLAPS: the scale arc from UP round to 40, and a numbered mark at each of
// the dial's marks; the rows between marks only shape the needle's travel.
void draw_flaps_dial(Canvas& canvas, const Theme& theme, zanth::Point position, zanth::Graduations rows) {
    const art::Point c = centre_of(position);
    const double tip = reach(flaps_needle_shape);
    art::dial_face(canvas, theme, c, flaps_face_radius, flaps_bezel_radius - flaps_face_radius);

    const double up = art::table_angle(c, rows, rows.rows[0].value, hold);
    const double full = art::table_angle(c, rows, rows.rows[rows.count - 1].value, hold);
    const double arc_radius = tip - 6;
    art::range_arc(canvas, c, arc_radius, up, full, 1.2, theme.marking);

    const art::TickStyle major{arc_radius, tip + 1.5, 2.0, theme.marking};
    const art::Font numeral{art::Face::sans_bold, 7};
    art::needle_at_rest(canvas, c, up, tip, 3.4, 7);
    for (const FlapMark& mark : flap_marks) {
        const double angle = art::table_angle(c, rows, rows.rows[mark.row].value, hold);
        art::tick(canvas, c, angle, major);
        // Beyond the tick's end, inside the face's rim.
        art::text_inside_radius(canvas, numeral, theme.marking, c, flaps_face_radius - 2, angle, mark.legend);
    }
    // The legend in the scale's gap, between 40 and UP.
    const art::Point legend = art::on_dial(c, 22, (full + up) / 2 + (up < full ? 180 : 0));
    art::text_centred(canvas, {art::Face::narrow_bold, 8.5}, theme.marking, legend, "FLAPS");
}

// The lever's legend beside the slot, lit with the dials at night.
constexpr art::Point landing_gear_legend{147, 266};

void draw_landing_gear_legend(Canvas& canvas, const Theme& theme) {
    art::text_lines_centred(canvas, {art::Face::narrow_bold, 8}, theme.placard, landing_gear_legend, 10,
                            {"LANDING", "GEAR"});
}

// The three dials and the legend, placed on the background; `origin` is
// where the canvas's top-left corner lies on the background.
void draw_lit_faces(Canvas& canvas, const Theme& theme, zanth::Point origin) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_translate(cr, -origin.x, -origin.y);
    draw_tat_dial(canvas, theme);
    draw_flaps_dial(canvas, theme, upper_flaps_position,
                    zanth::graduations_of_dial<flaps_calibration, upper_dial>);
    draw_flaps_dial(canvas, theme, lower_flaps_position,
                    zanth::graduations_of_dial<flaps_calibration, lower_dial>);
    draw_landing_gear_legend(canvas, theme);
    cairo_restore(cr);
}

// ---- Legends and lamps ------------------------------------------------------------

// The housing the gear lights, the warning light and the LE flaps window sit in.
constexpr art::Rgb housing{30, 30, 32};

// Lettering sized so that each line's capitals fill `fill` of its pitch,
// narrowed where a line would be wider than the box allows.
void legend_lines(Canvas& canvas, art::Rect box, const std::vector<std::string_view>& lines, art::Rgb colour,
                  double fill = 0.72) {
    const double pitch = box.h / static_cast<double>(lines.size());
    const double cap_ratio = art::text_extents(canvas, {art::Face::narrow_bold, 100}, "H").height / 100;
    art::Font font{art::Face::narrow_bold, pitch * fill / cap_ratio};
    for (std::string_view line : lines) {
        const double w = art::text_extents(canvas, font, line).width;
        if (w > box.w * 0.84) font.size *= box.w * 0.84 / w;
    }
    art::text_lines_centred(canvas, font, colour, box.centre(), pitch, lines);
}

// A legend plate filling its box, the letters lit or not: the lens and
// legend alone, so that a lit image, which the host does not dim, carries
// no housing. The background draws it unlit in the box where the lit image
// will cover it exactly, in the housing round the boxes; the plate's
// rounded corners show the housing's colour.
void legend_plate(Canvas& canvas, art::Rect box, const std::vector<std::string_view>& lines, LampColour colour,
                  bool lit_up) {
    art::fill_rect(canvas, box, housing);
    art::annunciator(canvas, box, {}, colour, lit_up);
    legend_lines(canvas, box.inset(2), lines, art::lamp_shades(colour, lit_up).legend);
}

// Letters one above the other, for the narrow legends.
std::vector<std::string_view> stacked(std::string_view word) {
    std::vector<std::string_view> letters;
    for (std::size_t i = 0; i < word.size(); ++i) letters.push_back(word.substr(i, 1));
    return letters;
}

struct LegendArt {
    const Light& light;
    std::vector<std::string_view> lines;
    LampColour colour;
};

const std::vector<LegendArt>& gear_legends() {
    static const std::vector<LegendArt> all = {
        {doors_legend, stacked("DOORS"), LampColour::red},
        {left_gear_red_legend, {"LEFT", "GEAR"}, LampColour::red},
        {nose_gear_red_legend, {"NOSE", "GEAR"}, LampColour::red},
        {right_gear_red_legend, {"RIGHT", "GEAR"}, LampColour::red},
        {left_gear_green_legend, {"LEFT", "GEAR"}, LampColour::green},
        {nose_gear_green_legend, {"NOSE", "GEAR"}, LampColour::green},
        {right_gear_green_legend, {"RIGHT", "GEAR"}, LampColour::green},
        {tail_legend, stacked("TAIL"), LampColour::red},
    };
    return all;
}

void draw_legend_at(Canvas& canvas, const LegendArt& legend, art::Rect box, bool lit_up) {
    legend_plate(canvas, box, legend.lines, legend.colour, lit_up);
}

// The LE flaps window: two amber legends, one above the other.
void draw_le_flaps(Canvas& canvas, art::Rect box, bool lit_up) {
    const double half = box.h / 2;
    for (int i = 0; i < 2; ++i)
        legend_plate(canvas, {box.x, box.y + i * half, box.w, half}, {"LE FLAPS"}, LampColour::amber, lit_up);
}

// The warning light: a red plate with WARN stacked and PUSH TO RESET below,
// its rounded corners seen through onto the housing round it.
constexpr art::Rgb warning_lit_plate{226, 34, 22};
constexpr art::Rgb warning_lit_centre{255, 96, 64};
constexpr art::Rgb warning_lit_letters{255, 236, 226};

void warning_plate_path(cairo_t* cr, art::Rect box) { art::rounded_rect_path(cr, box.inset(0.5), 5); }

void draw_warning(Canvas& canvas, art::Rect box, bool lit_up) {
    const art::LampShades dark = art::lamp_shades(LampColour::red, false);
    art::draw_over_matte(canvas, housing, [&](cairo_t* cr) {
        warning_plate_path(cr, box);
        if (lit_up) {
            const art::Point c = box.centre();
            cairo_pattern_t* glow = cairo_pattern_create_radial(c.x, c.y - 6, 2, c.x, c.y, box.h * 0.6);
            art::add_stop(glow, 0, warning_lit_centre);
            art::add_stop(glow, 1, warning_lit_plate);
            cairo_set_source(cr, glow);
            cairo_fill(cr);
            cairo_pattern_destroy(glow);
        } else {
            art::set_colour(cr, dark.glass);
            cairo_fill(cr);
        }
    });
    const art::Rgb letters = lit_up ? warning_lit_letters : dark.legend;
    const art::Rect inside = box.inset(3);
    const double split = inside.h * 0.7;
    legend_lines(canvas, {inside.x, inside.y, inside.w, split}, stacked("WARN"), letters, 0.74);
    legend_lines(canvas, {inside.x, inside.y + split, inside.w, inside.h - split}, {"PUSH TO", "RESET"}, letters,
                 0.62);
}

// The low oil pressure lamp: a hexagonal metal rim round red glass.
void hexagon_path(cairo_t* cr, art::Rect box) {
    const double q = box.w / 4;
    const double mid = box.y + box.h / 2;
    cairo_move_to(cr, box.x, mid);
    cairo_line_to(cr, box.x + q, box.y);
    cairo_line_to(cr, box.right() - q, box.y);
    cairo_line_to(cr, box.right(), mid);
    cairo_line_to(cr, box.right() - q, box.bottom());
    cairo_line_to(cr, box.x + q, box.bottom());
    cairo_close_path(cr);
}

void oil_lamp_glass(cairo_t* cr, art::Rect box, bool lit_up) {
    const art::LampShades shades = art::lamp_shades(LampColour::red, lit_up);
    const art::Rect glass = box.inset(4);
    hexagon_path(cr, glass);
    const art::Point c = glass.centre();
    cairo_pattern_t* light = cairo_pattern_create_radial(c.x, c.y, 0, c.x, c.y, glass.w / 2);
    const art::Rgb centre = lit_up ? shades.glow : art::mix(shades.glass, art::white, 0.1);
    art::add_stop(light, 0, centre);
    art::add_stop(light, 1, shades.glass);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
}

// Unlit, on the background: the rim and the glass. Lit: the glass alone,
// on see-through black, over the background's rim, which the host dims.
void draw_oil_lamp(Canvas& canvas, art::Rect box, bool lit_up) {
    if (lit_up) {
        cairo_save(canvas.cr());
        oil_lamp_glass(canvas.cr(), box, true);
        cairo_restore(canvas.cr());
        return;
    }
    art::draw_over_matte(canvas, day.panel, [&](cairo_t* cr) {
        hexagon_path(cr, box.inset(0.5));
        art::set_colour(cr, day.metal_dark);
        cairo_fill(cr);
        hexagon_path(cr, box.inset(1.5));
        art::set_colour(cr, day.bezel);
        cairo_fill(cr);
        oil_lamp_glass(cr, box, false);
    });
}

// ---- Lever slot and lever ------------------------------------------------------------

constexpr art::Rect slot_plate{184, 132, 22, 270};
constexpr art::Rect slot_groove{191, 146, 8, 240};
constexpr double slot_label_gap = 2;  // between a label's right end and the plate
constexpr double slot_label_size = 7.5;

void draw_slot(Canvas& canvas) {
    art::rounded_rect_path(canvas.cr(), slot_plate, 4);
    art::set_colour(canvas.cr(), day.bezel);
    cairo_fill(canvas.cr());
    art::rounded_rect_path(canvas.cr(), slot_groove, 3);
    art::set_colour(canvas.cr(), art::near_black);
    cairo_fill(canvas.cr());
    struct Stop {
        double y;
        const char* label;
    };
    const Stop stops[] = {
        {double(knob_up_centre.y), "UP"}, {double(lever_off_y), "OFF"}, {double(knob_down_centre.y), "DN"}};
    for (const Stop& stop : stops) {
        const double y = stop.y + 0.5;
        art::mark_line(canvas, {slot_plate.x + 1, y}, {slot_groove.x - 1, y}, 1.5, day.placard, "stop mark");
        const double width = art::text_extents(canvas, {art::Face::narrow_bold, slot_label_size}, stop.label).width;
        art::placard_text(canvas, day, {slot_plate.x - slot_label_gap - width / 2, y}, slot_label_size, stop.label);
    }
}

// The lever in the slot: a chrome stem reaching from the knob toward OFF,
// and the wheel-shaped knob seen edge on.
void draw_lever(Canvas& canvas, zanth::Point knob_on_background) {
    const art::Point knob =
        centre_of({knob_on_background.x - lever_position.x, knob_on_background.y - lever_position.y});
    const double toward_off = knob_on_background.y < lever_off_y ? 1 : -1;
    art::draw_over_matte(canvas, day.bezel, [&](cairo_t* cr) {
        const double stem = 34;
        cairo_rectangle(cr, knob.x - 3, std::min(knob.y, knob.y + toward_off * stem), 6, stem);
        cairo_pattern_t* chrome = cairo_pattern_create_linear(knob.x - 3, 0, knob.x + 3, 0);
        cairo_pattern_add_color_stop_rgb(chrome, 0, 0.45, 0.46, 0.48);
        cairo_pattern_add_color_stop_rgb(chrome, 0.45, 0.93, 0.94, 0.95);
        cairo_pattern_add_color_stop_rgb(chrome, 1, 0.38, 0.39, 0.41);
        cairo_set_source(cr, chrome);
        cairo_fill(cr);
        cairo_pattern_destroy(chrome);

        const art::Rect wheel{knob.x - 11, knob.y - 8, 22, 16};
        art::rounded_rect_path(cr, wheel, 6);
        cairo_pattern_t* face = cairo_pattern_create_linear(0, wheel.y, 0, wheel.bottom());
        cairo_pattern_add_color_stop_rgb(face, 0, 0.98, 0.98, 0.97);
        cairo_pattern_add_color_stop_rgb(face, 0.6, 0.84, 0.84, 0.83);
        cairo_pattern_add_color_stop_rgb(face, 1, 0.55, 0.55, 0.55);
        cairo_set_source(cr, face);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(face);
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.31);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // The tread of the wheel's rim.
        cairo_set_source_rgb(cr, 0.55, 0.55, 0.56);
        for (double x = wheel.x + 5; x < wheel.right() - 4; x += 3.5) {
            cairo_move_to(cr, x, wheel.y + 3);
            cairo_line_to(cr, x, wheel.bottom() - 3);
        }
        cairo_stroke(cr);
    });
}

// ---- The bitmaps -------------------------------------------------------------

// The panel by day: the dials, the lights unlit in their boxes, the lever
// slot, the placards.
void draw_background(Canvas& canvas) {
    art::panel(canvas, day, canvas.bounds(), 2);
    draw_lit_faces(canvas, day, {0, 0});

    // The gear light block and the warning light in one housing.
    art::rounded_rect_path(canvas.cr(), {126, 2, 83, 95}, 3);
    art::set_colour(canvas.cr(), housing);
    cairo_fill(canvas.cr());
    for (const LegendArt& legend : gear_legends()) draw_legend_at(canvas, legend, rect_of(legend.light.box), false);
    const art::Rect warning = rect_of(warning_lamp.box);
    art::rounded_rect_path(canvas.cr(), warning.inset(-2), 4);
    art::set_colour(canvas.cr(), housing);
    cairo_fill(canvas.cr());
    draw_warning(canvas, warning, false);

    draw_slot(canvas);

    draw_le_flaps(canvas, rect_of(le_flaps_legend.box), false);

    // LOW OIL PRESSURE over the three lamps, each engine's number below its own.
    const art::Rect first = rect_of(low_oil_lamp[0].box), last = rect_of(low_oil_lamp[2].box);
    art::placard_text(canvas, day, {(first.x + last.right()) / 2, first.y - 9}, 7.5, "LOW OIL PRESSURE");
    for (int engine = 0; engine < 3; ++engine) {
        const art::Rect lamp = rect_of(low_oil_lamp[engine].box);
        draw_oil_lamp(canvas, lamp, false);
        art::placard_text(canvas, day, {lamp.centre().x, lamp.bottom() + 7}, 7.5, std::to_string(engine + 1));
    }
}

// The lit dials and legend; everything else exact black, which the overlay's
// flags make transparent, so the lights below it show through.
void draw_lit_overlay(Canvas& canvas) { draw_lit_faces(canvas, lit, lit_overlay_position); }

const LegendArt& legend_of(zanth::s32 bitmap) {
    for (const LegendArt& legend : gear_legends())
        if (legend.light.bitmap == bitmap) return legend;
    return gear_legends().front();
}

template <zanth::s32 bitmap>
void draw_lit_legend(Canvas& canvas) {
    draw_legend_at(canvas, legend_of(bitmap), canvas.bounds(), true);
}

void draw_warning_lit(Canvas& canvas) { draw_warning(canvas, canvas.bounds(), true); }
void draw_le_flaps_lit(Canvas& canvas) { draw_le_flaps(canvas, canvas.bounds(), true); }
void draw_oil_lamp_lit(Canvas& canvas) { draw_oil_lamp(canvas, canvas.bounds(), true); }

void draw_needle(Canvas& canvas, const NeedleShape& shape) {
    art::needle(canvas, centre_of(shape.pivot),
                {.length = reach(shape), .width = 3.4, .colour = day.marking, .tip_width = 1.2, .hub_radius = 7});
}
void draw_flaps_needle(Canvas& canvas) { draw_needle(canvas, flaps_needle_shape); }
void draw_tat_needle(Canvas& canvas) { draw_needle(canvas, tat_needle_shape); }

void draw_lever_up(Canvas& canvas) { draw_lever(canvas, knob_up_centre); }
void draw_lever_down(Canvas& canvas) { draw_lever(canvas, knob_down_centre); }

constexpr int w(zanth::Box b) { return b.width; }
constexpr int h(zanth::Box b) { return b.height; }

}  // namespace

ZANTH_ART_MODULE("zanth_gear",
    {bitmap_background, background_size.width, background_size.height, 8, draw_background,
     "panel face: TAT and two FLAPS dials, unlit gear lights and WARN light, lever slot with UP, OFF, DN, "
     "unlit LOW OIL PRESSURE lamps and LE FLAPS window"},
    {bitmap_lit_overlay, lit_overlay_size.width, lit_overlay_size.height, 8, draw_lit_overlay,
     "the TAT and flap dials lit and a lit LANDING GEAR legend, on transparent black"},
    {bitmap_doors_legend, w(doors_legend.box), h(doors_legend.box), 24, draw_lit_legend<bitmap_doors_legend>,
     "red DOORS legend, letters stacked"},
    {bitmap_left_gear_red, w(left_gear_red_legend.box), h(left_gear_red_legend.box), 24,
     draw_lit_legend<bitmap_left_gear_red>, "red LEFT GEAR legend"},
    {bitmap_nose_gear_red, w(nose_gear_red_legend.box), h(nose_gear_red_legend.box), 24,
     draw_lit_legend<bitmap_nose_gear_red>, "red NOSE GEAR legend"},
    {bitmap_right_gear_red, w(right_gear_red_legend.box), h(right_gear_red_legend.box), 24,
     draw_lit_legend<bitmap_right_gear_red>, "red RIGHT GEAR legend"},
    {bitmap_left_gear_green, w(left_gear_green_legend.box), h(left_gear_green_legend.box), 24,
     draw_lit_legend<bitmap_left_gear_green>, "green LEFT GEAR legend"},
    {bitmap_nose_gear_green, w(nose_gear_green_legend.box), h(nose_gear_green_legend.box), 24,
     draw_lit_legend<bitmap_nose_gear_green>, "green NOSE GEAR legend"},
    {bitmap_right_gear_green, w(right_gear_green_legend.box), h(right_gear_green_legend.box), 24,
     draw_lit_legend<bitmap_right_gear_green>, "green RIGHT GEAR legend"},
    {bitmap_warning_light, w(warning_lamp.box), h(warning_lamp.box), 24, draw_warning_lit,
     "the warning light lit: bright red, WARN stacked, PUSH TO RESET below"},
    {bitmap_tail_legend, w(tail_legend.box), h(tail_legend.box), 24, draw_lit_legend<bitmap_tail_legend>,
     "red TAIL legend, letters stacked"},
    {bitmap_le_flaps_legend, w(le_flaps_legend.box), h(le_flaps_legend.box), 8, draw_le_flaps_lit,
     "two amber LE FLAPS legends, one above the other, lit"},
    {bitmap_low_oil_lamp, w(low_oil_lamp[0].box), h(low_oil_lamp[0].box), 8, draw_oil_lamp_lit,
     "a lit red hexagonal lamp", {bitmap_background, low_oil_lamp[0].box.x, low_oil_lamp[0].box.y}},
    {bitmap_flaps_needle, flaps_needle_shape.size.width, flaps_needle_shape.size.height, 8, draw_flaps_needle,
     "short white needle with a dark round hub", {.colour = day.dial_face}},
    {bitmap_tat_needle, tat_needle_shape.size.width, tat_needle_shape.size.height, 8, draw_tat_needle,
     "long white needle with a dark round hub", {.colour = day.dial_face}},
    {bitmap_lever_up, lever_size.width, lever_size.height, 8, draw_lever_up,
     "lever strip with the knob at the top (lever up)", {bitmap_background, lever_position.x, lever_position.y, day.panel}},
    {bitmap_lever_down, lever_size.width, lever_size.height, 8, draw_lever_down,
     "lever strip with the knob at the bottom (lever down)", {bitmap_background, lever_position.x, lever_position.y, day.panel}});
