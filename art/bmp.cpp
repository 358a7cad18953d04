// BMP layout: BITMAPFILEHEADER (14 bytes) and BITMAPINFOHEADER (40 bytes),
// little-endian; rows bottom-up unless the height is negative, each padded
// to a multiple of 4 bytes; 8-bit colour tables are B, G, R, 0 quads.
#include "bmp.h"

#include <cstdio>
#include <limits>
#include <stdexcept>

namespace art {

namespace {

constexpr std::size_t file_header_size = 14;
constexpr std::size_t info_header_size = 40;
constexpr std::size_t palette_entries = 256;
constexpr std::uint32_t compression_none = 0;

// Bytes per stored row: the bits rounded up to whole 32-bit words. A 24-bit row of 5 pixels has
// 120 bits, (120 + 31) / 32 gives 4 words, so 16 bytes, one of them padding. 64-bit arithmetic
// keeps any int width from overflowing.
std::uint64_t row_stride(std::uint64_t width, int depth) { return (width * static_cast<std::uint64_t>(depth) + 31) / 32 * 4; }

// ---- Writing ----------------------------------------------------------------

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // Low byte first whatever the host's byte order: 0x1234 goes out as 34 12.
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void check_dimensions(int width, int height, std::size_t pixel_count, int depth) {
    // Signs are refused first, since the casts to unsigned types below would turn a negative size
    // into a huge one.
    if (width <= 0 || height <= 0) throw std::invalid_argument("bitmap without pixels");
    if (pixel_count != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw std::invalid_argument("pixel count does not match the bitmap's size");
    const std::uint64_t data =
        row_stride(static_cast<std::uint64_t>(width), depth) * static_cast<std::uint64_t>(height);
    // Half the 32-bit range leaves room for the headers and table, so the file size and data size
    // written by headers() fit their 32-bit fields.
    if (data > std::numeric_limits<std::uint32_t>::max() / 2)
        throw std::invalid_argument("bitmap too large for a BMP file");
}

std::vector<std::uint8_t> headers(int width, int height, int depth) {
    const std::size_t table = depth == 8 ? palette_entries * 4 : 0;
    // Where the pixels begin: 14 + 40 + 1024 = 1078 for 8-bit, 54 for 24-bit. The caller must
    // append exactly the table and then the rows, as the sizes written here already count them.
    const std::size_t offset = file_header_size + info_header_size + table;
    const std::size_t data = static_cast<std::size_t>(row_stride(static_cast<std::uint64_t>(width), depth)) *
                             static_cast<std::size_t>(height);
    std::vector<std::uint8_t> out;
    out.reserve(offset + data);
    out.push_back('B');
    out.push_back('M');
    put32(out, static_cast<std::uint32_t>(offset + data));
    put32(out, 0);  // reserved
    put32(out, static_cast<std::uint32_t>(offset));
    put32(out, info_header_size);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));  // positive: bottom-up
    put16(out, 1);                                   // planes
    put16(out, static_cast<std::uint32_t>(depth));
    put32(out, compression_none);
    put32(out, static_cast<std::uint32_t>(data));
    put32(out, 2835);  // 72 dpi, both ways
    put32(out, 2835);
    put32(out, depth == 8 ? palette_entries : 0);  // colours used
    put32(out, 0);                                 // colours important: all
    return out;
}

// Fills up a row of `written` bytes; `written` must not exceed `stride`, or the unsigned
// difference wraps round.
void pad_row(std::vector<std::uint8_t>& out, std::size_t written, std::size_t stride) {
    out.insert(out.end(), stride - written, 0);
}

// ---- Reading ----------------------------------------------------------------

// Every read is checked against the end of the buffer.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;

    // Subtracting from the size, after the first test, avoids the overflow that offset + count
    // could have with large values from a header.
    bool has(std::size_t offset, std::size_t count) const { return offset <= size && count <= size - offset; }
    // These readers check nothing themselves: has() must have covered the bytes first. They build
    // values byte by byte, so neither alignment nor the host's byte order matters.
    std::uint32_t u16(std::size_t at) const { return data[at] | data[at + 1] << 8; }
    std::uint32_t u32(std::size_t at) const { return u16(at) | u16(at + 2) << 16; }
    std::int32_t s32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
};

struct InfoHeader {
    std::size_t header_size;
    std::int64_t width, height;  // height negative: top-down
    int depth;
    std::uint32_t compression;
    std::uint32_t colours_used;
};

