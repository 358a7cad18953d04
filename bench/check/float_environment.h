// The floating-point environments a host may leave for module code, and the
// values a checker feeds to callbacks: NaN, infinities, denormals, huge
// values and random bits. The suite's float environment test and the
// checker share them.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace bench::check {

#if defined(__i386__) || defined(__x86_64__)
#define ZANTH_CHECK_FLOAT_CONTROL 1

// The SSE and x87 control words.
struct Control {
    unsigned mxcsr = 0;
    unsigned short x87 = 0;
};

inline constexpr unsigned mxcsr_flags = 0x3F;
inline constexpr unsigned mxcsr_invalid_mask = 0x80;
inline constexpr unsigned short x87_invalid_mask = 0x1;
inline constexpr unsigned short x87_precision_bits = 0x300;  // 00: 24 bits
inline constexpr unsigned short x87_rounding_bits = 0xC00;

Control read_control();
// Pending flags are cleared first: an x87 flag left pending under an
// unmasked exception would trap at the next x87 instruction.
void write_control(Control c);

struct Environment {
    const char* name;
    bool unmask_invalid;
    bool x87_24_bits;
    unsigned short x87_rounding;  // 0 nearest, 1 down, 2 up, 3 toward zero
};

// The default environment with what `env` changes.
Control module_control(const Environment& env, Control base);
#endif

// NaN, infinities, zeros, denormals, the extremes, values at the integer
// limits and a few plain ones.
const std::vector<double>& extreme_values();

// Random bits, made quiet where they spell a NaN: a signalling NaN raises
// the invalid-operation exception in any arithmetic, which no gauge can
// avoid and no simulator writes.
double random_bits(std::mt19937_64& random);

}  // namespace bench::check
