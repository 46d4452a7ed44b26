#include "engine/base/ViewCoordinates.h"

namespace veng {

namespace {
// Constant-initialised, so an installer running during static
// initialisation never finds it unset later.
ViewToGLConversion s_conversion = nullptr;
}  // namespace

void setViewToGLConversion(ViewToGLConversion conversion) { s_conversion = conversion; }

Vec2 convertViewToGL(const Vec2& viewPoint) { return s_conversion ? s_conversion(viewPoint) : viewPoint; }

}  // namespace veng
