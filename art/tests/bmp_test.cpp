/*
 * Checks the BMP encoders and decoder in three ways: by round trips, by the exact bytes at fixed
 * offsets, and by files damaged on purpose. Small helpers compute images by arithmetic, so
 * expected values need no stored fixtures. Tests then copy an encoded file, overwrite header
 * fields in place and decode the copy, so many of them depend on the encoder writing a valid file
 * first. Offsets count from the start of a file with its 14-byte file header; in a bare DIB the
 * same field lies 14 bytes earlier.
 */
#include "bmp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace art {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads a little-endian header field. The top byte is widened to unsigned before the shift because
// a byte of 128 or more, promoted to int and shifted by 24, would reach the sign bit.
std::uint32_t read32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
}
// Overwrites four bytes, lowest first, and never grows the buffer, so the caller must keep at + 4
// within it. Negative values are passed in as their two's complement: -3 is stored as FD FF FF FF.
void poke32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// For the two-byte fields: planes at 26 and bits per pixel at 28 are neighbours, and a four-byte
// write to the first would also overwrite the second.
void poke16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Deterministic, and different in every pixel of the small test images.
std::uint8_t pattern(int x, int y, int k) { return static_cast<std::uint8_t>(x * 37 + y * 101 + k * 53 + 7); }

// The indices step through the palette and wrap at its size, so colours must be from 1 to 256 for
// them to be valid and fit a byte. With 3x2 pixels and 5 colours the rows are 0, 2, 4 and 3, 0, 2:
// the highest index is 4, which later tests rely on.
IndexedImage indexed(int width, int height, int colours) {
    IndexedImage image{width, height, {}, {}};
    for (int i = 0; i < colours; ++i) image.palette.push_back({pattern(i, 0, 0), pattern(i, 1, 1), pattern(i, 2, 2)});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.indices.push_back(static_cast<std::uint8_t>((x * 7 + y * 3) % colours));
    return image;
}

// The three channels of a pixel differ, 7, 60 and 113 at the origin, so swapped channels show up
// as well as misplaced pixels.
Image rgb(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.at(x, y) = {pattern(x, y, 0), pattern(x, y, 1), pattern(x, y, 2)};
    return image;
}

struct Size {
    int width, height;
};
// Widths 1 to 5 and 7 give every row padding, 0 to 3 bytes, at both depths.
const Size sizes[] = {{1, 1}, {2, 3}, {3, 2}, {4, 4}, {5, 3}, {7, 1}, {13, 6}};

TEST(Bmp, EightBitRoundTripKeepsIndicesAndPalette) {
    for (Size s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        const IndexedImage original = indexed(s.width, s.height, 19);
        const Bytes file = encode_bmp8(original);
        // Rows are padded to a multiple of four bytes: a width of 5 gives 8, so the 5x3 file is 14
        // + 40 + 1024 + 24 = 1102 bytes.
        const std::size_t stride = (s.width + 3) / 4 * 4;
        EXPECT_EQ(file.size(), 14 + 40 + 256 * 4 + stride * s.height);
        EXPECT_EQ(read32(file, 46), 256u);  // colours used

        const auto decoded = decode_bmp(file.data(), file.size());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->depth, 8);
        EXPECT_EQ(decoded->width, s.width);
        EXPECT_EQ(decoded->height, s.height);
        EXPECT_EQ(decoded->indexed.indices, original.indices);
        // The encoder writes a full table of 256 whatever the palette's size, so the 19 colours
        // come back followed by black filler. The size is asserted first because the loop below
        // indexes all 256 entries.
        ASSERT_EQ(decoded->indexed.palette.size(), 256u);
        for (std::size_t i = 0; i < 256; ++i)
            EXPECT_EQ(decoded->indexed.palette[i], i < 19 ? original.palette[i] : exact_black) << i;
        EXPECT_EQ(decoded->image.pixels, original.expand().pixels);
    }
}

TEST(Bmp, TwentyFourBitRoundTrip) {
    for (Size s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        const Image original = rgb(s.width, s.height);
        const Bytes file = encode_bmp24(original);
        // Here the padding applies to the bytes of a row, not its pixels: 5 pixels take 15 bytes
        // and are stored in 16.
        const std::size_t stride = (s.width * 3 + 3) / 4 * 4;
        EXPECT_EQ(file.size(), 14 + 40 + stride * s.height);
        const auto decoded = decode_bmp(file.data(), file.size());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->depth, 24);
        EXPECT_EQ(decoded->image.pixels, original.pixels);
        EXPECT_TRUE(decoded->indexed.indices.empty());
    }
}

