// Standby compass artwork: a dark face with the reference line, the card
// strip with red graduations and labels, and the window the card shows
// through (the face with its opening cut out in exact black).
#include <cmath>

#include "compass.h"
#include "generator.h"
#include "instruments.h"

namespace {

using namespace zanth::compass;

const art::Theme& day = art::theme(art::Lighting::day);

// Where the card shows, inside the face's bezel.
constexpr art::Rect opening{3, 3, 69, 24};
constexpr art::Rgb card_face{20, 20, 21};
constexpr art::Rgb card_red{222, 52, 40};

// The face and the window share one layout; only the opening differs.
void face_layout(art::Canvas& canvas, art::Rgb opening_fill) {
    cairo_t* cr = canvas.cr();
    art::fill_rect(canvas, canvas.bounds(), day.bezel);
    art::fill_rect(canvas, {0, 0, canvas.bounds().w, 1}, day.bezel_light);
    art::fill_rect(canvas, {0, 0, 1, canvas.bounds().h}, day.bezel_light);
    art::fill_rect(canvas, {0, canvas.bounds().h - 1, canvas.bounds().w, 1}, day.bezel_dark);
    art::fill_rect(canvas, {canvas.bounds().w - 1, 0, 1, canvas.bounds().h}, day.bezel_dark);
    // A dark lip around the opening, then the opening itself.
    cairo_save(cr);
    art::rounded_rect_path(cr, opening.inset(-1), 3.5);
    art::set_colour(cr, day.bezel_dark);
    cairo_fill(cr);
    // Where the card shows through, the lip ends hard: the card is not
    // known here, and a blend would darken the lip towards the black.
    if (opening_fill == art::exact_black) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    art::rounded_rect_path(cr, opening, 3);
    art::set_colour(cr, opening_fill);
    cairo_fill(cr);
    cairo_restore(cr);
    // The reference line, one pixel wide, across the opening and a little
    // into the bezel, with a small lubber triangle at the top.
    art::fill_rect(canvas, {double(reference_column), opening.y - 2, 1, opening.h + 4}, art::white);
    cairo_save(cr);
    const double x = reference_column + 0.5;
    cairo_move_to(cr, x - 2.5, 0);
    cairo_line_to(cr, x + 2.5, 0);
    cairo_line_to(cr, x, opening.y);
    cairo_close_path(cr);
    art::set_colour(cr, art::white);
    cairo_fill(cr);
    cairo_restore(cr);
}

void draw_face(art::Canvas& canvas) { face_layout(canvas, day.dial_face); }

void draw_window(art::Canvas& canvas) { face_layout(canvas, art::exact_black); }

// The card: labels every 30 degrees, ticks every 5 along the bottom, long
// ones every 10. Ticks run past both N labels to the strip's ends so that
// the window never shows bare card.
void draw_card(art::Canvas& canvas) {
    art::fill_rect(canvas, canvas.bounds(), card_face);
    const double bottom = opening.bottom();
    const int first = -static_cast<int>(std::ceil(card_x_at(0) / (5 * pixels_per_degree))) * 5;
    for (int degrees = first; card_x_at(degrees) < canvas.width() + 1; degrees += 5) {
        const bool long_tick = degrees % 10 == 0;
        const double x = card_x_at(degrees);
        art::mark_line(canvas, {x, bottom - (long_tick ? 7 : 4)}, {x, bottom}, 1.2, card_red, "tick");
    }

    const art::Font font{art::Face::narrow_bold, 14};
    for (int label = 0; label < label_count; ++label)
        art::text_centred(canvas, font, card_red, {label_column(label) + 0.5, 12.5}, card_labels[label]);
}

}  // namespace

ZANTH_ART_MODULE("zanth_compass",
    {bitmap_background, face_size.width, face_size.height, 8, draw_face,
     "dark face with a white reference line at column 37"},
    {bitmap_card, card_size.width, card_size.height, 8, draw_card,
     "the card strip: red ticks along the bottom, red labels N 33 30 W ... 3 N every 48 pixels from column 39"},
    {bitmap_window, window_size.width, window_size.height, 8, draw_window,
     "window: the face with its opening in exact black, and the reference line", {.colour = card_face}});
