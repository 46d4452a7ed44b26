/*
 * Builds the engine's collision shapes on Chipmunk ones and keeps both sides in step. A factory
 * makes the engine object, has its Chipmunk shapes adopted on a shared body for loose shapes, and
 * only then works out area, mass and moment, because the moment is read back from the adopted
 * geometry. Setters update the stored value and push it to the adopted Chipmunk shapes or, for
 * mass and moment, to the owning body as a difference. Points, radius and offset are not stored
 * here but read from Chipmunk when asked for.
 */
#include "engine/physics/PhysicsShape.h"

#include <cmath>

#include "engine/physics/ChipmunkSupport.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"

namespace veng {

const float PHYSICS_INFINITY = INFINITY;

using chipmunk::vec2;
using chipmunk::vect;

namespace {

// Hands the factory's own reference to the autorelease pool, so a caller that wants to keep the
// shape must retain it or give it to something that does.
template <class T>
T* autoreleasedShape(T* shape) {
    shape->autorelease();
    return shape;
}

}  // namespace

// A coefficient a new shape's material cannot have reads as zero.
PhysicsShape::PhysicsShape(Type type, const PhysicsMaterial& material)
    : _type(type),
      _material{material.density, chipmunk::atLeastZero(material.restitution).value_or(0.0f),
                chipmunk::atLeastZero(material.friction).value_or(0.0f)} {}

// Each Chipmunk shape leaves its space before it is freed; otherwise the space would go on using
// freed memory.
PhysicsShape::~PhysicsShape() {
    for (cpShape* shape : _cpShapes) {
        if (cpSpace* space = chipmunk::lib().cpShapeGetSpace(shape))
            chipmunk::lib().cpSpaceRemoveShape(space, shape);
        chipmunk::lib().cpShapeFree(shape);
    }
}

// The user data is the way back from Chipmunk: the world's contact handlers and queries read it to
// find the engine shape. Shapes are appended in the order they are made, and edgePoints relies on
// that order to return the points as they were given.
void PhysicsShape::adopt(cpShape* shape) {
    chipmunk::lib().cpShapeSetUserData(shape, this);
    chipmunk::lib().cpShapeSetElasticity(shape, _material.restitution);
    chipmunk::lib().cpShapeSetFriction(shape, _material.friction);
    chipmunk::lib().cpShapeSetSensor(shape, _sensor);
    _cpShapes.push_back(shape);
    applyFilter();
}

void PhysicsShape::settleMass(float area) {
    _area = area;
    _mass = _material.density == PHYSICS_INFINITY ? PHYSICS_INFINITY : _material.density * _area;
    _moment = calculateDefaultMoment();
}

// Chipmunk rejects pairs that share a non-zero group. Two shapes of group -3 both get 4294967293
// and never meet, while groups 0 and 3 both become CP_NO_GROUP and have no effect here.
void PhysicsShape::applyFilter() {
    // A negative group keeps its shapes apart, unheard. The masks are the
    // world's to read (PhysicsWorld::contactBegan, contactPreSolved): a pair
    // kept from colliding may still be one its listeners hear of, so
    // Chipmunk lets every other pair through. Setting the filter again wakes
    // the body; as the masks never reach the filter, a pair already touching
    // meets a change of them only in its pre-solve, if it has one.
    const cpShapeFilter filter{_group < 0 ? static_cast<cpGroup>(static_cast<unsigned>(_group)) : CP_NO_GROUP,
                               CP_ALL_CATEGORIES, CP_ALL_CATEGORIES};
    for (cpShape* shape : _cpShapes) chipmunk::lib().cpShapeSetFilter(shape, filter);
}

// Only moves the Chipmunk shapes to the new body, or back to the loose-shape body for null; mass
// and moment are not passed on here. Chipmunk refuses to change the body of a shape that is in a
// space, so the shapes must be taken out first.
void PhysicsShape::attachToBody(PhysicsBody* body) {
    _body = body;
    cpBody* cp = body ? body->getCPBody() : chipmunk::looseShapesBody();
    for (cpShape* shape : _cpShapes) chipmunk::lib().cpShapeSetBody(shape, cp);
}

// The body sums its shapes' masses, so it is told only the change: going from 2 to 5 adds 3. The
// body must be told before _mass is overwritten, or the difference would be lost. Density and
// moment keep their values.
void PhysicsShape::setMass(float mass) {
    if (mass < 0) return;
    if (_body) _body->addMass(mass - _mass);
    _mass = mass;
}

// Works as setMass does, by passing the body the difference; a negative moment is ignored.
void PhysicsShape::setMoment(float moment) {
    if (moment < 0) return;
    if (_body) _body->addMoment(moment - _moment);
    _moment = moment;
}

// Goes through setMass so that an owning body learns of the change. The moment is left as it was.
void PhysicsShape::setDensity(float density) {
    if (density < 0) return;
    _material.density = density;
    setMass(density == PHYSICS_INFINITY ? PHYSICS_INFINITY : density * _area);
}

// A value that atLeastZero turns down leaves the old one in place on both sides, whereas the
// constructor falls back to zero.
void PhysicsShape::setRestitution(float restitution) {
    const std::optional<float> accepted = chipmunk::atLeastZero(restitution);
    if (!accepted) return;
    _material.restitution = *accepted;
    for (cpShape* shape : _cpShapes) chipmunk::lib().cpShapeSetElasticity(shape, *accepted);
}

void PhysicsShape::setFriction(float friction) {
    const std::optional<float> accepted = chipmunk::atLeastZero(friction);
    if (!accepted) return;
    _material.friction = *accepted;
    for (cpShape* shape : _cpShapes) chipmunk::lib().cpShapeSetFriction(shape, *accepted);
}

// Each part is accepted or refused by itself: with a density of -1 and a friction of 0.4, the
// density stays and the friction changes.
void PhysicsShape::setMaterial(const PhysicsMaterial& material) {
    setDensity(material.density);
    setRestitution(material.restitution);
    setFriction(material.friction);
}

void PhysicsShape::setSensor(bool sensor) {
    _sensor = sensor;
    for (cpShape* shape : _cpShapes) chipmunk::lib().cpShapeSetSensor(shape, sensor);
}

void PhysicsShape::setCategoryBitmask(int bitmask) {
    // The mask is not part of the filter; applyFilter is called because it wakes the body, so that
    // a resting pair is looked at again under the new mask.
    _categoryBitmask = bitmask;
    applyFilter();
}

void PhysicsShape::setCollisionBitmask(int bitmask) {
    _collisionBitmask = bitmask;
    applyFilter();
}

void PhysicsShape::setGroup(int group) {
    _group = group;
    applyFilter();
}

bool PhysicsShape::containsPoint(const Vec2& point) const {
    for (cpShape* shape : _cpShapes) {
        // Where its body stands now: a shape outside a space keeps no
        // up-to-date outline of its own.
        chipmunk::lib().cpShapeCacheBB(shape);
        cpPointQueryInfo info;
        // The query returns a signed distance, negative inside, so a point exactly on the outline
        // counts as contained. An edge shape contains only what lies within its border of a
        // segment: the middle of a closed outline is outside unless the border reaches it.
        if (chipmunk::lib().cpShapePointQuery(shape, vect(point), &info) <= 0) return true;
    }
    return false;
}

// Shifts every point by center minus centroid. For the square (0,0), (0,2), (2,2), (2,0) and a
// center of (5,5), the centroid is (1,1) and the first point becomes (4,4). The points stay
// untouched if Chipmunk cannot be loaded.
void PhysicsShape::recenterPoints(Vec2* points, int count, const Vec2& center) {
    if (!points || count <= 0 || !chipmunk::loadChipmunk()) return;
    std::vector<cpVect> cp = chipmunk::vects(points, count);
    const cpVect centroid = chipmunk::lib().cpCentroidForPoly(count, cp.data());
    for (int i = 0; i < count; ++i)
        points[i] = vec2(cpvadd(cpvsub(cp[static_cast<size_t>(i)], centroid), vect(center)));
}

// The centroid is weighted by area, not the mean of the points: adding (1,0) to the square above
// leaves it at (1,1), though the mean would move to (1,0.8).
Vec2 PhysicsShape::getPolyonCenter(const Vec2* points, int count) {
    if (!points || count <= 0 || !chipmunk::loadChipmunk()) return Vec2::ZERO;
    std::vector<cpVect> cp = chipmunk::vects(points, count);
    return vec2(chipmunk::lib().cpCentroidForPoly(count, cp.data()));
}

void PhysicsShape::initEdges(const Vec2* points, int count, float border, bool closed) {
    if (points && count >= 2) {
        // Four points give four segments when closed and three when open. The modulo below wraps
        // only for the closing segment, from point 3 back to point 0. The border is the segment's
        // radius, so it extends that far to either side.
        const int segments = closed ? count : count - 1;
        for (int i = 0; i < segments; ++i) {
            adopt(chipmunk::lib().cpSegmentShapeNew(chipmunk::looseShapesBody(), vect(points[i]),
                                                    vect(points[(i + 1) % count]), border));
        }
    }
    // Set directly rather than through settleMass, which would turn a finite density and a zero
    // area into a mass of zero. This holds even when too few points left the shape without
    // segments.
    _area = 0;
    _mass = PHYSICS_INFINITY;
    _moment = PHYSICS_INFINITY;
}

std::vector<Vec2> PhysicsShape::edgePoints(bool closed) const {
    std::vector<Vec2> points;
    for (cpShape* shape : _cpShapes) points.push_back(vec2(chipmunk::lib().cpSegmentShapeGetA(shape)));
    if (!closed && !_cpShapes.empty())
        points.push_back(vec2(chipmunk::lib().cpSegmentShapeGetB(_cpShapes.back())));
    return points;
}

// Circle

PhysicsShapeCircle* PhysicsShapeCircle::create(float radius, const PhysicsMaterial& material,
                                               const Vec2& offset) {
    if (!chipmunk::loadChipmunk()) return nullptr;
    auto* shape = new PhysicsShapeCircle(material);
    // The circle must be adopted first: settleMass ends in calculateDefaultMoment, which reads
    // radius and offset from _cpShapes[0].
    shape->adopt(chipmunk::lib().cpCircleShapeNew(chipmunk::looseShapesBody(), radius, vect(offset)));
    shape->settleMass(calculateArea(radius));
    return autoreleasedShape(shape);
}

float PhysicsShapeCircle::calculateArea(float radius) {
    if (!chipmunk::loadChipmunk()) return 0;
    return static_cast<float>(chipmunk::lib().cpAreaForCircle(0, radius));
}

// The moment is taken about the body's origin, so the offset adds to it: mass 2, radius 3 and
// offset (4,0) give 2 * (9 / 2 + 16) = 41.
float PhysicsShapeCircle::calculateMoment(float mass, float radius, const Vec2& offset) {
    if (mass == PHYSICS_INFINITY) return PHYSICS_INFINITY;
    if (!chipmunk::loadChipmunk()) return 0;
    return static_cast<float>(chipmunk::lib().cpMomentForCircle(mass, 0, radius, vect(offset)));
}

float PhysicsShapeCircle::getRadius() const {
    return static_cast<float>(chipmunk::lib().cpCircleShapeGetRadius(_cpShapes[0]));
}

Vec2 PhysicsShapeCircle::getOffset() { return vec2(chipmunk::lib().cpCircleShapeGetOffset(_cpShapes[0])); }

float PhysicsShapeCircle::calculateDefaultMoment() {
    return calculateMoment(getMass(), getRadius(), getOffset());
}

// Polygon

void PhysicsShapePolygon::initPolygon(const Vec2* points, int count, const Vec2& offset) {
    std::vector<cpVect> cp = chipmunk::vects(points, count);
    if (cp.empty()) cp.push_back(cpvzero);  // Chipmunk needs one point at least
    adopt(chipmunk::lib().cpPolyShapeNew(chipmunk::looseShapesBody(), static_cast<int>(cp.size()), cp.data(),
                                         cpTransformTranslate(vect(offset)), 0));
    // The area is that of the hull Chipmunk kept, not of the points given. For (0,0), (4,0),
    // (4,4), (2,1), (0,4) the dent is filled, and the area is 16 instead of 10.
    std::vector<cpVect> hull(static_cast<size_t>(getPointsCount()));
    for (size_t i = 0; i < hull.size(); ++i)
        hull[i] = chipmunk::lib().cpPolyShapeGetVert(_cpShapes[0], static_cast<int>(i));
    settleMass(
        static_cast<float>(chipmunk::lib().cpAreaForPoly(static_cast<int>(hull.size()), hull.data(), 0)));
}

PhysicsShapePolygon* PhysicsShapePolygon::create(const Vec2* points, int count,
                                                 const PhysicsMaterial& material, const Vec2& offset) {
    if (!chipmunk::loadChipmunk()) return nullptr;
    auto* shape = new PhysicsShapePolygon(Type::POLYGON, material);
    shape->initPolygon(points, count, offset);
    return autoreleasedShape(shape);
}

// Measures the outline as given, without taking its hull. The result is signed: listing the same
// points the other way round flips it.
float PhysicsShapePolygon::calculateArea(const Vec2* points, int count) {
    if (!points || count <= 0 || !chipmunk::loadChipmunk()) return 0;
    std::vector<cpVect> cp = chipmunk::vects(points, count);
    return static_cast<float>(chipmunk::lib().cpAreaForPoly(count, cp.data(), 0));
}

float PhysicsShapePolygon::calculateMoment(float mass, const Vec2* points, int count, const Vec2& offset) {
    if (mass == PHYSICS_INFINITY) return PHYSICS_INFINITY;
    if (!points || count <= 0 || !chipmunk::loadChipmunk()) return 0;
    std::vector<cpVect> cp = chipmunk::vects(points, count);
    return static_cast<float>(chipmunk::lib().cpMomentForPoly(mass, count, cp.data(), vect(offset), 0));
}

int PhysicsShapePolygon::getPointsCount() const { return chipmunk::lib().cpPolyShapeGetCount(_cpShapes[0]); }

Vec2 PhysicsShapePolygon::getPoint(int i) const {
    if (i < 0 || i >= getPointsCount()) return Vec2::ZERO;
    return vec2(chipmunk::lib().cpPolyShapeGetVert(_cpShapes[0], i));
}

// The caller provides room for getPointsCount() points, which may be fewer than were passed to
// create, since the hull drops some.
void PhysicsShapePolygon::getPoints(Vec2* outPoints) const {
    if (!outPoints) return;
    const int count = getPointsCount();
    for (int i = 0; i < count; ++i) outPoints[i] = vec2(chipmunk::lib().cpPolyShapeGetVert(_cpShapes[0], i));
}

float PhysicsShapePolygon::calculateDefaultMoment() {
    const int count = getPointsCount();
    std::vector<Vec2> points(static_cast<size_t>(count));
    getPoints(points.data());
    // No offset is passed: the vertices already contain it from initPolygon, and it would count
    // twice.
    return calculateMoment(getMass(), points.data(), count);
}

Vec2 PhysicsShapePolygon::getCenter() {
    const int count = getPointsCount();
    std::vector<Vec2> points(static_cast<size_t>(count));
    getPoints(points.data());
    return getPolyonCenter(points.data(), count);
}

// Box

PhysicsShapeBox* PhysicsShapeBox::create(const Size& size, const PhysicsMaterial& material,
                                         const Vec2& offset) {
    if (!chipmunk::loadChipmunk()) return nullptr;
    auto* shape = new PhysicsShapeBox(material);
    const float w = size.width / 2, h = size.height / 2;
    // The offset goes into the corners, so initPolygon gets zero. A 4 by 2 box at offset (1,0)
    // spans (-1,-1) to (3,1).
    const Vec2 corners[4] = {offset + Vec2(-w, -h), offset + Vec2(-w, h), offset + Vec2(w, h),
                             offset + Vec2(w, -h)};
    shape->initPolygon(corners, 4, Vec2::ZERO);
    return autoreleasedShape(shape);
}

Size PhysicsShapeBox::getSize() const {
    Vec2 points[4];
    getPoints(points);
    // The extremes are searched for because the hull need not start at the corner that create
    // listed first.
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const Vec2& p : points) {
        minX = std::fmin(minX, p.x);
        maxX = std::fmax(maxX, p.x);
        minY = std::fmin(minY, p.y);
        maxY = std::fmax(maxY, p.y);
    }
    return Size(maxX - minX, maxY - minY);
}

