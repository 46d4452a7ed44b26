// Touches and mouse events keep the points where the view saw them (origin
// top left) and report them in GL coordinates (origin bottom left). The flip
// needs the height of the running view, which only the layer that owns the
// view knows: the director installs the conversion.
#pragma once

#include "engine/math/Vec2.h"

namespace veng {

using ViewToGLConversion = Vec2 (*)(const Vec2& viewPoint);

// Replaces the installed conversion (null uninstalls it).
void setViewToGLConversion(ViewToGLConversion conversion);

// The point in GL coordinates; as it is while no conversion is installed.
Vec2 convertViewToGL(const Vec2& viewPoint);

}  // namespace veng
