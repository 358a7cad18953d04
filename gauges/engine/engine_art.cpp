// Engine instrument cluster artwork: the panel with its fifteen dials by
// day, the same dials lit, the two needles and the lit reverser legend.
// Every graduation is laid along the direction the needle takes for its
// value, found from the needle's own calibration rows and pivot, so that
// each needle's tip lies on the mark it reads.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine.h"
#include "generator.h"
#include "instruments.h"
#include "layout_check.h"
#include "needle_table.h"
#include "record.h"

namespace {

using namespace zanth::engine;
using art::Canvas;
using art::Theme;

// ---- Dial geometry ------------------------------------------------------------

// The bezel rings are on the background only: the lit overlay holds the
// faces, so that its edge, which runs within a pixel or two of the rings,
// cuts none of them. At night the rings show dimmed round the lit faces.
constexpr double face_radius = 48.5;
constexpr double bezel_radius = 51.0;
// Between a major tick's inner end and its numeral's ink.
constexpr double numeral_gap = 2.0;
// Between the needle at rest and the numeral of the mark it rests on, which
// stands aside from its tick so that the needle does not hide it.
constexpr double rest_clearance = 2.0;
// The dial needle's own hub, and the boss on the EPR face under its thin
// needle.
constexpr double dial_needle_hub_radius = 8.5;
constexpr double epr_boss_radius = 3.5;

art::Point centre_of(zanth::Point p) { return art::pixel_centre(p.x, p.y); }

// How far the needle's tip lies from its pivot.
double reach(const NeedleShape& shape) { return shape.tip.x - shape.pivot.x; }

// One graduation: the needle's value there, how it is drawn, its numeral.
struct Mark {
    double value;
    bool major;
    std::string numeral;  // empty: none
};

struct Dial {
    std::span<const CalibrationRow> rows;
    const zanth::Point* positions;  // the pivot on the background, per engine
    const NeedleShape& needle;
    const char* legend;
    const char* units;
    std::vector<Mark> marks;
    bool units_below = false;  // in the legend's place below the pivot
};

Dial dial(std::span<const CalibrationRow> rows, const zanth::Point* positions, const NeedleShape& needle,
          const char* legend, const char* units, std::vector<Mark> marks, bool units_below = false) {
    return {rows, positions, needle, legend, units, std::move(marks), units_below};
}

std::string decimal(double value, int places) {
    char text[16];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    return text;
}

// EPR 0.8 to 2.2 in tenths, numbered every 0.4 from 1.0.
std::vector<Mark> epr_marks() {
    std::vector<Mark> marks;
    for (int tenth = 8; tenth <= 22; ++tenth) {
        const bool numbered = tenth >= 10 && (tenth - 10) % 4 == 0;
        marks.push_back({tenth / 10.0, tenth % 2 == 0, numbered ? decimal(tenth / 10.0, 1) : ""});
    }
    return marks;
}

// N1 and N2: 0 to 100 percent in fives, numbered in tens of percent every 20.
std::vector<Mark> percent_marks(double full_scale) {
    std::vector<Mark> marks;
    for (int percent = 0; percent <= 100; percent += 5) {
        const bool numbered = percent % 20 == 0;
        marks.push_back({full_scale * percent / 100.0, percent % 10 == 0,
                         numbered ? std::to_string(percent / 10) : ""});
    }
    return marks;
}

// EGT 0 to 8 hundred degrees in halves; 16383 is the 8 mark.
std::vector<Mark> egt_marks() {
    std::vector<Mark> marks;
    for (int half = 0; half <= 16; ++half)
        marks.push_back({16383.0 * half / 16.0, half % 2 == 0, half % 2 == 0 ? std::to_string(half / 2) : ""});
    return marks;
}

// Fuel flow in thousands of pounds, 500 units each: halves on the open part
// up to 6, whole thousands on the crowded part, numbered 0 to 6, 8 and 10.
std::vector<Mark> fuel_flow_marks() {
    std::vector<Mark> marks;
    for (int half = 0; half <= 20; ++half) {
        const int thousands = half / 2;
        const bool whole = half % 2 == 0;
        if (!whole && (half < 2 || thousands >= 6)) continue;
        const bool numbered = whole && (thousands <= 6 || thousands % 2 == 0);
        marks.push_back({250.0 * half, whole, numbered ? std::to_string(thousands) : ""});
    }
    return marks;
}

const std::vector<Dial>& dials() {
    static const std::vector<Dial> all = {
        dial(epr_calibration, epr_position, epr_needle, "EPR", "", epr_marks()),
        dial(n1_calibration, n1_position, dial_needle, "N1", "%RPM", percent_marks(n1_highest)),
        dial(egt_calibration, egt_position, dial_needle, "EGT", "\xC3\x97" "100 \xC2\xB0" "C", egt_marks()),
        dial(n2_calibration, n2_position, dial_needle, "N2", "%RPM", percent_marks(1.0)),
        dial(fuel_flow_calibration, fuel_flow_position, dial_needle, "FF", "\xC3\x97" "1000 LB/H", fuel_flow_marks(), true),
    };
    return all;
}

// ---- Drawing ------------------------------------------------------------------

// A line or two of lettering ("\n" between) at the place nearest `preferred`
// (an offset from the pivot) where it keeps its room from every text drawn so
// far and from the needle at rest (`at_rest`, in the canvas's pixels),
// inside the numerals' ring; at the first of `sizes` that finds a place.
// Where none does, at `preferred` for the layout check to name.
void place_lettering(Canvas& canvas, art::Face face, const std::vector<double>& sizes, art::Rgb colour, art::Point c,
                     art::Point preferred, std::string_view text, const std::vector<art::Polygon>& at_rest) {
    std::vector<std::string_view> lines;
    for (;;) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    cairo_t* cr = canvas.cr();
    const auto in_pixels = [cr](art::Point p) {
        cairo_user_to_device(cr, &p.x, &p.y);
        return p;
    };
    const art::LayoutRules rules;
    for (double size : sizes) {
        const art::Font font{face, size};
        const double pitch = size + 1.5;
        double widest = 0, tallest = 0;
        for (std::string_view line : lines) {
            const art::TextExtents e = art::text_extents(canvas, font, line);
            widest = std::max(widest, e.width);
            tallest = std::max(tallest, e.height);
        }
        const double height = tallest + pitch * double(lines.size() - 1);
        const auto clear = [&](art::Point centre) {
            const art::Point a = in_pixels({centre.x - widest / 2 - 0.5, centre.y - height / 2 - 0.5});
            const art::Point b = in_pixels({centre.x + widest / 2 + 0.5, centre.y + height / 2 + 0.5});
            const art::Polygon box = {a, {b.x, a.y}, b, {a.x, b.y}};
            for (const art::Polygon& piece : at_rest)
                if (art::distance(box, piece) < rules.mark_gap) return false;
            for (const art::DrawnText& t : canvas.drawn().texts)
                if (art::distance(box, t.ink) < rules.numeral_gap) return false;
            return true;
        };
        std::vector<art::Point> places;
        for (int y = -24; y <= 24; y += 2)
            for (int x = -20; x <= 20; x += 2)
                if (std::hypot(std::abs(x) + widest / 2, std::abs(y) + height / 2) < face_radius - 14)
                    places.push_back({c.x + x, c.y + y});
        std::stable_sort(places.begin(), places.end(), [&](art::Point a, art::Point b) {
            return std::hypot(a.x - c.x - preferred.x, a.y - c.y - preferred.y) <
                   std::hypot(b.x - c.x - preferred.x, b.y - c.y - preferred.y);
        });
        for (art::Point at : places)
            if (clear(at)) {
                art::text_lines_centred(canvas, font, colour, at, pitch, lines);
                return;
            }
    }
    art::text_lines_centred(canvas, {face, sizes.front()}, colour, {c.x + preferred.x, c.y + preferred.y},
                            sizes.front() + 1.5, lines);
}

// One dial face with its graduations, numerals and legend; the needle's tip
// reaches into every tick, minor or major.
void draw_dial(Canvas& canvas, const Theme& theme, const Dial& d, Engine engine, bool bezel) {
    const art::Point c = centre_of(d.positions[engine]);
    const double tip = reach(d.needle);
    art::dial_face(canvas, theme, c, face_radius, bezel ? bezel_radius - face_radius : 0);

    const double rim = face_radius - 1;
    const art::TickStyle major{tip - 4, std::min(tip + 8, rim), 2.0, theme.marking};
    const art::TickStyle minor{tip - 1.5, std::min(tip + 5, rim), 1.2, theme.marking};
    const art::Font numeral_font{art::Face::sans_bold, d.needle.bitmap == bitmap_epr_needle ? 8.5 : 9.0};
    // The needle rests on the first row, where the host holds it.
    const double rest = d.rows.front().value;
    const double rest_angle = art::table_angle(c, d.rows, rest, art::BeyondTable::hold, engine);
    const double shaft = std::min<double>(d.needle.size.height, 4);
    const bool epr = d.needle.bitmap == bitmap_epr_needle;
    art::needle_at_rest(canvas, c, rest_angle, tip, shaft, epr ? epr_boss_radius : dial_needle_hub_radius);
    const std::vector<art::Polygon> at_rest = canvas.drawn().marks.back().pieces;
    for (const Mark& mark : d.marks) {
        // As the host turns the needle from its own rows and pivot. Marks
        // beyond the rows continue the nearest pair's rate: the EPR scale's
        // 0.8 and 0.9 lie below the needle's rest at 1.0.
        const double angle = art::table_angle(c, d.rows, mark.value, art::BeyondTable::extend, engine);
        art::tick(canvas, c, angle, mark.major ? major : minor);
        if (mark.numeral.empty()) continue;
        double numeral_angle = angle;
        if (mark.value == rest) {
            // Turned back from the scale, off the needle.
            const art::TextExtents e = art::text_extents(canvas, numeral_font, mark.numeral);
            const double radius = major.inner_radius - numeral_gap - std::hypot(e.width, e.height) / 2;
            numeral_angle = art::numeral_aside(canvas, numeral_font, mark.numeral, radius, angle, shaft, -1,
                                               rest_clearance);
        }
        art::text_inside_radius(canvas, numeral_font, theme.marking, c, major.inner_radius - numeral_gap,
                                numeral_angle, mark.numeral);
    }
    // The thin EPR needle has no hub of its own: a boss on the face under it.
    if (epr) art::fill_circle(canvas, c, epr_boss_radius, theme.bezel_light);
    // The legend below the pivot and the units above it, both inside the
    // numerals' ring. Where the needle rests pointing up (N1, N2, fuel
    // flow), the units stand beside it, on the side it leans away from.
    if (d.units_below) {
        // Too crowded above: the units take the legend's place, smaller,
        // and the legend goes where there is room.
        place_lettering(canvas, art::Face::narrow, {6.5, 6.0, 5.5}, theme.marking_secondary, c, {0, 14}, d.units,
                        at_rest);
        place_lettering(canvas, art::Face::narrow_bold, {8.0, 7.0}, theme.marking, c, {0, -16}, d.legend, at_rest);
        return;
    }
    art::text_centred(canvas, {art::Face::narrow_bold, 8}, theme.marking, {c.x, c.y + 14}, d.legend);
    if (*d.units != '\0')
        place_lettering(canvas, art::Face::narrow, {6.5, 6.0, 5.5}, theme.marking_secondary, c, {0, -16}, d.units,
                        at_rest);
}

// The fifteen dials and the EPR readout windows, placed on the background;
// `origin` is where the canvas's top-left corner lies on the background.
void draw_dials(Canvas& canvas, const Theme& theme, zanth::Point origin, bool bezels) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_translate(cr, -origin.x, -origin.y);
    for (const Dial& d : dials())
        for (Engine engine : {engine1, engine2, engine3}) draw_dial(canvas, theme, d, engine, bezels);
    for (zanth::Point p : epr_readout_position)
        art::readout_box(canvas, theme, {double(p.x), double(p.y), double(epr_readout_box.width),
                                         double(epr_readout_box.height)});
    cairo_restore(cr);
}