// Edges

PhysicsShapeEdgeSegment* PhysicsShapeEdgeSegment::create(const Vec2& a, const Vec2& b,
                                                         const PhysicsMaterial& material, float border) {
    if (!chipmunk::loadChipmunk()) return nullptr;
    auto* shape = new PhysicsShapeEdgeSegment(material);
    const Vec2 points[2] = {a, b};
    shape->initEdges(points, 2, border, false);
    return autoreleasedShape(shape);
}

Vec2 PhysicsShapeEdgeSegment::getPointA() const {
    return vec2(chipmunk::lib().cpSegmentShapeGetA(_cpShapes[0]));
}
Vec2 PhysicsShapeEdgeSegment::getPointB() const {
    return vec2(chipmunk::lib().cpSegmentShapeGetB(_cpShapes[0]));
}
Vec2 PhysicsShapeEdgeSegment::getCenter() { return getPointA().getMidpoint(getPointB()); }

PhysicsShapeEdgePolygon* PhysicsShapeEdgePolygon::create(const Vec2* points, int count,
                                                         const PhysicsMaterial& material, float border) {
    if (!chipmunk::loadChipmunk()) return nullptr;
    auto* shape = new PhysicsShapeEdgePolygon(Type::EDGEPOLYGON, material);
    shape->initEdges(points, count, border, true);
    return autoreleasedShape(shape);
}

