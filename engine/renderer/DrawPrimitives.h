// Immediate-mode drawing: each call draws at once with OpenGL, so scripts
// call these from a GLNode draw handler, where the renderer has reached the
// node's place in the frame. Positions are in design units: the projection
// is the orthographic one of the director's window size, times the top of
// the director's model-view stack. The draw colour and the point size are
// state kept between calls (opaque white and 1 at first).
//
// Without a current GL context nothing is drawn; every call is still noted
// in the call recorder. Null arrays, counts of 0 and splines without points
// draw nothing.
#pragma once

#include "engine/base/Types.h"
#include "engine/math/MathTypes.h"

namespace veng {

class PointArray;

namespace DrawPrimitives {

void drawPoint(const Vec2& point);
void drawPoints(const Vec2* points, unsigned int numberOfPoints);
void drawLine(const Vec2& origin, const Vec2& destination);
// The outline and the filled rectangle of two opposite corners.
void drawRect(const Vec2& origin, const Vec2& destination);
void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
void drawPoly(const Vec2* vertices, unsigned int numberOfVertices, bool closePolygon);
void drawSolidPoly(const Vec2* vertices, unsigned int numberOfVertices, const Color4F& color);
// `angle` in radians turns the first segment; the line to the centre closes
// the outline through the centre.
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY);
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                     float scaleY);
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments);
void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments);
void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments);
void drawCatmullRom(PointArray* points, unsigned int segments);
void drawCardinalSpline(PointArray* config, float tension, unsigned int segments);

void setDrawColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void setDrawColor4F(float r, float g, float b, float a);
void setPointSize(float pointSize);

// The state as kept, for tests.
Color4F getDrawColor();
float getPointSize();
// Back to opaque white and size 1, and forgets the shader (its context may be
// gone).
void reset();

}  // namespace DrawPrimitives
}  // namespace veng
