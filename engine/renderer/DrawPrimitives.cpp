/*
 * Draws points, lines, polygons, circles and curves at once with OpenGL, in window coordinates
 * moved by the current model-view matrix. Each shape is reduced to a list of points that goes to
 * one draw function, which builds the shader program when needed, saves the GL state, draws from
 * client memory and lets the saved state be put back. A shared State holds the colour, the point
 * size and the program between calls. The drawing functions and setters report themselves through
 * noteCall before doing anything else, even when nothing comes to be drawn.
 */
#include "engine/renderer/DrawPrimitives.h"

#include <GL/glew.h>

#include <cmath>
#include <vector>

#include "engine/actions/ParameterActions.h"
#include "engine/base/CallObserver.h"
#include "engine/director/Director.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLStateCache.h"

namespace veng {
namespace DrawPrimitives {

namespace {

// One position attribute (location 0, bound before the link) and a uniform
// colour; GLSL 1.20 runs on every context GLEW can load.
const char* const kVertexShader =
    "#version 120\n"
    "attribute vec2 a_position;\n"
    "uniform mat4 u_mvp;\n"
    "void main() { gl_Position = u_mvp * vec4(a_position, 0.0, 1.0); }\n";
// One colour serves the whole shape; its alpha takes effect through the blending that draw turns
// on.
const char* const kFragmentShader =
    "#version 120\n"
    "uniform vec4 u_color;\n"
    "void main() { gl_FragColor = u_color; }\n";

// The settings and the program that successive calls share. Colour and point size stay until a
// setter or reset changes them.
struct State {
    Color4F color{1, 1, 1, 1};
    float pointSize = 1;
    // The shader program, built on first use in the context it belongs to;
    // a program of another (maybe destroyed) context is forgotten, never
    // deleted, as its name may mean something else in the current one.
    unsigned context = 0;
    // Zero means not built yet, as GL never gives that name to a program.
    GLuint program = 0;
    // Kept apart from `program` so that a failed link is remembered and not tried again on every
    // draw.
    bool linked = false;
    GLint mvpLocation = -1;
    GLint colorLocation = -1;
};

// Built on the first call, so it does not depend on the order in which other statics are set up.
State& state() {
    static State s;
    return s;
}

// The compile status is not asked for here: a shader that failed to compile makes the link fail,
// and ready checks the link.
GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Tells whether the program can be used in the current context, building it on the first call
// there.
bool ready() {
    State& s = state();
    // Comes first, since the GL calls below need a current context.
    if (!GLProgram::contextCurrent()) return false;
    const unsigned context = GL::contextGeneration();
    // The earlier answer holds, good or bad, as long as the context generation is the same.
    // Otherwise the old name is simply overwritten below.
    if (s.program && s.context == context) return s.linked;
    s.context = context;
    s.program = glCreateProgram();
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(s.program, vertex);
    glAttachShader(s.program, fragment);
    // A binding takes effect only at the next link, so this has to stay ahead of glLinkProgram.
    // SavedState and the draw count on the position being attribute 0.
    glBindAttribLocation(s.program, GLProgram::VERTEX_ATTRIB_POSITION, "a_position");
    glLinkProgram(s.program);
    // The shaders are still attached, so GL only marks them now and frees them along with the
    // program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint status = GL_FALSE;
    glGetProgramiv(s.program, GL_LINK_STATUS, &status);
    s.linked = status == GL_TRUE;
    s.mvpLocation = glGetUniformLocation(s.program, "u_mvp");
    s.colorLocation = glGetUniformLocation(s.program, "u_color");
    return s.linked;
}

// The window's orthographic projection times the model-view top.
Mat4 modelViewProjection() {
    Director* director = Director::getInstance();
    const Size& size = director->getWinSize();
    Mat4 projection;
    // A window without a size yet counts as 1 wide or high, which keeps the divisions below from
    // dividing by zero.
    const float width = size.width > 0 ? size.width : 1;
    const float height = size.height > 0 ? size.height : 1;
    // Maps 0..width and 0..height to -1..1, with the origin at the lower left. In a window 800
    // wide, x = 400 gives 400 * 2 / 800 - 1 = 0, the middle.
    projection.m[0] = 2 / width;
    projection.m[5] = 2 / height;
    projection.m[10] = -1;
    projection.m[12] = -1;
    projection.m[13] = -1;
    return projection * director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
}

// The GL state a draw changes, as a script or the engine left it; put back
// when the draw is done, so drawing from a handler disturbs nothing.
class SavedState {
public:
    // Must run before the draw changes anything, as it records whatever is set at that moment.
    SavedState() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &_program);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &_arrayBuffer);
        glGetIntegerv(GL_BLEND_SRC_RGB, &_blendSrc);
        glGetIntegerv(GL_BLEND_DST_RGB, &_blendDst);
        _blend = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &_attributes);
        // Keeps the loops within _enabled. onlyPosition stops at the same limit, so an attribute
        // beyond it is neither changed nor restored.
        if (_attributes > kAttributes) _attributes = kAttributes;
        for (GLint i = 0; i < _attributes; ++i)
            glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &_enabled[i]);
        // Attribute 0 is recorded in full because the draw gives it a new pointer; for the others
        // only the enabled flag changes.
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &_position.buffer);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &_position.size);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &_position.type);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &_position.normalized);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &_position.stride);
        glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &_position.pointer);
    }

    ~SavedState() {
        // glVertexAttribPointer ties the attribute to the buffer bound at the time of the call.
        // The attribute's own buffer is therefore bound first, and the general binding is put back
        // only afterwards.
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(_position.buffer));
        glVertexAttribPointer(0, _position.size, static_cast<GLenum>(_position.type),
                              static_cast<GLboolean>(_position.normalized), _position.stride,
                              _position.pointer);
        for (GLint i = 0; i < _attributes; ++i) {
            if (_enabled[i])
                glEnableVertexAttribArray(static_cast<GLuint>(i));
            else
                glDisableVertexAttribArray(static_cast<GLuint>(i));
        }
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(_arrayBuffer));
        glBlendFunc(static_cast<GLenum>(_blendSrc), static_cast<GLenum>(_blendDst));
        // The draw always turns blending on, so only the case where it was off needs undoing.
        if (!_blend) glDisable(GL_BLEND);
        glUseProgram(static_cast<GLuint>(_program));
    }

    // Only the position attribute reads, from client memory.
    static void onlyPosition() {
        GLint attributes = 0;
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
        // Another attribute left enabled would be read during the draw too, from a pointer that
        // may not cover as many vertices.
        for (GLint i = 1; i < attributes && i < kAttributes; ++i)
            glDisableVertexAttribArray(static_cast<GLuint>(i));
        glEnableVertexAttribArray(0);
        // With no buffer bound, the pointer given next is taken as an address in client memory,
        // not as an offset into a buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

private:
    static constexpr GLint kAttributes = 32;
    GLint _program = 0, _arrayBuffer = 0, _blendSrc = GL_ONE, _blendDst = GL_ZERO, _attributes = 0;
    GLboolean _blend = GL_FALSE;
    GLint _enabled[kAttributes] = {};
    // The starting values are those GL itself gives an attribute that was never set.
    struct {
        GLint buffer = 0, size = 4, type = GL_FLOAT, normalized = 0, stride = 0;
        void* pointer = nullptr;
    } _position;
};

