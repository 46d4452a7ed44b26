// Conversions between the engine's values and Chipmunk's, and the body that
// shapes hang on while no body holds them.
#pragma once

#include <chipmunk/chipmunk.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/MathTypes.h"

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

// Chipmunk checks its bodies' values and aborts on one that is not a
// number or infinite: such values never reach it.
inline bool finite(float f) { return std::isfinite(f); }
inline bool finite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A static body, never in a space, that holds shapes no body has taken yet.
cpBody* looseShapesBody();

// Whether a Chipmunk space may be changed now (it is not inside a step).
inline bool spaceUnlocked(cpSpace* space) { return !space || !cpSpaceIsLocked(space); }

// Runs `work` now, or once the space's step has ended when it is inside one
// (Chipmunk refuses changes to a space while it steps). `keepAlive` stays
// retained until then.
void whenUnlocked(cpSpace* space, Ref* keepAlive, std::function<void()> work);

}  // namespace veng::chipmunk
