// The module that links Bullet: each operation of the engine's table
// (engine/physics3d/BulletModule.h) calls Bullet's compiled code. It holds no
// state but the shapeless shape every body without a shape shares.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics3d/BulletModule.h"

namespace {

using veng::bullet::Functions;
using veng::bullet::kFunctionsVersion;

// The constraint as the kind an entry names: the engine calls each entry only
// on a constraint of its kind.
template <class C>
C* as(btTypedConstraint* constraint) {
    // static_cast checks nothing at run time, so the result is valid only if the constraint was
    // created as a C.
    return static_cast<C*>(constraint);
}

// The lambdas capture nothing, so entries work from their arguments alone, save for the shared
// shape in emptyShape. Shapes made with new belong to the caller and come back through
// deleteShape, which keeps allocation and release inside this module.
void fillShapes(Functions& f) {
    f.newBoxShape = [](const btVector3& halfExtents) -> btCollisionShape* {
        return new btBoxShape(halfExtents);
    };
    f.newSphereShape = [](btScalar radius) -> btCollisionShape* { return new btSphereShape(radius); };
    f.newCylinderShape = [](const btVector3& halfExtents) -> btCollisionShape* {
        return new btCylinderShape(halfExtents);
    };
    f.newCapsuleShape = [](btScalar radius, btScalar height) -> btCollisionShape* {
        return new btCapsuleShape(radius, height);
    };
    f.newConvexHullShape = [](const btVector3* points, int count) -> btCollisionShape* {
        auto* hull = new btConvexHullShape();
        // Passing false puts off the bounds update, so a hull of 100 points recalculates its box
        // once instead of 100 times.
        for (int i = 0; i < count; ++i) hull->addPoint(points[i], false);
        // Needed after the deferred additions, or the hull would keep bounds that don't cover its
        // points.
        hull->recalcLocalAabb();
        return hull;
    };
    f.newTriangleMesh = [](const btVector3* vertices, int count) {
        auto* mesh = new btTriangleMesh();
        // The test needs three vertices left: with a count of 7, triangles start at 0 and 3, and
        // the seventh vertex is unused.
        for (int i = 0; i + 2 < count; i += 3)
            mesh->addTriangle(vertices[i], vertices[i + 1], vertices[i + 2]);
        return mesh;
    };
    f.newMeshShape = [](btTriangleMesh* mesh) -> btCollisionShape* {
        // The constructor builds its bounding tree from the triangles, so the mesh must be filled
        // beforehand. True selects quantized, more compact tree nodes. The shape doesn't own the
        // mesh.
        return new btBvhTriangleMeshShape(mesh, true);
    };
    f.newHeightfieldShape = [](int width, int length, const void* heights, btScalar heightScale,
                               btScalar minHeight, btScalar maxHeight, PHY_ScalarType type,
                               bool flipQuadEdges, bool useDiamondSubdivision) -> btCollisionShape* {
        // The 1 makes y the up axis. Bullet applies the height scale to byte heights but not to
        // floats, and centres the shape between the limits: with a minimum of 0 and a maximum of
        // 10, the local origin lies at height 5.
        auto* field = new btHeightfieldTerrainShape(width, length, heights, heightScale, minHeight, maxHeight,
                                                    1, type, flipQuadEdges);
        field->setUseDiamondSubdivision(useDiamondSubdivision);
        return field;
    };
    f.newCompoundShape = [] { return new btCompoundShape(); };
    f.addChildShape = [](btCompoundShape* compound, const btTransform& transform, btCollisionShape* child) {
        // The compound keeps the child's pointer without owning it; deleting the compound leaves
        // its children alone.
        compound->addChildShape(transform, child);
    };
    // Deletes through the base's virtual destructor. Triangle meshes, height data and child shapes
    // are left to whoever owns them.
    f.deleteShape = [](btCollisionShape* shape) { delete shape; };
    f.deleteTriangleMesh = [](btTriangleMesh* mesh) { delete mesh; };
    f.emptyShape = []() -> btCollisionShape* {
        // Built on the first call and shared from then on, so it must never be passed to
        // deleteShape.
        static btEmptyShape shape;
        return &shape;
    };
}

// Bodies keep bare pointers to their shape and motion state, so both must outlive them. A body has
// to be out of its world, and its constraints gone, before deleteRigidBody.
void fillBodies(Functions& f) {
    f.newRigidBody = [](const btRigidBody::btRigidBodyConstructionInfo& info) {
        return new btRigidBody(info);
    };
    f.deleteRigidBody = [](btRigidBody* body) { delete body; };
    // A mass of 0 also marks the body static. This sets the local inertia; the world-space tensor
    // follows when updateInertiaTensor is called.
    f.setMassProps = [](btRigidBody* body, btScalar mass, const btVector3& inertia) {
        body->setMassProps(mass, inertia);
    };
    f.updateInertiaTensor = [](btRigidBody* body) { body->updateInertiaTensor(); };
    // Bullet recomputes the world-space inertia tensor here too, since it depends on the rotation.
    f.setCenterOfMassTransform = [](btRigidBody* body, const btTransform& transform) {
        body->setCenterOfMassTransform(transform);
    };
    // Bullet clamps both factors to the range 0 to 1.
    f.setDamping = [](btRigidBody* body, btScalar linear, btScalar angular) {
        body->setDamping(linear, angular);
    };
    // Adding a non-static body to a world overwrites this with the world's gravity unless the
    // body's flags disable that, so a custom value must be set again after re-adding.
    f.setBodyGravity = [](btRigidBody* body, const btVector3& gravity) { body->setGravity(gravity); };
    // Scales velocity by (1 - damping) to the power of the time step: damping 0.5 over 2 s leaves
    // a quarter.
    f.applyDamping = [](btRigidBody* body, btScalar timeStep) { body->applyDamping(timeStep); };
    // Without the force flag, static and kinematic objects are left as they are.
    f.activate = [](btCollisionObject* object, bool forceActivation) { object->activate(forceActivation); };
    // Has no effect on an object whose state disables deactivation or simulation;
    // forceActivationState overrides those too.
    f.setActivationState = [](btCollisionObject* object, int state) { object->setActivationState(state); };
    f.forceActivationState = [](btCollisionObject* object, int state) {
        object->forceActivationState(state);
    };
}

// Constraints hold references to their bodies, so they must be deleted before them. The one-body
// forms tie the body to a fixed point or frame in the world, worked out from its pose at creation,
// so the body must be placed first.
void fillConstraints(Functions& f) {
    f.newPointToPoint = [](btRigidBody& a, const btVector3& pivotInA) -> btTypedConstraint* {
        return new btPoint2PointConstraint(a, pivotInA);
    };
    f.newPointToPointBetween = [](btRigidBody& a, btRigidBody& b, const btVector3& pivotInA,
                                  const btVector3& pivotInB) -> btTypedConstraint* {
        return new btPoint2PointConstraint(a, b, pivotInA, pivotInB);
    };
    // In the hinge entries, the reference-frame flag reverses the sign of the measured angle, and
    // so the sense in which limits are read.
    f.newHingeOnAxis = [](btRigidBody& a, const btVector3& pivotInA, const btVector3& axisInA,
                          bool useReferenceFrameA) -> btTypedConstraint* {
        return new btHingeConstraint(a, pivotInA, axisInA, useReferenceFrameA);
    };
    f.newHingeOnFrame = [](btRigidBody& a, const btTransform& frameA,
                           bool useReferenceFrameA) -> btTypedConstraint* {
        return new btHingeConstraint(a, frameA, useReferenceFrameA);
    };
    f.newHingeBetweenAxes = [](btRigidBody& a, btRigidBody& b, const btVector3& pivotInA,
                               const btVector3& pivotInB, const btVector3& axisInA, const btVector3& axisInB,
                               bool useReferenceFrameA) -> btTypedConstraint* {
        return new btHingeConstraint(a, b, pivotInA, pivotInB, axisInA, axisInB, useReferenceFrameA);
    };
    f.newHingeBetweenFrames = [](btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                 const btTransform& frameB, bool useReferenceFrameA) -> btTypedConstraint* {
        return new btHingeConstraint(a, b, frameA, frameB, useReferenceFrameA);
    };
    f.newSlider = [](btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB,
                     bool useLinearReferenceFrameA) -> btTypedConstraint* {
        return new btSliderConstraint(a, b, frameA, frameB, useLinearReferenceFrameA);
    };
    f.newConeTwist = [](btRigidBody& a, const btTransform& frameA) -> btTypedConstraint* {
        return new btConeTwistConstraint(a, frameA);
    };
    f.newConeTwistBetween = [](btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                               const btTransform& frameB) -> btTypedConstraint* {
        return new btConeTwistConstraint(a, b, frameA, frameB);
    };
    f.newSixDof = [](btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB,
                     bool useLinearReferenceFrameA) -> btTypedConstraint* {
        return new btGeneric6DofConstraint(a, b, frameA, frameB, useLinearReferenceFrameA);
    };
    // The single body takes the B role here, with Bullet's fixed body as A.
    f.newSixDofOnB = [](btRigidBody& b, const btTransform& frameB,
                        bool useLinearReferenceFrameB) -> btTypedConstraint* {
        return new btGeneric6DofConstraint(b, frameB, useLinearReferenceFrameB);
    };
    // The constraint must already be out of its world, which would otherwise keep a dangling
    // pointer.
    f.deleteConstraint = [](btTypedConstraint* constraint) { delete constraint; };

// These macros each turn one row of a list into table entries; the rows supply the entry name, the
// types and the Bullet member.
#define VENG_BULLET_GETTER(entry, Class, Type, member) \
    f.entry = [](btTypedConstraint* c) -> Type { return as<Class>(c)->member(); };
#define VENG_BULLET_SETTER(entry, Class, Type, member)                 \
    f.entry = [](btTypedConstraint* c, const Type& value) {            \
        Type copy = value; /* some members take theirs by reference */ \
        as<Class>(c)->member(copy);                                    \
    };
// Builds both names by pasting: a row named Foo fills sliderFoo from getFoo and setSliderFoo from
// setFoo.
#define VENG_BULLET_SLIDER(Type, Name)                                                                    \
    f.slider##Name = [](btTypedConstraint* c) -> Type { return as<btSliderConstraint>(c)->get##Name(); }; \
    f.setSlider##Name = [](btTypedConstraint* c, Type value) { as<btSliderConstraint>(c)->set##Name(value); };
// Bullet returns these limits through a reference argument, so a local vector collects the value
// and is returned by copy.
#define VENG_BULLET_SIX_DOF_LIMIT(Name)                   \
    f.sixDof##Name = [](btTypedConstraint* c) {           \
        btVector3 limit(0, 0, 0);                         \
        as<btGeneric6DofConstraint>(c)->get##Name(limit); \
        return limit;                                     \
    };
    VENG_BULLET_CONSTRAINT_GETTERS(VENG_BULLET_GETTER)
    VENG_BULLET_CONSTRAINT_SETTERS(VENG_BULLET_SETTER)
    VENG_PHYSICS3D_SLIDER_PROPERTIES(VENG_BULLET_SLIDER)
    VENG_BULLET_SIX_DOF_LIMITS(VENG_BULLET_SIX_DOF_LIMIT)
#undef VENG_BULLET_GETTER
#undef VENG_BULLET_SETTER
#undef VENG_BULLET_SLIDER
#undef VENG_BULLET_SIX_DOF_LIMIT

