/*
 * Does the geometry behind picking and overlap tests: growing, moving and intersecting
 * axis-aligned boxes, oriented boxes and rays. An oriented box is a centre, three axes and a
 * half-size along each, and most of its tests project points onto those axes. Both box types
 * produce corners through one helper, which box transforms and the separating-axis test build on.
 * A ray meets an oriented box by being rewritten in the box's frame and handed to the axis-aligned
 * test. Touching counts as contact throughout.
 */
#include "engine/3d/BoundingVolumes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace veng {

namespace {

// A zero vector comes back unchanged, which avoids dividing by zero; callers then hold a
// zero-length direction or axis.
Vec3 normalized(const Vec3& v) {
    const float n = v.length();
    return n > 0 ? v * (1.0f / n) : v;
}

// Applies only the upper 3x3 part of the column-major matrix. Translation is left out because
// directions and axes must turn and scale but not shift.
Vec3 transformVector(const Mat4& m, const Vec3& v) {
    return Vec3(m.m[0] * v.x + m.m[4] * v.y + m.m[8] * v.z, m.m[1] * v.x + m.m[5] * v.y + m.m[9] * v.z,
                m.m[2] * v.x + m.m[6] * v.y + m.m[10] * v.z);
}

// The eight corners of a box given by its centre and three half-edges.
void boxCorners(const Vec3& c, const Vec3& ex, const Vec3& ey, const Vec3& ez, Vec3* dst) {
    dst[0] = c - ex + ey + ez;  // left top front
    dst[1] = c - ex - ey + ez;  // left bottom front
    dst[2] = c + ex - ey + ez;  // right bottom front
    dst[3] = c + ex + ey + ez;  // right top front
    dst[4] = c + ex + ey - ez;  // right top back
    dst[5] = c + ex - ey - ez;  // right bottom back
    dst[6] = c - ex - ey - ez;  // left bottom back
    dst[7] = c - ex + ey - ez;  // left top back
}

}  // namespace

// ---- AABB

Vec3 AABB::getCenter() const { return (_min + _max) * 0.5f; }

void AABB::getCorners(Vec3* dst) const {
    const Vec3 c = getCenter();
    const Vec3 half = (_max - _min) * 0.5f;
    boxCorners(c, Vec3(half.x, 0, 0), Vec3(0, half.y, 0), Vec3(0, 0, half.z), dst);
}

bool AABB::intersects(const AABB& aabb) const {
    return _min.x <= aabb._max.x && _max.x >= aabb._min.x && _min.y <= aabb._max.y && _max.y >= aabb._min.y &&
           _min.z <= aabb._max.z && _max.z >= aabb._min.z;
}

bool AABB::containPoint(const Vec3& p) const {
    return p.x >= _min.x && p.x <= _max.x && p.y >= _min.y && p.y <= _max.y && p.z >= _min.z && p.z <= _max.z;
}

void AABB::merge(const AABB& box) {
    _min.set(std::min(_min.x, box._min.x), std::min(_min.y, box._min.y), std::min(_min.z, box._min.z));
    _max.set(std::max(_max.x, box._max.x), std::max(_max.y, box._max.y), std::max(_max.z, box._max.z));
}

void AABB::set(const Vec3& min, const Vec3& max) {
    _min = min;
    _max = max;
}

// The inverted limits make the first point added, if its coordinates lie within ±99999, become
// both minimum and maximum. Merging a reset box into another within that range likewise changes
// nothing.
void AABB::reset() {
    _min.set(99999.0f, 99999.0f, 99999.0f);
    _max.set(-99999.0f, -99999.0f, -99999.0f);
}

// One inverted axis is enough to be empty. A box whose minimum equals its maximum is a single
// point and not empty.
bool AABB::isEmpty() const { return _min.x > _max.x || _min.y > _max.y || _min.z > _max.z; }

void AABB::updateMinMax(const Vec3* point, ssize_t num) {
    if (!point) return;
    for (ssize_t i = 0; i < num; ++i) {
        const Vec3& p = point[i];
        _min.set(std::min(_min.x, p.x), std::min(_min.y, p.y), std::min(_min.z, p.z));
        _max.set(std::max(_max.x, p.x), std::max(_max.y, p.y), std::max(_max.z, p.z));
    }
}

void AABB::transform(const Mat4& mat) {
    // An empty box has to stay empty: its inverted limits would still yield eight corners, and
    // gathering those would produce a real box.
    if (isEmpty()) return;
    Vec3 corners[8];
    getCorners(corners);
    // All corners are taken before reset wipes the limits. The refitted box can be larger than the
    // shape it holds: a cube of half-size 1 turned 45 degrees about z gets half-sizes of about
    // 1.414 in x and y.
    for (Vec3& c : corners) c = mat.transformPoint(c);
    reset();
    updateMinMax(corners, 8);
}

