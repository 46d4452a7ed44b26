// A 2-D point or vector.
#pragma once

#include <cmath>

namespace veng {

// Two floats serve as a point or a direction, with arithmetic that returns new values, compound
// operators that change the vector in place, and a few measures such as length and distance.
// Equality is exact, so computed coordinates are better compared with the tolerant test.
class Vec2 {
public:
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    void set(float xx, float yy) {
        x = xx;
        y = yy;
    }
    bool isZero() const { return x == 0.0f && y == 0.0f; }
    float length() const { return std::sqrt(x * x + y * y); }
    // Spares the square root where lengths are just compared with each other.
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // The z part of the 3-D cross product: positive when o lies counter-clockwise from this vector
    // with y up, so (1, 0) with (0, 1) gives 1.
    float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    Vec2 getNormalized() const {
        float len = length();
        // A zero vector has no direction and stays zero, which avoids a division giving NaN.
        return len == 0.0f ? Vec2() : Vec2(x / len, y / len);
    }
    Vec2 getMidpoint(const Vec2& o) const { return Vec2((x + o.x) / 2, (y + o.y) / 2); }

    Vec2 operator+(const Vec2& o) const { return Vec2(x + o.x, y + o.y); }
    Vec2 operator-(const Vec2& o) const { return Vec2(x - o.x, y - o.y); }
    Vec2 operator-() const { return Vec2(-x, -y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    bool equals(const Vec2& o) const { return *this == o; }
    bool fuzzyEquals(const Vec2& o, float variance) const {
        // The tolerance applies to each axis, not to the distance: with variance 1, (0, 0) and (1,
        // 1) match though they are about 1.41 apart.
        return std::fabs(x - o.x) <= variance && std::fabs(y - o.y) <= variance;
    }

    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
};

// Lets the scalar stand on the left, which a member operator cannot.
inline Vec2 operator*(float s, const Vec2& v) { return v * s; }

using Point = Vec2;

}  // namespace veng
