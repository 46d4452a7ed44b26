#include "engine/physics3d/Physics3DShape.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <cstdint>
#include <cstring>

#include "engine/physics3d/BulletSupport.h"

namespace veng {

Physics3DShape* Physics3DShape::adopt(btCollisionShape* shape, ShapeType type) {
    auto* made = new Physics3DShape();
    made->_btShape = shape;
    made->_shapeType = type;
    made->autorelease();
    return made;
}

Physics3DShape* Physics3DShape::createBox(const Vec3& extent) {
    return adopt(new btBoxShape(bullet::toBullet(extent) * btScalar(0.5)), ShapeType::BOX);
}

Physics3DShape* Physics3DShape::createSphere(float radius) {
    return adopt(new btSphereShape(radius), ShapeType::SPHERE);
}

Physics3DShape* Physics3DShape::createCylinder(float radius, float height) {
    return adopt(new btCylinderShape(btVector3(radius, height * 0.5f, radius)), ShapeType::CYLINDER);
}

Physics3DShape* Physics3DShape::createCapsule(float radius, float height) {
    return adopt(new btCapsuleShape(radius, height), ShapeType::CAPSULE);
}

Physics3DShape* Physics3DShape::createConvexHull(const Vec3* points, int numPoints) {
    if (!points || numPoints <= 0) return nullptr;
    auto* hull = new btConvexHullShape();
    for (int i = 0; i < numPoints; ++i) hull->addPoint(bullet::toBullet(points[i]), false);
    hull->recalcLocalAabb();
    return adopt(hull, ShapeType::CONVEX);
}

Physics3DShape* Physics3DShape::createMesh(const Vec3* vertices, int numVertices) {
    if (!vertices || numVertices < 3) return nullptr;
    auto* mesh = new btTriangleMesh();
    for (int i = 0; i + 2 < numVertices; i += 3)
        mesh->addTriangle(bullet::toBullet(vertices[i]), bullet::toBullet(vertices[i + 1]),
                          bullet::toBullet(vertices[i + 2]));
    Physics3DShape* shape = adopt(new btBvhTriangleMeshShape(mesh, true), ShapeType::MESH);
    shape->_mesh = mesh;
    return shape;
}

Physics3DShape* Physics3DShape::createHeightfield(int heightStickWidth, int heightStickLength,
                                                  const void* heightfieldData, float heightScale,
                                                  float minHeight, float maxHeight, bool useFloatDatas,
                                                  bool flipQuadEdges, bool useDiamondSubdivision) {
    if (!heightfieldData || heightStickWidth < 2 || heightStickLength < 2) return nullptr;
    const std::size_t cells =
        static_cast<std::size_t>(heightStickWidth) * static_cast<std::size_t>(heightStickLength);
    const std::size_t bytes = cells * (useFloatDatas ? sizeof(float) : 1);
    // Bullet reads the heights where they lie for the shape's whole life.
    auto* shape = new Physics3DShape();
    shape->_heights.resize(bytes);
    std::memcpy(shape->_heights.data(), heightfieldData, bytes);
    auto* field = new btHeightfieldTerrainShape(heightStickWidth, heightStickLength, shape->_heights.data(),
                                                heightScale, minHeight, maxHeight, 1,
                                                useFloatDatas ? PHY_FLOAT : PHY_UCHAR, flipQuadEdges);
    field->setUseDiamondSubdivision(useDiamondSubdivision);
    shape->_btShape = field;
    shape->_shapeType = ShapeType::HEIGHT_FIELD;
    shape->autorelease();
    return shape;
}

Physics3DShape* Physics3DShape::createCompoundShape(
    const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes) {
    auto* compound = new btCompoundShape();
    Physics3DShape* made = adopt(compound, ShapeType::COMPOUND);
    for (const auto& child : shapes) {
        if (!child.first || !child.first->_btShape) continue;
        child.first->retain();
        made->_children.push_back(child);
        compound->addChildShape(bullet::toBullet(child.second), child.first->_btShape);
    }
    return made;
}

Physics3DShape::~Physics3DShape() {
    delete _btShape;  // before the children and triangles it points at
    delete _mesh;
    for (auto& child : _children) child.first->release();
}

}  // namespace veng