std::string bytes(std::uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

std::optional<InfoHeader> read_info(const Reader& in, std::size_t at, std::string& fault) {
    // The fixed 40 bytes are checked once here, which covers every field read below.
    if (!in.has(at, info_header_size)) {
        fault = "is truncated: its headers need " + bytes(at + info_header_size) + ", it has " + bytes(in.size);
        return std::nullopt;
    }
    InfoHeader info{
        .header_size = in.u32(at),
        .width = in.s32(at + 4),
        .height = in.s32(at + 8),
        .depth = static_cast<int>(in.u16(at + 14)),
        .compression = in.u32(at + 16),
        .colours_used = in.u32(at + 32),
    };
    // A longer header is accepted and its extra bytes are skipped, because decode_bmp places the
    // colour table by header_size.
    if (info.header_size < info_header_size) {
        fault = "has an info header of " + bytes(info.header_size) + ", less than the 40 of a BMP";
        return std::nullopt;
    }
    if (!in.has(at, info.header_size)) {
        fault = "is truncated: its info header of " + bytes(info.header_size) + " runs past the end";
        return std::nullopt;
    }
    if (in.u16(at + 12) != 1) {
        fault = "has " + std::to_string(in.u16(at + 12)) + " planes, not 1";
        return std::nullopt;
    }
    // The most negative height has no positive twin.
    if (info.width <= 0 || info.height == 0 || info.height == std::numeric_limits<std::int32_t>::min()) {
        fault = "has no pixels to show (width " + std::to_string(info.width) + ", height " +
                std::to_string(info.height) + ")";
        return std::nullopt;
    }
    if (info.depth != 8 && info.depth != 24) {
        fault = "is " + std::to_string(info.depth) + "-bit, not 8-bit or 24-bit";
        return std::nullopt;
    }
    if (info.compression != compression_none) {
        fault = "is compressed (compression " + std::to_string(info.compression) + "); only uncompressed BMPs are taken";
        return std::nullopt;
    }
    return info;
}

}  // namespace

// ---- Images -----------------------------------------------------------------

Image::Image(int w, int h, Rgb fill)
    : width(w),
      height(h),
      pixels(static_cast<std::size_t>(w < 0 ? 0 : w) * static_cast<std::size_t>(h < 0 ? 0 : h), fill) {}

// Indices past the palette become black instead of reading outside it. The double bound stops at
// the shorter of the two arrays, leaving the remaining pixels black.
Image IndexedImage::expand() const {
    Image out(width, height);
    for (std::size_t i = 0; i < indices.size() && i < out.pixels.size(); ++i)
        out.pixels[i] = indices[i] < palette.size() ? palette[indices[i]] : exact_black;
    return out;
}

// ---- Encoding ---------------------------------------------------------------

std::vector<std::uint8_t> encode_bmp8(const IndexedImage& image) {
    // All checks run before any output is built, so index_at stays within the indices and every
    // index has a palette entry.
    check_dimensions(image.width, image.height, image.indices.size(), 8);
    if (image.palette.size() > palette_entries) throw std::invalid_argument("more than 256 palette entries");
    for (std::uint8_t index : image.indices)
        if (index >= image.palette.size()) throw std::invalid_argument("pixel index past the palette");

    std::vector<std::uint8_t> out = headers(image.width, image.height, 8);
    for (std::size_t i = 0; i < palette_entries; ++i) {
        const Rgb c = i < image.palette.size() ? image.palette[i] : exact_black;
        out.insert(out.end(), {c.b, c.g, c.r, 0});
    }
    const auto stride = static_cast<std::size_t>(row_stride(static_cast<std::uint64_t>(image.width), 8));
    // The file keeps the bottom row first, and headers() wrote a positive height to say so.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) out.push_back(image.index_at(x, y));
        pad_row(out, static_cast<std::size_t>(image.width), stride);
    }
    return out;
}

std::vector<std::uint8_t> encode_bmp24(const Image& image) {
    check_dimensions(image.width, image.height, image.pixels.size(), 24);
    std::vector<std::uint8_t> out = headers(image.width, image.height, 24);
    const auto stride = static_cast<std::size_t>(row_stride(static_cast<std::uint64_t>(image.width), 24));
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb c = image.at(x, y);
            out.insert(out.end(), {c.b, c.g, c.r});
        }
        pad_row(out, static_cast<std::size_t>(image.width) * 3, stride);
    }
    return out;
}

// ---- Decoding ---------------------------------------------------------------

