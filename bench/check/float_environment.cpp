/*
 * Reads, adjusts and loads the SSE and x87 control words on x86 builds, and on every platform
 * supplies the double values used to exercise callbacks. module_control only computes a changed
 * copy of a Control; nothing reaches the processor until write_control loads it.
 */
#include "check/float_environment.h"

#include <cstring>
#include <limits>

namespace bench::check {

#if ZANTH_CHECK_FLOAT_CONTROL
Control read_control() {
    Control c;
    asm volatile("stmxcsr %0" : "=m"(c.mxcsr));
    asm volatile("fnstcw %0" : "=m"(c.x87));
    return c;
}

void write_control(Control c) {
    c.mxcsr &= ~mxcsr_flags;
    asm volatile("fnclex");
    asm volatile("fldcw %0" : : "m"(c.x87));
    asm volatile("ldmxcsr %0" : : "m"(c.mxcsr));
}

Control module_control(const Environment& env, Control base) {
    if (env.unmask_invalid) {
        base.mxcsr &= ~mxcsr_invalid_mask;
        base.x87 &= static_cast<unsigned short>(~x87_invalid_mask);
    }
    if (env.x87_24_bits) {
        base.x87 &= static_cast<unsigned short>(~x87_precision_bits);
        // The rounding mode is applied only together with 24-bit precision. With a base of 0x37F
        // and x87_rounding 3, clearing the precision bits leaves 0x07F and the shifted mode gives
        // 0xC7F.
        base.x87 = static_cast<unsigned short>((base.x87 & ~x87_rounding_bits) | (env.x87_rounding << 10));
    }
    return base;
}
#endif

const std::vector<double>& extreme_values() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    static const std::vector<double> values = {
        nan, -nan, inf, -inf, 0.0, -0.0,
        std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::min(), std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
        1e300, -1e300, 2147483648.0, -2147483649.0, 4294967296.0, 9007199254740993.0,
        0.5, 1.0, -1.0, 2.0, 16383.0, 16384.0, 65535.0, 1e-7,
    };
    return values;
}

double random_bits(std::mt19937_64& random) {
    std::uint64_t bits = random();
    // An all-ones exponent with a zero fraction is an infinity and passes unchanged.
    // 0x7FF0000000000001 is a NaN and becomes 0x7FF8000000000001.
    if ((bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (bits & 0x000FFFFFFFFFFFFFull) != 0)
        bits |= 0x0008000000000000ull;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace bench::check
