// The collision shapes of the 2-D physics: a circle, polygons, a box and
// edge outlines, each backed by Chipmunk shapes. A shape belongs to at most
// one body, which holds it; its mass and moment add to that body's. Areas,
// moments and centres are Chipmunk's.
#pragma once

#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/PhysicsRecords.h"

struct cpShape;

namespace veng {

class PhysicsBody;

// The engine's "no limit": a mass or moment of an immovable body.
extern const float PHYSICS_INFINITY;

// What the factories use for a material left out.
constexpr PhysicsMaterial DEFAULT_BODY_MATERIAL{0.1f, 0.5f, 0.5f};
constexpr PhysicsMaterial DEFAULT_SHAPE_MATERIAL{0.0f, 0.0f, 0.0f};

class PhysicsShape : public Ref {
public:
    enum class Type { UNKNOWN, CIRCLE, BOX, POLYGON, EDGESEGMENT, EDGEBOX, EDGEPOLYGON, EDGECHAIN };

    ~PhysicsShape() override;

    PhysicsBody* getBody() const { return _body; }
    Type getType() const { return _type; }
    float getArea() const { return _area; }
    float getMoment() const { return _moment; }
    void setMoment(float moment);
    float getMass() const { return _mass; }
    void setMass(float mass);
    float getDensity() const { return _material.density; }
    void setDensity(float density);
    float getRestitution() const { return _material.restitution; }
    void setRestitution(float restitution);
    float getFriction() const { return _material.friction; }
    void setFriction(float friction);
    const PhysicsMaterial& getMaterial() const { return _material; }
    void setMaterial(const PhysicsMaterial& material);
    bool isSensor() const { return _sensor; }
    void setSensor(bool sensor);
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    // Collision filtering, kept as the signed 32-bit masks scripts see.
    int getCategoryBitmask() const { return _categoryBitmask; }
    void setCategoryBitmask(int bitmask);
    int getContactTestBitmask() const { return _contactTestBitmask; }
    void setContactTestBitmask(int bitmask) { _contactTestBitmask = bitmask; }
    int getCollisionBitmask() const { return _collisionBitmask; }
    void setCollisionBitmask(int bitmask);
    int getGroup() const { return _group; }
    void setGroup(int group);

    virtual float calculateDefaultMoment() { return 0; }
    virtual Vec2 getOffset() { return Vec2::ZERO; }
    virtual Vec2 getCenter() { return getOffset(); }
    // Whether the point, in world coordinates, lies inside the shape.
    bool containsPoint(const Vec2& point) const;

    // Moves the points so that their centroid lands on `center`, in place.
    static void recenterPoints(Vec2* points, int count, const Vec2& center = Vec2::ZERO);
    // The centroid of a polygon's points; zero for none.
    static Vec2 getPolyonCenter(const Vec2* points, int count);

    // The engine's side: the Chipmunk shapes and the body holding this shape.
    const std::vector<cpShape*>& chipmunkShapes() const { return _cpShapes; }
    void attachToBody(PhysicsBody* body);

protected:
    PhysicsShape(Type type, const PhysicsMaterial& material);
    // Takes a Chipmunk shape made on the loose-shape body.
    void adopt(cpShape* shape);
    // Area, mass from density and moment, once the Chipmunk shapes exist.
    void settleMass(float area);
    void applyFilter();
    // Edges: one Chipmunk segment between neighbouring points, and from the
    // last back to the first when closed; their mass and moment are infinite.
    void initEdges(const Vec2* points, int count, float border, bool closed);
    // The points of the segments: their starts, and the last end when open.
    std::vector<Vec2> edgePoints(bool closed) const;

    std::vector<cpShape*> _cpShapes;

private:
    Type _type;
    PhysicsBody* _body = nullptr;  // the body holds the shape, not the other way round
    PhysicsMaterial _material;
    float _area = 0;
    float _mass = 0;
    float _moment = 0;
    bool _sensor = false;
    int _tag = 0;
    int _categoryBitmask = -1;
    int _contactTestBitmask = 0;
    int _collisionBitmask = -1;
    int _group = 0;
};

class PhysicsShapeCircle : public PhysicsShape {
public:
    static PhysicsShapeCircle* create(float radius, const PhysicsMaterial& material = DEFAULT_SHAPE_MATERIAL,
                                      const Vec2& offset = Vec2::ZERO);
    static float calculateArea(float radius);
    static float calculateMoment(float mass, float radius, const Vec2& offset = Vec2::ZERO);

