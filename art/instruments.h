// The instrument vocabulary: the pieces every gauge's artwork is built from.
// Geometry in pixels, angles in degrees clockwise from straight up unless a
// name says otherwise. Functions that take a Theme draw in its colours, so
// one layout function called with the day theme and with the lit theme
// gives the day and the lit artwork.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "canvas.h"
#include "text.h"
#include "theme.h"

namespace art {

// ---- Faces, bezels, panels ------------------------------------------------------

// A round matte-black face; with bezel_width > 0, a bezel ring around it
// (the ring's outer radius is radius + bezel_width). Faces and rings are
// recorded as parts the bitmap's edge must not cut, and rings as marks that
// lettering keeps clear of.
void dial_face(Canvas& canvas, const Theme& theme, Point centre, double radius, double bezel_width = 0);

// A bezel ring; with screws > 0, that many screws on the ring, evenly from
// 45 degrees (four screws sit at the diagonals).
void round_bezel(Canvas& canvas, const Theme& theme, Point centre, double inner_radius, double outer_radius,
                 int screws = 0, double screw_radius = 0);

// A frame of `width` inside `outer`, with a screw in each corner when
// screw_radius > 0. The inside is left as it was.
void rect_bezel(Canvas& canvas, const Theme& theme, Rect outer, double width, double corner_radius,
                double screw_radius = 0);

void screw(Canvas& canvas, const Theme& theme, Point centre, double radius, double slot_angle_deg = 45);

// Panel paint with a bevelled edge of `edge` pixels.
void panel(Canvas& canvas, const Theme& theme, Rect area, double edge = 1);

// A readout window: near-black box with a thin frame.
void readout_box(Canvas& canvas, const Theme& theme, Rect box);

// ---- Graduations --------------------------------------------------------------

struct TickStyle {
    double inner_radius, outer_radius;
    double width;
    Rgb colour;
};

void tick(Canvas& canvas, Point centre, double angle_deg, const TickStyle& style);

// `count` ticks evenly from from_deg to to_deg clockwise, both ends included.
void ticks(Canvas& canvas, Point centre, double from_deg, double to_deg, int count, const TickStyle& style);

// Ticks, range arcs, strip marks, lines, arrows and chevrons are recorded
// as marks (record.h): lettering must keep clear of them.

// A tick in the direction from `pivot` to `target`: marks laid at the points
// of a needle's table.
void tick_toward(Canvas& canvas, Point pivot, Point target, const TickStyle& style);

// A coloured range arc, clockwise from from_deg to to_deg, centred on `radius`.
void range_arc(Canvas& canvas, Point centre, double radius, double from_deg, double to_deg, double width, Rgb colour);

// A straight mark from a to b with butt ends: an index, a tape's tick, a
// scale line drawn off a dial.
void mark_line(Canvas& canvas, Point a, Point b, double width, Rgb colour, std::string_view kind = "mark");

// An arc arrow clockwise from from_deg to to_deg round `centre`, its
// head `head` pixels long with its point at to_deg: which way a knob turns.
void arc_arrow(Canvas& canvas, Point centre, double radius, double from_deg, double to_deg, double width, double head,
               Rgb colour);

// ---- Needles and pointers -----------------------------------------------------

// A needle pointing right (+x) from its pivot; the canvas around it stays as
// it was (exact black: transparent).
struct NeedleStyle {
    double length;  // pivot to the tip's point
    double width;   // shaft width at the pivot
    Rgb colour;
    double tip_width = 0;    // shaft width where the point begins; 0: half the width
    double tail_length = 0;  // counterweight behind the pivot
    double tail_width = 0;   // 0: as wide as the shaft
    double hub_radius = 0;
    Rgb hub_colour{36, 36, 38};
    double tip_length = 0;  // a differently coloured end of the shaft
    Rgb tip_colour{};
    double stripe_pitch = 0;  // barber-pole stripes of stripe_colour
    Rgb stripe_colour{};
};

void needle(Canvas& canvas, Point pivot, const NeedleStyle& style);

// Where a needle lies at rest on a dial (from its pivot `reach` pixels at
// angle_deg, `width` wide, with a hub of hub_radius round the pivot),
// recorded as a mark and not drawn: no text may hide under it.
void needle_at_rest(Canvas& canvas, Point pivot, double angle_deg, double reach, double width, double hub_radius = 0);

// A chevron whose point is at `apex`, opening toward +x: a marker that rides
// on a dial's rim and points at the scale.
void chevron(Canvas& canvas, Point apex, double depth, double half_height, double thickness, Rgb colour);

// ---- Switches, knobs, buttons --------------------------------------------------

// A toggle lever seen from the front, drawn in `box`: the nut at the box's
// centre and the bat toward the top (up, the first position) or the bottom.
enum class LeverPosition { up, down };

void toggle_lever(Canvas& canvas, const Theme& theme, Rect box, LeverPosition position);

// A toggle lever under a hinged guard; the guard covers it when closed and
// stands up from its hinge at the top when open.
void guarded_switch(Canvas& canvas, const Theme& theme, Rect box, LeverPosition position, bool guard_open,
                    Rgb guard_colour = {176, 28, 24});

// A round black knob with a knurled rim and a white pointer at pointer_deg.
void rotary_knob(Canvas& canvas, const Theme& theme, Point centre, double radius, double pointer_deg);

// A square-ish push button with its legend on the cap.
void push_button(Canvas& canvas, Rect box, std::string_view legend, Rgb cap, Rgb legend_colour);

// ---- Lamps and annunciators ---------------------------------------------------

// A round lamp of `radius`: its bezel ring and its lens.
void lamp(Canvas& canvas, Point centre, double radius, LampColour colour, bool lit);
// The lens alone, as lamp() draws it inside its bezel: a lit image over the
// bezel the dimmed background carries.
void lamp_lens(Canvas& canvas, Point centre, double radius, LampColour colour, bool lit);

// A legend plate; lines of the legend are centred in the box.
void annunciator(Canvas& canvas, Rect box, const std::vector<std::string_view>& legend, LampColour colour, bool lit,
                 double font_size = 0 /* 0: fitted to the box */);

// Lettering painted on the panel, condensed sans, centred at `centre`.
void placard_text(Canvas& canvas, const Theme& theme, Point centre, double size, std::string_view text,
                  bool bold = true);

// ---- Drums, tapes, windows ----------------------------------------------------

// How a strip moves behind its window: at range_start the strip's first
// window_length pixels show, at range_end its last; values in between slide
// it linearly. centre_of(v) is the coordinate along the strip that sits at
// the window's centre when the element's value is v.
struct Travel {
    double window_length, strip_length;
    double range_start, range_end;

