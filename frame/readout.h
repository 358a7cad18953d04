// Readout text that depends on nothing of the host process: not its locale
// (the decimal point is always '.'), not its floating-point environment
// (rounding is always to nearest, ties to even, on the value's exact
// decimal expansion). The text is what C's printf gives in the C locale,
// cut to the readout's character count and always terminated.
#pragma once

#include "gauge_records.h"

namespace zanth {

namespace readout_detail {

// An unsigned integer of up to 36 x 32 bits: enough for any double times
// 10^9 (below 2^1024 x 2^30).
struct Wide {
    static constexpr int limbs = 36;
    u32 limb[limbs] = {};  // least significant first
    int used = 0;          // limbs in use; 0 is the number 0

    void trim() {
        while (used > 0 && limb[used - 1] == 0) --used;
    }
    bool is_zero() const { return used == 0; }

    void set(unsigned long long value) {
        used = 0;
        while (value != 0) {
            limb[used++] = static_cast<u32>(value);
            value >>= 32;
        }
    }
    void multiply(u32 factor) {
        unsigned long long carry = 0;
        for (int i = 0; i < used; ++i) {
            const unsigned long long product = static_cast<unsigned long long>(limb[i]) * factor + carry;
            limb[i] = static_cast<u32>(product);
            carry = product >> 32;
        }
        if (carry != 0) limb[used++] = static_cast<u32>(carry);
    }
    void add_one() {
        for (int i = 0; i < used; ++i)
            if (++limb[i] != 0) return;
        limb[used++] = 1;
    }
    void shift_left(int bits) {
        const int whole = bits / 32, part = bits % 32;
        for (int i = used - 1; i >= 0; --i) {
            const unsigned long long wide = static_cast<unsigned long long>(limb[i]) << part;
            limb[i + whole + 1] |= static_cast<u32>(wide >> 32);
            limb[i + whole] = static_cast<u32>(wide);
        }
        for (int i = 0; i < whole; ++i) limb[i] = 0;
        used += whole + 1;
        trim();
    }
    bool bit(int index) const {
        const int i = index / 32;
        return i < used && ((limb[i] >> (index % 32)) & 1u) != 0;
    }
    // Whether any of the bits below `index` is set.
    bool any_below(int index) const {
        for (int i = 0; i < used && i * 32 < index; ++i) {
            const int top = index - i * 32;
            const u32 mask = top >= 32 ? 0xFFFFFFFFu : ((1u << top) - 1u);
            if ((limb[i] & mask) != 0) return true;
        }
        return false;
    }
    void shift_right(int bits) {
        const int whole = bits / 32, part = bits % 32;
        if (whole >= used) {
            used = 0;
            return;
        }
        for (int i = 0; i + whole < used; ++i) {
            unsigned long long wide = limb[i + whole];
            if (i + whole + 1 < used) wide |= static_cast<unsigned long long>(limb[i + whole + 1]) << 32;
            limb[i] = static_cast<u32>(wide >> part);
        }
        for (int i = used - whole; i < used; ++i) limb[i] = 0;
        used -= whole;
        trim();
    }
    // Divides by `divisor` and returns the remainder.
    u32 divide(u32 divisor) {
        u32 remainder = 0;
        for (int i = used - 1; i >= 0; --i) limb[i] = divide_step(remainder, limb[i], divisor, remainder);
        trim();
        return remainder;
    }