    float getRadius() const;
    float calculateDefaultMoment() override;
    Vec2 getOffset() override;

private:
    PhysicsShapeCircle(const PhysicsMaterial& material) : PhysicsShape(Type::CIRCLE, material) {}
};

class PhysicsShapePolygon : public PhysicsShape {
public:
    static PhysicsShapePolygon* create(const Vec2* points, int count,
                                       const PhysicsMaterial& material = DEFAULT_SHAPE_MATERIAL,
                                       const Vec2& offset = Vec2::ZERO);
    static float calculateArea(const Vec2* points, int count);
    static float calculateMoment(float mass, const Vec2* points, int count, const Vec2& offset = Vec2::ZERO);

    // Chipmunk keeps the convex hull of the points given.
    int getPointsCount() const;
    Vec2 getPoint(int i) const;  // zero outside the points
    void getPoints(Vec2* outPoints) const;
    float calculateDefaultMoment() override;
    Vec2 getCenter() override;

protected:
    PhysicsShapePolygon(Type type, const PhysicsMaterial& material) : PhysicsShape(type, material) {}
    void initPolygon(const Vec2* points, int count, const Vec2& offset);
};

class PhysicsShapeBox : public PhysicsShapePolygon {
public:
    static PhysicsShapeBox* create(const Size& size, const PhysicsMaterial& material = DEFAULT_SHAPE_MATERIAL,
                                   const Vec2& offset = Vec2::ZERO);
    Size getSize() const;
    Vec2 getOffset() override { return getCenter(); }

private:
    PhysicsShapeBox(const PhysicsMaterial& material) : PhysicsShapePolygon(Type::BOX, material) {}
};

// Edges have no area: their mass and moment are infinite.
class PhysicsShapeEdgeSegment : public PhysicsShape {
public:
    static PhysicsShapeEdgeSegment* create(const Vec2& a, const Vec2& b,
                                           const PhysicsMaterial& material = DEFAULT_SHAPE_MATERIAL,
                                           float border = 1);
    Vec2 getPointA() const;
    Vec2 getPointB() const;
    Vec2 getCenter() override;

private:
    PhysicsShapeEdgeSegment(const PhysicsMaterial& material) : PhysicsShape(Type::EDGESEGMENT, material) {}
};

// A closed outline: one segment per point, the last back to the first.
class PhysicsShapeEdgePolygon : public PhysicsShape {
public:
    static PhysicsShapeEdgePolygon* create(const Vec2* points, int count,
                                           const PhysicsMaterial& material = DEFAULT_SHAPE_MATERIAL,
                                           float border = 1);
    int getPointsCount() const;
    void getPoints(Vec2* outPoints) const;
    Vec2 getCenter() override;

protected:
    PhysicsShapeEdgePolygon(Type type, const PhysicsMaterial& material) : PhysicsShape(type, material) {}
};

class PhysicsShapeEdgeBox : public PhysicsShapeEdgePolygon {
public:
    static PhysicsShapeEdgeBox* create(const Size& size,
                                       const PhysicsMaterial& material = DEFAULT_SHAPE_MATERIAL,
                                       float border = 0, const Vec2& offset = Vec2::ZERO);
    Vec2 getOffset() override { return getCenter(); }

private:
    PhysicsShapeEdgeBox(const PhysicsMaterial& material) : PhysicsShapeEdgePolygon(Type::EDGEBOX, material) {}
};

// An open outline: one segment between each two neighbouring points.
class PhysicsShapeEdgeChain : public PhysicsShape {
public:
    static PhysicsShapeEdgeChain* create(const Vec2* points, int count,
                                         const PhysicsMaterial& material = DEFAULT_SHAPE_MATERIAL,
                                         float border = 1);
    int getPointsCount() const;
    void getPoints(Vec2* outPoints) const;
    Vec2 getCenter() override;

private:
    PhysicsShapeEdgeChain(const PhysicsMaterial& material) : PhysicsShape(Type::EDGECHAIN, material) {}
};

}  // namespace veng
