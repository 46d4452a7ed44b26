// A rotation quaternion (x, y, z, w).
#pragma once

namespace veng {

// Four floats hold a rotation, by default none, and compare exactly; nothing here normalises them.
class Quaternion {
public:
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}

    // The negated form (0, 0, 0, -1) is the same rotation but does not pass.
    bool isIdentity() const { return x == 0 && y == 0 && z == 0 && w == 1; }
    bool operator==(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Quaternion& o) const { return !(*this == o); }

    // Built on first call, so it is usable during static initialisation.
    static const Quaternion& identity() {
        static const Quaternion q;
        return q;
    }
};

}  // namespace veng
