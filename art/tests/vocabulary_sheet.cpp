// A sheet of every piece of the vocabulary, drawn by one layout function
// with the day theme and with the lit theme:
//   art_vocabulary_sheet OUTDIR
// writes OUTDIR/vocabulary_day.png and vocabulary_lit.png as drawn, and
// vocabulary_day_8bit.png and vocabulary_lit_8bit.png after quantizing.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "instruments.h"
#include "quantize.h"

namespace {

using namespace art;

// Draws `draw` turned so that +x points along angle_deg, about `pivot`.
template <typename Draw>
void turned(Canvas& canvas, Point pivot, double angle_deg, Draw draw) {
    cairo_t* cr = canvas.cr();
    // Translation and rotation pile up on the shared context, so this save and the restore after
    // draw() keep the turn from reaching later pieces. The callback draws around (0, 0), which now
    // lies on the pivot, and must balance its own saves.
    cairo_save(cr);
    cairo_translate(cr, pivot.x, pivot.y);
    // Dial angles count clockwise from straight up, while an unrotated +x points right, hence the
    // 90. An angle of 90 leaves the drawing unturned, 0 turns +x upwards, and 312 turns it by 222
    // degrees.
    cairo_rotate(cr, (angle_deg - 90) * M_PI / 180);
    draw();
    cairo_restore(cr);
}

// The point is the middle of the title, not its left end, which is why the callers add about half
// their block's width to at.x.
void section_title(Canvas& canvas, const Theme& t, Point at, const char* title) {
    placard_text(canvas, t, at, 11, title);
}

void sample_dial(Canvas& canvas, const Theme& t, Point c) {
    dial_face(canvas, t, c, 90, 10);
    // 0 to 100 over 300 degrees, from 210 clockwise.
    const double from = 210, to = 150 + 360;
    // One unit of the scale is 3 degrees, so offsets from the start divide by 3: the green arc
    // covers 60 to 80, the amber one 80 to 90, and the red tick stands at 90.
    range_arc(canvas, c, 84, from + 180, from + 240, 5, {40, 170, 60});
    range_arc(canvas, c, 84, from + 240, from + 270, 5, {230, 170, 20});
    tick(canvas, c, from + 270, {78, 88, 3, {220, 30, 24}});
    // Counting both ends, 51 ticks over 300 degrees stand 6 degrees or 2 units apart, and 11 ticks
    // stand 30 degrees or 10 units apart. Every fifth fine tick therefore falls under a longer,
    // thicker one, and the numerals below use the same 30-degree step.
    ticks(canvas, c, from, to, 51, {80, 87, 1, t.marking});
    ticks(canvas, c, from, to, 11, {74, 87, 2.4, t.marking});
    for (int i = 0; i <= 10; ++i)
        text_on_dial(canvas, {Face::sans_bold, 15}, t.marking, c, 60, from + 30 * i, std::to_string(i * 10));
    // Marks laid at table points: the direction from the pivot decides.
    for (Point target : {Point{c.x + 50, c.y + 80}, Point{c.x - 70, c.y - 10}})
        tick_toward(canvas, c, target, {88, 96, 2, {80, 200, 255}});
    text_centred(canvas, {Face::narrow_bold, 13}, t.marking_secondary, {c.x, c.y + 30}, "N1 %RPM");
    readout_box(canvas, t, {c.x - 22, c.y - 46, 44, 18});
    text_in_box(canvas, {Face::sans_bold, 14}, {227, 227, 227}, {c.x - 22, c.y - 46, 44, 18}, "1.85");
    // The angle is 210 + 90 + 12 = 312 degrees, which is 102 past the start and reads 34 on the
    // scale. The needle comes last so that it lies over the numerals and the readout, and its
    // pivot is {0, 0} because turned() has moved the origin to the dial's centre.
    turned(canvas, c, from + 3 * 30 + 12, [&] {
        needle(canvas, {0, 0},
               {.length = 82, .width = 5, .colour = t.marking, .tail_length = 16, .tail_width = 7, .hub_radius = 10});
    });
}

void needles(Canvas& canvas, const Theme& t, Point at) {
    section_title(canvas, t, {at.x + 80, at.y}, "NEEDLES AND POINTERS");
    needle(canvas, {at.x + 13, at.y + 25}, {.length = 38, .width = 5, .colour = t.marking, .hub_radius = 12});
    needle(canvas, {at.x + 83, at.y + 25}, {.length = 46, .width = 2.5, .colour = t.marking});
    // Designated initializers must follow the order in which the fields are declared, and a field
    // left out takes its default. That is how this block shows a plain needle, one with a coloured
    // tip and one with stripes through the same call.
    needle(canvas, {at.x + 6, at.y + 60},
           {.length = 110,
            .width = 6,
            .colour = {150, 152, 156},
            .hub_radius = 6,
            .tip_length = 22,
            .tip_colour = {250, 210, 30}});
    needle(canvas, {at.x + 6, at.y + 85},
           {.length = 110,
            .width = 6,
            .colour = {230, 30, 24},
            .hub_radius = 6,
            .stripe_pitch = 5,
            .stripe_colour = white});
    chevron(canvas, {at.x + 130, at.y + 72}, 18, 10, 5, {200, 110, 40});
}

// Positions are offsets from `at`, so the whole block moves by changing one point in sheet(). The
// samples vary size, lever position and the last flag of the guarded switch, so that a change to a
// shared drawing routine shows in more than one form.
void switches(Canvas& canvas, const Theme& t, Point at) {
    section_title(canvas, t, {at.x + 120, at.y}, "SWITCHES, KNOBS, BUTTONS");
    toggle_lever(canvas, t, {at.x, at.y + 12, 20, 26}, LeverPosition::up);
    toggle_lever(canvas, t, {at.x + 26, at.y + 12, 20, 26}, LeverPosition::down);
    toggle_lever(canvas, t, {at.x + 52, at.y + 10, 36, 46}, LeverPosition::up);
    guarded_switch(canvas, t, {at.x + 96, at.y + 10, 24, 40}, LeverPosition::up, false);
    guarded_switch(canvas, t, {at.x + 126, at.y + 10, 24, 40}, LeverPosition::down, true);
    rotary_knob(canvas, t, {at.x + 178, at.y + 30}, 18, 300);
    rotary_knob(canvas, t, {at.x + 220, at.y + 30}, 12, 45);
    push_button(canvas, {at.x + 244, at.y + 22, 24, 14}, "OVR", {40, 90, 200}, white);
    push_button(canvas, {at.x + 244, at.y + 42, 34, 20}, "TEST", {60, 60, 62}, t.placard);
    placard_text(canvas, t, {at.x + 178, at.y + 60}, 8, "PUSH TO SET");
    placard_text(canvas, t, {at.x + 10, at.y + 48}, 8, "ON");
}

// The theme parameter is unnamed because the lamp calls take none: lit and unlit are chosen by
// their last argument, and this block asks for the same thing on both sheets. The parameter only
// keeps the signature like that of the other blocks.
void lamps(Canvas& canvas, const Theme&, Point at) {
    const LampColour colours[] = {LampColour::red, LampColour::amber, LampColour::green, LampColour::blue,
                                  LampColour::white};
    // The bound must match the number of entries in `colours`. Columns are 28 pixels apart, with
    // the unlit lamp above the lit one of the same colour.
    for (int i = 0; i < 5; ++i) {
        lamp(canvas, {at.x + 12 + 28.0 * i, at.y + 12}, 11, colours[i], false);
        lamp(canvas, {at.x + 12 + 28.0 * i, at.y + 40}, 11, colours[i], true);
    }
    // The first four calls form two pairs, the same legend unlit and then lit 44 pixels to the
    // right, so the two states can be compared side by side.
    annunciator(canvas, {at.x + 150, at.y, 40, 32}, {"UPPER", "YD OFF"}, LampColour::red, false);
    annunciator(canvas, {at.x + 194, at.y, 40, 32}, {"UPPER", "YD OFF"}, LampColour::red, true);
    annunciator(canvas, {at.x + 150, at.y + 36, 40, 20}, {"LOW FUEL"}, LampColour::amber, false);
    annunciator(canvas, {at.x + 194, at.y + 36, 40, 20}, {"LOW FUEL"}, LampColour::amber, true);
    annunciator(canvas, {at.x + 238, at.y + 36, 64, 20}, {"REV"}, LampColour::amber, true);
    annunciator(canvas, {at.x + 238, at.y, 64, 32}, {"GEAR", "UNSAFE"}, LampColour::green, true);
}

void placards(Canvas& canvas, const Theme& t, Point at) {
    // The panel goes down first because it is the background for the rest of this block, whose
    // pieces stay within its 300 by 70 pixels.
    panel(canvas, t, {at.x, at.y, 300, 70}, 1);
    placard_text(canvas, t, {at.x + 60, at.y + 12}, 10, "LANDING");
    placard_text(canvas, t, {at.x + 35, at.y + 26}, 8, "OUTBOARD", false);
    placard_text(canvas, t, {at.x + 85, at.y + 26}, 8, "INBOARD", false);
    placard_text(canvas, t, {at.x + 180, at.y + 12}, 10, "RUNWAY TURNOFF");
    placard_text(canvas, t, {at.x + 160, at.y + 26}, 9, "L");
    placard_text(canvas, t, {at.x + 200, at.y + 26}, 9, "R");
    toggle_lever(canvas, t, {at.x + 150, at.y + 34, 20, 26}, LeverPosition::down);
    toggle_lever(canvas, t, {at.x + 190, at.y + 34, 20, 26}, LeverPosition::up);
    placard_text(canvas, t, {at.x + 265, at.y + 12}, 10, "BEACON");
    screw(canvas, t, {at.x + 8, at.y + 62}, 4);
    screw(canvas, t, {at.x + 292, at.y + 62}, 4, 100);
    rect_bezel(canvas, t, {at.x + 10, at.y + 34, 110, 30}, 4, 4, 2);
}

void drums(Canvas& canvas, const Theme& t, Point at) {
    section_title(canvas, t, {at.x + 110, at.y}, "DRUMS, TAPES, WINDOWS");
    const Travel stepped{28, 320, 0, 9}, rolling{46, 338, 0, 10};
    // Strips, cropped: the sheet shows their first 120 pixels.
    for (int k = 0; k < 2; ++k) {
        // A strip is drawn on a canvas of its own and then copied, so only the rows the sheet has
        // room for appear. The canvas is made anew in each pass, and nothing of the first strip is
        // left under the second.
        Canvas strip(25, 338);
        drum_strip(strip, k == 0 ? stepped : rolling, {Face::sans_bold, 20}, k == 0 ? white : Rgb{250, 210, 30},
                   digit_labels(k == 1));
        // The image is fetched once, before the loops, instead of once per pixel. The copy fills
        // one-pixel squares at whole coordinates, so each source pixel lands on exactly one pixel
        // of the sheet; a fractional `at` would make the squares straddle pixels.
        const Image image = strip.image();
        for (int y = 0; y < 130; ++y)
            for (int x = 0; x < 25; ++x)
                fill_rect(canvas, {at.x + 30.0 * k + x, at.y + 12.0 + y, 1, 1}, image.at(x, y));
    }
    // A window mask, drawn where it sits over its drum.
    Canvas mask(25, 28);
    window_mask(mask, {2, 2, 21, 24}, t.dial_face, 2);
    const Image m = mask.image();
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 25; ++x) fill_rect(canvas, {at.x + 70.0 + x, at.y + 12.0 + y, 1, 1}, m.at(x, y));
    // A compass card segment: labels every 30 degrees, ticks every 5.
    const Travel card{75, 651, 0, 360};
    fill_rect(canvas, {at.x + 100, at.y + 12, 180, 30}, t.dial_face);
    Canvas strip(651, 30, t.dial_face);
    // The labels run backwards round the compass: position 30 carries 33, position 90 carries W
    // and position 270 carries E. N stands at both 0 and 360, so the two ends of the strip show
    // the same heading.
    const char* labels[] = {"N", "33", "30", "W", "24", "21", "S", "15", "12", "E", "6", "3", "N"};
    for (int i = 0; i < 13; ++i)
        strip_label(strip, card, Axis::horizontal, 30.0 * i, 11, {Face::sans_bold, 12}, {230, 40, 30}, labels[i]);
    // Marks end at 30, the strip's lower edge, and start at 20 for multiples of 10 or at 24
    // otherwise, making them 10 or 6 pixels long. The loop includes 360 so that the far end is
    // marked like the near one.
    for (int d = 0; d <= 360; d += 5)
        strip_mark(strip, card, Axis::horizontal, d, d % 10 == 0 ? 20 : 24, 30, 1.2, {230, 40, 30});
    const Image s = strip.image();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 180; ++x) fill_rect(canvas, {at.x + 100.0 + x, at.y + 12.0 + y, 1, 1}, s.at(x, y));
    // A tape with its marks and labels.
    const Travel tape{120, 600, 0, 500};
    Canvas tape_strip(40, 600, t.dial_face);
    // Marks end at the right edge, 40, and are 14 pixels long at multiples of 50 and 8 elsewhere.
    // Only the long ones get a number, centred at 12 across, which leaves the left part of the
    // tape to the lettering.
    for (int v = 0; v <= 500; v += 10) {
        strip_mark(tape_strip, tape, Axis::vertical, v, v % 50 == 0 ? 26 : 32, 40, 1.5, t.marking);
        if (v % 50 == 0)
            strip_label(tape_strip, tape, Axis::vertical, v, 12, {Face::narrow_bold, 11}, t.marking, std::to_string(v));
    }
    const Image ts = tape_strip.image();
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 40; ++x) fill_rect(canvas, {at.x + 100.0 + x, at.y + 50.0 + y, 1, 1}, ts.at(x, y));
}

