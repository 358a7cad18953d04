/*
 * Maps keys to actions on a Flight through one table, which serves both the key presses and the
 * help text. A press is looked up with key_row(), and the row found goes to apply_key(), which
 * changes the flight and returns a short message to show. Actions that do not touch the flight's
 * state, such as zoom, help and quit, have rows here but give an empty message and change nothing.
 */
#include "window_keys.h"

#include <SDL_keyboard.h>

#include <cmath>
#include <cstdio>

namespace bench {

namespace {

// The gear panel's lever sends these; the aircraft moves the lever token.
constexpr u32 event_gear_up = 0x10220, event_gear_down = 0x1021F;

using A = KeyAction;

// clang-format off
const std::vector<KeyRow> rows = {
    {.key = SDLK_t, .action = A::throttles, .amount = +0.05, .lowest = -1, .highest = 1,
     .keys = "T, Shift+T", .what = "throttles, all three engines: up, down (below idle: reverse)"},
    {.key = SDLK_t, .shift = true, .action = A::throttles, .amount = -0.05, .lowest = -1, .highest = 1},
    {.key = SDLK_e, .action = A::engines, .keys = "E", .what = "engines 1 to 3: start, shut down"},
    {.key = SDLK_s, .action = A::flight_value, .value = "airspeed", .amount = +10, .lowest = 0, .highest = 450,
     .keys = "S, Shift+S", .what = "airspeed +10, -10 knots"},
    {.key = SDLK_s, .shift = true, .action = A::flight_value, .value = "airspeed", .amount = -10, .lowest = 0, .highest = 450},
    {.key = SDLK_a, .action = A::flight_value, .value = "altitude", .amount = +500, .lowest = -1000, .highest = 45000,
     .keys = "A, Shift+A", .what = "altitude +500, -500 feet"},
    {.key = SDLK_a, .shift = true, .action = A::flight_value, .value = "altitude", .amount = -500, .lowest = -1000, .highest = 45000},
    {.key = SDLK_v, .action = A::flight_value, .value = "vertical_speed", .amount = +500, .lowest = -6000, .highest = 6000,
     .keys = "V, Shift+V", .what = "vertical speed +500, -500 feet a minute"},
    {.key = SDLK_v, .shift = true, .action = A::flight_value, .value = "vertical_speed", .amount = -500, .lowest = -6000, .highest = 6000},
    {.key = SDLK_RIGHT, .action = A::flight_value, .value = "heading", .amount = +5, .highest = 360, .wraps = true,
     .keys = "Right, Left", .what = "heading +5, -5 degrees"},
    {.key = SDLK_LEFT, .action = A::flight_value, .value = "heading", .amount = -5, .highest = 360, .wraps = true},
    {.key = SDLK_g, .action = A::gear, .keys = "G", .what = "gear lever down, up"},
    {.key = SDLK_f, .action = A::flaps, .amount = +1, .keys = "F, Shift+F", .what = "flaps: next detent, the one before"},
    {.key = SDLK_f, .shift = true, .action = A::flaps, .amount = -1},
    {.key = SDLK_n, .action = A::night, .keys = "N", .what = "time of day: the night ambient on, off"},
    {.key = SDLK_F1, .action = A::failure, .amount = 1, .keys = "F1 ... F12", .what = "failure key 1 ... 12 on, off"},
    {.key = SDLK_F2, .action = A::failure, .amount = 2},
    {.key = SDLK_F3, .action = A::failure, .amount = 3},
    {.key = SDLK_F4, .action = A::failure, .amount = 4},
    {.key = SDLK_F5, .action = A::failure, .amount = 5},
    {.key = SDLK_F6, .action = A::failure, .amount = 6},
    {.key = SDLK_F7, .action = A::failure, .amount = 7},
    {.key = SDLK_F8, .action = A::failure, .amount = 8},
    {.key = SDLK_F9, .action = A::failure, .amount = 9},
    {.key = SDLK_F10, .action = A::failure, .amount = 10},
    {.key = SDLK_F11, .action = A::failure, .amount = 11},
    {.key = SDLK_F12, .action = A::failure, .amount = 12},
    {.key = SDLK_SPACE, .action = A::pause, .keys = "Space", .what = "pause, run on"},
    {.key = SDLK_PERIOD, .action = A::step, .keys = ". (period)", .what = "one update, while paused"},
    {.key = SDLK_p, .action = A::scenario, .keys = "P", .what = "play the scenario from its start, stop it"},
    {.key = SDLK_r, .action = A::rectangles, .keys = "R", .what = "outline the mouse rectangles"},
    {.key = SDLK_EQUALS, .action = A::zoom_in, .keys = "+, -", .what = "zoom in, out (also the mouse wheel)"},
    {.key = SDLK_PLUS, .action = A::zoom_in},
    {.key = SDLK_KP_PLUS, .action = A::zoom_in},
    {.key = SDLK_MINUS, .action = A::zoom_out},
    {.key = SDLK_KP_MINUS, .action = A::zoom_out},
    {.key = SDLK_0, .action = A::zoom_fit, .keys = "0", .what = "zoom to fit the window"},
    {.key = SDLK_1, .action = A::zoom_whole, .amount = 1, .keys = "1 ... 4", .what = "zoom 1 ... 4, crisp"},
    {.key = SDLK_2, .action = A::zoom_whole, .amount = 2},
    {.key = SDLK_3, .action = A::zoom_whole, .amount = 3},
    {.key = SDLK_4, .action = A::zoom_whole, .amount = 4},
    {.key = SDLK_h, .action = A::help, .keys = "H", .what = "this help, on and off"},
    {.key = SDLK_q, .action = A::quit, .keys = "Q", .what = "quit (the close button too)"},
};
// clang-format on

std::string number(const char* format, double value) {
    // snprintf cuts a longer text short instead of overrunning the buffer. The format must take
    // exactly one double.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The value after one press of the key: held within the row's limits, or carried round for a row
// that wraps. Airspeed 445 + 10 stops at 450, while heading 355 + 5 becomes 0.
double moved(const KeyRow& row, double now) {
    const double to = now + row.amount;
    if (row.wraps) {
        // fmod keeps the sign of its first argument, so heading 0 - 5 gives -5 and needs 360 added
        // to become 355. A wrapping row does not use its lowest value.
        const double w = std::fmod(to, row.highest);
        return w < 0 ? w + row.highest : w;
    }
    return std::clamp(to, row.lowest, row.highest);
}

}  // namespace

const std::vector<KeyRow>& key_rows() { return rows; }

// Returns null for a key without a row, so the caller has to check. Modifiers other than Shift are
// ignored. Shift with the equals key finds the plain row and zooms in, which is how + is typed on
// many keyboards. Should two rows share both key and Shift, the later one wins.
const KeyRow* key_row(SDL_Keycode key, Uint16 modifiers) {
    const KeyRow* plain = nullptr;
    const KeyRow* shifted = nullptr;
    for (const KeyRow& row : rows)
        if (row.key == key) (row.shift ? shifted : plain) = &row;
    // A key without a Shift row of its own does the same with Shift held.
    return (modifiers & KMOD_SHIFT) != 0 && shifted != nullptr ? shifted : plain;
}

std::vector<std::pair<std::string, std::string>> key_help() {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const KeyRow& row : rows)
        if (row.keys != nullptr) lines.emplace_back(row.keys, row.what);
    // Added by hand, because the mouse has no row in the table.
    lines.emplace_back("Mouse", "click: the gauge's rectangle; wheel: zoom; right drag: move the picture");
    return lines;
}

std::string apply_key(Flight& flight, const KeyRow& row) {
    Aircraft* controls = flight.aircraft();
    // Lists the actions whose cases below use the aircraft pointer without checking it. A new case
    // that does so must be added here, or it would go through null in a bench without an aircraft.
    const bool flies = row.action == A::flight_value || row.action == A::throttles || row.action == A::engines ||
                       row.action == A::flaps;
    if (flies && controls == nullptr) return "this bench has no aircraft model for the keys to drive";
    switch (row.action) {
    case A::flight_value: {
        // A value the aircraft does not give counts as 0, and the key moves on from there.
        const double to = moved(row, controls->value(row.value).value_or(0.0));
        controls->set(row.value, to);
        return std::string(row.value) + " " + number("%g", to);
    }
    case A::throttles: {
        // The first throttle sets the pace for all three, so throttles that stood apart are
        // brought together. From 0.50, T sets each to 0.55 and the message reads "throttles +55
        // %".
        const double to = moved(row, controls->value("throttle1").value_or(0.0));
        for (const char* throttle : {"throttle1", "throttle2", "throttle3"}) controls->set(throttle, to);
        return "throttles " + number("%+.0f %%", to * 100);
    }
    case A::engines: {
        // Engine 1 decides for all three: if it runs, all are shut down, even when the others were
        // already off.
        const bool running = controls->value("engine1").value_or(0.0) > 0.5;
        for (const char* engine : {"engine1", "engine2", "engine3"}) controls->set(engine, running ? 0.0 : 1.0);
        return running ? "engines shut down" : "engines running";
    }
    case A::flaps: {
        const double now = controls->value("flaps").value_or(0.0);
        double to = now;
        if (row.amount > 0) {
            // Starts from the last detent, so flaps at or beyond it stay there when the loop finds
            // none higher. The loop takes the first detent above the present value, which needs
            // the list in rising order.
            to = flap_detents[std::size(flap_detents) - 1];
            for (double detent : flap_detents)
                if (detent > now + 1e-9) {
                    to = detent;
                    break;
                }
        } else {
            // The same downwards, but without a break: each lower detent overwrites the one
            // before, leaving the nearest below. With detents at 0, 5 and 15, say, flaps at 15
            // would go to 5. The 1e-9 in both loops makes a value a rounding error away from a
            // detent count as being on it.
            to = flap_detents[0];
            for (double detent : flap_detents)
                if (detent < now - 1e-9) to = detent;
        }
        controls->set("flaps", to);
        return "flaps " + number("%g", to);
    }
    case A::gear: {
        // Reads the lever from the host rather than the aircraft, so this key works without an
        // aircraft model as well.
        const bool down = flight.host().get(token_gear_lever) >= 0.5;
        // Only an event is sent here; the lever's token is not written. The message names the
        // position asked for.
        flight.host().send_key_event(down ? event_gear_up : event_gear_down, 0, "keyboard");
        return down ? "gear lever up" : "gear lever down";
    }
    case A::failure: {
        // The table keeps amounts as fractions can be kept, but these rows hold whole numbers from
        // 1 to 12, so the cast loses nothing.
        const u32 key = static_cast<u32>(row.amount);
        return "failure key " + std::to_string(key) + (flight.toggle_failure(key) ? " on" : " off");
    }
    case A::pause:
        flight.pause(!flight.paused());
        // Read again after the change, so the message tells the new state.
        return flight.paused() ? "paused" : "running";
    case A::step:
        if (!flight.paused()) return "running: Space pauses, then . steps";
        // Calls step() directly, because update() does nothing while paused.
        flight.step();
        return "one update";
    case A::scenario:
        if (!flight.has_scenario()) return "no scenario: give one with --scenario FILE";
        // The key stops a playing scenario and does not hold its place: the next press plays from
        // the start again.
        if (flight.playing()) {
            flight.stop();
            return "scenario stopped";
        }
        flight.play();
        return "scenario playing from its start";
    default:
        return {};
    }
}

}  // namespace bench
