#include "engine/physics3d/Physics3DConstraint.h"

#include <type_traits>

#include "engine/physics3d/BulletModule.h"
#include "engine/physics3d/BulletSupport.h"
#include "engine/physics3d/Physics3DObject.h"
#include "engine/physics3d/Physics3DWorld.h"

namespace veng {

namespace {

// A value the module's table read, in the engine's type.
template <class T, class B>
T engineValue(const B& value) {
    if constexpr (std::is_same<T, Mat4>::value || std::is_same<T, Vec3>::value)
        return bullet::fromBullet(value);
    else
        return static_cast<T>(value);
}

}  // namespace

// A constraint made with its default constructor has no Bullet constraint:
// its getters give the type's zero (or identity) and its setters do nothing.
#define VENG_CONSTRAINT_GET(T, entry) \
    if (!_constraint) return T();     \
    return engineValue<T>(bullet::lib().entry(_constraint));
#define VENG_CONSTRAINT_SET(entry, ...) \
    if (_constraint) bullet::lib().entry(_constraint, __VA_ARGS__);

Physics3DWorld* Physics3DConstraint::getPhysicsWorld() const { return _world.get(); }
void Physics3DConstraint::setPhysicsWorld(Physics3DWorld* world) { _world = world; }

Physics3DConstraint::~Physics3DConstraint() {
    // A world retains what it holds, so the constraint is in none. Only a
    // constraint made once the module had loaded has a Bullet one.
    if (_constraint) bullet::lib().deleteConstraint(_constraint);
    if (_bodyA) _bodyA->release();
    if (_bodyB) _bodyB->release();
}

template <class C>
C* Physics3DConstraint::adopt(btTypedConstraint* constraint, Physics3DRigidBody* a, Physics3DRigidBody* b) {
    _constraint = constraint;
    _bodyA = a;
    _bodyB = b;
    if (a) a->retain();
    if (b) b->retain();
    autorelease();
    return static_cast<C*>(this);
}

float Physics3DConstraint::getBreakingImpulse() const { VENG_CONSTRAINT_GET(float, breakingImpulse) }
void Physics3DConstraint::setBreakingImpulse(float impulse) {
    VENG_CONSTRAINT_SET(setBreakingImpulse, impulse)
}
bool Physics3DConstraint::isEnabled() const { VENG_CONSTRAINT_GET(bool, isEnabled) }
void Physics3DConstraint::setEnabled(bool enabled) { VENG_CONSTRAINT_SET(setEnabled, enabled) }
int Physics3DConstraint::getOverrideNumSolverIterations() const {
    VENG_CONSTRAINT_GET(int, overrideNumSolverIterations)
}
void Physics3DConstraint::setOverrideNumSolverIterations(int overrideNumIterations){
    VENG_CONSTRAINT_SET(setOverrideNumSolverIterations, overrideNumIterations)}

// ---- point to point

Physics3DPointToPointConstraint::Physics3DPointToPointConstraint()
    : Physics3DConstraint(ConstraintType::POINT_TO_POINT) {}

Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA,
                                                                         const Vec3& pivotPointInA) {
    if (!rbA || !bullet::load()) return nullptr;
    auto* made = new Physics3DPointToPointConstraint();
    return made->adopt<Physics3DPointToPointConstraint>(
        bullet::lib().newPointToPoint(*rbA->getRigidBody(), bullet::toBullet(pivotPointInA)), rbA, nullptr);
}

Physics3DPointToPointConstraint* Physics3DPointToPointConstraint::create(Physics3DRigidBody* rbA,
                                                                         Physics3DRigidBody* rbB,
                                                                         const Vec3& pivotPointInA,
                                                                         const Vec3& pivotPointInB) {
    if (!rbA || !rbB || !bullet::load()) return nullptr;
    auto* made = new Physics3DPointToPointConstraint();
    return made->adopt<Physics3DPointToPointConstraint>(
        bullet::lib().newPointToPointBetween(*rbA->getRigidBody(), *rbB->getRigidBody(),
                                             bullet::toBullet(pivotPointInA),
                                             bullet::toBullet(pivotPointInB)),
        rbA, rbB);
}

