#include "session/toml_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <fstream>
#include <limits>

#include "host/library.h"  // loader_path

namespace bench::toml_file {

std::string kind_of(const toml::node& node) {
    switch (node.type()) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a float";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date-time";
    default: return "nothing";
    }
}

namespace {

// Far above any layout or scenario (a few KB), far below what would take
// noticeable time or memory to read.
constexpr std::size_t largest_file = 1 << 20;
// Far above any key the files use (two or three parts), far below the depth
// at which the TOML library's parser, which recurses once per part, runs
// out of stack (some 40,000 natively, fewer under the sanitizers).
constexpr std::size_t most_key_parts = 100;

// The place of the first dotted key of more than most_key_parts parts, if
// any. A conservative reading of TOML's surface: outside strings and
// comments, dots are counted between the characters that end a key or a
// value (= [ ] { } , and the line end); a number's dot counts too, which no
// real value brings near the limit.
std::optional<toml::source_position> overlong_key(const std::string& text) {
    std::size_t dots = 0;
    toml::source_position at{1, 1}, key_start{1, 1};
    bool in_key = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto advance_past = [&](std::size_t end) {
            for (; i < end && i < text.size(); ++i) {
                if (text[i] == '\n') {
                    ++at.line;
                    at.column = 1;
                } else {
                    ++at.column;
                }
            }
            --i;  // the loop's ++i
        };
        if (c == '#') {
            const std::size_t end = text.find('\n', i);
            advance_past(end == std::string::npos ? text.size() : end);
            continue;
        }
        if (c == '"' || c == '\'') {
            const std::string triple(3, c);
            const bool multi = text.compare(i, 3, triple) == 0;
            std::size_t j = i + (multi ? 3 : 1);
            for (; j < text.size(); ++j) {
                if (c == '"' && text[j] == '\\') {
                    ++j;
                    continue;
                }
                if (multi ? text.compare(j, 3, triple) == 0 : text[j] == c || text[j] == '\n') break;
            }
            advance_past(std::min(text.size(), j + (multi ? 3 : 1)));
            continue;
        }
        if (c == '\n' || c == '=' || c == '[' || c == ']' || c == '{' || c == '}' || c == ',') {
            dots = 0;
            in_key = false;
        } else if (c == '.') {
            if (!in_key) key_start = at;
            in_key = true;
            if (++dots >= most_key_parts) return key_start;
        }
        if (c == '\n') {
            ++at.line;
            at.column = 1;
        } else {
            ++at.column;
        }
    }
    return std::nullopt;
}

}  // namespace

Reader::Reader(std::string path) : path_(std::move(path)) {
    // A folder reads as nothing and a device may read without end: only a
    // regular file is read, and only one of a size a real one could have.
    struct stat status;
    if (::stat(loader_path(path_).c_str(), &status) != 0)
        throw FileError(escaped(path_) + ": cannot be read: " +
                        (errno == ENOENT ? std::string("there is no such file") : std::strerror(errno)));
    if (!S_ISREG(status.st_mode))
        throw FileError(escaped(path_) + (S_ISDIR(status.st_mode) ? ": is a directory" : ": is not a regular file") +
                        "; expected a TOML file");
    const std::string too_large = escaped(path_) + ": is larger than " + std::to_string(largest_file >> 20) +
                                  " MiB; no layout or scenario comes near that";
    if (static_cast<std::uintmax_t>(status.st_size) > largest_file) throw FileError(too_large);
    std::ifstream in(loader_path(path_), std::ios::binary);
    if (!in) throw FileError(escaped(path_) + ": cannot be read: " + std::strerror(errno));
    // Read up to the limit and one byte more, whatever the file grew to since.
    std::string text(largest_file + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > largest_file) throw FileError(too_large);
    if (const std::optional<toml::source_position> key = overlong_key(text))
        throw FileError(at(*key) + ": not TOML the bench reads: a dotted key of more than " +
                        std::to_string(most_key_parts) + " parts");
    try {
        root_ = toml::parse(text, path_);
    } catch (const toml::parse_error& error) {
        throw FileError(at(error.source().begin) + ": not TOML: " + std::string(error.description()));
    }
}

int Reader::line(const toml::node& node) const { return static_cast<int>(node.source().begin.line); }

std::string Reader::at(const toml::source_position& position) const {
    return escaped(path_) + ":" + std::to_string(position.line) + ":" + std::to_string(position.column);
}

std::string Reader::where(const toml::node& node) const { return at(node.source().begin); }

void Reader::fail(const toml::node& node, const std::string& message) const {
    throw FileError(where(node) + ": " + message);
}

void Reader::only(const toml::table& table, std::initializer_list<std::string_view> keys,
                  const std::string& what) const {
    for (const auto& [key, value] : table) {
        bool known = false;
        for (std::string_view k : keys) known = known || key.str() == k;
        if (known) continue;
        std::string expected;
        for (std::string_view k : keys) expected += (expected.empty() ? "" : ", ") + std::string(k);
        const std::string place = key.source().begin.line != 0 ? at(key.source().begin) : where(value);
        throw FileError(place + ": unknown key " + quote(key.str()) + " in " + what + "; expected " + expected);
    }
}

const toml::node& Reader::required(const toml::table& table, std::string_view key, const std::string& what) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) fail(table, what + " has no " + quote(key));
    return *node;
}

const toml::table& Reader::table(const toml::node& node, const std::string& what) const {
    if (!node.is_table()) fail(node, what + " is a table; found " + kind_of(node));
    return *node.as_table();
}

const toml::array& Reader::array(const toml::node& node, const std::string& what) const {
    if (!node.is_array()) fail(node, what + " is an array; found " + kind_of(node));
    return *node.as_array();
}

std::string Reader::text(const toml::node& node, const std::string& what) const {
    if (!node.is_string()) fail(node, what + " is a string; found " + kind_of(node));
    return node.as_string()->get();
}

std::int64_t Reader::integer(const toml::node& node, const std::string& what) const {
    if (!node.is_integer()) fail(node, what + " is a whole number; found " + kind_of(node));
    return node.as_integer()->get();
}

double Reader::number(const toml::node& node, const std::string& what) const {
    double value = 0.0;
    if (node.is_integer())
        value = static_cast<double>(node.as_integer()->get());
    else if (node.is_floating_point())
        value = node.as_floating_point()->get();
    else
        fail(node, what + " is a number; found " + kind_of(node));
    if (!std::isfinite(value)) fail(node, what + " is a finite number");
    return value;
}

std::pair<int, int> Reader::point(const toml::node& node, const std::string& what) const {
    const std::string expected = what + " is [x, y], two whole numbers";
    if (!node.is_array()) fail(node, expected + "; found " + kind_of(node));
    const toml::array& a = *node.as_array();
    if (a.size() != 2) fail(node, expected + "; found " + std::to_string(a.size()) + " values");
    int xy[2];
    for (int i = 0; i < 2; ++i) {
        if (!a[i].is_integer()) fail(a[i], expected + "; found " + kind_of(a[i]));
        const std::int64_t v = a[i].as_integer()->get();
        if (v < std::numeric_limits<int>::min() / 2 || v > std::numeric_limits<int>::max() / 2)
            fail(a[i], expected + "; " + std::to_string(v) + " is out of range");
        xy[i] = static_cast<int>(v);
    }
    return {xy[0], xy[1]};
}

}  // namespace bench::toml_file
