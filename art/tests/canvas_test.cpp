#include "canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "instruments.h"
#include "text.h"

namespace art {
namespace {

TEST(Canvas, StartsOpaqueInItsFillColour) {
    for (Rgb fill : {exact_black, near_black, Rgb{1, 2, 3}, Rgb{255, 255, 255}, Rgb{88, 92, 96}}) {
        const Image image = Canvas(3, 2, fill).image();
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 2);
        for (Rgb c : image.pixels) EXPECT_EQ(c, fill);
    }
}

// Cairo keeps colours multiplied by alpha; the image of an opaque canvas
// must carry the colour where a clearing operator left partial alpha.
TEST(Canvas, UnpremultipliesPartlyTransparentPixels) {
    Canvas canvas(3, 1, near_black);
    cairo_t* cr = canvas.cr();
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 200 / 255.0, 100 / 255.0, 50 / 255.0, 0.5);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_rectangle(cr, 1, 0, 1, 1);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 240 / 255.0, 16 / 255.0, 8 / 255.0, 0.1);
    cairo_rectangle(cr, 2, 0, 1, 1);
    cairo_fill(cr);
    const Image image = canvas.image();
    auto near = [](Rgb a, Rgb b, int tolerance) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    };
    EXPECT_TRUE(near(image.at(0, 0), {200, 100, 50}, 1));
    EXPECT_EQ(image.at(1, 0), exact_black);
    EXPECT_TRUE(near(image.at(2, 0), {240, 16, 8}, 10));  // 8-bit premultiplied at alpha 26
}

// On a see-through canvas no edge blends towards the black: a partly covered
// pixel is laid over what lies behind it where that is known (the backdrop
// bitmap where it is not see-through, else the backdrop's colour), and is
// drawn hard where nothing is known: whole from half covered, else
// see-through.
TEST(Canvas, SeeThroughEdgesResolveAgainstTheBackdrop) {
    const auto paint = [](Canvas& canvas) {
        cairo_t* cr = canvas.cr();
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        const double coverage[] = {1.0, 0.75, 0.5, 0.25};
        for (int x = 0; x < 4; ++x) {
            cairo_set_source_rgba(cr, 200 / 255.0, 100 / 255.0, 50 / 255.0, coverage[x]);
            cairo_rectangle(cr, x, 0, 1, 1);
            cairo_fill(cr);
        }
    };
    auto near = [](Rgb a, Rgb b) {
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    };
    {
        Canvas hard(4, 1);
        paint(hard);
        const Image image = hard.image();
        EXPECT_TRUE(near(image.at(0, 0), {200, 100, 50}));
        EXPECT_TRUE(near(image.at(1, 0), {200, 100, 50})) << "three quarters covered: whole";
        EXPECT_TRUE(near(image.at(2, 0), {200, 100, 50})) << "half covered: whole";
        EXPECT_EQ(image.at(3, 0), exact_black) << "a quarter covered: see-through";
    }
    {
        // Behind pixels 0 to 2 a grey background; behind pixel 3 it is
        // see-through itself, so the backdrop's colour counts there.
        Image behind(6, 2, Rgb{100, 100, 100});
        behind.at(4, 1) = exact_black;
        Canvas over(4, 1);
        over.set_backdrop({.image = &behind, .x = 1, .y = 1, .colour = Rgb{0, 0, 200}});
        paint(over);
        const Image image = over.image();
        EXPECT_TRUE(near(image.at(1, 0), {175, 100, 62}));
        EXPECT_TRUE(near(image.at(2, 0), {150, 100, 75}));
        EXPECT_TRUE(near(image.at(3, 0), {50, 25, 162}));
        const Image partly = over.partly_covered();
        EXPECT_EQ(partly.at(0, 0), exact_black) << "wholly covered";
        EXPECT_TRUE(near(partly.at(3, 0), {200, 100, 50})) << "the artwork's own colour";
    }
}