    f.hingeAngleBetween = [](btTypedConstraint* c, const btTransform& transA, const btTransform& transB) {
        // Takes explicit poses, so the angle can be found for transforms other than the bodies'
        // current ones.
        return as<btHingeConstraint>(c)->getHingeAngle(transA, transB);
    };
    f.setHingeFrames = [](btTypedConstraint* c, const btTransform& frameA, const btTransform& frameB) {
        as<btHingeConstraint>(c)->setFrames(frameA, frameB);
    };
    f.enableHingeAngularMotor = [](btTypedConstraint* c, bool enable, btScalar targetVelocity,
                                   btScalar maxMotorImpulse) {
        as<btHingeConstraint>(c)->enableAngularMotor(enable, targetVelocity, maxMotorImpulse);
    };
    f.setHingeLimit = [](btTypedConstraint* c, btScalar low, btScalar high, btScalar softness,
                         btScalar biasFactor, btScalar relaxationFactor) {
        // A low limit above the high one leaves the hinge free, for example low 1 and high -1.
        as<btHingeConstraint>(c)->setLimit(low, high, softness, biasFactor, relaxationFactor);
    };
    f.setSliderFrames = [](btTypedConstraint* c, const btTransform& frameA, const btTransform& frameB) {
        as<btSliderConstraint>(c)->setFrames(frameA, frameB);
    };
    f.setConeLimit = [](btTypedConstraint* c, btScalar swingSpan1, btScalar swingSpan2, btScalar twistSpan,
                        btScalar softness, btScalar biasFactor, btScalar relaxationFactor) {
        // Spans are half-widths in radians: a twist span of 0.5 allows -0.5 to 0.5.
        as<btConeTwistConstraint>(c)->setLimit(swingSpan1, swingSpan2, twistSpan, softness, biasFactor,
                                               relaxationFactor);
    };
    f.setConeFrames = [](btTypedConstraint* c, const btTransform& frameA, const btTransform& frameB) {
        as<btConeTwistConstraint>(c)->setFrames(frameA, frameB);
    };
    f.conePointForAngle = [](btTypedConstraint* c, btScalar angle, btScalar length) {
        // Gives a point on the rim of the swing cone, at the given angle around it and scaled by
        // the length.
        return as<btConeTwistConstraint>(c)->GetPointForAngle(angle, length);
    };
    f.sixDofIsLimited = [](btTypedConstraint* c, int axis) {
        // Axes 0 to 2 are translations and 3 to 5 rotations. An axis with equal limits is locked
        // and counts as limited; one with low above high is free.
        return as<btGeneric6DofConstraint>(c)->isLimited(axis);
    };
}

