// Radio magnetic indicator artwork: the instrument case with its dial
// opening, lubber and side marks, the VOR and ADF labels round the selector
// knobs, the two small knobs, the RMI MODE panel and the RADIO and FUEL
// buttons; the compass card and its mask; the two bearing needles; the
// selector knobs and the heading-source switch in both positions.
#include <cairo.h>

#include <cmath>
#include <functional>

#include "generator.h"
#include "instruments.h"
#include "rmi.h"

namespace {

using namespace zanth::rmi;
using art::LeverPosition;

const art::Theme& day = art::theme(art::Lighting::day);

art::Point at(zanth::Point p) { return art::pixel_centre(p.x, p.y); }
art::Rect box_of(zanth::Box b) { return {double(b.x), double(b.y), double(b.width), double(b.height)}; }

const art::Point dial = at(dial_centre);

// ---- The card ---------------------------------------------------------------------

// The host turns the texture about its centre, which is the card's hub.
constexpr art::Point card_hub{card_size.width / 2.0, card_size.height / 2.0};
constexpr double card_radius = 104;
// On the background the card fits inside its mask, clear of every edge.
static_assert(card_radius * card_texture_scale < dial_centre.x - card_mask_at.x + 0.5);
static_assert(card_radius * card_texture_scale < card_mask_at.x + card_mask_size.width - dial_centre.x - 0.5);
static_assert(card_radius * card_texture_scale < dial_centre.y - card_mask_at.y + 0.5);
static_assert(card_radius * card_texture_scale < card_mask_at.y + card_mask_size.height - dial_centre.y - 0.5);

constexpr art::Rgb card_grey{70, 72, 76};
constexpr art::Rgb card_white{244, 244, 240};

// The card's figures, every 30 degrees clockwise from N.
constexpr const char* card_figures[] = {"N", "3", "6", "E", "12", "15", "S", "21", "24", "W", "30", "33"};
constexpr double figure_radius = 80;

void draw_card(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    art::fill_circle(canvas, card_hub, card_radius, card_grey);
    const art::TickStyle long_mark{card_radius - 12, card_radius - 1, 1.8, card_white};
    const art::TickStyle short_mark{card_radius - 7, card_radius - 1, 1.2, card_white};
    for (int degrees = 0; degrees < 360; degrees += 5)
        art::tick(canvas, card_hub, degrees, degrees % 10 == 0 ? long_mark : short_mark);
    // Each figure reads upright when its heading is under the lubber mark.
    for (int k = 0; k < 12; ++k) {
        const bool cardinal = k % 3 == 0;
        const art::Point centre = art::on_dial(card_hub, figure_radius, 30.0 * k);
        cairo_save(cr);
        cairo_translate(cr, centre.x, centre.y);
        cairo_rotate(cr, 30.0 * k * M_PI / 180.0);
        art::text_centred(canvas, {art::Face::narrow_bold, cardinal ? 20.0 : 16.0}, card_white, {0, 0},
                          card_figures[k]);
        cairo_restore(cr);
    }
    art::fill_circle(canvas, card_hub, 7, card_white);
    art::fill_circle(canvas, card_hub, 5.5, card_grey);
}

// The card shows wherever its mask lies.
void draw_card_mask(art::Canvas&) {}

// ---- Needles ----------------------------------------------------------------------

constexpr art::Rgb single_needle_colour{104, 214, 116};
constexpr art::Rgb double_needle_colour{246, 204, 64};

void draw_single_needle(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const art::Point pivot = at(single_needle_shape.pivot);
    const double tip = single_needle_shape.tip.x + 0.5;
    const double head_base = tip - 30;
    cairo_save(cr);
    art::set_colour(cr, single_needle_colour);
    // The dashed shaft, from the tail to the diamond.
    for (double x = 2; x < head_base - 2; x += 14) {
        cairo_rectangle(cr, x, pivot.y - 1.6, std::min(9.0, head_base - 2 - x), 3.2);
        cairo_fill(cr);
    }
    // The hollow diamond head, its point on the tip.
    cairo_set_line_width(cr, 2.4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_move_to(cr, head_base + 1.2, pivot.y);
    cairo_line_to(cr, head_base + 15, pivot.y - 9);
    cairo_line_to(cr, tip - 2.2, pivot.y);
    cairo_line_to(cr, head_base + 15, pivot.y + 9);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, tip - 4, pivot.y - 1.2);
    cairo_line_to(cr, tip, pivot.y);
    cairo_line_to(cr, tip - 4, pivot.y + 1.2);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
    art::fill_circle(canvas, pivot, 5, single_needle_colour);
}

void draw_double_needle(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    const art::Point pivot = at(double_needle_shape.pivot);
    const double tip = double_needle_shape.tip.x + 0.5;
    const double head_base = tip - 24;
    cairo_save(cr);
    art::set_colour(cr, double_needle_colour);
    // Two bars either side of the pivot line, tied at the tail.
    for (double side : {-1.0, 1.0}) cairo_rectangle(cr, 4, pivot.y + side * 5 - 1.4, head_base + 2 - 4, 2.8);
    cairo_rectangle(cr, 4, pivot.y - 6.4, 2.8, 12.8);
    cairo_fill(cr);
    // The arrow head.
    cairo_move_to(cr, head_base, pivot.y - 10);
    cairo_line_to(cr, tip, pivot.y);
    cairo_line_to(cr, head_base, pivot.y + 10);
    cairo_close_path(cr);
    cairo_fill(cr);
    // A ring round the pivot, hollow so the card's hub shows.
    cairo_new_sub_path(cr);
    cairo_arc(cr, pivot.x, pivot.y, 7.5, 0, 2 * M_PI);
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// ---- Selector knobs ---------------------------------------------------------------

enum class Arrow { dashed, double_bar };

// A round knob with its source arrow, pointing at `angle_deg`; laid over the
// case's colour at the edges, exact black round it.
void selector_knob(art::Canvas& canvas, Arrow arrow, double angle_deg) {
    const art::Point centre{canvas.width() / 2.0, canvas.height() / 2.0};
    const double radius = std::min(canvas.width(), canvas.height()) / 2.0 - 3;
    art::draw_over_matte(canvas, day.bezel, [&](cairo_t* cr) {
        auto circle = [&](double r, art::Rgb c) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, centre.x, centre.y, r, 0, 2 * M_PI);
            art::set_colour(cr, c);
            cairo_fill(cr);
        };
        circle(radius, day.bezel_dark);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_width(cr, 1.4);
        art::set_colour(cr, art::mix(day.knob, day.metal, 0.35));
        for (int i = 0; i < 40; ++i) {
            const art::Point a = art::on_dial(centre, radius * 0.82, i * 9.0);
            const art::Point b = art::on_dial(centre, radius * 0.98, i * 9.0);
            cairo_move_to(cr, a.x, a.y);
            cairo_line_to(cr, b.x, b.y);
        }
        cairo_stroke(cr);
        circle(radius * 0.8, day.knob);

        // The arrow, drawn pointing right and turned onto its angle.
        cairo_save(cr);
        cairo_translate(cr, centre.x, centre.y);
        cairo_rotate(cr, (angle_deg - 90) * M_PI / 180.0);
        const double tail = -radius * 0.62, head = radius * 0.72, head_base = head - 8;
        const art::Rgb colour = arrow == Arrow::dashed ? single_needle_colour : double_needle_colour;
        art::set_colour(cr, colour);
        if (arrow == Arrow::dashed) {
            for (double x = tail; x < head_base - 1; x += 6) cairo_rectangle(cr, x, -1.3, std::min(4.0, head_base - x), 2.6);
        } else {
            for (double side : {-1.0, 1.0}) cairo_rectangle(cr, tail, side * 3.2 - 1.1, head_base + 1 - tail, 2.2);
        }
        cairo_fill(cr);
        cairo_move_to(cr, head_base, -6);
        cairo_line_to(cr, head, 0);
        cairo_line_to(cr, head_base, 6);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    });
}

