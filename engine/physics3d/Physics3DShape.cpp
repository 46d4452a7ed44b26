/*
 * Builds reference-counted wrappers over Bullet shapes that the loaded module's function table
 * creates. Each factory checks its arguments, makes sure the module is loaded and returns null if
 * either fails; then it creates the native shape and stores it in an autoreleased wrapper. The
 * wrapper owns whatever Bullet refers to by bare pointer: the triangle mesh, the copied heights or
 * the retained children. The destructor relies on that ownership to free things in dependency
 * order.
 */
#include "engine/physics3d/Physics3DShape.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/physics3d/BulletModule.h"
#include "engine/physics3d/BulletSupport.h"

namespace veng {

namespace {

// The count must not be negative, since the cast would turn it into a huge reservation; both
// callers reject that first. The array may be temporary because the module's hull and mesh entries
// copy the points.
std::vector<btVector3> bulletPoints(const Vec3* points, int count) {
    std::vector<btVector3> converted;
    converted.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) converted.push_back(bullet::toBullet(points[i]));
    return converted;
}

}  // namespace

Physics3DShape* Physics3DShape::adopt(btCollisionShape* shape, ShapeType type) {
    auto* made = new Physics3DShape();
    made->_btShape = shape;
    made->_shapeType = type;
    made->autorelease();
    return made;
}

Physics3DShape* Physics3DShape::createBox(const Vec3& extent) {
    if (!bullet::load()) return nullptr;
    // Bullet wants half sizes measured from the centre: a 2 x 4 x 6 box is passed as (1, 2, 3).
    return adopt(bullet::lib().newBoxShape(bullet::toBullet(extent) * btScalar(0.5)), ShapeType::BOX);
}

Physics3DShape* Physics3DShape::createSphere(float radius) {
    if (!bullet::load()) return nullptr;
    return adopt(bullet::lib().newSphereShape(radius), ShapeType::SPHERE);
}

Physics3DShape* Physics3DShape::createCylinder(float radius, float height) {
    if (!bullet::load()) return nullptr;
    // A radius is already a half size, so height alone is halved: radius 1 and height 4 give (1,
    // 2, 1).
    return adopt(bullet::lib().newCylinderShape(btVector3(radius, height * 0.5f, radius)),
                 ShapeType::CYLINDER);
}

Physics3DShape* Physics3DShape::createCapsule(float radius, float height) {
    if (!bullet::load()) return nullptr;
    return adopt(bullet::lib().newCapsuleShape(radius, height), ShapeType::CAPSULE);
}

Physics3DShape* Physics3DShape::createConvexHull(const Vec3* points, int numPoints) {
    if (!points || numPoints <= 0 || !bullet::load()) return nullptr;
    const std::vector<btVector3> hull = bulletPoints(points, numPoints);
    return adopt(bullet::lib().newConvexHullShape(hull.data(), numPoints), ShapeType::CONVEX);
}

Physics3DShape* Physics3DShape::createMesh(const Vec3* vertices, int numVertices) {
    if (!vertices || numVertices < 3 || !bullet::load()) return nullptr;
    const std::vector<btVector3> triangles = bulletPoints(vertices, numVertices);
    // The mesh shape keeps a pointer to this triangle store, so the wrapper records it and deletes
    // it after the shape.
    btTriangleMesh* mesh = bullet::lib().newTriangleMesh(triangles.data(), numVertices);
    Physics3DShape* shape = adopt(bullet::lib().newMeshShape(mesh), ShapeType::MESH);
    shape->_mesh = mesh;
    return shape;
}

Physics3DShape* Physics3DShape::createHeightfield(int heightStickWidth, int heightStickLength,
                                                  const void* heightfieldData, float heightScale,
                                                  float minHeight, float maxHeight, bool useFloatDatas,
                                                  bool flipQuadEdges, bool useDiamondSubdivision) {
    if (!heightfieldData || heightStickWidth < 2 || heightStickLength < 2 || !bullet::load()) return nullptr;
    const std::size_t cells =
        static_cast<std::size_t>(heightStickWidth) * static_cast<std::size_t>(heightStickLength);
    // Widening before multiplying keeps the product out of int range limits. A 3 x 4 grid takes 48
    // bytes as four-byte floats, or 12 as bytes.
    const std::size_t bytes = cells * (useFloatDatas ? sizeof(float) : 1);
    // Bullet reads the heights where they lie for the shape's whole life.
    auto* shape = new Physics3DShape();
    // The buffer gets its final size before Bullet receives its address; resizing it later could
    // move the heights.
    shape->_heights.resize(bytes);
    std::memcpy(shape->_heights.data(), heightfieldData, bytes);
    shape->_btShape = bullet::lib().newHeightfieldShape(
        heightStickWidth, heightStickLength, shape->_heights.data(), heightScale, minHeight, maxHeight,
        useFloatDatas ? PHY_FLOAT : PHY_UCHAR, flipQuadEdges, useDiamondSubdivision);
    shape->_shapeType = ShapeType::HEIGHT_FIELD;
    shape->autorelease();
    return shape;
}

Physics3DShape* Physics3DShape::createCompoundShape(
    const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes) {
    if (!bullet::load()) return nullptr;
    btCompoundShape* compound = bullet::lib().newCompoundShape();
    Physics3DShape* made = adopt(compound, ShapeType::COMPOUND);
    for (const auto& child : shapes) {
        if (!child.first || !child.first->_btShape) continue;
        // Bullet's compound stores a bare child pointer, so this reference keeps the child's
        // native shape alive.
        made->_children.emplace_back(RefPtr<Physics3DShape>(child.first), child.second);
        bullet::lib().addChildShape(compound, bullet::toBullet(child.second), child.first->_btShape);
    }
    return made;
}

// The height buffer and child references are members, so they go after this body has run and the
// native shape is gone.
Physics3DShape::~Physics3DShape() {
    // Every shape was made once the module had loaded.
    bullet::lib().deleteShape(_btShape);  // before the children and triangles it points at
    if (_mesh) bullet::lib().deleteTriangleMesh(_mesh);
}

}  // namespace veng