// Draws the points as `mode` in `color`.
void draw(GLenum mode, const Vec2* points, size_t count, const Color4F& color) {
    // With nothing to draw it returns before ready, so an empty call does not build the program.
    if (!points || count == 0 || !ready()) return;
    State& s = state();
    // GL reads this array during glDrawArrays, so it must live until then. Being declared before
    // `saved`, it also outlives the restoring of the old attribute pointer.
    std::vector<GLfloat> xy(count * 2);
    for (size_t i = 0; i < count; ++i) {
        xy[2 * i] = points[i].x;
        xy[2 * i + 1] = points[i].y;
    }
    // Its destructor puts the state back at the end of the function, so every change must come
    // after this line.
    SavedState saved;
    glUseProgram(s.program);
    const Mat4 mvp = modelViewProjection();
    glUniformMatrix4fv(s.mvpLocation, 1, GL_FALSE, mvp.m);
    glUniform4f(s.colorLocation, color.r, color.g, color.b, color.a);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // GL refuses a size of zero or less, so 1 is used instead; the stored size stays as it was
    // set.
    glPointSize(s.pointSize > 0 ? s.pointSize : 1);
    SavedState::onlyPosition();
    // A stride of 0 means the pairs of floats lie directly one after another.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, xy.data());
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
}

// Draws in the shared colour; callers with a colour of their own use the overload above.
void draw(GLenum mode, const std::vector<Vec2>& points) {
    draw(mode, points.data(), points.size(), state().color);
}

// More segments than a window has pixels change nothing that can be seen;
// the count is bounded so that a script's count cannot exhaust memory.
unsigned int bounded(unsigned int segments) {
    constexpr unsigned int kMostSegments = 1u << 16;
    return segments < kMostSegments ? segments : kMostSegments;
}

