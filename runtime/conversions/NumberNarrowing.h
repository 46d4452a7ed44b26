#pragma once
// The narrowing rules that turn a Lua number (a double) into the engine's
// 32-bit and smaller integers. They are written out instead of cast because
// converting an out-of-range double to an integer is undefined behaviour, and
// long and ssize_t are 64-bit on this machine while scripts expect 32-bit
// results.

#include <cstdint>
#include <type_traits>

namespace luaconv {

// True when truncating d toward zero gives a value in [-2^31, 2^31).
// NaN and the infinities fail both comparisons.
constexpr bool truncates_into_int32(double d) { return d > -2147483649.0 && d < 2147483648.0; }

// True when truncating d toward zero gives a value in [-2^63, 2^63).
constexpr bool truncates_into_int64(double d) {
    return d >= -9223372036854775808.0 && d < 9223372036854775808.0;
}

// Truncation toward zero; -2147483648 outside the signed 32-bit range,
// for the infinities and for NaN.
constexpr std::int32_t to_int32(double d) {
    return truncates_into_int32(d) ? static_cast<std::int32_t>(d) : INT32_MIN;
}

// Truncation to a signed 64-bit integer, reduced to its low 32 bits
// (-1 gives 4294967295); 0 outside the signed 64-bit range, for the
// infinities and for NaN.
constexpr std::uint32_t to_uint32(double d) {
    return truncates_into_int64(d)
               ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(d)))
               : 0u;
}

// Truncation to a signed 32-bit integer, reduced to its low 16 bits
// (-1 gives 65535, 70000 gives 4464); 0 outside the signed 32-bit range.
constexpr std::uint16_t to_uint16(double d) {
    return truncates_into_int32(d) ? static_cast<std::uint16_t>(
                                         static_cast<std::uint32_t>(static_cast<std::int32_t>(d)) & 0xFFFFu)
                                   : 0u;
}

// Truncation to a signed 32-bit integer, reduced to its low 8 bits
// (300 gives 44, -1 gives 255); 0 outside the signed 32-bit range.
constexpr std::uint8_t to_uint8(double d) {
    return truncates_into_int32(d)
               ? static_cast<std::uint8_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(d)) & 0xFFu)
               : 0u;
}

// Narrowing to the nearest 32-bit float. IEEE rounding applies: doubles
// beyond the float range become infinities, NaN stays NaN.
constexpr float to_float(double d) { return static_cast<float>(d); }

// The rule of each engine number type, by type: a double as it is, a float
// rounded, long and the 32-bit and narrower signed integers and the
// enumerations by the signed 32-bit rule (then their low bits), the
// unsigned 32-bit and wider words by the unsigned one, and the unsigned
// 16-bit and 8-bit integers by theirs.
template <class V>
constexpr V narrow(double d) {
    if constexpr (std::is_same<V, double>::value) {
        return d;
    } else if constexpr (std::is_same<V, float>::value) {
        return to_float(d);
    } else if constexpr (std::is_same<V, std::uint8_t>::value) {
        return to_uint8(d);
    } else if constexpr (std::is_same<V, std::uint16_t>::value) {
        return to_uint16(d);
    } else if constexpr (std::is_same<V, std::uint32_t>::value || std::is_same<V, unsigned long>::value) {
        return static_cast<V>(to_uint32(d));
    } else if constexpr (std::is_same<V, long>::value) {
        return to_int32(d);
    } else if constexpr (std::is_enum<V>::value) {
        return static_cast<V>(to_int32(d));
    } else {
        static_assert(
            std::is_integral<V>::value && std::is_signed<V>::value && sizeof(V) <= sizeof(std::int32_t),
            "a number type without a narrowing rule");
        return static_cast<V>(static_cast<std::make_unsigned_t<V>>(static_cast<std::uint32_t>(to_int32(d))));
    }
}

}  // namespace luaconv
