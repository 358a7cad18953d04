/*
 * Writes a module's bitmaps as a tab-separated list and as resource script lines, and reads the
 * list back. Reading goes from read_file through parse_bitmap_list, which splits each line, turns
 * its fields into numbers, and has bitmap_fault judge the values before a duplicate check. The
 * first problem ends the parse; its message gains the line number there and the path in
 * read_bitmap_list. Writer and parser share one header and one id format, so a change to either
 * must suit both.
 */
#include "bitmap_list.h"

#include <cstdio>
#include <set>
#include <sstream>

#include "bmp.h"

namespace art {

namespace {

const char* const list_header = "id\twidth\theight\tdepth";

// At least four digits, more when the id needs them: 0x1 gives 0x0001 and 0x12345 gives 0x12345.
// The lowercase "0x" is what number() looks for when the list is read back.
std::string hex_id(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(id));
    return text;
}

// A whole field as a number: decimal, or hex after "0x".
std::optional<unsigned long> number(const std::string& field, bool hex) {
    if (hex != field.starts_with("0x")) return std::nullopt;
    const std::string digits = hex ? field.substr(2) : field;
    const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
    // Eight digits at most keep the value within 32 bits, so std::stoul cannot throw, and the
    // character check refuses signs and spaces that it would accept.
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of(allowed) != std::string::npos)
        return std::nullopt;
    return std::stoul(digits, nullptr, hex ? 16 : 10);
}

std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Empty fields are kept, so a doubled tab yields an empty field that number() refuses. A blank
    // line gives one empty field and fails the parser's count.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

}  // namespace

std::string bitmap_fault(const CarriedBitmap& bitmap) {
    if (bitmap.id < lowest_bitmap_id || bitmap.id > highest_bitmap_id)
        return "id " + hex_id(bitmap.id) + " is not a resource id from 0x0001 to 0xFFFF";
    if (bitmap.width <= 0 || bitmap.height <= 0)
        return "size " + std::to_string(bitmap.width) + "x" + std::to_string(bitmap.height) + " is not positive";
    if (bitmap.depth != 8 && bitmap.depth != 24) return "depth " + std::to_string(bitmap.depth) + " is not 8 or 24";
    return {};
}

std::string bitmap_list_text(const std::vector<CarriedBitmap>& bitmaps) {
    std::string text = std::string(list_header) + "\n";
    for (const CarriedBitmap& b : bitmaps)
        text += hex_id(b.id) + "\t" + std::to_string(b.width) + "\t" + std::to_string(b.height) + "\t" +
                std::to_string(b.depth) + "\n";
    return text;
}

std::optional<std::vector<CarriedBitmap>> parse_bitmap_list(const std::string& text, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != list_header) {
        error = "line 1: not the header \"id, width, height, depth\" (tab-separated)";
        return std::nullopt;
    }
    std::vector<CarriedBitmap> bitmaps;
    std::set<std::uint32_t> ids;
    for (int line_number = 2; std::getline(lines, line); ++line_number) {
        const std::string where = "line " + std::to_string(line_number) + ": ";
        const std::vector<std::string> fields = fields_of(line);
        if (fields.size() != 4) {
            error = where + "not four tab-separated fields";
            return std::nullopt;
        }
        const auto id = number(fields[0], true);
        const auto width = number(fields[1], false);
        const auto height = number(fields[2], false);
        const auto depth = number(fields[3], false);
        // These limits come before the casts to int, which they keep in range. A depth such as 16
        // passes here and is refused by bitmap_fault with its own message.
        if (!id || !width || !height || !depth || *width > 1u << 16 || *height > 1u << 16 || *depth > 32) {
            error = where + "\"" + line + "\" is not a hex id and three whole numbers";
            return std::nullopt;
        }
        const CarriedBitmap bitmap{static_cast<std::uint32_t>(*id), static_cast<int>(*width),
                                   static_cast<int>(*height), static_cast<int>(*depth)};
        if (const std::string fault = bitmap_fault(bitmap); !fault.empty()) {
            error = where + fault;
            return std::nullopt;
        }
        // insert reports false for an id already in the set, so the second line with that id is
        // the one named.
        if (!ids.insert(bitmap.id).second) {
            error = where + hex_id(bitmap.id) + " is listed twice";
            return std::nullopt;
        }
        bitmaps.push_back(bitmap);
    }
    return bitmaps;
}

std::optional<std::vector<CarriedBitmap>> read_bitmap_list(const std::string& dir, std::string& error) {
    const std::string path = dir + "/" + bitmap_list_file;
    const auto bytes = read_file(path);
    if (!bytes) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    auto bitmaps = parse_bitmap_list(std::string(bytes->begin(), bytes->end()), error);
    if (!bitmaps) error = path + ", " + error;
    return bitmaps;
}

std::string bitmap_script_text(const std::string& module, const std::vector<CarriedBitmap>& bitmaps) {
    std::string text = "// The bitmaps of " + module + ", written by its artwork generator.\n"
                       "LANGUAGE 0x09, 0x01\n";
    // The two spellings of an id differ: 0x110C is written in uppercase, its file as 110c.bmp.
    for (const CarriedBitmap& b : bitmaps) text += hex_id(b.id) + " BITMAP \"" + bitmap_file_name(b.id) + "\"\n";
    return text;
}

}  // namespace art
