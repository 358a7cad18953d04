// The panel lighting: the named variable "Light" (a u32 the standby compass
// registers, 0 off and 1 on) and the three rules by which gauges choose
// between their normal and lit artwork.
#pragma once

#include "gauge_records.h"
#include "named_variables.h"

namespace zanth {


// The u32 behind a module variable bound by name, or NULL when nobody
// registered the name.
inline const u32* named_u32(const ModuleVar& bound) { return static_cast<const u32*>(bound.pointer); }
inline u32* named_u32(ModuleVar& bound) { return static_cast<u32*>(bound.pointer); }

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

}  // namespace zanth
