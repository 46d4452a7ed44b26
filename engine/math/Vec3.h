// 3-D and 4-D vectors.
#pragma once

#include <cmath>

namespace veng {

// Three-component vectors carry the arithmetic for points, axes and scales, while the
// four-component type merely stores and compares its values. Both start at zero and compare
// exactly.
class Vec3 {
public:
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    void set(float xx, float yy, float zz) {
        x = xx;
        y = yy;
        z = zz;
    }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    // Right-handed order: x cross y gives z, and swapping the operands flips the sign.
    Vec3 cross(const Vec3& o) const { return Vec3(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x); }
    static void cross(const Vec3& a, const Vec3& b, Vec3* dst) {
        // The product is complete before it is assigned, so dst may be a or b.
        if (dst) *dst = a.cross(b);
    }
    Vec3 operator+(const Vec3& o) const { return Vec3(x + o.x, y + o.y, z + o.z); }
    Vec3 operator-(const Vec3& o) const { return Vec3(x - o.x, y - o.y, z - o.z); }
    Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3& o) const { return !(*this == o); }

    static const Vec3 ZERO;
    static const Vec3 UNIT_Y;
};

// Its w starts at 0, so a matrix applied to it adds no translation until w is set; a point needs w
// = 1.
class Vec4 {
public:
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    constexpr Vec4() = default;
    constexpr Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}

    bool operator==(const Vec4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Vec4& o) const { return !(*this == o); }

    static const Vec4 ZERO;
};

}  // namespace veng
