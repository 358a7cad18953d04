// Names, paths, numbers and tokens as the bench's messages show them. Every
// message is one line, so a control character in a name shows as its
// escape (\n, \t, \x00) instead of breaking the line or, a NUL, ending the
// message early.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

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

// A token or event id in hex: 0x3D, 0x10155.
inline std::string hex_text(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

}  // namespace bench