void sheet(Canvas& canvas, const Theme& t) {
    // The panel covers the whole canvas, so it has to come before everything else. The casts are
    // there because braces refuse to narrow an integer variable to double.
    panel(canvas, t, {0, 0, double(canvas.width()), double(canvas.height())}, 2);
    fill_rect(canvas, {215, 10, 680, 400}, exact_black);  // shows what is transparent
    sample_dial(canvas, t, {110, 110});
    // The rectangle's centre is (110, 320), the same as the dial's, and the round bezel begins at
    // radius 68, where the dial face ends. Moving one of the three means moving all of them.
    rect_bezel(canvas, t, {5, 220, 210, 200}, 10, 10, 4);
    dial_face(canvas, t, {110, 320}, 68);
    round_bezel(canvas, t, {110, 320}, 68, 84, 4);
    needles(canvas, t, {230, 20});
    switches(canvas, t, {420, 20});
    lamps(canvas, t, {420, 110});
    drums(canvas, t, {230, 190});
    placards(canvas, t, {560, 190});
    text_in_box(canvas, {Face::sans, 12}, t.placard, {560, 270, 300, 20}, "Liberation Sans");
    text_in_box(canvas, {Face::narrow, 12}, t.placard, {560, 290, 300, 20}, "Liberation Sans Narrow");
    text_in_box(canvas, {Face::narrow_bold, 12}, t.placard, {560, 310, 300, 20}, "Liberation Sans Narrow Bold");
}

}  // namespace

// Returns 2 for a wrong argument count, 1 when a picture cannot be written and 0 on success, so a
// calling script can tell them apart.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: art_vocabulary_sheet OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    // This must precede the writing of the pictures; a directory that already exists is left as it
    // is.
    std::filesystem::create_directories(out);
    for (Lighting lighting : {Lighting::day, Lighting::lit}) {
        const std::string name = lighting == Lighting::day ? "vocabulary_day" : "vocabulary_lit";
        Canvas canvas(900, 430);
        sheet(canvas, theme(lighting));
        const Image image = canvas.image();
        // Both files come from the same image, so any difference between them is due to
        // quantizing. If the first write fails, the second is neither quantized nor tried, and the
        // program stops before the next theme.
        if (!write_png(image, (out / (name + ".png")).string()) ||
            !write_png(quantize(image).expand(), (out / (name + "_8bit.png")).string())) {
            std::fprintf(stderr, "cannot write into %s\n", out.c_str());
            return 1;
        }
    }
    return 0;
}
