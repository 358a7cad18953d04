/*
 * Turns a full-colour image into palette indices by working on its list of distinct weighted
 * colours rather than on its pixels. If the list fits it becomes the palette as it stands;
 * otherwise median cut divides it into boxes, one palette entry each, and refinement shifts those
 * entries. The pixels are then translated through a table with one row per distinct colour. Two
 * copies of the list are kept because median cut reorders its own, while the table needs the
 * histogram's ascending order.
 */
#include "quantize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace art {

namespace {

constexpr std::size_t max_colours = 255;  // besides black at entry 0
constexpr int refinement_rounds = 4;

// Red in the highest bits makes numeric order a fixed order of colours, which the histogram, the
// tie-break in median cut and the final binary search all share.
std::uint32_t pack(Rgb c) { return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b; }

struct Colour {
    Rgb rgb;
    std::uint32_t count;  // pixels of this colour, lettering weighing more
};

int channel(Rgb c, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; }

// Left squared, since it is only compared; the largest value, 3 * 255 * 255 = 195075, fits an int
// easily.
int distance2(Rgb a, Rgb b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// Every colour but black, with its weight, in a fixed order: a pixel weighs
// 1, or lettering_weight where `lettering` marks it.
std::vector<Colour> histogram(const Image& image, const std::vector<bool>& lettering) {
    std::vector<std::uint64_t> keys;  // colour, then whether lettering
    keys.reserve(image.pixels.size());
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        if (image.pixels[i] != exact_black) keys.push_back(std::uint64_t{pack(image.pixels[i])} << 1 | lettering[i]);
    // The lettering flag is the lowest bit, so sorting keeps a colour's plain and lettering pixels
    // in one run. Packed colour 1 gives keys 2 and 3; both shift back to 1, and one pixel of each
    // weighs 1 + 16 = 17.
    std::sort(keys.begin(), keys.end());
    std::vector<Colour> colours;
    for (std::size_t i = 0; i < keys.size();) {
        const std::uint32_t k = static_cast<std::uint32_t>(keys[i] >> 1);
        std::uint32_t weight = 0;
        for (; i < keys.size() && keys[i] >> 1 == k; ++i) weight += keys[i] & 1 ? lettering_weight : 1;
        colours.push_back({{std::uint8_t(k >> 16), std::uint8_t(k >> 8), std::uint8_t(k)}, weight});
    }
    return colours;
}

// The pixels in the boxes, and a pixel round each, where edges fade out.
std::vector<bool> lettering_mask(const Image& image, const std::vector<Rect>& boxes) {
    std::vector<bool> mask(image.pixels.size(), false);
    for (const Rect& box : boxes) {
        // The far sides are exclusive: a box from x = 10.3 to 14.2 gives 9 and 16, so pixels 9 to
        // 15. Clipping leaves an empty range for a box wholly outside the image.
        const int x0 = std::max(0, static_cast<int>(std::floor(box.x)) - 1);
        const int y0 = std::max(0, static_cast<int>(std::floor(box.y)) - 1);
        const int x1 = std::min(image.width, static_cast<int>(std::ceil(box.right())) + 1);
        const int y1 = std::min(image.height, static_cast<int>(std::ceil(box.bottom())) + 1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) mask[static_cast<std::size_t>(y) * image.width + x] = true;
    }
    return mask;
}

// Weighted mean and spread of a group of colours.
struct Stats {
    double weight = 0, mean[3] = {0, 0, 0}, variance[3] = {0, 0, 0};
    Rgb most_frequent;
    std::uint32_t most_count = 0;

    // The summed squared error of painting the whole group in its mean: two pixels with reds 10
    // and 20 have variance 25 and error 50, which is 5 * 5 twice.
    double error() const { return weight * (variance[0] + variance[1] + variance[2]); }
    int widest_channel() const {
        return variance[0] >= variance[1] && variance[0] >= variance[2] ? 0 : variance[1] >= variance[2] ? 1 : 2;
    }
    // Never exact black: the colours it stands for are not black.
    Rgb mean_colour() const {
        Rgb c{};
        std::uint8_t* out[3] = {&c.r, &c.g, &c.b};
        // The cast cuts off the fraction, so adding 0.5 first rounds to the nearest value.
        for (int k = 0; k < 3; ++k) *out[k] = static_cast<std::uint8_t>(std::clamp(mean[k] + 0.5, 0.0, 255.0));
        // Very dark colours such as (1, 0, 0), (0, 1, 0) and (0, 0, 1) can average to black after
        // rounding; the most frequent of them is safe to use because the histogram leaves black
        // out.
        return c == exact_black ? most_frequent : c;
    }
};

class StatsBuilder {
public:
    void add(const Colour& c) {
        weight_ += c.count;
        for (int k = 0; k < 3; ++k) {
            const double v = channel(c.rgb, k);
            sum_[k] += v * c.count;
            sum2_[k] += v * v * c.count;
        }
        // Strict, so among equal counts the first colour added wins; the result therefore depends
        // on the callers adding colours in a fixed order.
        if (c.count > most_count_) {
            most_count_ = c.count;
            most_frequent_ = c.rgb;
        }
    }
    Stats stats() const {
        Stats s;
        s.weight = weight_;
        s.most_frequent = most_frequent_;
        s.most_count = most_count_;
        if (weight_ == 0) return s;
        for (int k = 0; k < 3; ++k) {
            s.mean[k] = sum_[k] / weight_;
            // Rounding can make this difference of two large numbers slightly negative, hence the
            // floor at 0.
            s.variance[k] = std::max(0.0, sum2_[k] / weight_ - s.mean[k] * s.mean[k]);
        }
        return s;
    }

private:
    double weight_ = 0, sum_[3] = {0, 0, 0}, sum2_[3] = {0, 0, 0};
    Rgb most_frequent_{};
    std::uint32_t most_count_ = 0;
};

Stats stats_of(std::span<const Colour> colours) {
    StatsBuilder builder;
    for (const Colour& c : colours) builder.add(c);
    return builder.stats();
}

// ---- Median cut ---------------------------------------------------------------

struct Box {
    std::size_t begin, end;  // range of the colour list
    // Must be worked out again whenever the range changes.
    Stats stats;
};

// Splits the box with the largest error at the weighted median of its
// widest channel, until there are `count` boxes or nothing left to split.
std::vector<Rgb> median_cut(std::vector<Colour>& colours, std::size_t count) {
    std::vector<Box> boxes{{0, colours.size(), stats_of(colours)}};
    while (boxes.size() < count) {
        Box* worst = nullptr;
        for (Box& box : boxes)
            if (box.end - box.begin > 1 && box.stats.error() > 0 &&
                (!worst || box.stats.error() > worst->stats.error()))
                worst = &box;
        if (!worst) break;

        const int k = worst->stats.widest_channel();
        const auto first = colours.begin() + static_cast<std::ptrdiff_t>(worst->begin);
        const auto last = colours.begin() + static_cast<std::ptrdiff_t>(worst->end);
        // Reorders only this box's range, so the other boxes keep their colours. Colours in the
        // list are distinct, so the tie-break leaves no two equal and the order does not depend on
        // how std::sort treats ties.
        std::sort(first, last, [k](const Colour& a, const Colour& b) {
            const int ca = channel(a.rgb, k), cb = channel(b.rgb, k);
            return ca != cb ? ca < cb : pack(a.rgb) < pack(b.rgb);
        });
        double below = 0;
        std::size_t split = worst->begin;
        while (split < worst->end - 1 && below + colours[split].count <= worst->stats.weight / 2)
            below += colours[split++].count;
        // Both halves must keep a colour. With weights 6, 1, 1 the first alone exceeds half of 8,
        // so the scan stops at the box's start and the clamp moves the split on by one.
        split = std::clamp(split, worst->begin + 1, worst->end - 1);

        const std::span<const Colour> all(colours);
        Box upper{split, worst->end, stats_of(all.subspan(split, worst->end - split))};
        // The upper half has been measured with the old end by now, and push_back comes last
        // because it may move the boxes and leave `worst` dangling.
        worst->end = split;
        worst->stats = stats_of(all.subspan(worst->begin, split - worst->begin));
        boxes.push_back(upper);
    }
    std::vector<Rgb> palette;
    for (const Box& box : boxes) palette.push_back(box.stats.mean_colour());
    return palette;
}

// ---- Mapping ------------------------------------------------------------------

std::size_t nearest(const std::vector<Rgb>& palette, Rgb c) {
    std::size_t best = 0;
    int best_distance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int d = distance2(palette[i], c);
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

// Moves every entry to the mean of the colours nearest to it; an entry whose
// colours are mostly one colour takes that colour exactly, so that flat
// areas keep their paint.
void refine(std::vector<Rgb>& palette, const std::vector<Colour>& colours, bool snap) {
    std::vector<StatsBuilder> groups(palette.size());
    // All colours are grouped by the old palette before any entry moves, so the outcome does not
    // depend on the order of entries.
    for (const Colour& c : colours) groups[nearest(palette, c.rgb)].add(c);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const Stats s = groups[i].stats();
        // An entry that is nearest to no colour has no mean and stays where it is.
        if (s.weight == 0) continue;
        // Half the weight is enough: weights 60, 30 and 10 give 120 >= 100, and the entry takes
        // the first colour unmixed.
        palette[i] = snap && s.most_count * 2 >= s.weight ? s.most_frequent : s.mean_colour();
    }
}

}  // namespace

IndexedImage quantize(const Image& image, const std::vector<Rect>& lettering) {
    const std::vector<Colour> by_colour = histogram(image, lettering_mask(image, lettering));
    std::vector<Colour> colours = by_colour;  // median cut reorders it

    std::vector<Rgb> opaque;  // the palette after entry 0
    if (colours.size() <= max_colours) {
        for (const Colour& c : colours) opaque.push_back(c.rgb);
    } else {
        opaque = median_cut(colours, max_colours);
        // Only the last round snaps; the earlier ones move entries to their true means, from which
        // the next grouping is made.
        for (int round = 0; round < refinement_rounds; ++round) refine(opaque, colours, round == refinement_rounds - 1);
    }

    IndexedImage out;
    out.width = image.width;
    out.height = image.height;
    out.palette.push_back(exact_black);
    out.palette.insert(out.palette.end(), opaque.begin(), opaque.end());

    // Each colour is looked up once.
    std::vector<std::uint32_t> keys;
    // Runs parallel to keys, which come out ascending because by_colour is still in packed order.
    std::vector<std::uint8_t> entry;
    for (const Colour& c : by_colour) {
        keys.push_back(pack(c.rgb));
        // The 1 skips black at entry 0; with at most 255 other colours the index never exceeds 255
        // and fits a byte.
        entry.push_back(static_cast<std::uint8_t>(1 + nearest(opaque, c.rgb)));
    }
    out.indices.reserve(image.pixels.size());
    for (Rgb c : image.pixels) {
        // Black has no row in the table, so it must be caught before the search.
        if (c == exact_black) {
            out.indices.push_back(0);
            continue;
        }
        // An exact match is certain, as the table was built from these same pixels.
        const auto found = std::lower_bound(keys.begin(), keys.end(), pack(c));
        out.indices.push_back(entry[static_cast<std::size_t>(found - keys.begin())]);
    }
    return out;
}

}  // namespace art