// A round trip cannot see a layout that is wrong the same way both ways.
TEST(Bmp, FilesStoreTheBottomRowFirstAsBgr) {
    Image image(1, 2);
    image.at(0, 0) = {255, 0, 0};  // top: red
    image.at(0, 1) = {0, 0, 255};  // bottom: blue
    const Bytes file = encode_bmp24(image);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(read32(file, 2), file.size());
    EXPECT_EQ(read32(file, 10), 54u);
    EXPECT_EQ(read32(file, 14), 40u);
    EXPECT_EQ(static_cast<std::int32_t>(read32(file, 22)), 2);  // positive height: bottom-up
    const Bytes first_row(file.begin() + 54, file.begin() + 58);
    EXPECT_EQ(first_row, (Bytes{255, 0, 0, 0}));  // blue as B, G, R, then padding

    // The top pixel uses colour 1 and the bottom one colour 0, so the stored order shows in the
    // index bytes. Each one-pixel row takes 4 bytes with padding, which puts the top row at 1078 +
    // 4.
    IndexedImage paletted{1, 2, {{0, 0, 0}, {10, 20, 30}}, {1, 0}};
    const Bytes file8 = encode_bmp8(paletted);
    EXPECT_EQ(read32(file8, 10), 54u + 1024u);
    // Colour table entry 1 as B, G, R, 0; then the rows, bottom first.
    EXPECT_EQ(Bytes(file8.begin() + 58, file8.begin() + 62), (Bytes{30, 20, 10, 0}));
    EXPECT_EQ(file8[54 + 1024], 0);
    EXPECT_EQ(file8[54 + 1024 + 4], 1);
}

// The same pixels stored top-down (negative height) decode the same.
TEST(Bmp, DecodesTopDownRows) {
    for (int depth : {8, 24}) {
        SCOPED_TRACE(depth);
        // With 40 colours the highest index is 4 * 7 + 2 * 3 = 34, so nothing wraps and all 15
        // pixels differ. Any misplaced row therefore changes the result.
        const IndexedImage paletted = indexed(5, 3, 40);
        const Bytes file = depth == 8 ? encode_bmp8(paletted) : encode_bmp24(paletted.expand());
        const std::size_t offset = read32(file, 10);
        // Nothing follows the pixels in an encoded file, so dividing what lies after the offset by
        // the 3 rows gives the padded row length at either depth: 8 bytes at 8-bit, 16 at 24-bit.
        const std::size_t stride = (file.size() - offset) / 3;
        Bytes flipped(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(offset));
        for (int row = 2; row >= 0; --row)
            flipped.insert(flipped.end(), file.begin() + static_cast<std::ptrdiff_t>(offset + row * stride),
                           file.begin() + static_cast<std::ptrdiff_t>(offset + (row + 1) * stride));
        poke32(flipped, 22, static_cast<std::uint32_t>(-3));
        const auto decoded = decode_bmp(flipped.data(), flipped.size());
        ASSERT_TRUE(decoded);
        // The sign only gives the row order; the decoded height is positive.
        EXPECT_EQ(decoded->height, 3);
        EXPECT_EQ(decoded->image.pixels, paletted.expand().pixels);
    }
}

// Bitmap resources hold the DIB alone: info header, colour table, pixels.
TEST(Bmp, DecodesABareDib) {
    const IndexedImage paletted = indexed(3, 5, 7);
    for (const Bytes& file : {encode_bmp8(paletted), encode_bmp24(paletted.expand())}) {
        // The pixel offset is lost with the file header, so the start of the pixels has to come
        // from the info header's size and the length of the colour table.
        const Bytes dib(file.begin() + 14, file.end());
        const auto decoded = decode_bmp(dib.data(), dib.size());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, 3);
        EXPECT_EQ(decoded->height, 5);
        EXPECT_EQ(decoded->image.pixels, paletted.expand().pixels);
    }
    // A DIB with a short colour table: the pixels follow the table.
    const Bytes file = encode_bmp8(paletted);
    Bytes dib(file.begin() + 14, file.end());
    // Cuts entries 7 to 255 out of the table, 996 bytes, and leaves the pixels directly after
    // entry 6. The count poked next, at 46 - 14 = 32, must agree, or the pixels would be sought
    // 996 bytes too late.
    dib.erase(dib.begin() + 40 + 7 * 4, dib.begin() + 40 + 256 * 4);
    poke32(dib, 32, 7);
    const auto decoded = decode_bmp(dib.data(), dib.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->indexed.indices, paletted.indices);
    EXPECT_EQ(decoded->indexed.palette, paletted.palette);
}

