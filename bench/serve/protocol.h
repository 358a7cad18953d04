// The served panel's protocol, "zanth-panel": text messages over one
// WebSocket per page.
//
// From a page, a line each, at most `longest_message` bytes:
//   panel                 the page shows the whole panel
//   show VIEW             ... or a view: a [[view]] or a module alone
//   gauges A,B,C          ... or these modules
//   click X Y             a click at a panel point (whole numbers)
//   key NAME SHIFT        a key by its name (flight_keys.h), SHIFT 0 or 1
//   set CONTROL VALUE     an on-screen control (controls.h) set to a number
// Anything else (a binary message, another word, a number that is not one,
// a message too long) is refused: the server closes that page's socket.
//
// From the server, JSON objects, each with a "type":
//   hello   the panel: its title, its layout's name in the site
//           (panel/NAME.toml), its size, its gauges (index, module, place,
//           size), its views, the paint by day and night
//   view    the view shown: its name, its gauges' indices, its box
//   scene   one gauge's draw operations as they stand now (scene.h), sent
//           when they differ from the last ones that page was sent
//   state   the run: seconds, paused, night, what the last key did
// A page refused is told why in the close frame's reason.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/message_text.h"

namespace bench::served {

inline constexpr const char* protocol_name = "zanth-panel";
// Bytes of the longest message a page may send.
inline constexpr std::size_t longest_message = 256;
// Messages a page may send in one second before it is refused.
inline constexpr int messages_per_second = 200;
// Pages served at once; one more is refused.
inline constexpr int most_clients = 64;

struct Request {
    enum class Kind { panel, show, gauges, click, key, set } kind;
    std::string name;  // show: the view; gauges: the list; key: the key's name; set: the control
    int x = 0, y = 0;  // click
    bool shift = false;  // key
    double value = 0;    // set
};

// The request a message makes, or nothing for a message not of the protocol.
std::optional<Request> read_request(std::string_view message);

using bench::json_string;

}  // namespace bench::served
