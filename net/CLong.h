// Signed 64-bit arithmetic on decimal texts, for the server's 64-bit values
// that Lua numbers cannot hold exactly.
//
// Operands are parsed like a stream extraction of a signed 64-bit integer
// (leading white space, optional sign, digits; anything else ends the number;
// no number gives 0; out-of-range values saturate). Sums, differences and
// products wrap modulo 2^64. Results are decimal texts kept in one
// process-wide text, valid until the next CLong call; a null operand, a zero
// divisor or the one overflowing division give null instead.
#pragma once

#include <cstddef>
#include <cstdint>

class CLong {
public:
    // Longest text: "-9223372036854775808" and its terminator.
    static constexpr size_t TextCapacity = 21;

    static int64_t parse(const char* text);
    // The decimal text of `value` in the process-wide text.
    static const char* format(int64_t value);
    // The decimal text of `value` into `out` (terminated); its length.
    static size_t formatTo(char (&out)[TextCapacity], int64_t value);

    static const char* plus(const char* a, const char* b);
    static const char* minus(const char* a, const char* b);
    static const char* multiply(const char* a, const char* b);
    static const char* divide(const char* a, const char* b);
    static const char* mod(const char* a, const char* b);
    // a raised to `exponent` through doubles, truncated; -2^63 when the
    // result does not fit.
    static const char* power(const char* a, int32_t exponent);
    // 0 equal, -1 a < b, 1 a > b; -5 when an operand is null.
    static int compare(const char* a, const char* b);

    // Truncation toward zero; -2^63 outside the signed 64-bit range and
    // for NaN.
    static int64_t truncateToInt64(double value);
};
