// Names, paths, numbers and tokens as the bench's messages show them. Every
// message is one line, so a control character in a name shows as its
// escape (\n, \t, \x00) instead of breaking the line or, a NUL, ending the
// message early.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "frame/gauge_records.h"

namespace bench {

inline std::string escaped(std::string_view text) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) shown += c;
        else if (c == '\n') shown += "\\n";
        else if (c == '\r') shown += "\\r";
        else if (c == '\t') shown += "\\t";
        else shown.append("\\x").append(1, digits[byte >> 4]).append(1, digits[byte & 0xf]);
    }
    return shown;
}

// The escaped text between double quotes (appended piece by piece, which
// the cross compiler does not mistake for an overlapping copy).
inline std::string quote(std::string_view text) {
    std::string quoted = "\"";
    quoted += escaped(text);
    quoted += '"';
    return quoted;
}

// A number as "%g" writes it: 0.5, 3600, 1e+08.
inline std::string number_text(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}

// An element's type as messages and the inspector name it; null for a
// number that is no type.
inline const char* element_type_name(zanth::ElementType type) {
    switch (type) {
    case zanth::ElementType::static_image: return "static image";
    case zanth::ElementType::needle: return "needle";
    case zanth::ElementType::string: return "string";
    case zanth::ElementType::slider: return "slider";
    case zanth::ElementType::icon: return "icon";
    case zanth::ElementType::moving_image: return "moving image";
    case zanth::ElementType::sprite: return "sprite";
    }
    return nullptr;
}

// The text as a JSON string, between double quotes: every byte outside
// printable ASCII as \u00XX, so that the result is valid JSON (and valid
// UTF-8) whatever bytes a module wrote.
inline std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The pieces of a text between its separators: "a,,b" is "a", "", "b".
inline std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// One number through a printf format: formatted("%.1f s", 2.5) is "2.5 s".
inline std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// How a number is shown in hex: tokens and event ids as 0x3D and 0x10155;
// record fields as the inspector lists them, 0x3d; bitmap ids as their
// file names spell them, 3e8.
enum class Hex { token, field, bitmap };

// `digits`: at least that many, with leading zeros (a colour: 0x00ff00).
inline std::string hex_text(std::uint32_t value, Hex style = Hex::token, int digits = 0) {
    char text[24];
    const char* format = style == Hex::token ? "0x%0*X" : style == Hex::field ? "0x%0*x" : "%0*x";
    std::snprintf(text, sizeof text, format, digits, static_cast<unsigned>(value));
    return text;
}

}  // namespace bench