    double centre_of(double value) const {
        return window_length / 2 + (value - range_start) / (range_end - range_start) * (strip_length - window_length);
    }
    double pitch() const { return (strip_length - window_length) / (range_end - range_start); }
};

enum class Axis { vertical, horizontal };

struct StripLabel {
    double value;
    std::string text;
};

// The labels "0" to "9", and with `repeat_zero` a second "0" for the value 10.
std::vector<StripLabel> digit_labels(bool repeat_zero);

// A drum: each label centred across the strip and along it at
// travel.centre_of(label.value).
void drum_strip(Canvas& canvas, const Travel& travel, const Font& font, Rgb colour,
                const std::vector<StripLabel>& labels);

// A tape mark across the strip at centre_of(value), from `from` to `to`
// across the strip's width.
void strip_mark(Canvas& canvas, const Travel& travel, Axis axis, double value, double from, double to, double width,
                Rgb colour);

// A label centred at centre_of(value) along the strip and at `across`.
void strip_label(Canvas& canvas, const Travel& travel, Axis axis, double value, double across, const Font& font,
                 Rgb colour, std::string_view text);

// A window or mask bitmap: the whole canvas is opaque frame except the
// opening, which is exact black (where the strip shows through).
void window_mask(Canvas& canvas, Rect opening, Rgb frame, double corner_radius = 0);

}  // namespace art