TEST(Bmp, RejectsMalformedInputWithoutReadingPastIt) {
    const Bytes valid = encode_bmp8(indexed(3, 2, 5));
    // Shows that the untouched file decodes, so each refusal below is due to the one poked field.
    ASSERT_TRUE(decode_bmp(valid.data(), valid.size()));

    struct Case {
        const char* what;
        std::size_t at;  // offset to poke
        int width;       // 2 or 4 bytes
        std::uint32_t value;
    };
    // Several values aim at 32-bit arithmetic. A count of 0x40000000 colours times 4 bytes wraps
    // to 0, a width of 0x7FFFFFFF overflows an int when 3 is added for padding, and 0x80000000 as
    // a height has no positive counterpart. The pixel offset of size - 2 leaves 2 bytes where 8
    // are needed.
    const Case cases[] = {
        {"info header too small", 14, 4, 12},
        {"info header past the end", 14, 4, 0xFFFFFFF0u},
        {"zero width", 18, 4, 0},
        {"negative width", 18, 4, static_cast<std::uint32_t>(-3)},
        {"zero height", 22, 4, 0},
        {"most negative height", 22, 4, 0x80000000u},
        {"huge width", 18, 4, 0x7FFFFFFFu},
        {"huge height", 22, 4, 0x7FFFFFFFu},
        {"huge top-down height", 22, 4, static_cast<std::uint32_t>(-0x7FFFFFFF)},
        {"two planes", 26, 2, 2},
        {"4 bits per pixel", 28, 2, 4},
        {"16 bits per pixel", 28, 2, 16},
        {"32 bits per pixel", 28, 2, 32},
        {"run-length compressed", 30, 4, 1},
        {"bit fields", 30, 4, 3},
        {"257 colours", 46, 4, 257},
        {"colour count past the end", 46, 4, 0x40000000u},
        {"pixel data past the end", 10, 4, static_cast<std::uint32_t>(valid.size() - 2)},
        {"pixel offset inside the colour table", 10, 4, 100},
        {"pixel offset inside the info header", 10, 4, 20},
        {"pixel offset at 4 GiB", 10, 4, 0xFFFFFFFFu},
        {"index past a 4-colour table", 46, 4, 4},  // the image uses indices 0 to 4
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy, so pokes do not add up.
        Bytes file = valid;
        if (c.width == 2)
            poke16(file, c.at, c.value);
        else
            poke32(file, c.at, c.value);
        EXPECT_FALSE(decode_bmp(file.data(), file.size())) << c.what;
    }
}

