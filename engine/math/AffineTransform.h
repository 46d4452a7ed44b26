// A 2-D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
#pragma once

#include "engine/math/Geometry.h"

namespace veng {

// Six floats hold a map of the plane, a 2x2 linear part and a translation, and the free functions
// around them build, chain, undo and apply it. Points take the whole map, sizes the linear part
// alone, and rectangles go through their four corners. Nothing is shared or changed in place: each
// function returns a new value.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1;
    float tx = 0, ty = 0;

    static const AffineTransform IDENTITY;
};

inline AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return AffineTransform{a, b, c, d, tx, ty};
}

inline Vec2 PointApplyAffineTransform(const Vec2& p, const AffineTransform& t) {
    return Vec2(t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty);
}

inline Size SizeApplyAffineTransform(const Size& s, const AffineTransform& t) {
    // Leaves out tx and ty, since an extent has no position. A flip or rotation can make the
    // result negative.
    return Size(t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height);
}

// this = first t1, then t2.
inline AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    // Order matters: scaling by 2, then moving by 10, takes x = 3 to 16; the other order gives 26.
    return AffineTransform{t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
                           t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
                           t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

inline AffineTransform AffineTransformInvert(const AffineTransform& t) {
    float det = t.a * t.d - t.b * t.c;
    if (det == 0.0f) return AffineTransform::IDENTITY;  // singular: nothing sensible to invert
    float inv = 1.0f / det;
    // The last two terms are the negated translation run through the inverted linear part.
    return AffineTransform{inv * t.d,
                           -inv * t.b,
                           -inv * t.c,
                           inv * t.a,
                           inv * (t.c * t.ty - t.d * t.tx),
                           inv * (t.b * t.tx - t.a * t.ty)};
}

inline Rect RectApplyAffineTransform(const Rect& r, const AffineTransform& t) {
    // All four corners are needed, because rotation or shear can make any of them extreme; the
    // result is their upright bounding box.
    Vec2 p[4] = {PointApplyAffineTransform(Vec2(r.getMinX(), r.getMinY()), t),
                 PointApplyAffineTransform(Vec2(r.getMaxX(), r.getMinY()), t),
                 PointApplyAffineTransform(Vec2(r.getMinX(), r.getMaxY()), t),
                 PointApplyAffineTransform(Vec2(r.getMaxX(), r.getMaxY()), t)};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace veng
