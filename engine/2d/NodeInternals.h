// What the node's sources share beyond Node.h: no part of the interface.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/math/MathTypes.h"

namespace veng {

class Node;

namespace detail {

// Takes one entry `item` out of `list`, if there.
inline void eraseOne(std::vector<Node*>& list, const Node* item) {
    const auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end()) list.erase(found);
}

// The matrix of a 2-D affine transform, acting on (x, y, 0, 1).
inline Mat4 matrixOf(const AffineTransform& t) {
    Mat4 m;  // identity; the 2-D part filled in column-major order
    m.m[0] = t.a;
    m.m[1] = t.b;
    m.m[4] = t.c;
    m.m[5] = t.d;
    m.m[12] = t.tx;
    m.m[13] = t.ty;
    return m;
}

// What a matrix does to the plane's points (x, y, 0, 1), read back as x
// and y: its 2-D affine part.
inline AffineTransform affineOf(const Mat4& m) {
    return AffineTransform{m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
}

}  // namespace detail
}  // namespace veng
