// Conversions between the engine's math types and Bullet's, for the 3-D
// physics sources only (Bullet's headers stay out of the engine's headers).
#pragma once

#include <LinearMath/btTransform.h>

#include "engine/math/Mat4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vec3.h"

namespace veng {
namespace bullet {

inline btVector3 toBullet(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 fromBullet(const btVector3& v) {
    return Vec3(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
}

// A zero quaternion (no rotation given) is the identity: Bullet divides by
// a quaternion's length.
inline btQuaternion toBullet(const Quaternion& q) {
    if (q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0) return btQuaternion::getIdentity();
    return btQuaternion(q.x, q.y, q.z, q.w);
}

// Column-major like OpenGL on both sides; a scale in the matrix stays in
// the basis, as Bullet's own OpenGL conversion keeps it.
inline btTransform toBullet(const Mat4& m) {
    btScalar values[16];
    for (int i = 0; i < 16; ++i) values[i] = m.m[i];
    btTransform t;
    t.setFromOpenGLMatrix(values);
    return t;
}
inline Mat4 fromBullet(const btTransform& t) {
    btScalar values[16];
    t.getOpenGLMatrix(values);
    Mat4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(values[i]);
    return m;
}

}  // namespace bullet
}  // namespace veng
