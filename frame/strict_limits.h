// Strict limits, quiet comparisons and the float-to-integer truncation
// every gauge uses.
#pragma once

#include <cmath>

#include "gauge_records.h"

namespace zanth {

// Comparisons that stay quiet when they meet a NaN: false, as the plain
// operators give, without raising the invalid-operation flag (which traps
// in a host that unmasks it).
inline bool below(f64 value, f64 limit) { return std::isless(value, limit); }
inline bool above(f64 value, f64 limit) { return std::isgreater(value, limit); }
inline bool at_most(f64 value, f64 limit) { return std::islessequal(value, limit); }
inline bool at_least(f64 value, f64 limit) { return std::isgreaterequal(value, limit); }
inline bool strictly_between(f64 lowest, f64 value, f64 highest) { return below(lowest, value) && below(value, highest); }
// Equality never raises the flag; this says so where a gauge reads a value.
inline bool is(const ModuleVar& var, f64 value) { return var.value == value; }

// Strict limits: a value equal to a limit passes unchanged; NaN passes too.
inline f64 limit_below(f64 value, f64 lowest) { return below(value, lowest) ? lowest : value; }
inline f64 limit_above(f64 value, f64 highest) { return above(value, highest) ? highest : value; }
inline f64 limit(f64 value, f64 lowest, f64 highest) { return limit_above(limit_below(value, lowest), highest); }

// Truncation toward zero that is defined for every input: NaN gives 0 and
// values beyond the integer's range saturate. For every value a gauge is
// meant to see, it is the plain truncation.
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
