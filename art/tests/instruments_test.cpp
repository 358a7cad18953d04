#include "instruments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace art {
namespace {

double brightness(Rgb c) { return (c.r + c.g + c.b) / 3.0; }

// Centre of the ink (brightness-weighted) in a band of rows or columns.
struct Ink {
    double x, y, weight;
};

Ink ink_in(const Image& image, int x0, int y0, int x1, int y1) {
    Ink ink{0, 0, 0};
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) {
            const double w = brightness(image.at(x, y));
            ink.x += (x + 0.5) * w;
            ink.y += (y + 0.5) * w;
            ink.weight += w;
        }
    if (ink.weight > 0) ink.x /= ink.weight, ink.y /= ink.weight;
    return ink;
}

// The bounding box of the pixels that are not black.
std::optional<Rect> ink_box(const Image& image, int x0, int y0, int x1, int y1) {
    int left = x1, right = x0 - 1, top = y1, bottom = y0 - 1;
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x)
            if (image.at(x, y) != exact_black) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < left) return std::nullopt;
    return Rect{double(left), double(top), double(right + 1 - left), double(bottom + 1 - top)};
}

int inked_pixels(const Image& image, int y0, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < image.width; ++x) count += image.at(x, y) != exact_black;
    return count;
}

TEST(Travel, PutsTheRangeEndsAtTheStripEnds) {
    struct Case {
        Travel travel;
        double value, centre;
    };
    const Case cases[] = {
        {{28, 320, 0, 9}, 0, 14},     // stepped drum: first digit fills the window
        {{28, 320, 0, 9}, 9, 306},    // last digit at the strip's end
        {{46, 338, 0, 10}, 10, 315},  // rolling drum: the second 0
        {{46, 338, 0, 10}, 3.4, 23 + 3.4 * 29.2},
        {{100, 1100, 2500, 0}, 2500, 50},  // a tape whose range falls
        {{100, 1100, 2500, 0}, 0, 1050},
        {{75, 651, 0, 360}, 90, 37.5 + 144},  // 1.6 pixels per degree
    };
    for (const Case& c : cases) EXPECT_NEAR(c.travel.centre_of(c.value), c.centre, 1e-9) << c.value;
}

// Each digit's ink is centred where the window's centre lands at its value.
TEST(Drum, CentresEveryDigitAtItsComputedPosition) {
    struct Case {
        Travel travel;
        bool repeat_zero;
        int width;
    };
    for (const Case& c : {Case{{28, 320, 0, 9}, false, 25}, Case{{46, 338, 0, 10}, true, 25}}) {
        Canvas canvas(c.width, static_cast<int>(c.travel.strip_length));
        drum_strip(canvas, c.travel, {Face::sans_bold, 20}, white, digit_labels(c.repeat_zero));
        const Image image = canvas.image();
        for (const StripLabel& label : digit_labels(c.repeat_zero)) {
            const double centre = c.travel.centre_of(label.value);
            const double half = c.travel.pitch() / 2;
            const auto box =
                ink_box(image, 0, static_cast<int>(centre - half), c.width, static_cast<int>(centre + half));
            ASSERT_TRUE(box) << label.value;
            // Anti-aliasing blurs the box by less than a pixel; a misplaced
            // digit is off by more.
            EXPECT_NEAR(box->centre().y, centre, 1.0) << "digit " << label.text << " at value " << label.value;
            EXPECT_NEAR(box->centre().x, c.width / 2.0, 1.0) << "digit " << label.text;
        }
    }
}

TEST(Tick, PointsFromThePivotTowardATablePoint) {
    // Points of an airspeed table, from a pivot at pixel (137, 134).
    const Point pivot = pixel_centre(137, 134);
    for (Point target : {pixel_centre(137, 9), pixel_centre(259, 134), pixel_centre(43, 216), pixel_centre(84, 21)}) {
        Canvas canvas(272, 270);
        tick_toward(canvas, pivot, target, {100, 121, 3, white});
        const Image image = canvas.image();
        const Ink ink = ink_in(image, 0, 0, 272, 270);
        const double length = std::hypot(target.x - pivot.x, target.y - pivot.y);
        const Point expected{pivot.x + (target.x - pivot.x) * 110.5 / length,
                             pivot.y + (target.y - pivot.y) * 110.5 / length};
        EXPECT_NEAR(ink.x, expected.x, 0.5);
        EXPECT_NEAR(ink.y, expected.y, 0.5);
    }
}

// A needle bitmap: the tip at (width - 1, pivot y), nothing but black
// (transparent) outside the needle.
// On the dial face it turns over, as every needle bitmap is resolved.
TEST(Needle, ReachesItsTipAlongPlusX) {
    Canvas canvas(52, 27);
    canvas.set_backdrop({.colour = Rgb{20, 20, 22}});
    needle(canvas, pixel_centre(13, 13), {.length = 38, .width = 4, .colour = white, .hub_radius = 8});
    const Image image = canvas.image();
    EXPECT_GT(brightness(image.at(51, 13)), 0);    // the tip pixel is inked
    EXPECT_GT(brightness(image.at(40, 13)), 200);  // the shaft
    EXPECT_EQ(image.at(51, 10), exact_black);
    EXPECT_EQ(image.at(30, 3), exact_black);
    EXPECT_EQ(image.at(0, 0), exact_black);
    EXPECT_EQ(inked_pixels(image, 0, 13), inked_pixels(image, 14, 27));  // symmetric about the pivot's row
}

TEST(Strip, MarksAHorizontalTapeAtComputedColumns) {
    const Travel card{75, 651, 0, 360};
    Canvas canvas(651, 30);
    for (double heading : {0.0, 90.0, 360.0}) strip_mark(canvas, card, Axis::horizontal, heading, 20, 30, 2, white);
    const Image image = canvas.image();
    for (double heading : {0.0, 90.0, 360.0}) {
        const double x = card.centre_of(heading);
        const Ink ink = ink_in(image, static_cast<int>(x) - 5, 0, static_cast<int>(x) + 5, 30);
        EXPECT_NEAR(ink.x, x, 0.1);
        EXPECT_NEAR(ink.y, 25, 0.1);
    }
}

}  // namespace
}  // namespace art
