/*
 * Turns one message from a page into a Request, or into nothing when any part of it breaks the
 * form. read_request checks length and characters for the whole message first, then picks the form
 * by the first word and fills just the fields that form uses. It keeps no state and does not check
 * that a named view, key or control exists.
 */
#include "serve/protocol.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace bench::served {

namespace {

// Splits off the first word (up to a space); the rest follows one space.
std::pair<std::string_view, std::string_view> first_word(std::string_view text) {
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) return {text, {}};
    return {text.substr(0, space), text.substr(space + 1)};
}

std::optional<int> whole_number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12a", "+5" and a value too large for an int are
    // refused.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A name is printable ASCII with no space except inside a key's name
// ("Page Up"), at least one byte.
bool printable(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

}  // namespace

std::optional<Request> read_request(std::string_view message) {
    if (message.size() > longest_message || !printable(message)) return std::nullopt;
    const auto [verb, rest] = first_word(message);
    // Compares the whole message, so "panel x" matches no form and is refused.
    if (message == "panel") return Request{.kind = Request::Kind::panel};
    if (verb == "show" || verb == "gauges") {
        if (rest.empty() || rest.find(' ') != std::string_view::npos) return std::nullopt;
        return Request{.kind = verb == "show" ? Request::Kind::show : Request::Kind::gauges, .name = std::string(rest)};
    }
    if (verb == "click") {
        const auto [xs, ys] = first_word(rest);
        const std::optional<int> x = whole_number(xs), y = whole_number(ys);
        // Extra words are refused here: "click 10 20 30" leaves "20 30" as y.
        if (!x || !y) return std::nullopt;
        return Request{.kind = Request::Kind::click, .x = *x, .y = *y};
    }
    if (verb == "key") {
        // The name may hold spaces ("Keypad +"): the flag is the last word.
        const std::size_t space = rest.rfind(' ');
        // An empty name is refused as well; "key Keypad + 1" gives "Keypad +" with shift.
        if (space == std::string_view::npos || space == 0) return std::nullopt;
        const std::string_view flag = rest.substr(space + 1);
        if (flag != "0" && flag != "1") return std::nullopt;
        return Request{.kind = Request::Kind::key, .name = std::string(rest.substr(0, space)), .shift = flag == "1"};
    }
    if (verb == "set") {
        const auto [name, number] = first_word(rest);
        double value = 0;
        // from_chars also reads "inf" and "nan", hence the finiteness test below.
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (name.empty() || number.empty() || error != std::errc() || end != number.data() + number.size() ||
            !std::isfinite(value))
            return std::nullopt;
        return Request{.kind = Request::Kind::set, .name = std::string(name), .value = value};
    }
    return std::nullopt;
}


}  // namespace bench::served