// ---- OBB

OBB::OBB() { reset(); }

OBB::OBB(const AABB& aabb) {
    reset();
    _center = aabb.getCenter();
    _extents = (aabb._max - aabb._min) * 0.5f;
}

OBB::OBB(const Vec3* verts, int num) {
    reset();
    // Without points the box stays as reset left it: zero size, at the origin, along the world
    // axes.
    if (!verts || num <= 0) return;
    // The mean and the covariance of the points; the box's axes are the
    // covariance's eigenvectors (Jacobi rotations on a symmetric 3x3).
    Vec3 mean;
    for (int i = 0; i < num; ++i) mean = mean + verts[i];
    mean = mean * (1.0f / static_cast<float>(num));
    double c[3][3] = {};
    for (int i = 0; i < num; ++i) {
        const double d[3] = {verts[i].x - mean.x, verts[i].y - mean.y, verts[i].z - mean.z};
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) c[r][k] += d[r] * d[k] / num;
    }
    double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int sweep = 0; sweep < 50; ++sweep) {
        int p = 0, q = 1;
        // Picks the largest off-diagonal entry as the next one to rotate to zero. The matrix is
        // symmetric, so looking above the diagonal is enough.
        for (int r = 0; r < 3; ++r)
            for (int k = r + 1; k < 3; ++k)
                if (std::fabs(c[r][k]) > std::fabs(c[p][q])) p = r, q = k;
        if (std::fabs(c[p][q]) < 1e-12) break;
        const double theta = (c[q][q] - c[p][p]) / (2 * c[p][q]);
        // The smaller of the two possible tangents, which keeps the rotation within 45 degrees.
        // With equal diagonal entries theta is 0, t is 1, and cs and sn are both about 0.707.
        const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double cs = 1 / std::sqrt(t * t + 1), sn = t * cs;
        for (int k = 0; k < 3; ++k) {
            const double a = c[k][p], b = c[k][q];
            c[k][p] = cs * a - sn * b;
            c[k][q] = sn * a + cs * b;
        }
        // Rows are rotated after columns and read the values the column pass just wrote; together
        // the two passes keep the matrix symmetric and clear the chosen entry.
        for (int k = 0; k < 3; ++k) {
            const double a = c[p][k], b = c[q][k];
            c[p][k] = cs * a - sn * b;
            c[q][k] = sn * a + cs * b;
        }
        // Gathers the same rotations in v, whose columns end up as the box's axes.
        for (int k = 0; k < 3; ++k) {
            const double a = v[k][p], b = v[k][q];
            v[k][p] = cs * a - sn * b;
            v[k][q] = sn * a + cs * b;
        }
    }
    Vec3 axes[3];
    for (int k = 0; k < 3; ++k)
        axes[k] = normalized(
            Vec3(static_cast<float>(v[0][k]), static_cast<float>(v[1][k]), static_cast<float>(v[2][k])));
    _xAxis = axes[0];
    _yAxis = axes[1];
    // Derived from the other two so that the three axes form a right-handed frame.
    _zAxis = _xAxis.cross(_yAxis);
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    const Vec3 axis[3] = {_xAxis, _yAxis, _zAxis};
    for (int i = 0; i < num; ++i)
        for (int k = 0; k < 3; ++k) {
            const float d = (verts[i] - mean).dot(axis[k]);
            lo[k] = std::min(lo[k], d);
            hi[k] = std::max(hi[k], d);
        }
    _center = mean;
    // The mean is rarely midway between the extremes, so the centre moves along each axis. Offsets
    // of -1, -1 and 2 from the mean shift it by 0.5 and give a half-size of 1.5.
    for (int k = 0; k < 3; ++k) _center = _center + axis[k] * ((lo[k] + hi[k]) * 0.5f);
    _extents.set((hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f);
}

bool OBB::containPoint(const Vec3& point) const {
    const Vec3 d = point - _center;
    return std::fabs(d.dot(_xAxis)) <= _extents.x && std::fabs(d.dot(_yAxis)) <= _extents.y &&
           std::fabs(d.dot(_zAxis)) <= _extents.z;
}

// Stores the axes as given. They should be perpendicular and of unit length, since containPoint
// compares projections on them directly with the extents.
void OBB::set(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis,
              const Vec3& extents) {
    _center = center;
    _xAxis = xAxis;
    _yAxis = yAxis;
    _zAxis = zAxis;
    _extents = extents;
}

void OBB::reset() {
    _center = Vec3();
    _xAxis.set(1, 0, 0);
    _yAxis.set(0, 1, 0);
    _zAxis.set(0, 0, 1);
    _extents = Vec3();
}

