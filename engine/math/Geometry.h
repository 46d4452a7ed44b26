// Sizes and axis-aligned rectangles.
#pragma once

#include <algorithm>

#include "engine/math/Vec2.h"

namespace veng {

// Plain float values describe extents and upright rectangles, a rectangle being an origin and a
// size whose far edges are computed on demand. The tests and the union work from those edges, so
// they expect widths and heights that are not negative; nothing here normalises them. Comparisons
// are exact, without tolerance.
class Size {
public:
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    // Explicit, while the conversion to Vec2 below is implicit: a size passes silently as a
    // vector, but not the reverse.
    explicit Size(const Vec2& v) : width(v.x), height(v.y) {}

    void setSize(float w, float h) {
        width = w;
        height = h;
    }
    bool equals(const Size& o) const { return width == o.width && height == o.height; }
    bool operator==(const Size& o) const { return equals(o); }
    bool operator!=(const Size& o) const { return !equals(o); }
    Size operator*(float s) const { return Size(width * s, height * s); }
    Size operator+(const Size& o) const { return Size(width + o.width, height + o.height); }
    operator Vec2() const { return Vec2(width, height); }

    static const Size ZERO;
};

class Rect {
public:
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    Rect(const Vec2& pos, const Size& sz) : origin(pos), size(sz) {}

    void setRect(float x, float y, float w, float h) {
        origin.set(x, y);
        size.setSize(w, h);
    }
    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height / 2; }
    float getMaxY() const { return origin.y + size.height; }
    bool equals(const Rect& o) const { return origin == o.origin && size == o.size; }
    bool operator==(const Rect& o) const { return equals(o); }
    bool operator!=(const Rect& o) const { return !equals(o); }
    bool containsPoint(const Vec2& p) const {
        // Edges count as inside, so a 10 by 10 rectangle at the origin contains (10, 10), and two
        // adjoining rectangles both contain a point on their common edge.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool intersectsRect(const Rect& r) const {
        // Looks for a gap along either axis. The comparisons are strict, so rectangles that merely
        // touch do intersect.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    Rect unionWithRect(const Rect& r) const {
        // An empty rectangle still counts by its position: ZERO joined with (5, 5, 1, 1) gives (0,
        // 0, 6, 6).
        float minX = std::min(getMinX(), r.getMinX());
        float minY = std::min(getMinY(), r.getMinY());
        float maxX = std::max(getMaxX(), r.getMaxX());
        float maxY = std::max(getMaxY(), r.getMaxY());
        return Rect(minX, minY, maxX - minX, maxY - minY);
    }

    static const Rect ZERO;
};

}  // namespace veng