std::optional<DecodedBitmap> decode_bmp(const std::uint8_t* data, std::size_t size, std::string* fault) {
    std::string ignored;
    // Messages always have somewhere to go, so the code below need not test `fault`. A successful
    // decode leaves it untouched.
    std::string& why = fault != nullptr ? *fault : ignored;
    const auto refuse = [&](std::string what) {
        why = std::move(what);
        return std::nullopt;
    };
    if (data == nullptr || size == 0) return refuse("is empty");
    const Reader in{data, size};

    // A bare DIB starts with its header size instead, 40 00 00 00 in decimal bytes for the usual
    // 40, so the letters BM tell the two apart.
    const bool whole_file = in.has(0, 2) && data[0] == 'B' && data[1] == 'M';
    const std::size_t info_at = whole_file ? file_header_size : 0;
    if (whole_file && !in.has(0, file_header_size))
        return refuse("is truncated: its file header needs 14 bytes, it has " + bytes(size));
    const std::optional<InfoHeader> info = read_info(in, info_at, why);
    if (!info) return std::nullopt;

    // A 24-bit DIB may carry an (unused) colour table too; the pixels follow it.
    const std::size_t colours = info->depth == 8 && info->colours_used == 0 ? palette_entries : info->colours_used;
    // For 8 bits a count of 0 has become the full 256 by now. Capping the count here also bounds
    // colours * 4 at 1024 before it is used.
    if (colours > palette_entries) return refuse("lists " + std::to_string(info->colours_used) + " colours, more than 256");
    const std::size_t table_at = info_at + info->header_size;
    if (!in.has(table_at, colours * 4))
        return refuse("is truncated: its colour table of " + std::to_string(colours) + " colours runs past the end");
    const std::size_t table_end = table_at + colours * 4;
    // Only a whole file states its pixel offset, at byte 10, and a gap after the table is allowed.
    // In a bare DIB the pixels follow the table directly.
    const std::size_t pixels_at = whole_file ? in.u32(10) : table_end;
    if (pixels_at < table_end)
        return refuse("has its pixels at offset " + std::to_string(pixels_at) +
                      ", inside its headers and colour table, which end at " + std::to_string(table_end));

    const int width = static_cast<int>(info->width);
    const bool top_down = info->height < 0;
    // read_info refused the one height whose negation would not fit an int.
    const int height = static_cast<int>(top_down ? -info->height : info->height);
    const std::uint64_t stride = row_stride(static_cast<std::uint64_t>(width), info->depth);
    // Rows are checked against the buffer before anything is allocated, so
    // a header cannot ask for more memory than the file could fill.
    const std::uint64_t pixel_bytes = stride * static_cast<std::uint64_t>(height);
    // The offset is tested first, so the subtraction cannot wrap. The product fits 64 bits: even
    // the largest width at 24 bits gives a stride under 2^33, times a height under 2^31.
    if (pixels_at > size || pixel_bytes > size - pixels_at)
        return refuse("is truncated: its " + std::to_string(width) + "x" + std::to_string(height) + " pixels need " +
                      bytes(pixel_bytes) + " from offset " + std::to_string(pixels_at) + ", it has " +
                      bytes(size > pixels_at ? size - pixels_at : 0));

    DecodedBitmap out;
    out.width = width;
    out.height = height;
    out.depth = info->depth;
    out.image = Image(width, height);
    if (info->depth == 8) {
        IndexedImage& indexed = out.indexed;
        indexed.width = width;
        indexed.height = height;
        // The palette gets just the entries the file lists, perhaps fewer than 256, each stored as
        // B, G, R and an unused byte.
        for (std::size_t i = 0; i < colours; ++i) {
            const std::uint8_t* quad = data + table_at + i * 4;
            indexed.palette.push_back({quad[2], quad[1], quad[0]});
        }
        indexed.indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    }
    for (int y = 0; y < height; ++y) {
        // Output rows run top first. In a bottom-up bitmap of height 3, y 0 reads stored row 2 and
        // y 2 reads stored row 0.
        const int stored_row = top_down ? y : height - 1 - y;
        const std::uint8_t* row = data + pixels_at + static_cast<std::size_t>(stored_row) * stride;
        for (int x = 0; x < width; ++x) {
            if (info->depth == 8) {
                const std::uint8_t index = row[x];
                // A file may list fewer colours than a byte can index, so each pixel is checked
                // before the palette lookup. One bad pixel refuses the whole bitmap, and the
                // partly filled result is dropped.
                if (index >= colours)
                    return refuse("uses colour " + std::to_string(index) + " of a table of " + std::to_string(colours) +
                                  " colours");
                out.indexed.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                    static_cast<std::size_t>(x)] = index;
                out.image.at(x, y) = out.indexed.palette[index];
            } else {
                const std::uint8_t* bgr = row + static_cast<std::size_t>(x) * 3;
                out.image.at(x, y) = {bgr[2], bgr[1], bgr[0]};
            }
        }
    }
    return out;
}

std::vector<std::uint8_t> encode_canonical(const DecodedBitmap& bitmap) {
    // The 8-bit path goes through the indices, not the expanded colours, so the palette order and
    // duplicate entries survive. The encoders' std::invalid_argument passes through for a bitmap
    // without pixels, such as a default DecodedBitmap.
    return bitmap.depth == 8 ? encode_bmp8(bitmap.indexed) : encode_bmp24(bitmap.image);
}

// ---- Files --------------------------------------------------------------------

std::string bitmap_file_name(std::uint32_t id) {
    char name[16];
    // No zero padding, unlike the ids in the list: 0x1 gives 1.bmp.
    std::snprintf(name, sizeof name, "%x.bmp", static_cast<unsigned>(id));
    return name;
}

std::optional<std::vector<std::uint8_t>> read_file(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    // fread returns 0 both at the end and on an error, so the stream is asked which it was before
    // it is closed. An empty file gives an empty vector, not nullopt.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may be written out only at the close, so its result counts too. The file is
    // closed even when the write fell short.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

}  // namespace art
