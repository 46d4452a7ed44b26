// The 3-D bounding volumes scripts pick and test with: the axis-aligned box,
// the oriented box and the ray. Plain values, not reference counted.
#pragma once

#include <sys/types.h>

#include "engine/math/Mat4.h"
#include "engine/math/Vec3.h"

namespace veng {

class AABB {
public:
    // An empty box: its minimum lies above its maximum on every axis.
    AABB() { reset(); }
    AABB(const Vec3& min, const Vec3& max) : _min(min), _max(max) {}
    virtual ~AABB() = default;

    Vec3 getCenter() const;
    // Writes the eight corners: the near face (z = max) counter-clockwise
    // from its top left, then the far face (z = min) from its top right.
    void getCorners(Vec3* dst) const;
    bool intersects(const AABB& aabb) const;
    bool containPoint(const Vec3& point) const;
    void merge(const AABB& box);
    void set(const Vec3& min, const Vec3& max);
    void reset();
    bool isEmpty() const;
    // Grows the box to hold `num` points.
    void updateMinMax(const Vec3* point, ssize_t num);
    // The box around the eight corners moved by `mat`.
    void transform(const Mat4& mat);

    Vec3 _min;
    Vec3 _max;
};

class OBB {
public:
    OBB();
    explicit OBB(const AABB& aabb);
    // The box around `num` points, along the axes of their covariance.
    OBB(const Vec3* verts, int num);
    virtual ~OBB() = default;

    bool containPoint(const Vec3& point) const;
    void set(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis,
             const Vec3& extents);
    void reset();
    // Writes the eight corners in AABB's order.
    void getCorners(Vec3* verts) const;
    // Separating-axis test over the fifteen candidate axes.
    bool intersects(const OBB& box) const;
    void transform(const Mat4& mat);

    Vec3 _center;
    Vec3 _xAxis;
    Vec3 _yAxis;
    Vec3 _zAxis;
    Vec3 _extents;
};

class Ray {
public:
    Ray() : _direction(0, 0, 1) {}
    Ray(const Vec3& origin, const Vec3& direction) { set(origin, direction); }
    virtual ~Ray() = default;

    bool intersects(const AABB& aabb, float* distance = nullptr) const;
    // Tests against the box in its own frame; `distance`, when given, gets
    // how far along the ray it enters.
    bool intersects(const OBB& obb, float* distance = nullptr) const;
    // The direction is kept normalised.
    void set(const Vec3& origin, const Vec3& direction);
    void transform(const Mat4& matrix);

    Vec3 _origin;
    Vec3 _direction;
};

}  // namespace veng
