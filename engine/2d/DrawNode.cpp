/*
 * Records drawing calls as data. Each draw method sorts its arguments into points, numbers and a
 * colour and passes them to keep, which appends one shape, so the list holds the calls in the
 * order they were made. Overloads share a kind, and a reader tells them apart by how many points
 * or numbers the shape has. Segment counts and flags travel as floats among the numbers, a flag as
 * 1 or 0.
 */
#include "engine/2d/DrawNode.h"

#include <new>
#include <utility>

#include "engine/actions/ParameterActions.h"

namespace veng {

DrawNode* DrawNode::create() {
    auto* node = new (std::nothrow) DrawNode();
    if (!node) return nullptr;
    node->autorelease();
    return node;
}

// The lists come by value and are moved into the shape, so those the callers build in place are
// not copied again. Nothing is checked or merged: a call with an empty point list still adds a
// shape.
void DrawNode::keep(const char* kind, std::vector<Vec2> points, std::vector<float> numbers,
                    const Color4F& color) {
    _shapes.push_back(Shape{kind, std::move(points), std::move(numbers), color});
}

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    keep("dot", {pos}, {radius}, color);
}

void DrawNode::drawPoint(const Vec2& point, float pointSize, const Color4F& color) {
    keep("point", {point}, {pointSize}, color);
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    keep("line", {origin, destination}, {}, color);
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    keep("segment", {from, to}, {radius}, color);
}

void DrawNode::drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4,
                        const Color4F& color) {
    keep("rect", {p1, p2, p3, p4}, {}, color);
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    keep("rect", {origin, destination}, {}, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    keep("solidRect", {origin, destination}, {}, color);
}

// The order of the numbers is fixed: radius 5, angle 0, 16 segments and a line to the centre are
// kept as {5, 0, 16, 1}. A segment count is exact as a float up to 16777216.
void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, const Color4F& color) {
    keep("circle", {center}, {radius, angle, static_cast<float>(segments), drawLineToCenter ? 1.0f : 0.0f},
         color);
}

// Six numbers instead of four: the scales follow the flag, so the first four mean the same in both
// forms. Scales of 1 are kept too.
void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                          bool drawLineToCenter, float scaleX, float scaleY, const Color4F& color) {
    keep("circle", {center},
         {radius, angle, static_cast<float>(segments), drawLineToCenter ? 1.0f : 0.0f, scaleX, scaleY},
         color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                               const Color4F& color) {
    keep("solidCircle", {center}, {radius, angle, static_cast<float>(segments)}, color);
}

// With no flag among the numbers, the scales come fourth and fifth here, not fifth and sixth as
// for a scaled circle.
void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                               float scaleX, float scaleY, const Color4F& color) {
    keep("solidCircle", {center}, {radius, angle, static_cast<float>(segments), scaleX, scaleY}, color);
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
    keep("triangle", {p1, p2, p3}, {}, color);
}

void DrawNode::drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination,
                              unsigned int segments, const Color4F& color) {
    keep("quadBezier", {origin, control, destination}, {static_cast<float>(segments)}, color);
}

void DrawNode::drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2,
                               const Vec2& destination, unsigned int segments, const Color4F& color) {
    keep("cubicBezier", {origin, control1, control2, destination}, {static_cast<float>(segments)}, color);
}

namespace {

// Copies the caller's array, which need not outlive the call. The count is a long long so that the
// unsigned counts and drawPolygon's signed one both fit unchanged: 3000000000 stays positive,
// while -1 stays negative and gives an empty list.
std::vector<Vec2> listed(const Vec2* points, long long count) {
    if (!points || count <= 0) return {};
    return std::vector<Vec2>(points, points + count);
}

// The shape gets its own copy of the points, so later changes to the array do not reach it.
std::vector<Vec2> controlPoints(PointArray* config) {
    return config ? config->getControlPoints() : std::vector<Vec2>{};
}

}  // namespace

void DrawNode::drawPoints(const Vec2* points, unsigned int count, const Color4F& color) {
    keep("points", listed(points, count), {}, color);
}

void DrawNode::drawPoints(const Vec2* points, unsigned int count, float pointSize, const Color4F& color) {
    keep("points", listed(points, count), {pointSize}, color);
}

void DrawNode::drawPoly(const Vec2* points, unsigned int count, bool closePolygon, const Color4F& color) {
    keep("poly", listed(points, count), {closePolygon ? 1.0f : 0.0f}, color);
}

void DrawNode::drawSolidPoly(const Vec2* points, unsigned int count, const Color4F& color) {
    keep("solidPoly", listed(points, count), {}, color);
}

// A shape has one colour, so the border's goes into the numbers: a border of width 2 in opaque red
// gives {2, 1, 0, 0, 1}.
void DrawNode::drawPolygon(const Vec2* points, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    keep("polygon", listed(points, count),
         {borderWidth, borderColor.r, borderColor.g, borderColor.b, borderColor.a}, fillColor);
}

void DrawNode::drawCardinalSpline(PointArray* config, float tension, unsigned int segments,
                                  const Color4F& color) {
    keep("cardinalSpline", controlPoints(config), {tension, static_cast<float>(segments)}, color);
}

void DrawNode::drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color) {
    keep("catmullRom", controlPoints(points), {static_cast<float>(segments)}, color);
}

}  // namespace veng