// A file whose pixels lie past a gap, whose rows run top-down, whose info
// header is a later, longer version or whose table lists fewer colours is
// written again as the one form drawn bitmaps have.
TEST(Bmp, CanonicalFormOfEveryAcceptedFile) {
    const IndexedImage image = indexed(5, 3, 4);
    const Bytes canonical = encode_bmp8(image);
    const std::size_t offset = read32(canonical, 10);
    // The filler byte 0xEE is 238, a valid index into the 256-entry table, so a decoder that read
    // the gap as pixels would not fail but would return the wrong indices. The pixel offset moves
    // from 1078 to 1084.
    const auto gap = [&] {
        Bytes file(canonical.begin(), canonical.begin() + static_cast<std::ptrdiff_t>(offset));
        file.insert(file.end(), 6, 0xEE);
        file.insert(file.end(), canonical.begin() + static_cast<std::ptrdiff_t>(offset), canonical.end());
        poke32(file, 10, static_cast<std::uint32_t>(offset + 6));
        return file;
    };
    const auto top_down = [&] {
        Bytes file(canonical.begin(), canonical.begin() + static_cast<std::ptrdiff_t>(offset));
        const std::size_t stride = 8;
        for (int row = 2; row >= 0; --row)
            file.insert(file.end(), canonical.begin() + static_cast<std::ptrdiff_t>(offset + row * stride),
                        canonical.begin() + static_cast<std::ptrdiff_t>(offset + (row + 1) * stride));
        poke32(file, 22, static_cast<std::uint32_t>(-3));
        return file;
    };
    // The 84 extra header bytes go between the first 40 and the colour table, so the table starts
    // at 138 and the pixels at 1162. Both the header size and the pixel offset must be poked to
    // match.
    const auto longer_header = [&] {
        Bytes file(canonical.begin(), canonical.begin() + 54);
        file.insert(file.end(), 124 - 40, 0);
        file.insert(file.end(), canonical.begin() + 54, canonical.end());
        poke32(file, 14, 124);
        poke32(file, 10, static_cast<std::uint32_t>(offset + 84));
        return file;
    };
    // Keeps 4 entries of 4 bytes, which puts the pixels at 54 + 16 = 70. Encoding it again must
    // fill the table back up to 256 entries.
    const auto four_colours = [&] {
        Bytes file(canonical.begin(), canonical.begin() + 54 + 4 * 4);
        file.insert(file.end(), canonical.begin() + static_cast<std::ptrdiff_t>(offset), canonical.end());
        poke32(file, 46, 4);
        poke32(file, 10, 54 + 16);
        return file;
    };
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {{"canonical", canonical},
                 {"6 bytes before the pixels", gap()},
                 {"top-down rows", top_down()},
                 {"a 124-byte info header", longer_header()},
                 {"a table of 4 colours", four_colours()}};
    for (const auto& c : cases) {
        // Collects the decoder's reason so that a refused file explains itself in the assertion
        // message.
        std::string fault;
        const auto decoded = decode_bmp(c.file.data(), c.file.size(), &fault);
        ASSERT_TRUE(decoded) << c.what << ": " << fault;
        EXPECT_EQ(decoded->indexed.indices, image.indices) << c.what;
        EXPECT_EQ(encode_canonical(*decoded), canonical) << c.what;
    }
    // A 24-bit file with an unused colour table loses the table.
    const Bytes plain = encode_bmp24(rgb(3, 2));
    // The table of 2 entries takes 8 bytes, so the pixels start at 62. Both the colour count and
    // the offset are set, which makes the file consistent and not merely tolerated.
    Bytes with_table(plain.begin(), plain.begin() + 54);
    with_table.insert(with_table.end(), 8, 0x55);
    with_table.insert(with_table.end(), plain.begin() + 54, plain.end());
    poke32(with_table, 46, 2);
    poke32(with_table, 10, 62);
    const auto decoded = decode_bmp(with_table.data(), with_table.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(encode_canonical(*decoded), plain);
}

TEST(Bmp, SaysWhatIsWrong) {
    const Bytes valid = encode_bmp8(indexed(3, 2, 5));
    // Pass false for wide at 26 and 28. Four bytes written at 26 would also zero the bit depth,
    // and the file would then have two faults instead of the one under test.
    const auto poked = [&](std::size_t at, std::uint32_t value, bool wide = true) {
        Bytes file = valid;
        wide ? poke32(file, at, value) : poke16(file, at, value);
        return file;
    };
    // The numbers in the messages follow from the 3x2 image: its rows pad to 4 bytes, so the
    // pixels need 8 from offset 1078, and dropping the last byte leaves 7.
    const struct {
        Bytes file;
        const char* fault;
    } cases[] = {
        {Bytes(valid.begin(), valid.begin() + 30), "is truncated: its headers need 54 bytes, it has 30"},
        {Bytes(valid.begin(), valid.end() - 1), "is truncated: its 3x2 pixels need 8 bytes from offset 1078, it has 7"},
        {poked(30, 1), "is compressed (compression 1)"},
        {poked(28, 16, false), "is 16-bit, not 8-bit or 24-bit"},
        {poked(26, 2, false), "has 2 planes, not 1"},
        {poked(10, 100), "has its pixels at offset 100, inside its headers and colour table, which end at 1078"},
        {poked(46, 300), "lists 300 colours, more than 256"},
        {poked(46, 4), "uses colour 4 of a table of 4 colours"},
        {poked(14, 12), "has an info header of 12 bytes"},
        {{}, "is empty"},
    };
    for (const auto& c : cases) {
        std::string fault;
        EXPECT_FALSE(decode_bmp(c.file.data(), c.file.size(), &fault)) << c.fault;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test: the message may go on after the expected words.
        EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << fault;
    }
}

TEST(Bmp, RejectsTruncatedAndGarbageInput) {
    for (const Bytes& valid : {encode_bmp8(indexed(3, 2, 5)), encode_bmp24(rgb(3, 2))}) {
        for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{13}, std::size_t{14},
                                   std::size_t{53}, std::size_t{54}, std::size_t{100}, valid.size() - 1}) {
            // The 24-bit file is only 54 + 2 * 12 = 78 bytes long, so a cut to 100 applies to the
            // 8-bit file alone.
            if (length >= valid.size()) continue;
            const Bytes cut(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_FALSE(decode_bmp(cut.data(), cut.size())) << "cut to " << length;
        }
        const Bytes dib(valid.begin() + 14, valid.end() - 1);  // a bare DIB one byte short
        EXPECT_FALSE(decode_bmp(dib.data(), dib.size()));
    }
    Bytes garbage(300);
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 131 + 17);
    EXPECT_FALSE(decode_bmp(garbage.data(), garbage.size()));
    // With the signature in place the same noise looks like a file with a file header, where
    // before it could only be a bare DIB.
    garbage[0] = 'B';
    garbage[1] = 'M';
    EXPECT_FALSE(decode_bmp(garbage.data(), garbage.size()));
    // A null pointer is acceptable input when the size is zero, and must not be read.
    EXPECT_FALSE(decode_bmp(nullptr, 0));
}

