// The bench's keyboard, one row per key: what it does to the aircraft, the
// run or the view. Every front end reads the same rows; the help overlay
// lists them.
//
// A key is named by a plain string, whatever front end it comes from:
// - a character key by the character it types without Shift, in lower
//   case: "t", "s", ".", "=", "+", "-", "0" ... "9";
// - any other key by its word: "Space", "Enter", "Tab", "Backspace",
//   "Escape", "Delete", "Insert", "Home", "End", "Page Up", "Page Down",
//   "Right", "Left", "Up", "Down", "F1" ... "F12"; on the keypad
//   "Keypad 0" ... "Keypad 9", "Keypad +", "Keypad -", "Keypad *",
//   "Keypad /", "Keypad .", "Keypad Enter".
// Shift is a flag of its own, never part of the name: Shift+T is "t" with
// Shift. A keyboard whose "+" is a key of its own names it "+".
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "session/flight.h"

namespace bench {

enum class KeyAction {
    flight_value,  // a flight value moves by the amount, within its limits
    throttles,     // the three throttles together
    engines,       // the three engines started, or shut down
    gear,          // the gear lever, as its own events move it
    flaps,         // the next flap detent (amount +1) or the one before (-1)
    night,         // the night ambient on and off
    failure,       // the failure key `amount` on and off
    pause,
    step,          // one update while paused
    scenario,      // play the scenario from its start, or stop it
    rectangles,    // outline the mouse rectangles
    help,
    zoom_in,
    zoom_out,
    zoom_fit,
    zoom_whole,    // zoom `amount`
    quit,
};

struct KeyRow {
    std::string_view key;   // the key's name, as above
    bool shift = false;     // the row wants Shift held; rows without it take the key either way
    KeyAction action;
    const char* value = nullptr;  // the flight value
    double amount = 0;
    double lowest = 0, highest = 0;  // the flight value's limits
    bool wraps = false;              // ... or the range it wraps round (heading)
    // The help overlay: the first row of a group says which keys and what
    // they do; the others leave both empty.
    const char* keys = nullptr;
    const char* what = nullptr;
};

// The row for the key of this name, pressed with Shift held or not, or
// nullptr for a key that does nothing (or a name outside the vocabulary).
const KeyRow* key_row(std::string_view name, bool shift);
const std::vector<KeyRow>& key_rows();
// The keys that only a window has: its view (outlines, zoom), its help
// overlay and quitting.
bool window_only(KeyAction action);
// The help's lines: keys, what they do, and the mouse. A front end without
// a view, an overlay or a way to quit (the page) leaves the window's own
// rows out.
enum class KeysOf { window, page };
std::vector<std::pair<std::string, std::string>> key_help(KeysOf front_end = KeysOf::window);

// Applies a row that acts on the flight (the aircraft, the run, failures,
// the scenario) and says what it did, for the status line. Other rows are
// the front end's own (the view, the help, quitting) and are left alone
// here.
std::string apply_key(Flight& flight, const KeyRow& row);

// The flap detents the flap keys step through, in degrees.
inline constexpr double flap_detents[] = {0, 2, 5, 15, 25, 30, 40};

}  // namespace bench
