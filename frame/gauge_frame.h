// What every gauge module shares: the routines that only hand the element
// tree to the host, the mouse-list pair, the hidden-bit and lit-set switching,
// the state-word steps and the defined float-to-integer truncation.
//
// Each module defines the two symbols below; the frame defines `Linkage`,
// `ImportTable`, module init and deinit and the library entry point.
#pragma once

#include <cstddef>

#include "gauge_records.h"
#include "host_services.h"

namespace zanth {

// Defined by the module: its only gauge header and the root pointer
// variable (the address of the background static image) it points at.
extern GaugeHeader gauge_header;
extern ElementHeader* root_element;

// ---- Routines that are the same in every gauge ---------------------------

void ZANTH_CALL frame_query();
void ZANTH_CALL frame_generate(u32 phase);
void ZANTH_CALL frame_draw();

// Install mouse rectangle list, then register it: the gauge header is the
// gauge's identity, the background's image size (4 bytes into the host's
// image record) the mouse area.
void install_mouse_list(MouseRect* list);
// Unregister the list installed above, under the same gauge header.
void kill_mouse_list(MouseRect* list);

// ---- The gauge header and the mouse list's frame rows --------------------

// What differs from one gauge header to another, besides name and size.
struct GaugeRoutines {
    GaugeRoutineArg install;
    GaugeRoutine initialize;
    GaugeRoutine update;
    GaugeRoutine kill;
};

// Version 610, the root pointer variable, the frame's query, generate and
// draw, and the gauge's own four routines.
constexpr GaugeHeader make_gauge_header(const char* name, u32 size_value, GaugeRoutines routines) {
    return {
        .version = gauge_version,
        .name = name,
        .root = &root_element,
        .query = frame_query,
        .install = routines.install,
        .initialize = routines.initialize,
        .update = routines.update,
        .generate = frame_generate,
        .draw = frame_draw,
        .kill = routines.kill,
        .spare = 0,
        .size_value = size_value,
    };
}

// The records around a mouse list's children; the parent carries the help id.
constexpr MouseRect mouse_parent(u32 help_id = 0) {
    return {.kind = MouseKind::parent, .box = {0, 0, 0, 0}, .cursor = cursor_none, .help_id = help_id};
}
inline constexpr MouseRect mouse_end_of_parent = {.kind = MouseKind::end_of_parent, .box = {0, 0, 0, 0},
                                                  .cursor = cursor_none};
inline constexpr MouseRect mouse_end_of_list = {.kind = MouseKind::end_of_list, .box = {0, 0, 0, 0},
                                                .cursor = cursor_none};

// ---- Hidden bit -----------------------------------------------------------

inline void set_hidden(ElementHeader& element, bool hidden) {
    if (hidden)
        element.image_flags |= hidden_bit;
    else
        element.image_flags &= ~hidden_bit;
}

inline bool is_hidden(const ElementHeader& element) {
    return (element.image_flags & hidden_bit) != 0;
}

// A named group of elements (the normal set, the lit set).
template <std::size_t N>
inline void set_hidden(ElementHeader* const (&group)[N], bool hidden) {
    for (ElementHeader* element : group) set_hidden(*element, hidden);
}

// Show one group and hide the other, in every update.
template <std::size_t N, std::size_t M>
inline void show_lit_set(bool lit, ElementHeader* const (&normal_set)[N],
                         ElementHeader* const (&lit_set)[M]) {
    set_hidden(normal_set, lit);
    set_hidden(lit_set, !lit);
}

// ---- The "Light" rules ----------------------------------------------------

inline constexpr const char light_name[] = "Light";

inline const u32* named_u32(const ModuleVar& bound) {
    return static_cast<const u32*>(bound.pointer);
}

// A reader shows its lit set unless "Light" is registered and 0: a binding
// that found nobody counts as lit.
inline bool reader_shows_lit(const ModuleVar& light) {
    const u32* storage = named_u32(light);
    return storage == nullptr || *storage != 0;
}

// The vertical speed indicator shows its lit set only for exactly 1.
inline bool exact_one_shows_lit(const ModuleVar& light) {
    const u32* storage = named_u32(light);
    return storage != nullptr && *storage == 1;
}

// The owner of "Light" reads its own storage: 1 is lit, anything else not.
inline bool owner_shows_lit(u32 storage) { return storage == 1; }

// ---- Gauge state words ----------------------------------------------------

// A click toggles a state word: 0 becomes 1, any other value 0.
inline void toggle(u32& word) { word = (word == 0) ? 1u : 0u; }

// Advance through 0 .. count - 1 and back to 0.
inline void cycle(u32& word, u32 count) { word = (word + 1 < count) ? word + 1 : 0u; }

inline f64 as_f64(u32 word) { return static_cast<f64>(word); }

// ---- Limits and truncation ------------------------------------------------

// Strict limits: a value equal to a limit passes unchanged; NaN passes too.
inline f64 limit_below(f64 value, f64 lowest) { return value < lowest ? lowest : value; }
inline f64 limit_above(f64 value, f64 highest) { return value > highest ? highest : value; }
inline f64 limit(f64 value, f64 lowest, f64 highest) {
    return limit_above(limit_below(value, lowest), highest);
}

// Truncation toward zero that is defined for every input: NaN gives 0 and
// values beyond the integer's range saturate. For every value a gauge is
// specified on, it is the plain truncation.
inline s32 truncate_s32(f64 value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<s32>(value);
}

inline u32 truncate_u32(f64 value) {
    if (!(value == value) || value <= 0.0) return 0;
    if (value >= 4294967295.0) return 4294967295u;
    return static_cast<u32>(value);
}

}  // namespace zanth