void Physics3DPointToPointConstraint::setPivotPointInA(const Vec3& pivotA) {
    VENG_CONSTRAINT_SET(setPivotA, bullet::toBullet(pivotA))
}
void Physics3DPointToPointConstraint::setPivotPointInB(const Vec3& pivotB){VENG_CONSTRAINT_SET(
    setPivotB, bullet::toBullet(pivotB))} Vec3 Physics3DPointToPointConstraint::getPivotPointInA() const {
    VENG_CONSTRAINT_GET(Vec3, pivotInA)} Vec3 Physics3DPointToPointConstraint::getPivotPointInB() const {
    VENG_CONSTRAINT_GET(Vec3, pivotInB)}

// ---- hinge

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, const Vec3& pivotInA,
                                                           const Vec3& axisInA, bool useReferenceFrameA) {
    if (!rbA || !bullet::load()) return nullptr;
    auto* made = new Physics3DHingeConstraint();
    return made->adopt<Physics3DHingeConstraint>(
        bullet::lib().newHingeOnAxis(*rbA->getRigidBody(), bullet::toBullet(pivotInA),
                                     bullet::toBullet(axisInA), useReferenceFrameA),
        rbA, nullptr);
}

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, const Mat4& rbAFrame,
                                                           bool useReferenceFrameA) {
    if (!rbA || !bullet::load()) return nullptr;
    auto* made = new Physics3DHingeConstraint();
    return made->adopt<Physics3DHingeConstraint>(
        bullet::lib().newHingeOnFrame(*rbA->getRigidBody(), bullet::toBullet(rbAFrame), useReferenceFrameA),
        rbA, nullptr);
}

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                           const Vec3& pivotInA, const Vec3& pivotInB,
                                                           const Vec3& axisInA, const Vec3& axisInB,
                                                           bool useReferenceFrameA) {
    if (!rbA || !rbB || !bullet::load()) return nullptr;
    auto* made = new Physics3DHingeConstraint();
    return made->adopt<Physics3DHingeConstraint>(
        bullet::lib().newHingeBetweenAxes(*rbA->getRigidBody(), *rbB->getRigidBody(),
                                          bullet::toBullet(pivotInA), bullet::toBullet(pivotInB),
                                          bullet::toBullet(axisInA), bullet::toBullet(axisInB),
                                          useReferenceFrameA),
        rbA, rbB);
}

Physics3DHingeConstraint* Physics3DHingeConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                           const Mat4& rbAFrame, const Mat4& rbBFrame,
                                                           bool useReferenceFrameA) {
    if (!rbA || !rbB || !bullet::load()) return nullptr;
    auto* made = new Physics3DHingeConstraint();
    return made->adopt<Physics3DHingeConstraint>(
        bullet::lib().newHingeBetweenFrames(*rbA->getRigidBody(), *rbB->getRigidBody(),
                                            bullet::toBullet(rbAFrame), bullet::toBullet(rbBFrame),
                                            useReferenceFrameA),
        rbA, rbB);
}