// The left knob points right to its ADF label or up to VOR; the right knob
// left to its ADF or up to VOR.
void draw_left_selector_adf(art::Canvas& c) { selector_knob(c, Arrow::dashed, 90); }
void draw_left_selector_vor(art::Canvas& c) { selector_knob(c, Arrow::dashed, 0); }
void draw_right_selector_adf(art::Canvas& c) { selector_knob(c, Arrow::double_bar, 270); }
void draw_right_selector_vor(art::Canvas& c) { selector_knob(c, Arrow::double_bar, 0); }

// ---- RMI MODE panel ---------------------------------------------------------------

// The switch picture is the plate itself round the lever, so it needs no
// transparency.
constexpr art::Rgb mode_plate{58, 60, 64};
constexpr art::Rect mode_plate_area{57, 92, 63, 134};

void draw_heading_source_switch(art::Canvas& canvas, LeverPosition position) {
    art::fill_rect(canvas, canvas.bounds(), mode_plate);
    art::toggle_lever(canvas, day, {11.5, 2, 14, 33}, position);
}
void draw_switch_slaved(art::Canvas& c) { draw_heading_source_switch(c, LeverPosition::down); }
void draw_switch_free_gyro(art::Canvas& c) { draw_heading_source_switch(c, LeverPosition::up); }

