// Conversions between the engine's values and Chipmunk's, and the body that
// shapes hang on while no body holds them.
#pragma once

#include "engine/physics/ChipmunkLibrary.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/PhysicsRecords.h"

namespace veng::chipmunk {

inline cpVect vect(const Vec2& v) { return cpv(v.x, v.y); }
inline Vec2 vec2(cpVect v) { return Vec2(static_cast<float>(v.x), static_cast<float>(v.y)); }

inline std::vector<cpVect> vects(const Vec2* points, int count) {
    std::vector<cpVect> out;
    if (!points || count <= 0) return out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(vect(points[i]));
    return out;
}

// Chipmunk aborts the process on values it refuses (a negative elasticity,
// a body whose position or speed is not a number, ...). Every value a caller
// hands the 2-D physics passes one of these guards first.

// A value that is not a number, or infinite, is refused.
inline bool finite(float f) { return std::isfinite(f); }
inline bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
template <class First, class... Rest>
bool finite(const First& first, const Rest&... rest) {
    return finite(first) && (finite(rest) && ...);
}

// A coefficient Chipmunk takes only at zero or above (elasticity, friction,
// a spring's stiffness and damping): below zero it is clamped to zero; not a
// number or infinite, it is refused (none).
inline std::optional<float> atLeastZero(float value) {
    if (std::isnan(value) || value == INFINITY) return std::nullopt;
    return value < 0 ? 0.0f : value;
}

// The mass of a body that moves: Chipmunk takes no infinite mass, so the
// largest finite one stands for it. Zero, negative or not a number is
// refused (none).
inline std::optional<cpFloat> bodyMass(float mass) {
    if (!(mass > 0)) return std::nullopt;
    return std::min<cpFloat>(mass, FLT_MAX);
}

// Whether the constraint can be solved between its two bodies now: Chipmunk
// aborts on one that no body can give way to (both static, or both kept
// from turning for a constraint on their angles).
bool solvable(cpConstraint* constraint);

// Chipmunk's integration of a body's velocity over a step, with what the
// body asks of its own motion (`own`): no gravity when its gravity is off,
// then its velocity and turn slowed by its damping and kept within its
// limits.
void updateVelocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt, const PhysicsBodyMotion& own);
// The body's user data, read from its field as the functions here read
// Chipmunk's bodies: the velocity function asks for it every step.
cpDataPointer bodyUserData(const cpBody* body);
// Keeps the body's motion finite while its space steps: a step that would
// take its speed, position or angle beyond what a float holds, or make it
// not a number (a spring too stiff, a constraint that cannot hold), stops
// the body instead of letting Chipmunk abort. `velocity` is the body's
// velocity function, which integrates through updateVelocity.
void keepMotionFinite(cpBody* body, cpBodyVelocityFunc velocity);
// Stops a body whose speed left those bounds during a step, before anything
// asks Chipmunk about it.
void settleMotion(cpBody* body);

// A static body, never in a space, that holds shapes no body has taken yet.
cpBody* looseShapesBody();

// Whether a Chipmunk space may be changed now (it is not inside a step).
inline bool spaceUnlocked(cpSpace* space) { return !space || !chipmunk::lib().cpSpaceIsLocked(space); }

// Runs `work` now, or once the space's step has ended when it is inside one
// (Chipmunk refuses changes to a space while it steps). `keepAlive` stays
// retained until then.
void whenUnlocked(cpSpace* space, Ref* keepAlive, std::function<void()> work);

}  // namespace veng::chipmunk
