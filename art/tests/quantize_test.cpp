#include "quantize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace art {
namespace {

int channel_error(Rgb a, Rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

// Every pixel's colour as the palette gives it back.
Rgb shown(const IndexedImage& q, std::size_t i) { return q.palette.at(q.indices.at(i)); }

Rgb mix(Rgb a, Rgb b, double t) {
    auto c = [t](int x, int y) { return static_cast<std::uint8_t>(std::lround(x + (y - x) * t)); };
    return {c(a.r, b.r), c(a.g, b.g), c(a.b, b.b)};
}

// Anti-aliased artwork: edges blend each pair of a few paints in 64 steps,
// over a background of exact black (transparent) with flat areas of paint.
Image antialiased_artwork() {
    const Rgb paints[] = {{240, 240, 236}, {20, 20, 21}, {255, 170, 64}, {200, 24, 16}, {88, 92, 96}, {8, 8, 8}};
    Image image(64, 40);
    int row = 0;
    for (std::size_t a = 0; a < std::size(paints); ++a)
        for (std::size_t b = a + 1; b < std::size(paints); ++b, ++row)
            for (int x = 0; x < 64; ++x) image.at(x, row) = mix(paints[a], paints[b], x / 63.0);
    for (int y = row; y < 40; ++y)
        for (int x = 0; x < 64; ++x) image.at(x, y) = y % 3 == 0 ? exact_black : paints[(x / 11) % std::size(paints)];
    return image;
}

// Exact black, and the darkest colours that are not black.
Image near_blacks(int height) {
    const Rgb row[] = {exact_black, {1, 1, 1}, {8, 8, 8}, {0, 0, 1}, {1, 0, 0}, exact_black};
    Image image(6, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 6; ++x) image.at(x, y) = row[x];
    return image;
}

// Three near-blacks whose mean, (0.33, 0.33, 0.33), rounds to black, among
// so many bright colours that the three share one entry.
Image near_black_triple_among_many() {
    Image image(40, 100);
    image.at(1, 0) = {1, 0, 0};
    image.at(2, 0) = {0, 1, 0};
    image.at(3, 0) = {0, 0, 1};
    for (int y = 1; y < 100; ++y)
        for (int x = 0; x < 40; ++x)
            image.at(x, y) = {static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 2), 128};
    return image;
}

void expect_black_alone_at_zero(const Image& image, const IndexedImage& q) {
    ASSERT_LE(q.palette.size(), 256u);
    ASSERT_EQ(q.palette[0], exact_black);
    for (std::size_t i = 1; i < q.palette.size(); ++i) EXPECT_NE(q.palette[i], exact_black) << "entry " << i;
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        EXPECT_EQ(q.indices[i] == 0, image.pixels[i] == exact_black) << "pixel " << i;
}

TEST(Quantize, ExactBlackAloneHoldsEntryZero) {
    const Image few = near_blacks(2);
    const IndexedImage q = quantize(few);
    expect_black_alone_at_zero(few, q);
    for (std::size_t i = 0; i < few.pixels.size(); ++i) EXPECT_EQ(shown(q, i), few.pixels[i]);

    // With many more colours the near-blacks share entries, never entry 0,
    // even when the entry they share is their mean.
    Image many = near_blacks(200);
    for (int y = 4; y < 200; ++y)
        for (int x = 0; x < 6; ++x)
            many.at(x, y) = {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x * 40), 128};
    expect_black_alone_at_zero(many, quantize(many));
    const Image triple = near_black_triple_among_many();
    expect_black_alone_at_zero(triple, quantize(triple));
}

TEST(Quantize, IsLosslessUpTo255ColoursBesidesBlack) {
    Image image(16, 17);
    for (int i = 0; i < 255; ++i)
        image.pixels[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>(i * 7)};
    for (std::size_t i = 255; i < image.pixels.size(); ++i) image.pixels[i] = exact_black;
    image.pixels[0] = {0, 255, 1};  // not black, though it starts at 0
    const IndexedImage q = quantize(image);
    EXPECT_EQ(q.width, 16);
    EXPECT_EQ(q.height, 17);
    EXPECT_EQ(q.palette.size(), 256u);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) EXPECT_EQ(shown(q, i), image.pixels[i]) << i;
}

TEST(Quantize, StaysCloseOnAntialiasedArtwork) {
    const Image image = antialiased_artwork();
    std::set<std::uint32_t> distinct;
    for (Rgb c : image.pixels) distinct.insert(c.r << 16 | c.g << 8 | c.b);
    ASSERT_GT(distinct.size(), 256u);

    const IndexedImage q = quantize(image);
    ASSERT_EQ(q.palette.size(), 256u);
    int worst = 0;
    double total = 0;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const int e = channel_error(shown(q, i), image.pixels[i]);
        worst = std::max(worst, e);
        total += e;
    }
    EXPECT_LE(worst, 10);
    EXPECT_LE(total / static_cast<double>(image.pixels.size()), 1.5);
    // Flat paint keeps its exact colour.
    for (int x = 0; x < 64; ++x) EXPECT_EQ(shown(q, static_cast<std::size_t>(37 * 64 + x)), image.at(x, 37));
}

// A small legend's anti-aliased edges, from the letters' orange down to the
// dark face, beside a large field of some 40000 colours: by pixel count the
// field would take nearly every entry.
struct LegendOnAField {
    Image image{256, 160};
    Rect legend{8, 8, 64, 8};
};

LegendOnAField legend_on_a_field() {
    LegendOnAField art;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 256; ++x)
            art.image.at(x, y) = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(40 + y),
                                  static_cast<std::uint8_t>((3 * x + 5 * y) % 256)};
    for (int y = 8; y < 16; ++y)
        for (int x = 8; x < 72; ++x) art.image.at(x, y) = mix({20, 20, 21}, {255, 170, 64}, (x - 8) / 63.0);
    return art;
}

struct Errors {
    int worst = 0;
    double mean = 0;
};

Errors errors_in(const Image& image, const IndexedImage& q, Rect box) {
    Errors e;
    int count = 0;
    for (int y = int(box.y); y < int(box.bottom()); ++y)
        for (int x = int(box.x); x < int(box.right()); ++x, ++count) {
            const int error = channel_error(q.palette[q.index_at(x, y)], image.at(x, y));
            e.worst = std::max(e.worst, error);
            e.mean += error;
        }
    e.mean /= count;
    return e;
}

TEST(Quantize, LetteringKeepsTheRampOfItsEdges) {
    const LegendOnAField art = legend_on_a_field();
    const IndexedImage plain = quantize(art.image);
    const IndexedImage lettered = quantize(art.image, {art.legend});
    expect_black_alone_at_zero(art.image, lettered);
    const Rect field{0, 24, 256, 136};
    EXPECT_GT(errors_in(art.image, plain, art.legend).worst, 16);  // the edges would band
    EXPECT_LE(errors_in(art.image, lettered, art.legend).worst, 8);
    // The field pays little for it.
    EXPECT_LE(errors_in(art.image, lettered, field).mean, errors_in(art.image, plain, field).mean * 1.2);
}

TEST(Quantize, IsDeterministic) {
    const Image image = antialiased_artwork();
    const IndexedImage a = quantize(image), b = quantize(image);
    EXPECT_EQ(a.palette, b.palette);
    EXPECT_EQ(a.indices, b.indices);
}

}  // namespace
}  // namespace art