// ---- Background -------------------------------------------------------------------

constexpr double opening_radius = 114;
constexpr double bezel_outer_radius = 124;
// The selectors' labels, by their direction from the dial's centre on the
// right (the left ones mirror them), and their gap to the ring.
constexpr double vor_label_deg = 119;
constexpr double adf_label_deg = 155;
constexpr double label_gap = 2;
constexpr art::Rect case_area{121, 4, 262, 270};

// The two small knobs in the case's upper corners.
constexpr art::Point upper_left_knob{145.5, 37.5};
const art::Point upper_right_knob{(upper_knob_left_box.x + upper_knob_right_box.x + upper_knob_right_box.width) / 2.0,
                                  upper_knob_left_box.y + upper_knob_left_box.height / 2.0 + 0.5};

void draw_case(art::Canvas& canvas) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    art::rounded_rect_path(cr, case_area.inset(-1), 15);
    art::set_colour(cr, day.bezel_dark);
    cairo_fill(cr);
    art::rounded_rect_path(cr, case_area, 14);
    art::set_colour(cr, day.bezel_light);
    cairo_fill(cr);
    art::rounded_rect_path(cr, {case_area.x + 1.5, case_area.y + 1.5, case_area.w - 1.5, case_area.h - 1.5}, 13);
    art::set_colour(cr, day.bezel);
    cairo_fill(cr);
    cairo_restore(cr);

    art::fill_circle(canvas, dial, opening_radius, day.dial_face);
    art::round_bezel(canvas, day, dial, opening_radius, bezel_outer_radius);

    // The lubber mark at the top, pointing in at the card's edge; side marks
    // every 45 degrees.
    cairo_save(cr);
    const art::Point apex = art::on_dial(dial, opening_radius - 1.5, 0);
    cairo_move_to(cr, apex.x, apex.y);
    cairo_line_to(cr, dial.x - 5.5, dial.y - bezel_outer_radius + 1);
    cairo_line_to(cr, dial.x + 5.5, dial.y - bezel_outer_radius + 1);
    cairo_close_path(cr);
    art::set_colour(cr, art::white);
    cairo_fill(cr);
    cairo_restore(cr);
    for (int k = 1; k < 8; ++k)
        art::tick(canvas, dial, 45.0 * k, {opening_radius + 1.5, bezel_outer_radius - 2, 2.6, art::white});

    for (art::Point p : {art::Point{case_area.x + 13, case_area.bottom() - 13},
                         art::Point{case_area.right() - 13, case_area.bottom() - 13}})
        art::screw(canvas, day, p, 5);

    art::rotary_knob(canvas, day, upper_left_knob, 10, 0);
    art::placard_text(canvas, day, {upper_left_knob.x - 16, upper_left_knob.y}, 12, "-");
    art::placard_text(canvas, day, {upper_left_knob.x + 16, upper_left_knob.y}, 12, "+");
    art::fill_circle(canvas, upper_right_knob, 15.5, day.bezel_dark);
    art::rotary_knob(canvas, day, upper_right_knob, 14, 0);

    // VOR above each selector, ADF at the bottom between them, on the case
    // just clear of the bezel ring: mirror images about the dial's centre.
    const art::Font label{art::Face::narrow_bold, 9};
    for (double side : {-1.0, 1.0}) {
        art::text_outside_radius(canvas, label, day.placard, dial, bezel_outer_radius + label_gap, side * vor_label_deg,
                                 "VOR");
        art::text_outside_radius(canvas, label, day.placard, dial, bezel_outer_radius + label_gap, side * adf_label_deg,
                                 "ADF");
    }
}