// A closed outline has as many segments as points, so the segments are counted; a single point
// makes none and reads as 0.
int PhysicsShapeEdgePolygon::getPointsCount() const { return static_cast<int>(_cpShapes.size()); }

void PhysicsShapeEdgePolygon::getPoints(Vec2* outPoints) const {
    if (!outPoints) return;
    int i = 0;
    for (const Vec2& p : edgePoints(true)) outPoints[i++] = p;
}

// Gives the centroid of the enclosed area, or zero when there are no segments.
Vec2 PhysicsShapeEdgePolygon::getCenter() {
    std::vector<Vec2> points = edgePoints(true);
    return getPolyonCenter(points.data(), static_cast<int>(points.size()));
}

PhysicsShapeEdgeBox* PhysicsShapeEdgeBox::create(const Size& size, const PhysicsMaterial& material,
                                                 float border, const Vec2& offset) {
    if (!chipmunk::loadChipmunk()) return nullptr;
    auto* shape = new PhysicsShapeEdgeBox(material);
    const float w = size.width / 2, h = size.height / 2;
    const Vec2 corners[4] = {offset + Vec2(-w, -h), offset + Vec2(-w, h), offset + Vec2(w, h),
                             offset + Vec2(w, -h)};
    shape->initEdges(corners, 4, border, true);
    return autoreleasedShape(shape);
}

PhysicsShapeEdgeChain* PhysicsShapeEdgeChain::create(const Vec2* points, int count,
                                                     const PhysicsMaterial& material, float border) {
    if (!chipmunk::loadChipmunk()) return nullptr;
    auto* shape = new PhysicsShapeEdgeChain(material);
    shape->initEdges(points, count, border, false);
    return autoreleasedShape(shape);
}

// An open chain has one point more than it has segments; without the check, an empty chain would
// report one point.
int PhysicsShapeEdgeChain::getPointsCount() const {
    return _cpShapes.empty() ? 0 : static_cast<int>(_cpShapes.size()) + 1;
}

void PhysicsShapeEdgeChain::getPoints(Vec2* outPoints) const {
    if (!outPoints) return;
    int i = 0;
    for (const Vec2& p : edgePoints(false)) outPoints[i++] = p;
}

// The centroid is that of the area closed by a line from the last point to the first: (0,0),
// (3,0), (0,3) give (1,1).
Vec2 PhysicsShapeEdgeChain::getCenter() {
    std::vector<Vec2> points = edgePoints(false);
    return getPolyonCenter(points.data(), static_cast<int>(points.size()));
}

}  // namespace veng
