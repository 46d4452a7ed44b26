// A node that collects primitive shapes, each with its own colour, and draws
// them with one blend function. The stand-in draws nothing: it keeps every
// shape it was given, in order, until `clear`.
#pragma once

#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/math/Mat4.h"

namespace veng {

class PointArray;

class DrawNode : public Node {
public:
    // One drawing call as it was made: its kind ("dot", "point", "line",
    // "segment", "rect", "solidRect", "circle", "solidCircle", "triangle",
    // "quadBezier", "cubicBezier", "points", "poly", "solidPoly", "polygon",
    // "cardinalSpline", "catmullRom"), its points and its numbers in
    // argument order, and its colour ("polygon": the fill; its numbers are
    // the border width and the border colour's r, g, b, a).
    struct Shape {
        std::string kind;
        std::vector<Vec2> points;
        std::vector<float> numbers;
        Color4F color;
    };

    static DrawNode* create();

    DrawNode() = default;

    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    void drawPoint(const Vec2& point, float pointSize, const Color4F& color);
    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // Four corners, or the origin and the opposite corner.
    void drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // The forms without scales are kept as such (numbers without the scales).
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                    bool drawLineToCenter, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                    bool drawLineToCenter, float scaleX, float scaleY, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                         const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                         float scaleY, const Color4F& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
    void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination,
                        unsigned int segments, const Color4F& color);
    void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2,
                         const Vec2& destination, unsigned int segments, const Color4F& color);
    // Point lists: `count` points from `points` (none for a null array).
    void drawPoints(const Vec2* points, unsigned int count, const Color4F& color);
    void drawPoints(const Vec2* points, unsigned int count, float pointSize, const Color4F& color);
    void drawPoly(const Vec2* points, unsigned int count, bool closePolygon, const Color4F& color);
    void drawSolidPoly(const Vec2* points, unsigned int count, const Color4F& color);
    void drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    // The control points of the array (none for null), then the numbers.
    void drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color);
    void drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color);
    // Forgets every shape.
    void clear() { _shapes.clear(); }
    const std::vector<Shape>& getShapes() const { return _shapes; }

    // The render commands' callbacks; nothing is drawn here.
    void onDraw(const Mat4&, unsigned int) {}
    void onDrawGLLine(const Mat4&, unsigned int) {}
    void onDrawGLPoint(const Mat4&, unsigned int) {}

    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }

private:
    void keep(const char* kind, std::vector<Vec2> points, std::vector<float> numbers, const Color4F& color);

    std::vector<Shape> _shapes;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace veng
