/*
 * Checks the layout rules by drawing small scenes and reading what the canvas recorded about them.
 * Drawing calls leave texts, marks and dial faces in canvas.drawn(), and layout_faults turns that
 * record into messages. An OverlapExemption open in a scope lets the texts drawn meanwhile lie on
 * marks, and exemptions_used reports those that were needed. The last test covers the polygon
 * distance by itself.
 */
#include "layout_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"
#include "instruments.h"
#include "record.h"
#include "text.h"

namespace art {
namespace {

const Font small{Face::narrow_bold, 10};
// Runs from 0 to 8 pixels out from its pivot, 2 wide. From (40, 30) at angle 0 it goes up to (40,
// 22), so a numeral centred at (40, 26) sits on its middle.
const TickStyle short_tick{0, 8, 2, white};

// Every fault ends in a newline, so a phrase without one can only be found inside a single fault.
std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// One bitmap's worth of drawing, and what the check must say about it: no
// fault, or a fault containing every one of `mentions`.
struct Case {
    const char* what;
    // Receives a fresh canvas of 80 by 40, to which all coordinates in the table refer.
    std::function<void(Canvas&)> draw;
    std::vector<std::string> mentions;  // empty: the layout is sound
    // Rows that leave this out are checked under the default rules, which accept a text one pixel
    // from the edge and two texts two pixels apart.
    LayoutRules rules = {};
};

// Text whose ink's bottom-left corner is at `corner` (hinted ink has whole
// pixel extents).
void text_from_corner(Canvas& c, Point corner, std::string_view text) {
    // The bearings lead from the text's origin to the top left of its ink, so subtracting them and
    // the height puts the ink's bottom on the corner. With a y bearing of -5 and a height of 7,
    // ink reaches 2 below the baseline and the origin goes 2 above the corner.
    const TextExtents e = text_extents(c, small, text);
    text_at(c, small, white, {corner.x - e.x_bearing, corner.y - e.y_bearing - e.height}, text);
}

TEST(LayoutCheck, FaultsNameTheTextAndWhereItLies) {
    // The expected numbers follow from the sizes. A face of radius 15 at x = 70 spans 55 to 85 on
    // a canvas 80 wide. A face of radius 17 with a ring of 4 reaches 21 pixels, so around (40, 20)
    // it spans 19 to 61 across and -1 to 41 down.
    const Case cases[] = {
        {"text well inside", [](Canvas& c) { text_centred(c, small, white, {40, 20}, "EGT"); }, {}},
        {"text past the left edge", [](Canvas& c) { text_centred(c, small, white, {2, 20}, "EGT"); },
         {"text \"EGT\"", "is cut by the left edge"}},
        {"text past the top edge", [](Canvas& c) { text_centred(c, small, white, {40, 1}, "EGT"); },
         {"\"EGT\" at (", "cut by the top edge"}},
        {"text a pixel from the bottom edge", [](Canvas& c) { text_from_corner(c, {30, 39}, "EGT"); }, {}},
        {"text a pixel from the bottom edge, two wanted", [](Canvas& c) { text_from_corner(c, {30, 39}, "EGT"); },
         {"\"EGT\"", "is 1.00 px from the bottom edge (at least 2.0 px)"}, {.edge_margin = 2}},
        {"text past the right edge", [](Canvas& c) { text_centred(c, small, white, {79, 20}, "EGT"); },
         {"cut by the right edge"}},
        {"two texts on one another",
         [](Canvas& c) {
             text_centred(c, small, white, {40, 20}, "RUNWAY");
             text_centred(c, small, white, {44, 22}, "TURNOFF");
         },
         {"text \"RUNWAY\"", "overlaps text \"TURNOFF\""}},
        {"two texts two pixels apart",
         [](Canvas& c) {
             text_from_corner(c, {20, 20}, "L");
             // The second text starts at the first one's measured ink width plus 2, so the gap is
             // exactly 2 whatever the font's letter widths.
             text_from_corner(c, {20 + text_extents(c, small, "L").width + 2, 20}, "R");
         },
         {}},
        {"two texts two pixels apart, three wanted",
         [](Canvas& c) {
             text_from_corner(c, {20, 20}, "L");
             text_from_corner(c, {20 + text_extents(c, small, "L").width + 2, 20}, "R");
         },
         {"\"L\"", "is 2.00 px from text \"R\""}, {.text_gap = 3}},
        {"a numeral on its tick",
         [](Canvas& c) {
             tick(c, {40, 30}, 0, short_tick);
             text_centred(c, small, white, {40, 26}, "0");
         },
         {"text \"0\"", "overlaps the tick at ("}},
        {"a numeral clear of its tick",
         [](Canvas& c) {
             // At 90 degrees the tick runs right, from x = 40 to 48, away from the numeral at 30.
             tick(c, {40, 30}, 90, short_tick);
             text_centred(c, small, white, {30, 30}, "0");
         },
         {}},
        {"a legend on a range arc",
         [](Canvas& c) {
             // The arc spans 30 degrees to either side of straight up with radius 45, so it passes
             // through about (40, 15), where the legend is centred.
             range_arc(c, {40, 60}, 45, -30, 30, 3, {40, 180, 60});
             text_centred(c, small, white, {40, 15}, "GREEN");
         },
         {"\"GREEN\"", "the range arc"}},
        {"a numeral on purpose over its band",
         [](Canvas& c) {
             range_arc(c, {40, 60}, 45, -30, 30, 3, {40, 180, 60});
             // The exemption covers texts drawn while it is open, even over a mark drawn before
             // it.
             OverlapExemption exemption(c, "numeral over the green band");
             text_centred(c, small, white, {40, 15}, "5");
         },
         {}},
        {"an exemption that exempts nothing",
         [](Canvas& c) {
             // There is no mark under this text. An exemption that was not needed is a fault in
             // itself, so stale ones can't linger.
             OverlapExemption exemption(c, "numerals over the band");
             text_centred(c, small, white, {40, 15}, "5");
         },
         {"exemption \"numerals over the band\" exempts no text from a mark"}},
        {"texts the exemption does not cover",
         [](Canvas& c) {
             // Both letters are drawn before the exemption opens, so their overlap is still
             // reported although the numeral over the tick is excused.
             text_centred(c, small, white, {20, 20}, "A");
             text_centred(c, small, white, {22, 20}, "B");
             OverlapExemption exemption(c, "numeral over the tick");
             tick(c, {60, 30}, 0, short_tick);
             text_centred(c, small, white, {60, 26}, "0");
         },
         {"text \"A\"", "overlaps text \"B\""}},
        {"a dial face cut by the edge", [](Canvas& c) { dial_face(c, theme(Lighting::lit), {70, 20}, 15); },
         {"dial face at (55.0, 5.0)-(85.0, 35.0) is cut by the bitmap's edge (80 x 40)"}},
        {"a bezel ring cut by the edge",
         [](Canvas& c) { dial_face(c, theme(Lighting::day), {40, 20}, 17, 4); },
         {"bezel ring at (19.0, -1.0)-(61.0, 41.0) is cut"}},
        {"a dial face and its ring inside", [](Canvas& c) { dial_face(c, theme(Lighting::day), {40, 20}, 15, 4); }, {}},
        {"a translated drawing, recorded where it lands",
         [](Canvas& c) {
             // After the shift x = 102 lands at 2. The record has to hold bitmap positions, or
             // this text would seem to lie past the right edge.
             cairo_translate(c.cr(), -100, 0);
             text_centred(c, small, white, {102, 20}, "EGT");
         },
         {"is cut by the left edge"}},
        {"lettering drawn over a matte",
         [](Canvas& c) {
             // The text is drawn on a separate layer, yet it must turn up in the record of the
             // canvas that is checked.
             draw_over_matte(c, {88, 92, 96}, [](Canvas& layer) { text_centred(layer, small, white, {79, 20}, "N1"); });
         },
         {"text \"N1\"", "cut by the right edge"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record grows with every drawing call, so each case needs a canvas of its own.
        Canvas canvas(80, 40);
        c.draw(canvas);
        const std::vector<std::string> faults =
            layout_faults(canvas.drawn(), canvas.width(), canvas.height(), c.rules);
        if (c.mentions.empty()) {
            EXPECT_TRUE(faults.empty()) << joined(faults);
            continue;
        }
        ASSERT_FALSE(faults.empty());
        for (const std::string& mention : c.mentions)
            EXPECT_NE(joined(faults).find(mention), std::string::npos) << mention << " in\n" << joined(faults);
    }
}

TEST(LayoutCheck, ListsTheExemptionsThatExemptedSomething) {
    Canvas canvas(80, 40);
    tick(canvas, {40, 30}, 0, short_tick);
    {
        // The inner block ends the exemption before the next text is drawn.
        OverlapExemption exemption(canvas, "zero over its tick");
        text_centred(canvas, small, white, {40, 26}, "0");
    }
    EXPECT_EQ(exemptions_used(canvas.drawn()), std::vector<std::string>{"zero over its tick"});
    // Texts after it closes are checked again.
    text_centred(canvas, small, white, {41, 27}, "1");
    EXPECT_NE(joined(layout_faults(canvas.drawn(), 80, 40)).find("text \"1\""), std::string::npos);
}

TEST(LayoutCheck, AnExemptionHasANameAndOpensAlone) {
    Canvas canvas(8, 8);
    // The constructor throws, so nothing stays open and the next exemption can open.
    EXPECT_THROW(OverlapExemption(canvas, ""), std::invalid_argument);
    OverlapExemption outer(canvas, "outer");
    // The outer exemption is still alive here; exemptions do not nest.
    EXPECT_THROW(OverlapExemption(canvas, "inner"), std::logic_error);
}

TEST(LayoutCheck, TextWithoutInkIsNotRecorded) {
    Canvas canvas(20, 20);
    // Centred on the corner, where any ink would be cut by two edges if it were recorded.
    text_centred(canvas, small, white, {0, 0}, " ");
    text_centred(canvas, small, white, {0, 0}, "");
    EXPECT_TRUE(canvas.drawn().texts.empty());
}

TEST(LayoutCheck, DistanceBetweenConvexPolygons) {
    // The nearest corner for the last two rows is (2, 2). To (5, 6) it is 3 across and 4 down, so
    // 5. The stroke follows the line x + y = 7, at 3 / sqrt(2) from that corner, less half its
    // width of 0.2. Its nearest point lies midway along a side, so comparing corners alone would
    // give too much.
    const Polygon square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    struct Row {
        const char* what;
        Polygon other;
        double expected;
    } rows[] = {
        {"three to the right", {{5, 0}, {7, 0}, {7, 2}, {5, 2}}, 3},
        {"sharing an edge", {{2, 0}, {4, 0}, {4, 2}, {2, 2}}, 0},
        {"overlapping", {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, 0},
        {"inside", {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}}, 0},
        {"corner to corner", {{5, 6}, {7, 6}, {7, 8}, {5, 8}}, 5},
        {"a thin diagonal stroke past the corner", stroke_piece({3, 4}, {6, 1}, 0.2), 3 / std::sqrt(2.0) - 0.1},
    };
    for (const Row& row : rows) {
        EXPECT_NEAR(distance(square, row.other), row.expected, 1e-9) << row.what;
        // Taken both ways round, since the nearest corner may belong to either polygon.
        EXPECT_NEAR(distance(row.other, square), row.expected, 1e-9) << row.what;
    }
}

}  // namespace
}  // namespace art