Mat4 Physics3DHingeConstraint::getFrameOffsetA() const {
    VENG_CONSTRAINT_GET(Mat4, hingeFrameOffsetA)} Mat4 Physics3DHingeConstraint::getFrameOffsetB() const {
    VENG_CONSTRAINT_GET(Mat4, hingeFrameOffsetB)} Mat4 Physics3DHingeConstraint::getAFrame() const {
    VENG_CONSTRAINT_GET(Mat4, hingeAFrame)} Mat4 Physics3DHingeConstraint::getBFrame() const {
    VENG_CONSTRAINT_GET(Mat4, hingeBFrame)
}
void Physics3DHingeConstraint::setFrames(const Mat4& frameA, const Mat4& frameB) {
    VENG_CONSTRAINT_SET(setHingeFrames, bullet::toBullet(frameA), bullet::toBullet(frameB))
}
void Physics3DHingeConstraint::setAngularOnly(bool angularOnly) {
    VENG_CONSTRAINT_SET(setHingeAngularOnly, angularOnly)
}
bool Physics3DHingeConstraint::getAngularOnly() const { VENG_CONSTRAINT_GET(bool, hingeAngularOnly) }
void Physics3DHingeConstraint::enableAngularMotor(bool enableMotor, float targetVelocity,
                                                  float maxMotorImpulse) {
    VENG_CONSTRAINT_SET(enableHingeAngularMotor, enableMotor, targetVelocity, maxMotorImpulse)
}
void Physics3DHingeConstraint::enableMotor(bool enableMotor) {
    VENG_CONSTRAINT_SET(enableHingeMotor, enableMotor)
}
bool Physics3DHingeConstraint::getEnableAngularMotor() const {
    VENG_CONSTRAINT_GET(bool, hingeAngularMotorEnabled)
}
void Physics3DHingeConstraint::setMaxMotorImpulse(float maxMotorImpulse) {
    VENG_CONSTRAINT_SET(setHingeMaxMotorImpulse, maxMotorImpulse)
}
float Physics3DHingeConstraint::getMaxMotorImpulse() const {
    VENG_CONSTRAINT_GET(float, hingeMaxMotorImpulse)
}
float Physics3DHingeConstraint::getMotorTargetVelosity() const {
    VENG_CONSTRAINT_GET(float, hingeMotorTargetVelocity)
}
void Physics3DHingeConstraint::setLimit(float low, float high, float softness, float biasFactor,
                                        float relaxationFactor) {
    VENG_CONSTRAINT_SET(setHingeLimit, low, high, softness, biasFactor, relaxationFactor)
}
float Physics3DHingeConstraint::getLowerLimit() const { VENG_CONSTRAINT_GET(float, hingeLowerLimit) }
float Physics3DHingeConstraint::getUpperLimit() const { VENG_CONSTRAINT_GET(float, hingeUpperLimit) }
void Physics3DHingeConstraint::setAxis(const Vec3& axisInA) {
    const btVector3 axis = bullet::toBullet(axisInA);
    // Bullet normalises the axis: a zero one has no direction to take.
    if (axis.fuzzyZero()) return;
    VENG_CONSTRAINT_SET(setHingeAxis, axis)
}
float Physics3DHingeConstraint::getHingeAngle(const Mat4& transA, const Mat4& transB) {
    if (!_constraint) return 0.f;
    return static_cast<float>(
        bullet::lib().hingeAngleBetween(_constraint, bullet::toBullet(transA), bullet::toBullet(transB)));
}
float Physics3DHingeConstraint::getHingeAngle() { VENG_CONSTRAINT_GET(float, hingeAngle) }
void Physics3DHingeConstraint::setUseFrameOffset(bool frameOffsetOnOff) {
    VENG_CONSTRAINT_SET(setHingeUseFrameOffset, frameOffsetOnOff)
}
bool Physics3DHingeConstraint::getUseFrameOffset() const {VENG_CONSTRAINT_GET(bool, hingeUseFrameOffset)}

// ---- slider

Physics3DSliderConstraint* Physics3DSliderConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                             const Mat4& frameInA, const Mat4& frameInB,
                                                             bool useLinearReferenceFrameA) {
    if (!rbA || !rbB || !bullet::load()) return nullptr;
    auto* made = new Physics3DSliderConstraint();
    return made->adopt<Physics3DSliderConstraint>(
        bullet::lib().newSlider(*rbA->getRigidBody(), *rbB->getRigidBody(), bullet::toBullet(frameInA),
                                bullet::toBullet(frameInB), useLinearReferenceFrameA),
        rbA, rbB);
}

