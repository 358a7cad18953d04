// Low-fuel and master caution annunciator artwork: a matte black panel with
// a dark window for each light, the push-button bezel round the HEIGHT
// light and the MASTER CAUTION legend plate, unlit; the MASTER CAUTION
// plate lit, dark letters on pale yellow; the LOW FUEL, HEIGHT and
// ALTITUDE ALERT legends lit, on exact black.
//
// Those three lights are drawn with the transparency bit: around its
// letters each shows the dark window under it, and hidden it leaves the
// window dark. The acknowledge cap is drawn without that bit and stays an
// opaque black cover over the HEIGHT light.
#include <string_view>
#include <vector>

#include "generator.h"
#include "instruments.h"
#include "low_fuel.h"

namespace {

using namespace zanth::low_fuel;

const art::Theme& day = art::theme(art::Lighting::day);

// The panel face, the windows the lights show in, and their frames.
const art::Rgb panel_face = day.dial_face;
constexpr art::Rgb window_glass = art::near_black;
const art::Rgb window_frame = day.bezel;

// The MASTER CAUTION plate, unlit and lit.
constexpr art::Rgb olive_plate{58, 60, 30};
constexpr art::Rgb olive_letters{100, 102, 60};
constexpr art::Rgb pale_yellow_plate{250, 238, 150};
constexpr art::Rgb dark_letters{44, 36, 12};

// The lit legends' glow.
const art::Rgb amber_glow = art::lamp_shades(art::LampColour::amber, true).legend;

art::Rect rect_of(zanth::Point at, zanth::Size size) {
    return {double(at.x), double(at.y), double(size.width), double(size.height)};
}

// In a light's own bitmap, the whole light.
art::Rect own_rect(zanth::Size size) { return {0, 0, double(size.width), double(size.height)}; }

// Shared candidate: a legend fitted to its box, and a black-face
// annunciator's lit legend (letters and a thin frame glowing on exact
// black, so that the light's window shows round them) for the art kit.

// Legend lines centred in `box`, as large as its width and height allow.
void legend(art::Canvas& canvas, art::Rect box, const std::vector<std::string_view>& lines, art::Rgb colour) {
    const double pitch = box.h / static_cast<double>(lines.size());
    art::Font font{art::Face::narrow_bold, 100};
    const double cap = art::text_extents(canvas, font, "H").height / 100;
    font.size = pitch * 0.62 / cap;
    for (std::string_view line : lines) {
        const double width = art::text_extents(canvas, font, line).width;
        if (width > box.w) font.size *= box.w / width;
    }
    art::text_lines_centred(canvas, font, colour, box.centre(), pitch, lines);
}

// A lit legend inside a thin lit frame, on exact black.
void lit_legend(art::Canvas& canvas, zanth::Size size, const std::vector<std::string_view>& lines, art::Rgb glow) {
    const art::Rect frame = own_rect(size).inset(2.5);
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    art::rounded_rect_path(cr, frame, 3);
    art::set_colour(cr, glow);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_restore(cr);
    legend(canvas, frame.inset(5), lines, glow);
}

// ---- The MASTER CAUTION plate: one layout, unlit on the panel, lit alone ----

constexpr std::string_view master_caution_lines[] = {"MASTER", "CAUTION"};

void master_caution_plate(art::Canvas& canvas, art::Rect light, art::Rgb plate, art::Rgb letters) {
    const art::Rect face = light.inset(1);
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    art::rounded_rect_path(cr, face, 4);
    art::set_colour(cr, plate);
    cairo_fill(cr);
    cairo_restore(cr);
    legend(canvas, face.inset(5), {std::begin(master_caution_lines), std::end(master_caution_lines)}, letters);
}

// ---- Background ----------------------------------------------------------------

// A dark window with a thin frame round it, where a light shows.
void light_window(art::Canvas& canvas, art::Rect light) {
    art::fill_rect(canvas, light.inset(-2), window_frame);
    art::fill_rect(canvas, light, window_glass);
}

void draw_background(art::Canvas& canvas) {
    const art::Rect whole = canvas.bounds();
    art::fill_rect(canvas, whole, panel_face);
    art::fill_rect(canvas, {0, 0, whole.w, 1}, day.bezel_light);
    art::fill_rect(canvas, {0, 0, 1, whole.h}, day.bezel_light);
    art::fill_rect(canvas, {0, whole.h - 1, whole.w, 1}, day.bezel_dark);
    art::fill_rect(canvas, {whole.w - 1, 0, 1, whole.h}, day.bezel_dark);
    // Three screws: the HEIGHT button's bezel takes the fourth corner.
    for (art::Point p : {art::Point{7, 7}, art::Point{whole.w - 7, 7}, art::Point{7, whole.h - 7}})
        art::screw(canvas, day, p, 3.5);

    light_window(canvas, rect_of(low_fuel_light_at, low_fuel_light_size));
    light_window(canvas, rect_of(altitude_alert_light_at, altitude_alert_light_size));

    // The HEIGHT light is a push button: a bezel round the cap's area, the
    // window inside it.
    const art::Rect cap = rect_of(acknowledge_cap_at, acknowledge_cap_size);
    art::rect_bezel(canvas, day, cap.inset(-3), 3, 3);
    art::fill_rect(canvas, cap, window_glass);

    const art::Rect master_caution = rect_of(master_caution_light_at, master_caution_light_size);
    art::fill_rect(canvas, master_caution.inset(-1), window_frame);
    master_caution_plate(canvas, master_caution, olive_plate, olive_letters);
}

// ---- Lights --------------------------------------------------------------------

void draw_master_caution_light(art::Canvas& canvas) {
    master_caution_plate(canvas, own_rect(master_caution_light_size), pale_yellow_plate, dark_letters);
}

void draw_low_fuel_light(art::Canvas& canvas) { lit_legend(canvas, low_fuel_light_size, {"LOW", "FUEL"}, amber_glow); }
void draw_height_light(art::Canvas& canvas) { lit_legend(canvas, height_light_size, {"HEIGHT"}, amber_glow); }
void draw_altitude_alert_light(art::Canvas& canvas) {
    lit_legend(canvas, altitude_alert_light_size, {"ALTITUDE", "ALERT"}, amber_glow);
}

// Solid black, opaque: its flags do not make black transparent.
void draw_acknowledge_cap(art::Canvas&) {}

}  // namespace

ZANTH_ART_MODULE("zanth_low_fuel",
    {bitmap_background, background_size.width, background_size.height, 8, draw_background,
     "matte black panel with dark light windows, the HEIGHT push-button bezel and the unlit dark olive "
     "MASTER CAUTION legend in the upper right corner"},
    {bitmap_low_fuel_light, low_fuel_light_size.width, low_fuel_light_size.height, 8, draw_low_fuel_light,
     "LOW FUEL lit in amber, on black"},
    {bitmap_master_caution_light, master_caution_light_size.width, master_caution_light_size.height, 8,
     draw_master_caution_light, "lit MASTER CAUTION legend, dark letters on pale yellow"},
    {bitmap_height_light, height_light_size.width, height_light_size.height, 8, draw_height_light,
     "HEIGHT lit in amber, on black"},
    {bitmap_acknowledge_cap, acknowledge_cap_size.width, acknowledge_cap_size.height, 8, draw_acknowledge_cap,
     "solid black: the acknowledge cap"},
    {bitmap_altitude_alert_light, altitude_alert_light_size.width, altitude_alert_light_size.height, 8,
     draw_altitude_alert_light, "ALTITUDE ALERT lit in amber, on black"});