// A decal's edge is blended over the colour it will be seen against, so it
// never darkens below the lighter of ink and matte; untouched pixels stay
// see-through.
TEST(Canvas, DrawOverMatteLeavesNoDarkFringe) {
    const Rgb matte{88, 92, 96};
    Canvas canvas(20, 20);
    draw_over_matte(canvas, matte, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_arc(cr, 10, 10, 6.3, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);  // black ink stays opaque
        cairo_rectangle(cr, 0, 0, 2, 2);
        cairo_fill(cr);
    });
    const Image image = canvas.image();
    EXPECT_EQ(image.at(19, 19), exact_black) << "untouched: see-through";
    EXPECT_EQ(image.at(10, 10), (Rgb{255, 255, 255}));
    EXPECT_NE(image.at(0, 0), exact_black) << "painted black must stay opaque";
    int edge_pixels = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 2; x < 20; ++x) {
            const Rgb c = image.at(x, y);
            if (c == exact_black) continue;
            EXPECT_GE(c.r, matte.r) << x << "," << y;
            EXPECT_GE(c.b, matte.b) << x << "," << y;
            if (c != Rgb{255, 255, 255}) ++edge_pixels;
        }
    EXPECT_GT(edge_pixels, 10) << "the edge is anti-aliased";
}

TEST(Canvas, GeometryMeasuresClockwiseFromUp) {
    const Point c{100, 100};
    struct Case {
        Point to;
        double angle;
    };
    const Case cases[] = {{{100, 50}, 0},    {{150, 50}, 45},  {{150, 100}, 90},
                          {{100, 150}, 180}, {{50, 100}, 270}, {{50, 50}, 315}};
    for (const Case& k : cases) {
        EXPECT_NEAR(direction_deg(c, k.to), k.angle, 1e-9);
        const Point p = on_dial(c, std::hypot(k.to.x - c.x, k.to.y - c.y), k.angle);
        EXPECT_NEAR(p.x, k.to.x, 1e-9);
        EXPECT_NEAR(p.y, k.to.y, 1e-9);
    }
}

// A face that must look black stays opaque: no pixel inside comes out as
// exact black, whatever is drawn on it.
TEST(Canvas, DialFaceNeverTurnsTransparent) {
    for (Lighting lighting : {Lighting::day, Lighting::lit}) {
        const Theme& t = theme(lighting);
        Canvas canvas(120, 120);
        const Point centre{60, 60};
        dial_face(canvas, t, centre, 50, 6);
        ticks(canvas, centre, 0, 300, 31, {40, 48, 1.2, t.marking});
        text_on_dial(canvas, {Face::sans_bold, 11}, t.marking, centre, 30, 90, "10");
        needle(canvas, centre, {.length = 45, .width = 4, .colour = t.marking, .hub_radius = 6});
        const Image image = canvas.image();
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x) {
                if (std::hypot(x + 0.5 - 60, y + 0.5 - 60) < 55) {
                    ASSERT_NE(image.at(x, y), exact_black) << "at " << x << ", " << y;
                }
            }
        EXPECT_EQ(image.at(0, 0), exact_black);  // outside the bezel: transparent
    }
}

TEST(Canvas, WindowMaskOpensExactBlackInAnOpaqueFrame) {
    Canvas canvas(24, 46);
    window_mask(canvas, {3, 4, 18, 38}, Rgb{20, 20, 21});
    const Image image = canvas.image();
    for (int y = 0; y < 46; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool opening = x >= 3 && x < 21 && y >= 4 && y < 42;
            const Rgb expected = opening ? exact_black : Rgb{20, 20, 21};
            ASSERT_EQ(image.at(x, y), expected) << x << ", " << y;
        }
}

}  // namespace
}  // namespace art