Mat4 Physics3DSliderConstraint::getFrameOffsetA() const {
    VENG_CONSTRAINT_GET(Mat4, sliderFrameOffsetA)} Mat4 Physics3DSliderConstraint::getFrameOffsetB() const {
    VENG_CONSTRAINT_GET(Mat4, sliderFrameOffsetB)
}
void Physics3DSliderConstraint::setFrames(const Mat4& frameA, const Mat4& frameB) {
    VENG_CONSTRAINT_SET(setSliderFrames, bullet::toBullet(frameA), bullet::toBullet(frameB))
}
float Physics3DSliderConstraint::getLinearPos() const { VENG_CONSTRAINT_GET(float, sliderLinearPos) }
float Physics3DSliderConstraint::getAngularPos() const { VENG_CONSTRAINT_GET(float, sliderAngularPos) }
bool Physics3DSliderConstraint::getUseLinearReferenceFrameA() const {
    VENG_CONSTRAINT_GET(bool, sliderUseLinearReferenceFrameA)}
#define VENG_SLIDER_PROPERTY(Type, Name)                                                          \
    Type Physics3DSliderConstraint::get##Name() const { VENG_CONSTRAINT_GET(Type, slider##Name) } \
    void Physics3DSliderConstraint::set##Name(Type value) { VENG_CONSTRAINT_SET(setSlider##Name, value) }
VENG_PHYSICS3D_SLIDER_PROPERTIES(VENG_SLIDER_PROPERTY)
#undef VENG_SLIDER_PROPERTY

    // ---- cone twist

    Physics3DConeTwistConstraint* Physics3DConeTwistConstraint::create(Physics3DRigidBody* rbA,
                                                                       const Mat4& frameA) {
    if (!rbA || !bullet::load()) return nullptr;
    auto* made = new Physics3DConeTwistConstraint();
    return made->adopt<Physics3DConeTwistConstraint>(
        bullet::lib().newConeTwist(*rbA->getRigidBody(), bullet::toBullet(frameA)), rbA, nullptr);
}

Physics3DConeTwistConstraint* Physics3DConeTwistConstraint::create(Physics3DRigidBody* rbA,
                                                                   Physics3DRigidBody* rbB,
                                                                   const Mat4& frameA, const Mat4& frameB) {
    if (!rbA || !rbB || !bullet::load()) return nullptr;
    auto* made = new Physics3DConeTwistConstraint();
    return made->adopt<Physics3DConeTwistConstraint>(
        bullet::lib().newConeTwistBetween(*rbA->getRigidBody(), *rbB->getRigidBody(),
                                          bullet::toBullet(frameA), bullet::toBullet(frameB)),
        rbA, rbB);
}

void Physics3DConeTwistConstraint::setLimit(float swingSpan1, float swingSpan2, float twistSpan,
                                            float softness, float biasFactor, float relaxationFactor){
    VENG_CONSTRAINT_SET(setConeLimit, swingSpan1, swingSpan2, twistSpan, softness, biasFactor,
                        relaxationFactor)} Mat4 Physics3DConeTwistConstraint::getAFrame() const {
    VENG_CONSTRAINT_GET(Mat4, coneAFrame)} Mat4 Physics3DConeTwistConstraint::getBFrame() const {
    VENG_CONSTRAINT_GET(Mat4, coneBFrame)} Mat4 Physics3DConeTwistConstraint::getFrameOffsetA() const {
    VENG_CONSTRAINT_GET(Mat4, coneFrameOffsetA)} Mat4 Physics3DConeTwistConstraint::getFrameOffsetB() const {
    VENG_CONSTRAINT_GET(Mat4, coneFrameOffsetB)
}
void Physics3DConeTwistConstraint::setFrames(const Mat4& frameA, const Mat4& frameB) {
    VENG_CONSTRAINT_SET(setConeFrames, bullet::toBullet(frameA), bullet::toBullet(frameB))
}
float Physics3DConeTwistConstraint::getSwingSpan1() const { VENG_CONSTRAINT_GET(float, coneSwingSpan1) }
float Physics3DConeTwistConstraint::getSwingSpan2() const { VENG_CONSTRAINT_GET(float, coneSwingSpan2) }
float Physics3DConeTwistConstraint::getTwistSpan() const { VENG_CONSTRAINT_GET(float, coneTwistSpan) }
float Physics3DConeTwistConstraint::getTwistAngle() const { VENG_CONSTRAINT_GET(float, coneTwistAngle) }
void Physics3DConeTwistConstraint::setDamping(float damping) { VENG_CONSTRAINT_SET(setConeDamping, damping) }
void Physics3DConeTwistConstraint::enableMotor(bool b) { VENG_CONSTRAINT_SET(enableConeMotor, b) }
void Physics3DConeTwistConstraint::setMaxMotorImpulse(float maxMotorImpulse) {
    VENG_CONSTRAINT_SET(setConeMaxMotorImpulse, maxMotorImpulse)
}
void Physics3DConeTwistConstraint::setMaxMotorImpulseNormalized(float maxMotorImpulse) {
    VENG_CONSTRAINT_SET(setConeMaxMotorImpulseNormalized, maxMotorImpulse)
}
float Physics3DConeTwistConstraint::getFixThresh() const { VENG_CONSTRAINT_GET(float, coneFixThresh) }
void Physics3DConeTwistConstraint::setFixThresh(float fixThresh){
    VENG_CONSTRAINT_SET(setConeFixThresh,
                        fixThresh)} Vec3 Physics3DConeTwistConstraint::GetPointForAngle(float fAngleInRadians,
                                                                                        float fLength) const {
    if (!_constraint) return Vec3();
    return bullet::fromBullet(bullet::lib().conePointForAngle(_constraint, fAngleInRadians, fLength));
}

