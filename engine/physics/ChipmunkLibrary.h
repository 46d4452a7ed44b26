// Chipmunk, opened when a script first makes a physics world, body or shape
// (or asks for an area or moment) rather than at launch. The 2-D physics calls
// the library only through this table, and only once loadChipmunk has
// succeeded: every Chipmunk object it holds was made after that.
#pragma once

#include <chipmunk/chipmunk.h>

#include "engine/base/SharedLibrary.h"

namespace veng::chipmunk {

// clang-format off
#define VENG_CHIPMUNK_FUNCTIONS(X)                                                                    \
    X(cpArbiterGetContactPointSet) X(cpArbiterGetFriction) X(cpArbiterGetRestitution)                 \
    X(cpArbiterGetShapes) X(cpArbiterGetSurfaceVelocity) X(cpArbiterGetUserData) X(cpArbiterIgnore)   \
    X(cpArbiterSetFriction) X(cpArbiterSetRestitution) X(cpArbiterSetSurfaceVelocity)                 \
    X(cpArbiterSetUserData) X(cpAreaForCircle) X(cpAreaForPoly) X(cpBodyActivate)                     \
    X(cpBodyApplyForceAtLocalPoint) X(cpBodyApplyImpulseAtLocalPoint) X(cpBodyFree)                   \
    X(cpBodyGetAngle) X(cpBodyGetAngularVelocity) X(cpBodyGetPosition) X(cpBodyGetSpace)              \
    X(cpBodyGetTorque) X(cpBodyGetType) X(cpBodyGetVelocity) X(cpBodyGetVelocityAtLocalPoint)         \
    X(cpBodyGetVelocityAtWorldPoint) X(cpBodyIsSleeping) X(cpBodyLocalToWorld) X(cpBodyNew)           \
    X(cpBodyNewStatic) X(cpBodySetAngle) X(cpBodySetAngularVelocity) X(cpBodySetForce)                \
    X(cpBodySetMass) X(cpBodySetMoment) X(cpBodySetPosition) X(cpBodySetPositionUpdateFunc)           \
    X(cpBodySetTorque) X(cpBodySetType) X(cpBodySetUserData) X(cpBodySetVelocity)                     \
    X(cpBodySetVelocityUpdateFunc) X(cpBodySleep) X(cpBodyUpdatePosition) X(cpBodyUpdateVelocity)     \
    X(cpBodyWorldToLocal) X(cpCentroidForPoly) X(cpCircleShapeGetOffset) X(cpCircleShapeGetRadius)    \
    X(cpCircleShapeNew) X(cpConstraintFree) X(cpConstraintGetBodyA) X(cpConstraintGetBodyB)           \
    X(cpConstraintGetSpace) X(cpConstraintIsDampedRotarySpring) X(cpConstraintIsGearJoint)            \
    X(cpConstraintIsRatchetJoint) X(cpConstraintIsRotaryLimitJoint) X(cpConstraintIsSimpleMotor)      \
    X(cpConstraintSetCollideBodies) X(cpConstraintSetMaxForce) X(cpConstraintSetUserData)             \
    X(cpDampedRotarySpringGetDamping) X(cpDampedRotarySpringGetRestAngle)                             \
    X(cpDampedRotarySpringGetStiffness) X(cpDampedRotarySpringNew) X(cpDampedRotarySpringSetDamping)  \
    X(cpDampedRotarySpringSetRestAngle) X(cpDampedRotarySpringSetStiffness)                           \
    X(cpDampedSpringGetAnchorA) X(cpDampedSpringGetAnchorB) X(cpDampedSpringGetDamping)               \
    X(cpDampedSpringGetRestLength) X(cpDampedSpringGetStiffness) X(cpDampedSpringNew)                 \
    X(cpDampedSpringSetAnchorA) X(cpDampedSpringSetAnchorB) X(cpDampedSpringSetDamping)               \
    X(cpDampedSpringSetRestLength) X(cpDampedSpringSetStiffness) X(cpGearJointGetPhase)               \
    X(cpGearJointGetRatio) X(cpGearJointNew) X(cpGearJointSetPhase) X(cpGearJointSetRatio)            \
    X(cpGrooveJointGetAnchorB) X(cpGrooveJointGetGrooveA) X(cpGrooveJointGetGrooveB)                  \
    X(cpGrooveJointNew) X(cpGrooveJointSetAnchorB) X(cpGrooveJointSetGrooveA)                         \
    X(cpGrooveJointSetGrooveB) X(cpMomentForCircle) X(cpMomentForPoly) X(cpPinJointGetDist)           \
    X(cpPinJointNew) X(cpPinJointSetDist) X(cpPivotJointNew) X(cpPivotJointNew2)                      \
    X(cpPolyShapeGetCount) X(cpPolyShapeGetVert) X(cpPolyShapeNew) X(cpRatchetJointGetAngle)          \
    X(cpRatchetJointGetPhase) X(cpRatchetJointGetRatchet) X(cpRatchetJointNew)                        \
    X(cpRatchetJointSetAngle) X(cpRatchetJointSetPhase) X(cpRatchetJointSetRatchet)                   \
    X(cpRotaryLimitJointGetMax) X(cpRotaryLimitJointGetMin) X(cpRotaryLimitJointNew)                  \
    X(cpRotaryLimitJointSetMax) X(cpRotaryLimitJointSetMin) X(cpSegmentShapeGetA)                     \
    X(cpSegmentShapeGetB) X(cpSegmentShapeNew) X(cpShapeCacheBB) X(cpShapeFree) X(cpShapeGetSpace)    \
    X(cpShapeGetUserData) X(cpShapePointQuery) X(cpShapeSetBody) X(cpShapeSetElasticity)              \
    X(cpShapeSetFilter) X(cpShapeSetFriction) X(cpShapeSetSensor) X(cpShapeSetUserData)               \
    X(cpSimpleMotorGetRate) X(cpSimpleMotorNew) X(cpSimpleMotorSetRate) X(cpSlideJointGetAnchorA)     \
    X(cpSlideJointGetAnchorB) X(cpSlideJointGetMax) X(cpSlideJointGetMin) X(cpSlideJointNew)          \
    X(cpSlideJointSetAnchorA) X(cpSlideJointSetAnchorB) X(cpSlideJointSetMax) X(cpSlideJointSetMin)   \
    X(cpSpaceAddBody) X(cpSpaceAddConstraint) X(cpSpaceAddDefaultCollisionHandler)                    \
    X(cpSpaceAddPostStepCallback) X(cpSpaceAddShape) X(cpSpaceBBQuery) X(cpSpaceFree)                 \
    X(cpSpaceIsLocked) X(cpSpaceNew) X(cpSpacePointQuery) X(cpSpaceReindexShapesForBody)              \
    X(cpSpaceRemoveBody) X(cpSpaceRemoveConstraint) X(cpSpaceRemoveShape) X(cpSpaceSegmentQuery)      \
    X(cpSpaceSetGravity) X(cpSpaceSetSleepTimeThreshold) X(cpSpaceSetUserData) X(cpSpaceStep)
// clang-format on

struct ChipmunkFunctions {
    VENG_CHIPMUNK_FUNCTIONS(VENG_LIBRARY_FUNCTION)
};

// Opens the library on the first call; false (with a log line) when it or one
// of the functions above is missing, on this call and every later one. The
// physics then makes no world, body or shape, as for values it refuses.
bool loadChipmunk();

// The table loadChipmunk filled.
const ChipmunkFunctions& lib();

}  // namespace veng::chipmunk