// Files from disk may be anything: corrupted headers decode to nothing or to
// a consistent image, never to a read past the buffer (run under the
// sanitizers).
TEST(Bmp, SurvivesRandomCorruption) {
    // The fixed seed makes every run damage the same bytes, so a failing round can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const Bytes originals[] = {encode_bmp8(indexed(5, 3, 9)), encode_bmp24(rgb(3, 4))};
    for (int round = 0; round < 4000; ++round) {
        const Bytes& original = originals[round % 2];
        Bytes file = original;
        for (int k = 1 + next() % 4; k > 0; --k) {
            // Mostly the headers, where the sizes and offsets live.
            const std::size_t at = next() % 3 ? next() % 56 : next() % file.size();
            file[at] = static_cast<std::uint8_t>(next() >> 24);
        }
        // The new length may be anything from 0 to one less than the full size, so this has to
        // come after the byte changes, which need a file that is not empty.
        if (next() % 4 == 0) file.resize(next() % file.size());
        // Dropping the file header turns the rest into a bare DIB. The cut above may have left
        // fewer than 14 bytes, hence the minimum.
        if (next() % 4 == 0) file.erase(file.begin(), file.begin() + std::min<std::size_t>(14, file.size()));
        const auto decoded = decode_bmp(file.data(), file.size());
        if (!decoded) continue;
        // A refusal is a fine outcome, but an accepted file must give an image that agrees with
        // itself. Later code can then index pixels by width and height, and the palette by any
        // index, without checking again.
        ASSERT_EQ(decoded->image.pixels.size(), static_cast<std::size_t>(decoded->width) * decoded->height);
        if (decoded->depth == 8) {
            ASSERT_EQ(decoded->indexed.indices.size(), decoded->image.pixels.size());
            for (std::uint8_t index : decoded->indexed.indices) ASSERT_LT(index, decoded->indexed.palette.size());
        }
    }
}

TEST(Bmp, RefusesToEncodeImagesNoFileCanHold) {
    // A byte can address 256 colours, so a palette of 257 is refused even though the pixels use
    // only the first four.
    IndexedImage too_many = indexed(2, 2, 4);
    too_many.palette.resize(257);
    EXPECT_THROW(encode_bmp8(too_many), std::invalid_argument);
    IndexedImage past_palette = indexed(2, 2, 4);
    // Index 4 is one past the last of the 4 colours, the smallest step out of range.
    past_palette.indices[3] = 4;
    EXPECT_THROW(encode_bmp8(past_palette), std::invalid_argument);
    Image short_pixels = rgb(3, 3);
    short_pixels.pixels.pop_back();
    EXPECT_THROW(encode_bmp24(short_pixels), std::invalid_argument);
    EXPECT_THROW(encode_bmp24(Image{}), std::invalid_argument);
}

TEST(Bmp, FilesRoundTripOnDisk) {
    // The process id keeps test processes running at the same time from sharing a file.
    const std::string path = ::testing::TempDir() + "bmp_test_file_" + std::to_string(getpid()) + ".bmp";
    const Bytes bytes = encode_bmp24(rgb(4, 3));
    ASSERT_TRUE(write_file(path, bytes));
    // Compares equal only if the read succeeded and every byte matches. These checks do not stop
    // the test on failure, so the file is still removed at the end.
    EXPECT_EQ(read_file(path), bytes);
    EXPECT_FALSE(read_file(path + ".missing"));
    std::remove(path.c_str());
}

}  // namespace
}  // namespace art
