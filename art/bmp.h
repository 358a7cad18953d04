// Windows bitmap files: the pixel types the artwork kit works in, and
// encoding and decoding of uncompressed 8-bit (paletted) and 24-bit BMPs.
// No drawing library here: the bench and the Windows test build use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace art {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Transparent wherever image flags make black transparent.
inline constexpr Rgb exact_black{0, 0, 0};

// Row-major, top row first.
struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    Image() = default;
    Image(int width, int height, Rgb fill = exact_black);

    Rgb& at(int x, int y) { return pixels[index(x, y)]; }
    const Rgb& at(int x, int y) const { return pixels[index(x, y)]; }

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    }
};

// Up to 256 palette entries; indices row-major, top row first.
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<Rgb> palette;
    std::vector<std::uint8_t> indices;

    std::uint8_t index_at(int x, int y) const {
        return indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
    // The colours the indices stand for.
    Image expand() const;
};

// Whole BMP files: file header, info header, (colour table), bottom-up rows
// padded to 4 bytes. The 8-bit colour table always has 256 entries, those
// past the palette zero. Throw std::invalid_argument on an image whose
// dimensions, pixel count or palette cannot make a valid file.
std::vector<std::uint8_t> encode_bmp8(const IndexedImage& image);
std::vector<std::uint8_t> encode_bmp24(const Image& image);

struct DecodedBitmap {
    int width = 0, height = 0, depth = 0;  // depth 8 or 24
    Image image;
    IndexedImage indexed;  // only when depth is 8
};

// Accepts a whole BMP file or a bare DIB (info header first, as bitmap
// resources store it): 8-bit paletted or 24-bit, bottom-up or top-down,
// uncompressed; in a whole file, the pixels where its offset says, at or
// past the end of the colour table. Anything else, or anything that does
// not fit in `size` bytes, gives nullopt and, in `fault`, what is wrong, to
// follow a file's name ("is truncated: ...", "is compressed ...").
std::optional<DecodedBitmap> decode_bmp(const std::uint8_t* data, std::size_t size, std::string* fault = nullptr);

// The one form every bitmap is kept in, whatever file it was read from: a
// whole file, 40-byte info header, a 256-entry colour table for 8 bits,
// bottom-up rows right after it. What the resource compiler takes and what
// the bench reads are then the same pixels.
std::vector<std::uint8_t> encode_canonical(const DecodedBitmap& bitmap);

// The file a module's bitmap is kept in, by its resource id in lowercase
// hex: "1000.bmp" for 0x1000, "110c.bmp" for 0x110C.
std::string bitmap_file_name(std::uint32_t id);

std::optional<std::vector<std::uint8_t>> read_file(const std::string& path);
bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace art
