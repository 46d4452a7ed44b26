// Numbers that come from outside (editor, skeleton and map files, property
// lists, settings, documents, script-set speeds) narrowed to the engine's
// integers and floats. A cast of a floating-point number that the target
// integer cannot hold is undefined behaviour, and so is one of a double
// beyond float's range, so every such number goes through here: a reader
// that refuses a bad value asks `fitsIn`, one that keeps the nearest value
// asks `saturated`.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace veng {

// True when `value` converts to `To` without leaving its range: truncated
// toward zero for an integer `To`, rounded for a floating `To`. NaN and the
// infinities fit no integer; NaN fits no float either, the infinities only
// a float that holds them as they are.
template <class To, class From>
bool fitsIn(From value) {
    static_assert(std::is_arithmetic<To>::value && std::is_arithmetic<From>::value, "numbers only");
    using ToLimits = std::numeric_limits<To>;
    if constexpr (std::is_floating_point<From>::value) {
        const double v = static_cast<double>(value);
        if constexpr (std::is_floating_point<To>::value) {
            if (std::isinf(v)) return true;
            return v >= static_cast<double>(ToLimits::lowest()) && v <= static_cast<double>(ToLimits::max());
        } else {
            // Powers of two (exact as doubles) one past each end; for 64-bit
            // types the lower bound rounds to the end itself, which only
            // refuses that one value.
            const double below = static_cast<double>(ToLimits::lowest()) - 1.0;
            const double above = static_cast<double>(ToLimits::max()) + 1.0;
            return v > below && v < above;
        }
    } else if constexpr (std::is_floating_point<To>::value) {
        return true;
    } else if constexpr (std::is_signed<From>::value && std::is_signed<To>::value) {
        return value >= ToLimits::lowest() && value <= ToLimits::max();
    } else if constexpr (std::is_signed<From>::value) {
        return value >= 0 && static_cast<std::uintmax_t>(value) <= ToLimits::max();
    } else {
        return static_cast<std::uintmax_t>(value) <= static_cast<std::uintmax_t>(ToLimits::max());
    }
}

// `value` as `To`, or the nearest end of `To`'s range when it lies beyond
// it. NaN gives 0 for an integer `To` and stays NaN for a floating one; an
// infinity becomes the largest finite float of its sign.
template <class To, class From>
To saturated(From value) {
    using ToLimits = std::numeric_limits<To>;
    if constexpr (std::is_floating_point<From>::value && std::is_floating_point<To>::value) {
        if (std::isinf(value)) return value < 0 ? ToLimits::lowest() : ToLimits::max();
    }
    if (fitsIn<To>(value)) return static_cast<To>(value);
    if constexpr (std::is_floating_point<From>::value) {
        if (std::isnan(value)) return std::is_floating_point<To>::value ? static_cast<To>(value) : To(0);
    }
    if constexpr (std::is_signed<From>::value) {
        if (value < 0) return ToLimits::lowest();
    }
    return ToLimits::max();
}

}  // namespace veng