// Points on the rim of a circle or, with unequal scales, an ellipse, starting at `angle` in
// radians. The first point is repeated at the end to close the ring: radius 10 in 4 segments about
// the origin gives (10,0), (0,10), (-10,0), (0,-10) and (10,0) again, up to rounding.
std::vector<Vec2> circle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                         float scaleY) {
    std::vector<Vec2> points;
    segments = bounded(segments);
    // The step below divides by the count; an empty list draws nothing.
    if (segments == 0) return points;
    const float step = 2.0f * static_cast<float>(M_PI) / static_cast<float>(segments);
    // One more than the ring needs, so that drawCircle can add the centre without reallocating.
    points.reserve(segments + 2);
    for (unsigned int i = 0; i <= segments; ++i) {
        const float a = step * static_cast<float>(i) + angle;
        points.emplace_back(radius * std::cos(a) * scaleX + center.x,
                            radius * std::sin(a) * scaleY + center.y);
    }
    return points;
}

// The point at t (0..1) of the cardinal spline segment from p1 to p2.
Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension,
                      float t) {
    const float t2 = t * t, t3 = t2 * t;
    // Scales the pull of the neighbouring points; at tension 1 it is 0 and p0 and p3 have no
    // effect.
    const float s = (1 - tension) / 2;
    // The four weights add up to 1 at any t. At t = 0 only b2 is 1, giving p1, and at t = 1 only
    // b3 is, giving p2, so neighbouring segments meet at the control points.
    const float b1 = s * ((-t3 + (2 * t2)) - t);
    const float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    const float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    const float b4 = s * (t3 - t2);
    return Vec2(p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
}

}  // namespace

void drawPoint(const Vec2& point) {
    noteCall("DrawPrimitives::drawPoint", point.x, point.y);
    draw(GL_POINTS, &point, 1, state().color);
}

void drawPoints(const Vec2* points, unsigned int numberOfPoints) {
    noteCall("DrawPrimitives::drawPoints", points, numberOfPoints);
    draw(GL_POINTS, points, numberOfPoints, state().color);
}

void drawLine(const Vec2& origin, const Vec2& destination) {
    noteCall("DrawPrimitives::drawLine", origin.x, origin.y, destination.x, destination.y);
    draw(GL_LINES, {origin, destination});
}

void drawRect(const Vec2& origin, const Vec2& destination) {
    noteCall("DrawPrimitives::drawRect", origin.x, origin.y, destination.x, destination.y);
    // Goes round the corners in order, and the loop joins the last to the first. Taking two
    // corners out of order would draw crossing lines.
    draw(GL_LINE_LOOP, {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)});
}

void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    noteCall("DrawPrimitives::drawSolidRect", origin.x, origin.y, destination.x, destination.y, color.r,
             color.g, color.b, color.a);
    const Vec2 corners[] = {origin, Vec2(destination.x, origin.y), destination,
                            Vec2(origin.x, destination.y)};
    // The same corner order as the outline gives the fan two triangles that share the diagonal
    // from `origin`.
    draw(GL_TRIANGLE_FAN, corners, 4, color);
}

void drawPoly(const Vec2* vertices, unsigned int numberOfVertices, bool closePolygon) {
    noteCall("DrawPrimitives::drawPoly", vertices, numberOfVertices, closePolygon);
    draw(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, vertices, numberOfVertices, state().color);
}

void drawSolidPoly(const Vec2* vertices, unsigned int numberOfVertices, const Color4F& color) {
    noteCall("DrawPrimitives::drawSolidPoly", vertices, numberOfVertices, color.r, color.g, color.b, color.a);
    // The triangles all start at the first vertex, so the fill matches the outline for a convex
    // polygon; a concave one may be filled beyond its edges.
    draw(GL_TRIANGLE_FAN, vertices, numberOfVertices, color);
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY) {
    noteCall("DrawPrimitives::drawCircle", center.x, center.y, radius, angle, segments, drawLineToCenter,
             scaleX, scaleY);
    std::vector<Vec2> points = circle(center, radius, angle, segments, scaleX, scaleY);
    if (points.empty()) return;
    // The ring already ends where it began, so one more point adds a single line from the rim at
    // `angle` to the centre.
    if (drawLineToCenter) points.push_back(center);
    draw(GL_LINE_STRIP, points);
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter) {
    // The longer overload reports the call, so it is not noted here as well.
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                     float scaleY) {
    noteCall("DrawPrimitives::drawSolidCircle", center.x, center.y, radius, angle, segments, scaleX, scaleY);
    // The fan starts from a point on the rim, not from the centre, which fills the shape because
    // it is convex. The colour is the shared one, unlike in drawSolidRect and drawSolidPoly, which
    // are handed theirs.
    draw(GL_TRIANGLE_FAN, circle(center, radius, angle, segments, scaleX, scaleY));
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments) {
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f);
}