    // (high x 2^32 + low) / divisor, high below divisor, so that the
    // quotient fits 32 bits; the remainder into `rest`. On a 32-bit x86 the
    // processor's own 64-by-32-bit division, which the compiler would
    // otherwise leave to a library helper that a module does not link.
    static u32 divide_step(u32 high, u32 low, u32 divisor, u32& rest) {
#if defined(__i386__)
        u32 quotient;
        __asm__("divl %4" : "=a"(quotient), "=d"(rest) : "a"(low), "d"(high), "rm"(divisor) : "cc");
        return quotient;
#else
        const unsigned long long current = (static_cast<unsigned long long>(high) << 32) | low;
        rest = static_cast<u32>(current % divisor);
        return static_cast<u32>(current / divisor);
#endif
    }
};

// Appends to a bounded text: what does not fit is dropped.
struct Text {
    char* out;
    u32 capacity;  // characters, not counting the terminator
    u32 length = 0;
    void put(char c) {
        if (length < capacity) out[length] = c;
        ++length;
    }
};

inline void put_padding(Text& text, u32 produced, u32 width) {
    for (u32 i = produced; i < width; ++i) text.put(' ');
}

inline void put_word(Text& text, const char* word, bool negative, u32 width) {
    u32 size = negative ? 1 : 0;
    while (word[size - (negative ? 1 : 0)] != '\0') ++size;
    put_padding(text, size, width);
    if (negative) text.put('-');
    for (const char* c = word; *c != '\0'; ++c) text.put(*c);
}

inline void finish(Text& text) { text.out[text.length < text.capacity ? text.length : text.capacity] = '\0'; }

}  // namespace readout_detail

// "%<width>.<precision>f" of `value` (precision 0 to 9), cut to `count`
// characters, into `text`, which holds count + 1 bytes. Not-a-number reads
// "nan" ("-nan" with its sign bit set), infinities "inf" and "-inf".
inline void format_fixed(char* text, u32 count, f64 value, u32 width, u32 precision) {
    using namespace readout_detail;
    Text out{text, count};
    const unsigned long long bits = __builtin_bit_cast(unsigned long long, value);
    const bool negative = (bits >> 63) != 0;
    const int exponent_bits = static_cast<int>((bits >> 52) & 0x7FF);
    const unsigned long long fraction = bits & ((1ull << 52) - 1);
    if (exponent_bits == 0x7FF) {
        put_word(out, fraction != 0 ? "nan" : "inf", negative, width);
        finish(out);
        return;
    }
    if (precision > 9) precision = 9;

    // |value| = mantissa x 2^exponent, exactly.
    const unsigned long long mantissa = exponent_bits == 0 ? fraction : (fraction | (1ull << 52));
    const int exponent = (exponent_bits == 0 ? 1 : exponent_bits) - 1075;

    // scaled = |value| x 10^precision, rounded to nearest, ties to even.
    Wide scaled;
    scaled.set(mantissa);
    u32 power = 1;
    for (u32 i = 0; i < precision; ++i) power *= 10;
    scaled.multiply(power);
    if (exponent >= 0) {
        scaled.shift_left(exponent);
    } else {
        const int drop = -exponent;
        const bool half = scaled.bit(drop - 1);
        const bool beyond_half = scaled.any_below(drop - 1);
        scaled.shift_right(drop);
        if (half && (beyond_half || scaled.bit(0))) scaled.add_one();
    }

    // The digits, least significant first: the fraction, then the integer part.
    char digits[Wide::limbs * 10 + 10];
    u32 digit_count = 0;
    while (!scaled.is_zero()) {
        u32 chunk = scaled.divide(1000000000u);
        const bool last = scaled.is_zero();
        for (int i = 0; i < 9 && (!last || chunk != 0); ++i) {
            digits[digit_count++] = static_cast<char>('0' + chunk % 10);
            chunk /= 10;
        }
    }
    while (digit_count < precision + 1) digits[digit_count++] = '0';  // at least "0" before the point

    const u32 integer_digits = digit_count - precision;
    const u32 size = (negative ? 1 : 0) + integer_digits + (precision > 0 ? 1 + precision : 0);
    put_padding(out, size, width);
    if (negative) out.put('-');
    for (u32 i = digit_count; i > precision; --i) out.put(digits[i - 1]);
    if (precision > 0) {
        out.put('.');
        for (u32 i = precision; i > 0; --i) out.put(digits[i - 1]);
    }
    finish(out);
}

// "%<width>d" of `value`, cut to `count` characters, into `text`, which
// holds count + 1 bytes.
inline void format_integer(char* text, u32 count, s32 value, u32 width) {
    using namespace readout_detail;
    Text out{text, count};
    // In unsigned arithmetic, where the most negative value has a magnitude too.
    u32 magnitude = value < 0 ? 0u - static_cast<u32>(value) : static_cast<u32>(value);
    char digits[12];
    u32 digit_count = 0;
    do {
        digits[digit_count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    put_padding(out, digit_count + (value < 0 ? 1 : 0), width);
    if (value < 0) out.put('-');
    while (digit_count > 0) out.put(digits[--digit_count]);
    finish(out);
}

// A fixed text, cut to `count` characters, into `text` (count + 1 bytes).
inline void format_text(char* text, u32 count, const char* words) {
    readout_detail::Text out{text, count};
    for (const char* c = words; *c != '\0'; ++c) out.put(*c);
    readout_detail::finish(out);
}

}  // namespace zanth
