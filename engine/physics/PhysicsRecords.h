// Records of the 2-D physics module: a body's material, what a body asks
// of its own motion, the points of a contact and the result of a ray cast.
#pragma once

#include <cmath>

#include "engine/math/Vec2.h"

namespace veng {

class PhysicsShape;

struct PhysicsMaterial {
    float density = 0;
    float restitution = 0;
    float friction = 0;

    constexpr PhysicsMaterial() = default;
    constexpr PhysicsMaterial(float aDensity, float aRestitution, float aFriction)
        : density(aDensity), restitution(aRestitution), friction(aFriction) {}
};

// What a body asks of its own motion, beyond the gravity and damping its
// world gives every body: whether that gravity pulls it, the friction that
// slows its velocity and its turn each step (a step of dt seconds keeps
// 1 - dt * damping of them, never less than none), and the speed and turn
// it never passes.
struct PhysicsBodyMotion {
    bool gravity = true;
    float linearDamping = 0;
    float angularDamping = 0;
    float velocityLimit = INFINITY;
    float angularVelocityLimit = INFINITY;
};

struct PhysicsContactData {
    static const int POINT_MAX = 4;
    Vec2 points[POINT_MAX];
    int count = 0;  // points used, 0 to POINT_MAX
    Vec2 normal;
};

struct PhysicsRayCastInfo {
    PhysicsShape* shape = nullptr;  // not retained
    Vec2 start;
    Vec2 end;
    Vec2 contact;
    Vec2 normal;
    float fraction = 0;
    void* data = nullptr;
};

}  // namespace veng
