// Bullet's compiled code, reached through a small module of the engine's own
// (libveng_bullet.so) that links Bullet, so that a launch maps none of
// Bullet's libraries: the 3-D physics opens the module when a script first
// makes a world, body, shape or constraint.
//
// The 3-D physics sources keep Bullet's headers for its types and inline
// members; every call that would need Bullet's libraries (a constructor, a
// destructor, a member compiled into the library) goes through this table.
// It is filled only once load() has succeeded, and every Bullet object the
// engine holds was made after that.
//
// The engine includes none of Bullet's constraint headers (nor the triangle
// mesh shape's): they define their classes' first virtual member inline, so
// every source including them would carry the class's virtual table, which
// names members compiled into Bullet's libraries. The engine handles
// constraints as btTypedConstraint pointers, and every read or change of one
// goes through the table.
#pragma once

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cstdint>

#include "engine/base/SharedLibrary.h"
#include "engine/physics3d/Physics3DConstraint.h"

// A constraint's values read with one member of its Bullet class:
// X(table entry, Bullet class, value type, member).
// clang-format off
#define VENG_BULLET_CONSTRAINT_GETTERS(X)                                                    \
    X(breakingImpulse, btTypedConstraint, btScalar, getBreakingImpulseThreshold)             \
    X(isEnabled, btTypedConstraint, bool, isEnabled)                                         \
    X(overrideNumSolverIterations, btTypedConstraint, int, getOverrideNumSolverIterations)   \
    X(pivotInA, btPoint2PointConstraint, btVector3, getPivotInA)                             \
    X(pivotInB, btPoint2PointConstraint, btVector3, getPivotInB)                             \
    X(hingeFrameOffsetA, btHingeConstraint, btTransform, getFrameOffsetA)                    \
    X(hingeFrameOffsetB, btHingeConstraint, btTransform, getFrameOffsetB)                    \
    X(hingeAFrame, btHingeConstraint, btTransform, getAFrame)                                \
    X(hingeBFrame, btHingeConstraint, btTransform, getBFrame)                                \
    X(hingeAngularOnly, btHingeConstraint, bool, getAngularOnly)                             \
    X(hingeAngularMotorEnabled, btHingeConstraint, bool, getEnableAngularMotor)              \
    X(hingeMaxMotorImpulse, btHingeConstraint, btScalar, getMaxMotorImpulse)                 \
    X(hingeMotorTargetVelocity, btHingeConstraint, btScalar, getMotorTargetVelocity)         \
    X(hingeLowerLimit, btHingeConstraint, btScalar, getLowerLimit)                           \
    X(hingeUpperLimit, btHingeConstraint, btScalar, getUpperLimit)                           \
    X(hingeAngle, btHingeConstraint, btScalar, getHingeAngle)                                \
    X(hingeUseFrameOffset, btHingeConstraint, bool, getUseFrameOffset)                       \
    X(sliderFrameOffsetA, btSliderConstraint, btTransform, getFrameOffsetA)                  \
    X(sliderFrameOffsetB, btSliderConstraint, btTransform, getFrameOffsetB)                  \
    X(sliderLinearPos, btSliderConstraint, btScalar, getLinearPos)                           \
    X(sliderAngularPos, btSliderConstraint, btScalar, getAngularPos)                         \
    X(sliderUseLinearReferenceFrameA, btSliderConstraint, bool, getUseLinearReferenceFrameA) \
    X(coneAFrame, btConeTwistConstraint, btTransform, getAFrame)                             \
    X(coneBFrame, btConeTwistConstraint, btTransform, getBFrame)                             \
    X(coneFrameOffsetA, btConeTwistConstraint, btTransform, getFrameOffsetA)                 \
    X(coneFrameOffsetB, btConeTwistConstraint, btTransform, getFrameOffsetB)                 \
    X(coneSwingSpan1, btConeTwistConstraint, btScalar, getSwingSpan1)                        \
    X(coneSwingSpan2, btConeTwistConstraint, btScalar, getSwingSpan2)                        \
    X(coneTwistSpan, btConeTwistConstraint, btScalar, getTwistSpan)                          \
    X(coneTwistAngle, btConeTwistConstraint, btScalar, getTwistAngle)                        \
    X(coneFixThresh, btConeTwistConstraint, btScalar, getFixThresh)                          \
    X(sixDofUseFrameOffset, btGeneric6DofConstraint, bool, getUseFrameOffset)

