// The end point and the two control points of a cubic Bezier path.
#pragma once

#include "engine/math/MathTypes.h"

namespace veng {

typedef struct _ccBezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
} ccBezierConfig;

}  // namespace veng
