/*
 * Looks up a pressed key in one constant table and carries out the row it finds on a Flight. A
 * front end first resolves the key's name and Shift state to a row, then hands that row over to be
 * applied; the text that comes back describes the result. The help lines are built from the same
 * table, so a new row with its help texts filled in shows up there too. Nothing here keeps state
 * between presses: each step starts from what the flight reports at that moment.
 */
#include "session/flight_keys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/message_text.h"

namespace bench {

namespace {

// The gear panel's lever sends these; the aircraft moves the lever token.
constexpr u32 event_gear_up = 0x10220, event_gear_down = 0x1021F;

using A = KeyAction;

// clang-format off
const std::vector<KeyRow> rows = {
    {.key = "t", .action = A::throttles, .amount = +0.05, .lowest = -1, .highest = 1,
     .keys = "T, Shift+T", .what = "throttles, all three engines: up, down (below idle: reverse)"},
    {.key = "t", .shift = true, .action = A::throttles, .amount = -0.05, .lowest = -1, .highest = 1},
    {.key = "e", .action = A::engines, .keys = "E", .what = "engines 1 to 3: start, shut down"},
    {.key = "s", .action = A::flight_value, .value = "airspeed", .amount = +10, .lowest = 0, .highest = 450,
     .keys = "S, Shift+S", .what = "airspeed +10, -10 knots"},
    {.key = "s", .shift = true, .action = A::flight_value, .value = "airspeed", .amount = -10, .lowest = 0, .highest = 450},
    {.key = "a", .action = A::flight_value, .value = "altitude", .amount = +500, .lowest = -1000, .highest = 45000,
     .keys = "A, Shift+A", .what = "altitude +500, -500 feet"},
    {.key = "a", .shift = true, .action = A::flight_value, .value = "altitude", .amount = -500, .lowest = -1000, .highest = 45000},
    {.key = "v", .action = A::flight_value, .value = "vertical_speed", .amount = +500, .lowest = -6000, .highest = 6000,
     .keys = "V, Shift+V", .what = "vertical speed +500, -500 feet a minute"},
    {.key = "v", .shift = true, .action = A::flight_value, .value = "vertical_speed", .amount = -500, .lowest = -6000, .highest = 6000},
    {.key = "Right", .action = A::flight_value, .value = "heading", .amount = +5, .highest = 360, .wraps = true,
     .keys = "Right, Left", .what = "heading +5, -5 degrees"},
    {.key = "Left", .action = A::flight_value, .value = "heading", .amount = -5, .highest = 360, .wraps = true},
    {.key = "g", .action = A::gear, .keys = "G", .what = "gear lever down, up"},
    {.key = "f", .action = A::flaps, .amount = +1, .keys = "F, Shift+F", .what = "flaps: next detent, the one before"},
    {.key = "f", .shift = true, .action = A::flaps, .amount = -1},
    {.key = "n", .action = A::night, .keys = "N", .what = "time of day: the night ambient on, off"},
    {.key = "F1", .action = A::failure, .amount = 1, .keys = "F1 ... F12", .what = "failure key 1 ... 12 on, off"},
    {.key = "F2", .action = A::failure, .amount = 2},
    {.key = "F3", .action = A::failure, .amount = 3},
    {.key = "F4", .action = A::failure, .amount = 4},
    {.key = "F5", .action = A::failure, .amount = 5},
    {.key = "F6", .action = A::failure, .amount = 6},
    {.key = "F7", .action = A::failure, .amount = 7},
    {.key = "F8", .action = A::failure, .amount = 8},
    {.key = "F9", .action = A::failure, .amount = 9},
    {.key = "F10", .action = A::failure, .amount = 10},
    {.key = "F11", .action = A::failure, .amount = 11},
    {.key = "F12", .action = A::failure, .amount = 12},
    {.key = "Space", .action = A::pause, .keys = "Space", .what = "pause, run on"},
    {.key = ".", .action = A::step, .keys = ". (period)", .what = "one update, while paused"},
    {.key = "p", .action = A::scenario, .keys = "P", .what = "play the scenario from its start, stop it"},
    {.key = "r", .action = A::rectangles, .keys = "R", .what = "outline the mouse rectangles"},
    {.key = "=", .action = A::zoom_in, .keys = "+, -", .what = "zoom in, out (also the mouse wheel)"},
    {.key = "+", .action = A::zoom_in},
    {.key = "Keypad +", .action = A::zoom_in},
    {.key = "-", .action = A::zoom_out},
    {.key = "Keypad -", .action = A::zoom_out},
    {.key = "0", .action = A::zoom_fit, .keys = "0", .what = "zoom to fit the window"},
    {.key = "1", .action = A::zoom_whole, .amount = 1, .keys = "1 ... 4", .what = "zoom 1 ... 4, crisp"},
    {.key = "2", .action = A::zoom_whole, .amount = 2},
    {.key = "3", .action = A::zoom_whole, .amount = 3},
    {.key = "4", .action = A::zoom_whole, .amount = 4},
    {.key = "h", .action = A::help, .keys = "H", .what = "this help, on and off"},
    {.key = "q", .action = A::quit, .keys = "Q", .what = "quit (the close button too)"},
};
// clang-format on


double moved(const KeyRow& row, double now) {
    // Only the flight_value and throttles cases come here, so their rows need real limits; a row
    // that left both at 0 would pin its value to 0.
    const double to = now + row.amount;
    if (row.wraps) {
        // Wrapping uses highest as the full circle and ignores lowest. fmod keeps the sign of its
        // first argument, so a negative result needs one more turn: heading 358 + 5 = 363 gives 3,
        // while 2 - 5 = -3 gives 357. Reaching 360 exactly gives 0.
        const double w = std::fmod(to, row.highest);
        return w < 0 ? w + row.highest : w;
    }
    // A step that would pass a limit lands on it: airspeed 445 + 10 gives 450, not 455. std::clamp
    // requires lowest not to be above highest.
    return std::clamp(to, row.lowest, row.highest);
}

}  // namespace

const std::vector<KeyRow>& key_rows() { return rows; }

// Scans the whole table and remembers the last match of each kind, so a second row with the same
// key and Shift flag would replace the first. A key that has only a Shift row yields nullptr when
// pressed without Shift. The pointer refers to the constant table and must not be freed.
const KeyRow* key_row(std::string_view name, bool shift) {
    const KeyRow* plain = nullptr;
    const KeyRow* shifted = nullptr;
    for (const KeyRow& row : rows)
        if (row.key == name) (row.shift ? shifted : plain) = &row;
    // A key without a Shift row of its own does the same with Shift held.
    return shift && shifted != nullptr ? shifted : plain;
}

// An action added to KeyAction falls to the default and counts as available to both front ends, so
// one that needs the window has to be listed here.
bool window_only(KeyAction action) {
    switch (action) {
    case A::rectangles:
    case A::help:
    case A::zoom_in:
    case A::zoom_out:
    case A::zoom_fit:
    case A::zoom_whole:
    case A::quit:
        return true;
    default:
        return false;
    }
}

std::vector<std::pair<std::string, std::string>> key_help(KeysOf front_end) {
    const bool window = front_end == KeysOf::window;
    std::vector<std::pair<std::string, std::string>> lines;
    // A row without keys belongs to a group that another row describes: "F1 ... F12" on the F1 row
    // stands for twelve rows. The null test comes first because a std::string cannot be built from
    // a null pointer.
    for (const KeyRow& row : rows)
        if (row.keys != nullptr && (window || !window_only(row.action))) lines.emplace_back(row.keys, row.what);
    lines.emplace_back("Mouse", window ? "click: the gauge's rectangle; wheel: zoom; right drag: move the picture"
                                       : "click: the gauge's rectangle");
    return lines;
}

// The row decides everything, including the amount and limits, so this works the same for a row
// from key_row or one taken straight from the table. The returned text is meant for display; no
// case reports failure in another way.
std::string apply_key(Flight& flight, const KeyRow& row) {
    Aircraft* controls = &flight.aircraft();
    switch (row.action) {
    case A::flight_value: {
        // A value the aircraft does not report counts as 0, so the first S press then sets
        // airspeed to 10. The row must carry a value name, because it is also turned into a string
        // below.
        const double to = moved(row, controls->value(row.value).value_or(0.0));
        controls->set(row.value, to);
        return std::string(row.value) + " " + formatted("%g", to);
    }
    case A::throttles: {
        // throttle1 is the reference for all three, so levers that were apart come together: 0.5,
        // 0.7 and 0.2 all become 0.55 after one T press.
        const double to = moved(row, controls->value("throttle1").value_or(0.0));
        for (const char* throttle : {"throttle1", "throttle2", "throttle3"}) controls->set(throttle, to);
        // The stored value is a fraction and the text a signed percentage: 0.55 reads "+55 %", and
        // -0.2, in reverse, reads "-20 %".
        return "throttles " + formatted("%+.0f %%", to * 100);
    }
    case A::engines: {
        // engine1 alone decides the direction. With engine 1 off and the other two running, the
        // key sets all three to 1; anything up to 0.5, or no value, counts as off.
        const bool running = controls->value("engine1").value_or(0.0) > 0.5;
        for (const char* engine : {"engine1", "engine2", "engine3"}) controls->set(engine, running ? 0.0 : 1.0);
        return running ? "engines shut down" : "engines running";
    }
    case A::flaps: {
        const double now = controls->value("flaps").value_or(0.0);
        double to = now;
        if (row.amount > 0) {
            // Starting from the last detent makes a press at 40 stay at 40. Otherwise the loop
            // stops at the first detent above the present one: 5 goes to 15, and so does 10, which
            // lies between detents. The 1e-9 margin keeps a tiny rounding difference from counting
            // as a step.
            to = flap_detents[std::size(flap_detents) - 1];
            for (double detent : flap_detents)
                if (detent > now + 1e-9) {
                    to = detent;
                    break;
                }
        } else {
            // There is no break on the way down: the detents ascend, so the last one still below
            // the present value is the nearest. 15 goes to 5, and at 0 nothing matches, so it
            // stays 0. Both searches depend on flap_detents being sorted.
            to = flap_detents[0];
            for (double detent : flap_detents)
                if (detent < now - 1e-9) to = detent;
        }
        controls->set("flaps", to);
        return "flaps " + formatted("%g", to);
    }
    case A::gear: {
        // The lever is read before the event is sent, and that reading picks both the event and
        // the text. The text therefore names the direction asked for and is not read back
        // afterwards.
        const bool down = flight.aircraft().gear_lever_down();
        flight.host().send_key_event({down ? event_gear_up : event_gear_down, 0, "keyboard", false});
        return down ? "gear lever up" : "gear lever down";
    }
    case A::failure: {
        // The amount is a double in every row, but failure rows hold whole numbers from 1 to 12,
        // which convert exactly.
        const u32 key = static_cast<u32>(row.amount);
        return "failure key " + std::to_string(key) + (flight.toggle_failure(key) ? " on" : " off");
    }
    case A::pause:
        flight.pause(!flight.paused());
        // Asked again after the change, so the text gives the state the flight is really in.
        return flight.paused() ? "paused" : "running";
    case A::step:
        // Stepping is refused while the flight runs; the text explains which key to press first.
        if (!flight.paused()) return "running: Space pauses, then . steps";
        flight.step();
        return "one update";
    case A::scenario:
        // This check comes before the others, so play and stop are reached only when there is a
        // scenario.
        if (!flight.has_scenario()) return "no scenario: give one with --scenario FILE";
        if (flight.playing()) {
            flight.stop();
            return "scenario stopped";
        }
        flight.play();
        return "scenario playing from its start";
    // Rows for the night, the view, the help and quitting end here: the flight is left as it was
    // and the text is empty.
    default:
        return {};
    }
}

}  // namespace bench
