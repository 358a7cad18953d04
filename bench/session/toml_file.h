// Reading the bench's TOML files (panel layouts, scenarios) with the
// distribution's TOML library: each check that fails throws a FileError
// naming the file, the line and column, and what was expected there.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <toml++/toml.h>

#include "host/message_text.h"
#include "session/file_error.h"

namespace bench::toml_file {

class Reader {
public:
    // Throws FileError when the file cannot be read or is not TOML.
    explicit Reader(std::string path);

    const toml::table& root() const { return root_; }
    const std::string& path() const { return path_; }

    // "FILE:LINE:COLUMN" of a node, or of a place in the file.
    std::string where(const toml::node& node) const;
    std::string at(const toml::source_position& position) const;
    int line(const toml::node& node) const;
    [[noreturn]] void fail(const toml::node& node, const std::string& message) const;

    // Every key of the table is one of `keys`; `what` names the table in
    // the message ("the [panel] table").
    void only(const toml::table& table, std::initializer_list<std::string_view> keys, const std::string& what) const;
    // The key must be there; `owner` is the table's node for the message.
    const toml::node& required(const toml::table& table, std::string_view key, const std::string& what) const;
    const toml::table& table(const toml::node& node, const std::string& what) const;
    const toml::array& array(const toml::node& node, const std::string& what) const;
    std::string text(const toml::node& node, const std::string& what) const;
    std::int64_t integer(const toml::node& node, const std::string& what) const;
    // An integer or a float, finite.
    double number(const toml::node& node, const std::string& what) const;
    // [x, y], two whole numbers.
    std::pair<int, int> point(const toml::node& node, const std::string& what) const;

private:
    std::string path_;
    toml::table root_;
};

// "a string", "an integer", ... for messages.
std::string kind_of(const toml::node& node);

}  // namespace bench::toml_file
