// What a module's artwork generator writes beside its bitmaps, so that the
// builds and tests without the artwork know the module's bitmaps from its
// one list: the list itself, machine-readable, and the bitmap part of the
// module's resource script. No drawing library: the Windows tests read the
// list too.
//
//   bitmaps.tsv   a header line, then one line per bitmap, tab-separated:
//                   id      width   height  depth
//                   0x1000  360     603     8
//   bitmaps.rc    LANGUAGE (US English) and one `0x1000 BITMAP "1000.bmp"`
//                 line per bitmap, included by frame/module.rc
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace art {

// A bitmap a module carries: its resource id, size and bits per pixel.
struct CarriedBitmap {
    std::uint32_t id = 0;
    int width = 0, height = 0;
    int depth = 0;  // 8 or 24

    friend bool operator==(const CarriedBitmap&, const CarriedBitmap&) = default;
};

inline constexpr const char* bitmap_list_file = "bitmaps.tsv";
inline constexpr const char* bitmap_script_file = "bitmaps.rc";

// Resource ids are 16-bit numbers, and 0 names none.
inline constexpr std::uint32_t lowest_bitmap_id = 1;
inline constexpr std::uint32_t highest_bitmap_id = 0xFFFF;

// What is wrong with one listed bitmap (its id out of range, its size not
// positive, its depth neither 8 nor 24), or empty.
std::string bitmap_fault(const CarriedBitmap& bitmap);

std::string bitmap_list_text(const std::vector<CarriedBitmap>& bitmaps);

// The bitmaps of a list's text, in its order; or nothing, with `error`
// saying what is wrong on which line. Every bitmap must be sound and listed
// once.
std::optional<std::vector<CarriedBitmap>> parse_bitmap_list(const std::string& text, std::string& error);

// The list in `dir`; `error` names the file.
std::optional<std::vector<CarriedBitmap>> read_bitmap_list(const std::string& dir, std::string& error);

std::string bitmap_script_text(const std::string& module, const std::vector<CarriedBitmap>& bitmaps);

}  // namespace art