void draw_mode_panel(art::Canvas& canvas) {
    art::fill_rect(canvas, mode_plate_area.inset(-1), day.panel_edge_dark);
    art::fill_rect(canvas, mode_plate_area, mode_plate);
    const double x = heading_source_switch_at.x + heading_source_switch_size.width / 2.0;
    art::placard_text(canvas, day, {x, mode_plate_area.y + 11}, 9, "RMI MODE");
    art::fill_rect(canvas, {x - 24, mode_plate_area.y + 19, 48, 1}, day.placard);
    art::placard_text(canvas, day, {x, heading_source_switch_at.y - 10}, 8.5, "FREE GYRO");
    art::placard_text(canvas, day, {x, heading_source_switch_at.y + heading_source_switch_size.height + 10}, 8.5,
                      "SLAVED HDG");
}

void draw_buttons(art::Canvas& canvas) {
    constexpr art::Rgb cap{64, 66, 70};
    for (auto [box, legend] : {std::pair{radio_button_box, "RADIO"}, std::pair{fuel_button_box, "FUEL"}}) {
        const art::Rect area = box_of(box);
        art::push_button(canvas, {area.x + 12, area.y + 9, area.w - 24, area.h - 20}, legend, cap, day.placard);
    }
}

void draw_background(art::Canvas& canvas) {
    art::panel(canvas, day, canvas.bounds(), 1);
    draw_case(canvas);
    draw_mode_panel(canvas);
    draw_buttons(canvas);
}

}  // namespace

ZANTH_ART_MODULE("zanth_rmi",
    {bitmap_background, background_size.width, background_size.height, 8, draw_background,
     "the instrument case with its black dial opening, the lubber mark at the top and side marks every 45 "
     "degrees, VOR labels at both sides and ADF labels at the bottom round the selector knobs, the small knob "
     "marked - and + in the upper left corner, the upper-right knob, the RMI MODE panel (FREE GYRO above, SLAVED "
     "HDG below) and the RADIO and FUEL buttons"},
    {bitmap_card, card_size.width, card_size.height, 8, draw_card,
     "compass card, white marks and figures on grey, N at the top, hub at texture pixel (128, 128), exact black "
     "round it"},
    {bitmap_card_mask, card_mask_size.width, card_mask_size.height, 8, draw_card_mask,
     "plain black mask of the card"},
    {bitmap_double_needle, double_needle_shape.size.width, double_needle_shape.size.height, 8, draw_double_needle,
     "yellow double-bar needle with an arrow head at the tip and a ring round the pivot", {.colour = card_grey}},
    {bitmap_single_needle, single_needle_shape.size.width, single_needle_shape.size.height, 8, draw_single_needle,
     "green dashed needle with a hollow diamond head at the tip", {.colour = card_grey}},
    {bitmap_left_selector, left_selector_size.width, left_selector_size.height, 8, draw_left_selector_adf,
     "left selector: knob with a green dashed arrow pointing right, towards ADF"},
    {zanth::icon_image(bitmap_left_selector, 1), left_selector_size.width, left_selector_size.height, 8, draw_left_selector_vor,
     "left selector: knob with a green dashed arrow pointing up, towards VOR"},
    {bitmap_right_selector, right_selector_size.width, right_selector_size.height, 8, draw_right_selector_adf,
     "right selector: knob with a yellow double arrow pointing left, towards ADF"},
    {zanth::icon_image(bitmap_right_selector, 1), right_selector_size.width, right_selector_size.height, 8,
     draw_right_selector_vor, "right selector: knob with a yellow double arrow pointing up, towards VOR"},
    {bitmap_heading_source_switch, heading_source_switch_size.width, heading_source_switch_size.height, 8,
     draw_switch_slaved, "toggle lever down, towards SLAVED HDG, on the mode panel's paint"},
    {zanth::icon_image(bitmap_heading_source_switch, 1), heading_source_switch_size.width, heading_source_switch_size.height, 8,
     draw_switch_free_gyro, "toggle lever up, towards FREE GYRO, on the mode panel's paint"});
