/*
 * Gives the constants declared in the math classes their single definitions.
 */
#include "engine/math/MathTypes.h"

namespace veng {

const Vec2 Vec2::ZERO(0, 0);
const Vec2 Vec2::ONE(1, 1);
const Vec2 Vec2::ANCHOR_MIDDLE(0.5f, 0.5f);
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT(0, 0);
const Vec3 Vec3::ZERO(0, 0, 0);
const Vec3 Vec3::UNIT_Y(0, 1, 0);
const Vec4 Vec4::ZERO(0, 0, 0, 0);
const Size Size::ZERO(0, 0);
const Rect Rect::ZERO(0, 0, 0, 0);
// Filled by the default constructor, which is not constexpr, so static initialisers elsewhere may
// run before it.
const Mat4 Mat4::IDENTITY;
const Mat4 Mat4::ZERO(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
const AffineTransform AffineTransform::IDENTITY{1, 0, 0, 1, 0, 0};

}  // namespace veng
