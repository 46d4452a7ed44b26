// Where a To action puts a value at its progress t: from + (to - from) x t
// for any t, so an ease whose curve swings past 0 or 1 carries the value past
// its ends as the curve asks; exactly `to` at t = 1, where from + (to - from)
// may miss it by a rounding step.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/math/MathTypes.h"

namespace veng {

inline float interpolate(float from, float to, float t) { return t == 1.0f ? to : from + (to - from) * t; }

inline Vec2 interpolate(const Vec2& from, const Vec2& to, float t) {
    return Vec2(interpolate(from.x, to.x, t), interpolate(from.y, to.y, t));
}

inline Vec3 interpolate(const Vec3& from, const Vec3& to, float t) {
    return Vec3(interpolate(from.x, to.x, t), interpolate(from.y, to.y, t), interpolate(from.z, to.z, t));
}

// A byte channel (opacity, a colour's red, green or blue) rounded, and held
// within 0-255 where the curve goes past an end: a byte would wrap round.
inline uint8_t interpolateByte(uint8_t from, uint8_t to, float t) {
    const float value = interpolate(static_cast<float>(from), static_cast<float>(to), t);
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
}

}  // namespace veng