void fillWorlds(Functions& f) {
    // The world doesn't own the four helpers passed to it, so deleteWorld has to recover and free
    // them.
    f.newWorld = [] {
        auto* configuration = new btDefaultCollisionConfiguration();
        return new btDiscreteDynamicsWorld(new btCollisionDispatcher(configuration), new btDbvtBroadphase(),
                                           new btSequentialImpulseConstraintSolver(), configuration);
    };
    f.deleteWorld = [](btDiscreteDynamicsWorld* world) {
        // The downcast holds because newWorld creates this dispatcher type. All four pointers are
        // read now, since the world can't be asked once deleted.
        auto* dispatcher = static_cast<btCollisionDispatcher*>(world->getDispatcher());
        btCollisionConfiguration* configuration = dispatcher->getCollisionConfiguration();
        btBroadphaseInterface* broadphase = world->getBroadphase();
        btConstraintSolver* solver = world->getConstraintSolver();
        // The world goes first because its destructor uses the broadphase and dispatcher for
        // objects still inside. The configuration goes last because the dispatcher uses its memory
        // pools.
        delete world;
        delete solver;
        delete broadphase;
        delete dispatcher;
        delete configuration;
    };
    f.setWorldGravity = [](btDiscreteDynamicsWorld* world, const btVector3& gravity) {
        // Bullet also passes the value on to active bodies already in the world, except those that
        // disable world gravity; sleeping ones keep their old value.
        world->setGravity(gravity);
    };
}

// The four fillers write to the table without reading it, so their order is free.
void fillAll(Functions* table) {
    fillShapes(*table);
    fillBodies(*table);
    fillConstraints(*table);
    fillWorlds(*table);
}

}  // namespace

// C linkage keeps the symbol's name unmangled and default visibility exports it. Written without
// braces, the linkage also counts as extern, without which a namespace-scope const would stay
// internal. The version and size describe the table layout this module was built with, which the
// engine's side must share.
extern "C" __attribute__((visibility("default"))) const veng::ModuleEntry<Functions> veng_bullet_module = {
    kFunctionsVersion, sizeof(Functions), fillAll};