// ---- six degrees of freedom

Physics3D6DofConstraint* Physics3D6DofConstraint::create(Physics3DRigidBody* rbA, Physics3DRigidBody* rbB,
                                                         const Mat4& frameInA, const Mat4& frameInB,
                                                         bool useLinearReferenceFrameA) {
    if (!rbA || !rbB || !bullet::load()) return nullptr;
    auto* made = new Physics3D6DofConstraint();
    return made->adopt<Physics3D6DofConstraint>(
        bullet::lib().newSixDof(*rbA->getRigidBody(), *rbB->getRigidBody(), bullet::toBullet(frameInA),
                                bullet::toBullet(frameInB), useLinearReferenceFrameA),
        rbA, rbB);
}

Physics3D6DofConstraint* Physics3D6DofConstraint::create(Physics3DRigidBody* rbB, const Mat4& frameInB,
                                                         bool useLinearReferenceFrameB) {
    if (!rbB || !bullet::load()) return nullptr;
    auto* made = new Physics3D6DofConstraint();
    return made->adopt<Physics3D6DofConstraint>(
        bullet::lib().newSixDofOnB(*rbB->getRigidBody(), bullet::toBullet(frameInB),
                                   useLinearReferenceFrameB),
        nullptr, rbB);
}

#define VENG_6DOF_LIMIT(Name)                                                                        \
    void Physics3D6DofConstraint::set##Name(const Vec3& value){VENG_CONSTRAINT_SET(                  \
        setSixDof##Name, bullet::toBullet(value))} Vec3 Physics3D6DofConstraint::get##Name() const { \
        VENG_CONSTRAINT_GET(Vec3, sixDof##Name)                                                      \
    }
VENG_BULLET_SIX_DOF_LIMITS(VENG_6DOF_LIMIT)
#undef VENG_6DOF_LIMIT

bool Physics3D6DofConstraint::isLimited(int limitIndex) const {
    // Bullet indexes its limits unchecked.
    return _constraint && limitIndex >= 0 && limitIndex < 6 &&
           bullet::lib().sixDofIsLimited(_constraint, limitIndex);
}
bool Physics3D6DofConstraint::getUseFrameOffset() const { VENG_CONSTRAINT_GET(bool, sixDofUseFrameOffset) }
void Physics3D6DofConstraint::setUseFrameOffset(bool frameOffsetOnOff) {
    VENG_CONSTRAINT_SET(setSixDofUseFrameOffset, frameOffsetOnOff)
}

#undef VENG_CONSTRAINT_GET
#undef VENG_CONSTRAINT_SET

}  // namespace veng
