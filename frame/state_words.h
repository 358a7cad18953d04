// Gauge state words: unsigned 32-bit switch positions, modes and counters in
// the module's static storage, changed by clicks and read by callbacks.
#pragma once

#include "gauge_records.h"
#include "host_services.h"

namespace zanth {

// A click toggles a state word: 0 becomes 1, any other value 0.
inline void toggle(u32& word) { word = (word == 0) ? 1u : 0u; }

// Advance through 0 .. count - 1 and back to 0.
inline void cycle(u32& word, u32 count) { word = (word + 1 < count) ? word + 1 : 0u; }

// One step up or down, never past the limits; false when the word already
// stood at the limit and did not move.
inline bool step_up(u32& word, u32 highest) {
    if (word >= highest) return false;
    ++word;
    return true;
}
inline bool step_down(u32& word, u32 lowest) {
    if (word <= lowest) return false;
    --word;
    return true;
}

// A step of more than one: the word moves only while it lies below
// `highest` (above `lowest`), so limits and step keep it from wrapping.
inline void step_up_by(u32& word, u32 highest, u32 step) {
    if (word < highest) word += step;
}
inline void step_down_by(u32& word, u32 lowest, u32 step) {
    if (word > lowest) word -= step;
}

inline f64 as_f64(u32 word) { return static_cast<f64>(word); }

// The key event, value 0, that several click functions send before they act.
inline constexpr u32 event_click = 0x10000;

// ---- Callbacks made from a state word -------------------------------------

// An icon callback that shows a state word: image 0 for 0, image 1 for 1.
template <u32& word>
f64 ZANTH_CALL show_state(ModuleVar*) {
    return as_f64(word);
}

// A mouse function that toggles a state word and returns 0.
template <u32& word>
u32 ZANTH_CALL toggle_on_click(u32, u32) {
    toggle(word);
    return 0;
}

// The same, after sending key event 0x10000 with value 0.
template <u32& word>
u32 ZANTH_CALL toggle_after_click_event(u32, u32) {
    host::send_key_event(event_click, 0);
    toggle(word);
    return 0;
}

}  // namespace zanth
