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

// Arithmetic on two values that may both be extreme: the invalid cases
// (0 / 0 and infinity / infinity, infinity - infinity, 0 x infinity) give
// NaN, as they do by default, but without raising the invalid-operation
// flag. Everything else is the plain operation.
inline f64 divide(f64 dividend, f64 divisor) {
    if ((dividend == 0.0 && divisor == 0.0) || (std::isinf(dividend) && std::isinf(divisor))) return __builtin_nan("");
    return dividend / divisor;
}
inline f64 add(f64 a, f64 b) {
    if (std::isinf(a) && std::isinf(b) && a != b) return __builtin_nan("");
    return a + b;
}
inline f64 subtract(f64 minuend, f64 subtrahend) {
    if (std::isinf(minuend) && minuend == subtrahend) return __builtin_nan("");
    return minuend - subtrahend;
}
inline f64 multiply(f64 a, f64 b) {
    if ((a == 0.0 && std::isinf(b)) || (std::isinf(a) && b == 0.0)) return __builtin_nan("");
    return a * b;
}

// The largest whole number not above `value` (floor), by quiet comparisons
// and in any rounding mode; values of 2^52 and beyond, infinities and NaN
// are returned as they are. The library's floor compares with signalling
// instructions once the compiler expands it inline.
inline f64 round_down(f64 value) {
    constexpr f64 two_52 = 4503599627370496.0;
    const bool negative = below(value, 0.0);
    const f64 magnitude = negative ? -value : value;
    if (!below(magnitude, two_52)) return value;
    // A whole number next to the magnitude, whichever way the rounding goes.
    f64 whole = (magnitude + two_52) - two_52;
    if (negative) whole = -whole;
    if (above(whole, value)) whole -= 1.0;
    return whole == 0.0 ? value * 0.0 : whole;
}

// Truncation toward zero that is defined for every input: NaN gives 0 and
// values beyond the integer's range saturate. For every value a gauge is
// meant to see, it is the plain truncation.
inline s32 truncate_s32(f64 value) {
    if (!(value == value)) return 0;
    if (at_least(value, 2147483647.0)) return 2147483647;
    if (at_most(value, -2147483648.0)) return -2147483647 - 1;
    return static_cast<s32>(value);
}

inline u32 truncate_u32(f64 value) {
    if (!(value == value) || at_most(value, 0.0)) return 0;
    if (at_least(value, 4294967295.0)) return 4294967295u;
    // Through the signed conversion: the compiler's own unsigned one
    // compares with a signalling instruction.
    if (at_least(value, 2147483648.0)) return static_cast<u32>(static_cast<s32>(value - 2147483648.0)) + 0x80000000u;
    return static_cast<u32>(static_cast<s32>(value));
}

}  // namespace zanth