void OBB::getCorners(Vec3* verts) const {
    boxCorners(_center, _xAxis * _extents.x, _yAxis * _extents.y, _zAxis * _extents.z, verts);
}

bool OBB::intersects(const OBB& box) const {
    const Vec3 a[3] = {_xAxis, _yAxis, _zAxis};
    const Vec3 b[3] = {box._xAxis, box._yAxis, box._zAxis};
    Vec3 axes[15];
    int n = 0;
    for (const Vec3& v : a) axes[n++] = v;
    for (const Vec3& v : b) axes[n++] = v;
    for (const Vec3& u : a)
        for (const Vec3& v : b) axes[n++] = u.cross(v);
    Vec3 mine[8], theirs[8];
    getCorners(mine);
    box.getCorners(theirs);
    // The axes need no normalising, as both boxes' projections scale by the same factor. One axis
    // with a gap between the two ranges proves the boxes apart; overlap on all of them means they
    // meet.
    for (const Vec3& axis : axes) {
        if (axis.dot(axis) < 1e-10f) continue;  // parallel edges give no axis
        float lo1 = FLT_MAX, hi1 = -FLT_MAX, lo2 = FLT_MAX, hi2 = -FLT_MAX;
        for (int i = 0; i < 8; ++i) {
            const float p1 = mine[i].dot(axis), p2 = theirs[i].dot(axis);
            lo1 = std::min(lo1, p1);
            hi1 = std::max(hi1, p1);
            lo2 = std::min(lo2, p2);
            hi2 = std::max(hi2, p2);
        }
        if (hi1 < lo2 || hi2 < lo1) return false;
    }
    return true;
}

void OBB::transform(const Mat4& mat) {
    _center = mat.transformPoint(_center);
    const Vec3 x = transformVector(mat, _xAxis), y = transformVector(mat, _yAxis),
               z = transformVector(mat, _zAxis);
    // Scale moves from the axes into the extents, so the lengths must be read before normalising.
    // An axis stretched to length 2 turns an extent of 3 into 6.
    _extents.set(_extents.x * x.length(), _extents.y * y.length(), _extents.z * z.length());
    _xAxis = normalized(x);
    _yAxis = normalized(y);
    _zAxis = normalized(z);
}

// ---- Ray

void Ray::set(const Vec3& origin, const Vec3& direction) {
    _origin = origin;
    _direction = normalized(direction);
}

void Ray::transform(const Mat4& matrix) {
    _origin = matrix.transformPoint(_origin);
    // Normalising again means distances measured afterwards are in the units of the transformed
    // space.
    _direction = normalized(transformVector(matrix, _direction));
}

// Starting tmin at 0 ignores whatever lies behind the origin, and a ray starting inside the box
// reports distance 0. `distance` is written only on a hit.
bool Ray::intersects(const AABB& aabb, float* distance) const {
    // The slab test: the ray's entry into each pair of planes.
    float tmin = 0, tmax = FLT_MAX;
    const float o[3] = {_origin.x, _origin.y, _origin.z}, d[3] = {_direction.x, _direction.y, _direction.z};
    const float lo[3] = {aabb._min.x, aabb._min.y, aabb._min.z},
                hi[3] = {aabb._max.x, aabb._max.y, aabb._max.z};
    for (int k = 0; k < 3; ++k) {
        // A ray parallel to this pair of planes never crosses them, so it can hit only if its
        // origin already lies between them; this also avoids dividing by almost zero.
        if (std::fabs(d[k]) < 1e-12f) {
            if (o[k] < lo[k] || o[k] > hi[k]) return false;
            continue;
        }
        float t1 = (lo[k] - o[k]) / d[k], t2 = (hi[k] - o[k]) / d[k];
        // A negative direction meets the upper plane first, so the crossings are put in order. If
        // x spans 2 to 4 along the ray and y is entered at 5, tmin passes tmax and the ray misses.
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (distance) *distance = tmin;
    return true;
}

bool Ray::intersects(const OBB& obb, float* distance) const {
    // Into the box's frame, where it is axis-aligned around the origin.
    const Vec3 rel = _origin - obb._center;
    Ray local;
    local._origin.set(rel.dot(obb._xAxis), rel.dot(obb._yAxis), rel.dot(obb._zAxis));
    // Assigned directly rather than through set, which would normalise again. With unit,
    // perpendicular box axes the length is unchanged, so the local distance is also the distance
    // along the original ray.
    local._direction.set(_direction.dot(obb._xAxis), _direction.dot(obb._yAxis), _direction.dot(obb._zAxis));
    const Vec3 e = obb._extents;
    return local.intersects(AABB(Vec3(-e.x, -e.y, -e.z), e), distance);
}

}  // namespace veng