void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments) {
    noteCall("DrawPrimitives::drawQuadBezier", origin.x, origin.y, control.x, control.y, destination.x,
             destination.y, segments);
    segments = bounded(segments);
    // Zero segments would make t a division of zero by zero.
    if (segments == 0) return;
    std::vector<Vec2> points;
    points.reserve(segments + 1);
    // Runs to `segments` inclusive, so t reaches exactly 0 and 1 and the curve touches both ends.
    // With 2 segments the middle point is 0.25 origin + 0.5 control + 0.25 destination.
    for (unsigned int i = 0; i <= segments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments), u = 1 - t;
        points.emplace_back(u * u * origin.x + 2 * u * t * control.x + t * t * destination.x,
                            u * u * origin.y + 2 * u * t * control.y + t * t * destination.y);
    }
    draw(GL_LINE_STRIP, points);
}

void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments) {
    noteCall("DrawPrimitives::drawCubicBezier", origin.x, origin.y, control1.x, control1.y, control2.x,
             control2.y, destination.x, destination.y, segments);
    segments = bounded(segments);
    if (segments == 0) return;
    std::vector<Vec2> points;
    points.reserve(segments + 1);
    for (unsigned int i = 0; i <= segments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments), u = 1 - t;
        // The weights of the four points add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and
        // 0.125.
        const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        points.emplace_back(a * origin.x + b * control1.x + c * control2.x + d * destination.x,
                            a * origin.y + b * control1.y + c * control2.y + d * destination.y);
    }
    draw(GL_LINE_STRIP, points);
}

namespace {

// Spreads the samples evenly over the stretches between control points, whatever their lengths, so
// a short stretch gets as many as a long one.
void drawSpline(PointArray* config, float tension, unsigned int segments) {
    segments = bounded(segments);
    if (!config || config->count() == 0 || segments == 0) return;
    const std::vector<Vec2>& control = config->getControlPoints();
    const size_t last = control.size() - 1;
    // Indexes past either end give the first or last control point, so the end segments have the
    // neighbours the formula asks for.
    auto at = [&](long i) {
        return control[static_cast<size_t>(i < 0 ? 0 : (i > long(last) ? long(last) : i))];
    };
    std::vector<Vec2> points;
    points.reserve(segments + 1);
    // The share of 0..1 that one stretch takes. A single control point has no stretch, and 1
    // stands in to avoid dividing by zero.
    const float deltaT = 1.0f / static_cast<float>(last > 0 ? last : 1);
    for (unsigned int i = 0; i <= segments; ++i) {
        const float dt = static_cast<float>(i) / static_cast<float>(segments);
        long p;
        float lt;
        // The end is set directly instead of by division: the points at p and after are all
        // clamped to the last one, so the curve finishes there.
        if (dt >= 1) {
            p = static_cast<long>(last);
            lt = 1;
        } else {
            // With 4 control points deltaT is 1/3, so dt = 0.5 gives p = 1 and lt = 0.5: halfway
            // between the second and third points.
            p = static_cast<long>(dt / deltaT);
            lt = (dt - deltaT * static_cast<float>(p)) / deltaT;
        }
        points.push_back(cardinalSplineAt(at(p - 1), at(p), at(p + 1), at(p + 2), tension, lt));
    }
    draw(GL_LINE_STRIP, points);
}

}  // namespace

void drawCardinalSpline(PointArray* config, float tension, unsigned int segments) {
    // A null array is noted with a count of -1, which sets it apart from an empty one; neither
    // draws anything.
    noteCall("DrawPrimitives::drawCardinalSpline", config ? config->count() : -1, tension, segments);
    drawSpline(config, tension, segments);
}

void drawCatmullRom(PointArray* points, unsigned int segments) {
    noteCall("DrawPrimitives::drawCatmullRom", points ? points->count() : -1, segments);
    // The same spline with its tension fixed at 0.5, which makes the neighbours' factor (1 - 0.5)
    // / 2 = 0.25.
    drawSpline(points, 0.5f, segments);
}

void setDrawColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    noteCall("DrawPrimitives::setDrawColor4B", r, g, b, a);
    // Bytes become fractions of 1: 255 gives 1 and 51 gives 0.2.
    state().color = Color4F(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void setDrawColor4F(float r, float g, float b, float a) {
    noteCall("DrawPrimitives::setDrawColor4F", r, g, b, a);
    state().color = Color4F(r, g, b, a);
}

void setPointSize(float pointSize) {
    noteCall("DrawPrimitives::setPointSize", pointSize);
    // Stored as given, so getPointSize answers even a size that the draw replaces by 1.
    state().pointSize = pointSize;
}

Color4F getDrawColor() { return state().color; }

float getPointSize() { return state().pointSize; }

void reset() {
    State& s = state();
    // The program is deleted only while the context it was built in is current; otherwise its name
    // is just dropped.
    if (s.program && s.context == GL::contextGeneration() && GLProgram::contextCurrent())
        glDeleteProgram(s.program);
    // Brings back white and a point size of 1 too, and leaves the program to be built again by the
    // next draw.
    s = State();
}

}  // namespace DrawPrimitives
}  // namespace veng