art::Rect legend_box(zanth::Point at) {
    return {double(at.x), double(at.y), double(reverser_legend_size.width), double(reverser_legend_size.height)};
}

void draw_legend(Canvas& canvas, art::Rect box, bool lit) {
    art::annunciator(canvas, box, {"REVERSER", "OPERATING"}, art::LampColour::amber, lit);
}

// The panel: grey paint, the unlit reverser legends along the top with each
// engine's number beside its own, and the dials.
void draw_background(Canvas& canvas) {
    const Theme& day = art::theme(art::Lighting::day);
    art::panel(canvas, day, canvas.bounds(), 2);
    for (Engine engine : {engine1, engine2, engine3}) {
        const art::Rect box = legend_box(reverser_light_position[engine]);
        draw_legend(canvas, box, false);
        const double column = centre_of(epr_position[engine]).x;
        art::placard_text(canvas, day, {column - 41, box.centre().y}, 15, std::to_string(engine + 1));
    }
    draw_dials(canvas, day, {0, 0}, true);
}

// Only the dial faces, lit; everything around them, the bezel rings
// included, stays exact black, which the overlay's flags make transparent.
void draw_lit_overlay(Canvas& canvas) {
    draw_dials(canvas, art::theme(art::Lighting::lit), lit_overlay_position, false);
}

