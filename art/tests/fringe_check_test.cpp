#include "fringe_check.h"

#include <gtest/gtest.h>

#include "instruments.h"

namespace art {
namespace {

// A lamp cap on see-through black, drawn as the generator draws it: its
// edge resolved against the panel behind it.
Image lamp_on_panel(Canvas& canvas) {
    canvas.set_backdrop({.colour = Rgb{84, 86, 90}});
    fill_circle(canvas, {10, 10}, 7.3, Rgb{220, 60, 40});
    return canvas.image();
}

TEST(FringeCheck, PassesAnEdgeResolvedAgainstWhatLiesBehind) {
    Canvas canvas(20, 20);
    const Image image = lamp_on_panel(canvas);
    const Image partly = canvas.partly_covered();
    EXPECT_TRUE(fringe_faults(image, canvas.backdrop(), {}, &partly).empty());
    EXPECT_TRUE(fringe_faults(image, canvas.backdrop()).empty());
}

// The same cap drawn straight onto opaque black, as the artwork once was:
// its edge is the cap's colour darkened towards the black.
TEST(FringeCheck, FailsAnEdgeBlendedTowardsTheBlack) {
    Canvas canvas(20, 20, near_black);
    fill_rect(canvas, canvas.bounds(), exact_black);
    fill_circle(canvas, {10, 10}, 7.3, Rgb{220, 60, 40});
    const std::vector<std::string> faults = fringe_faults(canvas.image());
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("fringe: "), std::string::npos) << faults[0];
}

// One planted pixel, the cap's colour at a third, is named with its place.
TEST(FringeCheck, NamesAPlantedFringePixel) {
    Canvas canvas(20, 20);
    Image image = lamp_on_panel(canvas);
    int planted_x = -1;
    for (int x = 0; x < 20 && planted_x < 0; ++x)
        if (image.at(x, 10) != exact_black) planted_x = x;
    ASSERT_GE(planted_x, 0);
    image.at(planted_x, 10) = {73, 20, 13};
    const std::vector<std::string> faults = fringe_faults(image);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("1 pixel "), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("(" + std::to_string(planted_x) + ", 10) (73, 20, 13)"), std::string::npos) << faults[0];
}

// Paint that is darker at the rim, the same colour all round it, is not a
// blend; nor is a pixel as dark as what lies behind it.
TEST(FringeCheck, PassesARimOfPaintAndAnEdgeOverADarkFace) {
    Canvas rimmed(20, 20);
    fill_circle(rimmed, {10, 10}, 7.3, Rgb{84, 86, 90});
    fill_circle(rimmed, {10, 10}, 5, Rgb{200, 202, 204});
    EXPECT_TRUE(fringe_faults(rimmed.image()).empty()) << fringe_faults(rimmed.image())[0];

    Canvas needle_canvas(40, 9);
    needle_canvas.set_backdrop({.colour = Rgb{20, 20, 22}});
    needle(needle_canvas, pixel_centre(4, 4), {.length = 34, .width = 4, .colour = white});
    const Image image = needle_canvas.image();
    EXPECT_TRUE(fringe_faults(image, needle_canvas.backdrop()).empty());
    EXPECT_FALSE(fringe_faults(image).empty()) << "without the face, the blend reads as a fringe";
}

}  // namespace
}  // namespace art