// A constraint's values changed with one member: X(table entry, Bullet class,
// value type, member).
#define VENG_BULLET_CONSTRAINT_SETTERS(X)                                                              \
    X(setBreakingImpulse, btTypedConstraint, btScalar, setBreakingImpulseThreshold)                    \
    X(setEnabled, btTypedConstraint, bool, setEnabled)                                                 \
    X(setOverrideNumSolverIterations, btTypedConstraint, int, setOverrideNumSolverIterations)          \
    X(setPivotA, btPoint2PointConstraint, btVector3, setPivotA)                                        \
    X(setPivotB, btPoint2PointConstraint, btVector3, setPivotB)                                        \
    X(setHingeAngularOnly, btHingeConstraint, bool, setAngularOnly)                                    \
    X(enableHingeMotor, btHingeConstraint, bool, enableMotor)                                          \
    X(setHingeMaxMotorImpulse, btHingeConstraint, btScalar, setMaxMotorImpulse)                        \
    X(setHingeAxis, btHingeConstraint, btVector3, setAxis)                                             \
    X(setHingeUseFrameOffset, btHingeConstraint, bool, setUseFrameOffset)                              \
    X(setConeDamping, btConeTwistConstraint, btScalar, setDamping)                                     \
    X(enableConeMotor, btConeTwistConstraint, bool, enableMotor)                                       \
    X(setConeMaxMotorImpulse, btConeTwistConstraint, btScalar, setMaxMotorImpulse)                     \
    X(setConeMaxMotorImpulseNormalized, btConeTwistConstraint, btScalar, setMaxMotorImpulseNormalized) \
    X(setConeFixThresh, btConeTwistConstraint, btScalar, setFixThresh)                                 \
    X(setSixDofLinearLowerLimit, btGeneric6DofConstraint, btVector3, setLinearLowerLimit)              \
    X(setSixDofLinearUpperLimit, btGeneric6DofConstraint, btVector3, setLinearUpperLimit)              \
    X(setSixDofAngularLowerLimit, btGeneric6DofConstraint, btVector3, setAngularLowerLimit)            \
    X(setSixDofAngularUpperLimit, btGeneric6DofConstraint, btVector3, setAngularUpperLimit)            \
    X(setSixDofUseFrameOffset, btGeneric6DofConstraint, bool, setUseFrameOffset)

// The six degrees' limits, which Bullet reads into an argument: X(Name).
#define VENG_BULLET_SIX_DOF_LIMITS(X)                                                 \
    X(LinearLowerLimit) X(LinearUpperLimit) X(AngularLowerLimit) X(AngularUpperLimit)
// clang-format on