namespace art {
namespace {

// A missing face falls back silently; the artwork would change with it.
// A PNG read back through Cairo, as RGB.
Image decoded_png(const std::vector<std::uint8_t>& bytes) {
    struct Reader {
        const std::vector<std::uint8_t>& bytes;
        std::size_t at = 0;
    } reader{bytes};
    const auto read = [](void* closure, unsigned char* data, unsigned int length) {
        auto& r = *static_cast<Reader*>(closure);
        if (r.bytes.size() - r.at < length) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(r.bytes.begin() + static_cast<std::ptrdiff_t>(r.at), length, data);
        r.at += length;
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(read, &reader);
    Image image;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        image = Image(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                std::uint32_t p;
                std::memcpy(&p, data + y * stride + x * 4, 4);
                image.at(x, y) = {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)};
            }
    }
    cairo_surface_destroy(surface);
    return image;
}

TEST(Png, EveryPixelComesBackAtEitherSetting) {
    // Odd sizes (rows not a multiple of anything), every channel varying.
    Image image(37, 23);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.at(x, y) = {std::uint8_t(x * 7), std::uint8_t(y * 11), std::uint8_t((x * y) ^ 0x5A)};
    for (const PngEncoding encoding : {PngEncoding::fast, PngEncoding::small}) {
        const std::vector<std::uint8_t> bytes = encode_png(image, encoding);
        const Image back = decoded_png(bytes);
        EXPECT_EQ(back.width, image.width);
        EXPECT_EQ(back.height, image.height);
        EXPECT_TRUE(back.pixels == image.pixels) << (encoding == PngEncoding::fast ? "fast" : "small");
    }
}

TEST(Png, NoPictureAndNoFileAreRefused) {
    EXPECT_TRUE(encode_png(Image{}).empty());
    EXPECT_FALSE(write_png(Image(4, 4), "/nonexistent-directory/picture.png"));
}

TEST(Text, FacesResolveToTheLiberationFonts) {
    for (Face face : all_faces)
        EXPECT_TRUE(face_is_available(face))
            << family(face) << " " << style_name(face) << " resolves to " << resolved_face(face);
    Canvas canvas(1, 1);
    const double sans = text_extents(canvas, {Face::sans_bold, 20}, "RUNWAY TURNOFF").width;
    const double narrow = text_extents(canvas, {Face::narrow_bold, 20}, "RUNWAY TURNOFF").width;
    EXPECT_NEAR(narrow / sans, 0.82, 0.03);  // the condensed face is condensed
}

TEST(Text, CentresInkOnThePoint) {
    Canvas canvas(60, 40);
    text_centred(canvas, {Face::narrow_bold, 18}, white, {30, 20}, "GEAR");
    const Image image = canvas.image();
    int left = 60, right = -1, top = 40, bottom = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if (image.at(x, y) != exact_black)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
    EXPECT_NEAR((left + right + 1) / 2.0, 30, 1.0);
    EXPECT_NEAR((top + bottom + 1) / 2.0, 20, 1.0);
}

}  // namespace
}  // namespace art

namespace art {
namespace {

// Small lettering is hinted with its origin on a whole pixel, wherever it
// is asked for and whatever the translation: the same legend comes out the
// same pixels, its ink box on pixel edges, never smeared by a fraction.
TEST(Text, LandsOnThePixelGrid) {
    const Font font{Face::narrow_bold, 7};
    auto drawn_at = [&](Point origin, double shift) {
        auto canvas = std::make_unique<Canvas>(60, 30);
        cairo_translate(canvas->cr(), shift, 0);
        text_at(*canvas, font, white, origin, "LANDING");
        return canvas;
    };
    const auto whole = drawn_at({10, 20}, 0);
    for (Point origin : {Point{10.3, 20.2}, Point{9.7, 19.6}, Point{10.5, 20.5}})
        EXPECT_EQ(drawn_at(origin, 0)->image().pixels, whole->image().pixels) << origin.x << ", " << origin.y;
    for (double shift : {0.0, 0.25, 0.5, 0.75}) {
        const auto canvas = drawn_at({10.3, 20.2}, shift);
        ASSERT_EQ(canvas->drawn().texts.size(), 1u);
        for (Point corner : canvas->drawn().texts[0].ink) {
            EXPECT_EQ(corner.x, std::round(corner.x)) << shift;
            EXPECT_EQ(corner.y, std::round(corner.y)) << shift;
        }
    }
}

// A numeral laid inside a ring reaches the ring along its radial line and
// no further, whatever its width and its angle.
TEST(Text, InsideARadiusReachesItAlongTheRadialLine) {
    const Point centre{50, 50};
    constexpr double radius = 30;
    for (double angle : {0.0, 30.0, 90.0, 135.0, 180.0, 240.0, 300.0})
        for (const char* numeral : {"0", "10", "1.8"}) {
            SCOPED_TRACE(std::to_string(angle) + " " + numeral);
            Canvas canvas(100, 100);
            text_inside_radius(canvas, {Face::sans_bold, 9}, white, centre, radius, angle, numeral);
            // The ink's farthest reach along the direction of the angle.
            const Point u = on_dial({0, 0}, 1, angle);
            double reach = -1e9;
            for (Point p : canvas.drawn().texts.at(0).ink)
                reach = std::max(reach, (p.x - centre.x) * u.x + (p.y - centre.y) * u.y);
            EXPECT_NEAR(reach, radius, 0.75);  // within the pixel grid's half pixel on each axis
        }
}

}  // namespace
}  // namespace art
