#include "session/toml_file.h"

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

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

Reader::Reader(std::string path) : path_(std::move(path)) {
    // A folder reads as nothing and a device may read without end: only a
    // regular file is read.
    struct stat status;
    if (::stat(loader_path(path_).c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        throw FileError(escaped(path_) + (S_ISDIR(status.st_mode) ? ": is a directory" : ": is not a regular file") +
                        "; expected a TOML file");
    std::ifstream in(loader_path(path_), std::ios::binary);
    if (!in) throw FileError(escaped(path_) + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        root_ = toml::parse(text.str(), path_);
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