void draw_needle(Canvas& canvas, const NeedleShape& shape, double width, double hub_radius) {
    const Theme& day = art::theme(art::Lighting::day);
    art::needle(canvas, centre_of(shape.pivot),
                {.length = reach(shape), .width = width, .colour = day.marking, .tip_width = 1.2,
                 .hub_radius = hub_radius});
}

// White, with a dark hub round the pivot at its left end.
void draw_dial_needle(Canvas& canvas) { draw_needle(canvas, dial_needle, 3.6, dial_needle_hub_radius); }

void draw_epr_needle(Canvas& canvas) { draw_needle(canvas, epr_needle, 2.2, 0); }

void draw_reverser_legend(Canvas& canvas) { draw_legend(canvas, canvas.bounds(), true); }

}  // namespace

ZANTH_ART_MODULE("zanth_engine",
    {bitmap_background, background_size.width, background_size.height, 8, draw_background,
     "panel face: three columns of five unlit dials, EPR readout windows, unlit reverser legends"},
    {bitmap_lit_overlay, lit_overlay_size.width, lit_overlay_size.height, 8, draw_lit_overlay,
     "the fifteen dial faces lit, inside their bezel rings, on transparent black", {.colour = art::theme(art::Lighting::lit).bezel}},
    {bitmap_dial_needle, dial_needle.size.width, dial_needle.size.height, 8, draw_dial_needle,
     "white needle with a dark hub at its left end", {.colour = art::theme(art::Lighting::day).dial_face}},
    {bitmap_epr_needle, epr_needle.size.width, epr_needle.size.height, 8, draw_epr_needle, "thin white needle", {.colour = art::theme(art::Lighting::day).dial_face}},
    {bitmap_reverser_legend, reverser_legend_size.width, reverser_legend_size.height, 8, draw_reverser_legend,
     "lit orange reverser-operating legend", {bitmap_background, reverser_light_position[0].x, reverser_light_position[0].y}});
