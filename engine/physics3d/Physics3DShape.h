// Collision shapes of the 3-D physics, each over one Bullet shape. A shape
// is reference counted and shared: every body and compound that uses it
// retains it.
#pragma once

#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/math/Mat4.h"
#include "engine/math/Vec3.h"

class btCollisionShape;
class btTriangleMesh;

namespace veng {

class Physics3DShape : public Ref {
public:
    enum class ShapeType {
        UNKNOWN = 0,
        BOX,
        SPHERE,
        CYLINDER,
        CAPSULE,
        CONVEX,
        MESH,
        HEIGHT_FIELD,
        COMPOUND
    };

    // A box of the given full size along x, y and z.
    static Physics3DShape* createBox(const Vec3& extent);
    static Physics3DShape* createSphere(float radius);
    // Upright along y; `height` is the whole cylinder's.
    static Physics3DShape* createCylinder(float radius, float height);
    // Upright along y; `height` is the distance between the two end
    // spheres' centres.
    static Physics3DShape* createCapsule(float radius, float height);
    // The hull of the first `numPoints` points; null without points.
    static Physics3DShape* createConvexHull(const Vec3* points, int numPoints);
    // A fixed triangle mesh of the first `numVertices` points, three to a
    // triangle (a remainder is left out); null without a whole triangle.
    static Physics3DShape* createMesh(const Vec3* vertices, int numVertices);
    // A height grid of width x length heights, copied from `heightfieldData`
    // (floats when `useFloatDatas`, else bytes), up along y; null for a
    // grid under 2 x 2 or no data.
    static Physics3DShape* createHeightfield(int heightStickWidth, int heightStickLength,
                                             const void* heightfieldData, float heightScale, float minHeight,
                                             float maxHeight, bool useFloatDatas, bool flipQuadEdges,
                                             bool useDiamondSubdivision = false);
    // The shapes at their local transforms; null shapes are left out.
    static Physics3DShape* createCompoundShape(const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes);

    ShapeType getShapeType() const { return _shapeType; }
    btCollisionShape* getbtShape() const { return _btShape; }

    // The children of a compound, as given (retained by it).
    using CompoundChildren = std::vector<std::pair<RefPtr<Physics3DShape>, Mat4>>;
    const CompoundChildren& getCompoundChildren() const { return _children; }

    ~Physics3DShape() override;

protected:
    Physics3DShape() = default;

private:
    static Physics3DShape* adopt(btCollisionShape* shape, ShapeType type);

    ShapeType _shapeType = ShapeType::UNKNOWN;
    btCollisionShape* _btShape = nullptr;
    btTriangleMesh* _mesh = nullptr;                          // a mesh shape's triangles
    std::vector<unsigned char> _heights;                      // a height field's copy of its data
    CompoundChildren _children;
};

}  // namespace veng