namespace veng::bullet {

// The slider's table entries are named after its engine property.
#define VENG_BULLET_SLIDER_ENTRIES(Type, Name) \
    Type (*slider##Name)(btTypedConstraint*);  \
    void (*setSlider##Name)(btTypedConstraint*, Type);
#define VENG_BULLET_GETTER_ENTRY(entry, Class, Type, member) Type (*entry)(btTypedConstraint*);
#define VENG_BULLET_SETTER_ENTRY(entry, Class, Type, member) void (*entry)(btTypedConstraint*, const Type&);
#define VENG_BULLET_SIX_DOF_LIMIT_ENTRY(Name) btVector3 (*sixDof##Name)(btTypedConstraint*);

// The version of the table below, raised whenever its entries change: a
// module built against another layout is refused rather than called.
constexpr std::uint32_t kFunctionsVersion = 1;

struct Functions {
    // ---- shapes: made here, deleted with deleteShape
    btCollisionShape* (*newBoxShape)(const btVector3& halfExtents);
    btCollisionShape* (*newSphereShape)(btScalar radius);
    btCollisionShape* (*newCylinderShape)(const btVector3& halfExtents);
    btCollisionShape* (*newCapsuleShape)(btScalar radius, btScalar height);
    btCollisionShape* (*newConvexHullShape)(const btVector3* points, int count);
    // The whole triangles of `count` vertices; deleted with deleteTriangleMesh
    // after every shape over it.
    btTriangleMesh* (*newTriangleMesh)(const btVector3* vertices, int count);
    btCollisionShape* (*newMeshShape)(btTriangleMesh* mesh);
    // Bullet reads the heights where they lie for the shape's whole life.
    btCollisionShape* (*newHeightfieldShape)(int width, int length, const void* heights, btScalar heightScale,
                                             btScalar minHeight, btScalar maxHeight, PHY_ScalarType type,
                                             bool flipQuadEdges, bool useDiamondSubdivision);
    btCompoundShape* (*newCompoundShape)();
    void (*addChildShape)(btCompoundShape* compound, const btTransform& transform, btCollisionShape* child);
    void (*deleteShape)(btCollisionShape* shape);
    void (*deleteTriangleMesh)(btTriangleMesh* mesh);
    // One shapeless shape for every body without a shape of its own; never deleted.
    btCollisionShape* (*emptyShape)();

    // ---- rigid bodies
    btRigidBody* (*newRigidBody)(const btRigidBody::btRigidBodyConstructionInfo& info);
    void (*deleteRigidBody)(btRigidBody* body);
    void (*setMassProps)(btRigidBody* body, btScalar mass, const btVector3& inertia);
    void (*updateInertiaTensor)(btRigidBody* body);
    void (*setCenterOfMassTransform)(btRigidBody* body, const btTransform& transform);
    void (*setDamping)(btRigidBody* body, btScalar linear, btScalar angular);
    void (*setBodyGravity)(btRigidBody* body, const btVector3& gravity);
    void (*applyDamping)(btRigidBody* body, btScalar timeStep);
    void (*activate)(btCollisionObject* object, bool forceActivation);
    void (*setActivationState)(btCollisionObject* object, int state);
    void (*forceActivationState)(btCollisionObject* object, int state);

    // ---- constraints: made here, deleted with deleteConstraint
    btTypedConstraint* (*newPointToPoint)(btRigidBody& a, const btVector3& pivotInA);
    btTypedConstraint* (*newPointToPointBetween)(btRigidBody& a, btRigidBody& b, const btVector3& pivotInA,
                                                 const btVector3& pivotInB);
    btTypedConstraint* (*newHingeOnAxis)(btRigidBody& a, const btVector3& pivotInA, const btVector3& axisInA,
                                         bool useReferenceFrameA);
    btTypedConstraint* (*newHingeOnFrame)(btRigidBody& a, const btTransform& frameA, bool useReferenceFrameA);
    btTypedConstraint* (*newHingeBetweenAxes)(btRigidBody& a, btRigidBody& b, const btVector3& pivotInA,
                                              const btVector3& pivotInB, const btVector3& axisInA,
                                              const btVector3& axisInB, bool useReferenceFrameA);
    btTypedConstraint* (*newHingeBetweenFrames)(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                const btTransform& frameB, bool useReferenceFrameA);
    btTypedConstraint* (*newSlider)(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                    const btTransform& frameB, bool useLinearReferenceFrameA);
    btTypedConstraint* (*newConeTwist)(btRigidBody& a, const btTransform& frameA);
    btTypedConstraint* (*newConeTwistBetween)(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                              const btTransform& frameB);
    btTypedConstraint* (*newSixDof)(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                    const btTransform& frameB, bool useLinearReferenceFrameA);
    btTypedConstraint* (*newSixDofOnB)(btRigidBody& b, const btTransform& frameB,
                                       bool useLinearReferenceFrameB);
    void (*deleteConstraint)(btTypedConstraint* constraint);

    // Each of these is called only on a constraint of the kind it names.
    VENG_BULLET_CONSTRAINT_GETTERS(VENG_BULLET_GETTER_ENTRY)
    VENG_BULLET_CONSTRAINT_SETTERS(VENG_BULLET_SETTER_ENTRY)
    VENG_PHYSICS3D_SLIDER_PROPERTIES(VENG_BULLET_SLIDER_ENTRIES)
    VENG_BULLET_SIX_DOF_LIMITS(VENG_BULLET_SIX_DOF_LIMIT_ENTRY)
    btScalar (*hingeAngleBetween)(btTypedConstraint* hinge, const btTransform& transA,
                                  const btTransform& transB);
    void (*setHingeFrames)(btTypedConstraint* hinge, const btTransform& frameA, const btTransform& frameB);
    void (*enableHingeAngularMotor)(btTypedConstraint* hinge, bool enable, btScalar targetVelocity,
                                    btScalar maxMotorImpulse);
    void (*setHingeLimit)(btTypedConstraint* hinge, btScalar low, btScalar high, btScalar softness,
                          btScalar biasFactor, btScalar relaxationFactor);
    void (*setSliderFrames)(btTypedConstraint* slider, const btTransform& frameA, const btTransform& frameB);
    void (*setConeLimit)(btTypedConstraint* cone, btScalar swingSpan1, btScalar swingSpan2,
                         btScalar twistSpan, btScalar softness, btScalar biasFactor,
                         btScalar relaxationFactor);
    void (*setConeFrames)(btTypedConstraint* cone, const btTransform& frameA, const btTransform& frameB);
    btVector3 (*conePointForAngle)(btTypedConstraint* cone, btScalar angle, btScalar length);
    bool (*sixDofIsLimited)(btTypedConstraint* sixDof, int axis);

    // ---- worlds: a discrete dynamics world with its own configuration,
    // dispatcher, broadphase and solver, all deleted with deleteWorld
    btDiscreteDynamicsWorld* (*newWorld)();
    void (*deleteWorld)(btDiscreteDynamicsWorld* world);
    void (*setWorldGravity)(btDiscreteDynamicsWorld* world, const btVector3& gravity);
};

// Opens the module on the first call; false (with a log line) when it or its
// entry is missing, is of another version, or leaves an entry of the table
// empty, on this call and every later one. The 3-D physics then makes no
// world, body, shape or constraint.
bool load();

// The table load filled.
const Functions& lib();

}  // namespace veng::bullet

// The module's one export: its table's version and size, and what fills it.
extern "C" const veng::ModuleEntry<veng::bullet::Functions> veng_bullet_module;
